// Game controllers and force feedback: the attached controllers listed,
// opened and read as joystick states, and a constant-force effect on a
// force-feedback device, in the shape the controllers' code expects (an
// input system that lists devices, devices with a data format, a
// cooperation level, objects, ranges, polling and acquisition, and effects
// with parameters). Results are 0 or the negative codes below.
//
// The real back end is SDL2's joystick and haptic interfaces. For tests the
// layer attaches SDL2's virtual joysticks (no device needed), and a
// recording force-feedback back end stands in for the haptic devices: it
// lists the devices the test asks for and keeps every call made to their
// effects.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// Results of the input layer; the names are those its callers report.
enum InputResult : int32_t {
    InputOk = 0,
    InputGeneric = int32_t(0x80004005),        // DIERR_GENERIC
    InputUnsupported = int32_t(0x80004001),    // DIERR_UNSUPPORTED
    InputNotFound = int32_t(0x80070002),       // DIERR_NOTFOUND
    InputAccessDenied = int32_t(0x80070005),   // another program holds the device
    InputNotAcquired = int32_t(0x8007000C),    // DIERR_NOTACQUIRED
    InputNotInitialised = int32_t(0x80070015), // DIERR_NOTINITIALIZED
    InputLost = int32_t(0x8007001E),           // DIERR_INPUTLOST
    InputInvalidParam = int32_t(0x80070057),   // DIERR_INVALIDPARAM
    InputUnplugged = int32_t(0x80040209),      // DIERR_UNPLUGGED
};

// The kind of a controller: 2 driving, 3 flight, 1 first-person, 4 joystick
// or gamepad, 0 any other.
enum InputDeviceKind : uint8_t {
    InputKindOther = 0, InputKindFirstPerson = 1, InputKindDriving = 2, InputKindFlight = 3,
    InputKindGamepad = 4,
};

// One attached controller as the system lists it.
struct InputDeviceInstance {
    int32_t id = -1;              // the back end's identity of the device
    std::string productName;
    uint8_t kind = InputKindOther;
    uint8_t pedals = 1;           // driving: 3 three pedals, 2 dual pedals, else 1
    bool forceFeedback = false;   // listed among the force-feedback devices
};

// The joystick state a device reports: eight axes in the range set on them,
// four point-of-view hats in hundredths of a degree clockwise from up
// (0xFFFFFFFF centred) and 32 button bytes (0x80 held).
struct JoystickState {
    int32_t axes[8] = {};         // X, Y, Z, Rx, Ry, Rz, slider 0, slider 1
    uint32_t hats[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    uint8_t buttons[32] = {};
};
static_assert(sizeof(JoystickState) == 80);

// An object of a device, as EnumObjects lists them.
enum class InputObjectKind : uint8_t { Axis, Slider, Hat, Button };
struct InputObject {
    InputObjectKind kind = InputObjectKind::Axis;
    int index = 0;  // axis 0..5 (X..Rz), slider 0..1, hat or button number
};

// A constant-force effect: Cartesian direction on up to two axes,
// magnitude -10000..10000, infinite duration, gain 10000.
class ForceEffect {
public:
    virtual ~ForceEffect() = default;
    virtual InputResult Start() = 0;
    // Sets the direction and magnitude; start set restarts the effect.
    virtual InputResult SetParameters(const int32_t direction[2], int32_t magnitude, bool start) = 0;
};

// One opened controller.
class InputDevice {
public:
    virtual ~InputDevice() = default;
    // The standard joystick data format (the only one this layer knows).
    virtual InputResult SetDataFormat() = 0;
    // Exclusive use while the window is in front.
    virtual InputResult SetCooperativeLevel() = 0;
    virtual InputResult EnumObjects(std::vector<InputObject>& objects) = 0;
    // The range that an axis (0..7: X..Rz, slider 0, slider 1) reports in.
    virtual InputResult SetAxisRange(int axis, int32_t minimum, int32_t maximum) = 0;
    virtual InputResult SetDeadZone(int32_t deadZone) = 0;
    virtual InputResult SetAutoCentre(bool on) = 0;
    virtual InputResult Acquire() = 0;
    virtual InputResult Unacquire() = 0;
    // Reads the device: InputNotAcquired before Acquire, InputLost once it
    // was pulled out.
    virtual InputResult Poll() = 0;
    virtual InputResult GetDeviceState(JoystickState& state) = 0;
    // The axes that carry force actuators.
    virtual int ForceAxisCount() = 0;
    // A constant-force effect on the first axes (1 or 2) of the device.
    virtual InputResult CreateConstantForce(int axes, std::unique_ptr<ForceEffect>& effect) = 0;
};

// Opens the input system (the joystick and haptic interfaces).
InputResult InputSystemCreate();
// Closes it; devices must be released first.
void InputSystemRelease();
// The attached controllers in the system's order, or only the
// force-feedback capable ones.
InputResult InputSystemEnumDevices(bool forceFeedbackOnly, std::vector<InputDeviceInstance>& devices);
InputResult InputSystemCreateDevice(const InputDeviceInstance& instance, std::unique_ptr<InputDevice>& device);
// Brings the system's device list up to date (plugged in and pulled out
// controllers) and answers whether it changed since the last enumeration.
bool InputSystemDevicesChanged();

// Virtual controllers (tests): attached through SDL2's virtual joysticks,
// they list and read as real ones.
struct VirtualControllerDescription {
    std::string name;
    uint8_t kind = InputKindGamepad;
    int axes = 0, buttons = 0, hats = 0;
};
// Attaches one; answers its handle (0 or more), -1 on failure.
int VirtualControllerAttach(const VirtualControllerDescription& description);
void VirtualControllerDetach(int handle);
// Sets an axis (-32768..32767), a button (0 or 1) or a hat (the bits 1 up,
// 2 right, 4 down, 8 left); seen at the next poll.
void VirtualControllerSetAxis(int handle, int axis, int value);
void VirtualControllerSetButton(int handle, int button, int held);
void VirtualControllerSetHat(int handle, int hat, int bits);

// The recording force-feedback back end (tests): while on, the
// force-feedback devices listed are those added here instead of the
// haptic devices, and every effect call on them is kept.
struct ForceCall {
    int device = 0;        // the order in which ForceRecorderAddDevice added it
    enum Kind : uint8_t { Create, Start, SetParameters } kind = Create;
    int axes = 0;          // Create
    int32_t direction[2] = {};
    int32_t magnitude = 0;
    bool start = false;
};
void ForceRecorderUse(bool on);
// Adds a device with this many force axes (1 or 2); answers its number.
int ForceRecorderAddDevice(const std::string& name, int axes);
const std::vector<ForceCall>& ForceRecorderCalls();
void ForceRecorderClearCalls();

} // namespace platform
