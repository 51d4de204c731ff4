// The dashboard a car's data lays out itself (the formula cars' display):
// lamps, a row of shift lights or a segmented rev arc, the gear letter,
// the fuel and setting lines, the digital speed and boost, each placed by
// the bytes of the car data's 80-byte dashboard description. A position
// byte b is the screen unit b x 0.01 - 1, a size byte b is b x 0.01.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "graphics/gauges_local.h"
#include "graphics/hud_local.h"
#include "graphics/local.h"
#include "vehicle/services.h"

namespace {

constexpr float Pi = std::numbers::pi_v<float>;
constexpr float RpmPerRadS = 60.0f / (2 * Pi);

// Where the description keeps each part.
constexpr int FlagsByte = 0;
constexpr int RevsBytes = 4;        // arc: centre, start, sweep, radii, inner factors, number radius and width
constexpr int LampBytes = 16;       // nine lamps of x, y, size and a spare byte
constexpr int GearBytes = 64;       // x, y, width, height
constexpr int SpeedBytes = 68;
constexpr int TextBytes = 72;
constexpr int BoostBytes = 76;
// Flag bits: the gear letter in red over a dim 8; separate indicator
// lamps; shift lights in place of the rev arc.
constexpr uint8_t FlagRedGear = 1, FlagSeparateIndicators = 2, FlagShiftLights = 4;

constexpr int Lamps = 9;
constexpr uint32_t LampMasks[Lamps] = {0x101, 0x2, 0x4, 0x8, 0x10, 0x40, 0x80, 0xC0, 0x200};
constexpr uint32_t LampColours[Lamps] = {
    MakeColour(255, 48, 48), MakeColour(48, 48, 255),  MakeColour(192, 32, 32),
    MakeColour(48, 208, 48), MakeColour(48, 48, 240),  MakeColour(240, 144, 48),
    MakeColour(240, 144, 48), MakeColour(240, 144, 48), MakeColour(255, 48, 48),
};
constexpr uint32_t Unlit = MakeColour(32, 32, 32);
constexpr uint32_t BlackInk = 0xD0000000u;
constexpr uint32_t RedZoneInk = 0xD0000000u | (MakeColour(200, 32, 32) & 0xFFFFFFu);
constexpr uint32_t ShiftLightColour = MakeColour(255, 224, 32);
constexpr uint32_t GearRed = MakeColour(255, 32, 32);

float Position(uint8_t b) { return float(b) * 0.01f - 1.0f; }
float Size(uint8_t b) { return float(b) * 0.01f; }

// A read-out placed by four bytes: x, y, character width and height.
void PlaceFromBytes(Gauge& gauge, const uint8_t* b)
{
    PlaceGauge(gauge, Position(b[0]), Position(b[1]), Size(b[2]), Size(b[3]));
}

// Which lamps a class shows: formula cars lamps 1, 3 and 9; GT cars 1 to
// 4 and 9 with either both indicators apart or one for both.
bool ShowsLamp(int carClass, int lamp, uint8_t flags)
{
    if (carClass == 4)
        return lamp == 0 || lamp == 2 || lamp == 8;
    if (carClass == 5) {
        if (lamp <= 3 || lamp == 8)
            return true;
        const bool separate = (flags & FlagSeparateIndicators) != 0;
        return separate ? (lamp == 5 || lamp == 6) : lamp == 7;
    }
    return false;
}

void DrawShiftLightRow(const uint8_t* d, float rpm, float limitRpm)
{
    const int count = d[RevsBytes + 2];
    const float x = Position(d[RevsBytes]), y = Position(d[RevsBytes + 1]);
    const float spacing = Size(d[RevsBytes + 3]), half = Size(d[RevsBytes + 4]) / 2;
    const float first = limitRpm - float(count - 1) * 200.0f - 100.0f;
    for (int i = 0; i < count; ++i) {
        const float lx = x + (float(i) - float(count - 1) / 2) * spacing;
        const bool lit = rpm >= first + 200.0f * float(i);
        DrawDashLamp(lx, y, half, half, lit ? ShiftLightColour : Unlit, 1);
    }
}

void DrawRevArc(const uint8_t* d, float rpm, float limitRpm)
{
    Gauge arc;
    arc.centreX = Position(d[RevsBytes]);
    arc.centreY = Position(d[RevsBytes + 1]);
    const float start = float(d[RevsBytes + 2]) * 5.0f * Pi / 180.0f;
    const float sweep = -float(d[RevsBytes + 3]) * 5.0f * Pi / 180.0f;
    const float rx = Size(d[RevsBytes + 4]), ry = Size(d[RevsBytes + 5]);
    const float innerStart = Size(d[RevsBytes + 6]), innerEnd = Size(d[RevsBytes + 7]);
    const float numberRadius = Size(d[RevsBytes + 8]), numberWidth = Size(d[RevsBytes + 9]);
    // An engine's limit lies well under 30000 rpm; the arc is held to that.
    const int thousands = std::clamp(int(std::lround(limitRpm / 1000.0f)), 0, 30);
    const int positions = (thousands + 1) * 4;
    const float needle = rpm / 1000.0f / float(thousands + 1) * float(positions);
    const int redFrom = int(std::lround(4.0f * limitRpm / 1000.0f));
    BeginScreenBatch(nullptr);
    for (int p = 0; p < positions; ++p) {
        const bool mark = p % 2 == 0;
        if (p % 4 != 0 && float(p) > needle)
            continue;
        if (!mark && float(p) > needle)
            continue;
        const float share = float(p) / float(positions);
        const float inner = innerStart + (innerEnd - innerStart) * share;
        const float halfWidth = (mark ? 0.2f : 0.6f) / 2;
        const float a0 = start + (float(p) - halfWidth) / float(positions) * sweep;
        const float a1 = start + (float(p) + halfWidth) / float(positions) * sweep;
        const float x[4] = {arc.centreX + rx * std::cos(a0), arc.centreX + rx * std::cos(a1),
                            arc.centreX + rx * inner * std::cos(a1), arc.centreX + rx * inner * std::cos(a0)};
        const float y[4] = {arc.centreY - ry * std::sin(a0), arc.centreY - ry * std::sin(a1),
                            arc.centreY - ry * inner * std::sin(a1), arc.centreY - ry * inner * std::sin(a0)};
        AddDashQuad(x, y, p >= redFrom ? RedZoneInk : BlackInk);
    }
    EndScreenBatch();
    const float numberHeight = numberWidth * 1.5f;
    for (int p = 0; p < positions; p += 4) {
        char number[16];
        std::snprintf(number, sizeof number, "%d", p / 4);
        ShiftDashText(number, DashClockDigitShift);
        const float a = start + float(p) / float(positions) * sweep;
        DrawDashString(number, arc.centreX + rx * numberRadius * std::cos(a),
                       arc.centreY - ry * numberRadius * std::sin(a) - numberHeight / 2, numberWidth, numberHeight,
                       BlackInk, DashSymbolPage, DashAlignCentre);
    }
}

} // namespace

void DrawDescribedDash(const CarObject& car, float unit, uint32_t lamps)
{
    const uint8_t* d = car.data.dashboardLayout;
    static_assert(BoostBytes + 4 <= DashboardLayoutSize, "the description holds every part");
    const uint8_t flags = d[FlagsByte];
    SetBlendMode(1, 0, 0, 1);
    BeginScreenBatch(nullptr);
    AddDashRect(-1.0f, 0.2f, 1.0f, 1.0f, 0xFF000000u);
    EndScreenBatch();

    for (int i = 0; i < Lamps; ++i) {
        if (!ShowsLamp(car.data.carClass, i, flags))
            continue;
        const uint8_t* lamp = d + LampBytes + 4 * i;
        const float half = Size(lamp[2]) / 2;
        DrawDashLamp(Position(lamp[0]), Position(lamp[1]), half, half, (lamps & LampMasks[i]) ? LampColours[i] : Unlit,
                     1);
    }
    SetBlendMode(1, 0, 0, 1);

    const float rpm = DashEngineSpeed(car) * RpmPerRadS;
    const float limitRpm = car.engine.maxSpeed * RpmPerRadS;
    if (flags & FlagShiftLights)
        DrawShiftLightRow(d, rpm, limitRpm);
    else
        DrawRevArc(d, rpm, limitRpm);
    SetBlendMode(1, 0, 0, 1);

    const float gearX = Position(d[GearBytes]), gearY = Position(d[GearBytes + 1]);
    const float gearW = Size(d[GearBytes + 2]), gearH = Size(d[GearBytes + 3]);
    if (flags & FlagRedGear) {
        char dim[2] = {'8', 0};
        ShiftDashText(dim, DashLetterShift);
        DrawDashString(dim, gearX, gearY, gearW, gearH, WithAlpha(GearRed, 0x30000000u), DashSymbolPage,
                       DashAlignCentre);
        DrawDashString(DashGearLetter(), gearX, gearY, gearW, gearH, GearRed, DashSymbolPage, DashAlignCentre);
    } else {
        DrawDashString(DashGearLetter(), gearX, gearY, gearW, gearH, BlackInk, DashSymbolPage, DashAlignCentre);
    }

    if (car.net.remote == 0) {
        const float width = Size(d[TextBytes + 2]), height = Size(d[TextBytes + 3]);
        const float spaceWidth = width * 0.8f;
        const float pitch = 1.2f * spaceWidth;
        const float left = Position(d[TextBytes]) - pitch * 8;
        const float y = Position(d[TextBytes + 1]);
        char line[40];
        FormatFuelText(car, line, sizeof line);
        DrawDashText(line, left, y, width, height, pitch, spaceWidth, DashInk.text);
        if (HudState.infoPanel == 4)
            std::snprintf(line, sizeof line, "%s", "Pit Instructions");
        else
            GetGraphicsTextHooks().formatLiveSetting(car, line, sizeof line);
        DrawDashText(line, left, y + height, width, height, pitch, spaceWidth, DashInk.text);
    }
    FlushDashText();

    Gauge& speed = EditDashGauges().speedometer;
    PlaceFromBytes(speed, d + SpeedBytes);
    speed.value = car.step.speedometer;
    (void)unit;  // the read-out takes the player's unit itself
    DrawDigitalSpeed(speed, 0, 0xFF000000u);
    if (car.engine.flags & EngineTurbo) {
        Gauge& boost = EditDashGauges().boost;
        PlaceFromBytes(boost, d + BoostBytes);
        boost.value = car.step.manifoldReading;
        DrawDigitalPressure(boost, 0, 0xFF000000u);
    }
}
