#include "ZorvKillApp/Views/ScreenSupport/PressGuard.hpp"

#include "ZorvKillApp/Views/ScreenSupport/WindowPlaceWatch.hpp"

#include <QContextMenuEvent>
#include <QEvent>
#include <QMouseEvent>
#include <QWidget>
#include <algorithm>

namespace zorv::app::screen {

PressGuard::PressGuard(QObject& parent, Clock now) : QObject(&parent), now_(std::move(now)) {
    if (!now_) {
        now_ = [] { return std::chrono::steady_clock::now(); };
    }
}

void PressGuard::watchControl(QWidget& control, std::function<std::string()> key) {
    watch(control, [&control, key = std::move(key)] { return std::vector<DrawnControl>{{key(), control.rect()}}; });
}

void PressGuard::watchDrawn(QWidget& surface, std::function<std::vector<DrawnControl>()> controls) {
    watch(surface, std::move(controls));
}

void PressGuard::watch(QWidget& widget, std::function<std::vector<DrawnControl>()> controls) {
    watched_.push_back({&widget, std::move(controls)});
    widget.installEventFilter(this);
    // A widget made later at the same address must not inherit what this one showed.
    connect(&widget, &QObject::destroyed, this, [this](QObject* gone) { forget(gone); });
    // Moved by something above it: nothing repaints a widget that only moved.
    new WindowPlaceWatch(widget, [guard = QPointer<PressGuard>(this)] {
        if (guard) {
            guard->lookLater();
        }
    });
    if (widget.isVisible()) {
        look(watched_.back(), true);
    }
}

void PressGuard::forget(const QObject* widget) {
    std::erase_if(sights_, [widget](const auto& sight) { return sight.second.widget == widget; });
    std::erase(stopped_, widget);
    std::erase(passed_, widget);
    std::erase_if(watched_, [](const Watched& watched) { return watched.widget.isNull(); });
}

void PressGuard::remember(std::vector<const QWidget*>& pressed, const QWidget* widget) {
    if (std::find(pressed.begin(), pressed.end(), widget) == pressed.end()) {
        pressed.push_back(widget);
    }
}

void PressGuard::recheck() {
    for (const Watched& watched : watched_) {
        look(watched, true);
    }
}

const PressGuard::Watched* PressGuard::watchedFor(const QObject* widget) const {
    const auto found = std::find_if(watched_.begin(), watched_.end(),
                                    [widget](const Watched& watched) { return watched.widget.data() == widget; });
    return found == watched_.end() ? nullptr : &*found;
}

bool PressGuard::eventFilter(QObject* object, QEvent* event) {
    const Watched* watched = watchedFor(object);
    if (watched == nullptr) {
        return QObject::eventFilter(object, event);
    }
    auto* widget = static_cast<QWidget*>(object);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (wouldAct(*widget, static_cast<QMouseEvent*>(event)->position().toPoint())) {
            remember(passed_, widget);
            return false;
        }
        // A change no repaint has shown yet counts from now.
        look(*watched, true);
        remember(stopped_, widget);
        return true;
    case QEvent::ContextMenu:
        // The menu a secondary press opens names the process under it, as a button does.
        if (static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Mouse &&
            !wouldAct(*widget, static_cast<QContextMenuEvent*>(event)->pos())) {
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (std::erase(passed_, widget) != 0) {
            break;
        }
        if (std::erase(stopped_, widget) != 0) {
            return true;
        }
        // A release with no press here (a menu the press opened) acts as a press would.
        if (!wouldAct(*widget, static_cast<QMouseEvent*>(event)->position().toPoint())) {
            look(*watched, true);
            return true;
        }
        break;
    case QEvent::Paint:
        // What is painted is what the user sees next: taken in once the paint is done.
        lookLater();
        break;
    case QEvent::Hide:
        look(*watched, false);
        break;
    default:
        break;
    }
    return QObject::eventFilter(object, event);
}

bool PressGuard::wouldAct(const QWidget& widget, const QPoint& at) const {
    const Watched* watched = watchedFor(&widget);
    if (watched == nullptr || !widget.isVisible()) {
        return true;
    }
    const QPoint inWindow = widget.mapTo(widget.window(), at);
    for (const DrawnControl& control : this->inWindow(*watched)) {
        if (!control.place.contains(inWindow)) {
            continue;
        }
        const auto seen = sights_.find(control.key);
        return seen != sights_.end() && seen->second.place == control.place && now() - seen->second.since >= settleTime;
    }
    return true;
}

void PressGuard::look(const Watched& watched, bool shown) {
    const QWidget* widget = watched.widget.data();
    if (widget == nullptr) {
        return;
    }
    // A widget gone from sight asks its owner for nothing, neither its controls nor the time: it is hidden
    // as its owner is destroyed too, when the owner's part of itself is already gone.
    const std::vector<DrawnControl> controls =
        shown && widget->isVisible() ? inWindow(watched) : std::vector<DrawnControl>();
    std::erase_if(sights_, [&](const auto& sight) {
        return sight.second.widget == widget &&
               std::none_of(controls.begin(), controls.end(),
                            [&sight](const DrawnControl& control) { return control.key == sight.first; });
    });
    if (controls.empty()) {
        return;
    }
    const TimePoint time = now();
    for (const DrawnControl& control : controls) {
        const auto [seen, added] = sights_.try_emplace(control.key, Sight{control.place, time, widget});
        if (!added && (seen->second.place != control.place || seen->second.widget != widget)) {
            seen->second = Sight{control.place, time, widget};
        }
    }
}

void PressGuard::lookLater() {
    if (lookPending_) {
        return;
    }
    lookPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            lookPending_ = false;
            for (const Watched& watched : watched_) {
                look(watched, true);
            }
        },
        Qt::QueuedConnection);
}

std::vector<DrawnControl> PressGuard::inWindow(const Watched& watched) const {
    std::vector<DrawnControl> controls = watched.controls();
    const QPoint origin = watched.widget->mapTo(watched.widget->window(), QPoint(0, 0));
    for (DrawnControl& control : controls) {
        control.place.translate(origin);
    }
    return controls;
}

PressGuard::TimePoint PressGuard::now() const {
    return now_();
}

} // namespace zorv::app::screen
