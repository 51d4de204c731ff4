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
// How much slower than the best hand-shifted launch to 100 km/h the
// automatic gearbox may be (s), and the cars it still trails (below).
constexpr double LaunchMargin = 0.1, TrailingMargin = 0.4;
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

    // A standing start at full throttle in first gear to 100 km/h. With
    // shiftAt 0 the automatic gearbox chooses the gears; otherwise the
    // driver presses the shift-up word whenever the road speed turns the
    // engine faster than shiftAt (rad/s) in the gear it is in, the clutch
    // aid of the automatic gearbox engaging the gear.
    struct LaunchRun {
        double seconds = -1;  // to 100 km/h; -1 when not reached
        // The most the engine turned below the road's speed in its gear
        // with the clutch engaged, as a share of that speed.
        double engineBelowRoad = 0;
    };
    LaunchRun Launch(int index, double shiftAt)
    {
        CarObject& car = SettledCar(index, 0);
        ApplyPlayerAids(car, PlayerAidAutoGears | PlayerAidAutoClutch);
        if (shiftAt > 0)
            car.tuning.autoGears = 0;
        car.step.gearTarget = FirstGear;
        car.inputs.words[InputThrottle] = 65535;
        LaunchRun run;
        int pressedIn = -1;  // the gear the shift-up word is held in until it changes
        for (int s = 1; s <= LongestLaunchSteps; s++) {
            if (shiftAt > 0) {
                if (pressedIn >= 0 && car.step.gear != pressedIn)
                    pressedIn = -1;
                else if (pressedIn < 0 && car.step.gear >= FirstGear && car.step.gear < car.data.gearCount - 1 &&
                         GetEngineSpeedFromWheels(car) > shiftAt)
                    pressedIn = car.step.gear;
                car.inputs.words[InputShiftUp] = pressedIn >= 0 ? 1 : 0;
            }
            SelectGear(car);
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
// more than the margin, all with H-pattern boxes. What the automatic
// gearbox is built to do costs the time at each change up:
// - The throttle cut: the throttle stays shut from the moment the gear
//   comes out until the clutch has half taken up the drive again (0.15 s),
//   where the driver holds it open, the free engine runs up to its limiter
//   and the clutch hands that spin to the wheels as it bites. With the
//   throttle held open through its changes the automatic gearbox comes
//   within 0.1 s of the best on six of the nine (it gains 0.13 to 0.30 s).
// - Its shift points: it changes up where the next gear gives more power
//   (WQG, VOG and JB4 at 691, 666 and 644 rad/s), their best drivers
//   earlier (642, 623 and 611 rad/s of road speed). Shifting by hand at the
//   automatic gearbox's points they take 8.76, 8.12 and 7.72 s against
//   their best 8.64, 8.04 and 7.64 s, and WQG's automatic change into
//   fourth falls at 27.7 m/s, just short of 100 km/h, so that its whole
//   length counts.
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
// it trailed by up to 0.6 s), and never beats them by more than the step between two shift
// points could hide. On an H-pattern box the clutch lets the engine in at
// its wheels' speed after a change and does not drag it below the road's
// (a sequential box's cut closes the throttle with the gear in, as the
// drive unloads for the change, and brakes the engine a little).
TEST_F(DrivingAidsTest, TheAutomaticGearboxLaunchesAsFastAsTheBestHandShiftedLaunch)
{
    for (int index = 0; index < CarCount; index++) {
        const char* code = CarNameTable[index].code;
        SCOPED_TRACE(code);
        OwnedCar probe;
        ASSERT_TRUE(Load(probe.car, index));
        const double peak = probe.car.engine.maxPowerSpeed, top = probe.car.engine.maxSpeed;
        const LaunchRun automatic = Launch(index, 0);
        double best = 1e9, bestAt = 0;
        for (int k = 0; k <= 5; k++) {
            const double at = peak + (LatestShift * top - peak) * k / 5;
            const LaunchRun byHand = Launch(index, at);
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
