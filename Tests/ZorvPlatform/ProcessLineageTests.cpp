/*
 * Compares the lineage read for this process and for a spawned child with what the system calls
 * report.
 */
#include "ZorvPlatform/ChildProcess.hpp"
#include "ZorvPlatform/ProcessLineage.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

using namespace zorv::platform;

TEST(ProcessLineage, NamesTheParentGroupAndSessionOfALiveProcessOnly) {
    EXPECT_EQ(process::lineageOf(::getpid()), (process::Lineage{::getppid(), ::getpgrp(), ::getsid(0)}));

    auto child = ChildProcess::spawn({"/bin/sleep", {"30"}, std::nullopt, std::nullopt, true});
    const auto pid = child->pid();
    // The child leads its own group but stays in the test's session.
    EXPECT_EQ(process::lineageOf(pid), (process::Lineage{::getpid(), pid, ::getsid(0)}));
    child->kill();
    // Until it is reaped, the killed child keeps its id as a zombie.
    child->wait();
    EXPECT_EQ(process::lineageOf(pid), std::nullopt);
    EXPECT_EQ(process::lineageOf(0), std::nullopt);
    EXPECT_EQ(process::lineageOf(-1), std::nullopt);
}
