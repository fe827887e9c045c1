#include "ZorvKillCore/Services/InterpreterScripts.hpp"
#include "ZorvKillCore/Services/ScriptedProcessName.hpp"

#include "ZorvKit/Utilities/ZorvText.hpp"

#include <filesystem>
#include <utility>
#include <vector>

namespace zorv {
namespace {

// The script read from the arguments `arguments` holds (see `readScript`).
std::optional<InterpreterScripts::Script> scriptIn(platform::ProcessSource& source, std::int32_t pid,
                                                   const std::optional<std::vector<std::string>>& arguments) {
    if (!arguments) {
        return std::nullopt;
    }
    const auto name = ScriptedProcessName::name(*arguments);
    const auto script = ScriptedProcessName::script(*arguments);
    if (!name || !script) {
        return std::nullopt;
    }
    std::filesystem::path path(*script);
    if (path.is_relative()) {
        if (const auto folder = source.workingDirectory(pid)) {
            path = std::filesystem::path(*folder) / path;
        }
    }
    return InterpreterScripts::Script{text::repairUtf8(*name), text::repairUtf8(path.lexically_normal().string())};
}

// The script the process runs, and whether that may be kept: a process caught in its exec, its new
// program in place but not yet its arguments, reads no arguments at all, and is read again next time.
std::pair<std::optional<InterpreterScripts::Script>, bool> readScript(platform::ProcessSource& source,
                                                                      std::int32_t pid) {
    const auto arguments = source.arguments(pid);
    return {scriptIn(source, pid, arguments), !arguments || !arguments->empty()};
}

} // namespace

std::optional<InterpreterScripts::Script> InterpreterScripts::scriptOf(platform::ProcessSource& source,
                                                                       std::int32_t pid, std::uint64_t startTime,
                                                                       const std::string& executablePath,
                                                                       const std::string& fileName) {
    if (!ScriptedProcessName::isInterpreter(fileName)) {
        return std::nullopt;
    }
    {
        std::lock_guard guard(mutex_);
        if (auto found = kept_.find(pid); found != kept_.end() && found->second.startTime == startTime &&
                                          found->second.executablePath == executablePath) {
            found->second.askedInPass = pass_;
            return found->second.script;
        }
    }
    // Read without the lock: the arguments of a process another thread reads meanwhile are the same.
    auto [script, keep] = readScript(source, pid);
    if (keep) {
        std::lock_guard guard(mutex_);
        kept_.insert_or_assign(pid, Kept{startTime, executablePath, script, pass_});
    }
    return script;
}

void InterpreterScripts::endPass() {
    std::lock_guard guard(mutex_);
    std::erase_if(kept_, [this](const auto& item) { return item.second.askedInPass != pass_; });
    if (kept_.size() * 4 < kept_.bucket_count()) {
        kept_.rehash(0);
    }
    ++pass_;
}

std::size_t InterpreterScripts::size() const {
    std::lock_guard guard(mutex_);
    return kept_.size();
}

} // namespace zorv
