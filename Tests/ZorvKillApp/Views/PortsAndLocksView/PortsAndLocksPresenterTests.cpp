/*
 * Checks the functions that turn port and lock entries, a language and a home path into ready
 * display values for the ports and locks screen, without creating a widget. The tests build an
 * entry or an input struct, pass it to a presenter function and compare the resulting texts, flags
 * and colours with literals in English, Turkish or both. Menus first go through a helper that
 * flattens them into strings, so order, grouping and destructive marks are compared in one step.
 * The tests share no mutable state and can run in any order.
 */
#include "ZorvKillApp/Views/PortsAndLocksView/PortsAndLocksPresenter.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/DesignData/ZorvProductPalette.hpp"

#include <gtest/gtest.h>

namespace zorv {
namespace {

using namespace app;

const std::string home = "/home/ada";

// Fixes every field but the path, because an empty path is what removes the path line and the path
// menu entries. The expected texts below, such as "PID 4120" and ":3000", depend on these values,
// so a change here has to be carried into them.
ListeningPortEntry port(std::string path) {
    return {4120, "node", std::move(path), "TCP", 3000, "127.0.0.1", "127.0.0.1:3000", "LISTEN"};
}

// Encodes an entry's flags in its text: a leading "| " for separatorBefore and a trailing " !" for
// isDestructive. A destructive "Kill Process" with no separator becomes "Kill Process !". The auto
// parameter lets port menus and lock menus share the helper, as long as their entries have these
// three members.
std::vector<std::string> titles(const auto& menu) {
    std::vector<std::string> result;
    for (const auto& entry : menu) {
        result.push_back((entry.separatorBefore ? "| " : "") + entry.title + (entry.isDestructive ? " !" : ""));
    }
    return result;
}

TEST(PortsAndLocksPresenter, APortRowShowsItsNumbersAndTheHomeRelativePath) {
    const PortRowDisplay row = makePortRowDisplay(port(home + "/site/node"), ZorvLanguage::en, home);
    EXPECT_EQ(row.portBadge, ":3000");
    EXPECT_EQ(row.protocolName, "TCP");
    EXPECT_EQ(row.pidText, "PID 4120");
    EXPECT_EQ(row.endpoint, "127.0.0.1:3000");
    EXPECT_EQ(row.pathLine, "~/site/node");
    EXPECT_EQ(row.pathTooltip, home + "/site/node");
    EXPECT_EQ(row.freeTitle, "Free Port");
    EXPECT_EQ(row.freeTooltip, "Force kill PID 4120 to free port :3000");

    // With no path the line is an empty optional rather than an empty string, so the view can tell
    // that there is nothing to draw.
    const PortRowDisplay turkish = makePortRowDisplay(port(""), ZorvLanguage::tr, home);
    EXPECT_FALSE(turkish.pathLine.has_value());
    EXPECT_EQ(turkish.freeTitle, "Portu Boşalt");
    EXPECT_EQ(turkish.freeTooltip, ":3000 portunu boşaltmak için PID 4120 sürecini öldür");
}

// Another user's listener: no "PID 0", the Free Port button off with the administrator's way as its
// hover text, and a menu without kill commands.
TEST(PortsAndLocksPresenter, APortOfAnotherUserShowsNoIdAndOffersNoKill) {
    // The braces fill the first eight fields and leave the flag out, which is why ownerHidden is
    // set separately. The pid of 0 must not reach the row as text, hence the empty pidText
    // expected below.
    ListeningPortEntry hidden{0, ListeningPortEntry::hiddenOwnerName, "", "TCP", 5432, "*", "*:5432", "LISTEN"};
    hidden.ownerHidden = true;
    struct Case {
        ZorvLanguage language;
        std::string name;
        std::string tooltip;
        std::vector<std::string> menu;
    };
    const std::vector<Case> cases = {
        {ZorvLanguage::en,
         "another user",
         "Port :5432 is held by another user's process, which this user can neither see nor end. Run 'sudo zorvkill "
         "free-port 5432' to free it.",
         {"Copy Endpoint"}},
        {ZorvLanguage::tr,
         "başka bir kullanıcı",
         ":5432 portunu başka bir kullanıcının süreci tutuyor; bu kullanıcı onu ne görebilir ne de sonlandırabilir. "
         "Boşaltmak için 'sudo zorvkill free-port 5432' komutunu çalıştırın.",
         {"Port Adresini Kopyala"}},
    };
    for (const auto& c : cases) {
        const PortRowDisplay row = makePortRowDisplay(hidden, c.language, home);
        EXPECT_EQ(row.processName, c.name);
        EXPECT_EQ(row.pidText, "");
        EXPECT_FALSE(row.freeEnabled);
        EXPECT_EQ(row.freeTooltip, c.tooltip);
        // The expected title has no "| " prefix: when Copy Endpoint is the sole entry, there is no
        // kill group above it to separate it from.
        EXPECT_EQ(titles(portRowMenu(hidden, c.language)), c.menu);
    }
    // The counter-check: a missing path alone must not disable the button, since a port with a
    // known owner can still be freed.
    EXPECT_TRUE(makePortRowDisplay(port(""), ZorvLanguage::en, home).freeEnabled);
}

// A row held in place after its port closed says so, keeps its button's title for its place, and
// offers nothing.
TEST(PortsAndLocksPresenter, AClosedPortsRowSaysSoAndOffersNothing) {
    for (const auto& [language, text] :
         {std::pair{ZorvLanguage::en, "• Closed"}, std::pair{ZorvLanguage::tr, "• Kapandı"}}) {
        PortRowDisplay row = makePortRowDisplay(port(home + "/site/node"), language, home);
        // Copied before the call because markPortClosed changes the row in place; comparing with
        // row.freeTitle afterwards alone would prove nothing.
        const std::string title = row.freeTitle;
        markPortClosed(row, language);
        EXPECT_TRUE(row.closed);
        EXPECT_EQ(row.closedText, text);
        EXPECT_FALSE(row.freeEnabled);
        EXPECT_EQ(row.freeTooltip, "");
        EXPECT_EQ(row.freeTitle, title);
    }
}

TEST(PortsAndLocksPresenter, ThePanelCountsTheFilteredListAndShowsTheEmptyStateForNone) {
    // The spinner follows the flag argument and not the rows, so a rescan can show it while two
    // rows stay listed. The number in the title is the size of the list passed in.
    const PortsPanelDisplay two =
        makePortsPanelDisplay({port("/usr/bin/node"), port("")}, true, ZorvLanguage::en, home);
    EXPECT_EQ(two.title, "Listening Ports (2)");
    EXPECT_FALSE(two.showsEmptyState);
    EXPECT_TRUE(two.showsSpinner);
    EXPECT_EQ(two.rows.size(), 2u);

    const PortsPanelDisplay none = makePortsPanelDisplay({}, false, ZorvLanguage::tr, home);
    EXPECT_EQ(none.title, "Dinleyen Portlar (0)");
    EXPECT_TRUE(none.showsEmptyState);
    EXPECT_EQ(none.emptyText, "Dinleyen port bulunamadı");
    EXPECT_EQ(none.filterPlaceholder, "Port (3000, 8080) veya program ara...");
}

TEST(PortsAndLocksPresenter, RowMenusOfferPathEntriesOnlyWithAnExecutablePath) {
    EXPECT_EQ(titles(portRowMenu(port("/usr/bin/node"), ZorvLanguage::en)),
              (std::vector<std::string>{"Kill Process & Free Port :3000 !", "Kill Full Process Tree !",
                                        "Kill with Admin Privileges !", "| Copy Endpoint", "Copy Executable Path",
                                        "Show in File Manager"}));
    EXPECT_EQ(titles(portRowMenu(port(""), ZorvLanguage::tr)),
              (std::vector<std::string>{"Süreci Öldür ve :3000 Portunu Boşalt !", "Tüm Alt Süreçlerle Öldür !",
                                        "Yönetici Yetkisiyle Öldür !", "| Port Adresini Kopyala"}));

    // The two owners differ in whether they have an executable path, which decides whether Show in
    // File Manager is offered. Unlike the port menu, the lock menu has no separator and no copy
    // entries.
    const FileLockOwnerEntry withPath{7, "tail", "/usr/bin/tail", "3r", "/tmp/x"};
    const FileLockOwnerEntry withoutPath{8, "bash", "", "cwd", "/tmp/x"};
    EXPECT_EQ(titles(lockRowMenu(withPath, ZorvLanguage::en)),
              (std::vector<std::string>{"Force Kill & Unlock !", "Kill as Admin !", "Show in File Manager"}));
    EXPECT_EQ(titles(lockRowMenu(withoutPath, ZorvLanguage::tr)),
              (std::vector<std::string>{"Zorla Öldür ve Kilidi Aç !", "Yönetici Yetkisiyle Öldür !"}));
}

TEST(PortsAndLocksPresenter, TheUnlockerShowsOneSectionForEachStateAndFollowsTheDrag) {
    // The display is a snapshot of the inputs. Each change below therefore needs a new
    // makeUnlockerDisplay call before anything is checked.
    UnlockerInputs inputs;
    inputs.home = home;
    UnlockerDisplay display = makeUnlockerDisplay(inputs);
    EXPECT_EQ(display.dropText, "Drop File or Folder Here");
    EXPECT_FALSE(display.showsRescan);
    EXPECT_EQ(display.section, UnlockerSection::none);
    EXPECT_EQ(display.dropFill, ZorvGlassTokens::surface1);
    EXPECT_EQ(display.dropStroke, ZorvGlassTokens::borderStrong);
    EXPECT_EQ(display.dropIcon, ZorvProductPalette::deepCrimson.accentColor());

    // A drag over the zone changes fill, stroke and icon together; the fill uses the success
    // colour at 0.16 opacity while the other two use it in full.
    inputs.isTargeted = true;
    display = makeUnlockerDisplay(inputs);
    EXPECT_EQ(display.dropFill, ZorvGlassTokens::success.withOpacity(0.16));
    EXPECT_EQ(display.dropStroke, ZorvGlassTokens::success);
    EXPECT_EQ(display.dropIcon, ZorvGlassTokens::success);

    inputs.isTargeted = false;
    inputs.inspectedLockPath = home + "/Documents/report.ods";
    inputs.isScanning = true;
    // Owners are supplied while isScanning is still true, so the section has two candidates and
    // the check below shows which one takes precedence.
    inputs.owners = {{7, "tail", home + "/bin/tail", "3r", inputs.inspectedLockPath}, {8, "bash", "", "cwd", "/x"}};
    display = makeUnlockerDisplay(inputs);
    EXPECT_EQ(display.dropText, "~/Documents/report.ods");
    EXPECT_TRUE(display.showsRescan);
    EXPECT_EQ(display.section, UnlockerSection::scanning); // the scan line wins over the earlier owners

    inputs.isScanning = false;
    inputs.language = ZorvLanguage::tr;
    display = makeUnlockerDisplay(inputs);
    EXPECT_EQ(display.section, UnlockerSection::owners);
    EXPECT_EQ(display.heading, "Bu Dosyayı Kilitleyen Süreçler (2)");
    // A fatal check, because indexing rows[0] and rows[1] on a shorter vector would be undefined
    // behaviour.
    ASSERT_EQ(display.rows.size(), 2u);
    EXPECT_EQ(display.rows[0].pidText, "PID 7");
    EXPECT_EQ(display.rows[0].fdText, "FD 3r");
    EXPECT_EQ(display.rows[0].pathLine, "~/bin/tail");
    EXPECT_EQ(display.rows[0].unlockTitle, "Kilidi Aç");
    EXPECT_FALSE(display.rows[1].pathLine.has_value());
}

} // namespace
} // namespace zorv
