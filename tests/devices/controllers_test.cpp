// The controllers through SDL's virtual joysticks: a wheel (3 axes, 12
// buttons, a hat) and a gamepad are found, calibrated and read into the
// control values the cars take; hats read as buttons, a ninth controller
// is ignored, and controllers come and go while the program runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/local.h"
#include "platform/input.h"
#include "support/temp_folder.h"

namespace {

// The two ends of an SDL axis. The span is 65535 steps and not symmetric about 0, which is why
// SdlFor rounds rather than scaling by a fixed factor.
constexpr int SdlMin = -32768, SdlMax = 32767;
// Hat directions are single bits, so a diagonal is two of them joined: up and right together is 3.
constexpr int HatUp = 1, HatRight = 2, HatDown = 4;

// An SDL axis position that the layer reads as this value of -1000..1000.
int SdlFor(int value)
{
    // Shifts the value to 0..2000, stretches that to 0..65535 and moves it down to SDL's range;
    // the added 1000 is half the divisor and rounds to nearest. So -1000 gives -32768, 0 gives
    // 65536000 / 2000 - 32768 = 0, and 1000 gives 32767. Values outside -1000..1000 would leave
    // the SDL range.
    return int((int64_t(value + 1000) * 65535 + 1000) / 2000) - 32768;
}

// Each test attaches its virtual controllers first, then calls InitDirectInput, which numbers
// their axes and buttons in the order of attachment. A test that reads axis values then calls
// Sweep, since a value is scaled by the range its axis has covered.
class ControllersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tables are global, so they are reset before and after each test; otherwise
        // assignments, calibration and settings would carry over into the next one.
        ResetCoreTables();
        ResetDevicesTables();
        platform::ForceRecorderUse(false);
        SetDefaultKeys();
        folder.WriteFile("data/misc/.keep", "");
    }
    void TearDown() override
    {
        ResetDevicesTables();
        for (int handle : handles)
            platform::VirtualControllerDetach(handle);
        ResetCoreTables();
    }
    int Attach(const char* name, uint8_t kind, int axes, int buttons, int hats)
    {
        const int handle = platform::VirtualControllerAttach({name, kind, axes, buttons, hats});
        EXPECT_GE(handle, 0) << name;
        // Kept so that TearDown can detach it. A test that detaches a controller itself must take
        // the handle out of this list.
        handles.push_back(handle);
        return handle;
    }
    // The brackets in the name check that the product name arrives unchanged.
    int AttachWheel() { return Attach("Wheel (USB) [v2]", platform::InputKindDriving, 3, 12, 1); }
    int AttachPad() { return Attach("Pad", platform::InputKindGamepad, 6, 15, 1); }
    // Every axis of the controller through both ends, so that the unlocked
    // ranges span -1000..1000.
    void Sweep(int handle, int axes)
    {
        PollControllerDevices();  // acquires the controllers the first time
        // The poll sits inside this loop because an end counts only once a poll has read it. The
        // axes are left at the top end, so a test that needs another position must set it after
        // the sweep.
        for (int extreme : {SdlMin, SdlMax}) {
            for (int a = 0; a < axes; ++a)
                platform::VirtualControllerSetAxis(handle, a, extreme);
            PollControllerDevices();
        }
    }
    TempFolder folder;
    std::vector<int> handles;
};

// Records are dealt out one controller after the other: the wheel's 3 axes take records 0 to 2 and
// the pad's 6 take 3 to 8. Buttons go by fixed blocks, not by the buttons a controller really has:
// 32 plus 4 for one hat makes 36 for each, 72 in all.
TEST_F(ControllersTest, WheelAndGamepadAreSetUpInOrderWithTheirRecordsAndButtons)
{
    AttachWheel();
    AttachPad();
    ASSERT_EQ(InitDirectInput(), 0);
    ASSERT_EQ(ControllerCount(), 2);
    const ControllerInfo& wheel = GetControllerInfo(0);
    const ControllerInfo& pad = GetControllerInfo(1);
    EXPECT_STREQ(wheel.productName, "Wheel (USB) [v2]");
    EXPECT_EQ(wheel.kind, 2);
    EXPECT_EQ(wheel.pedals, 2);
    EXPECT_EQ(pad.kind, 4);
    EXPECT_EQ(wheel.firstAxis, 0);
    EXPECT_EQ(pad.firstAxis, 3);
    EXPECT_EQ(AxisCalibration.count, 9);
    EXPECT_EQ(pad.firstButton, 36);  // 32 buttons and one hat's four
    EXPECT_EQ(ButtonStates.count, 72);
    // Set up, but no input has come from a controller yet; the state becomes 2 only after live
    // values have been polled, as the next test checks after its sweeps.
    EXPECT_EQ(DirectInputState(), 1);
}

TEST_F(ControllersTest, AxisValuesReachTheControlValuesThroughCalibration)
{
    const int wheel = AttachWheel();
    const int pad = AttachPad();
    ASSERT_EQ(InitDirectInput(), 0);
    Sweep(wheel, 3);
    Sweep(pad, 6);
    ASSERT_EQ(DirectInputState(), 2);

    // Wheel: steer on X, throttle on Y and brake on Z (both inverted, the
    // defaults); the pad's X (record 3) serves the combined pedal.
    struct Case {
        const char* name;
        int steer, throttle, brake, padX;  // -1000..1000
        // Pedal mode 1 reads throttle and brake from their own axes, mode 0 reads both from the
        // combined axis. An option of 1 inverts its axis.
        int pedalMode, combinedOption, steerOption;
        // Bends the pedal response, here for the separate throttle too, despite the setting's
        // name. In the last case the raw 0 is half throttle, 0.5, and a strength of 0.5 brings it
        // to 0.3125, which equals 0.5 x 0.5 + 0.5 x 0.5^3.
        float nonLinear;
        // In the order steer, throttle, brake. An inverted pedal reads 0 at raw 1000, 0.5 at raw 0
        // and 1 at raw -1000.
        ControllerValuesRecord expected;
    } cases[] = {
        {"centred wheel, pedals up", 0, 1000, 1000, 0, 1, 0, 0, 0, {0, 0, 0}},
        {"half right, full throttle", 500, -1000, 1000, 0, 1, 0, 0, 0, {0.5f, 1, 0}},
        {"full left, half brake", -1000, 1000, 0, 0, 1, 0, 0, 0, {-1, 0, 0.5f}},
        {"steering inverted", 500, 1000, 1000, 0, 1, 0, 1, 0, {-0.5f, 0, 0}},
        {"combined inverted at +0.6 is throttle", 0, 0, 0, 600, 0, 1, 0, 0, {0, 0.6f, 0}},
        {"combined at rest", 0, 0, 0, 0, 0, 1, 0, 0, {0, 0, 0}},
        {"combined normal at +0.4 is brake", 0, 0, 0, 400, 0, 0, 0, 0, {0, 0, 0.4f}},
        {"non-linear pedals", 0, 0, 1000, 0, 1, 0, 0, 0.5f, {0, 0.3125f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The record is replaced as a whole, so a copy of the current one is changed to keep its
        // other fields.
        ControlsSettingsRecord settings = ControlsSettings;
        settings.pedalMode = c.pedalMode;
        SetControlsSettings(settings);
        AssignAxis(CombinedAxisFunction, 3);
        // Every case sets both options and the non-linear strength again, so that nothing set by
        // one case reaches the next.
        SetAxisOption(CombinedAxisFunction, c.combinedOption);
        SetAxisOption(SteerAxisFunction, c.steerOption);
        EditSettings([&](SettingsRecord& s) { s.combinedNonLinear = c.nonLinear; });
        platform::VirtualControllerSetAxis(wheel, 0, SdlFor(c.steer));
        platform::VirtualControllerSetAxis(wheel, 1, SdlFor(c.throttle));
        platform::VirtualControllerSetAxis(wheel, 2, SdlFor(c.brake));
        platform::VirtualControllerSetAxis(pad, 0, SdlFor(c.padX));
        ReadControllerControls();
        EXPECT_NEAR(ControllerValues.steer, c.expected.steer, 1e-3);
        EXPECT_NEAR(ControllerValues.throttle, c.expected.throttle, 1e-3);
        EXPECT_NEAR(ControllerValues.brake, c.expected.brake, 1e-3);
    }

    // A pedal mode of neither kind leaves the pedals as they were.
    ControlsSettingsRecord settings = ControlsSettings;
    settings.pedalMode = 2;
    SetControlsSettings(settings);
    EditSettings([](SettingsRecord& s) { s.combinedNonLinear = 0; });
    // Full throttle on the inverted axis: if the pedals were still read, the throttle would move
    // from 0.3125 to 1. The steering moves in the same read and shows that the read took place.
    platform::VirtualControllerSetAxis(wheel, 1, SdlFor(-1000));
    platform::VirtualControllerSetAxis(wheel, 0, SdlFor(-500));
    const float throttleBefore = ControllerValues.throttle;
    ReadControllerControls();
    EXPECT_EQ(ControllerValues.throttle, throttleBefore);
    EXPECT_NEAR(ControllerValues.steer, -0.5f, 1e-3);
}

TEST_F(ControllersTest, LockedAndUnlockedCalibration)
{
    const int wheel = AttachWheel();
    ASSERT_EQ(InitDirectInput(), 0);
    EXPECT_EQ(PollControllerDevices(), 0) << "the first poll acquires the controllers";
    EXPECT_EQ(PollControllerDevices(), 0) << "a state of only centred axes is not input yet";
    EXPECT_EQ(DirectInputState(), 1);
    // Unlocked: only ever 0 reads 0; after both ends, 0 and 500 read 0 and 0.5.
    platform::VirtualControllerSetAxis(wheel, 1, SdlFor(300));  // live, axis 0 still centred
    PollControllerDevices();
    // Axis 0 has been seen only at its centre, so its range has no width to scale by, and the
    // value must still come out as 0.
    EXPECT_EQ(GetAxisValue(0), 0);
    // Moves axis 0 alone through both ends, which opens its range to -1000..1000.
    Sweep(wheel, 1);
    platform::VirtualControllerSetAxis(wheel, 0, SdlFor(0));
    PollControllerDevices();
    EXPECT_NEAR(GetAxisValue(0), 0, 1e-6);
    platform::VirtualControllerSetAxis(wheel, 0, SdlFor(500));
    PollControllerDevices();
    EXPECT_NEAR(GetAxisValue(0), 0.5, 1e-6);
    // The same position on the pedal scale, which runs from 0 to 1 over the whole range: (500 +
    // 1000) / 2000 = 0.75.
    EXPECT_NEAR(GetPedalAxisValue(0), 0.75, 1e-6);

    // Locked to -800..800: a raw 1000 is clamped to full.
    MutableDevices.controllers.calibration.axes[0].minimum = -800;
    MutableDevices.controllers.calibration.axes[0].maximum = 800;
    SetCalibrationLock(1);
    platform::VirtualControllerSetAxis(wheel, 0, SdlMax);
    PollControllerDevices();
    EXPECT_EQ(AxisCalibration.axes[0].value, 800);
    EXPECT_NEAR(GetAxisValue(0), 1.0, 1e-6);
    // The lock keeps the limit at 800; without it the raw 1000 would have widened the range.
    EXPECT_EQ(AxisCalibration.axes[0].maximum, 800);

    // A locked record that has only seen its centre has no width: it is not
    // held to it, so the axis does not stay dead.
    ResetAxisCalibration(1);
    // The reset must leave the lock on, or the loop below would only repeat the unlocked case.
    ASSERT_EQ(AxisCalibration.locked, 1);
    // Both ends have to be taken in spite of the lock: the poll at -1000 must not close the range
    // before the one at 1000 has moved the maximum. The last value then reads 500 / 1000 = 0.5.
    for (int value : {-1000, 1000, 500}) {
        platform::VirtualControllerSetAxis(wheel, 2, SdlFor(value));
        PollControllerDevices();
    }
    EXPECT_EQ(AxisCalibration.axes[2].minimum, -1000);
    EXPECT_EQ(AxisCalibration.axes[2].maximum, 1000);
    EXPECT_NEAR(GetAxisValue(2), 0.5, 1e-6);
}

TEST_F(ControllersTest, ButtonsAndHatsHoldTheirNumbersAndTheControls)
{
    const int wheel = AttachWheel();
    const int pad = AttachPad();
    ASSERT_EQ(InitDirectInput(), 0);
    Sweep(wheel, 3);
    // Wheel buttons 0..31, its hat 32..35 (up, right, down, left), the
    // pad's buttons from 36, its hat from 68.
    AssignButton(ShiftUpControl, 33);
    // Number 37 is the pad's first number, 36, plus button 1; 70 is its hat's first, 68, plus 2
    // for down. In the same way 33 above is the wheel hat's 32 plus 1 for right.
    AssignButton(ShiftDownControl, 37);
    AssignButton(HornControl, 70);
    struct Case {
        const char* name;
        int wheelHat, padButton1, padHat;
        // The expected state of the shift-up, shift-down and horn controls, not hat directions. A
        // diagonal holds none of the hat's four buttons, so shift-up stays off although the right
        // bit is set.
        int up, down, horn;
    } cases[] = {
        {"nothing held", 0, 0, 0, 0, 0, 0},
        {"wheel hat right", HatRight, 0, 0, 1, 0, 0},
        {"wheel hat diagonal", HatUp | HatRight, 0, 0, 0, 0, 0},
        {"pad button 1", 0, 1, 0, 0, 1, 0},
        {"pad hat down", 0, 0, HatDown, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::VirtualControllerSetHat(wheel, 0, c.wheelHat);
        platform::VirtualControllerSetButton(pad, 1, c.padButton1);
        platform::VirtualControllerSetHat(pad, 0, c.padHat);
        PollControllerDevices();
        EXPECT_EQ(IsControlActive(ShiftUpControl, 0), c.up);
        EXPECT_EQ(IsControlActive(ShiftDownControl, 0), c.down);
        EXPECT_EQ(IsControlActive(HornControl, 0), c.horn);
    }
    // Released (the window went to the back), nothing is held.
    platform::VirtualControllerSetButton(pad, 1, 1);
    PollControllerDevices();
    ASSERT_EQ(IsControlActive(ShiftDownControl, 0), 1);
    // The virtual button is still down and no poll follows, so the release itself must clear the
    // held state.
    ReleaseControllers();
    EXPECT_EQ(IsControlActive(ShiftDownControl, 0), 0);
    // The key counts only when asked for.
    SetKeyHeld('J', 1);
    EXPECT_EQ(IsControlActive(SteerLeftControl, 0), 0);
    EXPECT_EQ(IsControlActive(SteerLeftControl, 1), 1);
}

TEST_F(ControllersTest, AButtonOnCtrlFSendsItsKeyOncePerPress)
{
    // Static, so the hook's lambda can reach it without a capture. It outlives the test body,
    // hence the clearing before use.
    static std::vector<std::string> pressed;
    pressed.clear();
    ControlsHooks hooks;
    hooks.simulateKeyPress = [](int ctrl, int shift, int alt, int key) {
        // Writes the three modifier flags as digits and then the key code: Ctrl alone with F3
        // gives "100 114".
        pressed.push_back(std::to_string(ctrl) + std::to_string(shift) + std::to_string(alt) + " " + std::to_string(key));
        return 0;
    };
    SetControlsHooks(hooks);
    const int wheel = AttachWheel();
    ASSERT_EQ(InitDirectInput(), 0);
    Sweep(wheel, 3);
    // The function-key controls follow one another, so + 2 from Ctrl+F1 is Ctrl+F3, key 112 + 2 =
    // 114, and + 11 from Alt+F1 is Alt+F12, key 123.
    AssignButton(CtrlF1Control + 2, 3);
    AssignButton(AltF1Control + 11, 4);
    // Three reads with the button held, one released, one held again: two presses, so two entries.
    // Button 3 stays down while button 4 is pressed below and must not send a third.
    for (int held : {1, 1, 1, 0, 1}) {
        platform::VirtualControllerSetButton(wheel, 3, held);
        ReadControllerControls();
    }
    platform::VirtualControllerSetButton(wheel, 4, 1);
    ReadControllerControls();
    EXPECT_EQ(pressed, (std::vector<std::string>{"100 114", "100 114", "001 123"}));
}

TEST_F(ControllersTest, ANinthControllerIsIgnoredAndRecordsStopAtSixtyFour)
{
    for (int i = 0; i < 8; ++i)
        Attach(("Stick " + std::to_string(i)).c_str(), platform::InputKindFlight, 8, 32, 4);
    const int ninth = AttachPad();
    ASSERT_EQ(InitDirectInput(), 0);
    EXPECT_EQ(ControllerCount(), 8);
    EXPECT_EQ(AxisCalibration.count, 64);
    // Four hats add 16 numbers to the 32 buttons, and 8 controllers x 48 = 384.
    EXPECT_EQ(ButtonStates.count, 384);
    for (const int handle : handles)
        Sweep(handle, 8);
    for (int record = 0; record < 64; ++record)
        EXPECT_EQ(AxisCalibration.axes[size_t(record)].maximum, 1000) << record;
    // The ninth moves nothing; axis numbers past the records read 0.
    platform::VirtualControllerSetAxis(ninth, 0, SdlFor(-1000));
    PollControllerDevices();
    // Records run from 0 to 63, so 64 is the first number past them.
    EXPECT_EQ(GetAxisValue(64), 0);
    EXPECT_EQ(GetAxisValue(1000), 0);
}

TEST_F(ControllersTest, ControllersPluggedInOrPulledOutAreFoundOrDropped)
{
    const int wheel = AttachWheel();
    ASSERT_EQ(InitDirectInput(), 0);
    Sweep(wheel, 3);
    AssignButton(HornControl, 0);
    platform::VirtualControllerSetButton(wheel, 0, 1);
    PollControllerDevices();
    ASSERT_EQ(IsControlActive(HornControl, 0), 1);

    platform::VirtualControllerDetach(wheel);
    // The wheel is already detached; leaving its handle here would make TearDown detach it a
    // second time.
    handles.clear();
    PollControllerDevices();
    EXPECT_EQ(ControllerCount(), 0);
    EXPECT_EQ(IsControlActive(HornControl, 0), 0) << "a pulled controller holds nothing";
    ReadControllerControls();

    const int pad = AttachPad();
    // A poll alone finds the new controller, with no second call of InitDirectInput.
    PollControllerDevices();
    ASSERT_EQ(ControllerCount(), 1);
    EXPECT_STREQ(GetControllerInfo(0).productName, "Pad");
    Sweep(pad, 6);
    // The pad has taken over the records from 0, so its first axis is now the one the steering
    // uses by default.
    platform::VirtualControllerSetAxis(pad, 0, SdlFor(-500));
    ReadControllerControls();
    EXPECT_NEAR(ControllerValues.steer, -0.5f, 1e-3);
}

// Only the assignment tables are involved, so no controller is attached. A key, button or axis
// belongs to one control at a time: giving it to another sets the former holder's field to -1 and
// leaves the rest of that entry alone, as the horn keeps its key B.
TEST_F(ControllersTest, AssignmentIsExclusiveAndChangesOnlyItsField)
{
    AssignKey(SteerLeftControl, 75);  // K: steer_right's default
    EXPECT_EQ(ControlTable[SteerLeftControl].key, 75);
    EXPECT_EQ(ControlTable[SteerRightControl].key, -1);
    AssignButton(HornControl, 5);
    AssignButton(FlashControl, 5);
    EXPECT_EQ(ControlTable[HornControl].button, -1);
    EXPECT_EQ(ControlTable[FlashControl].button, 5);
    EXPECT_EQ(ControlTable[HornControl].key, 'B');
    AssignAxis(LookHAxisFunction, 0);  // the steering's axis
    EXPECT_EQ(AxisTable[SteerAxisFunction].axis, -1);
    EXPECT_EQ(AxisTable[LookHAxisFunction].axis, 0);
    EXPECT_EQ(AxisTable[ThrottleAxisFunction].option, 1);
}

TEST_F(ControllersTest, KeyNamesAndCodes)
{
    char name[32];
    const std::pair<int, const char*> names[] = {{-1, "[none]"}, {0, "[Zero]"}, {1, "Mouse Left"},
                                                 {32, "Space"},  {75, "K"},      {261, "Page Down"}};
    for (const auto& [code, text] : names) {
        GetKeyName(code, name, sizeof name);
        EXPECT_STREQ(name, text);
    }
    // Names match in either case. A number past F12, a leading zero or a single letter gives 0,
    // the result for an unknown name.
    const std::pair<const char*, int> codes[] = {{"F1", 0x70}, {"f12", 0x7B}, {"LEFT", 0x25}, {"Esc", 0x1B},
                                                 {"f13", 0},   {"f01", 0},    {"less", 0xBC}, {"x", 0}};
    for (const auto& [text, code] : codes)
        EXPECT_EQ(GetKeyCode(text), code) << text;
    EXPECT_STREQ(GetReservedKeyText('T'), "T - talk");
    // A key without a reserved use gives a null pointer, not an empty text.
    EXPECT_EQ(GetReservedKeyText('K'), nullptr);
    // The comma and full stop by their virtual-key codes; 44 and 46 are
    // Print Screen and Delete.
    EXPECT_STREQ(GetReservedKeyText(188), ", - less force");
    EXPECT_STREQ(GetReservedKeyText(190), ". - more force");
    EXPECT_EQ(GetReservedKeyText(44), nullptr);
    EXPECT_EQ(GetReservedKeyText(46), nullptr);
}

// Centring makes the range symmetric about the value; a value at or past
// an end would leave no width or an inverted range, so nothing changes.
TEST_F(ControllersTest, CentringARangeNeverLeavesItEmptyOrInverted)
{
    struct Case {
        const char* name;
        int16_t value, minimum, maximum;
        // 1 when the range could be centred, even if that changes nothing, and 0 when it was
        // refused and the limits stay as they were.
        int result;
        // The nearer end stays and the other moves in to the same distance. With the value 100 in
        // -1000..800 the top is 700 away, so the minimum becomes 100 - 700 = -600.
        int16_t centredMinimum, centredMaximum;
    };
    const Case cases[] = {
        {"nearer the top", 100, -1000, 800, 1, -600, 800},
        {"nearer the bottom", -200, -500, 1000, 1, -500, 100},
        {"in the middle", 0, -1000, 1000, 1, -1000, 1000},
        {"at the top", 800, -1000, 800, 0, -1000, 800},
        {"above the range", 900, -1000, 800, 0, -1000, 800},
        {"below the range", -900, -800, 800, 0, -800, 800},
        {"no range yet", 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AxisCalibrationEntry& entry = MutableDevices.controllers.calibration.axes[3];
        entry.value = c.value;
        entry.minimum = c.minimum;
        entry.maximum = c.maximum;
        EXPECT_EQ(CentreAxisRange(3), c.result);
        EXPECT_EQ(entry.minimum, c.centredMinimum);
        EXPECT_EQ(entry.maximum, c.centredMaximum);
        // Equal ends are allowed here because the record without a range yet stays at 0..0.
        EXPECT_LE(entry.minimum, entry.maximum);
    }
    // Numbers just outside the table on either side are refused.
    EXPECT_EQ(CentreAxisRange(-1), 0);
    EXPECT_EQ(CentreAxisRange(MaxCalibratedAxes), 0);
}

} // namespace
