// Test driver: the program as it starts in a window, which writes beside
// every screenshot the texts of the display list of the frame pictured,
// so that a window test can check what each screen holds. Run in a game
// folder as
//   front_end_window_driver [metric] [cars] [sticks N]
// it runs the program's own main loop; with "metric" the driver's profile
// shows metric units; with "cars" it opens the car choice screen over the
// root menu the first time the root is idle (the race setup, which opens
// it in the program, is a screen of its own); with "sticks N" N virtual
// joysticks ("Test Stick 1" and on: two axes, four buttons) are attached
// before the program starts, which finds them as real ones. Beside
// "data/shots/qvn_N.bmp" it writes "data/shots/qvn_N.txt" (replaced
// whole), one line per item with text (and it logs "Front end driver :
// menu shown" once the menu is first up, "... : car choice opened" after):
//   KIND X1 Y1 X2 Y2 TEXT
// A flag picture (kind 55), which has no text, is written with its
// picture number as TEXT.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/services.h"
#include "core/services.h"
#include "platform/input.h"
#include "platform/window.h"
#include "ui/services.h"

// As the program: the window system's and OpenGL's libraries keep memory
// until the process ends, so the whole program is not leak-checked.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

void WriteItemTexts(int shot)
{
    char name[64], temporary[72];
    std::snprintf(name, sizeof name, "data/shots/qvn_%.8d.txt", shot);
    std::snprintf(temporary, sizeof temporary, "%s.tmp", name);
    FILE* file = std::fopen(temporary, "w");
    if (!file)
        return;
    for (int i = 0; i < DisplayList.count; ++i) {
        const UiItem& item = DisplayList.items[i];
        char buffer[256];
        const char* text = UiItemText(item, buffer, sizeof buffer);
        if (item.kind == UiFlagIcon) {
            std::snprintf(buffer, sizeof buffer, "%d", item.param.Int());
            text = buffer;
        }
        if (text == nullptr || text[0] == 0)
            continue;
        std::fprintf(file, "%d %.3f %.3f %.3f %.3f %s\n", item.kind, double(item.x1), double(item.y1),
                     double(item.x2), double(item.y2), text);
    }
    std::fclose(file);
    std::rename(temporary, name);
}

// Attaches the virtual joysticks; false when one could not be.
bool AttachSticks(int count)
{
    for (int i = 1; i <= count; ++i) {
        platform::VirtualControllerDescription description;
        description.name = "Test Stick " + std::to_string(i);
        description.kind = platform::InputKindGamepad;
        description.axes = 2;
        description.buttons = 4;
        if (platform::VirtualControllerAttach(description) < 0)
            return false;
    }
    return count > 0;
}

} // namespace

int main(int argc, char** argv)
{
    bool cars = false, metric = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "cars") == 0) {
            cars = true;
        } else if (std::strcmp(argv[i], "metric") == 0) {
            metric = true;
        } else if (std::strcmp(argv[i], "sticks") == 0 && i + 1 < argc && AttachSticks(std::atoi(argv[++i]))) {
        } else {
            std::fprintf(stderr, "usage: front_end_window_driver [metric] [cars] [sticks N] (in a game folder)\n");
            return 1;
        }
    }
    platform::CatchCloseSignals();
    const int started = StartProgram("");
    if (started != StartUpDone)
        return started;
    if (metric)
        EditPlayerProfile([](PlayerProfileRecord& profile) { profile.speedDisplay = 1; });
    bool rootShown = false;
    int shots = Settings.nextShot;
    while (!Shell.quitFlag) {
        MainLoopPass();
        // The screenshot of this pass was taken in its drawing, after the
        // frame filled the display list, which stays until the next pass.
        for (; shots < Settings.nextShot; ++shots)
            WriteItemTexts(shots);
        if (!rootShown && IsRootIdle()) {
            rootShown = true;
            LogLine("Front end driver : menu shown");
            if (cars) {
                OpenChildScreen(Shell.topScreen, OpenCarChoiceScreen(Shell.topScreen));
                LogLine("Front end driver : car choice opened");
            }
        }
    }
    ShutDownProgram();
    return Shell.exitCode;
}
