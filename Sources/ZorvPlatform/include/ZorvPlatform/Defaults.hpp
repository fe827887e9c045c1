#pragma once

#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace zorv::platform {

// User defaults: a small JSON key-value file under the settings folder. Every read goes to the file,
// so a value written by another program is seen at once; writes are atomic.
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

private:
    nlohmann::json load() const;
    void store(const nlohmann::json& all) const;

    std::optional<std::filesystem::path> file_;
    mutable std::mutex mutex_; // guards read-modify-write of the file within this process
};

} // namespace zorv::platform
