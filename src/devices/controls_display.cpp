// The controls display's pedal bars: how far each pedal is pressed, drawn
// as four coloured bars side by side with the interface's quads.
#include "devices/local.h"
#include "graphics/services.h"

namespace {

constexpr float BarWidth = 0.02f;
constexpr float BarHeight = 0.15f;  // at full
constexpr float CapHeight = 0.006f;
// Standard colours: light green, light red, light blue, grey.
enum : int { ThrottleColour = 10, BrakeColour = 9, ClutchColour = 12, HandbrakeColour = 8 };
constexpr uint32_t CapColour = 0xFFFFFFFFu;

uint32_t StandardArgb(int index) { return 0xFF000000u | PackColourX888(StandardColours[index]); }

// One bar whose right edge is at right; a full one is capped in white.
void DrawBar(float value, float right, float bottom, int colour)
{
    const ControlsHooks& hooks = MutableDevices.hooks;
    const float top = bottom - value * BarHeight;
    hooks.addQuad(right - BarWidth, top, right, bottom, StandardArgb(colour));
    if (value == 1.0f)
        hooks.addQuad(right - BarWidth, top, right, top + CapHeight, CapColour);
}

} // namespace

void DrawPedalBars(float handbrake, float clutch, float brake, float throttle, float x, float y)
{
    DrawBar(throttle, x, y, ThrottleColour);
    DrawBar(brake, x - BarWidth, y, BrakeColour);
    DrawBar(clutch, x - 2 * BarWidth, y, ClutchColour);
    DrawBar(handbrake, x - 3 * BarWidth, y, HandbrakeColour);
    MutableDevices.hooks.flushQuads();
}
