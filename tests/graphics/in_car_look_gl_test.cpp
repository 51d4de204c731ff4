// A short race of AI cars drawn through the session on OpenGL (Mesa in a
// private X server), while the cars stand on the grid: the driver's eye
// turned by the mouse, a head tracker and the controllers' look axes, read
// from the view matrix the device received, and
// the haze of the world's light scheme, seen in the pictures: a far car
// fades to the fog colour while the near one keeps its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "drawn_race_suite.h"
#include "graphics/in_car_look.h"
#include "graphics/local.h"
#include "graphics/scene_haze.h"
#include "graphics/services.h"
#include "headless_race/headless_race.h"
#include "platform/gfx.h"
#include "race_drawing.h"
#include "session/services.h"
#include "support/bmp_picture.h"
#include "support/shot_folder.h"
#include "support/built_game.h"
#include "support/x_server.h"
#include "vehicle/services.h"
#include "world/services.h"

namespace {

const auto* const Server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

constexpr float Pi = std::numbers::pi_v<float>;
constexpr int Width = 640, Height = 480;
// The race: a few AI cars on the headless race's example site, in frames
// of 50 ms, given up long before the lights go out.
constexpr int Cars = 20, Site = 6, Configuration = 4, FrameMs = 50, RaceSeconds = 4;
// The driver's view of the car at the back of the grid is chosen on this
// frame, and settles for a few frames before the mouse moves.
constexpr int DriverViewFrame = 5, FirstPointerFrame = 10;
// The far car of the haze: it shows this many pixels at least, and reaches
// this far in front of its place (m).
constexpr int LeastFarPixels = 40;
constexpr float FarCarReach = 3.0f;

std::string BuiltFolder()
{
    static BuiltGame game(std::string(QV_BINARY_DIR) + "/tests/graphics/in_car_look_game_");
    return game.path;
}

Vec3 Column(const CarObject& car, int column)
{
    const float* m = car.rotation.m;
    return {m[column], m[3 + column], m[6 + column]};
}

// The axes of the view the device holds, in the world.
struct ViewAxes {
    Vec3 right, up, forward;
};
ViewAxes DeviceViewAxes()
{
    platform::GfxMatrix m{};
    Gfx.device->GetTransform(platform::TransformView, m);
    return {{m.m[0][0], m.m[1][0], m.m[2][0]}, {m.m[0][1], m.m[1][1], m.m[2][1]}, {m.m[0][2], m.m[1][2], m.m[2][2]}};
}

// A pointer placement and look settings, and the look the rule gives for
// them (heading left positive, pitch up positive; rad).
struct PointerCase {
    const char* what;
    int lookFunction;
    float amount, reduce;
    int moved;   // the pointer is over the window
    int menu;    // a screen is open over the race
    int x, y;    // pixels
    float heading, pitch;
};

const std::vector<PointerCase>& PointerCases()
{
    static const std::vector<PointerCase> cases = {
        {"in the middle", LookByMouseX, 1, 0, 1, 0, Width / 2, Height / 2, 0, 0},
        {"a quarter of the width left", LookByMouseX, 1, 0, 1, 0, Width / 4, Height / 2, Pi / 2, 0},
        {"an eighth of the width right", LookByMouseX, 1, 0, 1, 0, Width * 5 / 8, Height / 2, -Pi / 4, 0},
        {"at the left edge", LookByMouseX, 1, 0, 1, 0, 0, Height / 2, Pi, 0},
        {"twice as sensitive, held to the range", LookByMouseX, 2, 0, 1, 0, Width / 8, Height / 2, Pi, 0},
        // The centre reduction: near the middle the eye hardly turns (a
        // tenth of the way cubed), half way half reduced
        // (0.5 x (0.5 x 0.25 + 0.5)).
        {"near the middle, centre reduced", LookByMouseX, 1, 1, 1, 0, Width * 9 / 20, Height / 2, Pi * 0.001f, 0},
        {"half way left, half reduced", LookByMouseX, 1, 0.5f, 1, 0, Width / 4, Height / 2, Pi * 0.3125f, 0},
        {"up and left, looking across only", LookByMouseX, 1, 0, 1, 0, Width / 4, Height / 4, Pi / 2, 0},
        {"up and left, looking both ways", LookByMouseXY, 1, 0, 1, 0, Width / 4, Height / 4, Pi / 2, Pi / 16},
        {"down, looking both ways", LookByMouseXY, 1, 0, 1, 0, Width / 2, Height, 0, -Pi / 8},
        {"outside the window", LookByMouseX, 1, 0, 0, 0, Width / 4, Height / 2, 0, 0},
        {"under a screen open over the race", LookByMouseX, 1, 0, 1, 1, Width / 4, Height / 2, 0, 0},
        {"the controllers' look", LookByAxes, 1, 0, 1, 0, Width / 4, Height / 2, 0, 0},
    };
    return cases;
}

// What the head tracker and the controllers' look axes report, and the
// look the rule gives for them (heading left, pitch up and roll to the
// right side down positive; rad) and the head's move (m: right, forward,
// up).
struct DeviceCase {
    const char* what;
    int lookFunction;
    int trackerLoaded, trackerFresh;
    HeadTrackerLook pose;
    int axes;
    float axis[3];
    float heading, pitch, roll;
    float headOffset[3];
};

constexpr float HalfTurn = 16383, Metre = 65536;

const std::vector<DeviceCase>& DeviceCases()
{
    static const std::vector<DeviceCase> cases = {
        {"the tracker turned left an eighth of a turn", LookByAxes, 1, 1, {0, 0, HalfTurn / 4, 0, 0, 0}, 0, {},
         Pi / 4, 0, 0, {}},
        {"the tracker turned back, held to a quarter turn", LookByAxes, 1, 1, {0, 0, -HalfTurn, 0, 0, 0}, 0, {},
         -Pi / 2, 0, 0, {}},
        {"the tracker looking up", LookByAxes, 1, 1, {0, -HalfTurn / 5, 0, 0, 0, 0}, 0, {}, 0, Pi / 5, 0, {}},
        {"the tracker looking far down, held", LookByAxes, 1, 1, {0, HalfTurn / 2, 0, 0, 0, 0}, 0, {}, 0,
         -0.133f * Pi, 0, {}},
        {"the tracker rolled", LookByAxes, 1, 1, {-HalfTurn / 8, 0, 0, 0, 0, 0}, 0, {}, 0, 0, Pi / 8, {}},
        {"the tracker turned, tilted and moved", LookByAxes, 1, 1,
         {HalfTurn / 10, HalfTurn / 10, -HalfTurn / 6, Metre / 10, Metre / 20, -Metre / 5}, 0, {},
         -Pi / 6, -0.1f * Pi, -0.1f * Pi, {-0.1f, 0.2f, 0.05f}},
        // A loaded tracker that sends no fresh frame holds the look ahead,
        // whatever the axes say.
        {"a stale tracker", LookByAxes, 1, 0, {0, 0, HalfTurn / 4, 0, 0, 0}, ThreeLookAxes, {0.5f, 0.5f, 0.5f}, 0, 0,
         0, {}},
        {"the heading axis half right", LookByAxes, 0, 0, {}, HeadingLookAxis, {0.5f, 0, 0}, -Pi / 2, 0, 0, {}},
        {"the heading axis all the way left", LookByAxes, 0, 0, {}, HeadingLookAxis, {-1, 0, 0}, Pi, 0, 0, {}},
        {"the heading axis in its dead zone", LookByAxes, 0, 0, {}, HeadingLookAxis, {0.0005f, 0, 0}, 0, 0, 0, {}},
        {"three axes", LookByAxes, 0, 0, {}, ThreeLookAxes, {-0.25f, -0.5f, 0.25f}, Pi / 4, Pi / 4, -Pi / 8, {}},
        {"three axes past their ends, held", LookByAxes, 0, 0, {}, ThreeLookAxes, {-3, 0, 2}, Pi, 0, -Pi / 2, {}},
        {"the axes under the mouse look function", LookByMouseX, 0, 0, {}, ThreeLookAxes, {0.5f, 0.5f, 0.5f}, 0, 0,
         0, {}},
    };
    return cases;
}

// The device case the fake devices report; none before the first.
const DeviceCase* FakeDevices = nullptr;

void InstallFakeDevices()
{
    SessionInputHooks hooks = GetSessionInputHooks();
    hooks.isHeadTrackerLoaded = [] { return FakeDevices ? FakeDevices->trackerLoaded : 0; };
    hooks.readHeadTracker = [](HeadTrackerLook& look) {
        if (!FakeDevices || !FakeDevices->trackerFresh)
            return 0;
        look = FakeDevices->pose;
        return 1;
    };
    hooks.lookAxes = [](float values[3]) {
        for (int i = 0; i < 3; ++i)
            values[i] = FakeDevices ? FakeDevices->axis[i] : 0;
        return FakeDevices ? FakeDevices->axes : int(NoLookAxes);
    };
    SetSessionInputHooks(hooks);
}

struct LookSeen {
    float heading = 0, pitch = 0, roll = 0;
    float stateAngle = 0;  // the driver's look state the car reads
    float headOffset[3] = {};
};

// The haze seen on two cars: the near one (the viewed car, from the "fol"
// view) and the farthest one ahead, as the distance of their pixels to
// the fog colour and the mean change of the near car's pixels.
struct HazeSeen {
    int nearPixels = 0, farPixels = 0;
    float farDistance = 0;           // m ahead of the eye
    double farToFogClear = 0;        // haze off
    double farToFogHazy = 0;         // haze on: the median pixel's
    double farToFogHazyMean = 0;     // and the mean, told when it fails
    double nearToFogClear = 0;
    double nearChange = 0;           // mean change of a channel with the haze on
    uint8_t fog[3] = {};
};

struct Watch {
    std::string folder;
    int frames = 0;
    std::vector<LookSeen> looks;
    HazeSeen haze;
} Seen;

using Picture = BmpPicture;

Picture DrawAndShoot(const std::string& file)
{
    BeginDisplayPass();
    GetSessionDrawHooks().drawFrame(*CurrentSession);
    EndDeviceScene();
    return SaveScreenshot(file.c_str()) == 0 ? ReadBmpPicture(file) : Picture{};
}

// The pixels of a car: those that drawing the frame without its body
// changes.
std::vector<int> CarPixels(CarObject& car, const Picture& with, const std::string& file)
{
    ObjectModel* body = car.data.bodyModel;
    car.data.bodyModel = nullptr;
    const Picture without = DrawAndShoot(file);
    car.data.bodyModel = body;
    std::vector<int> pixels;
    if (without.rgb.size() != with.rgb.size())
        return pixels;
    for (int i = 0; i < with.width * with.height; ++i) {
        int d = 0;
        for (int c = 0; c < 3; ++c)
            d += std::abs(with.rgb[size_t(i * 3 + c)] - without.rgb[size_t(i * 3 + c)]);
        if (d > 24)
            pixels.push_back(i);
    }
    return pixels;
}

double MeanToColour(const Picture& picture, const std::vector<int>& pixels, const uint8_t* colour)
{
    double sum = 0;
    for (int i : pixels)
        for (int c = 0; c < 3; ++c)
            sum += std::abs(picture.rgb[size_t(i * 3 + c)] - colour[c]);
    return pixels.empty() ? 0 : sum / double(pixels.size() * 3);
}

// The middle of the pixels' distances to a colour (mean over the channels).
// The far car is a few dozen pixels, and its edge pixels may be covered
// differently by the frame drawn with and without the haze on another
// processor's renderer: a few of them must not decide its colour.
double MedianToColour(const Picture& picture, const std::vector<int>& pixels, const uint8_t* colour)
{
    std::vector<double> distances;
    for (int i : pixels) {
        double sum = 0;
        for (int c = 0; c < 3; ++c)
            sum += std::abs(picture.rgb[size_t(i * 3 + c)] - colour[c]);
        distances.push_back(sum / 3);
    }
    if (distances.empty())
        return 0;
    const auto middle = distances.begin() + std::ptrdiff_t(distances.size() / 2);
    std::nth_element(distances.begin(), middle, distances.end());
    return *middle;
}

double MeanChange(const Picture& a, const Picture& b, const std::vector<int>& pixels)
{
    double sum = 0;
    for (int i : pixels)
        for (int c = 0; c < 3; ++c)
            sum += std::abs(a.rgb[size_t(i * 3 + c)] - b.rgb[size_t(i * 3 + c)]);
    return pixels.empty() ? 0 : sum / double(pixels.size() * 3);
}

// The cars the view shows well inside the screen, farthest from the eye
// first, with their depths (m along the eye's forward axis: the haze grows
// with the depth, not with the distance, and a car near the screen's edge
// lies metres nearer by depth than by distance).
std::vector<std::pair<float, CarObject*>> CarsInViewFarthestFirst(Race& race, const CarObject* viewed)
{
    std::vector<std::pair<float, CarObject*>> cars;
    const Vec3 forward = DeviceViewAxes().forward;
    for (int slot = 0; slot < RaceSlotsInUse(race); ++slot) {
        CarObject* car = GetRaceSlotCar(race, slot);
        float x = 0, y = 0;
        if (!car || car == viewed || !ProjectToScreen(car->position, x, y) || std::fabs(x) > 0.8f ||
            std::fabs(y) > 0.8f)
            continue;
        const FixedVector d = car->position - CurrentCamera->position;
        cars.push_back({Dot(forward, Vec3{FixedToMetres(d.x), FixedToMetres(d.y), FixedToMetres(d.z)}), car});
    }
    std::sort(cars.begin(), cars.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    return cars;
}

// From the "fol" view behind the car at the back of the grid: the frame
// without haze, then with the scheme's haze made to hide everything a
// little nearer than the farthest car ahead.
void SeeHaze(Race& race, CarObject* viewed)
{
    HazeSeen& seen = Seen.haze;
    const std::string name = Seen.folder + "/haze";
    EditSettings([](SettingsRecord& settings) { settings.hazeEffect = 0; });
    const Picture clear = DrawAndShoot(name + "_off.bmp");
    // The farthest car that shows enough of itself (nearer ones may hide
    // the farthest).
    std::vector<int> farPixels;
    for (const auto& [distance, car] : CarsInViewFarthestFirst(race, viewed)) {
        farPixels = CarPixels(*car, clear, name + "_off_without_far.bmp");
        seen.farDistance = distance;
        if (farPixels.size() >= size_t(LeastFarPixels))
            break;
    }
    const std::vector<int> nearPixels = CarPixels(*viewed, clear, name + "_off_without_near.bmp");
    seen.nearPixels = int(nearPixels.size());
    seen.farPixels = int(farPixels.size());

    World& world = *const_cast<World*>(CurrentWorld);
    LightScheme& scheme = world.schemes[size_t(std::clamp(world.lightScheme, 0, int(world.schemes.size()) - 1))];
    // The density whose haze hides everything from a little in front of
    // the far car (its place is its middle) on.
    scheme.fogValue = 2 * std::numbers::ln2_v<float> / (seen.farDistance - FarCarReach);
    seen.fog[0] = scheme.fog.r;
    seen.fog[1] = scheme.fog.g;
    seen.fog[2] = scheme.fog.b;
    EditSettings([](SettingsRecord& settings) { settings.hazeEffect = 1; });
    const Picture hazy = DrawAndShoot(name + "_on.bmp");
    EditSettings([](SettingsRecord& settings) { settings.hazeEffect = 0; });

    seen.farToFogClear = MeanToColour(clear, farPixels, seen.fog);
    seen.farToFogHazy = MedianToColour(hazy, farPixels, seen.fog);
    seen.farToFogHazyMean = MeanToColour(hazy, farPixels, seen.fog);
    seen.nearToFogClear = MeanToColour(clear, nearPixels, seen.fog);
    seen.nearChange = MeanChange(clear, hazy, nearPixels);
}

void AfterFrame(Race& race)
{
    ++Seen.frames;
    EndDeviceScene();
    CarObject* viewed = GetRaceSlotCar(race, RaceSlotsInUse(race) - 1);
    const std::vector<PointerCase>& cases = PointerCases();
    const int pointerCase = Seen.frames - FirstPointerFrame;
    const std::vector<DeviceCase>& devices = DeviceCases();
    const int lookCases = int(cases.size() + devices.size());
    // The look of the last frame's pointer or devices, from the view it
    // drew.
    if (pointerCase >= 1 && pointerCase <= lookCases) {
        const ViewAxes view = DeviceViewAxes();
        const Vec3 right = Column(*viewed, 0), forward = Column(*viewed, 1), up = Column(*viewed, 2);
        LookSeen seen;
        seen.heading = std::atan2(-Dot(view.forward, right), Dot(view.forward, forward));
        seen.pitch = std::asin(std::clamp(Dot(view.forward, up), -1.0f, 1.0f));
        seen.roll = std::atan2(-Dot(view.right, up), Dot(view.up, up));
        float low = 0, high = 0;
        GetDriverLookState(seen.stateAngle, low, high);
        std::copy(SessionCamera.headOffset, SessionCamera.headOffset + 3, seen.headOffset);
        Seen.looks.push_back(seen);
    }
    if (Seen.frames == DriverViewFrame) {
        SetViewCar(viewed);
        SelectView(ViewDriver);
    } else if (pointerCase >= 0 && pointerCase < int(cases.size())) {
        const PointerCase& next = cases[size_t(pointerCase)];
        EditSettings([&next](SettingsRecord& settings) {
            settings.steerLook = next.lookFunction;
            settings.steerLookAmount = next.amount;
            settings.steerLookReduce = next.reduce;
        });
        SessionInputHooks hooks = GetSessionInputHooks();
        hooks.isChildOpen = next.menu ? [](Screen*) { return 1; } : [](Screen*) { return 0; };
        SetSessionInputHooks(hooks);
        InputStateRecord input = InputState;
        input.mouseMoved = next.moved;
        input.lastMousePixel[0] = next.x;
        input.lastMousePixel[1] = next.y;
        SetInputState(input);
    } else if (pointerCase >= int(cases.size()) && pointerCase < lookCases) {
        const DeviceCase& next = devices[size_t(pointerCase) - cases.size()];
        if (pointerCase == int(cases.size())) {
            SetInputState(InputStateRecord{});
            InstallFakeDevices();
        }
        EditSettings([&next](SettingsRecord& settings) { settings.steerLook = next.lookFunction; });
        FakeDevices = &next;
    } else if (pointerCase == lookCases) {
        FakeDevices = nullptr;
        SelectView(ViewFollow);
    } else if (pointerCase == lookCases + 2) {
        SeeHaze(race, viewed);
    }
    PresentBackBuffer();
    BeginDisplayPass();
}

void InstallDrawing()
{
    InstallRaceDrawing(Width, Height);
    // The look straight from the pointer: no tilt of the eye by the car's
    // movement, no mirrors drawn first.
    EditSettings([](SettingsRecord& settings) {
        settings.tiltDpg = 0;
        settings.mirrorInternal = 0;
        settings.showMap = 0;
        settings.showNames = 0;
        settings.hazeEffect = 0;
    });
    // As the program starts: the device is made with the haze compiled
    // into its shaders, and the fog off until a scene asks for it.
    SetFogEnabled(0);
    BeginDisplayPass();
}

class InCarLookGlTest : public DrawnRaceSuite<InCarLookGlTest> {
protected:
    static void SetUpTestSuite()
    {
        Seen = Watch{};
        Seen.folder = ShotFolder(std::string(QV_BINARY_DIR) + "/tests/graphics/in_car_look_shots");
        DrawRace(BuiltFolder(), Width, Height, AiRaceOptions(Cars, Site, Configuration, FrameMs, RaceSeconds),
                 InstallDrawing, AfterFrame);
    }
};

TEST_F(InCarLookGlTest, TheMouseTurnsTheDriversEyeByItsPlaceAcrossTheWindow)
{
    const std::vector<PointerCase>& cases = PointerCases();
    ASSERT_EQ(Seen.looks.size(), cases.size() + DeviceCases().size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        const LookSeen& seen = Seen.looks[i];
        // Straight back is the same look either way round.
        const float heading = std::fabs(cases[i].heading) == Pi ? std::fabs(seen.heading) : seen.heading;
        EXPECT_NEAR(heading, cases[i].heading, 0.002f);
        EXPECT_NEAR(seen.pitch, cases[i].pitch, 0.002f);
        // The car shows the look the driver's eye has.
        EXPECT_NEAR(seen.stateAngle, cases[i].heading, 0.002f);
    }
}

TEST_F(InCarLookGlTest, TheHeadTrackerAndTheLookAxesTurnTheDriversEye)
{
    const std::vector<PointerCase>& pointers = PointerCases();
    const std::vector<DeviceCase>& cases = DeviceCases();
    ASSERT_EQ(Seen.looks.size(), pointers.size() + cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        const LookSeen& seen = Seen.looks[pointers.size() + i];
        const float heading = std::fabs(cases[i].heading) == Pi ? std::fabs(seen.heading) : seen.heading;
        EXPECT_NEAR(heading, cases[i].heading, 0.002f);
        EXPECT_NEAR(seen.pitch, cases[i].pitch, 0.002f);
        EXPECT_NEAR(seen.roll, cases[i].roll, 0.002f);
        EXPECT_NEAR(seen.stateAngle, cases[i].heading, 0.002f);
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(seen.headOffset[axis], cases[i].headOffset[axis], 1e-5f) << axis;
    }
}

TEST_F(InCarLookGlTest, TheHazeFadesAFarCarToTheFogColourAndLeavesTheNearOne)
{
    const HazeSeen& seen = Seen.haze;
    ASSERT_GT(seen.farDistance, 40.0f) << "a car far ahead of the eye";
    ASSERT_GE(seen.farPixels, LeastFarPixels);
    ASSERT_GE(seen.nearPixels, 1000);
    // The far car drawn in its own colours, then in the fog's.
    EXPECT_GT(seen.farToFogClear, 12.0);
    EXPECT_LT(seen.farToFogHazy, 4.0) << "mean " << seen.farToFogHazyMean << " over " << seen.farPixels
                                      << " pixels of the car " << seen.farDistance << " m away";
    // The near car keeps its colours (it stands a few metres from the eye:
    // its farthest point fades by a few hundredths at most).
    EXPECT_GT(seen.nearToFogClear, 12.0);
    EXPECT_LT(seen.nearChange, 0.15 * seen.nearToFogClear);
}

// The light schemes carry a haze density; a stored distance keeps its
// meaning, and a scheme without haze has none.
TEST(HazeEndTest, TheSchemesFogValueIsADensityOrADistance)
{
    const struct {
        float value, end;
    } cases[] = {
        {0.0005f, 2 * std::numbers::ln2_v<float> / 0.0005f},  // clear
        {0.002f, 2 * std::numbers::ln2_v<float> / 0.002f},    // overcast
        {0.5f, HazeStart + 1},  // thicker than the eye can see through: just past the start
        {800.0f, 800.0f},       // a distance
        {0.0f, 0.0f},
        {-0.01f, 0.0f},
        {std::nanf(""), 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(HazeEnd(c.value), c.end) << c.value;
}

} // namespace
