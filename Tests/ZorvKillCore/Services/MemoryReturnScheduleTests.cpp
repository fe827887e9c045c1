/*
 * Plays sequences of counts through a fresh schedule and checks on which passes, numbered from 0,
 * it asks for memory to be given back.
 */
#include "ZorvKillCore/Services/MemoryReturnSchedule.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

struct Case {
    std::string name;
    std::vector<std::size_t> counts;
    std::vector<std::size_t> returnedAt; // the passes that give the memory back
};

TEST(MemoryReturnSchedule, GivesBackOnceOnThePassAfterAFarFall) {
    // A fall must be large both in number and in share: 700 to 300 is too few, 10000 to 7600 only
    // 24 %. The highest count starts anew after a return; otherwise 6000, 3000, 3000 would trigger
    // again on pass 3.
    const std::vector<Case> cases{
        {"steady count", {300, 310, 305, 300, 298}, {}},
        {"spike and fall", {300, 5000, 5000, 300, 300, 300}, {4}},
        {"a small fall is no reason", {300, 700, 300, 300}, {}},
        {"far in numbers but not in share", {10000, 8000, 7600, 7600}, {}},
        {"a quarter gone from a large count", {10000, 7000, 7000, 7000}, {2}},
        {"gradual fall counts from the highest", {5000, 4000, 3000, 300, 300}, {3}},
        {"a fall of a fall after the memory went back", {6000, 3000, 3000, 1000, 1000, 1000}, {2, 4}},
        {"a second spike gives back again", {300, 5000, 300, 300, 5000, 300, 300}, {3, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The schedule remembers earlier counts, so sharing one would let a case's peak leak into
        // the next.
        zorv::MemoryReturnSchedule schedule;
        std::vector<std::size_t> returned;
        for (std::size_t pass = 0; pass < c.counts.size(); ++pass) {
            if (schedule.passCounted(c.counts[pass])) {
                returned.push_back(pass);
            }
        }
        EXPECT_EQ(returned, c.returnedAt);
    }
}

} // namespace
