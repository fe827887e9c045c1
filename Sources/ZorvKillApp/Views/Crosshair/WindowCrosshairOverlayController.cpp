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
      menuRunner_([](QMenu& menu, QPoint globalPoint) { menu.popup(globalPoint); }),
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

void WindowCrosshairOverlayController::releaseInput() {
    if (inputCanvas_) {
        inputCanvas_->releaseKeyboard();
        inputCanvas_->releaseMouse();
        if (QWindow* window = inputCanvas_->windowHandle()) {
            window->setKeyboardGrabEnabled(false);
            window->setMouseGrabEnabled(false);
        }
    }
}

void WindowCrosshairOverlayController::dismissInternal(bool notifyCancel) {
    // The menu goes first: nothing of it may outlive the canvases it was opened over.
    closeMenu();
    if (keyMonitorInstalled_) {
        qApp->removeEventFilter(this);
        keyMonitorInstalled_ = false;
    }
    if (cursorPushed_) {
        QGuiApplication::restoreOverrideCursor();
        cursorPushed_ = false;
    }
    releaseInput();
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

void WindowCrosshairOverlayController::closeMenu() {
    isContextMenuOpen_ = false;
    QMenu* menu = menu_;
    if (menu == nullptr) {
        return;
    }
    menu_.clear();
    // Closed on purpose: no report of its closing. It may be delivering the very event that ends the
    // crosshair, so it goes once the loop is free again.
    disconnect(menu, nullptr, this, nullptr);
    menu->hide();
    menu->deleteLater();
}

void WindowCrosshairOverlayController::menuClosed() {
    // Closed without a choice (Escape, a click elsewhere): the crosshair stays up with its target and
    // takes the pointer and keyboard back. A choice has already ended the crosshair and the menu.
    if (!menu_ || menu_->isVisible()) {
        return;
    }
    closeMenu();
    if (isPresented()) {
        takeInput();
    }
}

void WindowCrosshairOverlayController::handleRightClick(QPoint globalPoint) {
    closeMenu();
    updateTarget(QCursor::pos());
    if (!currentTarget_) {
        dismissInternal(true);
        return;
    }
    isContextMenuOpen_ = true;
    const CrosshairTarget target = *currentTarget_;
    // No parent: the canvases may go while it is open, and the controller closes it before they do.
    auto* menu = new QMenu(QString::fromStdString(target.window.ownerName));
    menu_ = menu;
    // A click outside closes the menu and goes no further: it must not reach the canvas as a choice.
    menu->setAttribute(Qt::WA_NoMouseReplay);
    QPointer<WindowCrosshairOverlayController> self(this);
    for (const auto& item : crosshair::menuItems(target.window, language_)) {
        using Kind = crosshair::MenuItem::Kind;
        // A menu reads "&" as the mark of a shortcut letter; "Kill & Relaunch" and owner names mean it as text.
        const QString text = QString::fromStdString(item.text).replace('&', QStringLiteral("&&"));
        switch (item.kind) {
        case Kind::separator:
            menu->addSeparator();
            break;
        case Kind::title:
            menu->addAction(text)->setEnabled(false);
            break;
        case Kind::action: {
            const KillAction action = item.action;
            connect(menu->addAction(text), &QAction::triggered, this, [self, target, action] {
                if (self) {
                    self->choose(target, action);
                }
            });
            break;
        }
        case Kind::cancel:
            connect(menu->addAction(text), &QAction::triggered, this, [self] {
                if (self) {
                    self->dismissInternal(true);
                }
            });
            break;
        }
    }
    // After the hide, not during it: the menu gives up its grabs as it goes.
    connect(menu, &QMenu::aboutToHide, this, &WindowCrosshairOverlayController::menuClosed, Qt::QueuedConnection);
    // The menu takes the pointer and the keyboard while it is open.
    releaseInput();
    menuRunner_(*menu, globalPoint);
}

bool WindowCrosshairOverlayController::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !isPresented()) {
        return QObject::eventFilter(watched, event);
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    if (isContextMenuOpen_) {
        // The menu's own Escape closes just the menu. The system-wide shortcuts reach the open menu as
        // ordinary keys: they go to the handler, as they would from the canvas.
        if (key->key() != Qt::Key_Escape && menu_ && watched == menu_.data() && shortcutHandler_) {
            QPointer<WindowCrosshairOverlayController> self(this);
            shortcutHandler_(key->keyCombination());
            if (!self || !self->isPresented()) {
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
    if (key->key() == Qt::Key_Escape) {
        dismissInternal(true);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace zorv::app
