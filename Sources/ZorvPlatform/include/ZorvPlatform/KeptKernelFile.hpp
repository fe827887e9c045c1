#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

namespace zorv::platform {

// A file that the kernel writes anew at each read (the memory and CPU figures, a device attribute),
// read again and again: the file stays open between reads and each read starts again from its start,
// so a read costs one system call instead of an open, two reads and a close. Only such files are kept
// open; any other file (a saved copy in a test) is opened and read afresh each time, so a file
// replaced in between is always the one read.
class KeptKernelFile {
public:
    // How a read knows it has the whole file. Most such files are made whole at once (the memory and
    // CPU figures, the pressure figures, a device attribute): a read that leaves room in its buffer
    // had it all. A file made a record at a time (the swap areas) can give less than there is before
    // its end, so it is read until a read gives nothing.
    enum class Making { wholeAtOnce, recordByRecord };

    explicit KeptKernelFile(std::filesystem::path path, Making making = Making::wholeAtOnce);
    ~KeptKernelFile();
    KeptKernelFile(const KeptKernelFile&) = delete;
    KeptKernelFile& operator=(const KeptKernelFile&) = delete;

    // The file's whole text; none when it cannot be opened or read. A kept descriptor that fails to
    // read (a device that has gone) is closed and the file opened again.
    std::optional<std::string> read();

    // Whether the file is open now between reads.
    bool isKeptOpen() const;

    const std::filesystem::path& path() const { return path_; }

private:
    const std::filesystem::path path_;
    const Making making_;
    mutable std::mutex lock_; // guards fd_ and buffer_
    int fd_ = -1;
    std::string buffer_;
};

} // namespace zorv::platform
