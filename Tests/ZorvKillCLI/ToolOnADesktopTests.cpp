#include "Support/ListedWindow.hpp"
#include "Support/ProcessTreeSupport.hpp"
#include "Support/ScopedEnvironment.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/XvfbServer.hpp"
#include "ToolRun.hpp"
#include "ZorvKillCLI/ToolSnapshot.hpp"
#include "ZorvKillCore/Services/KillHistoryAndGuardStore.hpp"
#include "ZorvPlatform/Paths.hpp"

#include <atomic>
#include <cstddef>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <poll.h>
#include <stop_token>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

using namespace zorv;
using namespace zorv::testing;

namespace {

// A listening socket that takes every connection and closes it at once, counting them: a display or a
// session bus that answers nobody, so a client that reaches it carries on as if there were none.
class CountingListener {
public:
    // `name` is a socket path; with a leading '\0', a name in the abstract namespace.
    explicit CountingListener(const std::string& name) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (fd_ < 0 || name.size() >= sizeof address.sun_path) {
            return;
        }
        std::memcpy(address.sun_path, name.data(), name.size());
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size());
        if (::bind(fd_, reinterpret_cast<const sockaddr*>(&address), length) != 0 || ::listen(fd_, 16) != 0) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
        worker_ = std::jthread([this](std::stop_token stop) {
            while (!stop.stop_requested()) {
                pollfd waiting{fd_, POLLIN, 0};
                if (::poll(&waiting, 1, 20) <= 0) {
                    continue;
                }
                const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
                if (client >= 0) {
                    ::close(client);
                    ++accepted_;
                }
            }
        });
    }
    ~CountingListener() {
        worker_ = {}; // stops and joins before the socket closes
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    CountingListener(const CountingListener&) = delete;
    CountingListener& operator=(const CountingListener&) = delete;

    bool listening() const { return fd_ >= 0; }
    int accepted() const { return accepted_.load(); }

private:
    int fd_ = -1;
    std::atomic<int> accepted_{0};
    std::jthread worker_;
};

// A display number free on this machine, listened on in the abstract namespace where X clients look
// first.
struct FakeDisplay {
    std::string display;
    std::unique_ptr<CountingListener> listener;
};

FakeDisplay fakeDisplay() {
    for (int number = 4000 + ::getpid() % 2000, tries = 0; tries < 200; ++number, ++tries) {
        auto listener =
            std::make_unique<CountingListener>(std::string(1, '\0') + "/tmp/.X11-unix/X" + std::to_string(number));
        if (listener->listening()) {
            return {":" + std::to_string(number), std::move(listener)};
        }
    }
    return {};
}

// Shows a top-level window of this test program on the window manager's client list, as an ordinary
// desktop has them: a listing that asks the desktop for its applications finds this program's.
xcb_connection_t* showOwnWindow() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c) == 0) {
        showListedWindow(c, static_cast<std::uint32_t>(::getpid()), "zorv-desktop-app", "ZorvDesktopApp");
    }
    return c;
}

} // namespace

// Run from a desktop's terminal (a display and a session bus set), the commands that show no windows
// never reach either: they name every process as they do without a display.
TEST(ZorvKillToolOnADesktop, CommandsThatShowNoWindowsReachNeitherTheDisplayNorTheBus) {
    TemporaryFolder folder;
    auto display = fakeDisplay();
    ASSERT_TRUE(display.listener) << "no free display number";
    CountingListener bus((folder / "bus").string());
    ASSERT_TRUE(bus.listening());
    ScopedEnvironment environment;
    environment.set("DISPLAY", display.display);
    environment.set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (folder / "bus").string());

    writeFile(folder / "held", "x");
    StartedProcesses processes;
    const auto sleeper = processes.start("/bin/sleep", {"300"});
    ASSERT_TRUE(waitUntilAsleep(sleeper));

    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        bool acts; // a successful act tells a running app over the bus
    };
    const std::string nobody = "zorv-no-such-process-" + std::to_string(::getpid());
    const std::vector<Case> cases = {
        {{"frozen", "--json"}, 0, false},
        {{"frozen"}, 0, false},
        {{"top", "--json"}, 0, false},
        {{"top", "ram"}, 0, false},
        {{"ports", "--json"}, 0, false},
        {{"locks", (folder / "held").string(), "--json"}, 0, false},
        {{"unlock", (folder / "held").string()}, 0, false},
        {{"kill", nobody}, 1, false},
        {{"pause", nobody, "--json"}, 1, false},
        {{"kill-tree", std::to_string(sleeper)}, 0, true},
    };
    for (const auto& each : cases) {
        std::string label;
        for (const auto& argument : each.arguments) {
            label += (label.empty() ? "" : " ") + argument;
        }
        const int displayBefore = display.listener->accepted();
        const int busBefore = bus.accepted();
        const auto result = runTool(each.arguments);
        EXPECT_EQ(result.exitCode, each.exitCode) << label << "\n" << result.stdout << result.stderr;
        EXPECT_EQ(display.listener->accepted(), displayBefore) << label << " connected to the display";
        if (!each.acts) {
            EXPECT_EQ(bus.accepted(), busBefore) << label << " connected to the session bus";
        }
    }
    EXPECT_TRUE(waitUntil([&] { return hasEnded(sleeper); })) << "the tree kill did not end the sleeper";
}

// On a display that lists an application window, the same commands load neither GIO nor its modules.
TEST(ZorvKillToolOnADesktop, ListingsBesideAnApplicationWindowLoadNoDesktopLibraries) {
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
    // The sanitized build links every system library at start, as the sanitizer runtimes expect, so the
    // tool there loads GIO before it runs a line of its own.
    GTEST_SKIP() << "the sanitized build links GIO at start";
#endif
#endif
    XvfbServer server;
    if (!server.running()) {
        GTEST_SKIP() << "Xvfb is not available";
    }
    xcb_connection_t* window = showOwnWindow();
    ASSERT_EQ(xcb_connection_has_error(window), 0);
    ScopedEnvironment environment;
    environment.set("LD_DEBUG", "files");
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"frozen", "--json"}, {"top", "--json"}, {"kill", "zorv-no-such-process-" + std::to_string(::getpid())}}) {
        const auto result = runTool(arguments);
        // The loader names every library it opens, also those opened on first use.
        EXPECT_NE(result.stderr.find("file=libc.so"), std::string::npos) << arguments.front() << ": no loader trace";
        EXPECT_EQ(result.stderr.find("libgio"), std::string::npos) << arguments.front() << " loaded GIO";
        EXPECT_EQ(result.stderr.find("gvfs"), std::string::npos) << arguments.front() << " loaded a GIO module";
    }
    xcb_disconnect(window);
}

// An act whose guard list holds a rule that only the desktop's names can match still asks the desktop,
// so the rule protects from a desktop's terminal as it did; removing the rule ends that.
TEST(ZorvKillToolOnADesktop, AnActAsksTheDesktopOnlyWhileARuleNeedsItsNames) {
    auto display = fakeDisplay();
    ASSERT_TRUE(display.listener) << "no free display number";
    ScopedEnvironment environment;
    environment.set("DISPLAY", display.display);
    GuardedAppRule rule;
    rule.displayName = "Editor";
    rule.executableName = "Editor";
    rule.bundleIdentifier = "org.example.Editor.desktop";
    {
        KillHistoryAndGuardStore store;
        store.addGuardRule(rule);
    }
    const std::string nobody = "zorv-no-such-process-" + std::to_string(::getpid());
    EXPECT_EQ(runTool({"kill", nobody}).exitCode, 1);
    EXPECT_GT(display.listener->accepted(), 0) << "the act did not ask the desktop";

    KillHistoryAndGuardStore(std::nullopt).removeGuardRule(rule.id);
    const int before = display.listener->accepted();
    EXPECT_EQ(runTool({"kill", nobody}).exitCode, 1);
    EXPECT_EQ(display.listener->accepted(), before) << "the act asked the desktop without such a rule";
    std::filesystem::remove_all(platform::paths::applicationSupport() / "ZorvKill");
}

// A guard rule that can only match by the names the desktop gives (made before rules kept their
// program's file, or keeping a file that is gone) makes an act ask the desktop; any other rule does not.
TEST(ZorvKillToolOnADesktop, OnlyARuleThatMatchesByDesktopNamesAsksForThem) {
    TemporaryFolder folder;
    writeFile(folder / "program", "");
    auto rule = [](std::optional<std::string> executablePath) {
        GuardedAppRule made;
        made.displayName = "Editor";
        made.executableName = "editor";
        made.bundleIdentifier = "org.example.Editor.desktop";
        made.executablePath = std::move(executablePath);
        return made;
    };
    const struct {
        std::vector<GuardedAppRule> rules;
        cli::DesktopNames expected;
        const char* what;
    } cases[] = {
        {{}, cli::DesktopNames::leftOut, "no rules"},
        {{rule((folder / "program").string())}, cli::DesktopNames::leftOut, "a kept file that is there"},
        {{rule("editor")}, cli::DesktopNames::leftOut, "a kept file name"},
        {{rule("editor"), rule(std::nullopt)}, cli::DesktopNames::asked, "a rule without a kept file"},
        {{rule("")}, cli::DesktopNames::asked, "an empty kept file"},
        {{rule((folder / "gone").string())}, cli::DesktopNames::asked, "a kept file that is gone"},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(cli::desktopNamesFor(each.rules), each.expected) << each.what;
    }
}
