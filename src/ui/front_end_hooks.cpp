// The front-end screens' hooks into the multiplayer layer, as installed.
#include "ui/local.h"

namespace {

FrontEndHooks InstalledFrontEndHooks;

} // namespace

const FrontEndHooks& GetFrontEndHooks() { return InstalledFrontEndHooks; }
void SetFrontEndHooks(const FrontEndHooks& hooks) { InstalledFrontEndHooks = hooks; }
void ResetFrontEndHooks() { InstalledFrontEndHooks = {}; }
