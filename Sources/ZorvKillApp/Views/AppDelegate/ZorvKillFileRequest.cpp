#include "ZorvKillApp/Views/AppDelegate/ZorvKillFileRequest.hpp"

#include "ZorvPlatform/PathResolution.hpp"

#include <QUrl>

namespace zorv::app {

namespace {

std::string asURI(const std::string& argument, const std::filesystem::path& workingDirectory) {
    if (argument.find("://") != std::string::npos) {
        return argument;
    }
    const std::filesystem::path path(argument);
    // Its folder as the kernel walks it, each link followed before the ".." after it: "lnk/../file" is
    // the file beside the link's target, never the one beside the link. A path that leads nowhere stays as
    // given (with its "..") for the request to refuse; it is never rewritten into one that leads
    // somewhere.
    const std::string joined = (path.is_absolute() ? path : workingDirectory / path).string();
    const std::string absolute = platform::files::resolvedFolderPath(joined).value_or(joined);
    return QUrl::fromLocalFile(QString::fromStdString(absolute)).toString(QUrl::FullyEncoded).toStdString();
}

} // namespace

std::optional<ZorvKillFileRequest> fileRequestFromArguments(const std::vector<std::string>& arguments,
                                                            const std::filesystem::path& workingDirectory) {
    if (arguments.empty()) {
        return std::nullopt;
    }
    ZorvKillFileRequest request{"OpenFiles", {}};
    auto files = arguments.begin();
    if (arguments.front() == "--force-kill-apps") {
        request.method = "ForceKillApps";
        ++files;
    } else if (arguments.front() == "--kill-locking-files") {
        request.method = "KillProcessesLockingFiles";
        ++files;
    } else if (arguments.front().starts_with("-")) {
        return std::nullopt;
    }
    for (; files != arguments.end(); ++files) {
        request.uris.push_back(asURI(*files, workingDirectory));
    }
    if (request.uris.empty()) {
        return std::nullopt;
    }
    return request;
}

} // namespace zorv::app
