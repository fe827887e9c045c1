/*
 * Drives the real binary from outside and judges it by its X windows, its exit status, its
 * standard error and the fate of the processes it is asked to kill. AppProcess starts and reaps
 * the binary, XClient watches the windows and types keys over a connection of its own, and
 * NamedSleeper is a process to be killed. Tests that need a display create the server first,
 * because both the app and the client find it through DISPLAY. ZORV_TEST_PRIVATE_BUS divides the
 * tests: the session bus ones skip without it, the others skip with it, except the one without a
 * display, which runs either way. Waits are polls with a deadline, so a stuck app fails a test
 * instead of blocking it.
 */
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
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/uio.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xcbext.h>

// The program itself, started as a child of the test under a private X server (and, for the single
// running copy, a private session bus).
namespace {

using namespace std::chrono_literals;
using zorv::testing::TemporaryFolder;

// X11 keysyms for keys that have no character of their own; keycode() turns them into key numbers
// of the server's keymap before they are typed.
constexpr xcb_keysym_t superKey = 0xffeb;
constexpr xcb_keysym_t altKey = 0xffe9;
constexpr xcb_keysym_t returnKey = 0xff0d;
constexpr xcb_keysym_t escapeKey = 0xff1b;

// A child of the test that sleeps under a name of its own (the name of a link to sleep), so the
// app's search finds it and nothing else.
class NamedSleeper {
public:
    // Running sleep through the link makes the kernel take the process name from the link, and
    // argv[0] is set to the same name. The path is built before the fork, so the child only has to
    // exec.
    NamedSleeper(const std::filesystem::path& folder, const std::string& name) {
        const auto link = folder / name;
        std::filesystem::create_symlink("/bin/sleep", link);
        const std::string path = link.string();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::execl(path.c_str(), name.c_str(), "300", static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~NamedSleeper() {
        // Once reaped, the pid may be given to an unrelated process, so it must not be signalled
        // again.
        if (!ended_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // The signal that ended it within `limit`; none while it still runs.
    std::optional<int> waitForEnd(std::chrono::milliseconds limit) {
        for (auto deadline = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < deadline;
             std::this_thread::sleep_for(20ms)) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                ended_ = true;
                // A normal exit gives 0, which still counts as a value: a caller expecting no
                // result fails on any kind of end, and one expecting SIGKILL fails on 0 or another
                // signal.
                return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
            }
        }
        return std::nullopt;
    }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    bool ended_ = false;
};

// Recognises the panel by size alone. The studio window is checked to be 1260 by 790, so the two
// cannot be mistaken for each other.
bool isQuickKillPanel(const std::string&, int width, int height) {
    return width == 640 && height == 480;
}

// Waits until the app has sampled at least once (its live status says so), so its lists hold the
// processes that ran before it started.
bool waitForFirstSample(pid_t app) {
    for (auto deadline = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < deadline;
         std::this_thread::sleep_for(50ms)) {
        const auto live = zorv::ZorvSuiteTelemetryBus::shared().readKillStatus(std::chrono::system_clock::now(), 18);
        // The pid must match, since a status on its own could come from another copy of the app.
        if (live && live->senderPID == app) {
            return true;
        }
    }
    return false;
}

// Recognised by title alone, because its size is not fixed by these tests.
bool isConfirmationAlert(const std::string& name, int, int) {
    return name == "Confirm Process Action";
}

// Compared byte for byte with the window's UTF-8 name, so the long dash must stay exactly as it is
// here.
const char* const studioTitle = "ZorvKill — by Vantorel";

// Owns one child process: whoever sees it end stores the status, and the destructor kills and
// reaps it only if that has not happened, so a failed assertion leaves no app running.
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
        // Filled only once the list of strings is complete, as growing it could move the strings
        // these pointers refer to.
        for (auto& entry : environment) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
        char name[] = "ZorvKill";
        char* argv[] = {name, nullptr};
        pid_ = ::fork();
        if (pid_ == 0) {
            // Standard error goes to a file and not a pipe, so the app cannot block on a reader
            // and the text can be read while it runs or after it ended.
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
        // An exit gives its code and a signal gives 128 plus its number, so an unhandled SIGTERM
        // shows as 143 and not 0. A stored status ends the loop at once, which makes repeated
        // calls harmless. Tests also use a short limit to check that the app is still alive.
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

    // Only valid until waitForExit has returned a status; after that the pid is no longer this
    // child's.
    void signal(int number) { ::kill(pid_, number); }
    pid_t pid() const { return pid_; }

    // Returns what has been written so far, or an empty text if the file cannot be opened. It is
    // mostly added to failure messages, to show why the app did not do as expected.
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
    // The defaults remain where a query fails, for example when the window disappears between
    // being listed and being asked about.
    xcb_window_t id = 0;
    bool viewable = false;
    int width = 0;
    int height = 0;
};

// A second X client next to the app. Its queries are blocking round trips, and as the app's
// windows can vanish between two of them, a missing reply is treated as a missing window, name or
// value.
class XClient {
public:
    // xcb_connect returns a connection object even when it fails, so failure shows only through
    // ok(), which tests check before using the client.
    XClient() : connection_(xcb_connect(nullptr, nullptr)) {}
    ~XClient() { xcb_disconnect(connection_); }
    bool ok() const { return xcb_connection_has_error(connection_) == 0; }

    // Creates the atom if the server does not know it yet (only_if_exists is 0), so the none value
    // is left for a failed request.
    xcb_atom_t atom(const char* name) {
        auto* reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        xcb_atom_t value = reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    }

    std::string utf8Name(xcb_window_t window) {
        // The length limit counts four-byte units, so up to 4096 bytes are read. A window without
        // the property, or one that is already gone, gives an empty name.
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

    // Looks only at direct children of the root, where top-level windows sit when no window
    // manager wraps them in frames. A hidden window is returned too, with viewable false, so
    // callers can tell hidden from gone.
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

    // The first viewable top-level window that `matches` (its id, its name, its width and height).
    std::optional<WindowFacts> findViewable(const std::function<bool(const std::string&, int, int)>& matches) {
        xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        auto* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root), nullptr);
        if (tree == nullptr) {
            return std::nullopt;
        }
        std::optional<WindowFacts> found;
        auto* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
            auto* attributes = xcb_get_window_attributes_reply(
                connection_, xcb_get_window_attributes(connection_, children[i]), nullptr);
            const bool viewable = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(attributes);
            auto* geometry = xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, children[i]), nullptr);
            // The name is fetched only for viewable windows with a known size, which spares a
            // round trip for the others and hands `matches` complete facts.
            if (viewable && geometry != nullptr && matches(utf8Name(children[i]), geometry->width, geometry->height)) {
                found = WindowFacts{children[i], true, geometry->width, geometry->height};
            }
            std::free(geometry);
        }
        std::free(tree);
        return found;
    }

    std::optional<WindowFacts> waitForViewable(const std::function<bool(const std::string&, int, int)>& matches,
                                               std::chrono::milliseconds limit = 10s) {
        for (auto deadline = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < deadline;
             std::this_thread::sleep_for(30ms)) {
            if (auto found = findViewable(matches)) {
                return found;
            }
        }
        return std::nullopt;
    }

    // An unmapped window counts as gone just like a destroyed one. Call it after the window has
    // been seen, since it returns true at once for one that has not appeared yet.
    bool waitUntilGone(const std::function<bool(const std::string&, int, int)>& matches,
                       std::chrono::milliseconds limit = 10s) {
        for (auto deadline = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < deadline;
             std::this_thread::sleep_for(30ms)) {
            if (!findViewable(matches)) {
                return true;
            }
        }
        return false;
    }

    // Waits until the keyboard goes to `window` (or a window inside it).
    bool waitForFocus(xcb_window_t window, std::chrono::milliseconds limit = 10s) {
        for (auto deadline = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < deadline;
             std::this_thread::sleep_for(20ms)) {
            auto* reply = xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr);
            xcb_window_t focus = reply != nullptr ? reply->focus : XCB_NONE;
            std::free(reply);
            // The focus may lie on a child of the window, so the search climbs from parent to
            // parent. With the focus two levels down, depth 0 and 1 miss and depth 2 finds the
            // window. It stops below the root or after eight levels; a focus that is no real
            // window has no tree reply and ends the climb too.
            for (int depth = 0; focus != XCB_NONE && depth < 8; ++depth) {
                if (focus == window) {
                    return true;
                }
                auto* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, focus), nullptr);
                focus = tree != nullptr && tree->parent != tree->root ? tree->parent : XCB_NONE;
                std::free(tree);
            }
        }
        return false;
    }

    // Takes the first key that carries the symbol. 0 means the keymap has none, which cannot be a
    // real key because X keycodes start at 8.
    xcb_keycode_t keycode(xcb_keysym_t keysym) {
        xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection_);
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysym);
        const xcb_keycode_t code = codes != nullptr ? codes[0] : 0;
        std::free(codes);
        xcb_key_symbols_free(symbols);
        return code;
    }

    // XTEST FakeInput: a key press (2) or release (3) of one keycode, as if typed.
    void fakeKey(bool press, xcb_keycode_t keycode) {
        // Static because xcb numbers an extension on first use and keeps that number in this
        // struct to find its cached data again.
        static xcb_extension_t xtest = {"XTEST", 0};
        // The request as it goes over the wire: the fields add up to 36 bytes, nine four-byte
        // units, without padding from the compiler. xcb fills in the opcodes and the length when
        // sending.
        struct {
            std::uint8_t majorOpcode, minorOpcode;
            std::uint16_t length;
            std::uint8_t type, detail;
            std::uint8_t pad0[2];
            std::uint32_t time;
            xcb_window_t root;
            std::uint8_t pad1[8];
            std::int16_t rootX, rootY;
            std::uint8_t pad2[7];
            std::uint8_t deviceId;
        } request{};
        static_assert(sizeof(request) == 36);
        request.type = press ? 2 : 3;
        request.detail = keycode;
        request.root = XCB_NONE;
        // xcb_send_request uses the two entries in front of the pointer it is given for itself, so
        // the data sits at index 2 and parts + 2 is passed. The last entry is the alignment
        // padding, empty here as 36 is a multiple of four.
        iovec parts[4]{};
        parts[2].iov_base = &request;
        parts[2].iov_len = sizeof(request);
        xcb_protocol_request_t protocol{2, &xtest, 2, 1};
        xcb_send_request(connection_, 0, parts + 2, &protocol);
        // Waiting for any reply flushes the request and proves the server has taken this key
        // before the next one is sent.
        std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }

    // Presses the keys in order and releases them in reverse, as a chord is typed.
    void type(std::initializer_list<xcb_keysym_t> chord) {
        std::this_thread::sleep_for(3ms); // a new server millisecond: not read as auto-repeat
        // All keys are looked up before the first is pressed, so no keymap queries fall between
        // the presses of a chord.
        std::vector<xcb_keycode_t> codes;
        for (xcb_keysym_t symbol : chord) {
            codes.push_back(keycode(symbol));
        }
        for (xcb_keycode_t code : codes) {
            fakeKey(true, code);
        }
        // For Super, Alt and k the releases are k, Alt, Super, so the modifiers are still held for
        // as long as k is down.
        for (auto code = codes.rbegin(); code != codes.rend(); ++code) {
            fakeKey(false, *code);
        }
    }

    void typeText(std::string_view text) {
        for (char character : text) {
            // For plain ASCII characters the keysym equals the character code, such as 0x7a for
            // 'z', so a cast is enough. Shift is not pressed, so the text should be lower case.
            type({static_cast<xcb_keysym_t>(character)});
        }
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
            // Meant for after the studio has been seen: a window that was not created yet would
            // also count as hidden.
            if (auto facts = studioWindow(); !facts || !facts->viewable) {
                return true;
            }
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    // Asks the window to close, as a window manager's close button does.
    void requestClose(xcb_window_t window) {
        // Only a message to the window's owner: the server does not close anything itself, so what
        // happens next is the app's own decision, which is what the tests look at.
        xcb_client_message_event_t event = {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = atom("WM_PROTOCOLS");
        event.data.data32[0] = atom("WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        // With an empty event mask the server delivers the event to the client that created the
        // window, here the app.
        xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
        // Nothing waits for a reply here, so without the flush the event could stay in this
        // connection's output buffer.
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
    // Declared before the app and the X client, so it is destroyed after them and the display
    // outlives its users.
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
    // Proves the status comes from the process started here, not from an earlier one.
    EXPECT_EQ(live->senderPID, first.pid());
    EXPECT_GT(live->totalProcessCount, 0);

    // Closed, the window goes away but the app stays.
    x.requestClose(shown->id);
    // Hiding the window must not end the app, so it gets 300 ms in which an exit would show.
    EXPECT_FALSE(first.waitForExit(300ms)) << first.errors();
    ASSERT_TRUE(x.waitForStudioHidden());

    // A second start brings the first one's window back and ends.
    AppProcess second(folder / "second.err");
    // The second process has ended by the next window check, so the window that is shown again
    // belongs to the first.
    EXPECT_EQ(second.waitForExit(10s), 0) << second.errors();
    EXPECT_NE(second.errors().find("already running"), std::string::npos) << second.errors();
    EXPECT_TRUE(x.waitForStudio()) << first.errors();

    first.signal(SIGTERM);
    EXPECT_EQ(first.waitForExit(10s), 0) << first.errors();
}

TEST(ZorvKillProgram, WithoutADisplaySaysWhyAndEnds) {
    TemporaryFolder folder;
    const char* saved = std::getenv("DISPLAY");
    // Copied because the pointer from getenv may no longer be valid once the variable is removed.
    std::string previous = saved != nullptr ? saved : "";
    ::unsetenv("DISPLAY");
    // Must be created while DISPLAY is unset, since the constructor copies the environment at that
    // moment.
    AppProcess app(folder / "app.err");
    auto status = app.waitForExit(10s);
    // Restored before the checks and only if it was set, so later tests find the environment as it
    // was.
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
    // Three kinds of damage: JSON cut off in the middle of a value, bytes that are no JSON at all,
    // and an array that is not closed. They must be on disk before the app starts, as its start is
    // what is tested.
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
    // Read after the app has ended, so a write made on the way out would be noticed as well.
    std::string contents((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_EQ(contents, "{\"killLog\": [tru");
}

TEST(ZorvKillProgram, TheHotKeyOpensTheQuickKillPanelWhichFiltersAndForceKillsTheTopMatch) {
    if (std::getenv("ZORV_TEST_PRIVATE_BUS") != nullptr) {
        GTEST_SKIP() << "runs once, without a bus";
    }
    zorv::testing::XvfbServer server;
    if (!server.running()) {
        GTEST_SKIP() << "Xvfb is not available";
    }
    zorv::testing::isolatedHome();
    TemporaryFolder folder;
    // Started before the app, so the first sample can already contain it; its unusual name keeps
    // the filter from matching any other process.
    NamedSleeper victim(folder.path(), "zqkvictim");
    AppProcess app(folder / "app.err");
    XClient x;
    ASSERT_TRUE(x.ok());
    auto studio = x.waitForStudio();
    ASSERT_TRUE(studio) << app.errors();
    EXPECT_EQ(studio->width, 1260);
    EXPECT_EQ(studio->height, 790);

    // Without a sample the panel would have no processes to filter, and Enter would have nothing
    // to kill.
    ASSERT_TRUE(waitForFirstSample(app.pid())) << app.errors();
    x.type({superKey, altKey, 'k'});
    auto panel = x.waitForViewable(isQuickKillPanel);
    ASSERT_TRUE(panel) << app.errors();
    // The field has the keyboard: typing filters, Enter force-kills the one match and closes the panel.
    ASSERT_TRUE(x.waitForFocus(panel->id));
    // A part of the name is enough, which also shows that typing filters instead of needing the
    // full name.
    x.typeText("zqkvic");
    x.type({returnKey});
    // Comparing with SIGKILL shows that the kill was forced; a polite SIGTERM would end sleep too,
    // but give 15.
    EXPECT_EQ(victim.waitForEnd(10s), SIGKILL) << app.errors();
    EXPECT_TRUE(x.waitUntilGone(isQuickKillPanel));

    // The hot key again, then Escape: the panel opens and closes.
    std::this_thread::sleep_for(300ms); // a toggle within a quarter second of the last is ignored
    x.type({superKey, altKey, 'k'});
    ASSERT_TRUE(x.waitForViewable(isQuickKillPanel)) << app.errors();
    x.type({escapeKey});
    EXPECT_TRUE(x.waitUntilGone(isQuickKillPanel));

    app.signal(SIGTERM);
    EXPECT_EQ(app.waitForExit(10s), 0) << app.errors();
}

TEST(ZorvKillProgram, WithConfirmationOnAKillFromThePanelWaitsForTheAlert) {
    if (std::getenv("ZORV_TEST_PRIVATE_BUS") != nullptr) {
        GTEST_SKIP() << "runs once, without a bus";
    }
    zorv::testing::XvfbServer server;
    if (!server.running()) {
        GTEST_SKIP() << "Xvfb is not available";
    }
    const auto home = zorv::testing::isolatedHome();
    // The setting is written before the start, so the app loads it as saved state.
    zorv::testing::writeFile(home / ".local/share/ZorvKill/state.json", R"({"settings": {"confirmBeforeKill": true}})");
    TemporaryFolder folder;
    NamedSleeper victim(folder.path(), "zqkasked");
    AppProcess app(folder / "app.err");
    XClient x;
    ASSERT_TRUE(x.ok());
    ASSERT_TRUE(x.waitForStudio()) << app.errors();

    ASSERT_TRUE(waitForFirstSample(app.pid())) << app.errors();
    x.type({superKey, altKey, 'k'});
    auto panel = x.waitForViewable(isQuickKillPanel);
    ASSERT_TRUE(panel) << app.errors();
    ASSERT_TRUE(x.waitForFocus(panel->id));
    x.typeText("zqkask");
    x.type({returnKey});
    // The alert must be up before the next check; otherwise a victim still alive might only mean
    // that Enter had not been handled yet.
    ASSERT_TRUE(x.waitForViewable(isConfirmationAlert)) << app.errors();
    EXPECT_FALSE(victim.waitForEnd(300ms));
    // Escape is the alert's Cancel: it goes and nothing is killed.
    x.type({escapeKey});
    EXPECT_TRUE(x.waitUntilGone(isConfirmationAlert));
    // Checked again after the alert is gone, because a kill could also be triggered by its
    // closing.
    EXPECT_FALSE(victim.waitForEnd(300ms));

    app.signal(SIGTERM);
    EXPECT_EQ(app.waitForExit(10s), 0) << app.errors();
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
    // A failed assertion in this helper returns only from the helper: the announcement is not
    // posted, but the calling test goes on and fails at its next wait.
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
    // Once asleep, the child has become sleep and is no longer a copy of the test still on its way
    // to exec.
    ASSERT_TRUE(zorv::testing::waitUntilAsleep(child));
    TemporaryFolder folder;
    AppProcess app(folder / "app.err");
    XClient x;
    ASSERT_TRUE(x.ok());
    auto shown = x.waitForStudio();
    ASSERT_TRUE(shown) << app.errors();
    // The window is hidden first, so its return can only be the effect of the command sent next.
    x.requestClose(shown->id);
    ASSERT_TRUE(x.waitForStudioHidden());

    // This command must leave the child alive, because the next one needs it as its target.
    sendToRunningApp(zorv::ZorvSuiteCommandKind::killInspectPID, child);
    EXPECT_TRUE(x.waitForStudio()) << app.errors();

    sendToRunningApp(zorv::ZorvSuiteCommandKind::killProcessTree, child);
    // Polled, as the command travels through a file and an announcement and is carried out by the
    // app in its own time.
    EXPECT_TRUE(zorv::testing::waitUntil([child] { return zorv::testing::hasEnded(child); }, 10s)) << app.errors();

    app.signal(SIGTERM);
    EXPECT_EQ(app.waitForExit(10s), 0) << app.errors();
}
