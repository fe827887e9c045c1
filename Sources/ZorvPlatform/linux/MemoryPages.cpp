#include "ZorvPlatform/MemoryPages.hpp"

#include <cstdint>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23 // Linux 5.14
#endif

namespace zorv::platform::memoryPages {

void backBeforeWriting(const void* start, std::size_t bytes) {
    static const auto pageBytes = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    if (start == nullptr || bytes < pageBytes) {
        return;
    }
    // Only the pages wholly inside the block: the ones it shares at either end hold other data and are
    // backed already, or will be when that is written.
    const auto begin = (reinterpret_cast<std::uintptr_t>(start) + pageBytes - 1) & ~(pageBytes - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(start) + bytes) & ~(pageBytes - 1);
    if (end > begin) {
        // An older kernel answers EINVAL; the pages then fault in as they are written.
        (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
    }
}

void returnFreeMemory() {
    // glibc's trim walks every arena, not only the main one, and gives back the free pages inside them.
    (void)::malloc_trim(0);
}

} // namespace zorv::platform::memoryPages
