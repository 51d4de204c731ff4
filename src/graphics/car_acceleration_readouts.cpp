// The two small boxes beside the wheels' information blocks: the car's
// sideways and forward acceleration in g with arrows for their direction,
// and the clutch's heat as a bar.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "graphics/car_diagnostics.h"
#include "graphics/hud_local.h"
#include "graphics/local.h"
#include "vehicle/services.h"

namespace {

constexpr float BoxSize = 0.1f;
// The right box ends here with a virtual dashboard, else this far left of
// the bottom bar's end.
constexpr float VirtualDashBoxRight = 0.34f, BoxRightInset = 0.26f, PedalsRight = 0.92f;
constexpr uint32_t BoxAlpha = 0x80;
constexpr float ReadoutCharWidth = 0.02f, ReadoutCharHeight = 0.04f;
constexpr uint32_t ReadoutColour = MakeColour(192, 192, 0);
constexpr float GreatestG = 9.99f, LeastG = 0.005f;
// The heat bar: orange up to this share, red above.
constexpr float HeatBarHeight = 0.02f, HeatBarAboveBottom = 0.04f, HeatBarInset = 0.02f, HotShare = 0.15f;
constexpr uint32_t Orange = MakeColour(255, 128, 0), Red = MakeColour(255, 0, 0), Grey = MakeColour(128, 128, 128);
constexpr float HeatLabelCharWidth = 0.02f, HeatLabelCharHeight = 0.04f;

// The arrow glyphs of the symbol page for a direction, and the blank brace
// of no acceleration.
constexpr char NoDirection = '{';
constexpr char RightArrow = '~', LeftArrow = '\x7F', ForwardArrow = '|', BackArrow = '}';

char DirectionGlyph(float g, char positive, char negative)
{
    if (std::fabs(g) < LeastG)
        return NoDirection;
    return g > 0 ? positive : negative;
}

} // namespace

void FormatAccelerationReadouts(const CarObject& car, char* sideways, char* forward, size_t size)
{
    const float x = car.step.gValues.x, y = car.step.gValues.y;
    const double shownX = std::min(std::fabs(x), GreatestG), shownY = std::min(std::fabs(y), GreatestG);
    std::snprintf(sideways, size, "%.2f %c", shownX, DirectionGlyph(x, RightArrow, LeftArrow));
    std::snprintf(forward, size, "%c %.2f", DirectionGlyph(y, ForwardArrow, BackArrow), shownY);
}

void DrawAccelerationReadouts(const CarObject& car, float bottom, int virtualDash, int pedals)
{
    const float right = virtualDash ? VirtualDashBoxRight : (pedals ? PedalsRight : 1.0f) - BoxRightInset;
    const float left = -right, top = bottom - BoxSize;
    SetBlendMode(1, 0, 0, 1);
    BeginScreenBatch(nullptr);
    const uint32_t box = (BoxAlpha << 24) | (MakeColour(StandardColours[0]) & 0xFFFFFFu);
    AddHudQuad(right - BoxSize, top, right, bottom, box);
    AddHudQuad(left, top, left + BoxSize, bottom, box);
    // The clutch's heat across the left box.
    const float barLeft = left + HeatBarInset / 2, barRight = left + BoxSize - HeatBarInset / 2;
    const float heat = std::clamp(car.engine.clutchHeat, 0.0f, 1.0f);
    const float split = barLeft + (barRight - barLeft) * heat;
    const float barTop = bottom - HeatBarAboveBottom, barBottom = barTop + HeatBarHeight;
    AddHudQuad(barLeft, barTop, split, barBottom, heat > HotShare ? Red : Orange);
    AddHudQuad(split, barTop, barRight, barBottom, Grey);
    EndScreenBatch();

    const HudInterfaceHooks& hooks = GetHudInterfaceHooks();
    char sideways[24], forward[24];
    FormatAccelerationReadouts(car, sideways, forward, sizeof sideways);
    const float centre = right - BoxSize / 2;
    for (int line = 0; line < 2; ++line) {
        const char* text = HudPoolText("%s", line == 0 ? sideways : forward);
        const float width = hooks.textWidth(text, ReadoutCharWidth, SymbolCodePage);
        hooks.drawText(text, centre - width / 2, top + ReadoutCharHeight * float(line) + 0.01f, ReadoutCharWidth,
                       ReadoutCharHeight, ReadoutColour, SymbolCodePage, 0);
    }
    const char* label = GetText(TX_3h_a3_ctemp);
    const float labelWidth = hooks.textWidth(label, HeatLabelCharWidth, hooks.textCodePage());
    hooks.drawText(label, left + BoxSize / 2 - labelWidth / 2, top + 0.01f, HeatLabelCharWidth, HeatLabelCharHeight,
                   ReadoutColour, hooks.textCodePage(), 0);
}
