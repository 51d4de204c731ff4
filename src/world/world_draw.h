// Drawing the world: the camera and mesh services graphics gives the
// world's scene, the world meshes that merge the scenery's levels of
// detail by material, the alpha draw order, and the world's drawing of
// one view.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/services.h"

struct Material;
struct NamedMesh;
struct World;
struct LitMesh;
class WorldObject;

// What graphics gives the world's scene (installed with
// SetWorldSceneHooks; until then nothing is in view and nothing drawn).
struct WorldSceneCamera {
    FixedVector position;   // 16.16 m
    uint8_t ground[3] = {}; // the camera's ground colour, levels 0..200
    int32_t sky[3] = {};    // the camera's sky levels, 0..200
    int32_t sun[3] = {};    // the sun's light per channel, 0..255
    FixedVector light;      // unit, towards the sun
    float headingA = 0, headingB = 1;  // sine and cosine of the camera's heading
    float verticalFactor = 1;          // of the view's vertical extent
};
struct WorldSceneHooks {
    // The current camera, for lighting and distances.
    void (*camera)(WorldSceneCamera& out);
    // The view test of a sphere given in the camera frame: 256 wholly
    // outside, else the planes it crosses.
    int (*sphereClipMask)(const FixedVector& viewCentre, int32_t radius);
    // Marks a world mesh's block (mask 0 plain, else shadowed), draws the
    // marked blocks, draws the shadowed ones.
    void (*markMeshBlock)(NamedMesh* mesh, int block, int shadowMask);
    void (*drawMarkedBlocks)(NamedMesh* mesh);
    void (*drawShadowedBlocks)(NamedMesh* mesh, int shadowLimit);
    // The material's texture width in texels (0 without a texture) and its
    // mip level count.
    int (*materialTextureSize)(const Material* material, int* levels);
    // The alpha render state for the sorted pass, on or off.
    void (*setAlphaState)(int on);
    // The "Simple Track " setting, 0..2: 1 keeps the solid objects out of
    // the world meshes, 2 builds none.
    int (*simpleTrack)();
    // The skid marks whose path node lies in [firstNode, endNode) (0 and 0
    // all), in the blended pass.
    void (*drawTrackMarks)(int firstNode, int endNode);
};
const WorldSceneHooks& GetWorldSceneHooks();
// A null member keeps its least body.
void SetWorldSceneHooks(const WorldSceneHooks& hooks);

// ---------------------------------------------------------------------------
// World meshes: at most 128 meshes "World%d" of at most 512 objects and
// 32 materials each, every material's vertices at most 4096.

constexpr int MaxWorldMeshes = 128;
constexpr int MaxWorldMeshObjects = 512;
constexpr int MaxWorldMeshParts = 32;
constexpr int MaxWorldMeshPartVertices = 4096;
constexpr int MaxPreloadTextureNames = 384;

// The world's mesh build and its meshes; part of the world record, freed
// with it.
struct WorldMeshBuild {
    int32_t stage = 0;         // WorldMeshStage
    int32_t pass = 0;          // level of detail merged, 0..3
    int32_t cursor = 0;        // object cursor of the sliced steps
    uint8_t solidsDone = 0, passFinished = 0, deviceChecked = 0;
    std::vector<NamedMesh*> meshes;  // "World%d", at most MaxWorldMeshes
    std::vector<std::array<char, 24>> textureNames;  // to preload
};

// Mesh sub-states of the build (load stage 16).
enum WorldMeshStage : int {
    MeshStageIdle = 0,
    MeshStageApplyScheme = 1,
    MeshStageFreeDrawables = 2,
    MeshStageMerge = 3,
    MeshStageRest = 4,
    MeshStageTextureList = 5,
    MeshStagePreload = 6,
};

// The materials of the mesh being collected, with their vertex totals.
struct WorldMeshMaterials {
    int count = 0;
    Material* material[MaxWorldMeshParts] = {};
    int vertices[MaxWorldMeshParts] = {};
};
// Merges a level's parts into the mesh's materials: a listed material
// stays within the vertex limit, a new one needs a free entry, and
// environment-mapped or second-flag parts move to the front. False, with
// the lists as they were, when the level does not fit.
bool MergeLevelMaterials(const LitMesh& mesh, WorldMeshMaterials& lists);
// Whether the level could join an empty world mesh: at most 32 materials,
// none past the vertex limit. One that cannot draws from its own drawable.
bool LevelFitsWorldMesh(const LitMesh& mesh);

// One step of the build, bounded by the loader's budget; 1 when the build
// (and with it the load) has finished.
int BuildWorldMeshes(World& world, uint32_t deadline);
// Frees every world mesh; the count and the load stage become 0.
void FreeWorldMeshes(World& world);

// ---------------------------------------------------------------------------
// The alpha draw order: scenery levels and other drawables drawn after the
// world meshes, far to near, in 16 depth buckets and one front bucket.

constexpr int MaxSortNodes = 640;
constexpr int SortBucketCount = 16;

struct SortDrawable {
    virtual ~SortDrawable() = default;
    virtual void DrawSorted(int32_t distance) = 0;
};
// Null when the order is full (the object is not drawn this frame).
struct SortNode;
SortNode* MakeSortNode(WorldObject* object, int32_t distance);
SortNode* MakeSortNodeFront(WorldObject* object, int32_t distance);
SortNode* MakeSortNodeDrawable(SortDrawable* drawable, int32_t distance);
void ResetDrawOrder();
// Nodes in the order now.
int SortNodeCount();

// The scenery switches the trees' and flags' Draw slots test while the
// world is drawn. Live for one frame.
struct WorldSceneSwitches {
    uint8_t trees = 0, flags = 0;
};
const WorldSceneSwitches& GetWorldSceneSwitches();
// The world for one view: the lighting values, every object of the
// configuration (or those whose visibility byte has the bit), the layout
// markers' figures, then the world meshes and the alpha order.
// The track marks are drawn for the path nodes [firstNode, endNode) (0
// and 0 all).
void DrawWorld(World& world, const uint8_t* visibility, uint8_t bit, SortDrawable* second, int firstNode = 0,
               int endNode = 0);
void DrawWorldMeshesAndDuzez(World& world, SortDrawable* second, int firstNode = 0, int endNode = 0);
// Every movable solid object knocked out of its place (displaced, still in
// the simulation, with a body), drawn where its body now is.
void DrawMovedSolids(World& world);
// Each restricted area of the layout whose marshal kind is 1 to 3 with the
// world's marshal of that kind standing at it.
void DrawMarkerFigures(World& world);
// Back to the least scene hooks, an empty alpha order and both switches
// off (ResetWorldTables does it).
void ResetWorldSceneHooks();
// The lighting values of lit geometry from the current camera.
void RefreshWorldLightValues();

// ---------------------------------------------------------------------------
// Shadow receivers: the scenery a caster's shadow may fall on in a view.

// The space a caster's shadow may reach: the caster and its shadow on the
// ground, a box in world metres.
struct ShadowReach {
    float low[3] = {}, high[3] = {};
};
// Gives every scenery object of the configuration that draws from a world
// mesh and whose bounds meet reach i the shadow bit i (i below 32); its
// next draw marks its mesh block with them and clears them. Reaches past
// the 32nd are ignored.
void MarkShadowReceivers(World& world, const ShadowReach* reaches, int count);
