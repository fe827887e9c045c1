#pragma once

#include <QEvent>
#include <QMouseEvent>
#include <QPoint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace zorv::app {

// The press on a button drawn inside a painted row: like a push button, it acts when the mouse
// button is released over the same button it was pressed on, never on the press itself. A button is
// named by a key that says which button of which row (the row by its stable id, so a refresh that
// moves the rows between press and release cannot make it another row's button).
class PaintedButtonPress {
public:
    // A press over `button` (none: over no button). True when a button was pressed.
    bool press(std::optional<std::string> button) {
        pressed_ = std::move(button);
        return pressed_.has_value();
    }

    // A release over `button`: the button to act on, which is the pressed one when the release is
    // over it too; none otherwise. The press is over either way.
    std::optional<std::string> release(const std::optional<std::string>& button) {
        const auto pressed = std::exchange(pressed_, std::nullopt);
        return pressed && button && *pressed == *button ? pressed : std::nullopt;
    }

    bool isPressed() const { return pressed_.has_value(); }

    // Routes a painted list's mouse press and release. `buttonAt` names the button under a point for
    // a mouse button (none over the row's plain area); `click` does what a click there does. A press
    // over no button clicks at once (it selects a row); a press over a button waits for the release
    // over that same button. True when the event was a press or a release, now handled.
    using ButtonAt = std::function<std::optional<std::string>(const QPoint&, Qt::MouseButton)>;
    using Click = std::function<void(const QPoint&, Qt::MouseButton)>;
    bool route(QEvent& event, const ButtonAt& buttonAt, const Click& click) {
        if (event.type() != QEvent::MouseButtonPress && event.type() != QEvent::MouseButtonRelease) {
            return false;
        }
        const auto& mouse = static_cast<const QMouseEvent&>(event);
        const QPoint at = mouse.position().toPoint();
        if (event.type() == QEvent::MouseButtonPress) {
            if (!press(buttonAt(at, mouse.button()))) {
                click(at, mouse.button());
            }
        } else if (release(buttonAt(at, mouse.button()))) {
            click(at, mouse.button());
        }
        return true;
    }

private:
    std::optional<std::string> pressed_;
};

} // namespace zorv::app
