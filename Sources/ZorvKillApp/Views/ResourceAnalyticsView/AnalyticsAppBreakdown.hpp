#pragma once

#include "ZorvKillApp/Views/ResourceAnalyticsView/AnalyticsAppRowModel.hpp"
#include "ZorvKillApp/Views/ScreenSupport/PaintedButtonPress.hpp"
#include "ZorvKillApp/Views/ScreenSupport/PaintedText.hpp"

#include <QList>
#include <QPixmap>
#include <QRectF>
#include <QWidget>
#include <array>
#include <string>
#include <vector>

class QLabel;
class QMenu;

namespace zorv {
class ZorvElidedLabel;
}

namespace zorv::app {

class KillStudioViewModel;

// The file's own icon when a file exists at the path, else the "app.fill" symbol; 26 x 26.
QPixmap iconForAppPath(const std::string& path);

// The room the CPU, RAM and disk columns' texts need, the widest over the rows: their lines whole, and
// their share lines with the first figure of the second line.
struct ColumnNeeds {
    std::array<qreal, 3> whole{};
    std::array<qreal, 3> least{};
};

// The ranked app rows, painted in one widget: each row a glass rounded rectangle with rank, icon,
// name, state chip, path, share bar, the CPU, RAM and disk columns and, for a running app, the Kill
// button. A right click opens the row's context menu. From the keyboard: the arrows, Home, End and
// the page keys move between rows (the row stays the same app through every refresh), Enter inspects
// the app's running process, Delete does what the Kill button does, and the Menu key or Shift+F10
// opens the row's menu.
class AnalyticsAppList final : public QWidget {
    Q_OBJECT
public:
    AnalyticsAppList(KillStudioViewModel& viewModel, QWidget* parent = nullptr);

    // The first 80 apps, ranked from 1 in the given order.
    void setApps(const std::vector<AppUsageSummary>& apps, UsageMetricFocus focus, ZorvLanguage language);
    const std::vector<AnalyticsAppRow>& rows() const { return rows_; }
    // The row under a point, and its Kill button's rectangle (empty without one).
    int rowAt(QPointF position) const;
    QRectF rowRect(int row) const;
    QRectF killButtonRect(int row) const;
    // Where a row's parts are drawn: the name with its state chip, the path, the three columns and the
    // Kill button (empty without one). Each keeps to its own room.
    QList<QRectF> rowPartRects(int row) const;
    // The name, path and the three columns' lines of a row, as drawn.
    QList<PaintedText> rowTexts(int row) const;
    // The hover text at a point: the Kill button's, or the whole of a shortened name, path or figures.
    QString tooltipAt(QPointF position) const;
    // The context menu of a row, built as a right click builds it.
    QMenu* makeContextMenu(int row, QWidget* parent);
    // The row the keyboard is on, or -1.
    int currentRow() const;
    void setCurrentRow(int row);
    // What the row's Kill button does (and Delete on the row the keyboard is on).
    void killRow(int row);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The Kill button under a point, named by its app; none elsewhere.
    std::optional<std::string> killButtonAt(QPointF position) const;
    PaintedButtonPress killPress_;
    // Delete's press, kept for its release (see `handleCardListKey`).
    PaintedButtonPress deletePress_;
    // A key press or release on the list: true when the list took it.
    bool handleKey(const QKeyEvent& event);
    qreal rowHeight(int row) const;
    void paintRow(QPainter& painter, int row, const QRectF& box) const;
    void showRow(int row);
    void openMenu(int row, QPoint global);

    KillStudioViewModel& viewModel_;
    std::vector<AppUsageSummary> apps_;
    std::vector<AnalyticsAppRow> rows_;
    std::vector<QPixmap> icons_;
    // What each column's texts need at most over the rows, so columns give way only below that.
    ColumnNeeds columnNeeds_;
    std::string currentKey_; // the app the keyboard is on, by its key
};

// The breakdown card: the header counting every matching app, then the rows or the empty-state text.
class AnalyticsAppBreakdown final : public QWidget {
    Q_OBJECT
public:
    AnalyticsAppBreakdown(KillStudioViewModel& viewModel, QWidget* parent = nullptr);

    void setApps(const std::vector<AppUsageSummary>& apps, UsageMetricFocus focus, ZorvLanguage language);
    AnalyticsAppList* list() const { return list_; }
    ZorvElidedLabel* title() const { return title_; }
    QLabel* emptyText() const { return empty_; }
    QWidget* emptyState() const { return emptyBox_; }

private:
    ZorvElidedLabel* title_ = nullptr;
    ZorvElidedLabel* hint_ = nullptr;
    QWidget* emptyBox_ = nullptr;
    QLabel* empty_ = nullptr;
    AnalyticsAppList* list_ = nullptr;
};

} // namespace zorv::app
