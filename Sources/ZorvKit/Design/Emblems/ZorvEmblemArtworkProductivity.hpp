#pragma once

#include "ZorvKit/Design/Emblems/ZorvEmblemCanvas.hpp"
#include "ZorvKit/Design/Emblems/ZorvEmblemTone.hpp"
#include "ZorvKit/DesignData/ZorvAppIdentity.hpp"

namespace zorv {

// The emblems of the productivity apps (rows 0 to 27), drawn in the artwork space of the canvas.
namespace ZorvEmblemArtworkProductivity {

// Draws the identity's emblem and answers true when it belongs to this collection; otherwise draws
// nothing, leaves the canvas as it was and answers false.
bool draw(ZorvAppIdentity identity, ZorvEmblemCanvas& canvas, const ZorvEmblemTone& tone);

} // namespace ZorvEmblemArtworkProductivity

} // namespace zorv
