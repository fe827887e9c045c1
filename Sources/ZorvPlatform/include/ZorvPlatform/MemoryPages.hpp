#pragma once

#include <cstddef>
#include <vector>

// Pages of the program's own memory.
namespace zorv::platform::memoryPages {

// Asks the kernel to back, in one request, the whole pages of the `bytes` at `start` that are about to be
// written, instead of a fault as each is first touched: a list of thousands of rows fills hundreds of
// fresh pages, and one request costs far less than hundreds of faults. Only advice: where the kernel
// cannot, the pages come in one by one as before. Nothing is written.
void backBeforeWriting(const void* start, std::size_t bytes);

// The same for the room a list has reserved beyond its elements.
template <typename T> void backReservedRoom(const std::vector<T>& list) {
    backBeforeWriting(list.data() + list.size(), (list.capacity() - list.size()) * sizeof(T));
}

// Hands the memory the allocator holds free back to the system: every thread's heap keeps what a
// large pass freed for its next one, so after thousands of processes are gone the program would keep
// their room. Takes a moment over a large heap; for a pass after the count fell, not for every pass.
void returnFreeMemory();

} // namespace zorv::platform::memoryPages
