#pragma once

#include "ZorvKillApp/ViewModels/KillStudioDesktop.hpp"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zorv::testing {

// The desktop for tests: panels answer what the test set (none: cancelled) and every request, copy,
// reveal and launch is recorded. Nothing is shown and nothing starts.
class FakeKillStudioDesktop final : public app::KillStudioDesktop {
public:
    std::optional<std::filesystem::path> saveAnswer;
    std::optional<std::filesystem::path> openAnswer;
    bool fileManagerAnswers = true;

    std::vector<FileRequest> saveRequests;
    std::vector<FileRequest> openRequests;
    std::vector<std::string> copied;
    std::vector<std::filesystem::path> revealed;
    std::vector<std::filesystem::path> terminals;
    std::vector<std::filesystem::path> launched;
    int startupSettingsOpened = 0;

    std::optional<std::filesystem::path> chooseSaveLocation(const FileRequest& request) override {
        saveRequests.push_back(request);
        return saveAnswer;
    }
    std::optional<std::filesystem::path> chooseOpenLocation(const FileRequest& request) override {
        openRequests.push_back(request);
        return openAnswer;
    }
    void copyText(const std::string& text) override { copied.push_back(text); }
    bool revealInFileManager(const std::filesystem::path& path) override {
        revealed.push_back(path);
        return fileManagerAnswers;
    }
    void openTerminal(const std::filesystem::path& folder) override { terminals.push_back(folder); }
    void openApplication(const std::filesystem::path& application) override { launched.push_back(application); }
    OpenedStartupSettings startupSettingsAnswer{OpenedStartupSettings::Kind::startupTool, "startup-tool", {}};
    OpenedStartupSettings openStartupSettings() override {
        ++startupSettingsOpened;
        return startupSettingsAnswer;
    }
    // What each desktop entry starts, as the test wrote it; an entry not listed names no program.
    std::map<std::filesystem::path, EntryProgram> entryPrograms;
    std::optional<EntryProgram> programOfEntry(const std::filesystem::path& path) override {
        const auto found = entryPrograms.find(path);
        return found == entryPrograms.end() ? std::nullopt : std::optional(found->second);
    }
};

} // namespace zorv::testing
