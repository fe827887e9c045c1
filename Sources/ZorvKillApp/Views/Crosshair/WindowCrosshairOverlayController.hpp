#pragma once

#include "ZorvKillApp/Views/Crosshair/CrosshairWindowFinder.hpp"
#include "ZorvKillCore/Models/KillAction.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>
#include <vector>

class QMenu;

namespace zorv::app {

class CrosshairCanvasView;

// The crosshair: a canvas over every screen that outlines the window under the pointer and reports
// what the user chose for its owner. A left click on a window chooses the force kill; a right click
// opens a menu of kill actions; Escape, a click where there is no window, or the menu's cancel item
// cancel. It never acts on a process itself: the outcome goes to the callbacks, after the canvases are
// gone. While it is up it holds the pointer and the keyboard and shows the cross cursor; every ending
// gives all three back. The menu runs in the app's own loop, never a nested one, so whatever ends the
// crosshair while the menu is open (a key, a click, the hot key, the owner going away) goes through
// the one dismissal, which closes the menu before the canvases go. GUI thread only.
class WindowCrosshairOverlayController final : public QObject {
    Q_OBJECT
public:
    using ActionSelected = std::function<void(const CrosshairTarget& target, KillAction action)>;
    using Cancelled = std::function<void()>;
    // Opens the right-click menu at a point and returns at once; the menu stays open until it is
    // closed or the crosshair ends (the choice arrives through the menu's actions). Tests choose an
    // item instead of showing the menu.
    using MenuRunner = std::function<void(QMenu& menu, QPoint globalPoint)>;

    WindowCrosshairOverlayController(ZorvLanguage language, ActionSelected onActionSelected, Cancelled onCancel,
                                     CrosshairWindowFinder finder = systemCrosshairWindowFinder(),
                                     QObject* parent = nullptr);
    ~WindowCrosshairOverlayController() override;

    // Shows the canvases, takes the pointer and keyboard and outlines the window under the pointer. An
    // earlier showing of this controller goes away first, without a cancel report.
    void present();
    // Ends the crosshair as cancelled.
    void dismiss() { dismissInternal(true); }

    bool isPresented() const { return !canvases_.empty(); }
    bool isContextMenuOpen() const { return isContextMenuOpen_; }
    const std::optional<CrosshairTarget>& currentTarget() const { return currentTarget_; }
    std::vector<CrosshairCanvasView*> canvases() const;

    void setMenuRunner(MenuRunner runner) { menuRunner_ = std::move(runner); }
    // While the crosshair holds the keyboard, the system-wide shortcuts reach it as ordinary keys: this
    // handler gets every key but Escape, so the app can still answer its own shortcuts.
    void setShortcutHandler(std::function<void(QKeyCombination)> handler) { shortcutHandler_ = std::move(handler); }
    // Whether canvases are see-through; by default they are when a compositor runs.
    void setTranslucent(bool translucent) { translucent_ = translucent; }

protected:
    // Escape anywhere in the app ends the crosshair, and goes no further; while the menu is open it
    // closes the menu, and the hot keys, which reach the menu then, still reach the shortcut handler.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void dismissInternal(bool notifyCancel);
    void updateTarget(QPoint globalPoint);
    void handleLeftClick();
    void handleRightClick(QPoint globalPoint);
    void closeMenu();
    void menuClosed();
    void releaseInput();
    void choose(const CrosshairTarget& target, KillAction action);
    void takeInput();

    ZorvLanguage language_;
    ActionSelected onActionSelected_;
    Cancelled onCancel_;
    CrosshairWindowFinder finder_;
    MenuRunner menuRunner_;
    std::function<void(QKeyCombination)> shortcutHandler_;
    bool translucent_;
    std::vector<QPointer<CrosshairCanvasView>> canvases_;
    QPointer<CrosshairCanvasView> inputCanvas_; // the canvas holding the pointer and keyboard
    bool keyMonitorInstalled_ = false;
    bool cursorPushed_ = false;
    std::optional<CrosshairTarget> currentTarget_;
    bool isContextMenuOpen_ = false;
    QPointer<QMenu> menu_; // the right-click menu while it is open; the controller owns it
};

} // namespace zorv::app
