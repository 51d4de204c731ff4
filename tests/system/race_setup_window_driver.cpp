// Test driver: the program as it starts in a window, unchanged, that writes
// after every pass what its screens showed, so that a window test can find
// the items it clicks and check the texts of each state. Run in a game
// folder; it writes "screen.txt" (replaced whole) with a first line
//   pass N game=G phase=P players=Y session=S results=R finished=F setup=I
// (the pass counter, the game kind, the race phase, the race's players, 1
// while a race session runs, the race's result rows and finished cars, and
// the setup index of the local driver's car, -1 for a setup file, -2
// without a car),
// then one line per display-list item, tab-separated:
//   item KIND OWNED X1 Y1 X2 Y2 CODEPAGE TEXT
// OWNED is 1 when the item takes clicks. The program ends as it always
// does (a close request). The track the settings name is loaded at the
// start, as the entry screen loads it, so that "Single player" opens the
// race setup at once.
#include <cstdio>
#include <string>

#include "app/services.h"
#include "platform/window.h"
#include "core/services.h"
#include "session/services.h"
#include "ui/services.h"
#include "vehicle/services.h"
#include "world/services.h"

// As the program: the window system's and OpenGL's libraries keep memory
// until the process ends, so the whole program is not leak-checked.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

int FinishedCars()
{
    int finished = 0;
    for (int slot = 0; CurrentRace && slot < RaceSlotsInUse(*CurrentRace); ++slot)
        if (const CarObject* car = GetRaceSlotCar(*CurrentRace, slot))
            finished += car->race.result.finished ? 1 : 0;
    return finished;
}

int LocalCarSetup()
{
    for (int slot = 0; CurrentRace && slot < RaceSlotsInUse(*CurrentRace); ++slot) {
        const CarObject* car = GetRaceSlotCar(*CurrentRace, slot);
        if (!car || !car->data.setup || CurrentRace->players[slot].descriptor.type != PlayerLocal)
            continue;
        for (int i = 0; i < car->data.setupCount; ++i)
            if (!SetupsDiffer(*car->data.setup, car->data.setups[i].setup))
                return i;
        return -1;
    }
    return -2;
}

void WriteScreen(unsigned long pass)
{
    std::string out;
    char line[512];
    std::snprintf(line, sizeof line, "pass %lu game=%d phase=%d players=%d session=%d results=%d finished=%d setup=%d\n",
                  pass, GameKind, RacePhase, CurrentRace ? CurrentRace->playerCount : 0, CurrentSession ? 1 : 0,
                  CurrentRace ? RaceResultRows(*CurrentRace) : 0, FinishedCars(), LocalCarSetup());
    out += line;
    for (int i = 0; i < DisplayList.count; ++i) {
        const UiItem& item = DisplayList.items[i];
        char text[256];
        std::snprintf(line, sizeof line, "item\t%d\t%d\t%.4f\t%.4f\t%.4f\t%.4f\t%d\t%s\n", item.kind,
                      item.owner && (item.action || item.itemAction) ? 1 : 0, double(item.x1), double(item.y1),
                      double(item.x2), double(item.y2), item.codePage, UiItemText(item, text, sizeof text));
        out += line;
    }
    if (FILE* file = std::fopen("screen.txt.tmp", "w")) {
        std::fputs(out.c_str(), file);
        std::fclose(file);
        std::rename("screen.txt.tmp", "screen.txt");
    }
}

} // namespace

int main(int, char**)
{
    platform::CatchCloseSignals();
    const int started = StartProgram("");
    if (started != StartUpDone)
        return started;
    if (!CurrentWorld)
        LoadSiteNow(Settings.mapName, Settings.config, Settings.flip);
    unsigned long pass = 0;
    while (!Shell.quitFlag) {
        MainLoopPass();
        WriteScreen(++pass);
    }
    ShutDownProgram();
    return Shell.exitCode;
}
