// What the devices give the race: the interface sounds and the controls
// polled each frame. Effects through the game-sound mix keep their silent
// body until the mixer plays them.
#include "devices/services.h"
#include "session/services.h"

void InstallDevicesSessionHooks()
{
    RaceHooks hooks = GetRaceHooks();
    hooks.playInterfaceSound = PlayUiSound;
    hooks.readControllerControls = ReadControllerControls;
    SetRaceHooks(hooks);
}
