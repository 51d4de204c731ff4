// The engine's and the clutch's sub-steps, inline: the car's sub-steps run
// them twenty times a step, and taken into the sub-step's own code they
// keep the engine's values in registers from one stage to the next and
// spare two calls and the results passed back through memory.
#pragma once

#include <cmath>

#include "vehicle/local.h"

// 150000 rpm in rad/s: the turbo's top shaft speed.
constexpr float TurboTopSpeed = 15707.963267948966f;

// Keeps the crank angle within ±32π; the clutch angle moves with it when
// asked, so that the twist between them is kept.
inline void WrapCrankAngle(EngineRecord& e, bool moveClutch)
{
    if (e.crankAngle > 32 * Pi) {
        e.crankAngle -= 64 * Pi;
        if (moveClutch)
            e.clutchAngle -= 64 * Pi;
    } else if (e.crankAngle < -32 * Pi) {
        e.crankAngle += 64 * Pi;
        if (moveClutch)
            e.clutchAngle += 64 * Pi;
    }
}

// The part both engine steps share: manifold pressure, full torque, the
// rev limiter and the torque the engine gives. Returns that torque.
inline float EngineTorqueNow(EngineRecord& e, float& power, float& revCut)
{
    e.manifoldPressure = (e.boostNow + 1) * e.throttle - 1;
    float p = e.manifoldPressure + 1;
    float h = (e.health + 1) * 0.5f;
    float full = EngineTorqueAt(e, e.speed) * p * h;
    power = full * e.speed;
    float drive = 0;
    if (e.running && e.speed < e.maxSpeed) {
        float over = e.speed - RevLimiterShare * e.maxSpeed;
        if (over > 0) {
            revCut = 1 - over * 100 / e.maxSpeed;
            drive = revCut * full * h * e.health;
        } else {
            drive = full * h * e.health;
        }
    } else {
        revCut = 0;
    }
    return EngineFrictionAt(e, e.speed) + drive;
}

// One sub-step of an engine turning by itself (neutral, or the clutch at
// least half pressed). Returns the net torque; power and revCut are set.
inline float StepEngineFree(EngineRecord& engine, float dt, float& power, float& revCut)
{
    EngineRecord& e = engine;
    float torque = EngineTorqueNow(e, power, revCut);
    float net = torque - e.clutchTorque;
    e.speed += net / e.inertia * dt;
    if (e.speed < 1) {
        // Below 1 rad/s the engine comes to rest; whether it still runs is
        // the car's business.
        e.speed = 0;
        e.smoothedSpeed = 0;
        e.manifoldPressure = 0;
    } else {
        e.smoothedSpeed += dt * 20 * (e.speed - e.smoothedSpeed);
    }
    if (e.speed > e.maxSpeed) {
        float over = (e.speed - e.maxSpeed) / e.maxSpeed;
        e.health = std::fmax(0.0f, e.health - dt * over * over);
    }
    e.crankAngle += dt * e.speed;
    WrapCrankAngle(e, true);

    if (e.flags & EngineTurbo) {
        e.boostNow = e.turboSpeed * e.boost / TurboTopSpeed;
        // The waste gate opens over the last 5% of the boost.
        float gate = 0;
        if (e.boostNow >= e.boost)
            gate = 1;
        else if (e.boostNow > 0.95f * e.boost)
            gate = (e.boostNow - 0.95f * e.boost) / (0.05f * e.boost);
        float drive = (power * 6.711e-7f - e.turboSpeed * e.turboDrag) * (1 - gate);
        e.turboSpeed += dt * ((drive - e.turboSpeed * e.turboDrag) * 3000 / e.turboInertia);
    }
    return net;
}

// One sub-step of an engine locked to the drivetrain, which sets its speed.
inline void StepEngineCoupled(EngineRecord& engine, float dt, float& power, float& revCut)
{
    (void)dt;
    EngineRecord& e = engine;
    if (e.flags & EngineTurbo) {
        e.turboSpeed = TurboTopSpeed * e.throttle;
        e.boostNow = e.boost * e.throttle;
    }
    float torque = EngineTorqueNow(e, power, revCut);
    e.smoothedSpeed = e.speed;
    WrapCrankAngle(e, false);
    e.clutchAngle = e.crankAngle - torque / e.couplingStiffness;
}

// The clutch, every sub-step before the engine step.
inline void StepClutch(EngineRecord& engine)
{
    EngineRecord& e = engine;
    if (e.driveRatio == 0) {
        e.clutchTorque = 0;
        e.clutchSlipping = 0;
        return;
    }
    float capacity = (1 - e.clutchPedal) * (1 - e.clutchHeat) * e.clutchCapacity;
    if (e.clutchSlipping)
        capacity *= 0.9f;
    float twist = (e.crankAngle - e.clutchAngle) * e.couplingStiffness;
    if (twist > capacity || twist < -capacity) {
        float limit = twist > 0 ? capacity : -capacity;
        float slip = (twist - limit) / e.couplingStiffness;
        e.clutchAngle += slip;
        e.clutchTorque = limit;
        e.clutchSlipping = 1;
        e.clutchHeat += (1 - e.clutchPedal) * (1 - e.clutchHeat) * std::fabs(slip) * 0.0002f;
    } else {
        e.clutchTorque = twist;
        e.clutchSlipping = 0;
    }
    if (!e.clutchSlipping && e.clutchHeat != 0) {
        e.clutchHeat *= 0.999998f;
        if (e.clutchHeat <= 0.0002f)
            e.clutchHeat = 0;
    }
}
