// A race of 20 AI cars drawn through the session on OpenGL (Mesa in a
// private X server), seen from each of the five views while the cars stand
// on the grid: each car checked is drawn where the camera projects its
// position (drawing the frame again without the car changes the pixels
// around that point), the driver's view shows the viewed car's own cockpit
// from the driver's eye (having drawn the mirror's view first), the
// "heli" camera stands 60 m above its target and the "fol" camera at its
// distance and height, read from the view matrix the device received.
// Over and into the views: name tags for the cars within their range
// only, the driver's framed mirror showing a car behind on its own side
// the right way up, and the small map with every car's marker where its
// place puts it. The world shows from the driver's eye what the viewed
// car's place lets be seen, from a track camera all of it. Drawing changes
// nothing in the race: the drawn race's trace is the headless race's.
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
#include "race_drawing.h"
#include "session/services.h"
#include "support/allocation_count.h"
#include "support/bmp_picture.h"
#include "support/shot_folder.h"
#include "support/built_game.h"
#include "support/interface_font.h"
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
// The driver's view draws both mirrors: the one in the car's model and the
// framed one at the top of the screen.
constexpr int MirrorBoth = 3;
// The small map is checked late in the race, the cars some way apart.
constexpr int MapFrame = 470;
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
// The pixels two pictures do not share, one flag a pixel.
std::vector<uint8_t> ChangedPixels(const Picture& a, const Picture& b)
{
    std::vector<uint8_t> changed(size_t(a.width) * size_t(a.height), 0);
    if (a.rgb.size() != b.rgb.size())
        return changed;
    for (size_t i = 0; i < changed.size(); ++i) {
        const int d = std::abs(a.rgb[i * 3] - b.rgb[i * 3]) + std::abs(a.rgb[i * 3 + 1] - b.rgb[i * 3 + 1]) +
                      std::abs(a.rgb[i * 3 + 2] - b.rgb[i * 3 + 2]);
        changed[i] = d > ChangedPixel ? 1 : 0;
    }
    return changed;
}

// What two pictures do not share inside a rectangle of pixels.
Change CompareWithin(const Picture& a, const Picture& b, int left, int top, int right, int bottom)
{
    Change change;
    const std::vector<uint8_t> changed = ChangedPixels(a, b);
    for (int y = std::max(top, 0); y < std::min(bottom, a.height); ++y)
        for (int x = std::max(left, 0); x < std::min(right, a.width); ++x) {
            if (!changed[size_t(y * a.width + x)])
                continue;
            ++change.count;
            change.left = std::min(change.left, x);
            change.right = std::max(change.right, x);
            change.top = std::min(change.top, y);
            change.bottom = std::max(change.bottom, y);
        }
    return change;
}

Change Compare(const Picture& a, const Picture& b) { return CompareWithin(a, b, 0, 0, a.width, a.height); }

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

// What the name tags of one view showed: per car the distance the rule
// measures (the tag point's depth), where the tag point projects, and
// the tag's pixels (what switching the names on changed around it).
struct TagSeen {
    int slot = -1;
    float depth = 0;
    int onScreen = 0;
    int px = 0, py = 0;
    int halfWidth = 0, halfHeight = 0;  // pixels around the point a tag may take
    int pixels = 0;                     // changed pixels in that box
};
struct TagsSeen {
    std::vector<TagSeen> cars;
    int changed = 0;      // every pixel the names changed
    int unexplained = 0;  // changed pixels in no box of a car within range
};

// A car behind the viewed car seen in the mirror's frame: where the rear
// view puts its centre in the frame on the screen, where it would be
// were the picture upside down, and what hiding the car changed there.
struct MirrorSeen {
    int slot = -1;
    int frameLeft = 0, frameTop = 0, frameRight = 0, frameBottom = 0;  // pixels
    float carX = 0;         // the car's side: below 0 on the driver's left
    int px = 0, py = 0;     // where its place (at its base) belongs
    int roofX = 0, roofY = 0;  // where its roof belongs
    int flippedRoofY = 0;   // where the roof would be were the picture upside down
    Change change;          // within the frame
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
    TagsSeen tags;              // the outside views: name tags
    MirrorSeen mirror;          // the driver's view: a car behind in the mirror
    int mapMarker[3] = {};      // the small map's pixel where the viewed car's marker belongs
    int mapMarkerX = 0, mapMarkerY = 0;
    int sceneryShut = -1;       // pixels changed with the viewed car's places shut to every object
};

// A car's marker on the small map drawn large over an empty screen: where
// the car's place puts it, and what moving the car off the map changed.
struct MarkerSeen {
    int slot = -1;
    int px = 0, py = 0;
    int crowded = 0;  // another car's marker belongs within a marker's size
    Change change;
};

// The in-car look as an outside program sets it, and the hand zoom and
// pan of the "heli" view, read from the view the device received.
struct CameraSeen {
    Vec3 carForward, carLeft;      // the viewed car's axes
    Vec3 turnedLook;               // looking where the program turned the eye at once
    Vec3 easingLook;               // half way through easing back
    Vec3 easedLook;                // after easing back
    float widthScale = 0;          // the heli view's projection before zooming
    float zoomedWidthScale = 0;    // after Ctrl and Up held
    Vec3 heliLook, pannedLook;     // before and after Ctrl and Right held
};

struct Watch {
    std::string folder;
    int frames = 0;
    int nextMode = 0;
    int shownMode = -1;
    std::vector<ViewShot> shots;
    std::vector<MarkerSeen> markers;
    uint32_t viewedMarkerColour = 0;  // the interface's colour of the viewed car's marker
    CameraSeen camera;
    int followAllocations = -1, driverAllocations = -1;  // in a frame drawn with the names on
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

// The frame drawn again with every object of the world shut out of the
// light-state tables the viewed car carries for a low and a raised eye, for
// the while: what it changed in the picture drawn before.
int ChangeWithSceneryShut(CarObject& viewed, const Picture& before, const std::string& file)
{
    Path& path = *GetCurrentPath();
    PathFollower& follower = *viewed.follower;
    const int tables[] = {0, 1};
    std::vector<std::vector<uint8_t>> kept;
    for (int table : tables) {
        kept.emplace_back(follower.lightStates[table], follower.lightStates[table] + LightStateTableSize);
        path.baseLists[table].entries.push_back({0, 0});
        std::fill_n(follower.lightStates[table], LightStateTableSize, uint8_t(0));
    }
    const Picture shut = DrawWithout({}, file);
    for (int table : tables) {
        std::copy(kept[size_t(table)].begin(), kept[size_t(table)].end(), follower.lightStates[table]);
        path.baseLists[table].entries.pop_back();
    }
    return Compare(before, shut).count;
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

// The highest point of the car's body above its place (m).
float RoofHeight(const CarObject& car)
{
    float top = 0;
    if (car.data.bodyModel)
        for (const ModelPoint& point : car.data.bodyModel->points)
            top = std::max(top, FixedToMetres(point.position.z));
    return top;
}

// The frame drawn again with the names over the cars, against the picture
// without them: every car whose tag point lies nearer than the tags' range
// shows its tag around that point, and nothing else changed.
TagsSeen SeeTags(Race& race, const CarObject* viewed, int viewedExcluded, const Picture& without,
                 const std::string& file)
{
    EditSettings([](SettingsRecord& settings) { settings.showNames = 1; });
    BeginDisplayPass();
    GetSessionDrawHooks().drawFrame(*CurrentSession);
    EndDeviceScene();
    const Picture with = Shoot(file);
    EditSettings([](SettingsRecord& settings) { settings.showNames = 0; });

    TagsSeen seen;
    const std::vector<uint8_t> changed = ChangedPixels(without, with);
    std::vector<uint8_t> explained(changed.size(), 0);
    const float tangent = DerivedSettings.fovTangent;
    for (int slot = 0; slot < RaceSlotsInUse(race); ++slot) {
        const CarObject* car = GetRaceSlotCar(race, slot);
        if (!car || (car == viewed && viewedExcluded))
            continue;
        TagSeen tag;
        tag.slot = slot;
        FixedVector point = car->position;
        point.z += FixedFromMetres(RoofHeight(*car) + 1.5f);
        FixedVector q;
        RotateVector(ViewState.transform.matrix, point - CurrentCamera->position, q);
        tag.depth = FixedToMetres(q.z);
        float x = 0, y = 0;
        tag.onScreen = ProjectToScreen(point, x, y);
        tag.px = int((x + 1) * 0.5f * float(with.width));
        tag.py = int((y + 1) * 0.5f * float(with.height));
        if (tag.depth > 0.25f) {
            // Pixels a metre takes at the tag's depth.
            const float perMetre = float(with.width) / (tag.depth * tangent);
            const float width = GetGraphicsTextHooks().textWidth(race.players[slot].descriptor.name, 0.3f, 0);
            tag.halfWidth = int((width / 2 + 0.3f) * perMetre) + 3;
            tag.halfHeight = int(0.6f * perMetre) + 3;
        }
        for (int py = std::max(0, tag.py - tag.halfHeight); py <= std::min(with.height - 1, tag.py + tag.halfHeight);
             ++py)
            for (int px = std::max(0, tag.px - tag.halfWidth); px <= std::min(with.width - 1, tag.px + tag.halfWidth);
                 ++px) {
                const size_t i = size_t(py * with.width + px);
                tag.pixels += changed[i];
                if (tag.depth < NameTagRange)
                    explained[i] = 1;
            }
        seen.cars.push_back(tag);
    }
    for (size_t i = 0; i < changed.size(); ++i) {
        seen.changed += changed[i];
        seen.unexplained += changed[i] && !explained[i] ? 1 : 0;
    }
    return seen;
}

// The pixel of a point of the mirror's picture (512 x 512, the view in the
// band of rows 128 to 384) in the mirror's frame on the screen: its
// columns turned left for right, its rows the middle of the band.
void MirrorFramePixel(const MirrorSeen& mirror, float tx, float ty, int width, int height, int& px, int& py)
{
    const float uLeft = 0.99902344f, uRight = 1.0f / 1024.0f;
    const float g = 0.08333f * 0.5f * float(height) / (float(width) * 0.3f);
    px = mirror.frameLeft + int((uLeft - tx / 512.0f) / (uLeft - uRight) * float(mirror.frameRight - mirror.frameLeft));
    py = mirror.frameTop + int((ty / 512.0f - (0.5f - g)) / (2 * g) * float(mirror.frameBottom - mirror.frameTop));
}

// The nearest car behind the viewed car and to one side of it, seen in
// the mirror's frame of the driver's view: where the view backwards puts
// it, and what drawing the frame without it changes inside the frame.
MirrorSeen SeeMirror(Race& race, CarObject* viewed, const Picture& full, const std::string& file)
{
    MirrorSeen mirror;
    const float* c = viewed->rotation.m;
    float nearest = 30.0f;
    for (int slot = 0; slot < RaceSlotsInUse(race); ++slot) {
        const CarObject* car = GetRaceSlotCar(race, slot);
        if (!car || car == viewed)
            continue;
        const Vec3 d = MetresOf(car->position - viewed->position);
        const float side = c[0] * d.x + c[3] * d.y + c[6] * d.z;
        const float ahead = c[1] * d.x + c[4] * d.y + c[7] * d.z;
        const float distance = std::sqrt(side * side + ahead * ahead);
        // Well inside the view backwards, and not straight behind.
        if (ahead < -3.0f && std::fabs(side) > 0.5f && std::fabs(side) < -0.6f * ahead && distance < nearest) {
            nearest = distance;
            mirror.slot = slot;
            mirror.carX = side;
        }
    }
    if (mirror.slot < 0)
        return mirror;
    // The frame: x -0.3..0.3, y -0.8333 -+ 0.08333 (screen units, y down).
    mirror.frameLeft = int(0.7f * float(full.width) / 2);
    mirror.frameRight = int(1.3f * float(full.width) / 2);
    mirror.frameTop = int((1 - 0.91663f) * float(full.height) / 2);
    mirror.frameBottom = int((1 - 0.74997f) * float(full.height) / 2);
    // The view backwards as the mirror's pass places it.
    SetInCarCamera(*CurrentSession, 1, 0);
    CarObject& car = *GetRaceSlotCar(race, mirror.slot);
    const float half = DerivedSettings.fovTangent / 2;
    // A point's place in the mirror's picture (pixels of its target).
    auto inTarget = [&](const FixedVector& point, float& tx, float& ty) {
        FixedVector q;
        RotateVector(ViewState.transform.matrix, point - CurrentCamera->position, q);
        tx = 256 + FixedToMetres(q.x) / FixedToMetres(q.z) / half * 256;
        ty = 256 - FixedToMetres(q.y) / FixedToMetres(q.z) / half * 256;
    };
    float tx = 0, ty = 0;
    inTarget(car.position, tx, ty);
    MirrorFramePixel(mirror, tx, ty, full.width, full.height, mirror.px, mirror.py);
    FixedVector roof = car.position;
    const float up = RoofHeight(car);
    roof.x += FixedFromMetres(car.rotation.m[2] * up);
    roof.y += FixedFromMetres(car.rotation.m[5] * up);
    roof.z += FixedFromMetres(car.rotation.m[8] * up);
    inTarget(roof, tx, ty);
    MirrorFramePixel(mirror, tx, ty, full.width, full.height, mirror.roofX, mirror.roofY);
    int flippedX = 0;
    MirrorFramePixel(mirror, tx, 512 - ty, full.width, full.height, flippedX, mirror.flippedRoofY);
    mirror.change = CompareWithin(full, DrawWithout({&car}, file), mirror.frameLeft, mirror.frameTop,
                                  mirror.frameRight, mirror.frameBottom);
    return mirror;
}

// Where a car's place puts its marker on a map of the size at left, top
// (screen units; north up): pixels.
void MapMarkerPixel(const Path& path, const CarObject& car, float left, float top, float size, int width, int height,
                    int& px, int& py)
{
    const float aspect = float(width) / float(height);
    const float scale = FixedToMetres(Fixed(path.radius));
    const float x = left + size + size / scale * (FixedToMetres(car.position.x) - FixedToMetres(path.centre.x));
    const float y = top + size * aspect - size * aspect / scale * (FixedToMetres(car.position.y) - FixedToMetres(path.centre.y));
    px = int((x + 1) * 0.5f * float(width));
    py = int((y + 1) * 0.5f * float(height));
}

// The small map drawn large over an empty screen with the race's cars, so
// that a marker takes a few metres of track: each car's marker is where its
// place puts it, seen by drawing the map again with the car moved away.
void SeeMapMarkers(Race& race)
{
    const Path* path = GetCurrentPath();
    CarObject* viewed = GetSessionViewedCar(*CurrentSession);
    if (!path || !viewed)
        return;
    // Centred on the cars, about 1.5 pixels a metre while they fit.
    Vec3 middle{};
    int count = 0;
    for (int slot = 0; slot < RaceSlotsInUse(race); ++slot)
        if (const CarObject* car = GetRaceSlotCar(race, slot)) {
            const Vec3 p = MetresOf(car->position);
            middle = {middle.x + p.x, middle.y + p.y, 0};
            ++count;
        }
    middle = {middle.x / float(count), middle.y / float(count), 0};
    float extent = 1;
    for (int slot = 0; slot < RaceSlotsInUse(race); ++slot)
        if (const CarObject* car = GetRaceSlotCar(race, slot)) {
            const Vec3 p = MetresOf(car->position);
            extent = std::max(extent, std::hypot(p.x - middle.x, p.y - middle.y));
        }
    const float perMetre = std::min(1.5f, 0.8f * float(Height) / 2 / extent);
    const float scale = FixedToMetres(Fixed(path->radius));
    const float aspect = float(Width) / float(Height);
    const float size = perMetre * scale / (float(Width) / 2);
    const float left = -size - size / scale * (middle.x - FixedToMetres(path->centre.x));
    const float top = -size * aspect + size * aspect / scale * (middle.y - FixedToMetres(path->centre.y));
    const TrackMap map = MakeTrackMap(*path);
    auto draw = [&](const std::string& file) {
        BeginDisplayPass();
        BeginDeviceScene();
        ::ClearTarget(0xFF000000u, 3);
        DrawTrackMap(map, Vec3{map.directionX, map.directionY, 0}, left, top, size, 0xFF404040u, 1, viewed, -1);
        EndDeviceScene();
        return Shoot(file);
    };
    const Picture all = draw(Seen.folder + "/map.bmp");
    for (int slot = 0; slot < RaceSlotsInUse(race); ++slot) {
        CarObject* car = GetRaceSlotCar(race, slot);
        if (!car)
            continue;
        MarkerSeen marker;
        marker.slot = slot;
        MapMarkerPixel(*path, *car, left, top, size, all.width, all.height, marker.px, marker.py);
        for (int other = 0; other < RaceSlotsInUse(race); ++other) {
            const CarObject* near = GetRaceSlotCar(race, other);
            int x = 0, y = 0;
            if (near && near != car) {
                MapMarkerPixel(*path, *near, left, top, size, all.width, all.height, x, y);
                marker.crowded |= std::abs(x - marker.px) <= 6 && std::abs(y - marker.py) <= 6;
            }
        }
        // Drawing only: the car goes back to its place before the next step.
        const FixedVector place = car->position;
        car->position.x += FixedFromMetres(20000.0f);
        marker.change = Compare(all, draw(Seen.folder + "/map_without" + std::to_string(slot) + ".bmp"));
        car->position = place;
        Seen.markers.push_back(marker);
    }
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
    if (shot.mode == ViewFollow || shot.mode == ViewHeli)
        shot.tags = SeeTags(race, viewed, shot.mode == ViewFollow, full, name + "_names.bmp");
    if (shot.mode == ViewFollow) {
        int x = 0, y = 0;
        MapMarkerPixel(*GetCurrentPath(), *viewed, -1.0f, -1.0f, 0.22f, full.width, full.height, x, y);
        Seen.viewedMarkerColour = GetGraphicsTextHooks().mapMarkerColour(MarkerViewedCar);
        shot.mapMarkerX = x;
        shot.mapMarkerY = y;
        for (int i = 0; i < 3; ++i)
            shot.mapMarker[i] = full.At(x, y)[i];
    }
    if (shot.mode == ViewDriver)
        shot.mirror = SeeMirror(race, viewed, full, name + "_without_behind.bmp");
    if (shot.mode == ViewDriver || shot.mode == ViewTrackCamera)
        shot.sceneryShut = ChangeWithSceneryShut(*viewed, full, name + "_scenery_shut.bmp");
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
    InstallRaceDrawing(Width, Height);
    // The interface's font draws the name tags and the small map's marks.
    InstallInterfaceFont(".");
    // The small map at the top left; the framed mirror with the one in the
    // car's model in the driver's view; names switched on where checked.
    // The cars' detail fixed from one drawing to the next: the dynamic
    // level of detail follows the cars the last drawing showed, which the
    // checks change by hiding cars.
    EditSettings([](SettingsRecord& settings) {
        settings.showMap = 1;
        settings.mirrorInternal = MirrorBoth;
        settings.showNames = 0;
        settings.dynamicLod = 0;
    });
    BeginDisplayPass();
}

// After every frame: the frame ended and shown; from the first shot's
// frame on, the view drawn is pictured and the next view chosen for the
// next frame.
// Where the view the device holds looks: its forward axis in the world.
Vec3 DeviceLook()
{
    platform::GfxMatrix m{};
    Gfx.device->GetTransform(platform::TransformView, m);
    return {m.m[0][2], m.m[1][2], m.m[2][2]};
}

float DeviceWidthScale()
{
    platform::GfxMatrix m{};
    Gfx.device->GetTransform(platform::TransformProjection, m);
    return m.m[0][0];
}

// The camera's steps, by frame, while the cars stand on the grid after the
// views were pictured: the driver's eye turned a quarter turn left by an
// outside program at once, then eased back over a second; then the "heli"
// view zoomed with Ctrl and Up held for two seconds (settling over "Camera
// Delay") and panned with Ctrl and Right held.
// A whole frame drawn again with the names over the cars, after one that
// fills what fills once (glyph caches, materials): its allocations.
int CountFrameAllocations()
{
    EditSettings([](SettingsRecord& settings) { settings.showNames = 1; });
    BeginDisplayPass();
    GetSessionDrawHooks().drawFrame(*CurrentSession);
    EndDeviceScene();
    BeginDisplayPass();
    StartCountingAllocations();
    GetSessionDrawHooks().drawFrame(*CurrentSession);
    const int count = StopCountingAllocations();
    EndDeviceScene();
    EditSettings([](SettingsRecord& settings) { settings.showNames = 0; });
    return count;
}

enum : int {
    FollowCountFrame = 30,  // the "fol" view chosen for the count
    DriverCountFrame = 32,  // counted in the "fol" view, the driver's chosen
    TurnFrame = 40,         // counted in the driver's view
    EaseBackFrame = 41,
    EasingFrame = EaseBackFrame + 10,     // half the second
    EasedFrame = EaseBackFrame + 25,
    ZoomFrame = EasedFrame + 1,           // Ctrl and Up pressed
    ZoomReleaseFrame = ZoomFrame + 40,
    ZoomedFrame = ZoomReleaseFrame + 30,  // Ctrl and Right pressed
    PanReleaseFrame = ZoomedFrame + 30,
    PannedFrame = PanReleaseFrame + 30,
};
void StepCameraChecks(Race& race)
{
    CameraSeen& seen = Seen.camera;
    const CarObject* viewed = GetRaceSlotCar(race, ViewedSlot);
    switch (Seen.frames) {
    case FollowCountFrame: SelectView(ViewFollow); break;
    case DriverCountFrame:
        Seen.followAllocations = CountFrameAllocations();
        SelectView(ViewDriver);
        break;
    case TurnFrame:
        Seen.driverAllocations = CountFrameAllocations();
        SelectView(ViewDriver);
        SetExternalCamera(0, 0, 0, 3.14159265f / 2, 0, 0, 0);
        break;
    case EaseBackFrame: {
        const float* c = viewed->rotation.m;
        seen.carForward = {c[1], c[4], c[7]};
        seen.carLeft = {-c[0], -c[3], -c[6]};
        seen.turnedLook = DeviceLook();
        SetExternalCamera(0, 0, 0, 0, 0, 0, 1.0f);
        break;
    }
    case EasingFrame: seen.easingLook = DeviceLook(); break;
    case EasedFrame:
        seen.easedLook = DeviceLook();
        ReleaseExternalCamera();
        SelectView(ViewHeli);
        break;
    case ZoomFrame:
        seen.widthScale = DeviceWidthScale();
        seen.heliLook = DeviceLook();
        SetModifierKeys(0, 1, 0);
        SetArrowHeld(0, 1);
        break;
    case ZoomReleaseFrame: SetArrowHeld(0, 0); break;
    case ZoomedFrame:
        seen.zoomedWidthScale = DeviceWidthScale();
        SetArrowHeld(2, 1);
        break;
    case PanReleaseFrame:
        SetArrowHeld(2, 0);
        SetModifierKeys(0, 0, 0);
        break;
    case PannedFrame: seen.pannedLook = DeviceLook(); break;
    default: break;
    }
}

void AfterFrame(Race& race)
{
    ++Seen.frames;
    EndDeviceScene();
    if (Seen.frames == MapFrame)
        SeeMapMarkers(race);
    StepCameraChecks(race);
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

HeadlessRaceOptions RaceOptions() { return AiRaceOptions(Cars, Site, Configuration, FrameMs, RaceSeconds); }

// The race drawn once in the test's process, what it showed kept in Seen
// for every case that reads it.
HeadlessRaceOutcome DrawnRace;
bool RaceDrawn = false;

const HeadlessRaceOutcome& RunDrawnRace()
{
    if (!RaceDrawn) {
        Seen = Watch{};
        Seen.folder = ShotFolder(std::string(QV_BINARY_DIR) + "/tests/graphics/race_view_shots");
        HeadlessRaceOptions options = RaceOptions();
        options.installDrawing = InstallDrawing;
        options.frame = AfterFrame;
        DrawnRace = RunHeadlessRace(options);
        RaceDrawn = true;
    }
    return DrawnRace;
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
    }
    void TearDown() override
    {
        ResetGraphicsTables();
        std::filesystem::current_path(previous);
    }
    std::string game;
    std::filesystem::path previous;
};

// The external camera and the hand zoom and pan, as the view showed them.
void ExpectTheCameraToFollowTheProgramAndTheKeys()
{
    const CameraSeen& seen = Seen.camera;
    EXPECT_NEAR(Dot(seen.turnedLook, seen.carLeft), 1.0f, 0.02f) << "turned a quarter turn left at once";
    const float halfWay = Dot(seen.easingLook, seen.carForward);
    EXPECT_GT(halfWay, 0.05f) << "easing back";
    EXPECT_LT(halfWay, 0.99f) << "not there yet half way";
    EXPECT_NEAR(Dot(seen.easedLook, seen.carForward), 1.0f, 0.001f) << "back to the driver's look";
    ASSERT_GT(seen.widthScale, 0);
    EXPECT_NEAR(seen.zoomedWidthScale / seen.widthScale, 3.0f, 0.01f) << "zoomed in three times, no further";
    // Panned right: turned clockwise seen from above, by a quarter turn.
    const Vec3& a = seen.heliLook;
    const Vec3& b = seen.pannedLook;
    const float turn = std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y);
    EXPECT_NEAR(turn, -3.14159265f / 2, 0.01f);
}

// Name tags by their distance rule: in the "fol" view (the viewed car
// without one) and from the "heli" camera, whose cars stand on both sides
// of the tags' range, every car nearer than the range shows its tag
// (opaque up to four fifths of it) and no other text is drawn.
void ExpectNameTagsWithinTheirRangeOnly()
{
    int beyond = 0, within = 0;
    for (const ViewShot& shot : Seen.shots) {
        if (shot.mode != ViewFollow && shot.mode != ViewHeli)
            continue;
        SCOPED_TRACE("view " + std::to_string(shot.mode));
        EXPECT_GT(shot.tags.changed, 0) << "tags drawn";
        EXPECT_EQ(shot.tags.unexplained, 0) << "text only over cars within range";
        for (const TagSeen& tag : shot.tags.cars) {
            SCOPED_TRACE("car of slot " + std::to_string(tag.slot) + " at " + std::to_string(tag.depth) + " m");
            if (!tag.onScreen)
                continue;
            if (tag.depth >= NameTagRange) {
                ++beyond;
            } else if (tag.depth < 0.8f * NameTagRange) {
                ++within;
                EXPECT_GT(tag.pixels, 0) << "its tag is drawn around " << tag.px << "," << tag.py;
            }
        }
    }
    EXPECT_GT(within, 2);
    EXPECT_GT(beyond, 0) << "the views hold cars beyond the range";
}

// The driver's view with its framed mirror: the nearest car behind and to
// one side shows in the frame on that side (a mirror's picture) where the
// view backwards puts it, the right way up.
void ExpectTheMirrorFrameToShowTheCarBehindOnItsOwnSide()
{
    const ViewShot* driver = nullptr;
    for (const ViewShot& shot : Seen.shots)
        if (shot.mode == ViewDriver)
            driver = &shot;
    ASSERT_NE(driver, nullptr);
    const MirrorSeen& mirror = driver->mirror;
    ASSERT_GE(mirror.slot, 0) << "a car behind the viewed car";
    EXPECT_GE(mirror.change.count, LeastCarPixels / 3) << "the car behind shows in the mirror";
    EXPECT_TRUE(mirror.change.Holds(mirror.px, mirror.py, 3))
        << "expected at " << mirror.px << "," << mirror.py << ", drawn in " << mirror.change.left << ".."
        << mirror.change.right << " x " << mirror.change.top << ".." << mirror.change.bottom;
    const int middle = (mirror.frameLeft + mirror.frameRight) / 2;
    const int changeMiddle = (mirror.change.left + mirror.change.right) / 2;
    EXPECT_EQ(mirror.carX < 0, changeMiddle < middle) << "a car on the driver's left shows on the mirror's left";
    EXPECT_TRUE(mirror.change.Holds(mirror.roofX, mirror.roofY, 3))
        << "its roof expected at " << mirror.roofX << "," << mirror.roofY;
    EXPECT_LT(std::abs(mirror.change.top - mirror.roofY), std::abs(mirror.change.top - mirror.flippedRoofY))
        << "the right way up: the roof at the top of the car";
}

// The small map: over the race's frame at the top left the viewed car's
// marker in its colour where its place puts it; drawn large, every car's
// marker where its place puts it.
void ExpectTheMapToShowEveryCarWhereItsPlacePutsIt()
{
    const ViewShot* follow = nullptr;
    for (const ViewShot& shot : Seen.shots)
        if (shot.mode == ViewFollow)
            follow = &shot;
    ASSERT_NE(follow, nullptr);
    const uint32_t own = Seen.viewedMarkerColour;
    const int expected[3] = {int(own >> 16 & 0xFF), int(own >> 8 & 0xFF), int(own & 0xFF)};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(follow->mapMarker[i], expected[i], 48)
            << "the viewed car's marker at " << follow->mapMarkerX << "," << follow->mapMarkerY;

    ASSERT_EQ(Seen.markers.size(), size_t(Cars));
    int alone = 0;
    for (const MarkerSeen& marker : Seen.markers) {
        SCOPED_TRACE("car of slot " + std::to_string(marker.slot));
        if (marker.change.count == 0 && marker.crowded)
            continue;  // under the marker of a car beside it
        alone += marker.crowded ? 0 : 1;
        EXPECT_GT(marker.change.count, 0) << "its marker is drawn";
        EXPECT_TRUE(marker.change.Holds(marker.px, marker.py, 2))
            << "expected at " << marker.px << "," << marker.py << ", drawn in " << marker.change.left << ".."
            << marker.change.right << " x " << marker.change.top << ".." << marker.change.bottom;
    }
    // Five seconds after the start the field still runs close, cars side
    // by side and nose to tail: a third of the markers standing clear is
    // enough to see that each is drawn where its car is.
    EXPECT_GE(alone, Cars / 3) << "a good share of the markers stand clear of the others";
}

} // namespace

TEST_F(RaceViewGlTest, EachViewDrawsTheCarsWhereItsCameraSeesThemAndChangesNothingInTheRace)
{
    const HeadlessRaceOutcome headless = RunHeadlessRace(RaceOptions());
    ASSERT_TRUE(headless.loaded);

    const HeadlessRaceOutcome& drawn = RunDrawnRace();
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
            EXPECT_EQ(shot.mirrorState, MirrorBoth) << "the mirror's view drawn first";
            break;
        }
        default: break;
        }
        // The world seen from the car's place through the objects its
        // place shows; a track camera sees every object wherever the car is.
        if (shot.mode == ViewDriver) {
            // Around the cockpit, which fills most of the view, and in the
            // mirror.
            EXPECT_GT(shot.sceneryShut, Width * Height / 100) << "the scenery shut from the driver's eye";
        }
        if (shot.mode == ViewTrackCamera) {
            EXPECT_EQ(shot.sceneryShut, 0) << "a track camera shows the scenery the car's place shuts";
        }
    }
    {
        SCOPED_TRACE("name tags");
        ExpectNameTagsWithinTheirRangeOnly();
    }
    {
        SCOPED_TRACE("mirror frame");
        ExpectTheMirrorFrameToShowTheCarBehindOnItsOwnSide();
    }
    {
        SCOPED_TRACE("small map");
        ExpectTheMapToShowEveryCarWhereItsPlacePutsIt();
    }
    EXPECT_EQ(Seen.followAllocations, 0) << "a frame of the \"fol\" view with its tags and map";
    EXPECT_EQ(Seen.driverAllocations, 0) << "a frame of the driver's view with its mirrors";
    {
        SCOPED_TRACE("external camera, zoom and pan");
        ExpectTheCameraToFollowTheProgramAndTheKeys();
    }
}

