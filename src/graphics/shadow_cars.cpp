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
float GroundUnder(const CarObject& car, const float corners[8][3])
{
    float ground = INFINITY;
    for (int i = 0; i < car.wheelCount; ++i) {
        const Wheel& wheel = car.wheels[i];
        const float tyre = car.axles[wheel.axleIndex & 1].tyreRadius;
        ground = std::min(ground, FixedToMetres(car.position.z) + Rotate(car.rotation, wheel.hubPoint).z - tyre);
    }
    if (std::isfinite(ground))
        return ground;
    for (int k = 0; k < 8; ++k)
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

// Fills the caster of the car's body at its level: its light, the ground
// under it and its shadow's colour; the corners of its body's box (world,
// m) into corners. False when its light is not above the whole body.
bool FillCarCaster(ShadowCaster& caster, CarObject& car, int level, float corners[8][3])
{
    NamedMesh* mesh = car.drawing.bodyMesh;
    mesh->worldMatrix = CarBodyMatrix(car);
    float top = -INFINITY;
    for (int k = 0; k < 8; ++k) {
        const float p[3] = {mesh->box[(k & 1) ? 3 : 0], mesh->box[(k & 2) ? 4 : 1], mesh->box[(k & 4) ? 5 : 2]};
        float q[4];
        TransformPoint44(mesh->worldMatrix, p, q);
        std::copy(q, q + 3, corners[k]);
        top = std::max(top, q[2]);
    }
    caster = ShadowCaster{};
    AddShadowCasterMesh(caster, mesh, level);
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
    caster.groundHeight = GroundUnder(car, corners);
    return caster.lightZ > top && caster.lightZ > caster.groundHeight;
}

// The space the caster's shadow may reach: its body's corners and where
// rays from its light through them meet the ground under it.
ShadowReach ReachOf(const ShadowCaster& caster, const float corners[8][3])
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
    for (int k = 0; k < 8; ++k) {
        const float* p = corners[k];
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
    if (!ShadowTexturesFailed())
        FailureReported = false;
    if (!ShadowsDrawn() || ShadowTexturesFailed())
        return 0;
    RefreshWorldLightValues();
    const ShadowCarChoice choice = ChooseShadowCars(*CurrentRace, leftOut);
    ShadowReach reaches[MaxRenderedShadowCasters];
    int count = 0;
    for (int i = 0; i < choice.count; ++i) {
        float corners[8][3];
        ShadowCaster& caster = ShadowCasters.casters[count];
        if (!FillCarCaster(caster, *choice.cars[i], choice.levels[i], corners))
            continue;
        reaches[count++] = ReachOf(caster, corners);
    }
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
    MarkShadowReceivers(*const_cast<World*>(CurrentWorld), reaches, count);
    return count;
}
