#pragma once

#include "ZorvKit/UI/ZorvCapsuleLabel.hpp"
#include "ZorvKit/Utilities/ZorvAppVersion.hpp"

#include <string>

namespace zorv {

// The small capsule that names an app's version, with or without its build number.
struct ZorvVersionBadge {
    ZorvAppVersion version;
    bool showBuild = false;

    // "v" + short version, or with the build "v" + short version + " (" + build + ")"; nothing trimmed.
    std::string text() const { return showBuild ? version.detailedDisplay() : version.tag(); }
    // Monospaced semibold 10 in the secondary text colour on a `surface2` capsule outlined subtly.
    static ZorvCapsuleLook look();
    // The badge drawn, at its natural size.
    ZorvCapsuleLabel* makeView(QWidget* parent = nullptr) const;
};

} // namespace zorv
