// What the race asks of the loaded world (world_configs.cpp, race_track.cpp)
// and of its layout's route (layout_route.cpp).
#pragma once

#include <cstdint>

#include "core/services.h"
#include "vehicle/services.h"

struct Path;
struct PathFollower;
struct World;

// The loaded world's name; "" when none is loaded.
const char* GetLoadedWorldName();
// Makes a configuration (1 based) current, driven reversed or not.
void SelectConfig(World& world, int configuration, int reversed);
// The path's finish node and its first..third checkpoint nodes (index 0..2);
// -1 when the path has none.
int GetPathFinishNode(const Path& path);
int GetPathCheckpointNode(const Path& path, int index);
// What the loaded layout's route holds: its own start position, its own
// finish line (results by total time, no running order, no lapped cars) and
// the number of its timing points (the finish line and the checkpoints;
// 0 when the route cannot be timed).
int HasLayoutStartPosition();
int HasLayoutFinishLine();
int GetLayoutCheckpointCount();

// The track as a car's race logic reads it (race_track.cpp).

// The start lights (0..3 waiting and red, 4 the start is given; 4 without
// a world), the number of timing points (the finish line and the
// checkpoints) and whether the world has speed-limit zones.
int GetStartLightState();
int GetTimingPointCount();
int HasSpeedZones();
// The speed-limit zone (pit lane) under (x, y): its index, with its limit
// byte (the limit in km/h less 1); -1 when the point is in none.
int GetSpeedZoneAt(Fixed x, Fixed y, int& limitByte);
// The world's pit boxes (16.16 positions), at most capacity; their count.
int GetPitBoxPositions(FixedVector* boxes, int capacity);

// The current path when it has the node; null otherwise.
const Path* GetCurrentPathWithNode(int node);
// Whether the current path loops; a node's own road, and the road halfway
// from a node to the next (false for a node the path does not have).
int IsCurrentPathLooped();
bool GetPathNodeRoad(int node, RoadPlace& place);
bool GetRoadHalfwayFrom(int node, RoadPlace& place);
// The road a fraction f of the way from a node to the next, and the path's
// speed there (m/s); 0 and nothing filled for a node the path does not have.
float GetRoadBetweenNodes(int node, float f, RoadPlace& place);
// The timing point that begins at a node: 1 the finish line, 2.. the
// checkpoints, 0 none.
int GetTimingPointAtNode(int node);
// A follower moved to a node, with that node's light changes applied.
void MoveFollowerToNode(PathFollower& follower, int node);

// A circle of the layout's route as the car's route check reads it: its
// ground place, radius, whether it is a restricted area, and its route
// index.
struct RouteCircle {
    FixedVector position;
    int32_t radiusMetres = 0;
    uint8_t restricted = 0;
    uint8_t routeIndex = 0;
};
// A gate of the layout's route (the finish line is gate 0, the checkpoints
// follow): its point, forward and side unit vectors (16.16) and half-width.
struct RouteGatePlace {
    FixedVector point;
    Fixed directionX, directionY, sideX, sideY;
    Fixed halfWidth;
};
// The layout's route: its circles (false past the last) and its gates (the
// count is 0 when the layout has no usable route).
bool GetLayoutRouteCircle(int index, RouteCircle& circle);
int GetLayoutRouteGateCount();
bool GetLayoutRouteGate(int index, RouteGatePlace& gate);
