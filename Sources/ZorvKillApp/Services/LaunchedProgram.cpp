/*
 * Resolves a program name to a path and starts it detached, turning the failures it catches into a
 * text, so an empty optional means success.
 */
#include "ZorvKillApp/Services/LaunchedProgram.hpp"

#include "ZorvPlatform/ChildProcess.hpp"

#include <QStandardPaths>
#include <QString>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace zorv::app {

std::optional<std::string> startDetachedLaunch(const std::string& program, const std::vector<std::string>& arguments,
                                               const std::optional<std::filesystem::path>& workingDirectory,
                                               std::int32_t* pid) {
    std::string executable = program;
    // A name with a slash, such as "./tool", is used as it is; a bare "tool" is searched for, and
    // when nothing is found the text for ENOENT is returned.
    if (program.find('/') == std::string::npos) {
        executable = QStandardPaths::findExecutable(QString::fromStdString(program)).toStdString();
        if (executable.empty()) {
            return std::string(std::strerror(ENOENT));
        }
    }
    try {
        const auto started =
            platform::startDetached({executable, arguments, workingDirectory, std::nullopt, false, false});
        if (pid != nullptr) {
            *pid = started;
        }
        return std::nullopt;
    } catch (const std::system_error& error) {
        return error.code().message();
    }
}

} // namespace zorv::app
