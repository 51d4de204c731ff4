// Courses laid out as layout records: the points of a configuration's route
// and the start, gate and cone records placed on them, shared by the
// lessons' courses and the sites' layouts.
#pragma once

#include <vector>

#include "world/services.h"

// A node of a route in metres: its place, its direction and its distance
// along the route from the first node.
struct RoutePoint {
    double x, y, z, dx, dy, along;
};

std::vector<RoutePoint> RoutePoints(const Path& path);
// The first node at least the distance along the route (the last when the
// route is shorter).
size_t RouteNodeAt(const std::vector<RoutePoint>& route, double along);

// A record at the place (m), turned to face the direction (dx, dy); kind and
// flags 0.
LayoutObjectRecord CourseRecordAt(double x, double y, double z, double dx, double dy);
// The start position on the route point, facing along the route.
LayoutObjectRecord CourseStartMarker(const RoutePoint& p);
// A gate across the route point: type 0 the finish line, 1 to 3 the
// checkpoints; half-width in whole metres.
LayoutObjectRecord CourseGateMarker(const RoutePoint& p, int type, int halfWidth);
// A cone beside the route point, offset metres to the left (side -1) or
// right (side 1).
LayoutObjectRecord CourseCone(const RoutePoint& p, int side, double offset);

// Lays the records into the loaded world as its own participant would,
// without the checks of a layout from outside; 1 when every one was added,
// else 0 with the builder's message naming the layout.
int PlaceCourseRecords(World& world, const char* name, const std::vector<LayoutObjectRecord>& records);
