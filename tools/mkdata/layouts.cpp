// The sites' layouts: one course on every site that a player can race at
// once, in "data\layout" under the track's code. On the autocross site's
// open area the course is a loop of gates marked by cones; on the other
// sites its start, checkpoints and finish line stand across the first
// configuration's road. Each is laid into the loaded world through the
// game's layout code, saved with the game's own layout writer and read
// back through its reader, and its route must be one that times laps.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "builder.h"
#include "course_records.h"
#include "site_content.h"
#include "world/services.h"

namespace {

// The autocross site and its open area, the configuration whose loop runs
// round the whole area.
constexpr int AutocrossSite = 3;
constexpr int OpenArea = 1;
// Every site's layout is made on its first configuration.
constexpr int LayoutConfiguration = 1;
constexpr const char* LayoutSuffix = "course";
constexpr int AutocrossLaps = 3;
constexpr int CircuitLaps = 2;

// The open area's course, in metres along the area's long axis (u) and
// across it (v, to the left) from the area's middle: a loop of a start and
// four gates, driven anticlockwise, each gate 12 m wide with a cone at
// either end.
struct AreaGate {
    double u, v;
    double forwardU, forwardV;  // the way the gate is driven
    int type;                   // -1 the start, 0 the finish line, 1..3 checkpoints
};
constexpr AreaGate AreaCourse[] = {
    {-80, -20, 1, 0, -1},
    {10, -20, 1, 0, 1},
    {75, 5, 0, 1, 2},
    {0, 30, -1, 0, 3},
    {-75, 5, 0, -1, 0},
};
constexpr int AreaGateHalfWidth = 6;
// A cone stands this far past either end of a gate (m).
constexpr double GateConeGap = 1.0;
// A restricted area with a marshal, well clear of the course: u, v and its
// radius (m).
constexpr double MarshalU = 0, MarshalV = -60;
constexpr int MarshalRadius = 5;
constexpr uint8_t MarshalStanding = 1;

// On a circuit: the start this far along the route (m), the finish line
// this far behind it, and the checkpoints at the quarters of the route. A
// gate reaches past the road's edges by GateMargin (m).
constexpr double CircuitStartDistance = 20.0;
constexpr double CircuitFinishBehind = 10.0;
constexpr double GateMargin = 2.0;
constexpr int MaxGateHalfWidth = 15;

// The open area's middle, axes and height, from the bounds of the loop
// round it.
struct AreaFrame {
    double cx = 0, cy = 0, ux = 1, uy = 0, z = 0;

    // The point u, v of the area.
    void Place(double u, double v, double& x, double& y) const
    {
        // v is u turned left: (-uy, ux).
        x = cx + u * ux - v * uy;
        y = cy + u * uy + v * ux;
    }
};

AreaFrame FindArea(const Path& path)
{
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9, z = 0;
    for (int i = 0; i < path.nodeCount; ++i) {
        const FixedVector& c = path.nodes[size_t(i)].centre;
        const double x = FixedToMetres(c.x), y = FixedToMetres(c.y);
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
        z += FixedToMetres(c.z);
    }
    AreaFrame frame;
    frame.cx = (minX + maxX) / 2;
    frame.cy = (minY + maxY) / 2;
    frame.z = z / path.nodeCount;
    if (maxY - minY > maxX - minX) {
        frame.ux = 0;
        frame.uy = 1;
    }
    return frame;
}

// A route point at u, v of the area, facing the way given in the area's
// axes.
RoutePoint AreaPoint(const AreaFrame& area, double u, double v, double forwardU, double forwardV)
{
    RoutePoint p{};
    area.Place(u, v, p.x, p.y);
    p.z = area.z;
    p.dx = forwardU * area.ux - forwardV * area.uy;
    p.dy = forwardU * area.uy + forwardV * area.ux;
    return p;
}

std::vector<LayoutObjectRecord> AutocrossCourse(const Path& path)
{
    const AreaFrame area = FindArea(path);
    std::vector<LayoutObjectRecord> records;
    for (const AreaGate& gate : AreaCourse) {
        const RoutePoint p = AreaPoint(area, gate.u, gate.v, gate.forwardU, gate.forwardV);
        if (gate.type < 0) {
            records.push_back(CourseStartMarker(p));
            continue;
        }
        records.push_back(CourseGateMarker(p, gate.type, AreaGateHalfWidth));
        for (int side : {-1, 1})
            records.push_back(CourseCone(p, side, AreaGateHalfWidth + GateConeGap));
    }
    RoutePoint marshal = AreaPoint(area, MarshalU, MarshalV, 1, 0);
    LayoutObjectRecord circle = CourseRecordAt(marshal.x, marshal.y, marshal.z, marshal.dx, marshal.dy);
    circle.kind = LayoutKindCircle;
    circle.flags = static_cast<uint8_t>(LayoutFlagMarker | MarshalRadius << LayoutSizeShift | MarshalStanding);
    records.push_back(circle);
    return records;
}

// The half-width of a gate across the route's node: the road's wider side
// and the margin, in whole metres.
int GateHalfWidthAt(const Path& path, size_t node)
{
    const PathNode& n = path.nodes[node];
    const double reach = std::max(std::fabs(double(n.leftEdge)), std::fabs(double(n.rightEdge))) + GateMargin;
    return std::clamp(int(std::ceil(reach)), 1, MaxGateHalfWidth);
}

std::vector<LayoutObjectRecord> CircuitCourse(const Path& path)
{
    const std::vector<RoutePoint> route = RoutePoints(path);
    const double length = route.back().along;
    std::vector<LayoutObjectRecord> records;
    records.push_back(CourseStartMarker(route[RouteNodeAt(route, CircuitStartDistance)]));
    const auto gate = [&](double along, int type) {
        const size_t node = RouteNodeAt(route, along);
        records.push_back(CourseGateMarker(route[node], type, GateHalfWidthAt(path, node)));
    };
    for (int checkpoint = 1; checkpoint <= 3; checkpoint++)
        gate(length * checkpoint / 4, checkpoint);
    gate(CircuitStartDistance - CircuitFinishBehind, 0);
    return records;
}

// The records of the world's layout as it would save them.
std::vector<LayoutObjectRecord> WorldLayoutRecords(const World& world)
{
    std::vector<LayoutObjectRecord> records;
    for (size_t i = size_t(FirstLayoutObject(world)); i < world.objects.size(); i++)
        PackLayoutObject(records.emplace_back(), static_cast<const SolidObject&>(*world.objects[i]));
    for (int i = 0; i < LayoutState.circleCount; i++)
        records.push_back(LayoutState.circles[size_t(i)].record);
    return records;
}

// Saves the layout laid into the world under its name and reads it back
// onto the cleared world: the same records, and a route that times laps
// through three checkpoints.
int SaveCheckedLayout(World& world, const char* name)
{
    const std::vector<LayoutObjectRecord> laid = WorldLayoutRecords(world);
    if (!SaveLayout(&world, name))
        return BuilderFail("Could not save the layout : %s", name);
    RemoveLayoutObjects(world);
    ResetLayoutRoute();
    char path[96];
    MakeLayoutPath(path, sizeof path, name);
    DataFile reader;
    int version = 0;
    const int read = !LoadDataFile(reader, nullptr, path, LayoutFileMagic, version, LayoutFileVersion, false) &&
                     ReadLayoutObjects(world, reader, version, 1, 1);
    CloseDataFile(reader);
    if (!read || WorldLayoutRecords(world) != laid)
        return BuilderFail("Layout does not read back : %s", path);
    UpdateLayoutRoute(world, 0);
    const int usable = HasLayoutStartPosition() && LayoutState.route.count == 1 + 3;
    RemoveLayoutObjects(world);
    ResetLayoutRoute();
    return usable ? 1 : BuilderFail("Layout's route does not time laps : %s", path);
}

int BuildSiteLayout(int site)
{
    const int configuration = site == AutocrossSite ? OpenArea : LayoutConfiguration;
    auto world = std::make_unique<World>();
    if (!LoadSiteConfiguration(*world, site, configuration, 0))
        return 0;
    char name[LayoutNameSize];
    std::snprintf(name, sizeof name, "%s%d_%s", SiteTable[site].code, configuration, LayoutSuffix);
    const Path* path = world->currentPath;
    int built = 0;
    if (!path || path->nodeCount < 2) {
        BuilderFail("Layout %s : the configuration has no route", name);
    } else {
        const std::vector<LayoutObjectRecord> records =
            site == AutocrossSite ? AutocrossCourse(*path) : CircuitCourse(*path);
        SetLayoutLapCount(site == AutocrossSite ? AutocrossLaps : CircuitLaps);
        built = PlaceCourseRecords(*world, name, records) && SaveCheckedLayout(*world, name);
    }
    FreeWorld(*world);
    return built;
}

} // namespace

int BuildSiteLayouts()
{
    int built = 1;
    for (int site = 0; site < SiteCount && built; site++)
        built = BuildSiteLayout(site);
    ResetWorldTables();
    return built;
}
