// The light a car is drawn in, from the light grid of the path it follows.
#pragma once

#include "graphics/light_maps.h"

struct CarObject;

// The car's light where it is drawn, into its light setup: from the light
// grid that the path its follower is on carries for the world's light
// scheme (the cells at the car's place give the sun's direction and colour,
// dimmed as deep as the place lies in shade, and, doubled, the light all
// round it), or from the current camera where there is none. The sun's
// vector is the car's position plus the direction towards the sun, which
// the setup takes into the car's own frame. Answers how deep the place lies
// in shade (0 in the sun, 1 in full shade; 0 with the camera's light).
float SetUpCarLighting(const CarObject& car, LightMappedSetup& light);
