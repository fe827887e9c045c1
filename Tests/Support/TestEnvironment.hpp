#pragma once

#include <filesystem>
#include <string>

namespace zorv::testing {

// A fresh folder below the test program's isolated home, removed when the object goes away.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Writes a file (creating its folder) for a test.
void writeFile(const std::filesystem::path& path, const std::string& contents);

// The text of a fixture file under Tests/Fixtures.
std::string fixture(const std::string& relativePath);
std::filesystem::path fixturePath(const std::string& relativePath);

// The isolated home every test program runs in.
std::filesystem::path isolatedHome();

} // namespace zorv::testing
