// Temporary bodies of the in-race display's look state, mode and replay bar
// until they are built: the driver looks straight ahead, the display is
// hidden and there is no replay bar to drag.
#include "graphics/services.h"

void GetDriverLookState(float& angle, float& lowThreshold, float& highThreshold)
{
    angle = 0;
    lowThreshold = 0.5f;
    highThreshold = 1.0f;
}

int InRaceDisplayMode() { return 0; }
void EndReplayDrag() {}
