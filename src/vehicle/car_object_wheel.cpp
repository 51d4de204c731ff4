// A car's wheel records: construction, resets, damage, worn tyres, the
// renewed tyre's heat, and the switch between one and sixteen tread
// segments.
#include <cmath>

#include "vehicle/local.h"

namespace {

constexpr float AmbientKelvin = 293.15f;

} // namespace

void InitWheel(Wheel& wheel)
{
    // Clearing comes first because the two resets cover only part of the record: dataPosition,
    // airMass, the wear levels and the segments are cleared by this assignment alone.
    wheel = {};
    ResetWheel(wheel);
    ResetWheelDamage(wheel);
}

// Returns the motion, force, contact and skid state to rest. Damage, tyre wear, tyre heat and the
// data position keep their values, so a caller that wants those renewed must also use
// ResetWheelDamage or InitTyreHeat.
void ResetWheel(Wheel& wheel)
{
    wheel.peakSlip = wheel.curveSlip = 1;
    wheel.pressure = AtmosphericPressure;
    wheel.travel = wheel.travelRate = 0;
    wheel.surfaceKind = 0;
    wheel.steerAngle = 0;
    wheel.frictionLimit = 0;
    wheel.springOffset = wheel.wheelTorque = 0;
    wheel.spinRate = wheel.spinStep = 0;
    wheel.stripLoad[0] = wheel.stripLoad[1] = wheel.stripLoad[2] = 0;
    wheel.spinAngle = Pi;
    wheel.stateWord = -1;
    wheel.ground = {};
    wheel.rim = {};
    wheel.wheelForce = wheel.contactForward = wheel.contactLateral = {};
    wheel.patchPoint = wheel.patchDisplacement = wheel.previousCentre = {};
    wheel.dragAnchor = wheel.rimAnchor = wheel.rimForce = {};
    wheel.camber = wheel.rimDepth = wheel.load = wheel.springLoad = 0;
    wheel.tyreDeflection = wheel.longitudinalDeflection = wheel.lateralDeflection = 0;
    wheel.contactWidth = wheel.patchLength = wheel.gripFactor = wheel.frictionCoefficient = 0;
    wheel.combinedSlip = wheel.slipDisplay = wheel.slide = 0;
    wheel.touching = wheel.rimTouching = 0;
    wheel.driveTorque = 0;
    // The probes search afresh and no skid mark or smoke runs on.
    wheel.groundProbe = {};
    wheel.sideProbe = {};
    wheel.probeCountdown = 0;
    wheel.skidState = 0;
    wheel.skidSegment = -1;
    wheel.lastMarkPoint = {};
    wheel.particleCounter = 0;
}

// Clears the damage marks and losses, but does not bring back the spring and damping rates that
// FailSuspension sets to zero.
void ResetWheelDamage(Wheel& wheel)
{
    wheel.travelLoss = wheel.upperLinkLoss = wheel.armLoss = wheel.toeLoss = 0;
    for (uint8_t& state : wheel.damageState)
        state = DamageNone;
    wheel.flat = 0;
    for (uint8_t& state : wheel.moreStates)
        state = 0;
    // ReadWheelPosition fills only dataPosition, so a newly read position reaches mountPosition
    // through this copy.
    wheel.mountPosition = wheel.dataPosition;
}

void ReadWheelPosition(Wheel& wheel, DataFile& reader)
{
    wheel.dataPosition.x = ReadFloat(reader);
    wheel.dataPosition.y = ReadFloat(reader);
    wheel.dataPosition.z = ReadFloat(reader);
}

void FailSuspension(Wheel& wheel)
{
    wheel.damageState[0] = DamageAtLimit;
    wheel.springRate = wheel.bumpDamping = wheel.reboundDamping = 0;
}

bool IsTyreWorn(const Wheel& wheel, int percent)
{
    if (wheel.flat)
        return true;
    // The limit falls as percent rises: 70 gives 30 * 0.07 = 2.1, rounded to 2, so a level of 0, 1
    // or 2 counts as worn. At 100 only level 0 does, and at 0 even a fresh level of 7 does.
    const int limit = static_cast<int>(std::nearbyint((100 - percent) * 0.07));
    for (uint8_t level : wheel.wearLevel)
        if (level <= limit)
            return true;
    return false;
}

void InitTyreHeat(Wheel& wheel, const Axle& axle, int oneSegment)
{
    // The start is 20 degrees below the compound's optimum, in kelvin: 100 C gives 353.15 K. An
    // optimum of 40 C or less starts at AmbientKelvin instead. The mask keeps the table index
    // within 0 to 7.
    const float optimum = CompoundTable[axle.tyreType & 7].optimumTempC - 20 + 273.15f;
    const float t0 = optimum > AmbientKelvin ? optimum : AmbientKelvin;
    wheel.flat = 0;
    const uint8_t display = TemperatureByte(t0);
    for (uint8_t& byte : wheel.displayTemperature)
        byte = display;
    for (uint8_t& level : wheel.wearLevel)
        level = 7;
    wheel.dirtLevel = 0;
    wheel.rimHeat = t0 * RimCapacity(axle);
    // airMass must be set before this call, since a zero mass would leave the air without heat.
    wheel.airHeat = t0 * wheel.airMass * AirSpecificHeat;
    // With oneSegment set, segments from 1 on keep their old contents until ToLocalTyres
    // overwrites them.
    const int segments = oneSegment ? 1 : TyreSegmentCount;
    for (int s = 0; s < segments; s++) {
        TyreSegment& segment = wheel.segments[s];
        for (int strip = 0; strip < 3; strip++) {
            // Depth is set before heat because the tread's capacity depends on it. A radius of 0.3
            // m gives 9 mm.
            segment.treadDepth[strip] = 0.03f * axle.tyreRadius;
            segment.treadHeat[strip] = t0 * TreadCapacity(axle, segment.treadDepth[strip]);
            segment.surfaceHeat[strip] = t0 * SurfaceCapacity(axle);
        }
        segment.sidewallHeat[0] = segment.sidewallHeat[1] = t0 * SidewallCapacity(axle);
        segment.dirt = 0;
    }
}

// A remote car's tyre lives in segment 0, its heats those of the whole
// tyre; a local car spreads them over sixteen segments.
void ToLocalTyres(Wheel& wheel)
{
    // Segment 0 is scaled before it is copied, so a heat of 1600 becomes 100 in each of the
    // sixteen. Tread depth and dirt are not shared out and are copied whole.
    TyreSegment& first = wheel.segments[0];
    for (int strip = 0; strip < 3; strip++) {
        first.treadHeat[strip] *= 0.0625f;
        first.surfaceHeat[strip] *= 0.0625f;
    }
    first.sidewallHeat[0] *= 0.0625f;
    first.sidewallHeat[1] *= 0.0625f;
    for (int s = 1; s < TyreSegmentCount; s++)
        wheel.segments[s] = first;
}

void ToRemoteTyres(Wheel& wheel)
{
    // Only segment 0 is read: its heats times 16 stand for the whole tyre, and differences held in
    // the other segments are not carried over.
    TyreSegment& first = wheel.segments[0];
    for (int strip = 0; strip < 3; strip++) {
        first.treadHeat[strip] *= 16;
        first.surfaceHeat[strip] *= 16;
    }
    first.sidewallHeat[0] *= 16;
    first.sidewallHeat[1] *= 16;
}
