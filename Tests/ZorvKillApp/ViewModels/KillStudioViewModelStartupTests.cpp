/*
 * Drives the model's work on startup items: loading and ordering the list, filtering it, switching
 * items on and off, launching, adding and removing them, and opening the desktop's own settings. A
 * test sets the answer of the fake service or desktop, calls the model, lets the executor run the
 * queued work, and then compares the toast with what the fake was asked to do. Time moves only
 * through advance, which separates an answer from the reload that follows a toggle or a launch a
 * quarter of a second later. In the recorded scans, true stands for a deep scan and false for a
 * plain one.
 */
#include "ZorvKillApp/Support/StudioViewModelFixture.hpp"

#include "ZorvPlatform/Files.hpp"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using zorv::app::StartupCategoryFilter;

namespace zorv {
namespace {

// The id also serves as the label and, after "Item ", as the display name, so "sync" is shown as
// "Item sync". Without a file the plistPath stays empty, which stands for an item that has nothing
// to open or to remove.
StartupItem item(std::string id, StartupItemKind kind, bool enabled, std::optional<std::string> file = std::nullopt,
                 bool broken = false) {
    StartupItem startup;
    startup.id = id;
    startup.label = id;
    startup.displayName = "Item " + id;
    startup.kind = kind;
    startup.isEnabled = enabled;
    startup.plistPath = std::move(file);
    startup.isExecutableMissing = broken;
    return startup;
}

class KillStudioStartupTest : public testing::StudioViewModelFixture {
protected:
    // The tests pick these items by index, so their order matters: 0 is sync, 1 helper, 2 agent
    // and 3 daemon. Only the agent is disabled, and only its executable is missing; only the
    // helper has no file.
    KillStudioStartupTest() {
        fake->startupItems = {
            item("sync", StartupItemKind::loginApp, true, "/home/u/.config/autostart/sync.desktop"),
            item("helper", StartupItemKind::smLoginHelper, true),
            item("agent", StartupItemKind::userAgent, false, "/home/u/.config/systemd/user/agent.service", true),
            item("daemon", StartupItemKind::systemDaemon, true, "/etc/systemd/system/daemon.service"),
        };
        // This name stands in no other field, so a search that finds it must have looked at the
        // developer.
        fake->startupItems[1].developerName = "Vantorel";
    }

    // Reduces a list to its ids in order, so that one comparison checks both which items are there
    // and how they are sorted.
    std::vector<std::string> ids(const std::vector<StartupItem>& items) const {
        std::vector<std::string> result;
        for (const auto& startup : items) {
            result.push_back(startup.id);
        }
        return result;
    }
};

TEST_F(KillStudioStartupTest, AToggleRunsOnceAtATimeReportsItsResultAndReloadsAQuarterSecondLater) {
    auto& model = make();
    // The second flag makes the model open the desktop's startup settings and add what it opened
    // to the service's message. With that flag false, as in the removal further down, the message
    // stands alone.
    fake->startupResult = {false, true, "Managed by the desktop's startup settings."};
    model.toggleStartupItem(fake->startupItems[1], false);
    model.toggleStartupItem(fake->startupItems[1], false); // in flight: ignored
    // The id stays in this set from the call until the answer. It marks the toggle as in flight,
    // and a second request for the same item is dropped meanwhile.
    EXPECT_EQ(model.togglingStartupItemIDs(), std::set<std::string>{"helper"});
    executor.runUntilIdle();
    EXPECT_EQ(fake->startupToggles, (std::vector<std::pair<bool, std::string>>{{false, "helper"}}));
    EXPECT_TRUE(model.togglingStartupItemIDs().empty());
    EXPECT_EQ(model.toastMessage(), "Managed by the desktop's startup settings. Opened the desktop's startup settings "
                                    "(startup-tool).");
    EXPECT_TRUE(model.toastIsError());
    EXPECT_EQ(fake->desktopFake.startupSettingsOpened, 1);
    // The answer has arrived, but the reload has not: it waits for its own delay.
    EXPECT_TRUE(fake->startupScans.empty());
    executor.advance(250ms);
    EXPECT_EQ(fake->startupScans, std::vector<bool>{false});
    EXPECT_EQ(model.startupItems().size(), 4u);
}

TEST_F(KillStudioStartupTest, RowsStayInPlaceWhileTheListIsWorkedOnAndSortWhenLetGo) {
    auto& model = make();
    model.refreshStartupItems(false);
    executor.runUntilIdle();
    ASSERT_EQ(ids(model.startupItems()), (std::vector<std::string>{"sync", "helper", "agent", "daemon"}));

    // The pointer is over the list: "sync" is switched off, and the service's reload sorts it last.
    model.holdStartupOrder(true);
    // The toggle is what sets off the later reload; the lines after it prepare the list which that
    // reload will find.
    model.toggleStartupItem(fake->startupItems[0], false);
    fake->startupItems[0].isEnabled = false;
    // Behaves like a service that has put sync behind the enabled items and found a new one. The
    // braces copy the items into a new list before the old one is replaced, so it can be built
    // from its own elements.
    fake->startupItems = {fake->startupItems[1], fake->startupItems[3], fake->startupItems[0], fake->startupItems[2],
                          item("new", StartupItemKind::loginApp, true)};
    executor.runUntilIdle();
    executor.advance(250ms);
    // The first refresh and the reload after the toggle: holding the order does not hold back the
    // scan.
    EXPECT_EQ(fake->startupScans.size(), 2u);
    // Known rows keep their places and take over their new state, while an item not seen before
    // goes to the end, where it moves no row under the pointer.
    EXPECT_EQ(ids(model.startupItems()), (std::vector<std::string>{"sync", "helper", "agent", "daemon", "new"}));
    EXPECT_FALSE(model.startupItems().front().isEnabled); // the row shows the change where it was

    // The pointer leaves: the list takes the service's order (enabled first, then by kind and name).
    model.holdStartupOrder(false);
    // The service sent "new" last, yet it now stands first, and no queued work ran in between: on
    // release the model sorts the list it already has.
    EXPECT_EQ(ids(model.startupItems()), (std::vector<std::string>{"new", "helper", "daemon", "sync", "agent"}));
    // Not held, a reload shows the service's order as it comes.
    fake->startupItems = {fake->startupItems[2], fake->startupItems[0]};
    // sync is disabled and helper is enabled, so the sorting seen on release would put helper
    // first. That sync stays in front shows that the model takes a reload's order unchanged.
    model.refreshStartupItems(false);
    executor.runUntilIdle();
    EXPECT_EQ(ids(model.startupItems()), (std::vector<std::string>{"sync", "helper"}));
}

TEST_F(KillStudioStartupTest, TheDeepScanCountsEveryItemAndIsRememberedAfterAPlainReload) {
    auto& model = make();
    model.runDeepBTMStartupScan();
    EXPECT_TRUE(model.isLoadingStartupItems());
    executor.runUntilIdle();
    EXPECT_FALSE(model.isLoadingStartupItems());
    EXPECT_TRUE(model.didIncludeBTMScan());
    // Four is the whole list, with the disabled agent and its missing executable included.
    EXPECT_EQ(model.toastMessage(), "Completed the deep startup scan (4 startup items).");
    model.refreshStartupItems(false);
    executor.runUntilIdle();
    // The plain reload does not take the flag back, although its own scan was not a deep one.
    EXPECT_TRUE(model.didIncludeBTMScan());
    EXPECT_EQ(fake->startupScans, (std::vector<bool>{true, false}));

    // What the deep scan could not read follows its count.
    fake->deepScanShortfall = "Root's crontab was not read: Administrator authorization cancelled.";
    model.runDeepBTMStartupScan();
    executor.runUntilIdle();
    EXPECT_EQ(model.toastMessage(), "Completed the deep startup scan (4 startup items). Root's crontab was not read: "
                                    "Administrator authorization cancelled.");
}

TEST_F(KillStudioStartupTest, CategoryAndSearchNarrowTheListWithoutChangingTheEnabledCount) {
    struct Case {
        StartupCategoryFilter filter;
        std::string query;
        std::vector<std::string> expected;
    };
    // A query of blanks counts as none, and case is ignored. An item has to pass both the category
    // and the search: "systemd" by itself would also find the daemon, but only the agent is
    // broken. The category of login apps takes in the login helper too.
    const std::vector<Case> cases{
        {StartupCategoryFilter::all, "  ", {"sync", "helper", "agent", "daemon"}},
        {StartupCategoryFilter::loginApps, "", {"sync", "helper"}},
        {StartupCategoryFilter::userAgents, "", {"agent"}},
        {StartupCategoryFilter::systemServices, "", {"daemon"}},
        {StartupCategoryFilter::enabledOnly, "", {"sync", "helper", "daemon"}},
        {StartupCategoryFilter::disabledOnly, "", {"agent"}},
        {StartupCategoryFilter::all, "SYSTEMD/", {"agent", "daemon"}}, // part of a file path only
        {StartupCategoryFilter::brokenOnly, "systemd", {"agent"}},
        {StartupCategoryFilter::all, "vantorel", {"helper"}},
        {StartupCategoryFilter::all, "item sy", {"sync"}},
    };
    auto& model = make();
    model.refreshStartupItems(false);
    executor.runUntilIdle();
    // One model serves all the cases, so each sets both the filter and the query and inherits
    // nothing from the one before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        model.startupCategoryFilter.set(c.filter);
        model.startupSearchQuery.set(c.query);
        EXPECT_EQ(ids(model.filteredStartupItems()), c.expected);
        // Three of the four items are enabled. The count is taken from the whole list, so it stays
        // at 3 even while only the disabled agent is shown.
        EXPECT_EQ(model.enabledStartupCount(), 3);
    }
}

TEST_F(KillStudioStartupTest, InspectingLaunchingAddingAndRemovingGoThroughTheServiceAndTheDesktop) {
    auto& model = make();
    model.inspectStartupPlist(fake->startupItems[1]); // no file: nothing opens
    EXPECT_FALSE(model.inspectedPlistTitle().has_value());
    model.inspectStartupPlist(fake->startupItems[0]);
    EXPECT_EQ(model.inspectedPlistTitle(), "Item sync \u2014 sync.desktop");
    // The text is the fake's echo of the path, which shows that the model asked for this item's
    // file.
    EXPECT_EQ(model.inspectedPlistContent(), "contents of /home/u/.config/autostart/sync.desktop");

    const auto program = folder / "tool";
    const auto entry = folder / "tool.desktop";
    ASSERT_FALSE(platform::files::writeAtomically(program, "#!/bin/sh\n"));
    ASSERT_FALSE(platform::files::writeAtomically(entry, "[Desktop Entry]\n"));
    StartupItem launchable = fake->startupItems[0];
    // The model looks for the executable before it asks the service, so the toast is there without
    // the executor having run.
    launchable.executablePath = (folder / "missing").string();
    model.launchStartupAppNow(launchable);
    EXPECT_EQ(model.toastMessage(), "Executable file not found on disk.");
    // The program exists this time, but the item's file is neither a desktop entry nor a unit.
    StartupItem plainProgram = item("plain", StartupItemKind::userAgent, true, "/x/com.example.plain.plist");
    plainProgram.executablePath = program.string();
    model.launchStartupAppNow(plainProgram); // no entry or unit to start it from: shown, not started
    EXPECT_EQ(fake->desktopFake.revealed, std::vector<std::filesystem::path>{program});

    // An entry and a unit go to the service; the toast waits for its answer and says what it was.
    fake->launchResult = {false, false, "Could not launch Item sync: Failed to execute child process"};
    // With a program that exists, the launch gets past the check that stopped it before.
    launchable.executablePath = program.string();
    model.launchStartupAppNow(launchable);
    EXPECT_EQ(model.toastMessage(), "Executable file not found on disk."); // nothing claimed before the answer
    executor.runUntilIdle();
    EXPECT_EQ(model.toastMessage(), "Could not launch Item sync: Failed to execute child process");
    EXPECT_TRUE(model.toastIsError());
    fake->launchResult = {true, false, "Launched Item daemon"};
    StartupItem daemon = fake->startupItems[3];
    daemon.executablePath = program.string();
    model.launchStartupAppNow(daemon);
    executor.runUntilIdle();
    EXPECT_EQ(model.toastMessage(), "Launched Item daemon");
    EXPECT_FALSE(model.toastIsError());
    // Neither the item with the missing program nor the one that was only revealed appears here:
    // both were settled before the service was asked.
    EXPECT_EQ(fake->launchedStartupItems, (std::vector<std::string>{"sync", "daemon"}));
    EXPECT_TRUE(fake->desktopFake.launched.empty());
    const auto reloads = fake->startupScans.size();
    executor.advance(250ms); // the launched item's running state is read again
    // Two launches were answered and each brings a reload of its own, the failed one as well.
    EXPECT_EQ(fake->startupScans.size(), reloads + 2);

    model.promptAddLoginApp(); // cancelled
    EXPECT_TRUE(fake->addedLoginApps.empty());
    // The panel was shown although nothing came of it, so its texts can be checked here.
    ASSERT_EQ(fake->desktopFake.openRequests.size(), 1u);
    EXPECT_EQ(fake->desktopFake.openRequests[0].title, "Choose Application to Open at Login");
    EXPECT_EQ(fake->desktopFake.openRequests[0].confirmLabel, "Add to Login");
    // The chosen file goes to the service as it is, and the service's message becomes the toast.
    fake->desktopFake.openAnswer = entry;
    fake->startupResult = {true, false, "Added tool to the autostart entries."};
    model.promptAddLoginApp();
    executor.runUntilIdle();
    EXPECT_EQ(fake->addedLoginApps, std::vector<std::filesystem::path>{entry});
    EXPECT_EQ(model.toastMessage(), "Added tool to the autostart entries.");
    EXPECT_FALSE(model.toastIsError());

    // The helper has no file, yet the request still goes to the service: the model leaves the
    // refusal to it and shows the answer as an error.
    fake->startupResult = {false, false, "No startup file to remove."};
    model.removeStartupItemToTrash(fake->startupItems[1]);
    executor.runUntilIdle();
    EXPECT_EQ(fake->trashedStartupItems, std::vector<std::string>{"helper"});
    EXPECT_TRUE(model.toastIsError());
    // Only the last two scans count, since earlier steps have left theirs; those also ensure that
    // there are two to look at. The clock has not moved since the app was added, so neither reload
    // waited for a delay.
    EXPECT_EQ(std::vector<bool>(fake->startupScans.end() - 2, fake->startupScans.end()),
              (std::vector<bool>{false, false})); // each reloaded at once
}

} // namespace
} // namespace zorv

namespace zorv {
namespace {

TEST_F(KillStudioStartupTest, TheStartupSettingsOpenerSaysWhatOpenedOrThatNothingCould) {
    using Kind = app::KillStudioDesktop::OpenedStartupSettings::Kind;
    struct Case {
        app::KillStudioDesktop::OpenedStartupSettings answer;
        std::string toast;
        bool isError;
    };
    // An answer holds the kind, the name or path that was opened and, if known, the application
    // that opened it. The kind chooses the sentence. For the folder, an empty application gives
    // "Asked the file manager to open", since no program can be named, and a known one gives
    // "Opened" with its name. Only Kind::none is an error.
    const std::vector<Case> cases{
        {{Kind::startupTool, "xfce4-session-settings", {}},
         "Opened the desktop's startup settings (xfce4-session-settings).",
         false},
        {{Kind::settingsApplication, "gnome-control-center", {}},
         "Opened the desktop's settings (gnome-control-center); its startup page lists these items.",
         false},
        {{Kind::autostartFolder, "/home/u/.config/autostart", {}},
         "Asked the file manager to open your autostart folder (/home/u/.config/autostart).",
         false},
        // The desktop's opener started its application for folders: the toast names it, whatever it is.
        {{Kind::autostartFolder, "/home/u/.config/autostart", "Example Browser"},
         "Opened your autostart folder (/home/u/.config/autostart) in Example Browser.",
         false},
        {{Kind::none, "", {}},
         "This desktop has no startup settings, settings application or file manager to open.",
         true},
    };
    auto& model = make();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.toast);
        fake->desktopFake.startupSettingsAnswer = c.answer;
        model.openLoginItemsSystemSettings();
        EXPECT_EQ(fake->desktopFake.startupSettingsOpened, 0); // off the GUI thread
        executor.runUntilIdle();
        EXPECT_EQ(fake->desktopFake.startupSettingsOpened, 1);
        // Set back to zero so that the next round can check again that nothing opens before the
        // executor runs.
        fake->desktopFake.startupSettingsOpened = 0;
        EXPECT_EQ(model.toastMessage(), c.toast);
        EXPECT_EQ(model.toastIsError(), c.isError);
    }
}

} // namespace
} // namespace zorv
