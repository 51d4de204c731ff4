// What the devices give the race: the interface sounds, the controls
// polled each frame, the keys of the controls that drive the car, and the
// steering force on the wheel, and the head tracker's data. Effects through the game-sound mix keep their silent
// body until the mixer plays them.
#include "devices/services.h"
#include "session/services.h"

void InstallDevicesSessionHooks()
{
    RaceHooks hooks = GetRaceHooks();
    hooks.playInterfaceSound = PlayUiSound;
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
