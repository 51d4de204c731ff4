// The particle list: dust and smoke that the tyres throw up, moved in 16.16
// by the simulation step (so every computer moves them alike) and drawn as
// camera-facing quads transformed on the processor.
#include "graphics/local.h"
#include "world/services.h"

namespace {

ParticleListRecord MutableParticleList;

constexpr int32_t StepMs = 10;
constexpr int64_t One = 65536;
// A particle dies once its fade factor drops below this (about 0.0156).
constexpr int64_t LeastFade = 1025;
// One 10 ms step as a 16.16 fraction of a second (655.36 rounded down).
constexpr int64_t StepFraction = 655;
// Particles nearer the eye than this are not drawn; up to twice it they
// fade in, so that one passing through the eye never fills the screen.
constexpr int32_t NearestDrawn = 65536;
// The opacity of every particle before its own: 255 less up to 96 as the
// "Dust LOD" setting rises, so that more particles each show less.
constexpr int BaseOpacity = 255;
constexpr float DustLodOpacity = 96.0f;

// (1 - f)^2 for the 16.16 fraction f of the particle's life.
int64_t FadeFactor(int64_t lifeFraction)
{
    const int64_t left = One - lifeFraction;
    return (left * left) >> 16;
}

int64_t LifeFraction(const Particle& particle) { return (int64_t(particle.ageMs) << 16) / particle.lifeMs; }

// The world's wind in 16.16 m/s; still air without a world.
FixedVector ParticleWind()
{
    const World* world = CurrentWorld;
    if (!world)
        return ZeroVector;
    return {FixedFromMetres(world->windX), FixedFromMetres(world->windY), Fixed(0)};
}

Fixed EaseTowards(Fixed wind, Fixed own, int64_t fade)
{
    const int64_t relative = int64_t(own.raw) - wind.raw;
    return Fixed(int32_t(wind.raw + ((relative * fade) >> 16)));
}

Fixed StepDistance(Fixed speed) { return Fixed(int32_t((int64_t(speed.raw) * StepFraction) >> 16)); }

// Moves the particle one step; false when it has died.
bool StepParticle(Particle& particle, const FixedVector& wind)
{
    particle.ageMs += StepMs;
    const int64_t fade = FadeFactor(LifeFraction(particle));
    if (fade < LeastFade || particle.ageMs >= particle.lifeMs)
        return false;
    for (int axis = 0; axis < 3; ++axis)
        particle.position[axis] += StepDistance(EaseTowards(wind[axis], particle.velocity[axis], fade));
    return true;
}

void AddParticleQuad(const FixedVector& centre, int32_t size, uint32_t colour)
{
    const float x = FixedToMetres(centre.x), y = FixedToMetres(centre.y), z = FixedToMetres(centre.z);
    const float s = FixedToMetres(Fixed(size));
    const int topLeft = AddWorldVertex(x - s, y + s, z, 0, 0, colour);
    const int topRight = AddWorldVertex(x + s, y + s, z, 1, 0, colour);
    const int bottomLeft = AddWorldVertex(x - s, y - s, z, 0, 1, colour);
    const int bottomRight = AddWorldVertex(x + s, y - s, z, 1, 1, colour);
    AddBatchQuad(topLeft, topRight, bottomRight, bottomLeft);
}

// The particle's vertex colour (0xAARRGGBB) at its age for the base
// opacity and its camera-space depth.
uint32_t ParticleColour(const Particle& particle, int64_t lifeFraction, int baseOpacity, int32_t depth)
{
    int64_t alpha = (baseOpacity * (One - lifeFraction)) >> 16;
    alpha = (alpha * particle.opacity) >> 8;
    if (depth < 2 * NearestDrawn)
        alpha = (alpha * (depth - NearestDrawn)) >> 16;
    alpha = Clamp<int64_t>(alpha, 0, 255);
    return uint32_t(alpha) << 24 | uint32_t(particle.r) << 16 | uint32_t(particle.g) << 8 | particle.b;
}

} // namespace

const ParticleListRecord& ParticleList = MutableParticleList;

void UseVertexAlpha()
{
    SetStageStateCached(0, platform::TssAlphaOp, platform::TopModulate);
    SetStageStateCached(0, platform::TssAlphaArg1, platform::TaTexture);
    SetStageStateCached(0, platform::TssAlphaArg2, platform::TaDiffuse);
}

void ClearParticles() { MutableParticleList.count = 0; }

void AddParticle(const FixedVector& point, const Vec3& velocity, float startSize, float endSize, uint32_t colour,
                 int lifeMs)
{
    ParticleListRecord& list = MutableParticleList;
    if (list.count >= MaxParticles || lifeMs <= 0)
        return;
    Particle& particle = list.particles[size_t(list.count++)];
    particle.position = point;
    particle.velocity = {FixedFromMetres(velocity.x), FixedFromMetres(velocity.y), FixedFromMetres(velocity.z)};
    particle.startSize = FixedFromMetres(startSize).raw;
    particle.endSize = FixedFromMetres(endSize).raw;
    particle.r = uint8_t(colour);
    particle.g = uint8_t(colour >> 8);
    particle.b = uint8_t(colour >> 16);
    particle.opacity = uint8_t(colour >> 24);
    particle.ageMs = 0;
    particle.lifeMs = lifeMs;
}

void UpdateParticles()
{
    ParticleListRecord& list = MutableParticleList;
    const FixedVector wind = ParticleWind();
    int i = 0;
    while (i < list.count) {
        if (StepParticle(list.particles[size_t(i)], wind)) {
            ++i;
            continue;
        }
        // The last particle fills the hole and is stepped next.
        list.particles[size_t(i)] = list.particles[size_t(list.count - 1)];
        --list.count;
    }
}

void DrawParticles()
{
    const ParticleListRecord& list = MutableParticleList;
    if (list.count == 0 || !DeviceExists())
        return;
    const int baseOpacity = BaseOpacity - int(RoundHalfEven(double(Settings.dustLod * DustLodOpacity)));
    const Camera& camera = *CurrentCamera;
    ResetWorldMatrix();
    ResetViewMatrix();
    BeginWorldBatch(FindMaterialByName("DUSTALPHA", 0, 0, 1, 0, nullptr));
    UseVertexAlpha();
    for (int i = 0; i < list.count; ++i) {
        const Particle& particle = list.particles[size_t(i)];
        FixedVector centre;
        RotateVector(ViewState.transform.matrix, particle.position - camera.position, centre);
        if (centre.z.raw <= NearestDrawn)
            continue;
        const int64_t f = LifeFraction(particle);
        const int32_t size = int32_t(particle.startSize + ((int64_t(particle.endSize) - particle.startSize) * f >> 16));
        AddParticleQuad(centre, size, ParticleColour(particle, f, baseOpacity, centre.z.raw));
    }
    SetBlendMode(1, 0, 1, 0);
    EndWorldBatch();
    SetBlendMode(0, 1, 1, 0);
    SetViewMatrix(CurrentViewMatrix());
}
