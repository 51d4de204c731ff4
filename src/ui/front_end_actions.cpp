// Actions the front end's screens and keys share: freeing the loaded
// world with the graphics made again around it, and the sound output
// switched off and on.
#include <cstdio>

#include "devices/services.h"
#include "ui/local.h"
#include "ui/options_hooks.h"
#include "world/services.h"

namespace {
// The sound switch's report is green (caret colour 2).
constexpr int SoundSwitchColour = 2;
} // namespace

void UnloadWorld()
{
    if (CurrentWorld == nullptr)
        return;
    const int soundWasPlaying = StopLoopingSound();
    FreeWorld();
    // The world's light maps and meshes went with it: every graphics
    // resource is freed and made again without them.
    if (ProgramMode.graphicsOn)
        GetOptionsHooks().rebuildGraphics();
    if (soundWasPlaying)
        RestartLoopingSound();
}

void ToggleSound()
{
    if (IsSoundRunning())
        StopSound();
    else
        StartSound();
    char line[64];
    std::snprintf(line, sizeof line, GetText(TX_3a_shnsound),
                  GetText(IsSoundRunning() ? TX_3a_on_buttn : TX_3a_off_butt));
    PrintMessage(line, SoundSwitchColour);
}
