// Test driver: the program in a window with a race of AI drivers and one
// local driver started over its root screen, counting the pit-strategy
// (type 56) and live-settings (type 69) game packets the local car sends.
// Run in a game folder as
//   pit_panel_window_driver
// it writes "pit.state" (replaced whole) whenever that changes, as one line
// "fuelpit=F sent56=N bytes=A,B,C,D sent69=M": the "Fuel Pit " setting,
// the packets of each type queued so far and the four strategy bytes of the
// last type 56 packet; and the texts of the display list, one a line, to
// "display.list". The program ends as it always does (a close request).
#include <cstdio>
#include <string>

#include "app/services.h"
#include "core/services.h"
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

constexpr int Site = 0, Configuration = 1, Cars = 3;
constexpr uint8_t StrategyPacket = 56, LiveSettingsPacket = 69;

struct PacketCount {
    int strategy = 0, live = 0;
    uint8_t lastStrategy[4] = {};
};
PacketCount Counted;
void (*ProgramQueue)(const uint8_t*, int) = nullptr;

// Counts the packet, then queues it as the program does.
void CountAndQueue(const uint8_t* bytes, int length)
{
    if (length >= 8 && bytes[0] == StrategyPacket) {
        ++Counted.strategy;
        for (int i = 0; i < 4; ++i)
            Counted.lastStrategy[i] = bytes[4 + i];
    } else if (length > 0 && bytes[0] == LiveSettingsPacket) {
        ++Counted.live;
    }
    ProgramQueue(bytes, length);
}

// The counting queue stays in place, whoever installed the hooks last.
void KeepCounting()
{
    CarRaceNetHooks hooks = GetCarRaceNetHooks();
    if (hooks.queueRecordedGamePacket == CountAndQueue)
        return;
    ProgramQueue = hooks.queueRecordedGamePacket;
    hooks.queueRecordedGamePacket = CountAndQueue;
    SetCarRaceNetHooks(hooks);
}

void ReportState(std::string& last)
{
    KeepCounting();
    if (!CurrentSession)
        return;
    char line[160];
    std::snprintf(line, sizeof line, "fuelpit=%d sent56=%d bytes=%d,%d,%d,%d sent69=%d\n", Settings.fuelPit,
                  Counted.strategy, Counted.lastStrategy[0], Counted.lastStrategy[1], Counted.lastStrategy[2],
                  Counted.lastStrategy[3], Counted.live);
    if (last == line)
        return;
    last = line;
    window_race::WriteWhole("pit.state", line);
}

} // namespace

int main(int argc, char**)
{
    if (argc > 1) {
        std::fprintf(stderr, "usage: pit_panel_window_driver (in a game folder)\n");
        return 1;
    }
    std::string state;
    return window_race::RunWindowRace(Site, Configuration, Cars, [&] { ReportState(state); });
}
