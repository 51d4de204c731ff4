// Angle maths of the world with results that are the same bits on every
// machine: the world's geometry feeds the simulation, so no library
// transcendental may decide it.
#include "world/local.h"

double WorldTan(double angle)
{
    double s, c;
    ComputeSinCos(angle, s, c);
    return s / c;
}

int32_t HeadingToAngle16(float radians)
{
    const float a = radians * RadiansToAngle16;
    // A heading from a file may be anything; the cut to 32 bits is held.
    if (!(a > -2147483648.0f && a < 2147483648.0f))
        return 0;
    return static_cast<int32_t>(a);
}

