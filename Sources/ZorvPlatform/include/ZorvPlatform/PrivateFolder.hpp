#pragma once

#include "ZorvPlatform/Files.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace zorv::platform::files {

// A private folder (see `preparePrivateFolder`) as opened and checked once: its files are reached by
// name through that one opening, so a folder or link put in its place afterwards is never walked.
class OpenPrivateFolder {
public:
    // Makes `folder` when it is missing and checks it as `preparePrivateFolder` does; none, with
    // `error` set, when it is refused.
    static std::optional<OpenPrivateFolder> open(const std::filesystem::path& folder, std::error_code& error);

    ~OpenPrivateFolder();
    OpenPrivateFolder(OpenPrivateFolder&& other) noexcept;
    OpenPrivateFolder& operator=(OpenPrivateFolder&&) = delete;
    OpenPrivateFolder(const OpenPrivateFolder&) = delete;
    OpenPrivateFolder& operator=(const OpenPrivateFolder&) = delete;

    // Appends `data` to the file `name`, made 0600 when missing: a regular file of the effective user,
    // opened without following a link or waiting on a FIFO, its mode narrowed to 0600 when wider.
    std::error_code append(const std::string& name, std::string_view data) const;
    // The whole text of the file `name`: a regular file of the effective user, opened without following
    // a link or waiting on a FIFO; none when there is no such file or it cannot be read.
    std::optional<std::string> read(const std::string& name) const;
    // The same, saying in `why` what kept it from being read.
    std::optional<std::string> read(const std::string& name, ReadFailure& why) const;
    // The size of the regular file `name`; none when there is no such file.
    std::optional<std::uintmax_t> sizeOf(const std::string& name) const;
    // Whether anything stands at `name` (a link is not followed).
    bool holds(const std::string& name) const;
    // Renames `from` to `to`, both in this folder, replacing what `to` held.
    std::error_code rename(const std::string& from, const std::string& to) const;
    // Removes the entry `name` (not a folder); none missing is no error.
    std::error_code remove(const std::string& name) const;

private:
    explicit OpenPrivateFolder(int fd) : fd_(fd) {}
    int fd_ = -1;
};

} // namespace zorv::platform::files
