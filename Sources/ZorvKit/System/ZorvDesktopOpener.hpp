#pragma once

#include "ZorvKit/Utilities/ZorvWorkPool.hpp"

#include <filesystem>
#include <string>

namespace zorv {

// Hands an item (a folder, a file, a web address) to the desktop's opener, xdg-open, without waiting
// for it: the run waits on a pool, so a caller on the interface thread never does. xdg-open may stay
// while the program it started runs; its outputs go to the null device, so nothing ties that program
// to us. When the pool closes first (the program ends), xdg-open is asked to end (SIGTERM), which
// leaves what it started running.
class ZorvDesktopOpener {
public:
    // On the kit's shared pool. False when xdg-open is missing or the pool no longer takes work.
    static bool open(const std::string& item);
    // The same with a given opener program on a given pool.
    static bool open(const std::filesystem::path& opener, const std::string& item, ZorvWorkPool& pool);
};

} // namespace zorv
