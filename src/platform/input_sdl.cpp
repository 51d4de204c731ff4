// The input layer over SDL2's joystick and haptic interfaces, SDL2's virtual
// joysticks for tests, and the recording force-feedback back end.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/input.h"

namespace platform {

namespace {

// Lists the controllers SDL knows, opens them as InputDevice objects, scales their axes for the
// game and plays constant forces through SDL haptics. InputSystemCreate comes first; a listing
// then gives instance ids, and InputSystemCreateDevice turns such an id back into a device. An
// SDL-backed device has to be acquired before Poll and GetDeviceState answer, and Poll is what
// refreshes the values that GetDeviceState reads. While the recorder is on, the force-feedback
// listing holds recorded devices instead, whose force calls are appended to Recorder. Virtual
// joysticks enter through SDL itself, so they are listed and read like real ones.
constexpr int MaxStateAxes = 8, MaxStateHats = 4, MaxStateButtons = 32;
constexpr int32_t CentredHat = -1;
// The identities of the recording back end's devices start here, above any
// joystick instance SDL hands out in a run.
constexpr int32_t RecordedDeviceBase = 1 << 28;

// State of the recording back end. A device's position in devices is its number in each ForceCall
// and its offset from RecordedDeviceBase.
struct RecorderRecord {
    bool on = false;
    std::vector<std::pair<std::string, int>> devices;  // name, force axes
    std::vector<ForceCall> calls;
};
RecorderRecord Recorder;

// What the system listed last, so that a plugged or pulled controller
// shows as a change.
std::vector<int32_t> ListedIds;
// SystemOpen guards the listing and creation calls. HapticOpen may stay false while the system is
// open, and then no controller is listed with force feedback.
bool SystemOpen = false;
bool HapticOpen = false;

// The test's own handles on its virtual joysticks.
std::map<int, SDL_Joystick*> VirtualJoysticks;

// Controllers are read whether or not a window of the program has the
// focus: the devices are polled only while the game runs in front.
int InitJoystickSubsystem()
{
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // SDL counts these initialisations, so each successful call needs its own SDL_QuitSubSystem.
    // The input system and each virtual joystick hold one apiece.
    return SDL_InitSubSystem(SDL_INIT_JOYSTICK);
}

uint8_t KindOfType(SDL_JoystickType type)
{
    switch (type) {
    case SDL_JOYSTICK_TYPE_WHEEL: return InputKindDriving;
    case SDL_JOYSTICK_TYPE_FLIGHT_STICK:
    case SDL_JOYSTICK_TYPE_THROTTLE: return InputKindFlight;
    case SDL_JOYSTICK_TYPE_GUITAR:
    case SDL_JOYSTICK_TYPE_DRUM_KIT:
    case SDL_JOYSTICK_TYPE_DANCE_PAD: return InputKindOther;
    // Unknown types also land here, so a controller SDL cannot classify is treated as a gamepad.
    default: return InputKindGamepad;
    }
}

// Not a full inverse of KindOfType: InputKindOther becomes the unknown type, which KindOfType
// reads back as a gamepad.
SDL_JoystickType TypeOfKind(uint8_t kind)
{
    switch (kind) {
    case InputKindDriving: return SDL_JOYSTICK_TYPE_WHEEL;
    case InputKindFlight: return SDL_JOYSTICK_TYPE_FLIGHT_STICK;
    case InputKindGamepad: return SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    default: return SDL_JOYSTICK_TYPE_UNKNOWN;
    }
}

// Finds the current SDL index of an instance id, or -1 when it is not connected. Indices shift as
// controllers come and go while ids do not, so the index is looked up right before use and not
// stored.
int DeviceIndexOf(int32_t id)
{
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == id)
            return i;
    return -1;
}

// A hat's direction bits as hundredths of a degree clockwise from up.
uint32_t HatAngle(Uint8 bits)
{
    switch (bits) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    // The centred hat and impossible combinations such as up with down end here, as 0xFFFFFFFF
    // once cast to unsigned.
    default: return uint32_t(CentredHat);
    }
}

// One constant force uploaded to a haptic device. The haptic handle is borrowed from the SdlDevice
// that made the effect, so the effect has to be destroyed before that device closes the handle.
class HapticEffect final : public ForceEffect {
public:
    HapticEffect(SDL_Haptic* haptic, int id, int axes) : haptic(haptic), id(id), axes(axes) {}
    ~HapticEffect() override { SDL_HapticDestroyEffect(haptic, id); }
    InputResult Start() override { return SDL_HapticRunEffect(haptic, id, 1) == 0 ? InputOk : InputGeneric; }
    InputResult SetParameters(const int32_t direction[2], int32_t magnitude, bool start) override
    {
        // An update replaces the whole effect, so type and length are filled in again each time;
        // fields left at zero mean no delay and no envelope.
        SDL_HapticEffect effect{};
        effect.type = SDL_HAPTIC_CONSTANT;
        effect.constant.direction.type = SDL_HAPTIC_CARTESIAN;
        effect.constant.direction.dir[0] = direction[0];
        // An effect made for one axis drops the second component, whatever the caller passes.
        effect.constant.direction.dir[1] = axes > 1 ? direction[1] : 0;
        effect.constant.length = SDL_HAPTIC_INFINITY;
        // Magnitude runs from -10000 to 10000 and is clamped before scaling, so the product fits
        // in an int and the result in 16 bits: 5000 gives 16383, and 20000 is cut to 10000 and
        // gives 32767.
        effect.constant.level = Sint16(std::clamp(magnitude, -10000, 10000) * 32767 / 10000);
        if (SDL_HapticUpdateEffect(haptic, id, &effect) != 0)
            return InputGeneric;
        return start ? Start() : InputOk;
    }

private:
    SDL_Haptic* haptic;
    int id;
    int axes;
};

// An opened SDL joystick with its haptic side, if it has one. It owns both handles. A null haptic
// is normal and makes the force methods report no axes or no support.
class SdlDevice final : public InputDevice {
public:
    explicit SdlDevice(SDL_Joystick* joystick) : joystick(joystick)
    {
        if (SDL_JoystickIsHaptic(joystick) == SDL_TRUE)
            haptic = SDL_HapticOpenFromJoystick(joystick);
        // The starting range is SDL's own, with which GetDeviceState returns axis values unchanged
        // until SetAxisRange is called.
        for (int i = 0; i < MaxStateAxes; ++i)
            range[i][0] = -32768, range[i][1] = 32767;
    }
    ~SdlDevice() override
    {
        // The haptic handle was opened from the joystick, so it is closed first.
        if (haptic)
            SDL_HapticClose(haptic);
        SDL_JoystickClose(joystick);
    }
    InputResult SetDataFormat() override { return InputOk; }
    InputResult SetCooperativeLevel() override { return InputOk; }
    InputResult EnumObjects(std::vector<InputObject>& objects) override
    {
        objects.clear();
        const int axes = std::min(SDL_JoystickNumAxes(joystick), MaxStateAxes);
        // The first six axes are reported as axes and the next two as sliders counted from 0, so
        // SDL axis 7 becomes slider 1.
        for (int i = 0; i < axes; ++i)
            objects.push_back({i < 6 ? InputObjectKind::Axis : InputObjectKind::Slider, i < 6 ? i : i - 6});
        for (int i = 0; i < SDL_JoystickNumHats(joystick); ++i)
            objects.push_back({InputObjectKind::Hat, i});
        for (int i = 0; i < SDL_JoystickNumButtons(joystick); ++i)
            objects.push_back({InputObjectKind::Button, i});
        return InputOk;
    }
    InputResult SetAxisRange(int axis, int32_t minimum, int32_t maximum) override
    {
        // The axis number is SDL's, so slider 0 is axis 6 here. An empty or reversed range is
        // refused and the old one stays, which keeps the span in GetDeviceState positive.
        if (axis < 0 || axis >= MaxStateAxes || minimum >= maximum)
            return InputInvalidParam;
        range[axis][0] = minimum;
        range[axis][1] = maximum;
        return InputOk;
    }
    InputResult SetDeadZone(int32_t) override { return InputOk; }
    InputResult SetAutoCentre(bool on) override
    {
        // A device without auto-centring counts as success, so callers need not ask first.
        if (!haptic || !(SDL_HapticQuery(haptic) & SDL_HAPTIC_AUTOCENTER))
            return InputOk;
        return SDL_HapticSetAutocenter(haptic, on ? 100 : 0) == 0 ? InputOk : InputGeneric;
    }
    InputResult Acquire() override
    {
        // Acquiring only sets a flag that Poll and GetDeviceState check; SDL itself is not asked
        // for any hold on the device.
        if (SDL_JoystickGetAttached(joystick) != SDL_TRUE)
            return InputUnplugged;
        acquired = true;
        return InputOk;
    }
    InputResult Unacquire() override
    {
        acquired = false;
        return InputOk;
    }
    InputResult Poll() override
    {
        if (!acquired)
            return InputNotAcquired;
        // The update has to come before the attachment check, since it is what lets SDL notice a
        // pulled controller.
        SDL_JoystickUpdate();
        if (SDL_JoystickGetAttached(joystick) != SDL_TRUE) {
            // InputLost is reported once; later polls answer InputNotAcquired until Acquire
            // succeeds again.
            acquired = false;
            return InputLost;
        }
        return InputOk;
    }
    InputResult GetDeviceState(JoystickState& state) override
    {
        if (!acquired)
            return InputNotAcquired;
        // Axes, hats and buttons the controller lacks keep the initial values of JoystickState.
        state = {};
        const int axes = std::min(SDL_JoystickNumAxes(joystick), MaxStateAxes);
        for (int i = 0; i < axes; ++i) {
            // -32768..32767 onto the axis's range, the ends exactly.
            const int64_t raw = int64_t(SDL_JoystickGetAxis(joystick, i)) + 32768;
            // Computed in 64 bits, because the span of a wide range and its product with raw
            // overflow 32.
            const int64_t span = int64_t(range[i][1]) - range[i][0];
            // Adding half the divisor rounds to nearest. With a range of 0 to 1000, a centred axis
            // has raw 32768 and gives 65601535 / 131070 = 500; raw 0 gives 0 and raw 65535 gives
            // 1000.
            state.axes[i] = int32_t(range[i][0] + (raw * span * 2 + 65535) / (65535 * 2));
        }
        const int hats = std::min(SDL_JoystickNumHats(joystick), MaxStateHats);
        for (int i = 0; i < hats; ++i)
            state.hats[i] = HatAngle(SDL_JoystickGetHat(joystick, i));
        const int buttons = std::min(SDL_JoystickNumButtons(joystick), MaxStateButtons);
        for (int i = 0; i < buttons; ++i)
            state.buttons[i] = SDL_JoystickGetButton(joystick, i) ? 0x80 : 0;
        return InputOk;
    }
    // Capped at two because SetParameters takes a direction of two components.
    int ForceAxisCount() override { return haptic ? std::min(SDL_HapticNumAxes(haptic), 2) : 0; }
    InputResult CreateConstantForce(int axes, std::unique_ptr<ForceEffect>& effect) override
    {
        if (!haptic || !(SDL_HapticQuery(haptic) & SDL_HAPTIC_CONSTANT))
            return InputUnsupported;
        SDL_HapticEffect description{};
        description.type = SDL_HAPTIC_CONSTANT;
        description.constant.direction.type = SDL_HAPTIC_CARTESIAN;
        // The direction must not be a null vector, so the first axis is set. The level stays zero:
        // the effect exists but pushes nothing until SetParameters gives it a magnitude.
        description.constant.direction.dir[0] = 1;
        description.constant.length = SDL_HAPTIC_INFINITY;
        const int id = SDL_HapticNewEffect(haptic, &description);
        if (id < 0)
            return InputGeneric;
        // The result is not checked, so a device without gain control still gets its effect.
        SDL_HapticSetGain(haptic, 100);
        effect = std::make_unique<HapticEffect>(haptic, id, axes);
        return InputOk;
    }

private:
    SDL_Joystick* joystick;
    SDL_Haptic* haptic = nullptr;
    bool acquired = false;
    int32_t range[MaxStateAxes][2];
};

// Logs each call in order instead of driving hardware. SetParameters with start set adds a single
// entry carrying the flag, not a second Start entry, and the magnitude is logged unclamped.
class RecordingEffect final : public ForceEffect {
public:
    explicit RecordingEffect(int device) : device(device) {}
    InputResult Start() override
    {
        ForceCall call;
        call.device = device;
        call.kind = ForceCall::Start;
        Recorder.calls.push_back(call);
        return InputOk;
    }
    InputResult SetParameters(const int32_t direction[2], int32_t magnitude, bool start) override
    {
        ForceCall call;
        call.device = device;
        call.kind = ForceCall::SetParameters;
        call.direction[0] = direction[0];
        call.direction[1] = direction[1];
        call.magnitude = magnitude;
        call.start = start;
        Recorder.calls.push_back(call);
        return InputOk;
    }

private:
    int device;
};

// A force-feedback device of the recording back end: no axes or buttons of
// its own, its effects kept in the call list.
class RecordingDevice final : public InputDevice {
public:
    // The device argument is the index in Recorder.devices, not the instance id.
    RecordingDevice(int device, int axes) : device(device), axes(axes) {}
    InputResult SetDataFormat() override { return InputOk; }
    InputResult SetCooperativeLevel() override { return InputOk; }
    InputResult EnumObjects(std::vector<InputObject>& objects) override
    {
        objects.clear();
        return InputOk;
    }
    InputResult SetAxisRange(int, int32_t, int32_t) override { return InputOk; }
    InputResult SetDeadZone(int32_t) override { return InputOk; }
    InputResult SetAutoCentre(bool) override { return InputOk; }
    InputResult Acquire() override { return InputOk; }
    InputResult Unacquire() override { return InputOk; }
    InputResult Poll() override { return InputOk; }
    InputResult GetDeviceState(JoystickState& state) override
    {
        state = {};
        return InputOk;
    }
    int ForceAxisCount() override { return axes; }
    InputResult CreateConstantForce(int effectAxes, std::unique_ptr<ForceEffect>& effect) override
    {
        ForceCall call;
        call.device = device;
        call.kind = ForceCall::Create;
        call.axes = effectAxes;
        Recorder.calls.push_back(call);
        effect = std::make_unique<RecordingEffect>(device);
        return InputOk;
    }

private:
    int device;
    int axes;
};

} // namespace

InputResult InputSystemCreate()
{
    // Repeated calls take no further SDL reference, so a single InputSystemRelease undoes them
    // all.
    if (SystemOpen)
        return InputOk;
    if (InitJoystickSubsystem() != 0)
        return InputNotInitialised;
    // Missing haptics are not an error; controllers still work, only without force feedback.
    HapticOpen = SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0;
    SystemOpen = true;
    return InputOk;
}

void InputSystemRelease()
{
    if (!SystemOpen)
        return;
    if (HapticOpen)
        SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    SystemOpen = HapticOpen = false;
    ListedIds.clear();
}

InputResult InputSystemEnumDevices(bool forceFeedbackOnly, std::vector<InputDeviceInstance>& devices)
{
    devices.clear();
    if (!SystemOpen)
        return InputNotInitialised;
    SDL_JoystickUpdate();
    // With the recorder on, this listing leaves SDL's controllers out and ListedIds untouched. The
    // second recorded device gets the id RecordedDeviceBase + 1.
    if (forceFeedbackOnly && Recorder.on) {
        for (size_t i = 0; i < Recorder.devices.size(); ++i) {
            InputDeviceInstance instance;
            instance.id = RecordedDeviceBase + int32_t(i);
            instance.productName = Recorder.devices[i].first;
            instance.kind = InputKindDriving;
            instance.forceFeedback = true;
            devices.push_back(instance);
        }
        return InputOk;
    }
    // Only a full listing renews ListedIds, so a force-feedback listing in between cannot hide a
    // change from InputSystemDevicesChanged.
    if (!forceFeedbackOnly)
        ListedIds.clear();
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        InputDeviceInstance instance;
        instance.id = SDL_JoystickGetDeviceInstanceID(i);
        const char* name = SDL_JoystickNameForIndex(i);
        instance.productName = name ? name : "";
        instance.kind = KindOfType(SDL_JoystickGetDeviceType(i));
        // The axis count and haptic support need an open handle, so each joystick is opened
        // briefly. One that fails to open is still listed, with pedals and forceFeedback at their
        // defaults.
        if (SDL_Joystick* joystick = SDL_JoystickOpen(i)) {
            // A wheel's further axes are its pedals: two make dual pedals,
            // three or more a clutch as well.
            const int pedalAxes = SDL_JoystickNumAxes(joystick) - 1;
            // The first axis is the steering: four axes in all leave three for pedals and give 3,
            // three give 2, and two or fewer give 1.
            if (instance.kind == InputKindDriving)
                instance.pedals = uint8_t(pedalAxes >= 3 ? 3 : pedalAxes == 2 ? 2 : 1);
            instance.forceFeedback = !Recorder.on && HapticOpen && SDL_JoystickIsHaptic(joystick) == SDL_TRUE;
            SDL_JoystickClose(joystick);
        }
        if (!forceFeedbackOnly)
            ListedIds.push_back(instance.id);
        if (!forceFeedbackOnly || instance.forceFeedback)
            devices.push_back(instance);
    }
    return InputOk;
}

InputResult InputSystemCreateDevice(const InputDeviceInstance& instance, std::unique_ptr<InputDevice>& device)
{
    if (!SystemOpen)
        return InputNotInitialised;
    // Ids from RecordedDeviceBase up belong to the recorder and are valid only while it is on and
    // still holds that device.
    if (instance.id >= RecordedDeviceBase) {
        const size_t number = size_t(instance.id - RecordedDeviceBase);
        if (!Recorder.on || number >= Recorder.devices.size())
            return InputNotFound;
        device = std::make_unique<RecordingDevice>(int(number), Recorder.devices[number].second);
        return InputOk;
    }
    const int index = DeviceIndexOf(instance.id);
    SDL_Joystick* joystick = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
    if (!joystick)
        return InputNotFound;
    // The device takes over the open handle and closes it in its destructor.
    device = std::make_unique<SdlDevice>(joystick);
    return InputOk;
}

bool InputSystemDevicesChanged()
{
    if (!SystemOpen)
        return false;
    SDL_JoystickUpdate();
    const int count = SDL_NumJoysticks();
    // The list is compared but not renewed, so the answer stays true until the next full listing.
    // Before the first one ListedIds is empty, and any connected controller counts as a change.
    if (count != int(ListedIds.size()))
        return true;
    // Equal counts can hide one controller swapped for another, so ids are compared in order as
    // well.
    for (int i = 0; i < count; ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) != ListedIds[size_t(i)])
            return true;
    return false;
}

int VirtualControllerAttach(const VirtualControllerDescription& description)
{
    if (InitJoystickSubsystem() != 0)
        return -1;
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = Uint16(TypeOfKind(description.kind));
    desc.naxes = Uint16(description.axes);
    desc.nbuttons = Uint16(description.buttons);
    desc.nhats = Uint16(description.hats);
    desc.name = description.name.c_str();
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    SDL_Joystick* joystick = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
    if (!joystick) {
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        return -1;
    }
    // The handle is the instance id, so it equals the id a listing reports for this joystick. The
    // open joystick is kept because the setters below need it.
    const int handle = int(SDL_JoystickInstanceID(joystick));
    VirtualJoysticks[handle] = joystick;
    return handle;
}

void VirtualControllerDetach(int handle)
{
    auto found = VirtualJoysticks.find(handle);
    // An unknown or already detached handle stops here, so the subsystem reference taken by the
    // attach is given back only once.
    if (found == VirtualJoysticks.end())
        return;
    SDL_JoystickClose(found->second);
    VirtualJoysticks.erase(found);
    // Closing the handle leaves the virtual joystick connected, so its index can still be found by
    // id for the detach.
    const int index = DeviceIndexOf(handle);
    if (index >= 0)
        SDL_JoystickDetachVirtual(index);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

void VirtualControllerSetAxis(int handle, int axis, int value)
{
    auto found = VirtualJoysticks.find(handle);
    // Clamping keeps 40000 at 32767 where the bare cast would wrap to -25536. SDL applies the
    // value at its next joystick update, such as the one in Poll.
    if (found != VirtualJoysticks.end())
        SDL_JoystickSetVirtualAxis(found->second, axis, Sint16(std::clamp(value, -32768, 32767)));
}

void VirtualControllerSetButton(int handle, int button, int held)
{
    auto found = VirtualJoysticks.find(handle);
    if (found != VirtualJoysticks.end())
        SDL_JoystickSetVirtualButton(found->second, button, held ? 1 : 0);
}

// Takes SDL's direction bits, not an angle: up with right is 3 and reads back from GetDeviceState
// as 4500.
void VirtualControllerSetHat(int handle, int hat, int bits)
{
    auto found = VirtualJoysticks.find(handle);
    if (found != VirtualJoysticks.end())
        SDL_JoystickSetVirtualHat(found->second, hat, Uint8(bits));
}

void ForceRecorderUse(bool on)
{
    // Turning the recorder on or off drops its devices and calls, so devices are added after this
    // call.
    Recorder = {};
    Recorder.on = on;
}

int ForceRecorderAddDevice(const std::string& name, int axes)
{
    Recorder.devices.emplace_back(name, axes);
    return int(Recorder.devices.size()) - 1;
}

// Returns the live list, not a copy: later force calls add to it and ForceRecorderClearCalls
// empties it.
const std::vector<ForceCall>& ForceRecorderCalls() { return Recorder.calls; }
void ForceRecorderClearCalls() { Recorder.calls.clear(); }

} // namespace platform
