// What the devices give the race: the interface sounds, the effects mixed
// into the game sound, the game sound's start, listener and end, the
// controls polled each frame, the keys of the controls that drive the car,
// the steering force on the wheel, and the head tracker's data and the
// look axes that turn the driver's eye.
#include "devices/services.h"
#include "session/services.h"

namespace {

int ReadHeadTrackerLook(HeadTrackerLook& look)
{
    if (!PollHeadTracker())
        return 0;
    const HeadTrackerPoseRecord& pose = HeadTrackerPose;
    look = {pose.roll, pose.pitch, pose.yaw, pose.x, pose.y, pose.z};
    return 1;
}

// The look values of the last poll; the pitch or the roll axis assigned
// makes the three axes turn the eye together, else the heading axis alone.
int ReadLookAxes(float values[3])
{
    values[0] = ControllerValues.lookHeading;
    values[1] = ControllerValues.lookPitch;
    values[2] = ControllerValues.lookRoll;
    const auto assigned = [](int function) { return AxisTable[size_t(function)].axis != -1; };
    if (assigned(LookPAxisFunction) || assigned(LookRAxisFunction))
        return ThreeLookAxes;
    return assigned(LookHAxisFunction) ? HeadingLookAxis : NoLookAxes;
}

} // namespace

void InstallDevicesSessionHooks()
{
    RaceHooks hooks = GetRaceHooks();
    hooks.playInterfaceSound = PlayUiSound;
    hooks.playMixedEffect = QueueMixedEffect;
    hooks.startGameSound = StartDriveSound;
    hooks.publishSoundListener = PublishViewedCarListener;
    hooks.stopGameSound = EndSessionSound;
    hooks.readControllerControls = ReadControllerControls;
    SetRaceHooks(hooks);

    SessionInputHooks keys = GetSessionInputHooks();
    keys.controlKey = [](int control) {
        return control >= 0 && control < ControlCount ? int(ControlTable[size_t(control)].key) : -1;
    };
    keys.pedalMode = [] { return ControlsSettings.pedalMode; };
    keys.setSteerForce = SetSteerForce;
    keys.idleForceFeedback = IdleForceFeedback;
    keys.isHeadTrackerLoaded = [] { return HeadTrackerState == 0 ? 1 : 0; };
    keys.startHeadTracker = NP_StartDataTransmission;
    keys.stopHeadTracker = NP_StopDataTransmission;
    keys.unloadHeadTracker = UnloadHeadTracker;
    keys.readHeadTracker = ReadHeadTrackerLook;
    keys.lookAxes = ReadLookAxes;
    SetSessionInputHooks(keys);
}
