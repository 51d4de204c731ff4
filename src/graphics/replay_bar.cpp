// The replay bar: its buttons as display-list items, the progress bar with
// its marker, the time, and the drag of the marker that seeks the replay
// when the left button is let go.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "graphics/hud_local.h"
#include "graphics/local.h"
#include "session/services.h"

namespace {

// Queues the replay bar's buttons and time, draws its progress box and marker, and turns mouse
// input into seeks. The functions share this one record, which outside readers see through the
// const ReplayBarState. HitTestReplayBar fetches the range and starts a drag, DrawReplayBar moves
// the dragged step with the pointer each time it draws, and CommitReplaySeek ends the drag with a
// seek or a cancel. Button presses come in separately through ReplayBarAction. The range itself
// comes from the installed hooks.
ReplayBarStateRecord MutableReplayBar;
ReplayRangeHooks InstalledRangeHooks;

constexpr float MarkerHalfWidth = 0.005f, MarkerTop = 0.955f, MarkerBottom = 0.995f, MarkerInset = 0.01f;
// Glyphs of the symbol page: pause (two bars), play, the view and car
// buttons, to the start and to the end.
constexpr const char* PauseGlyphs = "\xAF\xAF";
constexpr const char* PlayGlyph = "\xB7";
constexpr const char* ViewGlyph = "\xAD";
constexpr const char* CarGlyph = "\xAE";
constexpr const char* ToStartGlyphs = "\xAF\xB6";
constexpr const char* ToEndGlyphs = "\xB7\xAF";
constexpr uint32_t BarColour = 0x80000000u, MarkerColour = 0xFFFFFFFFu, SeekMarkerColour = 0xFFFFC000u;
// The mouse buttons in the key table.
constexpr int LeftButton = 1, RightButton = 2;

void AddButton(void* owner, float x1, float x2, const char* glyphs, int action, int inert)
{
    HudItem item;
    item.x1 = x1;
    item.y1 = ReplayBarTop;
    item.x2 = x2;
    item.y2 = ReplayBarBottom;
    item.kind = HudItemButton;
    item.page = HudPageSymbol;
    item.text = glyphs;
    item.action = action;
    item.inert = uint8_t(inert);
    GetHudInterfaceHooks().addItem(item, owner);
}

// The box of the bar and its marker at the share f of the replay.
void DrawBarAndMarker(float right, float share, uint32_t markerColour)
{
    // The centre stays 0.01 inside both ends, and with a half width of 0.005 the marker never
    // touches the box's edge: share 0 gives -0.79, not -0.8. std::clamp needs its lower bound no
    // higher than its upper, so right must be at least about -0.78.
    const float x = std::clamp(ReplayBarLeft + share * (right - ReplayBarLeft), ReplayBarLeft + MarkerInset,
                               right - MarkerInset);
    SetBlendMode(1, 0, 0, 1);
    BeginScreenBatch(nullptr);
    // The box goes in first so that the marker lies over it.
    AddHudQuad(ReplayBarLeft, ReplayBarTop, right, ReplayBarBottom, BarColour);
    AddHudQuad(x - MarkerHalfWidth, MarkerTop, x + MarkerHalfWidth, MarkerBottom, markerColour);
    EndScreenBatch();
}

} // namespace

const ReplayBarStateRecord& ReplayBarState = MutableReplayBar;

const ReplayRangeHooks& GetReplayRangeHooks() { return InstalledRangeHooks; }
void SetReplayRangeHooks(const ReplayRangeHooks& hooks) { InstalledRangeHooks = hooks; }

float ReplayBarRight() { return HudState.rightEdge - ReplayBarRightMargin; }

void FetchReplayRange()
{
    // The hook fills three values, but only the range is kept; the current step is dropped here.
    int32_t current = 0;
    InstalledRangeHooks.replayRange(MutableReplayBar.startStep, MutableReplayBar.lengthSteps, current);
}

int32_t ReplayStepAtPointer(float pointerX, float barRight, int32_t startStep, int32_t lengthSteps)
{
    // The negated comparison also catches a NaN edge, and together with the length test it keeps
    // the division below from a zero or negative width.
    if (lengthSteps <= 0 || !(barRight > ReplayBarLeft))
        return startStep;
    const double share = double(pointerX - ReplayBarLeft) / double(barRight - ReplayBarLeft);
    // With the bar from -0.8 to 0.8, start 100 and length 1000, a pointer at 0 gives share 0.5 and
    // step 600. A pointer at 1.0 gives 1125, which is held to 1000, so step 1100.
    const int32_t p = int32_t(std::lround(share * double(lengthSteps)));
    return startStep + std::clamp(p, int32_t(0), lengthSteps);
}

void UpdateReplayDragPosition()
{
    MutableReplayBar.draggedStep = ReplayStepAtPointer(InputState.mousePosition[0], ReplayBarRight(),
                                                       MutableReplayBar.startStep, MutableReplayBar.lengthSteps);
}

int HitTestReplayBar()
{
    // A press during a running drag is not taken again, nor is one in the HudReplay mode.
    if (MutableReplayBar.dragging || SessionDisplayWords.hudMode == HudReplay)
        return 0;
    const float x = InputState.mousePosition[0], y = InputState.mousePosition[1];
    if (y < ReplayBarTop || y > ReplayBarBottom || x < ReplayBarLeft || x > ReplayBarRight())
        return 0;
    // The range has to be fresh before the pointer is turned into a step. With an empty replay the
    // press still counts as on the bar, but no drag starts.
    FetchReplayRange();
    if (MutableReplayBar.lengthSteps > 0) {
        UpdateReplayDragPosition();
        MutableReplayBar.dragging = 1;
    }
    return 1;
}

// Drops the drag without seeking.
void EndReplayDrag() { MutableReplayBar.dragging = 0; }

void CommitReplaySeek()
{
    if (!MutableReplayBar.dragging)
        return;
    // Tested before the left button, so the right one cancels even if the left was let go at the
    // same time.
    if (InputState.keyState[RightButton]) {
        MutableReplayBar.dragging = 0;
        return;
    }
    if (InputState.keyState[LeftButton])
        return;
    MutableReplayBar.dragging = 0;
    // Seeks to the step last worked out by the hit test or by drawing; the pointer is not read
    // again here.
    SeekReplay(MutableReplayBar.draggedStep, IsGamePaused());
}

void ReplayBarAction(int action, int backwards)
{
    // The start and end jumps below use the range, so it is fetched first: start 100 and length
    // 1000 put the end at 1100.
    FetchReplayRange();
    switch (action) {
    case ReplayActionStart: SeekReplay(MutableReplayBar.startStep, IsGamePaused()); break;
    case ReplayActionPause: TogglePause(); break;
    case ReplayActionEnd:
        SeekReplay(MutableReplayBar.startStep + MutableReplayBar.lengthSteps, IsGamePaused());
        break;
    case ReplayActionView:
        if (CurrentSession)
            CycleViewMode(*CurrentSession, backwards);
        break;
    case ReplayActionCar:
        if (CurrentSession)
            ChooseViewCar(*CurrentSession, backwards);
        break;
    default: break;
    }
}

void InstallReplaySeekDrawHooks()
{
    // Starts from the installed hooks so that the members not set here keep their values.
    SessionDrawHooks hooks = GetSessionDrawHooks();
    hooks.pushBusyBackground = [] {
        // Returns 0 if the busy mode is already on top, so it is not stacked twice; 1 says that a
        // mode was pushed.
        if (TopBackgroundMode() == BackgroundBusy)
            return 0;
        PushBackgroundMode(BackgroundBusy);
        return 1;
    };
    hooks.popBusyBackground = PopBackgroundMode;
    SetSessionDrawHooks(hooks);
}

void ResetReplayBar() { MutableReplayBar = ReplayBarStateRecord{}; }
void ClearReplayBarDrawn() { MutableReplayBar.drawn = 0; }

void DrawReplayBar(void* owner, int ownerHasChild)
{
    // In the HudReplay mode the bar appears only while a seek is running.
    if (!CurrentRace || (SessionDisplayWords.hudMode == HudReplay && !InstalledRangeHooks.seekTarget()))
        return;
    AddButton(owner, -1.0f, -0.95f, IsGamePaused() ? PlayGlyph : PauseGlyphs, ReplayActionPause, 0);
    AddButton(owner, -0.95f, -0.90f, ViewGlyph, ReplayActionView, ownerHasChild);
    AddButton(owner, -0.90f, -0.85f, CarGlyph, ReplayActionCar, ownerHasChild);
    AddButton(owner, -0.85f, -0.80f, ToStartGlyphs, ReplayActionStart, 0);
    int32_t current = 0;
    // Calls the hook directly because the current step is needed here as well as the range.
    InstalledRangeHooks.replayRange(MutableReplayBar.startStep, MutableReplayBar.lengthSteps, current);
    MutableReplayBar.drawn = 1;
    const int32_t length = MutableReplayBar.lengthSteps;
    // Leaves the buttons above without a bar or time, and guarantees a length above zero for the
    // division below.
    if (length <= 0)
        return;
    const float right = ReplayBarRight();
    if (MutableReplayBar.dragging)
        UpdateReplayDragPosition();
    const int32_t seek = InstalledRangeHooks.seekTarget();
    const bool seeking = MutableReplayBar.dragging || seek != 0;
    int32_t shown = 0;
    if (seeking) {
        // A running seek's target wins over the dragged step. Target 600 with start 100 shows 500.
        shown = (seek != 0 ? seek : MutableReplayBar.draggedStep) - MutableReplayBar.startStep;
    } else {
        shown = current - MutableReplayBar.startStep;
        // Holding Ctrl and Shift shows the replay's whole length as the time; the marker still
        // follows the current step.
        if (InputState.ctrlHeld && InputState.shiftHeld)
            shown = length;
        else if (shown > length)
            shown = 0;
    }
    // Past the end the marker stands at the end (the time shows zero).
    const int32_t elapsed = seeking ? shown : current - MutableReplayBar.startStep;
    // Steps before the start count as 0. Current 350, start 100 and length 1000 give a share of
    // 0.25.
    const float share = elapsed > length ? 1.0f : float(std::max(0, elapsed)) / float(length);
    DrawBarAndMarker(right, share, seeking ? SeekMarkerColour : MarkerColour);
    char time[24];
    FormatRaceTime(time, sizeof time, "", 0, shown, ClockGlyphSet);
    HudItem text;
    // Leaves room for the jump-to-end button: with the bar's right end at 0.8, the button fills
    // 0.8 to 0.85 and the time follows.
    text.x1 = right + ReplayButtonWidth;
    text.y1 = ReplayBarTop;
    text.x2 = HudState.rightEdge;
    text.y2 = ReplayBarBottom;
    text.kind = HudItemButton;
    text.page = HudPageSymbol;
    // The time array ends with this call, so the queued item gets pooled text instead.
    text.text = HudPoolText("%s", time);
    text.action = ReplayActionTime;
    GetHudInterfaceHooks().addItem(text, owner);
    AddButton(owner, right, right + ReplayButtonWidth, ToEndGlyphs, ReplayActionEnd, 0);
}
