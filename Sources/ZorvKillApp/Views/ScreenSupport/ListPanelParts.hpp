#pragma once

#include "ZorvKit/Design/ZorvButton.hpp"

#include <QWidget>
#include <string>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListView;

namespace zorv {
class ZorvSpinner;
}

// The parts the list screens (ports, file locks, startup items) build their panels from: the filter
// field, the rescan button, the list's padded page and the empty state. Each screen keeps its own
// texts and numbers; the parts hold only the shape.
namespace zorv::app::screen {

// How a filter field's plate is drawn and padded.
struct FilterFieldLook {
    qreal cornerRadius = 8;
    int horizontalPadding = 9;
    int verticalPadding = 6;
    int spacing = 6; // between the magnifying glass, the text and anything after it
};

// A list's filter: a rounded plate with a magnifying glass before a frameless text field. A screen may
// add a button after the text to `row()`.
class FilterField final : public QWidget {
public:
    FilterField(const FilterFieldLook& look, const char* name, QWidget* parent);

    QLineEdit& edit() const { return *edit_; }
    QHBoxLayout& row() const { return *row_; }
    // Shows the view model's `query` (left as it is while it already says so, so typing is never
    // disturbed) and the `placeholder`.
    void follow(const std::string& query, const std::string& placeholder);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal cornerRadius_;
    QHBoxLayout* row_ = nullptr;
    QLineEdit* edit_ = nullptr;
};

// The glass rescan button: its arrow gives way to a turning spinner while a scan runs, and it keeps
// its size either way.
class RescanButton final : public ZorvButton {
public:
    RescanButton(const char* name, QWidget* parent);

    void setSpinning(bool spinning);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void centreSpinner();

    ZorvSpinner* spinner_ = nullptr;
};

// The page that holds a card list, with `padding` above and below it.
QWidget* paddedListPage(QListView* list, int padding, QWidget* parent);

// What a list shows when it has no rows: a large muted symbol over a title, and a smaller detail line
// below it where the screen has one, centred in the page.
class EmptyStatePage final : public QWidget {
public:
    EmptyStatePage(const std::string& symbol, qreal symbolSize, bool withDetail, QWidget* parent);

    QLabel& title() const { return *title_; }
    // The detail line; null when the page has none.
    QLabel* detail() const { return detail_; }

private:
    QLabel* title_ = nullptr;
    QLabel* detail_ = nullptr;
};

} // namespace zorv::app::screen
