// Shadows of cars and other casters: each caster is drawn as a flat
// silhouette, seen from its light, into one cell of a shared atlas texture
// and copied into a texture of its own; mesh blocks marked with shadows
// then take up to two shadow textures a pass, with further multiplying
// passes for more.
#pragma once

#include <cstdint>

#include "graphics/meshes.h"

class CarObject;
struct TextureRecord;

constexpr int MaxShadowCasters = 32;
// The atlas has at most 4 x 4 cells.
constexpr int MaxRenderedShadowCasters = 16;
constexpr int MaxShadowCasterMeshes = 8;
// The shadow index that stands for no shadow.
constexpr int NoShadow = MaxShadowCasters;

// A block of a mesh in the silhouette, placed by its own world matrix: a
// mesh may stand in several places (a car's wheels share one).
struct ShadowCasterMesh {
    NamedMesh* mesh = nullptr;
    int block = 0;
    Matrix44 world = IdentityMatrix44();
};

// The part of the view's target (pixels, right and bottom exclusive) that
// a caster's shadow may darken; whole when the view gives no limit, empty
// when the shadow lies outside the view.
struct ShadowScreenArea {
    bool whole = true;
    int left = 0, top = 0, right = 0, bottom = 0;

    bool Empty() const { return !whole && (right <= left || bottom <= top); }
};

struct ShadowCaster {
    float lightX = 0, lightY = 0, lightZ = 0;  // metres, world
    float groundHeight = 0;                    // metres, the ground under the light
    ShadowCasterMesh meshes[MaxShadowCasterMeshes];
    int meshCount = 0;
    uint8_t colour[3] = {};                    // of the shadow, 0..255
    // A projector is a texture projected from a matrix instead of a drawn
    // silhouette.
    bool projector = false;
    Matrix44 projectorMatrix = IdentityMatrix44();
    TextureRecord* projectorTexture = nullptr;
    float coneAngle = 0;                       // radians
    float boundsMin[3] = {}, boundsMax[3] = {};  // projected, found while fitting
    Matrix44 projection = IdentityMatrix44();  // world to the caster's atlas cell
    Matrix44 textureMatrix = IdentityMatrix44();  // world to the shadow texture
    TextureRecord* shadowTexture = nullptr;    // set each frame
    ShadowScreenArea screen;                   // set by the view's choice of casters
};

// The casters of the frame. The scene drawing fills casters 0 .. count - 1
// each frame; rendered is how many got a drawn silhouette. Lives for one
// frame; emptied by ResetShadowTables.
struct ShadowCasterTableRecord {
    ShadowCaster casters[MaxShadowCasters];
    int count = 0;
    int rendered = 0;
};

// Adds a (mesh, block) to the caster's silhouette, placed by world (the
// mesh's own world matrix when null); 0 when it holds 8.
int AddShadowCasterMesh(ShadowCaster& caster, NamedMesh* mesh, int block, const Matrix44* world = nullptr);
// The projection of a drawn caster from its light onto the ground under
// it, fitted to the caster's atlas cell of size texels; 0 (nothing fitted)
// when the light is not above the ground or the silhouette has no extent.
int FitCasterProjection(ShadowCaster& caster, int size);
// The projection and texture matrix of a projector caster.
void ProjectorProjection(ShadowCaster& caster);
// Renders the shadow textures of casters 0 .. casterCount - 1 of the table,
// each size × size (the atlas twice that with supersample2, and halved).
void RenderShadowTextures(int casterCount, int supersample2, int size);
// The caster's shadow texture; null for an index outside 0 .. count - 1 or
// a caster without one.
TextureRecord* GetShadowTexture(int index);
// Puts the caster's shadow texture on the stage with its texture
// coordinates generated from the current world matrix (c80 + 4 × stage).
void ApplyShadowTexture(int stage, int index);
// Set when a shadow texture could not be made: from then on none is made
// (and the scene draws without shadows) until the texture registry is
// cleared.
int ShadowTexturesFailed();
void ClearShadowTexturesFailed();
// The cars that cast shadows on the world in the view being drawn, after
// its cars and before its world: of the race's cars drawn from outside at
// a level that is not their last (leftOut aside), the 16 nearest the
// camera become casters 0 .. 15 with their shadow textures, and the
// scenery their shadows may reach takes their bits. The count; 0 with
// shadows off ("Shadow Mode" 0, no world meshes), -1 when the shadow
// textures could not be made ("Warning : shadow error" logged once).
int SelectShadowCars(const CarObject* leftOut);
// Whether the car drawn in the mode casts a shadow: from outside, or in
// the custom in-car view unless its data hides its wheels from inside.
int CarModeCastsShadow(const CarObject& car, int mode);
// The shadows of the view's other casters that may fall on the car (a bit
// per caster, never its own); 0 outside a view drawn with shadows.
uint32_t CarShadowMask(const CarObject& car);
// Ends the view's shadows: cars drawn after it receive none.
void ForgetShadowCars();
