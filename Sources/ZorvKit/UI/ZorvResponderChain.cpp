/*
 * Routes a named command to the first object able to answer it. `target` looks through the focused
 * widget's parents and the delegate by asking Qt's meta-object for a matching method, and
 * `StandardResponder` covers what they leave open. `canPerform` and `perform` follow the same
 * order, so an enabled command goes to the target the check found as long as focus and delegate
 * stay the same. The delegate and the list of hidden windows are state that lasts between calls.
 */
#include "ZorvKit/UI/ZorvResponderChain.hpp"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <array>
#include <string>

namespace zorv::zorvResponderChain {
namespace {

// The guarded pointer turns null when the delegate is destroyed, so lookups then skip it without
// anyone having to unset it.
QPointer<QObject>& delegateSlot() {
    static QPointer<QObject> delegate;
    return delegate;
}

constexpr std::array<std::string_view, 6> editingActions{"undo", "redo", "cut", "copy", "paste", "selectAll"};

bool isEditingAction(std::string_view action) {
    return std::find(editingActions.begin(), editingActions.end(), action) != editingActions.end();
}

// The meta-object finds methods by full signature, so "copy" is looked up as "copy()" and an
// overload with parameters does not match.
bool answers(const QObject* target, std::string_view action) {
    const QByteArray signature = QByteArray(action.data(), qsizetype(action.size())) + "()";
    return target != nullptr && target->metaObject()->indexOfMethod(signature.constData()) >= 0;
}

// The kit's answers to the app and window commands.
class StandardResponder {
public:
    // One shared instance is needed because the windows recorded by "hide" must still be known
    // when "unhideAllApplications" comes.
    static StandardResponder& shared() {
        static StandardResponder responder;
        return responder;
    }

    bool canPerform(std::string_view action) const {
        if (action == "hide" || action == "terminate" || action == "arrangeInFront") {
            return true;
        }
        if (action == "unhideAllApplications") {
            return !hidden_.isEmpty();
        }
        if (action == "performMiniaturize" || action == "performClose") {
            return QApplication::activeWindow() != nullptr;
        }
        return false;
    }

    // Call this only after `canPerform` agreed for the same action: the miniaturize and close
    // branches use the active window without testing it for null.
    void perform(std::string_view action) {
        if (action == "hide") {
            for (QWidget* window : applicationWindows()) {
                // Only windows visible now are recorded, so showing them again does not bring up a
                // window that was already hidden before.
                if (window->isVisible()) {
                    hidden_.append(window);
                    window->hide();
                }
            }
        } else if (action == "unhideAllApplications") {
            for (const auto& window : std::as_const(hidden_)) {
                // A window destroyed while hidden has left a null entry, which is skipped.
                if (window != nullptr) {
                    window->show();
                }
            }
            // Emptying the list makes `canPerform` report "unhideAllApplications" as unavailable
            // until something is hidden again.
            hidden_.clear();
        } else if (action == "terminate") {
            QCoreApplication::quit();
        } else if (action == "performMiniaturize") {
            QApplication::activeWindow()->showMinimized();
        } else if (action == "performClose") {
            QApplication::activeWindow()->close();
        } else if (action == "arrangeInFront") {
            for (QWidget* window : applicationWindows()) {
                if (window->isVisible()) {
                    window->raise();
                }
            }
        }
    }

private:
    QList<QPointer<QWidget>> hidden_;
};

QObject* target(std::string_view action) {
    // Other commands skip the focus chain, so a focused widget with a method named "hide" or
    // "close" is not called by accident.
    if (isEditingAction(action)) {
        for (QObject* widget = QApplication::focusWidget(); widget != nullptr; widget = widget->parent()) {
            if (answers(widget, action)) {
                return widget;
            }
        }
    }
    QObject* delegate = delegateSlot();
    return answers(delegate, action) ? delegate : nullptr;
}

} // namespace

void setApplicationDelegate(QObject* delegate) {
    delegateSlot() = delegate;
}

QObject* applicationDelegate() {
    return delegateSlot();
}

bool canPerform(std::string_view action) {
    return target(action) != nullptr || StandardResponder::shared().canPerform(action);
}

bool isApplicationWindow(const QWidget& widget) {
    // The window type is compared as a whole, so dialogs, tools and popups, which have types of
    // their own, do not pass.
    return widget.windowType() == Qt::Window && !widget.windowFlags().testFlag(Qt::BypassWindowManagerHint);
}

QList<QWidget*> applicationWindows() {
    QList<QWidget*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (isApplicationWindow(*widget)) {
            windows.append(widget);
        }
    }
    return windows;
}

bool perform(std::string_view action) {
    if (QObject* answering = target(action)) {
        // `invokeMethod` needs a null-terminated name, which a `string_view` does not promise,
        // hence the copy. Its result is returned as it is: a failed call does not go on to the
        // standard answers.
        const std::string name(action);
        return QMetaObject::invokeMethod(answering, name.c_str());
    }
    if (!StandardResponder::shared().canPerform(action)) {
        return false;
    }
    StandardResponder::shared().perform(action);
    return true;
}

} // namespace zorv::zorvResponderChain
