#include "Support/TestEnvironment.hpp"
#include "ZorvPlatform/Paths.hpp"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace zorv::testing {
namespace {

// Points HOME and every XDG folder at a private temporary tree before any test runs, so no test
// can read or write the real user's files.
class IsolatedHome {
public:
    IsolatedHome() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zorvkill-tests-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a temporary home for the tests");
        }
        root_ = pattern;
        std::filesystem::create_directories(root_ / "home");
        ::setenv("HOME", (root_ / "home").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root_ / "home/.local/share").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (root_ / "home/.cache").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root_ / "home/.config").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (root_ / "home/.local/state").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (root_ / "runtime").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (root_ / "etc-xdg").c_str(), 1);
        ::setenv("XDG_DATA_DIRS", (root_ / "usr-share").c_str(), 1);
        // A test reaches a session bus only when it runs under its own private bus (dbus-run-session).
        if (std::getenv("ZORV_TEST_PRIVATE_BUS") == nullptr) {
            ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        }
        std::filesystem::create_directories(root_ / "runtime");
        std::filesystem::permissions(root_ / "runtime", std::filesystem::perms::owner_all);
        // As administrator the programs take a home from the environment only when it is a folder of
        // the administrator's own; one below a temporary folder that others control would send them
        // to the real home instead, so the tests stop before touching it.
        if (platform::paths::home() != root_ / "home" || platform::paths::state() != root_ / "home/.local/state") {
            std::error_code ignored;
            std::filesystem::remove_all(root_, ignored);
            throw std::runtime_error("the temporary folder " + root_.string() +
                                     " is not this user's own; point TMPDIR at one that is");
        }
    }
    ~IsolatedHome() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    const std::filesystem::path& root() const { return root_; }

private:
    std::filesystem::path root_;
};

IsolatedHome& home() {
    static IsolatedHome instance;
    return instance;
}

// Made while the test program starts, before any test or static service reads the environment.
[[maybe_unused]] const bool isolated = (home(), true);

} // namespace

std::filesystem::path isolatedHome() {
    return home().root() / "home";
}

TemporaryFolder::TemporaryFolder() {
    std::string pattern = (home().root() / "tmp-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void writeFile(const std::filesystem::path& path, const std::string& contents) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream stream(path, std::ios::binary);
    stream << contents;
}

std::filesystem::path fixturePath(const std::string& relativePath) {
    return std::filesystem::path(ZORV_FIXTURES_DIR) / relativePath;
}

std::string fixture(const std::string& relativePath) {
    std::ifstream stream(fixturePath(relativePath), std::ios::binary);
    if (!stream) {
        throw std::runtime_error("missing fixture " + relativePath);
    }
    std::ostringstream buffer;
    buffer << stream.rdbuf();
    return buffer.str();
}

} // namespace zorv::testing
