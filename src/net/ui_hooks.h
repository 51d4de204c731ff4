// The interface's hooks that the multiplayer layer serves.
#pragma once

// Installs the participants' names of chat lines into the message list's
// hooks and the session's state and packets into the front-end screens'
// hooks; the program calls it at start-up.
void InstallNetUiHooks();
// Installs the frame road's functions into the race setup's hooks; part of
// InstallNetUiHooks.
void InstallNetRaceSetupHooks();
