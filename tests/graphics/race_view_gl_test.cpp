// A race of 20 AI cars drawn through the session on OpenGL (Mesa in a
// private X server), seen from each of the five views while the cars stand
// on the grid: each car checked is drawn where the camera projects its
// position (drawing the frame again without the car changes the pixels
// around that point), the driver's view shows the viewed car's own cockpit
// from the driver's eye (having drawn the mirror's view first), the
// "heli" camera stands 60 m above its target and the "fol" camera at its
// distance and height, read from the view matrix the device received. Drawing changes nothing in the race: the
// drawn race's trace is the headless race's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/local.h"
#include "graphics/services.h"
#include "headless_race/headless_race.h"
#include "platform/gfx.h"
#include "session/services.h"
#include "support/bmp_picture.h"
#include "support/built_game.h"
#include "support/x_server.h"
#include "vehicle/services.h"
#include "world/services.h"

namespace {

const auto* const Server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

constexpr int Width = 640, Height = 480;
// The race: 20 AI cars on the site and configuration of the headless
// race's example, in frames of 50 ms, ended after 25 s of game time (the
// lights go out after 18 s: the cars drive for a while).
constexpr int Cars = 20, Site = 6, Configuration = 4, FrameMs = 50, RaceSeconds = 25;
// The views are pictured from this frame on, one a frame, while the cars
// stand on the grid; the viewed car stands mid-grid, so that cars stand
// ahead of it.
constexpr int FirstShotFrame = 10;
constexpr int ViewedSlot = 9;
// A pixel changed by hiding a car differs by more than this (sum of the
// three channels).
constexpr int ChangedPixel = 24;
constexpr int LeastCarPixels = 30;

std::string BuiltFolder()
{
    static BuiltGame game(std::string(QV_BINARY_DIR) + "/tests/graphics/race_view_game_");
    return game.path;
}

using Picture = BmpPicture;

// The back buffer as the program's screenshot writes it.
Picture Shoot(const std::string& file)
{
    return SaveScreenshot(file.c_str()) == 0 ? ReadBmpPicture(file) : Picture{};
}

// The pixels two pictures do not share: their count and bounding box.
struct Change {
    int count = 0;
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool Holds(int x, int y, int margin) const
    {
        return count > 0 && x >= left - margin && x <= right + margin && y >= top - margin && y <= bottom + margin;
    }
};
Change Compare(const Picture& a, const Picture& b)
{
    Change change;
    if (a.rgb.size() != b.rgb.size())
        return change;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const size_t i = size_t((y * a.width + x) * 3);
            const int d = std::abs(a.rgb[i] - b.rgb[i]) + std::abs(a.rgb[i + 1] - b.rgb[i + 1]) +
                          std::abs(a.rgb[i + 2] - b.rgb[i + 2]);
            if (d <= ChangedPixel)
                continue;
            ++change.count;
            change.left = std::min(change.left, x);
            change.right = std::max(change.right, x);
            change.top = std::min(change.top, y);
            change.bottom = std::max(change.bottom, y);
        }
    return change;
}

// The eye of the view matrix the device holds: the view is a rotation R
// (its rows the matrix's columns) after a move by -eye, so eye = -R^T t.
Vec3 DeviceEye()
{
    platform::GfxMatrix m{};
    Gfx.device->GetTransform(platform::TransformView, m);
    Vec3 eye{};
    float* out[3] = {&eye.x, &eye.y, &eye.z};
    for (int i = 0; i < 3; ++i)
        *out[i] = -(m.m[i][0] * m.m[3][0] + m.m[i][1] * m.m[3][1] + m.m[i][2] * m.m[3][2]);
    return eye;
}

Vec3 MetresOf(const FixedVector& v) { return {FixedToMetres(v.x), FixedToMetres(v.y), FixedToMetres(v.z)}; }

// What one view showed of one car.
struct CarSeen {
    int slot = -1;
    int projected = 0;      // ProjectToScreen put its centre on the screen
    int px = 0, py = 0;     // that centre in pixels
    Change change;          // what hiding the car changed
};

// What the test saw of one view.
struct ViewShot {
    int mode = -1;
    Vec3 eye, viewedCar;
    Vec3 viewedForward;
    std::vector<CarSeen> cars;  // the viewed car first
    Vec3 driverEye;             // the viewed car's driver's eye in the world
    int width = 0, height = 0;  // of the picture
    int mirrorState = 0;        // the mirror drawn before the view
};

struct Watch {
    std::string folder;
    int frames = 0;
    int nextMode = 0;
    int shownMode = -1;
    std::vector<ViewShot> shots;
};
Watch Seen;

// The frame drawn again with the cars' bodies taken away for the while.
Picture DrawWithout(const std::vector<CarObject*>& cars, const std::string& file)
{
    std::vector<ObjectModel*> bodies;
    for (CarObject* car : cars) {
        bodies.push_back(car->data.bodyModel);
        car->data.bodyModel = nullptr;
    }
    BeginDisplayPass();
    GetSessionDrawHooks().drawFrame(*CurrentSession);
    EndDeviceScene();
    Picture picture = Shoot(file);
    for (size_t i = 0; i < cars.size(); ++i)
        cars[i]->data.bodyModel = bodies[i];
    return picture;
}

// What hiding the car changes in the picture base, drawn without the cars
// already hidden: the viewed car, which stands before the others in the
// outside views, is hidden for every other car.
CarSeen SeeCar(Race& race, int slot, const Picture& base, std::vector<CarObject*> hidden, const std::string& file)
{
    CarSeen seen;
    seen.slot = slot;
    CarObject& car = *GetRaceSlotCar(race, slot);
    float x = 0, y = 0;
    seen.projected = ProjectToScreen(car.position, x, y);
    seen.px = int((x + 1) * 0.5f * float(base.width));
    seen.py = int((y + 1) * 0.5f * float(base.height));
    hidden.push_back(&car);
    seen.change = Compare(base, DrawWithout(hidden, file));
    return seen;
}

// The other cars nearest the eye that stand in front of it.
std::vector<int> CarsInFront(Race& race, const CarObject* viewed)
{
    std::vector<std::pair<double, int>> order;
    for (int slot = 0; slot < RaceSlotsInUse(race); ++slot) {
        const CarObject* car = GetRaceSlotCar(race, slot);
        float x = 0, y = 0;
        if (!car || car == viewed || !ProjectToScreen(car->position, x, y) || std::fabs(x) > 0.8f ||
            std::fabs(y) > 0.8f)
            continue;
        const Vec3 d = MetresOf(car->position - CurrentCamera->position);
        order.push_back({double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z, slot});
    }
    std::sort(order.begin(), order.end());
    std::vector<int> slots;
    for (const auto& entry : order)
        slots.push_back(entry.second);
    return slots;
}

void PictureView(Race& race)
{
    CarObject* viewed = GetSessionViewedCar(*CurrentSession);
    ViewShot shot;
    shot.mode = ViewMode;
    shot.eye = DeviceEye();
    shot.mirrorState = SessionCamera.mirrorState;
    shot.viewedCar = MetresOf(viewed->position);
    const float* c = viewed->rotation.m;
    shot.viewedForward = {c[1], c[4], c[7]};
    const Vec3 e = DriverEyeInCar(*viewed);
    shot.driverEye = {shot.viewedCar.x + c[0] * e.x + c[1] * e.y + c[2] * e.z,
                      shot.viewedCar.y + c[3] * e.x + c[4] * e.y + c[5] * e.z,
                      shot.viewedCar.z + c[6] * e.x + c[7] * e.y + c[8] * e.z};
    const Picture full = Shoot(Seen.folder + "/view" + std::to_string(shot.mode) + ".bmp");
    shot.width = full.width;
    shot.height = full.height;
    const std::string name = Seen.folder + "/view" + std::to_string(shot.mode);
    shot.cars.push_back(SeeCar(race, ViewedSlot, full, {}, name + "_without_viewed.bmp"));
    const Picture base = DrawWithout({viewed}, name + "_without_viewed.bmp");
    int others = 0;
    for (int slot : CarsInFront(race, viewed)) {
        CarSeen seen = SeeCar(race, slot, base, {viewed}, name + "_without" + std::to_string(slot) + ".bmp");
        if (seen.change.count < LeastCarPixels)
            continue;  // hidden behind another car
        shot.cars.push_back(seen);
        if (++others == 2)
            break;
    }
    Seen.shots.push_back(shot);
}

void InstallDrawing()
{
    InstallGraphicsWorldHooks();
    InstallGraphicsVehicleHooks();
    InstallGraphicsSessionHooks();
    // The built-in textures hold the mirror's targets: the in-car views
    // draw the view backwards into them first.
    CreateBuiltinTextures();
    SetClientSize(Width, Height);
    BeginDisplayPass();
}

// After every frame: the frame ended and shown; from the first shot's
// frame on, the view drawn is pictured and the next view chosen for the
// next frame.
void AfterFrame(Race& race)
{
    ++Seen.frames;
    EndDeviceScene();
    if (Seen.frames == FirstShotFrame) {
        SetViewCar(GetRaceSlotCar(race, ViewedSlot));
        SelectView(Seen.nextMode);
        Seen.shownMode = Seen.nextMode++;
    } else if (Seen.shownMode >= 0 && Seen.shownMode == ViewMode && Seen.frames > FirstShotFrame) {
        PictureView(race);
        Seen.shownMode = -1;
        if (Seen.nextMode < ViewModeCount) {
            SelectView(Seen.nextMode);
            Seen.shownMode = Seen.nextMode++;
        }
    }
    PresentBackBuffer();
    BeginDisplayPass();
}

HeadlessRaceOptions RaceOptions()
{
    HeadlessRaceOptions options;
    options.cars = Cars;
    options.laps = 1;
    options.frameMs = FrameMs;
    options.site = Site;
    options.configuration = Configuration;
    options.maxSeconds = RaceSeconds;
    options.aiDrivers = 1;
    return options;
}

class RaceViewGlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(KeptGlSystem(), nullptr) << "no OpenGL back end on the private X server";
        game = BuiltFolder();
        ASSERT_FALSE(game.empty()) << "the data builder failed";
        previous = std::filesystem::current_path();
        std::filesystem::current_path(game);
        ResetGraphicsTables();
        SetGraphicsBackEnd(platform::CreateGlGfxSystem);
        ASSERT_EQ(PreInitDirect3D(1, -1, 0, 0, 0), 0);
        SetDisplaySettings(Width, Height, 1, 0);
        ASSERT_EQ(CreateRenderDevice(nullptr, 0, -1), 0);
        Seen = Watch{};
        // The pictures stay for a look after the run.
        Seen.folder = std::string(QV_BINARY_DIR) + "/tests/graphics/race_view_shots";
        std::filesystem::create_directories(Seen.folder);
    }
    void TearDown() override
    {
        ResetGraphicsTables();
        std::filesystem::current_path(previous);
    }
    std::string game;
    std::filesystem::path previous;
};

TEST_F(RaceViewGlTest, EachViewDrawsTheCarsWhereItsCameraSeesThemAndChangesNothingInTheRace)
{
    const HeadlessRaceOutcome headless = RunHeadlessRace(RaceOptions());
    ASSERT_TRUE(headless.loaded);

    HeadlessRaceOptions drawnOptions = RaceOptions();
    drawnOptions.installDrawing = InstallDrawing;
    drawnOptions.frame = AfterFrame;
    const HeadlessRaceOutcome drawn = RunHeadlessRace(drawnOptions);
    ASSERT_TRUE(drawn.loaded);
    EXPECT_EQ(drawn.traceCrc, headless.traceCrc) << "drawing changed the race";
    EXPECT_EQ(drawn.steps, headless.steps);

    ASSERT_EQ(Seen.shots.size(), size_t(ViewModeCount)) << "every view pictured";
    EXPECT_EQ(Seen.shots[0].width, Width);
    EXPECT_EQ(Seen.shots[0].height, Height);
    for (const ViewShot& shot : Seen.shots) {
        SCOPED_TRACE("view " + std::to_string(shot.mode));
        const bool inCar = shot.mode == ViewDriver || shot.mode == ViewCustom;
        // The track's cameras stand where the site put them, and from the
        // grid they may see few cars or none: every car they draw is
        // checked, however many.
        const bool trackCamera = shot.mode == ViewTrackCamera;
        if (!trackCamera) {
            ASSERT_GE(shot.cars.size(), 3u) << "the viewed car and two others";
        }
        for (size_t i = inCar ? 1 : 0; i < shot.cars.size(); ++i) {
            const CarSeen& car = shot.cars[i];
            SCOPED_TRACE("car of slot " + std::to_string(car.slot));
            if (trackCamera && car.change.count < LeastCarPixels)
                continue;
            EXPECT_TRUE(car.projected);
            EXPECT_GE(car.change.count, LeastCarPixels) << "the car is drawn";
            EXPECT_TRUE(car.change.Holds(car.px, car.py, 3))
                << "projected at " << car.px << "," << car.py << ", drawn in " << car.change.left << ".."
                << car.change.right << " x " << car.change.top << ".." << car.change.bottom;
        }
        const Vec3 d{shot.eye.x - shot.viewedCar.x, shot.eye.y - shot.viewedCar.y, shot.eye.z - shot.viewedCar.z};
        const float across = std::sqrt(d.x * d.x + d.y * d.y);
        switch (shot.mode) {
        case ViewFollow:
            EXPECT_NEAR(across, Settings.fvDist, 0.01f);
            EXPECT_NEAR(d.z, Settings.fvHeight + std::sin(Settings.fvAngle) * Settings.fvDist, 0.01f);
            EXPECT_LT(d.x * shot.viewedForward.x + d.y * shot.viewedForward.y, 0) << "behind the car";
            break;
        case ViewHeli:
            EXPECT_NEAR(d.z, Settings.fvHeight + 60.0f, 0.01f);
            EXPECT_NEAR(across, 10.0f, 0.01f);
            break;
        case ViewDriver: {
            EXPECT_NEAR(shot.eye.x, shot.driverEye.x, 0.01f);
            EXPECT_NEAR(shot.eye.y, shot.driverEye.y, 0.01f);
            EXPECT_NEAR(shot.eye.z, shot.driverEye.z, 0.01f);
            // The cockpit fills much of the picture: drawn without its own
            // car, the view changes over a large part of the screen.
            const Change& own = shot.cars[0].change;
            EXPECT_GT(own.count, Width * Height / 20) << "the car's own cockpit is drawn";
            EXPECT_GT(own.bottom, Height * 3 / 4) << "the cockpit reaches the bottom of the view";
            EXPECT_EQ(shot.mirrorState, Settings.mirrorInternal) << "the mirror's view drawn first";
            break;
        }
        default: break;
        }
    }
}

} // namespace
