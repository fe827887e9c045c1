#pragma once

#include <string>

namespace zorv {

// The outcome of one change to a startup item.
struct StartupToggleResult {
    bool succeeded = false;
    // Only the system's own login-item settings can change the item; the caller should open them.
    bool openSystemSettingsHint = false;
    // Ready to show, in the interface language of the moment it was made (or a failing tool's own text).
    std::string message;

    bool operator==(const StartupToggleResult&) const = default;
};

} // namespace zorv
