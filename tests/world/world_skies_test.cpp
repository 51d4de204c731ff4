// The world's textures as materials and its light scheme's skies and
// lighting, against hooks that stand in for graphics: which picture each
// texture loads and with which detail bias, the sky and environment
// pictures of the selected scheme, the camera's lighting against its
// formulas in double precision, and damaged colour maps.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "world/local.h"

namespace {

// Distinct addresses that stand for materials; never dereferenced.
Material* Token(int n) { return reinterpret_cast<Material*>(static_cast<uintptr_t>(0x1000 + 16 * n)); }

struct HookLog {
    std::vector<std::string> textures;  // "name/bias"
    std::vector<std::string> skies;     // "name/variant/32"
    std::vector<std::string> messages;
    std::vector<WorldCameraLight> lights;
    int ownColour = 0;                  // the sky picture has its own colour
} Log;

void InstallFakes()
{
    WorldTextureHooks hooks{};
    hooks.worldTextureMaterial = [](const char* name, int bias) {
        Log.textures.push_back(std::string(name) + "/" + std::to_string(bias));
        return Token(1);
    };
    hooks.defaultMaterial = [] { return Token(2); };
    hooks.secondDefaultMaterial = [] { return Token(3); };
    hooks.skyMaterial = [](const char* name, int variant, int thirtyTwoBit) {
        Log.skies.push_back(std::string(name) + "/" + std::to_string(variant) + "/" + std::to_string(thirtyTwoBit));
        return Token(4 + variant);
    };
    hooks.environmentMaterial = [](const char*) { return Token(6); };
    hooks.ownPictureColour = [](const Material*, ColourRecord& colour) {
        colour = {11, 22, 33, 0};
        return Log.ownColour;
    };
    hooks.applyCameraLight = [](const WorldCameraLight& light) { Log.lights.push_back(light); };
    hooks.skyResolution = [] { return 2; };
    SetWorldTextureHooks(hooks);
    WorldMessageHooks messages{};
    messages.printMessage = [](const char* text, int) { Log.messages.push_back(text); };
    SetWorldMessageHooks(messages);
}

class WorldSkiesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetWorldTables();
        Log = {};
        InstallFakes();
        EditProgramMode([](ProgramModeRecord& mode) { mode.graphicsOn = 1; });
        ConstructWorld(world);
        LightScheme scheme;
        std::snprintf(scheme.skyName, sizeof scheme.skyName, "sky_dusk_ovc");
        scheme.sun = {200, 120, 60, 0};
        scheme.ambient = {80, 90, 130, 0};
        scheme.sunLevel = 0.8f;
        scheme.ambientLevel = 0.45f;
        scheme.sunHeading = static_cast<float>(30 * M_PI / 180);
        scheme.sunElevation = static_cast<float>(12 * M_PI / 180);
        scheme.lightHeightFactor = 2.0f;
        world.schemes.push_back(scheme);
        WorldTexture ground;
        ground.palette = {{90, 140, 60, 0}};
        world.textures.push_back(ground);
    }
    void TearDown() override
    {
        FreeWorld(world);
        EditProgramMode([](ProgramModeRecord& mode) { mode.graphicsOn = 1; });
        ResetWorldTables();
    }
    World world;
};

WorldTexture Named(const char* textureName, int surfaceKind)
{
    WorldTexture t;
    std::snprintf(t.textureName, sizeof t.textureName, "%s", textureName);
    t.surfaceKind = surfaceKind;
    t.tint = {128, 128, 128, 0};
    return t;
}

} // namespace

// Road kinds load their pictures with the finest detail, run-off and walls
// coarser; the name's ending says blended or alpha-tested; an empty name is
// the default material; the sky and environment take the world's own
// pictures (or the second default) and a plain tint.
TEST_F(WorldSkiesTest, EachTextureLoadsItsPictureWithItsKindsBias)
{
    world.skyMaterial = Token(7);
    MutableLoadedWorld.world = &world;
    const struct {
        const char* name;
        int kind;
        const char* loaded;  // "" when no picture is fetched
        Material* material;
        int blended, alphaTested, special;
    } cases[] = {
        {"tarmac", 0, "tarmac/3", Token(1), 0, 0, 0},
        {"kerb_rw", 1, "kerb_rw/2", Token(1), 0, 0, 0},
        {"sand", 5, "sand/2", Token(1), 0, 0, 0},
        {"wall", 6, "wall/1", Token(1), 0, 0, 0},
        {"fence", 11, "fence/1", Token(1), 0, 0, 0},
        {"ice", 12, "ice/3", Token(1), 0, 0, 0},
        {"glassDUZEZ", 16, "glassDUZEZ/3", Token(1), 1, 0, 0},
        {"DUZEZ", 0, "DUZEZ/3", Token(1), 0, 0, 0},
        {"netALP24", 9, "netALP24/1", Token(1), 1, 0, 0},
        {"leavesATEST", 3, "leavesATEST/2", Token(1), 0, 1, 0},
        {"", 0, "", Token(2), 0, 0, 0},
        {"S_SKY", 0, "", Token(7), 0, 0, 1},
        {"s_env", 0, "", Token(3), 0, 0, 1},
    };
    for (const auto& c : cases) {
        Log.textures.clear();
        WorldTexture t = Named(c.name, c.kind);
        LoadWorldTexture(t);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Log.textures.empty() ? "" : Log.textures[0], c.loaded);
        EXPECT_EQ(t.material, c.material);
        EXPECT_EQ(t.blended, c.blended);
        EXPECT_EQ(t.alphaTested, c.alphaTested);
        EXPECT_EQ(t.special, c.special);
        if (c.special) {
            EXPECT_EQ(t.tint.r, 255);
        }
    }
    MutableLoadedWorld.world = nullptr;
}

TEST_F(WorldSkiesTest, WithoutGraphicsNoPictureIsFetched)
{
    EditProgramMode([](ProgramModeRecord& mode) { mode.graphicsOn = 0; });
    std::vector<WorldTexture> list = {Named("tarmac", 0), Named("s_sky", 0)};
    LoadAllWorldTextures(list);
    ApplyLightScheme(world, 1);
    EXPECT_TRUE(Log.textures.empty());
    EXPECT_TRUE(Log.skies.empty());
    EXPECT_EQ(list[0].material, nullptr);
    EXPECT_EQ(world.skyMaterial, nullptr);
}

// A colour map without rows, or rows without columns, has nothing to
// average: the texture takes its tint instead of dividing by zero.
TEST_F(WorldSkiesTest, ColourMapWithoutRowsTakesTheTint)
{
    const struct {
        int rows;
        std::vector<int32_t> columns;
        int packed;
    } cases[] = {{0, {65536}, 0}, {0, {65536}, 1}, {3, {}, 0}, {-4, {}, 1}};
    for (const auto& c : cases) {
        std::vector<WorldTexture> list(1);
        WorldTexture& t = list[0];
        t.tint = {200, 100, 50, 0};
        t.rows = c.rows;
        t.palette = {{10, 20, 30, 1}};
        t.columnEnds = c.columns;
        ComputeWorldTextureColours(list, c.packed);
        SCOPED_TRACE(c.rows);
        EXPECT_EQ(t.average.r, 200);
        EXPECT_EQ(t.average.g, 100);
        EXPECT_EQ(t.average.b, 50);
        EXPECT_EQ(t.average.flags, 1);  // the palette's unlit colour
        EXPECT_EQ(t.drawColour.r, 200 * 200 >> 8);
    }
}

// The used mark: set on what strips, curved surfaces, flags and revolved
// shapes name, cleared on the rest; the file's own bits stay, and an
// index outside the list marks nothing.
TEST_F(WorldSkiesTest, UsedMarkFollowsTheObjectsThatNameTextures)
{
    world.textures.assign(7, WorldTexture{});
    for (WorldTexture& t : world.textures)
        t.flags = TextureFlagUsed | 0x08;
    auto* strip = new StripObject;
    strip->texture = 1;
    auto* surface = new CurvedSurfaceObject;
    surface->bands.resize(2);
    surface->bands[0].texture = 2;
    surface->bands[1].texture = 99;
    auto* flag = new FlagObject;
    flag->texture = 3;
    world.objects = {strip, surface, flag};
    world.sharedModels.resize(2);
    world.sharedModels[0].kind = 1;
    world.sharedModels[0].shape = new RevolvedShape;
    world.sharedModels[0].shape->bands.resize(1);
    world.sharedModels[0].shape->bands[0].texture = 5;
    MarkUsedWorldTextures(world);
    const int used[7] = {0, 1, 1, 1, 0, 1, 0};
    for (int i = 0; i < 7; i++) {
        EXPECT_EQ((world.textures[size_t(i)].flags & TextureFlagUsed) != 0, used[i] == 1) << "texture " << i;
        EXPECT_EQ(world.textures[size_t(i)].flags & 0x08, 0x08);
    }
}

// The sky of the selected scheme, both variants in 32-bit colour at a
// high sky resolution; its own colour becomes the scheme's ambient; the
// environment picture is found by its file.
TEST_F(WorldSkiesTest, SkyAndEnvironmentOfTheSelectedScheme)
{
    TempFolder folder;
    folder.WriteFile("data/pic/sky_dusk_ovc_E.raw", std::string(48, '\0'));
    Log.ownColour = 1;
    LoadSkyTextures(world);
    EXPECT_EQ(Log.skies, (std::vector<std::string>{"sky_dusk_ovc/0/1", "sky_dusk_ovc/1/1"}));
    EXPECT_EQ(world.skyMaterial, Token(4));
    EXPECT_EQ(world.secondSkyMaterial, Token(5));
    EXPECT_EQ(world.environmentMaterial, Token(6));
    EXPECT_EQ(world.environmentSkyMaterial, Token(6));
    EXPECT_EQ(world.schemes[0].ambient.r, 11);
    EXPECT_EQ(world.schemes[0].ambient.b, 33);
    EXPECT_TRUE(Log.messages.empty());

    MutableLoadedWorld.world = &world;
    WorldSkyLight light;
    ASSERT_EQ(GetWorldSkyLight(light), 1);
    EXPECT_EQ(light.sky, Token(4));
    EXPECT_FLOAT_EQ(light.heightFactor, 2.0f);
    MutableLoadedWorld.world = nullptr;
    EXPECT_EQ(GetWorldSkyLight(light), 0);
}

TEST_F(WorldSkiesTest, MissingEnvironmentPictureIsReportedByName)
{
    TempFolder folder;
    char name[WorldTextureNameSize];
    EXPECT_EQ(FindEnvironmentTexture(world, name), 0);
    EXPECT_STREQ(name, "sky_dusk_ovc_E");
    EXPECT_EQ(Log.messages, (std::vector<std::string>{"Can't open : sky_dusk_ovc_E"}));
    LoadSkyTextures(world);
    EXPECT_EQ(world.environmentMaterial, nullptr);
    EXPECT_EQ(world.skyMaterial, Token(4));
    // The scheme keeps its ambient colour when the sky is not its own.
    EXPECT_EQ(world.schemes[0].ambient.r, 80);
}

// The camera's lighting against its formulas in double precision, for a
// few suns: levels, direction, shadow vector and the ground colour.
TEST_F(WorldSkiesTest, CameraLightFollowsTheScheme)
{
    const struct {
        double headingDegrees, elevationDegrees, sunLevel, ambientLevel, heightFactor;
    } cases[] = {{30, 12, 0.8, 0.45, 2.0}, {180, 55, 1.0, 0.6, 1.0}, {280, 1, 0.35, 0.45, 0.0}, {0, 90, 1.2, 1.3, 0.5}};
    for (const auto& c : cases) {
        LightScheme& s = world.schemes[0];
        s.sunHeading = static_cast<float>(c.headingDegrees * M_PI / 180);
        s.sunElevation = static_cast<float>(c.elevationDegrees * M_PI / 180);
        s.sunLevel = static_cast<float>(c.sunLevel);
        s.ambientLevel = static_cast<float>(c.ambientLevel);
        s.lightHeightFactor = static_cast<float>(c.heightFactor);
        Log.lights.clear();
        ApplyLightScheme(world, 0);
        ASSERT_EQ(Log.lights.size(), 1u);
        const WorldCameraLight& light = Log.lights[0];
        SCOPED_TRACE(c.headingDegrees);
        const double h = s.sunHeading, e = s.sunElevation;
        EXPECT_NEAR(light.direction.x.raw / 65536.0, -std::cos(e) * std::sin(h), 1e-4);
        EXPECT_NEAR(light.direction.y.raw / 65536.0, std::cos(e) * std::cos(h), 1e-4);
        EXPECT_NEAR(light.direction.z.raw / 65536.0, std::sin(e), 1e-4);
        EXPECT_NEAR(light.shadow[0], std::sin(h), 1e-6);
        EXPECT_NEAR(light.shadow[1], std::cos(h), 1e-6);
        EXPECT_NEAR(light.shadow[2], c.heightFactor != 0 ? 1 / c.heightFactor : 1.0, 1e-6);
        const int sun[3] = {s.sun.r, s.sun.g, s.sun.b}, sky[3] = {s.ambient.r, s.ambient.g, s.ambient.b};
        const int ground[3] = {90, 140, 60};
        for (int k = 0; k < 3; k++) {
            EXPECT_NEAR(light.sunLevels[k], sun[k] * c.sunLevel, 1.0);
            EXPECT_NEAR(light.skyLevels[k], sky[k] * c.ambientLevel, 1.0);
            const double lit = (ground[k] * sun[k] * c.sunLevel * std::sin(e) + ground[k] * sky[k] * c.ambientLevel * 255 / 200) / 256;
            EXPECT_NEAR(light.ground[k], std::min(255.0, lit), 1.5) << "channel " << k;
        }
    }
}

TEST_F(WorldSkiesTest, WorldWithoutSchemesLightsNothing)
{
    world.schemes.clear();
    ApplyLightScheme(world, 1);
    EXPECT_TRUE(Log.lights.empty());
    EXPECT_TRUE(Log.skies.empty());
    char name[WorldTextureNameSize];
    TempFolder folder;
    EXPECT_EQ(FindEnvironmentTexture(world, name), 0);
    EXPECT_STREQ(name, "_E");
}
