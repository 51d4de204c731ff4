// The layout editor camera's hold on the course: a path follower steps
// along the configuration's path with the camera, keeps the camera on the
// course between the path's limits, gives the path's height under it and
// the lateral band the camera is in, and chooses the light-state table
// for the camera's height.
#include <algorithm>
#include <cmath>

#include "world/layout_edit.h"
#include "world/local.h"

namespace {

// How far inside a path's limits the camera is kept, and how far from an
// open path's ends (m).
constexpr float InsideLimits = 1.0f, BeforeEnd = 2.0f;
constexpr int Bands = 8;

// The point's distance (m) past the node's cross line, measured level
// along the node's direction.
float PastCrossLine(const PathNode& node, const FixedVector& point)
{
    const float dx = FixedToMetres(point.x - node.centre.x), dy = FixedToMetres(point.y - node.centre.y);
    return dx * node.direction.x + dy * node.direction.y;
}

// The point's offset (m) across the node, positive to the right.
float AcrossNode(const PathNode& node, const FixedVector& point)
{
    const float dx = FixedToMetres(point.x - node.centre.x), dy = FixedToMetres(point.y - node.centre.y);
    return dx * node.direction.y - dy * node.direction.x;
}

// The point put on the node's cross line moved along the node by ahead
// (m), keeping its offset across within the limits; it takes the node's
// height.
void PutOnCrossLine(const PathNode& node, float ahead, FixedVector& point)
{
    PathNode moved = node;
    moved.centre.x += FixedFromMetres(double(ahead) * node.direction.x);
    moved.centre.y += FixedFromMetres(double(ahead) * node.direction.y);
    GetNodeLateralPoint(moved, point, 0, AcrossNode(node, point));
}

// One step of the follower towards the point: forward past the next
// node's line, back before its own; at the ends of an open path the point
// is held 2 m inside instead. With band set the light states change by
// the node reached (forward) or left (back).
void StepFollowerWithPoint(PathFollower& follower, FixedVector& point, int band)
{
    const Path& path = *follower.path;
    const int count = path.nodeCount, current = follower.position, next = NextPathNode(path, current);
    const bool loop = path.flags & PathClosedLoop;
    if (PastCrossLine(path.nodes[size_t(next)], point) > 0) {
        if (!loop && next == count - 1) {
            PutOnCrossLine(path.nodes[size_t(next)], -BeforeEnd, point);
            return;
        }
        follower.position = next;
        if (band)
            ApplyNodeLightChanges(follower, next);
    } else if (PastCrossLine(path.nodes[size_t(current)], point) < 0) {
        if (current == 0 && !loop) {
            PutOnCrossLine(path.nodes[0], BeforeEnd, point);
            return;
        }
        if (band)
            ApplyNodeLightChanges(follower, current);
        follower.position = current == 0 ? count - 1 : current - 1;
    }
}

} // namespace

int TrackCameraOnPath(PathFollower& follower, FixedVector& point, float& pathHeight, int bandFlag, int& band)
{
    const Path* path = follower.path;
    if (!path || path->nodeCount < 2 || int(path->nodes.size()) != path->nodeCount || follower.position < 0 ||
        follower.position >= path->nodeCount)
        return 0;
    // On an open path the last node begins no span.
    if (!(path->flags & PathClosedLoop) && follower.position == path->nodeCount - 1)
        follower.position = path->nodeCount - 2;
    StepFollowerWithPoint(follower, point, bandFlag);
    const PathNode& a = path->nodes[size_t(follower.position)];
    const PathNode& b = path->nodes[size_t(NextPathNode(*path, follower.position))];
    const float d0 = PastCrossLine(a, point), d1 = PastCrossLine(b, point);
    const float t = std::fabs(d0 - d1) < 0.001f ? 0.0f : std::clamp(d0 / (d0 - d1), 0.0f, 1.0f);
    PathNode node;
    InterpolatePathNode(node, a, b, t);
    const float offset = AcrossNode(node, point);
    if (bandFlag) {
        const float width = node.rightLimit - node.leftLimit;
        const float at = width > 0 ? (offset - node.leftLimit) * Bands / width : 0.0f;
        band = std::clamp(int(at), 0, Bands - 1);
    } else if (offset < node.leftLimit + InsideLimits || offset > node.rightLimit - InsideLimits) {
        GetNodeLateralPoint(node, point, 0, offset);
    }
    pathHeight = FixedToMetres(node.centre.z);
    return 1;
}

int StartEditorFollower(PathFollower& follower, const FixedVector& point)
{
    return StartEditorFollower(follower, point, CurrentPathWorld());
}

int StartEditorFollower(PathFollower& follower, const FixedVector& point, const PathWorld& world)
{
    if (FindFollowerPosition(follower, point, 0, world) >= 0)
        return 1;
    Path* path = world.loaded ? world.currentPath : nullptr;
    if (!path || path->nodeCount < 2 || int(path->nodes.size()) != path->nodeCount)
        return 0;
    int nearest = 0;
    float least = 0;
    for (int i = 0; i < path->nodeCount; i++) {
        const PathNode& node = path->nodes[size_t(i)];
        const float dx = FixedToMetres(point.x - node.centre.x), dy = FixedToMetres(point.y - node.centre.y);
        const float d = dx * dx + dy * dy;
        if (i == 0 || d < least) {
            nearest = i;
            least = d;
        }
    }
    follower.path = path;
    follower.failed = 0;
    follower.position = nearest;
    return 1;
}

int StartEditorViewFollower(PathFollower& follower, const FixedVector& point, int objectCount)
{
    return StartEditorViewFollower(follower, point, objectCount, CurrentPathWorld());
}

int StartEditorViewFollower(PathFollower& follower, const FixedVector& point, int objectCount,
                            const PathWorld& world)
{
    if (!StartEditorFollower(follower, point, world)) {
        ResetPathFollower(follower, world);
        follower.failed = 1;
        return 0;
    }
    // The tables as a follower that came to this span along the path has
    // them: the base lists, changed by every node up to its own.
    const Path& path = *follower.path;
    const int position = follower.position;
    ResetPathFollower(follower, world);
    follower.path = world.currentPath;
    follower.position = position;
    for (int k = 0; k < LightStateTableCount; k++)
        for (const KeyedEntry& entry : path.baseLists[k].entries)
            if (entry.object >= 0 && entry.object < LightStateTableSize)
                follower.lightStates[k][entry.object] = entry.mask;
    for (int i = 0; i <= position; i++)
        ApplyNodeLightChanges(follower, i);
    const int first = std::clamp(objectCount, 0, LightStateTableSize);
    for (int k = 0; k < 2; k++)
        std::fill(follower.lightStates[k] + first, follower.lightStates[k] + LightStateTableSize, uint8_t(0xFF));
    return 1;
}

const uint8_t* EditorViewLightTable(const PathFollower& follower, int table)
{
    if (table < 0 || table >= LightStateTableCount || follower.failed || !follower.path ||
        follower.path->baseLists[table].entries.empty())
        return nullptr;
    return follower.lightStates[table];
}

int ChooseEditorLightTable(int groundHit, int followerFailed, float height)
{
    if (!groundHit || followerFailed)
        return -1;
    if (height < LowLightTableHeight)
        return 0;
    return height < HighLightTableHeight ? 1 : -1;
}
