// Test driver: the program as it starts in a window, with a race of AI
// drivers and one local driver started over its root screen once the root
// is idle (through the session functions the race setup calls), so that a
// window test can press the session's keys with the keyboard. Run in a game
// folder as
//   session_keys_window_driver [CARS]
// (6 cars when not given) it writes "session.state" (replaced whole) whenever what the keys change
// does: the view mode, the viewed car's slot, the look state, the HUD and
// names modes, the force display and the force-feedback strength, as one
// line "view=V car=S look=L hud=H names=N force=F ff=P session=E drives=D",
// E 1 while the race's session runs and D the drives started so far (a
// restart starts another). Whenever the texts of the display list change
// it writes them, one a line, to "display.list" (replaced whole), so that
// a test can see which menu is shown. The program ends as it always does
// (a close request).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/services.h"
#include "platform/window.h"
#include "core/services.h"
#include "net/services.h"
#include "session/services.h"
#include "ui/services.h"
#include "vehicle/services.h"
#include "world/services.h"

// As the program: the window system's and OpenGL's libraries keep memory
// until the process ends, so the whole program is not leak-checked.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

constexpr int Site = 0, Configuration = 1;

bool AddDriver(Race& race, int n, int type)
{
    PlayerDescriptor descriptor;
    std::snprintf(descriptor.name, sizeof descriptor.name, type == PlayerLocal ? "Driver" : "AI %d", n);
    // The local driver races under the plate of the player's profile, as
    // the race setup enters it.
    if (type == PlayerLocal)
        std::memcpy(descriptor.plate, PlayerProfile.numberPlate, sizeof descriptor.plate);
    else
        std::snprintf(descriptor.plate, sizeof descriptor.plate, "K%d", n);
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

// The race: AI drivers on the site's grid and the local driver last.
bool StartRace(int cars)
{
    if (!LoadSiteNow(SiteTable[Site].name, Configuration, 0) || !CurrentWorld)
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

int SlotOf(const CarObject* car)
{
    if (!car || !CurrentRace)
        return -1;
    for (int slot = 0; slot < RaceSlotsInUse(*CurrentRace); ++slot)
        if (GetRaceSlotCar(*CurrentRace, slot) == car)
            return slot;
    return -1;
}

// Replaces the file with the text, whole (a reader never sees half).
void WriteWhole(const char* name, const std::string& text)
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
};

// Writes the state when it changed.
void ReportState(std::string& last, DriveCount& count)
{
    if (CurrentRace != nullptr) {
        if (count.drives == 0 || CurrentRace->stepCounter < count.lastStep)
            ++count.drives;
        count.lastStep = CurrentRace->stepCounter;
    }
    char line[200] = "session=0\n";
    if (CurrentSession)
        std::snprintf(line, sizeof line, "view=%d car=%d look=%d hud=%d names=%d force=%d ff=%.0f session=1 drives=%d\n",
                      ViewMode, SlotOf(SessionCars.viewedCar), GetSessionLook(*CurrentSession).lookState,
                      SessionDisplayWords.hudMode, Settings.showNames, SessionDisplayWords.forceDisplay,
                      double(Settings.ffStrength), count.drives);
    if (last == line || count.drives == 0)
        return;
    last = line;
    WriteWhole("session.state", line);
}

void ReportDisplayList(std::string& last)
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
Screen* (*ProgramRootFrame)(Screen*) = nullptr;

Screen* RootFrameWithRace(Screen* root)
{
    Screen* next = ProgramRootFrame(root);
    if (CurrentSession)
        UpdateSession(CurrentSession);
    return next;
}

} // namespace

int main(int argc, char** argv)
{
    const int cars = argc > 1 ? std::atoi(argv[1]) : 6;
    if (argc > 2 || cars < 1 || cars > 20) {
        std::fprintf(stderr, "usage: session_keys_window_driver [CARS 1..20] (in a game folder)\n");
        return 1;
    }
    platform::CatchCloseSignals();
    const int started = StartProgram("");
    if (started != StartUpDone)
        return started;
    bool raceStarted = false;
    std::string state, display;
    DriveCount count;
    while (!Shell.quitFlag) {
        MainLoopPass();
        if (!raceStarted && IsRootIdle()) {
            raceStarted = true;
            if (!StartRace(cars)) {
                std::fprintf(stderr, "the race could not be started\n");
                break;
            }
            ProgramRootFrame = Shell.topScreen->frame;
            Shell.topScreen->frame = RootFrameWithRace;
        }
        ReportState(state, count);
        ReportDisplayList(display);
    }
    ShutDownProgram();
    return Shell.exitCode;
}
