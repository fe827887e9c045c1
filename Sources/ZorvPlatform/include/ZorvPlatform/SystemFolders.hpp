#pragma once

#include "ZorvPlatform/FileIdentity.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The folders the operating system itself lives in: ending the processes that use one of them
// would take the machine down with them.
namespace zorv::platform::host {

// The root, the system's own top-level folders (programs, libraries, settings, boot files, kernel and
// device views, run-time and variable data), each as named and, where it is a link, as it resolves
// (so a merged /usr layout lists both /lib and the folder it leads to). Sorted, each once.
std::vector<std::string> systemFolders();

// Whether `resolvedPath` (absolute, without links; see `files::resolvedPath`) is one of them. What
// lies inside a system folder is not a system folder itself.
bool isSystemFolder(const std::string& resolvedPath);

// Why the holders of an item may not be ended wholesale: so many processes hold it, or the system so
// needs them, that ending them all would take the machine or the session down.
enum class SharedItem {
    device,       // a character or block device (/dev/null, a disk, a terminal)
    kernelView,   // an entry of /dev, /proc or /sys, the kernel's views of devices and processes
    sharedFolder, // a folder the system or the sessions share: a system folder, a folder of shared data
                  // (/var/log, /var/lib, /opt, /srv, /mnt, /run/user, a user's runtime folder, …), a
                  // scratch folder (/tmp, /var/tmp, /dev/shm), /home, or any account's home folder
};

// The folders of `SharedItem::sharedFolder`: the system folders; the folders of data the system's
// services and its users share (logs, state, caches, spools, mail, add-on software, served data,
// mount points, the runtime folders in /run/user and /run/user itself); the scratch folders; /home;
// the home folder of every account in the password database that is a real folder (not "/"); and
// this user's home (as the environment names it, and of the real, effective and invoking
// administrator user). Each as named and as resolved; sorted, each once. What lies inside one of them
// is not shared for that.
std::vector<std::string> sharedFolders();

// What the opened item is of the above, told by the item itself: a device by its kind; a shared
// folder by its device and inode, so a bind mount of one, or any other way to it, is that folder too;
// a kernel view by its path or by the file system it lies on (the kernel's process and device views,
// wherever they are mounted). None for an ordinary file or folder, such as anything inside a shared
// folder that is neither a device nor a kernel view.
std::optional<SharedItem> sharedItemKind(const files::OpenedItem& item);

// The same for the item `resolvedPath` (absolute, without links; see `files::resolvedPath`) names now;
// by the path alone when it names nothing that can be opened.
std::optional<SharedItem> sharedItemKind(const std::string& resolvedPath);

// The working folder the programs give the helper tools they run, so that a helper never holds the
// folder its caller works in: the root, which is never unlocked.
std::filesystem::path neutralWorkingFolder();

} // namespace zorv::platform::host
