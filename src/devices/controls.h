// The player's controls: the control and axis tables with their settings
// and the controls file, the keyboard steering file, the per-frame control
// values polled from the controllers, and the key names shown to the user.
#pragma once

#include <array>
#include <cstdint>

// The controls setting "Clutch": 0 clutch on an axis, 1 on a button (1 at
// program start). Read-only outside devices; lives for the whole run,
// stored with the controls.
extern const int& ClutchControlMode;
void SetClutchControlMode(int mode);

// The control functions, each with a controller button and a keyboard key
// (-1 none). Keys go only to the functions before CtrlF1; the Ctrl+F and
// Alt+F functions take buttons only.
constexpr int ControlCount = 53;
constexpr int KeyedControlCount = 29;
constexpr int CtrlF1Control = 29, AltF1Control = 41;
enum ControlFunction : int {
    SteerLeftControl = 0, SteerRightControl, SteerFastControl, SteerSlowControl, ThrottleControl,
    BrakeControl, ShiftUpControl, ShiftDownControl, ClutchControl, HandbrakeControl, LeftViewControl,
    RightViewControl, RearViewControl, HornControl, FlashControl, ResetControl, PitSpeedControl,
    TcDisableControl, IgnitionControl, ZoomInControl, ZoomOutControl, ReverseControl, Gear1Control,
};
// The axis functions, each with a controller axis (0..63, -3 mouse
// horizontal, -2 mouse vertical, -1 none) and an option (1 inverted).
constexpr int AxisFunctionCount = 11;
enum AxisFunction : int {
    SteerAxisFunction = 0, CombinedAxisFunction, ThrottleAxisFunction, BrakeAxisFunction, LookHAxisFunction,
    LookPAxisFunction, LookRAxisFunction, ClutchAxisFunction, HandbrakeAxisFunction, ShiftXAxisFunction,
    ShiftYAxisFunction,
};
// Key codes: 1..5 mouse buttons and wheel, 32 space, digits, letters, 256
// up, 257 down, 258 right, 259 left arrow, 260 page up, 261 page down.
constexpr int KeyCodeCount = 262;
constexpr int MouseHorizontalAxis = -3, MouseVerticalAxis = -2;

struct ControlEntry {
    int16_t button = -1;
    int16_t key = -1;
    bool operator==(const ControlEntry&) const = default;
};
struct AxisEntry {
    int16_t axis = -1;
    int16_t option = 0;
    bool operator==(const AxisEntry&) const = default;
};
using ControlTableRecord = std::array<ControlEntry, ControlCount>;
using AxisTableRecord = std::array<AxisEntry, AxisFunctionCount>;
// The tables, read-only outside devices; live for the whole run.
extern const ControlTableRecord& ControlTable;
extern const AxisTableRecord& AxisTable;
// The names text commands use and lists show ("steer_left", "alt_f12").
const char* GetControlName(int control);
const char* GetAxisFunctionName(int function);

// The control values the controller polling produces each frame.
// Read-only outside devices; lives for the whole run.
struct ControllerValuesRecord {
    float steer = 0;      // -1..1, right positive
    float throttle = 0;   // 0..1
    float brake = 0;      // 0..1
    float lookHeading = 0, lookPitch = 0, lookRoll = 0;  // -1..1
    float clutch = 0;     // 0..1
    float handbrake = 0;  // 0..1

    bool operator==(const ControllerValuesRecord&) const = default;
};
extern const ControllerValuesRecord& ControllerValues;
// Sets the values in place of a poll (tests of the cars' controls).
void SetControllerValues(const ControllerValuesRecord& values);

// The settings of the controls file (the clutch on a button is
// ClutchControlMode). Read-only outside devices; lives for the whole run.
struct ControlsSettingsRecord {
    float wheelTurn = 270;      // degrees, lock to lock of the steering controller
    int pedalMode = 1;          // 0 one combined axis, 1 separate axes; others leave them unread
    int handbrakeOnButton = 0;  // the handbrake comes from its control, not its axis
    float mouseSensitivity[2] = {1, 1};  // horizontal, vertical: 1 and up
    int removeDeadZones = 0;
    int forceFeedbackDevice = 0;       // among the force-feedback controllers
    int forceFeedbackShiftDevice = 0;
    int forceFeedback = 0;             // force feedback on
    char path[128] = {};               // the controls file last formed; empty before

    bool operator==(const ControlsSettingsRecord&) const = default;
};
extern const ControlsSettingsRecord& ControlsSettings;
void SetControlsSettings(const ControlsSettingsRecord& settings);

// Every control to none, then the default keys and axes. Once at start-up.
void SetDefaultKeys();
// Gives the key, button or axis to one function and takes it from every
// other function that had it; -1 clears the function. A control or axis
// change marks the controls as the user's, so the next save writes them.
void AssignKey(int control, int key);
void AssignButton(int control, int button);
void AssignAxis(int function, int axis);
// Takes every Ctrl+F and Alt+F button as held, so that a button just given
// to a function presses nothing until it is let go and pressed again.
void HoldFunctionButtons();
// Sets an axis function's option (1 inverted) or the settings, also marked
// as the user's change.
void SetAxisOption(int function, int option);
void ChangeControlsSettings(const ControlsSettingsRecord& settings);

// 1 while the controls file has still to be loaded (once, at start-up).
// Read-only outside devices; lives for the whole run.
extern const int& ControlsFilePending;
void SetControlsFilePending(int pending);
// Reads the controls file of the attached controllers ("DEFAULT" unless
// exactly one is attached). A file that is short, of an unknown version or
// names controls out of range leaves the defaults with one log line, and
// is not written over until the user changes a control.
void LoadControls();
// Writes the controls file to the remembered path: 1 when written, 0 when
// no path was formed, nothing may be written yet, or it cannot be created.
int SaveControls();
// The keyboard steering file "data\misc\<name>.kbs": 1 on success, 0 when
// it cannot be created or opened (nothing changes then).
int SaveKeyboardSteering(const char* name);
int LoadKeyboardSteering(const char* name);

// Polls the controllers and fills ControllerValues; once per frame.
void ReadControllerControls();
// 1 while the key code (KeyCodeCount codes: the virtual keys, then the
// arrows and page keys from 256) is down; 0 for codes outside them.
int IsKeyCodeDown(int code);
// 1 when the control's controller button is held or, with alsoKey set, its
// keyboard key is down; else 0. Negative or out-of-table values are none.
int IsControlActive(int control, int alsoKey);
// The display name of a key code into the buffer ("[none]", "Space", "K").
void GetKeyName(int code, char* text, int size);
// The virtual-key code of a key name of the text commands ("f1", "left",
// "esc"), without regard to case; 0 for any other name.
int GetKeyCode(const char* name);
// The keys the controls screen and the key command refuse, with the text
// shown when tried; 0 when the key is free.
constexpr int ReservedKeyCount = 13;
const char* GetReservedKeyText(int key);

// The controls display, in screen units. The steering arc centred across
// the screen with its top 0.22 above y: a band of a fifth of a turn in the
// "Clock Text" colour whose ends stand for the range either side, with a
// wedge at each of two angles (rad, left positive), value A in the "Clock
// Needle" colour over value B in black. The pedals' four bars (throttle
// rightmost, then brake, clutch and handbrake; values 0..1), each 0.02
// wide and value x 0.15 high times the scale, with their bottoms at y and
// the throttle's right edge at x; a bar at exactly full shows a white cap.
struct SteeringDisplayRecord {
    float valueA = 0, valueB = 0;
    float range = 0.785398163f;  // pi / 4
};
void DrawSteeringArc(const SteeringDisplayRecord& display, float y);
void DrawPedalBars(float handbrake, float clutch, float brake, float throttle, float x, float y, float scale);

// What the controls ask of the program shell: a key press made from a
// controller button (Ctrl+F n and Alt+F n), and the interface's quads that
// the controls display is drawn with. Without the shell nothing is pressed
// or drawn.
struct ControlsHooks {
    int (*simulateKeyPress)(int ctrl, int shift, int alt, int key) = [](int, int, int, int) { return 0; };
    void (*addQuad)(float x1, float y1, float x2, float y2, uint32_t colour) = [](float, float, float, float,
                                                                                   uint32_t) {};
    void (*flushQuads)() = [] {};
    bool operator==(const ControlsHooks&) const = default;
};
void SetControlsHooks(const ControlsHooks& hooks);
