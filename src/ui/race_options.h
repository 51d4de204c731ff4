// The in-race options overlay: the menu over a running race or replay
// (race_options_overlay.cpp). A row, button or key only records the chosen
// option and closes the overlay; the option's action runs in the overlay's
// last frame, after it closed, so that a screen the action opens (the
// options screen) runs in the same pass.
#pragma once

struct Screen;

// What the overlay was opened over.
enum RaceOptionsMode : int {
    RaceOptionsLive = 0,               // the live session
    RaceOptionsLiveReplay = 1,         // the live session showing its replay
    RaceOptionsLoadedReplay = 2,       // a loaded single-player replay
    RaceOptionsMultiplayerReplay = 3,  // a loaded multiplayer replay
};

// The option codes of the rows, buttons and keys; RaceOptionResume (0) is
// also "nothing chosen".
enum RaceOption : int {
    RaceOptionResume = 0,
    RaceOptionOptions = 1,
    RaceOptionPits = 2,
    RaceOptionReplay = 3,
    RaceOptionRestart = 4,
    RaceOptionEndRace = 5,
    RaceOptionLeave = 6,
    RaceOptionSpectate = 7,
    RaceOptionJoin = 8,
    RaceOptionLapData = 9,
    RaceOptionQualify = 10,
};

// Opens the overlay over the race as the current screen (mode: a
// RaceOptionsMode); the interface mode becomes the full menu. Returns it;
// the caller makes it its child.
Screen* OpenRaceOptionsOverlay(Screen* parent, int mode);
// The chosen option of an open overlay (0 none yet).
int GetRaceOptionsChoice(const Screen* overlay);

// What the overlay asks of the multiplayer layer above the interface. The
// least body is that of a program without a network: no start countdown.
struct RaceMenuHooks {
    // In the first seconds of an online race: "%s (%d)" with the text and
    // the seconds left written to output (1); else 0 and nothing written.
    int (*formatStartCountdown)(char* output, int size, const char* text) = [](char*, int, const char*) {
        return 0;
    };

    bool operator==(const RaceMenuHooks&) const = default;
};
const RaceMenuHooks& GetRaceMenuHooks();
void SetRaceMenuHooks(const RaceMenuHooks& hooks);
