// The few libm calls the tool's image makes (the C++ library's rounding-mode guard around its
// floating-point text conversions, and the rounding of a figure or two for display), through libm.so.6
// opened at the first of them. Loaded at start-up, libm cost every command eleven page faults and a
// third of a megabyte of resident memory, although none of the common commands calls it. The
// declarations are the tool's own, not <cmath>'s: these definitions stand in for the library's, which
// the image no longer records.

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
ZORV_LAZY_CALL(libm, double, pow, static_cast<double>(notANumber), (double base, double exponent) noexcept,
               (base, exponent))
ZORV_LAZY_CALL(libm, double, log, static_cast<double>(notANumber), (double value) noexcept, (value))
ZORV_LAZY_CALL(libm, double, fmod, static_cast<double>(notANumber), (double value, double divisor) noexcept,
               (value, divisor))
ZORV_LAZY_CALL(libm, double, modf, static_cast<double>(notANumber), (double value, double* whole) noexcept,
               (value, whole))
ZORV_LAZY_CALL(libm, double, round, static_cast<double>(notANumber), (double value) noexcept, (value))
ZORV_LAZY_CALL(libm, float, expf, static_cast<float>(notANumber), (float value) noexcept, (value))
ZORV_LAZY_CALL(libm, float, tanhf, static_cast<float>(notANumber), (float value) noexcept, (value))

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
