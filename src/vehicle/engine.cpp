// The engine: its torque and friction curves, the values derived from the
// description and the car's class, and the engine and clutch sub-steps.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "vehicle/engine_step.h"
#include "vehicle/local.h"

namespace {

// Cube root of a positive number with the same bits on every machine: the
// exponent is divided exactly, then Newton steps in double refine it.
double CubeRoot(double x)
{
    // Zero, negative numbers and NaN give 0; infinity returns as it is, since frexp gives it no
    // usable exponent.
    if (!(x > 0) || std::isinf(x))
        return x > 0 ? x : 0;
    int exponent;
    double mantissa = std::frexp(x, &exponent);  // 0.5 <= mantissa < 1
    // Rounds down for negative exponents too, so the remainder is 0, 1 or 2: -4 gives -2 and
    // leaves 2, where plain division would leave -1.
    int third = exponent >= 0 ? exponent / 3 : -((-exponent + 2) / 3);
    mantissa = std::ldexp(mantissa, exponent - 3 * third);  // 0.5 .. 4
    // A straight-line first guess, exact at 1 and close enough over 0.5 to 4 for eight Newton
    // steps. For 700 the mantissa becomes 1.367 and third 3; the root 1.110 times 8 gives 8.88.
    double r = 0.6 + 0.4 * mantissa;
    for (int i = 0; i < 8; i++)
        r = r - (r * r * r - mantissa) / (3 * r * r);
    return std::ldexp(r, third);
}

// Cylinder firing orders by count and layout; 0 ends an order.
struct FiringOrder {
    int cylinders, layout;  // layout -1: any; 3: V with the other V8 order
    uint8_t order[12];
};
// The first matching row wins, so the rows for a given layout must stand before the -1 row of the
// same cylinder count.
const FiringOrder FiringOrders[] = {
    {4, 1, {1, 3, 2, 4}},
    {4, -1, {1, 3, 4, 2}},
    {6, 1, {1, 6, 3, 2, 5, 4}},
    {6, -1, {1, 5, 3, 6, 2, 4}},
    {8, 3, {1, 8, 4, 3, 6, 5, 7, 2}},
    {8, 2, {1, 8, 5, 4, 7, 2, 3, 6}},
    {8, -1, {1, 6, 2, 5, 8, 3, 7, 4}},
    {12, -1, {1, 7, 5, 11, 3, 9, 6, 12, 2, 8, 4, 10}},
};

void SetFiringOrder(EngineRecord& e)
{
    // Filled first, so that a count without a row, such as 5, still has defined contents.
    for (int i = 0; i < 12; i++)
        e.firingOrder[i] = static_cast<uint8_t>(i);
    int layout = e.layout;
    // Layout 3 exists only for this search and is not stored. Only the eight-cylinder rows know
    // it; a V6 or V12 with the flag still ends at its -1 row.
    if (layout == 2 && (e.flags & EngineAltFiring))
        layout = 3;
    for (const FiringOrder& f : FiringOrders) {
        if (f.cylinders != e.cylinders || (f.layout != -1 && f.layout != layout))
            continue;
        for (int i = 0; i < f.cylinders; i++)
            e.firingOrder[i] = f.order[i];
        return;
    }
}

} // namespace

void InitEngineData(EngineRecord& engine)
{
    engine = EngineRecord{};
    engine.soundChannelMask = -1;
}

void ReleaseEngineSounds(EngineRecord& engine)
{
    for (EngineWave& wave : engine.waves)
        FreeWave(wave, 1);
}

void SetDefaultEngineParams(EngineSoundParams& params)
{
    static const float Defaults[EngineSoundValueCount] = {
        40, 0.5f, 0.2f, 0.05f, 2, 0.1f, 0.1f, 0, 150000, 1, 0.8f, 0.6f, 0.8f, 6000, 1,
        0.8f, 0.6f, 0.6f, 0.3f, 0.6f, 1, 0.6f, 0.9f, 0.9f, 0.9f, 0.9f, 0.02f, 0.08f, 1};
    std::memcpy(params.values, Defaults, sizeof Defaults);
    params.extra[0] = 6;
    params.extra[1] = 12;
    params.extra[2] = 0;
    params.extra[3] = 0;
}

// Sets the description and the running state but neither the derived values nor maxSpeed;
// SetUpEngine has to follow, with maxSpeed filled in, before the curve can be used.
void SetDefaultEngine(EngineRecord& engine)
{
    engine.flags = 0;
    SetDefaultEngineParams(engine.soundParams);
    engine.inertiaFactor = 1;
    engine.peakSpeedFactor = 1;
    engine.driveRatio = 1;
    engine.displacement = 2800;
    engine.cylinders = 4;
    engine.layout = 0;
    engine.boost = 1;
    engine.torqueFactor = 1;
    engine.revRangeFactor = 1;
    ResetEngineState(engine);
    RepairEngine(engine);
}

// Health and clutch heat are left alone, so an engine can be brought to rest without being
// repaired.
void ResetEngineState(EngineRecord& engine)
{
    engine.speed = 0;
    engine.smoothedSpeed = 0;
    engine.crankAngle = 0;
    engine.clutchAngle = 0;
    engine.clutchPedal = 0;
    engine.running = 0;
    engine.turboSpeed = 0;
    engine.manifoldPressure = 0;
    engine.boostNow = 0;
    engine.clutchSlipping = 0;
    engine.clutchTorque = 0;
    engine.spare[0] = engine.spare[1] = 0;
    engine.throttle = 0.05f;
}

void RepairEngine(EngineRecord& engine)
{
    engine.health = 1;
    engine.clutchHeat = 0;
}

int StartEngine(EngineRecord& engine)
{
    engine.running = 1;
    // With an idle of 100 rad/s, an engine at 10 is lifted to 25, while one already turning at 60
    // keeps its speed.
    float least = engine.idleSpeed * 0.25f;
    if (engine.speed < least) {
        engine.speed = least;
        return 1;
    }
    return 0;
}

void StartEngineAtIdle(EngineRecord& engine)
{
    engine.running = 1;
    engine.speed = engine.idleSpeed;
}

void StopEngine(EngineRecord& engine)
{
    // The speed is left as it is; only the flag changes.
    engine.running = 0;
}

// The clamped description is written back into the record. The order of steps matters: the torque
// and friction functions read idleSpeed, peakTorque, frictionCoeff and the curve's width and peak
// speed, so these are set before the turbo values and the scan. maxSpeed is an input here, not
// derived.
void SetUpEngine(EngineRecord& engine, const CarClass& carClass)
{
    EngineRecord& e = engine;
    e.idleSpeed = carClass.idleSpeed;
    e.boost = Clamp(e.boost, 0, 3);
    e.displacement = Clamp(e.displacement, carClass.minDisplacement, carClass.maxDisplacement);
    if (e.cylinders < carClass.minCylinders)
        e.cylinders = carClass.minCylinders;
    if (e.cylinders > carClass.maxCylinders)
        e.cylinders = carClass.maxCylinders;

    float perCylinder = e.displacement / static_cast<float>(e.cylinders);
    // The cube root of one cylinder's volume serves as its linear size: it raises the inertia by
    // its square and lowers the speed s below. 2800 cm^3 in four cylinders gives 700 each and k
    // about 8.88, so s is about 524 rad/s (5000 rpm) at a speedScale of 1.
    float k = static_cast<float>(CubeRoot(perCylinder));
    e.inertia = k * k * carClass.inertiaFactor * e.inertiaFactor * e.displacement;
    e.frictionCoeff = e.displacement * perCylinder * carClass.frictionFactor;
    e.peakTorque = carClass.torquePerCc * e.torqueFactor * e.displacement;

    float s = 4654 / k * carClass.speedScale;
    e.torqueCurveWidth = 0.55f * e.revRangeFactor * s;
    e.peakTorqueSpeed = s * e.peakSpeedFactor;

    // Torque times speed is power, so the turbo's reference follows the engine's unboosted power
    // at 0.4 s; its inertia and drag scale with it.
    float u = 0.4f * s;
    e.turboPowerRef = EngineTorqueAt(e, u) * 6.711e-7f * u;
    e.turboInertia = e.turboPowerRef * carClass.turboInertiaFactor;
    e.turboDrag = e.turboPowerRef / TurboTopSpeed;

    // The curve's maxima, scanned at 255 speeds below the rev limit; ties
    // keep the first.
    float boostFactor = (e.flags & EngineTurbo) ? 1 + e.boost : 1;
    e.maxTorque = e.maxTorqueSpeed = e.maxPower = e.maxPowerSpeed = 0;
    bool first = true;
    for (int i = 1; i <= 255; i++) {
        float w = static_cast<float>(i) * e.maxSpeed / 256;
        // Friction comes back negative at forward speeds, so adding it gives the net torque. Full
        // boost of 0.8 bar multiplies the curve by 1.8 but not the friction.
        float t = EngineTorqueAt(e, w) * boostFactor + EngineFrictionAt(e, w);
        // The first sample is taken whatever its sign; otherwise the starting 0 would hide a curve
        // whose net torque is negative throughout.
        if (first || t > e.maxTorque) {
            e.maxTorque = t;
            e.maxTorqueSpeed = w;
        }
        if (first || t * w > e.maxPower) {
            e.maxPower = t * w;
            e.maxPowerSpeed = w;
        }
        first = false;
    }

    // The clutch holds 1.4 times the peak torque, or more for a heavy engine: at 300 N m the
    // capacity is 420 until the inertia passes 0.15.
    e.clutchCapacity = std::fmax(1.4f * e.maxTorque, 2800 * e.inertia);
    e.couplingStiffness = 4 * e.maxTorque;
    SetFiringOrder(e);
}

void CoolClutch(EngineRecord& engine)
{
    // The decay is per call, not per second, so the cooling rate depends on how often this runs:
    // heat halves in about 17,300 calls. The cut-off below ends the tail at exactly 0.
    engine.clutchHeat *= 0.99996f;
    if (engine.clutchHeat <= 0.0002f)
        engine.clutchHeat = 0;
}

void GetRevCounterScale(const EngineRecord& engine, RevCounterScale& scale)
{
    // The rev limit in thousands of rpm. At 700 rad/s it is 6.68: step 1, 13 marks (one each 500
    // rpm) and top 8. At 2100 rad/s it is 20.05: step 2, 20 marks and top 22.
    float x = engine.maxSpeed * 60 / (2 * Pi) / 1000;
    scale.step = engine.maxSpeed > 2000 ? 2 : 1;
    // The rev limit comes from the car data: a value far out of range holds
    // the counts at the int range.
    scale.marks = RoundToInt32(std::floor(scale.step == 1 ? 2 * x : x));
    scale.top = RoundToInt32(RoundHalfEven(x) + scale.step);
}

void GetEngineBlockSize(const EngineRecord& engine, int swapped, Vec3& size)
{
    // Every side grows with the cube root, so the block's volume is proportional to the
    // displacement. An inline 2800 cm^3 engine measures about 0.23 x 0.48 x 0.25 m; unknown
    // layouts take the inline shape.
    float a = static_cast<float>(CubeRoot(engine.displacement));
    if (engine.layout == 1)
        size = {0.032f * a, 0.026f * a, 0.012f * a};
    else if (engine.layout == 2)
        size = {0.024f * a, 0.026f * a, 0.016f * a};
    else
        size = {0.016f * a, 0.034f * a, 0.018f * a};
    if (swapped) {
        float first = size.x;
        size.x = size.y;
        size.y = first;
    }
}

float GetEngineMass(const EngineRecord& engine)
{
    // 2800 cm^3 gives 140 kg.
    return engine.displacement * 0.05f;
}

namespace {

// The layout word ("inline", "flat" or "V"); none for a single cylinder.
const char* LayoutWord(const EngineRecord& engine)
{
    if (engine.cylinders == 1)
        return nullptr;
    switch (engine.layout) {
    case 0: return GetText(TX_3a_etl_inli);
    case 1: return GetText(TX_3a_etl_flat);
    case 2: return GetText(TX_3a_etl_veng);
    default: return nullptr;
    }
}

// The cylinder word: "single", "twin", "triple", the count of 4, 5, 6, 8,
// 10 and 12 cylinders, and "?" for any other count.
const char* CylinderWord(const EngineRecord& engine)
{
    switch (engine.cylinders) {
    case 1: return GetText(TX_3a_etn_1cyl);
    case 2: return GetText(TX_3a_etn_2cyl);
    case 3: return GetText(TX_3a_etn_3cyl);
    case 4: return GetText(TX_3a_etn_4cyl);
    case 5: return GetText(TX_3a_etn_5cyl);
    case 6: return GetText(TX_3a_etn_6cyl);
    case 8: return GetText(TX_3a_etn_8cyl);
    case 10: return GetText(TX_3a_etn10cyl);
    case 12: return GetText(TX_3a_etn12cyl);
    default: return GetText(TX_3a_etn_qcyl);
    }
}

// " word", or nothing for no word: the engine line's formats join their
// words without spaces. A word too long for the room is cut short.
void SpacedWord(const char* word, char* text, size_t size)
{
    size_t n = 0;
    if (word && word[0] && size > 1) {
        text[n++] = ' ';
        // One byte is kept for the terminator: a size of 64 holds the space and at most 62 bytes
        // of the word.
        for (; *word && n + 1 < size; ++word)
            text[n++] = *word;
    }
    if (size > 0)
        text[n] = '\0';
}

float RpmOf(float radPerSecond)
{
    return radPerSecond * 60 / (2 * Pi);
}

} // namespace

// Needs the maxima that SetUpEngine derives. The formats come from the text table, so each must
// take its arguments in the order and types passed here.
void FormatEngineInfo(const EngineRecord& engine, char* displacementText, char* torqueText, char* powerText)
{
    char turbo[EngineInfoTextLength], layout[EngineInfoTextLength], cylinders[EngineInfoTextLength];
    SpacedWord((engine.flags & EngineTurbo) ? GetText(TX_3a_trbochrg) : nullptr, turbo, sizeof turbo);
    SpacedWord(LayoutWord(engine), layout, sizeof layout);
    SpacedWord(CylinderWord(engine), cylinders, sizeof cylinders);
    // From 1000 cm^3 up the value is given in litres, so 2800 is passed as 2.8 and 999 stays 999.
    // The three words bring their own leading space, so a missing one leaves no gap.
    if (engine.displacement >= 1000)
        std::snprintf(displacementText, EngineInfoTextLength, GetText(TX_3a_engltfmt), engine.displacement / 1000,
                      turbo, layout, cylinders);
    else
        std::snprintf(displacementText, EngineInfoTextLength, GetText(TX_3a_engccfmt), engine.displacement, turbo,
                      layout, cylinders);
    std::snprintf(torqueText, EngineInfoTextLength, GetText(TX_3a_trqnmlbr), engine.maxTorque,
                  PoundFeetOfNewtonMetres(engine.maxTorque), RpmOf(engine.maxTorqueSpeed));
    std::snprintf(powerText, EngineInfoTextLength, GetText(TX_3a_pwrkwbhr), engine.maxPower / 1000,
                  HorsepowerOfWatts(engine.maxPower), RpmOf(engine.maxPowerSpeed));
}
