// The diagnostic displays' rules on the null device: the temperature
// scale's bands and their ends, and a car whose tyres were never built
// (no capacities, no sizes) drawn without dividing by zero.
#include <cfenv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "graphics/car_diagnostics.h"
#include "graphics_fixture.h"
#include "support/plain_car.h"

namespace {

TEST(TemperatureColourTest, BandsRunFromBlackThroughBlueAndGreenToRed)
{
    const float R = 353.15f;
    struct Case {
        float d;
        uint32_t colour;
    };
    const Case cases[] = {
        {-80, 0xFF000000u},   {-50, 0xFF000000u},  // 50 K or more below: black
        {-37.5f, 0xFF00007Fu}, {-25, 0xFF0000FFu},  // blue rising
        {-12.5f, 0xFF007F7Fu}, {0, 0xFF00FF00u},    // blue to green
        {12.5f, 0xFF7F7F00u},  {24.9f, 0xFFFD0100u}, // green to red
        {25, 0xFFFF0000u},     {400, 0xFFFF0000u},   // 25 K or more above: red
    };
    for (const Case& c : cases)
        EXPECT_EQ(TemperatureColour(R + c.d, R), c.colour) << "d " << c.d;
    EXPECT_EQ(TemperatureColour(std::numeric_limits<float>::quiet_NaN(), R), 0xFF000000u) << "no temperature";
}

std::vector<std::string> Numbers;

class CarDiagnosticsTest : public GraphicsTest {
protected:
    void SetUp() override
    {
        GraphicsTest::SetUp();
        CreateDevice();
        Numbers.clear();
        HudInterfaceHooks hooks;
        hooks.drawText = [](const char* text, float x, float, float, float, uint32_t, int, int) {
            Numbers.push_back(text);
            return x;
        };
        SetHudInterfaceHooks(hooks);
    }
};

TEST_F(CarDiagnosticsTest, ACarWithoutTyreSizesDrawsWithoutDividingByZero)
{
    PlainCar plain;
    CarObject& car = plain.car;
    car.axles[0].tyreRadius = car.axles[1].tyreRadius = 0;
    car.axles[0].suspensionType = car.axles[1].suspensionType = 4;  // both arms' bars
    feenableexcept(FE_DIVBYZERO | FE_INVALID);
    BeginScreenBatch(nullptr);
    EndScreenBatch();
    for (int panel : {TyreTemperaturePanel, SuspensionPanel})
        DrawWheelPanelBlocks(car, panel, 1.0f, 0, 0);
    DrawWheelDisplays(car);
    fedisableexcept(FE_ALL_EXCEPT);
    // Tyres at 0 K read as the coldest reading.
    int coldest = 0;
    for (const std::string& n : Numbers)
        coldest += n == "-99";
    EXPECT_EQ(coldest, 4 * 3);
}


TEST(AccelerationReadoutTest, EachAxisShowsItsSizeHeldTo999AndAnArrowForItsSign)
{
    struct Case {
        float sideways, forward;
        const char* sidewaysText;
        const char* forwardText;
    };
    const Case cases[] = {
        {1.25f, 0.5f, "1.25 ~", "| 0.50"},
        {-0.8f, -1.1f, "0.80 \x7F", "} 1.10"},
        {12.3f, -15.0f, "9.99 ~", "} 9.99"},  // held to what the box can show
        {0.004f, -0.004f, "0.00 {", "{ 0.00"},  // too little for a direction
        {0.0f, 0.006f, "0.00 {", "| 0.01"},
    };
    PlainCar car;
    for (const Case& c : cases) {
        car.car.step.gValues = Vec3{c.sideways, c.forward, 1.0f};
        char sideways[24], forward[24];
        FormatAccelerationReadouts(car.car, sideways, forward, sizeof sideways);
        EXPECT_STREQ(sideways, c.sidewaysText) << c.sideways;
        EXPECT_STREQ(forward, c.forwardText) << c.forward;
    }
}

} // namespace
