// Cars drawn on OpenGL (Mesa's software renderer in a private X server):
// every car the data builder makes, seen from eight directions at three
// distances, against a silhouette computed independently from its model
// (car_silhouette.py), at the level of detail its distance calls for;
// their lamps lit by their switches; their wheels steered and turning; and
// the skins cars wear:
// converted once into the compressed folder, read back by Pillow, their
// fall-backs and the cache that keeps worn skins.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "car_drawing_tables.h"
#include "graphics/local.h"
#include "graphics/services.h"
#include "platform/files.h"
#include "platform/gfx.h"
#include "platform/gfx_texture_file.h"
#include "platform/gfx_util.h"
#include "support/built_game.h"
#include "support/gl_device.h"
#include "support/process.h"
#include "support/temp_folder.h"
#include "support/test_ground.h"
#include "support/x_server.h"
#include "vehicle/services.h"
#include "world/services.h"

using namespace platform;

namespace {

namespace fs = std::filesystem;

const auto* const Server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

constexpr uint32_t Background = 0xFF00FF80u;
constexpr const char* BackgroundHex = "00ff80";

std::string BuiltFolder()
{
    static BuiltGame game(std::string(QV_BINARY_DIR) + "/tests/graphics/car_game_");
    return game.path;
}

std::string ReadWhole(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

int CountLines(const std::string& text, const std::string& part)
{
    int count = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.find(part) != std::string::npos)
            count++;
    return count;
}

class CarDrawingGlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(KeptGlSystem(), nullptr) << "no OpenGL back end on the private X server";
        const std::string game = BuiltFolder();
        ASSERT_FALSE(game.empty()) << "the data builder failed";
        // Each test changes skins of its own copy of the car files.
        CopyGameData(game, folder.Path(), {"veh", "engine", "skins", "colours", "setups", "hmn", "pic"});
        ASSERT_TRUE(ResetForCarDrawing());
    }
    void TearDown() override
    {
        for (CarObject* car : cars) {
            DestroyCar(*car);
            delete car;
        }
        cars.clear();
        ResetGraphicsTables();
        ResetWorldTables();
        ResetVehicleTables();
    }

    // The car standing at the origin, straight, with its skin name.
    CarObject* LoadCar(const char* code, const char* skin = "DEFAULT")
    {
        auto* car = new CarObject;
        ConstructCar(*car);
        cars.push_back(car);
        if (LoadCarData(*car, code, 0, 0, nullptr, 0, nullptr) != 1)
            return nullptr;
        SetCarSkinName(*car, skin, nullptr);
        car->position = {};
        car->rotation = FloatMatrix{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
        return car;
    }

    // Looks at the car from the heading (degrees) 20 degrees above it at
    // the distance, with a view fovTangent wide at unit depth.
    static FixedVector Look(double headingDegrees, double distance, float fovTangent)
    {
        EditDerivedSettings([fovTangent](DerivedSettingsRecord& derived) { derived.fovTangent = fovTangent; });
        const double h = headingDegrees * M_PI / 180, e = 20 * M_PI / 180;
        const double bx = std::cos(e) * std::sin(h), by = -std::cos(e) * std::cos(h), bz = std::sin(e);
        const FixedVector eye{FixedFromMetres(distance * bx), FixedFromMetres(distance * by),
                              FixedFromMetres(distance * bz)};
        InitCamera(DefaultCamera, eye, MakeFixedVector(int32_t(bx * 65536), int32_t(by * 65536), int32_t(bz * 65536)),
                   65536, 65536, MakeFixedVector(20000, -30000, 60000));
        BeginDeviceScene();
        ::ClearTarget(Background, 3);
        BuildViewMatrix();
        return eye;
    }

    static void SaveShot(const std::string& name)
    {
        EndDeviceScene();
        GfxSurface* back = nullptr;
        ASSERT_TRUE(GfxSucceeded(Gfx.device->GetBackBuffer(0, &back)));
        ASSERT_TRUE(GfxSucceeded(GfxSaveSurfaceToBmp(name, back)));
        back->Release();
    }

    // A manifest line of car_silhouette.py for the shot of the car at the
    // origin, drawn at the level, its model saved as it is now.
    static std::string SilhouetteEntry(CarObject& car, const std::string& shot, const std::string& model, int level,
                                       const FixedVector& eye, float fovTangent)
    {
        EXPECT_EQ(SaveObjectModel(*car.data.bodyModel, model.c_str()), 1);
        std::ostringstream line;
        line << shot << " " << model << " " << level << " 0 0 0 " << FixedToMetres(eye.x) << " "
             << FixedToMetres(eye.y) << " " << FixedToMetres(eye.z) << " " << fovTangent << " " << BackgroundHex
             << " " << car.wheelCount;
        for (int i = 0; i < car.wheelCount; i++) {
            const Wheel& w = car.wheels[i];
            const Axle& axle = car.axles[w.axleIndex & 1];
            line << " " << w.hubPoint.x << " " << w.hubPoint.y << " " << w.hubPoint.z << " " << axle.tyreRadius << " "
                 << FixedToMetres(Fixed(axle.drawWidth)) / 2;
        }
        return line.str() + "\n";
    }

    // Runs car_silhouette.py on the manifest: per shot the share of pixels
    // that agree and the computed and drawn silhouettes' sizes.
    struct SilhouetteFigures {
        double share = 0;
        int computed = 0, drawn = 0;
    };
    static std::vector<SilhouetteFigures> CompareSilhouettes(const std::string& manifest, size_t shots)
    {
        ProcessResult result = RunProcess(QV_DEBIAN_PYTHON, {QV_SOURCE_DIR "/tests/graphics/car_silhouette.py", manifest},
                                          fs::current_path().string());
        EXPECT_EQ(result.exitCode, 0) << result.output;
        std::vector<SilhouetteFigures> figures;
        std::istringstream lines(result.output);
        SilhouetteFigures f;
        while (lines >> f.share >> f.computed >> f.drawn)
            figures.push_back(f);
        EXPECT_EQ(figures.size(), shots) << result.output;
        figures.resize(shots);
        return figures;
    }

    // The back buffer's pixels (0xAARRGGBB), row by row.
    static std::vector<uint32_t> BackBuffer(int& width, int& height)
    {
        GfxSurface* back = nullptr;
        EXPECT_TRUE(GfxSucceeded(Gfx.device->GetBackBuffer(0, &back)));
        GfxSurfaceDesc desc;
        back->GetDesc(desc);
        width = int(desc.width);
        height = int(desc.height);
        std::vector<uint32_t> pixels(size_t(width) * size_t(height));
        GfxLockedRect locked;
        EXPECT_TRUE(GfxSucceeded(back->LockRect(locked, nullptr, LockReadOnly)));
        for (int y = 0; y < height; y++) {
            const uint8_t* row = static_cast<const uint8_t*>(locked.bits) + size_t(y) * locked.pitch;
            for (int x = 0; x < width; x++)
                pixels[size_t(y) * width + x] =
                    GfxPixelToArgb(desc.format, row + size_t(x) * GfxFormatBytesPerPixel(desc.format));
        }
        back->UnlockRect();
        back->Release();
        return pixels;
    }

    // The direction (degrees, image axes) of the long axis of what is drawn
    // within reach pixels of the world point, from the second moments of
    // its pixels.
    static double LongAxisDegrees(const std::vector<uint32_t>& pixels, int width, int height, const FixedVector& point,
                                  int reach)
    {
        float sx = 0, sy = 0;
        EXPECT_EQ(ProjectToScreen(point, sx, sy), 1);
        const int cx = int((sx + 1) / 2 * float(width)), cy = int((sy + 1) / 2 * float(height));
        double n = 0, mx = 0, my = 0, xx = 0, yy = 0, xy = 0;
        for (int y = std::max(cy - reach, 0); y < std::min(cy + reach, height); y++)
            for (int x = std::max(cx - reach, 0); x < std::min(cx + reach, width); x++)
                if (pixels[size_t(y) * width + x] != Background) {
                    n += 1;
                    mx += x;
                    my += y;
                    xx += double(x) * x;
                    yy += double(y) * y;
                    xy += double(x) * y;
                }
        EXPECT_GT(n, 500) << "a wheel in view";
        mx /= n;
        my /= n;
        const double cxx = xx / n - mx * mx, cyy = yy / n - my * my, cxy = xy / n - mx * my;
        return 0.5 * std::atan2(2 * cxy, cxx - cyy) * 180 / M_PI;
    }

    // The pixel column and row of a world point in the back buffer.
    static void ScreenPixel(const FixedVector& point, int width, int height, double& column, double& row)
    {
        float sx = 0, sy = 0;
        EXPECT_EQ(ProjectToScreen(point, sx, sy), 1);
        column = (sx + 1) / 2 * width;
        row = (sy + 1) / 2 * height;
    }

    // The wheel's hub in the world.
    static FixedVector HubInWorld(const CarObject& car, const Wheel& wheel)
    {
        const Vec3 h = Rotate(car.rotation, wheel.hubPoint);
        return car.position +
               MakeFixedVector(FixedFromMetres(h.x).raw, FixedFromMetres(h.y).raw, FixedFromMetres(h.z).raw);
    }

    TempFolder folder;
    std::vector<CarObject*> cars;
};

// A car on flat ground through the origin, moved by its own step; what the
// drawing shows of it (its place, its turn and its wheels with their
// contact with the ground) can be put back after steps, so that pictures
// before and after differ only by what the steps switched.
class CarOnGround {
public:
    explicit CarOnGround(CarObject& car) : car_(car)
    {
        ground_.MakeCurrent();
        ResetCar(car, 0, 0, 1);
        car.awake = 1;
        // Idling in neutral, so that the car never goes to rest (a resting
        // car leaves the set and its step stops running).
        SetFuelPercent(car, 50);
        StartEngineAtIdle(car.engine);
        AddToObjectSet(set_, car);
    }
    ~CarOnGround()
    {
        RemoveFromObjectSet(set_, car_);
        SetBodySurroundings(nullptr);
    }
    void Step(int steps)
    {
        for (int i = 0; i < steps; i++) {
            UpdatePhysicsObjects(set_, 0);
            ASSERT_EQ(set_.count, 1) << "the car left the set";
        }
    }
    void KeepPose()
    {
        position_ = car_.position;
        rotation_ = car_.rotation;
        for (int i = 0; i < std::min(car_.wheelCount, 4); i++)
            wheels_[i] = car_.wheels[i];
    }
    void RestorePose()
    {
        car_.position = position_;
        car_.rotation = rotation_;
        for (int i = 0; i < std::min(car_.wheelCount, 4); i++)
            car_.wheels[i] = wheels_[i];
    }

private:
    CarObject& car_;
    TestGround ground_;
    ObjectSet set_;
    FixedVector position_;
    FloatMatrix rotation_{};
    Wheel wheels_[4];
};

// Every car from eight directions at 10, 50 and 150 m (levels 0, 1 and 2;
// the view narrows with distance so the car fills it alike) against the
// silhouette of that level's triangles and the wheels; beyond the third
// level's distance the hull alone is drawn, beyond the last nothing, and
// the distance is written all the same.
TEST_F(CarDrawingGlTest, EveryCarShowsItsModelsSilhouetteAtTheLevelItsDistanceCallsFor)
{
    struct Range {
        double distance;
        int level;
    };
    const Range ranges[] = {{10, 0}, {50, 1}, {150, 2}};
    fs::create_directories("shots");
    std::ofstream manifest("shots/manifest.txt");
    std::vector<std::string> names;
    for (int c = 0; c < CarCount; c++) {
        const char* code = CarNameTable[c].code;
        SCOPED_TRACE(code);
        CarObject* car = LoadCar(code);
        ASSERT_NE(car, nullptr);
        const std::string model = std::string("shots/") + code + ".zke";
        for (const Range& range : ranges) {
            for (int k = 0; k < 8; k++) {
                const float fov = static_cast<float>(8.0 / range.distance);
                const FixedVector eye = Look(k * 45.0, range.distance, fov);
                int32_t distance = 0;
                CarDrawReport report;
                DrawCar(*car, CarDrawOutside, &distance, &report);
                // Its windows, drawn over what shows through them.
                DrawCarDeferredParts(*car);
                EXPECT_NEAR(distance / 65536.0, range.distance, 0.01);
                ASSERT_EQ(report.level, range.level) << "at " << range.distance << " m";
                EXPECT_EQ(report.wheelsDrawn, 1);
                const std::string shot = "shots/" + std::string(code) + "_" + std::to_string(int(range.distance)) +
                                         "_" + std::to_string(k) + ".bmp";
                SaveShot(shot);
                manifest << SilhouetteEntry(*car, shot, model, range.level, eye, fov);
                names.push_back(shot);
            }
        }
        // The hull alone at the last level, and nothing beyond it.
        Look(0, 600, 0.02f);
        CarDrawReport far;
        DrawCar(*car, CarDrawOutside, nullptr, &far);
        EndDeviceScene();
        EXPECT_EQ(far.level, 3);
        EXPECT_EQ(far.wheelsDrawn, 0);
        Look(0, 1200, 0.02f);
        int32_t distance = 0;
        DrawCar(*car, CarDrawOutside, &distance, &far);
        EndDeviceScene();
        EXPECT_EQ(far.drawn, 0);
        EXPECT_NEAR(distance / 65536.0, 1200, 0.05);
    }
    manifest.close();
    const auto figures = CompareSilhouettes("shots/manifest.txt", names.size());
    for (size_t i = 0; i < names.size(); i++) {
        EXPECT_GE(figures[i].share, 0.93) << names[i];
        EXPECT_GT(figures[i].computed, 500) << names[i] << ": the car fills a fair part of the view";
    }
}

// Every closed body's windows are see-through, with the cabin's lining
// behind them; both lie within the body's collision hull (its last level),
// so the glass leaves the car's collision as it was.
// The level follows the distance times the pass's draw-distance factor
// (levels at 25, 80, 220 and 1000 m): a lower factor (a zoomed view, a
// higher detail setting) keeps a far car finer, a higher one (a busy
// grid, the mirror) makes a near one coarser.
TEST_F(CarDrawingGlTest, TheLevelFollowsTheDistanceScaledByTheDrawDistanceFactor)
{
    CarObject* car = LoadCar(CarNameTable[0].code);
    ASSERT_NE(car, nullptr);
    struct Case {
        double distance;
        float factor;
        int level;
    } cases[] = {
        {50, 1.0f, 1}, {50, 0.4f, 0}, {50, 2.0f, 2},
        {150, 1.0f, 2}, {150, 0.5f, 1}, {600, 0.25f, 2},
    };
    const DisplayPassRecord kept = DisplayPass;
    for (const Case& c : cases) {
        DisplayPassRecord pass = kept;
        pass.lodFactor = c.factor;
        SetDisplayPass(pass);
        Look(0, c.distance, float(8.0 / c.distance));
        CarDrawReport report;
        DrawCar(*car, CarDrawOutside, nullptr, &report);
        EndDeviceScene();
        EXPECT_EQ(report.level, c.level) << c.distance << " m, factor " << c.factor;
    }
    SetDisplayPass(kept);
}

TEST_F(CarDrawingGlTest, WindowsAndTheCabinLiningLieWithinTheCollisionHull)
{
    int glazed = 0;
    for (int c = 0; c < CarCount; c++) {
        SCOPED_TRACE(CarNameTable[c].code);
        CarObject* car = LoadCar(CarNameTable[c].code);
        ASSERT_NE(car, nullptr);
        const ObjectModel& model = *car->data.bodyModel;
        auto point = [&](uint16_t reference, bool twin) {
            const ModelPoint& p = model.points[reference & PointIndexMask];
            const double x = FixedToMetres(p.position.x);
            return std::array<double, 3>{twin ? -x : x, FixedToMetres(p.position.y), FixedToMetres(p.position.z)};
        };
        // Each triangle as drawn, and its mirrored copy.
        auto corners = [&](const ModelTriangle& t, bool mirrored) {
            std::array<std::array<double, 3>, 3> q;
            for (int k = 0; k < 3; k++) {
                const uint16_t r = t.points[mirrored ? 2 - k : k];
                q[size_t(k)] = point(r, ((r & PointTwinBit) != 0) != mirrored);
            }
            return q;
        };
        std::vector<std::array<std::array<double, 3>, 3>> hull, glass;
        for (const ModelTriangle& t : model.triangles) {
            const std::string cell = model.grid.At(0, t.column).code;
            auto& list = t.level == model.levelCount - 1 ? hull : glass;
            if (t.level != model.levelCount - 1 && cell != "G_glass" && cell != "K_inside")
                continue;
            list.push_back(corners(t, false));
            if (t.flags & TriangleFlagSymmetric)
                list.push_back(corners(t, true));
        }
        if (glass.empty())
            continue;
        glazed++;
        DrawCar(*car, CarDrawOutside, nullptr);
        EXPECT_NE(CarGlassMesh(*car), nullptr) << "the glass has a see-through mesh";
        ASSERT_FALSE(hull.empty());
        int outside = 0;
        for (const auto& face : hull) {
            const auto& a = face[0];
            const double u[3] = {face[1][0] - a[0], face[1][1] - a[1], face[1][2] - a[2]};
            const double v[3] = {face[2][0] - a[0], face[2][1] - a[1], face[2][2] - a[2]};
            const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
            const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            if (length < 1e-9)
                continue;
            for (const auto& triangle : glass)
                for (const auto& p : triangle)
                    outside += (n[0] * (p[0] - a[0]) + n[1] * (p[1] - a[1]) + n[2] * (p[2] - a[2])) / length > 0.002;
        }
        EXPECT_EQ(outside, 0) << "glass or lining points outside the collision hull";
    }
    EXPECT_GT(glazed, 0) << "some bodies are closed";
}

// Flat ground through the origin with a wall across it at y = wallY (m),
// facing back along -y: both met through the scenery contact query, so
// that a car driven into the wall records the impacts of its own step.
class GroundWithWall final : public BodySurroundings {
public:
    explicit GroundWithWall(float wallY) : wallY_(wallY)
    {
        SetBodySurroundings(this);
        CarPathHooks path = GetCarPathHooks();
        path.canCarTouchObject = [](const WorldObject&, Fixed) { return true; };
        SetCarPathHooks(path);
    }
    ~GroundWithWall() { SetBodySurroundings(nullptr); }
    GroundWithWall(const GroundWithWall&) = delete;
    GroundWithWall& operator=(const GroundWithWall&) = delete;

    bool IsWorldLoaded() const override { return true; }
    int CollectContactObjects(const FixedVector&, Fixed, WorldObject** out, int capacity) override
    {
        if (capacity < 1)
            return 0;
        out[0] = reinterpret_cast<WorldObject*>(object_);  // a stand-in only the queries below see
        return 1;
    }
    bool ObjectContainsPoint(WorldObject&, Fixed, Fixed, Fixed) override { return true; }
    void ObjectContactQuery(WorldObject&, const FixedVector& p, const FixedVector& d,
                            ContactQueryRecord& record) override
    {
        if (HitTestPlane({0, 0, 1}, p, d, record))
            record.hitSurface = Surface();
        const FixedVector wall = MakeFixedVector(0, FixedFromMetres(wallY_).raw, 0);
        if (HitTestPlane({0, -1, 0}, p - wall, d, record)) {
            record.hitPosition = record.hitPosition + wall;
            record.hitSurface = Surface();
        }
    }

private:
    WorldTexture* Surface() { return reinterpret_cast<WorldTexture*>(surface_); }
    float wallY_;
    alignas(16) unsigned char object_[16] = {};
    alignas(16) unsigned char surface_[16] = {};
};

// A car driven at 15 m/s into a wall shows the dent its own step made:
// drawn before and after (at the same place, its wheels as they were),
// each picture agrees with the silhouette of the model as it stands, and
// the model's silhouette lost pixels where its points moved.
TEST_F(CarDrawingGlTest, ACarDrivenIntoAWallShowsTheDentWhereItsModelsPointsMoved)
{
    CarObject* car = LoadCar(CarNameTable[0].code);
    ASSERT_NE(car, nullptr);
    float nose = -100;
    for (int i = 0; i < car->pointCount; i++)
        nose = std::max(nose, car->points[i].local.y);
    fs::create_directories("shots");
    std::ofstream manifest("shots/dent.txt");
    const float fov = 0.8f;
    FixedVector eye = Look(90, 10, fov);
    DrawCar(*car, CarDrawOutside, nullptr);
    SaveShot("shots/whole.bmp");
    manifest << SilhouetteEntry(*car, "shots/whole.bmp", "shots/whole.zke", 0, eye, fov);
    std::vector<Wheel> wheels(car->wheels, car->wheels + car->wheelCount);
    {
        GroundWithWall ground(nose + 1.0f);
        // The car's step dents only a car that races in a slot.
        const CarRaceHooks kept = GetCarRaceHooks();
        CarRaceHooks race = kept;
        race.raceSlotOfCar = [](const CarObject&) { return 0; };
        SetCarRaceHooks(race);
        ResetCar(*car, 0, 0, 1);
        car->awake = 1;
        SetFuelPercent(*car, 50);
        StartEngineAtIdle(car->engine);
        ObjectSet set;
        AddToObjectSet(set, *car);
        car->velocity = {0, 15, 0};
        for (int step = 0; step < 100; step++)
            UpdatePhysicsObjects(set, 0);
        RemoveFromObjectSet(set, *car);
        SetCarRaceHooks(kept);
    }
    ASSERT_GT(car->step.impactCount, 0) << "the wall dented the car";
    car->position = {};
    car->rotation = FloatMatrix{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    std::copy(wheels.begin(), wheels.end(), car->wheels);
    eye = Look(90, 10, fov);
    DrawCar(*car, CarDrawOutside, nullptr);
    SaveShot("shots/dented.bmp");
    manifest << SilhouetteEntry(*car, "shots/dented.bmp", "shots/dented.zke", 0, eye, fov);
    manifest.close();
    const auto figures = CompareSilhouettes("shots/dent.txt", 2);
    EXPECT_GE(figures[0].share, 0.93);
    EXPECT_GE(figures[1].share, 0.93);
    EXPECT_LT(figures[1].computed, figures[0].computed - 200) << "the model's nose pushed in";
    EXPECT_LT(figures[1].drawn, figures[0].drawn - 200) << "the drawn nose pushed in";
}

// A car steered to full lock by its own step on flat ground, seen from
// above with its wheels alone: each front wheel's long axis turns from the
// rear wheel's on its side by the angle the step gave that wheel.
TEST_F(CarDrawingGlTest, WheelsAtFullLockShowTheAngleTheCarStepGaveThem)
{
    TestGround ground;
    ground.MakeCurrent();
    CarObject* car = LoadCar("JB4");
    ASSERT_NE(car, nullptr);
    // Its spare wheel stands near the rear wheels in the picture: left out,
    // so that the pixels about each wheel are that wheel's own.
    car->data.dataFlags &= ~CarDataSpareWheel;
    ResetCar(*car, 0, 0, 1);
    car->awake = 1;
    ObjectSet set;
    AddToObjectSet(set, *car);
    car->inputs.words[0] = 0;  // the wheel turned to its stop
    for (int step = 0; step < 200; step++)
        UpdatePhysicsObjects(set, 0);
    SetBodySurroundings(nullptr);
    const FixedVector centre = car->position;
    EditDerivedSettings([](DerivedSettingsRecord& derived) { derived.fovTangent = 0.2f; });
    InitCamera(DefaultCamera, centre + MakeFixedVector(0, -FixedFromMetres(0.3).raw, FixedFromMetres(30).raw),
               MakeFixedVector(0, -819, 65531), 65536, 65536, MakeFixedVector(20000, -30000, 60000));
    BeginDeviceScene();
    ::ClearTarget(Background, 3);
    BuildViewMatrix();
    DrawCar(*car, CarDrawWheelsOnly, nullptr);
    EndDeviceScene();
    int width = 0, height = 0;
    const std::vector<uint32_t> pixels = BackBuffer(width, height);
    auto hub = [&](const Wheel& wheel) {
        const Vec3 h = Rotate(car->rotation, wheel.hubPoint);
        return car->position + MakeFixedVector(FixedFromMetres(h.x).raw, FixedFromMetres(h.y).raw,
                                               FixedFromMetres(h.z).raw);
    };
    for (const Axle& front : {car->axles[1]}) {
        for (Wheel* wheel : {front.leftWheel, front.rightWheel}) {
            ASSERT_NE(wheel, nullptr);
            const Wheel* rear = wheel->side < 0 ? car->axles[0].leftWheel : car->axles[0].rightWheel;
            ASSERT_NE(rear, nullptr);
            const double steered = (wheel->steerAngle - rear->steerAngle) * 180 / M_PI;
            EXPECT_GT(std::fabs(steered), 10) << "full lock";
            double shown = LongAxisDegrees(pixels, width, height, hub(*wheel), 60) -
                           LongAxisDegrees(pixels, width, height, hub(*rear), 60);
            shown = std::remainder(shown, 180.0);
            EXPECT_NEAR(std::fabs(shown), std::fabs(steered), 2.0) << "wheel side " << wheel->side;
        }
    }
    RemoveFromObjectSet(set, *car);
}

// A road car carries its spare wheel upright at its place behind the rear
// axle, its axle along the car: seen from behind with the wheels alone,
// near it is a tyre's ring (no rim) as wide and as high as the tyre, far
// off the plain eight-sided wheel, filled to its middle; a car without the
// spare shows nothing there.
TEST_F(CarDrawingGlTest, TheSpareWheelStandsAtItsPlaceFacingBack)
{
    struct Case {
        double behind;      // m from the car's centre
        bool carried;       // the car data's spare wheel flag
        int segments;       // as reported, -1 none
        bool ring;          // the middle shows through
    };
    const Case cases[] = {{5.5, true, 24, true}, {40, true, 0, false}, {5.5, false, -1, false}};
    CarObject* car = LoadCar("JB4");
    ASSERT_NE(car, nullptr);
    ASSERT_TRUE(car->data.dataFlags & CarDataSpareWheel) << "a road car carries a spare";
    const Vec3 spare = car->data.spareWheelPosition;
    const float radius = car->axles[car->wheels[0].axleIndex & 1].tyreRadius;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.behind) + (c.carried ? " carried" : " none"));
        if (!c.carried)
            car->data.dataFlags &= ~CarDataSpareWheel;
        // The eye level with the spare, straight behind the car, the view
        // about 1.8 m wide at the spare whatever the distance.
        const double depth = c.behind + spare.y;
        EditDerivedSettings([depth](DerivedSettingsRecord& derived) { derived.fovTangent = float(1.8 / depth); });
        const FixedVector eye = MakeFixedVector(0, FixedFromMetres(-c.behind).raw, FixedFromMetres(spare.z).raw);
        InitCamera(DefaultCamera, eye, MakeFixedVector(0, -65536, 0), 65536, 65536,
                   MakeFixedVector(20000, -30000, 60000));
        BeginDeviceScene();
        ::ClearTarget(Background, 3);
        BuildViewMatrix();
        CarDrawReport report;
        DrawCar(*car, CarDrawWheelsOnly, nullptr, &report);
        EndDeviceScene();
        EXPECT_EQ(report.spareWheelSegments, c.segments);
        int width = 0, height = 0;
        const std::vector<uint32_t> pixels = BackBuffer(width, height);
        double cx = 0, cy = 0, rx = 0, ry = 0;
        auto at = [](const Vec3& p) {
            return MakeFixedVector(FixedFromMetres(p.x).raw, FixedFromMetres(p.y).raw, FixedFromMetres(p.z).raw);
        };
        ScreenPixel(at(spare), width, height, cx, cy);
        ScreenPixel(at(spare + Vec3{radius, 0, 0}), width, height, rx, ry);
        const double pixelRadius = rx - cx;
        ASSERT_GT(pixelRadius, 20);
        auto drawn = [&](int x, int y) {
            return x >= 0 && y >= 0 && x < width && y < height && pixels[size_t(y) * width + x] != Background;
        };
        // The outer edge of the first drawn run from the middle outwards,
        // rightwards or upwards (the other wheels lie beyond a gap); -1
        // when nothing is drawn there.
        auto reach = [&](int dx, int dy) {
            int last = -1;
            for (int k = 0; k < int(1.5 * pixelRadius); k++) {
                if (drawn(int(cx) + dx * k, int(cy) + dy * k))
                    last = k;
                else if (last >= 0)
                    break;
            }
            return last;
        };
        if (!c.carried) {
            int inside = 0;
            for (int y = int(cy - pixelRadius); y <= int(cy + pixelRadius); y++)
                for (int x = int(cx - pixelRadius); x <= int(cx + pixelRadius); x++)
                    inside += std::hypot(x - cx, y - cy) < pixelRadius && drawn(x, y) ? 1 : 0;
            EXPECT_EQ(inside, 0);
            continue;
        }
        // The plain wheel's octagon reaches cos 22.5 degrees of the radius
        // across its flats and the radius at its corners.
        const double low = c.ring ? 0.95 * pixelRadius - 2 : 0.92 * pixelRadius - 2;
        EXPECT_GE(reach(1, 0), low);
        EXPECT_LE(reach(1, 0), 1.05 * pixelRadius + 2);
        EXPECT_GE(reach(0, -1), low);
        EXPECT_LE(reach(0, -1), 1.05 * pixelRadius + 2);
        EXPECT_EQ(drawn(int(cx), int(cy)), !c.ring);
    }
}

// A car driven on another computer is drawn while its records come, and
// at its start place while it waits for the first; once they stop (it is
// frozen) nothing of it is drawn, though its distance is still measured.
TEST_F(CarDrawingGlTest, ARemoteCarWithoutRecordsIsNotDrawn)
{
    struct Case {
        int remote, remoteState;
        int drawn;
    };
    const Case cases[] = {{0, 0, 1}, {1, 0, 1}, {1, 1, 0}, {1, -1, 1}};
    CarObject* car = LoadCar("JB4");
    ASSERT_NE(car, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.remote) + " " + std::to_string(c.remoteState));
        car->net.remote = c.remote;
        car->net.remoteState = c.remoteState;
        Look(45, 10, 0.8f);
        int32_t distance = 0;
        CarDrawReport report;
        DrawCar(*car, CarDrawOutside, &distance, &report);
        EndDeviceScene();
        EXPECT_EQ(report.drawn, c.drawn);
        EXPECT_NEAR(distance / 65536.0, 10, 0.01);
        int width = 0, height = 0;
        const std::vector<uint32_t> pixels = BackBuffer(width, height);
        const auto shown = std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return p != Background; });
        if (c.drawn)
            EXPECT_GT(shown, 1000);
        else
            EXPECT_EQ(shown, 0);
    }
}

// Seen from behind and from the front, a car's brake lamps light while it
// brakes and are dark once the brake is let go, and its head lamps follow
// the lights switch; each lamp shines in its own colour, the brake lamps
// red, the head lamps white. The car's own step turns the switches.
TEST_F(CarDrawingGlTest, LampsLightWithBrakeAndLightsSwitchEachInItsOwnColour)
{
    CarObject* car = LoadCar(CarNameTable[0].code);
    ASSERT_NE(car, nullptr);
    CarOnGround on(*car);
    on.Step(300);
    on.KeepPose();
    enum class Shade { Red, White };
    enum class Control { Brake, Lights };
    struct Case {
        const char* what;
        Control control;
        double heading;  // 0 from behind, 180 from the front
        int lampBits;    // the lamp entries drawn lit
        bool seen;       // whether the lit lamp faces the eye
        Shade shade;
    };
    const Case cases[] = {
        {"braking, from behind", Control::Brake, 0, 1 << 0, true, Shade::Red},
        {"braking, from the front", Control::Brake, 180, 1 << 0, false, Shade::Red},
        {"lights on, from the front", Control::Lights, 180, 1 << 1, true, Shade::White},
        {"lights on, from behind", Control::Lights, 0, 1 << 1, false, Shade::White},
    };
    auto shot = [&](double heading, CarDrawReport& report) {
        on.RestorePose();
        Look(heading, 8, 0.6f);
        DrawCar(*car, CarDrawOutside, nullptr, &report);
        EndDeviceScene();
        int width = 0, height = 0;
        return BackBuffer(width, height);
    };
    // The brake pedal goes through the car's step; the lights switch is the
    // driver's (as the step sets it on a request), then the car steps on.
    auto drive = [&](Control control, int lit) {
        if (control == Control::Brake) {
            car->inputs.words[InputBrake] = lit ? 65535 : 0;
        } else {
            car->lamps.headlightsOn = lit;
            SetCarLight(*car, HeadlightSwitch, lit);
            SetCarLight(*car, HeadlightSwitch2, lit);
        }
        on.Step(30);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A pixel in the lamp's own light.
        auto inShade = [&c](uint32_t p) {
            const int pr = int(p >> 16 & 0xFF), pg = int(p >> 8 & 0xFF), pb = int(p & 0xFF);
            return c.shade == Shade::Red ? pr > 200 && pg < 80 && pb < 80 : std::min({pr, pg, pb}) > 200;
        };
        // How far a pixel changed from the dark picture (the largest change
        // of its three colours).
        auto changed = [](uint32_t p, uint32_t q) {
            int change = 0;
            for (int shift : {16, 8, 0})
                change = std::max(change, std::abs(int(p >> shift & 0xFF) - int(q >> shift & 0xFF)));
            return change;
        };
        CarDrawReport report;
        const std::vector<uint32_t> dark = shot(c.heading, report);
        EXPECT_EQ(report.lampsLit, 0);
        drive(c.control, 1);
        const std::vector<uint32_t> lit = shot(c.heading, report);
        EXPECT_EQ(report.lampsLit, c.lampBits) << "the switched lamp is drawn lit";
        drive(c.control, 0);
        const std::vector<uint32_t> after = shot(c.heading, report);
        EXPECT_EQ(report.lampsLit, 0);
        // Pixels that shine in the lamp's light where the dark picture did
        // not, once it is switched off and while it shines. A pixel or two
        // of the car may change besides as it steps (its driver's pose, a
        // lens edge where the lamp and the body meet), never into the
        // lamp's light.
        int stillShining = 0, shining = 0;
        double n = 0, r = 0, g = 0, b = 0;
        for (size_t i = 0; i < lit.size(); i++) {
            stillShining += changed(after[i], dark[i]) >= 40 && inShade(after[i]) ? 1 : 0;
            const uint32_t p = lit[i];
            if (changed(p, dark[i]) < 40)
                continue;
            n += 1;
            shining += inShade(p) ? 1 : 0;
            r += p >> 16 & 0xFF;
            g += p >> 8 & 0xFF;
            b += p & 0xFF;
        }
        EXPECT_EQ(stillShining, 0) << "the lamp is dark again once switched off";
        if (!c.seen) {
            EXPECT_EQ(shining, 0) << "no lamp seen from here lights";
            continue;
        }
        ASSERT_GT(n, 30) << "the lit lamps show";
        r /= n;
        g /= n;
        b /= n;
        if (c.shade == Shade::Red) {
            EXPECT_GT(r, 200);
            EXPECT_LT(g, 80);
            EXPECT_LT(b, 80);
        } else {
            EXPECT_GT(std::min({r, g, b}), 200);
        }
    }
}

// A formula car (its wheels stand clear of the body) rolling slowly on flat
// ground, seen from its right at each frame from beside its front wheel:
// between two frames the rim's spokes turn
// by the angle the car step turned the wheel, the way the wheel rolls.
// The turn in the picture is found by matching the brightness round a
// circle on the rim in both frames.
TEST_F(CarDrawingGlTest, RimSpokesTurnByTheAngleTheWheelTurnedBetweenFrames)
{
    CarObject* car = LoadCar(CarNameTable[11].code);
    ASSERT_NE(car, nullptr);
    CarOnGround on(*car);
    on.Step(200);
    car->velocity = Vec3{0, 3, 0};
    on.Step(50);
    ASSERT_GT(car->velocity.y, 1.0f) << "the car rolls on";
    const Wheel* wheel = car->axles[1].rightWheel;
    ASSERT_NE(wheel, nullptr);
    const float radius = 0.6f * car->axles[1].rimRadius;
    // The brightness round the circle on the rim, a sample a degree, and
    // the hub's place in the picture.
    struct Frame {
        std::vector<double> ring;
        double column = 0, row = 0;
    };
    auto frame = [&]() {
        const FixedVector hub = HubInWorld(*car, *wheel);
        EditDerivedSettings([](DerivedSettingsRecord& derived) { derived.fovTangent = 0.25f; });
        InitCamera(DefaultCamera, hub + MakeFixedVector(FixedFromMetres(3).raw, 0, 0), MakeFixedVector(65536, 0, 0),
                   65536, 65536, MakeFixedVector(20000, -30000, 60000));
        BeginDeviceScene();
        ::ClearTarget(Background, 3);
        BuildViewMatrix();
        DrawCar(*car, CarDrawOutside, nullptr);
        EndDeviceScene();
        int width = 0, height = 0;
        const std::vector<uint32_t> pixels = BackBuffer(width, height);
        Frame f;
        double column = 0, top = 0;
        ScreenPixel(hub, width, height, f.column, f.row);
        ScreenPixel(hub + MakeFixedVector(0, 0, FixedFromMetres(radius).raw), width, height, column, top);
        const double r = f.row - top;
        EXPECT_GT(r, 20) << "the rim fills a fair part of the picture";
        for (int degree = 0; degree < 360; degree++) {
            const double a = degree * M_PI / 180;
            const int x = int(std::lround(f.column + r * std::cos(a))), y = int(std::lround(f.row + r * std::sin(a)));
            const uint32_t p = pixels[size_t(std::clamp(y, 0, height - 1)) * width + size_t(std::clamp(x, 0, width - 1))];
            f.ring.push_back(double((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)));
        }
        return f;
    };
    for (int steps : {1, 3}) {
        SCOPED_TRACE(steps);
        const float before = wheel->spinAngle;
        const Frame first = frame();
        on.Step(steps);
        const double turned = std::fabs(std::remainder(double(wheel->spinAngle) - before, 2 * M_PI));
        ASSERT_GT(turned * 180 / M_PI, 2) << "the wheel turned";
        ASSERT_LT(turned * 180 / M_PI, 30) << "less than half a spoke's pitch";
        const Frame second = frame();
        // Where a point at the top of the rim goes as the wheel rolls forward
        // by the angle: the turn the picture should show, in its own axes.
        double expected = 0;
        {
            const FixedVector hub = HubInWorld(*car, *wheel);
            const Vec3 forward = car->velocity.y > 0 ? Vec3{0, 1, 0} : Vec3{0, -1, 0};
            const FixedVector top = hub + MakeFixedVector(0, 0, FixedFromMetres(radius).raw);
            const FixedVector moved =
                hub + MakeFixedVector(FixedFromMetres(radius * std::sin(turned) * forward.x).raw,
                                      FixedFromMetres(radius * std::sin(turned) * forward.y).raw,
                                      FixedFromMetres(radius * std::cos(turned)).raw);
            int width = 0, height = 0;
            BackBuffer(width, height);
            double c0 = 0, r0 = 0, c1 = 0, r1 = 0, ch = 0, rh = 0;
            ScreenPixel(hub, width, height, ch, rh);
            ScreenPixel(top, width, height, c0, r0);
            ScreenPixel(moved, width, height, c1, r1);
            expected = std::remainder(std::atan2(r1 - rh, c1 - ch) - std::atan2(r0 - rh, c0 - ch), 2 * M_PI) * 180 / M_PI;
        }
        // The shift that best lays the second ring on the first.
        double meanFirst = 0, meanSecond = 0;
        for (int d = 0; d < 360; d++) {
            meanFirst += first.ring[size_t(d)] / 360;
            meanSecond += second.ring[size_t(d)] / 360;
        }
        int best = 0;
        double bestScore = -1e300;
        for (int shift = -36; shift <= 36; shift++) {
            double score = 0;
            for (int d = 0; d < 360; d++)
                score += (first.ring[size_t(d)] - meanFirst) * (second.ring[size_t((d + shift + 360) % 360)] - meanSecond);
            if (score > bestScore) {
                bestScore = score;
                best = shift;
            }
        }
        EXPECT_NEAR(best, expected, 2.0) << "turned " << turned * 180 / M_PI << " degrees";
    }
}

// Every colour configuration of every car names a skin the data folder
// holds: a car in it wears that skin, with no fall-back.
TEST_F(CarDrawingGlTest, EachColourConfigurationsSkinIsWornAsNamed)
{
    int worn = 0;
    for (int c = 0; c < CarCount; c++) {
        const std::string code = CarNameTable[c].code;
        for (const auto& entry : fs::directory_iterator("data/colours")) {
            const std::string stem = entry.path().stem().string();
            if (entry.path().extension() != ".col" || stem.rfind(code + "_", 0) != 0)
                continue;
            SCOPED_TRACE(stem);
            const std::string before = ReadWhole(DebugLogName());
            CarObject* car = LoadCar(code.c_str(), stem.substr(code.size() + 1).c_str());
            ASSERT_NE(car, nullptr);
            LoadCarSkinLayers(*car);
            EXPECT_STREQ(car->drawing.skinTexture, stem.c_str());
            const TextureRecord* texture = FindTexture(stem.c_str());
            EXPECT_TRUE(texture && texture->texture) << "the skin is loaded";
            const std::string added = ReadWhole(DebugLogName()).substr(before.size());
            EXPECT_EQ(CountLines(added, "LoadCarSkinLayers"), 0) << added;
            ReleaseCarGraphics(*car);
            worn++;
        }
    }
    EXPECT_GE(worn, CarCount) << "each car has colour configurations";
}

// A skin the car asks for that is missing or damaged gives way to the
// car's default skin, and a default skin that is missing too to the
// model's plain colours, each with one log line; a name that would leave
// the skin folder is refused. The car is drawn every time.
TEST_F(CarDrawingGlTest, ASkinThatCannotBeHadFallsBackWithOneLogLine)
{
    const char* code = CarNameTable[0].code;
    const std::string defaultStem = std::string(code) + "_DEFAULT";
    ASSERT_TRUE(fs::exists("data/skins/" + defaultStem + ".jpg"));
    {
        std::ofstream broken("data/skins/" + std::string(code) + "_BROKEN.jpg", std::ios::binary);
        broken << "\xFF\xD8 not a picture";
    }
    struct Case {
        const char* skin;
        bool removeDefault;
        const char* logged;
        const char* worn;  // the skin texture, null for plain colours
        int lines;         // one per fall-back
    };
    const Case cases[] = {
        {"NOSUCH", false, "skin not loaded, default skin used", "DEFAULT", 1},
        {"BROKEN", false, "skin not loaded, default skin used", "DEFAULT", 1},
        {"..", false, "skin name refused, default skin used", "DEFAULT", 1},
        {"NOSUCH", true, "default skin not loaded, plain colours used", nullptr, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skin);
        if (c.removeDefault) {
            // Gone from the folders and from the cache.
            fs::remove("data/skins/" + defaultStem + ".jpg");
            fs::remove("data/skins_dds/" + defaultStem + ".dds");
            if (TextureRecord* cached = FindTexture(defaultStem.c_str())) {
                while (FreeFirstMaterialOfTexture(cached)) {
                }
                FreeTexture(cached);
            }
        }
        const std::string before = ReadWhole(DebugLogName());
        CarObject* car = LoadCar(code, c.skin);
        ASSERT_NE(car, nullptr);
        Look(0, 10, 0.8f);
        CarDrawReport report;
        DrawCar(*car, CarDrawOutside, nullptr, &report);
        EndDeviceScene();
        EXPECT_EQ(report.level, 0);
        const std::string added = ReadWhole(DebugLogName()).substr(before.size());
        EXPECT_EQ(CountLines(added, c.logged), 1) << added;
        EXPECT_EQ(CountLines(added, "LoadCarSkinLayers") + CountLines(added, "ChooseCarSkin"), c.lines) << added;
        if (c.worn) {
            EXPECT_STREQ(car->drawing.skinTexture, defaultStem.c_str());
            ASSERT_NE(FindTexture(defaultStem.c_str()), nullptr);
        }
        ReleaseCarGraphics(*car);
    }
}

// Every skin picture converts into the compressed folder once; a second
// pass and the cars drawn afterwards load the copies without converting;
// a copy decodes with Pillow to its picture within the error of DXT1.
TEST_F(CarDrawingGlTest, EverySkinConvertsOnceAndItsCopyReadsAsThePicture)
{
    fs::remove_all("data/skins_dds");
    int pictures = 0;
    for (const auto& entry : fs::directory_iterator("data/skins"))
        pictures += entry.path().extension() == ".jpg" ? 1 : 0;
    ASSERT_GE(pictures, CarCount);
    EXPECT_EQ(StartSkinConversion(), pictures);
    while (ConvertNextSkin()) {
    }
    EXPECT_EQ(CarSkinCache.conversions, pictures);
    EXPECT_EQ(StartSkinConversion(), 0);
    for (int c = 0; c < CarCount; c++) {
        CarObject* car = LoadCar(CarNameTable[c].code);
        ASSERT_NE(car, nullptr);
        LoadCarSkinLayers(*car);
    }
    EXPECT_EQ(CarSkinCache.conversions, pictures) << "the cars load the copies";
    const std::string stem = std::string(CarNameTable[0].code) + "_DEFAULT";
    // DXT1 keeps per 4 x 4 block two 5:6:5 colours and two between them:
    // a smooth picture comes back within a few levels on average.
    const std::string check =
        "import sys, numpy as np\n"
        "from PIL import Image\n"
        "a = np.asarray(Image.open(sys.argv[1]).convert('RGB'), dtype=float)\n"
        "b = np.asarray(Image.open(sys.argv[2]).convert('RGB'), dtype=float)\n"
        "print(int(a.shape == b.shape), np.abs(a - b).mean(), np.percentile(np.abs(a - b), 99))\n";
    ProcessResult result = RunProcess(QV_DEBIAN_PYTHON,
                                      {"-c", check, "data/skins_dds/" + stem + ".dds", "data/skins/" + stem + ".jpg"},
                                      fs::current_path().string());
    std::istringstream figures(result.output);
    int sameSize = 0;
    double mean = 0, high = 0;
    ASSERT_TRUE(figures >> sameSize >> mean >> high) << result.output;
    EXPECT_EQ(sameSize, 1);
    EXPECT_LE(mean, 6.0);
    EXPECT_LE(high, 40.0);
}

// The cache purges the least recently used skins when a new one would pass
// its limit, but a skin a built car wears is kept even when the cache then
// holds more.
TEST_F(CarDrawingGlTest, ThePurgeNeverFreesASkinABuiltCarWears)
{
    std::vector<CarObject*> built;
    const int limit = SkinCacheLimit();
    ASSERT_EQ(limit, 8);
    for (int c = 0; c < limit + 2 && c < CarCount; c++) {
        CarObject* car = LoadCar(CarNameTable[c].code);
        ASSERT_NE(car, nullptr);
        LoadCarSkinLayers(*car);
        built.push_back(car);
    }
    for (CarObject* car : built) {
        SCOPED_TRACE(car->data.shortCode);
        const TextureRecord* record = FindTexture(car->drawing.skinTexture);
        ASSERT_NE(record, nullptr);
        EXPECT_NE(record->texture, nullptr);
    }
    // Once the first cars are gone, their skins are the ones to go.
    ReleaseCarGraphics(*built[0]);
    ReleaseCarGraphics(*built[1]);
    const std::string first = std::string(built[0]->data.shortCode) + "_DEFAULT";
    MakeRoomForSkin();
    EXPECT_EQ(FindTexture(first.c_str()), nullptr);
    for (size_t i = 2; i < built.size(); i++)
        EXPECT_NE(FindTexture(built[i]->drawing.skinTexture), nullptr) << built[i]->data.shortCode;
}

} // namespace

// The turntable preview: the car drawn whole inside its area and nowhere
// else, centred there, turning with the heading, in the colours it was
// loaded with; the caller's camera is put back.
TEST_F(CarDrawingGlTest, PreviewDrawsTheCarWholeInsideItsAreaInItsColours)
{
    const char* code = CarNameTable[0].code;
    // A skin of one colour, as a player paints his car.
    auto load = [&](const char* skin, uint8_t red, uint8_t green, uint8_t blue) {
        GfxImage picture;
        picture.width = picture.height = 64;
        for (int i = 0; i < 64 * 64; i++)
            picture.rgba.insert(picture.rgba.end(), {red, green, blue, 255});
        std::vector<uint8_t> jpeg;
        EXPECT_TRUE(GfxSucceeded(GfxEncodeJpeg(picture, 95, jpeg)));
        std::ofstream(std::string("data/skins/") + code + "_" + skin + ".jpg", std::ios::binary)
            .write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
        return LoadCar(code, skin);
    };
    // What is drawn in the area and outside it, and the middle of what is
    // drawn in screen units.
    struct Drawn {
        int inside = 0, outside = 0;
        double middleX = 0, middleY = 0;
        double red = 0, green = 0, blue = 0;
        std::vector<uint32_t> pixels;
    };
    CarPreviewView view;
    view.left = 0.0f, view.top = -0.2f, view.right = 0.9f, view.bottom = 0.8f;
    // The program's sun and the light round the scene.
    EditSettings([](SettingsRecord& settings) {
        settings.sunIntensity = 1;
        settings.sunColour = {255, 255, 255, 0};
    });
    auto draw = [&](CarObject& car, uint16_t heading) {
        Look(0, 10, 0.8f);
        for (uint8_t& level : DefaultCamera.ambient)
            level = 100;
        const Camera* before = CurrentCamera;
        view.heading = heading;
        EXPECT_EQ(DrawCarPreview(car, view), 1);
        EXPECT_EQ(CurrentCamera, before);
        EndDeviceScene();
        Drawn d;
        int width = 0, height = 0;
        d.pixels = BackBuffer(width, height);
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++) {
                const uint32_t p = d.pixels[size_t(y) * width + x];
                if (p == Background)
                    continue;
                const float sx = (x + 0.5f) / float(width) * 2 - 1, sy = (y + 0.5f) / float(height) * 2 - 1;
                if (sx < view.left || sx > view.right || sy < view.top || sy > view.bottom) {
                    d.outside++;
                    continue;
                }
                d.inside++;
                d.middleX += sx;
                d.middleY += sy;
                d.red += (p >> 16) & 0xFF;
                d.green += (p >> 8) & 0xFF;
                d.blue += p & 0xFF;
            }
        if (d.inside > 0) {
            d.middleX /= d.inside, d.middleY /= d.inside;
            d.red /= d.inside, d.green /= d.inside, d.blue /= d.inside;
        }
        return d;
    };
    CarObject* red = load("PREVRED", 220, 30, 30);
    ASSERT_NE(red, nullptr);
    const Drawn side = draw(*red, 16384), front = draw(*red, 0);
    for (const Drawn* d : {&side, &front}) {
        EXPECT_EQ(d->outside, 0);
        // A car of some size, near the area's middle.
        EXPECT_GT(d->inside, 2000);
        EXPECT_NEAR(d->middleX, 0.45, 0.15);
        EXPECT_NEAR(d->middleY, 0.3, 0.2);
    }
    // Seen from the side the car is longer than seen from the front.
    EXPECT_GT(side.inside, front.inside * 11 / 10);
    EXPECT_NE(side.pixels, front.pixels);
    // Its colours: its skin's red, where the same car in a blue skin is blue.
    CarObject* blue = load("PREVBLUE", 30, 30, 220);
    ASSERT_NE(blue, nullptr);
    const Drawn blueSide = draw(*blue, 16384);
    EXPECT_GT(side.red, side.blue * 1.3) << side.red << " " << side.green << " " << side.blue;
    EXPECT_GT(blueSide.blue, blueSide.red * 1.3) << blueSide.red << " " << blueSide.green << " " << blueSide.blue;
}
