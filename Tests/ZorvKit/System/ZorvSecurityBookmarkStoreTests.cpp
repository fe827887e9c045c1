#include "Support/TestEnvironment.hpp"
#include "ZorvKit/System/ZorvSecurityBookmarkStore.hpp"
#include "ZorvKit/Utilities/ZorvBase64.hpp"

#include <gtest/gtest.h>
#include <stdexcept>
#include <system_error>

using namespace zorv;
using zorv::testing::TemporaryFolder;
using zorv::testing::writeFile;
namespace fs = std::filesystem;

namespace {

// Shared by the stores and storedEntry, which must look at the same value.
constexpr const char* key = "bookmarks";

// Bookmarks whose answers a test chooses: data "stale:<path>" resolves stale, "gone" never resolves,
// and access starts only where `grantAccess` says so.
class ScriptedBookmarks : public platform::SecurityBookmarks {
public:
    bool grantAccess = true;
    // Holds access calls in order; the tests add "body" themselves to show where the work ran
    // between them.
    std::vector<std::string> calls;

    std::string createBookmark(const fs::path& path) override { return "made:" + path.string(); }
    std::optional<Resolution> resolveBookmark(const std::string& data) override {
        if (data.starts_with("stale:")) {
            // The prefix "stale:" has 6 characters, so "stale:/z" gives the path /z with the stale
            // mark set; "made:" below has 5.
            return Resolution{data.substr(6), true};
        }
        if (data.starts_with("made:")) {
            return Resolution{data.substr(5), false};
        }
        return std::nullopt;
    }
    bool startAccessing(const fs::path& path) override {
        // Recorded before the answer, so a refused start appears in the list as well.
        calls.push_back("start " + path.string());
        return grantAccess;
    }
    void stopAccessing(const fs::path& path) override { calls.push_back("stop " + path.string()); }
};

// A missing value becomes a JSON null, which fails the is_object() check instead of ending the
// test with a bad access.
nlohmann::json storedEntry(platform::Defaults& defaults) {
    return defaults.value(key).value_or(nlohmann::json());
}

} // namespace

TEST(ZorvSecurityBookmarkStore, KeepsOneEntryPerStandardisedPathAndResolvesWhatStillExists) {
    TemporaryFolder folder;
    platform::Defaults defaults(folder / "defaults.json");
    ZorvSecurityBookmarkStore store(key, defaults);
    writeFile(folder / "docs/b.txt", "b");
    writeFile(folder / "docs/a.txt", "a");
    writeFile(folder / "docs/c.txt", "c");
    const auto docs = folder.path() / "docs";

    store.saveBookmark(docs / "b.txt");
    // No folder "sub" exists, so the path has to be tidied as text before it is used; the system
    // could not follow it as written.
    store.saveBookmark(docs / "./sub/../b.txt"); // the same file: replaces the first entry
    store.saveBookmark(docs / "c.txt");
    store.saveBookmark(docs / "a.txt");
    store.saveBookmark(docs / ""); // a folder, saved with a trailing separator

    auto entry = storedEntry(defaults);
    ASSERT_TRUE(entry.is_object());
    // Five saves give four entries, since b.txt was saved under two spellings.
    EXPECT_EQ(entry.size(), 4u);
    EXPECT_TRUE(entry.contains((docs / "b.txt").string()));
    EXPECT_TRUE(entry.contains(docs.string()));
    EXPECT_EQ(base64::decode(entry[(docs / "b.txt").string()].get<std::string>()), (docs / "b.txt").string());

    fs::remove(docs / "b.txt");
    // Results come sorted by path, not in the order of saving: c.txt was saved before a.txt.
    EXPECT_EQ(store.resolveAllBookmarks(), (std::vector<fs::path>{docs, docs / "a.txt", docs / "c.txt"}));
    // The bookmark that no longer resolves is still kept.
    EXPECT_EQ(storedEntry(defaults).size(), 4u);

    // A second store over the same file sees the same map.
    ZorvSecurityBookmarkStore again(key, defaults);
    EXPECT_EQ(again.resolveAllBookmarks().size(), 3u);
}

TEST(ZorvSecurityBookmarkStore, AFailedBookmarkThrowsAndStoresNothing) {
    TemporaryFolder folder;
    platform::Defaults defaults(folder / "defaults.json");
    ZorvSecurityBookmarkStore store(key, defaults);

    EXPECT_THROW(store.saveBookmark(folder / "missing.txt"), std::system_error);
    // The bookmark is made before the map is written, so a failure leaves no value at all, not
    // even an empty map.
    EXPECT_EQ(defaults.value(key), std::nullopt);
}

TEST(ZorvSecurityBookmarkStore, StaleBookmarksCountAsResolvedAndAreNotRenewed) {
    TemporaryFolder folder;
    platform::Defaults defaults(folder / "defaults.json");
    // Written past the store, because its own save would not produce stale or unresolvable data.
    defaults.set(
        key,
        {{"/z", base64::encode("stale:/z")}, {"/a", base64::encode("made:/a")}, {"/gone", base64::encode("gone")}});
    // Taken before resolving, so that a renewed stale entry or a dropped "/gone" would show as a
    // difference.
    const auto before = storedEntry(defaults);
    ZorvSecurityBookmarkStore store(key, defaults, std::make_shared<ScriptedBookmarks>());

    EXPECT_EQ(store.resolveAllBookmarks(), (std::vector<fs::path>{"/a", "/z"}));
    EXPECT_EQ(storedEntry(defaults), before);
}

TEST(ZorvSecurityBookmarkStore, AMalformedEntryReadsAsEmptyAndIsOverwritten) {
    // The value is not a map, or holds a number, or holds text that is not base64. One bad item
    // empties the whole reading, even though /a beside it is good.
    const nlohmann::json malformed[] = {
        "not a map",
        {{"/a", base64::encode("made:/a")}, {"/b", 42}},
        {{"/a", base64::encode("made:/a")}, {"/b", "not base64!"}},
    };
    for (const auto& entry : malformed) {
        TemporaryFolder folder;
        platform::Defaults defaults(folder / "defaults.json");
        // The store exists before the bad value is set, so it has to read the defaults at each use
        // and not keep a copy from its construction.
        ZorvSecurityBookmarkStore store(key, defaults, std::make_shared<ScriptedBookmarks>());

        defaults.set(key, entry);
        EXPECT_TRUE(store.resolveAllBookmarks().empty()) << entry;
        store.saveBookmark("/c");
        // The good /a is lost too, as the new map is built from the empty reading.
        EXPECT_EQ(storedEntry(defaults), nlohmann::json({{"/c", base64::encode("made:/c")}})) << entry;

        defaults.set(key, entry);
        // Removing a path that was not there still writes the map back, which replaces the
        // malformed value with an empty one.
        store.removeBookmark("/not-stored");
        EXPECT_EQ(storedEntry(defaults), nlohmann::json::object()) << entry;
    }
}

TEST(ZorvSecurityBookmarkStore, RemovesOnlyTheExactKey) {
    TemporaryFolder folder;
    platform::Defaults defaults(folder / "defaults.json");
    ZorvSecurityBookmarkStore store(key, defaults, std::make_shared<ScriptedBookmarks>());
    // The scripted bookmarks do not look at the disk, so these paths need not exist.
    store.saveBookmark("/data/a");
    store.saveBookmark("/data/b");

    // Saving tidies a path but removing does not, so callers must pass the form under which it was
    // stored.
    store.removeBookmark("/data/./a"); // not standardised, so nothing matches
    EXPECT_EQ(storedEntry(defaults).size(), 2u);
    store.removeBookmark("/data/a");
    EXPECT_EQ(store.resolveAllBookmarks(), std::vector<fs::path>{"/data/b"});
}

TEST(ZorvSecurityBookmarkStore, ScopedAccessEndsWhatItStartedEvenWhenTheBodyThrows) {
    TemporaryFolder folder;
    platform::Defaults defaults(folder / "defaults.json");
    // The test keeps its own pointer, so it can read the calls and change the answers while the
    // store uses the same object.
    auto bookmarks = std::make_shared<ScriptedBookmarks>();
    ZorvSecurityBookmarkStore store(key, defaults, bookmarks);

    EXPECT_EQ(store.withScopedAccess("/f",
                                     [&] {
                                         bookmarks->calls.push_back("body");
                                         return 7;
                                     }),
              7);
    // The exception must reach the caller, but access to /g has to be stopped on the way out.
    EXPECT_THROW(store.withScopedAccess("/g",
                                        [&] {
                                            bookmarks->calls.push_back("body");
                                            throw std::runtime_error("failed");
                                        }),
                 std::runtime_error);
    // A refused start does not prevent the body from running. It leaves nothing to end, so no
    // "stop /h" may follow; stopping access that never began would break the pairing.
    bookmarks->grantAccess = false;
    store.withScopedAccess("/h", [&] { bookmarks->calls.push_back("body"); });

    EXPECT_EQ(bookmarks->calls, (std::vector<std::string>{"start /f", "body", "stop /f", "start /g", "body", "stop /g",
                                                          "start /h", "body"}));
}
