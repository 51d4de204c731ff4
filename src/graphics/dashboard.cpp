// A car's own dashboard drawn into its clock texture, by its dashboard
// type: the dials of the clock dashboards, the steering-wheel display, the
// LCD display; and the virtual dashboard the in-race display draws over
// the bottom of the screen. Everything is read from the car's state; the
// dashboards write nothing into the car.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

#include "graphics/gauges_local.h"
#include "graphics/hud_local.h"
#include "graphics/local.h"
#include "session/services.h"
#include "vehicle/services.h"

namespace {

constexpr float Pi = std::numbers::pi_v<float>;
// Turns rad/s, the unit the engine speeds are held in, into rpm by a factor of about 9.55: 800
// rad/s read about 7639 rpm. The LCD shift lights are chosen with it.
constexpr float RpmPerRadS = 60.0f / (2 * Pi);
// The rev counter reads thousands of rpm.
constexpr float RevCounterPerRadS = 1.0f / (2 * Pi) * 0.06f;
constexpr uint32_t Opaque = 0xFF000000u;

// "Screen Flags " bit: the manual shift indicator.
constexpr int ManualShiftIndicatorFlag = 0x10000;
// "Clocks Internal " and the custom view's clocks mode: the car's own
// dashboard, and the virtual dashboard.
constexpr int ClocksDashboard = 1, ClocksVirtual = 2;

// Classes whose dashboards read the speed digitally.
bool HasDigitalSpeed(int carClass) { return carClass == 5 || carClass == 11; }
// A wider list than the clock dashboards use: classes 4 and 10 get digits on the virtual dashboard
// but a dial speedometer from DrawDialDashboard.
bool HasVirtualDigitalSpeed(int carClass)
{
    return carClass == 4 || carClass == 5 || carClass == 10 || carClass == 11;
}
// A car of this class gets the shift-up lamp without the player's manual shift indicator flag; see
// GetDashLampFlags.
constexpr int ShiftIndicatorClass = 10;

// Lamp colours.
constexpr uint32_t LampRed = MakeColour(255, 48, 48), LampOrange = MakeColour(240, 144, 48);
constexpr uint32_t LampGreen = MakeColour(48, 208, 48), LampDarkRed = MakeColour(192, 32, 32);
// LampUnlit is a dark grey rather than black, so that an unlit lamp still shows as a lens on a
// black background. The white dials of type 2 take LampBlack for the same purpose.
constexpr uint32_t LampBlue = MakeColour(48, 48, 240), LampUnlit = MakeColour(32, 32, 32);
constexpr uint32_t LampBlack = 0xFF000000u;

// The clock texture of each dashboard type and how it is drawn.
enum DashLayout { LayoutDials, LayoutDescribed, LayoutWheel, LayoutLcd };
struct DashboardKind {
    const char* texture;
    DashLayout layout;
};
// Indexed by the dashboard type less one, so the order of the entries is the numbering of the
// types. Types 4 and 5 share a layout and differ in texture and ink.
constexpr DashboardKind DashboardKinds[] = {
    {"CLOCKS~B", LayoutDials}, {"CLOCKS~W", LayoutDials}, {"CLOCKS~F", LayoutDescribed},
    {"CLOCKS~1", LayoutWheel}, {"CLOCKS~3", LayoutWheel}, {"CLOCKS~M", LayoutLcd},
};
// Must equal the number of entries in DashboardKinds: KindOfType checks against it, and a larger
// count would let a type read past the table.
constexpr int DashboardTypeCount = 6;

// Null for type 0 and for a type past the table. DrawDashboard then draws nothing, and
// DashboardTextureName returns null in turn.
const DashboardKind* KindOfType(int type)
{
    return type >= 1 && type <= DashboardTypeCount ? &DashboardKinds[type - 1] : nullptr;
}

// The colour the texture is cleared to, and the ink the type draws in.
uint32_t ClearColourOfType(int type)
{
    // With a colour shift the white face is cleared to mid grey instead; the same ColourShift goes
    // to the dials as their modulate argument.
    if (type == 2)
        return ColourShift ? MakeColour(128, 128, 128) : 0xFFFFFFFFu;
    if (type == 3)
        return MakeColour(Settings.gexDash);
    return 0xFF000000u;
}

// Begins from the default ink, so types 1 and 6 keep it whole and types 4 and 5 replace the text
// colour alone. It overwrites the global DashInk, so the caller has to save that first and put it
// back.
void SetInkOfType(int type)
{
    SetDefaultDashInk();
    DashInk.toTarget = true;
    const uint32_t standard = MakeColour(StandardColours[0]);
    if (type == 2 || type == 3) {
        DashInk.text = standard;
        DashInk.needle = standard;
    } else if (type == 4) {
        DashInk.text = MakeColour(Settings.gq8Dash);
    } else if (type == 5) {
        DashInk.text = MakeColour(Settings.nq1Dash);
    }
}

bool IsLocalCar(const CarObject& car) { return car.net.remote == 0; }

// Rounds down to a multiple of ten, so that the scale ends on a round figure: a top speed of 187
// in the player's unit gives a range of 180.
float RoundedSpeedRange(const CarObject& car, float unit)
{
    return 10.0f * std::floor(unit * car.tuning.topSpeed / 10.0f);
}

// The share of the tank the fuel fills, in tenths (the fuel dial's
// value); 0 for a car without a tank capacity.
float FuelTenths(const CarObject& car)
{
    const float capacity = car.data.fuelCapacity;
    // Half a tank gives 5, which matches the range of 10 that both fuel dials use.
    return capacity > 0 ? car.race.fuel * 10.0f / capacity : 0.0f;
}

// The rev counter's scale from the engine (thousands of rpm, red past its
// limit) and its reading.
void SetRevCounter(Gauge& revs, const CarObject& car)
{
    // The scale is worked out from the engine at each call, so the range, step and red mark follow
    // whichever car is drawn with the shared gauge. A reading of 628 rad/s becomes about 6.0 on
    // the dial.
    RevCounterScale scale;
    GetRevCounterScale(car.engine, scale);
    revs.style = GaugeHalfTicks;
    revs.range = scale.top;
    revs.step = scale.step;
    revs.redIndex = scale.marks;
    revs.value = DashEngineSpeed(car) * RevCounterPerRadS;
}

// The boost dial in psi, or in tenths of a bar.
void SetBoostDial(Gauge& boost, const CarObject& car)
{
    // For a boost of 0.8 the bar display gets a range of 8 tenths, and the psi display 11.76,
    // rounded to 12. Range and value must use the same unit factor, or the needle would not match
    // the scale.
    const bool bar = PlayerProfile.pressureDisplay == 1;
    const float unit = bar ? 10.0f : 14.7f;
    boost.range = int(std::lround(unit * car.engine.boost));
    // A negative manifold reading is held at 0, so the needle rests at the start of the scale.
    boost.value = std::max(unit * car.step.manifoldReading, 0.0f);
    boost.style = bar ? GaugeTenths : GaugePlain;
}

// A dial of the clock dashboards and its reading: the style, range and
// value set (a range of 0 keeps the gauge's own).
void DrawClockDashDial(Gauge& gauge, float x, float y, float radius, uint8_t style, int range, float value,
                       int modulate)
{
    // Takes one radius for both axes. The gauges are shared records, so what is set here stays in
    // them until the next dashboard sets it again.
    PlaceGauge(gauge, x, y, radius, radius);
    gauge.style = style;
    if (range > 0)
        gauge.range = range;
    gauge.value = value;
    DrawDial(gauge, 1.8f, 2.0f, modulate, Opaque, 1);
}

// A digit text raised into the clock glyphs, drawn over a dim "8" pattern
// of the same length, centred on x.
void DrawDigitsOverPattern(const char* digits, const char* pattern, int shift, float x, float y, float width,
                           float height, uint32_t colour)
{
    // Copies are made because ShiftDashText changes its text in place, and the caller's strings
    // are constant. Longer texts are cut to 23 characters. The dim pattern goes first so that the
    // lit digits cover it, and its equal length keeps each digit on its own 8.
    char lit[24], dim[24];
    std::snprintf(lit, sizeof lit, "%s", digits);
    std::snprintf(dim, sizeof dim, "%s", pattern);
    ShiftDashText(lit, shift);
    ShiftDashText(dim, shift);
    DrawDashString(dim, x, y, width, height, WithAlpha(colour, 0x30000000u), DashSymbolPage, DashAlignCentre);
    DrawDashString(lit, x, y, width, height, colour, DashSymbolPage, DashAlignCentre);
}

// The second text line of a local car's displays: the pit instructions
// while their panel is open, else the live setting.
void FormatSecondLine(const CarObject& car, char* text, int size)
{
    if (HudState.infoPanel == 4)
        std::snprintf(text, size_t(size), "%s", "Pit Instructions");
    else
        GetGraphicsTextHooks().formatLiveSetting(car, text, size);
}

} // namespace

const char* DashboardTextureName(int type)
{
    const DashboardKind* kind = KindOfType(type);
    return kind ? kind->texture : nullptr;
}

// The one engine speed, in rad/s, behind the rev counters, the shift lights and most lamps, so
// that they agree with each other. The stall lamp reads the engine's unsmoothed speed instead.
float DashEngineSpeed(const CarObject& car) { return car.engine.smoothedSpeed; }

void GetShiftLightSpeeds(const CarObject& car, float& lower, float& higher)
{
    // The first light comes on at the engine's peak power, where changing
    // up pays; the last halfway from there to the limit.
    lower = car.engine.maxPowerSpeed;
    // With peak power at 700 rad/s and the limit at 800, lower is 700 and higher 750.
    higher = 0.5f * (car.engine.maxPowerSpeed + car.engine.maxSpeed);
}

// Collects the lamp bits once for a drawing; the layouts then choose colours and priorities from
// them. The bits are independent, and several can be set together.
uint32_t GetDashLampFlags(const CarObject& car)
{
    uint32_t lamps = 0;
    const float shown = DashEngineSpeed(car);
    const EngineRecord& engine = car.engine;
    const bool indicatorWanted =
        car.data.carClass == ShiftIndicatorClass || (Settings.screenFlags & ManualShiftIndicatorFlag) != 0;
    // The gearbox's choice is asked only of a gear its ratio table holds.
    constexpr int GearTableSize = int(sizeof car.tuning.gearRatios / sizeof car.tuning.gearRatios[0]);
    // Has to be tested ahead of ChooseAutoGear in the condition below, where the short circuit
    // keeps a gear outside the table, such as a negative one, from reaching that call.
    const bool knownGear = car.step.gear >= 0 && car.step.gear < GearTableSize;
    if (indicatorWanted && IsLocalCar(car) && !car.tuning.autoGears && knownGear && ChooseAutoGear(car, shown) == 2)
        lamps |= DashLampShiftUp;
    if (car.lamps.headlightsOn)
        lamps |= DashLampHeadlights;
    if (car.step.handbrake > 0)
        lamps |= DashLampHandbrake;
    if (car.race.pitSpeedLimit != 0)
        lamps |= DashLampPitLimiter;
    // The lamp shows traction control either switched off or with a factor other than exactly 1.
    if (car.tuning.tcSwitchedOff || car.step.tcFactor != 1.0f)
        lamps |= DashLampTraction;
    if (car.lamps.lightSwitches[LeftIndicatorSwitch].state)
        lamps |= DashLampLeftIndicator;
    if (car.lamps.lightSwitches[RightIndicatorSwitch].state)
        lamps |= DashLampRightIndicator;
    if (shown > engine.maxSpeed)
        lamps |= DashLampOverRevving;
    // Lit while the engine still counts as running but turns at under a quarter of its idle speed:
    // with an idle of 100 rad/s, below 25.
    if (engine.running && engine.speed < engine.idleSpeed / 4)
        lamps |= DashLampStalled;
    return lamps;
}

void FormatFuelText(const CarObject& car, char* buffer, int size)
{
    constexpr int LineLength = 16;
    if (!buffer || size <= 0)
        return;
    // Clearing the whole buffer first means that a size too small for the line leaves an empty
    // string. Sixteen characters and their terminator need at least 17 bytes.
    std::memset(buffer, 0, size_t(size));
    if (size <= LineLength)
        return;
    const float capacity = car.data.fuelCapacity;
    // The cap at 99.9 keeps a full tank to four characters, so the percentage cannot grow into the
    // columns of the laps.
    const float percent = capacity > 0 ? std::min(car.race.fuel * 100.0f / capacity, 99.9f) : 0.0f;
    std::snprintf(buffer, size_t(size), "Fuel %.1f%%   ", double(percent));
    // The laps the fuel left lasts, once laps of fuel use were counted
    // (and fuel was used: no estimate divides by nothing).
    if (car.lap.fuelLaps > 0 && car.lap.fuelUsedInLaps > 0) {
        char laps[24];
        // With 9 units used over 3 laps, a lap costs 3, and 36 units left give "12.0L".
        const float perLap = car.lap.fuelUsedInLaps / float(car.lap.fuelLaps);
        std::snprintf(laps, sizeof laps, "%.1fL", double(car.race.fuel / perLap));
        const int length = int(std::strlen(laps));
        if (length <= LineLength) {
            // Sets the laps flush right in the 16 columns. "12.3L" has 5 characters and starts at
            // column 11, over the last two of the three blanks that follow "Fuel 50.0%".
            const int start = LineLength - length;
            for (int i = int(std::strlen(buffer)); i < start; ++i)
                buffer[i] = ' ';
            // The extra byte copies the terminator, which ends the line right after the L.
            std::memcpy(buffer + start, laps, size_t(length) + 1);
        }
    }
}

// Sets text in fixed columns though the font is proportional: each character is measured, then
// centred in its cell or squeezed to fit it. Changing figures therefore don't shift the rest of
// the line. At most 16 characters are drawn, and a pitch of 0 or less falls back to spaceWidth.
void DrawDashText(const char* text, float x, float y, float charWidth, float charHeight, float pitch,
                  float spaceWidth, uint32_t colour)
{
    // The font's glyph cell is 7 units wide; a glyph advances its width in
    // units over 7 of the character width plus a tenth of it.
    constexpr float CellUnits = 7.0f, Spacing = 0.1f;
    constexpr int MaxCharacters = 16;
    if (!text || charWidth <= 0)
        return;
    const float step = pitch > 0 ? pitch : spaceWidth;
    // The step is taken in the loop header, so blanks and characters missing from the font still
    // use up their column.
    for (int i = 0; i < MaxCharacters && text[i]; ++i, x += step) {
        if (text[i] == ' ')
            continue;
        const char one[2] = {text[i], 0};
        const float advance = DashTextWidth(one, charWidth, DashNamePage);
        if (advance <= 0)
            continue;  // not in the font
        // Undoes the advance formula to get back the glyph's own units. A glyph of 4 units
        // advances 4/7 + 0.1 of the character width, which gives 4 again; it is then moved right
        // by 3/14 of the width to sit in the middle. One of 9 units is drawn at 7/9 of the width.
        const float units = (advance / charWidth - Spacing) * CellUnits;
        if (units <= 0)
            continue;
        if (units < CellUnits)
            DrawDashString(one, x + (CellUnits - units) * 0.5f * charWidth / CellUnits, y, charWidth, charHeight,
                           colour, DashNamePage, DashAlignLeft);
        else
            DrawDashString(one, x, y, charWidth * CellUnits / units, charHeight, colour, DashNamePage,
                           DashAlignLeft);
    }
}

// Counts the lit lights from the left. At 7700 rpm none is lit, just above it one, at 8100 three,
// and from 9100 eight. The ninth is kept for the shift-up and over-revving lamps, which light the
// whole row at once.
int LcdShiftLightsLit(float rpm, uint32_t lamps)
{
    constexpr float FirstLightRpm = 7700.0f, RpmPerLight = 200.0f;
    constexpr int Lights = 9;
    if (lamps & (DashLampShiftUp | DashLampOverRevving))
        return Lights;
    if (rpm <= FirstLightRpm)
        return 0;
    return std::min(int(std::floor((rpm - FirstLightRpm) / RpmPerLight)) + 1, Lights - 1);
}

// Tested from the highest state down, so the first match wins. With lower at 700 and higher at
// 750, state 1 begins above 650, 2 above 700 and 3 above 750. State 4 comes from the shift-up lamp
// alone, whatever the engine speed.
int WheelShiftState(float engineSpeed, float lower, float higher, uint32_t lamps)
{
    if (lamps & DashLampShiftUp)
        return 4;
    if (engineSpeed > higher)
        return 3;
    if (engineSpeed > lower)
        return 2;
    if (engineSpeed > lower - (higher - lower))
        return 1;
    return 0;
}

void DrawDialDashboard(const CarObject& car, float unit, uint32_t lamps, TextureRecord*, float fps)
{
    DashGaugesRecord& g = EditDashGauges();
    const bool white = car.data.dashboardType == 2;
    const int modulate = ColourShift;
    const bool local = IsLocalCar(car);

    // Three lamps at the rev counter's foot.
    const float lampX[3] = {-0.62f, -0.52f, -0.42f};
    const float half = white ? 0.06f : 0.05f;
    const uint32_t off = white ? LampBlack : LampUnlit;
    // Each of the three lamps serves several signals, and the first match decides: an indicator
    // hides the pit limiter, and the handbrake hides traction control. The white dashboard has no
    // traction lamp.
    const uint32_t first = (lamps & (DashLampShiftUp | DashLampStalled)) ? LampRed : off;
    const uint32_t second = (lamps & (DashLampLeftIndicator | DashLampRightIndicator)) ? LampOrange
                            : (lamps & DashLampPitLimiter)                               ? LampGreen
                                                                                         : off;
    uint32_t third = off;
    if (lamps & DashLampHandbrake)
        third = LampDarkRed;
    else if (!white && (lamps & DashLampTraction))
        third = LampBlue;
    const uint32_t colours[3] = {first, second, third};
    for (int i = 0; i < 3; ++i)
        DrawDashLamp(lampX[i], -0.66f, half, half, colours[i], white ? 0 : 1);
    SetBlendMode(1, 0, 0, 1);

    // The rev counter: thousands of rpm, red past the engine's limit.
    PlaceGauge(g.revCounter, -0.52f, -0.5f, 0.34f, 0.34f);
    SetRevCounter(g.revCounter, car);
    DrawDial(g.revCounter, 2.4f, 1.0f, modulate, Opaque, 1);

    Gauge& speed = g.speedometer;
    // The digital read-out converts to the player's unit itself, so it gets the raw speed. The
    // dial branch below has to multiply by unit, as its range does.
    speed.value = car.step.speedometer;
    if (HasDigitalSpeed(car.data.carClass)) {
        PlaceGauge(speed, 0.6f, -0.77f, 0.22f, 0.33f);
        DrawDigitalSpeed(speed, modulate, Opaque);
    } else {
        speed.style = GaugePlain;
        PlaceGauge(speed, 0.5f, -0.5f, 0.34f, 0.34f);
        speed.range = int(RoundedSpeedRange(car, unit));
        speed.value = car.step.speedometer * unit;
        DrawDial(speed, 2.2f, 1.0f, modulate, Opaque, 1);
    }

    // The small dial at the right: the turbo's boost, or the frame rate.
    if (car.engine.flags & EngineTurbo) {
        // Must come before the dial is drawn: it sets the range that the 0 passed in the next call
        // leaves alone, and the style that is handed back unchanged.
        SetBoostDial(g.boost, car);
        DrawClockDashDial(g.boost, 0.75f, 0.24f, 0.175f, g.boost.style, 0, g.boost.value, modulate);
    } else {
        // The frame rate is held at 100 so that a higher one cannot push the value further.
        DrawClockDashDial(g.smallDialB, 0.75f, 0.24f, 0.175f, GaugePlain, 0, std::min(fps, 100.0f), modulate);
    }
    DrawClockDashDial(g.clock, -0.75f, 0.25f, 0.175f, GaugeClock, 12, 0, modulate);
    DrawClockDashDial(g.smallDialA, -0.25f, 0.42f, 0.28f, GaugeTens, 10, 3.33f, modulate);
    // The fuel gauge; a car driven elsewhere has no reading of it here.
    g.fuel.needle = local ? 1 : 0;
    DrawClockDashDial(g.fuel, 0.25f, 0.42f, 0.28f, GaugeTens, 10, FuelTenths(car), modulate);
    // The gauge is shared with the virtual dashboard, which doesn't set the needle itself; left at
    // 0 after a remote car, it would stay off there too.
    g.fuel.needle = 1;
}

void DrawWheelDashDisplay(const CarObject& car, float unit, uint32_t lamps)
{
    constexpr float SideX = 0.85f, LampHalf = 0.1f, ShiftHalf = 0.07f;
    const uint32_t shiftColours[4] = {MakeColour(30, 180, 30), MakeColour(160, 160, 30), MakeColour(230, 120, 30),
                                      MakeColour(250, 30, 30)};
    float lower = 0, higher = 0;
    GetShiftLightSpeeds(car, lower, higher);
    const int state = WheelShiftState(DashEngineSpeed(car), lower, higher, lamps);
    // The two halves mirror each other except for the middle lamp, which is the pit limiter on the
    // left and traction control on the right.
    for (int side = -1; side <= 1; side += 2) {
        const float x = SideX * float(side);
        DrawDashLamp(x, -0.425f, LampHalf, LampHalf, (lamps & DashLampOverRevving) ? LampRed : LampUnlit, 1);
        const uint32_t middle = side < 0 ? ((lamps & DashLampPitLimiter) ? LampGreen : LampUnlit)
                                         : ((lamps & DashLampTraction) ? LampBlue : LampUnlit);
        DrawDashLamp(x, -0.3f, LampHalf, LampHalf, middle, 1);
        DrawDashLamp(x, -0.175f, LampHalf, LampHalf, (lamps & DashLampHandbrake) ? LampDarkRed : LampUnlit, 1);
        // The lights fill from the centre outwards, at 0.25, 0.40, 0.55 and 0.70 on either side;
        // state 2 lights the inner two of each half.
        for (int i = 0; i < 4; ++i)
            DrawDashLamp(float(side) * (0.25f + 0.15f * float(i)), -0.8f, ShiftHalf, ShiftHalf,
                         state > i ? shiftColours[i] : LampUnlit, 1);
    }
    SetBlendMode(2, 0, 0, 1);
    const uint32_t ink = DashInk.text;
    DrawDigitsOverPattern(DashGearLetter(), "8", 0, 0.0f, -0.85f, 0.22f, 0.33f, ink);
    char digits[16];
    // Works in tenths so that the four digits can be split around the point: 187.4 becomes 1874
    // and then "187.4", while 5.2 becomes "0052" and "005.2". The limits of 0 and 9999 keep it to
    // exactly four digits, as the pattern needs.
    const long tenths = std::min(std::lround(unit * car.step.speedometer * 10.0f), 9999L);
    std::snprintf(digits, sizeof digits, "%04ld", std::max(tenths, 0L));
    const char speed[6] = {digits[0], digits[1], digits[2], '.', digits[3], 0};
    DrawDigitsOverPattern(speed, "888.8", DashClockDigitShift, 0.45f, -0.72f, 0.15f, 0.225f, ink);
    // The last split or lap time: seconds within the minute and hundredths
    // (the hundredths always two digits).
    const int32_t last = std::max(car.lap.lastTime, 0);
    // The time is in hundredths of a second: 8345, or 1:23.45, shows as "23.45". A negative time
    // has been raised to 0 above and shows as " 0.00".
    std::snprintf(digits, sizeof digits, "%2d.%02d", int(last / 100 % 60), int(last % 100));
    DrawDigitsOverPattern(digits, "88.88", DashClockDigitShift, -0.45f, -0.72f, 0.15f, 0.225f, ink);
    if (IsLocalCar(car)) {
        constexpr float Left = -0.75f, Spread = 1.5f, Width = 0.1f, Height = 0.15f;
        char line[40];
        FormatFuelText(car, line, sizeof line);
        DrawDashText(line, Left, -0.44f, Width, Height, Spread / 16, Width, ink);
        FormatSecondLine(car, line, sizeof line);
        DrawDashText(line, Left, -0.24f, Width, Height, Spread / 16, Width, ink);
    }
    FlushDashText();
}

void DrawLcdDashDisplay(const CarObject& car, float unit, uint32_t lamps)
{
    constexpr uint32_t LcdRed = MakeColour(255, 32, 32);
    const uint32_t lightColours[3] = {MakeColour(32, 255, 32), MakeColour(255, 192, 32), LcdRed};
    const int lit = LcdShiftLightsLit(DashEngineSpeed(car) * RpmPerRadS, lamps);
    for (int i = 0; i < 9; ++i) {
        // Two green lights, two amber and five red, from left to right.
        const uint32_t on = lightColours[i < 2 ? 0 : i < 4 ? 1 : 2];
        DrawDashLamp(float(i - 4) * 0.12f - 0.01f, -0.9f, 0.07f, 0.07f, i < lit ? on : LampUnlit, 1);
    }
    SetBlendMode(2, 0, 0, 1);
    DrawDigitsOverPattern(DashGearLetter(), "8", 0, -0.79f, -0.92f, 0.3f, 0.6f, LcdRed);
    SetBlendMode(1, 0, 0, 1);
    BeginScreenBatch(nullptr);
    // The coloured panel behind both text lines, which start at -0.7 and -0.55. It has to be drawn
    // before them, or it would cover them.
    AddDashRect(-0.48f, -0.74f, 0.48f, -0.38f, MakeColour(Settings.ktaDash));
    EndScreenBatch();
    constexpr uint32_t LcdInk = 0xD0000000u;
    constexpr float Left = -0.43f, Spread = 0.86f, Width = 0.07f, Height = 0.154f;
    char line[48];
    const long speed = std::clamp(std::lround(unit * car.step.speedometer), 0L, 999L);
    const float capacity = car.data.fuelCapacity;
    const float percent = capacity > 0 ? std::min(car.race.fuel * 100.0f / capacity, 99.9f) : 0.0f;
    if (IsLocalCar(car))
        std::snprintf(line, sizeof line, "%ld     Fuel %4.1f%%", speed, double(percent));
    else
        std::snprintf(line, sizeof line, "%ld", speed);
    DrawDashText(line, Left, -0.7f, Width, Height, Spread / 16, Width, LcdInk);
    if (IsLocalCar(car)) {
        FormatSecondLine(car, line, sizeof line);
        DrawDashText(line, Left, -0.55f, Width, Height, Spread / 16, Width, LcdInk);
    }
    FlushDashText();
}

// Draws the car's dashboard into its texture and returns that texture only for the wheel and LCD
// layouts. Null therefore covers two cases: nothing could be drawn, or a dial or described
// dashboard was drawn with success.
TextureRecord* DrawDashboard(const CarObject& car, float fps)
{
    const auto start = std::chrono::steady_clock::now();
    const int type = car.data.dashboardType;
    const DashboardKind* kind = KindOfType(type);
    if (!kind)
        return nullptr;
    TextureRecord* texture = FindTexture(kind->texture);
    if (!texture || !BeginRenderToTexture(texture, 0))
        return nullptr;
    // The screen scale and the ink are globals that the rest of the drawing shares. They are saved
    // only after both early exits, so those have nothing to restore.
    const ScreenScaleRecord savedScale = ScreenScale;
    const DashInkRecord savedInk = DashInk;
    SetScreenScale(0, 0, 0, 1.0f, 1.0f);
    BeginDeviceScene();
    ClearTarget(ClearColourOfType(type), 1);
    // With the depth test off, the order of drawing alone decides what lies on top.
    SetRenderStateCached(platform::RsZEnable, 0);
    SetBlendMode(1, 0, 0, 1);
    SetInkOfType(type);
    const uint32_t lamps = GetDashLampFlags(car);
    const float unit = DashSpeedFactor();
    // Has to run before the layouts, which read the letter back through DashGearLetter.
    SetGearLetter(car);
    switch (kind->layout) {
    case LayoutDials: DrawDialDashboard(car, unit, lamps, texture, fps); break;
    case LayoutDescribed: DrawDescribedDash(car, unit, lamps); break;
    case LayoutWheel: DrawWheelDashDisplay(car, unit, lamps); break;
    case LayoutLcd: DrawLcdDashDisplay(car, unit, lamps); break;
    }
    // Batched shapes must be drawn while the texture is still the target, hence before
    // EndRenderToTexture.
    FlushBatches();
    SetBlendMode(0, 1, 1, 1);
    EndRenderToTexture();
    ScreenScale = savedScale;
    DashInk = savedInk;
    AddDashboardDrawMs(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    return kind->layout == LayoutWheel || kind->layout == LayoutLcd ? texture : nullptr;
}

// In the custom view the bit alone is not enough: the camera must also be drawing the car as a
// cockpit. Views other than the driver's and the custom one never show the car's own dashboard.
bool IsDashboardShown()
{
    if (ViewMode == ViewDriver)
        return (Settings.clocksInternal & ClocksDashboard) != 0;
    if (ViewMode == ViewCustom)
        return SessionCamera.drawKind == CarDrawCockpit && (CustomView.clocksMode & ClocksDashboard) != 0;
    return false;
}

// Tests a different bit from IsDashboardShown, so in the driver view and the custom view both
// dashboards can be wanted at once.
bool IsVirtualDashWanted()
{
    switch (ViewMode) {
    case ViewFollow: return true;
    case ViewHeli:
    case ViewTrackCamera: return Settings.clocksExternal != 0;
    case ViewDriver: return (Settings.clocksInternal & ClocksVirtual) != 0;
    case ViewCustom: return (CustomView.clocksMode & ClocksVirtual) != 0;
    default: return false;
    }
}

// Places everything upwards from bottom and multiplies heights by the HUD aspect so that the dials
// keep their shape. Returns 2 if the speed was drawn as digits and 1 if as a dial.
int DrawVirtualDash(const CarObject& car, float bottom)
{
    const auto start = std::chrono::steady_clock::now();
    const DashInkRecord savedInk = DashInk;
    SetDefaultDashInk();
    DashGaugesRecord& g = EditDashGauges();
    const float a = HudAspect();
    const float unit = DashSpeedFactor();
    const uint32_t lamps = GetDashLampFlags(car);
    SetGearLetter(car);
    const bool shifted = Settings.showNames == 1 || (Settings.screenFlags & HudFlagSteeringGauge) == 0;
    // Moves the dials in mirrored pairs: 0.61 puts the rev counter at -0.19 and the speed dial at
    // 0.19, near the middle, while -0.04 sends them out to -0.84 and 0.84.
    const float o = shifted ? 0.61f : -0.04f;
    SetBlendMode(1, 0, 0, 1);

    int kind = 1;
    Gauge& speed = g.speedometer;
    if (HasVirtualDigitalSpeed(car.data.carClass)) {
        PlaceGauge(speed, shifted ? 0.27f : 0.83f, bottom - (shifted ? 0.27f : 0.19f), 0.07f, 0.105f * a);
        speed.value = car.step.speedometer;
        DrawDigitalSpeed(speed, 0, Opaque);
        kind = 2;
    } else {
        speed.style = GaugePlain;
        PlaceGauge(speed, 0.8f - o, bottom - 0.25f, 0.1f, 0.1f * a);
        speed.range = int(RoundedSpeedRange(car, unit));
        speed.value = car.step.speedometer * unit;
        DrawDial(speed, 0.6f, 1.0f, 0, Opaque, 0);
    }

    Gauge& revs = g.revCounter;
    // Must be placed before the lamps below, which take their position from its centre.
    PlaceGauge(revs, o - 0.8f, bottom - 0.25f, 0.1f, 0.1f * a);
    SetRevCounter(revs, car);
    DrawDial(revs, 0.6f, 1.0f, 0, Opaque, 0);

    // Three lamps over the rev counter, only those lit.
    const uint32_t lampColours[3] = {
        (lamps & (DashLampShiftUp | DashLampStalled)) ? MakeColour(255, 80, 80) : 0u,
        (lamps & (DashLampLeftIndicator | DashLampRightIndicator)) ? MakeColour(255, 200, 80)
        : (lamps & DashLampPitLimiter)                             ? MakeColour(60, 240, 60)
                                                                   : 0u,
        (lamps & DashLampHandbrake)  ? MakeColour(200, 50, 50)
        : (lamps & DashLampTraction) ? MakeColour(48, 48, 255)
                                     : 0u,
    };
    // Colour 0 stands for an unlit lamp and is skipped, since there is no dashboard face behind
    // these lamps to show a dark lens on.
    for (int i = 0; i < 3; ++i)
        if (lampColours[i])
            DrawDashLamp(revs.centreX + 0.03f * float(i - 1), bottom - 0.32f, 0.02f, 0.02f * a, lampColours[i], 0);
    SetBlendMode(1, 0, 0, 1);

    // A car without a turbo gets no dial here; the frame rate dial belongs to the clock
    // dashboards.
    if (car.engine.flags & EngineTurbo) {
        PlaceGauge(g.boost, o - 0.63f, bottom - 0.13f, 0.045f, 0.045f * a);
        SetBoostDial(g.boost, car);
        DrawDial(g.boost, 0.4f, 2.0f, 0, Opaque, 0);
    }
    Gauge& fuel = g.fuel;
    PlaceGauge(fuel, o - 0.61f, bottom - 0.28f, 0.06f, 0.06f * a);
    // Range and style are set at each drawing because the gauge record is shared with the car's
    // own dashboard.
    fuel.range = 10;
    fuel.style = GaugeTens;
    fuel.value = FuelTenths(car);
    DrawDial(fuel, 0.4f, 2.0f, 0, Opaque, 0);
    DashInk = savedInk;
    // Adds to the same time count as DrawDashboard, so the two dashboards are measured together.
    AddDashboardDrawMs(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    return kind;
}
