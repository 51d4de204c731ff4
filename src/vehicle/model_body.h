// A rigid body's shape from an object model: the contact points and faces
// of the model's lowest level of detail, which cars and solid scenery
// objects collide with.
#pragma once

#include <cstdint>
#include <vector>

#include "core/services.h"

class RigidBody;

// A body built from a model's lowest level holds at most these.
constexpr int MaxPhysicsPoints = 24;
constexpr int MaxPhysicsFaces = 42;

// One vertex of a model level taken for physics: a point of the model, or
// its mirrored twin.
struct PhysicsVertex {
    uint8_t matrixIndex = 0;
    FixedVector position;  // 16.16
};
// One face of it: a triangle of the level (or the mirrored copy of a
// symmetric one) with its cell in the chosen colour row.
struct PhysicsFace {
    FixedVector normal;    // unit length 65536
    uint8_t part = 0;
    const GridCell* cell = nullptr;
    int32_t vertex[3] = {};
};

// The vertices and faces of one level: the points used by the level's
// triangles whose part bit is in the mask (twice for points with a twin),
// and those triangles (twice for symmetric ones), appended to the lists.
void BuildPhysicsLevel(ObjectModel& model, int level, int row, uint32_t partMask,
                       std::vector<PhysicsVertex>& vertices, std::vector<PhysicsFace>& faces);
// Replaces the body's contact points and faces by those of the model's
// lowest level (positions × scale / 65536 m). Returns ": OK" or the reason
// it did not (the body then keeps what it had).
const char* CheckPhysicsLod(ObjectModel& model, RigidBody& body, int32_t scale, uint32_t partMask);
