#pragma once

#include "ZorvKit/Design/Emblems/ZorvEmblemCanvas.hpp"
#include "ZorvKit/Design/Emblems/ZorvEmblemTone.hpp"
#include "ZorvKit/DesignData/ZorvAppIdentity.hpp"

namespace zorv {

// The emblems of the system and network apps (rows 46 to 78), drawn in the artwork space of the canvas.
namespace ZorvEmblemArtworkSystemNet {

// Draws the identity's emblem and answers true when it belongs to this collection; otherwise draws
// nothing, leaves the canvas as it was and answers false.
bool draw(ZorvAppIdentity identity, ZorvEmblemCanvas& canvas, const ZorvEmblemTone& tone);

} // namespace ZorvEmblemArtworkSystemNet

} // namespace zorv
