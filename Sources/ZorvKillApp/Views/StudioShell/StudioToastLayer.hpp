#pragma once

#include <QPointer>
#include <QWidget>

namespace zorv {
class ZorvToastBanner;
}

namespace zorv::app {

class KillStudioViewModel;

// The toast over the bottom of the studio window: the view model's toast message in a banner centred
// 18 points above the bottom edge. It takes no clicks. A new message replaces the text in place; the
// banner moves in from the bottom edge while it fades in, and leaves the same way (0.2 s, ease-out).
class StudioToastLayer final : public QWidget {
    Q_OBJECT
public:
    static constexpr int transitionMilliseconds = 200;

    StudioToastLayer(KillStudioViewModel& viewModel, QWidget* parent);

    // The banner while a message is shown; none otherwise (also while the last one is leaving).
    ZorvToastBanner* banner() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sync();
    QRect restingGeometry() const;
    void animate(QWidget& holder, const QPoint& from, const QPoint& to, double fromOpacity, double toOpacity,
                 bool deleteWhenDone);

    KillStudioViewModel& viewModel_;
    // The banner sits in a holder that fades: the banner's own effect draws its shadow.
    QPointer<QWidget> holder_;
    ZorvToastBanner* banner_ = nullptr;
};

} // namespace zorv::app
