// Test driver: the program as it starts in a window, with a race of AI
// drivers and one local driver started on the autocross site over its
// root screen once the root is idle (through the session functions the
// race setup calls), so that a window test can open the layout editor with
// the session's key and edit a layout with the keyboard and the mouse. Run
// in a game folder as
//   layout_editor_window_driver
// it writes "editor.state" (replaced whole) whenever the layout changes,
// as one line "editor=E objects=N status=S route=R start=P name=NAME
// drives=D" (E 1 while the free camera runs, N the layout objects, S the
// layout's status, R the route's count, P 1 with a start position, D the
// drives started), followed by one line per layout object "object I kind
// K x X y Y heading H" (its packed record). Whenever the texts of the
// display list change it writes them, one a line, to "display.list". The
// program ends as it always does (a close request).
#include <cstdio>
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

constexpr int Site = 3, Configuration = 1;

using window_race::DriveCount;
using window_race::WriteWhole;

// Writes the state when it changed.
void ReportState(std::string& last, DriveCount& count)
{
    count.Update();
    if (count.drives == 0 || !CurrentWorld)
        return;
    char line[200];
    std::snprintf(line, sizeof line, "editor=%d objects=%d status=%d route=%d start=%d name=%s drives=%d\n",
                  IsFreeCameraActive(), LayoutObjectCount(*CurrentWorld), LayoutState.status,
                  LayoutState.route.count, LayoutState.route.startPresent, LayoutState.name, count.drives);
    std::string text = line;
    World& world = *const_cast<World*>(CurrentWorld);
    for (int i = 0; i < LayoutObjectCount(world); i++) {
        LayoutObjectRecord record;
        PackLayoutObject(record, *LayoutObjectAt(world, i));
        std::snprintf(line, sizeof line, "object %d kind %d flags %d x %d y %d z %d heading %d\n", i, record.kind,
                      record.flags, record.x, record.y, record.z, record.heading);
        text += line;
    }
    if (last == text)
        return;
    last = text;
    WriteWhole("editor.state", text);
}

} // namespace

int main(int argc, char**)
{
    const int cars = 2;
    if (argc > 1) {
        std::fprintf(stderr, "usage: layout_editor_window_driver (in a game folder)\n");
        return 1;
    }
    std::string state;
    DriveCount count;
    return window_race::RunWindowRace(Site, Configuration, cars, [&] { ReportState(state, count); });
}
