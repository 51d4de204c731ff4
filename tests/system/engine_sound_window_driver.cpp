// Test driver: the program in a window with a race of AI drivers and one
// local driver started over its root screen, so that a window test can open
// the engine-sound editor over the race and work its panel. Run in a game
// folder as
//   engine_sound_window_driver
// it writes "sound.state" (replaced whole) whenever that changes, as one
// line "edited=E mask=M modified=D tone=T pulse=N": E 1 once the editor has
// taken the viewed car, that car's engine-sound channel mask, the editor's
// modified flag, the car's exhaust pulse tone (the panel's first row) and
// the count of values of its exhaust pulse wave; and the texts of the display list, one a line, to
// "display.list". The program ends as it always does (a close request).
#include <cstdio>
#include <string>

#include "app/services.h"
#include "core/services.h"
#include "devices/services.h"
#include "net/services.h"
#include "platform/window.h"
#include "session/services.h"
#include "ui/services.h"
#include "vehicle/services.h"
#include "world/services.h"
#include "window_race.h"

// As the program: the window system's and OpenGL's libraries keep memory
// until the process ends, so the whole program is not leak-checked.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

constexpr int Site = 0, Configuration = 1, Cars = 2;

void ReportState(std::string& last)
{
    CarObject* car = CurrentSession ? GetSessionViewedCar(*CurrentSession) : nullptr;
    if (!car)
        return;
    const EngineRecord& engine = CarEngineForSoundEdit(*car);
    const float tone = engine.soundParams.values[EngineSoundRows[0].value];
    const int pulse = engine.waves[0].samples ? engine.waves[0].count : 0;
    char line[160];
    std::snprintf(line, sizeof line, "edited=%d mask=%d modified=%d tone=%.2f pulse=%d\n",
                  EngineSoundEditor.car == car ? 1 : 0, engine.soundChannelMask, EngineSoundEditor.modified,
                  double(tone), pulse);
    if (last == line)
        return;
    last = line;
    window_race::WriteWhole("sound.state", line);
}

} // namespace

int main(int argc, char**)
{
    if (argc > 1) {
        std::fprintf(stderr, "usage: engine_sound_window_driver (in a game folder)\n");
        return 1;
    }
    std::string state;
    return window_race::RunWindowRace(Site, Configuration, Cars, [&] { ReportState(state); });
}
