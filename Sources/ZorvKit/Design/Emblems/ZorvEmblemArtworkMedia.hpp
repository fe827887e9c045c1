#pragma once

#include "ZorvKit/Design/Emblems/ZorvEmblemCanvas.hpp"
#include "ZorvKit/Design/Emblems/ZorvEmblemTone.hpp"
#include "ZorvKit/DesignData/ZorvAppIdentity.hpp"

namespace zorv {

// The emblems of the media and creative apps (rows 28 to 45), drawn in the artwork space of the canvas.
// The collection picks no routine by itself: the renderer asks for the routine of a row.
namespace ZorvEmblemArtworkMedia {

using Routine = void (*)(ZorvEmblemCanvas& canvas, const ZorvEmblemTone& tone);

// The routine of a row from 28 to 45; none for any other identity.
Routine routineFor(ZorvAppIdentity identity);

} // namespace ZorvEmblemArtworkMedia

} // namespace zorv
