// What graphics gives the world's textures and skies: the materials of
// world textures and sky pictures, the pictures' own colours, and the
// camera lit by the world's light scheme.
#include "graphics/local.h"
#include "graphics/services.h"
#include "world/services.h"

float ShadowVector[3] = {0.0f, 0.0f, 1.0f};

namespace {

// A texture that draws a picture of its own, not a default one.
bool HasPicture(const Material* material)
{
    return material != nullptr && material->texture != nullptr && material->texture != DefaultTexture &&
           material->texture->texture != nullptr;
}

// The material a world picture loads into, with the missing picture
// reported once per load.
Material* PictureMaterial(const char* name, int lodIndex, int prelit)
{
    const TextureLoadSettingsRecord saved = TextureLoadSettings;
    MutableTextureLoadSettings.skinLoadMode = SkinLoadPictures;
    Material* material = GetMaterial(name, 0, 0, prelit, 0, lodIndex, nullptr);
    MutableTextureLoadSettings = saved;
    if (!HasPicture(material))
        ReportMissingTexture(nullptr, name);
    return material;
}

Material* WorldTextureMaterial(const char* name, int lodBias) { return PictureMaterial(name, lodBias, 1); }

Material* TheDefaultMaterial() { return DefaultMaterial; }

// The sky loads as one level in its own format, never from a compressed
// copy: it is always seen at the size of the screen, a 32-bit copy keeps
// its gradients smooth, and only the picture itself gives its average
// colour (the scheme's ambient light).
void SetSkyOptions(int thirtyTwoBit)
{
    MutableTextureLoadSettings.skinLoadMode = SkinLoadPictures;
    MutableTextureLoadSettings.mipLevels = 1;
    MutableTextureLoadSettings.ddsCache = 0;
    MutableTextureLoadSettings.thirtyTwoBit = thirtyTwoBit;
}

Material* SkyMaterial(const char* name, int variant, int thirtyTwoBit)
{
    const TextureLoadSettingsRecord saved = TextureLoadSettings;
    SetSkyOptions(thirtyTwoBit);
    TextureRecord* texture = FindOrLoadTexture(name, 0);
    MutableTextureLoadSettings = saved;
    if (texture == nullptr || texture == DefaultTexture || texture->texture == nullptr) {
        // Reported once, for the first variant.
        if (variant == 0)
            ReportMissingTexture(nullptr, name);
        return DefaultMaterial;
    }
    // The first variant is pre-lit (the dome's own colours), the second
    // takes the scene's lighting.
    return CreateMaterial(texture, 0, 0, variant == 0 ? 1 : 0, 0, nullptr);
}

Material* EnvironmentMaterial(const char* name) { return PictureMaterial(name, 0, 1); }

int OwnPictureColour(const Material* material, ColourRecord& colour)
{
    if (!HasPicture(material))
        return 0;
    const uint8_t* average = material->texture->averageColour;
    colour = {average[0], average[1], average[2], 0};
    return 1;
}

int CompressedTextures() { return TextureLoadSettings.compressed; }

int ReloadSkyPicture(Material* sky, Material* second)
{
    TextureRecord* texture = sky->texture;
    if (texture == nullptr || texture != second->texture || texture == DefaultTexture || texture->sourcePath[0] == 0)
        return 0;
    char path[sizeof texture->sourcePath];
    std::snprintf(path, sizeof path, "%s", texture->sourcePath);
    ReleaseTexture(texture);
    const TextureLoadSettingsRecord saved = TextureLoadSettings;
    SetSkyOptions(Settings.skyRes > 1 ? 1 : 0);
    const int result = LoadTextureFile(texture->name, path, texture->lodIndex, 0, nullptr);
    MutableTextureLoadSettings = saved;
    return result == 0 ? 1 : 0;
}

void RefreshDefaults() {}

uint8_t Byte(int32_t value) { return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value); }

// The scheme's lighting on the current camera: sun and sky levels, the
// light direction, the ground colour, and the vertex lighting's factors
// from them.
void ApplyCameraLight(const WorldCameraLight& light)
{
    Camera& camera = *CurrentCamera;
    for (int c = 0; c < 3; ++c) {
        camera.lightLevels[c] = light.sunLevels[c];
        camera.skyLevels[c] = light.skyLevels[c];
        camera.sky[c] = Byte(light.skyLevels[c]);
        camera.ambient[c] = light.ground[c];
        const int ground = camera.ambient[c] * 255 / 200;
        LightFactors.ambient[c] = Byte(ground);
        LightFactors.skyDiff[c] = camera.skyLevels[c] * 255 / 200 - LightFactors.ambient[c];
    }
    camera.lightColour = {Byte(light.sunLevels[0]), Byte(light.sunLevels[1]), Byte(light.sunLevels[2]), 0};
    camera.lightWorld = light.direction;
    for (int i = 0; i < 3; ++i)
        ShadowVector[i] = light.shadow[i];
}

int SkyResolution() { return Settings.skyRes; }

} // namespace

void InstallGraphicsWorldTextureHooks()
{
    WorldTextureHooks hooks{};
    hooks.worldTextureMaterial = WorldTextureMaterial;
    hooks.defaultMaterial = TheDefaultMaterial;
    hooks.secondDefaultMaterial = TheDefaultMaterial;
    hooks.skyMaterial = SkyMaterial;
    hooks.environmentMaterial = EnvironmentMaterial;
    hooks.ownPictureColour = OwnPictureColour;
    hooks.compressedTextures = CompressedTextures;
    hooks.reloadSkyPicture = ReloadSkyPicture;
    hooks.refreshDefaultTextures = RefreshDefaults;
    hooks.applyCameraLight = ApplyCameraLight;
    hooks.skyResolution = SkyResolution;
    SetWorldTextureHooks(hooks);
}
