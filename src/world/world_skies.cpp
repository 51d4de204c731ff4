// The world's textures as materials, the selected light scheme's sky and
// environment pictures, and the scheme's lighting handed to the camera.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/files.h"
#include "world/local.h"

namespace {

// These least bodies let the world code call its hooks before graphics installs any. Each one
// ignores its arguments and answers "nothing": a null material, 0, or no action. Callers must
// therefore accept a null Material* and a 0 result as ordinary answers.
Material* NoTextureMaterial(const char*, int) { return nullptr; }
Material* NoMaterial() { return nullptr; }
Material* NoSkyMaterial(const char*, int, int) { return nullptr; }
Material* NoEnvironmentMaterial(const char*) { return nullptr; }
int NoPictureColour(const Material*, ColourRecord&) { return 0; }
int NotCompressed() { return 0; }
int NoReload(Material*, Material*) { return 0; }
void NoRefresh() {}
void NoCameraLight(const WorldCameraLight&) {}
int NoSkyResolution() { return 0; }

// The initialisers are positional, so their order must follow the members of WorldTextureHooks.
// NoMaterial stands twice because both default-material hooks share one signature; swapping
// entries of equal type would compile without complaint.
constexpr WorldTextureHooks LeastTextureHooks{NoTextureMaterial, NoMaterial,      NoMaterial,    NoSkyMaterial,
                                              NoEnvironmentMaterial, NoPictureColour, NotCompressed, NoReload,
                                              NoRefresh,         NoCameraLight,   NoSkyResolution};
// Installed by graphics at start-up; lives for the whole run.
WorldTextureHooks TextureHooks = LeastTextureHooks;

// A null hook is replaced by its least body on the way in, so no member of TextureHooks is ever
// null and the calls below need no test.
template <typename T>
void Keep(T& target, T given, T least)
{
    target = given ? given : least;
}

// The tint sky and environment textures take: their pictures are drawn
// as they are.
constexpr ColourRecord SkyTint{255, 255, 255, 0};

// Returns a pointer into world.schemes, good only until that vector changes, or null when there
// are no schemes. An index out of range picks the nearest scheme: with three schemes, 7 gives the
// last (2) and -1 the first (0).
const LightScheme* SelectedScheme(const World& world)
{
    // This test must come before the clamp: an empty list would give it an upper bound of -1,
    // below its lower bound, which std::clamp does not allow.
    if (world.schemes.empty())
        return nullptr;
    const int index = std::clamp(world.lightScheme, 0, static_cast<int>(world.schemes.size()) - 1);
    return &world.schemes[size_t(index)];
}

// round(value x 65536) as the levels take it. A damaged file's level that
// is no number, negative or beyond any light (16 times full) is kept within
// that range, so that the products below stay in 64 bits.
constexpr double MaxLevel = 16.0;
constexpr double QuarterTurn = 1.57079632679489661923;
// 0.5 gives 32768 and 1.0 gives 65536. An infinite level counts as 0, not as the maximum, because
// the finite test comes before the clamp.
int64_t LevelOf(float value)
{
    const double level = std::isfinite(value) ? std::clamp(double(value), 0.0, MaxLevel) : 0.0;
    return static_cast<int64_t>(std::llround(level * 65536.0));
}
// An angle of a damaged file that is no number counts as 0.
double AngleOf(float radians) { return std::isfinite(radians) ? double(radians) : 0.0; }

} // namespace

const WorldTextureHooks& GetWorldTextureHooks() { return TextureHooks; }

// The whole table is replaced in one call: a null member goes back to the least body, not to the
// hook installed before. To change a single hook, pass the current table with that member altered.
void SetWorldTextureHooks(const WorldTextureHooks& hooks)
{
    const WorldTextureHooks& l = LeastTextureHooks;
    WorldTextureHooks& t = TextureHooks;
    Keep(t.worldTextureMaterial, hooks.worldTextureMaterial, l.worldTextureMaterial);
    Keep(t.defaultMaterial, hooks.defaultMaterial, l.defaultMaterial);
    Keep(t.secondDefaultMaterial, hooks.secondDefaultMaterial, l.secondDefaultMaterial);
    Keep(t.skyMaterial, hooks.skyMaterial, l.skyMaterial);
    Keep(t.environmentMaterial, hooks.environmentMaterial, l.environmentMaterial);
    Keep(t.ownPictureColour, hooks.ownPictureColour, l.ownPictureColour);
    Keep(t.compressedTextures, hooks.compressedTextures, l.compressedTextures);
    Keep(t.reloadSkyPicture, hooks.reloadSkyPicture, l.reloadSkyPicture);
    Keep(t.refreshDefaultTextures, hooks.refreshDefaultTextures, l.refreshDefaultTextures);
    Keep(t.applyCameraLight, hooks.applyCameraLight, l.applyCameraLight);
    Keep(t.skyResolution, hooks.skyResolution, l.skyResolution);
}

void ResetWorldTextureHooks() { TextureHooks = LeastTextureHooks; }

int WorldTextureLodBias(int surfaceKind)
{
    // Kinds outside 1..11, such as 0 or 12, fall through to the bias of 3.
    if (surfaceKind >= 1 && surfaceKind <= 5)
        return 2;
    if (surfaceKind >= 6 && surfaceKind <= 11)
        return 1;
    return 3;
}

// Sorts the texture by its name, then fetches its material. The special textures borrow the
// materials held by CurrentWorld, so that world's skies must be loaded first, as
// ReloadWorldTextures does.
void LoadWorldTexture(WorldTexture& t)
{
    // Cleared first because the same record is loaded again on a reload, and flags or a material
    // from the last pass would otherwise remain.
    t.blended = t.alphaTested = t.special = 0;
    t.material = nullptr;
    const bool sky = SameNameAscii(t.textureName, "s_sky", WorldTextureNameSize);
    const bool environment = SameNameAscii(t.textureName, "s_env", WorldTextureNameSize);
    if (sky || environment) {
        t.special = 1;
        t.tint = SkyTint;
    } else if (std::strlen(t.textureName) > 5) {
        // The length test above requires at least one character before the five-letter ending:
        // "XALP24" is blended, but a texture named just "ALP24" is not. The else keeps blended and
        // alphaTested from both being set.
        if (EndsWithAscii(t.textureName, "DUZEZ") || EndsWithAscii(t.textureName, "ALP15") ||
            EndsWithAscii(t.textureName, "ALP24"))
            t.blended = 1;
        else if (EndsWithAscii(t.textureName, "ATEST"))
            t.alphaTested = 1;
    }
    if (ProgramMode.graphicsOn) {
        const WorldTextureHooks& hooks = TextureHooks;
        const World* world = CurrentWorld;
        if (t.special) {
            // A special texture without a picture of its own, or with no current world, takes the
            // second default material.
            Material* own = world == nullptr ? nullptr : sky ? world->skyMaterial : world->environmentMaterial;
            t.material = own != nullptr ? own : hooks.secondDefaultMaterial();
        } else if (t.textureName[0] == 0) {
            t.material = hooks.defaultMaterial();
        } else {
            t.material = hooks.worldTextureMaterial(t.textureName, WorldTextureLodBias(t.surfaceKind));
        }
    }
    // Runs with graphics off too, after the flags and material have been settled.
    UpdateWorldTextureColour(t);
}

void LoadAllWorldTextures(std::vector<WorldTexture>& list)
{
    for (WorldTexture& texture : list)
        LoadWorldTexture(texture);
}

void MarkUsedWorldTextures(World& world)
{
    std::vector<WorldTexture>& list = world.textures;
    // Only the used bit is cleared; the other flag bits keep their values.
    for (WorldTexture& texture : list)
        texture.flags &= ~TextureFlagUsed;
    // An index outside the list names nothing.
    auto mark = [&list](int index) {
        if (index >= 0 && size_t(index) < list.size())
            list[size_t(index)].flags |= TextureFlagUsed;
    };
    for (WorldObject* object : world.objects) {
        switch (object->GetType()) {
        case ObjectTypeProfile: mark(static_cast<StripObject*>(object)->texture); break;
        case ObjectTypeSurface:
            for (const SurfaceBand& band : static_cast<CurvedSurfaceObject*>(object)->bands)
                mark(band.texture);
            break;
        case ObjectTypeFlag: mark(static_cast<FlagObject*>(object)->texture); break;
        default: break;
        }
    }
    // Shapes are marked through the shared models themselves, so their textures count as used
    // whether or not an object places the model.
    for (const SharedModel& model : world.sharedModels)
        if (model.kind == 1 && model.shape != nullptr)
            for (const SurfaceBand& band : model.shape->bands)
                mark(band.texture);
}

int FindEnvironmentTexture(const World& world, char* name)
{
    const LightScheme* scheme = SelectedScheme(world);
    char sky[WorldTextureNameSize + 1] = {};
    if (scheme != nullptr)
        std::memcpy(sky, scheme->skyName, sizeof scheme->skyName);
    // Thirteen characters, "_E" and the terminator make 16 bytes, so a longer sky name loses its
    // end, never the suffix. Without a scheme the name is just "_E". The name is written even when
    // 0 is returned.
    std::snprintf(name, WorldTextureNameSize, "%.13s_E", sky);
    char path[64];
    std::snprintf(path, sizeof path, "data\\pic\\%s.raw", name);
    if (platform::FileExists(path))
        return 1;
    if (TextureHooks.compressedTextures()) {
        std::snprintf(path, sizeof path, "data\\dds\\%s.dds", name);
        if (platform::FileExists(path))
            return 1;
    }
    char report[64];
    std::snprintf(report, sizeof report, "Can't open : %s", name);
    WorldPrintMessage(report, 9);
    return 0;
}

// More than a query: on success it overwrites the scheme's ambient colour, which
// ComputeWorldCameraLight reads later. The ambient level is left alone.
int HasOwnSky(World& world)
{
    ColourRecord colour;
    if (world.skyMaterial == nullptr || !TextureHooks.ownPictureColour(world.skyMaterial, colour))
        return 0;
    if (!world.schemes.empty()) {
        LightScheme& scheme = world.schemes[size_t(std::clamp(world.lightScheme, 0, int(world.schemes.size()) - 1))];
        scheme.ambient.r = colour.r;
        scheme.ambient.g = colour.g;
        scheme.ambient.b = colour.b;
    }
    return 1;
}

void LoadSkyTextures(World& world)
{
    // All four are cleared before the early return, so a world without schemes or graphics keeps
    // no pointers from an earlier load.
    world.skyMaterial = world.secondSkyMaterial = world.environmentMaterial = world.environmentSkyMaterial = nullptr;
    const LightScheme* scheme = SelectedScheme(world);
    if (scheme == nullptr || !ProgramMode.graphicsOn)
        return;
    const WorldTextureHooks& hooks = TextureHooks;
    if (scheme->skyName[0] != 0) {
        char sky[WorldTextureNameSize + 1] = {};
        std::memcpy(sky, scheme->skyName, sizeof scheme->skyName);
        const int thirtyTwoBit = hooks.skyResolution() > 1 ? 1 : 0;
        world.skyMaterial = hooks.skyMaterial(sky, 0, thirtyTwoBit);
        world.secondSkyMaterial = hooks.skyMaterial(sky, 1, thirtyTwoBit);
        HasOwnSky(world);
        char environment[WorldTextureNameSize];
        if (FindEnvironmentTexture(world, environment))
            world.environmentMaterial = hooks.environmentMaterial(environment);
    }
    // Must follow the environment lookup, since it copies that result; with no sky name or no
    // environment file it copies null.
    LoadSecondSkyTexture(world);
    hooks.refreshDefaultTextures();
}

void LoadSecondSkyTexture(World& world)
{
    world.environmentSkyMaterial = world.environmentMaterial;
}

void ReloadSkyTexture(World& world)
{
    if (world.skyMaterial == nullptr || world.secondSkyMaterial == nullptr)
        return;
    TextureHooks.reloadSkyPicture(world.skyMaterial, world.secondSkyMaterial);
}

void ReloadWorldTextures(World& world)
{
    // Skies come first: LoadWorldTexture gives special textures the sky and environment materials
    // set here.
    LoadSkyTextures(world);
    LoadAllWorldTextures(world.textures);
}

WorldCameraLight ComputeWorldCameraLight(const World& world)
{
    WorldCameraLight light;
    const LightScheme* scheme = SelectedScheme(world);
    if (scheme == nullptr)
        return light;
    const int64_t sunLevel = LevelOf(scheme->sunLevel), skyLevel = LevelOf(scheme->ambientLevel);
    const uint8_t sun[3] = {scheme->sun.r, scheme->sun.g, scheme->sun.b};
    const uint8_t ambient[3] = {scheme->ambient.r, scheme->ambient.g, scheme->ambient.b};
    for (int c = 0; c < 3; c++) {
        // The level is 16.16, so the shift brings the product back to colour units: colour 200 at
        // level 0.5 is 200 x 32768 >> 16 = 100.
        light.sunLevels[c] = static_cast<int32_t>((sun[c] * sunLevel) >> 16);
        light.skyLevels[c] = static_cast<int32_t>((ambient[c] * skyLevel) >> 16);
    }
    const double heading = AngleOf(scheme->sunHeading), elevation = AngleOf(scheme->sunElevation);
    // Heading 0 and elevation 0 give (0, 65536, 0); a sun straight overhead gives z = 65536.
    light.direction = MakeFixedVector(RoundToInt32(-std::cos(elevation) * std::sin(heading) * 65536.0),
                                      RoundToInt32(std::cos(elevation) * std::cos(heading) * 65536.0),
                                      RoundToInt32(std::sin(elevation) * 65536.0));
    // A height factor of 0 would make the shadow vector infinite: such a
    // scheme casts its shadows straight down.
    const float height =
        std::isfinite(scheme->lightHeightFactor) && scheme->lightHeightFactor != 0 ? scheme->lightHeightFactor : 1.0f;
    light.shadow[0] = static_cast<float>(std::sin(heading));
    light.shadow[1] = static_cast<float>(std::cos(heading));
    light.shadow[2] = 1.0f / height;
    // The ground: the first world texture's first palette colour lit by
    // the sun from above and by the sky.
    ColourRecord ground{};
    if (!world.textures.empty() && !world.textures[0].palette.empty())
        ground = world.textures[0].palette[0];
    const uint8_t groundBytes[3] = {ground.r, ground.g, ground.b};
    const int64_t up = light.direction.z.raw;
    for (int c = 0; c < 3; c++) {
        // With ground 128, sun level 200, sky level 40 and the sun overhead, the sun adds 25600
        // and the sky 128 x 40 x 255 / 200 = 6528; 32128 >> 8 is 125. A sun below the horizon
        // makes the first term negative, hence the clamp at 0. The products need 64 bits.
        const int64_t lit = ((groundBytes[c] * int64_t(light.sunLevels[c]) * up) >> 16) +
                            groundBytes[c] * int64_t(light.skyLevels[c]) * 255 / 200;
        light.ground[c] = static_cast<uint8_t>(std::clamp<int64_t>(lit >> 8, 0, 255));
    }
    return light;
}

void ApplyLightScheme(World& world, int buildLightMap)
{
    // Must come before the lighting is computed, because loading the sky can replace the scheme's
    // ambient colour. Without schemes the materials are still cleared, but the camera keeps its
    // previous lighting.
    LoadSkyTextures(world);
    if (world.schemes.empty())
        return;
    TextureHooks.applyCameraLight(ComputeWorldCameraLight(world));
    if (buildLightMap && ProgramMode.graphicsOn)
        BuildLightMapTextures();
}

int GetWorldSkyLight(WorldSkyLight& out)
{
    const World* world = CurrentWorld;
    // Reset before the world test, so a caller that gets 0 still holds default values. A world
    // without schemes returns 1 with only the sky filled in, and that may be null.
    out = {};
    if (world == nullptr)
        return 0;
    const LightScheme* scheme = SelectedScheme(*world);
    out.sky = world->skyMaterial;
    if (scheme != nullptr) {
        // The sky picture has the sun's side along its heading, a quarter
        // turn from the sun's heading (the light comes from -sin, cos).
        out.heading = static_cast<float>(AngleOf(scheme->sunHeading) + QuarterTurn);
        const float height = scheme->lightHeightFactor;
        out.heightFactor = std::isfinite(height) && height > 0 ? height : 1.0f;
        out.fog = scheme->fog;
    }
    return 1;
}
