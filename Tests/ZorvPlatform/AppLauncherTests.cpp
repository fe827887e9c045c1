/*
 * Checks launching programs and desktop entries, and asking a process's windows to close. Launches
 * are observed from outside: a generated script leaves a marker file and the test waits for it,
 * while failures must come back as text through the completion. The close test plays the window
 * manager on an Xvfb server, lists three windows and collects the requests that arrive at the root
 * window.
 */
#include "Support/ProcessTreeSupport.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/XvfbServer.hpp"
#include "ZorvPlatform/AppLauncher.hpp"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>
#include <xcb/xcb.h>

using namespace zorv;
using namespace zorv::testing;
namespace fs = std::filesystem;

namespace {

// The outer optional tells whether the completion ran, the inner one holds its error, if there was
// one. Nothing waits here, so the completion has to run before openApplication returns; it also
// writes to a local by reference. If it did not run, the expectation fails and the result reads
// like a success.
std::optional<std::string> openAndWait(platform::AppLauncher& launcher, const fs::path& path) {
    std::optional<std::optional<std::string>> outcome;
    launcher.openApplication(path, [&](std::optional<std::string> error) { outcome = std::move(error); });
    EXPECT_TRUE(outcome.has_value()) << "the completion was not called";
    return outcome.value_or(std::nullopt);
}

std::string contents(const fs::path& file) {
    std::ifstream stream(file);
    return std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
}

// A script that writes what it is told into `marker`, for checking that (and how) it was started.
fs::path markerScript(const fs::path& folder, const std::string& line, const fs::path& marker) {
    const auto script = folder / "app.sh";
    // The text goes to a ".part" file that is then renamed, so once the marker exists its content
    // is complete. The line stands in double quotes, so the shell expands a variable such as
    // $GIO_LAUNCHED_DESKTOP_FILE when the script runs, not when it is written.
    writeFile(script, "#!/bin/sh\necho \"" + line + "\" > '" + marker.string() + ".part'\nmv '" + marker.string() +
                          ".part' '" + marker.string() + "'\n");
    fs::permissions(script, fs::perms::owner_all);
    return script;
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    auto* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return value;
}

} // namespace

TEST(AppLauncher, StartsAProgramOrADesktopEntry) {
    TemporaryFolder folder;
    auto launcher = platform::makeAppLauncher();

    const auto programMarker = folder / "program-started";
    EXPECT_EQ(openAndWait(*launcher, markerScript(folder.path(), "started", programMarker)), std::nullopt);
    EXPECT_TRUE(waitUntil([&] { return fs::exists(programMarker); }));

    // The entry's program learns which entry launched it, as every GIO launch tells it.
    const auto entryMarker = folder / "entry-started";
    // This overwrites the same app.sh, so the first program's marker must have been waited for
    // before this point.
    const auto script = markerScript(folder.path(), "$GIO_LAUNCHED_DESKTOP_FILE", entryMarker);
    const auto entry = folder / "org.example.Probe.desktop";
    writeFile(entry, "[Desktop Entry]\nType=Application\nName=Probe\nExec=" + script.string() + "\n");
    EXPECT_EQ(openAndWait(*launcher, entry), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return fs::exists(entryMarker); }));
    EXPECT_EQ(contents(entryMarker), entry.string() + "\n");
}

TEST(AppLauncher, ReportsWhyALaunchFailed) {
    TemporaryFolder folder;
    auto launcher = platform::makeAppLauncher();
    writeFile(folder / "not-executable", "#!/bin/sh\n");
    // With no execute bit at all, even root cannot run the file, so the case holds whoever runs
    // the tests.
    fs::permissions(folder / "not-executable", fs::perms::owner_read | fs::perms::owner_write);
    writeFile(folder / "broken.desktop", "this is no desktop entry\n");
    // A well-formed entry whose program does not exist, unlike broken.desktop, which cannot be
    // parsed at all.
    writeFile(folder / "no-program.desktop",
              "[Desktop Entry]\nType=Application\nName=Gone\nExec=" + (folder / "missing").string() + "\n");

    for (const char* name : {"missing", "not-executable", "missing.desktop", "broken.desktop", "no-program.desktop"}) {
        const auto error = openAndWait(*launcher, folder / name);
        // Asserted rather than expected, because the next line dereferences the optional.
        ASSERT_TRUE(error.has_value()) << name;
        EXPECT_FALSE(error->empty()) << name;
    }
}

TEST(AppLauncher, AsksOnlyTheProcesssWindowsToClose) {
    {
        // Without a display there is nobody to ask.
        const char* display = std::getenv("DISPLAY");
        // Copied because unsetenv may invalidate the pointer getenv returned.
        const std::string saved = display != nullptr ? display : "";
        ::unsetenv("DISPLAY");
        EXPECT_EQ(platform::makeAppLauncher()->requestClose(4321), 0);
        // Put back only if it was set; otherwise DISPLAY would end up set but empty.
        if (display != nullptr) {
            ::setenv("DISPLAY", saved.c_str(), 1);
        }
    }
    XvfbServer server;
    if (!server.running()) {
        GTEST_SKIP() << "Xvfb is not available";
    }
    // This connection plays the window manager: it owns the client list and receives the requests.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(c), 0);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &mask);
    std::vector<xcb_window_t> windows;
    // Two windows of this process, and one that claims a process that did not make it (so it names none).
    const auto own = static_cast<std::uint32_t>(::getpid());
    for (std::uint32_t pid : {own, own, 8765u}) {
        const xcb_window_t window = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, 0, nullptr);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
        // Appending makes the list grow in creation order: own, own, 8765. Replacing would leave
        // only the last window in it.
        xcb_change_property(c, XCB_PROP_MODE_APPEND, screen->root, atom(c, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 32, 1,
                            &window);
        windows.push_back(window);
    }
    // A round trip used only as a barrier: when the reply arrives, the server has handled all the
    // windows and properties sent before it, so the launcher's own connection will find them.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));

    auto launcher = platform::makeAppLauncher();
    EXPECT_EQ(launcher->requestClose(static_cast<std::int32_t>(own)), 2);
    // The third window carries 8765 in _NET_WM_PID, yet this process made it, so the claim alone
    // must not get it closed.
    EXPECT_EQ(launcher->requestClose(8765), 0);

    const xcb_atom_t closeWindow = atom(c, "_NET_CLOSE_WINDOW");
    std::vector<xcb_window_t> asked;
    // Each call drains the whole event queue and `asked` keeps growing between calls. Polling ends
    // at two requests, but a third one drained in the same pass would still be recorded and fail
    // the comparison below.
    waitUntil([&] {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            // Drops the bit that marks an event as sent by another client.
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                if (message->type == closeWindow) {
                    asked.push_back(message->window);
                    EXPECT_EQ(message->data.data32[1], 2u); // sent on the user's behalf by a tool
                }
            }
            std::free(event);
        }
        return asked.size() >= 2;
    });
    // The order counts too: the requests follow the client list, and windows[2] must not be among
    // them.
    EXPECT_EQ(asked, (std::vector<xcb_window_t>{windows[0], windows[1]}));
    xcb_disconnect(c);
}
