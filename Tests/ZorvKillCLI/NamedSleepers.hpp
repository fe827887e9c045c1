#pragma once

#include "Support/ProcessTreeSupport.hpp"
#include "Support/TestEnvironment.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace zorv::testing {

// A copy of sleep under a name no other process has, so a name-based command can only find the
// test's own children. Each runs in a session of its own, as the processes a user ends by name do: a
// name never reaches the session of the command that names it.
class NamedSleepers {
public:
    explicit NamedSleepers(int count) {
        name_ = "zvk" + std::to_string(::getpid() % 100000) + "s" + std::to_string(counter_++);
        program_ = folder_.path() / name_;
        std::filesystem::copy_file("/bin/sleep", program_);
        for (int i = 0; i < count; ++i) {
            pids_.push_back(processes_.startInOwnSession(program_.string(), {"300"}));
        }
        // Many at once on a busy machine may take a while to settle: each must run the renamed
        // program (not the test's own copy before its exec) and sleep in it.
        for (auto pid : pids_) {
            EXPECT_TRUE(waitUntil([&] { return taskName(pid) == name_ && processStateLetter(pid) == 'S'; },
                                  std::chrono::seconds(20)))
                << pid;
        }
    }
    const std::string& name() const { return name_; }
    const std::vector<std::int32_t>& pids() const { return pids_; }

private:
    static inline int counter_ = 0;
    TemporaryFolder folder_;
    std::string name_;
    std::filesystem::path program_;
    StartedProcesses processes_;
    std::vector<std::int32_t> pids_;
};

} // namespace zorv::testing
