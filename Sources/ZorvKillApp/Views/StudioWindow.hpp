#pragma once

#include "ZorvKit/Localization/ZorvLanguageDidChange.hpp"
#include "ZorvKit/UI/ZorvMenuElement.hpp"

#include <QMainWindow>
#include <memory>
#include <vector>

namespace zorv {
class ZorvAppMenuController;
class ZorvUnifiedHeaderBar;
} // namespace zorv

namespace zorv::app {

// The studio window: the one main window of the app, on the ground of the app's palette, with the
// app's menu bar and a unified title bar whose header row runs along the top of the content. The
// screens arrive as its content; closing it leaves the app running, and a reopen brings it back:
// the window answers the process's `zorvReopenStudioWindow` announcement itself.
class StudioWindow : public QMainWindow {
    Q_OBJECT
public:
    // The window's title (plain, the same in every language), default and minimum size.
    static constexpr const char* title = "ZorvKill — by Vantorel";
    static constexpr const char* appName = "ZorvKill";
    static constexpr QSize defaultSize{1260, 790};
    static constexpr QSize minimumContentSize{880, 620};

    explicit StudioWindow(QWidget* parent = nullptr) : StudioWindow({}, parent) {}
    // `commands` are the window's command menus, between Edit and Window.
    explicit StudioWindow(std::vector<ZorvCustomMenu> commands, QWidget* parent = nullptr);
    ~StudioWindow() override;

    // Shows the window (again), raised above others and asking for the focus.
    void bringToFront();

    // Places the screens below the header, in the room the window keeps for them.
    void setBody(QWidget* body);

    ZorvAppMenuController& menuController() { return *menuController_; }
    ZorvUnifiedHeaderBar& headerBar() { return *headerBar_; }

private:
    void refreshMenuTitles();

    std::unique_ptr<ZorvAppMenuController> menuController_;
    ZorvUnifiedHeaderBar* headerBar_ = nullptr;
    ZorvLanguageObservation languageObservation_;
};

} // namespace zorv::app
