/*
 * Exercises how a gateway address and an account folder are chosen, and how one token per gateway
 * is saved, read and cleared in JSON maps on disk. Tests that need folders or settings start from
 * AccountFixture, which keeps the data folder and the defaults inside a temporary folder, and
 * build their managers through it. What a manager wrote is then checked on the files themselves
 * with mapIn and modeOf. The location tests change the environment first and build a new manager
 * after each change.
 */
#include "Support/ScopedEnvironment.hpp"
#include "Support/TestEnvironment.hpp"
#include "ZorvKitCloud/ZorvCreditsAccountManager.hpp"
#include "ZorvPlatform/Files.hpp"
#include "ZorvPlatform/Paths.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

using namespace zorv;
using zorv::testing::ScopedEnvironment;
using zorv::testing::TemporaryFolder;
namespace fs = std::filesystem;

namespace {

const std::string defaultKey = "account-token https://api.vantorel.com";

// A manager on folders of the test, with no gateway configured anywhere.
struct AccountFixture {
    // Must stay the first member: members are initialised in order of declaration, and the path of
    // defaults is built from this folder.
    TemporaryFolder folder;
    ScopedEnvironment environment;
    platform::Defaults defaults{folder / "defaults.json"};

    // Clears the variables that would override the defaults and moves the data home into the
    // test's folder, so settings of the machine running the tests can neither change a result nor
    // have their account files written to.
    AccountFixture() {
        for (const char* name : {"VANTOREL_API_URL", "VANTOREL_ACCOUNT_DIR", "QUORLSEO_ACCOUNT_DIR"}) {
            environment.set(name, std::nullopt);
        }
        environment.set("XDG_DATA_HOME", (folder / "data").string());
    }

    ZorvCreditsAccountManager manager(std::optional<fs::path> account = std::nullopt,
                                      std::optional<fs::path> legacy = std::nullopt,
                                      std::optional<std::string> gateway = std::nullopt) {
        return ZorvCreditsAccountManager(account, legacy, gateway, ZorvHTTPSession::shared(), nullptr, defaults);
    }
};

// Empty both when the file cannot be read and when its text is not a valid account map, so a test
// that needs the difference must look at the file itself.
std::optional<ZorvCreditsAccountManager::Map> mapIn(const fs::path& file) {
    auto text = platform::files::read(file);
    return text ? ZorvCreditsAccountManager::decodeAccountMap(*text) : std::nullopt;
}

// lstat describes a link itself and not its target. The mask drops the file type and keeps the
// permission, set-id and sticky bits. For a missing path the zeroed struct gives 0, which matches
// neither 0600 nor 0700.
unsigned modeOf(const fs::path& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info.st_mode & 07777;
}

} // namespace

// The order is the argument, then VANTOREL_API_URL, then the stored default, then the built-in
// address. Sources are added from weakest to strongest, so each expectation shows the new one
// winning over those already in place.
TEST(ZorvCreditsAccountManager, GatewayResolutionOrder) {
    AccountFixture f;
    EXPECT_EQ(ZorvCreditsAccountManager::resolvedGatewayURL(std::nullopt, f.defaults), "https://api.vantorel.com");
    f.defaults.set(ZorvCreditsAccountManager::gatewayURLDefaultsKey, "  https://stored.example/ ");
    EXPECT_EQ(ZorvCreditsAccountManager::resolvedGatewayURL(std::nullopt, f.defaults), "https://stored.example");
    // Surrounding white space goes first and then every trailing slash, here two of them.
    // Otherwise one gateway could appear under several spellings.
    f.environment.set("VANTOREL_API_URL", "\thttps://env.example//\n");
    EXPECT_EQ(ZorvCreditsAccountManager::resolvedGatewayURL(std::nullopt, f.defaults), "https://env.example");
    EXPECT_EQ(ZorvCreditsAccountManager::resolvedGatewayURL(" https://arg.example/\n", f.defaults),
              "https://arg.example");
    // A blank candidate is skipped.
    EXPECT_EQ(ZorvCreditsAccountManager::resolvedGatewayURL("   ", f.defaults), "https://env.example");
    // With both the argument and the variable blank, the choice falls two steps down to the stored
    // default.
    f.environment.set("VANTOREL_API_URL", " ");
    EXPECT_EQ(ZorvCreditsAccountManager::resolvedGatewayURL("", f.defaults), "https://stored.example");
}

TEST(ZorvCreditsAccountManager, AccountFileLocations) {
    AccountFixture f;
    const fs::path support = f.folder / "data";
    auto plain = f.manager();
    EXPECT_EQ(plain.primaryAccountFile(), support / "Vantorel" / "account.json");
    EXPECT_EQ(plain.legacySeoAccountFile(), support / "com.quorlSEO.quorlSEO" / "account.json");

    f.environment.set("QUORLSEO_ACCOUNT_DIR", (f.folder / "second").string());
    auto second = f.manager();
    EXPECT_EQ(second.primaryAccountFile(), f.folder / "second" / "account.json");
    // A folder named by a variable stands alone: the older location is not consulted as well.
    EXPECT_FALSE(second.legacySeoAccountFile());

    // Both variables are set now, and this one wins. Its value is trimmed like a gateway address.
    f.environment.set("VANTOREL_ACCOUNT_DIR", " " + (f.folder / "first").string() + "\n");
    auto first = f.manager();
    EXPECT_EQ(first.primaryAccountFile(), f.folder / "first" / "account.json");
    EXPECT_FALSE(first.legacySeoAccountFile());

    // Present but blank: the default layout, not the second variable.
    f.environment.set("VANTOREL_ACCOUNT_DIR", "  ");
    EXPECT_EQ(f.manager().primaryAccountFile(), support / "Vantorel" / "account.json");

    // Explicit folders win although QUORLSEO_ACCOUNT_DIR is still set, and here a legacy file is
    // kept because one was passed in.
    auto given = f.manager(f.folder / "a", f.folder / "b");
    EXPECT_EQ(given.primaryAccountFile(), f.folder / "a" / "account.json");
    EXPECT_EQ(given.legacySeoAccountFile(), f.folder / "b" / "account.json");
    EXPECT_FALSE(fs::exists(f.folder / "a")); // nothing is made before a save
}

TEST(ZorvCreditsAccountManager, SavesIntoBothFilesPrivatelyAndKeepsOtherMembers) {
    AccountFixture f;
    auto manager = f.manager();
    const fs::path primary = manager.primaryAccountFile();
    const fs::path legacy = *manager.legacySeoAccountFile();
    // A folder that exists with wider permissions is narrowed.
    fs::create_directories(primary.parent_path());
    fs::permissions(primary.parent_path(), fs::perms::all);
    // Two entries that do not belong to the default gateway; a save has to merge into this map
    // instead of replacing it.
    zorv::testing::writeFile(primary, R"({"account-token https://other.example": "other", "note": "kept"})");

    // The token is trimmed before it is stored, and the legacy folder, which does not exist yet,
    // is created by the same call.
    manager.saveToken("  tok-1 \n");
    EXPECT_EQ(manager.savedToken(), "tok-1");
    for (const auto& file : {primary, legacy}) {
        auto map = mapIn(file);
        ASSERT_TRUE(map) << file;
        EXPECT_EQ(map->at(defaultKey), "tok-1");
        EXPECT_EQ(modeOf(file), 0600u) << file;
        EXPECT_EQ(modeOf(file.parent_path()), 0700u) << file;
    }
    EXPECT_EQ(mapIn(primary)->at("account-token https://other.example"), "other");
    EXPECT_EQ(mapIn(primary)->at("note"), "kept");

    manager.saveToken("   "); // blank: nothing changes
    EXPECT_EQ(manager.savedToken(), "tok-1");

    // Clearing removes just this gateway's key. The primary file keeps its two other entries,
    // while the legacy file, which held nothing else, stays behind as an empty map.
    manager.clearLocalToken();
    EXPECT_FALSE(manager.savedToken());
    EXPECT_EQ(mapIn(primary)->size(), 2u);
    EXPECT_TRUE(mapIn(legacy)->empty());
    // Nothing but the account file is left in its folder once the write is done, but the lock.
    for (const auto& entry : fs::directory_iterator(primary.parent_path())) {
        EXPECT_TRUE(entry.path().filename() == "account.json" || entry.path().filename() == ".account.lock")
            << entry.path();
    }
}

TEST(ZorvCreditsAccountManager, ReadsTheLegacyFileAndSkipsMalformedOnes) {
    AccountFixture f;
    auto manager = f.manager();
    const fs::path primary = manager.primaryAccountFile();
    const fs::path legacy = *manager.legacySeoAccountFile();
    // Only the legacy file exists at this point, so the token can come from nowhere else.
    zorv::testing::writeFile(legacy, "{\"" + defaultKey + "\": \"legacy-token\"}");
    EXPECT_EQ(manager.savedToken(), "legacy-token");
    zorv::testing::writeFile(primary, "{\"" + defaultKey + "\": \"  \"}"); // blank falls through
    EXPECT_EQ(manager.savedToken(), "legacy-token");
    // An array instead of an object, a value that is not a string, and text that is not JSON: each
    // makes the whole primary file count as having no token, and reading moves on to the legacy
    // file.
    for (const char* malformed : {"[\"x\"]", "{\"a\": 3}", "not json"}) {
        zorv::testing::writeFile(primary, malformed);
        EXPECT_EQ(manager.savedToken(), "legacy-token") << malformed;
    }
    // The primary file still holds the last malformed text. The save does not fail on it but
    // starts a new map, which therefore contains this one entry.
    manager.saveToken("fresh");
    EXPECT_EQ(mapIn(primary), (ZorvCreditsAccountManager::Map{{defaultKey, "fresh"}}));
}

TEST(ZorvCreditsAccountManager, AFolderFromTheEnvironmentHasNoLegacyFile) {
    AccountFixture f;
    f.environment.set("VANTOREL_ACCOUNT_DIR", (f.folder / "moved").string());
    auto manager = f.manager();
    manager.saveToken("t");
    EXPECT_EQ(mapIn(f.folder / "moved" / "account.json")->at(defaultKey), "t");
    // The save must not create the older folder in the default data home either.
    EXPECT_FALSE(fs::exists(f.folder / "data" / "com.quorlSEO.quorlSEO"));
}

TEST(ZorvCreditsAccountManager, TheTokenKeyFollowsTheGateway) {
    AccountFixture f;
    auto manager = f.manager(f.folder / "acct", std::nullopt, "https://one.example/");
    manager.saveToken("one");
    // The key is built from the resolved address, so the trailing slash passed above is gone from
    // it.
    EXPECT_EQ(mapIn(manager.primaryAccountFile())->count("account-token https://one.example"), 1u);
    // Same folder, other gateway: the file is found, but it has no entry under this manager's key,
    // so a token is never offered to a gateway it was not saved for.
    auto other = f.manager(f.folder / "acct", std::nullopt, "https://two.example");
    EXPECT_FALSE(other.savedToken());
}

// A symbolic link in the account file's place is never followed, neither to read nor to write.
TEST(ZorvCreditsAccountManager, DoesNotFollowALinkInTheFilesPlace) {
    AccountFixture f;
    auto manager = f.manager(f.folder / "acct");
    const fs::path target = f.folder / "elsewhere.json";
    zorv::testing::writeFile(target, "{\"" + defaultKey + "\": \"planted\"}");
    fs::create_directories(f.folder / "acct");
    fs::create_symlink(target, manager.primaryAccountFile());
    // The target holds a valid map with the right key, so an empty result can only come from
    // refusing the link.
    EXPECT_FALSE(manager.savedToken());
    manager.saveToken("mine");
    // The save replaces the link with a regular file and leaves the target's bytes as they were.
    EXPECT_EQ(platform::files::read(target), "{\"" + defaultKey + "\": \"planted\"}");
    EXPECT_FALSE(fs::is_symlink(manager.primaryAccountFile()));
    EXPECT_EQ(manager.savedToken(), "mine");
}

// Saves of different gateways' tokens from many managers at once (as separate apps would) lose none.
TEST(ZorvCreditsAccountManager, ConcurrentSavesLoseNoEntry) {
    AccountFixture f;
    constexpr int writers = 12;
    std::vector<std::thread> threads;
    for (int index = 0; index < writers; ++index) {
        // The index is captured by value because the loop goes on changing it while the threads
        // run. Each thread builds its own manager, so nothing but the files on disk can keep the
        // saves in order.
        threads.emplace_back([&, index] {
            auto manager =
                f.manager(f.folder / "shared", std::nullopt, "https://g" + std::to_string(index) + ".example");
            manager.saveToken("token-" + std::to_string(index));
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    auto map = mapIn(f.folder / "shared" / "account.json");
    ASSERT_TRUE(map);
    // Each writer has its own key, so 12 writers must leave 12 entries. If two saves read the same
    // old map, the later one would drop the other's entry and the count would fall short.
    EXPECT_EQ(map->size(), static_cast<std::size_t>(writers));
}

TEST(ZorvCreditsAccountManager, PortalPages) {
    EXPECT_EQ(ZorvCreditsAccountManager::topUpURL("https://p.example/", ZorvLanguage::tr)->string(),
              "https://p.example/kredi");
    // Turkish has pages of its own without a language prefix; German is given the English ones.
    EXPECT_EQ(ZorvCreditsAccountManager::topUpURL("https://p.example", ZorvLanguage::de)->string(),
              "https://p.example/en/credits");
    EXPECT_EQ(ZorvCreditsAccountManager::budgetsURL("https://p.example//", ZorvLanguage::tr)->string(),
              "https://p.example/kullanim");
    EXPECT_EQ(ZorvCreditsAccountManager::budgetsURL("https://p.example", ZorvLanguage::en)->string(),
              "https://p.example/en/usage");
    // Text that does not form a valid address gives no page at all.
    EXPECT_FALSE(ZorvCreditsAccountManager::topUpURL("not an address", ZorvLanguage::en));
    // The process name as the system keeps it: at most 15 characters of the program's name.
    EXPECT_EQ(ZorvCreditsAccountManager::currentAppHeader(), "ZorvKitCloudTes/" ZORV_SHORT_VERSION " Linux");
}

TEST(ZorvCreditsAccountManager, DisplayableServerText) {
    // Each control character becomes one space and none are merged or trimmed: the carriage return
    // and line feed give two, the final byte gives one.
    EXPECT_EQ(creditsDisplayableText("a\r\nb\x01"), "a  b ");
    // Bytes that are not valid UTF-8 give an empty text.
    EXPECT_EQ(creditsDisplayableText("\xff\xfe"), "");
    const std::string longText(1000, 'x');
    // Long text is cut to 300 characters, and the ellipsis is added on top of those.
    EXPECT_EQ(creditsDisplayableText(longText), std::string(300, 'x') + "…");
}

// When the new file cannot be put in place, the write leaves neither a token nor a temporary file.
TEST(ZorvCreditsAccountManager, AFailedRenameLeavesNoTokenBehind) {
    AccountFixture f;
    auto manager = f.manager(f.folder / "acct");
    // A file cannot be renamed over a directory, and the entry inside also keeps it from being
    // removed as an empty one.
    fs::create_directories(manager.primaryAccountFile() / "occupied"); // a folder in the file's place
    // The failure is not thrown to the caller; it shows only in the token being absent afterwards.
    manager.saveToken("lost");
    EXPECT_FALSE(manager.savedToken());
    for (const auto& entry : fs::directory_iterator(f.folder / "acct")) {
        const auto name = entry.path().filename().string();
        EXPECT_TRUE(name == "account.json" || name == ".account.lock") << name;
    }
}
