#pragma once

#include <QPropertyAnimation>
#include <QWidget>

namespace zorv {
class ZorvToastBanner;
}

namespace zorv::app {

class KillStudioViewModel;

// The toast over the bottom of the studio window: the view model's toast message in a banner centred
// 18 points above the bottom edge. It takes no clicks. A new message replaces the text in place; the
// banner moves in from the bottom edge when it appears.
class StudioToastLayer final : public QWidget {
    Q_OBJECT
public:
    StudioToastLayer(KillStudioViewModel& viewModel, QWidget* parent);

    // The banner while a message is shown; none otherwise.
    ZorvToastBanner* banner() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sync();
    void place(bool animated);

    KillStudioViewModel& viewModel_;
    ZorvToastBanner* banner_ = nullptr;
    QPropertyAnimation entrance_;
};

} // namespace zorv::app
