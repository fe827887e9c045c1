#pragma once

#include "ZorvPlatform/KeptKernelFile.hpp"

#include <cstdint>
#include <optional>
#include <string>

// Facts about the machine and the program's own identity.
namespace zorv::platform::host {

struct MemoryFigures {
    int64_t totalBytes = 0;            // physical memory
    std::optional<int64_t> usedBytes;  // total less what the kernel could hand out now; none when unknown
    std::optional<int64_t> zswapBytes; // RAM the zswap pool holds; none when the kernel does not say

    bool operator==(const MemoryFigures&) const = default;
};

// From the kernel's memory figures: used = total - available, held between 0 and the total. One read
// of the kernel's memory file; a pass that needs these figures in several places reads them once.
MemoryFigures memory();

// The same figures for a caller that reads them at every pass: the kernel's memory file stays open
// between reads.
class MemoryReader {
public:
    MemoryReader();
    MemoryFigures read();

private:
    KeptKernelFile file_;
};

// This program's own process id as the process table (/proc) numbers it, and the id of the process
// that started it (often a shell).
int32_t ownProcessID();
int32_t parentProcessID();

uint32_t ownUserID(); // real user, like getuid

// The account name of a user identifier from the password database; none when it has no entry.
std::optional<std::string> accountName(uint32_t uid);

// The name the kernel knows this program by (its command name, at most 15 bytes); empty when unknown.
std::string ownProcessName();

} // namespace zorv::platform::host
