#pragma once

#include "ZorvPlatform/Files.hpp"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace zorv::platform {

// User defaults: a small JSON key-value file under the settings folder. Every read looks at the file,
// so a value written by another program is seen at once; the file is read and parsed again only when
// it is another file or was written since the last read. Writes are atomic.
class Defaults {
public:
    // Without a file: the shared defaults of the maker's apps, <settings>/vantorel/defaults.json,
    // resolved at each use so a changed settings folder is followed.
    Defaults() = default;
    explicit Defaults(std::filesystem::path file);

    static Defaults& standard();

    std::optional<nlohmann::json> value(std::string_view key) const;
    std::optional<std::string> string(std::string_view key) const;
    void set(std::string_view key, const nlohmann::json& value);
    void remove(std::string_view key);

    std::filesystem::path file() const;

    // Why the file could not be read at the latest look, when something stands in its place that cannot
    // be (a pipe, socket, device or folder): its values then read as none. None when it was read or is
    // not there.
    std::optional<files::ReadFailure> readFailure() const;

private:
    // The file's values, valid while the lock is held and until the next load.
    const nlohmann::json& load() const;
    void store(const nlohmann::json& all) const;

    // What the file held at the last read, and the file as it was then.
    struct Loaded {
        std::filesystem::path path;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t size = 0;
        std::int64_t modifiedNanoseconds = 0;
        std::int64_t changedNanoseconds = 0;
        nlohmann::json all;
        bool reusable = false; // written long enough ago that a later write shows in its stamps
    };

    std::optional<std::filesystem::path> file_;
    mutable std::mutex mutex_; // guards read-modify-write of the file within this process, and loaded_
    mutable std::optional<Loaded> loaded_;
    mutable std::optional<files::ReadFailure> readFailure_;
};

} // namespace zorv::platform
