// The cockpit drawn on OpenGL (Mesa in a private X server) for the data
// builder's cars: the steering wheel turned by the car's steering, seen
// along its column; when each view shows the wheel; the centre inset of a
// wheel-mounted dashboard, shown exactly while the wheel is not drawn; the
// passengers the setup seats, drawn at their seats; and skins found in the
// download folders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <string>
#include <vector>

#include "car_drawing_tables.h"
#include "graphics/local.h"
#include "graphics/services.h"
#include "graphics/session_view.h"
#include "platform/gfx.h"
#include "platform/gfx_texture_file.h"
#include "platform/gfx_util.h"
#include "session/services.h"
#include "support/bmp_picture.h"
#include "support/built_game.h"
#include "support/gl_device.h"
#include "support/temp_folder.h"
#include "support/x_server.h"
#include "vehicle/services.h"
#include "world/services.h"

namespace {

namespace fs = std::filesystem;
using namespace platform;

const auto* const Server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

constexpr uint32_t Background = 0xFF00FF80u;
constexpr double Degree = M_PI / 180;

// A picture of 0xAARRGGBB pixels, row by row.
struct Pixels {
    int width = 0, height = 0;
    std::vector<uint32_t> argb;

    uint32_t At(int x, int y) const { return argb[size_t(y) * size_t(width) + size_t(x)]; }
};

// The back buffer as the program's screenshot writes it.
Pixels BackBuffer()
{
    Pixels p;
    EXPECT_EQ(SaveScreenshot("shot.bmp"), 0);
    const BmpPicture picture = ReadBmpPicture("shot.bmp");
    p.width = picture.width;
    p.height = picture.height;
    for (int y = 0; y < p.height; y++)
        for (int x = 0; x < p.width; x++) {
            const uint8_t* c = picture.At(x, y);
            p.argb.push_back(0xFF000000u | uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2]);
        }
    return p;
}

// The data builder's cars, skins, set-ups, colours, figures and helmet in
// the test's folder, fresh tables with the drawing hooks installed, the
// device open and the figures and the helmet loaded.
class CarCockpitGlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(KeptGlSystem(), nullptr) << "no OpenGL back end on the private X server";
        static BuiltGame game(std::string(QV_BINARY_DIR) + "/tests/graphics/car_cockpit_game_");
        ASSERT_FALSE(game.path.empty()) << "the data builder failed";
        CopyGameData(game.path, folder.Path(), {"veh", "engine", "skins", "colours", "setups", "hmn", "pic", "move"});
        ASSERT_TRUE(ResetForCarDrawing());
        ASSERT_EQ(LoadHumans(nullptr), 1);
        ASSERT_EQ(LoadHelmet(), 1);
    }
    void TearDown() override
    {
        for (CarObject* car : cars) {
            DestroyCar(*car);
            delete car;
        }
        cars.clear();
        SetForceDisplay(0);
        FreeHelmet();
        FreeHumans();
        ResetGraphicsTables();
        ResetWorldTables();
        ResetVehicleTables();
    }

    // The first car of the data builder that passes the test, standing
    // straight at the origin.
    template <typename Fits>
    CarObject* LoadCarThat(Fits fits)
    {
        for (int c = 0; c < CarCount; c++) {
            auto* car = new CarObject;
            ConstructCar(*car);
            cars.push_back(car);
            if (LoadCarData(*car, CarNameTable[c].code, 0, 0, nullptr, 0, nullptr) != 1)
                continue;
            car->position = {};
            car->rotation = FloatMatrix{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
            if (fits(*car))
                return car;
        }
        return nullptr;
    }

    static void Look(const Vec3& eye, const Vec3& at, float fovTangent)
    {
        EditDerivedSettings([fovTangent](DerivedSettingsRecord& derived) { derived.fovTangent = fovTangent; });
        const Vec3 d{eye.x - at.x, eye.y - at.y, eye.z - at.z};
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        InitCamera(eye, Vec3{d.x / length, d.y / length, d.z / length}, ColourRecord{120, 120, 120, 0},
                   ColourRecord{160, 170, 200, 0});
        BeginDeviceScene();
        ::ClearTarget(Background, 3);
        BuildViewMatrix();
    }

    static void SetInternalShow(int value)
    {
        EditSettings([value](SettingsRecord& s) { s.internalShow = value; });
    }

    // The car drawn in the mode from the eye looking at the point (m, the
    // car at the origin), as the screen shows it.
    static Pixels Draw(CarObject& car, int mode, const Vec3& eye, const Vec3& at, CarDrawReport& report,
                       float fovTangent = 0.6f)
    {
        Look(eye, at, fovTangent);
        DrawCar(car, mode, nullptr, &report);
        EndDeviceScene();
        return BackBuffer();
    }

    static bool Pixel(const Vec3& point, const Pixels& screen, double& x, double& y)
    {
        float sx = 0, sy = 0;
        const FixedVector p = MakeFixedVector(FixedFromMetres(point.x).raw, FixedFromMetres(point.y).raw,
                                              FixedFromMetres(point.z).raw);
        if (ProjectToScreen(p, sx, sy) != 1)
            return false;
        x = (sx + 1) / 2 * screen.width;
        y = (sy + 1) / 2 * screen.height;
        return x >= 0 && y >= 0 && x < screen.width && y < screen.height;
    }

    TempFolder folder;
    std::vector<CarObject*> cars;
};

// A closed car seen from ahead and a little above: its driver shows through the
// windscreen (the picture changes where his head is when he sits in the
// car), and the windows are drawn blended over the cabin once the car's
// solid parts are drawn, not with them.
TEST_F(CarCockpitGlTest, TheDriverShowsThroughTheWindscreen)
{
    CarObject* car = LoadCarThat([](const CarObject& c) { return std::fabs(c.data.driverSeat.x) > 0.2f; });
    ASSERT_NE(car, nullptr);
    const int figure = car->data.driverAnimation;
    ASSERT_GE(figure, 0);
    // The driver's eyes as his figure sits (in his seat's frame), and an
    // eye ahead of the car looking down at them through the windscreen (from
    // higher up the roof hides his head, which sits a hand's width below it).
    const Vec3 seat = car->data.mirrorDriver ? Vec3{-car->data.driverSeat.x, car->data.driverSeat.y,
                                                    car->data.driverSeat.z}
                                             : car->data.driverSeat;
    UpdateDriverAnimations(*car);
    std::vector<FixedTransform> bodies(MaxSkeletonBodies);
    Vec3 eyes;
    ASSERT_GT(PoseDriverFigure(*car, bodies.data(), MaxSkeletonBodies, &eyes), 0);
    const Vec3 head = seat + eyes;
    const Vec3 eye = {seat.x, seat.y + 4.5f, head.z + 0.6f};
    auto draw = [&](bool windows, CarDrawReport& report) {
        Look(eye, head, 0.5f);
        DrawCar(*car, CarDrawOutside, nullptr, &report);
        EXPECT_EQ(SortNodeCount(), 0) << "no world: the windows are left for the caller";
        if (windows) {
            EXPECT_EQ(DrawCarDeferredParts(*car), 1);
        }
        EndDeviceScene();
        return BackBuffer();
    };
    CarDrawReport report;
    const Pixels with = draw(true, report);
    ASSERT_EQ(report.level, 0);
    EXPECT_EQ(report.driverDrawn, 1);
    ASSERT_NE(CarGlassMesh(*car), nullptr) << "the body's windows are see-through";
    const Pixels bare = draw(false, report);
    CarSetDriverFigure(*car, -1);
    const Pixels empty = draw(true, report);
    EXPECT_EQ(report.driverDrawn, 0);
    CarSetDriverFigure(*car, figure);
    double x = 0, y = 0;
    ASSERT_TRUE(Pixel(head, with, x, y));
    EXPECT_NE(with.At(int(x), int(y)), empty.At(int(x), int(y))) << "his head behind the windscreen";
    int driver = 0, glass = 0;
    for (size_t i = 0; i < with.argb.size(); i++) {
        driver += with.argb[i] != empty.argb[i];
        glass += with.argb[i] != bare.argb[i];
    }
    EXPECT_GT(driver, 300) << "the driver seen through the glass";
    EXPECT_GT(glass, 300) << "the windows tint what is behind them";
}

// The wheel's centre and the direction its column points (forward), in
// the frame of a car standing straight at the origin.
void WheelAxis(const CarObject& car, Vec3& centre, Vec3& axis)
{
    const FixedTransform place = SteeringWheelPlacement(car);
    centre = {FixedToMetres(place.translation.x), FixedToMetres(place.translation.y),
              FixedToMetres(place.translation.z)};
    axis = {FixedToMetres(place.matrix.m[1]), FixedToMetres(place.matrix.m[4]), FixedToMetres(place.matrix.m[7])};
}

// The turn of the wheel's rim as the picture shows it, modulo its eight
// spokes (45 degrees): the phase of the eightfold harmonic of the rim's
// pixels (the outer half of the wheel's pixels) about its centre,
// anticlockwise on the screen.
double RimPhase(const Pixels& with, const Pixels& without, double cx, double cy, int& pixels)
{
    struct Point {
        double dx, dy;
    };
    std::vector<Point> wheel;
    double outer = 0;
    for (int y = 0; y < with.height; y++)
        for (int x = 0; x < with.width; x++) {
            if (with.At(x, y) == without.At(x, y))
                continue;
            const Point p{x + 0.5 - cx, cy - (y + 0.5)};
            wheel.push_back(p);
            outer = std::max(outer, std::hypot(p.dx, p.dy));
        }
    std::complex<double> sum;
    pixels = 0;
    for (const Point& p : wheel) {
        if (std::hypot(p.dx, p.dy) < outer / 2)
            continue;
        sum += std::polar(1.0, 8 * std::atan2(p.dy, p.dx));
        pixels++;
    }
    return std::arg(sum) / 8;
}

// Seen from behind along its column, the wheel's rim turns by the car's
// steering: at a steering angle s it has turned s / lock of its own turn
// at full lock (half its turn from lock to lock), a turn to the left
// taking its top to the left (anticlockwise as the driver sees it).
TEST_F(CarCockpitGlTest, TheSteeringWheelTurnsWithTheCarsSteeringAngle)
{
    CarObject* car = LoadCarThat([](const CarObject& c) { return c.data.setup && c.data.setup->maxLock > 0; });
    ASSERT_NE(car, nullptr);
    Vec3 centre, axis;
    WheelAxis(*car, centre, axis);
    const Vec3 eye = centre - 0.55f * axis;
    const float lock = float(car->data.setup->maxLock) * float(Degree);
    const double fullLockTurn = car->data.steeringRatio / 2 * Degree;
    // The picture without the wheel ("Internal Show" 2 hides it).
    car->step.steerAngle = 0;
    CarDrawReport report;
    SetInternalShow(2);
    const Pixels without = Draw(*car, CarDrawCockpit, eye, centre, report);
    ASSERT_EQ(report.steeringWheelDrawn, 0);
    SetInternalShow(1);
    double cx = 0, cy = 0;
    ASSERT_TRUE(Pixel(centre, without, cx, cy));
    int pixels = 0;
    const double straight = RimPhase(Draw(*car, CarDrawCockpit, eye, centre, report), without, cx, cy, pixels);
    ASSERT_EQ(report.steeringWheelDrawn, 1);
    ASSERT_GT(pixels, 2000) << "the wheel fills the view";
    for (const double turn : {12.0, -17.0, 21.0, -8.0}) {
        SCOPED_TRACE(turn);
        car->step.steerAngle = float(turn * Degree / fullLockTurn) * lock;
        const Pixels with = Draw(*car, CarDrawCockpit, eye, centre, report);
        double seen = (RimPhase(with, without, cx, cy, pixels) - straight) / Degree;
        seen = std::remainder(seen, 45.0);
        EXPECT_NEAR(seen, turn, 2.0);
    }
}

// When the wheel is drawn: in the cockpit while "Internal Show" is at most
// 1, in the custom in-car view while its "Draw driver / wheel" is at most
// 1, from outside near the car, by the wheels only in the force display.
TEST_F(CarCockpitGlTest, EachViewDrawsTheWheelAsItsSettingSays)
{
    CarObject* car = LoadCarThat([](const CarObject& c) { return (c.data.dataFlags & CarDataFamilyParts) != 0; });
    ASSERT_NE(car, nullptr) << "a car that shows its parts only near";
    Vec3 centre, axis;
    WheelAxis(*car, centre, axis);
    // Seen from behind, nearly level: near within four times 3 m and three
    // top factors; the wheel is drawn while its radius is more than 768 /
    // 65536 of the distance.
    SetInternalShow(1);
    CarDrawReport first;
    Draw(*car, CarDrawCockpit, centre - 0.55f * axis, centre, first);
    ASSERT_EQ(first.steeringWheelDrawn, 1);
    double radius = 0;
    for (const SceneNode* child : car->drawing.meshNodes[0]->children)
        radius = child->kind == 2 ? FixedToMetres(child->radius) : radius;
    const double sizeLimit = radius * 65536 / 768;
    constexpr float Far = 14, Height = 1;
    const double top = Height / std::hypot(Far, Height), reach = 4 * (3 * top + 3);
    ASSERT_LT(reach, Far);
    ASSERT_GT(sizeLimit, Far);
    struct Case {
        const char* what;
        int mode, internalShow, drawDriver, forceDisplay;
        float distance;  // m behind the car; 0 the driver's place
        int drawn;
    } cases[] = {
        {"cockpit, driver and wheel", CarDrawCockpit, 0, 0, 0, 0, 1},
        {"cockpit, wheel only", CarDrawCockpit, 1, 0, 0, 0, 1},
        {"cockpit, neither", CarDrawCockpit, 2, 0, 0, 0, 0},
        {"custom view, wheel only", CarDrawCustomInCar, 2, 1, 0, 0, 1},
        {"custom view, neither", CarDrawCustomInCar, 0, 2, 0, 0, 0},
        {"outside, near", CarDrawOutside, 2, 2, 0, 5, 1},
        {"outside, beyond the near reach", CarDrawOutside, 0, 0, 0, Far, 0},
        {"force display, beyond the near reach", CarDrawOutside, 2, 2, 1, Far, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetInternalShow(c.internalShow);
        CustomViewRecord view = CustomView;
        view.drawDriver = uint8_t(c.drawDriver);
        EditCustomView(view);
        SetForceDisplay(c.forceDisplay);
        CarDrawReport report;
        const Vec3 eye = c.distance > 0 ? Vec3{0, -c.distance, Height} : centre - 0.55f * axis;
        Draw(*car, c.mode, eye, centre, report);
        EXPECT_EQ(report.steeringWheelDrawn, c.drawn);
    }
}

// The body model's first part of the kind; null when it has none.
ObjectModel* ModelPart(CarObject& car, int kind)
{
    for (ObjectModel& part : car.data.bodyModel->subModels)
        if (part.kind == kind)
            return &part;
    return nullptr;
}

// Where the pixels of the picture differ from the other's, on average, and
// how many differ.
Vec3 ChangedCentre(const Pixels& with, const Pixels& without, int& count)
{
    double x = 0, y = 0;
    count = 0;
    for (int py = 0; py < with.height; py++)
        for (int px = 0; px < with.width; px++)
            if (with.At(px, py) != without.At(px, py)) {
                x += px + 0.5;
                y += py + 0.5;
                count++;
            }
    return count ? Vec3{float(x / count), float(y / count), 0} : Vec3{};
}

// A plain part (the model's mirror copied as one and put on the roof)
// shows on the car seen from outside, where the model puts it, and only
// near enough (the body at its finest level); its mirror is queued with it.
TEST_F(CarCockpitGlTest, APlainPartShowsWhereTheModelPutsIt)
{
    CarObject* car = LoadCarThat([](CarObject& c) { return ModelPart(c, 10) != nullptr; });
    ASSERT_NE(car, nullptr) << "a car with a mirror";
    ObjectModel plain = *ModelPart(*car, 10);
    plain.kind = 3;
    plain.offset = MakeFixedVector(FixedFromMetres(0.3f).raw, plain.offset.y.raw,
                                   plain.offset.z.raw + FixedFromMetres(0.4f).raw);
    car->data.bodyModel->subModels.push_back(plain);
    const Vec3 at = {0.3f, FixedToMetres(plain.offset.y), FixedToMetres(plain.offset.z)};
    const Vec3 eye = {2.5f, at.y + 3.5f, at.z + 1.5f};
    CarDrawReport report;
    const Pixels with = Draw(*car, CarDrawOutside, eye, at, report);
    ASSERT_EQ(report.level, 0);
    EXPECT_EQ(report.partsDrawn, 2) << "the plain part and the mirror";
    double x = 0, y = 0;
    ASSERT_TRUE(Pixel(at, with, x, y));
    car->data.bodyModel->subModels.back().kind = 0;
    ReleaseCarGraphics(*car);
    const Pixels without = Draw(*car, CarDrawOutside, eye, at, report);
    EXPECT_EQ(report.partsDrawn, 1) << "the mirror alone";
    int changed = 0;
    const Vec3 centre = ChangedCentre(with, without, changed);
    EXPECT_GT(changed, 200) << "the part above the roof";
    EXPECT_NEAR(centre.x, x, 4);
    EXPECT_NEAR(centre.y, y, 4);
    car->data.bodyModel->subModels.back().kind = 3;
    ReleaseCarGraphics(*car);
    // Far enough for the body's second level: no parts.
    Draw(*car, CarDrawOutside, {at.x + 10, at.y + 40, at.z + 5}, at, report);
    ASSERT_GT(report.level, 0);
    EXPECT_EQ(report.partsDrawn, 0);
}

// The mirror seen from the driver's seat sits where the view's mirror
// offsets put it: out along its first axis by the lateral offset, back by
// (a / 0.4)^2 x 4 cm, down by the vertical offset; the cockpit takes the
// driver view's offsets, the custom in-car view its own; from outside it
// stays where the model has it.
TEST_F(CarCockpitGlTest, AMirrorSitsWhereTheViewsMirrorOffsetsPutIt)
{
    CarObject* car = LoadCarThat([](CarObject& c) { return ModelPart(c, 10) != nullptr && !c.data.mirrorDriver; });
    ASSERT_NE(car, nullptr) << "a car with a mirror, its driver on the model's side";
    SetInternalShow(2);
    CustomViewRecord view = CustomView;
    view.drawDriver = 2;
    view.driverMirrorLateral = 0.15f;
    view.driverMirrorVertical = 0.04f;
    view.mirrorLateral = 0.3f;
    view.mirrorVertical = 0.08f;
    EditCustomView(view);
    CarDrawReport report;
    Draw(*car, CarDrawCockpit, {0, 0, 1}, {0, 1, 1}, report);
    const MeshNode* node = CarPartNode(*car, 10);
    ASSERT_NE(node, nullptr);
    const Vec3 mirror = {FixedToMetres(node->local.translation.x), FixedToMetres(node->local.translation.y),
                         FixedToMetres(node->local.translation.z)};
    const Vec3 eye = {0, mirror.y - 0.8f, mirror.z - 0.05f};
    constexpr float Wide = 1.6f;
    ObjectModel* part = ModelPart(*car, 10);
    struct Case {
        const char* what;
        int mode;
        float lateral, vertical;  // where it goes (m)
    } cases[] = {
        {"cockpit: the driver view's offsets", CarDrawCockpit, 0.15f, 0.04f},
        {"custom in-car view: its own offsets", CarDrawCustomInCar, 0.3f, 0.08f},
        {"outside: where the model has it", CarDrawOutside, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        part->kind = 10;
        ReleaseCarGraphics(*car);
        const Pixels with = Draw(*car, c.mode, eye, mirror, report, Wide);
        EXPECT_EQ(report.partsDrawn, 1);
        const float share = c.lateral / 0.4f;
        const Vec3 moved = {mirror.x + c.lateral, mirror.y - share * share * 0.04f, mirror.z - c.vertical};
        double x = 0, y = 0;
        ASSERT_TRUE(Pixel(moved, with, x, y));
        part->kind = 0;
        ReleaseCarGraphics(*car);
        const Pixels without = Draw(*car, c.mode, eye, mirror, report, Wide);
        EXPECT_EQ(report.partsDrawn, 0);
        int changed = 0;
        const Vec3 centre = ChangedCentre(with, without, changed);
        EXPECT_GT(changed, 1500) << "the whole mirror in view";
        EXPECT_NEAR(centre.x, x, 4);
        EXPECT_NEAR(centre.y, y, 4);
    }
}

// The inset rectangle's frame on the screen: the pixels of its left edge,
// a little in from its corners.
int GreyFramePixels(const Pixels& screen)
{
    const int x = int((1 - 0.2) / 2 * screen.width);
    int grey = 0;
    for (int y = int((1 + 0.42) / 2 * screen.height); y < int((1 + 0.58) / 2 * screen.height); y++)
        for (int dx = -3; dx <= 2; dx++)
            grey += (screen.At(x + dx, y) & 0xFFFFFF) == 0x808080 ? 1 : 0;
    return grey;
}

// A wheel-mounted dashboard asks for the centre inset, which shows it
// unless the car's own steering wheel was drawn since; another car's
// wheel leaves the inset, and the dial dashboards ask for none.
TEST_F(CarCockpitGlTest, TheCentreInsetShowsAWheelDashboardExactlyWhileTheWheelIsNotDrawn)
{
    CarObject* car = LoadCarThat([](const CarObject&) { return true; });
    CarObject* other = LoadCarThat([](const CarObject&) { return true; });
    ASSERT_NE(car, nullptr);
    ASSERT_NE(other, nullptr);
    CreateBuiltinTextures();
    Vec3 centre, axis;
    WheelAxis(*car, centre, axis);
    const Vec3 eye = centre - 0.55f * axis;
    struct Case {
        const char* what;
        int dashboardType, internalShow;
        bool otherWheel;
        int inset;
    } cases[] = {
        {"wheel display, wheel drawn", 4, 1, false, 0},
        {"wheel display, wheel hidden", 4, 2, false, 1},
        {"second wheel display, wheel hidden", 5, 2, false, 1},
        {"LCD display, wheel hidden", 6, 2, false, 1},
        {"LCD display, wheel drawn", 6, 0, false, 0},
        {"another car's wheel drawn", 4, 2, true, 1},
        {"described dashboard, wheel hidden", 3, 2, false, 0},
        {"dials, wheel hidden", 1, 2, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        car->data.dashboardType = uint8_t(c.dashboardType);
        RequestDashboardInset(car, DrawDashboard(*car, 60));
        SetInternalShow(c.internalShow);
        Look(eye, centre, 0.6f);
        CarDrawReport report;
        DrawCar(*car, CarDrawCockpit, nullptr, &report);
        if (c.otherWheel) {
            CarDrawReport seen;
            DrawCar(*other, CarDrawOutside, nullptr, &seen);
            ASSERT_EQ(seen.steeringWheelDrawn, 1);
        }
        EXPECT_EQ(DrawDashboardInset(), c.inset);
        EndDeviceScene();
        const Pixels screen = BackBuffer();
        if (c.inset)
            EXPECT_GT(GreyFramePixels(screen), 20) << "the inset's grey frame";
        else
            EXPECT_EQ(GreyFramePixels(screen), 0);
        EXPECT_EQ(DrawDashboardInset(), 0) << "one inset per request";
    }
}

// The passengers' movements the data builder writes, of each driver
// movement and skeleton: each reads through the game's reader and writes
// back the same bytes, and seats the figure (not its standing rest pose).
TEST_F(CarCockpitGlTest, ThePassengersMovementFilesReadBackAsWritten)
{
    for (const char* pose : {"pass1", "pass2"})
        for (const char* movement : {"saloon", "single"})
            for (int gender = 0; gender < 2; gender++) {
                const std::string path =
                    std::string("data/move/") + pose + "_" + movement + (gender ? "_F" : "") + ".ban";
                SCOPED_TRACE(path);
                ASSERT_TRUE(fs::exists(folder.Path() + "/" + path));
                const BuiltSkeleton& built = Humans.built[size_t(gender)];
                AnimHolder animation;
                InitAnimHolder(animation);
                ASSERT_EQ(LoadAnimation(animation, nullptr, path.c_str(), built.BodyCount()), 1);
                ASSERT_EQ(animation.keys.size(), 1u);
                EXPECT_EQ(SaveAnimation(animation, "again.ban"), 1);
                EXPECT_EQ(CompareFiles(path, "again.ban"), 1);
                const std::vector<ObjectState> rest = SnapshotSkeleton(built);
                ASSERT_FALSE(rest.empty());
                EXPECT_NE(animation.keys[0].states[0].position, rest[0].position) << "seated, not standing";
                FreeAnimHolder(animation);
            }
}

// A passenger the setup seats beside the driver is drawn in his seat: the
// car with him differs from the car without him round the seat's place.
TEST_F(CarCockpitGlTest, APassengerTheSetupSeatsIsDrawnInHisSeat)
{
    CarObject* car = LoadCarThat([](const CarObject& c) {
        return (c.data.dataFlags & CarDataFrontPassengerSeat) && std::fabs(c.data.driverSeat.x) > 0.2f;
    });
    ASSERT_NE(car, nullptr);
    // Shown with the driver, as the cockpit shows him.
    SetInternalShow(0);
    auto seat = [&](int passengers) {
        car->data.setup->passengers = uint8_t(passengers);
        ApplySetup(*car, 0);
        UpdateDriverAnimations(*car);
    };
    seat(0);
    const Vec3 place = {-car->data.driverSeat.x, car->data.driverSeat.y, car->data.driverSeat.z};
    // From inside the cabin in front of the seats, looking back at his.
    const Vec3 at = place + Vec3{0, 0, 0.5f};
    const Vec3 eye = Vec3{car->data.driverSeat.x * 0.3f, place.y + 0.6f, place.z + 0.8f};
    CarDrawReport report;
    const Pixels without = Draw(*car, CarDrawCockpit, eye, at, report, 1.2f);
    EXPECT_EQ(report.passengersDrawn, 0);
    EXPECT_EQ(report.driverDrawn, 1);
    seat(1);
    EXPECT_NEAR(car->tuning.passengerPositions[0].x, place.x, 1e-5f);
    ASSERT_NE(car->drawing.passengerAnimations[0], nullptr) << "his movement file was loaded";
    EXPECT_EQ(car->drawing.passengerAnimations[0]->keys.size(), 1u);
    const Pixels with = Draw(*car, CarDrawCockpit, eye, at, report, 1.2f);
    EXPECT_EQ(report.passengersDrawn, 1);
    double cx = 0, cy = 0, mx = 0, my = 0;
    ASSERT_TRUE(Pixel(at, with, cx, cy));
    ASSERT_TRUE(Pixel(at + Vec3{0, 0, 0.3f}, with, mx, my));
    const double reach = 3 * std::hypot(mx - cx, my - cy);
    int changed = 0, near = 0;
    for (int y = 0; y < with.height; y++)
        for (int x = 0; x < with.width; x++)
            if (with.At(x, y) != without.At(x, y)) {
                changed++;
                near += std::hypot(x - cx, y - cy) <= reach ? 1 : 0;
            }
    EXPECT_GT(changed, 1000);
    EXPECT_GE(near, changed * 95 / 100);
}

// A skin of one colour as a compressed copy in a download folder: painted,
// converted through the skin folder and moved there.
void PutDownloadedSkin(const TempFolder& folder, const std::string& stem, const std::string& downloadFolder,
                       uint8_t r, uint8_t g, uint8_t b)
{
    GfxImage image;
    image.width = image.height = 64;
    for (uint32_t i = 0; i < image.width * image.height; i++)
        image.rgba.insert(image.rgba.end(), {r, g, b, 255});
    std::vector<uint8_t> jpeg;
    ASSERT_TRUE(GfxSucceeded(GfxEncodeJpeg(image, 90, jpeg)));
    folder.WriteFile("data/skins/" + stem + ".jpg", std::string(jpeg.begin(), jpeg.end()));
    ASSERT_EQ(ConvertSkin(stem.c_str()), 1);
    fs::create_directories(folder.Path() + "/data/" + downloadFolder);
    fs::rename(folder.Path() + "/data/skins_dds/" + stem + ".dds",
               folder.Path() + "/data/" + downloadFolder + "/" + stem + ".dds");
    fs::remove(folder.Path() + "/data/skins/" + stem + ".jpg");
}

// A skin that is not in the local skin folders is looked for in the
// download folder that the skin download setting names: "data/skins_y"
// when it is 2, else "data/skins_x"; for a helmet by "Helmet Skins", for
// a car by "Auto Get Skins". A name that would leave the folders is
// refused though the file it names exists.
TEST_F(CarCockpitGlTest, SkinsAreFoundInTheDownloadFolderTheSettingNames)
{
    PutDownloadedSkin(folder, "HEL_Fetched", "skins_x", 20, 40, 230);
    PutDownloadedSkin(folder, "HEL_Larger", "skins_y", 20, 40, 230);
    const std::string car = std::string(CarNameTable[0].code) + "_Fetched";
    PutDownloadedSkin(folder, car, "skins_y", 240, 220, 20);
    struct Case {
        const char* what;
        std::string texture;
        int helmetSetting, carSetting;
        bool found;
    } cases[] = {
        {"helmet, first size", "HEL_Fetched", 1, 0, true},
        {"helmet, downloads off: the first size's folder still", "HEL_Fetched", 0, 2, true},
        {"helmet, second size, not there", "HEL_Fetched", 2, 0, false},
        {"helmet, second size", "HEL_Larger", 2, 0, true},
        {"car, second size", car, 0, 2, true},
        {"car, first size, not there", car, 2, 1, false},
        {"a name that leaves the folder", "../skins_x/HEL_Fetched", 1, 1, false},
        {"a name that leaves the folder", "..\\skins_y\\HEL_Larger", 2, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what + std::string(" : ") + c.texture);
        EditSettings([&c](SettingsRecord& s) {
            s.helmetSkins = c.helmetSetting;
            s.autoGetSkins = c.carSetting;
        });
        // Each case looks for the skin afresh.
        if (TextureRecord* loaded = FindTexture(c.texture.c_str())) {
            while (FreeFirstMaterialOfTexture(loaded)) {
            }
            FreeTexture(loaded);
        }
        // The race setup's preview asks first whether the skin can be had.
        EXPECT_EQ(SkinCanBeLoaded(c.texture.c_str()), c.found ? 1 : 0);
        Material* material = GetCarSkinMaterial(c.texture.c_str(), 0);
        EXPECT_EQ(material != nullptr, c.found);
        if (material) {
            ASSERT_NE(material->texture, nullptr);
            EXPECT_EQ(material->texture->id != 0, true) << "a skin texture";
        }
    }
}

} // namespace
