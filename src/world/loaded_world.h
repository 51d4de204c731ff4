// The loaded track world as the program shell and the car step see it: the
// loader's steps, its progress and site, and the speed limits and scenery a
// car meets. The light maps and skies come with the world's lighting;
// their temporary bodies are in loaded_world_pending.cpp.
#pragma once

#include "core/services.h"
#include "vehicle/services.h"

struct Material;
struct World;

// Opens the site (by name) with the configuration, direction and light
// scheme for loading in stages: LoadWorldStep runs them, FinishSiteLoad
// then keeps the world when it loaded whole (1) or frees it (0). 0 when
// the site is unknown or its world does not open (no world then).
int OpenSiteStaged(const char* siteName, int configuration, int reversed, int lightScheme);
int FinishSiteLoad();
// One stage of the loaded world's loader; 1 when it has finished loading
// (or when no world is loaded).
int LoadWorldStep();
// 1 while the loaded world is still loading.
int IsWorldLoading();
// The running stage's name while the world loads; "" without a world.
const char* WorldProgressText();
// Site index (0..6) of the loaded world, -1 when none.
int LoadedWorldSite();
// Frees the loaded world (and the one the program opened itself).
void FreeWorld();
// Removes the layout objects and circles from the loaded world.
void ClearLayoutObjects();
// The world's textures are fetched again on later frames (the mesh
// build's preloading), after a change of display mode.
void RequestWorldMeshRebuild();
// Before the graphics resources are rebuilt: the built nodes of the world's
// shared models, and the own drawables of its lit objects and instance
// objects, are freed.
void ReleaseWorldModelMeshes(World& world);
void ReleaseObjectDrawables(World& world);
// Puts a loaded world into mesh building (load stage 16) with its mesh
// option; 1 when the build has begun.
int BeginWorldMeshes(World& world);
// The loaded world's light map: the light-map block of the selected light
// scheme on the current path (a block whose sides are not both above 0, or
// that cannot be built, gives the flat map); the flat map of half the
// camera's sun levels used before a world brings its own; freeing it.
// Without graphics nothing is built.
void BuildLightMapTextures();
void BuildFlatLightMap();
void FreeLightMapTextures();
// The sky of the loaded world's selected light scheme, as the frame's sky
// draws it: the sky material (null: none), the sky picture's heading
// (radians), the height factor of the dome and the fog colour that is the
// horizon's. 1 with a loaded world, 0 without (world_skies.cpp).
struct WorldSkyLight {
    Material* sky = nullptr;
    float heading = 0;
    float heightFactor = 1;
    ColourRecord fog;
};
int GetWorldSkyLight(WorldSkyLight& out);

// The lowest speed limit byte of the loaded world's speed zones; 0 without
// a world or when it has no speed zone (the car's pit limiter then stays
// off).
int GetLowestSpeedLimit();
// True when the object is not marked as ignored (an object without extent,
// such as a camera, carries the mark) and its lowest point lies below z
// (16.16).
bool CanCarTouchObject(const WorldObject& object, Fixed belowZ);
// The node of the car's path follower, -1 when it has no path position
// (path_links.cpp).
int GetCarPathNode(const CarObject& car);

// What the multiplayer layer's state check and race requests ask of the
// loaded world.
// The loaded world's wind strength (m/s) and direction (rad); 0 without a
// world (race_services.cpp).
float GetWorldWindStrength();
float GetWorldWindDirection();
// The loaded world's layout objects (circles not counted).
int GetLayoutObjectCount();
// The layout route's start point, and its heading (rad, as start places
// give theirs) when heading is not null; 1 when the layout has one.
int GetLayoutStartPoint(FixedVector& point, float* heading = nullptr);
// The number of start positions of the current configuration; 0 without
// a world.
int GetStartPositionCount();
// 1 when the loaded track is a rallycross track.
// Pending: no world; answers 0.
int IsRallycrossTrack();
