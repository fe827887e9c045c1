#pragma once

#include "ZorvKillCore/Models/ScreenWindowTarget.hpp"

#include <QPoint>
#include <cstdint>
#include <functional>
#include <optional>

namespace zorv::app {

// The window under the pointer, with when its owner started, read as it was found: the kill that may
// follow acts only on that process, never on a later one that got its id.
struct CrosshairTarget {
    ScreenWindowTarget window;
    std::uint64_t ownerStartTime = 0; // 0 when the owner could not be read

    bool operator==(const CrosshairTarget&) const = default;
};

// Finds the front-most ordinary window under a point of Qt's desktop (y downwards), this app's own
// windows left out. Tests give their own.
using CrosshairWindowFinder = std::function<std::optional<CrosshairTarget>(QPoint globalPoint)>;

// The window system's answer, through the core's window finder: a fresh window list at every call.
CrosshairWindowFinder systemCrosshairWindowFinder();

} // namespace zorv::app
