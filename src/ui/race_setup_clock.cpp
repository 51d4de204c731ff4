// The race setup's clocks: the local and UTC times of day it shows, and the
// rebase that keeps the game clock and the frame numbers small while the
// lobby stays open alone.
#include <cstdio>

#include "ui/race_setup_local.h"

uint32_t RebaseClockStamp(uint32_t stampMs, uint32_t shiftMs) { return stampMs >= shiftMs ? stampMs - shiftMs : 0; }

int32_t GameClockAge(uint32_t stampMs) { return static_cast<int32_t>(GameTime.clockMs - stampMs); }

void FormatClockTime(char* localText, char* utcText)
{
    char* texts[2] = {localText, utcText};
    for (int i = 0; i < 2; ++i) {
        char plain[8];
        std::snprintf(plain, sizeof plain, "%.2d:%.2d", GameTime.wallClock.hour[i] % 24,
                      GameTime.wallClock.minute[i] % 60);
        int n = 0;
        for (; plain[n] && n < 7; ++n)
            texts[i][n] = static_cast<char>(static_cast<unsigned char>(plain[n]) + ClockGlyphShift);
        texts[i][n] = 0;
    }
}

int RebaseLobbyClock()
{
    if (GameTime.clockMs < LobbyRebaseClockMs)
        return 0;
    const uint32_t shiftMs = GetRaceSetupRoadHooks().rebaseFrameRoad();
    if (shiftMs == 0)
        return 0;
    RebaseGameClock(shiftMs);
    return 1;
}
