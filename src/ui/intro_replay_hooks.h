// The replays the entry screen's intro plays in the background. The
// multiplayer layer owns the replay files and installs these hooks; without
// it no replay reads and the intro shows only its title.
#pragma once

struct Screen;

// What a replay's header says of the drive it holds.
struct IntroReplayTrack {
    char trackName[32] = {};
    int configuration = 0;
    int reversed = 0;
    int lightScheme = 0;
};

struct IntroReplayHooks {
    // Reads the header of "data\spr\<name>.spr" (name may lead out of the
    // replay folder with "..\"); 1 when it reads whole and its version can
    // be played.
    int (*readReplayTrack)(const char* name, IntroReplayTrack& track) = [](const char*, IntroReplayTrack&) {
        return 0;
    };
    // Opens the replay and builds a new race from it, ready for a session
    // to play; 1 when ready, else 0 after the refusal was shown.
    int (*openReplay)(Screen* screen, const char* name) = [](Screen*, const char*) { return 0; };
};

// The installed hooks. Live for the whole run; only the setter writes them.
const IntroReplayHooks& GetIntroReplayHooks();
void SetIntroReplayHooks(const IntroReplayHooks& hooks);
