// What the layout editor draws into the 3D scene: the route's markers (an
// arrow at the start position, a gate at the finish line and at each
// checkpoint), the circles, and the poles of a measurement. Every shape is
// flat on the ground (the pole stands up from it) and goes into the world
// batch with the untextured material.
#pragma once

#include <cstdint>

#include "core/services.h"

struct World;
struct LayoutObjectRecord;

// Colours of the markers (0xAARRGGBB).
constexpr uint32_t StartMarkerColour = 0xFF64DC3C;       // green (100, 220, 60)
constexpr uint32_t FinishMarkerColour = 0xFFE66E5A;      // (230, 110, 90)
constexpr uint32_t CheckpointMarkerColours[3] = {
    0xFF0000FF,  // blue
    0xFFA0A0FF,  // light blue
    0xFF00FFFF,  // cyan
};
constexpr uint32_t RestrictedAreaColour = 0xFFFF0000;
constexpr uint32_t RouteCheckerColour = 0xFF00FF00;

// The start position's arrow: its length ahead and behind, and its half-width (m).
constexpr float StartArrowLength = 2.0f, StartArrowHalfWidth = 1.0f;
// How far a gate's bar reaches ahead of its line and its end pieces behind (m).
constexpr float GateDepth = 1.0f;

// A flat arrow pointing along the heading (rad; forward is (-sin, cos)):
// a head from the line across the position (halfWidth to each side) to a
// tip length ahead, in three triangles split at halfWidth / 2 to each
// side, and a shaft halfWidth wide reaching length behind the line. Seven
// points, five triangles.
void DrawMarkerArrow(const FixedVector& position, float heading, float length, float halfWidth, uint32_t colour);
// A flat gate across the course: a bar from -halfWidth to +halfWidth that
// reaches depth ahead of the line through the position, and an end piece
// depth wide on each side that reaches depth behind it. Eight points, six
// triangles.
void DrawMarkerGate(const FixedVector& position, float heading, float depth, float halfWidth, uint32_t colour);
// A flat ring between radius - 1 m and radius, in 24 quads from the +x
// axis anticlockwise, the last closing on the first points.
void DrawCircleMarker(const FixedVector& position, float radius, uint32_t colour);
// A thin pole (0.04 m radius) from the point to 2 m above it, a black disc
// of 0.08 m radius on its top.
void DrawMeasurePole(const FixedVector& point);

// A route marker's record drawn where it stands on the ground: the start
// position's arrow, or the gate of the finish line or a checkpoint; and a
// circle's ring. A record that cannot be set on the ground is not drawn.
void DrawRouteMarker(const World& world, const LayoutObjectRecord& record);
void DrawCircleRecord(const World& world, const LayoutObjectRecord& record);
// Every route marker of the world's layout and every circle, each where
// it stands on the ground; a record that cannot be set on the ground is
// not drawn.
void DrawLayoutMarkers(const World& world);
