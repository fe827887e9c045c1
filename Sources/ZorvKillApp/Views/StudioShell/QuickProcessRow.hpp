#pragma once

#include "ZorvKillApp/Views/ScreenSupport/PaintedButtonPress.hpp"
#include "ZorvKillApp/Views/ScreenSupport/PaintedText.hpp"
#include "ZorvKillCore/Models/ProcessRecords.hpp"
#include "ZorvKit/DesignData/ZorvColor.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"

#include <QWidget>
#include <functional>

namespace zorv::app {

// How a compact process row looks: the quick-kill panel's rows and the tray popover's rows differ only
// in these sizes, fills and the figures' decimals.
struct QuickProcessRowStyle {
    qreal iconSide = 24;
    qreal spacing = 10;
    qreal nameFontSize = 13;
    qreal figuresFontSize = 10;
    qreal pathFontSize = 10;
    int cpuDecimals = 1;
    qreal killFontSize = 10;
    qreal killHorizontalPadding = 10;
    qreal killVerticalPadding = 5;
    qreal killCornerRadius = 7;
    double killOpacity = 0.82;
    qreal horizontalPadding = 12;
    qreal verticalPadding = 8;
    qreal cornerRadius = 9;
    ZorvColor fill;

    bool operator==(const QuickProcessRowStyle&) const = default;

    // The quick-kill panel's row: a troubled process sits on a faint danger fill.
    static QuickProcessRowStyle quickKillPanel(const ProcessEntry& process);
    // The tray popover's row: the troubled section's rows are highlighted.
    static QuickProcessRowStyle popover(bool highlightDanger);
};

// One process as a painted row: icon, name with its health badge (unless healthy), the figures line
// (process-tree CPU and memory), the shortened path when there is one, and a Kill button. A click on
// Kill calls `onKill`; a right click calls `onContextMenu` with the global position. A list keeps the
// row of a process across refreshes and hands it the process's new figures (`setContent`); the chosen
// row of a list the keyboard walks wears the focus ring.
class QuickProcessRow final : public QWidget {
    Q_OBJECT
public:
    QuickProcessRow(ProcessEntry process, ZorvLanguage language, QuickProcessRowStyle style, QWidget* parent = nullptr);

    const ProcessEntry& process() const { return process_; }
    std::function<void()> onKill;
    std::function<void(QPoint)> onContextMenu;

    // Shows the process as sampled now; the row is drawn again only when something it shows changed.
    void setContent(ProcessEntry process, ZorvLanguage language, QuickProcessRowStyle style);
    bool isChosen() const { return chosen_; }
    void setChosen(bool chosen);

    // Where the Kill button is, in the row's coordinates.
    QRectF killButtonRect() const;
    QString killTitle() const;

    // The name, figures and (when there is one) path as drawn; a shortened one shows whole on hover.
    QList<PaintedText> shownTexts() const;
    QString tooltipAt(QPointF position) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::optional<std::string> killButtonAt(QPointF position) const;
    PaintedButtonPress killPress_;
    qreal textBlockHeight() const;

    ProcessEntry process_;
    ZorvLanguage language_;
    QuickProcessRowStyle style_;
    std::string path_;
    bool chosen_ = false;
};

} // namespace zorv::app
