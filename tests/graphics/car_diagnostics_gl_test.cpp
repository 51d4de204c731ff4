// The car's diagnostic displays on OpenGL (Mesa's software renderer in a
// private X server) for a car of the data builder's folder: the tyre's
// cross-section shows each part's temperature in the colour of the scale
// around the compound's optimum; the tyre block's numbers are the tread
// temperatures of the segment on the ground; the suspension block's bars
// show the lost travel, a bent toe and a part at its limit, and fresh
// damage flashes for one frame; the axle displays read the car's
// alignment after a drive; and a frame of the displays allocates nothing.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <string>
#include <vector>

#include "graphics/car_diagnostics.h"
#include "support/allocation_count.h"
#include "back_buffer_pixel.h"
#include "gl_driving_fixture.h"

using namespace platform;

namespace {

const auto* const Server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

constexpr uint32_t Backdrop = 0xFF404040u;

// The heat capacities of a tyre's parts (J/K) from the physical constants:
// rubber 2000 J/(kg K) at 910 kg/m^3, the rim's alloy 2700 kg/m^3 at
// 1000 J/(kg K), air 1005 J/(kg K). The tread's bulk is its area factor
// times its depth, its running surface the outer millimetre per metre of
// radius; a sidewall 0.015 m per metre of radius over its area factor.
constexpr double RubberHeat = 2000.0 * 910.0;
double TreadCapacity(const Axle& a, float depth) { return double(a.treadHeatFactor) * depth * RubberHeat; }
double SurfaceCapacity(const Axle& a) { return double(a.treadHeatFactor) * 0.001 * a.tyreRadius * RubberHeat; }
double SidewallCapacity(const Axle& a) { return 0.015 * a.tyreRadius * a.sidewallHeatFactor * RubberHeat; }
double RimCapacity(const Axle& a) { return double(a.rimVolume) * 2700.0 * 1000.0; }
double AirCapacity(const Wheel& w) { return double(w.airMass) * 1005.0; }

// Temperatures (K) of every part of a tyre, set in every segment.
struct PartTemperatures {
    double air, rim, tread[3], sidewall[2];
};

void SetTyreTemperatures(Wheel& wheel, const Axle& axle, const PartTemperatures& t)
{
    wheel.airHeat = float(t.air * AirCapacity(wheel));
    wheel.rimHeat = float(t.rim * RimCapacity(axle));
    for (TyreSegment& segment : wheel.segments) {
        for (int j = 0; j < 3; j++) {
            segment.treadHeat[j] = float(t.tread[j] * TreadCapacity(axle, segment.treadDepth[j]));
            segment.surfaceHeat[j] = float(t.tread[j] * SurfaceCapacity(axle));
        }
        for (int k = 0; k < 2; k++)
            segment.sidewallHeat[k] = float(t.sidewall[k] * SidewallCapacity(axle));
    }
}

// The texts the displays hand to the interface.
struct DrawnText {
    std::string text;
    float x, y;
    int rightAligned;
};
std::vector<DrawnText> Texts;

bool HasText(const std::string& text)
{
    for (const DrawnText& t : Texts)
        if (t.text == text)
            return true;
    return false;
}

class CarDiagnosticsGlTest : public GlDrivingTest {
protected:
    void SetUp() override
    {
        GlDrivingTest::SetUp();
        if (HasFatalFailure())
            return;
        DisplayPassRecord pass;
        pass.aspectHW = float(DeviceHeight()) / float(DeviceWidth());
        pass.aspectWH = float(DeviceWidth()) / float(DeviceHeight());
        SetDisplayPass(pass);
        SetScreenScale(0, 0, 0, 1, 1);
        Texts.clear();
        HudInterfaceHooks hooks;
        hooks.drawText = [](const char* text, float x, float y, float, float, uint32_t, int, int right) {
            Texts.push_back({text, x, y, right});
            return x;
        };
        SetHudInterfaceHooks(hooks);
        car = Place(FindCarByCode("JB4"));
        ASSERT_NE(car, nullptr);
        Step(50);  // settled on its springs
    }
    void TearDown() override
    {
        SetModifierKeys(0, 0, 0);
        GlDrivingTest::TearDown();
    }

    static int PixelX(float x) { return int((x + 1) * float(DeviceWidth()) / 2); }
    static int PixelY(float y) { return int((y + 1) * float(DeviceHeight()) / 2); }
    static uint32_t At(float x, float y) { return BackBufferPixel(PixelX(x), PixelY(y)); }

    // One frame of the given drawing over a plain backdrop.
    template <typename Draw>
    static void DrawFrame(Draw draw)
    {
        BeginDeviceScene();
        ::ClearTarget(Backdrop, 3);
        draw();
        EndDeviceScene();
    }

    Wheel& RearLeft() { return car->wheels[0]; }
    const Axle& AxleOf(const Wheel& w) { return car->axles[w.axleIndex]; }

    CarObject* car = nullptr;
};

TEST_F(CarDiagnosticsGlTest, TheSectionShowsEachPartInTheColourOfItsTemperature)
{
    Wheel& wheel = RearLeft();
    ASSERT_LT(wheel.side, 0);
    const Axle& axle = AxleOf(wheel);
    const double R = CompoundTable[axle.tyreType].optimumTempC + 273.15;
    // Each part this far (K) from the optimum, and the colour the scale
    // gives: black at 50 below, blue rising to 25 below, blue to green to
    // the optimum, green to red to 25 above, red beyond.
    struct Part {
        const char* name;
        double d;
        uint32_t colour;
    };
    const Part air{"air", -12.5, 0xFF007F7Fu}, rim{"rim", -60, 0xFF000000u};
    const Part tread[3] = {{"inner strip", 12.5, 0xFF7F7F00u}, {"middle strip", 0, 0xFF00FF00u},
                           {"outer strip", 40, 0xFFFF0000u}};
    const Part sidewall[2] = {{"inner sidewall", -37.5, 0xFF00007Fu}, {"outer sidewall", 24, 0xFFF40A00u}};
    SetTyreTemperatures(wheel, axle,
                        {R + air.d, R + rim.d, {R + tread[0].d, R + tread[1].d, R + tread[2].d},
                         {R + sidewall[0].d, R + sidewall[1].d}});

    // The section large in the middle of the screen, its inner side on the
    // left, the axle's line under it.
    SectionPlacement at;
    at.scaleX = 2.5f;
    at.scaleY = -2.5f * float(DeviceWidth()) / float(DeviceHeight()) * 0.75f;
    at.originX = 0;
    at.originY = 0.9f;
    at.lineWidth = 0.03f;
    TyreDrawProfile profile;
    BuildTyreDrawProfile(profile, axle, 0, axle.bikeTyre, 0);
    const auto screen = [&](float x, float r) { return std::pair<float, float>{x * at.scaleX, at.originY + r * at.scaleY}; };
    const auto edgeMiddle = [&](int e) {
        const TyreProfilePoint &a = profile.points[profile.edges[e].a], &b = profile.points[profile.edges[e].b];
        return screen((a.x + b.x) / 2, (a.r + b.r) / 2);
    };
    // Inside: halfway from the rim's lip to the tread's crown.
    const auto inside = screen(0, (profile.points[0].r + profile.points[3].r) / 2);

    for (int flat : {0, 1}) {
        wheel.flat = uint8_t(flat);
        DrawFrame([&] {
            SetBlendMode(0, 0, 0, 1);
            BeginScreenBatch(nullptr);
            DrawTyreSection(axle, wheel, at, 0);
            EndScreenBatch();
        });
        const uint32_t airColour = flat ? 0xFF000000u : air.colour;
        EXPECT_EQ(At(inside.first, inside.second), airColour) << "the air inside, flat " << flat;
        // The edges: the inner lip, sidewall and shoulder, the three tread
        // strips, the outer shoulder, sidewall and lip, the rim's faces.
        const Part* edgeParts[TyreControlEdges] = {&sidewall[0], &sidewall[0], &sidewall[0], &tread[0], &tread[1],
                                                   &tread[2],    &sidewall[1], &sidewall[1], &sidewall[1], &rim,
                                                   &rim};
        for (int e = 0; e < TyreControlEdges; e++) {
            const auto p = edgeMiddle(e);
            EXPECT_EQ(At(p.first, p.second), edgeParts[e]->colour) << "edge " << e << ", the " << edgeParts[e]->name;
        }
    }
}

TEST_F(CarDiagnosticsGlTest, TheTreadColoursAreThoseOfTheSegmentOnTheGround)
{
    Wheel& wheel = RearLeft();
    const Axle& axle = AxleOf(wheel);
    const double R = CompoundTable[axle.tyreType].optimumTempC + 273.15;
    SetTyreTemperatures(wheel, axle, {R, R, {R, R, R}, {R, R}});
    // One segment hot (red); the wheel turned so that it is on the ground.
    const int hot = 5;
    TyreSegment& segment = wheel.segments[hot];
    segment.treadHeat[1] = float((R + 30) * TreadCapacity(axle, segment.treadDepth[1]));
    wheel.spinAngle = float(hot * 2 * 3.14159265358979 / TyreSegmentCount);
    ASSERT_EQ(GetGroundSegment(wheel, 0), hot);

    TyreDrawProfile profile;
    BuildTyreDrawProfile(profile, axle, 0, axle.bikeTyre, 0);
    const TyreProfilePoint &a = profile.points[profile.edges[4].a], &b = profile.points[profile.edges[4].b];
    SectionPlacement at{2.5f, -2.5f, 0, 0.9f, 0.03f};
    for (int noRotation : {0, 1}) {
        DrawFrame([&] {
            SetBlendMode(0, 0, 0, 1);
            BeginScreenBatch(nullptr);
            DrawTyreSection(axle, wheel, at, noRotation);
            EndScreenBatch();
        });
        const uint32_t expected = noRotation ? 0xFF00FF00u : 0xFFFF0000u;
        EXPECT_EQ(At((a.x + b.x) / 2 * at.scaleX, at.originY + (a.r + b.r) / 2 * at.scaleY), expected)
            << "the middle strip, no rotation " << noRotation;
    }
}

TEST_F(CarDiagnosticsGlTest, TheTyreBlockReadsTheTreadOnTheGroundInDegreesHeldToItsRange)
{
    Wheel& wheel = RearLeft();
    const Axle& axle = AxleOf(wheel);
    // Bulk temperatures of the strips; the running surface 10 K warmer.
    SetTyreTemperatures(wheel, axle, {300, 300, {273.15 + 85.4, 273.15 - 150, 273.15 + 1200}, {300, 300}});
    for (TyreSegment& segment : wheel.segments)
        segment.surfaceHeat[0] = float((273.15 + 95.4) * SurfaceCapacity(axle));
    struct Case {
        int remote, ctrlShift;
        std::vector<std::string> numbers;
    };
    const Case cases[] = {
        {0, 0, {"85", "-99", "999"}},
        {0, 1, {"95", "-99", "999"}},  // the running surface's
        {1, 0, {}},                    // a car driven elsewhere shows no readings
    };
    for (const Case& c : cases) {
        Texts.clear();
        SetModifierKeys(c.ctrlShift, c.ctrlShift, 0);
        DrawFrame([&] { DrawTyreTemperatureBlock(1.0f, wheel, axle, 0, 0, c.remote); });
        std::vector<std::string> drawn;
        for (const DrawnText& t : Texts)
            drawn.push_back(t.text);
        EXPECT_EQ(drawn, c.numbers) << "remote " << c.remote << ", ctrl and shift " << c.ctrlShift;
        // The block's box and the section stand at the left of the screen's
        // bottom, the rear axle's block the lower one.
        float x = 0, y = 0;
        GetWheelBlockCentre(1.0f, wheel, 0, 0, x, y);
        EXPECT_NEAR(x, -0.88f, 1e-6);
        EXPECT_NEAR(y, 0.92f, 1e-6);
        EXPECT_NE(At(x + 0.11f, y - 0.07f), Backdrop) << "the box";
    }
}

TEST_F(CarDiagnosticsGlTest, SuspensionBarsShowLostTravelBentToeAndFreshDamageForOneFrame)
{
    Wheel& wheel = RearLeft();
    const Axle& axle = AxleOf(wheel);
    float c = 0, m = 0;
    GetWheelBlockCentre(1.0f, wheel, 0, 0, c, m);
    const float side = -1;
    const uint32_t grey = 0xFF808080u, orange = 0xFFFF8000u, red = 0xFFFF0000u, yellow = 0xFFFFFF00u;
    // The travel bar stands at c + 0.1 on a left wheel, 0.12 high; a
    // quarter of the most travel a wheel loses fills its lower quarter.
    const float travelX = c - side * 0.1f;
    const auto travelAt = [&](float share) { return At(travelX, m + 0.06f - share * 0.12f); };
    // The toe bar runs across the block at m + 0.05; a toe of pi/16 on a
    // left wheel fills from the centre half way to its right end.
    const auto toeAt = [&](float share) { return At(c + share * 0.06f, m + 0.05f); };

    DrawFrame([&] { DrawSuspensionBlock(1.0f, wheel, axle, 0, 0); });
    EXPECT_EQ(travelAt(0.1f), grey) << "an undamaged wheel";
    EXPECT_EQ(toeAt(0.5f), grey);

    // Damage between two frames: the bars flash yellow once, then grey.
    wheel.travelLoss = 0.25f * 0.03f * axle.tyreRadius;
    wheel.damageState[0] = DamageSome;
    wheel.toe = float(3.14159265358979 / 16);
    wheel.damageState[3] = DamageSome;
    for (uint32_t rest : {yellow, grey}) {
        DrawFrame([&] { DrawSuspensionBlock(1.0f, wheel, axle, 0, 0); });
        EXPECT_EQ(travelAt(0.2f), orange) << "the lost quarter";
        EXPECT_EQ(travelAt(0.3f), rest) << "the travel above it";
        EXPECT_EQ(toeAt(0.4f), orange) << "the bent toe";
        EXPECT_EQ(toeAt(0.6f), rest);
        EXPECT_EQ(toeAt(-0.4f), rest) << "the other side of the centre";
    }
    EXPECT_EQ(wheel.damageState[0], DamageSome) << "the car's damage is left as it was";

    // At its limit the part shows red.
    wheel.travelLoss = 0.03f * axle.tyreRadius;
    wheel.damageState[0] = DamageAtLimit;
    DrawFrame([&] { DrawSuspensionBlock(1.0f, wheel, axle, 0, 0); });
    EXPECT_EQ(travelAt(0.9f), red);
}

TEST_F(CarDiagnosticsGlTest, TheReadoutBoxesShowTheClutchHeatBesideTheDashOrThePedals)
{
    // The right box ends at 0.34 beside a virtual dashboard, else 0.26 left
    // of the bottom bar's end (0.92 with the pedal bars); the left box is
    // its mirror image, with the heat bar across it 0.03 above the bottom.
    const struct {
        int dash, pedals;
        float right;
    } places[] = {{0, 0, 0.74f}, {0, 1, 0.66f}, {1, 1, 0.34f}};
    const uint32_t grey = 0xFF808080u, orange = 0xFFFF8000u, red = 0xFFFF0000u;
    for (const auto& place : places) {
        SCOPED_TRACE(place.right);
        const float left = -place.right;
        car->engine.clutchHeat = 0.5f;
        DrawFrame([&] { DrawAccelerationReadouts(*car, 1.0f, place.dash, place.pedals); });
        EXPECT_NE(At(place.right - 0.05f, 0.93f), Backdrop) << "the right box";
        EXPECT_EQ(At(place.right + 0.01f, 0.93f), Backdrop) << "right of the right box";
        EXPECT_EQ(At(left + 0.03f, 0.97f), red) << "half hot: past the orange share";
        EXPECT_EQ(At(left + 0.07f, 0.97f), grey) << "the cool rest";
        car->engine.clutchHeat = 0.1f;
        DrawFrame([&] { DrawAccelerationReadouts(*car, 1.0f, place.dash, place.pedals); });
        EXPECT_EQ(At(left + 0.014f, 0.97f), orange) << "a little heat";
        EXPECT_EQ(At(left + 0.05f, 0.97f), grey);
    }
}

TEST_F(CarDiagnosticsGlTest, AxleDisplaysReadTheDrivenCarsAlignment)
{
    // A few seconds round a bend, so that the wheels have loads and the
    // suspension has moved.
    EngageGear(*car, 2, 5, 0.3f);
    car->inputs.words[InputSteer] = SteeringWordFor(*car, 0.1);
    Step(300);
    ASSERT_GT(ForwardSpeed(*car), 2);
    DrawFrame([&] { DrawWheelDisplays(*car); });

    const CarSetup& setup = *car->data.setup;
    const auto degrees = [](double rad) { return rad * 180 / 3.14159265358979; };
    char line[64];
    for (int a = 0; a < 2; a++) {
        const Axle& axle = car->axles[a];
        const SetupAxle& block = setup.axles[a];
        const char* kind = axle.suspensionType == 2 ? "Front Fork" : "Trailing Arm";
        std::snprintf(line, sizeof line, "%s : %s", a == 1 ? "FRONT" : "REAR", kind);
        EXPECT_TRUE(HasText(line)) << line;
        std::snprintf(line, sizeof line, "Track : %.3f", double(axle.trackWidth));
        EXPECT_TRUE(HasText(line)) << line;
        // The setup's camber of each side, 0.1 degree a step from 45.
        for (int camber : {int(block.camberLeft), int(block.camberRight)}) {
            std::snprintf(line, sizeof line, "Camber : %+.2f", (camber - 45) * 0.1);
            EXPECT_TRUE(HasText(line)) << line;
        }
        std::snprintf(line, sizeof line, "Caster : %.2f", degrees(axle.casterAngle));
        EXPECT_TRUE(HasText(line)) << line;
        std::snprintf(line, sizeof line, "Inclination : %.2f", degrees(axle.kingpinInclination));
        EXPECT_TRUE(HasText(line)) << line;
    }
    EXPECT_EQ(Texts.size(), 2u * (1 + 1 + 2 * 4)) << "per axle a title, the track and four lines per wheel";

    // A car driven elsewhere shows its axles without readings.
    Texts.clear();
    car->net.remote = 1;
    DrawFrame([&] { DrawWheelDisplays(*car); });
    EXPECT_EQ(Texts.size(), 2u) << "the titles alone";
    car->net.remote = 0;
}

TEST_F(CarDiagnosticsGlTest, AFrameOfTheDisplaysAllocatesNothing)
{
    SetHudInterfaceHooks(HudInterfaceHooks{});
    const auto frame = [&] {
        BeginDeviceScene();
        for (int panel : {TyreTemperaturePanel, SuspensionPanel})
            DrawWheelPanelBlocks(*car, panel, 1.0f, 0, 0);
        DrawWheelDisplays(*car);
        EndDeviceScene();
    };
    frame();  // the first fills the device's buffers
    StartCountingAllocations();
    frame();
    EXPECT_EQ(StopCountingAllocations(), 0);
}

} // namespace
