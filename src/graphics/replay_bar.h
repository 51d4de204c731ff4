// The replay bar at the bottom of the screen while a replay plays: play
// and pause, the view and viewed-car buttons, jumps to the start and the
// end, a progress bar whose marker the mouse drags to seek, and the time.
// Its buttons are display-list items whose actions come back to
// ReplayBarAction.
#pragma once

#include <cstdint>

// What the bar keeps between frames. Lives for the whole run; ResetHud
// sets it back.
struct ReplayBarStateRecord {
    int32_t startStep = 0;    // the replay's first step
    int32_t lengthSteps = 0;  // its length; 0 none
    int32_t draggedStep = 0;  // where a drag would seek to
    int dragging = 0;         // a drag of the marker runs
    int drawn = 0;            // the bar was drawn this frame
};
extern const ReplayBarStateRecord& ReplayBarState;

// The bar's actions: seek to the start, pause or go on, seek to the end,
// the time text (nothing), the next view, the next viewed car.
enum : int {
    ReplayActionStart = 0,
    ReplayActionPause = 1,
    ReplayActionEnd = 2,
    ReplayActionTime = 3,
    ReplayActionView = 4,
    ReplayActionCar = 5,
};
// The bar's geometry: its row, the bar's left end and its margin before the
// time text at the right end of the bar area.
constexpr float ReplayBarTop = 0.95f, ReplayBarBottom = 1.0f;
constexpr float ReplayBarLeft = -0.8f, ReplayBarRightMargin = 0.2f;
constexpr float ReplayButtonWidth = 0.05f;

// Where the replay's steps come from: the replay that plays (its first
// step and length, 0 without one). The least body answers none until the
// replays are built; the replay player installs its own.
struct ReplayRangeHooks {
    void (*replayRange)(int32_t& startStep, int32_t& lengthSteps, int32_t& currentStep) =
        [](int32_t& start, int32_t& length, int32_t& current) { start = length = current = 0; };
    // The seek the player runs: its target step, 0 none.
    int32_t (*seekTarget)() = [] { return 0; };
};
const ReplayRangeHooks& GetReplayRangeHooks();
void SetReplayRangeHooks(const ReplayRangeHooks& hooks);
// Installs into the session the busy display that a long replay seek
// shows (the busy background mode on top of the stack).
void InstallReplaySeekDrawHooks();

// Draws the bar (owner: the session's screen, whose child screen greys the
// view buttons); sets the drawn flag.
void DrawReplayBar(void* owner, int ownerHasChild = 0);
// Copies the current replay's first step and length into the bar's state.
void FetchReplayRange();
// The dragged step from the pointer's x: the share of the bar left of it
// times the length, rounded and held to the replay.
void UpdateReplayDragPosition();
int32_t ReplayStepAtPointer(float pointerX, float barRight, int32_t startStep, int32_t lengthSteps);
// A left press on the bar starts a drag; 1 when the press was on the bar.
int HitTestReplayBar();
// Ends a drag (a child screen opens, the layout editor takes the mouse).
void EndReplayDrag();
// With each mouse event during a drag: the right button cancels it, the
// left button's release seeks to the dragged step keeping the pause.
void CommitReplaySeek();
// A button of the bar was pressed (backwards: with the right button).
void ReplayBarAction(int action, int backwards);
// The bar's right end: the bar area's right end less the margin.
float ReplayBarRight();
// Back to no replay, no drag.
void ResetReplayBar();
// The session clears the drawn flag each frame.
void ClearReplayBarDrawn();
