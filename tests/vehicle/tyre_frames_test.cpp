// Where two cars' treads meet the ground, worked out in one eight-lane
// vector, against each car's four lanes on their own: every value of the
// frame's ground part the same bits, over the branches of the contact
// (upright, cambered, leaning past the contact shift's fade, a profile
// wider than the tread, lying flat, off the ground) and a car that meets
// the ground nowhere beside one that does.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "vehicle/car_step.h"
#include "vehicle/tyre_lanes.h"

namespace {

// One wheel's pose against the ground: its camber and the ground's slope
// across the car (degrees), whether the ground probe found the ground, the
// tread's profile radius and half width (m), and how far its lowest point
// reaches below the ground (m).
struct WheelPose {
    float camberDegrees = 0;
    float slopeDegrees = 0;
    bool grounded = true;
    float profileRadius = 0.3f;
    float halfWidth = 0.1f;
    float reachBelow = 0.01f;
};

// A car's four wheels, and the lanes whose tread meets the ground.
struct CarPose {
    const char* name;
    WheelPose wheels[4];
    int meetBits;
};

const CarPose CarPoses[] = {
    {"upright on level ground", {{}, {}, {}, {}}, 0xF},
    {"cambered on a bank", {{3, 8}, {-2, 8}, {5, -8}, {-6, -8}}, 0xF},
    {"leaning past the contact shift's fade",
     {{62, 0, true, 0.2f}, {70, 0, true, 0.2f}, {-75, 5, true, 0.2f}, {85, 0, true, 0.2f}},
     0xF},
    {"profile wider than the tread",
     {{25, 0, true, 1, 0.05f}, {30, 0, true, 1, 0.05f}, {-35, 0, true, 1, 0.05f}, {40, 4, true, 1, 0.05f}},
     0xF},
    {"lying flat, lifted and upright", {{90}, {0, 0, false}, {4, 3}, {-3, 0, false}}, 0x4},
    {"lifted off the ground", {{0, 0, false}, {0, 0, false}, {10, 0, false}, {0, 0, false}}, 0},
    {"lying flat on the ground", {{90}, {90}, {-90}, {90, 0, true, 0.5f}}, 0},
};

float Radians(float degrees) { return degrees * 3.14159265f / 180; }

// The lanes and frame of a car in pose: each wheel 0.3 m above its ground
// point less its reach below the ground, spin axes across the car turned
// by the camber, tread depths a little apart.
struct CarLanes {
    WheelLanes lanes{};
    TyreFrameLanes frame{};

    explicit CarLanes(const CarPose& pose)
    {
        for (int i = 0; i < 4; i++) {
            const WheelPose& w = pose.wheels[i];
            const float camber = Radians(w.camberDegrees), slope = Radians(w.slopeDegrees);
            const Vec3 centre = {i < 2 ? 0.8f : -0.8f, i % 2 ? 1.3f : -1.2f, 0.3f};
            SetLaneVector(frame.centre, i, centre);
            SetLaneVector(frame.spinAxis, i, {std::cos(camber), 0, std::sin(camber)});
            SetLaneVector(lanes.state.groundNormal, i, {0, std::sin(slope), std::cos(slope)});
            SetLaneVector(lanes.state.groundPoint, i, {centre.x, centre.y, w.reachBelow - 0.3f});
            lanes.tyre.tyreProfileRadius[i] = w.profileRadius;
            lanes.tyre.halfTyreWidth[i] = w.halfWidth;
            lanes.tyre.nominalTread[i] = 0.008f;
            for (int strip = 0; strip < 3; strip++)
                lanes.tread.treadDepth[strip][i] = 0.006f + 0.0005f * float(strip + i);
            lanes.grounded.Set(i, w.grounded);
        }
    }
    void MeetAlone() { MeetGroundSideBySide(lanes, lanes.tread, frame); }
};

void ExpectSameBits(const char* what, FloatLanes paired, FloatLanes alone)
{
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(std::bit_cast<uint32_t>(paired[i]), std::bit_cast<uint32_t>(alone[i])) << what << " lane " << i;
}

void ExpectSameBits(const char* what, const Vec3Lanes& paired, const Vec3Lanes& alone)
{
    ExpectSameBits(what, paired.x, alone.x);
    ExpectSameBits(what, paired.y, alone.y);
    ExpectSameBits(what, paired.z, alone.z);
}

void ExpectSameGroundPart(const TyreFrameLanes& paired, const TyreFrameLanes& alone)
{
    EXPECT_EQ(paired.meetBits, alone.meetBits);
    ExpectSameBits("normal", paired.normal, alone.normal);
    ExpectSameBits("forward", paired.forward, alone.forward);
    ExpectSameBits("lateral", paired.lateral, alone.lateral);
    ExpectSameBits("lowest", paired.lowest, alone.lowest);
    ExpectSameBits("camber", paired.camber, alone.camber);
    ExpectSameBits("reach", paired.reach, alone.reach);
}

class PairedGroundTest : public ::testing::Test {
protected:
    void TearDown() override { ChooseWideLanes(true); }
};

TEST_F(PairedGroundTest, EachCarMeetsTheGroundAsOnItsOwn)
{
    if (!CanRunWideLanes())
        GTEST_SKIP() << "no AVX here";
    for (const CarPose& firstPose : CarPoses) {
        for (const CarPose& secondPose : CarPoses) {
            SCOPED_TRACE(std::string(firstPose.name) + " beside " + secondPose.name);
            // Each car on its own in the SSE2 build.
            ChooseWideLanes(false);
            CarLanes firstAlone(firstPose), secondAlone(secondPose);
            firstAlone.MeetAlone();
            secondAlone.MeetAlone();
            ASSERT_EQ(firstAlone.frame.meetBits, firstPose.meetBits);
            ASSERT_EQ(secondAlone.frame.meetBits, secondPose.meetBits);
            // Both in one eight-lane vector.
            ASSERT_TRUE(ChooseWideLanes(true));
            CarLanes first(firstPose), second(secondPose);
            MeetGroundSideBySidePaired(first.lanes, first.lanes.tread, first.frame, second.lanes, second.lanes.tread,
                                       second.frame);
            ExpectSameGroundPart(first.frame, firstAlone.frame);
            ExpectSameGroundPart(second.frame, secondAlone.frame);
        }
    }
}

} // namespace
