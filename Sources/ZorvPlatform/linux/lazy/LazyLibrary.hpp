#pragma once

#include <mutex>

namespace zorv::platform::lazy {

// A shared object the tool opens at the first call into it instead of at start-up. The tool runs for
// one short command at a time, and most commands never reach the code that needs these libraries;
// loading them before `main` cost more than `help` itself. The app opens libcrypto and libcurl this way
// too, so it does not hold them and their own libraries in memory from its start. The calls are plain C
// functions of the same names, defined beside this class, each resolving its real counterpart once.
class LazyLibrary {
public:
    // `soname` is the name the library's package installs it under (the one the linker would record).
    constexpr explicit LazyLibrary(const char* soname) : soname_(soname) {}
    LazyLibrary(const LazyLibrary&) = delete;
    LazyLibrary& operator=(const LazyLibrary&) = delete;

    // The real function behind `self` (one of the calls defined here, passed for its type), or null
    // when the library cannot be opened or lacks it; each call then answers as the library does on
    // failure.
    template <typename Function> Function resolve(Function /*self*/, const char* name) {
        return reinterpret_cast<Function>(symbol(name));
    }

private:
    void* symbol(const char* name);

    const char* soname_;
    std::once_flag opened_; // guards handle_, written once
    void* handle_ = nullptr;
};

} // namespace zorv::platform::lazy

// Defines the stand-in `name` for a function of `library`: it calls the real one, resolved the first
// time, or answers `onFailure` without the library. `Parameters` may end in `noexcept`, as the
// library's own declaration says. The name is parenthesised where it is defined and taken, as some
// headers also make such names function-like macros.
#define ZORV_LAZY_CALL(library, Result, name, onFailure, Parameters, Arguments)                                        \
    Result(name) Parameters {                                                                                          \
        static const auto real = (library).resolve(&(name), #name);                                                    \
        return real != nullptr ? real Arguments : onFailure;                                                           \
    }
