// What the vehicle asks of the world: the meshes drawn from the car body
// models (the models themselves are core's records, read with the car
// data), the current path, speed limits, the scenery a car touches and the
// driver figures (see vehicle/hooks.h for how hook records are installed,
// kept and reset).
#pragma once

#include <cstdint>

#include "core/services.h"

class MeshNode;           // world: a drawable mesh built from a model
struct PathFollower;      // world: a car's place on the current path
struct AnimHolder;        // world: a driver-movement animation
class WorldObject;        // world: a scenery object
class CarObject;

// ---------------------------------------------------------------------------
// The world: the meshes drawn from the car body models.

struct CarModelHooks {
    // A drawn node's undamaged shape kept, dented by an impact at p along
    // direction (true when a vertex moved), finished after the dents,
    // restored and freed.
    void (*saveMeshNodeShape)(MeshNode& node) = [](MeshNode&) {};
    bool (*deformMeshNode)(MeshNode& node, const Vec3& p, const Vec3& direction, float strength, float reach) =
        [](MeshNode&, const Vec3&, const Vec3&, float, float) { return false; };
    void (*finishMeshNodeDeform)(MeshNode& node) = [](MeshNode&) {};
    void (*restoreMeshNodeShape)(MeshNode& node) = [](MeshNode&) {};
    void (*freeMeshNodeShape)(MeshNode& node) = [](MeshNode&) {};

    bool operator==(const CarModelHooks&) const = default;
};

// ---------------------------------------------------------------------------
// The world: the current path, speed limits and the scenery a car touches.

// The road halfway between a path node and the next, as the reset check
// reads it. Across the road right is positive.
struct RoadPlace {
    FixedVector centre;                   // 16.16 m
    Vec3 direction;                       // unit, along the path
    float leftEdge = 0, rightEdge = 0;    // m, the road's edges
    float leftLimit = 0, rightLimit = 0;  // m, the outer limits where cars are kept
};

// The rubber band laid across a path node: its left edge, its centre line
// and its right edge, each an offset across the node (m, right positive)
// and an intensity (0..1).
struct NodeRubber {
    float offset[3] = {-1, 0, 1};
    float intensity[3] = {};
};

struct CarPathHooks {
    // The follower that keeps a car's place on the current path (owned by
    // the car), and the path node it is at (-1 none).
    PathFollower* (*createFollower)() = []() -> PathFollower* { return nullptr; };
    void (*freeFollower)(PathFollower* follower) = [](PathFollower*) {};
    int (*followerNode)(const PathFollower& follower) = [](const PathFollower&) { return -1; };
    // The path node a car is near, for its skid marks; -1 without a path.
    int (*carPathNode)(const CarObject& car) = [](const CarObject&) { return -1; };
    // The current path's node count (0 without a path), whether it is the
    // closed racing loop the flags are raised along, and the road halfway
    // from a node to the next (false for a node the path does not have).
    int (*pathNodeCount)() = [] { return 0; };
    int (*isFlagPath)() = [] { return 0; };
    bool (*roadPlace)(int node, RoadPlace& place) = [](int, RoadPlace&) { return false; };
    // The timing point at a node of the current path: 1 the finish line,
    // 2 to 4 the checkpoints, 0 none.
    int (*timingPointAtNode)(int node) = [](int) { return 0; };
    // A node's own road, as the rubber a car lays reads it (false for a
    // node the path does not have).
    bool (*nodeRoad)(int node, RoadPlace& place) = [](int, RoadPlace&) { return false; };
    // The lowest speed limit of the world's limit zones, km/h; 0 none.
    int (*lowestSpeedLimit)() = [] { return 0; };
    // A driver takes the car over: the follower starts again when the car
    // lies more than 20 m beyond its next node, behind its node or outside
    // the node's road edges, and a follower without a position searches
    // for the car's.
    void (*refreshFollower)(PathFollower& follower, const FixedVector& carPosition) =
        [](PathFollower&, const FixedVector&) {};
    // A node's rubber band on the current path: read (false for a node the
    // path does not have), and written back, which places its points on
    // the ground again.
    bool (*readNodeRubber)(int node, NodeRubber& rubber) = [](int, NodeRubber&) { return false; };
    void (*writeNodeRubber)(int node, const NodeRubber& rubber) = [](int, const NodeRubber&) {};
    // Whether a car whose top is at belowZ can touch the scenery object.
    bool (*canCarTouchObject)(const WorldObject& object, Fixed belowZ) =
        [](const WorldObject&, Fixed) { return false; };

    bool operator==(const CarPathHooks&) const = default;
};

// ---------------------------------------------------------------------------
// The world: the driver and passenger figures and their animations.

struct CarFigureHooks {
    // Whether the figures are loaded, how many figure entries there are and
    // the skeleton set of an entry (-1 for an entry that does not exist).
    bool (*figuresLoaded)() = [] { return false; };
    int (*figureCount)() = [] { return 0; };
    int (*figureSkeleton)(int figure) = [](int) { return -1; };
    // A new animation for the skeleton set from the movement file at path,
    // or the set's rest pose when path is null or the file cannot be read.
    AnimHolder* (*loadAnimation)(int skeleton, const char* path) =
        [](int, const char*) -> AnimHolder* { return nullptr; };
    AnimHolder* (*copyAnimation)(const AnimHolder& animation) =
        [](const AnimHolder&) -> AnimHolder* { return nullptr; };
    void (*freeAnimation)(AnimHolder* animation) = [](AnimHolder*) {};

    bool operator==(const CarFigureHooks&) const = default;
};

const CarModelHooks& GetCarModelHooks();
const CarPathHooks& GetCarPathHooks();
const CarFigureHooks& GetCarFigureHooks();
void SetCarModelHooks(const CarModelHooks& hooks);
void SetCarPathHooks(const CarPathHooks& hooks);
void SetCarFigureHooks(const CarFigureHooks& hooks);
