#pragma once

namespace zorv {

// Whether the app starts with the user's session: its own autostart entry in
// $XDG_CONFIG_HOME/autostart.
class ZorvLaunchAtLogin {
public:
    // The entry exists and is neither hidden nor switched off.
    static bool isEnabled();

    // Writes the entry (true) or removes it (false). A change that could not be made answers false and
    // leaves things as they were; nothing is thrown or logged.
    static bool setEnabled(bool enabled);
};

} // namespace zorv
