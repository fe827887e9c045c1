// A library for the loader to add to a program, for the tests that tell a system program running other
// code from the system's own. It does nothing, except, when ZORV_HOOK_HIDES is 1, wipe its own name from
// the environment the kernel shows for the process, as a payload covering its tracks would.
#include <cstdlib>
#include <cstring>

namespace {

__attribute__((constructor)) void hideFromTheEnvironment() {
    const char* hides = std::getenv("ZORV_HOOK_HIDES");
    if (hides == nullptr || std::strcmp(hides, "1") != 0) {
        return;
    }
    // Before anything sets a variable, the values lie in the block the kernel reads: renamed in place.
    if (char* value = std::getenv("LD_PRELOAD")) {
        std::memcpy(value - std::strlen("LD_PRELOAD="), "ZZ", 2);
    }
}

} // namespace
