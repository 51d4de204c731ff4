// The controls display: the steering arc, a thin circular band at the
// bottom centre with a wedge for each of two steering angles, drawn through
// the screen batch; and the pedal bars, how far each pedal is pressed as
// four coloured bars side by side, drawn with the interface's quads.
#include <cmath>
#include <numbers>

#include "devices/local.h"
#include "graphics/services.h"

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

// The arc: a fifth of a turn about straight up, in equal segments. Its
// radii are in units of m, which grows with the screen's width-to-height
// ratio so that the arc keeps its sweep across wide screens.
constexpr float ArcHalfAngle = Pi / 10;
constexpr int ArcSegments = 20;
constexpr float ArcInner = 0.852f, ArcOuter = 0.858f;
constexpr float WedgeInner = 0.8517f, WedgeOuter = 0.8583f, WedgeHalfAngle = 0.003f * Pi;
constexpr float ArcUnitPerAspect = 1.28f;
constexpr float ArcRise = 0.22f;  // the arc's top above y
constexpr int WedgeBackColour = 0;  // standard colour: black

constexpr float BarWidth = 0.02f;
constexpr float BarHeight = 0.15f;  // at full
constexpr float CapHeight = 0.006f;
// Standard colours: light green, light red, light blue, grey.
enum : int { ThrottleColour = 10, BrakeColour = 9, ClutchColour = 12, HandbrakeColour = 8 };
constexpr uint32_t CapColour = 0xFFFFFFFFu;

uint32_t StandardArgb(int index) { return MakeColour(StandardColours[index]); }

// The arc's place on this screen: its centre's y, the unit m of its radii
// and the factor that makes a horizontal length as many pixels as the same
// vertical one. When the window spans three screens the pass's ratio is
// already that of one of them, which is the whole window's ratio over 3:
// m is a third and the horizontal radii three times what the window's
// ratio would give.
struct ArcFrame {
    float centreY, unit, across;
};

ArcFrame FrameArc(float y)
{
    const float aspect = DisplayPass.aspectWH > 0 ? DisplayPass.aspectWH : 1.0f;
    const float unit = ArcUnitPerAspect * aspect;
    return {y + ArcOuter * unit - ArcRise, unit, 1.0f / aspect};
}

// The quad between two radii (in m) and two angles about straight up
// (positive to the right), corners clockwise on the screen from the outer
// edge's left end, as the screen batch's quads face the viewer.
void AddArcQuad(const ArcFrame& f, float inner, float outer, float from, float to, uint32_t colour)
{
    const float r1 = inner * f.unit, r2 = outer * f.unit;
    const float s1 = std::sin(from), c1 = std::cos(from), s2 = std::sin(to), c2 = std::cos(to);
    const int a = AddScreenVertex(r2 * s1 * f.across, f.centreY - r2 * c1, 0, 0, colour);
    const int b = AddScreenVertex(r2 * s2 * f.across, f.centreY - r2 * c2, 1, 0, colour);
    const int c = AddScreenVertex(r1 * s2 * f.across, f.centreY - r1 * c2, 1, 1, colour);
    const int d = AddScreenVertex(r1 * s1 * f.across, f.centreY - r1 * c1, 0, 1, colour);
    AddBatchQuad(a, b, c, d);
}

// A value's wedge at its share of the range on the arc's half sweep; a
// value to the left (positive) leans left. A value past the range stands
// beyond the band's end, as far out as it is.
void AddWedge(const ArcFrame& f, float value, float range, uint32_t colour)
{
    const float angle = -ArcHalfAngle * value / range;
    AddArcQuad(f, WedgeInner, WedgeOuter, angle - WedgeHalfAngle, angle + WedgeHalfAngle, colour);
}

// One bar whose right edge is at right; a full one is capped in white.
void DrawBar(float value, float right, float bottom, float scale, int colour)
{
    const ControlsHooks& hooks = MutableDevices.hooks;
    const float left = right - BarWidth * scale, top = bottom - value * BarHeight * scale;
    hooks.addQuad(left, top, right, bottom, StandardArgb(colour));
    if (value == 1.0f)
        hooks.addQuad(left, top, right, top + CapHeight * scale, CapColour);
}

} // namespace

void DrawSteeringArc(const SteeringDisplayRecord& display, float y)
{
    // The interface's quads drawn so far go first, so that the screen batch
    // is free for the arc.
    MutableDevices.hooks.flushQuads();
    const ArcFrame f = FrameArc(y);
    BeginScreenBatch(nullptr);
    const uint32_t band = MakeColour(Settings.clockText);
    const float step = 2 * ArcHalfAngle / float(ArcSegments);
    for (int i = 0; i < ArcSegments; ++i) {
        const float from = -ArcHalfAngle + step * float(i);
        AddArcQuad(f, ArcInner, ArcOuter, from, from + step, band);
    }
    // Without a range the values have no place on the arc (a division by
    // nothing would put the wedges nowhere).
    if (display.range > 0) {
        AddWedge(f, display.valueB, display.range, StandardArgb(WedgeBackColour));
        AddWedge(f, display.valueA, display.range, MakeColour(Settings.clockNeedle));
    }
    EndScreenBatch();
}

void DrawPedalBars(float handbrake, float clutch, float brake, float throttle, float x, float y, float scale)
{
    const float w = BarWidth * scale;
    DrawBar(throttle, x, y, scale, ThrottleColour);
    DrawBar(brake, x - w, y, scale, BrakeColour);
    DrawBar(clutch, x - 2 * w, y, scale, ClutchColour);
    DrawBar(handbrake, x - 3 * w, y, scale, HandbrakeColour);
    MutableDevices.hooks.flushQuads();
}
