// The session's keys and mouse. A key goes through the tables in order:
// the keys of every session first; then a background replay's, a shown
// replay's, the replay viewer's or a race's own. Each table is a list of
// rows (the key, whether Shift must be up or down, the action), and an
// action that does not take its key lets it go on, so that the same key
// may mean one thing with Shift and another without.
#include "platform/window.h"
#include "session/session_key_actions.h"
#include "session/replay_controls.h"

namespace {

using namespace platform;

enum class ShiftRule : uint8_t { Any, Up, Down };

struct KeyRow {
    int key;
    ShiftRule shift;
    SessionKeyAction action;
};

constexpr int VkNumpad(int digit) { return VkNumpad0 + digit; }

// The keys of every session.
constexpr KeyRow CommonKeys[] = {
    {VkTab, ShiftRule::Any, ChooseViewCarKey},
    {'V', ShiftRule::Any, CycleViewModeKey},
    {SessionKeyF1, ShiftRule::Any, DefaultInCarViewKey},
    {SessionKeyHome, ShiftRule::Any, ViewOwnCarKey},
    {'1', ShiftRule::Any, RestartReplayKey},
    {VkNumpad(1), ShiftRule::Any, RestartReplayKey},
    {'4', ShiftRule::Any, RacingLineKey},
    {SessionKeyF2, ShiftRule::Any, ReplaySpeedKey},
    {SessionKeyF3, ShiftRule::Any, ReplaySpeedKey},
    {SessionKeyPageUp, ShiftRule::Any, ListOffsetKey},
    {SessionKeyPageDown, ShiftRule::Any, ListOffsetKey},
    {'H', ShiftRule::Up, MessageDisplayKey},
    {'F', ShiftRule::Down, HudModeKey},
    {'F', ShiftRule::Up, ForceDisplayKey},
    {'N', ShiftRule::Down, SoundKey},
    {'N', ShiftRule::Up, NamesKey},
    {'A', ShiftRule::Down, OverlayKey},
    {'L', ShiftRule::Down, OverlayKey},
    {VkEscape, ShiftRule::Any, CloseOverlayKey},
    {'B', ShiftRule::Down, ClearButtonsKey},
    {'I', ShiftRule::Down, ClearButtonsKey},
    {'C', ShiftRule::Down, ReinitControllersKey},
    {'J', ShiftRule::Down, JoinKey},
    {'M', ShiftRule::Down, MirrorModeKey},
    {'P', ShiftRule::Down, PitLaneKey},
    {'P', ShiftRule::Up, PauseKey},
    {'S', ShiftRule::Down, SpectateKey},
    {'U', ShiftRule::Down, LayoutEditorKey},
    {'W', ShiftRule::Down, ReloadSoundsKey},
};

// The replay viewer's keys; it ignores every other key.
constexpr KeyRow ViewerKeys[] = {
    {VkEscape, ShiftRule::Any, ViewerEscapeKey},
    {'O', ShiftRule::Down, OptionsScreenKey},
    {'T', ShiftRule::Any, ViewerMessageKey},
    {VkOem2, ShiftRule::Any, ViewerCommandKey},
    {VkDivide, ShiftRule::Any, ViewerCommandKey},
    {'X', ShiftRule::Down, LeaveSessionKey},
};

// A race's keys; any other key, or one refused, makes the refused sound.
constexpr KeyRow RaceKeys[] = {
    {VkEscape, ShiftRule::Any, RaceEscapeKey},
    {VkReturn, ShiftRule::Any, CarDisplayKey},
    {SessionKeyUp, ShiftRule::Any, CarDisplayKey},
    {SessionKeyDown, ShiftRule::Any, CarDisplayKey},
    {SessionKeyRight, ShiftRule::Any, CarDisplayKey},
    {SessionKeyLeft, ShiftRule::Any, CarDisplayKey},
    {VkOemMinus, ShiftRule::Any, MessageBlockKey},
    {VkSubtract, ShiftRule::Any, MessageBlockKey},
    {'0', ShiftRule::Any, CarKeyRequestKey},
    {'7', ShiftRule::Any, CarKeyRequestKey},
    {'8', ShiftRule::Any, CarKeyRequestKey},
    {'9', ShiftRule::Any, CarKeyRequestKey},
    {VkNumpad(0), ShiftRule::Any, CarKeyRequestKey},
    {VkNumpad(7), ShiftRule::Any, CarKeyRequestKey},
    {VkNumpad(8), ShiftRule::Any, CarKeyRequestKey},
    {VkNumpad(9), ShiftRule::Any, CarKeyRequestKey},
    {'2', ShiftRule::Any, SaveReplayKey},
    {VkNumpad(2), ShiftRule::Any, SaveReplayKey},
    {'O', ShiftRule::Down, OptionsScreenKey},
    {'G', ShiftRule::Down, GearShiftKey},
    {VkOemComma, ShiftRule::Any, ForceStrengthKey},
    {VkOemPeriod, ShiftRule::Any, ForceStrengthKey},
    {'T', ShiftRule::Any, RaceMessageKey},
    {VkOem2, ShiftRule::Any, RaceCommandKey},
    {VkDivide, ShiftRule::Any, RaceCommandKey},
    {'K', ShiftRule::Down, StopMusicKey},
    {'H', ShiftRule::Down, HornTypeKey},
    {'R', ShiftRule::Down, VoteKey},
    {'Q', ShiftRule::Down, VoteKey},
    {'X', ShiftRule::Down, VoteKey},
};

// The last car control whose key the race keeps from the session keys.
constexpr int LastDrivingControl = 20;  // zoom_out
constexpr int SteerLeftControl = 0, ThrottleControl = 4, ShiftUpControl = 6;
// Replay steps moved by comma and full stop while paused, without and with
// Shift.
constexpr int32_t ReplayStepShort = 1, ReplayStepLong = 100;

SessionInputHooks InstalledInputHooks;

template <size_t N>
bool RunKeyTable(const KeyRow (&rows)[N], InRaceSession& session, int key)
{
    const bool shift = IsShiftHeld() != 0;
    for (const KeyRow& row : rows) {
        if (row.key != key)
            continue;
        if ((row.shift == ShiftRule::Up && shift) || (row.shift == ShiftRule::Down && !shift))
            continue;
        if (row.action(session, key))
            return true;
    }
    return false;
}

// The first control whose key drives the car: the steering keys count
// with keyboard steering, the pedals unless a controller has its own
// pedals (the controls file's pedal mode 2 leaves them to the keys).
int FirstDrivingControl()
{
    if (Settings.controlType == 0)
        return Settings.steerKb ? SteerLeftControl : ThrottleControl;
    return GetSessionInputHooks().pedalMode() == 2 ? ThrottleControl : ShiftUpControl;
}

// A key that drives the car does nothing else in a race (Shift lets it
// reach the race's keys).
bool IsDrivingKey(int key)
{
    if (IsShiftHeld())
        return false;
    for (int control = FirstDrivingControl(); control <= LastDrivingControl; ++control)
        if (GetSessionInputHooks().controlKey(control) == key)
            return true;
    return false;
}

// A replay seek takes only Escape (the seek ends) and Shift+X (the session
// ends).
void HandleSeekKey(int key)
{
    if (key == VkEscape)
        FinishReplaySeek();
    else if (key == 'X' && IsShiftHeld())
        RequestSessionExit();
}

// A shown replay: Space pauses, and while paused comma and full stop step
// it back and forth. 1 when the key was taken.
bool HandleReplayKey(int key)
{
    if (key == VkSpace) {
        TogglePause();
        return true;
    }
    if ((key != VkOemComma && key != VkOemPeriod) || !IsGamePaused() || !CurrentRace)
        return false;
    const int32_t steps = IsShiftHeld() ? ReplayStepLong : ReplayStepShort;
    const int32_t step = int32_t(CurrentRace->stepCounter);
    SeekReplay(key == VkOemComma ? step - steps : step + steps, 1);
    return true;
}

} // namespace

const SessionInputHooks& GetSessionInputHooks() { return InstalledInputHooks; }
void SetSessionInputHooks(const SessionInputHooks& hooks) { InstalledInputHooks = hooks; }

void HandleSessionKey(InRaceSession* session, int key)
{
    if (!session || MutableSessionFrame.pendingRaceRequest != 0)
        return;
    if (SessionCars.seeking) {
        HandleSeekKey(key);
        return;
    }
    if (RunKeyTable(CommonKeys, *session, key))
        return;
    if (session->backgroundReplay) {
        if (key == VkEscape || key == VkSpace)
            RequestSessionExit();
        return;
    }
    if ((SessionCars.replay || GameKind == GameKindReplay || GetCarNetHooks().isReplayPlaying()) &&
        HandleReplayKey(key))
        return;
    if (session->replayViewer) {
        RunKeyTable(ViewerKeys, *session, key);
        return;
    }
    if (IsDrivingKey(key))
        return;
    if (!RunKeyTable(RaceKeys, *session, key))
        PlayRefusedKeySound();
}

int HandleSessionMouse(InRaceSession* session, MouseEvent* event)
{
    if (!session || !event || MutableSessionFrame.pendingRaceRequest != 0 || SessionCars.seeking)
        return 0;
    const SessionInputHooks& hooks = GetSessionInputHooks();
    if (hooks.isReplayBarDragged()) {
        hooks.commitReplayDrag();
        return 1;
    }
    if (hooks.displayListMouse(session->owner, event))
        return 1;
    const int button = event->press & 3;
    const bool replay = SessionCars.replay || GameKind == GameKindReplay || GetCarNetHooks().isReplayPlaying();
    if (button == 1 && replay && !session->backgroundReplay && !SessionCars.lessonRunning)
        return hooks.pressReplayBar(event);
    if (button == 2) {
        const int steerLook = ViewMode == ViewCustom ? hooks.customSteerLook() : Settings.steerLook;
        if (steerLook > 1) {
            hooks.centreCursor();
            return 1;
        }
    }
    return 0;
}
