#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <chrono>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

class QWidget;

namespace zorv::app::screen {

// A control that acts on a process, as a widget draws it: `key` names the control and the process it
// stands for (a row's Kill for pid 42 started at t), `place` is where it is, in the widget's coordinates.
struct DrawnControl {
    std::string key;
    QRect place;
};

// Makes a press act only on what the user saw under the pointer. A press on a control that acts on a
// process counts only when that control, standing for that process, has been where it is for the
// settle time; a press on one that just appeared, moved (a list pushed down by a banner, rows sorted
// anew) or took another process does nothing. The pointer's own moves change nothing on screen, so a
// quick move and click on a still screen acts at once. The keyboard is left alone: it acts on the
// ringed control, which holds still. Presses are stopped before the widget sees them (the release
// that ends a stopped press with them; a release with no press, as on a menu the press opened, is
// judged as a press), so every control, painted or a widget of its own, goes through the same gate.
// The object belongs to its parent; the time comes from `now`, so tests run it on a virtual clock.
class PressGuard final : public QObject {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // As long as a browser keeps the buttons of a dialog that just appeared from taking a click.
    static constexpr std::chrono::milliseconds settleTime{400};

    // `now` left empty reads the steady clock.
    explicit PressGuard(QObject& parent, Clock now = {});

    // A widget that is one control, standing for the process `key()` names (with the control's name).
    void watchControl(QWidget& control, std::function<std::string()> key);
    // A widget that draws controls; `controls()` lists them as they are laid out now.
    void watchDrawn(QWidget& surface, std::function<std::vector<DrawnControl>()> controls);
    // What the watched widgets stand for may have changed with no repaint (a header's button now acts
    // on another selected process): looks again.
    void recheck();

    // Whether a press at `at` (in `widget`'s coordinates) would act now; true where no control is.
    bool wouldAct(const QWidget& widget, const QPoint& at) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using TimePoint = std::chrono::steady_clock::time_point;
    struct Watched {
        QPointer<QWidget> widget;
        std::function<std::vector<DrawnControl>()> controls;
    };
    // A control as last seen on screen: its place in the window, and since when it is there as it is.
    struct Sight {
        QRect place;
        TimePoint since;
        const QWidget* widget = nullptr;
    };

    void watch(QWidget& widget, std::function<std::vector<DrawnControl>()> controls);
    void forget(const QObject* widget);
    const Watched* watchedFor(const QObject* widget) const;
    // Takes in what a widget shows now; `shown` false: the widget is gone from sight.
    void look(const Watched& watched, bool shown);
    void lookLater();
    std::vector<DrawnControl> inWindow(const Watched& watched) const;
    TimePoint now() const;

    Clock now_;
    std::vector<Watched> watched_;
    std::unordered_map<std::string, Sight> sights_;
    static void remember(std::vector<const QWidget*>& pressed, const QWidget* widget);

    // The widgets whose press was stopped (their release goes too), and those whose press went through.
    std::vector<const QWidget*> stopped_;
    std::vector<const QWidget*> passed_;
    bool lookPending_ = false;
};

} // namespace zorv::app::screen
