#include "ScriptLines.hpp"
#include "ToolRun.hpp"
#include "ZorvPlatform/Paths.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

using namespace zorv;
using zorv::testing::inPrivateProcessNamespace;

// Root's tool in a process namespace of its own, against processes of a service account (uid 33) that
// pass for the system's programs: a payload bound over /usr/bin/dbus-daemon in a user and mount
// namespace of its own (its kernel link names that path), and a program named sshd whose first thread
// has ended (its own link is gone, its other thread runs on). Both are ended by id; root's real
// dbus-daemon, started beside them, stays protected.
TEST(ZorvKillCriticalProcesses, AProgramPassingForTheSystemsByPathOrByNameIsEndedByID) {
    for (const char* needed : {"/usr/bin/dbus-daemon", "/usr/bin/setpriv"}) {
        if (!std::filesystem::exists(needed)) {
            GTEST_SKIP() << needed << " is not installed";
        }
    }
    std::filesystem::remove_all(platform::paths::applicationSupport() / "ZorvKill");
    const std::string script = zorv::testing::processWaitLines +
                               R"sh(service() { exec /usr/bin/setpriv --reuid=33 --regid=33 --clear-groups "$@"; }
# Copies the service account may run, outside the test's folders, which it may not enter.
d=$(mktemp -d /tmp/zorv-critical.XXXXXX) && chmod 755 "$d" && cp /bin/sleep "$d/payload" && cp "$2" "$d/sshd" &&
  chmod 755 "$d/payload" "$d/sshd" || { echo no-copies; exit 0; }
if ! (service /usr/bin/unshare -Urm /bin/true) 2>/dev/null; then echo no-user-namespace; rm -rf "$d"; exit 0; fi
service /usr/bin/unshare -Urm /bin/sh -c 'mount --bind "$0" /usr/bin/dbus-daemon && exec /usr/bin/dbus-daemon 300' \
  "$d/payload" & payload=$!
service "$d/sshd" leader-exit & threads=$!
/usr/bin/env -i PATH=/usr/bin:/bin /usr/bin/dbus-daemon --session --nofork --nopidfile & roots=$!
waitfor $payload dbus-daemon && waitfor $threads sshd && waitfor $roots dbus-daemon || { echo never-started; exit 0; }
i=0; while [ "$(sed -n 's/^State:[[:space:]]*\(.\).*/\1/p' /proc/$threads/status)" != Z ]; do
  i=$((i+1)); [ $i -gt 400 ] && break; sleep 0.05; done
codes=""
for pid in $payload $threads $roots; do "$1" kill $pid; codes="$codes $?"; done
sleep 0.3
states=""
for pid in $payload $threads $roots; do if runs $pid; then states="$states alive"; else states="$states gone"; fi; done
echo "codes:$codes"; echo "states:$states"
rm -rf "$d"
)sh";
    const auto run = inPrivateProcessNamespace(script, {ZORVKILL_BINARY, ZORV_STATE_HELPER});
    if (!run || run->stdout.find("no-user-namespace") != std::string::npos) {
        GTEST_SKIP() << "no process namespace with its own /proc, or no user namespace for a service account, here";
    }
    ASSERT_EQ(run->stdout.find("never-started"), std::string::npos) << run->stdout << run->stderr;
    ASSERT_EQ(run->stdout.find("no-copies"), std::string::npos) << run->stdout << run->stderr;
    EXPECT_NE(run->stdout.find("codes: 0 0 1\nstates: gone gone alive\n"), std::string::npos)
        << run->stdout << run->stderr;
    EXPECT_NE(run->stdout.find("dbus-daemon is a critical system process and is protected."), std::string::npos)
        << run->stdout;
    EXPECT_EQ(run->stdout.find("sshd is a critical"), std::string::npos) << run->stdout;
}

// The real dbus-daemon of a service account (uid 33), started three times: as it is, with a library of
// the account's own preloaded, and with that library preloaded and its name then wiped from the
// environment (only the memory map tells). Root's tool protects the first and ends the other two.
TEST(ZorvKillCriticalProcesses, TheSystemsProgramRunningAnotherLibraryIsNotCritical) {
    for (const char* needed : {"/usr/bin/dbus-daemon", "/usr/bin/setpriv"}) {
        if (!std::filesystem::exists(needed)) {
            GTEST_SKIP() << needed << " is not installed";
        }
    }
    std::filesystem::remove_all(platform::paths::applicationSupport() / "ZorvKill");
    const std::string script = zorv::testing::processWaitLines +
                               R"sh(service() { exec /usr/bin/setpriv --reuid=33 --regid=33 --clear-groups \
  /usr/bin/env -i PATH=/usr/bin:/bin "$@" /usr/bin/dbus-daemon --session --nofork --nopidfile; }
d=$(mktemp -d /tmp/zorv-critical.XXXXXX) && chmod 755 "$d" && cp "$2" "$d/libhook.so" && chmod 755 "$d/libhook.so" ||
  { echo no-copies; exit 0; }
service & plain=$!
service LD_PRELOAD="$d/libhook.so" & preloaded=$!
service LD_PRELOAD="$d/libhook.so" ZORV_HOOK_HIDES=1 & hidden=$!
for pid in $plain $preloaded $hidden; do waitfor $pid dbus-daemon || { echo never-started; exit 0; }; done
# The name is there from the start of the program until the library's constructor has run.
i=0; while grep -q LD_PRELOAD /proc/$hidden/environ && [ $i -lt 200 ]; do sleep 0.02; i=$((i+1)); done
grep -q LD_PRELOAD /proc/$hidden/environ && echo still-named
codes=""
for pid in $plain $preloaded $hidden; do "$1" kill $pid; codes="$codes $?"; done
sleep 0.3
states=""
for pid in $plain $preloaded $hidden; do if runs $pid; then states="$states alive"; else states="$states gone"; fi; done
echo "codes:$codes"; echo "states:$states"
rm -rf "$d"
)sh";
    const auto run = inPrivateProcessNamespace(script, {ZORVKILL_BINARY, ZORV_LOADER_HOOK});
    if (!run) {
        GTEST_SKIP() << "no process namespace with its own /proc here";
    }
    ASSERT_EQ(run->stdout.find("never-started"), std::string::npos) << run->stdout << run->stderr;
    ASSERT_EQ(run->stdout.find("no-copies"), std::string::npos) << run->stdout << run->stderr;
    ASSERT_EQ(run->stdout.find("still-named"), std::string::npos) << "the library left its name in the environment";
    EXPECT_NE(run->stdout.find("codes: 1 0 0\nstates: alive gone gone\n"), std::string::npos)
        << run->stdout << run->stderr;
    EXPECT_NE(run->stdout.find("dbus-daemon is a critical system process and is protected."), std::string::npos)
        << run->stdout;
}
