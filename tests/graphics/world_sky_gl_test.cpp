// A world's light scheme on OpenGL (Mesa's software renderer in a private X
// server): the scheme's sky picture, loaded from its raw file, fills the
// view above the horizon and the clear colour lies below it, and models
// reflect its environment picture; a missing sky
// picture leaves the default texture and one report; and a flat plane lit
// by each scheme's sun shows the shade its levels give, within 2 levels.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "graphics/local.h"
#include "graphics/services.h"
#include "platform/files.h"
#include "platform/gfx.h"
#include "platform/gfx_util.h"
#include "support/gl_device.h"
#include "support/temp_folder.h"
#include "support/x_server.h"
#include "world/services.h"

using namespace platform;

namespace {

const auto* const Server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

std::vector<std::string> Messages;

class WorldSkyGlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(KeptGlSystem(), nullptr) << "no OpenGL back end on the private X server";
        ResetCoreTables();
        ResetWorldTables();
        ResetGraphicsTables();
        Messages.clear();
        ASSERT_TRUE(OpenGlTestDevice());
        EditProgramMode([](ProgramModeRecord& mode) { mode.graphicsOn = 1; });
        EditSettings([](SettingsRecord& settings) {
            settings.skyRes = 2;
            settings.hazeEffect = 0;
        });
        InstallGraphicsWorldHooks();
        GraphicsMessageHooks graphicsMessages = GetGraphicsMessageHooks();
        graphicsMessages.printMessage = [](const char* text, int) { Messages.push_back(text); };
        SetGraphicsMessageHooks(graphicsMessages);
        WorldMessageHooks worldMessages{};
        worldMessages.printMessage = [](const char* text, int) { Messages.push_back(text); };
        SetWorldMessageHooks(worldMessages);
        ASSERT_TRUE(MakeFolder("data"));
        ASSERT_TRUE(MakeFolder("data\\pic"));
        ASSERT_TRUE(MakeFolder("data\\wld"));
        OpenEmptyWorld();
    }
    void TearDown() override
    {
        FreeWorld(world);
        ResetGraphicsTables();
        ResetWorldTables();
    }

    // The loaded world: an empty world file of the first site opened, and
    // one light scheme and ground texture put in by hand.
    void OpenEmptyWorld()
    {
        ConstructWorld(world);
        ASSERT_EQ(SaveWorldFiles(world, SiteTable[0].name, 0), 1);
        ASSERT_EQ(OpenWorld(world, SiteTable[0].name, SiteTable[0].code, 0, 0, 1, 0, 0), 1);
        ASSERT_EQ(CurrentWorld, &world);
        world.loadStage = 0;
        LightScheme scheme;
        std::snprintf(scheme.skyName, sizeof scheme.skyName, "sky_test");
        scheme.sun = {255, 255, 255, 0};
        scheme.ambient = {255, 255, 255, 0};
        scheme.lightHeightFactor = 1.0f;
        world.schemes = {scheme};
        WorldTexture ground;
        ground.palette = {{100, 100, 100, 0}};
        world.textures = {ground};
    }

    // A raw sky picture of one colour.
    static void WriteSky(const char* name, uint8_t r, uint8_t g, uint8_t b)
    {
        std::vector<uint8_t> bytes(size_t(64) * 64 * 3);
        for (size_t i = 0; i < bytes.size(); i += 3)
            bytes[i] = r, bytes[i + 1] = g, bytes[i + 2] = b;
        ASSERT_TRUE(WriteWholeFile(std::string("data\\pic\\") + name + ".raw", bytes.data(), bytes.size()));
    }

    // The eye 2 m up, looking level along y.
    static void LookLevel()
    {
        CurrentCamera->position = MakeFixedVector(0, 0, 2 * 65536);
        CurrentCamera->back = MakeFixedVector(0, -65536, 0);
        EditDerivedSettings([](DerivedSettingsRecord& derived) { derived.fovTangent = 2.0f; });
        BuildViewMatrix();
    }

    // The colour of a back-buffer pixel (0xRRGGBB).
    static uint32_t Pixel(int x, int y)
    {
        GfxSurface* back = nullptr;
        EXPECT_TRUE(GfxSucceeded(Gfx.device->GetBackBuffer(0, &back)));
        GfxSurfaceDesc desc;
        back->GetDesc(desc);
        GfxLockedRect locked;
        EXPECT_TRUE(GfxSucceeded(back->LockRect(locked, nullptr, LockReadOnly)));
        const uint8_t* row = static_cast<const uint8_t*>(locked.bits) + size_t(y) * locked.pitch;
        const uint32_t argb = GfxPixelToArgb(desc.format, row + size_t(x) * GfxFormatBytesPerPixel(desc.format));
        back->UnlockRect();
        back->Release();
        return argb & 0xFFFFFFu;
    }

    static int Channel(uint32_t colour, int k) { return int((colour >> (16 - 8 * k)) & 255); }

    TempFolder folder;
    World world;
};

TEST_F(WorldSkyGlTest, TheSchemesSkyFillsTheViewAboveTheHorizon)
{
    WriteSky("sky_test", 60, 120, 220);
    WriteSky("sky_test_E", 10, 10, 10);
    ApplyLightScheme(world, 0);
    ASSERT_NE(world.skyMaterial, nullptr);
    ASSERT_NE(world.environmentMaterial, nullptr);
    EXPECT_TRUE(Messages.empty()) << Messages[0];
    // The sky picture's own colour is the scheme's ambient colour now.
    EXPECT_EQ(world.schemes[0].ambient.b, 220);
    // Models name the sky and environment pictures; shiny surfaces take
    // the environment picture as their second texture.
    EXPECT_EQ(GetModelTexture("s_sky"), world.skyMaterial);
    EXPECT_EQ(GetModelTexture("S_ENV"), world.environmentMaterial);
    const Material* shiny = GetWorldDrawHooks().getMaterialTexture("paint", 2, 1, 0, nullptr);
    ASSERT_NE(shiny, nullptr);
    EXPECT_EQ(shiny->secondTexture, world.environmentMaterial->texture);
    LookLevel();
    ResetSky();
    SetFrameBegun(0);
    BeginFrameWithSky(1);
    EndDeviceScene();
    const int w = DeviceWidth(), h = DeviceHeight();
    const uint32_t clear = MakeColour(CurrentCamera->ambient[0], CurrentCamera->ambient[1], CurrentCamera->ambient[2]) &
                           0xFFFFFFu;
    // Rows well above the middle (the level horizon) show the picture;
    // rows well below it the clear colour.
    for (int x : {2, w / 2, w - 3}) {
        for (int y : {2, h / 4, h / 2 - 8}) {
            const uint32_t shown = Pixel(x, y);
            for (int k = 0; k < 3; k++)
                EXPECT_NEAR(Channel(shown, k), Channel(0x3C78DC, k), 6) << x << ", " << y << ": " << std::hex << shown;
        }
        for (int y : {h / 2 + 8, h - 3})
            EXPECT_EQ(Pixel(x, y), clear) << x << ", " << y;
    }
}

TEST_F(WorldSkyGlTest, AMissingSkyPictureGivesTheDefaultAndOneReport)
{
    ApplyLightScheme(world, 0);
    EXPECT_EQ(world.skyMaterial, DefaultMaterial);
    EXPECT_EQ(world.environmentMaterial, nullptr);
    const std::vector<std::string> reports = {"Can't open : sky_test", "Can't open : sky_test_E"};
    EXPECT_EQ(Messages, reports);
    // The scheme keeps its ambient colour and the frame still draws.
    EXPECT_EQ(world.schemes[0].ambient.b, 255);
    LookLevel();
    ResetSky();
    SetFrameBegun(0);
    BeginFrameWithSky(1);
    EndDeviceScene();
    PresentBackBuffer();
}

// A white plane facing up, its colour lit by the scheme through the
// vertex lighting, fills the lower half of the view: its pixels hold the
// shade of the sky levels and the sun's share at its elevation.
TEST_F(WorldSkyGlTest, AFlatPlaneShowsEachSchemesSunShade)
{
    const struct {
        const char* name;
        ColourRecord sun, ambient;
        float sunLevel, ambientLevel;
        int elevationDegrees;
    } cases[] = {
        {"day", {255, 252, 244, 0}, {150, 170, 200, 0}, 1.0f, 0.6f, 55},
        {"dusk", {220, 110, 70, 0}, {80, 80, 120, 0}, 0.35f, 0.45f, 1},
        {"overcast", {255, 246, 226, 0}, {144, 163, 200, 0}, 0.3f, 0.8f, 30},
        {"night", {120, 132, 175, 0}, {30, 36, 60, 0}, 0.2f, 0.35f, 25},
    };
    const int w = DeviceWidth(), h = DeviceHeight();
    Material* plain = CreateMaterial(nullptr, 0, 0, 1, 0, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LightScheme& s = world.schemes[0];
        s.skyName[0] = 0;
        s.sun = c.sun;
        s.ambient = c.ambient;
        s.sunLevel = c.sunLevel;
        s.ambientLevel = c.ambientLevel;
        s.sunHeading = 0.5f;
        s.sunElevation = static_cast<float>(c.elevationDegrees * M_PI / 180);
        ApplyLightScheme(world, 0);
        LookLevel();
        const uint32_t lit = LightVertexColour(CurrentCamera->upCamera, {255, 255, 255, 0});
        BeginDeviceScene();
        ::ClearTarget(0xFF000000u, 3);
        SetRenderStateCached(RsCullMode, CullNone);
        BeginWorldBatch(plain);
        const int a = AddWorldVertex(-200, 1, 0, 0, 0, lit), b = AddWorldVertex(200, 1, 0, 0, 0, lit);
        const int d = AddWorldVertex(200, 400, 0, 0, 0, lit), e = AddWorldVertex(-200, 400, 0, 0, 0, lit);
        AddBatchTriangle(a, b, d);
        AddBatchTriangle(a, d, e);
        EndWorldBatch();
        EndDeviceScene();
        // The shade in the levels' whole steps: sun and sky levels, the
        // sky's share scaled from 200 to 255, then the sun's share at its
        // elevation.
        const uint8_t sun[3] = {c.sun.r, c.sun.g, c.sun.b}, sky[3] = {c.ambient.r, c.ambient.g, c.ambient.b};
        const double share = std::sin(c.elevationDegrees * M_PI / 180);
        for (int y : {h * 3 / 4, h - 4}) {
            const uint32_t shown = Pixel(w / 2, y);
            for (int k = 0; k < 3; k++) {
                const double sunLevel = std::floor(sun[k] * double(c.sunLevel));
                const double skyShade = std::floor(std::floor(sky[k] * double(c.ambientLevel)) * 255 / 200);
                const double expected = std::min(255.0, (skyShade * 255 + sunLevel * share * 255) / 256);
                EXPECT_NEAR(Channel(shown, k), expected, 2.0) << "row " << y << " channel " << k << ": " << std::hex
                                                              << shown;
            }
        }
    }
}

} // namespace
