/*
 * Checks how secrets are saved, loaded and deleted in three surroundings. An in-memory keychain
 * that logs its calls shows that saving replaces an item and in which order it does so. A session
 * bus address that leads nowhere shows that saving then throws, loading and deleting stay quiet,
 * and the secret ends up in no file. The last test uses a real keyring daemon: it runs only on a
 * private bus, starts the daemon, waits until its service has an owner and then makes the round
 * trip.
 */
#include "Support/ScopedEnvironment.hpp"
#include "Support/TestEnvironment.hpp"
#include "ZorvKitCloud/ZorvKeychainStore.hpp"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace zorv;
using zorv::testing::isolatedHome;
using zorv::testing::ScopedEnvironment;

namespace {

// A keychain in memory that keeps every added item, so a second item of one pair would show.
class FakeSecretItems final : public platform::SecretItems {
public:
    // Appends instead of overwriting, so a save that skipped the removal would leave two secrets
    // under one pair. A refused addition is logged but stores nothing.
    platform::SecretItemStatus add(std::string_view service, std::string_view account,
                                   std::string_view secret) override {
        calls.push_back("add");
        if (failAdditionsWith != 0) {
            return {failAdditionsWith, "refused"};
        }
        items[{std::string(service), std::string(account)}].emplace_back(secret);
        // An empty status means success; a failure carries a code other than zero and a reason.
        return {};
    }
    std::optional<std::string> find(std::string_view service, std::string_view account) override {
        auto found = items.find({std::string(service), std::string(account)});
        if (found == items.end() || found->second.empty()) {
            return std::nullopt;
        }
        // The oldest item is returned, so a secret that should have been replaced would come back
        // here. Lookups are not logged, which keeps the list of calls to changes only.
        return found->second.front();
    }
    // The attempt is logged even when it is refused, and a refused removal leaves the item in
    // place. Removing a pair that does not exist succeeds.
    platform::SecretItemStatus remove(std::string_view service, std::string_view account) override {
        calls.push_back("remove");
        if (failRemovals) {
            return {5, "locked"};
        }
        items.erase({std::string(service), std::string(account)});
        return {};
    }

    std::map<std::pair<std::string, std::string>, std::vector<std::string>> items;
    std::vector<std::string> calls;
    // Zero lets additions through; any other value is returned as the status of each one.
    int failAdditionsWith = 0;
    bool failRemovals = false;
};

TEST(ZorvKeychainStore, SaveReplacesLoadAndDeleteNeverFail) {
    FakeSecretItems keychain;
    ZorvKeychainStore::save("first", "svc", "alice", keychain);
    ZorvKeychainStore::save("second", "svc", "alice", keychain);
    // Exactly one item is left: the first secret was removed before the second was added.
    EXPECT_EQ((keychain.items[{"svc", "alice"}]), std::vector<std::string>{"second"});
    EXPECT_EQ(ZorvKeychainStore::load("svc", "alice", keychain), "second");

    ZorvKeychainStore::save("bob's", "svc", "bob", keychain);
    ZorvKeychainStore::save("other service", "svc2", "alice", keychain);
    // Deletion needs both service and account to match: bob under the same service and alice under
    // the other one keep their items.
    ZorvKeychainStore::deleteItem("svc", "alice", keychain);
    EXPECT_EQ(ZorvKeychainStore::load("svc", "alice", keychain), std::nullopt);
    EXPECT_EQ(ZorvKeychainStore::load("svc", "bob", keychain), "bob's");
    EXPECT_EQ(ZorvKeychainStore::load("svc2", "alice", keychain), "other service");
    EXPECT_EQ(ZorvKeychainStore::load("never", "saved", keychain), std::nullopt);
    EXPECT_NO_THROW(ZorvKeychainStore::deleteItem("never", "saved", keychain));

    // These two bytes are not valid UTF-8. Loading gives no value instead of passing them on as
    // text.
    keychain.items[std::pair<std::string, std::string>("svc", "bytes")] = {"\xff\xfe"};
    EXPECT_EQ(ZorvKeychainStore::load("svc", "bytes", keychain), std::nullopt);
}

TEST(ZorvKeychainStore, AFailedAdditionThrowsItsStatusAndLeavesNoItem) {
    FakeSecretItems keychain;
    ZorvKeychainStore::save("old", "svc", "alice", keychain);
    keychain.failRemovals = true; // a failed removal before the addition is not reported
    // bob has no item yet, so the refused removal has nothing to leave behind and the addition
    // still goes through.
    ZorvKeychainStore::save("newer", "svc", "bob", keychain);
    keychain.failRemovals = false;
    // Drops the calls made so far, so the list compared below holds only those of the save that
    // fails.
    keychain.calls.clear();
    keychain.failAdditionsWith = 25;
    try {
        ZorvKeychainStore::save("new", "svc", "alice", keychain);
        FAIL() << "no error";
    } catch (const ZorvKeychainError& error) {
        EXPECT_EQ(error.status(), 25);
        EXPECT_EQ(error.reason(), "refused");
        EXPECT_NE(std::string(error.what()).find("25"), std::string::npos);
    }
    // The removal comes first, so by the time the addition is refused the old secret is already
    // gone, and loading finds nothing.
    EXPECT_EQ(keychain.calls, (std::vector<std::string>{"remove", "add"}));
    EXPECT_EQ(ZorvKeychainStore::load("svc", "alice", keychain), std::nullopt);
}

// Whether any file below `folder` holds `needle`.
bool anyFileHolds(const std::filesystem::path& folder, const std::string& needle) {
    std::error_code error;
    // The error_code forms report a failure through the variable instead of throwing. A folder
    // that cannot be opened gives the end iterator, and the answer is then false.
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (error || !it->is_regular_file()) {
            continue;
        }
        // The whole file is read as bytes, so a match is found across line breaks and in binary
        // files too.
        std::ifstream in(it->path(), std::ios::binary);
        std::string contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (contents.find(needle) != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST(ZorvKeychainStore, WithoutASecretServiceSavingFailsAndNothingIsWritten) {
    ScopedEnvironment environment;
    // No session bus at all, and none to start through a display.
    environment.set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (isolatedHome() / "no-bus-here").string());
    environment.set("DISPLAY", std::nullopt);
    // The text is unusual enough that a match in a file can only come from this save.
    const std::string secret = "sk-never-on-disk-4711";
    // No keychain is passed here, so these calls go to the platform's own one.
    EXPECT_THROW(ZorvKeychainStore::save(secret, "com.vantorel.tests", "nobody"), ZorvKeychainError);
    EXPECT_EQ(ZorvKeychainStore::load("com.vantorel.tests", "nobody"), std::nullopt);
    EXPECT_NO_THROW(ZorvKeychainStore::deleteItem("com.vantorel.tests", "nobody"));
    EXPECT_FALSE(anyFileHolds(isolatedHome(), secret));
}

// A GNOME keyring daemon on the test's private bus, with a login keyring unlocked by a password that
// it reads from its standard input. Stopped (by its process id) when the object goes away.
class KeyringDaemon {
public:
    static std::optional<std::string> locate() {
        for (const char* folder : {"/usr/bin", "/usr/local/bin"}) {
            auto path = std::filesystem::path(folder) / "gnome-keyring-daemon";
            // Existing is not enough: the file must be executable by this process. The first
            // folder that has one wins.
            if (::access(path.c_str(), X_OK) == 0) {
                return path.string();
            }
        }
        return std::nullopt;
    }

    explicit KeyringDaemon(const std::string& path) {
        int input[2];
        // Without a pipe there is no child, pid_ keeps its -1 and started() reports false.
        if (::pipe(input) != 0) {
            return;
        }
        pid_ = ::fork();
        // The child makes the read end its standard input and closes both original descriptors; if
        // it kept the write end, it would never see the end of its own input. execl returns only
        // on failure, and _exit then leaves without running the exit handlers copied from the test
        // process.
        if (pid_ == 0) {
            ::dup2(input[0], STDIN_FILENO);
            ::close(input[0]);
            ::close(input[1]);
            ::execl(path.c_str(), path.c_str(), "--foreground", "--components=secrets", "--unlock",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(input[0]);
        // Sent without a line break; closing the write end afterwards marks where the password
        // ends.
        const std::string password = "test-keyring-password";
        (void)!::write(input[1], password.data(), password.size());
        ::close(input[1]);
    }
    ~KeyringDaemon() {
        // The check matters because kill() with -1 would signal every process this user may
        // signal. Waiting afterwards collects the child, so no zombie is left.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // Tells only that the fork worked. A daemon that could not be executed shows up later, when
    // the wait for its service runs out.
    bool started() const { return pid_ > 0; }

    // Waits until the daemon owns the Secret Service's name, so that no call of the test has the bus
    // start a second, locked one in its place.
    static bool waitForService(std::chrono::milliseconds limit) {
        GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        if (bus == nullptr) {
            return false;
        }
        bool owned = false;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!owned && std::chrono::steady_clock::now() < deadline) {
            // The question goes to the bus itself, so asking does not start the service. A call
            // may take up to 1000 ms; a failed one gives no reply and counts as not owned yet, and
            // the loop tries again after 50 ms. The limit is checked between rounds, so the last
            // round can run past it.
            GVariant* reply = g_dbus_connection_call_sync(
                bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                g_variant_new("(s)", "org.freedesktop.secrets"), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 1000,
                nullptr, nullptr);
            if (reply != nullptr) {
                gboolean hasOwner = FALSE;
                g_variant_get(reply, "(b)", &hasOwner);
                g_variant_unref(reply);
                owned = hasOwner;
            }
            if (!owned) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        // Gives back only the reference taken above. The session connection is shared within the
        // process and may still be in use elsewhere.
        g_object_unref(bus);
        return owned;
    }

private:
    pid_t pid_ = -1;
};

TEST(ZorvKeychainStoreOnSessionBus, RoundTripThroughTheSecretService) {
    if (std::getenv("ZORV_TEST_PRIVATE_BUS") == nullptr) {
        GTEST_SKIP() << "needs a private session bus";
    }
    auto path = KeyringDaemon::locate();
    if (!path) {
        GTEST_SKIP() << "no Secret Service can be started here (gnome-keyring-daemon is not installed)";
    }
    // A local object, so the daemon is stopped on every way out of the test, including the skip
    // and a failed assertion below.
    KeyringDaemon daemon(*path);
    ASSERT_TRUE(daemon.started());
    if (!KeyringDaemon::waitForService(std::chrono::seconds(10))) {
        GTEST_SKIP() << "the keyring daemon did not offer a Secret Service on the private bus";
    }
    const std::string service = "com.vantorel.tests.keychain";
    ZorvKeychainStore::save("first secret", service, "alice");
    // Saved over the first secret, with a character outside ASCII to show that the text survives
    // the trip through the service.
    ZorvKeychainStore::save("second secret ü", service, "alice");
    ZorvKeychainStore::save("bob's", service, "bob");
    EXPECT_EQ(ZorvKeychainStore::load(service, "alice"), "second secret ü");
    EXPECT_EQ(ZorvKeychainStore::load(service, "bob"), "bob's");
    EXPECT_EQ(ZorvKeychainStore::load(service + ".other", "alice"), std::nullopt);
    ZorvKeychainStore::deleteItem(service, "alice");
    EXPECT_EQ(ZorvKeychainStore::load(service, "alice"), std::nullopt);
    EXPECT_EQ(ZorvKeychainStore::load(service, "bob"), "bob's");
    // The item is already gone, and deleting it once more must not throw.
    EXPECT_NO_THROW(ZorvKeychainStore::deleteItem(service, "alice"));
    // Removes the last item, so nothing from this test stays in the keyring.
    ZorvKeychainStore::deleteItem(service, "bob");
}

} // namespace
