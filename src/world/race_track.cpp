// The track as a car's race logic reads it: the start lights, the timing
// points, the speed zones and pit boxes, the current path's roads and the
// layout's route.
#include <algorithm>

#include "world/local.h"

const Path* GetCurrentPathWithNode(int node)
{
    const Path* path = GetCurrentPath();
    return path && node >= 0 && node < path->nodeCount && size_t(node) < path->nodes.size() ? path : nullptr;
}

namespace {

// The road a node gives a car: its place, direction, edges and limits.
void CopyRoad(const PathNode& node, RoadPlace& place)
{
    place.centre = node.centre;
    place.direction = node.direction;
    place.leftEdge = node.leftEdge;
    place.rightEdge = node.rightEdge;
    place.leftLimit = node.leftLimit;
    place.rightLimit = node.rightLimit;
}

} // namespace

float GetRoadBetweenNodes(int node, float f, RoadPlace& place)
{
    const Path* path = GetCurrentPathWithNode(node);
    if (!path)
        return 0.0f;
    return InterpolatePathRoad(place, path->nodes[size_t(node)], path->nodes[size_t(NextPathNode(*path, node))], f);
}

bool GetRoadHalfwayFrom(int node, RoadPlace& place)
{
    if (!GetCurrentPathWithNode(node))
        return false;
    GetRoadBetweenNodes(node, 0.5f, place);
    return true;
}

bool GetPathNodeRoad(int node, RoadPlace& place)
{
    const Path* path = GetCurrentPathWithNode(node);
    if (!path)
        return false;
    CopyRoad(path->nodes[size_t(node)], place);
    return true;
}

int IsCurrentPathLooped()
{
    const Path* path = GetCurrentPath();
    return path && (path->flags & PathClosedLoop) ? 1 : 0;
}

int GetTimingPointAtNode(int node)
{
    const Path* path = GetCurrentPath();
    if (!path || node < 0)
        return 0;
    for (int i = 0; i < TimingPointSlots; i++)
        if (path->timingNodes[i] == node)
            return i + 1;
    return 0;
}

void MoveFollowerToNode(PathFollower& follower, int node)
{
    follower.position = node;
    ApplyNodeLightChanges(follower, node);
}

int GetStartLightState() { return CurrentWorld ? CurrentWorld->startLightState : 4; }
int GetTimingPointCount() { return CurrentWorld ? GetCheckpointCount(*CurrentWorld) : 0; }
int HasSpeedZones() { return CurrentWorld && CurrentWorld->speedZoneCount > 0 ? 1 : 0; }

int GetSpeedZoneAt(Fixed x, Fixed y, int& limitByte)
{
    if (!CurrentWorld)
        return -1;
    const SpeedZoneObject* zone = FindSpeedZoneAt(*CurrentWorld, x, y);
    for (int i = 0; zone && i < CurrentWorld->speedZoneCount; i++) {
        if (CurrentWorld->speedZones[i] == zone) {
            limitByte = zone->speedLimit;
            return i;
        }
    }
    return -1;
}

int GetPitBoxPositions(FixedVector* boxes, int capacity)
{
    if (!CurrentWorld)
        return 0;
    // The boxes are kept by their numbers, and a world's numbers may leave
    // a gap (or a box may be taken away): the boxes are those present, in
    // the order of their numbers. A box's place is its plain position (no
    // object type turns it); read without the object's own position call,
    // since the AI drivers read their box every step of their drive to it.
    int count = 0;
    for (const SolidObject* box : CurrentWorld->pitBoxes) {
        if (count >= capacity)
            break;
        if (!box)
            continue;
        float heading = 0;
        GetPlainPosition(*box, boxes[count++], heading);
    }
    return count;
}

bool GetLayoutRouteCircle(int index, RouteCircle& circle)
{
    if (index < 0 || index >= LayoutState.circleCount)
        return false;
    const LayoutCircle& from = LayoutState.circles[size_t(index)];
    circle.position = from.position;
    circle.radiusMetres = from.record.flags >> LayoutSizeShift & LayoutSizeMask;
    circle.restricted = (from.record.flags & LayoutFlagMarker) ? 1 : 0;
    circle.routeIndex = from.record.heading;
    return true;
}

int GetLayoutRouteGateCount() { return LayoutState.route.count; }

bool GetLayoutRouteGate(int index, RouteGatePlace& gate)
{
    if (index < 0 || index >= std::min(LayoutState.route.count, LayoutGateCount))
        return false;
    const LayoutGate& from = LayoutState.route.gates[size_t(index)];
    gate.point = from.point;
    gate.directionX = from.directionX;
    gate.directionY = from.directionY;
    gate.sideX = from.sideX;
    gate.sideY = from.sideY;
    gate.halfWidth = from.halfWidth;
    return true;
}
