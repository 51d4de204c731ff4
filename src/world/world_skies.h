// The loaded world's textures as the drawing sees them: the materials of
// its world textures, the sky, second sky and environment pictures of the
// selected light scheme, and the camera's lighting that scheme gives.
// Graphics installs the hooks through which the world fetches materials
// and hands the lighting over; their least bodies make no material and
// light nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "core/services.h"

struct Material;
struct World;
struct WorldTexture;

// The lighting of the selected light scheme as the camera takes it.
struct WorldCameraLight {
    int32_t sunLevels[3] = {};  // sun colour x sun level, 0..255 a channel
    int32_t skyLevels[3] = {};  // ambient colour x ambient level
    FixedVector direction;      // unit (16.16), towards the sun
    float shadow[3] = {};       // the shadow vector: sin, cos of the heading, 1 / height factor
    uint8_t ground[3] = {};     // the ground colour, 0..255 a channel
};

struct WorldTextureHooks {
    // The material of a world texture's picture with a texture level-of-
    // detail bias (1..3); a missing picture gives the material without a
    // texture and one "Can't open : %s" report.
    Material* (*worldTextureMaterial)(const char* name, int lodBias);
    // The drawing layer's default material (untextured world textures),
    // and the one sky and environment textures take when the world has
    // no picture of its own.
    Material* (*defaultMaterial)();
    Material* (*secondDefaultMaterial)();
    // The sky picture of the name loaded with the sky options (32-bit
    // colour when thirtyTwoBit); variant 1 is the second sky material.
    // A missing picture is reported and gives the default material.
    Material* (*skyMaterial)(const char* name, int variant, int thirtyTwoBit);
    // The environment picture of the name (already known to exist).
    Material* (*environmentMaterial)(const char* name);
    // 1 and the picture's stored average colour when the material's
    // texture is a loaded picture, not one of the two default textures.
    int (*ownPictureColour)(const Material* material, ColourRecord& colour);
    // 1 while textures load compressed ("data\dds").
    int (*compressedTextures)();
    // The sky picture shared by both materials loaded again from its file
    // after the device was reset; 1 when it was.
    int (*reloadSkyPicture)(Material* sky, Material* second);
    // The default texture references point at the current defaults again.
    void (*refreshDefaultTextures)();
    // The camera takes the lighting.
    void (*applyCameraLight)(const WorldCameraLight& light);
    // The current "Sky Res " setting.
    int (*skyResolution)();
};
const WorldTextureHooks& GetWorldTextureHooks();
// Replaces the hooks; a null member keeps its least body.
void SetWorldTextureHooks(const WorldTextureHooks& hooks);

// The texture level-of-detail bias a surface kind's pictures load with.
int WorldTextureLodBias(int surfaceKind);
// Every world texture of the list loaded (LoadWorldTexture).
void LoadAllWorldTextures(std::vector<WorldTexture>& list);
// Flag bit 2 set on exactly the textures that strips, curved surfaces,
// flags and revolved shapes name.
void MarkUsedWorldTextures(World& world);

// The selected scheme's sky, second sky and environment materials; none
// without light schemes or graphics.
void LoadSkyTextures(World& world);
void LoadSecondSkyTexture(World& world);
// The environment picture's name ("<sky>_E") in name (16 bytes); 1 when its
// file exists, else 0 with "Can't open :" and the name reported.
int FindEnvironmentTexture(const World& world, char* name);
// 1 when the sky material shows a picture of its own; the scheme's
// ambient colour then becomes the picture's average colour.
int HasOwnSky(World& world);
void ReloadSkyTexture(World& world);
void ReloadWorldTextures(World& world);
// The selected scheme's lighting handed to the camera (with its skies);
// buildLightMap: the scheme's light map is made too.
void ApplyLightScheme(World& world, int buildLightMap);
// The lighting ApplyLightScheme hands over, computed from the selected
// scheme and the first world texture's first palette colour.
WorldCameraLight ComputeWorldCameraLight(const World& world);
