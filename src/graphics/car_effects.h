// What the car step asks of drawing beyond its marks and particles
// (track_effects.h): the draw colours of the surfaces the dust comes from,
// and the driver view's look. The surface colours and the in-car view are
// not built yet: the temporary bodies (car_effects_pending.cpp,
// in_race_display_pending.cpp) answer grey and straight ahead.
#pragma once

#include <cstdint>

#include "core/services.h"

struct WorldTexture;

// The current look angle of the driver's view (rad, left positive: fixed
// look keys, head tracker, mouse look or steering look) and the view's two
// look thresholds, low < high (rad).
// Pending: no in-car view; the driver looks straight ahead (angle 0,
// thresholds 0.5 and 1).
void GetDriverLookState(float& angle, float& lowThreshold, float& highThreshold);

// The draw colour of a world texture (0x00BBGGRR).
// Pending: no world textures are drawn; answers grey 0x808080.
uint32_t GetTextureDrawColour(const WorldTexture& texture);
