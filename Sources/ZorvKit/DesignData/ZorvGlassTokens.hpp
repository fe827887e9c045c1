#pragma once

#include "ZorvKit/DesignData/ZorvColor.hpp"

namespace zorv {

// The named colours of the dark glass look that every screen draws with: surface fills, border
// strengths, text levels, status colours and two spare accents. They are constants, so every read
// gives the same value.
struct ZorvGlassTokens {
    // Fills: resting rows and cards, hovered rows and chips, the selected row and sidebar entry.
    static constexpr ZorvColor surface1 = ZorvColor::white(0.06);
    static constexpr ZorvColor surface2 = ZorvColor::white(0.10);
    static constexpr ZorvColor surface3 = ZorvColor::white(0.16);
    // Outlines of cards, chips and rows; of the floating panels.
    static constexpr ZorvColor borderSubtle = ZorvColor::white(0.14);
    static constexpr ZorvColor borderStrong = ZorvColor::white(0.28);
    // Text emphasis, strongest first.
    static constexpr ZorvColor textPrimary = ZorvColor::white(0.96);
    static constexpr ZorvColor textSecondary = ZorvColor::white(0.72);
    static constexpr ZorvColor textMuted = ZorvColor::white(0.50);
    // Status colours.
    static constexpr ZorvColor success = ZorvColor::fromHex(0x3EE6A8);
    static constexpr ZorvColor warning = ZorvColor::fromHex(0xFFB84D);
    static constexpr ZorvColor danger = ZorvColor::fromHex(0xFF647C);
    // Spare accents, equal to the accents of the violet and cyan palettes; no screen of ours uses them.
    static constexpr ZorvColor accentViolet = ZorvColor::fromHex(0xA98BFF);
    static constexpr ZorvColor accentCyan = ZorvColor::fromHex(0x38E8FF);
};

} // namespace zorv
