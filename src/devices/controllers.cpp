// The game controllers: set up through the input layer, read each frame
// into the calibration records and the button states, and force feedback
// on the chosen steering device.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "devices/local.h"
#include "platform/input.h"

// Sets up the game controllers, turns their readings into calibrated axis values and a flat array
// of held buttons, and drives a constant force on one steering device. InitDirectInput must come
// first: it opens the devices and gives each a run of calibration records and button slots.
// PollControllerDevices then refreshes those records, and GetAxisValue and GetPedalAxisValue scale
// them on request. The force side opens its own device in InitForceFeedback, after which
// SetSteerForce and IdleForceFeedback send forces to it. All of them share the controllers record,
// whose state is 0 when released, 1 when set up and 2 once an axis has given a nonzero reading.
const AxisCalibrationRecord& AxisCalibration = MutableDevices.controllers.calibration;
const ButtonStatesRecord& ButtonStates = MutableDevices.controllers.buttons;

namespace {

constexpr int AxisRange = 1000;
constexpr int ButtonsPerController = 32;
constexpr int MaxHats = 4;
constexpr int MaxForceAxes = 2;
constexpr int MaxForce = 10000;
constexpr int IdleZeroMs = 1000;
// Message colours: the set-up's failures, and a force device that could
// not be set up (light grey).
constexpr int FailureColour = 9, NoticeColour = 0, ForceDeviceColour = 18;

// The open devices and the steering effect; what the records describe.
struct ControllerInterfaces {
    std::array<std::unique_ptr<platform::InputDevice>, MaxControllers> devices;
    // Indexed by controller and axis number: 0 to 5 for plain axes, 6 and 7 for the other
    // axis-like objects.
    std::array<std::array<bool, 8>, MaxControllers> axisPresent{};
    // How many calibration records each controller owns, counted from its firstAxis.
    // PollControllerDevice uses it to stop before the next controller's records.
    std::array<int, MaxControllers> axisRecords{};
    // A device opened separately from those in devices, even when both stand for the same
    // controller. It and forceEffect are set together and released together, so testing either one
    // is enough.
    std::unique_ptr<platform::InputDevice> forceDevice;
    std::unique_ptr<platform::ForceEffect> forceEffect;
    // Set once the input system has been created, so that a release after a failed creation does
    // not release it.
    bool systemOpen = false;
};
ControllerInterfaces Interfaces;

ControllersRecord& Controllers() { return MutableDevices.controllers; }

void ReportFailure(const char* operation, int code)
{
    char text[160];
    std::snprintf(text, sizeof text, "DI : %s - %s", operation, DirectInputErrorName(code));
    GetInterfaceHooks().printMessage(text, FailureColour);
}

void ReportDeviceFailure(int index, const char* operation, int code)
{
    char text[200];
    std::snprintf(text, sizeof text, "Controller %d (%s) : %s - %s", index,
                  Controllers().devices[size_t(index)].productName, operation, DirectInputErrorName(code));
    GetInterfaceHooks().printMessage(text, NoticeColour);
}

void ReleaseForceDevice()
{
    // The effect goes before the device it was created on, and the device is unacquired before it
    // is destroyed.
    Interfaces.forceEffect.reset();
    if (Interfaces.forceDevice)
        Interfaces.forceDevice->Unacquire();
    Interfaces.forceDevice.reset();
    Controllers().forceAxes = 0;
}

// Lists the device's objects: every axis gets the range -1000..1000 and a
// calibration record while records remain; hats take four buttons each.
platform::InputResult EnumerateObjects(int index)
{
    ControllersRecord& c = Controllers();
    platform::InputDevice& device = *Interfaces.devices[size_t(index)];
    ControllerInfo& info = c.devices[size_t(index)];
    std::vector<platform::InputObject> objects;
    const platform::InputResult result = device.EnumObjects(objects);
    if (result != platform::InputOk)
        return result;
    for (const platform::InputObject& object : objects) {
        if (object.kind == platform::InputObjectKind::Hat) {
            // Hats beyond the fourth get no button slots, which keeps info.hats a valid bound for
            // the polling loop.
            if (info.hats < MaxHats) {
                ++info.hats;
                c.buttons.count += 4;
            }
            continue;
        }
        if (object.kind == platform::InputObjectKind::Button)
            continue;
        // Objects that are neither hat, button nor plain axis are numbered from 6, so the second
        // of them becomes axis 7.
        const int axis = object.kind == platform::InputObjectKind::Axis ? object.index : 6 + object.index;
        // An axis number outside 0..7 or a refused range ends the listing here, but the function
        // still reports success and the device keeps what was listed so far.
        if (axis < 0 || axis >= 8 || device.SetAxisRange(axis, -AxisRange, AxisRange) != platform::InputOk)
            break;
        // With the records used up, further axes stay unmarked and are not polled, while hats
        // later in the list are still counted.
        if (c.calibration.count >= MaxCalibratedAxes)
            continue;
        Interfaces.axisPresent[size_t(index)][size_t(axis)] = true;
        ++Interfaces.axisRecords[size_t(index)];
        c.calibration.axes[size_t(c.calibration.count++)].axis = int16_t(axis);
    }
    return platform::InputOk;
}

// Sets up one listed device: data format, cooperation, objects. A failure
// is reported and leaves the device unusable.
void SetupController(int index)
{
    ControllersRecord& c = Controllers();
    ControllerInfo& info = c.devices[size_t(index)];
    platform::InputDevice& device = *Interfaces.devices[size_t(index)];
    // Both starts must be noted before EnumObjects runs, since it advances the two counts.
    info.firstAxis = c.calibration.count;
    info.firstButton = c.buttons.count;
    const struct {
        const char* name;
        platform::InputResult (*step)(platform::InputDevice&, int);
    } steps[] = {
        {"SetDataFormat", [](platform::InputDevice& d, int) { return d.SetDataFormat(); }},
        {"SetCooperativeLevel", [](platform::InputDevice& d, int) { return d.SetCooperativeLevel(); }},
        {"EnumObjects", [](platform::InputDevice&, int i) { return EnumerateObjects(i); }},
    };
    // The steps run in this order and the first failure ends the set-up, leaving usable false so
    // that the device is not polled.
    for (const auto& step : steps) {
        const platform::InputResult result = step.step(device, index);
        if (result != platform::InputOk) {
            ReportDeviceFailure(index, step.name, result);
            return;
        }
    }
    if (ControlsSettings.removeDeadZones)
        device.SetDeadZone(0);
    // Added after the hats' slots, but the order of counting does not matter: the device's block
    // is 32 buttons followed by 4 slots per hat. A device with one hat that starts at 0 has its
    // buttons at 0..31 and the hat at 32..35, and the next device starts at 36.
    c.buttons.count += ButtonsPerController;
    info.usable = true;
}

// The next calibration record takes the axis value: clamped into a locked
// range, or widening an unlocked one.
void CalibrateAxis(AxisCalibrationEntry& record, int value, bool locked)
{
    // In a locked range of -800..900 a reading of 950 is stored as 900. Unlocked, the same reading
    // is stored as it is and moves the maximum to 950.
    if (locked) {
        record.value = int16_t(value < record.minimum ? record.minimum : value > record.maximum ? record.maximum : value);
        return;
    }
    record.value = int16_t(value);
    if (value < record.minimum)
        record.minimum = int16_t(value);
    if (value > record.maximum)
        record.maximum = int16_t(value);
}

// Only an exact match counts, so a hat at 4500, between two directions, holds neither of them.
bool HatHolds(uint32_t angle, uint32_t direction) { return angle == direction; }

void PollControllerDevice(int index)
{
    ControllersRecord& c = Controllers();
    const ControllerInfo& info = c.devices[size_t(index)];
    platform::InputDevice& device = *Interfaces.devices[size_t(index)];
    // A failed poll tries to acquire the device again and leaves the values of the last good
    // reading in place until a later call.
    if (device.Poll() != platform::InputOk) {
        device.Acquire();
        return;
    }
    platform::JoystickState state;
    if (device.GetDeviceState(state) != platform::InputOk)
        return;
    // Until some axis reads nonzero the readings are dropped, buttons included, so that all-zero
    // values do not enter the calibration. The state is shared: the first controller to move opens
    // the way for the others too.
    if (c.state != 2) {
        bool moved = false;
        for (int32_t axis : state.axes)
            moved |= axis != 0;
        if (!moved)
            return;
        c.state = 2;
    }
    // Walks the axis numbers upwards and hands each present axis the next of this controller's
    // records.
    int record = info.firstAxis;
    const int lastRecord = info.firstAxis + Interfaces.axisRecords[size_t(index)];
    for (int axis = 0; axis < 8 && record < lastRecord; ++axis) {
        if (!Interfaces.axisPresent[size_t(index)][size_t(axis)])
            continue;
        // A record flagged in widening goes on widening even under the lock; the shift binds
        // before the mask, so this tests the bit of this record.
        const bool held = c.calibration.locked != 0 && !(c.calibration.widening >> record & 1);
        CalibrateAxis(c.calibration.axes[size_t(record++)], state.axes[axis], held);
    }
    for (int b = 0; b < ButtonsPerController; ++b)
        c.buttons.held[size_t(info.firstButton + b)] = state.buttons[b];
    for (int h = 0; h < info.hats; ++h) {
        const int first = info.firstButton + ButtonsPerController + h * 4;
        // The four directions are 0, 9000, 18000 and 27000, hundredths of a degree. A matching one
        // is stored as 0x80, the others as 0.
        for (int d = 0; d < 4; ++d)
            c.buttons.held[size_t(first + d)] = HatHolds(state.hats[h], uint32_t(d) * 9000) ? 0x80 : 0;
    }
}

// Sets up the steering device: its format, exclusive use, no auto-centring,
// and a constant-force effect on its force axes.
bool SetupForceDevice(const platform::InputDeviceInstance& instance)
{
    std::unique_ptr<platform::InputDevice> device;
    const platform::InputResult created = platform::InputSystemCreateDevice(instance, device);
    if (created != platform::InputOk) {
        ReportFailure("CreateDevice", created);
        return false;
    }
    device->SetDataFormat();
    device->SetCooperativeLevel();
    device->SetAutoCentre(false);
    int axes = device->ForceAxisCount();
    axes = axes > MaxForceAxes ? MaxForceAxes : axes;
    std::unique_ptr<platform::ForceEffect> effect;
    if (device->CreateConstantForce(axes, effect) != platform::InputOk) {
        LogPrintf("CreateEffect failed (%d axes)", axes);
        return false;
    }
    if (!effect) {
        LogLine("NULL effect");
        return false;
    }
    // Ownership moves only now that everything has succeeded. On the earlier returns the local
    // pointers destroy the device and leave the shared pair empty.
    Interfaces.forceDevice = std::move(device);
    Interfaces.forceEffect = std::move(effect);
    Controllers().forceAxes = axes;
    return true;
}

void RestartForceEffects()
{
    if (!Interfaces.forceDevice)
        return;
    const platform::InputResult acquired = Interfaces.forceDevice->Acquire();
    // A denied acquisition is not reported, and the effect is started whatever the result was.
    if (acquired != platform::InputOk && acquired != platform::InputAccessDenied)
        ReportFailure("FFDevice", acquired);
    const platform::InputResult started = Interfaces.forceEffect->Start();
    if (started != platform::InputOk)
        ReportFailure("Effect", started);
}

// Finds the force-feedback controllers and gives the chosen one the
// steering effect; answers how many were found, or the error.
int FindForceDevices(int& found)
{
    found = 0;
    if (!ControlsSettings.forceFeedback)
        return 0;
    std::vector<platform::InputDeviceInstance> devices;
    const platform::InputResult result = platform::InputSystemEnumDevices(true, devices);
    if (result != platform::InputOk)
        return result;
    found = int(devices.size());
    // The setting counts within the force-feedback list, not within the controllers listed by
    // InitDirectInput. When it matches no entry, nothing is set up and no message appears.
    for (int n = 0; n < found; ++n)
        if (n == ControlsSettings.forceFeedbackDevice && !SetupForceDevice(devices[size_t(n)]))
            GetInterfaceHooks().printMessage("Could not set up FF steer device", ForceDeviceColour);
    return 0;
}

// The effect must exist: callers test forceEffect first.
void SendForce(const int32_t direction[2], int32_t magnitude)
{
    Interfaces.forceEffect->SetParameters(direction, magnitude, true);
}

} // namespace

// Releases in order of dependence: the force effect and its device, the controllers, then the
// input system. The final reset also clears the axis tables, so a second call finds nothing left
// to release.
void ReleaseControllerInterfaces()
{
    ReleaseForceDevice();
    for (auto& device : Interfaces.devices) {
        if (device)
            device->Unacquire();
        device.reset();
    }
    if (Interfaces.systemOpen)
        platform::InputSystemRelease();
    Interfaces = {};
}

int ControllerCount() { return Controllers().count; }
const ControllerInfo& GetControllerInfo(int index) { return Controllers().devices[size_t(index)]; }
int DirectInputState() { return Controllers().state; }

// Leaves the device count and their usable flags standing; PollControllerDevices therefore also
// tests the device pointers.
void ReleaseControllers()
{
    ReleaseControllerInterfaces();
    // Released controllers hold no button until they are set up again.
    Controllers().buttons.held = {};
    Controllers().state = 0;
}

// Answers 0 on success or when no controller is listed, 1 when none of those listed could be set
// up, and otherwise the input layer's error code.
int InitDirectInput()
{
    ControllersRecord& c = Controllers();
    if (c.state != 0)
        ReleaseControllers();
    c.devices = {};
    c.count = 0;
    c.buttons = {};
    // Only axis numbers and values are cleared here; the minimum and maximum of each record stay.
    for (AxisCalibrationEntry& record : c.calibration.axes)
        record.axis = record.value = 0;
    c.calibration.count = 0;
    c.forceDeviceCount = 0;
    // Set before the system is created, so after a failure the next call still goes through
    // ReleaseControllers first.
    c.state = 1;

    platform::InputResult result = platform::InputSystemCreate();
    if (result != platform::InputOk) {
        ReportFailure("DirectInput8Create", result);
        return result;
    }
    Interfaces.systemOpen = true;
    std::vector<platform::InputDeviceInstance> listed;
    result = platform::InputSystemEnumDevices(false, listed);
    if (result != platform::InputOk) {
        ReportFailure("EnumDevices", result);
        return result;
    }
    for (const platform::InputDeviceInstance& instance : listed) {
        if (c.count >= MaxControllers)
            break;
        std::unique_ptr<platform::InputDevice> device;
        // A device that cannot be created is passed over without taking an index, so the devices
        // in use stay contiguous from 0.
        if (platform::InputSystemCreateDevice(instance, device) != platform::InputOk)
            continue;
        ControllerInfo& info = c.devices[size_t(c.count)];
        std::snprintf(info.productName, sizeof info.productName, "%s", instance.productName.c_str());
        info.kind = instance.kind;
        info.pedals = instance.pedals;
        Interfaces.devices[size_t(c.count++)] = std::move(device);
    }
    if (c.count == 0)
        return 0;
    bool anyUsable = false;
    for (int i = 0; i < c.count; ++i) {
        SetupController(i);
        anyUsable |= c.devices[size_t(i)].usable;
    }
    if (!anyUsable)
        return 1;
    // Comes after the set-up, when the records have been counted and carry their axis numbers.
    LoadCalibration();
    return 0;
}

// Answers 1 when there is no controller to wait for or readings have begun, and 0 while the
// controllers have yet to show a nonzero axis.
int PollControllerDevices()
{
    ControllersRecord& c = Controllers();
    if (c.state != 0 && platform::InputSystemDevicesChanged()) {
        // A controller was plugged in or pulled out: set them up again.
        LogLine("controllers changed");
        // Must be read before InitDirectInput, which releases the effect along with everything
        // else.
        const bool force = Interfaces.forceEffect != nullptr;
        InitDirectInput();
        if (force)
            InitForceFeedback();
    }
    if (c.count == 0)
        return 1;
    for (int i = 0; i < c.count; ++i)
        if (c.devices[size_t(i)].usable && Interfaces.devices[size_t(i)])
            PollControllerDevice(i);
    return c.state == 2 ? 1 : 0;
}

// Gives -1..1 for a mouse axis, and for a calibration record its place in the range seen. With a
// range of -1000..1000, a value of 500 lies at 0.75 of the range and gives (0.75 - 0.5) * 2 = 0.5.
// Unknown axes and ranges without width give 0.
float GetAxisValue(int axis)
{
    if (axis == MouseHorizontalAxis || axis == MouseVerticalAxis) {
        const int along = axis == MouseHorizontalAxis ? 0 : 1;
        const int size = along == 0 ? ScreenSize.client.width : ScreenSize.client.height;
        if (size <= 0)
            return 0;
        // The window's middle is zero: at a width of 800 and a sensitivity of 1, pixel 600 gives
        // (600 - 400) * 2 / 800 = 0.5. A higher sensitivity reaches the clamp before the window's
        // edge.
        const float half = float(size) / 2;
        const float v = (float(InputState.lastMousePixel[along]) - half) * 2 / float(size) *
                        ControlsSettings.mouseSensitivity[along];
        return v < -1 ? -1 : v > 1 ? 1 : v;
    }
    if (axis < 0 || axis >= MaxCalibratedAxes)
        return 0;
    const AxisCalibrationEntry& record = AxisCalibration.axes[size_t(axis)];
    if (record.maximum == record.minimum)
        return 0;
    return (float(record.value - record.minimum) / float(record.maximum - record.minimum) - 0.5f) * 2;
}

// The one-sided counterpart of GetAxisValue, running 0..1 from the range's minimum to its maximum:
// 500 in -1000..1000 gives 0.75. The mouse counts from the window's left or top edge, without the
// sensitivity setting.
float GetPedalAxisValue(int axis)
{
    if (axis == MouseHorizontalAxis || axis == MouseVerticalAxis) {
        const int along = axis == MouseHorizontalAxis ? 0 : 1;
        const int size = along == 0 ? ScreenSize.client.width : ScreenSize.client.height;
        if (size <= 0)
            return 0;
        const float v = float(InputState.lastMousePixel[along]) / float(size);
        return v < 0 ? 0 : v > 1 ? 1 : v;
    }
    if (axis < 0 || axis >= MaxCalibratedAxes)
        return 0;
    const AxisCalibrationEntry& record = AxisCalibration.axes[size_t(axis)];
    // Avoids a division by zero while no range has been seen.
    if (record.maximum == record.minimum)
        return 0;
    return float(record.value - record.minimum) / float(record.maximum - record.minimum);
}

// Puts the ranges and values back to their defaults. The axis number is part of the same record,
// so it has to be carried over when the caller wants the assignment kept.
void ResetAxisCalibration(int keepAxisNumbers)
{
    for (AxisCalibrationEntry& record : Controllers().calibration.axes) {
        const int16_t axis = record.axis;
        record = {};
        if (keepAxisNumbers)
            record.axis = axis;
    }
    NoteZeroWidthRanges();
}

// The widening flags are renewed at the moment of locking, so a range that has gained width by
// then is held from here on. The result is saved at once.
void SetCalibrationLock(int locked)
{
    Controllers().calibration.locked = locked ? 1 : 0;
    NoteZeroWidthRanges();
    SaveCalibration();
}

// Centring needs some room on both sides of the value: a range that would
// come out narrower than this (the value at or beyond an end of the range
// seen) stays as it is.
constexpr int MinimumCentredHalfRange = 1;

// Makes the current value the middle of its range by trimming the longer side. With a range of
// -1000..800 and a value of 100, the sides are 1100 and 700, so the range becomes -600..800 and
// GetAxisValue then gives 0. Answers 1 when the range was changed.
int CentreAxisRange(int record)
{
    AxisCalibrationRecord& calibration = Controllers().calibration;
    if (record < 0 || record >= MaxCalibratedAxes)
        return 0;
    AxisCalibrationEntry& entry = calibration.axes[size_t(record)];
    const int c = entry.value;
    const int half = std::min(entry.maximum - c, c - entry.minimum);
    if (half < MinimumCentredHalfRange)
        return 0;
    entry.minimum = int16_t(c - half);
    entry.maximum = int16_t(c + half);
    NoteZeroWidthRanges();
    return 1;
}

// Rebuilds the whole mask from the ranges, one bit per record, so record 3 sets bit 3. A flag is
// not dropped while polling widens the range; that waits for the next call. The 64-bit mask limits
// the record count to 64.
void NoteZeroWidthRanges()
{
    // A lock on a range that has no width would hold its axis at 0 for
    // good: such a record keeps following the extremes it sees.
    AxisCalibrationRecord& calibration = Controllers().calibration;
    calibration.widening = 0;
    for (size_t i = 0; i < calibration.axes.size(); ++i)
        if (calibration.axes[i].maximum <= calibration.axes[i].minimum)
            calibration.widening |= uint64_t(1) << i;
}

int InitForceFeedback()
{
    ControllersRecord& c = Controllers();
    // Force feedback is set up only after InitDirectInput has listed at least one controller.
    if (c.count == 0)
        return 0;
    ReleaseForceDevice();
    // A chosen device that is not among those found falls back to the
    // first, once, and only when there is a first to fall back to.
    bool retried = false;
    for (;;) {
        int found = 0;
        const int result = FindForceDevices(found);
        if (result != 0)
            return result;
        c.forceDeviceCount = found;
        RestartForceEffects();
        const int chosen = ControlsSettings.forceFeedbackDevice;
        const int shift = ControlsSettings.forceFeedbackShiftDevice;
        // Either setting out of range resets both. With one device found, a steering choice of 0
        // and a shift choice of 1 count as outside, and the second round runs with 0 and 0.
        const bool outside = chosen < 0 || chosen >= found || shift < 0 || shift >= found;
        if (!outside || found == 0 || retried)
            return 0;
        retried = true;
        ReleaseForceDevice();
        MutableDevices.controlsSettings.forceFeedbackDevice = 0;
        MutableDevices.controlsSettings.forceFeedbackShiftDevice = 0;
    }
}

void SetSteerForce(float force)
{
    if (!Interfaces.forceEffect)
        return;
    ControllersRecord& c = Controllers();
    // Starts at the limit, so the first IdleForceFeedback call after a force sends zero at once
    // instead of a second later.
    c.idleMs = IdleZeroMs;
    long m = std::lrint(double(force) * MaxForce);
    m = m < -MaxForce ? -MaxForce : m > MaxForce ? MaxForce : m;
    // With two axes the sign goes into the direction and the strength is positive; with one axis
    // the strength itself carries the sign. A force of -0.25 becomes direction -2500 with
    // magnitude 2500, or direction 0 with magnitude -2500.
    const int32_t direction[2] = {c.forceAxes >= 2 ? int32_t(m) : 0, 0};
    SendForce(direction, c.forceAxes >= 2 ? int32_t(std::labs(m)) : int32_t(m));
}

// Sends a zero force on the first call after SetSteerForce, then repeats it each time another 1000
// ms of real time have added up.
void IdleForceFeedback()
{
    ControllersRecord& c = Controllers();
    c.idleMs += GameTime.realElapsedMs;
    if (c.idleMs < IdleZeroMs)
        return;
    c.idleMs = 0;
    if (!Interfaces.forceEffect)
        return;
    const int32_t direction[2] = {0, 0};
    SendForce(direction, 0);
}
