// Light setups: the light of the object being drawn, loaded into the
// vertex shaders' constants with the object's world, view and projection;
// light-mapped setups add the projection of the track's light map onto the
// object and its reflection constants.
#include "graphics/light_maps.h"
#include "graphics/local.h"
#include "platform/gfx.h"

using namespace platform;

LightSetup DefaultLightSetup;
EnvironmentFactorsRecord EnvironmentFactors;

namespace {
// The light loaded last. Lives for the whole run.
LightSetup* CurrentLight = &DefaultLightSetup;
// The light-map texture of the light loaded last; null for a plain light.
TextureRecord* CurrentLightMap = nullptr;

// Shader constant registers of the light.
constexpr uint32_t ConstTransform = 0;   // c0..c3
constexpr uint32_t ConstLight = 6;       // c6..c10
constexpr uint32_t ConstLightMap = 12;   // c12..c15
constexpr uint32_t ConstStripClamp = 16; // c16, c17
constexpr uint32_t ConstReflectionStrength = 36;

Matrix44 CurrentWorldView()
{
    Matrix44 worldView;
    MultiplyMatrix44(worldView, Transforms.world, Transforms.viewReset ? IdentityMatrix44() : Transforms.view);
    return worldView;
}

// c12..c17: the object's positions into light-map coordinates, clamped to
// the strip that holds the object's place along the map.
void LoadLightMapProjection(const LightMappedSetup& light)
{
    const LightMapSet* set = light.lightMaps;
    Matrix44 projection = IdentityMatrix44();
    float clamp[2][4] = {{0, 0, 1, 1}, {1, 1, 1, 1}};
    if (set && set->textureCount > 0) {
        const LightMapPlace place = FindLightMapPlace(*set, light.mapPosition);
        const float strips = float(set->stripsPerTexture), size = float(set->textureSize);
        const float u = (float(place.strip) + light.stripOffset) / strips, v = place.rowOffset;
        // From light-map space to world space.
        Matrix44 toWorld;
        const float across = size * light.scale1, along = size * light.scale2;
        const float row0[4] = {across * light.headingCos, -across * light.headingSin, 0, 0};
        const float row1[4] = {along * light.headingSin, along * light.headingCos, along * light.depthFactor, 0};
        for (int c = 0; c < 4; ++c) {
            toWorld.m[0][c] = row0[c];
            toWorld.m[1][c] = row1[c];
            toWorld.m[2][c] = c == 2 ? 1.0f : 0.0f;
        }
        for (int c = 0; c < 3; ++c)
            toWorld.m[3][c] = Transforms.world.m[3][c] - (u * row0[c] + v * row1[c]);
        toWorld.m[3][3] = 1.0f;
        Matrix44 toObject;
        MultiplyMatrix44(toObject, toWorld, Transforms.worldInverse);
        if (!InvertMatrix44(projection, toObject))
            projection = IdentityMatrix44();
        const float strip = float(place.strip);
        clamp[0][0] = strip / strips + 0.5f / size;
        clamp[0][1] = 0;
        clamp[0][2] = 0;
        clamp[1][0] = (strip + 1) / strips - 0.5f / size;
        clamp[1][2] = 0;
    }
    TransposeMatrix44(projection);
    Gfx.device->SetVertexShaderConstant(ConstLightMap, &projection.m[0][0], 4);
    Gfx.device->SetVertexShaderConstant(ConstStripClamp, &clamp[0][0], 2);
}

// c30..c36: the eye in object space, the reflection matrix of the
// environment factors and the reflection strength.
void LoadLightMappedReflection(float strength)
{
    const float a = EnvironmentFactors.a, b = EnvironmentFactors.b;
    Matrix44 r;
    r.m[0][0] = -0.5f * a;
    r.m[0][1] = 0.5f * b;
    r.m[1][0] = -0.5f * b;
    r.m[1][1] = -0.5f * a;
    r.m[2][2] = -2.0f;
    r.m[3][0] = 0.5f;
    r.m[3][1] = 0.5f;
    r.m[3][2] = 0.2f;
    r.m[3][3] = 1.0f;
    const float environment[4] = {0.5f, 0.5f, 1.0f, 1.0f};
    LoadEyeAndReflection(r, environment);
    const float reflectionStrength[4] = {0, 0, 0, strength};
    Gfx.device->SetVertexShaderConstant(ConstReflectionStrength, reflectionStrength, 1);
}

} // namespace

void LightSetup::LoadLightConstants(const Matrix44& lightMatrix)
{
    if (!Gfx.device)
        return;
    Matrix44 all;
    MultiplyMatrix44(all, CurrentWorldView(), Transforms.projection);
    TransposeMatrix44(all);
    Gfx.device->SetVertexShaderConstant(ConstTransform, &all.m[0][0], 4);
    // c7 is the up direction (world z) through the light matrix, c10 the
    // sun vector taken through it as a point.
    const float sun[3] = {sunVector[0], sunVector[1], sunVector[2]};
    float sunTurned[4];
    TransformPoint44(lightMatrix, sun, sunTurned);
    float ground[4] = {skyColour[0] * groundFactors[0], skyColour[1] * groundFactors[1],
                       skyColour[2] * groundFactors[2], groundAlpha};
    float block[5][4] = {
        {sunColour[0], sunColour[1], sunColour[2], sunColour[3]},
        {lightMatrix.m[2][0], lightMatrix.m[2][1], lightMatrix.m[2][2], lightMatrix.m[2][3]},
        {}, {},
        {sunTurned[0], sunTurned[1], sunTurned[2], sunTurned[3]},
    };
    for (int c = 0; c < 4; ++c) {
        block[2][c] = (skyColour[c] + ground[c]) * 0.5f;
        block[3][c] = (skyColour[c] - ground[c]) * 0.5f;
    }
    Gfx.device->SetVertexShaderConstant(ConstLight, &block[0][0], 5);
}

void LightSetup::LoadConstants() { LoadLightConstants(IdentityMatrix44()); }

void LightMappedSetup::LoadConstants()
{
    if (!Gfx.device)
        return;
    // Directions into the object's own space while the base constants load.
    LoadLightConstants(Transforms.worldInverse);
    LoadLightMapProjection(*this);
    LoadLightMappedReflection(reflectionStrength);
    CurrentLightMap = nullptr;
    if (lightMaps && lightMaps->textureCount > 0) {
        textureIndex = FindLightMapPlace(*lightMaps, mapPosition).texture;
        if (textureIndex >= 0 && textureIndex < int(lightMaps->textures.size()))
            CurrentLightMap = lightMaps->textures[size_t(textureIndex)];
    }
}

void SetLightSetup(LightSetup* light)
{
    CurrentLight = light ? light : &DefaultLightSetup;
    CurrentLightMap = nullptr;
    CurrentLight->LoadConstants();
}

void ResetLightSetup() { SetLightSetup(&DefaultLightSetup); }

LightSetup* CurrentLightSetup() { return CurrentLight; }

TextureRecord* CurrentLightMapTexture() { return CurrentLightMap; }
