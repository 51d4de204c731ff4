// The driver's aids on every car of the folder, on flat tarmac with warm
// tyres: the brake help keeps the wheels of each axle turning through a
// stop from 100 km/h.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "support/driving_fixture.h"
#include "tyre_warmth.h"
#include "vehicle/local.h"

namespace {

constexpr int SettleSteps = 110;  // past the settle counter, so that gears can be chosen
constexpr double LaunchSpeed = 100 / 3.6;
// Speeds above this the brake help watches its wheels (m/s).
constexpr double HelpedSpeed = 5;
// The longest an axle may stay locked at a time under the brake help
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
};

// Full brake from 100 km/h with the brake help, down to 5 m/s: an axle
// counts as locked while none of its wheels touching the ground slips less
// than twice its curve's peak slip. The help lets each axle's wheels turn
// again within a moment, on the car whose front brakes lock its wheels at
// a third of their torque as on the rest.
TEST_F(DrivingAidsTest, TheBrakeHelpKeepsEveryAxleTurning)
{
    for (int index = 0; index < CarCount; index++) {
        SCOPED_TRACE(CarNameTable[index].code);
        CarObject& car = SettledCar(index, 300.0 * index);
        ApplyPlayerAids(car, PlayerAidBrakeHelp);
        Roll(car, LaunchSpeed);
        car.inputs.words[InputThrottle] = 0;
        car.inputs.words[InputBrake] = 65535;
        int lockedRun[2] = {}, longest[2] = {};
        int fast = 0, lockedSteps[2] = {};
        for (int s = 0; s < 1000 && ForwardSpeed(car) > HelpedSpeed; s++) {
            Step();
            fast++;
            for (int axle = 0; axle < 2; axle++) {
                bool turning = false, present = false;
                for (int k = 0; k < car.wheelCount; k++) {
                    const Wheel& w = car.wheels[k];
                    if (w.axleIndex != axle)
                        continue;
                    present = true;
                    turning = turning || (w.touching && w.combinedSlip < 2 * w.curveSlip);
                }
                const bool locked = present && !turning;
                lockedRun[axle] = locked ? lockedRun[axle] + 1 : 0;
                lockedSteps[axle] += locked ? 1 : 0;
                longest[axle] = std::max(longest[axle], lockedRun[axle]);
            }
        }
        std::printf("%s brake help: longest lock rear %.2f s front %.2f s, locked %d and %d of %d steps\n",
                    CarNameTable[index].code, 0.01 * longest[0], 0.01 * longest[1], lockedSteps[0], lockedSteps[1],
                    fast);
        for (int axle = 0; axle < 2; axle++) {
            SCOPED_TRACE(axle == 1 ? "front" : "rear");
            EXPECT_LE(longest[axle], LongestLockSteps);
            EXPECT_LE(lockedSteps[axle], MostLockedShare * fast);
        }
    }
}

}  // namespace
