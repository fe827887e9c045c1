// The few libm calls the tool's image makes (ICU's number and break-iteration helpers, the C++
// library's rounding-mode guard around its floating-point text conversions, and the rounding of a
// figure or two for display), through libm.so.6 opened at the first of them. Loaded at
// start-up, libm cost every command eleven page faults and a third of a megabyte of resident memory,
// although none of the common commands calls it. The declarations are the tool's own, not <cmath>'s:
// these definitions stand in for the library's, which the image no longer records.

#include "LazyLibrary.hpp"

#include <cfenv>
#include <limits>

namespace {
zorv::platform::lazy::LazyLibrary libm{"libm.so.6"};
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
} // namespace

extern "C" {

double pow(double base, double exponent) noexcept;
double log(double value) noexcept;
double fmod(double value, double divisor) noexcept;
double modf(double value, double* whole) noexcept;
double round(double value) noexcept;
float expf(float value) noexcept;
float tanhf(float value) noexcept;
int fegetround(void) noexcept;
int fesetround(int mode) noexcept;

// Without the library (it comes with the C library itself, so only a broken system lacks it) every call
// answers "not a number".
#define ZORV_LIBM_CALL(Result, name, Parameters, Arguments)                                                            \
    Result name Parameters noexcept {                                                                                  \
        static const auto real = libm.resolve(&name, #name);                                                           \
        return real != nullptr ? real Arguments : static_cast<Result>(notANumber);                                     \
    }

ZORV_LIBM_CALL(double, pow, (double base, double exponent), (base, exponent))
ZORV_LIBM_CALL(double, log, (double value), (value))
ZORV_LIBM_CALL(double, fmod, (double value, double divisor), (value, divisor))
ZORV_LIBM_CALL(double, modf, (double value, double* whole), (value, whole))
ZORV_LIBM_CALL(double, round, (double value), (value))
ZORV_LIBM_CALL(float, expf, (float value), (value))
ZORV_LIBM_CALL(float, tanhf, (float value), (value))

// Without the library the rounding mode is the one every thread starts with, to nearest, and no
// other can be set.
int fegetround(void) noexcept {
    static const auto real = libm.resolve(&fegetround, "fegetround");
    return real != nullptr ? real() : FE_TONEAREST;
}

int fesetround(int mode) noexcept {
    static const auto real = libm.resolve(&fesetround, "fesetround");
    return real != nullptr ? real(mode) : (mode == FE_TONEAREST ? 0 : 1);
}

} // extern "C"
