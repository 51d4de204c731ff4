// Cars lit by the light grid of the path they follow, on OpenGL (Mesa's
// software renderer in a private X server): the light at a car's place is
// the grid's cells there (the middles of cells exactly, between them in
// proportion, the edges held and the rows wrapping), a car in a shaded
// cell is drawn darker than the same car in the sun, and a car with no
// grid under it takes the camera's light.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "car_drawing_tables.h"
#include "graphics/light_grid.h"
#include "graphics/local.h"
#include "graphics/services.h"
#include "platform/files.h"
#include "platform/gfx.h"
#include "platform/gfx_util.h"
#include "support/built_game.h"
#include "support/gl_device.h"
#include "support/temp_folder.h"
#include "support/x_server.h"
#include "vehicle/services.h"
#include "world/services.h"

using namespace platform;

namespace {

const auto* const Server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

constexpr uint32_t Background = 0xFF00FF80u;

// A straight road along x: nodes 4 m apart, 10 m wide, closed into a loop
// (the grid's rows wrap from the last to the first).
constexpr int RoadNodes = 30;
constexpr double NodeSpacing = 4.0, HalfRoad = 5.0;
// The grid: 8 cells across, 2 rows a node; nodes 10 to 15 lie in shade.
constexpr int GridWidth = 8, RowsPerNode = 2;
constexpr int ShadeFirstRow = 20, ShadeEndRow = 32;
// The light a cell holds: half the light round it (sun and sky in the
// sun, the sky's alone in the shade), and the sun's colour as the camera's
// light gives it.
constexpr uint8_t SunAround[3] = {120, 116, 110}, ShadeAround[3] = {40, 44, 56};
constexpr uint8_t SunColourBytes[3] = {150, 146, 140};
// Towards the sun: up, to the right and ahead.
constexpr double SunTowards[3] = {0.3, -0.4, 0.866};

class CarLightingGlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(KeptGlSystem(), nullptr) << "no OpenGL back end on the private X server";
        static BuiltGame game(std::string(QV_BINARY_DIR) + "/tests/graphics/car_lighting_game_");
        ASSERT_FALSE(game.path.empty()) << "the data builder failed";
        CopyGameData(game.path, folder.Path(), {"veh", "engine", "skins", "colours", "setups", "hmn", "pic"});
        ASSERT_TRUE(ResetForCarDrawing());
        OpenRoadWorld();
        car = new CarObject;
        ConstructCar(*car);
        ASSERT_EQ(LoadCarData(*car, CarNameTable[0].code, 0, 0, nullptr, 0, nullptr), 1);
        SetCarSkinName(*car, "DEFAULT", nullptr);
        car->rotation = FloatMatrix{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
        ASSERT_NE(car->follower, nullptr);
    }
    void TearDown() override
    {
        if (car) {
            DestroyCar(*car);
            delete car;
        }
        FreeWorld(world);
        ResetGraphicsTables();
        ResetWorldTables();
        ResetVehicleTables();
    }

    // An empty world of the first site opened, with one light scheme and
    // the road's path carrying the grid as its current path.
    void OpenRoadWorld()
    {
        ConstructWorld(world);
        ASSERT_TRUE(MakeFolder("data\\wld"));
        ASSERT_EQ(SaveWorldFiles(world, SiteTable[0].name, 0), 1);
        ASSERT_EQ(OpenWorld(world, SiteTable[0].name, SiteTable[0].code, 0, 0, 1, 0, 0), 1);
        ASSERT_EQ(CurrentWorld, &world);
        world.loadStage = 0;
        world.schemes = {LightScheme{}};
        world.lightScheme = 0;
        Path& path = world.configs.emplace_back().path;
        path.flags = PathRacing | PathClosedLoop;
        for (int i = 0; i < RoadNodes; i++) {
            PathNode node;
            node.centre = MakeFixedVector(FixedFromMetres(i * NodeSpacing).raw, 0, 0);
            node.direction = {1, 0, 0};
            node.leftEdge = float(-HalfRoad), node.rightEdge = float(HalfRoad);
            path.nodes.push_back(node);
        }
        path.nodeCount = RoadNodes;
        LightMapBlock& block = path.lightMaps.emplace_back();
        block.a = GridWidth, block.b = RoadNodes * RowsPerNode;
        for (int row = 0; row < block.b; row++)
            for (int column = 0; column < block.a; column++) {
                const bool shaded = row >= ShadeFirstRow && row < ShadeEndRow;
                const uint8_t* around = shaded ? ShadeAround : SunAround;
                block.values.push_back(uint32_t(around[0]) | uint32_t(around[1]) << 8 | uint32_t(around[2]) << 16);
                for (int a = 0; a < 3; a++)
                    block.samples.push_back(uint8_t(std::lround(127 + 127 * SunTowards[a])));
                block.samples.push_back(shaded ? 26 : 0);
                block.samples.insert(block.samples.end(), SunColourBytes, SunColourBytes + 3);
                block.samples.push_back(0);
            }
        world.currentPath = &path;
    }

    // The car on the road `along` nodes from the first and `across` metres
    // right of its middle, its follower at the node before it.
    void PlaceCar(double along, double across)
    {
        car->position = MakeFixedVector(FixedFromMetres(along * NodeSpacing).raw, FixedFromMetres(-across).raw, 0);
        car->follower->path = world.currentPath;
        car->follower->position = int(std::floor(along));
    }

    // Who draws the car's windows: nobody, the world's alpha pass or the
    // caller after the car.
    enum Windows { WindowsLeft, WindowsInWorld, WindowsByCaller };

    // The car drawn from 8 m behind and to its left, 20 degrees above it:
    // its pixels that are not the background.
    std::vector<uint32_t> DrawnCar(Windows windows = WindowsLeft)
    {
        ResetDrawOrder();
        const double h = 30 * M_PI / 180, e = 20 * M_PI / 180, distance = 8;
        const double bx = std::cos(e) * std::sin(h), by = -std::cos(e) * std::cos(h), bz = std::sin(e);
        InitCamera(DefaultCamera,
                   car->position + MakeFixedVector(FixedFromMetres(distance * bx).raw, FixedFromMetres(distance * by).raw,
                                                   FixedFromMetres(distance * bz).raw),
                   MakeFixedVector(int32_t(bx * 65536), int32_t(by * 65536), int32_t(bz * 65536)), 65536, 65536,
                   MakeFixedVector(20000, -30000, 60000));
        for (uint8_t& level : DefaultCamera.ambient)
            level = 90;
        EditDerivedSettings([](DerivedSettingsRecord& derived) { derived.fovTangent = 0.8f; });
        BeginDeviceScene();
        ::ClearTarget(Background, 3);
        BuildViewMatrix();
        CarDrawReport report;
        KeepCarGlassForCaller(windows == WindowsByCaller ? 1 : 0);
        DrawCar(*car, CarDrawOutside, nullptr, &report);
        KeepCarGlassForCaller(0);
        EXPECT_EQ(report.level, 0);
        if (windows == WindowsInWorld) {
            EXPECT_EQ(SortNodeCount(), 1) << "the windows in the world's alpha order";
            EXPECT_EQ(DrawCarDeferredParts(*car), 0) << "the world draws them";
            DrawWorldMeshesAndDuzez(world, nullptr);
        }
        if (windows == WindowsByCaller) {
            EXPECT_EQ(SortNodeCount(), 0);
            EXPECT_EQ(DrawCarDeferredParts(*car), 1);
        }
        EndDeviceScene();
        GfxSurface* back = nullptr;
        EXPECT_TRUE(GfxSucceeded(Gfx.device->GetBackBuffer(0, &back)));
        GfxSurfaceDesc desc;
        back->GetDesc(desc);
        GfxLockedRect locked;
        EXPECT_TRUE(GfxSucceeded(back->LockRect(locked, nullptr, LockReadOnly)));
        std::vector<uint32_t> pixels;
        for (uint32_t y = 0; y < desc.height; y++) {
            const uint8_t* row = static_cast<const uint8_t*>(locked.bits) + size_t(y) * locked.pitch;
            for (uint32_t x = 0; x < desc.width; x++)
                pixels.push_back(GfxPixelToArgb(desc.format, row + size_t(x) * GfxFormatBytesPerPixel(desc.format)));
        }
        back->UnlockRect();
        back->Release();
        return pixels;
    }

    TempFolder folder;
    World world;
    CarObject* car = nullptr;
};

int Brightness(uint32_t p) { return int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF); }

TEST_F(CarLightingGlTest, TheLightAtTheCarsPlaceIsTheGridsCellsThere)
{
    // Cells that tell their column and row apart: the light round the
    // place grows across the road (red) and along it (green), and so does
    // the shade.
    LightMapBlock& block = world.currentPath->lightMaps[0];
    auto aroundOf = [](int column, int row, int channel) { return double(channel == 0 ? 10 * column : channel == 1 ? row : 60); };
    auto shadeOf = [](int column, int row) { return double(3 * column + row % 4); };
    for (int row = 0; row < block.b; row++)
        for (int column = 0; column < block.a; column++) {
            const size_t cell = size_t(row) * size_t(block.a) + size_t(column);
            block.values[cell] = 0;
            for (int channel = 0; channel < 3; channel++)
                block.values[cell] |= uint32_t(aroundOf(column, row, channel)) << (8 * channel);
            block.samples[cell * 8 + 3] = uint8_t(shadeOf(column, row));
        }
    // An ambient level doubled, as the light setup's colour.
    auto ambient = [](double level) { return std::min(std::floor(2 * level * 255 / 200 + 1e-9), 255.0) / 256; };
    // A cell's middle lies 1.25 m across (10 m over 8 cells) and half a
    // node along from the one before.
    auto acrossOf = [](double column) { return -HalfRoad + 1.25 * (column + 0.5); };
    struct Case {
        double column, row;  // where the car is, in cells from the first cell's middle
        double across;       // metres right of the road's middle
        int c0;              // the first column of the four cells round it
        const char* what;
    };
    const Case cases[] = {
        {1, 6, acrossOf(1), 1, "a cell's middle"},
        {7, 14, acrossOf(7), 6, "the last column's middle"},
        {1.5, 6, acrossOf(1.5), 1, "half way across to the next cell"},
        {1, 6.5, acrossOf(1), 1, "half way along to the next row"},
        {0, 10, -HalfRoad - 3, 0, "beyond the left edge: the first column"},
        {7, 10, HalfRoad + 3, 6, "beyond the right edge: the last column"},
        {1, -0.5, acrossOf(1), 1, "before the first row's middle: the last row and the first"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlaceCar((c.row + 0.5) / RowsPerNode, c.across);
        LightMappedSetup light;
        const float level = SetUpCarLighting(*car, light);
        // A value bilinearly between the four cells round the place.
        const int r0 = int(std::floor(c.row));
        const double fx = c.column - c.c0, fy = c.row - r0;
        auto between = [&](auto value) {
            auto at = [&](int column, int row) { return value(column, (row + block.b) % block.b); };
            return (1 - fx) * (1 - fy) * at(c.c0, r0) + fx * (1 - fy) * at(c.c0 + 1, r0) +
                   (1 - fx) * fy * at(c.c0, r0 + 1) + fx * fy * at(c.c0 + 1, r0 + 1);
        };
        const double shade = between(shadeOf);
        EXPECT_NEAR(level, shade / 25.5, 1e-4);
        for (int channel = 0; channel < 3; channel++) {
            const double around = between([&](int column, int row) { return aroundOf(column, row, channel); });
            EXPECT_NEAR(light.skyColour[channel], ambient(std::round(around)), 0.5 / 256) << "channel " << channel;
            // The sun's colour, as much of it as reaches the place.
            EXPECT_NEAR(light.sunColour[channel], SunColourBytes[channel] / 128.0 * std::max(1 - shade / 25.5, 0.0),
                        0.5 / 128)
                << "channel " << channel;
        }
        // The sun's vector: the car's place plus the way to the sun.
        const double sun[3] = {FixedToMetres(car->position.x) + SunTowards[0],
                               FixedToMetres(car->position.y) + SunTowards[1], SunTowards[2]};
        for (int a = 0; a < 3; a++)
            EXPECT_NEAR(light.sunVector[a], sun[a], 0.01) << "axis " << a;
        EXPECT_EQ(light.lightMaps, &WorldLightMaps);
        EXPECT_NEAR(light.mapPosition, (c.row + 0.5) / RowsPerNode / RoadNodes, 1e-5);
    }
}

// With a world drawn after the cars, a car's windows join the world's
// alpha pass, after its solid meshes, and show there as when the car's
// caller draws them itself once the car is drawn.
TEST_F(CarLightingGlTest, TheWindowsAreDrawnInTheWorldsAlphaPass)
{
    PlaceCar(10, 0);
    const std::vector<uint32_t> inWorld = DrawnCar(WindowsInWorld);
    const std::vector<uint32_t> byCaller = DrawnCar(WindowsByCaller);
    const std::vector<uint32_t> left = DrawnCar(WindowsLeft);
    EXPECT_EQ(inWorld, byCaller);
    int tinted = 0;
    for (size_t i = 0; i < inWorld.size(); i++)
        tinted += inWorld[i] != left[i];
    EXPECT_GT(tinted, 300) << "the windows are drawn";
}

TEST_F(CarLightingGlTest, ACarInTheShadeIsDrawnDarkerThanInTheSun)
{
    PlaceCar(4.5, 0);
    const std::vector<uint32_t> sunlit = DrawnCar();
    PlaceCar(12.5, 0);
    const std::vector<uint32_t> shaded = DrawnCar();
    ASSERT_EQ(sunlit.size(), shaded.size());
    // The same car seen alike: the same pixels are the car's. Its lit
    // surfaces change with the light (its lamps, tyres and mirror-like
    // paint do not), and where they change they are darker in the shade.
    int car = 0, changed = 0, darker = 0, differentShape = 0;
    int64_t sumSun = 0, sumShade = 0;
    for (size_t i = 0; i < sunlit.size(); i++) {
        const bool a = sunlit[i] != Background, b = shaded[i] != Background;
        differentShape += a != b;
        if (!a || !b)
            continue;
        car++;
        if (sunlit[i] == shaded[i])
            continue;
        changed++;
        sumSun += Brightness(sunlit[i]);
        sumShade += Brightness(shaded[i]);
        darker += Brightness(shaded[i]) < Brightness(sunlit[i]);
    }
    ASSERT_GT(car, 3000);
    EXPECT_LT(differentShape, car / 100);
    EXPECT_GT(changed, car / 10);
    EXPECT_GT(darker, changed * 95 / 100);
    // The light round the car in the shade is 0.4 of the sun's 1.0, and
    // the sun's own light does not reach it.
    EXPECT_LT(sumShade, sumSun / 2) << "sun " << sumSun / std::max(changed, 1) << " shade "
                                    << sumShade / std::max(changed, 1) << " over " << changed << " of " << car;
}

TEST_F(CarLightingGlTest, ACarWithNoGridUnderItTakesTheCamerasLight)
{
    // Off its follower's path, on a path of the world that carries no grid
    // for the scheme, and with no world at all: the camera's light alike.
    PlaceCar(4.5, 0);
    car->follower->path = nullptr;
    const std::vector<uint32_t> offPath = DrawnCar();
    LightMappedSetup light;
    EXPECT_EQ(SetUpCarLighting(*car, light), 0.0f);
    EXPECT_EQ(light.stripOffset, 0.5f);
    EXPECT_EQ(light.mapPosition, 0.5f);
    for (int c = 0; c < 3; c++) {
        EXPECT_NEAR(light.skyColour[c], (90 * 255 / 200) / 256.0, 1e-6);
        EXPECT_NEAR(light.sunColour[c], (DefaultCamera.lightLevels[c] * 255 / 200 / 2) / 128.0, 1e-6);
    }

    PlaceCar(4.5, 0);
    world.currentPath->lightMaps[0] = LightMapBlock{};
    EXPECT_EQ(DrawnCar(), offPath);
    world.currentPath->lightMaps.clear();
    EXPECT_EQ(DrawnCar(), offPath);
    PlaceCar(4.5, 0);
    car->follower->position = -1;
    EXPECT_EQ(DrawnCar(), offPath);
}

} // namespace
