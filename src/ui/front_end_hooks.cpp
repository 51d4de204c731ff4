// The front-end screens' hooks into the multiplayer layer, as installed.
#include "ui/local.h"
#include "ui/race_setup.h"

namespace {

// Starts with the defaults written in the header, so callers get the no-network answers until
// SetFrontEndHooks copies in a whole new set.
FrontEndHooks InstalledFrontEndHooks;

} // namespace

// Refers to the installed object itself, so a reference kept by a caller shows later changes.
const FrontEndHooks& GetFrontEndHooks() { return InstalledFrontEndHooks; }
void SetFrontEndHooks(const FrontEndHooks& hooks) { InstalledFrontEndHooks = hooks; }
// Brings back the header's defaults, which are null for sendTrackRequest and sendLayout.
void ResetFrontEndHooks() { InstalledFrontEndHooks = {}; }

namespace {

OptionsHooks InstalledOptionsHooks;

} // namespace

const OptionsHooks& GetOptionsHooks() { return InstalledOptionsHooks; }
void SetOptionsHooks(const OptionsHooks& hooks) { InstalledOptionsHooks = hooks; }
void ResetOptionsHooks() { InstalledOptionsHooks = {}; }

namespace {

RaceSetupRoadHooks InstalledRoadHooks;

} // namespace

const RaceSetupRoadHooks& GetRaceSetupRoadHooks() { return InstalledRoadHooks; }
void SetRaceSetupRoadHooks(const RaceSetupRoadHooks& hooks) { InstalledRoadHooks = hooks; }
