// What a car shows besides its body, drawn on OpenGL (Mesa in a private X
// server) with the interface's own vector font: its number plates, whose
// texts the plate texture holds and the screen shows where the model puts
// the plates; its driver seated in the cockpit with his helmet on, his
// arms following the steering; and its suspension links, drawn between
// the points they join.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/services.h"
#include "session/services.h"
#include "platform/gfx.h"
#include "platform/gfx_texture_file.h"
#include "platform/gfx_util.h"
#include "car_gl_fixture.h"
#include "support/allocation_count.h"
#include "support/bmp_picture.h"
#include "support/built_game.h"
#include "support/gl_device.h"
#include "support/temp_folder.h"
#include "support/x_server.h"
#include "ui/services.h"
#include "vehicle/services.h"
#include "world/services.h"

namespace {

namespace fs = std::filesystem;
using namespace platform;

const auto* const Server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

constexpr uint32_t Background = 0xFF00FF80u;

// The surface's top level as 0xAARRGGBB pixels.
Pixels ReadSurface(GfxSurface* surface)
{
    Pixels p;
    GfxSurfaceDesc desc;
    surface->GetDesc(desc);
    p.width = int(desc.width);
    p.height = int(desc.height);
    p.argb.resize(size_t(p.width) * size_t(p.height));
    GfxLockedRect locked;
    EXPECT_TRUE(GfxSucceeded(surface->LockRect(locked, nullptr, LockReadOnly)));
    for (int y = 0; y < p.height; y++) {
        const uint8_t* row = static_cast<const uint8_t*>(locked.bits) + size_t(y) * locked.pitch;
        for (int x = 0; x < p.width; x++)
            p.argb[size_t(y) * size_t(p.width) + size_t(x)] =
                GfxPixelToArgb(desc.format, row + size_t(x) * GfxFormatBytesPerPixel(desc.format));
    }
    surface->UnlockRect();
    return p;
}

Pixels TextureTopLevel(const TextureRecord& record)
{
    GfxSurface* level = nullptr;
    EXPECT_TRUE(GfxSucceeded(record.texture->GetSurfaceLevel(0, &level)));
    Pixels p = ReadSurface(level);
    level->Release();
    return p;
}

double Brightness(uint32_t argb)
{
    return (((argb >> 16) & 0xFF) + ((argb >> 8) & 0xFF) + (argb & 0xFF)) / 3.0;
}

double Correlation(const std::vector<double>& a, const std::vector<double>& b)
{
    const double n = double(a.size());
    double ma = 0, mb = 0;
    for (size_t i = 0; i < a.size(); i++)
        ma += a[i] / n, mb += b[i] / n;
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < a.size(); i++) {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

// A plate face of the model at level 0: its corners' extent across the
// car and up, and where along the car it stands (m).
struct PlateFace {
    double left = 1e9, right = -1e9, bottom = 1e9, top = -1e9, along = 0;
    int found = 0;
};

// The model's plate face at the rear (or front): the triangles whose cell
// maps to a surface of the plate texture.
PlateFace FindPlate(const ObjectModel& model, bool rear)
{
    PlateFace face;
    for (const ModelTriangle& t : model.triangles) {
        if (t.level != 0 || t.column >= model.grid.columns)
            continue;
        const GridCell& cell = model.grid.At(0, t.column);
        if (cell.mapping >= model.mappings.size())
            continue;
        const int32_t surface = model.mappings[cell.mapping].surface[0];
        if (surface < 0 || size_t(surface) >= model.surfaces.size())
            continue;
        const uint8_t texture = model.surfaces[size_t(surface)].texture;
        if (texture >= model.textures.size() || strcasecmp(model.textures[texture].name, "s_plate") != 0)
            continue;
        for (uint16_t ref : t.points) {
            const FixedVector& p = model.points[ref & PointIndexMask].position;
            const double x = FixedToMetres(p.x), y = FixedToMetres(p.y), z = FixedToMetres(p.z);
            if ((y < 0) != rear)
                break;
            face.left = std::min(face.left, x), face.right = std::max(face.right, x);
            face.bottom = std::min(face.bottom, z), face.top = std::max(face.top, z);
            face.along = y;
            face.found = 1;
        }
    }
    return face;
}

class CarPartsGlTest : public CarGlTest {
protected:
    CarPartsGlTest() : CarGlTest("car_parts_game_") {}
    void TearDown() override
    {
        for (CarObject* car : cars) {
            DestroyCar(*car);
            delete car;
        }
        cars.clear();
        SetForceDisplay(0);
        CarGlTest::TearDown();
    }

    // The car standing straight at the origin with its plate text.
    CarObject* LoadCar(const char* code, const char* plate)
    {
        auto* car = new CarObject;
        ConstructCar(*car);
        cars.push_back(car);
        if (LoadCarData(*car, code, 0, 0, nullptr, 0, nullptr) != 1)
            return nullptr;
        char text[8] = {};
        std::memcpy(text, plate, std::min<size_t>(std::strlen(plate), sizeof text));
        CarSetPlateText(*car, text);
        car->position = {};
        car->rotation = FloatMatrix{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
        return car;
    }

    // Opens a scene looking from the eye (m) at the point (m), the view
    // fovTangent wide at unit depth.
    static void Look(const Vec3& eye, const Vec3& at, float fovTangent)
    {
        EditDerivedSettings([fovTangent](DerivedSettingsRecord& derived) { derived.fovTangent = fovTangent; });
        // The camera keeps the direction from the looked-at point to the eye.
        const Vec3 d{eye.x - at.x, eye.y - at.y, eye.z - at.z};
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        InitCamera(eye, Vec3{d.x / length, d.y / length, d.z / length}, ColourRecord{120, 120, 120, 0},
                   ColourRecord{160, 170, 200, 0});
        BeginDeviceScene();
        ::ClearTarget(Background, 3);
        BuildViewMatrix();
    }

    // The screen's and the plate texture's brightness at points across the
    // plate face (the texture's band of the car's plate slot, a little in
    // from the plate's edges), drawn from behind or in front of the car.
    struct PlateSamples {
        std::vector<double> screen, texture;
        int ink = 0;  // texture samples dark with text
    };
    static PlateSamples SamplePlate(const CarObject& car, const PlateFace& face, const Pixels& screen, int slot)
    {
        const TextureRecord* texture = NumberPlateMaterial(slot, 0)->texture;
        const Pixels plate = TextureTopLevel(*texture);
        EXPECT_EQ(plate.width, 512);
        PlateSamples samples;
        constexpr int Columns = 96, Rows = 24;
        const bool rear = face.along < 0;
        for (int i = 2; i < Columns - 2; i++)
            for (int j = 2; j < Rows - 2; j++) {
                // The reader's left of the plate is -x at the rear, +x in front.
                const double u = (i + 0.5) / Columns, v = (j + 0.5) / Rows;
                const double x = rear ? face.left + u * (face.right - face.left)
                                      : face.right - u * (face.right - face.left);
                const double z = face.top - v * (face.top - face.bottom);
                const FixedVector point = car.position + MakeFixedVector(FixedFromMetres(x).raw,
                                                                         FixedFromMetres(face.along).raw,
                                                                         FixedFromMetres(z).raw);
                float sx = 0, sy = 0;
                if (ProjectToScreen(point, sx, sy) != 1)
                    continue;
                const int px = int((sx + 1) / 2 * float(screen.width)), py = int((sy + 1) / 2 * float(screen.height));
                if (px < 0 || py < 0 || px >= screen.width || py >= screen.height)
                    continue;
                // The texels under the sample (a plate band is 512 x 128).
                const int tx = int(u * 512), ty = 128 * (slot % 4) + int(v * 128);
                double sum = 0;
                int n = 0;
                for (int dy = -2; dy <= 2; dy++)
                    for (int dx = -2; dx <= 2; dx++) {
                        const int cx = std::clamp(tx + dx, 0, 511), cy = std::clamp(ty + dy, 0, 511);
                        sum += Brightness(plate.At(cx, cy));
                        n++;
                    }
                samples.texture.push_back(sum / n);
                samples.screen.push_back(Brightness(screen.At(px, py)));
                samples.ink += sum / n < 160 ? 1 : 0;
            }
        return samples;
    }

    // A single-seater of the data builder: its driver sits on the middle
    // line in an open cockpit, and its wishbones are drawn.
    CarObject* LoadSingleSeater()
    {
        for (int c = CarCount - 1; c >= 0; c--) {
            CarObject* car = LoadCar(CarNameTable[c].code, "");
            if (car && std::fabs(car->data.driverSeat.x) < 0.05f && (car->data.dataFlags & CarDataLinks))
                return car;
        }
        return nullptr;
    }

    // A point of the car (m, its frame) in the world.
    static FixedVector CarPoint(const CarObject& car, const Vec3& p)
    {
        const Vec3 r = Rotate(car.rotation, p);
        return car.position + MakeFixedVector(FixedFromMetres(r.x).raw, FixedFromMetres(r.y).raw, FixedFromMetres(r.z).raw);
    }

    static bool Pixel(const FixedVector& point, const Pixels& screen, int& x, int& y)
    {
        float sx = 0, sy = 0;
        if (ProjectToScreen(point, sx, sy) != 1)
            return false;
        x = int((sx + 1) / 2 * float(screen.width));
        y = int((sy + 1) / 2 * float(screen.height));
        return x >= 0 && y >= 0 && x < screen.width && y < screen.height;
    }

    // The car drawn from outside, looking from the eye at the point (m,
    // the car's frame), as the screen shows it.
    Pixels DrawSeen(CarObject& car, const Vec3& eye, const Vec3& at, CarDrawReport& report)
    {
        const Vec3 e = Rotate(car.rotation, eye), a = Rotate(car.rotation, at);
        const Vec3 origin{FixedToMetres(car.position.x), FixedToMetres(car.position.y), FixedToMetres(car.position.z)};
        Look(origin + e, origin + a, 1.0f);
        DrawCar(car, CarDrawOutside, nullptr, &report);
        EndDeviceScene();
        return BackBuffer();
    }

    std::vector<CarObject*> cars;
};

// Two cars whose plates share one plate texture each show their own text
// on both plates: across each plate face the screen is dark where the
// texture's band of the car's plate slot holds the text's ink, and unlike
// the other car's band. A third car's new plate draws the texture again;
// the first cars, drawn from the same meshes, still show theirs.
TEST_F(CarPartsGlTest, EachCarShowsItsPlateTextWhereTheModelPutsItsPlates)
{
    const char* code = CarNameTable[0].code;
    CarObject* first = LoadCar(code, "QV 1234");
    CarObject* second = LoadCar(code, "ZX-987");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    LoadCarSkinLayers(*first);
    LoadCarSkinLayers(*second);
    const ObjectModel& model = *first->data.bodyModel;
    struct Side {
        bool rear;
        float eyeY;
    };
    const double length = 2 * std::max(-FindPlate(model, true).along, FindPlate(model, false).along);
    const Side sides[] = {{true, float(-length / 2 - 1.3)}, {false, float(length / 2 + 1.3)}};
    auto check = [&](CarObject& car, const CarObject& other, const char* when) {
        for (const Side& side : sides) {
            SCOPED_TRACE(std::string(when) + (side.rear ? ", rear plate" : ", front plate"));
            const PlateFace face = FindPlate(*car.data.bodyModel, side.rear);
            ASSERT_EQ(face.found, 1) << "the model has the plate";
            const float middle = float((face.top + face.bottom) / 2);
            Look(Vec3{0, side.eyeY, middle + 0.1f}, Vec3{0, float(face.along), middle}, 0.45f);
            CarDrawReport report;
            DrawCar(car, CarDrawOutside, nullptr, &report);
            EndDeviceScene();
            ASSERT_EQ(report.level, 0);
            ASSERT_GE(car.drawing.plateIndex, 0);
            const Pixels screen = BackBuffer();
            const PlateSamples own = SamplePlate(car, face, screen, car.drawing.plateIndex);
            const PlateSamples others = SamplePlate(car, face, screen, other.drawing.plateIndex);
            EXPECT_GT(own.ink, int(own.texture.size()) / 20) << "the text has ink";
            EXPECT_GT(Correlation(own.screen, own.texture), 0.8);
            EXPECT_LT(Correlation(others.screen, others.texture), 0.5);
        }
    };
    check(*first, *second, "first car");
    check(*second, *first, "second car");
    ASSERT_NE(first->drawing.plateIndex, second->drawing.plateIndex);
    ASSERT_EQ(first->drawing.plateIndex / 4, second->drawing.plateIndex / 4) << "one plate texture";
    CarObject* third = LoadCar(code, "NEW 55");
    ASSERT_NE(third, nullptr);
    LoadCarSkinLayers(*third);
    check(*third, *first, "third car");
    check(*first, *third, "first car again");
}

// A new plate text sent for a car replaces its plate: its slot's band now
// holds the new text and the car shows it.
TEST_F(CarPartsGlTest, ANewPlateTextIsShownOnTheNextDraw)
{
    CarObject* car = LoadCar(CarNameTable[0].code, "OLD 1");
    CarObject* other = LoadCar(CarNameTable[0].code, "OTHER 2");
    ASSERT_NE(car, nullptr);
    ASSERT_NE(other, nullptr);
    const PlateFace face = FindPlate(*car->data.bodyModel, true);
    ASSERT_EQ(face.found, 1);
    const float middle = float((face.top + face.bottom) / 2);
    auto draw = [&](CarObject& drawn) {
        Look(Vec3{0, float(face.along - 1.3), middle + 0.1f}, Vec3{0, float(face.along), middle}, 0.45f);
        DrawCar(drawn, CarDrawOutside, nullptr);
        EndDeviceScene();
        return BackBuffer();
    };
    draw(*other);
    draw(*car);
    const int before = car->drawing.plateIndex;
    char text[8] = {'N', 'E', 'W', ' ', '9', '9', 0, 0};
    CarSetPlateText(*car, text);
    const Pixels screen = draw(*car);
    EXPECT_EQ(FindNumberPlate("NEW 99"), car->drawing.plateIndex);
    EXPECT_NE(FindNumberPlate("OLD 1"), car->drawing.plateIndex);
    const PlateSamples samples = SamplePlate(*car, face, screen, car->drawing.plateIndex);
    EXPECT_GT(Correlation(samples.screen, samples.texture), 0.8) << "slot " << before << " then "
                                                                  << car->drawing.plateIndex;
}

// The driver sits in the cockpit: drawn, he covers what the car without
// him shows only round his seat, and on his head is the helmet in the
// default helmet skin; the steering moves his arms, not his head.
TEST_F(CarPartsGlTest, TheDriverSitsInTheCockpitWithHisHelmetOnHisHead)
{
    CarObject* car = LoadSingleSeater();
    ASSERT_NE(car, nullptr);
    const Vec3 seat = car->data.driverSeat;
    const Vec3 eye = seat + Vec3{4.5f, -1.0f, 3.0f}, at = seat + Vec3{0, 0, 0.5f};
    CarDrawReport report;
    const Pixels with = DrawSeen(*car, eye, at, report);
    EXPECT_EQ(report.driverDrawn, 1);
    // The helmet's place: the head of the posed figure in the seat.
    std::vector<FixedTransform> bodies(MaxSkeletonBodies);
    Vec3 eyePoint;
    ASSERT_GT(PoseDriverFigure(*car, bodies.data(), MaxSkeletonBodies, &eyePoint), 6);
    const Vec3 head{eyePoint.x, eyePoint.y, eyePoint.z + 0.02f};
    int hx = 0, hy = 0;
    ASSERT_TRUE(Pixel(CarPoint(*car, seat + head), with, hx, hy));
    const int figure = car->data.driverAnimation;
    car->data.driverAnimation = -1;
    const Pixels without = DrawSeen(*car, eye, at, report);
    EXPECT_EQ(report.driverDrawn, 0);
    car->data.driverAnimation = figure;
    // The helmet: in the default helmet skin's colours, not the plain grey
    // of its master colour (each driver's own skin is tested below).
    const uint32_t helmet = with.At(hx, hy);
    const int r = (helmet >> 16) & 0xFF, g = (helmet >> 8) & 0xFF, b = helmet & 0xFF;
    EXPECT_GT(std::max({std::abs(r - g), std::abs(g - b), std::abs(r - b)}), 30) << std::hex << helmet;
    EXPECT_NE(helmet, without.At(hx, hy));
    // What the driver covers lies round his seat: within a metre and a
    // quarter of the figure's middle.
    int cx = 0, cy = 0, mx = 0, my = 0;
    ASSERT_TRUE(Pixel(CarPoint(*car, at), with, cx, cy));
    ASSERT_TRUE(Pixel(CarPoint(*car, at + Vec3{0, 0, 1.25f}), with, mx, my));
    const double reach = std::hypot(mx - cx, my - cy);
    int changed = 0, near = 0;
    for (int y = 0; y < with.height; y++)
        for (int x = 0; x < with.width; x++)
            if (with.At(x, y) != without.At(x, y)) {
                changed++;
                near += std::hypot(x - cx, y - cy) <= reach ? 1 : 0;
            }
    EXPECT_GT(changed, 300);
    EXPECT_GE(near, changed * 95 / 100);
    // Once the car's meshes and its driver's movement are made, drawing
    // the car with its driver, plates and links allocates nothing.
    Look(eye, at, 1.0f);
    StartCountingAllocations();
    DrawCar(*car, CarDrawOutside, nullptr, &report);
    const int allocations = StopCountingAllocations();
    EndDeviceScene();
    EXPECT_EQ(report.driverDrawn, 1);
    EXPECT_EQ(allocations, 0);
    // Full lock either way: the arms move, the helmet stays.
    const float lock = float(car->data.setup->maxLock) * float(M_PI) / 180.0f;
    car->step.steerAngle = lock;
    const Pixels left = DrawSeen(*car, eye, at, report);
    car->step.steerAngle = -lock;
    const Pixels right = DrawSeen(*car, eye, at, report);
    EXPECT_NE(left.argb, right.argb);
    EXPECT_EQ(left.At(hx, hy), right.At(hx, hy));
}

// The suspension links are drawn between the points they join: every
// pixel they add to the car lies on a tube between a structure point and
// the inner point of a wheel on its side, and most of each tube's middle
// is seen.
TEST_F(CarPartsGlTest, SuspensionLinksAreDrawnBetweenThePointsTheyJoin)
{
    CarObject* car = LoadSingleSeater();
    ASSERT_NE(car, nullptr);
    const Vec3 eye{4.5f, 3.5f, 3.0f}, at{0, 0.3f, 0.1f};
    CarDrawReport withLinks, report;
    const Pixels with = DrawSeen(*car, eye, at, withLinks);
    car->data.dataFlags &= ~CarDataLinks;
    const Pixels without = DrawSeen(*car, eye, at, report);
    EXPECT_EQ(report.linksDrawn, 0);
    // The links: a bar from a structure point to a wheel marker, on both
    // sides; -1 the front wheels' inner points, -3 the rear wheels'.
    struct Segment {
        Vec3 from, to;
        float radius;
    };
    std::vector<Segment> links;
    for (int i = 0; i < car->data.structureBarCount; i++) {
        const StructureBar& bar = car->data.structureBars[i];
        if (!(bar.flags & 1) || (bar.pointA >= 0 && bar.pointB >= 0))
            continue;
        const int marker = bar.pointA < 0 ? bar.pointA : bar.pointB;
        const StructurePoint& p = car->data.structurePoints[bar.pointA < 0 ? bar.pointB : bar.pointA];
        const Vec3 point{FixedToMetres(Fixed(p.x)), FixedToMetres(Fixed(p.y)), FixedToMetres(Fixed(p.z))};
        ASSERT_TRUE(marker == -1 || marker == -3) << marker;
        for (int w = 0; w < car->wheelCount; w++) {
            const Wheel& wheel = car->wheels[w];
            if ((wheel.axleIndex & 1) != (marker == -1 ? 1 : 0))
                continue;
            const float half = FixedToMetres(Fixed(car->axles[wheel.axleIndex & 1].drawWidth)) / 2;
            const float side = wheel.hubPoint.x < 0 ? -1.0f : 1.0f;
            const Vec3 inner = wheel.hubPoint - Vec3{side * half, 0, 0};
            links.push_back({Vec3{side * std::fabs(point.x), point.y, point.z}, inner, bar.spare});
        }
    }
    ASSERT_EQ(links.size(), 8u) << "two wishbones at each wheel";
    EXPECT_EQ(withLinks.linksDrawn, int(links.size()));
    // Every added pixel near a link's projected segment.
    struct Projected {
        double x0, y0, x1, y1, width;
    };
    std::vector<Projected> segments;
    for (const Segment& link : links) {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0, xr = 0, yr = 0;
        ASSERT_TRUE(Pixel(CarPoint(*car, link.from), with, x0, y0));
        ASSERT_TRUE(Pixel(CarPoint(*car, link.to), with, x1, y1));
        ASSERT_TRUE(Pixel(CarPoint(*car, link.from + Vec3{0, 0, 2 * link.radius}), with, xr, yr));
        segments.push_back({double(x0), double(y0), double(x1), double(y1), std::hypot(xr - x0, yr - y0)});
    }
    auto distance = [](const Projected& s, double x, double y) {
        const double dx = s.x1 - s.x0, dy = s.y1 - s.y0, l2 = dx * dx + dy * dy;
        const double t = l2 > 0 ? std::clamp(((x - s.x0) * dx + (y - s.y0) * dy) / l2, 0.0, 1.0) : 0;
        return std::hypot(x - (s.x0 + t * dx), y - (s.y0 + t * dy));
    };
    int changed = 0, onLinks = 0;
    for (int y = 0; y < with.height; y++)
        for (int x = 0; x < with.width; x++) {
            if (with.At(x, y) == without.At(x, y))
                continue;
            changed++;
            for (const Projected& s : segments)
                if (distance(s, x, y) <= s.width + 2) {
                    onLinks++;
                    break;
                }
        }
    EXPECT_GT(changed, 100);
    EXPECT_EQ(onLinks, changed);
    // The tubes are seen along their middles, where the body, the wings
    // and the wheels leave them in view.
    int seen = 0, samples = 0;
    for (const Projected& s : segments)
        for (int k = 0; k <= 10; k++) {
            const double t = 0.3 + 0.04 * k;
            const int x = int(s.x0 + t * (s.x1 - s.x0)), y = int(s.y0 + t * (s.y1 - s.y0));
            samples++;
            seen += with.At(x, y) != without.At(x, y) ? 1 : 0;
        }
    EXPECT_GT(seen, samples / 8);
}

// A helmet skin of one colour, as a player paints one: its picture in the
// skin folder under the helmet's prefix.
void WriteHelmetSkin(const TempFolder& folder, const char* skin, uint8_t r, uint8_t g, uint8_t b)
{
    GfxImage image;
    image.width = image.height = 64;
    for (uint32_t i = 0; i < image.width * image.height; i++)
        image.rgba.insert(image.rgba.end(), {r, g, b, 255});
    std::vector<uint8_t> jpeg;
    ASSERT_TRUE(GfxSucceeded(GfxEncodeJpeg(image, 90, jpeg)));
    folder.WriteFile(std::string("data/skins/HEL_") + skin + ".jpg", std::string(jpeg.begin(), jpeg.end()));
}

// Each driver wears his own helmet skin: two drivers with different skins
// show their skins' colours on the helmet, converted once into the
// compressed skin folder; a skin that is missing, or whose name would
// leave the skin folder, falls back to the default helmet with one log
// line; and a worn helmet skin stays loaded while the skin cache purges.
TEST_F(CarPartsGlTest, EachDriverWearsHisOwnHelmetSkinOrTheDefaultHelmet)
{
    WriteHelmetSkin(folder, "Blue", 20, 40, 230);
    WriteHelmetSkin(folder, "Yellow", 240, 220, 20);
    CarObject* car = LoadSingleSeater();
    ASSERT_NE(car, nullptr);
    const Vec3 seat = car->data.driverSeat;
    const Vec3 eye = seat + Vec3{4.5f, -1.0f, 3.0f}, at = seat + Vec3{0, 0, 0.5f};
    CarDrawReport report;
    const Pixels defaultHelmet = DrawSeen(*car, eye, at, report);
    std::vector<FixedTransform> bodies(MaxSkeletonBodies);
    Vec3 eyePoint;
    ASSERT_GT(PoseDriverFigure(*car, bodies.data(), MaxSkeletonBodies, &eyePoint), 6);
    int hx = 0, hy = 0;
    ASSERT_TRUE(Pixel(CarPoint(*car, seat + Vec3{eyePoint.x, eyePoint.y, eyePoint.z + 0.02f}), defaultHelmet, hx, hy));
    struct Case {
        const char* skin;
        int colour;  // 0 the default helmet, 1 blue, 2 yellow
        const char* logged;
    } cases[] = {
        {"Blue", 1, nullptr},
        {"Yellow", 2, nullptr},
        {"default", 0, nullptr},
        {"Green", 0, "skin not loaded, default helmet used : HEL_Green"},
        {"../skins/HEL_Blue", 0, "skin name refused, default helmet used"},
        {"Blue", 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skin);
        CarSetHelmetSkin(*car, c.skin);
        const Pixels screen = DrawSeen(*car, eye, at, report);
        ASSERT_EQ(report.driverDrawn, 1);
        const uint32_t helmet = screen.At(hx, hy);
        const int r = (helmet >> 16) & 0xFF, g = (helmet >> 8) & 0xFF, b = helmet & 0xFF;
        if (c.colour == 0) {
            EXPECT_EQ(screen.argb, defaultHelmet.argb) << "the default helmet, as before";
        } else if (c.colour == 1) {
            EXPECT_GT(b, 2 * std::max(r, g) + 20) << std::hex << helmet;
        } else {
            EXPECT_GT(std::min(r, g), 3 * b + 40) << std::hex << helmet;
        }
        if (c.logged) {
            EXPECT_NE(folder.ReadFile("deb.log").find(c.logged), std::string::npos);
        }
    }
    // The pictures were converted into the compressed folder, once.
    EXPECT_TRUE(fs::exists(folder.Path() + "/data/skins_dds/HEL_Blue.dds"));
    EXPECT_TRUE(fs::exists(folder.Path() + "/data/skins_dds/HEL_Yellow.dds"));
    // The helmet skin the built car wears is kept by a purge; freed with
    // the car's graphics, it is not.
    EXPECT_EQ(IsSkinTextureInUse("HEL_Blue"), 1);
    EXPECT_EQ(IsSkinTextureInUse("HEL_Yellow"), 0);
    ReleaseCarGraphics(*car);
    EXPECT_EQ(IsSkinTextureInUse("HEL_Blue"), 0);
}

// Two drivers in the same car model, one frame: each helmet shows its own
// driver's skin, though both are drawn from the one shared helmet.
TEST_F(CarPartsGlTest, TwoDriversInOneFrameWearTheirOwnHelmets)
{
    WriteHelmetSkin(folder, "Blue", 20, 40, 230);
    WriteHelmetSkin(folder, "Yellow", 240, 220, 20);
    CarObject* first = LoadSingleSeater();
    CarObject* second = LoadSingleSeater();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    second->position = MakeFixedVector(FixedFromMetres(3).raw, 0, 0);
    CarSetHelmetSkin(*first, "Blue");
    CarSetHelmetSkin(*second, "Yellow");
    const Vec3 seat = first->data.driverSeat;
    // The driver's movement is loaded with his first draw.
    UpdateDriverAnimations(*first);
    UpdateDriverAnimations(*second);
    std::vector<FixedTransform> bodies(MaxSkeletonBodies);
    Vec3 eyePoint;
    ASSERT_GT(PoseDriverFigure(*first, bodies.data(), MaxSkeletonBodies, &eyePoint), 6);
    const Vec3 head = seat + Vec3{eyePoint.x, eyePoint.y, eyePoint.z + 0.02f};
    Look(head + Vec3{1.5f, -2.5f, 3.5f}, head + Vec3{1.5f, 0, 0}, 1.0f);
    CarDrawReport one, two;
    DrawCar(*first, CarDrawOutside, nullptr, &one);
    DrawCar(*second, CarDrawOutside, nullptr, &two);
    EndDeviceScene();
    ASSERT_EQ(one.driverDrawn, 1);
    ASSERT_EQ(two.driverDrawn, 1);
    const Pixels screen = BackBuffer();
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    ASSERT_TRUE(Pixel(CarPoint(*first, head), screen, x1, y1));
    ASSERT_TRUE(Pixel(CarPoint(*second, head), screen, x2, y2));
    const uint32_t blue = screen.At(x1, y1), yellow = screen.At(x2, y2);
    EXPECT_GT(int(blue & 0xFF), 2 * int((blue >> 16) & 0xFF) + 20) << std::hex << blue;
    EXPECT_GT(int((yellow >> 16) & 0xFF), 3 * int(yellow & 0xFF) + 40) << std::hex << yellow;
}

// The force display: the car shown by its wheels, a box rising from a
// tyre's contact patch along the force the car step left on the wheel, as
// long as the force over 1.6 N per kg of the car's mass; switched off,
// the forces show nothing.
TEST_F(CarPartsGlTest, TheForceDisplayDrawsATyresForceToScaleAndNothingWhenOff)
{
    CarObject* car = LoadCar(CarNameTable[0].code, "");
    ASSERT_NE(car, nullptr);
    ASSERT_GT(car->wheelCount, 0);
    // The front wheel on the right, towards the eye.
    Wheel* wheel = nullptr;
    for (int i = 0; i < car->wheelCount; i++)
        if (car->wheels[i].hubPoint.x > 0 && car->wheels[i].hubPoint.y > 0)
            wheel = &car->wheels[i];
    ASSERT_NE(wheel, nullptr);
    const Axle& axle = car->axles[wheel->axleIndex & 1];
    wheel->patchPoint = wheel->hubPoint - Vec3{0, 0, axle.tyreRadius};
    const Vec3 eye{10, 0, 1.5f}, at{0, 0, 1.0f};
    auto draw = [&](float newtons, CarDrawReport& report) {
        wheel->wheelForce = Vec3{0, 0, newtons};
        Look(eye, at, 1.0f);
        DrawCar(*car, CarDrawOutside, nullptr, &report);
        EndDeviceScene();
        return BackBuffer();
    };
    const float scale = std::max(car->mass, 1.0f) * 1.6f;
    CarDrawReport report;
    SetForceDisplay(1);
    const Pixels still = draw(0, report);
    EXPECT_EQ(report.forcesDrawn, 0);
    EXPECT_EQ(report.level, -1) << "no body";
    for (const float metres : {1.2f, 2.4f}) {
        SCOPED_TRACE(metres);
        const Pixels pushed = draw(metres * scale, report);
        EXPECT_EQ(report.forcesDrawn, 1);
        // The box's foot and head on the screen, from the patch and the
        // force alone.
        const Vec3 foot = wheel->patchPoint + Vec3{0, 0, 1.0f / 64};
        int fx = 0, fy = 0, hx = 0, hy = 0;
        ASSERT_TRUE(Pixel(CarPoint(*car, foot), pushed, fx, fy));
        ASSERT_TRUE(Pixel(CarPoint(*car, foot + Vec3{0, 0, metres}), pushed, hx, hy));
        ASSERT_LT(hy, fy - 20);
        int top = -1;
        for (int y = 0; y < pushed.height && top < 0; y++)
            for (int x = hx - 1; x <= hx + 1; x++)
                if (pushed.At(x, y) != still.At(x, y))
                    top = y;
        EXPECT_NEAR(top, hy, 2);
        // Every changed pixel lies on the box, within its width of the line
        // from foot to head.
        int changed = 0, onBox = 0;
        int wx = 0, wy = 0;
        ASSERT_TRUE(Pixel(CarPoint(*car, foot + Vec3{0, 0.125f, 0}), pushed, wx, wy));
        const int halfWidth = std::abs(wx - fx) / 2 + 2;
        for (int y = 0; y < pushed.height; y++)
            for (int x = 0; x < pushed.width; x++)
                if (pushed.At(x, y) != still.At(x, y)) {
                    changed++;
                    onBox += std::abs(x - fx) <= halfWidth && y >= hy - 2 && y <= fy + 2 ? 1 : 0;
                }
        EXPECT_GT(changed, 50);
        EXPECT_EQ(onBox, changed);
    }
    SetForceDisplay(0);
    const Pixels offStill = draw(0, report);
    const Pixels offPushed = draw(2.4f * scale, report);
    EXPECT_EQ(report.forcesDrawn, 0);
    EXPECT_EQ(report.level, 0) << "the body again";
    EXPECT_EQ(offStill.argb, offPushed.argb);
}

} // namespace
