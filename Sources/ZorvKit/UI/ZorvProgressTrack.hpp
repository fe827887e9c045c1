#pragma once

#include "ZorvKit/DesignData/ZorvColor.hpp"

#include <QWidget>
#include <functional>

namespace zorv {

// A capsule track with a capsule fill from its leading edge, painted with a horizontal gradient from
// `leadingColour` to `trailingColour`. The fill's width for a track width comes from `fillWidth`.
class ZorvProgressTrack : public QWidget {
    Q_OBJECT
public:
    using FillWidth = std::function<double(double trackWidth)>;

    ZorvProgressTrack(qreal height, ZorvColor trackColour, ZorvColor leadingColour, ZorvColor trailingColour,
                      FillWidth fillWidth, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {120, height_}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int height_;
    ZorvColor trackColour_;
    ZorvColor leadingColour_;
    ZorvColor trailingColour_;
    FillWidth fillWidth_;
};

} // namespace zorv
