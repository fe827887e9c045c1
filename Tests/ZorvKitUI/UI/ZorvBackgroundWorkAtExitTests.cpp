#include "Support/TestEnvironment.hpp"
#include "ZorvPlatform/ChildProcess.hpp"
#include "ZorvPlatform/Files.hpp"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

using namespace zorv;
using namespace std::chrono_literals;

// A program that ends while the kit's background work runs (zorv-exit-while-working): the work was
// started on the kit's shared pool or executor and blocks for a moment, or an opener it started stays.
// The exit waits for the work (its "finished" mark is there), drops its late result (no "late"), asks a
// still-running opener to end, and touches nothing already destroyed: under the sanitizers any such
// touch fails the program.
TEST(ZorvBackgroundWorkAtExit, AProgramEndingWhileKitWorkRunsJoinsItDropsItsResultsAndEndsCleanly) {
    struct Case {
        const char* work;
        const char* marks;
    };
    const Case cases[] = {
        {"suite-command", "started\nfinished\n"},
        {"kit-executor", "started\nfinished\n"},
        {"desktop-opener", "started\n"}, // it stays until told to end
    };
    for (const auto& c : cases) {
        zorv::testing::TemporaryFolder folder;
        const auto opener = folder / "xdg-open";
        zorv::testing::writeFile(opener, "#!/bin/sh\necho $$ > '" + (folder / "pid").string() + "'\necho started >> '" +
                                             (folder / "marks").string() + "'\nexec sleep 30\n");
        std::filesystem::permissions(opener, std::filesystem::perms::owner_all);

        const auto began = std::chrono::steady_clock::now();
        platform::ChildProcessOptions options;
        options.executable = ZORV_EXIT_WHILE_WORKING;
        options.arguments = {c.work, folder.path().string()};
        auto helper = platform::ChildProcess::spawn(options);
        std::string output;
        helper->communicate([&output](platform::ChildOutputStream, std::string_view bytes, bool) { output += bytes; });
        const auto status = helper->wait();
        const auto took = std::chrono::steady_clock::now() - began;

        EXPECT_FALSE(status.signal.has_value()) << c.work << "\n" << output;
        EXPECT_EQ(status.exitCode, 0) << c.work << "\n" << output;
        EXPECT_EQ(output.find("late"), std::string::npos) << c.work << ": a result came after the end\n" << output;
        EXPECT_EQ(platform::files::read(folder / "marks").value_or(""), c.marks) << c.work;
        EXPECT_LT(took, 15s) << c.work;
        if (const auto pid = platform::files::read(folder / "pid")) {
            const std::string process = "/proc/" + std::string(pid->substr(0, pid->find('\n')));
            EXPECT_FALSE(std::filesystem::exists(process)) << c.work << ": the opener outlived the program";
        }
    }
}
