// A setup edited through the garage pages' own rows, saved to a setup file
// and loaded into a car, changes how the car drives the way the setting
// says: a stiffer anti-roll bar at one end shifts the balance in a
// steady-state circle, and a shorter final drive trades top speed for
// acceleration.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "support/driving_fixture.h"
#include "ui/garage_pages.h"
#include "ui/local.h"

namespace {

constexpr int SettleSteps = 110;  // past the settle counter, so that gears can be chosen

void RecordNothing(Screen*, int, int) {}

class GarageSetupDriveTest : public DrivingTest {
protected:
    void SetUp() override
    {
        DrivingTest::SetUp();
        ResetUiTables();
        index = FindCarByCode("JB4");
        ASSERT_GE(index, 0);
        OwnedCar probe;
        ASSERT_TRUE(Load(probe.car, index));
        builtIn = *probe.car.data.setup;
    }
    void TearDown() override
    {
        ResetUiTables();
        DrivingTest::TearDown();
    }

    // Draws a page of the setup for a garage car and steps the row whose
    // label is `label` with its plus (or minus) button, `clicks` times by
    // ten, as clicks with the step key held do.
    void StepRow(CarSetup& setup, int tab, const char* label, int occurrence, bool up, int clicks)
    {
        OwnedCar shown;
        ASSERT_TRUE(Load(shown.car, index, -1, &setup));
        GaragePageState state;
        state.owner = &owner;
        state.hooks.setupChanged = RecordNothing;
        state.setup = &setup;
        state.car = &shown.car;
        SelectCarInfoTab(tab);
        ClearDisplayList();
        DrawCarInfoPanel(state);
        const UiItem* row = nullptr;
        for (int i = 0, seen = 0; i < DisplayList.count && row == nullptr; ++i)
            if (DisplayList.items[i].text.Text() == label && seen++ == occurrence)
                row = &DisplayList.items[i];
        ASSERT_NE(row, nullptr) << label;
        const UiItem* button = nullptr;
        const std::vector<int> kinds = up ? std::vector<int>{UiByteUp, UiWideUp, UiFloatUp}
                                          : std::vector<int>{UiByteDown, UiWideDown, UiFloatDown};
        for (const UiItem* item = row + 1; item < DisplayList.items + DisplayList.count && button == nullptr; ++item)
            for (int kind : kinds)
                if (item->kind == kind)
                    button = item;
        ASSERT_NE(button, nullptr);
        for (int i = 0; i < clicks; ++i) {
            StepUiItem(*button, 1);
            button->action(&owner, 0, 0);
        }
    }

    // The setup through a setup file, as the garage saves it and a car
    // loads it.
    CarSetup SavedAndLoaded(const CarSetup& setup)
    {
        const std::string path = "data/setups/JB4_garage_test.set";
        std::filesystem::create_directories("data/setups");
        EXPECT_EQ(SaveSetup(setup, path.c_str()), 1);
        CarSetup loaded;
        EXPECT_EQ(LoadSetup(loaded, path.c_str()), 1);
        std::filesystem::remove(path);
        return loaded;
    }

    CarObject& Settled(CarSetup& setup, double x)
    {
        CarObject* car = Place(index, x, 0, 0, &setup);
        EXPECT_NE(car, nullptr);
        for (int s = 0; s < SettleSteps; s++) {
            SelectGear(*car);
            Step();
        }
        return *car;
    }

    // Steady-state circle: the steering column held at `angle` and the
    // speed at v; after the car has settled into its circle, the radius
    // of the rear axle's path gives the understeer gradient
    // (angle - wheelbase / radius) / lateral acceleration, rad per m/s².
    double UndersteerGradient(CarSetup& setup, double x, double angle, double v)
    {
        CarObject& car = Settled(setup, x);
        Roll(car, v);
        EngageGear(car, PullingGear(car, v), v, 0.3f);
        car.inputs.words[InputSteer] = SteeringWordFor(car, angle);
        std::vector<Point3> path;
        double column = 0;
        for (int s = 0; s < 900; s++) {
            HoldSpeed(car, v);
            Step();
            if (s < 500)
                continue;
            path.push_back(CarPointInWorld(car, {0, car.tuning.axleY[0], 0}));
            column += car.step.steerAngle;
        }
        column /= 400;
        const double radius = FitCircle(path).radius;
        const double speed = ForwardSpeed(car);
        return (column - car.tuning.wheelbase / radius) / (speed * speed / radius);
    }

    // A standing start at full throttle with the automatic gears and
    // clutch: the time to 100 km/h and the top speed (m/s), reached when
    // the car gains less than 0.05 m/s over a second.
    void Launch(CarSetup& setup, double x, double& to100, double& top)
    {
        CarObject& car = Settled(setup, x);
        ApplyPlayerAids(car, PlayerAidAutoGears | PlayerAidAutoClutch);
        car.step.gearTarget = 2;
        car.inputs.words[InputThrottle] = 65535;
        to100 = -1;
        top = 0;
        double secondAgo = 0;
        for (int s = 1; s <= 9000; s++) {
            SelectGear(car);
            Step();
            const double v = ForwardSpeed(car);
            if (to100 < 0 && v >= 100 / 3.6)
                to100 = 0.01 * s;
            top = std::fmax(top, v);
            if (s % 100 == 0) {
                if (to100 > 0 && v - secondAgo < 0.05)
                    break;
                secondAgo = v;
            }
        }
    }

    int index = -1;
    CarSetup builtIn;
    Screen owner;
};

} // namespace

// The same steering and speed on a circle: a front anti-roll bar stiffened
// on the Suspension page puts more of the load transfer on the front tyres,
// which then give less grip for their load, so the car needs more steering
// per g (its understeer gradient rises); the rear bar stiffened instead
// lowers it.
TEST_F(GarageSetupDriveTest, AntiRollBarsShiftTheUndersteerGradient)
{
    CarSetup stiffFront = builtIn, stiffRear = builtIn;
    // The Suspension page's columns: rear first, then front.
    StepRow(stiffFront, 3, GetText(TX_3g_arol_val), 1, true, 10);
    StepRow(stiffRear, 3, GetText(TX_3g_arol_val), 0, true, 10);
    ASSERT_GT(stiffFront.axles[1].antiRoll, builtIn.axles[1].antiRoll + 50000);
    ASSERT_GT(stiffRear.axles[0].antiRoll, builtIn.axles[0].antiRoll + 50000);
    CarSetup base = SavedAndLoaded(builtIn), front = SavedAndLoaded(stiffFront), rear = SavedAndLoaded(stiffRear);
    EXPECT_EQ(front.axles[1].antiRoll, stiffFront.axles[1].antiRoll);
    const double angle = 0.08, v = 14;
    const double kBase = UndersteerGradient(base, 0, angle, v);
    const double kFront = UndersteerGradient(front, 300, angle, v);
    const double kRear = UndersteerGradient(rear, 600, angle, v);
    EXPECT_GT(kFront, kBase) << kBase << " " << kFront << " " << kRear;
    EXPECT_LT(kRear, kBase) << kBase << " " << kFront << " " << kRear;
}

// A final drive made shorter on the Final Drive page turns the engine
// faster at every road speed: the car reaches 100 km/h sooner and hits
// its rev limit in top gear at a lower speed; the built-in, longer final
// drive gives the higher top speed and the longer 0-100 km/h.
TEST_F(GarageSetupDriveTest, FinalDriveTradesTopSpeedForAcceleration)
{
    CarSetup shorter = builtIn;
    StepRow(shorter, 5, GetText(TX_3a_fnldvval), 0, true, 100);  // +1.000
    ASSERT_NEAR(DecodeSetupRatio(shorter.finalDrive), DecodeSetupRatio(builtIn.finalDrive) + 1.0, 0.002);
    CarSetup base = SavedAndLoaded(builtIn), edited = SavedAndLoaded(shorter);
    double baseTo100 = 0, baseTop = 0, shortTo100 = 0, shortTop = 0;
    Launch(base, 0, baseTo100, baseTop);
    Launch(edited, 300, shortTo100, shortTop);
    ASSERT_GT(baseTo100, 0);
    ASSERT_GT(shortTo100, 0);
    EXPECT_GT(baseTop, shortTop + 1) << baseTop * 3.6 << " and " << shortTop * 3.6 << " km/h";
    EXPECT_GT(baseTo100, shortTo100) << baseTo100 << " and " << shortTo100 << " s";
}
