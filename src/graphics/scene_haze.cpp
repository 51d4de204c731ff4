// The haze over the session's scene: with "Haze Effect" on, what lies far
// from the eye fades towards the fog colour of the world's light scheme,
// linearly from just in front of the eye to the distance where the
// scheme's haze hides everything.
#include "graphics/scene_haze.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "graphics/local.h"
#include "world/services.h"

float HazeEnd(float fogValue)
{
    // The light schemes carry the haze's density (per metre): a haze of
    // density s keeps half an object's colour at ln 2 / s, which a linear
    // fade does half way to its end. A value of 1 or more is no density a
    // driver could see through; it is taken as the distance itself.
    if (!std::isfinite(fogValue) || fogValue <= 0)
        return 0;
    const float end = fogValue < 1 ? 2 * std::numbers::ln2_v<float> / fogValue : fogValue;
    return std::fmax(end, HazeStart + 1);
}

void SetSceneHaze()
{
    const World* world = CurrentWorld;
    const LightScheme* scheme = nullptr;
    if (Settings.hazeEffect && world && !world->schemes.empty())
        scheme = &world->schemes[size_t(std::clamp(world->lightScheme, 0, int(world->schemes.size()) - 1))];
    const float end = scheme ? HazeEnd(scheme->fogValue) : 0.0f;
    if (end <= 0) {
        SetFogEnabled(0);
        return;
    }
    SetFogRange(MakeColour(scheme->fog) & 0xFFFFFFu, HazeStart, end);
    SetFogEnabled(1);
    SetFogColourMode(1);
}
