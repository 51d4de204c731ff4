// Temporary body of the race's step as the scenery reads it, until the
// race's step counter reaches the world: the step follows the game clock
// at one step a 10 ms.
#include "world/local.h"

uint8_t SceneryRaceStep() { return uint8_t(GameTime.clockMs / 10); }
