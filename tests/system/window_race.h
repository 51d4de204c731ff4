// What the window tests' drivers share: a race of AI drivers and one local
// driver started over the program's root screen (through the session
// functions the race setup calls), and state files replaced whole.
#pragma once

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "app/services.h"
#include "platform/window.h"
#include "core/services.h"
#include "session/services.h"
#include "ui/services.h"
#include "vehicle/services.h"
#include "world/services.h"

namespace window_race {

inline bool AddDriver(Race& race, int n, int type)
{
    PlayerDescriptor descriptor;
    std::snprintf(descriptor.name, sizeof descriptor.name, type == PlayerLocal ? "Driver" : "AI %d", n);
    // The local driver races under the plate of the player's profile, as
    // the race setup enters it,
    // and the start fuel and pit strategy of the settings (a car without
    // them stalls on its empty tank as soon as it is placed).
    if (type == PlayerLocal) {
        std::memcpy(descriptor.plate, PlayerProfile.numberPlate, sizeof descriptor.plate);
        const uint8_t strategy[4] = {Settings.fuelStart, Settings.fuelPit, Settings.tyreLimit, Settings.strategy};
        std::memcpy(descriptor.pitStrategy, strategy, sizeof strategy);
    } else
        std::snprintf(descriptor.plate, sizeof descriptor.plate, "K%u", unsigned(n) % 100u);  // at most 20 cars
    descriptor.type = uint8_t(type);
    descriptor.flags = uint16_t((type == PlayerAi ? PlayerAiFlag : 0) | PlayerAidAutoClutch | PlayerAidAutoGears);
    descriptor.playerId = uint8_t(n + 1);
    descriptor.startPosition = uint8_t(n);
    const int slot = PlayerSlotAdd(race, descriptor);
    if (slot < 0)
        return false;
    PlayerCarBlock block = race.players[slot].carBlock;
    SetAiPlayerCar(block, n, CarNameTable[0].name);
    PlayerSlotSetCarBlock(race, slot, block);
    return block.carName[0] != 0;
}

// The race on a site's configuration: AI drivers on the grid and the
// local driver last.
inline bool StartRace(int site, int configuration, int cars)
{
    if (!LoadSiteNow(SiteTable[site].name, configuration, 0) || !CurrentWorld)
        return false;
    ResetSession(1, 0);
    Race& race = CreateCurrentRace();
    SetRaceLengthByte(race, 5);
    for (int n = 0; n + 1 < cars; ++n)
        if (!AddDriver(race, n, PlayerAi))
            return false;
    if (!AddDriver(race, cars - 1, PlayerLocal))
        return false;
    SetGameKind(GameKindRacing);
    SetRacePhase(1);
    return CreateSession(Shell.topScreen, 0, 0) != nullptr;
}

// Replaces the file with the text, whole (a reader never sees half).
inline void WriteWhole(const char* name, const std::string& text)
{
    const std::string temporary = std::string(name) + ".tmp";
    if (FILE* file = std::fopen(temporary.c_str(), "w")) {
        std::fputs(text.c_str(), file);
        std::fclose(file);
        std::rename(temporary.c_str(), name);
    }
}

// The drives started: a restart begins its drive's step count again.
struct DriveCount {
    int drives = 0;
    uint32_t lastStep = 0;

    // Counts a new drive when the race's step count starts again.
    void Update()
    {
        if (CurrentRace == nullptr)
            return;
        if (drives == 0 || CurrentRace->stepCounter < lastStep)
            ++drives;
        lastStep = CurrentRace->stepCounter;
    }
};

// Writes the texts of the display list, one a line, to "display.list"
// when they changed.
inline void ReportDisplayList(std::string& last)
{
    std::string texts;
    char buffer[256];
    for (int i = 0; i < DisplayList.count; ++i)
        if (const char* text = UiItemText(DisplayList.items[i], buffer, sizeof buffer); text && text[0])
            texts += std::string(text) + "\n";
    if (texts == last)
        return;
    last = texts;
    WriteWhole("display.list", texts);
}

// The root screen's own frame, and the frame that runs the race's session
// inside it, where the root runs the session of a replay it opened: within
// the pass's drawing, before the frame is presented.
inline Screen* (*ProgramRootFrame)(Screen*) = nullptr;

inline Screen* RootFrameWithRace(Screen* root)
{
    Screen* next = ProgramRootFrame(root);
    if (CurrentSession)
        UpdateSession(CurrentSession);
    return next;
}

// Runs the program with the race started over its root screen once the
// root is idle; report runs after every pass, then the display list is
// written. Returns the program's exit code.
inline int RunWindowRace(int site, int configuration, int cars, const std::function<void()>& report)
{
    platform::CatchCloseSignals();
    const int started = StartProgram("");
    if (started != StartUpDone)
        return started;
    bool raceStarted = false;
    std::string display;
    while (!Shell.quitFlag) {
        MainLoopPass();
        if (!raceStarted && IsRootIdle()) {
            raceStarted = true;
            if (!StartRace(site, configuration, cars)) {
                std::fprintf(stderr, "the race could not be started\n");
                break;
            }
            ProgramRootFrame = Shell.topScreen->frame;
            Shell.topScreen->frame = RootFrameWithRace;
        }
        report();
        ReportDisplayList(display);
    }
    ShutDownProgram();
    return Shell.exitCode;
}

} // namespace window_race
