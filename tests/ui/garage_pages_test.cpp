// The garage's setup pages: the rows' numbers against their raw values and
// limits, the Info and Tyres pages' conversions against GNU units, the
// Downforce page's figures against the square of the speed, the gear rows'
// ratio encoding, and which tabs a car shows.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "garage_pages_fixture.h"

namespace {

// GNU units as the oracle: the value of `amount` in `unit`, or NaN when
// the program is missing or does not understand.
double UnitsConvert(const std::string& amount, const std::string& unit)
{
    const std::string command = "units -t '" + amount + "' '" + unit + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return NAN;
    char line[128] = {};
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    pclose(pipe);
    char* end = nullptr;
    const double value = read ? std::strtod(line, &end) : NAN;
    return read && end != line ? value : NAN;
}

bool HaveUnits() { return std::system("command -v units >/dev/null 2>&1") == 0; }

std::string Amount(double value, const char* unit)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.9g %s", value, unit);
    return text;
}

// The number after `prefix` in a text ("(1 bhp)" with "(": 1).
double NumberAfter(const std::string& text, const char* prefix)
{
    const size_t at = text.find(prefix);
    return at == std::string::npos ? NAN : std::strtod(text.c_str() + at + std::strlen(prefix), nullptr);
}

} // namespace

// Every figure the Info page shows in a second unit is the first one
// converted as GNU units converts it: mass in pounds, power to weight in
// horsepower per tonne, and the engine's power and torque lines.
TEST_F(GaragePagesTest, InfoPageUnitsAgreeWithGnuUnits)
{
    if (!HaveUnits())
        GTEST_SKIP() << "GNU units is not installed";
    int checked = 0;
    for (int index = 0; index < CarCount; index += 4) {
        ASSERT_TRUE(LoadCar(index));
        SCOPED_TRACE(CarNameTable[index].code);
        DrawPage(CarInfoTabInfo);
        const UiItem* mass = ItemWithText(GetText(TX_3a_ttlmaskl));
        ASSERT_NE(mass, nullptr);
        EXPECT_FLOAT_EQ(mass->value.Float(), car.mass);
        EXPECT_NEAR(mass->param.Float(), UnitsConvert(Amount(car.mass, "kg"), "lb"), 1e-6 * mass->param.Float());
        const UiItem* power = ItemWithText(GetText(TX_3a_pwrwtmti));
        ASSERT_NE(power, nullptr);
        EXPECT_NEAR(power->value.Float(), car.engine.maxPower / car.mass, 1e-4f);
        EXPECT_NEAR(power->param.Float(), UnitsConvert(Amount(power->value.Float(), "W/kg"), "hp/tonne"),
                    1e-5 * power->param.Float());
        // The engine lines print whole numbers: each equals the oracle's
        // value rounded.
        bool sawPower = false, sawTorque = false;
        for (int i = 0; i < DisplayList.count; ++i) {
            const std::string text = Shown(DisplayList.items[i]);
            if (text.rfind("Power : ", 0) == 0) {
                sawPower = true;
                EXPECT_EQ(NumberAfter(text, "("), std::round(UnitsConvert(Amount(car.engine.maxPower, "W"), "hp")))
                    << text;
            } else if (text.rfind("Torque : ", 0) == 0) {
                sawTorque = true;
                EXPECT_EQ(NumberAfter(text, "("),
                          std::round(UnitsConvert(Amount(car.engine.maxTorque, "N m"), "lbf ft")))
                    << text;
            }
        }
        EXPECT_TRUE(sawPower && sawTorque);
        checked++;
    }
    EXPECT_GE(checked, 4);
}

// The Tyres page's second pressure line reads the kPa of both sides in psi
// or bar as the profile asks, as GNU units converts them, with the same
// factor for every value (an asymmetric setup's two sides differ).
TEST_F(GaragePagesTest, TyrePressuresAgreeWithGnuUnitsInPsiAndBar)
{
    if (!HaveUnits())
        GTEST_SKIP() << "GNU units is not installed";
    ASSERT_TRUE(LoadCar(0));
    setup.flags &= static_cast<uint8_t>(~SetupSymmetric);
    setup.axles[1].pressureLeft = 137;
    setup.axles[1].pressureRight = 151;
    struct Case {
        int unit;
        const char* units;
        TextId format;
    } cases[] = {{0, "psi", TX_3g_conv_psi}, {1, "bar", TX_3g_conv_bar}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.units);
        EditPlayerProfile([&](PlayerProfileRecord& profile) { profile.pressureDisplay = c.unit; });
        DrawPage(6);
        const std::vector<const UiItem*> lines = ItemsWithText(GetText(c.format));
        ASSERT_EQ(lines.size(), 2u) << "one line per axle";
        // The front axle comes first.
        // Within a float's precision and the oracle's seven digits.
        const auto expectConverted = [&](float shown, double kilopascals) {
            const double oracle = UnitsConvert(Amount(kilopascals, "kPa"), c.units);
            EXPECT_NEAR(shown, oracle, 1e-6 * oracle) << kilopascals << " kPa";
        };
        expectConverted(lines[0]->value.Float(), 137);
        expectConverted(lines[0]->param.Float(), 151);
        expectConverted(lines[1]->value.Float(), setup.axles[0].pressureLeft);
    }
}

// Lift and drag grow with the square of the air speed: at twice the test
// speed every aero point's figures, and the total, are four times as large.
TEST_F(GaragePagesTest, DownforceFiguresQuadrupleAtTwiceTheSpeed)
{
    ASSERT_GE(FindCar([](const CarObject& c) { return !HasNoWings(c); }), 0) << "no car with wings";
    const auto figures = [&](float speed) {
        SetAeroTestSpeed(speed);
        DrawPage(7);
        std::vector<float> values;
        for (TextId id : {TX_3g_lift_x_n, TX_3g_drag_x_n})
            for (const UiItem* item : ItemsWithText(GetText(id)))
                values.push_back(item->value.Float());
        return values;
    };
    const std::vector<float> slow = figures(25), fast = figures(50);
    ASSERT_EQ(slow.size(), fast.size());
    ASSERT_GE(slow.size(), 4u) << "a wing and the total, lift and drag";
    int nonZero = 0;
    for (size_t i = 0; i < slow.size(); ++i) {
        EXPECT_NEAR(fast[i], 4 * slow[i], 1e-5f * std::fabs(fast[i])) << "figure " << i;
        nonZero += slow[i] != 0 ? 1 : 0;
    }
    EXPECT_GT(nonZero, 2);
    // The test speed's own row moves it by its step.
    SetAeroTestSpeed(40);
    DrawPage(7);
    const UiItem* speed = ItemWithText(GetText(TX_3g_tst_x_ms));
    ASSERT_NE(speed, nullptr);
    Click(*ItemAfter(speed, UiFloatUp));
    EXPECT_NEAR(AeroTestSpeed, 40.1f, 1e-4f);
}

// A gear row shows the setups' ratio encoding, 0.5 + 7 v / 65535: 0.500 and
// 7.500 at its ends and the same number the setup's own decoder gives in
// between; its buttons stop at the ends and step by a thousandth to the
// stored value nearest the new ratio (near the top of the range a divisor
// of 65534 would land a whole step off).
TEST_F(GaragePagesTest, GearRowsDecodeAndStoreTheSetupRatioEncoding)
{
    ASSERT_GE(FindCar([](const CarObject& c) { return c.data.gearCount > 4; }), 0);
    const auto nearest = [](double ratio) { return static_cast<int>(std::lround((ratio - 0.5) * 65535 / 7)); };
    struct Case {
        const char* name;
        int raw;
        const char* shown;
        int upSteps, downSteps;
        int expected;
    } cases[] = {
        {"bottom end, down stays", 0, "First 0.500", 0, 1, 0},
        {"top end, up stays", 65534, "First 7.500", 1, 0, 65534},
        {"7.199 up to 7.200", nearest(7.199), "First 7.199", 1, 0, nearest(7.2)},
        {"7.491 down to 7.490", nearest(7.491), "First 7.491", 0, 1, nearest(7.49)},
        {"one", nearest(1.0), "First 1.000", 0, 0, nearest(1.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setup.gears[0] = static_cast<uint16_t>(c.raw);
        DrawPage(5);
        const UiItem* row = ItemWithText(GetText(TX_3a_grrat1st));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(Shown(*row), c.shown);
        EXPECT_FLOAT_EQ(row->value.Float(), DecodeSetupRatio(static_cast<uint16_t>(c.raw)));
        for (int i = 0; i < c.upSteps; ++i)
            Click(*ItemAfter(row, UiWideUp));
        for (int i = 0; i < c.downSteps; ++i)
            Click(*ItemAfter(row, UiWideDown));
        EXPECT_EQ(setup.gears[0], c.expected);
    }
    setup.finalDrive = 65534;
    DrawPage(5);
    const UiItem* finalDrive = ItemWithText(GetText(TX_3a_fnldvval));
    ASSERT_NE(finalDrive, nullptr);
    EXPECT_EQ(Shown(*finalDrive), "Final Drive Ratio 7.500");
}

// Byte rows print shown = min + (raw - rawMin) (max - min) / (rawMax -
// rawMin); their buttons step the raw byte within its range and call the
// hook; an asymmetric setup's two sides get a pair of controls each, a
// symmetric one a single pair that moves the left side.
TEST_F(GaragePagesTest, ByteRowsShowTheirScaleAndStepWithinTheirRange)
{
    ASSERT_GE(FindCar([](const CarObject& c) { return (c.data.tractionControl & 1) != 0; }), 0)
        << "no car with traction control";
    setup.tcSlip = 35;
    DrawPage(CarInfoTabBrakes);
    const UiItem* slip = ItemWithText(GetText(TX_3h_tcmaxslp));
    ASSERT_NE(slip, nullptr);
    EXPECT_EQ(Shown(*slip), "TC Allowed Slip 3.5%");
    setup.tcSlip = 100;
    Calls.clear();
    Click(*ItemAfter(slip, UiByteUp));
    EXPECT_EQ(setup.tcSlip, 100) << "the plus button stops at the top of the range";
    DrawPage(CarInfoTabBrakes);  // one click completes per pass
    slip = ItemWithText(GetText(TX_3h_tcmaxslp));
    Click(*ItemAfter(slip, UiByteDown));
    EXPECT_EQ(setup.tcSlip, 99);
    EXPECT_EQ(Calls.size(), 2u) << "every click tells the garage";

    for (bool symmetric : {true, false}) {
        SCOPED_TRACE(symmetric ? "symmetric" : "asymmetric");
        setup.flags = static_cast<uint8_t>(symmetric ? setup.flags | SetupSymmetric : setup.flags & ~SetupSymmetric);
        for (SetupAxle& axle : setup.axles) {
            axle.camberLeft = 30;   // -1.5 degrees
            axle.camberRight = 60;  // +1.5 degrees
        }
        DrawPage(6);
        const UiItem* pressure = ItemWithText(GetText(TX_3g_press_lr));
        ASSERT_NE(pressure, nullptr);
        int sliders = 0;
        for (const UiItem* item = pressure + 1; item < DisplayList.items + DisplayList.count && item->kind != UiNumberLeft;
             ++item)
            sliders += item->kind == UiWideSlider ? 1 : 0;
        EXPECT_EQ(sliders, symmetric ? 1 : 2);
        const std::vector<const UiItem*> cambers = ItemsWithText(GetText(TX_3g_camb_abs));
        const std::vector<const UiItem*> adjusts = ItemsWithText(GetText(TX_3g_camb_adj));
        const UiItem* camber = !cambers.empty() ? cambers.front() : !adjusts.empty() ? adjusts.front() : nullptr;
        ASSERT_NE(camber, nullptr);
        EXPECT_NE(Shown(*camber).find("-1.5"), std::string::npos) << Shown(*camber);
        EXPECT_NE(Shown(*camber).find("+1.5"), std::string::npos) << Shown(*camber);
    }
}

// The Downforce tab shows only for a car with wings, the Passengers tab
// only for one with seats beside or behind the driver; a page the car
// does not have falls back to Info.
TEST_F(GaragePagesTest, TabsFollowTheCarAndAMissingPageFallsBackToInfo)
{
    const int wingless = FindCar([](const CarObject& c) { return HasNoWings(c) != 0; });
    ASSERT_GE(wingless, 0) << "no car without wings";
    DrawPage(7);
    EXPECT_EQ(CarInfoTab, CarInfoTabInfo);
    EXPECT_EQ(ItemWithText(GetText(TX_3a_grgdownf)), nullptr);
    EXPECT_NE(ItemWithText(GetText(TX_3a_ttlmaskl)), nullptr) << "the Info page is drawn instead";
    const UiItem* tab = ItemWithText(GetText(TX_3a_grgsteer));
    ASSERT_NE(tab, nullptr);
    Click(*tab);
    EXPECT_EQ(CarInfoTab, 4);
}

// The colourable parts are the body model's parts named "M1" to "M4" in
// either case that the setup's body option draws, in part order; the
// Colours page offers an editor per part, and a slider's change lands in
// the garage's colour set (the body's first four colours) before the
// garage's body hook hears of it.
TEST_F(GaragePagesTest, ColourEditorsFollowTheMirrorPartsAndWriteTheColourSet)
{
    ASSERT_TRUE(LoadCar(0));
    ObjectModel model;
    for (const char* name : {"m3", "body", "M1", "M5", "M2"}) {
        model.subModels.emplace_back();
        std::snprintf(model.subModels.back().name, sizeof model.subModels.back().name, "%s", name);
    }
    const auto fake = std::make_unique<CarObject>();
    fake->data.bodyModel = &model;
    fake->data.optionCount = 1;
    fake->data.options[0].value = ~(1 << 4);  // the option does not draw the last "M2"
    FindMirrorParts(fake.get());
    fake->data.bodyModel = nullptr;
    EXPECT_EQ(MirrorParts.body[0], 2);
    EXPECT_EQ(MirrorParts.body[1], 0);
    EXPECT_EQ(MirrorParts.body[2], -1);
    EXPECT_EQ(MirrorParts.cockpit[0], -1);

    colours.colours[2] = {40, 50, 60, 0};
    DrawPage(CarInfoTabColours);
    std::vector<const UiItem*> sliders;
    for (int i = 0; i < DisplayList.count; ++i)
        if (DisplayList.items[i].kind == UiColourSlider)
            sliders.push_back(&DisplayList.items[i]);
    ASSERT_EQ(sliders.size(), 6u) << "red, green and blue for each of the two parts";
    EXPECT_EQ(*sliders[0]->value.Pointer<uint8_t>(), 40) << "the first editor shows colour M3";
    Calls.clear();
    *sliders[1]->value.Pointer<uint8_t>() = 155;  // a drag of its green slider
    sliders[1]->action(&owner, 0, 0);
    EXPECT_EQ(colours.colours[2].green, 155);
    EXPECT_EQ(colours.colours[2].red, 40);
    EXPECT_EQ(Calls.size(), 1u);
    FindMirrorParts(nullptr);
    EXPECT_EQ(MirrorParts.body[0], -1);
}

// Every page of every car draws within the display list's room, and every
// number it shows is finite.
TEST_F(GaragePagesTest, EveryPageOfEveryCarDrawsFiniteFigures)
{
    for (int index = 0; index < CarCount; ++index) {
        ASSERT_TRUE(LoadCar(index));
        SCOPED_TRACE(CarNameTable[index].code);
        for (int tab = 0; tab < 9; ++tab) {
            SCOPED_TRACE(tab);
            DrawPage(tab);
            EXPECT_LT(DisplayList.count, MaxUiItems);
            for (int i = 0; i < DisplayList.count; ++i) {
                const UiItem& item = DisplayList.items[i];
                if (item.kind == UiNumberLeft || item.kind == UiThousandthsLabel || item.kind == UiAngleLabel) {
                    EXPECT_TRUE(std::isfinite(item.value.Float()) && std::isfinite(item.param.Float()))
                        << Shown(item);
                }
            }
        }
    }
}
