// A single-player replay watched without drawing, as the replay viewer
// plays it: opened through the program's own session and played frame by
// frame under the caller's control, so that tests and benchmarks can pause,
// restart, seek and change the time scale as a viewer would. Each frame
// stands for a pass of the main loop: the game clock advances by the
// frame's real time times the time scale, then the session's frame runs.
#pragma once

#include <cstdint>
#include <string>

struct Race;

// The state of every car of a race at one step: the race checksum (the
// step and every car's position) and a checksum of each car's whole state
// (body, axles with their grip, engine, race state) folded into one.
struct ReplayCarStates {
    uint32_t step = 0;
    uint32_t raceChecksum = 0;
    uint32_t carChecksum = 0;

    bool operator==(const ReplayCarStates&) const = default;
};
ReplayCarStates TakeReplayCarStates(const Race& race);

// Opens "data\\spr\\<name>.spr" in the current folder (every table reset
// first) and starts the viewer's session on it: 1 when it plays. A replay
// that ends starts again unless exitAtEnd is set.
int OpenHeadlessReplayViewer(const std::string& name, int exitAtEnd = 0);
// One pass of frameMs real time.
void RunHeadlessReplayFrame(int frameMs);
// Passes of frameMs until the running seek has ended (at most maxFrames);
// 1 when it has.
int RunHeadlessReplayUntilSeekEnds(int frameMs, int maxFrames);
// The session ended (at its exit frame) and every table reset.
void CloseHeadlessReplayViewer();
