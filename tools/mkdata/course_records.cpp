// Course records on a route: the route's points and the layout records of
// starts, gates and cones placed on them.
#include "course_records.h"

#include <cmath>

#include "builder.h"
#include "site_content.h"

// Distances along the route are summed node to node in plan, leaving out height, so `along` starts
// at 0 and never falls; RouteNodeAt relies on that order.
std::vector<RoutePoint> RoutePoints(const Path& path)
{
    std::vector<RoutePoint> points;
    double along = 0;
    for (int i = 0; i < path.nodeCount; i++) {
        const PathNode& node = path.nodes[size_t(i)];
        RoutePoint p{FixedToMetres(node.centre.x), FixedToMetres(node.centre.y), FixedToMetres(node.centre.z),
                     node.direction.x, node.direction.y, 0};
        if (!points.empty())
            along += std::hypot(p.x - points.back().x, p.y - points.back().y);
        p.along = along;
        points.push_back(p);
    }
    return points;
}

// Gives the first point at or past the distance, not the nearest: with points at 0, 10 and 20 m,
// 11 m gives the one at 20. A distance past the end gives the last point, so the route must hold
// at least one.
size_t RouteNodeAt(const std::vector<RoutePoint>& route, double along)
{
    for (size_t i = 0; i < route.size(); i++)
        if (route[i].along >= along)
            return i;
    return route.size() - 1;
}

LayoutObjectRecord CourseRecordAt(double x, double y, double z, double dx, double dy)
{
    LayoutObjectRecord record;
    // Places are kept in sixteenths of a metre, heights in quarters: 10.3 m becomes 165, read back
    // as 10.3125. The narrow types limit x and y to about 2047 m either way and z to -32 to 31.75
    // m.
    record.x = static_cast<int16_t>(std::lround(x * 16));
    record.y = static_cast<int16_t>(std::lround(y * 16));
    record.z = static_cast<int8_t>(std::lround(z * 4));
    // The heading whose forward, (-sin, cos), is the route's direction.
    record.heading = LayoutHeadingByte(float(std::atan2(-dx, dy)));
    return record;
}

LayoutObjectRecord CourseStartMarker(const RoutePoint& p)
{
    LayoutObjectRecord record = CourseRecordAt(p.x, p.y, p.z, p.dx, p.dy);
    record.kind = LayoutKindMarker;
    record.flags = LayoutFlagMarker;  // a size of 0: the start position
    return record;
}

LayoutObjectRecord CourseGateMarker(const RoutePoint& p, int type, int halfWidth)
{
    LayoutObjectRecord record = CourseRecordAt(p.x, p.y, p.z, p.dx, p.dy);
    record.kind = LayoutKindMarker;
    // A half width or type too big for its mask loses its upper bits instead of being clamped.
    record.flags = static_cast<uint8_t>(LayoutFlagMarker | (halfWidth & LayoutSizeMask) << LayoutSizeShift |
                                        (type & LayoutMarkerTypeMask));
    return record;
}

// Side 1 is right and -1 left: heading (0, 1), an offset of 3 on side 1 adds 3 to x.
LayoutObjectRecord CourseCone(const RoutePoint& p, int side, double offset)
{
    // The right of the forward (dx, dy) is (dy, -dx).
    const double x = p.x + side * offset * p.dy, y = p.y - side * offset * p.dx;
    LayoutObjectRecord record = CourseRecordAt(x, y, p.z, p.dx, p.dy);
    record.kind = ModelCone;
    return record;
}

int PlaceCourseRecords(World& world, const char* name, const std::vector<LayoutObjectRecord>& records)
{
    RemoveLayoutObjects(world);
    ResetLayoutRoute();
    for (const LayoutObjectRecord& record : records) {
        int kindFlag = 0, startAdded = 0;
        // The first record refused ends the placing, with those before it left in the world.
        if (AddLayoutObject(world, record, 1, 1, kindFlag, startAdded) != LayoutAdded)
            return BuilderFail("Layout %s : an object does not fit at %.1f, %.1f", name, record.x / 16.0,
                               record.y / 16.0);
    }
    return 1;
}
