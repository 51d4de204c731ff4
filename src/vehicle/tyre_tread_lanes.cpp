// The tread segments held in lanes written back into the tyres they were
// read from, at the end of a step's sub-steps.
#include "vehicle/tyre_tread_lanes.h"

void StoreTreadSegments(WheelLanes& lanes)
{
    TreadSegmentLanes& tread = lanes.tread;
    if (!tread.held)
        return;
    FloatLanes* floats = SegmentFloats(tread);
    for (int row = 0; row < 3; row++) {
        FloatLanes v[4] = {floats[4 * row], floats[4 * row + 1], floats[4 * row + 2], floats[4 * row + 3]};
        _MM_TRANSPOSE4_PS(v[0], v[1], v[2], v[3]);
        for (int i = 0; i < lanes.count; i++)
            _mm_storeu_ps(reinterpret_cast<float*>(tread.segments[i]) + 4 * row, v[i]);
    }
    tread.held = false;
}
