// What the devices give the race: the interface sounds, the effects mixed
// into the game sound, the game sound's start, listener and end, the
// controls polled each frame, the keys of the controls that drive the car,
// the steering force on the wheel and the head tracker's data.
#include "devices/services.h"
#include "session/services.h"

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
    SetSessionInputHooks(keys);
}
