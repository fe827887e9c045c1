#include "FakeLineage.hpp"
#include "Support/ProcessTreeSupport.hpp"
#include "ZorvKillCore/Services/OwnProcessFamily.hpp"
#include "ZorvPlatform/ChildProcess.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

using namespace zorv;
using zorv::testing::FakeLineage;

TEST(OwnProcessFamily, KnowsItsAncestorsAndItsDescendantsThroughListingsAndTheSystem) {
    // 500 was started by 450, itself by 400; 600 and 601 came from 500 (601 through 600, which is gone
    // and known only from a listing); 700 stands apart. 800 and 801 name each other as parents.
    FakeLineage lineage;
    lineage.table = {{500, {450, 450, 400}}, {450, {400, 450, 400}}, {400, {1, 400, 400}},   {1, {0, 1, 1}},
                     {601, {600, 450, 400}}, {700, {1, 700, 700}},   {800, {801, 800, 800}}, {801, {800, 800, 800}}};
    const auto family = lineage.familyOf(500);
    EXPECT_EQ(family.ancestors(), (std::set<std::int32_t>{1, 400, 450}));

    const std::unordered_map<std::int32_t, std::int32_t> listed = {{600, 500}};
    std::unordered_map<std::int32_t, bool> answered;
    const std::pair<std::int32_t, bool> cases[] = {{500, true},  {600, true},  {601, true}, {450, false},
                                                   {700, false}, {800, false}, {999, false}};
    for (auto [pid, own] : cases) {
        EXPECT_EQ(family.isSelfOrDescendant(pid, listed), own) << pid;
        EXPECT_EQ(family.isSelfOrDescendant(pid, listed, &answered), own) << pid;
    }
    EXPECT_FALSE(family.isSelfOrDescendant(601)); // without the listing, the chain breaks at 600
    EXPECT_TRUE(answered.at(600));
    EXPECT_FALSE(answered.at(700));

    // A family of no process owns nothing and, knowing nothing, spares everyone.
    const auto nobody = lineage.familyOf(0);
    EXPECT_FALSE(nobody.isSelfOrDescendant(500, listed));
    EXPECT_EQ(nobody.reasonToSpare(700), SparedHolderReason::unknownLineage);
}

TEST(OwnProcessFamily, ReadsItsFamilyOnceAndOnlyWhenAQuestionNeedsIt) {
    FakeLineage lineage;
    lineage.table = {{500, {450, 500, 400}}, {450, {1, 450, 400}}, {1, {0, 1, 1}}, {700, {1, 700, 700}}};
    std::vector<std::int32_t> asked;
    const auto lookup = lineage.lookup();
    const OwnProcessFamily family(500, [&](std::int32_t pid) {
        asked.push_back(pid);
        return lookup(pid);
    });
    EXPECT_TRUE(family.isSelfOrDescendant(500));
    EXPECT_TRUE(asked.empty()); // leaving itself out needs no reading

    const OwnProcessFamily copy = family;
    EXPECT_EQ(copy.reasonToSpare(450), SparedHolderReason::ancestor);
    EXPECT_EQ(asked, (std::vector<std::int32_t>{500, 450, 1}));
    asked.clear();
    EXPECT_EQ(family.reasonToSpare(700), std::nullopt); // the copy's reading serves the original too
    EXPECT_EQ(family.ancestors(), (std::set<std::int32_t>{1, 450}));
    EXPECT_EQ(asked, (std::vector<std::int32_t>{700}));
}

TEST(OwnProcessFamily, AGroupOrSessionOutsideTheProcessNamespaceIsSharedOnlyWhereItWasInherited) {
    // In a process namespace whose first process 1 came with a group and session from outside it (both
    // read 0): this program 500 was started by the shell 450, itself by 1, all three in that group.
    FakeLineage lineage;
    lineage.table = {
        {500, {450, 0, 0}},     {450, {1, 0, 0}},   {1, {0, 0, 0}},   {501, {450, 0, 0}}, // the other side of its pipe
        {502, {1, 0, 0}},                                             // started by the first process, in its group
        {503, {601, 0, 0}},     {601, {600, 0, 0}}, {600, {0, 0, 0}}, // put in from outside, with its child
        {504, {450, 504, 0}},                                         // a job of its own, still in the shell's session
        {505, {450, 505, 505}},                                       // in a session of its own
        {506, {505, 0, 0}}, // 0 under a process whose group reads: a chain that proves nothing
    };
    const std::pair<std::int32_t, std::optional<SparedHolderReason>> cases[] = {
        {450, SparedHolderReason::ancestor},
        {501, SparedHolderReason::processGroup},
        {502, SparedHolderReason::processGroup},
        {600, std::nullopt},
        {601, std::nullopt},
        {503, std::nullopt},
        {504, SparedHolderReason::session},
        {505, std::nullopt},
        {506, std::nullopt},
    };
    const auto family = lineage.familyOf(500);
    for (const auto& [pid, reason] : cases) {
        EXPECT_EQ(family.reasonToSpare(pid), reason) << pid;
    }

    // Where this program leads a group of its own in there, only its session is inherited: a holder in
    // the outside group of its parent shares that parent's group.
    lineage.table[500] = {450, 500, 0};
    const auto leader = lineage.familyOf(500);
    EXPECT_EQ(leader.reasonToSpare(501), SparedHolderReason::processGroup);
    EXPECT_EQ(leader.reasonToSpare(503), std::nullopt);
    // A holder whose group is that of this program's own still counts by its number.
    lineage.table[507] = {1, 500, 0};
    EXPECT_EQ(lineage.familyOf(500).reasonToSpare(507), SparedHolderReason::processGroup);
}

// The windowed app shares its group and session with the whole desktop: it spares only what started it.
TEST(OwnProcessFamily, ReachingAncestorsOnlySparesNoGroupOrSessionMate) {
    FakeLineage lineage;
    lineage.table = {{500, {450, 450, 400}}, {450, {400, 450, 400}}, {400, {1, 400, 400}}, {1, {0, 1, 1}},
                     {501, {400, 450, 400}}, {502, {400, 502, 400}}, {503, {1, 503, 503}}};
    const OwnProcessFamily app(500, lineage.lookup(), OwnProcessFamily::Reach::ancestors);
    const OwnProcessFamily tool(500, lineage.lookup());
    const std::tuple<std::int32_t, std::optional<SparedHolderReason>, std::optional<SparedHolderReason>> cases[] = {
        {450, SparedHolderReason::ancestor, SparedHolderReason::ancestor},
        {400, SparedHolderReason::ancestor, SparedHolderReason::ancestor},
        {501, std::nullopt, SparedHolderReason::processGroup},
        {502, std::nullopt, SparedHolderReason::session},
        {503, std::nullopt, std::nullopt},
    };
    for (const auto& [pid, forTheApp, forTheTool] : cases) {
        EXPECT_EQ(app.reasonToSpare(pid), forTheApp) << pid;
        EXPECT_EQ(tool.reasonToSpare(pid), forTheTool) << pid;
    }
    // Where this program's own place cannot be read, every holder is still spared.
    EXPECT_EQ(OwnProcessFamily(999, lineage.lookup(), OwnProcessFamily::Reach::ancestors).reasonToSpare(503),
              SparedHolderReason::unknownLineage);
}

TEST(OwnProcessFamily, ReasonsRoundTripThroughTheirRawValues) {
    for (auto reason : {SparedHolderReason::ancestor, SparedHolderReason::processGroup, SparedHolderReason::session,
                        SparedHolderReason::unknownLineage}) {
        EXPECT_EQ(sparedHolderReasonFromRawValue(rawValue(reason)), reason);
    }
    EXPECT_EQ(sparedHolderReasonFromRawValue("Session"), std::nullopt);
}

TEST(OwnProcessFamily, ThisProgramsFamilyComesFromTheSystem) {
    const auto family = OwnProcessFamily::current();
    EXPECT_EQ(family.pid(), ::getpid());
    EXPECT_TRUE(family.ancestors().contains(::getppid()));
    EXPECT_EQ(family.reasonToSpare(::getppid()), SparedHolderReason::ancestor);

    // A child in this program's group is its own; one leading a group of its own still shares the session.
    auto sameGroup = platform::ChildProcess::spawn({"/bin/sleep", {"30"}, std::nullopt, std::nullopt, false});
    auto ownGroup = platform::ChildProcess::spawn({"/bin/sleep", {"30"}, std::nullopt, std::nullopt, true});
    EXPECT_TRUE(family.isSelfOrDescendant(sameGroup->pid()));
    EXPECT_EQ(family.reasonToSpare(sameGroup->pid()), SparedHolderReason::processGroup);
    EXPECT_EQ(family.reasonToSpare(ownGroup->pid()), SparedHolderReason::session);
}
