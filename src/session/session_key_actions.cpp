// What the session's keys do: views and the viewed car, the HUD, overlay
// and names modes, the racing line and force display, replay speed and
// pause, race requests and votes, the message entry, the car's small
// settings (key requests, gear-shift mode, horn, force-feedback strength).
#include <cmath>
#include <cstdio>

#include "platform/window.h"
#include "session/session_key_actions.h"
#include "session/replay_controls.h"

namespace {

constexpr int RefusedSound = 3;
// Race requests of the local player.
enum : int { RequestJoin = 1, RequestPitLane = 2, RequestSpectate = 3, RequestRestart = 4, RequestQualify = 5,
             // RequestEndRace has the same number as RequestVoteEnd in session_frame.cpp, which a
             // player leaving offline sends; the two must stay equal.
             RequestEndRace = 6 };
// The message-block packet: [64][mode][0][0], sent at once.
constexpr uint8_t MessageBlockPacketType = 64;
// The results list moves by 4 rows and shows at most 24 more.
constexpr int ListOffsetStep = 4;
// The last offset from which the list may still move down, not the largest one: from 20 a step
// goes to 24, and there ListOffsetKey stops.
constexpr int ListOffsetLast = 20;
// A single-player replay is worth saving after this many steps.
constexpr int32_t SaveableReplaySteps = 500;
// The horn type is kept as 0 to 4 and shown to the player as 1 to 5.
constexpr int HornTypeCount = 5;
// Also the size of the text table in MirrorModeKey, so a new mode needs its text there.
constexpr int MirrorModeCount = 4;
constexpr float ForceStrengthStep = 5, ForceStrengthMax = 200;

// The one record behind both MutableSessionDisplayWords and the read-only SessionDisplayWords; the
// key handlers below write it directly.
SessionDisplayWordsRecord DisplayWords;

const SessionInputHooks& Hooks() { return GetSessionInputHooks(); }
const RaceHooks& RaceCalls() { return GetRaceHooks(); }

bool IsOnline() { return RaceCalls().isOnline() != 0; }
bool IsMultiplayerReplay() { return GetCarNetHooks().isReplayPlaying() != 0; }
// A lesson is being driven (not its replay).
bool IsLessonDriven() { return SessionCars.lessonRunning != 0; }
// Any one of the three signs is enough. IdleSteeringForceIfNobodyDrives tests the same three
// before it lets the wheel go.
bool IsReplayShown() { return SessionCars.replay != 0 || GameKind == GameKindReplay || IsMultiplayerReplay(); }
// The host forces the cockpit view: the views it bars are those of it.
bool IsCockpitForced() { return IsViewBarred(ViewFollow) != 0; }

void ShowNotice(const char* text) { Hooks().showHudNotice(text); }

// "<title> <reason>" as a refused setting shows it.
void ShowRefusal(const char* title, const char* reason)
{
    // A title and reason longer than 127 characters together are cut, not written past the end.
    char line[128];
    std::snprintf(line, sizeof line, "%s %s", title, reason);
    RaceCalls().printNotice(line);
}

// A local driver of this computer is in the race.
bool HasLocalDriverInRace()
{
    const Race* race = CurrentRace;
    if (!race)
        return false;
    for (int slot = 0; slot < RaceSlotsInUse(*race); ++slot)
        if (race->players[slot].descriptor.type == PlayerLocal)
            return true;
    return false;
}

// A vote request: a guest without a local driver is told why it cannot
// vote; the others ask.
void RequestVote(int request)
{
    // The search for a local driver matters only to an online guest; offline and on the host the
    // request goes on without it.
    if (IsOnline() && !RaceCalls().isHost() && !HasLocalDriverInRace()) {
        RaceCalls().printNotice("No vote - no local drivers in race");
        return;
    }
    PerformRaceRequest(request, 1);
}

void OpenEntryLine(InRaceSession& session, const char* prefix)
{
    Hooks().openEntryLine(session.owner, prefix);
    // Keeps IdleSteeringForceIfNobodyDrives from taking a child screen over the session for a
    // menu, which would idle the wheel and set liveControlMs back to 0, easing the force in again
    // from nothing.
    session.keepControls = 1;
}

void SetNamesMode(int mode)
{
    EditSettings([mode](SettingsRecord& s) { s.showNames = mode; });
    static constexpr TextId Names[3] = {TX_3a_namesoff, TX_3a_connlist, TX_3a_namesovr};
    // A mode outside 0 to 2 shows the first text, so the table is never read out of range; the
    // setting itself keeps the mode it was given.
    ShowNotice(GetText(Names[mode < 0 || mode > 2 ? 0 : mode]));
}

} // namespace

SessionDisplayWordsRecord& MutableSessionDisplayWords() { return DisplayWords; }
// Other code reads the words through this reference and sees each change at once, since it is
// bound to the record and not to a copy.
const SessionDisplayWordsRecord& SessionDisplayWords = DisplayWords;
// CarKeyRequestKey leaves its request standing until this sets it back to 0, which means no
// request.
void ClearSessionKeyRequest() { DisplayWords.keyRequest = 0; }

void PlayRefusedKeySound() { RaceCalls().playInterfaceSound(RefusedSound); }
int IsShiftHeld() { return InputState.shiftHeld != 0; }

// The handlers share one form. They answer true when the key was taken, even if it was only
// refused with a sound or notice, and false when it has no meaning in the present state; a false
// answer comes before anything was changed. The key is passed for handlers that serve several
// keys.
bool ChooseViewCarKey(InRaceSession& session, int)
{
    ChooseViewCar(session, IsShiftHeld());
    return true;
}

bool CycleViewModeKey(InRaceSession& session, int)
{
    CycleViewMode(session, IsShiftHeld());
    return true;
}

bool DefaultInCarViewKey(InRaceSession&, int)
{
    SetDefaultInCarView();
    return true;
}

bool ViewOwnCarKey(InRaceSession&, int)
{
    if (SessionCars.playerCar)
        SetViewCar(SessionCars.playerCar);
    return true;
}

bool RestartReplayKey(InRaceSession&, int)
{
    if (IsLessonDriven())
        return false;
    // In a live online session the key cancels a running vote instead, as there is no replay to
    // restart; a multiplayer replay restarts like an offline one.
    if (IsOnline() && !IsMultiplayerReplay())
        Hooks().cancelRunningVote();
    else
        RestartReplay();
    return true;
}

bool RacingLineKey(InRaceSession&, int)
{
    SessionDisplayWordsRecord& words = DisplayWords;
    const char* unavailable = "racing line display is not available";
    // Switching off is tested first, so a line already shown can be removed even while a forced
    // cockpit view or hot lapping bars switching it on.
    if (words.racingLine)
        words.racingLine = 0;
    else if (IsCockpitForced())
        ShowRefusal(GetText(TX_3h_fcockpit), unavailable);
    else if (SessionCars.hotLapping)
        ShowRefusal(GetText(TX_3a_hlselect), unavailable);
    else
        words.racingLine = 1;
    return true;
}

bool ReplaySpeedKey(InRaceSession&, int key)
{
    const bool slower = key == SessionKeyF2;
    if (IsMultiplayerReplay()) {
        if (slower)
            HalveTimeScale();
        else
            DoubleTimeScale();
        return true;
    }
    if (!IsOnline())
        return false;
    // In a live online session the speed is not changed here: the wish is queued as a race-control
    // packet.
    QueueCarPacket(RaceControlPacketType, slower ? RaceControlReplaySlower : RaceControlReplayFaster, 0, 0);
    return true;
}

bool ListOffsetKey(InRaceSession&, int key)
{
    Race* race = MutableSession.race;
    if (!race)
        return true;
    // The offset is an unsigned byte, so it is lowered only from 4 upwards; 0 - 4 would wrap to
    // 252.
    if (key == SessionKeyPageUp && race->listOffset >= ListOffsetStep)
        race->listOffset = uint8_t(race->listOffset - ListOffsetStep);
    else if (key == SessionKeyPageDown && race->listOffset < ListOffsetLast)
        race->listOffset = uint8_t(race->listOffset + ListOffsetStep);
    return true;
}

bool MessageDisplayKey(InRaceSession&, int)
{
    DisplayWords.messageDisplay = !DisplayWords.messageDisplay;
    return true;
}

bool HudModeKey(InRaceSession&, int)
{
    SessionDisplayWordsRecord& words = DisplayWords;
    // Each press goes one mode down, and from hidden back to the top, which is HudReplay while a
    // replay is shown and HudShown otherwise. This relies on the modes being numbered without gaps
    // down to HudHidden.
    words.hudMode = words.hudMode == HudHidden ? (IsReplayShown() ? HudReplay : HudShown) : words.hudMode - 1;
    if (words.hudMode == HudHidden)
        words.messageDisplay = 0;
    if (words.hudMode == HudReplay)
        Hooks().retireAllMessages();
    return true;
}

void SetForceDisplay(int on) { DisplayWords.forceDisplay = on ? 1 : 0; }

bool ForceDisplayKey(InRaceSession&, int)
{
    // Under a forced cockpit view a press does not toggle: it leaves the display off, even if it
    // was on.
    DisplayWords.forceDisplay = IsCockpitForced() ? 0 : !DisplayWords.forceDisplay;
    return true;
}

bool SoundKey(InRaceSession&, int)
{
    Hooks().toggleSound();
    return true;
}

bool NamesKey(InRaceSession&, int)
{
    SessionDisplayWordsRecord& words = DisplayWords;
    // A press first brings the connection list back from behind an overlay or another HUD mode;
    // only when neither is in the way does it step through the modes.
    if (words.overlayMode != OverlayNone) {
        words.overlayMode = OverlayNone;
        SetNamesMode(NamesConnectionList);
    } else if (words.hudMode != HudShown) {
        words.hudMode = HudShown;
        SetNamesMode(NamesConnectionList);
    } else {
        // A dedicated host draws no names over cars.
        const int modes = ProgramMode.dedicatedMode ? 2 : 3;
        // With three modes the setting runs 0, 1, 2, 0; on a dedicated host 0, 1, 0. A stored 2 on
        // a dedicated host becomes (2 + 1) % 2 = 1.
        SetNamesMode((Settings.showNames + 1) % modes);
    }
    return true;
}

bool OverlayKey(InRaceSession&, int key)
{
    if (ProgramMode.dedicatedMode)
        return false;
    SessionDisplayWordsRecord& words = DisplayWords;
    const int overlay = key == 'A' ? OverlayEngineSound : OverlayAxles;
    // The same key closes its overlay only if the HUD is shown. With the HUD in another mode the
    // press brings the HUD back and keeps the overlay.
    if (words.overlayMode == overlay && words.hudMode == HudShown) {
        words.overlayMode = OverlayNone;
    } else {
        words.hudMode = HudShown;
        words.overlayMode = overlay;
    }
    return true;
}

bool CloseOverlayKey(InRaceSession&, int)
{
    if (DisplayWords.overlayMode == OverlayNone)
        return false;
    DisplayWords.overlayMode = OverlayNone;
    return true;
}

bool ClearButtonsKey(InRaceSession&, int key)
{
    if (key == 'B')
        Hooks().clearLocalButtons();
    else
        Hooks().clearHostButtons();
    return true;
}

bool ReinitControllersKey(InRaceSession&, int)
{
    Hooks().requestControllerReinit();
    RaceCalls().printNotice("Reinitialised Controllers");
    return true;
}

bool JoinKey(InRaceSession&, int)
{
    if (SessionCars.playerCar)
        PlayRefusedKeySound();
    else
        PerformRaceRequest(RequestJoin, 1);
    return true;
}

bool MirrorModeKey(InRaceSession&, int)
{
    int mode = 0;
    // The driver view keeps its mirror mode in the settings, the custom view behind the input
    // hooks; other views have none, so the key is not taken there. Both wrap, as (3 + 1) % 4 = 0.
    if (ViewMode == ViewDriver) {
        mode = (Settings.mirrorInternal + 1) % MirrorModeCount;
        EditSettings([mode](SettingsRecord& s) { s.mirrorInternal = mode; });
    } else if (ViewMode == ViewCustom) {
        mode = (Hooks().customMirrorMode() + 1) % MirrorModeCount;
        Hooks().setCustomMirrorMode(mode);
    } else {
        return false;
    }
    static constexpr TextId Modes[MirrorModeCount] = {TX_3a_smalloff, TX_3a_smalreal, TX_3a_smalvrtl, TX_3a_smallall};
    char line[64];
    // The translated text is itself the format, so each language's version must hold exactly one
    // %s for the mode's name.
    std::snprintf(line, sizeof line, GetText(TX_3a_mirrinfo), GetText(Modes[mode]));
    ShowNotice(line);
    return true;
}

bool PitLaneKey(InRaceSession& session, int)
{
    if (IsLessonDriven() || IsReplayShown() || session.freeCamera)
        PlayRefusedKeySound();
    else
        PerformRaceRequest(RequestPitLane, 1);
    return true;
}

bool PauseKey(InRaceSession&, int)
{
    // Online steps follow the game frames shared by all computers, and RunOnlineSteps has no pause
    // test, so a live online session refuses the key.
    if (!IsOnline() || IsMultiplayerReplay())
        TogglePause();
    else
        PlayRefusedKeySound();
    return true;
}

bool SpectateKey(InRaceSession&, int)
{
    if (IsLessonDriven() || IsReplayShown())
        PlayRefusedKeySound();
    else
        PerformRaceRequest(RequestSpectate, 1);
    return true;
}

bool LayoutEditorKey(InRaceSession& session, int)
{
    if (session.backgroundReplay || IsLessonDriven())
        PlayRefusedKeySound();
    else
        EnterLayoutEditor();
    return true;
}

bool ReloadSoundsKey(InRaceSession&, int)
{
    Hooks().reloadSounds();
    return true;
}

bool ViewerEscapeKey(InRaceSession& session, int)
{
    Hooks().openRaceOptions(session.owner, IsMultiplayerReplay() ? 3 : 2);
    return true;
}

bool OptionsScreenKey(InRaceSession& session, int)
{
    if (IsLessonDriven())
        return false;
    Hooks().openOptionsScreen(session.owner);
    return true;
}

bool ViewerMessageKey(InRaceSession& session, int)
{
    OpenEntryLine(session, nullptr);
    return true;
}

bool ViewerCommandKey(InRaceSession& session, int)
{
    OpenEntryLine(session, "/");
    return true;
}

bool LeaveSessionKey(InRaceSession&, int)
{
    // This only clears the running flag; UpdateSession frees the session later, so it is still
    // valid when the handler returns.
    RequestSessionExit();
    return true;
}

bool RaceEscapeKey(InRaceSession& session, int)
{
    // One press does one thing, the most pressing first: an automatic join is cancelled, then on a
    // host a decided vote, then a running vote. The options open only when none of these was there
    // to cancel.
    if (Hooks().cancelAutoJoin()) {
        RaceCalls().printNotice("Cancelled automatic join");
    } else if (RaceCalls().isHost()) {
        if (RaceCalls().hasDecidedVote())
            QueueCarPacket(RaceControlPacketType, RaceControlVoteCancel, 0, 0);
        else if (!Hooks().cancelRunningVote())
            Hooks().openRaceOptions(session.owner, 0);
    } else if (IsLessonDriven()) {
        EndSessionDrive();
    } else {
        Hooks().openRaceOptions(session.owner, IsReplayShown() ? 1 : 0);
    }
    return true;
}

bool CarDisplayKey(InRaceSession&, int key)
{
    // The display gets keys only while the player watches the car they drive, live.
    if (!SessionCars.playerCar || SessionCars.viewedCar != SessionCars.playerCar || IsReplayShown())
        return false;
    Hooks().handKeyToCarDisplay(key);
    return true;
}

bool MessageBlockKey(InRaceSession&, int)
{
    // Over the rate limit the key still counts as taken, but neither the mode changes nor a packet
    // goes out.
    if (!CheckMessageCommandRate())
        return true;
    const int mode = IsShiftHeld() ? 2 : 1;
    // Pressing for the mode already set switches it off; pressing for the other one changes over
    // directly, so from 1 a press with shift gives 2.
    DisplayWords.messageBlockMode = DisplayWords.messageBlockMode == mode ? 0 : mode;
    QueueCarPacket(MessageBlockPacketType, DisplayWords.messageBlockMode, 0, 0);
    RaceCalls().sendGameBundle(1);
    return true;
}

bool CarKeyRequestKey(InRaceSession&, int key)
{
    const CarObject* car = SessionCars.playerCar;
    if (!car || !IsNonFormulaClass(*car))
        return false;
    // Number-pad codes lie above those of the digit row, so one comparison tells them apart: '8'
    // gives 8 and so request 3. Only 0, 7, 8 and 9 may be bound here, as 5 would give 0, no
    // request, and 1 to 4 a negative one.
    const int digit = key >= platform::VkNumpad0 ? key - platform::VkNumpad0 : key - '0';
    // 0 asks for request 1, 7 to 9 for requests 2 to 4.
    DisplayWords.keyRequest = digit == 0 ? 1 : digit - 5;
    return true;
}

bool SaveReplayKey(InRaceSession& session, int)
{
    const bool online = IsOnline();
    if (!online && IsLessonDriven())
        return false;
    if (!Hooks().isRecording(online ? 1 : 0)) {
        RaceCalls().printNotice("Replay was not being recorded");
        return true;
    }
    // An offline replay of 500 steps or fewer, 5 seconds at 10 ms a step, is passed over without a
    // notice; online the length is not tested.
    if (online || SessionCars.stepCount > SaveableReplaySteps)
        Hooks().askReplayName(session.owner, online ? 1 : 0);
    return true;
}

bool GearShiftKey(InRaceSession&, int)
{
    if (IsReplayShown() || IsLessonDriven())
        return false;
    char line[96];
    // A wheel steps through three shift modes; other controls only switch automatic shifting on or
    // off. The two choices are separate profile fields, so changing one leaves the other alone.
    if (Settings.controlType == 1) {
        const int mode = (PlayerProfile.gearShiftMode + 1) % 3;
        EditPlayerProfile([mode](PlayerProfileRecord& p) { p.gearShiftMode = mode; });
        static constexpr TextId Modes[3] = {TX_3a_shftauto, TX_3a_shftsequ, TX_3a_shftshft};
        std::snprintf(line, sizeof line, "SHIFT + G : Gear shift mode - %s", GetText(Modes[mode]));
    } else {
        const int on = !PlayerProfile.autoGearShift;
        EditPlayerProfile([on](PlayerProfileRecord& p) { p.autoGearShift = on; });
        std::snprintf(line, sizeof line, "SHIFT + G : Auto gear shift - %s", GetText(on ? TX_3a_on_buttn : TX_3a_off_butt));
    }
    RaceCalls().printNotice(line);
    // Sent after the profile edit, since the call takes no argument and has to find the new choice
    // already stored.
    RaceCalls().sendAssistFlags();
    return true;
}

void ShowForceText()
{
    char line[32];
    std::snprintf(line, sizeof line, GetText(TX_3a_frcvalpc), int(std::lround(Settings.ffStrength)));
    ShowNotice(line);
}

bool ForceStrengthKey(InRaceSession&, int key)
{
    const float change = key == platform::VkOemComma ? -ForceStrengthStep : ForceStrengthStep;
    EditSettings([change](SettingsRecord& s) {
        // The result is held within 0 to 200 percent: 198 + 5 becomes 200, and 3 - 5 becomes 0.
        const float strength = s.ffStrength + change;
        s.ffStrength = strength < 0 ? 0 : strength > ForceStrengthMax ? ForceStrengthMax : strength;
    });
    ShowForceText();
    return true;
}

bool RaceMessageKey(InRaceSession& session, int)
{
    // Narrower than IsReplayShown: when only SessionCars.replay is set, a message can still be
    // typed.
    if (IsLessonDriven() || IsMultiplayerReplay() || GameKind == GameKindReplay)
        return false;
    OpenEntryLine(session, nullptr);
    return true;
}

bool RaceCommandKey(InRaceSession& session, int)
{
    if (IsLessonDriven())
        return false;
    OpenEntryLine(session, "/");
    return true;
}

bool StopMusicKey(InRaceSession&, int)
{
    Hooks().stopMusic();
    return true;
}

bool HornTypeKey(InRaceSession&, int)
{
    DisplayWords.hornType = (DisplayWords.hornType + 1) % HornTypeCount;
    char line[32];
    std::snprintf(line, sizeof line, GetText(TX_3a_hrntypev), DisplayWords.hornType + 1);
    ShowNotice(line);
    return true;
}

bool VoteKey(InRaceSession&, int key)
{
    if (key == 'X') {
        // A lesson has nobody to vote, so its drive ends at once.
        if (IsLessonDriven()) {
            EndSessionDrive();
            return true;
        }
        // StepAfterGameFrame takes no step while paused, so the pause is lifted before the vote.
        // It stays lifted even if RequestVote then refuses a guest.
        ClearPause();
        RequestVote(RequestEndRace);
        return true;
    }
    if (IsLessonDriven())
        return false;
    // Any key other than 'X' and 'R' counts as the qualifying request, so only keys meant for it
    // may be bound here.
    RequestVote(key == 'R' ? RequestRestart : RequestQualify);
    return true;
}
