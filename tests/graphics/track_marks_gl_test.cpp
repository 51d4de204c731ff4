// Skid marks from a real car on OpenGL (Mesa's software renderer in a
// private X server): a car of the data builder's folder brakes hard on the
// test ground, its tyres lay their marks through the drawing's own ring,
// and the screenshot is darker where the camera projects the wheels'
// contact points than between the wheel tracks.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <vector>

#include "back_buffer_pixel.h"
#include "gl_driving_fixture.h"

using namespace platform;

namespace {

const auto* const Server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

constexpr uint32_t Ground = 0xFFC0C0C0u;

class TrackMarksGlTest : public GlDrivingTest {
protected:
    void SetUp() override
    {
        GlDrivingTest::SetUp();
        if (HasFatalFailure())
            return;
        // The tyres lay their marks in the drawing's ring, on path node 0.
        InstallGraphicsVehicleHooks();
        CarPathHooks path = GetCarPathHooks();
        path.carPathNode = [](const CarObject&) { return 0; };
        SetCarPathHooks(path);
    }
    void TearDown() override
    {
        SetCarPathHooks(CarPathHooks{});
        SetCarDrawHooks(CarDrawHooks{});
        GlDrivingTest::TearDown();
    }

    static uint32_t Pixel(int x, int y) { return BackBufferPixel(x, y); }

    // The green level of the screenshot at a world point; -1 off screen.
    static int GreenAt(const FixedVector& point)
    {
        float x = 0, y = 0;
        if (!ProjectToScreen(point, x, y))
            return -1;
        const int px = int(std::lround((x + 1) * DeviceWidth() / 2 - 0.5));
        const int py = int(std::lround((y + 1) * DeviceHeight() / 2 - 0.5));
        return int((Pixel(px, py) >> 8) & 0xFF);
    }
};

TEST_F(TrackMarksGlTest, ACarBrakingHardLeavesDarkMarksWhereItsWheelsWere)
{
    CarObject* car = Place(FindCarByCode("JB4"));
    ASSERT_NE(car, nullptr);
    Step(50);  // settled on its springs
    Roll(*car, 25);
    car->inputs.words[InputThrottle] = 0;
    car->inputs.words[InputBrake] = PedalWord(1);
    // Where the marking wheels touched the ground, and the car's centre
    // line between them.
    std::vector<FixedVector> marked, between;
    feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
    for (int step = 0; step < 250 && ForwardSpeed(*car) > 1; ++step) {
        Step();
        int running = 0;
        for (int k = 0; k < car->wheelCount; ++k) {
            if (car->wheels[k].skidState == 2) {
                marked.push_back(car->wheels[k].ground.position);
                ++running;
            }
        }
        if (running > 0)
            between.push_back({car->position.x, car->position.y, Fixed(0)});
    }
    fedisableexcept(FE_ALL_EXCEPT);
    ASSERT_GT(SkidMarkRing.writeIndex, 8) << "the braking car laid no marks";
    ASSERT_GT(marked.size(), 40u);

    // Seen from 20 m up and 15 m behind the middle of the marks.
    const FixedVector& first = marked.front();
    const FixedVector& last = marked.back();
    const int32_t middleY = first.y.raw / 2 + last.y.raw / 2;
    EditDerivedSettings([](DerivedSettingsRecord& derived) { derived.fovTangent = 2.0f; });
    InitCamera(DefaultCamera, MakeFixedVector(0, middleY - 15 * 65536, 20 * 65536),
               MakeFixedVector(0, -39322, 52429), 65536, 65536, MakeFixedVector(0, 0, 65536));
    BeginDeviceScene();
    ::ClearTarget(Ground, 3);
    BuildViewMatrix();
    DrawSkidMarks(0, 0);
    EndDeviceScene();

    // The points of the second half of the marks (the first steps of a
    // trail are laid faint) are darker than the ground; the centre line
    // between the wheel tracks is not.
    int seen = 0, dark = 0;
    for (size_t i = marked.size() / 2; i < marked.size(); ++i) {
        const int green = GreenAt(marked[i]);
        if (green < 0)
            continue;
        ++seen;
        dark += green < int((Ground >> 8) & 0xFF) - 12 ? 1 : 0;
    }
    ASSERT_GT(seen, 20);
    EXPECT_GE(dark * 10, seen * 9) << dark << " of " << seen << " wheel points darkened";
    ASSERT_FALSE(between.empty());
    for (const FixedVector& centre : between) {
        const int green = GreenAt(centre);
        if (green >= 0) {
            EXPECT_EQ(green, int((Ground >> 8) & 0xFF));
        }
    }
}

} // namespace
