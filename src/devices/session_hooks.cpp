// What the devices give the race: the interface sounds, the effects mixed
// into the game sound, the game sound's start, listener and end, and the
// controls polled each frame.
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
}
