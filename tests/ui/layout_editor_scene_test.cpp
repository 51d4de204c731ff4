// The layout editor's shapes as the null device receives them: where the
// start arrow points, a gate's bar and end pieces, a circle's ring and a
// measuring pole, each measured from its drawn triangles (their areas,
// extents and winding) rather than from the points the code chose.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "null_device_fixture.h"
#include "support/gfx_vertices.h"
#include "ui/layout_editor_scene.h"

namespace {

constexpr double Pi = std::numbers::pi;

struct Triangle {
    WorldVertex corner[3];
    // The area seen from above: negative when wound clockwise.
    double SignedArea() const
    {
        const WorldVertex &a = corner[0], &b = corner[1], &c = corner[2];
        return 0.5 * (double(b.x - a.x) * (c.y - a.y) - double(b.y - a.y) * (c.x - a.x));
    }
};

class LayoutEditorSceneTest : public NullDeviceTest {
protected:
    void SetUp() override
    {
        NullDeviceTest::SetUp();
        BeginDeviceScene();
        platform::NullGfxRecord(true);
        platform::NullGfxClearCalls();
    }

    // The triangles of every draw since the last call.
    static std::vector<Triangle> Drawn()
    {
        EndWorldBatch();
        std::vector<Triangle> triangles;
        for (const platform::GfxCall& call : platform::NullGfxCalls()) {
            if (call.kind != platform::GfxCallKind::DrawIndexedPrimitive)
                continue;
            EXPECT_EQ(call.stride, sizeof(WorldVertex));
            for (size_t i = 0; i + 2 < call.indices.size(); i += 3) {
                Triangle t;
                for (size_t k = 0; k < 3; k++)
                    std::memcpy(&t.corner[k],
                                call.vertexBytes.data() + size_t(call.indices[i + k] - call.args[1]) * call.stride,
                                sizeof(WorldVertex));
                triangles.push_back(t);
            }
        }
        platform::NullGfxClearCalls();
        return triangles;
    }

    // A point of the marker's own frame (across to the right, along
    // ahead) for a heading whose forward is (-sin, cos).
    static void Frame(double heading, double across, double along, double& x, double& y)
    {
        x = Origin[0] + across * std::cos(heading) - along * std::sin(heading);
        y = Origin[1] + across * std::sin(heading) + along * std::cos(heading);
    }
    // The largest distance along a direction reached by any corner.
    static double Reach(const std::vector<Triangle>& triangles, double dx, double dy)
    {
        double most = -1e9;
        for (const Triangle& t : triangles)
            for (const WorldVertex& v : t.corner)
                most = std::fmax(most, (v.x - Origin[0]) * dx + (v.y - Origin[1]) * dy);
        return most;
    }
    static bool HasCorner(const std::vector<Triangle>& triangles, double x, double y)
    {
        for (const Triangle& t : triangles)
            for (const WorldVertex& v : t.corner)
                if (std::fabs(v.x - x) < 1e-3 && std::fabs(v.y - y) < 1e-3)
                    return true;
        return false;
    }
    static void ExpectFlatAndClockwise(const std::vector<Triangle>& triangles, uint32_t colour, double area)
    {
        double sum = 0;
        for (const Triangle& t : triangles) {
            // A face without area is drawn nowhere: the narrowest gate's
            // end pieces meet in the middle, and a ring of 1 m is a disc.
            EXPECT_LT(t.SignedArea(), 1e-6) << "a face the device's culling would drop";
            sum -= t.SignedArea();
            for (const WorldVertex& v : t.corner) {
                EXPECT_NEAR(v.z, Origin[2], 1e-4);
                EXPECT_EQ(v.colour, colour);
            }
        }
        EXPECT_NEAR(sum, area, 1e-3) << "faces missing or overlapping";
    }

    static constexpr double Origin[3] = {120.5, -40.25, 3.125};
    static FixedVector Position()
    {
        return MakeFixedVector(int32_t(Origin[0] * 65536), int32_t(Origin[1] * 65536), int32_t(Origin[2] * 65536));
    }
};

const double Headings[] = {0, Pi / 2, -3 * Pi / 4, 2.5};

} // namespace

// The start position's arrow: a head of 2 m to its tip ahead over a line
// 2 m across, a shaft 1 m wide reaching 2 m behind: 4 m² in five faces.
TEST_F(LayoutEditorSceneTest, TheStartArrowPointsAlongItsHeading)
{
    for (double heading : Headings) {
        SCOPED_TRACE(heading);
        DrawMarkerArrow(Position(), float(heading), StartArrowLength, StartArrowHalfWidth, StartMarkerColour);
        const std::vector<Triangle> drawn = Drawn();
        ASSERT_EQ(drawn.size(), 5u);
        ExpectFlatAndClockwise(drawn, StartMarkerColour, 2 * 2 / 2.0 + 1 * 2);
        const double fx = -std::sin(heading), fy = std::cos(heading);
        EXPECT_NEAR(Reach(drawn, fx, fy), 2, 1e-3) << "the tip, 2 m ahead";
        EXPECT_NEAR(Reach(drawn, -fx, -fy), 2, 1e-3) << "the shaft's end, 2 m behind";
        EXPECT_NEAR(Reach(drawn, fy, -fx), 1, 1e-3) << "the head, 1 m to each side";
        double x = 0, y = 0;
        Frame(heading, 0, 2, x, y);
        EXPECT_TRUE(HasCorner(drawn, x, y)) << "the tip straight ahead";
        Frame(heading, -0.5, -2, x, y);
        EXPECT_TRUE(HasCorner(drawn, x, y)) << "the shaft half a metre to the left";
    }
}

// A gate of half-width b: a bar 2b across reaching 1 m ahead, end pieces
// 1 m wide reaching 1 m behind: 2b + 2 m² in six faces, whatever the width.
TEST_F(LayoutEditorSceneTest, AGateSpansItsWidthWithEndPiecesBehind)
{
    for (double heading : Headings) {
        for (float halfWidth : {1.0f, 6.0f, 15.0f}) {
            SCOPED_TRACE(std::to_string(heading) + " rad, half-width " + std::to_string(halfWidth));
            DrawMarkerGate(Position(), float(heading), GateDepth, halfWidth, FinishMarkerColour);
            const std::vector<Triangle> drawn = Drawn();
            ASSERT_EQ(drawn.size(), 6u);
            ExpectFlatAndClockwise(drawn, FinishMarkerColour, 2 * halfWidth * 1.0 + 2 * 1.0);
            const double fx = -std::sin(heading), fy = std::cos(heading);
            EXPECT_NEAR(Reach(drawn, fx, fy), 1, 1e-3);
            EXPECT_NEAR(Reach(drawn, -fx, -fy), 1, 1e-3);
            EXPECT_NEAR(Reach(drawn, fy, -fx), halfWidth, 1e-3);
            EXPECT_NEAR(Reach(drawn, -fy, fx), halfWidth, 1e-3);
            // Behind the line only the end pieces: nothing between them.
            double x = 0, y = 0;
            Frame(heading, halfWidth - 1, -1, x, y);
            EXPECT_TRUE(HasCorner(drawn, x, y)) << "the right end piece's inner back corner";
        }
    }
}

// A circle's ring, 1 m wide inside its radius, starts on the +x axis and
// closes on itself: 24 quads whose area is the 24-gon annulus.
TEST_F(LayoutEditorSceneTest, ACircleIsARingOfTwentyFourQuads)
{
    for (float radius : {1.0f, 4.0f, 15.0f}) {
        SCOPED_TRACE(radius);
        DrawCircleMarker(Position(), radius, RouteCheckerColour);
        const std::vector<Triangle> drawn = Drawn();
        ASSERT_EQ(drawn.size(), 48u);
        const double inner = radius - 1.0;
        const double sector = 0.5 * std::sin(2 * Pi / 24) * 24;
        ExpectFlatAndClockwise(drawn, RouteCheckerColour, sector * (radius * radius - inner * inner));
        EXPECT_TRUE(HasCorner(drawn, Origin[0] + radius, Origin[1]));
        EXPECT_NEAR(Reach(drawn, 1, 0), radius, 1e-3);
        EXPECT_NEAR(Reach(drawn, 0, -1), radius, 1e-3);
    }
}

// A measuring pole stands 2 m up from its point, thin, with a black disc
// of 0.08 m on top facing up.
TEST_F(LayoutEditorSceneTest, AMeasuringPoleStandsTwoMetresHigh)
{
    DrawMeasurePole(Position());
    const std::vector<Triangle> drawn = Drawn();
    ASSERT_FALSE(drawn.empty());
    double lowest = 1e9, highest = -1e9, disc = 0, widest = 0;
    for (const Triangle& t : drawn) {
        for (const WorldVertex& v : t.corner) {
            lowest = std::fmin(lowest, v.z);
            highest = std::fmax(highest, v.z);
            widest = std::fmax(widest, std::hypot(v.x - Origin[0], v.y - Origin[1]));
        }
        if (t.corner[0].colour == 0xFF000000u) {
            EXPECT_LT(t.SignedArea(), 0) << "the disc faces up";
            disc -= t.SignedArea();
        }
    }
    EXPECT_NEAR(lowest, Origin[2], 1e-4);
    EXPECT_NEAR(highest, Origin[2] + 2, 1e-4);
    EXPECT_NEAR(widest, 0.08, 1e-3);
    EXPECT_GT(disc, 0.9 * Pi * 0.08 * 0.08 * 0.9);
    EXPECT_LT(disc, Pi * 0.08 * 0.08);
}
