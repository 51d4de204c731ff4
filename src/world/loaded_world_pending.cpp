// Temporary body of the loaded world's sky light, until the light schemes'
// skies are built: there is no sky, so it gives no light.
#include "world/local.h"

int GetWorldSkyLight(WorldSkyLight&) { return 0; }
