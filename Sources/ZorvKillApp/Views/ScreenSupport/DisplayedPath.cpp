/*
 * Shortens paths for display by comparing text only, so neither the path nor the home folder has
 * to exist.
 */
#include "ZorvKillApp/Views/ScreenSupport/DisplayedPath.hpp"

#include <QDir>

namespace zorv::app {

std::string displayedPath(const std::string& path, const std::string& home) {
    std::string prefix = home;
    // Trailing slashes go first, so the homes "/home/ada/" and "/home/ada" both turn "/home/ada/x"
    // into "~/x".
    while (prefix.size() > 1 && prefix.back() == '/') {
        prefix.pop_back();
    }
    if (prefix.empty() || prefix == "/" || path.compare(0, prefix.size(), prefix) != 0) {
        return path;
    }
    if (path.size() == prefix.size() || path[prefix.size()] == '/') {
        return "~" + path.substr(prefix.size());
    }
    return path;
}

std::string currentHomePath() {
    return QDir::homePath().toStdString();
}

} // namespace zorv::app
