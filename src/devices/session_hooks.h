// The race's hooks that sound output and the controls serve.
#pragma once

// Installs the interface sounds and the controller polling into the race's
// hooks; the program calls it at start-up.
void InstallDevicesSessionHooks();
