// What graphics gives the world's drawing: the materials of model textures
// (car skins through the skin cache), alpha blending, the world batch, the
// light map and named meshes, the materials of trees and the lights of
// figures; the camera and the scene's services come with them
// (world_scene_hooks.cpp). Vertex lighting of plain mesh nodes is not given
// yet.
#include <algorithm>
#include <cstdio>

#include "graphics/local.h"
#include "graphics/world_hooks.h"
#include "graphics/services.h"
#include "world/services.h"

namespace {

// The material request of a car's skin texture.
constexpr int CarTextureMode = 2, CarSkinTextureMode = 3;
// Alpha blending is render state 27.
constexpr uint32_t AlphaBlendState = 27;

// The material of a model surface's texture: the registered texture of
// that name, or a material without texture when none is registered;
// pre-lit for solid scenery.
Material* ModelTextureMaterial(const char* name, int mode, int environment, int plateIndex, uint8_t* sky)
{
    if (sky)
        *sky = 0;
    // A car's number plate shows its plate slot's part of the plate texture.
    if (mode == CarTextureMode)
        if (Material* plate = PlateSurfaceMaterial(name, plateIndex))
            return plate;
    // A car's skin is loaded from the skin folders through the skin cache;
    // one that cannot be had leaves the surface in its plain colours.
    if (mode == CarSkinTextureMode && name && *name)
        if (Material* skin = GetCarSkinMaterial(name, environment ? 1 : 0))
            return skin;
    // A reflective surface takes the world's environment picture as its
    // second texture.
    const World* world = CurrentWorld;
    TextureRecord* reflected = nullptr;
    if (environment && world != nullptr && world->environmentMaterial != nullptr)
        reflected = world->environmentMaterial->texture;
    // Solid scenery carries its light in its vertex colours.
    const int prelit = mode == 0 ? 1 : 0;
    return CreateMaterial(name && *name ? FindTexture(name) : nullptr, 0, 0, prelit, environment ? 1 : 0, reflected);
}

void SetBlending(int on) { SetRenderStateCached(AlphaBlendState, on ? 1u : 0u); }

// The flat light map holds half the camera's sun level in each channel.
int BuildFlatLightMapOfCamera()
{
    uint32_t colour = 0;
    for (int c = 0; c < 3; ++c) {
        const int level = CurrentCamera ? CurrentCamera->lightLevels[c] : 0;
        colour |= uint32_t(std::clamp(level / 2, 0, 255)) << (8 * c);
    }
    return BuildFlatWorldLightMap(colour);
}

uint32_t LightVertexSide(const FixedVector& viewNormal, const uint8_t colour[4], int back)
{
    const ColourRecord record{colour[0], colour[1], colour[2], colour[3]};
    return back ? LightVertexColourBack(viewNormal, record) : LightVertexColour(viewNormal, record);
}

// Trunks and branches take the plain white material, leaves the built-in
// leaf picture of their number (none when there is no such picture).
Material* TreeMaterial(int leaf)
{
    if (leaf < 0)
        return BuiltinMaterials.white;
    char name[24];
    std::snprintf(name, sizeof name, "LEAF%dATEST", leaf);
    return FindMaterialByName(name, ColourShift, 0, 1, 0, nullptr);
}

// Figures are lit by the camera's ambient level, its sun and the sky's
// light over the ambient from straight up, with no further shift.
void FigureLights(int ambient[3], int first[3], FixedVector& firstDirection, int second[3],
                  FixedVector& secondDirection, int& shift)
{
    const Camera& camera = *CurrentCamera;
    for (int c = 0; c < 3; ++c) {
        ambient[c] = LightFactors.ambient[c];
        first[c] = camera.lightLevels[c];
        second[c] = std::max(0, LightFactors.skyDiff[c]);
    }
    firstDirection = camera.lightCamera;
    secondDirection = camera.upCamera;
    shift = 0;
}

} // namespace

void InstallGraphicsWorldHooks()
{
    WorldDrawHooks hooks{};
    hooks.getMaterialTexture = ModelTextureMaterial;
    hooks.setBlending = SetBlending;
    hooks.beginWorldBatch = BeginWorldBatch;
    hooks.addWorldVertex = AddWorldVertex;
    hooks.addBatchTriangle = AddBatchTriangle;
    hooks.endWorldBatch = EndWorldBatch;
    hooks.buildLightMaps = BuildWorldLightMaps;
    hooks.buildFlatLightMap = BuildFlatLightMapOfCamera;
    hooks.freeLightMaps = FreeWorldLightMaps;
    hooks.lightVertexSide = LightVertexSide;
    hooks.treeMaterial = TreeMaterial;
    hooks.figureLights = FigureLights;
    InstallMeshBuildHooks(hooks);
    SetWorldDrawHooks(hooks);
    InstallGraphicsSceneHooks();
    InstallGraphicsWorldTextureHooks();
}
