// The cars' shadows on the world: each view chooses the cars nearest its
// camera that cast (at most the atlas's 16), makes each the caster of a
// shadow from its light (the sun, or straight above it when it stands in
// deep shade), renders their shadow textures and gives the scenery their
// shadows may fall on the casters' bits.
#include <algorithm>
#include <cmath>

#include "graphics/light_grid.h"
#include "graphics/local.h"
#include "platform/gfx.h"
#include "session/services.h"
#include "vehicle/services.h"
#include "world/services.h"

using namespace platform;

namespace {

constexpr int32_t OneMetre = 65536;
// A sunlit car's light stands this far from it towards the sun; the light
// of a car in deep shade this high above it, and its shadow is a plain
// darkening that deepens with the shade.
constexpr float SunLightDistance = 100.0f;
constexpr float OverheadLightHeight = 10.0f;
constexpr float DeepShade = 0.99f;
constexpr float OverheadDarkening = 0.33f;
// The ground a shadow falls on may lie this much (m) lower or further out
// than the plane under the car's wheels.
constexpr float ReachMargin = 1.0f;

// The cars chosen in a view, nearest the camera first, with the level of
// detail each is drawn at. Lives for one view.
struct ShadowCarChoice {
    CarObject* cars[MaxRenderedShadowCasters] = {};
    int levels[MaxRenderedShadowCasters] = {};
    float distance2[MaxRenderedShadowCasters] = {};
    int count = 0;
};

// Set once "Warning : shadow error" was logged for the shadow textures'
// failure; cleared with the failure.
bool FailureReported = false;

// The casters of the view being drawn, their cars and the space their
// shadows may reach, for the cars that receive them. Lives for one view.
struct ShadowView {
    const CarObject* cars[MaxRenderedShadowCasters] = {};
    ShadowReach reaches[MaxRenderedShadowCasters];
    float lightDistance2[MaxRenderedShadowCasters] = {};  // m², from its light to the caster
    int count = 0;
} View;

// The car data flag that keeps the wheels out of the cockpit; in the
// custom in-car view it keeps the car's shadow away as well.
constexpr int32_t CarDataNoWheelsInside = 1 << 5;

bool ShadowsDrawn()
{
    const World* world = CurrentWorld;
    return Settings.shadowMode > 0 && world && !IsWorldLoading() && !world->meshBuild.meshes.empty() &&
           CardSettings.simpleTrack != 2 && CurrentRace;
}

// The level of detail the car's body is drawn at from the camera, when
// that level casts a shadow (a level within reach that is not the last of
// several); -1 when it casts none.
int CastingLevel(const CarObject& car, const FixedVector& eye)
{
    const NamedMesh* mesh = car.drawing.bodyMesh;
    if (!car.data.bodyModel || !mesh || !mesh->finished)
        return -1;
    const FixedVector d = car.position - eye;
    const int32_t detail = std::max(IntLength3(d.x.raw, d.y.raw, d.z.raw), OneMetre);
    const ObjectModel& model = *car.data.bodyModel;
    const int levels = std::clamp<int>(model.levelCount, 1, MaxModelLevels);
    const int level = ChooseCarLevel(model.levelDistance, levels, detail);
    if (level < 0 || (levels > 1 && level == levels - 1) || level >= mesh->blockCount)
        return -1;
    return level;
}

// Keeps the car among the nearest: one as near as a kept car goes before
// it; with the choice full the farthest drops out.
void KeepNearest(ShadowCarChoice& choice, CarObject* car, int level, float distance2)
{
    int at = 0;
    while (at < choice.count && choice.distance2[at] < distance2)
        ++at;
    if (at >= MaxRenderedShadowCasters)
        return;
    for (int k = std::min(choice.count, MaxRenderedShadowCasters - 1); k > at; --k) {
        choice.cars[k] = choice.cars[k - 1];
        choice.levels[k] = choice.levels[k - 1];
        choice.distance2[k] = choice.distance2[k - 1];
    }
    choice.cars[at] = car;
    choice.levels[at] = level;
    choice.distance2[at] = distance2;
    choice.count = std::min(choice.count + 1, MaxRenderedShadowCasters);
}

ShadowCarChoice ChooseShadowCars(const Race& race, const CarObject* leftOut)
{
    ShadowCarChoice choice;
    const FixedVector eye = CurrentCamera->position;
    for (int slot = 0; slot < RaceSlotsInUse(race); ++slot) {
        CarObject* car = GetRaceSlotCar(race, slot);
        if (!car || car == leftOut)
            continue;
        const int level = CastingLevel(*car, eye);
        if (level < 0)
            continue;
        const FixedVector d = car->position - eye;
        const float x = FixedToMetres(d.x), y = FixedToMetres(d.y), z = FixedToMetres(d.z);
        KeepNearest(choice, car, level, x * x + y * y + z * z);
    }
    return choice;
}

// The height of the ground the car stands on: under its lowest tyre, or
// under its body without wheels.
float GroundUnder(const CarObject& car, const float (*corners)[3], int count)
{
    float ground = INFINITY;
    for (int i = 0; i < car.wheelCount; ++i) {
        const Wheel& wheel = car.wheels[i];
        const float tyre = car.axles[wheel.axleIndex & 1].tyreRadius;
        ground = std::min(ground, FixedToMetres(car.position.z) + Rotate(car.rotation, wheel.hubPoint).z - tyre);
    }
    if (std::isfinite(ground))
        return ground;
    for (int k = 0; k < count; ++k)
        ground = std::min(ground, corners[k][2]);
    return ground;
}

// What flat ground keeps of its light in a sunlit car's shadow, a channel
// each: its light without the sun's share, as the world lights its
// vertices (from a mid grey, clear of the light's clamp); the less of the
// sun reaches the car, the less its shadow darkens.
void SunShadowColour(uint8_t colour[3], float sunReaching)
{
    constexpr uint8_t Grey[4] = {64, 64, 64, 0};
    LitVertex vertex;
    LightVertex(vertex, Grey, MakeFixedVector(0, 0, OneMetre), 0);
    for (int c = 0; c < 3; ++c) {
        const int shift = 16 - 8 * c;
        const float lit = float((vertex.litColour >> shift) & 0xFF);
        const float shade = float((vertex.shadowColour >> shift) & 0xFF);
        const float kept = lit > 0 ? shade / lit : 1.0f;
        colour[c] = uint8_t(std::lround(255 * (1 - (1 - kept) * sunReaching)));
    }
}

// The corners of the boxes of the caster's meshes, each in its place
// (world, m): 8 an entry.
struct CasterCorners {
    float points[MaxShadowCasterMeshes * 8][3];
    int count = 0;
};

CasterCorners CornersOf(const ShadowCaster& caster)
{
    CasterCorners corners;
    for (int m = 0; m < caster.meshCount; ++m) {
        const ShadowCasterMesh& entry = caster.meshes[m];
        for (int k = 0; k < 8; ++k) {
            const float* box = entry.mesh->box;
            const float p[3] = {box[(k & 1) ? 3 : 0], box[(k & 2) ? 4 : 1], box[(k & 4) ? 5 : 2]};
            float q[4];
            TransformPoint44(entry.world, p, q);
            std::copy(q, q + 3, corners.points[corners.count++]);
        }
    }
    return corners;
}

// The silhouette of a car drawn at the level: its body one level coarser
// (the shape of the car without its small parts, where the model has that
// level) and its wheels, each in its own place.
void AddCarSilhouette(ShadowCaster& caster, CarObject& car, int level)
{
    NamedMesh* mesh = car.drawing.bodyMesh;
    const Matrix44 body = CarBodyMatrix(car);
    mesh->worldMatrix = body;
    const int levels = std::clamp<int>(car.data.bodyModel->levelCount, 1, MaxModelLevels);
    const int coarser = level + 1 < std::min(levels, mesh->blockCount) ? level + 1 : level;
    AddShadowCasterMesh(caster, mesh, coarser, &body);
    for (int i = 0; i < car.wheelCount; ++i) {
        const Matrix44 world = CarWheelMatrix(car, i, body);
        AddShadowCasterMesh(caster, CarWheelMesh(car, i), 0, &world);
    }
}

// Fills the caster of the car at its level: its silhouette, its light,
// the ground under it and its shadow's colour; the corners of its meshes'
// boxes into corners. False when its light is not above the whole car.
bool FillCarCaster(ShadowCaster& caster, CarObject& car, int level, CasterCorners& corners)
{
    caster = ShadowCaster{};
    AddCarSilhouette(caster, car, level);
    corners = CornersOf(caster);
    float top = -INFINITY;
    for (int k = 0; k < corners.count; ++k)
        top = std::max(top, corners.points[k][2]);
    LightMappedSetup light;
    const float shade = SetUpCarLighting(car, light);
    const Vec3 at{FixedToMetres(car.position.x), FixedToMetres(car.position.y), FixedToMetres(car.position.z)};
    if (shade < DeepShade) {
        caster.lightX = at.x + SunLightDistance * (light.sunVector[0] - at.x);
        caster.lightY = at.y + SunLightDistance * (light.sunVector[1] - at.y);
        caster.lightZ = at.z + SunLightDistance * (light.sunVector[2] - at.z);
        SunShadowColour(caster.colour, std::clamp(1 - shade, 0.0f, 1.0f));
    } else {
        caster.lightX = at.x;
        caster.lightY = at.y;
        caster.lightZ = at.z + OverheadLightHeight;
        const uint8_t kept = uint8_t(std::lround(255 * std::clamp(1 - OverheadDarkening * shade, 0.0f, 1.0f)));
        std::fill(caster.colour, caster.colour + 3, kept);
    }
    caster.groundHeight = GroundUnder(car, corners.points, corners.count);
    return caster.lightZ > top && caster.lightZ > caster.groundHeight;
}

// The space the caster's shadow may reach: its body's corners and where
// rays from its light through them meet the ground under it.
ShadowReach ReachOf(const ShadowCaster& caster, const CasterCorners& corners)
{
    ShadowReach reach;
    std::fill(reach.low, reach.low + 3, INFINITY);
    std::fill(reach.high, reach.high + 3, -INFINITY);
    const float light[3] = {caster.lightX, caster.lightY, caster.lightZ};
    auto take = [&reach](const float p[3]) {
        for (int c = 0; c < 3; ++c) {
            reach.low[c] = std::min(reach.low[c], p[c]);
            reach.high[c] = std::max(reach.high[c], p[c]);
        }
    };
    for (int k = 0; k < corners.count; ++k) {
        const float* p = corners.points[k];
        take(p);
        const float t = (light[2] - caster.groundHeight) / (light[2] - p[2]);
        const float onGround[3] = {light[0] + (p[0] - light[0]) * t, light[1] + (p[1] - light[1]) * t,
                                   caster.groundHeight};
        take(onGround);
    }
    for (int c = 0; c < 3; ++c) {
        reach.low[c] -= ReachMargin;
        reach.high[c] += ReachMargin;
    }
    return reach;
}

// Pixels added around a shadow's area on the screen, for the rounding of
// its edge.
constexpr int ScreenAreaMargin = 2;

// The part of the view's target the caster's shadow may darken: what the
// camera sees of the rays from its light through the corners of its
// meshes, from those corners down to the floor of its reach (lower ground
// keeps no shadow of it). Empty when all those points lie beyond one edge
// of the view or behind the eye; the whole target when some lie behind
// the eye and others before it.
ShadowScreenArea ScreenAreaOf(const ShadowCaster& caster, const CasterCorners& corners, float floor)
{
    ShadowScreenArea area;
    const GfxViewport& viewport = Gfx.viewport;
    if (viewport.width == 0 || viewport.height == 0 || caster.lightZ <= floor)
        return area;
    Matrix44 toClip;
    MultiplyMatrix44(toClip, Transforms.view, Transforms.projection);
    float low[2] = {INFINITY, INFINITY}, high[2] = {-INFINITY, -INFINITY};
    // A bit for each side of the view a point lies beyond (behind the eye,
    // left, right, below, above); kept where every point lies beyond it.
    unsigned beyondAll = 31;
    bool behind = false;
    const float light[3] = {caster.lightX, caster.lightY, caster.lightZ};
    for (int k = 0; k < corners.count; ++k) {
        const float* p = corners.points[k];
        if (p[2] >= light[2])
            return area;
        const float t = (light[2] - floor) / (light[2] - p[2]);
        const float onFloor[3] = {light[0] + (p[0] - light[0]) * t, light[1] + (p[1] - light[1]) * t, floor};
        for (const float* point : {p, onFloor}) {
            float c[4];
            TransformPoint44(toClip, point, c);
            const unsigned beyond = (c[3] <= 1e-3f ? 1u : 0u) | (c[0] < -c[3] ? 2u : 0u) | (c[0] > c[3] ? 4u : 0u) |
                                    (c[1] < -c[3] ? 8u : 0u) | (c[1] > c[3] ? 16u : 0u);
            beyondAll &= beyond;
            if (c[3] <= 1e-3f) {
                behind = true;
                continue;
            }
            const float x = (c[0] / c[3] + 1) * 0.5f, y = (1 - c[1] / c[3]) * 0.5f;
            low[0] = std::min(low[0], x), high[0] = std::max(high[0], x);
            low[1] = std::min(low[1], y), high[1] = std::max(high[1], y);
        }
    }
    if (beyondAll) {
        area.whole = false;
        return area;
    }
    if (behind || !(low[0] <= high[0]))
        return area;
    const int left = int(viewport.x), top = int(viewport.y);
    const int right = left + int(viewport.width), bottom = top + int(viewport.height);
    // Held within a little more than the view, so that the pixels stay
    // far inside an int.
    auto pixel = [](float at, int from, int span, int margin) {
        return from + int(std::floor(std::clamp(at, -1.0f, 2.0f) * float(span))) + margin;
    };
    area.whole = false;
    area.left = std::max(left, pixel(low[0], left, int(viewport.width), -ScreenAreaMargin));
    area.top = std::max(top, pixel(low[1], top, int(viewport.height), -ScreenAreaMargin));
    area.right = std::min(right, pixel(high[0], left, int(viewport.width), ScreenAreaMargin + 1));
    area.bottom = std::min(bottom, pixel(high[1], top, int(viewport.height), ScreenAreaMargin + 1));
    return area;
}

// The squared distance (m²) from the caster's light to the car's place.
float LightDistance2(const ShadowCaster& caster, const CarObject& car)
{
    const float x = FixedToMetres(car.position.x) - caster.lightX, y = FixedToMetres(car.position.y) - caster.lightY,
                z = FixedToMetres(car.position.z) - caster.lightZ;
    return x * x + y * y + z * z;
}

// The shadow textures rendered; a view drawn into a texture (the mirror's)
// goes on drawing into it afterwards, in its own viewport.
void RenderShadowsKeepingTarget(int count)
{
    GfxSurface* target = Gfx.textureTarget;
    const GfxViewport viewport = Gfx.viewport, backViewport = Gfx.savedViewport;
    RenderShadowTextures(count, 1, DerivedSettings.shadowTextureSize);
    if (!target)
        return;
    EndDeviceScene();
    SetRenderTargetSurface(target, 1);
    Gfx.savedViewport = backViewport;
    SetViewportRecord(viewport);
    BeginDeviceScene();
}

} // namespace

int SelectShadowCars(const CarObject* leftOut)
{
    ShadowCasters.count = 0;
    ShadowCasters.rendered = 0;
    View.count = 0;
    if (!ShadowTexturesFailed())
        FailureReported = false;
    if (!ShadowsDrawn() || ShadowTexturesFailed())
        return 0;
    RefreshWorldLightValues();
    const ShadowCarChoice choice = ChooseShadowCars(*CurrentRace, leftOut);
    ShadowView view;
    for (int i = 0; i < choice.count; ++i) {
        CasterCorners corners;
        ShadowCaster& caster = ShadowCasters.casters[view.count];
        if (!FillCarCaster(caster, *choice.cars[i], choice.levels[i], corners))
            continue;
        view.cars[view.count] = choice.cars[i];
        view.lightDistance2[view.count] = LightDistance2(caster, *choice.cars[i]);
        view.reaches[view.count] = ReachOf(caster, corners);
        caster.screen = ScreenAreaOf(caster, corners, view.reaches[view.count].low[2]);
        ++view.count;
    }
    const int count = view.count;
    if (count == 0)
        return 0;
    RenderShadowsKeepingTarget(count);
    if (ShadowTexturesFailed()) {
        if (!FailureReported)
            LogLine("Warning : shadow error");
        FailureReported = true;
        ShadowCasters.count = 0;
        return -1;
    }
    MarkShadowReceivers(*const_cast<World*>(CurrentWorld), view.reaches, count);
    View = view;
    return count;
}

int CarModeCastsShadow(const CarObject& car, int mode)
{
    return mode == CarDrawOutside || (mode == CarDrawCustomInCar && !(car.data.dataFlags & CarDataNoWheelsInside));
}

uint32_t CarShadowMask(const CarObject& car)
{
    uint32_t bits = 0;
    const Vec3 at{FixedToMetres(car.position.x), FixedToMetres(car.position.y), FixedToMetres(car.position.z)};
    const float r = std::max(car.radius, 1.0f);
    for (int i = 0; i < View.count; ++i) {
        const ShadowReach& reach = View.reaches[i];
        if (View.cars[i] == &car || !GetShadowTexture(i))
            continue;
        // A shadow texture darkens whatever lies on its rays, on either
        // side of its caster: a car nearer the light than the caster (one
        // that shades the caster) takes none of its shadow.
        if (LightDistance2(ShadowCasters.casters[i], car) <= View.lightDistance2[i])
            continue;
        const float p[3] = {at.x, at.y, at.z};
        bool meets = true;
        for (int c = 0; c < 3; ++c)
            meets = meets && p[c] + r >= reach.low[c] && p[c] - r <= reach.high[c];
        if (meets)
            bits |= 1u << i;
    }
    return bits;
}

void ForgetShadowCars() { View.count = 0; }
