#include "ZorvPlatform/CriticalProcesses.hpp"

#include <gtest/gtest.h>

using namespace zorv::platform;

// The executable and the owner decide, never a name the process set: a system program renamed, a
// program of a user's own under a listed name, or a listed program run by an ordinary user are not
// critical; the system's own program run by root, a system account or (its session's services) the
// viewing user is.
TEST(CriticalProcesses, TheSystemsOwnProgramRunByTheSystemIsCriticalAndNoNameMakesOne) {
    constexpr std::uint32_t root = 0;
    constexpr std::uint32_t messagebus = 101;
    constexpr std::uint32_t user = 1000;
    constexpr std::uint32_t otherUser = 1001;
    constexpr std::uint32_t nobody = 65534;
    struct Case {
        const char* taskName;
        const char* executable;
        std::optional<std::uint32_t> owner;
        std::uint32_t viewer;
        bool critical;
    };
    const Case cases[] = {
        {"sshd", "/usr/sbin/sshd", root, root, true},
        {"Xorg", "/usr/lib/xorg/Xorg", root, user, true},
        {"sd-pam", "/lib/systemd/systemd", root, root, true},        // renamed in the table, known by its file
        {"dbus-daemon", "/bin/dbus-daemon", messagebus, root, true}, // a merged /bin, a system account
        {"login", "/sbin/login", root, root, true},
        {"pipewire", "/lib64/pipewire", user, user, true},         // the viewer's own session service
        {"pipewire-pulse", "/usr/bin/pipewire", user, user, true}, // a link to it, known by the file
        {"systemd-udevd", "/usr/bin/udevadm", root, root, true},   // the listed program's own link
        {"kthreadd", "", root, user, true},                        // a kernel thread has no executable
        {"sshd", "", root, user, true},         // another user's, closed to us: the system's is taken on its word
        {"sshd", "", std::nullopt, user, true}, // nor is an owner not known
        {"sshd", "", nobody, user, false},      // nobody's word is not taken
        {"pipewire", "", otherUser, user, false},
        {"sshd", "/usr/bin/python3.11", nobody, root, false}, // renamed: the impostor
        {"sshd", "/usr/bin/python3.11", root, root, false},   // a system program renamed is still not sshd
        {"udevadm", "/usr/bin/udevadm", root, root, false},   // udevadm run as itself
        {"sshd", "/usr/sbin/sshd", nobody, root, false},      // the real program, but nobody's
        {"pipewire", "/usr/bin/pipewire", user, root, false}, // a user's session service, seen by root
        {"pipewire", "/usr/bin/pipewire", otherUser, user, false},
        {"systemd", "/home/user/bin/systemd", user, user, false}, // a user's own program that carries the name
        {"gnome-shell", "/tmp/gnome-shell", root, root, false},
        {"sshd", "/library/sshd", root, root, false}, // not a /lib folder
        {"sshd", "/usrlocal/sshd", root, root, false},
        {"bash", "/usr/bin/bash", root, root, false}, // a system program, but no critical name
    };
    for (const auto& item : cases) {
        const CriticalProcessFacts facts{item.taskName, item.executable, item.owner, item.viewer, true};
        EXPECT_EQ(isCriticalProcess(facts), item.critical) << item.taskName << " at " << item.executable << " owned by "
                                                           << item.owner.value_or(4242) << " seen by " << item.viewer;
        if (item.critical) {
            EXPECT_TRUE(mayBeCriticalProcess(item.taskName, item.executable)) << item.taskName;
        }
    }
    EXPECT_FALSE(mayBeCriticalProcess("sshd", "/usr/bin/python3.11"));
    EXPECT_TRUE(isSystemAccount(0));
    EXPECT_TRUE(isSystemAccount(999));
    EXPECT_FALSE(isSystemAccount(1000));
    EXPECT_FALSE(isSystemAccount(65534));
}

// A listed path names the system's program only when the process runs the very file found there: a
// program bound over the path in a mount namespace of the process's own (its kernel link names the
// path) is another file, whoever runs it and whoever looks.
TEST(CriticalProcesses, AProgramBoundOverAListedPathIsNotTheSystemsProgram) {
    struct Case {
        const char* taskName;
        const char* executable;
        std::uint32_t owner;
        std::uint32_t viewer;
    };
    const Case cases[] = {
        {"dbus-daemon", "/usr/bin/dbus-daemon", 33, 0}, // a service account's payload, seen by root
        {"miner", "/usr/bin/dbus-daemon", 33, 0},       // under any task name
        {"sshd", "/usr/sbin/sshd", 1000, 1000},         // the user's own, seen by that user
        {"systemd-udevd", "/usr/bin/udevadm", 0, 0},    // even root's
    };
    for (const auto& item : cases) {
        const CriticalProcessFacts bound{item.taskName, item.executable, item.owner, item.viewer, false};
        EXPECT_FALSE(isCriticalProcess(bound)) << item.taskName << " at " << item.executable;
        // The same names for the very file at the path: the system's program, renamed or not.
        const CriticalProcessFacts real{item.taskName, item.executable, item.owner, item.viewer, true};
        EXPECT_TRUE(isCriticalProcess(real)) << item.taskName << " at " << item.executable;
    }
}

// The system's program is the system's only while all the code it runs is: a library mapped to run from
// outside the system folders, or one its environment hands the loader, makes it anyone's.
TEST(CriticalProcesses, ASystemProgramRunningCodeFromElsewhereIsNotTheSystems) {
    using namespace std::string_literals;
    const std::string systemMaps = "55d0c0a00000-55d0c0a20000 r--p 00000000 08:01 131 /usr/bin/dbus-daemon\n"
                                   "55d0c0a20000-55d0c0a60000 r-xp 00020000 08:01 131 /usr/bin/dbus-daemon\n"
                                   "7f0e1c000000-7f0e1c021000 rw-p 00000000 00:00 0 \n"
                                   "7f0e1c200000-7f0e1c228000 r-xp 00028000 08:01 262 "
                                   "/usr/lib/x86_64-linux-gnu/libc.so.6 (deleted)\n"
                                   "7f0e1c400000-7f0e1c401000 r-xp 00000000 00:00 0 \n"
                                   "7ffd7a5e0000-7ffd7a5e2000 r-xp 00000000 00:00 0                          [vdso]\n"
                                   "7f0e1c500000-7f0e1c501000 r--p 00000000 08:02 99 /home/u/data file.bin\n";
    const std::string plainEnvironment = "PATH=/usr/bin:/bin\0LANG=C\0LD_PRELOAD=\0"s;
    struct Case {
        const char* what;
        std::string maps;
        std::optional<std::string> environment;
        bool systemsOwn;
    };
    const std::vector<Case> cases{
        {"system files, anonymous code and a data file elsewhere", systemMaps, plainEnvironment, true},
        {"the environment closed to the viewer", systemMaps, std::nullopt, true},
        {"a library run from /tmp", systemMaps + "7f0e1d000000-7f0e1d001000 r-xp 00001000 00:1f 7 /tmp/x/libhook.so\n",
         plainEnvironment, false},
        {"a library in a folder that only starts like a system one",
         systemMaps + "7f0e1d000000-7f0e1d001000 r-xp 00001000 08:01 7 /usrlocal/libhook.so\n", std::nullopt, false},
        {"code from a memory file",
         systemMaps + "7f0e1d000000-7f0e1d001000 r-xp 00000000 00:01 5 /memfd:jit (deleted)\n", std::nullopt, false},
        {"a preloaded library", systemMaps, "PATH=/usr/bin\0LD_PRELOAD=/usr/lib/libhook.so\0"s, false},
        {"a library folder for the loader", systemMaps, "LD_LIBRARY_PATH=/opt/lib\0"s, false},
        {"an auditing library, last and unterminated", systemMaps, "LANG=C\0LD_AUDIT=/usr/lib/libaudit.so"s, false},
    };
    for (const auto& item : cases) {
        const auto environment =
            item.environment ? std::optional<std::string_view>(*item.environment) : std::optional<std::string_view>();
        EXPECT_EQ(runsOnlySystemCode(item.maps, environment), item.systemsOwn) << item.what;
    }
    // What decides: the same system program by root is critical only while its code is all the system's.
    CriticalProcessFacts facts{"dbus-daemon", "/usr/bin/dbus-daemon", 33, 0, true, true};
    EXPECT_TRUE(isCriticalProcess(facts));
    facts.runsOnlySystemCode = false;
    EXPECT_FALSE(isCriticalProcess(facts));
}
