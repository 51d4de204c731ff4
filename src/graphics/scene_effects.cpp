// What the session's scene asks of the track effects and the tags each
// frame: the window of path nodes whose skid marks are drawn (the nodes
// around the viewed car that can be in view) and which cars get a name tag.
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
