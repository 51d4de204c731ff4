// The force display's wheel state box on the null device: the colours its
// faces take from the tyre's slip and the suspension's travel, as the
// device receives them.
#include <cstring>
#include <vector>

#include "graphics_fixture.h"
#include "support/gfx_vertices.h"
#include "vehicle/services.h"

using namespace platform;

namespace {

class WheelStateBoxTest : public GraphicsTest {
protected:
    void SetUp() override
    {
        GraphicsTest::SetUp();
        CreateDevice();
        BeginDeviceScene();
        NullGfxClearCalls();
    }

    // The colours of the vertices of each draw of the box, in the order
    // the faces were added.
    static std::vector<uint32_t> DrawnColours()
    {
        std::vector<uint32_t> colours;
        for (const GfxCall* draw : Calls(GfxCallKind::DrawIndexedPrimitive)) {
            const size_t count = draw->vertexBytes.size() / sizeof(WorldVertex);
            for (size_t i = 0; i < count; i++) {
                WorldVertex v;
                std::memcpy(&v, draw->vertexBytes.data() + i * sizeof v, sizeof v);
                colours.push_back(v.colour);
            }
        }
        return colours;
    }
};

// The side faces run from blue (no slip) through green (at the peak slip)
// and turn black past it; the ends are orange while the suspension is off
// its full droop and black at it. The four placement values are the
// shaded box's own.
TEST_F(WheelStateBoxTest, SidesShowTheSlipAndEndsTheSuspension)
{
    struct Case {
        float slip, peak, travel, maxTravel;
        uint32_t side, end;
    };
    const Case cases[] = {
        {0, 0.1f, 0.1f, 0.1f, 0xFF0000FFu, 0xFF000000u},      // at rest, full droop
        {0.025f, 0.1f, 0.04f, 0.1f, 0xFF0040BFu, 0xFFFFB43Cu}, // a quarter of the peak, compressed
        {0.1f, 0.1f, 0.1f, 0.1f, 0xFF00FF00u, 0xFF000000u},   // at the peak
        {0.11f, 0.1f, 0.02f, 0.1f, 0xFF000000u, 0xFFFFB43Cu}, // past it
        {0.3f, 0, 0.1f, 0.1f, 0xFF000000u, 0xFF000000u},      // no peak slip: past it, no division by zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slip);
        Wheel wheel;
        wheel.slipDisplay = c.slip;
        wheel.peakSlip = c.peak;
        wheel.travel = c.travel;
        wheel.maxTravel = c.maxTravel;
        NullGfxClearCalls();
        BeginWorldBatch(nullptr);
        EXPECT_EQ(DrawWheelStateBox(wheel, Vec3{0, 0, 5}, Vec3{0, 3200, 0}, 1600), 1);
        EndWorldBatch();
        const std::vector<uint32_t> colours = DrawnColours();
        ASSERT_FALSE(colours.empty());
        // Every corner in one of the two colours, the sides first.
        const size_t half = colours.size() / 2;
        for (size_t i = 0; i < colours.size(); i++)
            EXPECT_EQ(colours[i], i < half ? c.side : c.end) << "vertex " << i;
    }
}

// A force of no length draws no box: nothing reaches the device.
TEST_F(WheelStateBoxTest, NoLengthDrawsNothing)
{
    Wheel wheel;
    BeginWorldBatch(nullptr);
    EXPECT_EQ(DrawWheelStateBox(wheel, Vec3{0, 0, 5}, Vec3{0, 0, 0}, 1600), 0);
    EndWorldBatch();
    EXPECT_EQ(Count(GfxCallKind::DrawIndexedPrimitive), 0);
}

} // namespace
