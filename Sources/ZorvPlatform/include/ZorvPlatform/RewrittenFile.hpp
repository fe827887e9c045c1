#pragma once

#include "ZorvPlatform/Files.hpp"

#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

namespace zorv::platform::files {

// What a replacement of a file that is written again and again gives back: the mode the new file
// got, for the next write to give again without looking at the old file.
struct RewrittenFile {
    std::error_code error;
    unsigned mode = 0; // valid when there is no error
};

// Replaces `path` with `data` in a folder the caller has just made ready (preparePrivateFolder),
// without looking at the folder again. The new file gets `knownMode` (the mode this process's last
// write of the file gave it), else the old file's mode, else 0600.
RewrittenFile rewriteInPreparedFolder(const std::filesystem::path& path, std::string_view data,
                                      std::optional<unsigned> knownMode, Durability durability);

} // namespace zorv::platform::files
