// The cars' shadows on the world, in a race of 20 AI cars drawn through
// the session on OpenGL (Mesa in a private X server) while the cars stand
// on the grid in the sun, seen from the "heli" camera above the car in the
// middle of the grid: a car that casts darkens the road where rays from the
// sun of the site's light scheme through its body meet the ground, the
// frame drawn with shadows off is the same everywhere else, only the 16
// cars nearest the camera cast, and choosing them allocates nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "drawn_race_suite.h"
#include "graphics/local.h"
#include "graphics/services.h"
#include "headless_race/headless_race.h"
#include "platform/gfx.h"
#include "race_drawing.h"
#include "session/services.h"
#include "support/allocation_count.h"
#include "support/bmp_picture.h"
#include "support/built_game.h"
#include "support/shot_folder.h"
#include "support/x_server.h"
#include "vehicle/services.h"
#include "world/services.h"

namespace {

const auto* const Server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

constexpr int Width = 640, Height = 480;
// The race: 20 AI cars on the headless race's example site, in frames of
// 50 ms, given up long before the lights go out.
constexpr int Cars = 20, Site = 6, Configuration = 4, FrameMs = 50, RaceSeconds = 6;
// The "fol" view behind the last car first, so that every car is drawn
// (and has its meshes) once; then the "heli" view over the middle car,
// zoomed in with Ctrl and Up held for two seconds, pictured once its
// camera has settled.
constexpr int FollowFrame = 2, HeliFrame = 6, ZoomFrame = 10, ZoomReleaseFrame = 50, ShotFrame = 80;
// A pixel darker in the shadow: its three channels together by more than
// this; a pixel changed: by more than this either way.
constexpr int ShadedBy = 12, ChangedBy = 6;
// Pixels of a shadow's core that are checked: this far inside its edge and
// this far outside every car's body; pixels left unchanged: this far
// outside every shadow and every car.
constexpr double Inside = 1.0, Beside = 1.0, Outside = 4.0;
// A car's footprint is checked when this many of its pixels show.
constexpr int LeastShadowPixels = 30;

std::string BuiltFolder()
{
    static BuiltGame game(std::string(QV_BINARY_DIR) + "/tests/graphics/car_shadows_game_");
    return game.path;
}

using Picture = BmpPicture;
using Point = std::array<double, 2>;

Picture DrawAndShoot(const std::string& file)
{
    BeginDisplayPass();
    GetSessionDrawHooks().drawFrame(*CurrentSession);
    EndDeviceScene();
    return SaveScreenshot(file.c_str()) == 0 ? ReadBmpPicture(file) : Picture{};
}

double Cross(const Point& o, const Point& a, const Point& b)
{
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
}

// The convex hull, counter-clockwise (in a y-down picture: clockwise on
// the screen).
std::vector<Point> ConvexHull(std::vector<Point> points)
{
    std::sort(points.begin(), points.end());
    std::vector<Point> hull(2 * points.size());
    size_t k = 0;
    for (const Point& p : points) {
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], p) <= 0)
            --k;
        hull[k++] = p;
    }
    for (size_t i = points.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && Cross(hull[k - 2], hull[k - 1], points[i - 1]) <= 0)
            --k;
        hull[k++] = points[i - 1];
    }
    hull.resize(k - 1);
    return hull;
}

// How far the pixel's centre lies inside the convex polygon (negative
// outside), by its nearest edge line.
double Depth(const std::vector<Point>& hull, double x, double y)
{
    double depth = 1e9;
    for (size_t i = 0; i < hull.size(); ++i) {
        const Point& a = hull[i];
        const Point& b = hull[(i + 1) % hull.size()];
        const double length = std::hypot(b[0] - a[0], b[1] - a[1]);
        if (length > 0)
            depth = std::min(depth, Cross(a, b, {x, y}) / length);
    }
    return hull.size() < 3 ? -1e9 : depth;
}

// The sun of the world's light scheme: towards it, a unit vector.
Vec3 SunDirection()
{
    const World& world = *CurrentWorld;
    const LightScheme& scheme = world.schemes[size_t(std::clamp(world.lightScheme, 0, int(world.schemes.size()) - 1))];
    const float e = scheme.sunElevation, h = scheme.sunHeading;
    return {-std::cos(e) * std::sin(h), std::cos(e) * std::cos(h), std::sin(e)};
}

// The road's height under the car (m), as the cars' physics finds the
// ground.
float GroundUnder(const CarObject& car)
{
    const FixedVector above = car.position + MakeFixedVector(0, 0, 2 * 65536);
    return FixedToMetres(GetCarRaceHooks().groundHeight(above.x, above.y, above.z, 1));
}

// The pixel of a world point (m) through the view and projection the
// device holds (the "heli" view's zoom is in its projection); false behind
// the eye.
bool Pixel(const Vec3& p, Point& out)
{
    platform::GfxMatrix view{}, projection{};
    Gfx.device->GetTransform(platform::TransformView, view);
    Gfx.device->GetTransform(platform::TransformProjection, projection);
    const double in[4] = {p.x, p.y, p.z, 1};
    double eye[4] = {}, clip[4] = {};
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            eye[j] += in[i] * view.m[i][j];
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            clip[j] += eye[i] * projection.m[i][j];
    if (clip[3] <= 1e-6)
        return false;
    out = {(clip[0] / clip[3] + 1) * 0.5 * Width - 0.5, (1 - clip[1] / clip[3]) * 0.5 * Height - 0.5};
    return true;
}

// Where a car stands and throws its shadow on the screen: its body's box
// (the body mesh's, through the car's place and turn) seen from the
// camera, and on the ground the box's shadow along the sun and the shadow
// of a core well inside the body (half its length and width, its middle
// third of height).
struct CarOnScreen {
    CarObject* car = nullptr;
    std::vector<Point> body, shadow, core;
};
CarOnScreen SeeOnScreen(CarObject& car, const Vec3& sun)
{
    CarOnScreen seen;
    seen.car = &car;
    const float* b = car.drawing.bodyMesh->box;
    const float ground = GroundUnder(car);
    const Vec3 at{FixedToMetres(car.position.x), FixedToMetres(car.position.y), FixedToMetres(car.position.z)};
    std::vector<Point> body, shadow, core;
    for (int k = 0; k < 8; ++k) {
        for (int part = 0; part < 2; ++part) {
            // The core: the lower half of the body, a tenth in from its
            // sides and a sixth in from its ends, where a car is solid.
            const float sx = part ? ((k & 1) ? 0.9f : 0.1f) : ((k & 1) ? 1.0f : 0.0f);
            const float sy = part ? ((k & 2) ? 0.85f : 0.15f) : ((k & 2) ? 1.0f : 0.0f);
            const float sz = part ? ((k & 4) ? 0.5f : 0.0f) : ((k & 4) ? 1.0f : 0.0f);
            const Vec3 local{b[0] + (b[3] - b[0]) * sx, b[1] + (b[4] - b[1]) * sy, b[2] + (b[5] - b[2]) * sz};
            const Vec3 turned = Rotate(car.rotation, local);
            const Vec3 p{at.x + turned.x, at.y + turned.y, at.z + turned.z};
            const float t = (p.z - ground) / sun.z;
            const Vec3 onGround{p.x - sun.x * t, p.y - sun.y * t, ground};
            Point pixel;
            if (part == 0 && Pixel(p, pixel))
                body.push_back(pixel);
            if (Pixel(onGround, pixel))
                (part ? core : shadow).push_back(pixel);
        }
    }
    if (body.size() == 8 && shadow.size() == 8 && core.size() == 8) {
        seen.body = ConvexHull(body);
        seen.shadow = ConvexHull(shadow);
        seen.core = ConvexHull(core);
    }
    return seen;
}

float DistanceToCamera(const CarObject& car)
{
    const FixedVector d = car.position - CurrentCamera->position;
    return std::hypot(FixedToMetres(d.x), FixedToMetres(d.y), FixedToMetres(d.z));
}

int Sum(const Picture& picture, size_t i)
{
    return picture.rgb[i * 3] + picture.rgb[i * 3 + 1] + picture.rgb[i * 3 + 2];
}

// What one car's shadow showed.
struct ShadowSeen {
    int slot = -1;
    int chosen = 0;
    float distance = 0;  // m from the camera
    int pixels = 0;      // of its core's shadow, beside every car's body
    int darker = 0;      // of those, darker with the shadows on
};

struct Watch {
    std::string folder;
    int frames = 0;
    int casters = -1, rendered = -1;
    int withMeshes = 0;         // cars that could cast
    float farthestChosen = 0, nearestLeft = 1e9f;
    std::vector<ShadowSeen> cars;
    int changed = 0;            // pixels the shadows changed
    int changedElsewhere = 0;   // of those, outside every chosen car's shadow and every car
    int allocations = -1;       // in a frame drawn with shadows
    int allocationsWithout = -1;  // and without
    int choiceAllocations = -1;   // in choosing the cars and rendering their shadows
} Seen;

void SeeShadows(Race& race)
{
    BeginDisplayPass();
    StartCountingAllocations();
    GetSessionDrawHooks().drawFrame(*CurrentSession);
    Seen.allocationsWithout = StopCountingAllocations();
    EndDeviceScene();
    EditSettings([](SettingsRecord& settings) { settings.shadowMode = 2; });
    // The software renderer compiles its programs for the new states in
    // the first frames.
    for (int warm = 0; warm < 3; ++warm)
        DrawAndShoot(Seen.folder + "/warm.bmp");
    BeginDisplayPass();
    StartCountingAllocations();
    GetSessionDrawHooks().drawFrame(*CurrentSession);
    Seen.allocations = StopCountingAllocations();
    EndDeviceScene();
    // The choice alone, in the view just drawn.
    BeginDisplayPass();
    BeginDeviceScene();
    StartCountingAllocations();
    SelectShadowCars(nullptr);
    Seen.choiceAllocations = StopCountingAllocations();
    EndDeviceScene();
    const Picture on = DrawAndShoot(Seen.folder + "/shadows_on.bmp");
    Seen.casters = ShadowCasters.count;
    Seen.rendered = ShadowCasters.rendered;
    std::vector<const NamedMesh*> chosenMeshes;
    for (int i = 0; i < ShadowCasters.count; ++i)
        chosenMeshes.push_back(ShadowCasters.casters[i].meshes[0].mesh);
    EditSettings([](SettingsRecord& settings) { settings.shadowMode = 0; });
    const Picture off = DrawAndShoot(Seen.folder + "/shadows_off.bmp");
    if (on.rgb.size() != off.rgb.size() || on.width != Width || on.height != Height)
        return;

    const Vec3 sun = SunDirection();
    std::vector<CarOnScreen> screens;
    for (int slot = 0; slot < RaceSlotsInUse(race); ++slot) {
        CarObject* car = GetRaceSlotCar(race, slot);
        if (!car || !car->drawing.bodyMesh)
            continue;
        ++Seen.withMeshes;
        ShadowSeen seen;
        seen.slot = slot;
        seen.distance = DistanceToCamera(*car);
        seen.chosen = std::count(chosenMeshes.begin(), chosenMeshes.end(), car->drawing.bodyMesh) > 0;
        if (seen.chosen)
            Seen.farthestChosen = std::max(Seen.farthestChosen, seen.distance);
        else
            Seen.nearestLeft = std::min(Seen.nearestLeft, seen.distance);
        Seen.cars.push_back(seen);
        screens.push_back(SeeOnScreen(*car, sun));
    }
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const size_t i = size_t(y) * Width + size_t(x);
            bool nearCar = false, onCar = false, inShadow = false;
            for (size_t c = 0; c < screens.size(); ++c) {
                nearCar = nearCar || Depth(screens[c].body, x, y) > -Outside;
                onCar = onCar || Depth(screens[c].body, x, y) > -Beside;
                inShadow = inShadow || (Seen.cars[c].chosen && Depth(screens[c].shadow, x, y) > -Outside);
            }
            const int difference = std::abs(Sum(on, i) - Sum(off, i));
            if (difference > ChangedBy) {
                ++Seen.changed;
                Seen.changedElsewhere += !nearCar && !inShadow;
            }
            if (onCar)
                continue;
            // A car left out is looked at only where no chosen car's
            // shadow falls.
            for (size_t c = 0; c < screens.size(); ++c)
                if (Depth(screens[c].core, x, y) >= Inside && (Seen.cars[c].chosen || !inShadow)) {
                    ++Seen.cars[c].pixels;
                    Seen.cars[c].darker += Sum(on, i) < Sum(off, i) - ShadedBy;
                }
        }
}

void AfterFrame(Race& race)
{
    ++Seen.frames;
    EndDeviceScene();
    if (Seen.frames == FollowFrame) {
        SetViewCar(GetRaceSlotCar(race, RaceSlotsInUse(race) - 1));
        SelectView(ViewFollow);
    } else if (Seen.frames == HeliFrame) {
        SetViewCar(GetRaceSlotCar(race, RaceSlotsInUse(race) / 2));
        SelectView(ViewHeli);
    } else if (Seen.frames == ZoomFrame) {
        SetModifierKeys(0, 1, 0);
        SetArrowHeld(0, 1);
    } else if (Seen.frames == ZoomReleaseFrame) {
        SetArrowHeld(0, 0);
        SetModifierKeys(0, 0, 0);
    } else if (Seen.frames == ShotFrame) {
        SeeShadows(race);
    }
    PresentBackBuffer();
    BeginDisplayPass();
}

void InstallDrawing()
{
    InstallRaceDrawing(Width, Height);
    EditSettings([](SettingsRecord& settings) {
        settings.showMap = 0;
        settings.showNames = 0;
        settings.hazeEffect = 0;
        settings.shadowMode = 0;
    });
    SetFogEnabled(0);
    BeginDisplayPass();
}

class CarShadowsGlTest : public DrawnRaceSuite<CarShadowsGlTest> {
protected:
    static void SetUpTestSuite()
    {
        Seen = Watch{};
        Seen.folder = ShotFolder(std::string(QV_BINARY_DIR) + "/tests/graphics/car_shadows_shots");
        DrawRace(BuiltFolder(), Width, Height, AiRaceOptions(Cars, Site, Configuration, FrameMs, RaceSeconds),
                 InstallDrawing, AfterFrame);
    }
    void SetUp() override
    {
        DrawnRaceSuite::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_GT(Seen.frames, ShotFrame) << "the race ended before the shadows were pictured";
    }
};

TEST_F(CarShadowsGlTest, ACarDarkensTheRoadWhereTheSunProjectsItsBodyAndNothingElse)
{
    int checked = 0;
    for (const ShadowSeen& car : Seen.cars) {
        if (!car.chosen || car.pixels < LeastShadowPixels)
            continue;
        SCOPED_TRACE(car.slot);
        ++checked;
        EXPECT_GE(car.darker, car.pixels * 95 / 100) << "of " << car.pixels << " pixels under its shadow";
    }
    EXPECT_GE(checked, 3) << "cars whose shadow shows beside them";
    EXPECT_GT(Seen.changed, 0);
    EXPECT_LE(Seen.changedElsewhere, Seen.changed / 200) << "of " << Seen.changed << " pixels the shadows changed";
}

TEST_F(CarShadowsGlTest, OnlyTheSixteenCarsNearestTheCameraCast)
{
    ASSERT_GT(Seen.withMeshes, MaxRenderedShadowCasters);
    EXPECT_EQ(Seen.casters, MaxRenderedShadowCasters);
    EXPECT_EQ(Seen.rendered, MaxRenderedShadowCasters);
    EXPECT_LE(Seen.farthestChosen, Seen.nearestLeft);
    // A car left out darkens nothing where its shadow would fall.
    for (const ShadowSeen& car : Seen.cars) {
        if (!car.chosen && car.pixels >= LeastShadowPixels) {
            EXPECT_LE(car.darker, car.pixels / 100) << car.slot;
        }
    }
}

// (Scenery whose level of detail changes with the eye's distance builds
// its drawable again in some frames, with or without shadows.)
TEST_F(CarShadowsGlTest, ShadowsAddNoAllocationToAFrame)
{
    EXPECT_EQ(Seen.choiceAllocations, 0);
    EXPECT_LE(Seen.allocations, Seen.allocationsWithout);
}

} // namespace
