// Which scenery objects a car counts among those it touched: the ones
// that reach down below its top and have an extent to touch.
#include "world/local.h"

bool CanCarTouchObject(const WorldObject& object, Fixed belowZ)
{
    if (object.flags & ObjectFlagKept)
        return false;
    const int64_t lowest = int64_t(object.centre.z.raw) - object.radius;
    return lowest < belowZ.raw;
}
