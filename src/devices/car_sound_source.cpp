// What the car-sound mixer reads of a car: its place and motion, its
// engine's running state, its wheels on their surfaces and the road under
// it, gathered once per block so that the mixer never reaches into the car.
#include <algorithm>
#include <cmath>

#include "devices/car_sound_local.h"
#include "session/services.h"
#include "vehicle/services.h"
#include "world/services.h"

namespace {

// Road noise grows with the wheel's rolling speed by this much per m/s.
constexpr float RollingNoise = 0.004f;
// The car step runs this many sub-steps of a 10 ms step; a wheel's slide
// is per sub-step.
constexpr float SubStepsPerSecond = 2000;

// The limiter's share of power: 1 below the speed where it starts to cut,
// falling to none at the rev limit.
float LimiterFactorOf(const EngineRecord& engine)
{
    const float start = engine.maxSpeed * RevLimiterShare;
    if (engine.speed <= start || engine.maxSpeed <= start)
        return 1;
    return std::clamp((engine.maxSpeed - engine.speed) / (engine.maxSpeed - start), 0.0f, 1.0f);
}

void GatherWheels(const CarObject& car, CarSoundSource& source)
{
    source.wheelCount = std::clamp(car.wheelCount, 0, MaxSoundWheels);
    for (int i = 0; i < source.wheelCount; i++) {
        const Wheel& wheel = car.wheels[i];
        const float radius = car.axles[std::clamp(wheel.axleIndex, 0, 1)].tyreRadius;
        const float rolling = std::fabs(wheel.spinRate) * radius;
        CarSoundWheel& out = source.wheels[i];
        out.lateral = wheel.wheelCentreX;
        out.surfaceKind = wheel.surfaceKind;
        out.slip = wheel.slipDisplay;
        out.load = wheel.touching ? wheel.load : 0;
        out.rolling = RollingNoise * rolling;
        out.slipSpeed = wheel.slide * SubStepsPerSecond;
        out.referenceSpeed = rolling;
        out.rimTouching = wheel.rimTouching;
        out.rimHard = 1;
    }
}

} // namespace

void CarSoundSourceOf(const CarObject& car, CarSoundSource& source)
{
    source = CarSoundSource{};
    const EngineRecord& engine = car.engine;
    source.audible = !car.step.lost && car.net.remoteState == 0 && !SessionCars.seeking;
    source.position = {FixedToMetres(car.position.x), FixedToMetres(car.position.y),
                       FixedToMetres(car.position.z)};
    source.velocity = car.velocity;
    // The car's forward axis is the rotation's second column.
    source.forward = {car.rotation.m[1], car.rotation.m[4], car.rotation.m[7]};
    source.speed = std::sqrt(car.velocity.x * car.velocity.x + car.velocity.y * car.velocity.y +
                             car.velocity.z * car.velocity.z);
    source.mass = car.mass > 0 ? car.mass : 1000;
    source.cockpitMuffling = engine.soundParams.values[CockpitMuffling];

    source.engine = &engine;
    const int carClass = std::clamp(car.data.carClass, 0, CarClassCount - 1);
    source.twoStroke = CarClassTable[carClass].altEngineSound;
    source.engineSpeed = engine.running ? engine.speed : 0;
    source.powerOutput = EngineTorqueAt(engine, engine.speed) * engine.throttle * engine.speed;
    source.maxTorque = engine.maxTorque;
    source.maxPowerSpeed = engine.maxPowerSpeed;
    source.condition = engine.health;
    source.limiterFactor = LimiterFactorOf(engine);
    source.tractionFactor = car.step.tcActive ? std::min(car.step.tcFactor, 1.0f) : 1.0f;
    source.throttle = engine.throttle;
    source.boost = engine.boostNow;
    source.maxBoost = engine.boost;
    source.turboSpeed = engine.turboSpeed;
    source.loadTorque = engine.clutchTorque;
    source.driveShaftSpeed = car.step.outputSpeed;
    source.gear = std::clamp(car.step.gear, 0, 8);
    source.gearRatio = car.tuning.gearRatios[source.gear];
    source.horn = car.net.horn;
    source.gearChanges = car.step.gearChangeCount;
    source.starter = car.step.starterSound;

    GatherWheels(car, source);
    const PathFollower* follower = car.follower;
    if (follower != nullptr && follower->path != nullptr && follower->position >= 0 &&
        follower->position < static_cast<int>(follower->path->nodes.size())) {
        source.node = &follower->path->nodes[static_cast<size_t>(follower->position)];
        source.lateralOffset = car.step.lateralOffset;
    }
}
