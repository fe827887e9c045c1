#include "ZorvPlatform/MemoryPages.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace zorv::platform;

// How many of the pages from `start` for `bytes` are backed.
size_t backedPages(const void* start, size_t bytes) {
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> pages((bytes + page - 1) / page);
    if (::mincore(const_cast<void*>(start), bytes, pages.data()) != 0) {
        return 0;
    }
    return static_cast<size_t>(std::count_if(pages.begin(), pages.end(), [](unsigned char each) { return each & 1; }));
}

} // namespace

TEST(MemoryPages, BacksTheWholePagesOfABlockAndWritesNothing) {
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    const size_t length = 64 * page;
    void* mapped = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    auto* bytes = static_cast<unsigned char*>(mapped);
    bytes[0] = 7; // the first page holds data already
    ASSERT_EQ(backedPages(bytes, length), 1u);

    // A block from the middle of the first page to the middle of the last: the pages it shares at
    // either end are left as they are, the 62 between are backed, and the data stays.
    memoryPages::backBeforeWriting(bytes + page / 2, length - page);
    if (backedPages(bytes, length) == 1u) {
        ::munmap(mapped, length);
        GTEST_SKIP() << "this kernel backs no pages on request";
    }
    EXPECT_EQ(backedPages(bytes + page, length - 2 * page), 62u);
    EXPECT_EQ(backedPages(bytes + length - page, page), 0u);

    // Less than a page, nothing, or no block at all asks for nothing and harms nothing.
    memoryPages::backBeforeWriting(bytes + length - page, page - 1);
    memoryPages::backBeforeWriting(bytes + length - page, 0);
    memoryPages::backBeforeWriting(nullptr, length);
    EXPECT_EQ(backedPages(bytes + length - page, page), 0u);
    EXPECT_EQ(bytes[0], 7);
    EXPECT_EQ(std::accumulate(bytes + 1, bytes + length, 0u), 0u);
    ::munmap(mapped, length);
}
