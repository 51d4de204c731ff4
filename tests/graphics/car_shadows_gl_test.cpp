// The cars' shadows on the world, in a race of 20 AI cars drawn through
// the session on OpenGL (Mesa in a private X server) while the cars stand
// on the grid in the sun, seen from the "heli" camera above the car in the
// middle of the grid: a car that casts darkens the road where rays from the
// sun of the site's light scheme through its body meet the ground, the
// frame drawn with shadows off is the same everywhere else, only the 16
// cars nearest the camera cast, and choosing them allocates nothing. Two
// small set-ups follow: the middle car's wheels moved out from its sides
// (each throws its own shadow), and a neighbour held above it up the sun's
// rays (its shadow falls on the car's roof, and not back on itself). Last
// the middle car is seen in the custom in-car view: it casts there, unless
// its car data keeps its wheels out of the cockpit.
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

// A place on the screen where a shadow falls on something the test put
// there: how many of its pixels were checked, and how many were darker.
struct PlaceSeen {
    int pixels = 0, darker = 0;
    int shaded = 0;  // darkened as deep as a shadow: to 60 % of their light or less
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
    int changedOutsideAreas = 0;  // of those, outside every caster's screen area
    int allocations = -1;       // in a frame drawn with shadows
    int allocationsWithout = -1;  // and without
    int choiceAllocations = -1;   // in choosing the cars and rendering their shadows
    int wheels = 0;
    PlaceSeen wheelShadows[8];    // each wheel's, moved out from the car's side
    PlaceSeen onCar;              // a car's roof under a car held above it
    PlaceSeen aboveCar;           // the roof of the car held above
    // The custom in-car view of a car, as its data leaves its wheels in
    // the cockpit and keeps them out: how the car was drawn, whether it
    // was a caster, and how many casters the view had.
    struct CustomViewSeen {
        int drawKind = -1;
        int casts = -1;
        int casters = 0;
    } customView[2];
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
    std::vector<ShadowScreenArea> areas;
    for (int i = 0; i < ShadowCasters.count; ++i) {
        chosenMeshes.push_back(ShadowCasters.casters[i].meshes[0].mesh);
        areas.push_back(ShadowCasters.casters[i].screen);
    }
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
                const bool inArea = std::any_of(areas.begin(), areas.end(), [x, y](const ShadowScreenArea& a) {
                    return a.whole || (x >= a.left && x < a.right && y >= a.top && y < a.bottom);
                });
                Seen.changedOutsideAreas += !inArea;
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

// The corners of the part of a mesh's box between the fractions lo and hi
// of its extent (a third each for x, y, z), placed by world (m).
std::vector<Vec3> BoxPart(const float* box, const Matrix44& world, const Vec3& lo, const Vec3& hi)
{
    std::vector<Vec3> corners;
    for (int k = 0; k < 8; ++k) {
        const float f[3] = {(k & 1) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 4) ? hi.z : lo.z};
        float p[3], q[4];
        for (int c = 0; c < 3; ++c)
            p[c] = box[c] + (box[c + 3] - box[c]) * f[c];
        TransformPoint44(world, p, q);
        corners.push_back({q[0], q[1], q[2]});
    }
    return corners;
}

// The points carried along the sun's rays onto the level height.
std::vector<Vec3> AlongSun(const std::vector<Vec3>& points, const Vec3& sun, float height)
{
    std::vector<Vec3> moved;
    for (const Vec3& p : points) {
        const float t = (p.z - height) / sun.z;
        moved.push_back({p.x - sun.x * t, p.y - sun.y * t, height});
    }
    return moved;
}

// The convex outline of the points on the screen; empty when one is
// behind the eye.
std::vector<Point> OnScreen(const std::vector<Vec3>& points)
{
    std::vector<Point> pixels;
    for (const Vec3& p : points) {
        Point pixel;
        if (!Pixel(p, pixel))
            return {};
        pixels.push_back(pixel);
    }
    return ConvexHull(pixels);
}

// The pixels inside the outline (at least inside deep) and at least
// outside away from every outline of avoid, darker with the shadows on.
PlaceSeen Compare(const Picture& on, const Picture& off, const std::vector<Point>& place,
                  const std::vector<std::vector<Point>>& avoid, double inside = Inside, double outside = Outside)
{
    PlaceSeen seen;
    if (on.rgb.size() != off.rgb.size() || on.width != Width || on.height != Height || place.empty())
        return seen;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            if (Depth(place, x, y) < inside)
                continue;
            bool near = false;
            for (const std::vector<Point>& other : avoid)
                near = near || Depth(other, x, y) > -outside;
            if (near)
                continue;
            const size_t i = size_t(y) * Width + size_t(x);
            ++seen.pixels;
            seen.darker += Sum(on, i) < Sum(off, i) - ShadedBy;
            seen.shaded += Sum(on, i) * 5 < Sum(off, i) * 3;
        }
    return seen;
}

// The frame with shadows on and off.
std::array<Picture, 2> ShootOnAndOff(const std::string& name)
{
    EditSettings([](SettingsRecord& settings) { settings.shadowMode = 2; });
    const Picture on = DrawAndShoot(Seen.folder + "/" + name + "_on.bmp");
    EditSettings([](SettingsRecord& settings) { settings.shadowMode = 0; });
    return {on, DrawAndShoot(Seen.folder + "/" + name + "_off.bmp")};
}

// The body boxes of the race's cars on the screen, a slot each (empty for
// a slot without a car's body).
std::vector<std::vector<Point>> CarBodiesOnScreen(Race& race)
{
    std::vector<std::vector<Point>> bodies(size_t(RaceSlotsInUse(race)));
    for (int slot = 0; slot < RaceSlotsInUse(race); ++slot)
        if (CarObject* car = GetRaceSlotCar(race, slot); car && car->drawing.bodyMesh)
            bodies[size_t(slot)] = OnScreen(BoxPart(car->drawing.bodyMesh->box, CarBodyMatrix(*car), {0, 0, 0}, {1, 1, 1}));
    return bodies;
}

// The car in the middle of the grid with its wheels 1.5 m further out
// from its sides and a metre up: each wheel throws its own shadow on the
// road beside the car's body and its shadow (the two wheels of an axle
// share one mesh).
void SeeWheelShadows(Race& race, const Vec3& sun)
{
    constexpr float Out = 1.5f;
    CarObject& car = *GetRaceSlotCar(race, RaceSlotsInUse(race) / 2);
    for (int i = 0; i < car.wheelCount; ++i) {
        car.wheels[i].hubPoint.x += car.wheels[i].hubPoint.x < 0 ? -Out : Out;
        car.wheels[i].hubPoint.z += 1.0f;
    }
    const auto pictures = ShootOnAndOff("wheels");
    const Matrix44 body = CarBodyMatrix(car);
    const float ground = GroundUnder(car);
    std::vector<std::vector<Point>> avoid = CarBodiesOnScreen(race);
    const float* box = car.drawing.bodyMesh->box;
    avoid.push_back(OnScreen(AlongSun(BoxPart(box, body, {0, 0, 0}, {1, 1, 1}), sun, ground)));
    std::vector<std::vector<Point>> cores;
    for (int i = 0; i < car.wheelCount && i < 8; ++i) {
        const Matrix44 world = CarWheelMatrix(car, i, body);
        const float* drum = CarWheelMesh(car, i)->box;
        avoid.push_back(OnScreen(BoxPart(drum, world, {0, 0, 0}, {1, 1, 1})));
        // The square within its eight sides.
        cores.push_back(OnScreen(AlongSun(BoxPart(drum, world, {0, 0.15f, 0.15f}, {1, 0.85f, 0.85f}), sun, ground)));
    }
    Seen.wheels = int(cores.size());
    // A wheel's shadow is a few pixels wide: its whole outline is looked at.
    for (size_t i = 0; i < cores.size(); ++i)
        Seen.wheelShadows[i] = Compare(pictures[0], pictures[1], cores[i], avoid, 0, Beside);
    for (int i = 0; i < car.wheelCount; ++i) {
        car.wheels[i].hubPoint.x -= car.wheels[i].hubPoint.x < 0 ? -Out : Out;
        car.wheels[i].hubPoint.z -= 1.0f;
    }
}

// A neighbour of the middle car held above it, its copy moved up the sun's
// rays by 2.5 m: every part of the middle car's body lies in its shadow,
// which darkens the car's roof; the car above, in the sun, keeps its light
// (the shadow of the car below falls away from it).
void SeeShadowOnACar(Race& race, const Vec3& sun)
{
    const int slot = RaceSlotsInUse(race) / 2;
    CarObject& car = *GetRaceSlotCar(race, slot);
    CarObject& above = *GetRaceSlotCar(race, slot + 1);
    const FixedVector place = above.position;
    const auto turn = above.rotation;
    constexpr float Lift = 2.5f;
    const float run = Lift / sun.z;
    above.position = car.position + MakeFixedVector(int32_t(std::lround(sun.x * run * 65536)),
                                                    int32_t(std::lround(sun.y * run * 65536)),
                                                    int32_t(std::lround(Lift * 65536)));
    above.rotation = car.rotation;
    const auto pictures = ShootOnAndOff("on_car");
    const float* box = car.drawing.bodyMesh->box;
    std::vector<std::vector<Point>> avoid = CarBodiesOnScreen(race);
    // The middle car itself is looked at; the one above hides what it covers.
    avoid.erase(avoid.begin() + slot);
    const std::vector<Point> roof = OnScreen(BoxPart(box, CarBodyMatrix(car), {0.2f, 0.25f, 1}, {0.8f, 0.75f, 1}));
    Seen.onCar = Compare(pictures[0], pictures[1], roof, avoid);
    const std::vector<Point> top = OnScreen(BoxPart(box, CarBodyMatrix(above), {0.2f, 0.25f, 1}, {0.8f, 0.75f, 1}));
    Seen.aboveCar = Compare(pictures[0], pictures[1], top, {});
    above.position = place;
    above.rotation = turn;
}

// The car data flag that keeps the wheels out of the cockpit.
constexpr int32_t NoWheelsInside = 1 << 5;

// The middle car in the custom in-car view drawing its body, the eye in
// the driver's seat, drawn with shadows: how the car was drawn and whether
// the view made it a caster. (From the seat the car's own floor and doors
// hide the road its shadow falls on.)
Watch::CustomViewSeen SeeCustomView(Race& race)
{
    Watch::CustomViewSeen seen;
    CarObject& car = *GetRaceSlotCar(race, RaceSlotsInUse(race) / 2);
    CustomViewRecord view = CustomView;
    view.drawKind = 2;
    EditCustomView(view);
    EditSettings([](SettingsRecord& settings) { settings.shadowMode = 2; });
    DrawAndShoot(Seen.folder + "/custom_warm.bmp");
    DrawAndShoot(Seen.folder + ((car.data.dataFlags & NoWheelsInside) ? "/custom_no_wheels.bmp" : "/custom.bmp"));
    seen.drawKind = SessionCamera.drawKind;
    seen.casts = 0;
    for (int i = 0; i < ShadowCasters.count; ++i)
        seen.casts += ShadowCasters.casters[i].meshes[0].mesh == car.drawing.bodyMesh;
    seen.casters = ShadowCasters.count;
    EditSettings([](SettingsRecord& settings) { settings.shadowMode = 0; });
    return seen;
}

// The custom view of the middle car as its data is, then with the flag
// that keeps its wheels out of the cockpit.
void SeeCustomViews(Race& race)
{
    CarObject& car = *GetRaceSlotCar(race, RaceSlotsInUse(race) / 2);
    SetViewCar(&car);
    SelectView(ViewCustom);
    const int32_t flags = car.data.dataFlags;
    car.data.dataFlags = flags & ~NoWheelsInside;
    Seen.customView[0] = SeeCustomView(race);
    car.data.dataFlags = flags | NoWheelsInside;
    Seen.customView[1] = SeeCustomView(race);
    car.data.dataFlags = flags;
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
        SeeWheelShadows(race, SunDirection());
        SeeShadowOnACar(race, SunDirection());
        SeeCustomViews(race);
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
    // The passes that multiply in further shadows draw only within their
    // casters' areas: a shadow outside its area would lose those passes.
    EXPECT_LE(Seen.changedOutsideAreas, Seen.changed / 200) << "of " << Seen.changed << " pixels the shadows changed";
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

TEST_F(CarShadowsGlTest, EachWheelThrowsItsOwnShadow)
{
    ASSERT_GE(Seen.wheels, 4);
    for (int i = 0; i < Seen.wheels; ++i) {
        SCOPED_TRACE(i);
        const PlaceSeen& wheel = Seen.wheelShadows[i];
        EXPECT_GE(wheel.pixels, LeastShadowPixels);
        EXPECT_GE(wheel.darker, wheel.pixels * 9 / 10) << "of " << wheel.pixels << " pixels under its shadow";
    }
}

TEST_F(CarShadowsGlTest, ACarHeldAboveAnotherDarkensItsRoofAndKeepsItsOwnLight)
{
    EXPECT_GE(Seen.onCar.pixels, LeastShadowPixels);
    EXPECT_GE(Seen.onCar.darker, Seen.onCar.pixels * 9 / 10) << "of " << Seen.onCar.pixels << " roof pixels";
    EXPECT_GE(Seen.aboveCar.pixels, LeastShadowPixels);
    // No shadow's depth on the car above: its skin's fine stripes may change
    // by a shade between the frames, as on cars no shadow reaches.
    EXPECT_LE(Seen.aboveCar.shaded, Seen.aboveCar.pixels / 20) << "of " << Seen.aboveCar.pixels << " pixels above";
}

TEST_F(CarShadowsGlTest, InTheCustomViewTheCarCastsUnlessItsDataKeepsItsWheelsOutOfTheCockpit)
{
    const struct {
        const char* data;
        int casts;
    } cases[] = {{"wheels in the cockpit", 1}, {"wheels kept out", 0}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(cases[i].data);
        const Watch::CustomViewSeen& seen = Seen.customView[i];
        EXPECT_EQ(seen.drawKind, CarDrawCustomInCar);
        EXPECT_EQ(seen.casts, cases[i].casts);
        // The other cars near the eye cast either way.
        EXPECT_EQ(seen.casters, MaxRenderedShadowCasters);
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
