#include "ZorvPlatform/Defaults.hpp"

#include "ZorvPlatform/Files.hpp"
#include "ZorvPlatform/Paths.hpp"

namespace zorv::platform {

Defaults::Defaults(std::filesystem::path file) : file_(std::move(file)) {}

Defaults& Defaults::standard() {
    static Defaults defaults;
    return defaults;
}

std::filesystem::path Defaults::file() const {
    return file_ ? *file_ : paths::configuration() / "vantorel" / "defaults.json";
}

nlohmann::json Defaults::load() const {
    auto text = files::read(file());
    if (!text) {
        return nlohmann::json::object();
    }
    auto all = nlohmann::json::parse(*text, nullptr, false);
    // A damaged file reads as empty; the next write replaces it with what we know.
    return all.is_object() ? all : nlohmann::json::object();
}

void Defaults::store(const nlohmann::json& all) const {
    (void)files::writeAtomically(file(), all.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
}

std::optional<nlohmann::json> Defaults::value(std::string_view key) const {
    std::lock_guard lock(mutex_);
    auto all = load();
    auto found = all.find(std::string(key));
    if (found == all.end()) {
        return std::nullopt;
    }
    return *found;
}

std::optional<std::string> Defaults::string(std::string_view key) const {
    auto found = value(key);
    if (!found || !found->is_string()) {
        return std::nullopt;
    }
    return found->get<std::string>();
}

void Defaults::set(std::string_view key, const nlohmann::json& value) {
    std::lock_guard lock(mutex_);
    auto all = load();
    all[std::string(key)] = value;
    store(all);
}

void Defaults::remove(std::string_view key) {
    std::lock_guard lock(mutex_);
    auto all = load();
    if (all.erase(std::string(key)) > 0) {
        store(all);
    }
}

} // namespace zorv::platform
