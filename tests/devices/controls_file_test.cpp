// The controls file and the calibration file: they round-trip and decode
// with a script written from their layout; files that are short, of an
// unknown version, name controls out of range or carry lying counts leave
// the defaults with one log line and are kept until the user changes a
// control; older versions, the file's name and the defaults of one
// controller; the keyboard steering file's ranges.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "devices/local.h"
#include "platform/input.h"
#include "support/process.h"
#include "support/temp_folder.h"

namespace {

// Forward slashes here, backslashes in ControlsSettings.path: the tests read and spoil through
// this name the same file that SaveControls writes under the other.
const char* const DefaultControls = "data/misc/DEFAULT.con";
const char* const CalibrationFile = "data/misc/cfg.clb";

// Overwrites four bytes in the host's byte order. The string must already reach at + 4, since
// nothing is checked or grown here; callers building a file append four zero bytes first.
void PutInt(std::string& bytes, size_t at, int32_t value) { std::memcpy(&bytes[at], &value, 4); }
void PutShort(std::string& bytes, size_t at, int16_t value) { std::memcpy(&bytes[at], &value, 2); }

// The search resumes one character after each hit, so overlapping matches count: "aa" is found
// twice in "aaa".
size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Every test starts from reset tables and an empty data/misc in its own temporary folder. Tests
// change the live tables, save them, and then reset or restart before loading, so that a value
// which comes back can only have come from the file. Spoiled files are made by patching a good one
// at fixed byte offsets.
class ControlsFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetCoreTables();
        ResetDevicesTables();
        folder.WriteFile("data/misc/.keep", "");
        SetDefaultKeys();
        // Taken with only the default keys set and no file loaded; this is what a refused controls
        // file must leave behind.
        defaultControls = ControlTable;
        defaultAxes = AxisTable;
    }
    void TearDown() override
    {
        ResetDevicesTables();
        ResetCoreTables();
    }
    // The start-up: defaults, then the file of the attached controllers.
    void StartUp()
    {
        // The order matters: the defaults must be in place before LoadControls, because a refused
        // or absent file leaves them standing, and the controllers must be known by then, because
        // they decide which file is read.
        ResetDevicesTables();
        SetDefaultKeys();
        InitDirectInput();
        LoadControls();
    }
    std::string Decode(const char* kind, const char* file)
    {
        // The script runs inside the temporary folder, so the relative file name resolves there.
        // Its output doubles as the failure message when it exits with an error.
        const ProcessResult run = RunProcess(QV_PYTHON, {QV_CONTROLS_SCRIPT, kind, file}, folder.Path());
        EXPECT_EQ(run.exitCode, 0) << run.output;
        return run.output;
    }
    // A user's controls, different from the defaults in every part.
    void ChangeEverything()
    {
        AssignKey(SteerLeftControl, 259);
        // 383 is the last button accepted, as 63 is the last axis and -3 the lowest below; the
        // bad-file test shows 384, 64 and -4 refused.
        AssignButton(ShiftUpControl, 383);
        AssignButton(AltF1Control + 11, 40);
        AssignAxis(SteerAxisFunction, 63);
        AssignAxis(LookHAxisFunction, -3);
        SetAxisOption(ShiftYAxisFunction, 1);
        // Edited as a copy and handed over whole, so fields not set here, such as the path, keep
        // their values.
        ControlsSettingsRecord settings = ControlsSettings;
        settings.wheelTurn = 540;
        settings.pedalMode = 0;
        settings.handbrakeOnButton = 1;
        settings.mouseSensitivity[0] = 2.5f;
        settings.mouseSensitivity[1] = 1.3f;
        settings.removeDeadZones = 1;
        settings.forceFeedbackDevice = 2;
        settings.forceFeedbackShiftDevice = 1;
        settings.forceFeedback = 1;
        ChangeControlsSettings(settings);
        SetClutchControlMode(0);
    }
    TempFolder folder;
    ControlTableRecord defaultControls;
    AxisTableRecord defaultAxes;
};

TEST_F(ControlsFileTest, TheControlsFileRoundTripsAndDecodesFromItsLayout)
{
    StartUp();
    EXPECT_STREQ(ControlsSettings.path, "data\\misc\\DEFAULT.con");
    ChangeEverything();
    // Copies, because the second StartUp resets the live tables before it loads.
    const ControlTableRecord controls = ControlTable;
    const AxisTableRecord axes = AxisTable;
    const ControlsSettingsRecord settings = ControlsSettings;
    ASSERT_EQ(SaveControls(), 1);

    std::string expected = "version 2\nwheel_turn 540\npedal_mode 0\nclutch_on_button 0\nhandbrake_on_button 1\n"
                           "mouse 2.5 1.3\nremove_dead_zones 1\nff_device 2\nff_shift_device 1\nforce_feedback 1\n";
    // Button before key, the order of the two shorts in each four-byte file entry.
    for (int i = 0; i < ControlCount; ++i)
        expected += "control " + std::to_string(i) + " " + std::to_string(controls[size_t(i)].button) + " " +
                    std::to_string(controls[size_t(i)].key) + "\n";
    for (int i = 0; i < AxisFunctionCount; ++i)
        expected += "axis " + std::to_string(i) + " " + std::to_string(axes[size_t(i)].axis) + " " +
                    std::to_string(axes[size_t(i)].option) + "\n";
    EXPECT_EQ(Decode("con", DefaultControls), expected);

    StartUp();
    EXPECT_EQ(ControlTable, controls);
    EXPECT_EQ(AxisTable, axes);
    EXPECT_EQ(ControlsSettings, settings);
    // The clutch mode has its own setter and variable, so comparing the settings record would not
    // cover it.
    EXPECT_EQ(ClutchControlMode, 0);
}

TEST_F(ControlsFileTest, ABadFileLeavesTheDefaultsAndIsKeptUntilTheUserChangesAControl)
{
    StartUp();
    ChangeEverything();
    ASSERT_EQ(SaveControls(), 1);
    const std::string good = folder.ReadFile(DefaultControls);
    // 48 bytes up to and including the control count, 53 controls of 4 bytes, the axis count at
    // 260, then 11 axes of 4 bytes: 48 + 212 + 4 + 44 = 308. The offsets in the cases below rest
    // on this size, so a change of layout stops the test here.
    ASSERT_EQ(good.size(), 308u);
    struct Case {
        const char* name;
        void (*spoil)(std::string&);
    } cases[] = {
        {"short", [](std::string& b) { b.resize(300); }},
        {"cut in the header fields", [](std::string& b) { b.resize(30); }},
        {"unknown version", [](std::string& b) { b[7] = 3; }},
        {"control count above the table", [](std::string& b) { PutInt(b, 44, 60); }},
        {"control count far past the file", [](std::string& b) { PutInt(b, 44, 0x7FFFFFFF); }},
        {"negative control count", [](std::string& b) { PutInt(b, 44, -5); }},
        {"axis count above the table", [](std::string& b) { PutInt(b, 260, 1000); }},
        {"key past the key table", [](std::string& b) { PutShort(b, 50, 999); }},
        {"button past the button table", [](std::string& b) { PutShort(b, 48, 384); }},
        {"axis past the calibration records", [](std::string& b) { PutShort(b, 264, 64); }},
        {"axis below the mouse", [](std::string& b) { PutShort(b, 264, -4); }},
    };
    // The log is not cleared between cases, so the count must grow by exactly one each time; a
    // second line for one file would fail the check.
    size_t logged = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bad = good;
        c.spoil(bad);
        folder.WriteFile(DefaultControls, bad);
        StartUp();
        EXPECT_EQ(ControlTable, defaultControls);
        EXPECT_EQ(AxisTable, defaultAxes);
        EXPECT_EQ(Count(folder.ReadFile("deb.log"), "Controls file refused"), ++logged);
        // After a refusal the save must decline too, or the defaults would overwrite a file the
        // user may still want. The bytes are compared to prove it.
        EXPECT_EQ(SaveControls(), 0);
        EXPECT_EQ(folder.ReadFile(DefaultControls), bad);
    }
    // One assigned key counts as a change by the user and lifts the block; the last bad file is
    // then overwritten and loads normally.
    AssignKey(HornControl, 'H');
    EXPECT_EQ(SaveControls(), 1);
    StartUp();
    EXPECT_EQ(ControlTable[HornControl].key, 'H');
}

TEST_F(ControlsFileTest, FewerEntriesAndOlderVersionsFillTheTablesAsTheyWere)
{
    StartUp();
    ASSERT_EQ(SaveControls(), 1);
    const std::string current = folder.ReadFile(DefaultControls);

    // Five controls and two axes: the rest are none.
    std::string fewer = current.substr(0, 44);
    // Room for the count, which PutInt then fills in at offset 44.
    fewer += std::string(4, '\0');
    PutInt(fewer, 44, 5);
    fewer += current.substr(48, 5 * 4);
    // The explicit length keeps the zero bytes, which would otherwise end the literal. Two axis
    // entries follow, the eight bytes from 264.
    fewer += std::string("\x02\0\0\0", 4) + current.substr(264, 8);
    folder.WriteFile(DefaultControls, fewer);
    StartUp();
    EXPECT_EQ(ControlTable[ThrottleControl], defaultControls[ThrottleControl]);
    // The default was set before the load, so -1 shows that entries beyond the file's count are
    // emptied and do not keep their defaults.
    EXPECT_EQ(ControlTable[ShiftUpControl], (ControlEntry{-1, -1}));
    EXPECT_EQ(AxisTable[BrakeAxisFunction], (AxisEntry{-1, 0}));

    // Version 1 with 52 entries: the file's 19th entry is zoom_in's, and
    // ignition keeps its key. Version 0 has no wheel turn as well.
    for (int version : {1, 0}) {
        SCOPED_TRACE(version);
        std::string old = current.substr(0, 8);
        old[7] = char(version);
        if (version == 1)
            old += std::string("\0\0\x16\x43", 4);  // 150 degrees
        // The 32 bytes of settings after the wheel turn, the same in all three versions.
        old += current.substr(12, 32);
        old += std::string(4, '\0');
        // Counted from the end because the offset differs: 44 in version 1, but 40 in version 0,
        // which lacks the four bytes of wheel turn.
        PutInt(old, old.size() - 4, 52);
        // Each entry is button -1 and then a key, low byte first. Entries 0 and 18 hold 'A' and
        // '7' with a zero high byte; the others are 0xffff, which is -1.
        for (int f = 0; f < 52; ++f)
            old += std::string("\xff\xff", 2) + std::string(1, char(f == 18 ? '7' : f == 0 ? 'A' : 0xff)) +
                   std::string(1, char(f == 18 || f == 0 ? 0 : 0xff));
        old += current.substr(260);
        folder.WriteFile(DefaultControls, old);
        StartUp();
        EXPECT_EQ(ControlTable[SteerLeftControl].key, 'A');
        // No entry in the file holds 'I', so it must survive from the defaults.
        EXPECT_EQ(ControlTable[IgnitionControl].key, 'I');
        EXPECT_EQ(ControlTable[ZoomInControl].key, '7');
        EXPECT_EQ(ControlTable[ControlCount - 1].key, -1);
        EXPECT_EQ(ControlsSettings.wheelTurn, version == 1 ? 150.0f : 270.0f);
    }
}

// No controls file is saved here, so the values checked are the defaults chosen for the
// controller's kind. In the file name, brackets and parentheses are dropped, while spaces and : /
// * ? become underscores: "Pad: A/B*?" gives "Pad__A_B__".
TEST_F(ControlsFileTest, OneControllerNamesTheFileAndSetsTheDefaultsOfItsKind)
{
    struct Case {
        const char* name;
        uint8_t kind;
        const char* path;
        int pedalMode;
        float wheelTurn;
        int gear6Button;
    } cases[] = {
        {"Wheel (USB) [v2]", platform::InputKindDriving, "data\\misc\\Wheel_USB_v2.con", 1, 270, 13},
        {"Pad: A/B*?", platform::InputKindGamepad, "data\\misc\\Pad__A_B__.con", 0, 90, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Attached before StartUp, which looks for controllers while it runs.
        const int handle = platform::VirtualControllerAttach({c.name, c.kind, 3, 12, 1});
        ASSERT_GE(handle, 0);
        StartUp();
        EXPECT_STREQ(ControlsSettings.path, c.path);
        EXPECT_EQ(ControlsSettings.pedalMode, c.pedalMode);
        EXPECT_EQ(ControlsSettings.wheelTurn, c.wheelTurn);
        EXPECT_EQ(ControlTable[Gear1Control + 5].button, c.gear6Button);
        // The tables are reset while the controller still exists, and it is detached so that the
        // next case again finds a single one.
        ResetDevicesTables();
        platform::VirtualControllerDetach(handle);
    }
}

TEST_F(ControlsFileTest, TheCalibrationFileRoundTripsAndRefusesBadRanges)
{
    // The live record, the one AxisCalibration reads, so writing here sets what SaveCalibration
    // stores.
    AxisCalibrationRecord& calibration = MutableDevices.controllers.calibration;
    for (int i = 0; i < MaxCalibratedAxes; ++i) {
        // Each axis gets its own range, axis 3 for example -997 to 30, so entries that are swapped
        // or shifted show up.
        calibration.axes[size_t(i)].minimum = int16_t(-1000 + i);
        calibration.axes[size_t(i)].maximum = int16_t(i * 10);
    }
    calibration.locked = 1;
    const AxisCalibrationRecord saved = calibration;
    ASSERT_EQ(SaveCalibration(), 1);
    std::string expected = "version 246\nlock 1\n";
    for (int i = 0; i < MaxCalibratedAxes; ++i)
        expected += "range " + std::to_string(i) + " " + std::to_string(-1000 + i) + " " + std::to_string(i * 10) + "\n";
    EXPECT_EQ(Decode("clb", CalibrationFile), expected);

    // Ranges and lock are both cleared, so that the load has to restore them.
    ResetAxisCalibration(0);
    calibration.locked = 0;
    ASSERT_EQ(LoadCalibration(), 1);
    EXPECT_EQ(AxisCalibration, saved);

    // The version is in byte 7, the lock flag at 8, and the ranges start at 12 with the minimum
    // before the maximum, two bytes each.
    const std::string good = folder.ReadFile(CalibrationFile);
    struct Case {
        const char* name;
        void (*spoil)(std::string&);
    } cases[] = {
        {"short", [](std::string& b) { b.resize(200); }},
        {"older version", [](std::string& b) { b[7] = char(245); }},
        {"newer version", [](std::string& b) { b[7] = char(247); }},
        {"minimum above maximum", [](std::string& b) { PutShort(b, 12, 500); PutShort(b, 14, 400); }},
        {"range past the axis values", [](std::string& b) { PutShort(b, 14, 2000); }},
        {"lock flag of neither kind", [](std::string& b) { PutInt(b, 8, 7); }},
    };
    ResetAxisCalibration(0);
    // Compared after every refusal: even a file whose first ranges are good must not be taken over
    // in part.
    const AxisCalibrationRecord cleared = AxisCalibration;
    size_t logged = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bad = good;
        c.spoil(bad);
        folder.WriteFile(CalibrationFile, bad);
        EXPECT_EQ(LoadCalibration(), 0);
        EXPECT_EQ(AxisCalibration, cleared);
        EXPECT_EQ(Count(folder.ReadFile("deb.log"), "Calibration file refused"), ++logged);
    }
}

TEST_F(ControlsFileTest, KeyboardSteeringValuesAreClampedIntoTheirRanges)
{
    EditSettings([](SettingsRecord& s) {
        // 25 and 0.1 lie outside their ranges and come back as 10 and 0.4, while 50 is within its
        // range and returns unchanged. Only the result of saving and loading together is checked,
        // not which of the two clamps.
        s.thrBrkRate = 25;
        s.kbLimitMul = 0.1f;
        s.halfReduceSpeedKb = 50;
    });
    ASSERT_EQ(SaveKeyboardSteering("mine"), 1);
    // Cleared after the save, so the 50 expected below must come from the file.
    EditSettings([](SettingsRecord& s) { s.halfReduceSpeedKb = 0; });
    ASSERT_EQ(LoadKeyboardSteering("mine"), 1);
    EXPECT_EQ(Settings.thrBrkRate, 10);
    EXPECT_FLOAT_EQ(Settings.kbLimitMul, 0.4f);
    EXPECT_EQ(Settings.halfReduceSpeedKb, 50);
    EXPECT_EQ(LoadKeyboardSteering("missing"), 0);
}

} // namespace
