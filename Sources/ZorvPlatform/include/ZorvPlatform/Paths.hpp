#pragma once

#include <filesystem>

// Where the programs keep their files. Every location honours the environment first (HOME and the
// XDG base-directory variables), so tests point the whole tree at a temporary folder. Under the
// administrator's effective id (sudo, also sudo -E) the home and base-directory variables count only
// when they name a folder of the administrator's own (platform::isTrustedFolder): a folder of the
// invoking user's is ignored, and the password database's entry for the effective user decides.
namespace zorv::platform::paths {

// The user's home folder: $HOME, else the password database's entry (for the effective user when
// running as administrator).
std::filesystem::path home();

// "Application Support": $XDG_DATA_HOME, else ~/.local/share.
std::filesystem::path applicationSupport();

// Caches: $XDG_CACHE_HOME, else ~/.cache.
std::filesystem::path caches();

// Settings: $XDG_CONFIG_HOME, else ~/.config.
std::filesystem::path configuration();

// State that outlives a session but is no settings or cache (logs, reports): $XDG_STATE_HOME, else
// ~/.local/state.
std::filesystem::path state();

// Runtime files such as sockets and status: $XDG_RUNTIME_DIR, else the caches folder.
std::filesystem::path runtime();

// The folder for temporary files: $TMPDIR, else /tmp.
std::filesystem::path temporary();

// The program's bundled resources (language packs, release log): $ZORV_RESOURCE_DIR, else the
// installed resource folder. A build that was never installed is pointed at its resources through
// the variable (scripts/run.sh does so); no path of the source tree is compiled in.
std::filesystem::path resources();

} // namespace zorv::platform::paths
