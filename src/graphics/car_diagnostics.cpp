// The information panels' blocks of one wheel: the tyre's cross-section
// coloured by its temperatures with the tread readings, and the bars of
// its suspension's lost travel, toe and bent arms; with the temperature
// scale and the thick lines both the blocks and the axle displays draw.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "graphics/car_diagnostics.h"
#include "graphics/hud_local.h"
#include "graphics/local.h"
#include "vehicle/services.h"

namespace {

constexpr float Pi = std::numbers::pi_v<float>, TwoPi = 2 * Pi;
// The temperature scale: black at this many kelvin below the reference,
// then blue, green at the reference, red this many kelvin above it.
constexpr float ColdestBelow = 50.0f, ColdBelow = 25.0f, HotAbove = 25.0f;
// Each band of the scale spans 25 K: 1 / 25 per kelvin.
constexpr float BandPerKelvin = 0.04f;

// A block: its half width and half height about its centre; the centre's
// distance in from the screen's side and above the bottom edge; how much
// higher the front axle's block stands.
constexpr float BlockHalfWidth = 0.12f, BlockHalfHeight = 0.08f;
constexpr float BlockAboveBottom = 0.08f, FrontBlockRise = 0.18f;
constexpr float VirtualDashBlockX = 0.48f, PedalsRight = 0.92f;
// The box behind a block: standard colour 0, half transparent.
constexpr uint32_t BlockBoxAlpha = 0x80;
// The cross-section in a block: 0.4 screen units per metre, its edges
// 0.003 wide, standing on the box's lower edge.
constexpr float BlockSectionScale = 0.4f, BlockSectionLine = 0.003f;

// The readings of a tyre block: three bars of the strips' loads, their
// width and where they start, rising at most this far; the patch's bar;
// the numbers' size.
constexpr float LoadBarWidth = 0.032f, LoadBarsLeft = 0.048f, LoadBarBase = 0.04f, LoadBarMost = 0.04f;
constexpr float LoadBarScale = 0.12f, PatchBarScale = 0.15f, PatchBarHalfWidth = 0.008f;
constexpr float ReadingCharWidth = 0.01725f, ReadingCharHeight = 0.03f;
constexpr float ReadingLowestC = -99.0f, ReadingHighestC = 999.0f;
constexpr float ZeroCelsius = 273.15f;

// The bars of a suspension block: the travel bar's place and size, the toe
// bar's span and rows, the arms' rows and the arms' load at full scale
// (a link bends by at most a third of its length).
constexpr float TravelBarOut = 0.1f, TravelBarWidth = 0.016f, TravelBarHalf = 0.06f;
constexpr float BarHalfSpan = 0.06f, BarSpan = 0.12f;
constexpr float ToeBarTop = 0.04f, ToeBarBottom = 0.06f, LowerArmTop = 0.0f, LowerArmBottom = 0.02f;
constexpr float UpperArmTop = -0.04f, UpperArmBottom = -0.02f;
constexpr float LinkLossShare = 1.0f / 3.0f;
// A wheel's travel is lost to at most this share of its tyre's radius.
constexpr float TravelLossShare = 0.03f;
// The toe bar's full scale: the most toe a bent steering arm takes, rad.
constexpr float ToeFullScale = Pi / 8;
// The travel bar's label: a symbol glyph of the symbol code page.
constexpr char TravelGlyph[] = "\xBA";
// The labels' size at most and their widest text, their gap to the bar.
constexpr float LabelCharWidth = 0.01725f, LabelCharHeight = 0.03f, LabelMostWidth = 0.05f, LabelGap = 0.005f;

constexpr uint32_t Grey = MakeColour(128, 128, 128), Brown = MakeColour(160, 96, 32);
constexpr uint32_t Yellow = MakeColour(255, 255, 0), Orange = MakeColour(255, 128, 0);
constexpr uint32_t Red = MakeColour(255, 0, 0), White = MakeColour(255, 255, 255);
constexpr uint32_t Black = MakeColour(0, 0, 0), LabelColour = MakeColour(224, 224, 224);

// The parts of a suspension the damage bars show, in the order of the
// wheel's damage state bytes.
enum DamagePart : int { TravelPart = 0, UpperLinkPart = 1, ArmPart = 2, ToePart = 3, DamagePartCount = 4 };

// What the suspension blocks remember of a wheel between frames: the
// losses they last showed, so that a part whose loss grew since then
// flashes for one frame. The car's own damage bytes stay as the car step
// leaves them. Lives for the whole run; cleared by ResetCarDiagnostics.
constexpr int RememberedWheels = 8;
struct ShownDamage {
    const Wheel* wheel = nullptr;
    float loss[DamagePartCount] = {};
};
struct ShownDamageRecord {
    ShownDamage wheels[RememberedWheels];
    int next = 0;  // the entry a wheel not seen before takes
};
ShownDamageRecord ShownDamageTable;

float PartLoss(const Wheel& wheel, int part)
{
    switch (part) {
    case TravelPart: return wheel.travelLoss;
    case UpperLinkPart: return wheel.upperLinkLoss;
    case ArmPart: return wheel.armLoss;
    default: return wheel.toe;
    }
}

// The wheel's entry; a wheel not seen before takes the oldest entry with
// its losses as they are now, so that opening the panel flashes nothing.
ShownDamage& ShownDamageOf(const Wheel& wheel)
{
    for (ShownDamage& shown : ShownDamageTable.wheels)
        if (shown.wheel == &wheel)
            return shown;
    ShownDamage& shown = ShownDamageTable.wheels[ShownDamageTable.next];
    ShownDamageTable.next = (ShownDamageTable.next + 1) % RememberedWheels;
    shown.wheel = &wheel;
    for (int part = 0; part < DamagePartCount; part++)
        shown.loss[part] = PartLoss(wheel, part);
    return shown;
}

// Whether the part was damaged since the last frame that showed it; the
// frame's showing is remembered.
bool TakeFreshDamage(const Wheel& wheel, int part)
{
    ShownDamage& shown = ShownDamageOf(wheel);
    const float loss = PartLoss(wheel, part);
    const bool fresh = wheel.damageState[part] == DamageSome && loss != shown.loss[part];
    shown.loss[part] = loss;
    return fresh;
}

uint32_t BoxColour() { return (BlockBoxAlpha << 24) | (MakeColour(StandardColours[0]) & 0xFFFFFFu); }

// The profile's layout as the tyre drawing builds it: the eleven edges run
// inner lip, inner sidewall, inner shoulder, the three tread strips
// (inner, middle, outer), outer shoulder, outer sidewall, outer lip, and
// the rim's two faces. The interior is the polygon of the lips,
// sidewalls, shoulders and tread, cut into quads across the tyre.
constexpr int InnerSidewallEdges = 3, TreadEdges = 3, OuterSidewallEdges = 3;
constexpr int FirstTreadEdge = InnerSidewallEdges, FirstOuterEdge = FirstTreadEdge + TreadEdges;
constexpr int FirstRimEdge = FirstOuterEdge + OuterSidewallEdges;
// Edges past this one get round ends, so that the tread and the outer
// side join without gaps.
constexpr int LastSquareEdge = 3;
constexpr int DiscSegments = 6;
constexpr uint8_t InteriorQuads[][4] = {{0, 1, 6, 7}, {1, 8, 9, 6}, {8, 2, 5, 9}, {2, 3, 4, 5}};

struct SectionColours {
    uint32_t edge[TyreControlEdges];
    uint32_t interior;
};

// Each edge's and the interior's colour from the tyre's temperatures.
SectionColours ColourSection(const Axle& axle, const Wheel& wheel, int segment)
{
    TyreTemperatures t;
    GetTyreTemperatures(wheel, axle, segment, t);
    const float reference = CompoundOptimumKelvin(axle.tyreType);
    SectionColours colours;
    colours.interior = wheel.flat ? Black : TemperatureColour(t.air, reference);
    const uint32_t rim = TemperatureColour(t.rim, reference);
    for (int e = 0; e < TyreControlEdges; e++) {
        if (e < FirstTreadEdge)
            colours.edge[e] = TemperatureColour(t.sidewall[0], reference);
        else if (e < FirstOuterEdge)
            colours.edge[e] = TemperatureColour(t.tread[e - FirstTreadEdge], reference);
        else if (e < FirstRimEdge)
            colours.edge[e] = TemperatureColour(t.sidewall[1], reference);
        else
            colours.edge[e] = rim;
    }
    return colours;
}

// Bottom-up bar of the given height inside the rectangle's span: the lower
// part load, the rest above it rest.
void AddSplitBar(float left, float top, float right, float bottom, float loadHeight, uint32_t rest, uint32_t load)
{
    const float split = bottom - std::clamp(loadHeight, 0.0f, bottom - top);
    AddHudQuad(left, top, right, split, rest);
    AddHudQuad(left, split, right, bottom, load);
}

// A share of a most value, 0 without a most value.
float ShareOf(float value, float most) { return most > 0 ? value / most : 0.0f; }

// One damage bar's colours: the rest grey, or yellow in the frame after
// fresh damage; the load orange, red once the part is at its limit.
void DamageBarColours(const Wheel& wheel, int part, uint32_t& rest, uint32_t& load)
{
    rest = TakeFreshDamage(wheel, part) ? Yellow : Grey;
    load = wheel.damageState[part] == DamageAtLimit ? Red : Orange;
}

// A horizontal bar from c - 0.06 to c + 0.06 whose load part runs from
// the split towards the wheel's inner side.
void DrawArmBar(float c, float top, float bottom, float side, float share, uint32_t rest, uint32_t load)
{
    const float split = c - side * BarHalfSpan + std::clamp(share, 0.0f, 1.0f) * side * BarSpan;
    const float left = c - BarHalfSpan, right = c + BarHalfSpan;
    if (side > 0) {
        AddHudQuad(left, top, split, bottom, load);
        AddHudQuad(split, top, right, bottom, rest);
    } else {
        AddHudQuad(left, top, split, bottom, rest);
        AddHudQuad(split, top, right, bottom, load);
    }
}

// The side factor of a wheel: +1 right, -1 left (a centre wheel counts as
// right).
float WheelSide(const Wheel& wheel) { return wheel.side < 0 ? -1.0f : 1.0f; }

void DrawTravelBar(const Wheel& wheel, const Axle& axle, float c, float m, float side)
{
    uint32_t rest, load;
    DamageBarColours(wheel, TravelPart, rest, load);
    const float x = c - side * TravelBarOut - TravelBarWidth / 2;
    const float share = ShareOf(wheel.travelLoss, axle.tyreRadius * TravelLossShare);
    BeginScreenBatch(nullptr);
    AddSplitBar(x, m - TravelBarHalf, x + TravelBarWidth, m + TravelBarHalf, share * 2 * TravelBarHalf, rest, load);
    EndScreenBatch();
    DrawBarLabel(side > 0 ? x + TravelBarWidth : x, TravelGlyph, side, m, SymbolCodePage);
}

void DrawToeBar(const Wheel& wheel, float c, float m, float side)
{
    uint32_t rest, load;
    DamageBarColours(wheel, ToePart, rest, load);
    BeginScreenBatch(nullptr);
    AddHudQuad(c - BarHalfSpan, m + ToeBarTop, c + BarHalfSpan, m + ToeBarBottom, rest);
    if (wheel.damageState[ToePart] != DamageNone) {
        const float end = c - std::clamp(wheel.toe / ToeFullScale, -1.0f, 1.0f) * side * BarHalfSpan;
        AddHudQuad(std::min(c, end), m + ToeBarTop, std::max(c, end), m + ToeBarBottom, load);
    }
    EndScreenBatch();
    DrawBarLabel(c + side * BarHalfSpan, "TOE", side, m + (ToeBarTop + ToeBarBottom) / 2, 0);
}

void DrawLinkBar(const Wheel& wheel, int part, float most, float c, float top, float bottom, float side,
                 const char* label)
{
    uint32_t rest, load;
    DamageBarColours(wheel, part, rest, load);
    const float loss = part == ArmPart ? wheel.armLoss : wheel.upperLinkLoss;
    BeginScreenBatch(nullptr);
    DrawArmBar(c, top, bottom, side, ShareOf(loss, most * LinkLossShare), rest, load);
    EndScreenBatch();
    DrawBarLabel(c + side * BarHalfSpan, label, side, (top + bottom) / 2, 0);
}

// The box behind a block.
void DrawBlockBox(float c, float m)
{
    SetBlendMode(1, 0, 0, 1);
    BeginScreenBatch(nullptr);
    AddHudQuad(c - BlockHalfWidth, m - BlockHalfHeight, c + BlockHalfWidth, m + BlockHalfHeight, BoxColour());
    EndScreenBatch();
}

// The tread readings of a tyre driven here: the strips' load bars, the
// patch's bar and the strips' temperatures of the segment on the ground
// (the running surface's while Ctrl and Shift are held).
void DrawTyreReadings(const Wheel& wheel, const Axle& axle, float c, float m)
{
    const int segment = GetGroundSegment(wheel, 0);
    const float size = axle.tyreWidth * axle.tyreRadius;
    BeginScreenBatch(nullptr);
    for (int j = 0; j < 3; j++) {
        const float rise = std::min(ShareOf(wheel.stripLoad[j] * LoadBarScale, size), LoadBarMost);
        const float left = c - LoadBarsLeft + LoadBarWidth * float(j);
        if (rise > 0)
            AddHudQuad(left, m - LoadBarBase - rise, left + LoadBarWidth, m - LoadBarBase, Grey);
    }
    if (wheel.touching && wheel.patchLength > 0) {
        const float bottom = m + BlockHalfHeight;
        AddHudQuad(c - PatchBarHalfWidth, bottom - wheel.patchLength * PatchBarScale, c + PatchBarHalfWidth, bottom,
                   Brown);
    }
    EndScreenBatch();
    TyreTemperatures t;
    GetTyreTemperatures(wheel, axle, segment, t);
    const bool surface = InputState.ctrlHeld && InputState.shiftHeld;
    const HudInterfaceHooks& hooks = GetHudInterfaceHooks();
    for (int j = 0; j < 3; j++) {
        const float kelvin = surface ? t.surface[j] : t.tread[j];
        const float celsius = std::clamp(kelvin - ZeroCelsius, ReadingLowestC, ReadingHighestC);
        const char* text = HudPoolText("%.0f", double(celsius));
        const float x = c - LoadBarWidth + LoadBarWidth * float(j);
        const float width = hooks.textWidth(text, ReadingCharWidth, 0);
        hooks.drawText(text, x - width / 2, m - LoadBarBase, ReadingCharWidth, ReadingCharHeight, White, 0, 0);
    }
}

} // namespace

uint32_t TemperatureColour(float kelvin, float referenceKelvin)
{
    const float d = kelvin - referenceKelvin;
    if (!(d > -ColdestBelow))
        return Black;
    if (d >= HotAbove)
        return Red;
    const auto level = [](float f) { return int(std::clamp(f, 0.0f, 1.0f) * 255.0f); };
    if (d < -ColdBelow)
        return MakeColour(0, 0, level((d + ColdestBelow) * BandPerKelvin));
    if (d < 0) {
        const float f = (d + ColdBelow) * BandPerKelvin;
        return MakeColour(0, level(f), level(1 - f));
    }
    const float f = d * BandPerKelvin;
    return MakeColour(level(f), level(1 - f), 0);
}

void DrawDisc(float x, float y, float radius, float aspect, int segments, uint32_t colour)
{
    const int centre = AddScreenVertex(x, y, 0, 0, colour);
    int previous = AddScreenVertex(x + radius, y, 0, 0, colour);
    for (int i = 1; i <= segments; i++) {
        const float angle = TwoPi * float(i) / float(segments);
        const int next = AddScreenVertex(x + radius * std::cos(angle), y + radius * aspect * std::sin(angle), 0, 0,
                                         colour);
        AddBatchTriangle(centre, previous, next);
        previous = next;
    }
}

void DrawFlatTriangle(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t colour)
{
    // Clockwise on the screen (y down), the way the screen's faces turn.
    const bool clockwise = (x2 - x1) * (y3 - y1) - (y2 - y1) * (x3 - x1) > 0;
    const int a = AddScreenVertex(x1, y1, 0, 0, colour);
    const int b = AddScreenVertex(x2, y2, 0, 0, colour);
    const int c = AddScreenVertex(x3, y3, 0, 0, colour);
    if (clockwise)
        AddBatchTriangle(a, b, c);
    else
        AddBatchTriangle(a, c, b);
}

void DrawThickLine(float width, float aspect, float x1, float y1, float x2, float y2, uint32_t colour)
{
    // The line's direction measured in square units, so that its width is
    // the same whichever way it runs.
    const float dx = x2 - x1, dy = (aspect > 0 ? (y2 - y1) / aspect : 0.0f);
    const float length = std::sqrt(dx * dx + dy * dy);
    if (!(length > 0))
        return;
    // The offset to the line's left on the screen (y down), so that the
    // quad turns clockwise, the way the screen's quads face the eye.
    const float half = width / 2;
    const float nx = dy / length * half, ny = -dx / length * half * aspect;
    const int a = AddScreenVertex(x1 + nx, y1 + ny, 0, 0, colour);
    const int b = AddScreenVertex(x2 + nx, y2 + ny, 0, 0, colour);
    const int c = AddScreenVertex(x2 - nx, y2 - ny, 0, 0, colour);
    const int d = AddScreenVertex(x1 - nx, y1 - ny, 0, 0, colour);
    AddBatchQuad(a, b, c, d);
}

void DrawTyreSection(const Axle& axle, const Wheel& wheel, const SectionPlacement& at, int noRotation)
{
    TyreDrawProfile profile;
    BuildTyreDrawProfile(profile, axle, 0, axle.bikeTyre, 0);
    const int segment = noRotation ? 0 : GetGroundSegment(wheel, 0);
    const SectionColours colours = ColourSection(axle, wheel, segment);
    const float aspect = HudAspect();
    const auto sx = [&](int p) { return at.originX + profile.points[p].x * at.scaleX; };
    const auto sy = [&](int p) { return at.originY + profile.points[p].r * at.scaleY; };
    // The screen shows only quads that turn clockwise: the profile's quads
    // do when x runs right and r up the screen; a section mirrored (a left
    // wheel's, or one drawn with r down) takes them the other way round.
    const bool mirrored = (at.scaleX < 0) == (at.scaleY < 0);
    for (const auto& quad : InteriorQuads) {
        int v[4];
        for (int k = 0; k < 4; k++) {
            const int p = quad[mirrored ? 3 - k : k];
            v[k] = AddScreenVertex(sx(p), sy(p), 0, 0, colours.interior);
        }
        AddBatchQuad(v[0], v[1], v[2], v[3]);
    }
    // The tread's strips are drawn as thick as the tread is deep.
    const TyreSegment& tread = wheel.segments[segment];
    for (int e = 0; e < TyreControlEdges; e++) {
        const TyreProfileEdge& edge = profile.edges[e];
        float width = at.lineWidth;
        if (e >= FirstTreadEdge && e < FirstOuterEdge)
            width = std::max(width, tread.treadDepth[e - FirstTreadEdge] * std::fabs(at.scaleX));
        DrawThickLine(width, aspect, sx(edge.a), sy(edge.a), sx(edge.b), sy(edge.b), colours.edge[e]);
        if (e > LastSquareEdge) {
            DrawDisc(sx(edge.a), sy(edge.a), width / 2, aspect, DiscSegments, colours.edge[e]);
            DrawDisc(sx(edge.b), sy(edge.b), width / 2, aspect, DiscSegments, colours.edge[e]);
        }
    }
}

void GetWheelBlockCentre(float bottom, const Wheel& wheel, int virtualDash, int pedals, float& x, float& y)
{
    const float e = WheelSide(wheel);
    x = virtualDash ? e * VirtualDashBlockX : e * ((pedals ? PedalsRight : 1.0f) - BlockHalfWidth);
    y = bottom - BlockAboveBottom - (wheel.axleIndex == 1 ? FrontBlockRise : 0.0f);
}

void DrawTyreTemperatureBlock(float bottom, const Wheel& wheel, const Axle& axle, int virtualDash, int pedals,
                              int remote)
{
    float c, m;
    GetWheelBlockCentre(bottom, wheel, virtualDash, pedals, c, m);
    DrawBlockBox(c, m);
    SectionPlacement at;
    at.scaleX = BlockSectionScale * WheelSide(wheel);
    at.scaleY = -BlockSectionScale * HudAspect();
    at.originX = c;
    at.originY = m + BlockHalfHeight;
    at.lineWidth = BlockSectionLine;
    SetBlendMode(0, 0, 0, 1);
    BeginScreenBatch(nullptr);
    DrawTyreSection(axle, wheel, at, remote);
    EndScreenBatch();
    if (!remote)
        DrawTyreReadings(wheel, axle, c, m);
}

void DrawSuspensionBlock(float bottom, const Wheel& wheel, const Axle& axle, int virtualDash, int pedals)
{
    float c, m;
    GetWheelBlockCentre(bottom, wheel, virtualDash, pedals, c, m);
    DrawBlockBox(c, m);
    SetBlendMode(0, 0, 0, 1);
    const float side = WheelSide(wheel);
    DrawTravelBar(wheel, axle, c, m, side);
    DrawToeBar(wheel, c, m, side);
    if (axle.suspensionType == 3 || axle.suspensionType == 4)
        DrawLinkBar(wheel, ArmPart, axle.armLength, c, m + LowerArmTop, m + LowerArmBottom, side, "LWR");
    if (axle.suspensionType == 4)
        DrawLinkBar(wheel, UpperLinkPart, axle.upperLinkLength, c, m + UpperArmTop, m + UpperArmBottom, side, "UPR");
}

void DrawWheelPanelBlocks(const CarObject& car, int panel, float bottom, int virtualDash, int pedals)
{
    for (int i = 0; i < car.wheelCount; i++) {
        const Wheel& wheel = car.wheels[i];
        const Axle& axle = car.axles[wheel.axleIndex == 1 ? 1 : 0];
        if (panel == TyreTemperaturePanel)
            DrawTyreTemperatureBlock(bottom, wheel, axle, virtualDash, pedals, car.net.remote);
        else if (panel == SuspensionPanel)
            DrawSuspensionBlock(bottom, wheel, axle, virtualDash, pedals);
    }
    DrawAccelerationReadouts(car, bottom, virtualDash, pedals);
}

void DrawBarLabel(float x, const char* text, float side, float y, int codePage)
{
    const HudInterfaceHooks& hooks = GetHudInterfaceHooks();
    float width = LabelCharWidth, height = LabelCharHeight;
    const float drawn = hooks.textWidth(text, width, codePage);
    if (drawn > LabelMostWidth) {
        const float shrink = LabelMostWidth / drawn;
        width *= shrink;
        height *= shrink;
    }
    const float top = y - height / 2;
    if (side > 0)
        hooks.drawText(text, x + LabelGap, top, width, height, LabelColour, codePage, 0);
    else
        hooks.drawText(text, x - LabelGap, top, width, height, LabelColour, codePage, 1);
}

void ResetCarDiagnostics() { ShownDamageTable = {}; }
