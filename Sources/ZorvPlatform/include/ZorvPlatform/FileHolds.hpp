#pragma once

#include "ZorvPlatform/FileIdentity.hpp"

#include <cstdint>
#include <string>
#include <vector>

// Which processes hold a file or folder open, read from the kernel's own descriptor tables.
namespace zorv::platform::holds {

// One hold as `lsof -nP` lists it: a numbered descriptor ("3r", "4u", "5wW": the number, the access
// mode and a lock letter as lsof writes them) or "cwd" for a working folder.
struct FileHold {
    std::int32_t pid = 0;
    std::int32_t parentPID = 0;
    std::string command; // the process's task name
    std::string descriptor;
    std::string path; // the scanned path, or for a folder the item in it that is held

    bool operator==(const FileHold&) const = default;
};

// The holds on the opened item among the processes whose descriptors this one may read, ordered as
// lsof orders them (by process id; the working folder first, then descriptors by number). Everything
// is asked of the item's descriptor, never of its path again: holds are matched by the device and inode
// it has, so a process that reached the item through a bind mount, another of its names or from another
// mount namespace holds it too, and an item put under its name meanwhile is not looked at. For a file:
// the descriptors open on it. For a folder: the descriptors open on the folder or on an item directly
// in it (named as found in the folder, below the path the item was opened by), and the processes whose
// working folder it is. Memory maps, program files and root folders are no holds.
// A scan's holds, and whether it looked everywhere: `shortage` is EMFILE, ENFILE or ENOMEM when /proc,
// the scanned folder or a process's descriptors could not be read for want of descriptors or memory,
// so that holds may be missing; 0 when nothing was left unread for such a reason.
struct HoldsScan {
    std::vector<FileHold> holds;
    int shortage = 0;
};

HoldsScan holdsOn(const files::OpenedItem& item);

} // namespace zorv::platform::holds
