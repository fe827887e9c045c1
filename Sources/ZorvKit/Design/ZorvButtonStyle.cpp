/*
 * Turns a button style and its pressed state into the complete set of values a button is drawn
 * with. The free makeBody hands the call to whichever style the variant holds, and
 * makeDisabledBody builds on its released result. Looks are computed afresh on each call and no
 * state is kept.
 */
#include "ZorvKit/Design/ZorvButtonStyle.hpp"

#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"

namespace zorv {

ZorvButtonAppearance ZorvGlassButtonStyle::makeBody(bool isPressed) const {
    ZorvButtonAppearance look;
    look.fontSize = captionLabel ? 10 : 12.5;
    look.fontWeight = captionLabel ? ZorvButtonAppearance::Weight::semibold : ZorvButtonAppearance::Weight::medium;
    look.textColour = ZorvGlassTokens::textPrimary;
    look.horizontalPadding = 11;
    look.verticalPadding = 6;
    look.cornerRadius = 8;
    look.fill = isActive ? ZorvGlassTokens::surface3 : ZorvGlassTokens::surface2;
    look.border = isActive ? ZorvGlassTokens::borderStrong : ZorvGlassTokens::borderSubtle;
    look.opacity = isPressed ? 0.78 : 1;
    return look;
}

ZorvButtonAppearance ZorvPrimaryButtonStyle::makeBody(bool isPressed) const {
    // Border and opacity keep their defaults, so this style has no outline and a press shows only
    // in fill and scale.
    ZorvButtonAppearance look;
    look.fontSize = 13;
    look.fontWeight = ZorvButtonAppearance::Weight::semibold;
    look.textColour = ZorvColor{0, 0, 0, 0.9};
    look.horizontalPadding = 14;
    look.verticalPadding = 7;
    look.cornerRadius = 9;
    look.fill = ZorvColor::white(isPressed ? 0.82 : 0.96);
    look.scale = isPressed ? 0.98 : 1;
    look.transitionMilliseconds = 120;
    return look;
}

ZorvButtonAppearance makeBody(const ZorvButtonStyle& style, bool isPressed) {
    return std::visit([isPressed](const auto& s) { return s.makeBody(isPressed); }, style);
}

ZorvButtonAppearance makeDisabledBody(const ZorvButtonStyle& style) {
    ZorvButtonAppearance look = makeBody(style, false);
    // Multiplying keeps whatever opacity the resting look has: both styles rest at 1, which gives
    // 0.4.
    look.opacity *= zorvDisabledButtonOpacity;
    return look;
}

} // namespace zorv
