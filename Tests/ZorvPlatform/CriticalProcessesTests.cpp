#include "ZorvPlatform/CriticalProcesses.hpp"

#include <gtest/gtest.h>

using namespace zorv::platform;

TEST(CriticalProcesses, ANameProtectsOnlyTheSystemsOwnProgram) {
    struct Case {
        const char* name;
        const char* fileName;
        const char* executable;
        bool critical;
    };
    const Case cases[] = {
        {"sshd", "sshd", "/usr/sbin/sshd", true},
        {"Xorg", "Xorg", "/usr/lib/xorg/Xorg", true},
        {"sd-pam", "systemd", "/lib/systemd/systemd", true},      // renamed in the table, known by its file
        {"dbus-daemon", "dbus-daemon", "/bin/dbus-daemon", true}, // a merged /bin
        {"login", "login", "/sbin/login", true},
        {"pipewire", "pipewire", "/lib64/pipewire", true},
        {"kthreadd", "", "", true},                              // a kernel thread has no executable
        {"systemd", "systemd", "/home/user/bin/systemd", false}, // a user's own program with the name
        {"gnome-shell", "gnome-shell", "/tmp/gnome-shell", false},
        {"sshd", "sshd", "/library/sshd", false}, // not a /lib folder
        {"sshd", "sshd", "/usrlocal/sshd", false},
        {"bash", "bash", "/usr/bin/bash", false}, // a system program, but no critical name
    };
    for (const auto& item : cases) {
        EXPECT_EQ(isCriticalProcess(item.name, item.fileName, item.executable), item.critical)
            << item.name << " at " << item.executable;
    }
}
