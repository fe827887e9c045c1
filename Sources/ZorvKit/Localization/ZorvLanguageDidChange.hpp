#pragma once

#include "ZorvKit/Localization/ZorvLanguage.hpp"

#include <cstdint>
#include <functional>
#include <string_view>

namespace zorv {

// Announced within this process whenever the interface language is set, with the language now in
// force; also when it did not change. Never sent to other processes.
inline constexpr std::string_view zorvLanguageDidChange = "com.vantorel.languageDidChange";

// One registered observer of `zorvLanguageDidChange`; it stops observing when cancelled or destroyed.
class ZorvLanguageObservation {
public:
    ZorvLanguageObservation() = default;
    ~ZorvLanguageObservation();
    ZorvLanguageObservation(ZorvLanguageObservation&& other) noexcept;
    ZorvLanguageObservation& operator=(ZorvLanguageObservation&& other) noexcept;
    ZorvLanguageObservation(const ZorvLanguageObservation&) = delete;
    ZorvLanguageObservation& operator=(const ZorvLanguageObservation&) = delete;

    // After this returns the callback is not called again (a call already running on another
    // thread may still finish).
    void cancel();

private:
    friend ZorvLanguageObservation observeLanguageChange(std::function<void(ZorvLanguage)> callback);
    explicit ZorvLanguageObservation(std::uint64_t token) : token_(token) {}

    std::uint64_t token_ = 0;
};

// Calls `callback` on the poster's thread for every later announcement, until the observation ends.
[[nodiscard]] ZorvLanguageObservation observeLanguageChange(std::function<void(ZorvLanguage)> callback);

// Calls every current observer, in the order they registered, on the caller's thread. Observers may
// register or cancel observations from inside their callback.
void postLanguageDidChange(ZorvLanguage language);

} // namespace zorv
