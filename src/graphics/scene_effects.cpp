// What the session's scene asks of the track effects and the tags each
// frame: the window of path nodes whose skid marks are drawn (the nodes
// around the viewed car that can be in view), the objects of the world seen
// from the viewed car's place and which cars get a name tag.
#include <algorithm>
#include <cmath>

#include "graphics/local.h"
#include "session/services.h"

namespace {

// Nodes either side of the viewed car whose marks are drawn; half as many
// for the mirror's smaller picture.
constexpr int MarkWindowNodes = 36;
constexpr int MirrorMarkWindowNodes = 18;
// The mirror sees 90 degrees: the sine of half of it.
constexpr float MirrorHalfFovSine = 0.70710678f;

// A light-state byte holds one bit for each eighth of the road's width.
constexpr int LaneBits = 8;

int WrapNode(int node, int count) { return ((node % count) + count) % count; }

} // namespace

void FindTrackMarkWindow(const Path* path, const CarObject* viewed, int inCar, int mirror, int& first, int& end)
{
    first = 0;
    end = 0;
    if (!path || !viewed || !viewed->follower)
        return;
    const int n = path->nodeCount;
    const int p = viewed->follower->position;
    if (n <= 0 || n > int(path->nodes.size()) || p < 0 || p >= n)
        return;
    const int span = mirror ? MirrorMarkWindowNodes : MarkWindowNodes;
    // Looking along the path only the nodes ahead can be seen, looking back
    // only those behind; from outside the car both.
    float u = 0, h = 1;
    if (inCar || mirror) {
        const FixedMatrix& view = ViewState.transform.matrix;
        const Vec3& d = path->nodes[size_t(p)].direction;
        u = FixedToMetres(view.At(2, 0)) * d.x + FixedToMetres(view.At(2, 1)) * d.y +
            FixedToMetres(view.At(2, 2)) * d.z;
        h = mirror ? MirrorHalfFovSine : std::sin(std::atan(DerivedSettings.fovTangent / 2));
    }
    first = u >= h ? p : WrapNode(p - span, n);
    end = u > -h ? WrapNode(p + span + 1, n) : WrapNode(p + 1, n);
}

ViewLightStates FindViewLightStates(const Path* path, const CarObject* viewed, int cameraOffCar, Fixed eyeZ)
{
    ViewLightStates states;
    if (cameraOffCar || !path || !viewed || !viewed->follower)
        return states;
    const PathFollower& follower = *viewed->follower;
    const int p = follower.position;
    if (p < 0 || p >= path->nodeCount || p >= int(path->nodes.size()))
        return states;
    // The same heights choose the table as for the layout editor's camera.
    const float height = FixedToMetres(eyeZ - path->nodes[size_t(p)].centre.z);
    const int table = ChooseEditorLightTable(1, follower.failed, height);
    if (table < 0 || path->baseLists[table].entries.empty())
        return states;
    states.table = follower.lightStates[table];
    states.bit = uint8_t(1u << std::clamp(viewed->step.lane, 0, LaneBits - 1));
    return states;
}

void UpdateSceneNameTag(int slot, int excluded, int mirror)
{
    if (slot < 0 || slot >= NameTagSlots)
        return;
    // Without a lag figure from the network a car is never late: its tag
    // shows while names are switched on.
    if (!excluded && Settings.showNames)
        UpdateNameTag(slot, mirror);
    else
        ClearNameTag(slot);
}
