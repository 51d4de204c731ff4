// The axle displays: a front view of each axle in the car's cross plane
// with its suspension links, the tyres' profiles and, for a car driven
// here, each wheel's camber, steering axis inclination, caster and scrub
// and the axle's track at the ground.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "graphics/car_diagnostics.h"
#include "graphics/hud_local.h"
#include "graphics/local.h"
#include "vehicle/services.h"

namespace {

constexpr float Pi = std::numbers::pi_v<float>, TwoPi = 2 * Pi;
// The two displays: the front axle's above the rear's.
constexpr float DisplayX = 0.05f, FrontDisplayY = -0.95f, RearDisplayY = 0.27f;
constexpr float DisplayWidth = 0.9f, DisplayHeight = 0.68f;
// Texts: characters of 0.02 of the display's width and 0.04 of its height,
// 0.02 in from its edges.
constexpr float CharWidthShare = 0.02f, CharHeightShare = 0.04f, TextInset = 0.02f;
// The axle fills 0.8 of the display's width at its track; narrow axles are
// drawn at the scale of this track (m).
constexpr float AxleWidthShare = 0.4f, NarrowestTrack = 0.5f;
// The ground line's height in the display.
constexpr float GroundShare = 0.9f;
// Line widths as shares of the display's width.
constexpr float LinkLineShare = 0.008f, ProfileLineShare = 0.003f;
constexpr int JointSegments = 12, ProfileDiscSegments = 6;
// The side-force arrow reaches this many tyre radii out from the wheel's
// centre; its base is this share of a radius high on each side.
constexpr float ArrowReach = 1.2f, ArrowHalfBase = 0.25f;
// An upright without a steering arm's length is drawn this share of a
// tyre radius above and below its hub.
constexpr float PlainUprightShare = 0.5f;

constexpr uint32_t Red = MakeColour(255, 0, 0), Yellow = MakeColour(255, 255, 0), Blue = MakeColour(0, 0, 255);
constexpr uint32_t Black = MakeColour(0, 0, 0), White = MakeColour(255, 255, 255);
constexpr uint32_t ProfileGrey = MakeColour(208, 208, 208), Teal = MakeColour(0, 128, 128);
constexpr uint32_t DarkGrey = MakeColour(64, 64, 64);
constexpr uint32_t PushOutColour = MakeColour(128, 112, 112), PushInColour = MakeColour(112, 128, 112);

constexpr float RadiansToDegrees = 180.0f / Pi;

// The suspension kinds' names, by the axle's kind.
constexpr const char* SuspensionNames[] = {"Rigid",           "Trailing Arm",    "Front Fork",
                                           "MacPherson Strut", "Double Wishbone", "Trailing Arm"};
constexpr int SuspensionKindCount = int(sizeof SuspensionNames / sizeof SuspensionNames[0]);
constexpr int MacPhersonStrut = 3, DoubleWishbone = 4;

// Where the display puts the car's cross plane: a point x m across and z m
// up (car axes) lands at (centreX + x scaleX, groundY + (z - groundZ) scaleY).
struct AxleView {
    float centreX = 0, groundY = 0, groundZ = 0;
    float scaleX = 0, scaleY = 0;
    float aspect = 1, linkWidth = 0, profileWidth = 0;
    float SX(float x) const { return centreX + x * scaleX; }
    float SY(float z) const { return groundY + (z - groundZ) * scaleY; }
};

// A point of the cross plane, m.
struct PlanePoint {
    float x = 0, z = 0;
};
PlanePoint operator+(PlanePoint a, PlanePoint b) { return {a.x + b.x, a.z + b.z}; }
PlanePoint operator*(float s, PlanePoint a) { return {s * a.x, s * a.z}; }

// A wheel in the cross plane: its spin axis (pointing right, across the
// car), its up direction, the centre of its tyre, the foot of the tyre and
// the hub the steering axis runs through.
struct WheelPlane {
    PlanePoint across, up, centre, foot, hub, steer;
};

PlanePoint Across(const Vec3& v) { return {v.x, v.z}; }

WheelPlane PlaceWheel(const Wheel& wheel, const Axle& axle)
{
    WheelPlane p;
    const float length = std::sqrt(wheel.spinAxis.x * wheel.spinAxis.x + wheel.spinAxis.z * wheel.spinAxis.z);
    p.across = length > 0 ? PlanePoint{wheel.spinAxis.x / length, wheel.spinAxis.z / length} : PlanePoint{1, 0};
    p.up = {-p.across.z, p.across.x};
    p.hub = Across(wheel.hubPoint);
    p.foot = p.hub + Across(wheel.hubOffset);
    p.centre = p.foot + axle.tyreRadius * p.up;
    p.steer = Across(wheel.steerAxis);
    return p;
}

// The readings of a wheel (degrees, and m for the scrub): the wheel's lean
// out at the top, the steering axis's lean in at the top and back at the
// top, and how far out of the steering axis's foot the tyre's foot lies.
struct WheelAlignment {
    float camber = 0, inclination = 0, caster = 0, scrub = 0;
};

WheelAlignment MeasureWheel(const Wheel& wheel, const WheelPlane& p)
{
    const float side = wheel.side < 0 ? -1.0f : 1.0f;
    WheelAlignment a;
    a.camber = std::atan2(side * p.up.x, p.up.z) * RadiansToDegrees;
    const Vec3& s = wheel.steerAxis;
    if (s.z > 0) {
        a.inclination = std::asin(std::clamp(-side * s.x, -1.0f, 1.0f)) * RadiansToDegrees;
        a.caster = std::atan2(-s.y, s.z) * RadiansToDegrees;
        const float axisFootX = p.hub.x + (p.foot.z - p.hub.z) * s.x / s.z;
        a.scrub = (p.foot.x - axisFootX) * side;
    }
    return a;
}

void Line(const AxleView& v, float width, PlanePoint a, PlanePoint b, uint32_t colour)
{
    DrawThickLine(width, v.aspect, v.SX(a.x), v.SY(a.z), v.SX(b.x), v.SY(b.z), colour);
}

void Joint(const AxleView& v, PlanePoint a)
{
    DrawDisc(v.SX(a.x), v.SY(a.z), v.linkWidth, v.aspect, JointSegments, Black);
}

// The side force's arrow: a triangle from the wheel's centre towards the
// side the ground pushes the tyre.
void DrawForceArrow(const AxleView& v, const CarObject& car, const Wheel& wheel, const Axle& axle,
                    const WheelPlane& p)
{
    const float force = RotateByTranspose(car.rotation, wheel.wheelForce).x;
    if (force == 0)
        return;
    const float side = wheel.side < 0 ? -1.0f : 1.0f;
    const float sign = force > 0 ? 1.0f : -1.0f;
    const uint32_t colour = sign * side > 0 ? PushOutColour : PushInColour;
    const float r = axle.tyreRadius;
    const PlanePoint tip = p.centre + PlanePoint{sign * ArrowReach * r, 0};
    const PlanePoint top = p.centre + PlanePoint{0, ArrowHalfBase * r};
    const PlanePoint bottom = p.centre + PlanePoint{0, -ArrowHalfBase * r};
    DrawFlatTriangle(v.SX(tip.x), v.SY(tip.z), v.SX(top.x), v.SY(top.z), v.SX(bottom.x), v.SY(bottom.z), colour);
}

// The links of the wheel's suspension in its plane.
void DrawSuspension(const AxleView& v, const CarObject& car, const Wheel& wheel, const Axle& axle,
                    const WheelPlane& p)
{
    const float k = axle.kingpinHalfLength;
    const PlanePoint lower = p.hub + (-k) * p.steer, upper = p.hub + k * p.steer;
    if (axle.suspensionType == MacPhersonStrut) {
        const PlanePoint top = Across(wheel.pivotC), pivot = Across(wheel.pivotB);
        Line(v, v.linkWidth, top, lower, Red);
        Line(v, v.linkWidth, pivot, lower, Yellow);
        Line(v, v.linkWidth, lower, p.centre, Blue);
        for (PlanePoint joint : {top, pivot, lower})
            Joint(v, joint);
        return;
    }
    if (axle.suspensionType == DoubleWishbone) {
        const PlanePoint upperPivot = Across(wheel.pivotA), lowerPivot = Across(wheel.pivotB);
        Line(v, v.linkWidth, upperPivot, upper, Red);
        Line(v, v.linkWidth, lowerPivot, lower, Yellow);
        Line(v, v.linkWidth, lower, p.centre, Yellow);
        Line(v, v.linkWidth, lower, upper, Blue);
        for (PlanePoint joint : {upperPivot, lowerPivot, lower, upper, p.centre})
            Joint(v, joint);
        return;
    }
    const float reach = k > 0 ? k : PlainUprightShare * axle.tyreRadius;
    Line(v, v.linkWidth, p.hub + (-reach) * p.steer, p.hub + reach * p.steer, Blue);
    DrawForceArrow(v, car, wheel, axle, p);
}

// The tyre's profile, its upper and lower halves, with the wheel's centre
// line and the ground under it.
void DrawTyreProfile(const AxleView& v, const Axle& axle, const WheelPlane& p)
{
    TyreDrawProfile profile;
    BuildTyreDrawProfile(profile, axle, 0, axle.bikeTyre, 0);
    const float radius = v.profileWidth / 2;
    for (float half : {1.0f, -1.0f}) {
        const auto place = [&](int i) {
            const TyreProfilePoint& q = profile.points[i];
            return p.centre + q.x * p.across + (half * q.r) * p.up;
        };
        for (int e = 0; e < profile.edgeCount; e++) {
            const TyreProfileEdge& edge = profile.edges[e];
            const PlanePoint a = place(edge.a), b = place(edge.b);
            Line(v, v.profileWidth, a, b, ProfileGrey);
            for (int end : {int(edge.a), int(edge.b)}) {
                const PlanePoint q = place(end);
                // The rim's fixed points are marked black.
                const uint32_t colour = profile.points[end].kind <= 1 ? Black : ProfileGrey;
                DrawDisc(v.SX(q.x), v.SY(q.z), radius, v.aspect, ProfileDiscSegments, colour);
            }
        }
    }
    const float r = axle.tyreRadius, w = axle.tyreWidth;
    Line(v, v.profileWidth, p.foot, p.centre + r * p.up, Teal);
    Line(v, v.profileWidth, p.foot + (-w) * p.across, p.foot + w * p.across, DarkGrey);
}

// The wheel of the axle on the side (-1 left, +1 right), or null.
const Wheel* AxleWheel(const CarObject& car, int axleIndex, float side)
{
    for (int i = 0; i < car.wheelCount; i++) {
        const Wheel& wheel = car.wheels[i];
        if (wheel.axleIndex == axleIndex && wheel.side * side > 0)
            return &wheel;
    }
    return nullptr;
}

// The four reading lines of a wheel, down its side of the display.
void DrawWheelReadings(const WheelAlignment& a, float side, float x, float y, float width, float charWidth,
                       float charHeight)
{
    const HudInterfaceHooks& hooks = GetHudInterfaceHooks();
    const int page = hooks.textCodePage();
    const char* lines[] = {HudPoolText("Camber : %+.2f", double(a.camber)),
                           HudPoolText("Inclination : %.2f", double(a.inclination)),
                           HudPoolText("Caster : %.2f", double(a.caster)), HudPoolText("Scrub : %.3f", double(a.scrub))};
    const float inset = TextInset * width;
    const float textX = side < 0 ? x + inset : x + width - inset;
    float textY = y + TextInset * charHeight / CharHeightShare;
    for (const char* line : lines) {
        hooks.drawText(line, textX, textY, charWidth, charHeight, White, page, side < 0 ? 0 : 1);
        textY += charHeight;
    }
}

void DrawCentredText(const char* text, float centreX, float y, float charWidth, float charHeight)
{
    const HudInterfaceHooks& hooks = GetHudInterfaceHooks();
    const int page = hooks.textCodePage();
    const float width = hooks.textWidth(text, charWidth, page);
    hooks.drawText(text, centreX - width / 2, y, charWidth, charHeight, White, page, 0);
}

} // namespace

void DrawWheelDisplay(const CarObject& car, int axleIndex, float x, float y, float width, float height)
{
    const Axle& axle = car.axles[axleIndex == 1 ? 1 : 0];
    const float charWidth = CharWidthShare * width, charHeight = CharHeightShare * height;
    AxleView v;
    v.aspect = HudAspect();
    v.scaleX = AxleWidthShare * width / std::max(axle.trackWidth, NarrowestTrack);
    v.scaleY = -v.scaleX * v.aspect;
    v.centreX = x + width / 2;
    v.groundY = y + GroundShare * height;
    v.linkWidth = LinkLineShare * width;
    v.profileWidth = ProfileLineShare * width;
    const Wheel* wheels[2] = {AxleWheel(car, axleIndex, -1), AxleWheel(car, axleIndex, 1)};
    WheelPlane planes[2];
    // The ground under the axle: the lower of its tyres' feet.
    bool first = true;
    for (int i = 0; i < 2; i++) {
        if (!wheels[i])
            continue;
        planes[i] = PlaceWheel(*wheels[i], axle);
        v.groundZ = first ? planes[i].foot.z : std::min(v.groundZ, planes[i].foot.z);
        first = false;
    }
    SetBlendMode(0, 0, 0, 1);
    const bool local = !car.net.remote;
    for (int i = 0; i < 2; i++) {
        if (!wheels[i])
            continue;
        BeginScreenBatch(nullptr);
        DrawSuspension(v, car, *wheels[i], axle, planes[i]);
        DrawTyreProfile(v, axle, planes[i]);
        EndScreenBatch();
        if (local)
            DrawWheelReadings(MeasureWheel(*wheels[i], planes[i]), i == 0 ? -1.0f : 1.0f, x, y, width, charWidth,
                              charHeight);
    }
    const int kind = axle.suspensionType;
    const char* name = kind >= 0 && kind < SuspensionKindCount ? SuspensionNames[kind] : "";
    const float titleY = y + TextInset * height;
    DrawCentredText(HudPoolText("%s : %s", axleIndex == 1 ? "FRONT" : "REAR", name), v.centreX, titleY, charWidth,
                    charHeight);
    if (local && wheels[0] && wheels[1])
        DrawCentredText(HudPoolText("Track : %.3f", double(std::fabs(planes[1].foot.x - planes[0].foot.x))),
                        v.centreX, titleY + 2 * charHeight, charWidth, charHeight);
}

void DrawWheelDisplays(const CarObject& car)
{
    DrawWheelDisplay(car, 1, DisplayX, FrontDisplayY, DisplayWidth, DisplayHeight);
    DrawWheelDisplay(car, 0, DisplayX, RearDisplayY, DisplayWidth, DisplayHeight);
}
