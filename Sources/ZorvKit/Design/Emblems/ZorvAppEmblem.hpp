#pragma once

#include "ZorvKit/DesignData/ZorvAppIdentity.hpp"

#include <QWidget>

namespace zorv {

// A suite app's emblem in a square of `size` points, always rendered for a backing scale of 2 and
// stretched to the square. A template emblem is tinted with the widget's foreground (window text)
// colour; otherwise it keeps its own colours.
class ZorvAppEmblem : public QWidget {
    Q_OBJECT
public:
    ZorvAppEmblem(ZorvAppIdentity app, double size, bool asTemplate = false, QWidget* parent = nullptr);

    ZorvAppIdentity app() const { return app_; }
    double emblemSize() const { return size_; }
    bool isTemplate() const { return asTemplate_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ZorvAppIdentity app_;
    double size_;
    bool asTemplate_;
};

} // namespace zorv
