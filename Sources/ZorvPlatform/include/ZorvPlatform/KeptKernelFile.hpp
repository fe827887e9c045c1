#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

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

// A kernel folder listed again and again (the thermal zones, the power supplies, the block devices):
// the folder stays open between listings and each listing starts again from its start, so it costs a
// seek and one read of its entries instead of an open, a status call, two reads and a close. As for
// the files, only a folder of /proc or /sys is kept open; any other is opened afresh each time.
class KeptKernelFolder {
public:
    explicit KeptKernelFolder(std::filesystem::path path);
    ~KeptKernelFolder();
    KeptKernelFolder(const KeptKernelFolder&) = delete;
    KeptKernelFolder& operator=(const KeptKernelFolder&) = delete;

    // The paths of the folder's entries (without "." and ".."), in the folder's own order; empty when
    // it cannot be listed. A kept descriptor that fails is closed and the folder opened again.
    std::vector<std::filesystem::path> entryPaths();

    // Whether the folder is open now between listings.
    bool isKeptOpen() const;

private:
    // Appends the entries of the open folder from where it stands; false when it cannot be read.
    bool listFrom(int fd, bool kernelFolder, std::vector<std::filesystem::path>& found);

    const std::filesystem::path path_;
    mutable std::mutex lock_; // guards fd_ and block_
    int fd_ = -1;
    std::unique_ptr<char[]> block_;
};

} // namespace zorv::platform
