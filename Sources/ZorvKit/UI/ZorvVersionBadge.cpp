/*
 * Turns an app version into a small capsule label, pairing the text chosen by showBuild with one
 * fixed look.
 */
#include "ZorvKit/UI/ZorvVersionBadge.hpp"

#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/UI/ZorvSuiteViewFonts.hpp"

namespace zorv {

ZorvCapsuleLook ZorvVersionBadge::look() {
    ZorvCapsuleLook look;
    look.font = zorvMonospacedFont(10, QFont::DemiBold);
    look.textColour = ZorvGlassTokens::textSecondary;
    look.fill = ZorvGlassTokens::surface2;
    look.border = ZorvGlassTokens::borderSubtle;
    look.horizontalPadding = 7;
    look.verticalPadding = 2.5;
    return look;
}

// Without a parent the caller owns the label until a layout or widget takes it over.
ZorvCapsuleLabel* ZorvVersionBadge::makeView(QWidget* parent) const {
    return new ZorvCapsuleLabel(QString::fromStdString(text()), look(), parent);
}

} // namespace zorv
