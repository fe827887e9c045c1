#include "ZorvKillApp/Views/Crosshair/WindowCrosshairOverlayController.hpp"

#include "ZorvKillApp/Views/Crosshair/CrosshairCanvasView.hpp"
#include "ZorvKillApp/Views/Crosshair/CrosshairLayout.hpp"
#include "ZorvPlatform/DisplayServer.hpp"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QWindow>

namespace zorv::app {

WindowCrosshairOverlayController::WindowCrosshairOverlayController(ZorvLanguage language,
                                                                   ActionSelected onActionSelected, Cancelled onCancel,
                                                                   CrosshairWindowFinder finder, QObject* parent)
    : QObject(parent), language_(language), onActionSelected_(std::move(onActionSelected)),
      onCancel_(std::move(onCancel)), finder_(std::move(finder)),
      menuRunner_([](QMenu& menu, QPoint globalPoint) { menu.exec(globalPoint); }),
      translucent_(QGuiApplication::platformName() == "xcb" && platform::displayServer::hasCompositingManager()) {}

WindowCrosshairOverlayController::~WindowCrosshairOverlayController() {
    dismissInternal(false);
}

std::vector<CrosshairCanvasView*> WindowCrosshairOverlayController::canvases() const {
    std::vector<CrosshairCanvasView*> out;
    for (const auto& canvas : canvases_) {
        if (canvas) {
            out.push_back(canvas);
        }
    }
    return out;
}

void WindowCrosshairOverlayController::present() {
    dismissInternal(false);
    QPointer<WindowCrosshairOverlayController> self(this);
    const QPoint pointer = QCursor::pos();
    for (QScreen* screen : QGuiApplication::screens()) {
        auto* canvas = new CrosshairCanvasView(screen->geometry(), language_, translucent_);
        canvas->onHoverPoint = [self](QPoint point) {
            if (self) {
                self->updateTarget(point);
            }
        };
        canvas->onLeftClick = [self] {
            if (self) {
                self->handleLeftClick();
            }
        };
        canvas->onRightClick = [self](QPoint point) {
            if (self) {
                self->handleRightClick(point);
            }
        };
        canvas->onEscape = [self] {
            if (self) {
                self->dismissInternal(true);
            }
        };
        canvas->onOtherKey = [self](QKeyCombination key) {
            if (self && self->shortcutHandler_) {
                self->shortcutHandler_(key);
            }
        };
        canvases_.emplace_back(canvas);
        // The screen under the pointer holds the pointer and keyboard; every screen's canvas gets the
        // events through that one grab.
        if (!inputCanvas_ || screen->geometry().contains(pointer)) {
            inputCanvas_ = canvas;
        }
    }
    for (const auto& canvas : canvases_) {
        canvas->show();
        canvas->raise();
    }
    if (inputCanvas_) {
        inputCanvas_->onFirstExposed = [self] {
            if (self) {
                self->takeInput();
            }
        };
        inputCanvas_->activateWindow();
        takeInput();
    }
    QGuiApplication::setOverrideCursor(Qt::CrossCursor);
    cursorPushed_ = true;
    qApp->installEventFilter(this);
    keyMonitorInstalled_ = true;
    updateTarget(pointer);
}

void WindowCrosshairOverlayController::takeInput() {
    // A grab fails while the window is not yet on screen; the first paint asks again.
    if (inputCanvas_ && !isContextMenuOpen_) {
        inputCanvas_->grabMouse();
        inputCanvas_->grabKeyboard();
        if (QWindow* window = inputCanvas_->windowHandle()) {
            window->setMouseGrabEnabled(true);
            window->setKeyboardGrabEnabled(true);
        }
    }
}

void WindowCrosshairOverlayController::dismissInternal(bool notifyCancel) {
    if (keyMonitorInstalled_) {
        qApp->removeEventFilter(this);
        keyMonitorInstalled_ = false;
    }
    if (cursorPushed_) {
        QGuiApplication::restoreOverrideCursor();
        cursorPushed_ = false;
    }
    if (inputCanvas_) {
        inputCanvas_->releaseKeyboard();
        inputCanvas_->releaseMouse();
        if (QWindow* window = inputCanvas_->windowHandle()) {
            window->setKeyboardGrabEnabled(false);
            window->setMouseGrabEnabled(false);
        }
    }
    inputCanvas_.clear();
    for (const auto& canvas : canvases_) {
        if (canvas) {
            // A canvas may be in the middle of delivering the very event that ends the crosshair.
            canvas->hide();
            canvas->deleteLater();
        }
    }
    canvases_.clear();
    currentTarget_.reset();
    if (notifyCancel && onCancel_) {
        onCancel_();
    }
}

void WindowCrosshairOverlayController::updateTarget(QPoint globalPoint) {
    if (isContextMenuOpen_) {
        return;
    }
    currentTarget_ = finder_ ? finder_(globalPoint) : std::nullopt;
    const std::optional<ScreenWindowTarget> window =
        currentTarget_ ? std::optional<ScreenWindowTarget>(currentTarget_->window) : std::nullopt;
    for (const auto& canvas : canvases_) {
        if (canvas) {
            canvas->setTarget(window);
        }
    }
}

void WindowCrosshairOverlayController::choose(const CrosshairTarget& target, KillAction action) {
    const CrosshairTarget chosen = target;
    dismissInternal(false);
    if (onActionSelected_) {
        onActionSelected_(chosen, action);
    }
}

void WindowCrosshairOverlayController::handleLeftClick() {
    if (currentTarget_) {
        choose(*currentTarget_, KillAction::forceKill);
    } else {
        // A click on the empty desktop cancels.
        dismissInternal(true);
    }
}

void WindowCrosshairOverlayController::handleRightClick(QPoint globalPoint) {
    updateTarget(QCursor::pos());
    if (!currentTarget_) {
        dismissInternal(true);
        return;
    }
    isContextMenuOpen_ = true;
    const CrosshairTarget target = *currentTarget_;
    QMenu menu(QString::fromStdString(target.window.ownerName));
    QPointer<WindowCrosshairOverlayController> self(this);
    for (const auto& item : crosshair::menuItems(target.window, language_)) {
        using Kind = crosshair::MenuItem::Kind;
        // A menu reads "&" as the mark of a shortcut letter; "Kill & Relaunch" and owner names mean it as text.
        const QString text = QString::fromStdString(item.text).replace('&', QStringLiteral("&&"));
        switch (item.kind) {
        case Kind::separator:
            menu.addSeparator();
            break;
        case Kind::title:
            menu.addAction(text)->setEnabled(false);
            break;
        case Kind::action: {
            const KillAction action = item.action;
            connect(menu.addAction(text), &QAction::triggered, this, [self, target, action] {
                if (self) {
                    self->choose(target, action);
                }
            });
            break;
        }
        case Kind::cancel:
            connect(menu.addAction(text), &QAction::triggered, this, [self] {
                if (self) {
                    self->dismissInternal(true);
                }
            });
            break;
        }
    }
    menuRunner_(menu, globalPoint);
    if (!self) {
        return;
    }
    isContextMenuOpen_ = false;
    // Closed without a choice: the crosshair stays, and takes the pointer back from the menu.
    if (isPresented()) {
        takeInput();
    }
}

bool WindowCrosshairOverlayController::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && isPresented() &&
        !isContextMenuOpen_) {
        dismissInternal(true);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace zorv::app
