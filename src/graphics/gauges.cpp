// The instruments: the seven shared gauge records, analogue dials with
// their ticks, numbers, label, needle and cap, the analogue clock, and the
// digital speed and boost read-outs; with the ink and the text routing
// every dashboard draws through.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

#include "graphics/gauges_local.h"
#include "graphics/hud_local.h"
#include "graphics/local.h"
#include "platform/clock.h"
#include "vehicle/services.h"

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

DashGaugesRecord MutableDashGauges;
double MutableDashboardDrawMs = 0;

// The symbol glyphs of the two small dials' labels.
const char SmallDialALabel[] = {char(0xBD), 0};
const char FuelLabel[] = {char(0xBE), 0};
// The rev counter's label: the gear letter in the digit glyphs.
char GearLetter[2] = {};

// Dial proportions: the outer radii over the gauge's, the radius the
// numbers sit on and the reach of the major and minor ticks (each less a
// share per unit of the tick scale), and the ticks' widths.
constexpr float OuterRadiusFactor = 1.36f;
constexpr float NumberInset = 0.15f, MajorTickInset = 0.1f, MinorTickInset = 0.05f;
constexpr float MajorTickWidth = 0.02f, MinorTickWidth = 0.015f;
constexpr float NumberCharWidth = 0.032f, LabelCharWidth = 0.1f, TensLabelCharWidth = 0.07f;
// The clock's hour hand: its tip and the scale of its width.
constexpr float HourHandTip = 0.6f, HourHandWidth = 1.6f;
constexpr float CapHalfSize = 0.22f;
// The needle's tail beyond the centre and its widths at tail and tip,
// shares of its radii.
constexpr float NeedleTail = 0.12f, NeedleTailWidth = 0.034f, NeedleTipWidth = 0.022f;
// Ticks after the red index of a half-tick dial.
constexpr uint32_t RedTickColour = MakeColour(200, 32, 32);
constexpr uint32_t CapColour = 0xFFFFFFFFu, HalvedCapColour = MakeColour(128, 128, 128);

// A point of the dial at angle a: r along the angle and o across it, both
// in units of the radii (rx, ry).
void DialPoint(const Gauge& g, float rx, float ry, float angle, float r, float o, float& x, float& y)
{
    const float c = std::cos(angle), s = std::sin(angle);
    x = g.centreX + rx * (r * c - o * s);
    y = g.centreY - ry * (r * s + o * c);
}

// The tick count of a dial: range / step, doubled for half ticks; 0 when
// the dial has no step or range to divide.
int DialTickCount(const Gauge& g)
{
    if (g.step <= 0 || g.range <= 0)
        return 0;
    const int n = g.range / g.step;
    return g.style == GaugeHalfTicks ? 2 * n : n;
}

bool IsMajorTick(const Gauge& g, int i)
{
    switch (g.style) {
    case GaugeClock: return i % 3 == 0;
    case GaugeTens: return i % 10 == 0;
    default: return i % 2 == 0;
    }
}

// Whether tick i of n carries a number, and the number's text.
bool FormatTickNumber(const Gauge& g, int i, int n, char* text, int size)
{
    int v = i * g.step;
    switch (g.style) {
    case GaugeHalfTicks:
        if (i % 2 != 0)
            return false;
        v = i / 2 * g.step;
        break;
    case GaugeClock:
        if (i == 0 || i % 3 != 0)
            return false;
        break;
    case GaugeTens:
        if (i % 10 != 0)
            return false;
        std::snprintf(text, size_t(size), "%d", v / 10);
        return true;
    default:
        if (i % (n >= 45 ? 8 : 4) != 0)
            return false;
        break;
    }
    if (g.style == GaugeTenths)
        std::snprintf(text, size_t(size), "%d.%d", v / 10, v % 10);
    else
        std::snprintf(text, size_t(size), "%d", v);
    return true;
}

void DrawDialNumbers(const Gauge& g, int n, float rx, float ry, float textScale, float tickScale, uint32_t colour)
{
    const float width = NumberCharWidth * textScale;
    const float height = width * 1.5f * g.radiusY / g.radiusX;
    const float increment = g.sweep / float(n);
    for (int i = 0; i <= n; ++i) {
        char text[16];
        if (!FormatTickNumber(g, i, n, text, sizeof text))
            continue;
        float x = 0, y = 0;
        DialPoint(g, rx, ry, g.startAngle + float(i) * increment, 1 - NumberInset * tickScale, 0, x, y);
        const float half = DashTextWidth(text, width, DashNamePage) / 2;
        DrawDashString(text, x - half, y - 0.3f * height, width, height, colour, DashNamePage, DashAlignLeft);
    }
}

void DrawDialLabel(const Gauge& g, float ry, float textScale, float tickScale, uint32_t colour)
{
    if (!g.label || !g.label[0])
        return;
    const bool tens = g.style == GaugeTens;
    const float width = (tens ? TensLabelCharWidth : LabelCharWidth) * textScale;
    const float height = width * 1.5f * g.radiusY / g.radiusX;
    if (tens)
        DrawDashString(g.label, g.centreX, g.centreY - ry * (1 - NumberInset * tickScale), width, height, colour,
                       DashSymbolPage, DashAlignCentre);
    else
        DrawDashString(g.label, g.centreX + g.radiusX / 2, g.centreY + ry - height, width, height, colour,
                       DashSymbolPage, DashAlignCentre);
}

void DrawDialTicks(const Gauge& g, int n, float rx, float ry, float tickScale, uint32_t colour, int modulate)
{
    const float increment = g.sweep / float(n);
    const int count = g.style == GaugeClock ? n : n + 1;
    const uint32_t red = modulate ? HalveColour(RedTickColour) : RedTickColour;
    for (int i = 0; i < count; ++i) {
        const bool major = IsMajorTick(g, i);
        const float inner = 1 - (major ? MajorTickInset : MinorTickInset) * tickScale;
        const float half = (major ? MajorTickWidth : MinorTickWidth) * tickScale / 2;
        const float angle = g.startAngle + float(i) * increment;
        float x[4], y[4];
        DialPoint(g, rx, ry, angle, 1, -half, x[0], y[0]);
        DialPoint(g, rx, ry, angle, 1, half, x[1], y[1]);
        DialPoint(g, rx, ry, angle, inner, half, x[2], y[2]);
        DialPoint(g, rx, ry, angle, inner, -half, x[3], y[3]);
        const bool isRed = g.style == GaugeHalfTicks && g.redIndex > 0 && i > g.redIndex;
        AddDashQuad(x, y, isRed ? red : colour);
    }
}

// The clock's two hands at the local time.
void DrawClockHands(const Gauge& g, float rx, float ry, float tip, int reversed)
{
    const platform::TimeOfDay now = platform::LocalTimeOfDay();
    const float minutes = float(now.minute) + float(now.second) / 60.0f;
    const float hours = float(now.hour % 12);
    const float perValue = g.range != 0 ? g.sweep / float(g.range) : 0.0f;
    const float hourAngle = (minutes / 60.0f + hours) * perValue + g.startAngle;
    const float minuteAngle = minutes * 0.2f * perValue + g.startAngle;
    DrawNeedle(g, hourAngle, HourHandTip * rx, HourHandTip * ry, HourHandWidth * rx, HourHandWidth * ry,
               DashInk.needle, reversed);
    DrawNeedle(g, minuteAngle, tip * rx, tip * ry, rx, ry, DashInk.needle, reversed);
}

} // namespace

const DashGaugesRecord& DashGauges = MutableDashGauges;
const double& DashboardDrawMs = MutableDashboardDrawMs;
DashInkRecord DashInk;

DashGaugesRecord& EditDashGauges() { return MutableDashGauges; }

void StartDashboardFrame() { MutableDashboardDrawMs = 0; }

void AddDashboardDrawMs(double ms) { MutableDashboardDrawMs += ms; }

void SetDefaultDashInk()
{
    DashInk = DashInkRecord{};
    DashInk.text = MakeColour(Settings.clockText);
    DashInk.needle = MakeColour(Settings.clockNeedle);
}

void ShiftDashText(char* text, int shift)
{
    for (char* c = text; *c; ++c)
        *c = char(uint8_t(*c) + shift);
}

uint32_t HalveColour(uint32_t colour) { return (colour & 0xFF000000u) | ((colour >> 1) & 0x007F7F7Fu); }

float DashTextWidth(const char* text, float width, int codePage)
{
    return GetGraphicsTextHooks().textWidth(text, width, codePage);
}

void DrawDashString(const char* text, float x, float y, float width, float height, uint32_t colour, int codePage,
                    int align)
{
    if (!text || !text[0])
        return;
    if (align == DashAlignRight)
        x -= DashTextWidth(text, width, codePage);
    else if (align == DashAlignCentre)
        x -= DashTextWidth(text, width, codePage) / 2;
    if (DashInk.toTarget) {
        GetGraphicsTextHooks().drawTargetText(text, x, y, width, height, colour, codePage);
        return;
    }
    // The interface draws the in-race display's texts later in the pass:
    // the text must outlive this call.
    GetHudInterfaceHooks().drawText(HudPoolText("%s", text), x, y, width, height, colour, codePage, 0);
}

void FlushDashText()
{
    if (DashInk.toTarget)
        GetGraphicsTextHooks().flushTargetText();
}

void AddDashQuad(const float x[4], const float y[4], uint32_t colour)
{
    const int a = AddScreenVertex(x[0], y[0], 0, 0, colour);
    const int b = AddScreenVertex(x[1], y[1], 1, 0, colour);
    const int c = AddScreenVertex(x[2], y[2], 1, 1, colour);
    const int d = AddScreenVertex(x[3], y[3], 0, 1, colour);
    // Screen quads face the viewer when they turn clockwise on the screen
    // (y down), as a rectangle from its top left does; a quad whose
    // corners run the other way (a tick or needle on the far side of its
    // dial) is added turned round, so that culling keeps it.
    float twiceArea = 0;
    for (int i = 0; i < 4; ++i)
        twiceArea += x[i] * y[(i + 1) % 4] - x[(i + 1) % 4] * y[i];
    if (twiceArea >= 0)
        AddBatchQuad(a, b, c, d);
    else
        AddBatchQuad(d, c, b, a);
}

void AddDashRect(float left, float top, float right, float bottom, uint32_t colour)
{
    const float x[4] = {left, right, right, left}, y[4] = {top, top, bottom, bottom};
    AddDashQuad(x, y, colour);
}

void DrawDashLamp(float x, float y, float halfX, float halfY, uint32_t colour, int additive)
{
    SetBlendMode(additive ? 2 : 1, 0, 0, 1);
    BeginScreenBatch(FindMaterialByName("LIGHTALPHA", 0, 0, 1, 0, nullptr));
    AddDashRect(x - halfX, y - halfY, x + halfX, y + halfY, colour);
    EndScreenBatch();
}

void PlaceGauge(Gauge& gauge, float centreX, float centreY, float radiusX, float radiusY)
{
    gauge.centreX = centreX;
    gauge.centreY = centreY;
    gauge.radiusX = radiusX;
    gauge.radiusY = radiusY;
}

void InitGauge(Gauge& gauge, int range, int step, const char* label, float start, float sweep)
{
    gauge = Gauge{};
    gauge.range = range;
    gauge.step = step;
    gauge.label = label;
    gauge.startAngle = start;
    gauge.sweep = sweep;
    gauge.radiusX = gauge.radiusY = 0.1f;
    gauge.needle = 1;
}

void SetUpDashGauges()
{
    // Most dials sweep clockwise two thirds of a turn from lower left.
    const float start = Pi * -0.667f, sweep = Pi * -1.333f;
    DashGaugesRecord& g = MutableDashGauges;
    InitGauge(g.speedometer, 180, 5, nullptr, start, sweep);
    InitGauge(g.revCounter, 10, 1, GearLetter, start, sweep);
    InitGauge(g.boost, 15, 1, nullptr, start, sweep);
    InitGauge(g.clock, 12, 1, nullptr, Pi / 2, -2 * Pi);
    InitGauge(g.smallDialA, 1, 1, SmallDialALabel, 2.0954f, -1.0462f);
    InitGauge(g.fuel, 1, 1, FuelLabel, 2.0954f, -1.0462f);
    InitGauge(g.smallDialB, 100, 5, nullptr, start, sweep);
}

float GaugeNeedleAngle(const Gauge& gauge, float value)
{
    if (gauge.range == 0)
        return gauge.startAngle;
    return value / float(gauge.range) * gauge.sweep + gauge.startAngle;
}

void DrawNeedle(const Gauge& gauge, float angle, float tipRadiusX, float tipRadiusY, float widthRadiusX,
                float widthRadiusY, uint32_t colour, int reversed)
{
    const float c = std::cos(angle), s = std::sin(angle);
    const float tail = reversed ? NeedleTail : -NeedleTail;
    const float tipX = gauge.centreX + tipRadiusX * c, tipY = gauge.centreY - tipRadiusY * s;
    const float tailX = gauge.centreX + tail * tipRadiusX * c, tailY = gauge.centreY - tail * tipRadiusY * s;
    // Across the needle: (-sin, cos) in the dial's upward frame.
    const float acrossX = -s, acrossY = -c;
    const float tailHalfX = NeedleTailWidth / 2 * widthRadiusX, tailHalfY = NeedleTailWidth / 2 * widthRadiusY;
    const float tipHalfX = NeedleTipWidth / 2 * widthRadiusX, tipHalfY = NeedleTipWidth / 2 * widthRadiusY;
    const float x[4] = {tailX - acrossX * tailHalfX, tailX + acrossX * tailHalfX, tipX + acrossX * tipHalfX,
                        tipX - acrossX * tipHalfX};
    const float y[4] = {tailY - acrossY * tailHalfY, tailY + acrossY * tailHalfY, tipY + acrossY * tipHalfY,
                        tipY - acrossY * tipHalfY};
    AddDashQuad(x, y, colour);
}

void DrawDial(const Gauge& g, float textScale, float tickScale, int modulate, uint32_t alpha, int cap)
{
    const uint32_t colour = WithAlpha(modulate ? HalveColour(DashInk.text) : DashInk.text, alpha);
    const float rx = g.radiusX * OuterRadiusFactor, ry = g.radiusY * OuterRadiusFactor;
    const int n = DialTickCount(g);
    const float tip = 1 - MajorTickInset * tickScale;
    if (n > 0 && g.radiusX != 0)
        DrawDialNumbers(g, n, rx, ry, textScale, tickScale, colour);
    if (g.radiusX != 0)
        DrawDialLabel(g, ry, textScale, tickScale, colour);

    BeginScreenBatch(nullptr);
    if (n > 0)
        DrawDialTicks(g, n, rx, ry, tickScale, colour, modulate);
    if (g.needle) {
        if (g.style == GaugeClock)
            DrawClockHands(g, rx, ry, tip, cap);
        else if (g.value != GaugeNoNeedle)
            DrawNeedle(g, GaugeNeedleAngle(g, g.value), tip * rx, tip * ry, rx, ry, DashInk.needle, cap);
    }
    if (cap) {
        const float hx = CapHalfSize * rx * tip, hy = CapHalfSize * ry * tip;
        AddDashRect(g.centreX - hx, g.centreY - hy, g.centreX + hx, g.centreY + hy,
                    modulate ? HalvedCapColour : CapColour);
    }
    EndScreenBatch();
    FlushDashText();
}

float DashSpeedFactor() { return PlayerProfile.speedDisplay == 1 ? 3.6f : 2.237f; }
float DashPressureFactor() { return PlayerProfile.pressureDisplay == 1 ? 1.0f : 14.7f; }

namespace {

// A digital read-out: the digits right-aligned to end at the centre x in
// the letter glyphs, the unit under their right end.
void DrawDigitalReadout(const Gauge& g, char* digits, const char* unit, int modulate, uint32_t alpha)
{
    const uint32_t colour = WithAlpha(modulate ? HalveColour(DashInk.text) : DashInk.text, alpha);
    ShiftDashText(digits, DashLetterShift);
    DrawDashString(digits, g.centreX, g.centreY, g.radiusX, g.radiusY, colour, DashSymbolPage, DashAlignRight);
    DrawDashString(unit, g.centreX, g.centreY + g.radiusY - 0.41f * g.radiusY, 0.3f * g.radiusX, 0.3f * g.radiusY,
                   colour, DashNamePage, DashAlignLeft);
    FlushDashText();
}

} // namespace

void DrawDigitalSpeed(const Gauge& g, int modulate, uint32_t alpha)
{
    const float shown = std::clamp(g.value * DashSpeedFactor(), 0.0f, 999.0f);
    char digits[16];
    std::snprintf(digits, sizeof digits, "%.0f", double(shown));
    DrawDigitalReadout(g, digits, PlayerProfile.speedDisplay == 1 ? "km/h" : "mph", modulate, alpha);
}

void DrawDigitalPressure(const Gauge& g, int modulate, uint32_t alpha)
{
    char digits[16];
    const bool bar = PlayerProfile.pressureDisplay == 1;
    if (bar)
        std::snprintf(digits, sizeof digits, "%.2f", double(std::clamp(g.value, -9.99f, 9.99f)));
    else
        std::snprintf(digits, sizeof digits, "%.1f", double(std::clamp(g.value * 14.7f, -99.9f, 99.9f)));
    DrawDigitalReadout(g, digits, bar ? "bar" : "psi", modulate, alpha);
}

void SetGearLetter(const CarObject& car)
{
    static constexpr char Letters[] = ",+1234567";
    const int gear = car.step.gear;
    // A gear the letters do not reach (a car data with more gears) shows
    // nothing rather than a letter read from beyond the table.
    const bool known = gear >= 0 && gear < int(sizeof Letters) - 1;
    GearLetter[0] = known ? char(uint8_t(Letters[gear]) + DashLetterShift) : 0;
    GearLetter[1] = 0;
}

const char* DashGearLetter() { return GearLetter; }

void ResetDashboardTables()
{
    MutableDashGauges = DashGaugesRecord{};
    MutableDashboardDrawMs = 0;
    GearLetter[0] = GearLetter[1] = 0;
    DashInk = DashInkRecord{};
}
