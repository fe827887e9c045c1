#include "Support/ProcessTreeSupport.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/XvfbServer.hpp"
#include "ZorvKit/System/ZorvSuiteCommandBus.hpp"
#include "ZorvKit/System/ZorvSuiteTelemetryBus.hpp"
#include "ZorvPlatform/Announcements.hpp"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

// The program itself, started as a child of the test under a private X server (and, for the single
// running copy, a private session bus).
namespace {

using namespace std::chrono_literals;
using zorv::testing::TemporaryFolder;

const char* const studioTitle = "ZorvKill — by Vantorel";

class AppProcess {
public:
    // Starts the app with its standard error going to `errors`; QT_QPA_PLATFORM is left out so it
    // uses the display like a user's start.
    explicit AppProcess(const std::filesystem::path& errors) : errors_(errors) {
        // Everything the child needs is made before the fork: after it, only system calls.
        std::vector<std::string> environment;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            if (std::string_view(*entry).rfind("QT_QPA_PLATFORM=", 0) != 0) {
                environment.emplace_back(*entry);
            }
        }
        std::vector<char*> envp;
        for (auto& entry : environment) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
        char name[] = "ZorvKill";
        char* argv[] = {name, nullptr};
        pid_ = ::fork();
        if (pid_ == 0) {
            int fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(fd, STDERR_FILENO);
            int devNull = ::open("/dev/null", O_RDWR);
            ::dup2(devNull, STDIN_FILENO);
            ::dup2(devNull, STDOUT_FILENO);
            ::execve(ZORVKILL_APP_BINARY, argv, envp.data());
            ::_exit(127);
        }
    }
    ~AppProcess() {
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    // The exit status once the app has ended within `limit`; none while it still runs.
    std::optional<int> waitForExit(std::chrono::milliseconds limit) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (!status_ && std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                break;
            }
            std::this_thread::sleep_for(20ms);
        }
        return status_;
    }

    void signal(int number) { ::kill(pid_, number); }
    pid_t pid() const { return pid_; }

    std::string errors() const {
        std::ifstream file(errors_);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
    std::filesystem::path errors_;
};

// What the X server knows of the studio window.
struct WindowFacts {
    xcb_window_t id = 0;
    bool viewable = false;
    int width = 0;
    int height = 0;
};

class XClient {
public:
    XClient() : connection_(xcb_connect(nullptr, nullptr)) {}
    ~XClient() { xcb_disconnect(connection_); }
    bool ok() const { return xcb_connection_has_error(connection_) == 0; }

    xcb_atom_t atom(const char* name) {
        auto* reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        xcb_atom_t value = reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    }

    std::string utf8Name(xcb_window_t window) {
        auto* reply = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 0, 1024),
            nullptr);
        std::string name;
        if (reply != nullptr) {
            name.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                        static_cast<size_t>(xcb_get_property_value_length(reply)));
            std::free(reply);
        }
        return name;
    }

    std::optional<WindowFacts> studioWindow() {
        xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        auto* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root), nullptr);
        if (tree == nullptr) {
            return std::nullopt;
        }
        std::optional<WindowFacts> found;
        auto* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
            if (utf8Name(children[i]) != studioTitle) {
                continue;
            }
            WindowFacts facts{children[i]};
            if (auto* attributes = xcb_get_window_attributes_reply(
                    connection_, xcb_get_window_attributes(connection_, children[i]), nullptr)) {
                facts.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
                std::free(attributes);
            }
            if (auto* geometry =
                    xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, children[i]), nullptr)) {
                facts.width = geometry->width;
                facts.height = geometry->height;
                std::free(geometry);
            }
            found = facts;
        }
        std::free(tree);
        return found;
    }

    // Waits until the studio window is shown.
    std::optional<WindowFacts> waitForStudio(std::chrono::milliseconds limit = 10s) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            if (auto facts = studioWindow(); facts && facts->viewable) {
                return facts;
            }
            std::this_thread::sleep_for(50ms);
        }
        return std::nullopt;
    }

    // Waits until no studio window is shown (hidden, or its X window gone).
    bool waitForStudioHidden(std::chrono::milliseconds limit = 10s) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            if (auto facts = studioWindow(); !facts || !facts->viewable) {
                return true;
            }
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    // Asks the window to close, as a window manager's close button does.
    void requestClose(xcb_window_t window) {
        xcb_client_message_event_t event = {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = atom("WM_PROTOCOLS");
        event.data.data32[0] = atom("WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
        xcb_flush(connection_);
    }

private:
    xcb_connection_t* connection_;
};

} // namespace

TEST(ZorvKillProgramOnSessionBus, OpensItsWindowFrontsItOnASecondStartAndQuitsInOrder) {
    if (std::getenv("ZORV_TEST_PRIVATE_BUS") == nullptr) {
        GTEST_SKIP() << "needs a private session bus";
    }
    zorv::testing::XvfbServer server;
    if (!server.running()) {
        GTEST_SKIP() << "Xvfb is not available";
    }
    TemporaryFolder folder;
    AppProcess first(folder / "first.err");
    XClient x;
    ASSERT_TRUE(x.ok());
    auto shown = x.waitForStudio();
    ASSERT_TRUE(shown) << first.errors();
    EXPECT_EQ(shown->width, 1260);
    EXPECT_EQ(shown->height, 790);

    // The running app samples and tells the suite about itself.
    std::optional<zorv::ZorvKillLiveStatus> live;
    for (auto deadline = std::chrono::steady_clock::now() + 10s; !live && std::chrono::steady_clock::now() < deadline;
         std::this_thread::sleep_for(50ms)) {
        live = zorv::ZorvSuiteTelemetryBus::shared().readKillStatus(std::chrono::system_clock::now(), 18);
    }
    ASSERT_TRUE(live) << first.errors();
    EXPECT_EQ(live->senderPID, first.pid());
    EXPECT_GT(live->totalProcessCount, 0);

    // Closed, the window goes away but the app stays.
    x.requestClose(shown->id);
    EXPECT_FALSE(first.waitForExit(300ms)) << first.errors();
    ASSERT_TRUE(x.waitForStudioHidden());

    // A second start brings the first one's window back and ends.
    AppProcess second(folder / "second.err");
    EXPECT_EQ(second.waitForExit(10s), 0) << second.errors();
    EXPECT_NE(second.errors().find("already running"), std::string::npos) << second.errors();
    EXPECT_TRUE(x.waitForStudio()) << first.errors();

    first.signal(SIGTERM);
    EXPECT_EQ(first.waitForExit(10s), 0) << first.errors();
}

TEST(ZorvKillProgram, WithoutADisplaySaysWhyAndEnds) {
    TemporaryFolder folder;
    const char* saved = std::getenv("DISPLAY");
    std::string previous = saved != nullptr ? saved : "";
    ::unsetenv("DISPLAY");
    AppProcess app(folder / "app.err");
    auto status = app.waitForExit(10s);
    if (saved != nullptr) {
        ::setenv("DISPLAY", previous.c_str(), 1);
    }
    EXPECT_EQ(status, 2);
    EXPECT_NE(app.errors().find("cannot open its window: DISPLAY is not set"), std::string::npos) << app.errors();
}

TEST(ZorvKillProgram, StartsOnDamagedFilesAndWithoutASessionBus) {
    if (std::getenv("ZORV_TEST_PRIVATE_BUS") != nullptr) {
        GTEST_SKIP() << "runs only without a bus";
    }
    zorv::testing::XvfbServer server;
    if (!server.running()) {
        GTEST_SKIP() << "Xvfb is not available";
    }
    const auto home = zorv::testing::isolatedHome();
    const auto state = home / ".local/share/ZorvKill/state.json";
    zorv::testing::writeFile(state, "{\"killLog\": [tru");
    zorv::testing::writeFile(home / ".local/share/ZorvKill/usage-history-24h.json", "\x01\x02not json");
    zorv::testing::writeFile(home / ".config/vantorel/defaults.json", "[1, 2");

    TemporaryFolder folder;
    AppProcess app(folder / "app.err");
    XClient x;
    ASSERT_TRUE(x.ok());
    EXPECT_TRUE(x.waitForStudio()) << app.errors();
    EXPECT_FALSE(app.waitForExit(300ms)) << app.errors();
    EXPECT_NE(app.errors().find("no session bus"), std::string::npos) << app.errors();
    app.signal(SIGINT);
    EXPECT_EQ(app.waitForExit(10s), 0) << app.errors();
    // The damaged state is left for the store to set aside before its first write, never overwritten.
    std::ifstream kept(state);
    std::string contents((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_EQ(contents, "{\"killLog\": [tru");
}

namespace {

// What a sibling app does to reach the running app: its pending command file, then the announcement.
void sendToRunningApp(zorv::ZorvSuiteCommandKind kind, std::int32_t pid) {
    zorv::ZorvSuiteCommandEnvelope envelope;
    envelope.id = zorv::ZorvUUID::random();
    envelope.timestamp = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    envelope.sourceApp = zorv::ZorvSuiteApp::zorvPulse;
    envelope.targetApp = zorv::ZorvSuiteApp::zorvKill;
    envelope.kind = kind;
    envelope.targetPID = pid;
    ASSERT_TRUE(zorv::ZorvSuiteCommandBus::shared().enqueue(envelope));
    zorv::platform::Announcements::system().post(
        zorv::ZorvSuiteCommandBus::notificationName(zorv::ZorvSuiteApp::zorvKill));
}

} // namespace

TEST(ZorvKillProgramOnSessionBus, SuiteCommandsReopenTheWindowAndKillTheTestsChild) {
    if (std::getenv("ZORV_TEST_PRIVATE_BUS") == nullptr) {
        GTEST_SKIP() << "needs a private session bus";
    }
    zorv::testing::XvfbServer server;
    if (!server.running()) {
        GTEST_SKIP() << "Xvfb is not available";
    }
    zorv::testing::StartedProcesses started;
    const std::int32_t child = started.start("/bin/sleep", {"30"});
    ASSERT_TRUE(zorv::testing::waitUntilAsleep(child));
    TemporaryFolder folder;
    AppProcess app(folder / "app.err");
    XClient x;
    ASSERT_TRUE(x.ok());
    auto shown = x.waitForStudio();
    ASSERT_TRUE(shown) << app.errors();
    x.requestClose(shown->id);
    ASSERT_TRUE(x.waitForStudioHidden());

    sendToRunningApp(zorv::ZorvSuiteCommandKind::killInspectPID, child);
    EXPECT_TRUE(x.waitForStudio()) << app.errors();

    sendToRunningApp(zorv::ZorvSuiteCommandKind::killProcessTree, child);
    EXPECT_TRUE(zorv::testing::waitUntil([child] { return zorv::testing::hasEnded(child); }, 10s)) << app.errors();

    app.signal(SIGTERM);
    EXPECT_EQ(app.waitForExit(10s), 0) << app.errors();
}
