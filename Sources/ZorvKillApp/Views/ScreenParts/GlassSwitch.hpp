#pragma once

#include "ZorvKit/DesignData/ZorvColor.hpp"

#include <QAbstractButton>

namespace zorv::app::screen {

// An on/off switch drawn as a capsule with a round knob, the track in `tint` while on; with a text it
// stands before it. Checkable: a click flips it and announces `toggled`.
class GlassSwitch final : public QAbstractButton {
public:
    GlassSwitch(const QString& text, const ZorvColor& tint, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ZorvColor tint_;
};

} // namespace zorv::app::screen
