#include "LazyLibrary.hpp"

#include <cerrno>
#include <cstdio>
#include <dlfcn.h>

namespace zorv::platform::lazy {

void* LazyLibrary::symbol(const char* name) {
    std::call_once(opened_, [this] {
        // RTLD_LOCAL: the library's own calls bind inside it, never to the same-named calls here.
        handle_ = ::dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
        if (handle_ == nullptr) {
            const char* reason = ::dlerror();
            std::fprintf(stderr, "%s: could not load %s: %s\n", program_invocation_short_name, soname_,
                         reason != nullptr ? reason : "");
        }
    });
    return handle_ != nullptr ? ::dlsym(handle_, name) : nullptr;
}

} // namespace zorv::platform::lazy
