// Temporary bodies of the scenery switches and the race's step, until the
// world drawing sets its switches for each view and the race's step
// counter reaches the world: trees and flags are always shown, and the
// step follows the game clock at one step a 10 ms.
#include "world/local.h"

int SceneryTreesShown() { return 1; }
int SceneryFlagsShown() { return 1; }
uint8_t SceneryRaceStep() { return uint8_t(GameTime.clockMs / 10); }
