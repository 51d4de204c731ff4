// A tyre's temperatures read from the heats its model keeps, for the
// displays that show them.
#include "vehicle/local.h"

namespace {

constexpr float ZeroCelsius = 273.15f;

// Heat over capacity; 0 K without capacity, so that a tyre not built yet
// never divides by zero.
float KelvinOf(float heat, float capacity) { return capacity > 0 ? heat / capacity : 0.0f; }

} // namespace

void GetTyreTemperatures(const Wheel& wheel, const Axle& axle, int segment, TyreTemperatures& out)
{
    const TyreSegment& s = wheel.segments[segment & (TyreSegmentCount - 1)];
    for (int j = 0; j < 3; j++) {
        out.tread[j] = KelvinOf(s.treadHeat[j], TreadCapacity(axle, s.treadDepth[j]));
        out.surface[j] = KelvinOf(s.surfaceHeat[j], SurfaceCapacity(axle));
    }
    for (int k = 0; k < 2; k++)
        out.sidewall[k] = KelvinOf(s.sidewallHeat[k], SidewallCapacity(axle));
    out.air = KelvinOf(wheel.airHeat, wheel.airMass * AirSpecificHeat);
    out.rim = KelvinOf(wheel.rimHeat, RimCapacity(axle));
}

int GetGroundSegment(const Wheel& wheel, int remote) { return GroundSegmentIndex(wheel, remote); }

float CompoundOptimumKelvin(int compound)
{
    const int c = compound >= 0 && compound < TyreCompoundCount ? compound : 0;
    return CompoundTable[c].optimumTempC + ZeroCelsius;
}
