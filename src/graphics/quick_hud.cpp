// The reduced display of a frame that draws no scene (a quit pending, a
// host that draws nothing): the frame rate in the top corner and the
// caption line under it.
#include <cstdio>

#include "graphics/hud_local.h"
#include "graphics/local.h"
#include "session/services.h"

namespace {

// The frame rate's place: right-aligned in the top corner, in the clock
// digits; the message list starts under it.
constexpr float FpsRight = -0.88f, FpsY = -0.99f;
constexpr float FpsCharWidth = 0.03f, FpsCharHeight = 0.06f;
constexpr float MessageTopUnderFps = -0.92f;

// The frame rate's text, queued for the interface, which draws it later in
// the pass. Lives for one frame.
char FpsText[24];

} // namespace

void DrawQuickHud(const CarObject* viewed, void* owner)
{
    (void)owner;
    const HudInterfaceHooks& hooks = GetHudInterfaceHooks();
    if (DisplayPass.skipDrawing || Settings.showFps == 0 || hooks.shownOptionsTab() != 0)
        return;
    std::snprintf(FpsText, sizeof FpsText, "%.1f", double(GetSessionFps()));
    ShiftIntoClockGlyphs(FpsText);
    hooks.drawText(FpsText, FpsRight, FpsY, FpsCharWidth, FpsCharHeight, MakeColour(255, 255, 255), SymbolCodePage,
                   1);
    hooks.setMessageTop(MessageTopUnderFps);
    if (const Race* race = CurrentRace)
        DrawTopMessageLine(*race, viewed);
}
