#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace zorv::app {

// The desktop around the studio: file panels, the clipboard, the file manager and the programs the
// view model hands a path to. A port, so tests answer panels and record launches without a modal
// dialog or a real program ever appearing. Called on the GUI thread.
class KillStudioDesktop {
public:
    // What a file panel asks for.
    struct FileRequest {
        std::string title;
        std::string confirmLabel;
        std::filesystem::path initialFolder;
        std::string proposedName;
        // A MIME type the chosen file must have (such as "text/csv"); empty allows any.
        std::string contentType;
        bool allowsFolders = false;
        bool operator==(const FileRequest&) const = default;
    };

    // What `openStartupSettings` opened: the desktop's own startup-applications tool, its settings application, the
    // user's autostart folder in the file manager, or nothing; `name` is the program or the folder, and
    // `opener` the application the folder opened in (empty: a file manager answering on the session bus).
    struct OpenedStartupSettings {
        enum class Kind { startupTool, settingsApplication, autostartFolder, none };
        Kind kind = Kind::none;
        std::string name;
        std::string opener;
        bool operator==(const OpenedStartupSettings&) const = default;
    };

    virtual ~KillStudioDesktop() = default;

    // A modal save panel; none when the user cancels.
    virtual std::optional<std::filesystem::path> chooseSaveLocation(const FileRequest& request) = 0;
    // A modal open panel choosing one item; none when the user cancels.
    virtual std::optional<std::filesystem::path> chooseOpenLocation(const FileRequest& request) = 0;
    // Replaces the clipboard's content with one plain text.
    virtual void copyText(const std::string& text) = 0;
    // Shows the item selected in a file-manager window; false when none could be asked.
    virtual bool revealInFileManager(const std::filesystem::path& path) = 0;
    // Opens a terminal window in the folder; nothing is reported.
    virtual void openTerminal(const std::filesystem::path& folder) = 0;
    // Starts an application (a desktop entry) without waiting for it.
    virtual void openApplication(const std::filesystem::path& application) = 0;
    // Opens the first that this desktop has: its startup-applications tool, its settings application, the user's
    // autostart folder in the file manager; says which.
    virtual OpenedStartupSettings openStartupSettings() = 0;
    // The program a desktop entry starts, as its file says: the full path of the file TryExec names,
    // else of the program Exec starts (a bare name found on $PATH), with the script for an interpreter.
    struct EntryProgram {
        std::string executable;
        std::optional<std::string> script;
        bool operator==(const EntryProgram&) const = default;
    };
    // None for anything but a readable desktop entry whose "[Desktop Entry]" group names a program that
    // exists (an empty or unreadable file names none), and for an interpreter the entry gives no script
    // to: it would stand for every script that interpreter runs.
    virtual std::optional<EntryProgram> programOfEntry(const std::filesystem::path& path) = 0;
};

} // namespace zorv::app
