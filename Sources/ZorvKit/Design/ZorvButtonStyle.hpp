#pragma once

#include "ZorvKit/DesignData/ZorvColor.hpp"

#include <optional>
#include <variant>

namespace zorv {

// How a styled button looks in one pressed state: everything `ZorvButton` draws, in design points.
// The label is always one line.
struct ZorvButtonAppearance {
    enum class Weight { medium, semibold };

    double fontSize = 0;
    Weight fontWeight = Weight::medium;
    ZorvColor textColour;
    double horizontalPadding = 0;
    double verticalPadding = 0;
    double cornerRadius = 0;
    ZorvColor fill;
    // Stroked 1 point wide inside the edge; none draws no border.
    std::optional<ZorvColor> border;
    // Of the whole button, fill and label together.
    double opacity = 1;
    // About the button's centre.
    double scale = 1;
    // How long a change of pressed state takes to reach this look (ease-out); 0 changes at once.
    int transitionMilliseconds = 0;

    bool operator==(const ZorvButtonAppearance&) const = default;
};

// Ordinary and toggle buttons: a translucent glass fill, stronger when the button shows a selected or
// switched-on state. Pressed, the whole button dims; disabled, it fades (`makeDisabledBody`); there is no hover look.
struct ZorvGlassButtonStyle {
    bool isActive = false;
    // The label in the caption style (10 points, semibold) instead of the body's 12.5 points, for
    // buttons that share a narrow card with caption text.
    bool captionLabel = false;

    ZorvButtonAppearance makeBody(bool isPressed) const;
    bool operator==(const ZorvGlassButtonStyle&) const = default;
};

// The primary action: dark text on a light button. Pressed, the fill dims and the button shrinks a
// little, eased over 0.12 s; disabled, it fades like every kit button; there is no hover look.
struct ZorvPrimaryButtonStyle {
    ZorvButtonAppearance makeBody(bool isPressed) const;
    bool operator==(const ZorvPrimaryButtonStyle&) const = default;
};

using ZorvButtonStyle = std::variant<ZorvGlassButtonStyle, ZorvPrimaryButtonStyle>;

ZorvButtonAppearance makeBody(const ZorvButtonStyle& style, bool isPressed);

// A disabled button of either style: its resting look faded to this share of its opacity, so it
// reads as unavailable on every fill.
inline constexpr double zorvDisabledButtonOpacity = 0.4;
ZorvButtonAppearance makeDisabledBody(const ZorvButtonStyle& style);

} // namespace zorv
