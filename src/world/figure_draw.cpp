// Figures on the screen: spectators along their crowd rows, single figure
// objects and the marshals standing at a layout's restricted areas, each
// drawn posed at the level of detail its distance chooses.
#include <algorithm>
#include <array>

#include "world/hooks.h"
#include "world/local.h"
#include "world/world_draw.h"

namespace {

// A figure is tested against the view with a sphere of this radius (2 m).
constexpr int32_t FigureRadius = 0x20000;
// The levels of detail of a figure variant.
constexpr int FigureLevels = 4;

// The posed bodies of the figure being drawn, as transforms of its frame.
// Lives for one figure's drawing; kept so that drawing allocates nothing.
std::array<FixedTransform, MaxSkeletonBodies> PosedBodies;

// The level of the variant for a view-frame distance (16.16): the first
// whose distance is not below it; -1 beyond the last. Figures take
// distances as they are, as the scenery's levels do.
int FigureLevelAt(const FigureVariant& variant, int32_t distance)
{
    const ObjectModel& model = *variant.model;
    const int levels = std::min<int>(model.levelCount, FigureLevels);
    for (int level = 0; level < levels; level++)
        if (model.levelDistance[level] >= distance)
            return level;
    return -1;
}

// Draws the figure placed by `place` (its instance transform, or that
// carried to a marker). With `crossing` set, the figure's own sphere is
// tested against the view first. 1 when drawn.
int DrawPlacedFigure(const FigureInstance& figure, const FixedTransform& place, int crossing)
{
    const FigureVariant* variant = figure.variant;
    if (!variant || !variant->model)
        return 0;
    FixedVector view;
    GetWorldDrawHooks().toViewFrame(place.translation, view);
    if (crossing && GetWorldSceneHooks().sphereClipMask(view, FigureRadius) >= 256)
        return 0;
    const int level = FigureLevelAt(*variant, IntLength3(view.x.raw, view.y.raw, view.z.raw));
    MeshNode* node = level >= 0 ? variant->nodes[level] : nullptr;
    if (!node)
        return 0;
    const int count = std::min({figure.bodyCount, static_cast<int>(figure.pose.size()), MaxSkeletonBodies});
    for (int i = 0; i < count; i++)
        PosedBodies[size_t(i)] = {figure.pose[size_t(i)].rotation, figure.pose[size_t(i)].position};
    node->DrawNodeLit(place, PosedBodies.data(), count);
    return 1;
}

// The clip mask of an object's bounding sphere (256: wholly outside).
int ObjectClipMask(const WorldObject& object)
{
    FixedVector view;
    GetWorldDrawHooks().toViewFrame(object.centre, view);
    return GetWorldSceneHooks().sphereClipMask(view, object.radius);
}

} // namespace

int DrawFigureInstance(const FigureInstance& figure, int crossing)
{
    return DrawPlacedFigure(figure, figure.transform, crossing);
}

void DrawCrowd(CrowdObject& crowd)
{
    if (crowd.figures.empty())
        return;
    const int mask = ObjectClipMask(crowd);
    if (mask >= 256)
        return;
    for (const FigureInstance* figure : crowd.figures)
        DrawFigureInstance(*figure, mask != 0);
}

void DrawFigureObject(FigureObject& object)
{
    if (!object.figure || ObjectClipMask(object) >= 256)
        return;
    DrawFigureInstance(*object.figure, 0);
}

void CrowdObject::Draw() { DrawCrowd(*this); }
void FigureObject::Draw() { DrawFigureObject(*this); }

void DrawMarkerFigures(World& world)
{
    for (int i = 0; i < LayoutState.circleCount && i < MaxLayoutCircles; i++) {
        const LayoutCircle& circle = LayoutState.circles[size_t(i)];
        const LayoutObjectRecord& record = circle.record;
        const int kind = record.flags & LayoutMarkerTypeMask;
        if (record.kind != LayoutKindCircle || !(record.flags & LayoutFlagMarker) || kind == 0)
            continue;
        const FigureInstance* marshal = world.marshals[size_t(kind - 1)];
        if (!marshal)
            continue;
        FixedTransform place;
        ComposeTransform(FixedTransform{circle.rotation, circle.position}, marshal->transform, place);
        DrawPlacedFigure(*marshal, place, 1);
    }
}
