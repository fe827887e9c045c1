#include "ZorvPlatform/AppLauncher.hpp"
#include "ZorvPlatform/ChildProcess.hpp"
#include "ZorvPlatform/ChildStart.hpp"
#include "ZorvPlatform/linux/X11Session.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

namespace zorv::platform {

namespace {

// Who asks a window to close, in the close request: 2 is a pager or other tool acting for the user.
constexpr std::uint32_t closeRequestSource = 2;

std::string takeMessage(GError* error, const std::string& fallback) {
    std::string text = error != nullptr && error->message != nullptr ? error->message : fallback;
    g_clear_error(&error);
    return text;
}

// Why a desktop entry gave no application: the file's own reading error when there is one.
std::string unusableEntryReason(const std::filesystem::path& file) {
    GKeyFile* keyFile = g_key_file_new();
    GError* error = nullptr;
    std::string reason = "The desktop entry " + file.string() + " cannot be launched.";
    if (!g_key_file_load_from_file(keyFile, file.c_str(), G_KEY_FILE_NONE, &error)) {
        reason = takeMessage(error, reason);
    }
    g_key_file_unref(keyFile);
    return reason;
}

// GLib's child setup, run in the started program's process before its exec: it gets none of this
// program's descriptors and the descriptor limit this program started with.
void prepareLaunchedChild(gpointer) {
    childstart::prepareChild();
}

std::optional<std::string> launchDesktopEntry(const std::filesystem::path& file) {
    GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(file.c_str());
    if (info == nullptr) {
        return unusableEntryReason(file);
    }
    GError* error = nullptr;
    // The launch `g_app_info_launch` makes (the program searched on $PATH), with the child set up as ours.
    const gboolean launched = g_desktop_app_info_launch_uris_as_manager(
        info, nullptr, nullptr, G_SPAWN_SEARCH_PATH, prepareLaunchedChild, nullptr, nullptr, nullptr, &error);
    g_object_unref(info);
    if (!launched) {
        return takeMessage(error, "The application could not be launched.");
    }
    return std::nullopt;
}

std::optional<std::string> launchProgram(const std::filesystem::path& program) {
    if (!isExecutableFile(program)) {
        std::error_code ignored;
        return std::string(std::strerror(std::filesystem::exists(program, ignored) ? EACCES : ENOENT));
    }
    std::string path = program.string();
    gchar* argv[] = {path.data(), nullptr};
    GError* error = nullptr;
    // Without DO_NOT_REAP_CHILD GLib starts the program through an intermediate child, so it is
    // nobody's zombie when it ends.
    if (!g_spawn_async(nullptr, argv, nullptr, G_SPAWN_STDIN_FROM_DEV_NULL, prepareLaunchedChild, nullptr, nullptr,
                       &error)) {
        return takeMessage(error, "The program could not be started.");
    }
    return std::nullopt;
}

class DesktopAppLauncher final : public AppLauncher {
public:
    int requestClose(std::int32_t pid) override {
        if (pid <= 0) {
            return 0;
        }
        auto session = x11::Session::open();
        if (!session) {
            return 0;
        }
        int asked = 0;
        for (const auto& window : session->clientWindows()) {
            if (window.pid != pid) {
                continue;
            }
            std::uint32_t data[] = {XCB_CURRENT_TIME, closeRequestSource};
            xcb_ewmh_send_client_message(session->connection(), window.window, session->root(),
                                         session->ewmh()._NET_CLOSE_WINDOW, sizeof data, data);
            ++asked;
        }
        if (asked > 0) {
            session->sync();
        }
        return asked;
    }

    void openApplication(const std::filesystem::path& bundlePath, Completion completion) override {
        // Both kinds of launch finish before returning; the completion follows at once.
        completion(bundlePath.extension() == ".desktop" ? launchDesktopEntry(bundlePath) : launchProgram(bundlePath));
    }
};

} // namespace

std::shared_ptr<AppLauncher> makeAppLauncher() {
    return std::make_shared<DesktopAppLauncher>();
}

} // namespace zorv::platform
