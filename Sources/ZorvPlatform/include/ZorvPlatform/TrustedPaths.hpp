#pragma once

#include <filesystem>

// Whether a file or folder is safe to rely on when this program runs with other rights than the
// user who set up its surroundings (above all under sudo, where the environment may still name the
// invoking user's folders): nobody but the administrator and the effective user can have put it
// there or can change it.
namespace zorv::platform {

// A program may be run: it is an executable regular file, and it, every folder above it and every
// link on the way (both the path as written and the file it leads to) are owned by the
// administrator or the effective user and writable by neither group nor others. A folder above that
// others may write to counts only when it is sticky (as /tmp is), since there nobody else can
// rename or remove what the administrator or the effective user owns.
bool isTrustedProgram(const std::filesystem::path& program);

// A folder (the user's home, a base directory) may be taken as the effective user's own: it, or
// where it does not exist yet the nearest folder above it that does, is owned by the administrator
// or the effective user and writable by neither group nor others, and the folders above it are as
// for `isTrustedProgram`. A relative path is never trusted.
bool isTrustedFolder(const std::filesystem::path& folder);

} // namespace zorv::platform
