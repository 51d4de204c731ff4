// What the world asks of the subsystems above it: the on-screen messages
// of the interface, the drawing services of graphics and what the race
// learns of the layout's route. Each is a function pointer with a least
// body (messages go to the debug log; nothing is drawn and no material or
// mesh is made; no lesson runs and no race is told) until the owner
// installs its own through SetWorldMessageHooks, SetWorldDrawHooks and
// SetWorldRaceHooks.
#pragma once

#include <cstdint>

#include "core/services.h"

struct Material;
struct NamedMesh;

struct WorldMessageHooks {
    // A message in a standard colour on the message list.
    void (*printMessage)(const char* text, int colour);
    // An error message (error colour and sound).
    void (*printError)(const char* text);
};

// One vertex handed to a named mesh (metres, unit normal).
struct MeshVertexRecord {
    float x = 0, y = 0, z = 0;
    float nx = 0, ny = 0, nz = 0;
    uint32_t colour = 0;  // ARGB
    float u = 0, v = 0;
};

struct WorldDrawHooks {
    // Materials and textures.
    // The material of a model surface's texture: mode 0 solid scenery, 1
    // plain node, 2 car, 3 car skin; with environment the world's
    // environment texture is its second texture; sky is set for the world's
    // sky and environment textures. Null: no material.
    Material* (*getMaterialTexture)(const char* name, int mode, int environment, int skinIndex,
                                    uint8_t* sky);
    // Gives the material's texture the flat-surface mode.
    void (*setFlatTextureMode)(Material* material);
    // The material drawn in place of car-specific parts in depth-shifted drawing.
    Material* (*defaultMaterial)();

    // Named meshes. getMesh finds or creates; the rest fill it.
    NamedMesh* (*getMesh)(const char* name);
    void (*setMeshPartCount)(NamedMesh* mesh, int parts, int blocks);
    void (*setMeshPartMaterial)(NamedMesh* mesh, int part, Material* material);
    // The part of the mesh that has the material; -1 when none.
    int (*findMeshPart)(NamedMesh* mesh, const Material* material);
    int (*beginMeshBlock)(NamedMesh* mesh);
    void (*reserveMeshPart)(NamedMesh* mesh, int part, int triangles, int vertices);
    int (*addMeshVertex)(NamedMesh* mesh, int part, const MeshVertexRecord& vertex);
    void (*addMeshTriangle)(NamedMesh* mesh, int part, int a, int b, int c);
    void (*endMeshBlock)(NamedMesh* mesh);
    void (*setMeshBounds)(NamedMesh* mesh, const float box[6]);
    void (*finishMesh)(NamedMesh* mesh);
    void (*releaseMesh)(NamedMesh* mesh);

    // The camera: world to view frame (16.16), and the view test of a
    // sphere in the view frame (1 when some of it may be seen).
    void (*toViewFrame)(const FixedVector& world, FixedVector& view);
    const FixedMatrix* (*viewMatrix)();
    int (*sphereInView)(const FixedVector& viewCentre, Fixed radius);
    // Set while the device cannot be drawn to; set while drawing depth-shifted.
    int (*deviceNotReady)();
    int (*depthShifted)();
    // The view transform to identity (vertices given in the view frame), and back.
    void (*resetViewMatrix)();
    void (*restoreViewMatrix)();
    // Alpha blending on or off.
    void (*setBlending)(int on);

    // The world batch.
    void (*beginWorldBatch)(const Material* material);
    int (*addWorldVertex)(float x, float y, float z, float u, float v, uint32_t colour);
    void (*addBatchTriangle)(int a, int b, int c);
    void (*endWorldBatch)();

    // Vertex colours: the lit colour of a cell colour (r, g, b, flags) with a
    // view-frame normal and a shade shift; the unshaded vertex colour.
    uint32_t (*lightVertex)(const uint8_t colour[4], const FixedVector& viewNormal, int shadeShift);
    uint32_t (*vertexColour)(const uint8_t colour[4], const FixedVector& viewNormal);
    // The lights of lit figures: ambient, two light colours (0..255 per
    // channel) and directions (16.16 unit, view frame), and the light shift.
    void (*figureLights)(int ambient[3], int first[3], FixedVector& firstDirection, int second[3],
                         FixedVector& secondDirection, int& shift);
    // Another light scheme was selected: the graphics resources that hold
    // its lighting are freed and made again, the looping sound paused
    // meanwhile. Nothing to do without graphics.
    void (*rebuildLightScheme)();
    // The light map: built from a light-map block (rows × stripWidth texels
    // of 0x00BBGGRR), the flat map of half the camera's sun levels, freed.
    // 1 when built; without graphics nothing is built.
    int (*buildLightMaps)(const uint32_t* texels, int stripWidth, int rows);
    int (*buildFlatLightMap)();
    void (*freeLightMaps)();
    // The colour (r, g, b, flags) lit for a view-frame normal by the
    // camera's light, on its front or (back 1) its reverse side.
    uint32_t (*lightVertexSide)(const FixedVector& viewNormal, const uint8_t colour[4], int back);
    // The built-in materials trees are drawn with: -1 the plain material of
    // trunks and branches, 0..3 the leaf material of that leaf picture.
    Material* (*treeMaterial)(int leaf);
};

// The race's side of the layout: the lesson words that quiet the route's
// reports, and what a change of the layout means for the race. The world
// calls them where every participant applies the same edit, so the race
// changes alike everywhere.
struct WorldRaceHooks {
    // Nonzero while a lesson runs: the route's grey notes are not shown.
    int (*lessonRunning)();
    // Nonzero while the running lesson gives its own finish: a route
    // without a finish line stays usable and is not reported.
    int (*lessonSuppliesFinish)();
    // The rebuilt route has a start position: a drive timed from a
    // standing start is over (the timed-start flag is cleared).
    void (*startPositionFound)();
    // The layout was cleared: the race results it produced no longer stand.
    void (*layoutCleared)();
    // A route marker was added with a route update: the race's start state
    // goes back to none.
    void (*routeMarkerAdded)();
    // Nonzero while the race places a joining car: with a layout start
    // position every slot then starts there.
    int (*placingJoiningCar)();
    // The configuration just linked races one lap (its racing path is no
    // closed loop): the configured race length and the race's own become
    // one lap.
    void (*raceOfOneLap)();
    // Objects are about to enter or leave the paths' keyed light lists:
    // every car's path follower starts again.
    void (*resetCarsForRestart)();
    // The start lights went green for a race: every car of its player
    // slots starts its lap timing.
    void (*startGiven)();
    // The race's step counter (10 ms steps since the drive began), which
    // flags and turning scenery catch up with while they are drawn.
    // Without a race the scenery follows the game clock, a step a 10 ms.
    uint32_t (*raceStepCounter)();
};

// The hooks in use; installed by the interface, graphics and the race
// session at start-up.
const WorldMessageHooks& GetWorldMessageHooks();
const WorldDrawHooks& GetWorldDrawHooks();
const WorldRaceHooks& GetWorldRaceHooks();
// Replaces the hooks; a null member keeps its least body.
void SetWorldMessageHooks(const WorldMessageHooks& hooks);
void SetWorldDrawHooks(const WorldDrawHooks& hooks);
void SetWorldRaceHooks(const WorldRaceHooks& hooks);
// Back to the least bodies (ResetWorldTables does it too).
void ResetWorldHooks();

// Shorthands of the message hooks.
void WorldPrintMessage(const char* text, int colour);
void WorldPrintError(const char* text);
