#include "ZorvKillCore/Services/InterpreterScripts.hpp"
#include "ZorvKillCore/Services/SnapshotDoubles.hpp"

#include <gtest/gtest.h>

using namespace zorv;
using zorv::testing::FakeProcessSource;

TEST(InterpreterScripts, KeepsOnlyTheInterpretersOfTheLatestPassAndShrinksWithThem) {
    FakeProcessSource source;
    InterpreterScripts scripts;
    for (int32_t pid = 100; pid < 1100; ++pid) {
        source.argumentLists[pid] = {"python3", "job" + std::to_string(pid) + ".py"};
        ASSERT_TRUE(scripts.scriptOf(source, pid, 7, "/usr/bin/python3", "python3"));
        // A program that is no interpreter is neither read nor kept.
        EXPECT_FALSE(scripts.scriptOf(source, pid + 5000, 7, "/usr/bin/sleep", "sleep"));
    }
    scripts.endPass();
    EXPECT_EQ(scripts.size(), 1000u);
    EXPECT_FALSE(source.argumentsAsked.contains(5100));

    // The count fell to ten: the next whole pass keeps ten, read no more than once each.
    source.argumentsAsked.clear();
    for (int32_t pid = 100; pid < 110; ++pid) {
        EXPECT_EQ(scripts.scriptOf(source, pid, 7, "/usr/bin/python3", "python3")->name,
                  "job" + std::to_string(pid) + ".py (python3)");
    }
    scripts.endPass();
    EXPECT_EQ(scripts.size(), 10u);
    EXPECT_TRUE(source.argumentsAsked.empty());
    // A pass that asked for none (no interpreter runs any more) forgets them all.
    scripts.endPass();
    EXPECT_EQ(scripts.size(), 0u);
    EXPECT_EQ(scripts.scriptOf(source, 100, 7, "/usr/bin/python3", "python3")->path, "job100.py");
    EXPECT_TRUE(source.argumentsAsked.contains(100));
}

// An interpreter caught in its exec shows its new program before its arguments: read then, it runs no
// script yet, and that is not kept; the next look reads the script.
TEST(InterpreterScripts, AnInterpreterReadBeforeItsArgumentsAreInPlaceIsReadAgain) {
    FakeProcessSource source;
    InterpreterScripts scripts;
    source.argumentLists[200] = {};
    EXPECT_FALSE(scripts.scriptOf(source, 200, 7, "/usr/bin/dash", "dash"));
    source.argumentLists[200] = {"/bin/sh", "/srv/backup.sh"};
    const auto script = scripts.scriptOf(source, 200, 7, "/usr/bin/dash", "dash");
    ASSERT_TRUE(script);
    EXPECT_EQ(script->path, "/srv/backup.sh");
}
