// Temporary bodies of the loaded world's light maps, skies and the
// scenery's ignore mark, until light maps, the light schemes' skies and
// the marks are built: there is no light map and no sky, so there is
// nothing to free or rebuild, and no car touches a scenery object through
// this question.
#include "world/local.h"

void BuildFlatLightMap() {}
void FreeLightMapTextures() {}
int GetWorldSkyLight(WorldSkyLight&) { return 0; }

bool CanCarTouchObject(const WorldObject&, Fixed) { return false; }
