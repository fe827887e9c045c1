#include "NamedSleepers.hpp"
#include "Support/ProcessTreeSupport.hpp"
#include "Support/TestEnvironment.hpp"
#include "ToolRun.hpp"
#include "ZorvKillCore/Services/KillHistoryAndGuardStore.hpp"
#include "ZorvKit/Utilities/ZorvJSON.hpp"
#include "ZorvPlatform/ChildProcess.hpp"
#include "ZorvPlatform/Paths.hpp"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <poll.h>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace zorv;
using zorv::testing::inPrivateProcessNamespace;
using zorv::testing::NamedSleepers;
using zorv::testing::runTool;
using zorv::testing::StartedProcesses;

namespace {

std::vector<KillLogEntry> killLog() {
    return KillHistoryAndGuardStore().snapshot().logs;
}

void clearState() {
    std::filesystem::remove_all(platform::paths::applicationSupport() / "ZorvKill");
}

// Shell lines that print, after "LEFT:", the name of every process in the namespace that still runs,
// the script itself (process 1) left out; built-ins only, so the listing starts no process of its own.
// A process that took its SIGKILL may take a moment more to go on a busy machine, so the listing is read
// again, for up to ten seconds, until it is what `expected_left` holds (a name a line, or nothing): what
// escaped a kill runs on for good and is still listed then.
constexpr const char* listSurvivors = R"sh(
left() {
    names=
    for d in /proc/[0-9]*; do
        [ "$d" = /proc/1 ] && continue
        line=
        { read -r line < "$d/stat"; } 2>/dev/null || continue
        rest=${line##*") "}
        [ "${rest%% *}" = Z ] && continue
        { read -r name < "$d/comm"; } 2>/dev/null && names="$names$name
"
    done
}
left
tries=0
while [ "$names" != "${expected_left-}" ] && [ $tries -lt 100 ]; do
    sleep 0.1; tries=$((tries + 1)); left
done
echo LEFT:
printf '%s' "$names"
)sh";

// The names listed after "LEFT:".
std::vector<std::string> survivors(const std::string& output) {
    const auto start = output.find("LEFT:\n");
    std::vector<std::string> names;
    if (start == std::string::npos) {
        return names;
    }
    std::istringstream lines(output.substr(start + 6));
    for (std::string line; std::getline(lines, line);) {
        names.push_back(line);
    }
    return names;
}

} // namespace

// A guarded process below the target is no part of what a tree kill ends: it survives `kill PARENT`
// and is named as spared, and the count holds only what was killed.
TEST(ZorvKillTreeActs, AGuardedChildSurvivesTheKillOfItsParent) {
    clearState();
    zorv::testing::TemporaryFolder folder;
    const std::string guarded = "zvkg" + std::to_string(::getpid() % 100000);
    std::filesystem::copy_file("/bin/sleep", folder / guarded);
    KillHistoryAndGuardStore().addGuardRule(GuardedAppRule{ZorvUUID::random(), "Guarded", std::nullopt, guarded});
    const std::string script = std::string(R"sh(
tool=$1 guarded=$2
/bin/sh -c '"$0" 300 & /bin/sleep 300 & wait' "$guarded" &
parent=$!
tries=0
until [ "$(for c in $(cat /proc/$parent/task/*/children); do cat /proc/$c/comm; done | sort | tr '\n' ' ')" = \
        "sleep ${guarded##*/} " ] || [ $tries -ge 1000 ]; do
    sleep 0.01; tries=$((tries + 1))
done
"$tool" kill $parent
echo "status $?"
expected_left="${guarded##*/}
"
)sh") + listSurvivors;
    const auto run = inPrivateProcessNamespace(script, {ZORVKILL_BINARY, (folder / guarded).string()});
    if (!run) {
        GTEST_SKIP() << "needs a process namespace of the test's own (root)";
    }
    EXPECT_NE(run->stdout.find("Killed 2 processes of the sh process tree. Spared: " + guarded + " (PID "),
              std::string::npos)
        << run->stdout << run->stderr;
    EXPECT_NE(run->stdout.find(", in your Guard List)."), std::string::npos) << run->stdout;
    EXPECT_NE(run->stdout.find("status 0"), std::string::npos) << run->stdout;
    EXPECT_EQ(survivors(run->stdout), std::vector<std::string>{guarded}) << run->stdout;
    const auto log = killLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].affectedCount, 2);
}

// A parent that forks without pause while it is being killed: the tree is stopped before it is killed,
// so one `kill` leaves none of it behind, not even the children it started last.
TEST(ZorvKillTreeActs, AForkingParentsWholeTreeIsGoneAfterOneKill) {
    clearState();
    const std::string script = std::string(R"sh(
tool=$1
/bin/sh -c 'i=0; while [ $i -lt 20000 ]; do /bin/sleep 300 & i=$((i + 1)); done; wait' &
parent=$!
tries=0
until [ "$(cat /proc/$parent/task/*/children | wc -w)" -ge 50 ] || [ $tries -ge 1000 ]; do
    sleep 0.01; tries=$((tries + 1))
done
"$tool" kill $parent
echo "status $?"
)sh") + listSurvivors;
    const auto run = inPrivateProcessNamespace(script, {ZORVKILL_BINARY});
    if (!run) {
        GTEST_SKIP() << "needs a process namespace of the test's own (root)";
    }
    // All of it was killed and nothing was spared or left; on a machine too busy to let every process
    // take its stop within the tool's wait, those killed before they were seen to stop are named too.
    const bool whole = run->stdout.find("Killed sh process tree (") != std::string::npos;
    const bool namedUnstopped =
        run->stdout.find(" of the sh process tree. Not seen to stop before the kill") != std::string::npos;
    EXPECT_TRUE(whole || namedUnstopped) << run->stdout << run->stderr;
    EXPECT_NE(run->stdout.find("status 0"), std::string::npos) << run->stdout;
    EXPECT_EQ(survivors(run->stdout), std::vector<std::string>{}) << run->stdout;
}

// A process that has no child most of the time but keeps starting short-lived ones, killed by id, by
// name, and by a name forty such processes bear, again and again: a child it started between the look
// at its children and its kill outlives it unless the kill ends it too; one the kill could not end is
// named, and the tool then exits non-zero. Nothing of it ever runs on unnamed.
TEST(ZorvKillTreeActs, AChildStartedAsALoneTargetIsKilledRunsOnOnlyWhenNamed) {
    clearState();
    zorv::testing::TemporaryFolder folder;
    std::filesystem::copy_file(ZORV_FORKING_TARGET, folder / "zvkfork");
    const std::string script = R"sh(
tool=$1 dir=$2 form=$3 count=$4 rounds=$5
# The ids of the processes named zvkfork that still run (not those that ended and wait to be collected).
running() {
    ids=
    for d in /proc/[0-9]*; do
        line=
        { read -r line < "$d/stat"; } 2>/dev/null || continue
        rest=${line##*") "}
        case $line in *"(zvkfork) "*) [ "${rest%% *}" != Z ] && ids="$ids ${d#/proc/}" ;; esac
    done
}
round=0 unnamed=0 named=0 failed=0
while [ $round -lt $rounds ]; do
    round=$((round + 1))
    pids= i=0
    while [ $i -lt $count ]; do "$dir/zvkfork" & pids="$pids $!"; i=$((i + 1)); done
    sleep 0.05
    if [ "$form" = pid ]; then target=$pids; else target=zvkfork; fi
    "$tool" kill $target > "$dir/out" 2>&1
    status=$?
    # What was killed is gone within moments; what escaped runs on for a minute.
    tries=0
    running
    while [ -n "$ids" ] && [ $tries -lt 20 ]; do sleep 0.05; tries=$((tries + 1)); running; done
    grep -q "Killed" "$dir/out" || { failed=$((failed + 1)); cat "$dir/out"; }
    for id in $ids; do
        if [ $status -ne 0 ] && grep -q "(PID $id," "$dir/out"; then
            named=$((named + 1))
        else
            unnamed=$((unnamed + 1))
            echo "round $round: $id runs on unnamed (status $status)"
            cat "$dir/out"
        fi
        kill -KILL $id 2>/dev/null
    done
done
echo "named $named unnamed $unnamed failed $failed"
)sh";
    struct Case {
        const char* form;
        int count;
        int rounds;
    };
    for (const auto& item : {Case{"pid", 1, 30}, Case{"name", 1, 30}, Case{"name", 40, 5}}) {
        const auto run = inPrivateProcessNamespace(script, {ZORVKILL_BINARY, folder.path().string(), item.form,
                                                            std::to_string(item.count), std::to_string(item.rounds)});
        if (!run) {
            GTEST_SKIP() << "needs a process namespace of the test's own (root)";
        }
        EXPECT_NE(run->stdout.find(" unnamed 0 failed 0"), std::string::npos)
            << item.form << " " << item.count << ": " << run->stdout << run->stderr;
    }
}

// A lone target whose parent, not the namespace's first process, keeps starting processes of the same
// group (a script, make, a test runner): what the parent starts while the target is killed is not the
// target's, and is neither named nor the cause of a failure.
TEST(ZorvKillTreeActs, WhatALoneTargetsParentStartsMeanwhileIsNotNamed) {
    clearState();
    zorv::testing::TemporaryFolder folder;
    std::filesystem::copy_file("/bin/sleep", folder / "zvklone");
    const std::string script = R"sh(
tool=$1 dir=$2
/bin/sh -c 'i=0; while [ $i -lt 24 ]; do "$1/zvklone" 600 & i=$((i + 1)); done
           while :; do /bin/true & p=$!; /bin/true; wait $p; done' sh "$dir" &
targets() {
    ids=
    for d in /proc/[0-9]*; do
        line=
        { read -r line < "$d/stat"; } 2>/dev/null || continue
        case $line in *"(zvklone) S "*) ids="$ids ${d#/proc/}" ;; esac
    done
}
tries=0
targets
while [ "$(echo $ids | wc -w)" -lt 24 ] && [ $tries -lt 500 ]; do sleep 0.01; tries=$((tries + 1)); targets; done
for id in $ids; do
    "$tool" kill $id > "$dir/out" 2>&1
    echo "status $? $(cat "$dir/out")"
done
)sh";
    const auto run = inPrivateProcessNamespace(script, {ZORVKILL_BINARY, folder.path().string()});
    if (!run) {
        GTEST_SKIP() << "needs a process namespace of the test's own (root)";
    }
    std::istringstream lines(run->stdout);
    int killed = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("status ", 0) != 0) {
            continue;
        }
        EXPECT_EQ(line.rfind("status 0 Killed zvklone process tree (1 process).", 0), 0u) << line;
        EXPECT_EQ(line.find("Still running"), std::string::npos) << line;
        ++killed;
    }
    EXPECT_EQ(killed, 24) << run->stdout << run->stderr;
}

// A parent that keeps starting long-lived children while its tree is throttled: the children it started
// before the tool's look at the tree, those it started between that look and its own priority change,
// and those it started after (they inherit the value) all end up at the lower priority. The children
// the look missed are found by reading the tree's children again once each process has the value; the
// tool has nothing to name and succeeds.
TEST(ZorvKillTreeActs, EveryChildAParentStartsAsItsTreeIsThrottledTakesTheLowerPriority) {
    clearState();
    zorv::testing::TemporaryFolder folder;
    const std::string script = R"sh(
tool=$1 dir=$2
/bin/sh -c 'i=0; while [ $i -lt 3000 ]; do /bin/sleep 300 & i=$((i + 1)); done; wait' &
parent=$!
# The id and nice value of each child of the parent that runs.
children() {
    for d in /proc/[0-9]*; do
        line=
        { read -r line < "$d/stat"; } 2>/dev/null || continue
        set -- ${line##*") "}
        [ "$2" = "$parent" ] && [ "$1" != Z ] && echo "${d#/proc/} ${17}"
    done
}
tries=0
until [ "$(children | wc -l)" -ge 50 ] || [ $tries -ge 1000 ]; do sleep 0.01; tries=$((tries + 1)); done
"$tool" throttle $parent > "$dir/out" 2>&1
status=$?
kill -STOP $parent
line=
read -r line < /proc/$parent/stat
set -- ${line##*") "}
[ "${17}" -ge 15 ] || echo "the parent runs at nice ${17}"
low=0 all=0
children > "$dir/list"
while read -r id nice; do
    all=$((all + 1))
    [ "$nice" -ge 15 ] && continue
    low=$((low + 1))
    echo "child $id runs at nice $nice"
done < "$dir/list"
cat "$dir/out"
echo "status $status children $all low $low"
)sh";
    const auto run = inPrivateProcessNamespace(script, {ZORVKILL_BINARY, folder.path().string()});
    if (!run) {
        GTEST_SKIP() << "needs a process namespace of the test's own (root)";
    }
    EXPECT_NE(run->stdout.find("status 0 children "), std::string::npos) << run->stdout << run->stderr;
    EXPECT_NE(run->stdout.find(" low 0\n"), std::string::npos) << run->stdout;
    EXPECT_EQ(run->stdout.find("the parent runs at nice"), std::string::npos) << run->stdout;
    EXPECT_EQ(run->stdout.find("Left at its priority"), std::string::npos) << run->stdout;
}

// Ctrl+C, SIGTERM or SIGHUP while a kill is under way: the act runs to its end, every process it ended
// is printed and logged, and then the tool ends as the signal asks.
TEST(ZorvKillTreeActs, AnInterruptedKillStillPrintsAndLogsEveryProcessItEnded) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        clearState();
        // Enough that the kill is still under way when the signal comes: a lone process is killed in
        // a few microseconds.
        NamedSleepers sleepers(200);
        std::vector<pollfd> watched;
        for (auto pid : sleepers.pids()) {
            watched.push_back({static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)), POLLIN, 0});
            ASSERT_GE(watched.back().fd, 0);
        }
        auto tool = platform::ChildProcess::spawn({ZORVKILL_BINARY, {"kill", sleepers.name()}, std::nullopt, {}});
        // The signal goes as soon as the first process has ended: the kill is under way.
        ASSERT_GT(::poll(watched.data(), watched.size(), 20000), 0);
        ASSERT_EQ(::kill(tool->pid(), signal), 0);
        std::string out;
        tool->communicate([&](platform::ChildOutputStream stream, std::string_view bytes, bool) {
            if (stream == platform::ChildOutputStream::standardOutput) {
                out += bytes;
            }
        });
        const auto status = tool->wait();
        for (const auto& item : watched) {
            ::close(item.fd);
        }
        EXPECT_EQ(status.signal, signal) << out;

        std::set<std::int32_t> logged;
        for (const auto& entry : killLog()) {
            if (entry.succeeded) {
                logged.insert(entry.pid);
            }
        }
        // A process that took its SIGKILL may take a moment more to be gone.
        for (auto pid : logged) {
            EXPECT_TRUE(zorv::testing::waitUntil([pid] { return zorv::testing::hasEnded(pid); })) << pid;
        }
        std::set<std::int32_t> ended;
        for (auto pid : sleepers.pids()) {
            if (zorv::testing::hasEnded(pid)) {
                ended.insert(pid);
            }
        }
        EXPECT_FALSE(ended.empty()) << signal;
        EXPECT_EQ(logged, ended) << signal;
        const std::string line = "Killed " + sleepers.name() + " process tree (1 process).\n";
        std::size_t printed = 0;
        for (auto at = out.find(line); at != std::string::npos; at = out.find(line, at + 1)) {
            ++printed;
        }
        EXPECT_EQ(printed, ended.size()) << signal << ": " << out;
    }
}

// With almost no descriptors to spare the first pass reaches few processes; the second reaches the
// rest, and what the tool says and logs is what the second pass did.
TEST(ZorvKillTreeActs, ShortOfDescriptorsTheReplyAndTheLogSayWhatWasKilled) {
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
    // The sanitizers check memory through a pipe of their own, which a tool without descriptors to spare
    // cannot open: they then report sound objects as broken.
    GTEST_SKIP() << "the sanitizers need descriptors this test takes away";
#endif
#endif
    clearState();
    NamedSleepers sleepers(300);
    const auto run = ZorvProcessRunner::run(
        "/bin/sh", {"-c", "ulimit -n 12 && exec \"$0\" kill \"$1\" --json", ZORVKILL_BINARY, sleepers.name()},
        std::nullopt, std::nullopt, true);
    ASSERT_EQ(run.exitCode, 0) << run.stdout << run.stderr;
    const auto reply = *json::parse(run.stdout);
    EXPECT_EQ(reply["killedCount"], 300);
    for (const auto& message : reply["messages"]) {
        EXPECT_EQ(message, "Killed " + sleepers.name() + " process tree (1 process).");
    }
    for (auto pid : sleepers.pids()) {
        EXPECT_TRUE(zorv::testing::waitUntil([pid] { return zorv::testing::hasEnded(pid); })) << pid;
    }
    const auto log = killLog();
    ASSERT_EQ(log.size(), 300u);
    for (const auto& entry : log) {
        EXPECT_TRUE(entry.succeeded) << entry.detail;
        EXPECT_EQ(entry.affectedCount, 1);
    }
}

// A name reaches what pkill reaches: everything that bears it but the tool and the processes it was
// started from. Every process here shares one process group and session, as the programs a window
// manager starts without a new session share its own.
TEST(ZorvKillTreeActs, ANameReachesEverythingButTheToolsOwnAncestors) {
    clearState();
    zorv::testing::TemporaryFolder folder;
    const std::string name = "zvksh" + std::to_string(::getpid() % 100000);
    const auto shell = folder / name;
    std::filesystem::copy_file("/bin/sh", shell);
    // The "terminal" starts a program in its own group, then the shell the tool is typed in; the shell
    // has a background job of the name, and another script elsewhere runs a job of the name too.
    zorv::testing::writeFile(folder / "terminal.sh", R"sh(sh2=$1 tool=$2 dir=$3
echo "terminal $$"
"$sh2" -c 'sleep 300; :' &
"$sh2" "$dir/shell.sh" "$sh2" "$tool"
)sh");
    zorv::testing::writeFile(folder / "shell.sh", R"sh(sh2=$1 tool=$2
echo "shell $$"
"$sh2" -c 'sleep 300; :' &
sleep 0.3
"$tool" kill "${sh2##*/}"
echo "status $?"
)sh");
    const std::string script = std::string(R"sh(
tool=$1 sh2=$2 dir=$3
"$sh2" -c '"$0" -c "sleep 300; :" & wait' "$sh2" &
"$sh2" "$dir/terminal.sh" "$sh2" "$tool" "$dir"
)sh") + listSurvivors;
    const auto run = inPrivateProcessNamespace(script, {ZORVKILL_BINARY, shell.string(), folder.path().string()});
    if (!run) {
        GTEST_SKIP() << "needs a process namespace of the test's own (root)";
    }
    const auto pidAfter = [&](const std::string& word) {
        const auto at = run->stdout.find(word + " ");
        return at == std::string::npos
                   ? std::string("?")
                   : run->stdout.substr(at + word.size() + 1, run->stdout.find('\n', at) - at - word.size() - 1);
    };
    for (const std::string& ancestor : std::vector<std::string>{pidAfter("terminal"), pidAfter("shell")}) {
        EXPECT_NE(run->stdout.find("Left " + name + " (PID " + ancestor +
                                   ") running: it is one of the processes this command was started from."),
                  std::string::npos)
            << run->stdout << run->stderr;
    }
    // The program in the terminal's group, the shell's job, and the other script with its job.
    std::size_t killed = 0;
    for (auto at = run->stdout.find("Killed "); at != std::string::npos; at = run->stdout.find("Killed ", at + 1)) {
        ++killed;
    }
    EXPECT_EQ(killed, 4u) << run->stdout;
    EXPECT_NE(run->stdout.find(" with the process tree of " + name + " (PID "), std::string::npos) << run->stdout;
    EXPECT_NE(run->stdout.find("status 0"), std::string::npos) << run->stdout;
    EXPECT_EQ(survivors(run->stdout), std::vector<std::string>{}) << run->stdout;
    EXPECT_EQ(killLog().size(), 4u);
}

// The tool killed (SIGKILL to its whole process group, as `timeout` does) or stopped (Ctrl+Z) while it
// waits for a tree to come to a stop (a parent that waits for its vfork child never stops, so the wait
// lasts its whole second): nothing of the tree is left stopped. Killed, the tool leaves the tree running as it was;
// stopped, it finishes the kill first and only then stops itself. The script waits for states, never for a fixed time,
// so a slow tool (a sanitized build on a busy machine) meets the same moments.
TEST(ZorvKillTreeActs, TheToolKilledOrStoppedMidActLeavesNothingStopped) {
    clearState();
    zorv::testing::TemporaryFolder folder;
    const std::string script = R"sh(
tool=$1 helper=$2 dir=$3
# The state letter of process $1 in $st, empty when it is gone; built-ins only.
state() {
    st= line=
    { read -r line < "/proc/$1/stat"; } 2>/dev/null || return 0
    rest=${line##*") "}
    st=${rest%% *}
}
stopped() {
    for d in /proc/[0-9]*; do
        { read -r line < "$d/stat"; } 2>/dev/null || continue
        rest=${line##*") "}
        [ "${rest%% *}" = T ] && { read -r n < "$d/comm"; echo "$n"; }
    done | sort | tr '\n' ' '
}
# Whether the tree under $1 is whole: two helpers, each with its vfork child.
whole() {
    kids=$(cat /proc/$1/task/*/children 2>/dev/null)
    [ "$(echo $kids | wc -w)" -eq 2 ] || return 1
    for c in $kids; do [ -n "$(cat /proc/$c/task/*/children 2>/dev/null)" ] || return 1; done
}
tree() {
    /bin/sh -c '"$0" vfork-wait & "$0" vfork-wait & wait' "$helper" &
    root=$!
    tries=0
    until whole $root || [ $tries -ge 6000 ]; do sleep 0.01; tries=$((tries + 1)); done
}
# Waits, without sleeping, until the tool (pid $2) has stopped the top of the tree under $1: from then
# on it waits a second for the tree to come to a stop. Fails when the tree or the tool ended first (a
# shell kept off the processor for that whole second missed it); the caller then starts again.
await_first_stop() {
    while :; do
        state $1
        [ "$st" = T ] && return 0
        { [ -z "$st" ] || [ "$st" = Z ]; } && return 1
        state $2
        { [ -z "$st" ] || [ "$st" = Z ]; } && return 1
    done
}
# Starts a tree and `$2… "$tool" kill` on its top in the background, its output in "$dir/$1", and
# starts again (five times at most) while the first stop is missed; sets $root and $acting. Fails when
# every start missed it.
start_act() {
    out=$1; shift
    left=5
    while :; do
        tree
        "$@" "$tool" kill $root > "$dir/$out" &
        acting=$!
        await_first_stop $root $acting && return 0
        wait $acting; kill -KILL $root 2>/dev/null; wait $root
        left=$((left - 1))
        [ $left -le 0 ] && return 1
    done
}

# Killed with its process group, as `timeout -s KILL` ends it, from within the group timeout leads.
start_act first /usr/bin/timeout -s KILL 600 || echo "the first stop was missed"
first=$root timeout_pid=$acting
kill -KILL -$timeout_pid
wait $timeout_pid
echo "killed $?"
tries=0
until [ -z "$(stopped)" ] || [ $tries -ge 6000 ]; do sleep 0.01; tries=$((tries + 1)); done
echo "after kill: [$(stopped)]"
echo "tree left: $(cat /proc/$first/task/*/children | wc -w)"

start_act out || echo "the second stop was missed"
second=$root tool_pid=$acting
kill -TSTP $tool_pid
# Held until the kill is done and told, then the tool stops itself; unless the kernel discards the stop
# because the tool's process group is orphaned (no parent in another group of its session, as a suite
# runner may leave it), and the tool just ends.
tries=0
until { state $tool_pid; [ "$st" = T ] || [ "$st" = Z ] || [ -z "$st" ]; } || [ $tries -ge 6000 ]; do
    sleep 0.01; tries=$((tries + 1))
done
echo "after stop: [$(stopped)]"
state $second
[ -n "$st" ] && [ "$st" != Z ] && echo "second still runs"
kill -CONT $tool_pid
wait $tool_pid
echo "stopped tool $?"
cat "$dir/out"
)sh";
    const auto run = inPrivateProcessNamespace(script, {ZORVKILL_BINARY, ZORV_STATE_HELPER, folder.path().string()});
    if (!run) {
        GTEST_SKIP() << "needs a process namespace of the test's own (root)";
    }
    EXPECT_NE(run->stdout.find("killed 137"), std::string::npos) << run->stdout << run->stderr;
    EXPECT_NE(run->stdout.find("after kill: []"), std::string::npos) << run->stdout;
    EXPECT_NE(run->stdout.find("tree left: 2"), std::string::npos) << run->stdout;
    // The tool stopped itself once the kill was done, or (its stop discarded) ended; nothing else is stopped.
    EXPECT_TRUE(run->stdout.find("after stop: [zorvkill ]") != std::string::npos ||
                run->stdout.find("after stop: []") != std::string::npos)
        << run->stdout;
    EXPECT_EQ(run->stdout.find("second still runs"), std::string::npos) << run->stdout;
    EXPECT_NE(run->stdout.find("Killed 5 processes of the sh process tree."), std::string::npos) << run->stdout;
}

// A process of the tree that was paused before the act (by hand, Ctrl+Z or the app) is no stop of the
// tool's: killed mid-act, the tool leaves to its watcher only what it stopped itself, and the paused one
// stays paused while the rest runs again.
TEST(ZorvKillTreeActs, TheToolKilledMidActLeavesAProcessPausedBeforeItPaused) {
    clearState();
    const std::string script = R"sh(
tool=$1 helper=$2
state() {
    st= line=
    { read -r line < "/proc/$1/stat"; } 2>/dev/null || return 0
    rest=${line##*") "}
    st=${rest%% *}
}
# A parent that waits for its vfork child never stops, so the tool waits its whole second for the tree.
/bin/sh -c '"$0" vfork-wait & /bin/sleep 300 & wait' "$helper" &
root=$!
tries=0
until [ "$(cat /proc/$root/task/*/children | wc -w)" -eq 2 ] || [ $tries -ge 1000 ]; do
    sleep 0.01; tries=$((tries + 1))
done
for c in $(cat /proc/$root/task/*/children); do
    [ "$(cat /proc/$c/comm)" = sleep ] && paused=$c
done
kill -STOP $paused
"$tool" kill $root &
acting=$!
while :; do
    state $root
    [ "$st" = T ] && break
    state $acting
    { [ -z "$st" ] || [ "$st" = Z ]; } && { echo "the tool ended before its first stop"; break; }
done
kill -KILL $acting
wait $acting
sleep 1
state $paused; echo "paused: $st"
state $root; echo "root: $st"
)sh";
    const auto run = inPrivateProcessNamespace(script, {ZORVKILL_BINARY, ZORV_STATE_HELPER});
    if (!run) {
        GTEST_SKIP() << "needs a process namespace of the test's own (root)";
    }
    EXPECT_EQ(run->stdout.find("the tool ended"), std::string::npos) << run->stdout << run->stderr;
    EXPECT_NE(run->stdout.find("paused: T\n"), std::string::npos) << run->stdout;
    EXPECT_NE(run->stdout.find("root: S\n"), std::string::npos) << run->stdout;
}

// A process whose SIGSTOP a debugger outside the tree swallows never stops while it keeps starting
// children: its children are read again as it is killed, so it goes with all it started, and it is
// named as not seen to stop.
TEST(ZorvKillTreeActs, AProcessADebuggerKeepsRunningIsKilledWithItsChildrenAndNamed) {
    clearState();
    zorv::testing::TemporaryFolder folder;
    const std::string script = std::string(R"sh(
tool=$1 helper=$2
/bin/sh -c 'while :; do /bin/sleep 300 & /bin/sleep 0.02; done' &
root=$!
"$helper" swallow-stops $root > "$3/traced" &
tries=0
until grep -q traced "$3/traced" 2>/dev/null || [ $tries -ge 500 ]; do sleep 0.01; tries=$((tries + 1)); done
sleep 0.2
"$tool" kill $root
echo "status $?"
)sh") + listSurvivors;
    const auto run = inPrivateProcessNamespace(script, {ZORVKILL_BINARY, ZORV_STATE_HELPER, folder.path().string()});
    if (!run) {
        GTEST_SKIP() << "needs a process namespace of the test's own (root)";
    }
    EXPECT_NE(run->stdout.find("Not seen to stop before the kill, so what it started last may still run: sh (PID "),
              std::string::npos)
        << run->stdout << run->stderr;
    EXPECT_NE(run->stdout.find("status 0"), std::string::npos) << run->stdout;
    EXPECT_EQ(survivors(run->stdout), std::vector<std::string>{}) << run->stdout;
}

// Starved of descriptors, a listing, an act by name or a look for what holds a folder says it could
// not read the process table and fails; it never answers as if nothing ran or held it.
TEST(ZorvKillTreeActs, ShortOfDescriptorsAListingSaysItCouldNotLook) {
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the sanitizers need descriptors this test takes away";
#endif
#endif
    clearState();
    NamedSleepers sleepers(3);
    zorv::testing::TemporaryFolder folder;
    for (const auto& arguments : std::vector<std::vector<std::string>>{{"frozen"},
                                                                       {"kill", sleepers.name()},
                                                                       {"kill-frozen"},
                                                                       {"top"},
                                                                       {"frozen", "--json"},
                                                                       {"locks", folder.path().string()},
                                                                       {"unlock", folder.path().string()}}) {
        std::vector<std::string> all{"-c", "ulimit -n 5 && exec \"$0\" \"$@\"", ZORVKILL_BINARY};
        all.insert(all.end(), arguments.begin(), arguments.end());
        const auto run = ZorvProcessRunner::run("/bin/sh", all, std::nullopt, std::nullopt, true);
        EXPECT_NE(run.exitCode, 0) << arguments.front() << run.stdout << run.stderr;
        EXPECT_NE((run.stdout + run.stderr).find("could not read the process table: too many open files"),
                  std::string::npos)
            << arguments.front() << ": " << run.stdout << run.stderr;
    }
    for (auto pid : sleepers.pids()) {
        EXPECT_FALSE(zorv::testing::hasEnded(pid)) << pid;
    }
    EXPECT_TRUE(killLog().empty());
}
