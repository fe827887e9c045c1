#include "ZorvPlatform/DesktopEntry.hpp"
#include "ZorvPlatform/Files.hpp"
#include "ZorvPlatform/Paths.hpp"
#include "ZorvPlatform/Workspace.hpp"
#include "ZorvPlatform/linux/DesktopEntryMatching.hpp"
#include "ZorvPlatform/linux/ProcFiles.hpp"
#include "ZorvPlatform/linux/X11Session.hpp"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gio/gdesktopappinfo.h>
#include <map>
#include <mutex>
#include <string_view>
#include <sys/stat.h>
#include <utility>

namespace zorv::platform {
namespace {

std::string takeString(char* text) {
    std::string result = text != nullptr ? text : "";
    g_free(text);
    return result;
}

std::vector<desktop::DesktopEntry> readDesktopEntries() {
    std::vector<desktop::DesktopEntry> entries;
    GList* all = g_app_info_get_all();
    for (GList* item = all; item != nullptr; item = item->next) {
        if (!G_IS_DESKTOP_APP_INFO(item->data)) {
            continue;
        }
        auto* info = G_DESKTOP_APP_INFO(item->data);
        desktop::DesktopEntry entry;
        const char* id = g_app_info_get_id(G_APP_INFO(info));
        const char* path = g_desktop_app_info_get_filename(info);
        if (id == nullptr || path == nullptr) {
            continue;
        }
        entry.id = id;
        entry.path = path;
        if (const char* wmClass = g_desktop_app_info_get_startup_wm_class(info)) {
            entry.startupWMClass = wmClass;
        }
        if (const char* executable = g_app_info_get_executable(G_APP_INFO(info))) {
            entry.executable = executable;
        }
        // GLib names the first word, `env` for an entry that sets variables first: the program follows them.
        const auto command = desktop::splitCommandLine(takeString(g_desktop_app_info_get_string(info, "Exec")));
        if (const auto started = desktop::startedProgram(command);
            !started.empty() && started.size() < command.size()) {
            entry.executable = started.front();
        }
        entry.tryExec = takeString(g_desktop_app_info_get_string(info, "TryExec"));
        entries.push_back(std::move(entry));
    }
    g_list_free_full(all, g_object_unref);
    return entries;
}

// The folders desktop entries are read from: the user's, then each data folder's "applications".
std::vector<std::filesystem::path> applicationFolders() {
    std::vector<std::filesystem::path> folders{paths::applicationSupport() / "applications"};
    const char* variable = std::getenv("XDG_DATA_DIRS");
    std::string_view dirs = variable != nullptr && *variable != '\0' ? variable : "/usr/local/share:/usr/share";
    while (!dirs.empty()) {
        const auto colon = dirs.find(':');
        const std::string_view dir = dirs.substr(0, colon);
        if (!dir.empty() && dir.front() == '/') { // relative entries are invalid in the base-directory rules
            folders.push_back(std::filesystem::path(dir) / "applications");
        }
        dirs = colon == std::string_view::npos ? std::string_view{} : dirs.substr(colon + 1);
    }
    return folders;
}

// When a folder last changed (an entry added, removed or replaced in it); none for a folder that is not
// there.
using FolderStamp = std::pair<std::filesystem::path, std::optional<std::pair<std::int64_t, std::int64_t>>>;

FolderStamp stampOf(const std::filesystem::path& folder) {
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        return {folder, std::nullopt};
    }
    return {folder, std::pair<std::int64_t, std::int64_t>{status.st_mtim.tv_sec, status.st_mtim.tv_nsec}};
}

// The application folders with every folder below them, each with its stamp: a new folder below shows
// as a change of the one that holds it.
std::vector<FolderStamp> stampAll() {
    std::vector<FolderStamp> stamps;
    for (const auto& folder : applicationFolders()) {
        stamps.push_back(stampOf(folder));
        if (!stamps.back().second) {
            continue;
        }
        std::error_code error;
        for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end;
             it.increment(error)) {
            if (it->is_directory(error) && !it->is_symlink(error)) {
                stamps.push_back(stampOf(it->path()));
            }
        }
    }
    return stamps;
}

// What the application folders are found from: the variables that name them (the folders themselves
// are worked out again only when one of these changed, or when the entries are read again).
std::string folderVariables() {
    std::string text;
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS"}) {
        const char* value = std::getenv(name);
        text += value != nullptr ? value : "\x01"; // unset differs from empty
        text += '\0';
    }
    return text;
}

// Whether any of the folders stamped changed, or the folders to look in may be others now (the
// variables that name them changed since `variables`).
bool foldersChanged(const std::vector<FolderStamp>& stamps, const std::string& variables) {
    if (folderVariables() != variables) {
        return true;
    }
    for (const auto& [folder, stamp] : stamps) {
        if (stampOf(folder).second != stamp) {
            return true;
        }
    }
    return false;
}

// The entry's Name in the given desktop locale (the process locale when empty).
std::optional<std::string> entryName(const std::string& path, const std::string& locale) {
    GKeyFile* file = g_key_file_new();
    std::optional<std::string> name;
    if (g_key_file_load_from_file(file, path.c_str(), G_KEY_FILE_KEEP_TRANSLATIONS, nullptr)) {
        std::string text =
            takeString(g_key_file_get_locale_string(file, G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_NAME,
                                                    locale.empty() ? nullptr : locale.c_str(), nullptr));
        if (!text.empty()) {
            name = std::move(text);
        }
    }
    g_key_file_free(file);
    return name;
}

class X11Workspace final : public Workspace {
public:
    using Workspace::runningApplications;

    // Asked at every refresh. The windows are read again only when the server says they changed; their
    // owners are named again (their environment and executable read, and matched to the desktop
    // entries) only then, or when the entries or the language changed: an owner is the process that
    // made a listed window, the same process for as long as the window is listed.
    std::vector<RunningApplication> runningApplications(const LanguageCode& languageCode) override {
        return clientList_.with([&](const std::vector<desktop::ClientWindow>* windows, bool readNow) {
            if (windows == nullptr || readNow) {
                owners_ = windows != nullptr ? desktop::groupByProcess(*windows) : std::vector<desktop::WindowOwner>{};
                named_.reset();
            }
            if (owners_.empty()) {
                return std::vector<RunningApplication>{};
            }
            const auto entries = desktopEntries();
            const std::string locale = desktop::desktopLocale(languageCode());
            if (!named_ || named_->entries != entries || named_->locale != locale) {
                named_ = Named{entries, locale, nameOwners(*entries, locale)};
            }
            return named_->applications;
        });
    }

    std::optional<int32_t> frontmostApplicationPID() override {
        auto session = x11::Session::open();
        if (!session) {
            return std::nullopt;
        }
        auto active = session->activeWindow();
        if (!active) {
            return std::nullopt;
        }
        uint32_t pid = 0;
        std::optional<uint32_t> claimed;
        if (xcb_ewmh_get_wm_pid_reply(&session->ewmh(), xcb_ewmh_get_wm_pid(&session->ewmh(), *active), &pid,
                                      nullptr) != 0) {
            claimed = pid;
        }
        return x11::Session::confirmedProcess(claimed, session->windowProcesses({*active}).front());
    }

private:
    // Each owner as an application, matched to a desktop entry where one fits.
    std::vector<RunningApplication> nameOwners(const std::vector<desktop::DesktopEntry>& entries,
                                               const std::string& locale) {
        std::vector<RunningApplication> applications;
        applications.reserve(owners_.size());
        for (const auto& owner : owners_) {
            std::string environ = files::read("/proc/" + std::to_string(owner.pid) + "/environ").value_or("");
            auto hints = desktop::hintsFromEnvironment(environ, owner.pid);
            hints.executablePath = procfs::executableOf(owner.pid);

            RunningApplication application;
            application.pid = owner.pid;
            application.activationPolicy = owner.activationPolicy;
            if (auto index = desktop::matchDesktopEntry(entries, hints, owner.wmInstance, owner.wmClass)) {
                const auto& entry = entries[*index];
                application.bundleIdentifier = entry.id;
                application.bundlePath = entry.path;
                application.localizedName = nameOf(entry.path, locale);
            }
            if (!application.localizedName) {
                application.localizedName = desktop::fallbackName(owner);
            }
            applications.push_back(std::move(application));
        }
        return applications;
    }

    // Reading every desktop entry takes tens of milliseconds: a refresh reads them again only when an
    // application folder changed (an entry was installed, removed or replaced), and at least every few
    // minutes for an entry edited where it lies. GIO hears of a change through its own folder monitors,
    // a moment after it happened, so the refresh after a change reads them once more.
    // The entries are shared, not copied: a reading gives a new list, so one list is one reading.
    std::shared_ptr<const std::vector<desktop::DesktopEntry>> desktopEntries() {
        std::lock_guard guard(mutex_);
        auto now = std::chrono::steady_clock::now();
        const bool changed = entriesReadAt_ && foldersChanged(stamps_, stampedVariables_);
        if (!entriesReadAt_ || now - *entriesReadAt_ > std::chrono::minutes(5) || changed || readAgain_) {
            readAgain_ = changed;
            stampedVariables_ = folderVariables();
            stamps_ = stampAll();
            entries_ = std::make_shared<const std::vector<desktop::DesktopEntry>>(readDesktopEntries());
            entriesReadAt_ = now;
            names_.clear();
        }
        return entries_;
    }

    // An entry's name in a locale, read from its file once for as long as the entries are reused.
    std::optional<std::string> nameOf(const std::string& path, const std::string& locale) {
        std::lock_guard guard(mutex_);
        auto key = std::make_pair(path, locale);
        auto found = names_.find(key);
        if (found == names_.end()) {
            found = names_.emplace(std::move(key), entryName(path, locale)).first;
        }
        return found->second;
    }

    // The applications as the latest naming found them, with what they were named from.
    struct Named {
        std::shared_ptr<const std::vector<desktop::DesktopEntry>> entries;
        std::string locale;
        std::vector<RunningApplication> applications;
    };

    x11::ClientWindowWatch clientList_;
    // Guarded by clientList_'s lock (only its callers touch them): the owners of the windows it read
    // last, and their applications.
    std::vector<desktop::WindowOwner> owners_;
    std::optional<Named> named_;
    std::mutex mutex_; // guards the cached desktop entries and names
    std::shared_ptr<const std::vector<desktop::DesktopEntry>> entries_;
    std::vector<FolderStamp> stamps_; // the application folders as they were when entries_ was read
    std::string stampedVariables_;    // and the variables that named them then
    bool readAgain_ = false;          // the last reading followed a change GIO may not have heard yet
    std::optional<std::chrono::steady_clock::time_point> entriesReadAt_;
    std::map<std::pair<std::string, std::string>, std::optional<std::string>> names_; // by file and locale
};

} // namespace

std::shared_ptr<Workspace> makeWorkspace() {
    return std::make_shared<X11Workspace>();
}

} // namespace zorv::platform
