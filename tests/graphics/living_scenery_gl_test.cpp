// Trees, crowds, a marshal, a flag and a windmill drawn through the world's drawing on
// OpenGL (Mesa's software renderer in a private X server), with the data
// builder's figures: each is drawn where the world places it (its points
// projected by hand hold its colours, and nothing is drawn outside the
// objects' spheres), a tree's crown shows the leaf picture its number
// chooses, the trees sway and the flag waves from one frame to
// the next while the figures stand still, and a drawn frame allocates
// nothing once the first has been drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/local.h"
#include "graphics/services.h"
#include "platform/files.h"
#include "platform/gfx.h"
#include "platform/gfx_util.h"
#include "site_content.h"
#include "support/allocation_count.h"
#include "support/built_game.h"
#include "support/gl_device.h"
#include "support/temp_folder.h"
#include "support/x_server.h"
#include "world/services.h"

using namespace platform;

namespace {

namespace fs = std::filesystem;

const auto* const Server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

// The clear colour: a magenta nothing in the scene has.
constexpr uint32_t Background = 0xFFFF00FFu;
constexpr float EyeHeight = 1.5f;
// The view is fovTangent wide at unit depth.
constexpr float FovTangent = 2.0f;

std::string BuiltFolder()
{
    static BuiltGame game(std::string(QV_BINARY_DIR) + "/tests/graphics/scenery_game_");
    return game.path;
}

// The race's step counter the flags catch up with; the test moves it.
uint32_t RaceSteps = 0;

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

class LivingSceneryGlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(KeptGlSystem(), nullptr) << "no OpenGL back end on the private X server";
        const std::string game = BuiltFolder();
        ASSERT_FALSE(game.empty()) << "the data builder failed";
        ResetCoreTables();
        ResetWorldTables();
        ResetGraphicsTables();
        ASSERT_TRUE(OpenGlTestDevice());
        EditProgramMode([](ProgramModeRecord& mode) { mode.graphicsOn = 1; });
        InstallGraphicsWorldHooks();
        WorldRaceHooks race{};
        race.raceStepCounter = [] { return RaceSteps; };
        SetWorldRaceHooks(race);
        RaceSteps = 0;
        fs::create_directories(folder.Path() + "/data");
        for (const char* part : {"hmn", "pic"})
            fs::copy(game + "/data/" + part, folder.Path() + "/data/" + part, fs::copy_options::recursive);
        ASSERT_TRUE(MakeFolder("data\\wld"));
        // The leaf pictures and the plain white material come with the
        // built-in textures; the figures' materials with the figure file.
        InitStandardColours();
        CreateBuiltinTextures();
        ASSERT_EQ(LoadHumans(nullptr), 1);
        OpenSceneryWorld();
    }
    void TearDown() override
    {
        FreeWorldFigures(world);
        FreeWorld(world);
        FreeHumans();
        ResetGraphicsTables();
        ResetWorldTables();
    }

    template <typename T>
    T& Add(float x, float y)
    {
        auto* object = new T;
        object->x = FixedFromMetres(x);
        object->y = FixedFromMetres(y);
        object->configMask = 0xFFFFFFFFu;
        world.objects.push_back(object);
        return *object;
    }

    // An empty world of the first site, lit by a sun from behind the eye,
    // with a tree, a crowd row, a marshal and a flag in front of the eye,
    // and a steady wind across the view.
    void OpenSceneryWorld()
    {
        ConstructWorld(world);
        ASSERT_EQ(SaveWorldFiles(world, SiteTable[0].name, 0), 1);
        ASSERT_EQ(OpenWorld(world, SiteTable[0].name, SiteTable[0].code, 0, 0, 1, 0, 0), 1);
        world.loadStage = 0;
        world.wind.baseStrength = 6;
        world.windX = 6;
        world.windY = 2;
        world.crowdDensity = 1.0f;
        tree = &Add<TreeObject>(0, 24);
        tree->seed = 9;
        tree->trunkHeight = 3.0f;
        tree->trunkRadius = 0.4f;
        tree->leafCount = 16;
        tree->Init();
        crowd = &Add<CrowdObject>(-17, 22);
        crowd->length = 5;
        crowd->Init();
        marshal = &Add<FigureObject>(5, 10);
        marshal->heading = 3.1416f;
        marshal->Init();
        flag = &Add<FlagObject>(-14, 30);
        flag->topHeight = 4.0f;
        flag->Init();
        PlaceWorldFigures(world);
        ASSERT_EQ(crowd->figures.size(), 6u) << "a 5 m row at full density fills its 6 slots";
        ASSERT_NE(marshal->figure, nullptr);
    }

    // The eye 1.5 m up at the origin looking along y, the sun high behind
    // it.
    void DrawFrame()
    {
        EditDerivedSettings([](DerivedSettingsRecord& derived) { derived.fovTangent = FovTangent; });
        InitCamera(Vec3{0, 0, EyeHeight}, Vec3{0, -1, 0}, ColourRecord{110, 110, 110, 0}, ColourRecord{160, 160, 160, 0});
        UpdateCameraLight();
        BeginDeviceScene();
        ::ClearTarget(Background, 3);
        BuildViewMatrix();
        DrawWorld(world, nullptr, 0, nullptr);
        EndDeviceScene();
    }

    // The back buffer's pixels, row by row.
    std::vector<Rgb> ReadPixels()
    {
        GfxSurface* back = nullptr;
        EXPECT_TRUE(GfxSucceeded(Gfx.device->GetBackBuffer(0, &back)));
        GfxSurfaceDesc desc;
        back->GetDesc(desc);
        width = int(desc.width);
        height = int(desc.height);
        GfxLockedRect locked;
        EXPECT_TRUE(GfxSucceeded(back->LockRect(locked, nullptr, LockReadOnly)));
        std::vector<Rgb> pixels(size_t(width) * size_t(height));
        for (int y = 0; y < height; y++) {
            const uint8_t* row = static_cast<const uint8_t*>(locked.bits) + size_t(y) * locked.pitch;
            for (int x = 0; x < width; x++) {
                const uint32_t argb = GfxPixelToArgb(desc.format, row + size_t(x) * GfxFormatBytesPerPixel(desc.format));
                pixels[size_t(y) * width + x] = {int((argb >> 16) & 255), int((argb >> 8) & 255), int(argb & 255)};
            }
        }
        back->UnlockRect();
        back->Release();
        return pixels;
    }

    // Where a world point (m) falls on the screen, worked out from the eye
    // and the view's width alone: x right, z up, y the depth.
    void Project(double x, double y, double z, double& px, double& py) const
    {
        const double depth = y, half = depth * FovTangent / 2;
        px = (x / half + 1) / 2 * width;
        py = (1 - (z - EyeHeight) / half * width / height) / 2 * height;
    }
    // The projected radius (pixels) of a sphere at a depth.
    double ProjectRadius(double radius, double depth) const { return radius / (depth * FovTangent / 2) * width / 2; }

    static bool IsBackground(const Rgb& c) { return c.r > 240 && c.g < 15 && c.b > 240; }

    // The pixels within two of the projected point that are not the
    // background.
    std::vector<Rgb> DrawnAround(const std::vector<Rgb>& pixels, double x, double y, double z) const
    {
        double px, py;
        Project(x, y, z, px, py);
        std::vector<Rgb> found;
        for (int dy = -2; dy <= 2; dy++)
            for (int dx = -2; dx <= 2; dx++) {
                const int sx = int(std::lround(px)) + dx, sy = int(std::lround(py)) + dy;
                if (sx >= 0 && sy >= 0 && sx < width && sy < height && !IsBackground(pixels[size_t(sy) * width + sx]))
                    found.push_back(pixels[size_t(sy) * width + sx]);
            }
        return found;
    }

    // Whether the pixel lies inside the projection of the object's sphere
    // (with a margin of three pixels for edges).
    bool InsideSphere(const WorldObject& object, int sx, int sy) const
    {
        const double cx = FixedToMetres(object.centre.x), cy = FixedToMetres(object.centre.y),
                     cz = FixedToMetres(object.centre.z);
        double px, py;
        Project(cx, cy, cz, px, py);
        const double r = ProjectRadius(FixedToMetres(Fixed{object.radius}), cy - FixedToMetres(Fixed{object.radius}));
        return std::hypot(sx - px, sy - py) <= r + 3;
    }

    // The count of pixels that differ between two frames inside the
    // object's sphere.
    int ChangedInside(const std::vector<Rgb>& a, const std::vector<Rgb>& b, const WorldObject& object) const
    {
        int changed = 0;
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
                if (!(a[size_t(y) * width + x] == b[size_t(y) * width + x]) && InsideSphere(object, x, y))
                    changed++;
        return changed;
    }

    TempFolder folder;
    World world;
    TreeObject* tree = nullptr;
    CrowdObject* crowd = nullptr;
    FigureObject* marshal = nullptr;
    FlagObject* flag = nullptr;
    int width = 0, height = 0;
};

TEST_F(LivingSceneryGlTest, EachObjectIsDrawnWhereTheWorldPlacesItInItsColours)
{
    DrawFrame();
    const std::vector<Rgb> pixels = ReadPixels();
    // The trunk at a third of its height: bark, red over green over blue.
    const std::vector<Rgb> trunk = DrawnAround(pixels, 0, 24, 1.0);
    ASSERT_FALSE(trunk.empty()) << "no trunk where the tree stands";
    for (const Rgb& c : trunk)
        EXPECT_TRUE(c.r > c.g && c.g > c.b) << c.r << " " << c.g << " " << c.b;
    // The crown: leaves, green above red and blue, within the tree's sphere.
    int leaves = 0;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            const Rgb& c = pixels[size_t(y) * width + x];
            if (!IsBackground(c) && c.g > c.r && c.g > c.b && InsideSphere(*tree, x, y))
                leaves++;
        }
    EXPECT_GT(leaves, 200) << "the crown's leaves";
    // Every figure at its chest (1.3 m up, scaled with it) and its head
    // (skin: red over green over blue).
    std::vector<const FigureInstance*> figures(crowd->figures.begin(), crowd->figures.end());
    figures.push_back(marshal->figure);
    for (const FigureInstance* figure : figures) {
        const FixedTransform& t = figure->transform;
        const double scale = std::hypot(FixedToMetres(t.matrix.m[0]), FixedToMetres(t.matrix.m[3]));
        const double x = FixedToMetres(t.translation.x), y = FixedToMetres(t.translation.y),
                     z = FixedToMetres(t.translation.z);
        EXPECT_FALSE(DrawnAround(pixels, x, y, z + 1.3 * scale).empty()) << "no body at " << x << " " << y;
        const std::vector<Rgb> head = DrawnAround(pixels, x, y, z + 1.66 * scale);
        ASSERT_FALSE(head.empty()) << "no head at " << x << " " << y;
        int skin = 0;
        for (const Rgb& c : head)
            skin += c.r > c.g && c.g > c.b ? 1 : 0;
        EXPECT_GT(skin, 0) << "the head at " << x << " " << y << " shows no skin";
    }
    // The flag's cloth half way out from its pole, a little below its top.
    EXPECT_FALSE(DrawnAround(pixels, -14 + 1.0, 30, 4.0 - 0.6).empty()) << "no flag";
    // Nothing is drawn outside the objects' spheres.
    int stray = 0;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            if (!IsBackground(pixels[size_t(y) * width + x]) && !InsideSphere(*tree, x, y) &&
                !InsideSphere(*crowd, x, y) && !InsideSphere(*marshal, x, y) && !InsideSphere(*flag, x, y))
                stray++;
    EXPECT_EQ(stray, 0);
}

TEST_F(LivingSceneryGlTest, EachLeafTextureDrawsTheCrownWithItsOwnPicture)
{
    // White leaves show their picture's own colours; the builder's leaf
    // pictures redden with their number, so each number's crown is redder
    // than the one before (a missing picture would draw plain quads).
    tree->leafColour = {200, 200, 200, 0};
    double previousRed = -1;
    for (int leaf = 0; leaf < 4; leaf++) {
        tree->leafTexture = leaf;
        DrawFrame();
        const std::vector<Rgb> pixels = ReadPixels();
        int count = 0;
        double red = 0;
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++) {
                const Rgb& c = pixels[size_t(y) * width + x];
                if (!IsBackground(c) && c.g > c.r && c.g > c.b && InsideSphere(*tree, x, y)) {
                    count++;
                    red += c.r;
                }
            }
        ASSERT_GT(count, 200) << "leaf picture " << leaf;
        red /= count;
        EXPECT_GT(red, previousRed + 4) << "leaf picture " << leaf;
        previousRed = red;
    }
}

TEST_F(LivingSceneryGlTest, TreesSwayAndTheFlagWavesWhileTheFiguresStandStill)
{
    // Settle the first frame's one-off work, then take two frames a
    // second of wind apart.
    DrawFrame();
    DrawFrame();
    const std::vector<Rgb> before = ReadPixels();
    for (int frame = 0; frame < 25; frame++) {
        StepTreeShell(40, world.windX, world.windY);
        RaceSteps += 4;
        DrawFrame();
    }
    const std::vector<Rgb> after = ReadPixels();
    EXPECT_GT(ChangedInside(before, after, *tree), 100) << "the crown did not move";
    EXPECT_GT(ChangedInside(before, after, *flag), 20) << "the flag did not move";
    EXPECT_EQ(ChangedInside(before, after, *crowd), 0) << "spectators hold their poses";
    EXPECT_EQ(ChangedInside(before, after, *marshal), 0);
}

TEST_F(LivingSceneryGlTest, ADrawnFrameAllocatesNothing)
{
    DrawFrame();
    StartCountingAllocations();
    for (int frame = 0; frame < 5; frame++) {
        StepTreeShell(20, world.windX, world.windY);
        RaceSteps += 2;
        DrawFrame();
    }
    EXPECT_EQ(StopCountingAllocations(), 0);
}

// A windmill placed as an instance of the site's shared model: its tower
// stands where the world places it; it faces the wind's base direction, so
// that turned a quarter from the view its sails show edge-on; the sails
// turn with the race's steps only while the wind blows, by the square root
// of its strength, catching up at most four steps after a pause.
TEST_F(LivingSceneryGlTest, AWindmillFacesTheWindAndItsSailsTurnWithIt)
{
    // The data builder's site models, the windmill among them.
    AddSiteModels(world);
    const int windmillModel = ModelWindmill;
    ASSERT_EQ(world.sharedModels[size_t(windmillModel)].model->subModels.size(), 1u) << "the sails";
    auto& windmill = Add<InstanceObject>(14, 60);
    windmill.world = &world;
    windmill.model = windmillModel;
    windmill.Init();
    // How wide the sails show above the tower's top (12 m; the sails turn
    // about a hub 11 m up and reach 5 m from it), in pixels.
    const auto sailSpan = [&](const std::vector<Rgb>& pixels) {
        double x, top, towerTop;
        Project(14, 60, 16.5, x, top);
        Project(14, 60, 12.3, x, towerTop);
        int left = width, right = -1;
        for (int y = std::max(0, int(top)); y < height && y < towerTop; y++)
            for (int px = 0; px < width; px++)
                if (!IsBackground(pixels[size_t(y) * width + px]) && InsideSphere(windmill, px, y)) {
                    left = std::min(left, px);
                    right = std::max(right, px);
                }
        return right - left;
    };

    world.wind.baseDirection = 0;
    world.wind.rootBaseStrength = 0;
    DrawFrame();
    const std::vector<Rgb> still = ReadPixels();
    EXPECT_FALSE(DrawnAround(still, 14, 60, 5).empty()) << "no tower where the windmill stands";
    RaceSteps += 3;
    DrawFrame();
    EXPECT_EQ(ChangedInside(still, ReadPixels(), windmill), 0) << "without wind the sails stand still";

    // A 4 m/s wind: two units of its root, 2 x 69.568099 units a step.
    world.wind.rootBaseStrength = 2;
    struct Step {
        int steps, units;
    } steps[] = {{1, 139}, {3, 417}, {200, 557}};
    for (const Step& step : steps) {
        SCOPED_TRACE(std::to_string(step.steps) + " steps");
        const uint16_t before = windmill.spin;
        RaceSteps += uint32_t(step.steps);
        DrawFrame();
        EXPECT_EQ(uint16_t(before - windmill.spin), step.units);
    }
    const std::vector<Rgb> turning = ReadPixels();
    RaceSteps += 2;
    DrawFrame();
    EXPECT_GT(ChangedInside(turning, ReadPixels(), windmill), 20) << "the sails did not move";

    // The sails as an X: facing the view they reach out to both sides;
    // turned a quarter with the wind they show edge-on, narrow.
    world.wind.rootBaseStrength = 0;
    windmill.spin = 8192;
    DrawFrame();
    const int facing = sailSpan(ReadPixels());
    world.wind.baseDirection = 1.5707963f;
    DrawFrame();
    const int edgeOn = sailSpan(ReadPixels());
    EXPECT_GT(facing, 20) << "the sails face the view";
    EXPECT_LT(edgeOn * 2, facing) << "turned a quarter, the sails show edge-on";
}

} // namespace
