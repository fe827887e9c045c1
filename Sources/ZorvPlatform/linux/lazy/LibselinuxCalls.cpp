// The libselinux calls the tool's own GIO makes (a file's security context), through libselinux.so.1
// opened at the first of them. Opening it runs its set-up (looking for the SELinux file system in
// /proc), which every start of the tool paid when it was linked as a dependency.

#include "LazyLibrary.hpp"

#include <cerrno>
#include <selinux/selinux.h>

namespace {
zorv::platform::lazy::LazyLibrary libselinux{"libselinux.so.1"};

// What libselinux answers for a context it cannot read.
int noContext() {
    errno = ENOTSUP;
    return -1;
}
} // namespace

extern "C" {

// Without the library SELinux is reported off, as on a system without it; GIO then asks nothing more.
int is_selinux_enabled(void) {
    static const auto real = libselinux.resolve(&is_selinux_enabled, "is_selinux_enabled");
    return real != nullptr ? real() : 0;
}

int getfilecon_raw(const char* path, char** context) {
    static const auto real = libselinux.resolve(&getfilecon_raw, "getfilecon_raw");
    return real != nullptr ? real(path, context) : noContext();
}

int lgetfilecon_raw(const char* path, char** context) {
    static const auto real = libselinux.resolve(&lgetfilecon_raw, "lgetfilecon_raw");
    return real != nullptr ? real(path, context) : noContext();
}

int fgetfilecon_raw(int fd, char** context) {
    static const auto real = libselinux.resolve(&fgetfilecon_raw, "fgetfilecon_raw");
    return real != nullptr ? real(fd, context) : noContext();
}

int setfilecon_raw(const char* path, const char* context) {
    static const auto real = libselinux.resolve(&setfilecon_raw, "setfilecon_raw");
    return real != nullptr ? real(path, context) : noContext();
}

void freecon(char* context) {
    static const auto real = libselinux.resolve(&freecon, "freecon");
    if (real != nullptr) {
        real(context);
    }
}

} // extern "C"
