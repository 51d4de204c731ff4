// What the world gives the cars: the meshes drawn from their body models,
// the current path, speed limits, the scenery a car touches and the driver
// figures.
#include "world/services.h"
#include "world/local.h"

namespace {

// Connects the cars to the world by filling the body mesh, path and figure hook tables with world
// functions and small adapters. InstallWorldVehicleHooks copies each table, replaces members and
// sets it back. The path adapters look up the current path on each call instead of keeping a
// pointer to it. The figure adapters index the shared Humans tables and hand out heap-allocated
// animations, which come back through FreeFigureAnimation.
bool ReadNodeRubber(int node, NodeRubber& rubber)
{
    const Path* path = GetCurrentPathWithNode(node);
    if (!path)
        return false;
    const PathNode& from = path->nodes[size_t(node)];
    for (int k = 0; k < RubberPointCount; k++) {
        rubber.offset[k] = from.rubber[k].offset;
        rubber.intensity[k] = from.rubber[k].intensity;
    }
    return true;
}

// The node's rubber points take the band and are placed on the ground.
void WriteNodeRubber(int node, const NodeRubber& rubber)
{
    // Leaves before the node is used as an index below, where there is no range test.
    if (!GetCurrentPathWithNode(node))
        return;
    PathNode& to = GetCurrentPath()->nodes[size_t(node)];
    for (int k = 0; k < RubberPointCount; k++) {
        to.rubber[k].offset = rubber.offset[k];
        to.rubber[k].intensity = rubber.intensity[k];
    }
    if (World* world = MutableLoadedWorld.world)
        world->pathKnowledgeChanged = 1;
    // Runs after the loop, so the node already holds its new offsets.
    FindCheckpointUnderNode(to, nullptr);
}

int CurrentPathNodeCount()
{
    const Path* path = GetCurrentPath();
    // A missing path, an empty node list and a negative count all come out as 0.
    return path && !path->nodes.empty() && path->nodeCount > 0 ? path->nodeCount : 0;
}

int IsFlagPath()
{
    const Path* path = GetCurrentPath();
    constexpr int32_t FlagPath = PathClosedLoop | PathRacing;
    // Both bits must be set; a plain non-zero test would also accept a path with just one of them.
    return path && (path->flags & FlagPath) == FlagPath ? 1 : 0;
}

// Goes from figure to variant to skeleton set, checking the range at both steps, and gives -1 if
// either fails.
int FigureSkeleton(int figure)
{
    if (figure < 0 || figure >= static_cast<int>(Humans.variants.size()))
        return -1;
    const int set = Humans.variants[figure].skeletonSet;
    return set >= 0 && set < static_cast<int>(Humans.built.size()) ? set : -1;
}

AnimHolder* LoadFigureAnimation(int skeleton, const char* path)
{
    // The index is not checked here, so a -1 from FigureSkeleton must not be passed in.
    const BuiltSkeleton& built = Humans.built[skeleton];
    auto* animation = new AnimHolder;
    InitAnimHolder(*animation);
    // A null path or a failed load falls back to a holder made from the skeleton, so the caller
    // still gets an animation.
    if (!path || !LoadAnimation(*animation, nullptr, path, built.BodyCount()))
        MakeAnimHolder(*animation, built);
    return animation;
}

AnimHolder* CopyFigureAnimation(const AnimHolder& from)
{
    auto* animation = new AnimHolder;
    InitAnimHolder(*animation);
    *animation = from;
    return animation;
}

void FreeFigureAnimation(AnimHolder* animation)
{
    // The holder's contents are released before the holder itself; the pointer is dereferenced, so
    // it must not be null.
    FreeAnimHolder(*animation);
    delete animation;
}

} // namespace

void InstallWorldVehicleHooks()
{
    // Starting from the hooks already set keeps the members not assigned below.
    CarModelHooks model = GetCarModelHooks();
    model.saveMeshNodeShape = SaveMeshNodeShape;
    model.deformMeshNode = [](MeshNode& node, const Vec3& p, const Vec3& direction, float strength, float reach) {
        return DeformMeshNode(node, p, direction, strength, reach) != 0;
    };
    model.finishMeshNodeDeform = FinishMeshNodeDeform;
    model.restoreMeshNodeShape = RestoreMeshNodeShape;
    model.freeMeshNodeShape = FreeMeshNodeShape;
    SetCarModelHooks(model);

    CarPathHooks path = GetCarPathHooks();
    path.createFollower = CreatePathFollower;
    path.freeFollower = FreePathFollower;
    path.followerNode = [](const PathFollower& follower) { return static_cast<int>(follower.position); };
    path.carPathNode = GetCarPathNode;
    path.pathNodeCount = CurrentPathNodeCount;
    path.isFlagPath = IsFlagPath;
    path.roadPlace = GetRoadHalfwayFrom;
    path.timingPointAtNode = GetTimingPointAtNode;
    path.nodeRoad = GetPathNodeRoad;
    path.lowestSpeedLimit = GetLowestSpeedLimit;
    path.refreshFollower = RefreshFollowerAtPoint;
    path.readNodeRubber = ReadNodeRubber;
    path.writeNodeRubber = WriteNodeRubber;
    path.canCarTouchObject = CanCarTouchObject;
    SetCarPathHooks(path);

    CarFigureHooks figures = GetCarFigureHooks();
    // Humans is read when the hook is called, so figures loaded after installation are seen.
    figures.figuresLoaded = [] { return Humans.loaded != 0; };
    figures.figureCount = [] { return static_cast<int>(Humans.variants.size()); };
    figures.figureSkeleton = FigureSkeleton;
    figures.loadAnimation = LoadFigureAnimation;
    figures.copyAnimation = CopyFigureAnimation;
    figures.freeAnimation = FreeFigureAnimation;
    SetCarFigureHooks(figures);
}
