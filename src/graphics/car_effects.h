// What the car step asks of drawing beyond its marks and particles
// (track_effects.h): the draw colours of the surfaces the dust comes from,
// and the driver view's look (in_car_look.cpp). The surface colours are
// not built yet: the temporary body (car_effects_pending.cpp) answers grey.
#pragma once

#include <cstdint>

#include "core/services.h"

struct WorldTexture;

// The current look angle of the driver's view (rad, left positive: fixed
// look keys, head tracker, mouse look or steering look) and the view's two
// look thresholds, low < high (rad): half way to the driver's head turns
// of 30 degrees and from there to 60 degrees. Looking back gives 0; the
// outside views give the look keys' head turn; none without a session.
void GetDriverLookState(float& angle, float& lowThreshold, float& highThreshold);

// The draw colour of a world texture (0x00BBGGRR).
// Pending: no world textures are drawn; answers grey 0x808080.
uint32_t GetTextureDrawColour(const WorldTexture& texture);
