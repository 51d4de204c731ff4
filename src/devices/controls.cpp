// The control and axis tables: defaults, exclusive assignment, the key
// names, and the per-frame polling that turns the controllers' axes and
// buttons into the control values.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "devices/local.h"

// Turns raw controller state into the control values read each frame, and keeps the tables that
// say which button, key or axis serves which function. The references here are read-only views of
// fields in MutableDevices, so a change made through the setters shows in them at once. Each frame
// ReadControllerControls polls the devices, presses function keys for newly pressed buttons, then
// reads the axes through the axis table into the controller values. The Assign functions keep a
// key, button or axis with one function at a time and mark the tables as changed by the user. The
// remaining functions translate between key codes, names and texts.
const int& ClutchControlMode = MutableDevices.clutchControlMode;
const int& ControlsFilePending = MutableDevices.controlsFilePending;
const ControllerValuesRecord& ControllerValues = MutableDevices.controllerValues;
const ControlsSettingsRecord& ControlsSettings = MutableDevices.controlsSettings;
const ControlTableRecord& ControlTable = MutableDevices.controlTable;
const AxisTableRecord& AxisTable = MutableDevices.axisTable;

namespace {

// Indexed by control number, so the order must match ControlFunction and the Ctrl+F and Alt+F
// blocks must start at 29 and 41. An entry left out at the end would be a null pointer that
// GetControlName hands out.
constexpr const char* ControlNames[ControlCount] = {
    "steer_left", "steer_right", "steer_fast", "steer_slow", "throttle", "brake", "shift_up", "shift_down",
    "clutch", "handbrake", "left_view", "right_view", "rear_view", "horn", "flash", "reset", "pit_speed",
    "tc_disable", "ignition", "zoom_in", "zoom_out", "reverse", "gear_1", "gear_2", "gear_3", "gear_4",
    "gear_5", "gear_6", "gear_7", "ctrl_f1", "ctrl_f2", "ctrl_f3", "ctrl_f4", "ctrl_f5", "ctrl_f6",
    "ctrl_f7", "ctrl_f8", "ctrl_f9", "ctrl_f10", "ctrl_f11", "ctrl_f12", "alt_f1", "alt_f2", "alt_f3",
    "alt_f4", "alt_f5", "alt_f6", "alt_f7", "alt_f8", "alt_f9", "alt_f10", "alt_f11", "alt_f12",
};
constexpr const char* AxisFunctionNames[AxisFunctionCount] = {
    "steer", "combined", "throttle", "brake", "lookh", "lookp", "lookr", "clutch", "handbrake", "shiftx", "shifty",
};

struct ReservedKey {
    int key;
    const char* text;
};
constexpr ReservedKey ReservedKeys[ReservedKeyCount] = {
    {49, "1 - watch replay"}, {50, "2 - save replay"}, {52, "4 - show racing line"}, {188, ", - less force"},
    {190, ". - more force"},   {9, "TAB - next car"},   {27, "HOME - own car"},      {84, "T - talk"},
    {80, "P - pause"},        {72, "H - history"},     {86, "V - view"},            {70, "F - forces"},
    {78, "N - names"},
};

struct KeyName {
    int code;
    const char* name;
};
constexpr KeyName KeyNames[] = {
    {-1, "[none]"},     {0, "[Zero]"},        {1, "Mouse Left"},     {2, "Mouse Right"},
    {3, "Mouse Middle"}, {4, "Wheel Up"},      {5, "Wheel Down"},     {32, "Space"},
    {256, "Up Arrow"},  {257, "Down Arrow"},  {258, "Right Arrow"},  {259, "Left Arrow"},
    {260, "Page Up"},   {261, "Page Down"},
};
// These are virtual-key codes, not the codes of the control table: "up" is 0x26 here, while the
// control table knows the up arrow as 256.
constexpr KeyName KeyCodeNames[] = {
    {0x26, "up"}, {0x28, "down"}, {0x27, "right"}, {0x25, "left"}, {0xBC, "less"},
    {0xBE, "more"}, {0x20, "space"}, {0x0D, "enter"}, {0x1B, "esc"}, {0x09, "tab"},
};
constexpr int VirtualKeyF1 = 0x70;

} // namespace

int IsKeyCodeDown(int key)
{
    // An unassigned key is -1 and stops here, so it never counts as down.
    if (key < 0 || key >= KeyCodeCount)
        return 0;
    if (key < 256)
        return InputState.keyState[key] != 0;
    // The codes from 256 on index two small arrays of their own: 259 reads arrowHeldGame[3] and
    // 261 reads pageHeld[1].
    if (key < 260)
        return InputState.arrowHeldGame[key - 256] != 0;
    return InputState.pageHeld[key - 260] != 0;
}

namespace {

bool IsButtonHeld(int button)
{
    // The lower bound also covers -1, the mark of a control without a button.
    return button >= 0 && button < MaxControllerButtons && ButtonStates.held[size_t(button)] != 0;
}

// The user changed a control: the controls file may be written again.
void NoteUserChange()
{
    MutableDevices.controlsFileKept = false;
}

// A button that stands for Ctrl+F n or Alt+F n: pressed once as it goes
// down.
void PressFunctionKeys()
{
    for (int control = CtrlF1Control; control < ControlCount; ++control) {
        const int button = ControlTable[size_t(control)].button;
        if (button < 0)
            continue;
        const uint8_t held = IsButtonHeld(button) ? 1 : 0;
        uint8_t& remembered = MutableDevices.functionButtonHeld[size_t(control - CtrlF1Control)];
        // Only the change from up to down presses the key; a button kept down equals its
        // remembered state and does nothing on later frames.
        if (held != remembered && held) {
            const bool alt = control >= AltF1Control;
            // Both blocks count from their own first control: control 31 gives 0x70 + 31 - 29 =
            // 0x72, Ctrl+F3, and control 43 gives 0x70 + 43 - 41 = 0x72, Alt+F3.
            const int key = VirtualKeyF1 + control - (alt ? AltF1Control : CtrlF1Control);
            MutableDevices.hooks.simulateKeyPress(alt ? 0 : 1, 0, alt ? 1 : 0, key);
        }
        // Stored on release as well, which arms the button for its next press.
        remembered = held;
    }
}

// A -1..1 axis, negated when inverted; 0 without an axis.
float CentredAxis(int function)
{
    const AxisEntry entry = AxisTable[size_t(function)];
    if (entry.axis == -1)
        return 0;
    const float v = GetAxisValue(entry.axis);
    return entry.option ? -v : v;
}

// A 0..1 axis, 1 - v when inverted; 0 without an axis.
float PedalAxis(int function)
{
    const AxisEntry entry = AxisTable[size_t(function)];
    // Tested before the inversion: an inverted pedal without an axis must read 0, not 1 - 0 = 1,
    // which would be a fully pressed pedal.
    if (entry.axis == -1)
        return 0;
    const float v = GetPedalAxisValue(entry.axis);
    return entry.option ? 1 - v : v;
}

// The pedals by pedal mode; false when the mode leaves them as they were.
bool ReadPedals(ControllerValuesRecord& values)
{
    switch (ControlsSettings.pedalMode) {
    case 1:
        values.throttle = PedalAxis(ThrottleAxisFunction);
        values.brake = PedalAxis(BrakeAxisFunction);
        return true;
    case 0: {
        if (AxisTable[CombinedAxisFunction].axis == -1) {
            values.throttle = values.brake = 0;
            return false;
        }
        // One axis serves both pedals, its negative half being the throttle: -0.6 gives throttle
        // 0.6 and brake 0, and 0.6 gives the reverse. The two are never on together.
        const float v = CentredAxis(CombinedAxisFunction);
        values.throttle = v < 0 ? -v : 0;
        values.brake = v < 0 ? 0 : v;
        return true;
    }
    default:
        // Throttle and brake keep their last values. Answering true here would shape those same
        // values again on every frame.
        return false;
    }
}

// Blends a straight line with a cube by c. The ends 0 and 1 stay fixed whatever c is; between them
// a positive c softens the pedal: t = 0.5 with c = 0.5 gives 0.0625 + 0.25 = 0.3125.
float PedalResponse(float t, float c)
{
    return c * t * t * t + (1 - c) * t;
}

} // namespace

const char* GetControlName(int control)
{
    return control >= 0 && control < ControlCount ? ControlNames[control] : "";
}

const char* GetAxisFunctionName(int function)
{
    return function >= 0 && function < AxisFunctionCount ? AxisFunctionNames[function] : "";
}

void SetClutchControlMode(int mode) { MutableDevices.clutchControlMode = mode; }
void SetControlsFilePending(int pending) { MutableDevices.controlsFilePending = pending; }
void SetControllerValues(const ControllerValuesRecord& values) { MutableDevices.controllerValues = values; }
void SetControlsSettings(const ControlsSettingsRecord& settings) { MutableDevices.controlsSettings = settings; }
void SetControlsHooks(const ControlsHooks& hooks) { MutableDevices.hooks = hooks; }

// Unlike SetControlsSettings, this counts as the user's change and so lets the controls file be
// written again.
void ChangeControlsSettings(const ControlsSettingsRecord& settings)
{
    MutableDevices.controlsSettings = settings;
    NoteUserChange();
}

void SetDefaultKeys()
{
    ControlTableRecord& controls = MutableDevices.controlTable;
    // A default entry holds -1 for both button and key, so controls missing from the list below
    // end up with neither.
    controls.fill({});
    const struct {
        int control, key;
    } keys[] = {
        {SteerLeftControl, 'J'}, {SteerRightControl, 'K'}, {ThrottleControl, 1},  {BrakeControl, 2},
        {ShiftUpControl, 'S'},   {ShiftDownControl, 'X'},  {ClutchControl, 'C'},  {HandbrakeControl, 'Q'},
        {LeftViewControl, 'W'},  {RightViewControl, 'E'},  {RearViewControl, 'R'}, {HornControl, 'B'},
        {FlashControl, 'G'},     {ResetControl, 32},       {PitSpeedControl, 'L'}, {TcDisableControl, 'O'},
        {IgnitionControl, 'I'},  {ZoomInControl, '5'},     {ZoomOutControl, '6'},
    };
    for (const auto& k : keys)
        controls[size_t(k.control)].key = int16_t(k.key);

    AxisTableRecord& axes = MutableDevices.axisTable;
    // Only the axis is cleared; the options of functions outside the inverted list further down
    // keep their values.
    for (AxisEntry& entry : axes)
        entry.axis = -1;
    axes[SteerAxisFunction].axis = 0;
    axes[CombinedAxisFunction].axis = 1;
    // Shares axis 1 with the combined function. Writing the table directly allows this, where
    // AssignAxis would take the axis from one of them; the pedal mode decides which of the two is
    // read.
    axes[ThrottleAxisFunction].axis = 1;
    axes[BrakeAxisFunction].axis = 2;
    axes[ClutchAxisFunction].axis = 4;
    for (int function : {ThrottleAxisFunction, BrakeAxisFunction, ClutchAxisFunction, HandbrakeAxisFunction})
        axes[size_t(function)].option = 1;
}

// One pass both sets the key and takes it from its other holders. With key -1 the other entries
// that match are already -1, so only the given control changes. A control outside the table
// matches no entry, so the key is just taken away.
void AssignKey(int control, int key)
{
    for (int i = 0; i < ControlCount; ++i) {
        ControlEntry& entry = MutableDevices.controlTable[size_t(i)];
        if (i == control)
            entry.key = int16_t(key);
        else if (entry.key == key)
            entry.key = -1;
    }
    NoteUserChange();
}

void HoldFunctionButtons()
{
    // A button that is down now matches its remembered state and presses nothing. The next poll
    // that finds it up clears the mark, and the press after that counts.
    MutableDevices.functionButtonHeld.fill(1);
}

void AssignButton(int control, int button)
{
    for (int i = 0; i < ControlCount; ++i) {
        ControlEntry& entry = MutableDevices.controlTable[size_t(i)];
        if (i == control)
            entry.button = int16_t(button);
        else if (entry.button == button)
            entry.button = -1;
    }
    NoteUserChange();
}

void AssignAxis(int function, int axis)
{
    for (int i = 0; i < AxisFunctionCount; ++i) {
        AxisEntry& entry = MutableDevices.axisTable[size_t(i)];
        if (i == function)
            entry.axis = int16_t(axis);
        else if (entry.axis == axis)
            entry.axis = -1;
    }
    NoteUserChange();
}

void SetAxisOption(int function, int option)
{
    if (function < 0 || function >= AxisFunctionCount)
        return;
    MutableDevices.axisTable[size_t(function)].option = int16_t(option);
    NoteUserChange();
}

int IsControlActive(int control, int alsoKey)
{
    if (control < 0 || control >= ControlCount)
        return 0;
    const ControlEntry entry = ControlTable[size_t(control)];
    // The button wins whatever alsoKey says; the keyboard is looked at only when the caller asks
    // for it.
    if (IsButtonHeld(entry.button))
        return 1;
    return alsoKey && IsKeyCodeDown(entry.key) ? 1 : 0;
}

void ReadControllerControls()
{
    // The poll must come first, since it also finds controllers plugged in since the last set-up.
    // It answers 1 even with none attached, so the state is tested as well. On return here the
    // values and the remembered function buttons stay as they were.
    if (PollControllerDevices() == 0 || DirectInputState() == 0)
        return;
    PressFunctionKeys();
    ControllerValuesRecord& values = MutableDevices.controllerValues;
    values.steer = CentredAxis(SteerAxisFunction);
    values.lookHeading = CentredAxis(LookHAxisFunction);
    values.lookPitch = CentredAxis(LookPAxisFunction);
    values.lookRoll = CentredAxis(LookRAxisFunction);
    values.clutch = PedalAxis(ClutchAxisFunction);
    values.handbrake = PedalAxis(HandbrakeAxisFunction);
    if (!ReadPedals(values))
        return;
    const float c = Settings.combinedNonLinear;
    if (c != 0) {
        values.throttle = PedalResponse(values.throttle, c);
        values.brake = PedalResponse(values.brake, c);
    }
}

void GetKeyName(int code, char* text, int size)
{
    if (!text || size <= 0)
        return;
    for (const KeyName& name : KeyNames)
        if (name.code == code) {
            std::snprintf(text, size_t(size), "%s", TranslateMessageText(name.name));
            return;
        }
    // Any other code is printed as its own character, so 75 gives "K". Both branches cut the text
    // to fit the buffer and end it with a null.
    std::snprintf(text, size_t(size), "%c", code);
}

int GetKeyCode(const char* name)
{
    if (!name)
        return 0;
    if ((name[0] == 'f' || name[0] == 'F') && std::isdigit(static_cast<unsigned char>(name[1]))) {
        char* end = nullptr;
        const long n = std::strtol(name + 1, &end, 10);
        // The whole rest of the name must be a number from 1 to 12. A single-digit value must also
        // be one character long: "f5" gives 0x74, but "f05" is turned down. Names that fail go on
        // to the table below and end as 0 there.
        if (*end == '\0' && n >= 1 && n <= 12 && (n >= 10 || name[2] == '\0'))
            return VirtualKeyF1 + int(n) - 1;
    }
    for (const KeyName& key : KeyCodeNames)
        if (strcasecmp(name, key.name) == 0)
            return key.code;
    return 0;
}

const char* GetReservedKeyText(int key)
{
    for (const ReservedKey& reserved : ReservedKeys)
        if (reserved.key == key)
            return TranslateMessageText(reserved.text);
    return nullptr;
}
