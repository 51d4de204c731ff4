// The driver's aids on every car of the folder, on flat tarmac with warm
// tyres: the automatic gearbox launches a car to 100 km/h about as quickly
// as a driver who shifts by hand at the best moment, and the brake help
// keeps every wheel turning through a stop at any pedal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <type_traits>

#include "support/driving_fixture.h"
#include "tyre_warmth.h"
#include "vehicle/local.h"

namespace {

constexpr int SettleSteps = 110;  // past the settle counter, so that gears can be chosen
constexpr double LaunchSpeed = 100 / 3.6;
// Speeds above this the brake help watches its wheels (m/s).
constexpr double HelpedSpeed = 5;
constexpr int FirstGear = 2;
constexpr int HPatternBox = 1;
constexpr int LongestLaunchSteps = 3000;
// Gear indexes a car may have: reverse, neutral and up to seven forward.
constexpr int GearSlots = std::extent_v<decltype(CarTuning::gearRatios)>;
// How much slower than the best hand-shifted launch to 100 km/h the
// automatic gearbox may be (s), and the cars it still trails (below).
constexpr double LaunchMargin = 0.1, TrailingMargin = 0.4;
// What the automatic gearbox's step through neutral at a change up may cost
// a launch (s): the step, with a step to spare.
constexpr double NeutralStepLag = 0.02;
// What a shift point between two of the hand-shifted launches' may gain (s).
constexpr double ShiftPointStep = 0.05;
// The most an H-pattern car's engine may turn below the road's speed in
// its gear with the clutch engaged during the automatic launch, as a share
// of that speed: the throttle takes a few steps to open again after a
// change, while the engine brakes the wheels a little.
constexpr double MostEngineBelowRoad = 0.02;
// The hand-shifted launches' latest shift point, as a share of the engine's
// most speed: just below the rev limiter, which the road's speed under the
// driven wheels' slip never reaches.
constexpr double LatestShift = 0.985;
// The longest a wheel may stay locked at a time under the brake help
// (steps), and the most of a stop it may spend locked.
constexpr int LongestLockSteps = 20;
constexpr double MostLockedShare = 0.25;

class DrivingAidsTest : public DrivingTest {
protected:
    CarObject& SettledCar(int index, double x)
    {
        CarObject* car = Place(index, x);
        if (!car)
            throw std::runtime_error("car did not load");
        for (int s = 0; s < SettleSteps; s++) {
            SelectGear(*car);
            Step();
        }
        WarmWholeTyres(*car);
        return *car;
    }

    // The kind of car index's gearbox; 0 when the car does not load.
    int GearboxKind(int index)
    {
        OwnedCar probe;
        return Load(probe.car, index) ? probe.car.data.gearboxKind : 0;
    }

    // How a launch changes up: the automatic gearbox, with its throttle cut
    // or without, or a driver who presses the shift-up word once the road's
    // speed turns the engine as fast as the gear's shift point, the clutch
    // aid of the automatic gearbox engaging the gear.
    struct Shifting {
        bool byHand = false;
        bool throttleCut = true;         // the automatic gearbox's, at each change up
        double shiftAt[GearSlots] = {};  // by hand: rad/s of road speed, by gear; 0 never
    };
    static Shifting ByHand(const double (&shiftAt)[GearSlots])
    {
        Shifting shifting;
        shifting.byHand = true;
        std::copy(std::begin(shiftAt), std::end(shiftAt), shifting.shiftAt);
        return shifting;
    }
    static Shifting ByHandAt(double shiftAt)
    {
        double points[GearSlots];
        std::fill(std::begin(points), std::end(points), shiftAt);
        return ByHand(points);
    }

    // A standing start at full throttle in first gear to 100 km/h.
    struct LaunchRun {
        double seconds = -1;  // to 100 km/h; -1 when not reached
        // The most the engine turned below the road's speed in its gear
        // with the clutch engaged, as a share of that speed.
        double engineBelowRoad = 0;
        // The road's speed in the engine (rad/s) where the gear above was
        // asked for, by gear; 0 where it was not.
        double shiftedAt[GearSlots] = {};
    };
    LaunchRun Launch(int index, const Shifting& shifting)
    {
        CarObject& car = SettledCar(index, 0);
        ApplyPlayerAids(car, PlayerAidAutoGears | PlayerAidAutoClutch);
        if (shifting.byHand)
            car.tuning.autoGears = 0;
        if (!shifting.throttleCut)
            car.tuning.throttleCut = 0;
        car.step.gearTarget = FirstGear;
        car.inputs.words[InputThrottle] = 65535;
        LaunchRun run;
        int pressedIn = -1;  // the gear the shift-up word is held in until it changes
        for (int s = 1; s <= LongestLaunchSteps; s++) {
            const int gear = car.step.gear;
            const double roadBefore = GetEngineSpeedFromWheels(car);
            if (shifting.byHand) {
                if (pressedIn >= 0 && gear != pressedIn)
                    pressedIn = -1;
                else if (pressedIn < 0 && gear >= FirstGear && gear < car.data.gearCount - 1 &&
                         shifting.shiftAt[gear] > 0 && roadBefore >= shifting.shiftAt[gear])
                    pressedIn = gear;
                car.inputs.words[InputShiftUp] = pressedIn >= 0 ? 1 : 0;
            }
            SelectGear(car);
            if (gear >= FirstGear && car.step.gearTarget > gear && run.shiftedAt[gear] == 0)
                run.shiftedAt[gear] = roadBefore;
            Step();
            const double road = GetEngineSpeedFromWheels(car);
            if (car.step.gear >= FirstGear && car.engine.clutchPedal < 0.05f && road > 0)
                run.engineBelowRoad = std::max(run.engineBelowRoad, (road - car.engine.speed) / road);
            if (ForwardSpeed(car) >= LaunchSpeed) {
                run.seconds = 0.01 * s;
                break;
            }
        }
        RemoveCars();
        return run;
    }
};

// Cars whose automatic launch still trails the best hand-shifted one by
// more than the margin, all with H-pattern boxes. The time goes at each
// change up, in what the automatic gearbox is built to do; its change itself
// costs no more than its step through neutral (the test below):
// - The throttle cut: the throttle stays shut from the moment the gear
//   comes out until the clutch has half taken up the drive again (0.15 s),
//   where the driver holds it open, the free engine runs up to its limiter
//   and the clutch hands that spin to the wheels as it bites. It costs
//   these cars 0.13 to 0.30 s; without it the automatic gearbox comes
//   within 0.1 s of the best on six of the nine.
// - Its shift points: it changes up where the next gear gives more power
//   at the engine's speed, which turns its slipping wheels a few percent
//   above the road's (WQG, VOG and JB4 out of first at 667, 642 and 622
//   rad/s of road speed), their best drivers earlier (642, 623 and 611
//   rad/s). Shifting by hand at the automatic gearbox's points they take
//   8.80, 8.14 and 7.76 s against their best 8.64, 8.04 and 7.64 s, and
//   WQG's change into fourth falls just short of 100 km/h, so that its
//   whole length counts.
// A launch that closes the gap must leave the list.
constexpr const char* TrailingLaunches[] = {"WQG", "VOG", "VOT", "JB4", "HLO", "SN4", "SN6", "DY1", "QP5"};

bool Trails(const char* code)
{
    return std::any_of(std::begin(TrailingLaunches), std::end(TrailingLaunches),
                       [&](const char* open) { return std::string(open) == code; });
}

// Each car from a standing start to 100 km/h, once with the automatic
// gearbox and once shifting by hand at each of six engine speeds from its
// peak power to its rev limit. The automatic gearbox launches within 0.1 s
// of the best of them, or, on the cars it still trails, within 0.4 s
// (with the throttle held shut until the engine fell to the road's speed
// it trailed by up to 0.6 s), and never beats them by more than the step
// between two shift points could hide. On an H-pattern box the clutch lets
// the engine in at its wheels' speed after a change and does not drag it
// below the road's (a sequential box's cut closes the throttle with the
// gear in, as the drive unloads for the change, and brakes the engine a
// little).
TEST_F(DrivingAidsTest, TheAutomaticGearboxLaunchesAsFastAsTheBestHandShiftedLaunch)
{
    for (int index = 0; index < CarCount; index++) {
        const char* code = CarNameTable[index].code;
        SCOPED_TRACE(code);
        OwnedCar probe;
        ASSERT_TRUE(Load(probe.car, index));
        const double peak = probe.car.engine.maxPowerSpeed, top = probe.car.engine.maxSpeed;
        const LaunchRun automatic = Launch(index, Shifting{});
        double best = 1e9, bestAt = 0;
        for (int k = 0; k <= 5; k++) {
            const double at = peak + (LatestShift * top - peak) * k / 5;
            const LaunchRun byHand = Launch(index, ByHandAt(at));
            if (byHand.seconds > 0 && byHand.seconds < best) {
                best = byHand.seconds;
                bestAt = at;
            }
        }
        std::printf("%s (gearbox %d) automatic %.2f s, by hand %.2f s shifting at %.0f rad/s (peak power %.0f, "
                    "limit %.0f); engine below the road by %.1f %%\n",
                    code, probe.car.data.gearboxKind, automatic.seconds, best, bestAt, peak, top,
                    100 * automatic.engineBelowRoad);
        ASSERT_GT(automatic.seconds, 0) << "the automatic launch never reached 100 km/h";
        ASSERT_LT(best, 1e9) << "no hand-shifted launch reached 100 km/h";
        EXPECT_EQ(automatic.seconds > best + LaunchMargin, Trails(code))
            << "automatic " << automatic.seconds << " s, by hand " << best << " s";
        EXPECT_LE(automatic.seconds, best + TrailingMargin);
        EXPECT_GE(automatic.seconds, best - ShiftPointStep);
        if (probe.car.data.gearboxKind == HPatternBox) {
            EXPECT_LE(automatic.engineBelowRoad, MostEngineBelowRoad);
        }
    }
}

// The automatic change itself on each H-pattern car: without its throttle
// cut the automatic gearbox launches as quickly as a driver who shifts by
// hand at the very speeds it chose, its clutch aid engaging each gear. What
// it adds beyond that is one step in neutral at each change up, where the
// gear comes out in one step and goes in the next with the clutch pressed
// again. All the rest that the automatic launch gives away to the best
// hand-shifted one is its throttle cut and its shift points.
TEST_F(DrivingAidsTest, WithoutItsThrottleCutTheAutomaticGearboxChangesAsQuicklyAsADriver)
{
    for (int index = 0; index < CarCount; index++) {
        if (GearboxKind(index) != HPatternBox)
            continue;
        const char* code = CarNameTable[index].code;
        SCOPED_TRACE(code);
        Shifting uncut;
        uncut.throttleCut = false;
        const LaunchRun automatic = Launch(index, uncut);
        const LaunchRun byHand = Launch(index, ByHand(automatic.shiftedAt));
        const auto changes = std::count_if(std::begin(automatic.shiftedAt), std::end(automatic.shiftedAt),
                                           [](double at) { return at > 0; });
        std::printf("%s without the throttle cut: automatic %.2f s, by hand at its points %.2f s; changes up: %d\n",
                    code, automatic.seconds, byHand.seconds, int(changes));
        ASSERT_GT(automatic.seconds, 0) << "the automatic launch never reached 100 km/h";
        ASSERT_GT(byHand.seconds, 0) << "the hand-shifted launch never reached 100 km/h";
        EXPECT_LE(automatic.seconds, byHand.seconds + NeutralStepLag * changes);
    }
}

// Stops with the brake help, from a speed down to 5 m/s, at full pedal and
// at the part pedals the AI drivers brake with into bends. A wheel counts
// as locked while it touches the ground and slips more than twice its
// curve's peak slip. The help lets every wheel turn again within a moment:
// on the car whose front brakes lock its wheels at a third of their
// torque, on a car braked harder at one front wheel than its load carries,
// and on the winged car braked gently from high speed, where its light
// front wheels lock while the wings still press the rear down.
struct HelpedStop {
    double kmh;
    double pedal;
};
constexpr HelpedStop HelpedStops[] = {{100, 1}, {190, 1}, {190, 0.69}, {190, 0.37}};

TEST_F(DrivingAidsTest, TheBrakeHelpKeepsEveryWheelTurning)
{
    for (const HelpedStop& stop : HelpedStops) {
        for (int index = 0; index < CarCount; index++) {
            const char* code = CarNameTable[index].code;
            SCOPED_TRACE(code);
            SCOPED_TRACE(stop.kmh);
            SCOPED_TRACE(stop.pedal);
            CarObject& car = SettledCar(index, 300.0 * index);
            ApplyPlayerAids(car, PlayerAidBrakeHelp);
            Roll(car, stop.kmh / 3.6);
            car.inputs.words[InputThrottle] = 0;
            car.inputs.words[InputBrake] = PedalWord(stop.pedal);
            int lockedRun[MaxCarWheels] = {}, longest[MaxCarWheels] = {}, lockedSteps[MaxCarWheels] = {};
            int fast = 0;
            for (int s = 0; s < 2000 && ForwardSpeed(car) > HelpedSpeed; s++) {
                Step();
                fast++;
                for (int k = 0; k < car.wheelCount; k++) {
                    const Wheel& w = car.wheels[k];
                    const bool locked = w.touching && w.combinedSlip >= 2 * w.curveSlip;
                    lockedRun[k] = locked ? lockedRun[k] + 1 : 0;
                    lockedSteps[k] += locked ? 1 : 0;
                    longest[k] = std::max(longest[k], lockedRun[k]);
                }
            }
            std::printf("%s from %.0f km/h at %.2f pedal:", code, stop.kmh, stop.pedal);
            for (int k = 0; k < car.wheelCount; k++)
                std::printf(" wheel %d longest lock %.2f s, %d of %d steps;", k, 0.01 * longest[k], lockedSteps[k],
                            fast);
            std::printf("\n");
            for (int k = 0; k < car.wheelCount; k++) {
                SCOPED_TRACE(k);
                EXPECT_LE(longest[k], LongestLockSteps);
                EXPECT_LE(lockedSteps[k], MostLockedShare * fast);
            }
            RemoveCars();
        }
    }
}

}  // namespace
