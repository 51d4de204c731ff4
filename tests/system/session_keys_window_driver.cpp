// Test driver: the program as it starts in a window, with a race of AI
// drivers and one local driver started over its root screen once the root
// is idle (through the session functions the race setup calls), so that a
// window test can press the session's keys with the keyboard. Run in a game
// folder as
//   session_keys_window_driver [CARS]
// (6 cars when not given) it writes "session.state" (replaced whole) whenever what the keys change
// does: the view mode, the viewed car's slot, the look state, the HUD and
// names modes, the force display and the force-feedback strength, as one
// line "view=V car=S look=L hud=H names=N force=F ff=P session=E drives=D
// paused=Z", E 1 while the race's session runs, D the drives started so
// far (a restart starts another) and Z 1 while the game is paused. Whenever the texts of the display list change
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
#include "window_race.h"

// As the program: the window system's and OpenGL's libraries keep memory
// until the process ends, so the whole program is not leak-checked.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

constexpr int Site = 0, Configuration = 1;

int SlotOf(const CarObject* car)
{
    if (!car || !CurrentRace)
        return -1;
    for (int slot = 0; slot < RaceSlotsInUse(*CurrentRace); ++slot)
        if (GetRaceSlotCar(*CurrentRace, slot) == car)
            return slot;
    return -1;
}

using window_race::DriveCount;
using window_race::WriteWhole;

// Writes the state when it changed.
void ReportState(std::string& last, DriveCount& count)
{
    count.Update();
    char line[200] = "session=0\n";
    if (CurrentSession)
        std::snprintf(line, sizeof line,
                      "view=%d car=%d look=%d hud=%d names=%d force=%d ff=%.0f session=1 drives=%d paused=%d "
                      "fov=%.2f\n",
                      ViewMode, SlotOf(SessionCars.viewedCar), GetSessionLook(*CurrentSession).lookState,
                      SessionDisplayWords.hudMode, Settings.showNames, SessionDisplayWords.forceDisplay,
                      double(Settings.ffStrength), count.drives, IsGamePaused(), double(Settings.userFov));
    if (last == line || count.drives == 0)
        return;
    last = line;
    WriteWhole("session.state", line);
}

} // namespace

int main(int argc, char** argv)
{
    const int cars = argc > 1 ? std::atoi(argv[1]) : 6;
    if (argc > 2 || cars < 1 || cars > 20) {
        std::fprintf(stderr, "usage: session_keys_window_driver [CARS 1..20] (in a game folder)\n");
        return 1;
    }
    std::string state;
    DriveCount count;
    return window_race::RunWindowRace(Site, Configuration, cars, [&] { ReportState(state, count); });
}
