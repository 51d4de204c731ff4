// Light maps: the track's baked light, a long strip of texels along the
// road folded into square "!!LMAP%02d" textures, and the light setup of
// objects that take their light from it (the cars), which projects the
// strip onto the object from the object's place along the map.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/meshes.h"

struct TextureRecord;

// The textures of one light map and how its rows are folded into them.
struct LightMapSet {
    int stripsPerTexture = 0;  // texture size / strip width
    int rowsPerStrip = 0;      // rows a strip advances: texture size - overlap
    int segments = 0;          // strips the whole map needs
    int textureSize = 0;       // texels a side
    int overlap = 0;           // rows each strip repeats of the one before
    int stripWidth = 0;        // texels across the track
    int rows = 0;              // rows of the whole map, wrapping from the last to the first
    int textureCount = 0;
    std::vector<TextureRecord*> textures;  // owned (registered "!!LMAP%02d")
};

// An empty set (no textures).
void InitLightMapSet(LightMapSet& set);
// Frees the set's textures and empties it.
void FreeLightMapSet(LightMapSet& set);
// Builds the set's textures from rows × stripWidth texels (0x00BBGGRR
// each: red in the low byte, the top byte unused). Strips of the texture
// size run down the texture's columns, each starting overlap rows before
// the last one ended. With doubleLevels each channel keeps c / 4 (at most
// 31) instead of c / 8, for drawing without the doubling stage. Returns the
// number of textures made; 0 (the set empty, one log line) when the sizes
// do not fit or a texture cannot be made.
int BuildLightMaps(LightMapSet& set, int doubleLevels, int stripWidth, int rows, const uint32_t* texels,
                   int textureSize, int overlap);

// The texture of the current light setup's light map, or null: the mesh
// drawing puts it on stage 0 for light-mapped materials.
TextureRecord* CurrentLightMapTexture();

// The light of an object lit by a light map. LoadConstants loads the base
// constants with directions turned into the object's space, then the
// light-map projection (c12..c15) and strip clamp (c16, c17), the eye in
// object space (c30), the reflection matrix (c31..c34) and c35, c36.
class LightMappedSetup : public LightSetup {
public:
    void LoadConstants() override;

    float stripOffset = 0;     // added to the strip's u start, in strips
    float mapPosition = 0;     // the object's place along the map, a fraction of its rows
    float scale1 = 1, scale2 = 1;  // metres a texel across and along the map
    float headingCos = 1, headingSin = 0;  // of the map's heading
    float depthFactor = 0;
    const LightMapSet* lightMaps = nullptr;  // none: no light map
    int textureIndex = 0;      // the texture holding the object's strip (set while loading)
    float reflectionStrength = 0;
};

// Where a light-map position falls: the texture, the strip within it and
// the row offset within the strip as a fraction of the texture size.
struct LightMapPlace {
    int texture = 0, strip = 0;
    float rowOffset = 0;
};
LightMapPlace FindLightMapPlace(const LightMapSet& set, float mapPosition);

// The loaded world's light map (built by the world through its drawing
// hooks). Lives from the world's light scheme being applied to
// FreeWorldLightMaps.
extern const LightMapSet& WorldLightMaps;
// Builds the world's light map of rows × stripWidth texels (texture size
// 512, overlap 32); 1 when made.
int BuildWorldLightMaps(const uint32_t* texels, int stripWidth, int rows);
// The 8 x 8 map of one colour (0x00BBGGRR) used when the scheme has none.
int BuildFlatWorldLightMap(uint32_t colour);
void FreeWorldLightMaps();
