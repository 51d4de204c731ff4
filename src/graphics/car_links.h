// A car's suspension links and the tubes they are drawn as: for the car
// drawing only.
#pragma once

#include <cstdint>

#include "core/services.h"

class CarObject;

// Draws a tube between two camera-space points (m) into the open world
// batch: round of the radius, or flattened (an ellipse twice the radius
// across and half deep); eight sides near, four far. 1 when drawn, 0 for a
// tube of no length or a flattened one whose frame degenerates.
int DrawTube(const Vec3& from, const Vec3& to, float radius, int flattened, int nearForm);
// Draws the car's links as tubes in their own batch: every structure bar
// when all is set, else those marked to be seen, each while the detail
// distance (16.16) is below 1800 times its radius (with four sides beyond
// 300 times it); the top view factor (16.16) widens the flattened links of
// open-wheel cars. Returns the count of tubes drawn.
int DrawCarLinks(const CarObject& car, int all, int32_t detailDistance, int32_t topFactor);
