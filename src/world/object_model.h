// What the world does with object models beyond reading them: the colour
// grids' master colours, the driver-side swap and mirroring, the texture
// tables' order and clocks; and the shared models of a world's model table.
#pragma once

#include <cstdint>

#include "core/services.h"

class MeshNode;

// Spreads the master colours: M1..M9 cells colour their C, D and E cells
// in every row; G_, K_ and L_ cells of the row are copied to every row.
void ResolveCellGrid(CellGrid& grid, int row);
// Moves the driver-side triangles and sub-models to the other side; a
// second call restores the model exactly.
void SwapDriverSide(ObjectModel& model);
// Mirrors the model in x; a second call restores it exactly.
void MirrorObjectModel(ObjectModel& model);
void MirrorTextureMapping(ObjectModel& model, TextureMapping& mapping);
// Replaces the dashboard clock textures by the clock of the kind (1..6).
void SetClockTextureByKind(ObjectModel& model, int kind);
void ReplaceClockTextures(ObjectModel& model, const char* name);

class RevolvedShape;
struct World;

// A shared model's scale is at most this in size (a negative scale mirrors
// the model): a 1 m tyre stack may become a 100 m tower, while a scale
// beyond would give collision bodies and levels of detail that no world
// needs, built from 16.16 entries that overflow past 32768.
constexpr float MaxSharedModelScale = 100.0f;
// One model of a world's shared-model table.
struct SharedModel {
    uint8_t kind = 0;         // 0 object model, 1 revolved shape, others empty
    uint8_t header[3] = {};   // read by the scenery objects that use it
    float scale = 1.0f;       // -MaxSharedModelScale..MaxSharedModelScale
    float material[3] = {};   // copied into a solid object's collision body
    float mass = 0.0f;
    uint8_t objectByte = 0;
    uint8_t collisionKind = 0;  // 0 none, 2 movable, others fixed
    uint8_t layoutFlag = 0;     // nonzero: placeable as a layout object
    uint8_t garageFlag = 0;
    ObjectModel* model = nullptr;  // owned, kind 0
    RevolvedShape* shape = nullptr; // owned, kind 1
    MeshNode* node = nullptr;      // owned once built
};

// Reads a shared model: its head, then an object model (kind 0) or a
// revolved shape (kind 1). Returns 1 or 0.
int ReadSharedModel(SharedModel& record, DataFile& reader, int version);
// The object model of kind 0; null otherwise.
ObjectModel* GetSharedModelObject(SharedModel& record);
void FreeSharedModelNode(SharedModel& record);
// The collision kind of a model whose bodies cars push about.
constexpr uint8_t MovableCollision = 2;
// Builds the record's drawable node anew at its scale: level 0 of an
// object model (no sub-model nodes), or a revolved shape with all its
// sides about its own axis. Returns the builder's result, 0 without a model.
int BuildSharedModelNode(SharedModel& record, World& world);
void FreeSharedModel(SharedModel& record);
