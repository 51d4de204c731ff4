// Temporary body of the driver view's look state until the in-car look is
// built: the driver looks straight ahead.
#include "graphics/services.h"

void GetDriverLookState(float& angle, float& lowThreshold, float& highThreshold)
{
    angle = 0;
    lowThreshold = 0.5f;
    highThreshold = 1.0f;
}
