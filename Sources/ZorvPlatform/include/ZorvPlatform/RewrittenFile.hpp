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

// The same for the file `name` in the folder `subfolder` of `folder`: both are made when missing and
// checked as private ones, the inner one opened through the opening of the outer, so a folder put in
// the outer one's place between the two is never walked.
RewrittenFile rewriteInPrivateSubfolder(const std::filesystem::path& folder, const std::string& subfolder,
                                        const std::string& name, std::string_view data,
                                        std::optional<unsigned> knownMode, Durability durability);

} // namespace zorv::platform::files
