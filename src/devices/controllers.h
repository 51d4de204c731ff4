// The game controllers: found and read each frame into the calibration
// records and the button states, the calibration file, and force feedback
// on the chosen steering device.
#pragma once

#include <array>
#include <cstdint>

constexpr int MaxControllers = 8;
constexpr int MaxCalibratedAxes = 64;
constexpr int MaxControllerButtons = 384;

// One calibrated axis: the axis within its controller (0..7: X, Y, Z, Rx,
// Ry, Rz, slider 0, slider 1), its current value and the range it is
// calibrated over, all in -1000..1000.
struct AxisCalibrationEntry {
    int16_t axis = 0, value = 0, minimum = 0, maximum = 0;
    bool operator==(const AxisCalibrationEntry&) const = default;
};
struct AxisCalibrationRecord {
    std::array<AxisCalibrationEntry, MaxCalibratedAxes> axes{};
    int count = 0;   // records in use
    int locked = 0;  // 0 the range follows the extremes seen, 1 values are clamped to it
    // One bit per record that the lock does not hold: its range had no
    // width (only its centre was seen) when the lock was set or loaded.
    uint64_t widening = 0;
    bool operator==(const AxisCalibrationRecord&) const = default;
};
// Read-only outside devices; lives for the whole run.
extern const AxisCalibrationRecord& AxisCalibration;
// The held state of every controller button (32 per controller, then four
// per hat: up, right, down, left) and the count of numbers in use.
struct ButtonStatesRecord {
    std::array<uint8_t, MaxControllerButtons> held{};
    int count = 0;
    bool operator==(const ButtonStatesRecord&) const = default;
};
extern const ButtonStatesRecord& ButtonStates;

// A controller as set up: its name, kind (2 driving, 3 flight,
// 1 first-person, 4 joystick or gamepad, 0 other) and pedals.
struct ControllerInfo {
    char productName[65] = {};
    uint8_t kind = 0, pedals = 1;
    bool usable = false;
    int firstAxis = 0, firstButton = 0, hats = 0;
    bool operator==(const ControllerInfo&) const = default;
};
int ControllerCount();
const ControllerInfo& GetControllerInfo(int index);
// Input state: 0 not set up, 1 set up and no input seen yet, 2 live.
int DirectInputState();

// (Re)creates every controller: 0 on success or with none attached, 1 when
// none could be set up, else the layer's error code.
int InitDirectInput();
// Finds the force-feedback controllers and starts the steering effect: 0
// or an error code.
int InitForceFeedback();
// Releases every controller and effect; state 0.
void ReleaseControllers();
// Reads every usable controller: 1 with none attached, else whether the
// state is live. A controller plugged in or pulled out since the last
// set-up is found or dropped here.
int PollControllerDevices();
// An axis (0..63, or -3 and -2 the mouse) calibrated to -1..1 or 0..1.
float GetAxisValue(int axis);
float GetPedalAxisValue(int axis);
// Clears value and range of every record (and the axis numbers unless
// keepAxisNumbers is set).
void ResetAxisCalibration(int keepAxisNumbers);
void SetCalibrationLock(int locked);
// Makes a record's range symmetric about its current value, as wide as
// the nearer end allows. A value at or outside an end of the range would
// leave no width or an inverted range: then nothing changes and the
// answer is 0, else 1.
int CentreAxisRange(int record);
// The calibration file "data\misc\cfg.clb": 1 when saved or loaded.
int SaveCalibration();
int LoadCalibration();
// The steering force, -1..1, sent to the steering device.
void SetSteerForce(float force);
// Each frame while no car is driven: the force returns to 0 within a
// second.
void IdleForceFeedback();
// The name of a result code of the controllers' layer ("DIERR_UNPLUGGED").
const char* DirectInputErrorName(int code);
