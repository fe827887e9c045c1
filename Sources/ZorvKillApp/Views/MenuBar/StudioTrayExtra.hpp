#pragma once

#include "ZorvKillApp/Views/StudioShell/StudioShellPresenter.hpp"

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QSystemTrayIcon;
class QWidget;

namespace zorv::app {

class KillStudioViewModel;
class MenuBarKillPopoverView;

// The app's tray extra over the app's tray icon: the icon's symbol (and tooltip text) shows the
// problem count or the telemetry as the settings ask, and a click opens the popover as a frameless
// popup at the icon (at the pointer when the panel does not say where the icon is). The icon's context
// menu stays its owner's.
// Where the popover of `size` opens at the tray icon's `anchor`: below it when it fits in `freeArea`
// (the screen without its panels), else above it, and always kept inside `freeArea`.
QPoint trayPopoverOrigin(const QRect& anchor, const QSize& size, const QRect& freeArea);

class StudioTrayExtra final : public QObject {
    Q_OBJECT
public:
    StudioTrayExtra(KillStudioViewModel& viewModel, QSystemTrayIcon& icon, std::function<void()> onOpenStudio,
                    std::function<void()> onQuit, QObject* parent = nullptr);
    ~StudioTrayExtra() override;

    QSystemTrayIcon& icon() const { return icon_; }
    const studioShell::MenuBarLabel& label() const { return label_; }
    // The popover, made on first use; none until then.
    MenuBarKillPopoverView* popover() const;
    void togglePopover();
    void showPopover();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshLabel();
    // Places the popover window at `anchor_` by its current size.
    void placePopover();

    KillStudioViewModel& viewModel_;
    std::function<void()> onOpenStudio_;
    std::function<void()> onQuit_;
    QSystemTrayIcon& icon_;
    studioShell::MenuBarLabel label_;
    bool labelShown_ = false;
    // The icons drawn for the labels shown lately (a problem count moves back and forth between a few
    // values), each by the label it shows with the text it leaves to the tooltip cleared.
    const QIcon& iconFor(const studioShell::MenuBarLabel& label);
    std::vector<std::pair<studioShell::MenuBarLabel, QIcon>> icons_;
    std::unique_ptr<QWidget> window_;
    QRect anchor_; // the icon (or the pointer) the open popover belongs to
    MenuBarKillPopoverView* popover_ = nullptr;
};

} // namespace zorv::app
