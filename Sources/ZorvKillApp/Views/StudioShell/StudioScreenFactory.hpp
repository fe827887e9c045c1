#pragma once

#include "ZorvKillApp/ViewModels/KillStudioEnums.hpp"

#include <QWidget>
#include <array>
#include <functional>
#include <memory>

namespace zorv {
class ZorvAppLogger;
}

namespace zorv::app {

class KillStudioViewModel;

// Makes the screen of one sidebar tab, built with the view model, as a child of `parent`. The three
// process tabs share one screen (the list beside the inspector); every other tab gets a screen of its
// own (analytics, autopsy and automation, startup, ports and locks, history, settings, version and
// logs), made anew each time its tab is shown so its view state starts at its defaults.
class StudioScreenFactory {
public:
    using Maker = std::function<QWidget*(KillStudioViewModel& viewModel, QWidget* parent)>;

    // `logger` is the app's log, which the version screen shows; none shows an empty log.
    explicit StudioScreenFactory(std::shared_ptr<ZorvAppLogger> logger = nullptr);

    QWidget* make(KillSidebarTab tab, KillStudioViewModel& viewModel, QWidget* parent) const;

    // Replaces the screen of one tab (a process tab's maker serves all three).
    void setMaker(KillSidebarTab tab, Maker maker);

    static bool isProcessTab(KillSidebarTab tab);

private:
    std::array<Maker, allKillSidebarTabs.size()> makers_;
};

} // namespace zorv::app
