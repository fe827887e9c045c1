#pragma once

#include "ZorvKit/Design/ZorvGroundBackground.hpp"

namespace zorv::testing {

// Every symbol the screens can name, each with its name: first those drawn from the icon theme, then
// those only our own drawings show, at the row size and at a header size, on the app's ground.
class SymbolSheet : public ZorvGroundBackground {
public:
    explicit SymbolSheet(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace zorv::testing
