// A car's wheels side by side, one per SSE2 lane: the step's geometry,
// gathered once.
#include "vehicle/local.h"

void GatherWheelLanes(const Wheel* wheels, int count, WheelLanes& lanes)
{
    count = count < 4 ? count : 4;
    lanes.count = count;
    alignas(16) float travels[4] = {}, slides[4] = {}, mountX[4] = {}, mountY[4] = {}, mountZ[4] = {};
    lanes.slidingBits = 0;
    for (int i = 0; i < count; i++) {
        const Wheel& w = wheels[i];
        const int type = w.suspensionType;
        travels[i] = type != 0 ? 1.0f : 0.0f;
        if (type == 1 || type == 2 || type == 5) {
            slides[i] = 1;
            lanes.slidingBits |= 1 << i;
        }
        mountX[i] = w.mountPosition.x, mountY[i] = w.mountPosition.y, mountZ[i] = w.mountHeight;
    }
    lanes.travels = NotEqual(LoadLanes(travels), ZeroLanes());
    lanes.slides = NotEqual(LoadLanes(slides), ZeroLanes());
    lanes.mount = {LoadLanes(mountX), LoadLanes(mountY), LoadLanes(mountZ)};
    lanes.travelAxis = GatherWheelVector(wheels, count, &Wheel::travelAxis);
    lanes.steerAxis = GatherWheelVector(wheels, count, &Wheel::steerAxis);
    lanes.spinAxis = GatherWheelVector(wheels, count, &Wheel::spinAxis);
    lanes.hubOffset = GatherWheelVector(wheels, count, &Wheel::hubOffset);
    lanes.maxTravel = GatherWheelField(wheels, count, &Wheel::maxTravel);
    lanes.inverseTyreRadius = GatherWheelField(wheels, count, &Wheel::inverseTyreRadius);
    lanes.halfTyreWidth = GatherWheelField(wheels, count, &Wheel::halfTyreWidth);
    lanes.tyreProfileRadius = GatherWheelField(wheels, count, &Wheel::tyreProfileRadius);
    lanes.nominalTread = GatherWheelField(wheels, count, &Wheel::nominalTread);
}
