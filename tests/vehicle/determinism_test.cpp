// The car step's results pinned: a fixed drive of generated cars of every
// drive layout and gearbox kind (pulling away, changing gear by hand and
// automatically, full throttle, a slalom, a long corner, hard braking)
// ends in states whose hash each case keeps. Replays and network races
// depend on every copy computing the same steps bit for bit, so a change
// that alters any result shows here; updating a pinned value says that the
// change is deliberate and that stored replays no longer play the same.
// The cars are the data builder's, so a change of their data shows here
// too. The same values come out of the optimised and the sanitizer builds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "support/driving_fixture.h"
#include "tyre_warmth.h"
#include "vehicle/local.h"

namespace {

constexpr int Neutral = 1;
constexpr int DriveSteps = 3000;  // 30 s of 10 ms steps
constexpr int SettleSteps = 100;  // standing in neutral on the springs

// FNV-1a over the bytes of each value: every bit of a float counts, so
// even a change in the last place alters the hash.
class StateHash {
public:
    void AddBytes(const void* data, size_t size)
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; i++) {
            value ^= bytes[i];
            value *= 1099511628211ull;
        }
    }
    void Add(float v) { AddBytes(&v, sizeof v); }
    void Add(int32_t v) { AddBytes(&v, sizeof v); }
    void Add(const Vec3& v)
    {
        Add(v.x);
        Add(v.y);
        Add(v.z);
    }
    void Add(const FixedVector& v)
    {
        Add(v.x.raw);
        Add(v.y.raw);
        Add(v.z.raw);
    }
    uint64_t value = 14695981039346656037ull;
};

// The state a step carries to the next: the body's pose and motion, each
// wheel's suspension, spin, steering and tyre (wear, heat, pressure), the
// engine's speed, the gear and the fuel.
uint64_t HashCarState(const CarObject& car)
{
    StateHash hash;
    hash.Add(car.position);
    for (float m : car.rotation.m)
        hash.Add(m);
    hash.Add(car.velocity);
    hash.Add(car.angularMomentum);
    for (int k = 0; k < car.wheelCount; k++) {
        const Wheel& w = car.wheels[k];
        hash.Add(w.travel);
        hash.Add(w.travelRate);
        hash.Add(w.spinRate);
        hash.Add(w.steerAngle);
        hash.Add(w.pressure);
        for (const TyreSegment& segment : w.segments)
            for (int strip = 0; strip < 3; strip++) {
                hash.Add(segment.treadDepth[strip]);
                hash.Add(segment.treadHeat[strip]);
                hash.Add(segment.surfaceHeat[strip]);
            }
    }
    hash.Add(car.engine.speed);
    hash.Add(car.step.gear);
    hash.Add(car.race.fuel);
    return hash.value;
}

// How a case's driver changes gear.
enum class Shifting { Automatic, ByHand };

struct DriveCase {
    const char* code;
    const char* what;
    Shifting shifting;
    uint64_t pinned;  // HashCarState at the end of the drive
};

// The steering word of the drive at a step, from integers only (so that the
// inputs never depend on a library's rounding): a slalom of 3 s waves, a
// long left-hand corner, and straight running between them.
uint16_t DriveSteering(int step)
{
    constexpr int Centre = 32768;
    if (step >= 500 && step < 1400) {
        // Slalom: a triangle wave of 300 steps and 2500 units each way.
        const int phase = (step - 500) % 300;
        const int rise = phase < 150 ? phase : 300 - phase;
        return static_cast<uint16_t>(Centre - 2500 + rise * 5000 / 150);
    }
    if (step >= 1900 && step < 2500)
        return static_cast<uint16_t>(Centre - 1800);  // held left
    return Centre;
}

// The driver of the drive: pedals and steering by the step, and gear
// changes by hand or left to the automatic gearbox. The drive pulls away
// and accelerates hard, brakes hard, takes a long corner at part throttle,
// accelerates again and brakes to a crawl.
class Driver {
public:
    explicit Driver(Shifting shifting) : shifting_(shifting) {}

    void SetInputs(CarObject& car, int step)
    {
        uint16_t* words = car.inputs.words;
        const bool braking = (step >= 1400 && step < 1650) || step >= 2700;
        const bool cornering = step >= 1900 && step < 2500;
        words[InputSteer] = DriveSteering(step);
        words[InputThrottle] = braking ? 0 : cornering ? 30000 : 65535;
        words[InputBrake] = braking ? 52000 : 0;
        ChooseShift(car, step, braking);
        const bool held = step < pressUntil_;
        words[InputShiftUp] = held && pressUp_;
        words[InputShiftDown] = held && !pressUp_;
    }

private:
    // Out of neutral when standing (the automatic gearbox waits for it too;
    // the motorbike box finds first gear below neutral); by hand, up near the
    // speed of maximum power and down as the car slows under braking. A
    // shift word is held five steps and then released, so that each press
    // counts once.
    void ChooseShift(const CarObject& car, int step, bool braking)
    {
        if (step < pressUntil_ + 5)
            return;
        const float wheelSpeed = GetEngineSpeedFromWheels(car);  // rad/s the wheels give the engine
        const float peak = car.engine.maxPowerSpeed;
        const int lastGear = car.data.gearCount - 1;
        const bool settled = step - lastPress_ > 80;
        if (car.step.gear == Neutral && !braking && car.step.speed < 1)
            Press(step, car.data.gearboxKind != MotorbikeBox);
        else if (shifting_ == Shifting::Automatic)
            return;
        else if (!braking && settled && wheelSpeed > 0.92f * peak && car.step.gear < lastGear)
            Press(step, true);
        else if (braking && step - lastPress_ > 40 && wheelSpeed < 0.5f * peak && car.step.gear > FirstGear)
            Press(step, false);
    }
    void Press(int step, bool up)
    {
        pressUp_ = up;
        pressUntil_ = step + 5;
        lastPress_ = step;
    }

    static constexpr int FirstGear = 2;
    static constexpr int MotorbikeBox = 2;
    Shifting shifting_;
    bool pressUp_ = true;
    int pressUntil_ = 0;
    int lastPress_ = -1000;
};

class DeterminismTest : public DrivingTest {
protected:
    // Drives the car of the code through the whole drive from standing
    // still and returns the hash of its final state.
    uint64_t Drive(const DriveCase& drive)
    {
        CarObject* placed = Place(FindCarByCode(drive.code));
        EXPECT_TRUE(placed);
        if (!placed)
            return 0;
        CarObject& car = *placed;
        Step(SettleSteps);
        WarmTyres(car);
        // Settled: the gear selection may run, as the race allows it.
        car.step.settleCounter = 100;
        ApplyPlayerAids(car, (drive.shifting == Shifting::Automatic ? 8 : 0) | (1 << 9));
        Driver driver(drive.shifting);
        for (int step = 0; step < DriveSteps; step++) {
            driver.SetInputs(car, step);
            SelectGear(car);
            Step();
            if (HasFatalFailure())
                return 0;
        }
        return HashCarState(car);
    }
};

// One car of each drive layout and each gearbox kind.
const DriveCase DriveCases[] = {
    {"WQG", "front drive, H pattern, automatic", Shifting::Automatic, 0xfcb56560a39f4f29ull},
    {"HLO", "four-wheel drive, H pattern, by hand", Shifting::ByHand, 0x904feca3041116abull},
    {"YAS", "rear drive, motorbike box, by hand", Shifting::ByHand, 0xa7be8b1f8539a07bull},
    {"KTA", "formula, sequential without cut, by hand", Shifting::ByHand, 0x10410ac28f8b0d0dull},
    {"WQR", "GT, sequential with ignition cut, automatic", Shifting::Automatic, 0x657c401e33303fbaull},
    {"NQ1", "grand prix, paddle shift, by hand", Shifting::ByHand, 0x13d88d7992118e82ull},
};

TEST_F(DeterminismTest, FixedDriveEndsInThePinnedStates)
{
    for (const DriveCase& drive : DriveCases) {
        SCOPED_TRACE(drive.what);
        const uint64_t hash = Drive(drive);
        EXPECT_EQ(hash, drive.pinned) << drive.code << ": the car step's results changed; if that is "
                                      << "deliberate, pin 0x" << std::hex << hash;
    }
}

// The lane code's SSE2 build and its AVX build (where the processor has
// it) end every drive in the same pinned states: a lane takes the same
// operations in either. The chosen build comes back after the drives.
TEST_F(DeterminismTest, BothLaneBuildsEndInThePinnedStates)
{
    struct Build {
        const char* name;
        bool wide;
    };
    const Build builds[] = {{"SSE2", false}, {"AVX", true}};
    struct Restore {
        ~Restore() { ChooseWideLanes(CanRunWideLanes()); }
    } restore;
    for (const Build& build : builds) {
        if (ChooseWideLanes(build.wide) != build.wide)
            continue;  // no AVX here: the SSE2 build alone
        SCOPED_TRACE(build.name);
        for (const DriveCase& drive : DriveCases) {
            SCOPED_TRACE(drive.what);
            EXPECT_EQ(Drive(drive), drive.pinned) << drive.code;
        }
    }
}

// The same drive twice in one process ends the same: nothing the first run
// leaves behind (a cache, a table, a counter) reaches the second.
TEST_F(DeterminismTest, SameDriveTwiceEndsTheSame)
{
    const DriveCase& drive = DriveCases[1];
    const uint64_t first = Drive(drive);
    const uint64_t second = Drive(drive);
    EXPECT_NE(first, 0u);
    EXPECT_EQ(first, second);
}

// Two cars side by side in one set through the drive, 8 m apart: stepped
// in lockstep where the wide lanes are chosen, each on its own in the SSE2
// build. Fills each car's end state; placed, when given, is called with
// the cars once they stand.
class LockstepDeterminismTest : public DeterminismTest {
protected:
    void TearDown() override
    {
        ChooseWideLanes(CanRunWideLanes());
        DeterminismTest::TearDown();
    }

    void DrivePair(const char* const codes[2], bool wide, uint64_t ends[2],
                   void (*placed)(CarObject* const both[2]) = nullptr)
    {
        constexpr float Across = 8.0f;  // m between the cars' centres
        constexpr int Steps = 1500;     // pulling away, the slalom, hard braking
        ASSERT_EQ(ChooseWideLanes(wide), wide);
        RemoveCars();
        CarObject* both[2] = {Place(FindCarByCode(codes[0]), 0, 0), Place(FindCarByCode(codes[1]), Across, 0)};
        ASSERT_TRUE(both[0] && both[1]);
        if (placed)
            placed(both);
        set = {};
        for (CarObject* car : both)
            AddToObjectSet(set, *car);
        Driver drivers[2] = {Driver(Shifting::ByHand), Driver(Shifting::ByHand)};
        for (int step = 0; step < SettleSteps + Steps; step++) {
            if (step == SettleSteps)
                for (CarObject* car : both) {
                    WarmTyres(*car);
                    car->step.settleCounter = 100;
                    ApplyPlayerAids(*car, 1 << 9);
                }
            if (step >= SettleSteps)
                for (int c = 0; c < 2; c++) {
                    drivers[c].SetInputs(*both[c], step - SettleSteps);
                    SelectGear(*both[c]);
                }
            UpdatePhysicsObjects(set, 0);
            ASSERT_EQ(set.count, 2) << "a car left the active set";
        }
        for (int c = 0; c < 2; c++)
            ends[c] = HashCarState(*both[c]);
    }
};

// Every pair ends each car in the same state either way: two cars of one
// drive layout, or a bike (two wheels' lanes beside four) with a formula
// car. (Cars touching each other step each on its own; the headless races'
// tests hold those.)
TEST_F(LockstepDeterminismTest, CarsInLockstepEndAsEachOnItsOwn)
{
    if (!CanRunWideLanes())
        GTEST_SKIP() << "no AVX here: the cars step one by one in either build";
    const char* const pairs[][2] = {{"WQG", "HLO"}, {"YAS", "KTA"}};
    for (const auto& codes : pairs) {
        SCOPED_TRACE(testing::Message() << codes[0] << " beside " << codes[1]);
        uint64_t ends[2][2] = {};
        for (const bool wide : {false, true})
            ASSERT_NO_FATAL_FAILURE(DrivePair(codes, wide, ends[wide]));
        EXPECT_EQ(ends[1][0], ends[0][0]) << "the first car";
        EXPECT_EQ(ends[1][1], ends[0][1]) << "the second car";
    }
}

// What the race sends from the cars' steps, as this computer's bundle,
// message list and sounds take it: a packet from each car's step before
// its move (a pit lane's, a false start's), a message with its requests
// (a timed message) and a packet and a sound after its move (a timing
// line's), every step. The second car of a lockstep pair sends before the
// first car's work after its move; counted in steppedAhead.
struct SentOutput {
    CarObject* cars[2] = {};
    std::vector<std::string> lines;
    int beforeMoves[2] = {}, afterMoves[2] = {};
    int steppedAhead = 0;
};
SentOutput Sent;

int SentSlotOf(const CarObject& car) { return &car == Sent.cars[0] ? 0 : &car == Sent.cars[1] ? 1 : -1; }

// The bundle, which like the game's takes the hold of a car's output.
void QueueSentPacket(const uint8_t* bytes, int length)
{
    if (IsCarOutputHeld()) {
        HoldCarOutput(QueueSentPacket, bytes, length);
        return;
    }
    Sent.lines.push_back("packet " + std::string(reinterpret_cast<const char*>(bytes), size_t(length)));
}

void InstallSendingRace(CarObject* const cars[2])
{
    Sent = {};
    Sent.cars[0] = cars[0], Sent.cars[1] = cars[1];
    CarRaceHooks race = GetCarRaceHooks();
    race.raceSlotOfCar = SentSlotOf;
    SetCarRaceHooks(race);
    CarRaceStepHooks step = GetCarRaceStepHooks();
    step.beforeDriverAids = [](CarObject&, int slot, float, int) {
        Sent.beforeMoves[slot]++;
        if (slot == 1 && Sent.afterMoves[0] < Sent.beforeMoves[0])
            Sent.steppedAhead++;
        const uint8_t packet[2] = {'B', uint8_t('0' + slot)};
        GetCarNetHooks().queueGamePacket(packet, 2);
    };
    step.playerRequests = [](CarObject&, int slot) {
        const char text[] = {'R', char('0' + slot), 0};
        GetCarMessageHooks().printMessage(text, 11);
    };
    step.afterMove = [](CarObject&, int slot, float, int) {
        Sent.afterMoves[slot]++;
        const uint8_t packet[2] = {'A', uint8_t('0' + slot)};
        GetCarNetHooks().queueGamePacket(packet, 2);
        GetCarSoundHooks().playInterfaceSound(slot);
    };
    SetCarRaceStepHooks(step);
    CarNetHooks net = GetCarNetHooks();
    net.queueGamePacket = QueueSentPacket;
    SetCarNetHooks(net);
    CarMessageHooks messages = GetCarMessageHooks();
    messages.printMessage = [](const char* text, int) { Sent.lines.push_back(std::string("message ") + text); };
    SetCarMessageHooks(messages);
    CarSoundHooks sound = GetCarSoundHooks();
    sound.playInterfaceSound = [](int effect) { Sent.lines.push_back("sound " + std::to_string(effect)); };
    SetCarSoundHooks(sound);
}

// The packets, messages and sounds of the two cars' steps go out in the
// same order with the lockstep and without it: what the second car sends
// before its move waits for the first car's work after its move. (In a
// race the order is the bundle's, the replay's and every computer's.)
TEST_F(LockstepDeterminismTest, CarsInLockstepSendInTheOrderOfEachOnItsOwn)
{
    if (!CanRunWideLanes())
        GTEST_SKIP() << "no AVX here: the cars step one by one in either build";
    const char* const codes[2] = {"WQG", "HLO"};
    std::vector<std::string> sent[2];
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "AVX" : "SSE2");
        uint64_t ends[2];
        ASSERT_NO_FATAL_FAILURE(DrivePair(codes, wide, ends, InstallSendingRace));
        sent[wide] = Sent.lines;
        if (wide)
            EXPECT_GT(Sent.steppedAhead, 1000) << "the cars hardly stepped in lockstep";
        else
            EXPECT_EQ(Sent.steppedAhead, 0);
    }
    ASSERT_FALSE(sent[0].empty());
    const size_t common = std::min(sent[0].size(), sent[1].size());
    const auto [one, other] = std::mismatch(sent[0].begin(), sent[0].begin() + long(common), sent[1].begin());
    EXPECT_TRUE(one == sent[0].begin() + long(common) && sent[0].size() == sent[1].size())
        << "sent #" << (one - sent[0].begin()) << ": alone \"" << (one != sent[0].end() ? *one : "-")
        << "\", in lockstep \"" << (other != sent[1].end() ? *other : "-") << "\"";
}

} // namespace
