#pragma once

#include "ZorvPlatform/Files.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace zorv::platform::files {

// What a replacement of a file that is written again and again gives back: the mode the new file
// got, for the next write to give again without looking at the old file.
struct RewrittenFile {
    std::error_code error;
    unsigned mode = 0; // valid when there is no error
};

// Replaces the file `name` in `folder` with `data`. The folder is opened once, made when it is missing
// and checked as `preparePrivateFolder` checks it; the new file is made, written and put in place
// through that opening, so the file written is in the folder that was checked. The new file gets
// `knownMode` (the mode this process's last write of the file gave it), else the old file's mode, else
// 0600.
RewrittenFile rewriteInPrivateFolder(const std::filesystem::path& folder, const std::string& name,
                                     std::string_view data, std::optional<unsigned> knownMode, Durability durability);

} // namespace zorv::platform::files
