// What the dashboards read from a car and show, on the null device: the
// gear letter, the lamps, the fuel line, the shift lights, and the texts of
// the digital read-outs and dials as handed to the interface.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "graphics_fixture.h"
#include "session/services.h"
#include "support/plain_car.h"

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

struct DrawnText {
    std::string text;
    float x, y;
    int codePage;
};
std::vector<DrawnText> Texts;

// A text as the dashboards draw it: every character lowered by the shift
// of its glyph set.
std::string Unshifted(const std::string& text, int shift)
{
    std::string plain;
    for (char c : text)
        plain += char(uint8_t(c) - shift);
    return plain;
}

class GaugesTest : public GraphicsTest {
protected:
    void SetUp() override
    {
        GraphicsTest::SetUp();
        CreateDevice();
        Texts.clear();
        HudInterfaceHooks hooks;
        hooks.drawText = [](const char* text, float x, float y, float, float, uint32_t, int codePage, int) {
            Texts.push_back({text, x, y, codePage});
            return x;
        };
        SetHudInterfaceHooks(hooks);
        SetUpDashGauges();
        EditPlayerProfile([](PlayerProfileRecord& p) { p.speedDisplay = 1; });
        car.car.data.carClass = 1;
        car.car.data.fuelCapacity = 50;
        car.car.engine.maxSpeed = 800;
        car.car.engine.idleSpeed = 90;
        car.car.engine.maxPowerSpeed = 700;
        car.car.tuning.topSpeed = 60;
    }

    PlainCar car;
};

TEST_F(GaugesTest, TheGearLetterFollowsTheGearAndABadGearShowsNothing)
{
    struct Case {
        int gear;
        char letter;
    };
    const Case cases[] = {{0, ','}, {1, '+'}, {2, '1'}, {8, '7'}, {9, 0}, {-1, 0}};
    for (const Case& c : cases) {
        car.car.step.gear = c.gear;
        SetGearLetter(car.car);
        EXPECT_EQ(Unshifted(DashGearLetter(), 96), c.letter ? std::string(1, c.letter) : "") << "gear " << c.gear;
    }
    // The rev counter carries it as its label.
    EXPECT_EQ(DashGauges.revCounter.label, DashGearLetter());
}

TEST_F(GaugesTest, LampsShowTheCarsState)
{
    struct Case {
        const char* what;
        void (*set)(CarObject&);
        uint32_t lamps;
    };
    const Case cases[] = {
        {"nothing on", [](CarObject&) {}, 0},
        {"headlights", [](CarObject& k) { k.lamps.headlightsOn = 1; }, DashLampHeadlights},
        {"handbrake", [](CarObject& k) { k.step.handbrake = 0.5f; }, DashLampHandbrake},
        {"pit limiter", [](CarObject& k) { k.race.pitSpeedLimit = 80; }, DashLampPitLimiter},
        {"traction control cutting", [](CarObject& k) { k.step.tcFactor = 2; }, DashLampTraction},
        {"left indicator", [](CarObject& k) { k.lamps.lightSwitches[LeftIndicatorSwitch].state = 1; },
         DashLampLeftIndicator},
        {"right indicator", [](CarObject& k) { k.lamps.lightSwitches[RightIndicatorSwitch].state = 1; },
         DashLampRightIndicator},
        {"over the limit", [](CarObject& k) { k.engine.smoothedSpeed = 801; }, DashLampOverRevving},
        {"stalling", [](CarObject& k) {
             k.engine.running = 1;
             k.engine.speed = 20;
         },
         DashLampStalled},
        {"a shift-light car in a gear its gearbox has no ratio for",
         [](CarObject& k) {
             k.data.carClass = 10;
             k.step.gear = 12;
             k.engine.smoothedSpeed = 300;
         },
         0},
        {"running at idle", [](CarObject& k) {
             k.engine.running = 1;
             k.engine.speed = 90;
             k.engine.smoothedSpeed = 90;
         },
         0},
    };
    for (const Case& k : cases) {
        PlainCar fresh;
        fresh.car.engine = car.car.engine;
        fresh.car.data.carClass = car.car.data.carClass;
        k.set(fresh.car);
        EXPECT_EQ(GetDashLampFlags(fresh.car), k.lamps) << k.what;
    }
}

TEST_F(GaugesTest, TheFuelLineShowsThePercentAndTheLapsLeft)
{
    struct Case {
        float capacity, fuel, usedInLaps;
        int laps;
        const char* line;
    };
    const Case cases[] = {
        {50, 25, 0, 0, "Fuel 50.0%   "},
        {50, 50, 0, 0, "Fuel 99.9%   "},          // a full tank keeps to four figures
        {50, 25, 10, 4, "Fuel 50.0% 10.0L"},      // 2.5 litres a lap: ten laps left, ending at column 16
        {50, 25, 0, 3, "Fuel 50.0%   "},          // laps counted but no fuel used: no estimate
        {0, 25, 0, 0, "Fuel 0.0%   "},            // no tank capacity: nothing divided by it
    };
    for (const Case& c : cases) {
        car.car.data.fuelCapacity = c.capacity;
        car.car.race.fuel = c.fuel;
        car.car.lap.fuelUsedInLaps = c.usedInLaps;
        car.car.lap.fuelLaps = c.laps;
        char line[32];
        FormatFuelText(car.car, line, sizeof line);
        EXPECT_STREQ(line, c.line);
    }
    char small[8] = "xxxxxxx";
    FormatFuelText(car.car, small, sizeof small);
    EXPECT_STREQ(small, "") << "a buffer too short for the line stays empty";
}

TEST_F(GaugesTest, ShiftLightsLightByTheEngineSpeed)
{
    struct LcdCase {
        float rpm;
        uint32_t lamps;
        int lit;
    };
    const LcdCase lcd[] = {{7700, 0, 0}, {7701, 0, 1}, {7900, 0, 2}, {9300, 0, 8}, {12000, 0, 8},
                           {3000, DashLampOverRevving, 9}, {3000, DashLampShiftUp, 9}};
    for (const LcdCase& c : lcd)
        EXPECT_EQ(LcdShiftLightsLit(c.rpm, c.lamps), c.lit) << c.rpm << " rpm";
    // The steering wheel's lights between the two shift-light speeds 600
    // and 700 rad/s: the first from 500.
    struct WheelCase {
        float speed;
        uint32_t lamps;
        int state;
    };
    const WheelCase wheel[] = {{400, 0, 0}, {501, 0, 1}, {650, 0, 2}, {701, 0, 3}, {100, DashLampShiftUp, 4}};
    for (const WheelCase& c : wheel)
        EXPECT_EQ(WheelShiftState(c.speed, 600, 700, c.lamps), c.state) << c.speed << " rad/s";
}

TEST_F(GaugesTest, TheVirtualDashShowsADigitalSpeedHeldTo999)
{
    car.car.data.carClass = 5;
    struct Case {
        float kmh;
        const char* shown;
    };
    const Case cases[] = {{0, "0"}, {123.4f, "123"}, {1200, "999"}};
    for (const Case& c : cases) {
        Texts.clear();
        car.car.step.speedometer = c.kmh / 3.6f;
        EXPECT_EQ(DrawVirtualDash(car.car, 1.0f), 2);
        ASSERT_FALSE(Texts.empty());
        // The first text is the read-out, in the letter glyphs, then its unit.
        EXPECT_EQ(Unshifted(Texts[0].text, 96), c.shown) << c.kmh << " km/h";
        ASSERT_GE(Texts.size(), 2u);
        EXPECT_EQ(Texts[1].text, "km/h");
    }
}

TEST_F(GaugesTest, DialNumbersFollowTheScale)
{
    // The speedometer of a car that reaches 216 km/h reads to 210 in steps
    // of 5: 42 ticks, a number on every 4th; the rev counter to 9 in half
    // ticks, a number at every thousand.
    car.car.data.carClass = 1;
    EXPECT_EQ(DrawVirtualDash(car.car, 1.0f), 1);
    std::vector<std::string> numbers;
    for (const DrawnText& t : Texts)
        if (t.codePage == 0)
            numbers.push_back(t.text);
    const std::vector<std::string> expected = {"0",  "20",  "40",  "60",  "80", "100", "120", "140", "160", "180",
                                               "200", "0", "1",   "2",   "3",   "4",  "5",   "6",   "7",   "8",
                                               "9",  "0",  "1"};
    EXPECT_EQ(numbers, expected);
}

TEST_F(GaugesTest, ADialWithoutAStepOrRangeRestsItsNeedleAtTheStart)
{
    Gauge g;
    InitGauge(g, 0, 0, nullptr, -0.667f * Pi, -1.333f * Pi);
    EXPECT_FLOAT_EQ(GaugeNeedleAngle(g, 50), -0.667f * Pi);
    g.value = 50;
    BeginDeviceScene();
    DrawDial(g, 1, 1, 0, 0xFF000000u, 1);  // no ticks, no division by nothing
    EndDeviceScene();
    InitGauge(g, 180, 5, nullptr, -0.667f * Pi, -1.333f * Pi);
    EXPECT_NEAR(GaugeNeedleAngle(g, 90), -0.667f * Pi - 0.6665f * Pi, 1e-5f);
}

} // namespace
