#include "Support/ProcessTreeSupport.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/XvfbServer.hpp"
#include "ZorvPlatform/Accessibility.hpp"
#include "ZorvPlatform/Paths.hpp"
#include "ZorvPlatform/WindowList.hpp"
#include "ZorvPlatform/Workspace.hpp"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

using namespace zorv::platform;
using zorv::testing::XvfbServer;

namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    auto* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    xcb_atom_t value = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return value;
}

// How a client answers a ping: not at all (a hung app), or back to the root window with the event mask
// GTK sends it with (substructure notify and redirect) or the one Qt's xcb sends it with (structure
// notify and substructure redirect).
enum class PingAnswers : uint32_t {
    never = 0,
    likeGtk = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
    likeQt = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
};

// A child process that shows one top-level window the way a toolkit does, lists it in the root's
// client list and then either answers pings or never reads its events again (a hung app). The
// window's _NET_WM_PID names the child itself, or `claimedPID` when one is given (a forgery).
class WindowClient {
public:
    WindowClient(const char* instance, const char* wmClass, PingAnswers answers, bool skipTaskbar,
                 pid_t claimedPID = 0) {
        int ready[2];
        if (::pipe(ready) != 0) {
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            run(ready[1], instance, wmClass, answers, skipTaskbar, claimedPID);
        }
        ::close(ready[1]);
        if (::read(ready[0], &window_, sizeof(window_)) != sizeof(window_)) {
            window_ = 0;
        }
        ::close(ready[0]);
    }
    ~WindowClient() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    pid_t pid() const { return pid_; }
    uint32_t window() const { return window_; }

private:
    [[noreturn]] static void run(int readyFd, const char* instance, const char* wmClass, PingAnswers answers,
                                 bool skipTaskbar, pid_t claimedPID) {
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c)) {
            ::_exit(1);
        }
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        xcb_window_t window = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 50, 50, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, 0, nullptr);
        uint32_t pid = static_cast<uint32_t>(claimedPID > 0 ? claimedPID : ::getpid());
        xcb_atom_t protocols = atom(c, "WM_PROTOCOLS");
        xcb_atom_t ping = atom(c, "_NET_WM_PING");
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
        std::string classText = std::string(instance) + '\0' + wmClass + '\0';
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            static_cast<uint32_t>(classText.size()), classText.data());
        const char title[] = "Test window";
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom(c, "_NET_WM_NAME"), atom(c, "UTF8_STRING"), 8,
                            sizeof(title) - 1, title);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, protocols, XCB_ATOM_ATOM, 32, 1, &ping);
        if (skipTaskbar) {
            xcb_atom_t skip = atom(c, "_NET_WM_STATE_SKIP_TASKBAR");
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 1,
                                &skip);
        }
        xcb_map_window(c, window);
        xcb_change_property(c, XCB_PROP_MODE_APPEND, screen->root, atom(c, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 32, 1,
                            &window);
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); // round trip: all is applied
        if (::write(readyFd, &window, sizeof(window)) != sizeof(window)) {
            ::_exit(1);
        }
        ::close(readyFd);
        if (answers == PingAnswers::never) {
            while (true) {
                ::pause();
            }
        }
        while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                if (message->type == protocols && message->data.data32[0] == ping) {
                    message->window = screen->root;
                    xcb_send_event(c, 0, screen->root, static_cast<uint32_t>(answers),
                                   reinterpret_cast<const char*>(message));
                    xcb_flush(c);
                }
            }
            std::free(event);
        }
        ::_exit(0);
    }

    pid_t pid_ = -1;
    uint32_t window_ = 0;
};

void setActiveWindow(uint32_t window) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, atom(c, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 32, 1,
                        &window);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
}

} // namespace

TEST(X11Desktop, RunningApplicationsComeFromClientWindowsMatchedToDesktopEntries) {
    XvfbServer server;
    if (!server.running()) {
        GTEST_SKIP() << "Xvfb is not available";
    }
    const auto entryPath = paths::applicationSupport() / "applications/zorvprobe.desktop";
    zorv::testing::writeFile(entryPath, "[Desktop Entry]\nType=Application\nName=Probe\nName[tr]=Sonda\n"
                                        "Exec=true\nStartupWMClass=ZorvProbe\n");
    WindowClient app("zorvprobe", "ZorvProbe", PingAnswers::likeGtk, false);
    WindowClient agent("trayer", "Trayer", PingAnswers::likeGtk, true);
    ASSERT_NE(app.window(), 0u);
    ASSERT_NE(agent.window(), 0u);

    auto workspace = makeWorkspace();
    auto applications = workspace->runningApplications("tr");
    ASSERT_EQ(applications.size(), 2u);
    EXPECT_EQ(applications[0], (RunningApplication{app.pid(), "Sonda", "zorvprobe.desktop", entryPath.string(),
                                                   ActivationPolicy::regular}));
    EXPECT_EQ(applications[1],
              (RunningApplication{agent.pid(), "Trayer", std::nullopt, std::nullopt, ActivationPolicy::accessory}));
    EXPECT_EQ(workspace->runningApplications("en")[0].localizedName, "Probe");
    // An entry replaced the way installers replace one (a new file renamed over it) is read at the next
    // refresh; the entries are not read again while their folders stay as they were.
    const auto replacement = entryPath.parent_path() / ".zorvprobe.desktop.new";
    zorv::testing::writeFile(replacement, "[Desktop Entry]\nType=Application\nName=Renamed Probe\n"
                                          "Exec=true\nStartupWMClass=ZorvProbe\n");
    std::filesystem::rename(replacement, entryPath);
    EXPECT_EQ(workspace->runningApplications("en")[0].localizedName, "Renamed Probe");

    EXPECT_FALSE(workspace->frontmostApplicationPID());
    setActiveWindow(agent.window());
    EXPECT_EQ(workspace->frontmostApplicationPID(), agent.pid());
}

TEST(X11Desktop, TheRefreshReadersFollowTheirServerThroughARestart) {
    // Both keep one connection open between calls; it must never answer for a server that is gone.
    auto workspace = makeWorkspace();
    auto probe = makeAppResponsivenessProbe();
    std::string firstDisplay;
    {
        XvfbServer first;
        if (!first.running()) {
            GTEST_SKIP() << "Xvfb is not available";
        }
        firstDisplay = first.display();
        WindowClient app("zorvprobe", "ZorvProbe", PingAnswers::likeGtk, false);
        ASSERT_NE(app.window(), 0u);
        const auto applications = workspace->runningApplications("en");
        ASSERT_EQ(applications.size(), 1u);
        EXPECT_EQ(applications[0].pid, app.pid());
        EXPECT_TRUE(probe->isAvailable());
    }
    // The server the connections were open on has ended. Its number stays taken while it is asked
    // again, so no other test's server can answer there. A server starting meanwhile binds the number's
    // abstract socket before it looks at the lock file, and answers until it reads the lock: the socket
    // is bound here first (and never listened on, so a client is refused at once), then the lock taken.
    const int numberSocket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(numberSocket, 0);
    const std::string socketName = "/tmp/.X11-unix/X" + firstDisplay.substr(1);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, socketName.data(), socketName.size()); // abstract: a leading NUL
    const auto addressSize = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + socketName.size());
    if (::bind(numberSocket, reinterpret_cast<const sockaddr*>(&address), addressSize) != 0) {
        ::close(numberSocket);
        GTEST_SKIP() << "another server took " << firstDisplay << " as soon as it was free";
    }
    const std::string lock = "/tmp/.X" + firstDisplay.substr(1) + "-lock";
    const int lockFile = ::open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0444);
    if (lockFile < 0) {
        ::close(numberSocket);
        GTEST_SKIP() << "another server took " << firstDisplay << " as soon as it was free";
    }
    const std::string owner = std::to_string(::getpid());
    const std::string lockText = std::string(10 - std::min<size_t>(10, owner.size()), ' ') + owner + "\n";
    EXPECT_EQ(::write(lockFile, lockText.data(), lockText.size()), static_cast<ssize_t>(lockText.size()));
    ::close(lockFile);
    const char* saved = std::getenv("DISPLAY");
    const std::string previous = saved != nullptr ? saved : "";
    ::setenv("DISPLAY", firstDisplay.c_str(), 1);
    EXPECT_TRUE(workspace->runningApplications("en").empty());
    EXPECT_FALSE(probe->isAvailable());
    ::unlink(lock.c_str());
    ::close(numberSocket);
    if (saved != nullptr) {
        ::setenv("DISPLAY", previous.c_str(), 1);
    } else {
        ::unsetenv("DISPLAY");
    }
    // Another server, with other windows.
    XvfbServer second;
    ASSERT_TRUE(second.running());
    WindowClient other("trayer", "Trayer", PingAnswers::likeGtk, true);
    ASSERT_NE(other.window(), 0u);
    const auto applications = workspace->runningApplications("en");
    ASSERT_EQ(applications.size(), 1u);
    EXPECT_EQ(applications[0].pid, other.pid());
    EXPECT_TRUE(probe->isAvailable());
    // The probe's kept connections were to the first server: a ping now goes to the second one.
    EXPECT_EQ(probe->probe(other.pid(), 0.28f).answer, ProbeAnswer::answered);
}

TEST(X11Desktop, PingTellsAHungApplicationFromALiveOne) {
    XvfbServer server;
    if (!server.running()) {
        GTEST_SKIP() << "Xvfb is not available";
    }
    WindowClient live("live", "Live", PingAnswers::likeGtk, false);
    WindowClient hung("hung", "Hung", PingAnswers::never, false);
    ASSERT_NE(live.window(), 0u);
    ASSERT_NE(hung.window(), 0u);

    auto probe = makeAppResponsivenessProbe();
    ASSERT_TRUE(probe->isAvailable());
    // Both at once, as the detector asks them.
    auto liveResult = std::async(std::launch::async, [&] { return probe->probe(live.pid(), 0.28f); });
    auto hungResult = std::async(std::launch::async, [&] { return probe->probe(hung.pid(), 0.28f); });
    auto answered = liveResult.get();
    auto silent = hungResult.get();
    EXPECT_EQ(answered.answer, ProbeAnswer::answered);
    EXPECT_LT(answered.elapsedSeconds, 0.28);
    EXPECT_EQ(silent.answer, ProbeAnswer::cannotComplete);
    EXPECT_GE(silent.elapsedSeconds, 0.28);
    EXPECT_LT(silent.elapsedSeconds, 1.0);
    // A process without a window cannot be asked.
    EXPECT_EQ(probe->probe(static_cast<int32_t>(::getpid()), 0.28f).answer, ProbeAnswer::failed);

    // All three asked together on this thread: each app its own answer, and one time-out in all.
    const auto started = std::chrono::steady_clock::now();
    const auto together = probe->probeTogether({hung.pid(), static_cast<int32_t>(::getpid()), live.pid()}, 0.28f);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_TRUE(together.has_value());
    ASSERT_EQ(together->size(), 3u);
    EXPECT_EQ((*together)[0].answer, ProbeAnswer::cannotComplete);
    EXPECT_GE((*together)[0].elapsedSeconds, 0.28);
    EXPECT_EQ((*together)[1].answer, ProbeAnswer::failed);
    EXPECT_EQ((*together)[2].answer, ProbeAnswer::answered);
    EXPECT_LT((*together)[2].elapsedSeconds, 0.28);
    EXPECT_LT(took, 1.0);
    // A second round on the kept connection asks every app afresh.
    const auto again = probe->probeTogether({live.pid(), hung.pid()}, 0.28f);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ((*again)[0].answer, ProbeAnswer::answered);
    EXPECT_EQ((*again)[1].answer, ProbeAnswer::cannotComplete);
}

// A window manager's share of the root window: it alone may select substructure redirect there.
class WindowManagerStandIn {
public:
    WindowManagerStandIn() : connection_(xcb_connect(nullptr, nullptr)) {
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_generic_error_t* error = xcb_request_check(
            connection_, xcb_change_window_attributes_checked(connection_, screen->root, XCB_CW_EVENT_MASK, &mask));
        holdsRedirect_ = error == nullptr;
        std::free(error);
    }
    ~WindowManagerStandIn() { xcb_disconnect(connection_); }
    WindowManagerStandIn(const WindowManagerStandIn&) = delete;
    WindowManagerStandIn& operator=(const WindowManagerStandIn&) = delete;
    bool holdsRedirect() const { return holdsRedirect_; }

private:
    xcb_connection_t* connection_;
    bool holdsRedirect_ = false;
};

TEST(X11Desktop, PingAnswersAreHeardWhateverMaskTheToolkitSendsThemWith) {
    XvfbServer server;
    if (!server.running()) {
        GTEST_SKIP() << "Xvfb is not available";
    }
    WindowManagerStandIn manager;
    ASSERT_TRUE(manager.holdsRedirect());
    struct Case {
        const char* toolkit;
        PingAnswers answers;
    };
    const Case cases[] = {{"gtk", PingAnswers::likeGtk}, {"qt", PingAnswers::likeQt}};
    auto probe = makeAppResponsivenessProbe();
    ASSERT_TRUE(probe->isAvailable());
    for (const auto& c : cases) {
        WindowClient client(c.toolkit, c.toolkit, c.answers, false);
        ASSERT_NE(client.window(), 0u) << c.toolkit;
        // Several passes in a row, as the refresh asks: an app is hung only after two time-outs.
        for (int pass = 0; pass < 3; ++pass) {
            const auto result = probe->probe(client.pid(), 0.28f);
            EXPECT_EQ(result.answer, ProbeAnswer::answered) << c.toolkit << " pass " << pass;
            EXPECT_LT(result.elapsedSeconds, 0.28) << c.toolkit << " pass " << pass;
        }
    }
}

TEST(X11Desktop, AWindowClaimingAnotherProcessNamesNoProcess) {
    XvfbServer server;
    if (!server.running()) {
        GTEST_SKIP() << "Xvfb is not available";
    }
    zorv::testing::StartedProcesses processes;
    const auto victim = processes.start("/bin/sleep", {"30"});
    // A client that claims the sleeper's id with a made-up class, and never answers a ping.
    WindowClient forged("systemd", "Systemd", PingAnswers::never, false, victim);
    WindowClient honest("honest", "Honest", PingAnswers::likeGtk, false);
    ASSERT_NE(forged.window(), 0u);
    ASSERT_NE(honest.window(), 0u);

    auto workspace = makeWorkspace();
    const auto applications = workspace->runningApplications("en");
    ASSERT_EQ(applications.size(), 1u); // the forged window names neither the sleeper nor its own maker
    EXPECT_EQ(applications[0].pid, honest.pid());
    setActiveWindow(forged.window());
    EXPECT_FALSE(workspace->frontmostApplicationPID());

    // The sleeper has no window to ask, so it cannot pass for a hung application.
    auto probe = makeAppResponsivenessProbe();
    EXPECT_EQ(probe->probe(victim, 0.28f).answer, ProbeAnswer::failed);
    EXPECT_EQ(probe->probe(forged.pid(), 0.28f).answer, ProbeAnswer::failed);
}

// Run by the test below, inside a process namespace of its own: says which processes the windows name.
TEST(X11Desktop, WindowProcessesAsSeenByTheNamespaceTest) {
    if (std::getenv("ZORV_TEST_SAY_WINDOW_PROCESSES") == nullptr) {
        GTEST_SKIP() << "run by AWindowOfAnotherProcessNamespaceNamesNoProcess";
    }
    auto workspace = makeWorkspace();
    for (const auto& application : workspace->runningApplications("en")) {
        std::printf("window process %d\n", application.pid);
    }
    if (const auto front = workspace->frontmostApplicationPID()) {
        std::printf("frontmost process %d\n", *front);
    }
    std::printf("own process %d\n", static_cast<int>(::getpid()));
}

// The server numbers its clients' processes as its own process namespace does. A program in another
// one (a sandbox, a container) would find some unrelated process of its own under that number, so
// there a window names no process at all, while beside the server the same window names its maker.
TEST(X11Desktop, AWindowOfAnotherProcessNamespaceNamesNoProcess) {
    XvfbServer server;
    if (!server.running()) {
        GTEST_SKIP() << "Xvfb is not available";
    }
    WindowClient honest("honest", "Honest", PingAnswers::likeGtk, false);
    ASSERT_NE(honest.window(), 0u);
    setActiveWindow(honest.window());
    auto workspace = makeWorkspace();
    const auto applications = workspace->runningApplications("en");
    ASSERT_EQ(applications.size(), 1u);
    EXPECT_EQ(applications[0].pid, honest.pid());
    EXPECT_EQ(workspace->frontmostApplicationPID(), honest.pid());

    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string command = "ZORV_TEST_SAY_WINDOW_PROCESSES=1 /usr/bin/unshare -p -f --kill-child '" + self +
                                "' --gtest_filter=X11Desktop.WindowProcessesAsSeenByTheNamespaceTest 2>&1";
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr) {
            output += buffer;
        }
        ::pclose(pipe);
    }
    if (output.find("own process 1\n") == std::string::npos) {
        GTEST_SKIP() << "no process namespace of the test's own here: " << output;
    }
    EXPECT_EQ(output.find("window process"), std::string::npos) << output;
    EXPECT_EQ(output.find("frontmost process"), std::string::npos) << output;
}

TEST(X11Desktop, WithoutADisplayNothingIsListedOrProbed) {
    const char* saved = std::getenv("DISPLAY");
    std::string previous = saved != nullptr ? saved : "";
    ::unsetenv("DISPLAY");
    bool languageAsked = false;
    EXPECT_TRUE(makeWorkspace()
                    ->runningApplications(Workspace::LanguageCode([&] {
                        languageAsked = true;
                        return std::string("en");
                    }))
                    .empty());
    EXPECT_FALSE(languageAsked); // nothing to name
    EXPECT_FALSE(makeWorkspace()->frontmostApplicationPID());
    auto probe = makeAppResponsivenessProbe();
    EXPECT_FALSE(probe->isAvailable());
    EXPECT_EQ(probe->probe(1, 0.28f).answer, ProbeAnswer::failed);
    if (saved != nullptr) {
        ::setenv("DISPLAY", previous.c_str(), 1);
    }
}

// The list kept for the refresh is read again when the server says the windows changed, and only then:
// a title that changes on its own waits for the next change of the layout, and a client's answer to a
// ping, sent to the root, is no change.
TEST(X11Desktop, TheKeptWindowListIsReadAgainWhenTheServerSaysWindowsChanged) {
    XvfbServer server;
    if (!server.running()) {
        GTEST_SKIP() << "Xvfb is not available";
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(c), 0);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_atom_t stackingAtom = atom(c, "_NET_CLIENT_LIST_STACKING");
    const xcb_atom_t nameAtom = atom(c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    std::vector<xcb_window_t> stacking;
    auto roundTrip = [&] { std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); };
    auto title = [&](xcb_window_t window, const std::string& text) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, nameAtom, utf8, 8, static_cast<uint32_t>(text.size()),
                            text.data());
    };
    // A window shown the way a window manager lists it, on top of the others.
    auto show = [&](int16_t x, const std::string& text) {
        const xcb_window_t window = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, x, 10, 40, 30, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        title(window, text);
        xcb_map_window(c, window);
        stacking.push_back(window);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, stackingAtom, XCB_ATOM_WINDOW, 32,
                            static_cast<uint32_t>(stacking.size()), stacking.data());
        roundTrip();
        return window;
    };
    auto names = [](const std::optional<std::vector<WindowListEntry>>& windows) {
        std::vector<std::string> shown;
        for (const auto& window : windows.value_or(std::vector<WindowListEntry>{})) {
            shown.push_back(window.name.value_or("?"));
        }
        return shown;
    };

    auto list = makeWindowList();
    const xcb_window_t first = show(10, "first");
    EXPECT_EQ(names(list->onScreenWindows()), std::vector<std::string>{"first"});
    show(100, "second");
    EXPECT_EQ(names(list->onScreenWindows()), (std::vector<std::string>{"second", "first"}));

    title(first, "renamed");
    xcb_client_message_event_t pong{};
    pong.response_type = XCB_CLIENT_MESSAGE;
    pong.format = 32;
    pong.window = screen->root;
    pong.type = atom(c, "WM_PROTOCOLS");
    pong.data.data32[0] = atom(c, "_NET_WM_PING");
    pong.data.data32[2] = first;
    xcb_send_event(c, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&pong));
    roundTrip();
    EXPECT_EQ(names(list->onScreenWindows()), (std::vector<std::string>{"second", "first"}));

    const uint32_t moved[] = {200, 50};
    xcb_configure_window(c, first, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, moved);
    roundTrip();
    const auto afterMove = list->onScreenWindows();
    EXPECT_EQ(names(afterMove), (std::vector<std::string>{"second", "renamed"}));
    ASSERT_TRUE(afterMove && afterMove->size() == 2 && afterMove->back().bounds);
    EXPECT_EQ(afterMove->back().bounds->x, 200);
    EXPECT_EQ(afterMove->back().bounds->y, 50);

    xcb_unmap_window(c, first);
    roundTrip();
    EXPECT_EQ(names(list->onScreenWindows()), std::vector<std::string>{"second"});
    xcb_disconnect(c);
}

// The running applications and the ping probe keep the client list between refreshes: what the server
// says changed (a window listed, a property they read, a window ended) shows at the next call.
TEST(X11Desktop, TheKeptClientListFollowsWhatTheServerSaysChanged) {
    XvfbServer server;
    if (!server.running()) {
        GTEST_SKIP() << "Xvfb is not available";
    }
    auto workspace = makeWorkspace();
    auto probe = makeAppResponsivenessProbe();
    auto names = [&] {
        std::vector<std::pair<pid_t, std::string>> found;
        for (const auto& application : workspace->runningApplications("en")) {
            found.emplace_back(application.pid, application.localizedName.value_or("?"));
        }
        return found;
    };
    // An event reaches the kept connection a moment after the change it tells of.
    auto eventually = [&](const std::vector<std::pair<pid_t, std::string>>& expected) {
        for (int attempt = 0; attempt < 250 && names() != expected; ++attempt) {
            ::usleep(20'000);
        }
        return names();
    };
    WindowClient first("one", "One", PingAnswers::likeGtk, false);
    ASSERT_NE(first.window(), 0u);
    using Listed = std::vector<std::pair<pid_t, std::string>>;
    EXPECT_EQ(names(), (Listed{{first.pid(), "One"}}));
    EXPECT_EQ(names(), (Listed{{first.pid(), "One"}}));
    ASSERT_TRUE(probe->isAvailable());
    EXPECT_EQ(probe->probe(first.pid(), 0.28f).answer, ProbeAnswer::answered);
    {
        WindowClient second("two", "Two", PingAnswers::likeQt, false);
        ASSERT_NE(second.window(), 0u);
        EXPECT_EQ(eventually(Listed{{first.pid(), "One"}, {second.pid(), "Two"}}),
                  (Listed{{first.pid(), "One"}, {second.pid(), "Two"}}));
        EXPECT_EQ(probe->probe(second.pid(), 0.28f).answer, ProbeAnswer::answered);

        // Another client renames the window's class.
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        ASSERT_EQ(xcb_connection_has_error(c), 0);
        const std::string classText = std::string("three") + '\0' + "Three" + '\0';
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, second.window(), XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            static_cast<uint32_t>(classText.size()), classText.data());
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        xcb_disconnect(c);
        EXPECT_EQ(eventually(Listed{{first.pid(), "One"}, {second.pid(), "Three"}}),
                  (Listed{{first.pid(), "One"}, {second.pid(), "Three"}}));
    }
    // The second client has ended; no window manager took its window off the list.
    EXPECT_EQ(eventually(Listed{{first.pid(), "One"}}), (Listed{{first.pid(), "One"}}));
    EXPECT_EQ(probe->probe(first.pid(), 0.28f).answer, ProbeAnswer::answered);
}
