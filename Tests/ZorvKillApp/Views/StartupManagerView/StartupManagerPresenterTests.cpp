/*
 * Checks how plain startup data becomes the texts, marks and states that the screen draws, without
 * building a widget. One function turns the whole list with its search and filter into chips and a
 * content state, others turn a single item into its menu or its card, and another turns an opened
 * file's text into the inspector's display. The expected texts are written out in English or
 * Turkish, so a change of wording fails here. The home folder and the test for a file's existence
 * are passed in, which keeps the card results independent of the machine.
 */
#include "ZorvKillApp/Views/StartupManagerView/StartupContextMenu.hpp"
#include "ZorvKillApp/Views/StartupManagerView/StartupItemRowCardModel.hpp"
#include "ZorvKillApp/Views/StartupManagerView/StartupManagerPresenter.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zorv {
namespace {

using namespace app;

// Makes an item whose name equals its id. Paths, PID and developer stay unset, so a test sets just
// the fields whose effect it checks.
StartupItem item(std::string id, StartupItemKind kind, bool enabled, bool missing = false) {
    StartupItem result;
    result.id = std::move(id);
    result.displayName = result.id;
    result.kind = kind;
    result.isEnabled = enabled;
    result.isExecutableMissing = missing;
    return result;
}

// Flattens a menu into strings so that one comparison covers wording, order and marks. A leading
// "| " stands for a separator before the entry and a trailing " !" for a destructive one: the
// Trash entry, having both, reads "| Move Startup Entry to Trash !".
std::vector<std::string> titles(const std::vector<StartupMenuEntry>& menu) {
    std::vector<std::string> result;
    for (const auto& entry : menu) {
        result.push_back((entry.separatorBefore ? "| " : "") + entry.title + (entry.isDestructive ? " !" : ""));
    }
    return result;
}

TEST(StartupManagerPresenter, ChipsCountTheWholeListAndTheMissingFileChipComesAndGoes) {
    StartupManagerInputs inputs;
    // Three items, of which a and b are enabled and b alone misses its file, give All (3), Enabled
    // (2) and Missing File (1).
    inputs.items = {item("a", StartupItemKind::loginApp, true), item("b", StartupItemKind::userAgent, true, true),
                    item("c", StartupItemKind::systemDaemon, false)};
    inputs.filteredCount = 1; // a narrow search leaves the counts alone
    inputs.category = StartupCategoryFilter::brokenOnly;
    inputs.searchQuery = "b";
    StartupManagerDisplay display = makeStartupManagerDisplay(inputs);
    // Must stop the test on a mismatch, because the chips are read by index up to 6 below.
    ASSERT_EQ(display.chips.size(), 7u);
    EXPECT_EQ(display.chips[0].title, "All (3)");
    EXPECT_EQ(display.chips[4].title, "Enabled (2)");
    EXPECT_EQ(display.chips[6].title, "Missing File (1)");
    EXPECT_TRUE(display.chips[6].isSelected);
    // The clear button follows the search text: it shows for "b" and goes once the query is empty,
    // though the category is still narrowed then.
    EXPECT_TRUE(display.showsClearButton);
    EXPECT_EQ(display.content, StartupContent::list);

    // Nothing misses its file any more: the chip goes, the selection stays and nothing matches.
    inputs.items[1].isExecutableMissing = false;
    // The number of matches is handed in beside the items, so the test has to keep it in step with
    // the change by hand.
    inputs.filteredCount = 0;
    inputs.searchQuery.clear();
    inputs.language = ZorvLanguage::tr;
    display = makeStartupManagerDisplay(inputs);
    ASSERT_EQ(display.chips.size(), 6u);
    // The category is still brokenOnly, but its chip is gone, so no chip is marked as selected.
    EXPECT_TRUE(std::none_of(display.chips.begin(), display.chips.end(),
                             [](const StartupChipDisplay& chip) { return chip.isSelected; }));
    EXPECT_EQ(display.chips[0].title, "Tümü (3)");
    EXPECT_EQ(display.chips[2].title, "Kullanıcı Servisleri (~)");
    EXPECT_FALSE(display.showsClearButton);
    EXPECT_EQ(display.content, StartupContent::empty);
    EXPECT_EQ(display.emptyTitle, "Bu filtreye uyan başlangıç öğesi yok");
}

// The loading view needs both a running load and no items. In the other cases the number of
// matches decides: none gives the empty view, one or more the list.
TEST(StartupManagerPresenter, TheLoadingViewShowsOnlyForALoadIntoAnEmptyList) {
    struct Case {
        bool loading;
        std::size_t items;
        std::size_t filtered;
        StartupContent content;
    };
    // In the third case a load runs over two items that the filter hides. That gives the empty
    // view and not the loading one, since there are items already.
    const std::vector<Case> cases{{true, 0, 0, StartupContent::loading},
                                  {true, 2, 2, StartupContent::list},
                                  {true, 2, 0, StartupContent::empty},
                                  {false, 0, 0, StartupContent::empty},
                                  {false, 2, 1, StartupContent::list}};
    for (const auto& c : cases) {
        StartupManagerInputs inputs;
        inputs.isLoading = c.loading;
        // Copies of one item will do, because the content depends on how many there are and not on
        // what they hold.
        inputs.items.assign(c.items, item("x", StartupItemKind::loginApp, true));
        inputs.filteredCount = c.filtered;
        const auto display = makeStartupManagerDisplay(inputs);
        EXPECT_EQ(display.content, c.content) << c.loading << " " << c.items << " " << c.filtered;
        // The spinner follows the load alone, so it also turns while the list or the empty view is
        // on screen.
        EXPECT_EQ(display.rescanShowsSpinner, c.loading);
    }
}

// Each case compares a whole menu, so an entry that appears where it should not fails the test
// just as a missing one does.
TEST(StartupContextMenu, EntriesFollowTheItem) {
    // With a PID, an executable and a unit file, this item gets all three groups: actions, paths
    // and Trash.
    StartupItem running = item("agent", StartupItemKind::userAgent, true);
    running.runningPID = 812;
    running.executablePath = "/usr/bin/sync";
    running.plistPath = "/home/ada/.config/systemd/user/sync.service";

    StartupItem missing = item("app", StartupItemKind::loginApp, false, true);
    missing.executablePath = "/opt/gone";

    // An empty path is not the same as an unset one: this item is offered Launch Now, while
    // bareAgent below, whose path was never set, is not.
    StartupItem emptyExecutable = item("helper", StartupItemKind::globalAgent, false);
    emptyExecutable.executablePath = "";

    const StartupItem bareAgent = item("bare", StartupItemKind::userAgent, true);

    struct Case {
        StartupItem item;
        ZorvLanguage language;
        std::vector<std::string> titles;
    };
    // A separator belongs to the first entry present in its group, so for the missing app it moves
    // to the executable's entry because there is no file to inspect. "& Stop" does not need a
    // running instance: bareAgent has no PID and still shows it.
    const std::vector<Case> cases{
        {running,
         ZorvLanguage::en,
         {"Disable at Login & Stop", "Force Kill Running Instance (PID 812) !", "Launch Now", "| Inspect Unit File",
          "Show Unit File in File Manager", "Copy Unit File Path", "Show Executable in File Manager",
          "Copy Executable Path", "| Move Startup Entry to Trash !"}},
        // A missing executable offers no launch but still its path entries; a login app without a file
        // offers no Trash.
        {missing,
         ZorvLanguage::tr,
         {"Oturum Açılışında Başlatmayı Aç", "| Program Dosyasını Dosya Yöneticisinde Göster",
          "Program Dosya Yolunu Kopyala"}},
        // An empty executable path still launches, but has no path entries; a global agent never goes to
        // the Trash.
        {emptyExecutable, ZorvLanguage::en, {"Enable at Login", "Launch Now"}},
        // A user agent without a file still offers the Trash, which the service then refuses.
        {bareAgent, ZorvLanguage::en, {"Disable at Login & Stop", "| Move Startup Entry to Trash !"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(titles(startupContextMenu(c.item, c.language)), c.titles) << c.item.id;
    }
}

// Builds two opposite cards, one with nearly everything set and one with empty or absent values,
// so that each optional part is seen both shown and left out.
TEST(StartupItemRowCard, ShowsBadgesControlsAndPathsForTheItem) {
    StartupItem notes = item("notes", StartupItemKind::loginApp, true);
    notes.label = "org.example.Notes";
    notes.developerName = "Example";
    notes.runningPID = 4120;
    notes.keepAlive = true;
    notes.isExecutableMissing = true;
    notes.executablePath = "/home/ada/bin/notes";
    notes.plistPath = "/home/ada/.config/autostart/notes.desktop";
    // Stands in for the disk: just paths ending in ".desktop" exist, so the entry file is found
    // and the executable is not.
    const auto exists = [](const std::string& path) { return path.ends_with(".desktop"); };
    StartupItemRowCardModel card = makeStartupItemRowCard(notes, false, ZorvLanguage::en, "/home/ada", exists);
    std::vector<std::string> badges;
    for (const auto& badge : card.badges) {
        badges.push_back(badge.text);
    }
    // The order counts as well as the texts: kind first, then running, missing and KeepAlive.
    EXPECT_EQ(badges, (std::vector<std::string>{"Login App", "Running (PID 4120)", "Missing Binary", "KeepAlive"}));
    EXPECT_EQ(card.developerText, "• Example");
    // Both lines are optional values and are dereferenced below, so the test stops here if either
    // is absent.
    ASSERT_TRUE(card.appLine && card.plistLine);
    EXPECT_EQ(card.appLine->label, "App:");
    // The home folder is shortened for display only: "/home/ada/bin/notes" is shown as
    // "~/bin/notes", while fullPath keeps the whole path.
    EXPECT_EQ(card.appLine->shownPath, "~/bin/notes");
    EXPECT_EQ(card.appLine->fullPath, "/home/ada/bin/notes");
    EXPECT_EQ(card.plistLine->shownPath, "~/.config/autostart/notes.desktop");
    EXPECT_EQ(card.plistLine->label, "Desktop entry:"); // named by its kind
    EXPECT_EQ(card.inspectTooltip, "Inspect desktop entry");
    EXPECT_EQ(card.iconPath, notes.plistPath); // the executable is not on disk
    EXPECT_TRUE(card.showsKill);
    EXPECT_EQ(card.killTooltip, "Force kill running instance (PID 4120)");
    EXPECT_TRUE(card.showsInspect);
    EXPECT_EQ(card.stateSlot, StartupStateSlot::toggle);
    EXPECT_TRUE(card.switchIsOn);
    EXPECT_EQ(card.fill, ZorvGlassTokens::danger.withOpacity(0.11));
    EXPECT_EQ(card.opacity, 1.0);

    // Turkish; off; an empty file path shows the inspect button but no line; an empty developer and an
    // empty executable path show nothing; no file exists, so the fallback symbol is drawn.
    StartupItem helper = item("helper", StartupItemKind::smLoginHelper, false);
    helper.developerName = "";
    helper.executablePath = "";
    helper.plistPath = "";
    // This flag puts the manage button where the switch would be, since the state cannot be
    // changed from here.
    helper.managedInSystemSettingsOnly = true;
    card = makeStartupItemRowCard(helper, false, ZorvLanguage::tr, "/home/ada", exists);
    EXPECT_EQ(card.badges.size(), 1u);
    EXPECT_EQ(card.badges[0].text, "Oturum Yardımcı");
    // One check for five optional parts: it fails as soon as any of them is present.
    EXPECT_FALSE(card.developerText || card.appLine || card.plistLine || card.iconPath || card.showsKill);
    EXPECT_TRUE(card.showsInspect);
    EXPECT_EQ(card.stateSlot, StartupStateSlot::manage);
    EXPECT_EQ(card.manageTitle, "Yönet");
    EXPECT_EQ(card.opacity, 0.78);
    EXPECT_EQ(card.fill, ZorvGlassTokens::surface1);
    // The border fades relative to its token: the token's own opacity is multiplied by 0.55, so a
    // change to the token carries through to the expected value.
    EXPECT_EQ(card.border, ZorvGlassTokens::borderSubtle.withOpacity(ZorvGlassTokens::borderSubtle.opacity * 0.55));

    // A change in flight shows the progress, even for an item only the desktop's settings change.
    EXPECT_EQ(makeStartupItemRowCard(helper, true, ZorvLanguage::en, "/home/ada", exists).stateSlot,
              StartupStateSlot::progress);
}

TEST(StartupItemRowCard, KindBadgesAndSwitchTooltips) {
    EXPECT_EQ(startupKindBadge(StartupItemKind::userAgent, ZorvLanguage::tr).text, "Kullanıcı Servisi");
    EXPECT_EQ(startupKindBadge(StartupItemKind::userAgent, ZorvLanguage::en).colour, ZorvColor::rgb(71, 230, 193));
    EXPECT_EQ(startupKindBadge(StartupItemKind::systemDaemon, ZorvLanguage::en).colour, ZorvGlassTokens::warning);
    StartupItem daemon = item("d", StartupItemKind::systemDaemon, true);
    // The tooltip follows this flag and not the kind: the same daemon loses the mention of a
    // password once the flag is false.
    daemon.requiresAdminToToggle = true;
    const auto none = [](const std::string&) { return false; };
    EXPECT_EQ(makeStartupItemRowCard(daemon, false, ZorvLanguage::en, "/home/ada", none).switchTooltip,
              "Toggle startup item (may ask administrator password)");
    daemon.requiresAdminToToggle = false;
    EXPECT_EQ(makeStartupItemRowCard(daemon, false, ZorvLanguage::tr, "/home/ada", none).switchTooltip,
              "Oturum açılışında başlatmayı aç veya kapat");
}

// The first argument is the title and the second the content. Content alone decides whether the
// inspector shows; without a title it still opens, under a general name in the current language.
TEST(PlistInspector, ShowsWhileThereIsContentAndNamesAnUntitledFileByTheKindLinuxReads) {
    const auto hidden = makePlistInspectorDisplay(std::nullopt, std::nullopt, ZorvLanguage::en);
    EXPECT_FALSE(hidden.isShown);
    EXPECT_FALSE(hidden.showsCopy);
    const auto untitled = makePlistInspectorDisplay(std::nullopt, "[Desktop Entry]", ZorvLanguage::tr);
    EXPECT_TRUE(untitled.isShown);
    EXPECT_EQ(untitled.title, "Masaüstü Girdisi");
    EXPECT_EQ(untitled.content, "[Desktop Entry]");
    EXPECT_EQ(untitled.copyTitle, "Masaüstü Girdisini Kopyala");
    EXPECT_EQ(untitled.closeTitle, "Kapat");
}

// The kind is read from the end of the title, which has the form "name — file name".
TEST(PlistInspector, TheCopyButtonNamesTheFileByItsKind) {
    struct Case {
        std::string title;
        ZorvLanguage language;
        std::string copy;
    };
    // Endings .service and .timer both count as unit files, and crontab is known by its bare name,
    // as it has no ending.
    const std::vector<Case> cases = {
        {"Notes \u2014 org.example.Notes.desktop", ZorvLanguage::en, "Copy Desktop Entry"},
        {"Cloud Sync \u2014 cloud-sync.service", ZorvLanguage::en, "Copy Unit File"},
        {"Backup \u2014 backup.timer", ZorvLanguage::tr, "Birim Dosyasını Kopyala"},
        {"nightly \u2014 crontab", ZorvLanguage::en, "Copy Crontab"},
        {"Agent \u2014 com.example.agent.plist", ZorvLanguage::en, "Copy XML"},
    };
    for (const Case& c : cases) {
        // The content is the same in each case, so the differing button names can come only from
        // the title.
        const auto display = makePlistInspectorDisplay(c.title, "text", c.language);
        EXPECT_EQ(display.title, c.title);
        EXPECT_EQ(display.copyTitle, c.copy) << c.title;
    }
}

} // namespace
} // namespace zorv
