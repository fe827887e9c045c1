#pragma once

#include <string>

namespace zorv::app {

// One entry of a row's context menu on the ports, locks and startup screens: what it does, its text
// and symbol, whether it is drawn as destructive and whether a separator comes before it.
template <class Command> struct ScreenMenuEntry {
    Command command{};
    std::string title;
    std::string symbol;
    bool isDestructive = false;
    bool separatorBefore = false;
    bool operator==(const ScreenMenuEntry&) const = default;
};

} // namespace zorv::app
