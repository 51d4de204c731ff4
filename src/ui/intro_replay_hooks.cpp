// The installed intro replay hooks.
#include "ui/intro_replay_hooks.h"

namespace {

// Installed by the multiplayer layer. Lives for the whole run.
IntroReplayHooks InstalledIntroReplayHooks;

} // namespace

const IntroReplayHooks& GetIntroReplayHooks() { return InstalledIntroReplayHooks; }
void SetIntroReplayHooks(const IntroReplayHooks& hooks) { InstalledIntroReplayHooks = hooks; }
