#include "ZorvPlatform/Defaults.hpp"

#include "ZorvPlatform/Files.hpp"
#include "ZorvPlatform/Paths.hpp"

#include <ctime>
#include <sys/stat.h>

namespace zorv::platform {

Defaults::Defaults(std::filesystem::path file) : file_(std::move(file)) {}

Defaults& Defaults::standard() {
    static Defaults defaults;
    return defaults;
}

std::filesystem::path Defaults::file() const {
    return file_ ? *file_ : paths::configuration() / "vantorel" / "defaults.json";
}

const nlohmann::json& Defaults::load() const {
    static const nlohmann::json none = nlohmann::json::object();
    const auto path = file();
    struct stat status {};
    readFailure_.reset();
    if (::stat(path.c_str(), &status) != 0) {
        loaded_.reset();
        return none;
    }
    auto nanoseconds = [](const timespec& time) { return std::int64_t{time.tv_sec} * 1'000'000'000 + time.tv_nsec; };
    // A write in place changes the file's change time, a replacement its inode: either reads it again.
    Loaded seen{path,
                static_cast<std::uint64_t>(status.st_dev),
                static_cast<std::uint64_t>(status.st_ino),
                static_cast<std::int64_t>(status.st_size),
                nanoseconds(status.st_mtim),
                nanoseconds(status.st_ctim),
                {},
                false};
    if (loaded_ && loaded_->reusable && loaded_->path == seen.path && loaded_->device == seen.device &&
        loaded_->inode == seen.inode && loaded_->size == seen.size &&
        loaded_->modifiedNanoseconds == seen.modifiedNanoseconds &&
        loaded_->changedNanoseconds == seen.changedNanoseconds) {
        return loaded_->all;
    }
    files::ReadFailure why;
    auto text = files::read(path, why);
    if (!text) {
        if (why.error != std::errc::no_such_file_or_directory) {
            readFailure_ = why;
        }
        loaded_.reset();
        return none;
    }
    auto all = nlohmann::json::parse(*text, nullptr, false);
    // A damaged file reads as empty; the next write replaces it with what we know.
    seen.all = all.is_object() ? std::move(all) : nlohmann::json::object();
    // The file system stamps writes with a clock that moves in steps of milliseconds: a file changed
    // within the last second might be written again in place with the same stamps, so it is read again.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    seen.reusable = nanoseconds(now) - seen.changedNanoseconds >= 1'000'000'000;
    loaded_ = std::move(seen);
    return loaded_->all;
}

void Defaults::store(const nlohmann::json& all) const {
    loaded_.reset();
    (void)files::writeAtomically(file(), all.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
}

std::optional<nlohmann::json> Defaults::value(std::string_view key) const {
    std::lock_guard lock(mutex_);
    const auto& all = load();
    auto found = all.find(std::string(key));
    if (found == all.end()) {
        return std::nullopt;
    }
    return *found;
}

std::optional<files::ReadFailure> Defaults::readFailure() const {
    std::lock_guard lock(mutex_);
    (void)load();
    return readFailure_;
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
