#pragma once

#include "ZorvPlatform/Host.hpp"

#include <cstdint>
#include <memory>
#include <string>

namespace zorv::platform {

// The kernel's figures for physical memory, the memory compressor, swap and memory pressure.
struct KernelMemoryFigures {
    std::int64_t physicalTotal = 0; // installed memory
    std::int64_t physicalUsed = 0;  // in use; 0 when the kernel does not say
    std::int64_t compressed = 0;    // RAM holding compressed pages; 0 when the kernel does not say
    std::int64_t swapTotal = 0;
    std::int64_t swapUsed = 0;
    bool swapEncrypted = true;            // every area is; false with none, true when unreadable
    std::string pressureLevel = "normal"; // "normal", "warning" or "critical"

    bool operator==(const KernelMemoryFigures&) const = default;
};

class KernelMemory {
public:
    virtual ~KernelMemory() = default;

    // One reading; never fails: what cannot be read keeps the defaults above.
    virtual KernelMemoryFigures read() = 0;
    // The same, with the physical memory and the zswap pool from `memory`, the reading of the kernel's
    // memory file that the caller has just made for its own use.
    virtual KernelMemoryFigures read(const host::MemoryFigures& memory) = 0;

    // The running system's figures.
    static std::shared_ptr<KernelMemory> system();
};

} // namespace zorv::platform
