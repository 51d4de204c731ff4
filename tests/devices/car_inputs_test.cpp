// The player's car driven through the devices' controls: the input words
// of the car follow a wheel read through SDL and the keyboard's keys,
// through the hooks the devices install into the vehicle.
#include <gtest/gtest.h>

#include "devices/local.h"
#include "devices/session_hooks.h"
#include "platform/input.h"
#include "session/services.h"
#include "support/temp_folder.h"
#include "vehicle/services.h"

namespace {

class CarInputsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetCoreTables();
        ResetDevicesTables();
        InstallDevicesVehicleHooks();
        SetDefaultKeys();
        ConstructCar(car);
        setup.maxLock = 30;
        car.data.setup = &setup;
        car.data.setupIndex = -1;
        controls.playerCar = &car;
        controls.viewedCar = &car;
        EditSettings([](SettingsRecord& s) {
            s.steerKb = 1;
            s.thrBrkRate = 5;
            s.steerSmooth = 0;
            s.turnCompensation = 0;
            s.speedSteerReductionWm = 0;
            s.kbSteerRate = 1;
            s.kbReturnRate = 1;
        });
    }
    void TearDown() override
    {
        car.data.setup = nullptr;
        DestroyCar(car);
        ResetDevicesTables();
        if (wheel >= 0)
            platform::VirtualControllerDetach(wheel);
        ResetVehicleTables();
        ResetCoreTables();
    }
    uint16_t Word(int i) const { return car.inputs.words[i]; }
    TempFolder folder;
    CarObject car;
    CarSetup setup;
    PlayerControlState controls;
    int wheel = -1;
};

TEST_F(CarInputsTest, TheCarFollowsAWheelReadThroughSdl)
{
    EditSettings([](SettingsRecord& s) { s.controlType = 1; });
    wheel = platform::VirtualControllerAttach({"Wheel", platform::InputKindDriving, 3, 12, 1});
    ASSERT_GE(wheel, 0);
    ASSERT_EQ(InitDirectInput(), 0);
    LoadControls();
    // The first poll after the set-up acquires the wheel.
    ReadControllerControls();
    for (int extreme : {-32768, 32767}) {
        for (int a = 0; a < 3; ++a)
            platform::VirtualControllerSetAxis(wheel, a, extreme);
        ReadControllerControls();
    }
    struct Case {
        const char* name;
        int steer, throttle, brake;  // SDL positions; the pedals are inverted
        int steerWord;
        bool throttleOn, brakeOn;
    } cases[] = {
        {"straight, pedals up", 0, 32767, 32767, 32768, false, false},
        {"half right, full throttle", 16384, -32768, 32767, 49152, true, false},
        {"full left, full brake", -32768, 32767, -32768, 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::VirtualControllerSetAxis(wheel, 0, c.steer);
        platform::VirtualControllerSetAxis(wheel, 1, c.throttle);
        platform::VirtualControllerSetAxis(wheel, 2, c.brake);
        ReadControllerControls();
        ReadCarControls(controls, 1);
        EXPECT_NEAR(Word(InputSteer), c.steerWord, 40);
        EXPECT_EQ(Word(InputThrottle) > 60000, c.throttleOn) << Word(InputThrottle);
        EXPECT_EQ(Word(InputBrake) > 60000, c.brakeOn) << Word(InputBrake);
    }
    // A wheel button on the shift-up control shifts.
    platform::VirtualControllerSetButton(wheel, 4, 1);
    ReadControllerControls();
    ReadCarControls(controls, 1);
    EXPECT_EQ(Word(InputShiftUp), 1);
}

TEST_F(CarInputsTest, TheCarFollowsTheKeyboardKeys)
{
    EditSettings([](SettingsRecord& s) { s.controlType = 0; });
    uint16_t centre = 0;
    ReadCarControls(controls, 1);
    centre = Word(InputSteer);
    SetKeyHeld('J', 1);  // steer left
    SetKeyHeld(1, 1);    // the throttle's mouse button
    for (int step = 0; step < 30; ++step)
        ReadCarControls(controls, 1);
    EXPECT_LT(Word(InputSteer), centre);
    EXPECT_EQ(Word(InputThrottle), 65535);
    SetKeyHeld('J', 0);
    SetKeyHeld('K', 1);  // steer right
    SetKeyHeld(1, 0);
    SetKeyHeld(2, 1);    // the brake's
    for (int step = 0; step < 60; ++step)
        ReadCarControls(controls, 1);
    EXPECT_GT(Word(InputSteer), centre);
    EXPECT_EQ(Word(InputThrottle), 0);
    EXPECT_EQ(Word(InputBrake), 65535);
}

// The look axes reach the driver's eye through the hook the devices install
// into the session: the heading axis alone, or all three once the pitch or
// the roll axis is assigned.
TEST_F(CarInputsTest, TheLookAxesReachTheDriversEyeAsOneAxisOrThree)
{
    InstallDevicesSessionHooks();
    wheel = platform::VirtualControllerAttach({"Pad", platform::InputKindGamepad, 6, 4, 0});
    ASSERT_GE(wheel, 0);
    ASSERT_EQ(InitDirectInput(), 0);
    ReadControllerControls();
    for (int extreme : {-32768, 32767}) {
        for (int a = 0; a < 6; ++a)
            platform::VirtualControllerSetAxis(wheel, a, extreme);
        ReadControllerControls();
    }
    // Rx half right, Ry at its low end, Rz in the middle.
    platform::VirtualControllerSetAxis(wheel, 3, 16384);
    platform::VirtualControllerSetAxis(wheel, 4, -32768);
    platform::VirtualControllerSetAxis(wheel, 5, 0);
    const struct {
        const char* name;
        int heading, pitch, roll;  // the axes of lookh, lookp and lookr
        int axes;
        float values[3];
    } cases[] = {
        {"no look axis", -1, -1, -1, NoLookAxes, {0, 0, 0}},
        {"the heading axis alone", 3, -1, -1, HeadingLookAxis, {0.5f, 0, 0}},
        {"heading and pitch", 3, 4, -1, ThreeLookAxes, {0.5f, -1, 0}},
        {"the roll axis alone", -1, -1, 5, ThreeLookAxes, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AssignAxis(LookHAxisFunction, c.heading);
        AssignAxis(LookPAxisFunction, c.pitch);
        AssignAxis(LookRAxisFunction, c.roll);
        ReadControllerControls();
        float values[3] = {9, 9, 9};
        EXPECT_EQ(GetSessionInputHooks().lookAxes(values), c.axes);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(values[i], c.values[i], 0.01f) << i;
    }
    ResetSessionTables();
}

} // namespace
