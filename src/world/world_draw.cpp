// The world's drawing of one view: the lighting values of lit geometry,
// every object's Draw slot, the world meshes' marked blocks, then the
// alpha ("duzez") order of blended scenery and other drawables from far to
// near, with the scene hooks graphics installs.
#include <algorithm>
#include <array>

#include "world/local.h"
#include "world/trees.h"
#include "world/world_draw.h"

struct SortNode {
    WorldObject* object = nullptr;
    SortDrawable* drawable = nullptr;
    int32_t distance = 0;   // 16.16 m
    int kind = 0;           // 0 a scenery level, 1 another drawable
    SortNode* left = nullptr;
    SortNode* right = nullptr;
};

namespace {

// A depth bucket spans 2^BucketShift 16.16 units (32 m); the last one
// takes everything further.
constexpr int BucketShift = 21;

// The alpha order of the frame: a pool of nodes in 16 depth trees and one
// front tree. Lives for one frame; emptied by ResetDrawOrder.
struct DrawOrderRecord {
    std::array<SortNode, MaxSortNodes> nodes;
    int used = 0;
    SortNode* buckets[SortBucketCount] = {};
    SortNode* front = nullptr;
    bool overflowReported = false;
};
DrawOrderRecord DrawOrder;

WorldSceneSwitches SceneSwitches;

void NoCamera(WorldSceneCamera& out) { out = {}; out.light = MakeFixedVector(0, 0, 65536); }
int AllOutside(const FixedVector&, int32_t) { return 256; }
void NoMark(NamedMesh*, int, int) {}
void NoMeshDraw(NamedMesh*) {}
void NoShadowDraw(NamedMesh*, int) {}
int NoTexture(const Material*, int* levels)
{
    if (levels)
        *levels = 0;
    return 0;
}
void NoAlpha(int) {}
int SettingZero() { return 0; }
void NoTrackMarks(int, int) {}

constexpr WorldSceneHooks LeastSceneHooks = {NoCamera,  AllOutside, NoMark,      NoMeshDraw,  NoShadowDraw,
                                             NoTexture, NoAlpha,    SettingZero, NoTrackMarks};
// The scene hooks in use. Live for the whole run; written only by the setter.
WorldSceneHooks SceneHooks = LeastSceneHooks;

template <typename T>
void Keep(T& target, T given, T least)
{
    target = given ? given : least;
}

SortNode* TakeNode(int32_t distance)
{
    if (DrawOrder.used >= MaxSortNodes)
        return nullptr;
    SortNode& node = DrawOrder.nodes[size_t(DrawOrder.used++)];
    node = {};
    node.distance = distance;
    return &node;
}

void Insert(SortNode*& root, SortNode* node)
{
    SortNode** link = &root;
    while (*link)
        link = node->distance < (*link)->distance ? &(*link)->left : &(*link)->right;
    *link = node;
}

int BucketOf(int32_t distance)
{
    return std::clamp(distance >> BucketShift, 0, SortBucketCount - 1);
}

void DrawNode(const SortNode& node)
{
    if (node.kind == 0)
        static_cast<LodObject*>(node.object)->DrawLodLevel(node.distance, 1, 0, 0);
    else if (node.drawable)
        node.drawable->DrawSorted(node.distance);
}

// Far to near: the right (further) subtree first.
void DrawTree(const SortNode* node)
{
    if (!node)
        return;
    DrawTree(node->right);
    DrawNode(*node);
    DrawTree(node->left);
}

bool Off(int setting) { return (setting & 6) != 0; }

} // namespace

const WorldSceneHooks& GetWorldSceneHooks() { return SceneHooks; }

void SetWorldSceneHooks(const WorldSceneHooks& hooks)
{
    const WorldSceneHooks& l = LeastSceneHooks;
    WorldSceneHooks& d = SceneHooks;
    Keep(d.camera, hooks.camera, l.camera);
    Keep(d.sphereClipMask, hooks.sphereClipMask, l.sphereClipMask);
    Keep(d.markMeshBlock, hooks.markMeshBlock, l.markMeshBlock);
    Keep(d.drawMarkedBlocks, hooks.drawMarkedBlocks, l.drawMarkedBlocks);
    Keep(d.drawShadowedBlocks, hooks.drawShadowedBlocks, l.drawShadowedBlocks);
    Keep(d.materialTextureSize, hooks.materialTextureSize, l.materialTextureSize);
    Keep(d.setAlphaState, hooks.setAlphaState, l.setAlphaState);
    Keep(d.simpleTrack, hooks.simpleTrack, l.simpleTrack);
    Keep(d.drawTrackMarks, hooks.drawTrackMarks, l.drawTrackMarks);
}

void ResetWorldSceneHooks()
{
    SceneHooks = LeastSceneHooks;
    DrawOrder = {};
    SceneSwitches = {};
}

const WorldSceneSwitches& GetWorldSceneSwitches() { return SceneSwitches; }
int SceneryTreesShown() { return SceneSwitches.trees; }
int SceneryFlagsShown() { return SceneSwitches.flags; }
uint8_t SceneryRaceStep() { return uint8_t(GetWorldRaceHooks().raceStepCounter()); }

namespace {

// A node of the pool for the object or drawable, placed in the tree.
SortNode* PlaceSortNode(WorldObject* object, SortDrawable* drawable, int32_t distance, SortNode*& root)
{
    SortNode* node = TakeNode(distance);
    if (!node)
        return nullptr;
    node->object = object;
    node->drawable = drawable;
    node->kind = drawable ? 1 : 0;
    Insert(root, node);
    return node;
}

} // namespace

SortNode* MakeSortNode(WorldObject* object, int32_t distance)
{
    return PlaceSortNode(object, nullptr, distance, DrawOrder.buckets[BucketOf(distance)]);
}

SortNode* MakeSortNodeFront(WorldObject* object, int32_t distance)
{
    return PlaceSortNode(object, nullptr, distance, DrawOrder.front);
}

SortNode* MakeSortNodeDrawable(SortDrawable* drawable, int32_t distance)
{
    return PlaceSortNode(nullptr, drawable, distance, DrawOrder.buckets[BucketOf(distance)]);
}

void ResetDrawOrder()
{
    DrawOrder.used = 0;
    DrawOrder.front = nullptr;
    for (SortNode*& bucket : DrawOrder.buckets)
        bucket = nullptr;
    DrawOrder.overflowReported = false;
}

int SortNodeCount() { return DrawOrder.used; }

void DrawWorldMeshesAndDuzez(World& world, SortDrawable* second, int firstNode, int endNode)
{
    const WorldSceneHooks& hooks = GetWorldSceneHooks();
    for (NamedMesh* mesh : world.meshBuild.meshes) {
        hooks.drawMarkedBlocks(mesh);
        hooks.drawShadowedBlocks(mesh, 0);
    }
    // The blended pass, unless "No Rubber " switches the marks off and no
    // drawable is given: the given drawable (an AI driving line), then the
    // skid marks. The knowledge path's rubber lines join it once they are
    // drawn.
    if (second || !Off(Settings.noRubber)) {
        hooks.setAlphaState(1);
        if (second)
            second->DrawSorted(0);
        hooks.drawTrackMarks(firstNode, endNode);
        hooks.setAlphaState(0);
    }
    hooks.setAlphaState(1);
    DrawTree(DrawOrder.front);
    for (int bucket = SortBucketCount - 1; bucket >= 0; bucket--)
        DrawTree(DrawOrder.buckets[bucket]);
    if (DrawOrder.used >= MaxSortNodes) {
        if (!DrawOrder.overflowReported)
            WorldPrintMessage("MAX DUZEZ OBS", 9);
        DrawOrder.overflowReported = true;
    } else {
        DrawOrder.overflowReported = false;
    }
    hooks.setAlphaState(0);
    const bool reported = DrawOrder.overflowReported;
    ResetDrawOrder();
    DrawOrder.overflowReported = reported;
}

void DrawWorld(World& world, const uint8_t* visibility, uint8_t bit, SortDrawable* second, int firstNode,
               int endNode)
{
    RefreshWorldLightValues();
    ClearTreeShellFacing();
    SceneSwitches.trees = Off(Settings.noTrees) ? 0 : 1;
    SceneSwitches.flags = Off(Settings.noFlags) || world.wind.baseStrength == 0 ? 0 : 1;
    const uint32_t configBit = CurrentConfigBit(world);
    for (size_t i = 0; i < world.objects.size(); i++) {
        WorldObject* object = world.objects[i];
        if (visibility ? (visibility[i] & bit) != 0 : ObjectInConfig(*object, configBit))
            object->Draw();
    }
    SceneSwitches = {};
    DrawMarkerFigures(world);
    DrawWorldMeshesAndDuzez(world, second, firstNode, endNode);
}
