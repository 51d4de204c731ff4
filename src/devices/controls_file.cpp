// The files of the controls: the controls file of the attached
// controllers, the calibration file and the keyboard steering file, and
// the names of the controllers' result codes.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "devices/local.h"

namespace {

// Reads a file into local values first and passes them on to the shared records in MutableDevices,
// or to the settings, once its checks are done, so a half-read file does not get in. LoadControls
// forms a path from the attached controller and stores it in the controls settings; SaveControls
// writes to that stored path and does nothing while it is empty. The files carry no field names,
// just a fixed order, so each reader and its writer must change together. A new field in the
// controls file also needs a version test in its reader.
constexpr const char* ControlsMagic = "QVNCON";
constexpr int ControlsVersion = 2;
// Files before this version have no ignition entry: their entries from it
// on fill the table from the entry after it.
constexpr int IgnitionVersion = 2;
// Files before this version hold no wheel turn, so the reader leaves that field at the value it
// had in memory.
constexpr int WheelTurnVersion = 1;
constexpr const char* CalibrationPath = "data\\misc\\cfg.clb";
constexpr const char* CalibrationMagic = "ZKCALI";
constexpr int CalibrationVersion = 246;
constexpr const char* KeyboardSteeringMagic = "QVNKBS";
// Bounds both ends of an axis range, so the accepted values run from -1000 to 1000 inclusive.
constexpr int MaxCalibrationValue = 1000;

// The controls file's name from a controller's product name: blanks and
// characters file names cannot hold become underscores, brackets go.
std::string ControlsFileName(const char* product)
{
    // Built one character at a time: "Wheel (USB) 2" loses its brackets and has its blanks
    // replaced, which gives "Wheel_USB_2".
    std::string name;
    for (const char* p = product; *p; ++p) {
        const char ch = *p;
        // strchr would also find the terminating zero of its list, but the loop ends before ch can
        // be zero.
        if (std::strchr("()[]", ch))
            continue;
        name += std::strchr(" \\/:*?\"<>|", ch) ? '_' : ch;
    }
    return name;
}

// The controls a file holds, read whole before any of it is taken.
struct ControlsFileContents {
    // LoadControls fills these from the live records before reading, so a field that an older file
    // lacks keeps its present value.
    ControlsSettingsRecord settings;
    int clutchOnButton = 0;
    ControlTableRecord controls;
    AxisTableRecord axes;
};

// In this test and the next, -1 passes along with the real indices; the upper bound is exclusive,
// as it is the size of the range.
bool IsKnownKey(int key) { return key >= -1 && key < KeyCodeCount; }
bool IsKnownButton(int button) { return button >= -1 && button < MaxControllerButtons; }
bool IsKnownAxis(int axis) { return axis >= MouseHorizontalAxis && axis < MaxCalibratedAxes; }

// Reads the fields after the header in file order; "" when they are whole
// and every count and control is in range, else why not.
const char* ReadControlsFile(DataFile& file, int version, ControlsFileContents& contents)
{
    ControlsSettingsRecord& s = contents.settings;
    // A version 0 file starts directly with the pedal mode; reading a float here would shift every
    // later field by its size.
    if (version >= WheelTurnVersion)
        s.wheelTurn = ReadFloat(file);
    s.pedalMode = ReadInt(file);
    contents.clutchOnButton = ReadInt(file);
    s.handbrakeOnButton = ReadInt(file);
    // A stored byte counts tenths above 1: 15 gives 15 * 0.1 + 1 = 2.5. SaveControls does the
    // reverse.
    for (float& sensitivity : s.mouseSensitivity)
        sensitivity = float(ReadByte(file)) * 0.1f + 1;
    // Two bytes are read and dropped to stay in step with the two zeros SaveControls writes at
    // this place.
    ReadByte(file);
    ReadByte(file);
    s.removeDeadZones = ReadInt(file);
    s.forceFeedbackDevice = ReadInt(file);
    s.forceFeedbackShiftDevice = ReadInt(file);
    s.forceFeedback = ReadInt(file);
    const bool beforeIgnition = version < IgnitionVersion;
    const int controlCount = ReadInt(file);
    // Overran is tested before the count is used, since a count read past the end means nothing. A
    // file from before the ignition entry can hold at most one entry fewer than the table.
    if (file.Overran() || controlCount < 0 || controlCount > ControlCount - (beforeIgnition ? 1 : 0))
        return "control count";
    for (int t = 0; t < ControlCount; ++t) {
        // The ignition entry stays as LoadControls put it there, copied from the live table.
        if (beforeIgnition && t == IgnitionControl)
            continue;
        // t is the place in the table and f the place in the file. If ignition were entry 10, an
        // old file's entry 10 would belong to table entry 11, so f = 11 - 1 = 10.
        const int f = beforeIgnition && t > IgnitionControl ? t - 1 : t;
        ControlEntry entry;
        // Entries beyond the file's count take ControlEntry's initial values, not those of the
        // live table, and still go through the range check below.
        if (f < controlCount) {
            entry.button = int16_t(ReadShort(file));
            entry.key = int16_t(ReadShort(file));
        }
        if (!IsKnownButton(entry.button) || !IsKnownKey(entry.key))
            return "control out of range";
        contents.controls[size_t(t)] = entry;
    }
    const int axisCount = ReadInt(file);
    if (file.Overran() || axisCount < 0 || axisCount > AxisFunctionCount)
        return "axis count";
    // Follows the same pattern as the controls: a shorter list is filled up with AxisEntry's
    // initial values, and a longer one was refused above.
    for (int i = 0; i < AxisFunctionCount; ++i) {
        AxisEntry entry;
        if (i < axisCount) {
            entry.axis = int16_t(ReadShort(file));
            entry.option = int16_t(ReadShort(file));
        }
        if (!IsKnownAxis(entry.axis) || entry.option < 0 || entry.option > 1)
            return "axis out of range";
        contents.axes[size_t(i)] = entry;
    }
    // The entry loops do not look for the end of the file, so this one test covers reads past it
    // in either of them.
    if (file.Overran())
        return "file too short";
    // A float's bits can form a NaN or an infinity, which would spread through any arithmetic done
    // with the wheel turn.
    if (!std::isfinite(s.wheelTurn))
        return "wheel turn";
    return "";
}

// A missing or refused file with one controller: the set-up of its kind.
void SetSingleControllerDefaults()
{
    ControlsSettingsRecord& s = MutableDevices.controlsSettings;
    // Controllers of the other kinds get just a pedal mode and a 90 degree turn; their buttons are
    // left as the table has them.
    if (GetControllerInfo(0).kind != 2) {
        s.pedalMode = 0;
        s.wheelTurn = 90;
        return;
    }
    s.pedalMode = 1;
    s.wheelTurn = 270;
    const struct {
        int control, button;
    } buttons[] = {
        {HandbrakeControl, 0}, {HornControl, 1},     {TcDisableControl, 2},  {PitSpeedControl, 3},
        {ShiftUpControl, 4},   {ShiftDownControl, 5}, {RightViewControl, 6}, {LeftViewControl, 7},
        {ReverseControl, 14},
    };
    for (const auto& b : buttons)
        MutableDevices.controlTable[size_t(b.control)].button = int16_t(b.button);
    // Six consecutive gear controls take buttons 8 to 13, which fits between the shifters and
    // views on 4 to 7 and reverse on 14.
    for (int gear = 0; gear < 6; ++gear)
        MutableDevices.controlTable[size_t(Gear1Control + gear)].button = int16_t(8 + gear);
}

// The order of this list is the file's layout: LoadKeyboardSteering reads the eight floats back by
// position, from values[0] to values[7].
int WriteKeyboardSteering(DataFile& file)
{
    for (float value : {Settings.thrBrkRate, Settings.kbSteerRate, Settings.kbReturnRate, Settings.kbFastMul,
                        Settings.kbSlowMul, Settings.kbLimitMul, Settings.speedSteerReductionKb,
                        Settings.halfReduceSpeedKb})
        WriteFloat(file, value);
    return CloseDataFile(file);
}

} // namespace

void LoadControls()
{
    const int count = ControllerCount();
    // A single controller has a file of its own, named after the product; with none or several
    // attached they share DEFAULT.con.
    const std::string name = count == 1 ? ControlsFileName(GetControllerInfo(0).productName) : "DEFAULT";
    const std::string path = "data\\misc\\" + name + ".con";
    std::snprintf(MutableDevices.controlsSettings.path, sizeof ControlsSettings.path, "%s", path.c_str());

    DataFile file;
    int version = 0;
    const bool present = FileExists(path) != 0;
    // Two conventions meet in refused: OpenDataFile answers null when the file opened, while
    // ReadControlsFile answers an empty string when the contents are good.
    const char* refused = present ? OpenDataFile(file, nullptr, path, ControlsMagic, version, ControlsVersion) : "";
    ControlsFileContents contents;
    // Copied after the path was stored above, so that assigning these settings back on success
    // does not bring the previous path back.
    contents.settings = ControlsSettings;
    contents.controls = ControlTable;
    contents.axes = AxisTable;
    if (present && !refused)
        refused = ReadControlsFile(file, version, contents);
    CloseDataFile(file);
    // An absent file also has an empty string in refused, so present must be tested too, or the
    // untouched copies would count as loaded.
    if (present && refused && *refused == '\0') {
        MutableDevices.controlsSettings = contents.settings;
        MutableDevices.clutchControlMode = contents.clutchOnButton;
        MutableDevices.controlTable = contents.controls;
        MutableDevices.axisTable = contents.axes;
        return;
    }
    if (present) {
        // The user's file stays as it is until a control changes.
        LogPrintf("Controls file refused (%s), defaults used : %s", refused, path.c_str());
        // SaveControls returns without writing while this is set, which protects the refused file
        // from being overwritten with defaults.
        MutableDevices.controlsFileKept = true;
    }
    if (count == 1)
        SetSingleControllerDefaults();
}

// Writes the current version's layout with full tables, ignition included, whatever version was
// loaded. Returns 0 when there is no path, when a refused file is being kept or when the file
// cannot be created; otherwise the result of closing it.
int SaveControls()
{
    const ControlsSettingsRecord& s = ControlsSettings;
    if (s.path[0] == '\0' || MutableDevices.controlsFileKept)
        return 0;
    DataFile file;
    CreateDataFile(file, nullptr, s.path, ControlsMagic, ControlsVersion);
    if (!file.IsOpen())
        return 0;
    WriteFloat(file, s.wheelTurn);
    WriteInt(file, s.pedalMode);
    WriteInt(file, ClutchControlMode);
    WriteInt(file, s.handbrakeOnButton);
    // Rounds instead of truncating: 2.5 gives (2.5 - 1) * 10 = 15, and a product that comes out as
    // 14.9999 must still be stored as 15.
    for (float sensitivity : s.mouseSensitivity)
        WriteByte(file, int(std::lrint((sensitivity - 1) * 10)));
    WriteByte(file, 0);
    WriteByte(file, 0);
    WriteInt(file, s.removeDeadZones);
    WriteInt(file, s.forceFeedbackDevice);
    WriteInt(file, s.forceFeedbackShiftDevice);
    WriteInt(file, s.forceFeedback);
    WriteInt(file, ControlCount);
    for (const ControlEntry& entry : ControlTable) {
        WriteShort(file, entry.button);
        WriteShort(file, entry.key);
    }
    WriteInt(file, AxisFunctionCount);
    for (const AxisEntry& entry : AxisTable) {
        WriteShort(file, entry.axis);
        WriteShort(file, entry.option);
    }
    return CloseDataFile(file);
}

// Stores the lock flag, then a minimum and a maximum per axis as shorts, the order in which
// LoadCalibration reads them.
int SaveCalibration()
{
    DataFile file;
    CreateDataFile(file, nullptr, CalibrationPath, CalibrationMagic, CalibrationVersion);
    if (!file.IsOpen())
        return 0;
    WriteInt(file, AxisCalibration.locked);
    for (const AxisCalibrationEntry& record : AxisCalibration.axes) {
        WriteShort(file, record.minimum);
        WriteShort(file, record.maximum);
    }
    return CloseDataFile(file);
}

// A file that is short, of another version or holds a range outside
// -1000..1000 or upside down is refused whole with one log line; the
// records stay as the polls set them.
int LoadCalibration()
{
    // A missing file is no error: the answer is 0 with no log line.
    if (!FileExists(CalibrationPath))
        return 0;
    DataFile file;
    int version = 0;
    const char* refused = OpenDataFile(file, nullptr, CalibrationPath, CalibrationMagic, version, CalibrationVersion);
    int locked = 0;
    // Minimum and maximum alternate: axis 3 has its minimum at index 6 and its maximum at 7.
    std::array<int16_t, MaxCalibratedAxes * 2> ranges{};
    if (!refused) {
        // The number of axes is not stored in the file, so no other version's layout can be told
        // apart or adapted here.
        refused = version != CalibrationVersion ? "version" : nullptr;
        locked = ReadInt(file);
        for (size_t i = 0; i < ranges.size() && !refused; i += 2) {
            ranges[i] = int16_t(ReadShort(file));
            ranges[i + 1] = int16_t(ReadShort(file));
            // Equal ends pass; only a minimum above its maximum counts as upside down.
            if (ranges[i] > ranges[i + 1] || ranges[i] < -MaxCalibrationValue || ranges[i + 1] > MaxCalibrationValue)
                refused = "range out of order";
        }
        if (!refused && file.Overran())
            refused = "file too short";
        if (!refused && locked != 0 && locked != 1)
            refused = "lock flag";
    }
    CloseDataFile(file);
    if (refused) {
        LogPrintf("Calibration file refused (%s) : %s", refused, CalibrationPath);
        return 0;
    }
    AxisCalibrationRecord& calibration = MutableDevices.controllers.calibration;
    calibration.locked = locked;
    for (size_t i = 0; i < calibration.axes.size(); ++i) {
        calibration.axes[i].minimum = ranges[i * 2];
        calibration.axes[i].maximum = ranges[i * 2 + 1];
    }
    // Comes after the copy, since ranges whose ends are equal were let through by the check and
    // are now in the records.
    NoteZeroWidthRanges();
    return 1;
}

int SaveKeyboardSteering(const char* name)
{
    DataFile file;
    CreateDataFile(file, nullptr, std::string("data\\misc\\") + name + ".kbs", KeyboardSteeringMagic, 0);
    return file.IsOpen() ? WriteKeyboardSteering(file) : 0;
}

// Returns 0 with the settings unchanged if the file does not open, else 1. A value's place in the
// file decides its limits: the first is read with 2 to 10, the last with 10 to 200.
int LoadKeyboardSteering(const char* name)
{
    DataFile file;
    int version = 0;
    if (OpenDataFile(file, nullptr, std::string("data\\misc\\") + name + ".kbs", KeyboardSteeringMagic, version, 0))
        return 0;
    float values[8];
    const float ranges[8][2] = {{2, 10}, {0, 1}, {0, 1}, {1, 3}, {0, 1}, {0.4f, 1.2f}, {0, 1}, {10, 200}};
    for (int i = 0; i < 8; ++i)
        values[i] = ReadFloatClamped(file, ranges[i][0], ranges[i][1]);
    CloseDataFile(file);
    // The eight values are set in one edit, after the file is closed, so the settings are not
    // changed value by value during reading.
    EditSettings([&](SettingsRecord& s) {
        s.thrBrkRate = values[0];
        s.kbSteerRate = values[1];
        s.kbReturnRate = values[2];
        s.kbFastMul = values[3];
        s.kbSlowMul = values[4];
        s.kbLimitMul = values[5];
        s.speedSteerReductionKb = values[6];
        s.halfReduceSpeedKb = values[7];
    });
    return 1;
}

// Returns a string with static lifetime, which the caller must not free. An unlisted code gives
// "Unknown Error", never null.
const char* DirectInputErrorName(int code)
{
    static constexpr struct {
        uint32_t code;
        const char* name;
    } Names[] = {
        {0x00000000, "DI_OK"}, {0x00000001, "DI_BUFFEROVERFLOW"}, {0x00000002, "DI_POLLEDDEVICE"},
        {0x00000003, "DI_DOWNLOADSKIPPED"}, {0x00000004, "DI_EFFECTRESTARTED"}, {0x00000008, "DI_TRUNCATED"},
        {0x0000000B, "DI_SETTINGSNOTSAVED"}, {0x0000000C, "DI_TRUNCATEDANDRESTARTED"},
        {0x00000013, "DI_WRITEPROTECT"}, {0x8000000A, "E_PENDING"}, {0x80004001, "DIERR_UNSUPPORTED"},
        {0x80004002, "DIERR_NOINTERFACE"}, {0x80004003, "E_POINTER"}, {0x80004005, "DIERR_GENERIC"},
        {0x80040110, "DIERR_NOAGGREGATION"}, {0x80040154, "DIERR_DEVICENOTREG"}, {0x80040201, "DIERR_DEVICEFULL"},
        {0x80040202, "DIERR_MOREDATA"}, {0x80040203, "DIERR_NOTDOWNLOADED"}, {0x80040204, "DIERR_HASEFFECTS"},
        {0x80040205, "DIERR_NOTEXCLUSIVEACQUIRED"}, {0x80040206, "DIERR_INCOMPLETEEFFECT"},
        {0x80040207, "DIERR_NOTBUFFERED"}, {0x80040208, "DIERR_EFFECTPLAYING"}, {0x80040209, "DIERR_UNPLUGGED"},
        {0x8004020A, "DIERR_REPORTFULL"}, {0x8004020B, "DIERR_MAPFILEFAIL"}, {0x80070002, "DIERR_NOTFOUND"},
        {0x80070005, "DIERR_HANDLEEXISTS"}, {0x80070006, "E_HANDLE"}, {0x8007000C, "DIERR_NOTACQUIRED"},
        {0x8007000E, "DIERR_OUTOFMEMORY"}, {0x80070015, "DIERR_NOTINITIALIZED"}, {0x8007001E, "DIERR_INPUTLOST"},
        {0x80070057, "DIERR_INVALIDPARAM"}, {0x80070077, "DIERR_BADDRIVERVER"}, {0x800700AA, "DIERR_ACQUIRED"},
        {0x8007047E, "DIERR_OLDDIRECTINPUTVERSION"}, {0x80070481, "DIERR_BETADIRECTINPUTVERSION"},
        {0x800704DF, "DIERR_ALREADYINITIALIZED"},
    };
    for (const auto& entry : Names)
        if (entry.code == uint32_t(code))
            return entry.name;
    return "Unknown Error";
}
