#pragma once

#include <QScrollArea>

class QVBoxLayout;

namespace zorv::app::screen {

// Takes away a widget's own background, so the ground below shows through it.
void clearBackground(QWidget& widget);

// The list of the floating panels (the tray popover, the quick-kill panel): a frameless scroll area
// with glass bars over a transparent column of rows, padded 12 around, that scrolls only up and down.
class FloatingRowList final : public QScrollArea {
public:
    FloatingRowList(int spacing, QWidget* parent);

    // The column the rows go in; its widget is the rows' parent.
    QVBoxLayout& column() const { return *column_; }

private:
    QVBoxLayout* column_ = nullptr;
};

} // namespace zorv::app::screen
