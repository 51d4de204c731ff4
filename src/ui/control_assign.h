// The Controls tab's screen record, shared by the tab (its upper rows, keys
// and captures) and its assignment pages (keys and buttons of the control
// functions, axes and force feedback), and the captures' rules.
#pragma once

#include <cstdint>

#include "devices/services.h"
#include "ui/local.h"

// The assignment pages, chosen by the page buttons.
enum ControlsPageNumber : int {
    PageButtons1 = 0,
    PageButtons2 = 1,
    PageCtrl = 2,
    PageAlt = 3,
    PageAxes = 4,
    PageShifter = 5,
};

// The values the tab's rows edit, copied from the settings, the controls
// and the profile when the tab opens and written back at every change.
struct ControlsTabValues {
    int controlType = 0, steerKb = 0, autoGear = 0, gearShift = 0;
    int pedalMode = 0, clutchOnButton = 0, handbrakeOnButton = 0;
    int forceFeedback = 0, forceDevice = 0, forceShiftDevice = 0, removeDeadZones = 0;
    float kbSteerRate = 0, kbReturnRate = 0, kbFastMul = 0, kbSlowMul = 0, kbLimitMul = 0;
    float mouseNonLinear = 0, thrBrkRate = 0, wheelTurn = 0, turnCompensation = 0, ffStrength = 0;
    float combinedNonLinear = 0;
};

constexpr int MessageKeyTextSize = 64;
// The force-feedback device rows offer at most this many controllers.
constexpr int MaxForceDeviceChoices = 7;
constexpr int MessageKeyFunctions = ControlCount - CtrlF1Control;

struct ControlsTab : Screen {
    // The steering arc, radians: the angle the player steers and the full
    // scale. Over the menus no car applies a steering of its own, so the
    // second angle stays 0 and its black wedge marks straight ahead, the
    // mark the player's wedge is read against (a race draws the car's).
    float steerAngle = 0, steerSecond = 0, steerFullScale = 0;
    int captureButtonFor = -1;  // control function waiting for a controller button
    int captureKeyFor = -1;     // control function waiting for a key
    int captureAxisFor = -1;    // axis function waiting for an axis
    uint8_t buttonsBefore[MaxControllerButtons] = {};
    uint8_t keysBefore[KeyCodeCount] = {};
    char prompt[160] = {};
    int driverChanged = 0;
    int argument = 0;  // 0 from the options screen, 1 from the first run
    int page = PageButtons1;
    ControlsTabValues values;
    // The Ctrl+F and Alt+F messages as their text fields edit them.
    char messages[MessageKeyFunctions][MessageKeyTextSize] = {};
    char names[ControlCount][32] = {};  // the key names the key cells show
    const char* const* noYes[2] = {};
    const char* const* steerKinds[3] = {};
    const char* const* pedalModes[3] = {};
    const char* const* shiftModes[3] = {};
    const char* const* axisOrButton[2] = {};
    const char* const* smallNoYes[2] = {};
    // The attached controllers' names as the force-feedback device rows
    // offer them.
    const char* controllerNames[MaxForceDeviceChoices] = {};
    const char* const* controllerChoices[MaxForceDeviceChoices] = {};
};

// Writes the tab's values back into the settings, the controls and the
// profile (the rows' change action).
void CommitControlsValues(Screen* tab, int, int);
// The name of a control function or an axis function in the language.
const char* ControlFunctionName(int control);
const char* AxisFunctionTitle(int function);

// The captures: a click on a key or button cell starts one (the current
// key or button states are kept), an axis function's name starts an axis
// capture; an axis from the list ends it.
void StartKeyCapture(Screen* tab, int press, int control);
void StartButtonCapture(Screen* tab, int press, int control);
void StartAxisCapture(Screen* tab, int press, int function);

// The key that ends a key capture: the first code, in code order, whose
// state differs from the one kept when the capture began and that is
// reserved (its text given) or assignable (0..5 the mouse, space, digits,
// letters, arrows and page keys); other codes are passed over.
struct KeyCaptureResult {
    int code = -1;                       // -1 none yet
    const char* reservedText = nullptr;  // the reserved key's line; null when assignable
};
KeyCaptureResult ScanKeyCapture(const uint8_t (&before)[KeyCodeCount], const uint8_t (&now)[KeyCodeCount]);
int IsAssignableKey(int code);
// The state of every key code now (1 down).
void ReadKeyCodeStates(uint8_t (&states)[KeyCodeCount]);

// A mouse sensitivity after a step: by 1 for a right-button press, else
// by 0.1, down to 1 at the least, up to 20 at the most.
float StepMouseSensitivityValue(float value, int press, int raise);

// The lower half of the tab: the key and button page of control functions,
// or the axes page.
void AddKeyPage(ControlsTab* tab);
void AddAxesPage(ControlsTab* tab);
