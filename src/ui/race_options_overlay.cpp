// The in-race options overlay: a column of big menu buttons down the left
// of the screen over the running race, each with its key written beside
// it, and one bottom-left button. The race goes on drawing behind it.
#include <cstdio>
#include <cstring>

#include "session/services.h"
#include "ui/local.h"
#include "ui/pit_panels.h"
#include "vehicle/services.h"
#include "world/services.h"

namespace {

constexpr int MaxKeyLabels = 16;
constexpr int KeyLabelSize = 16;
constexpr int TitleLayout = 3;
constexpr float FirstRowY = -0.75f;
constexpr float RowStep = 0.125f;

struct RaceOptionsOverlay : Screen {
    int choice = RaceOptionResume;
    int mode = RaceOptionsLive;
    int labelCount = 0;
    char labels[MaxKeyLabels][KeyLabelSize] = {};
    char countdown[48] = {};   // the inert join row's text during the start countdown
};

// The situation the rows and actions depend on.
int MultiplayerReplayPlays() { return GetCarNetHooks().isReplayPlaying() != 0 ? 1 : 0; }
int MultiplayerActive() { return GetRaceHooks().isOnline(); }
// Set on the host of a multiplayer session and whenever none runs, so the
// offline game takes the host's rows.
int HostFlag() { return !GetRaceHooks().isOnline() || GetRaceHooks().isHost(); }
int GuestConnecting() { return GetRaceHooks().isConnecting(); }

// The text of the inert button a pending choice shows.
const char* PendingText(int choice)
{
    switch (choice) {
    case RaceOptionPits: return "pits";
    case RaceOptionRestart: return "restart";
    case RaceOptionEndRace: return "end race";
    case RaceOptionLeave: return "leave";
    case RaceOptionSpectate: return "spectate";
    case RaceOptionJoin: return "join";
    case RaceOptionQualify: return "qualify";
    default: return "OK";
    }
}

const char* ModeTitle(int mode)
{
    switch (mode) {
    case RaceOptionsLive: return "Escape Menu";
    case RaceOptionsLiveReplay: return "Replay Menu (in-game)";
    default: return "Replay Menu (loaded)";
    }
}

// The key label "SHIFT + K" of this frame; past 16 labels the first is
// given again.
const char* MakeKeyLabel(RaceOptionsOverlay& overlay, char key)
{
    if (overlay.labelCount >= MaxKeyLabels)
        return overlay.labels[0];
    char* label = overlay.labels[overlay.labelCount++];
    std::snprintf(label, KeyLabelSize, "%s %c", "SHIFT +", key);
    return label;
}

// The action of every row and button: the choice is kept; options, replay
// and lap data close at once, the others only while no guest connects
// (else the choice waits, shown as pending).
void ChooseOverlayOption(Screen* screen, int, int code)
{
    auto* overlay = static_cast<RaceOptionsOverlay*>(screen);
    overlay->choice = code;
    if (code == RaceOptionOptions || code == RaceOptionReplay || code == RaceOptionLapData || !GuestConnecting())
        CloseScreen(overlay);
}

// A guest without a driver of its own in the race does not vote; 1 when it
// was refused.
bool RefuseVoteWithoutDriver()
{
    if (HostFlag() || (CurrentRace != nullptr && HasPlayerOfConnection(*CurrentRace)))
        return false;
    PrintNotice("No vote - no local drivers in race");
    return true;
}

// The loaded replay's race is driven from its start by the local slot.
void RequestTestDrive()
{
    if (CurrentRace == nullptr || FindLocalPlayer(*CurrentRace) == nullptr) {
        PrintNotice("Can't test drive - no real driver in replay");
        return;
    }
    SetTestDriveRequested(1);
    const uint8_t packet[4] = {17, 1, 0, 0};
    GetRaceHooks().queueGamePacket(packet, sizeof packet);
}

void RunRestartChoice(int mode)
{
    if (RefuseVoteWithoutDriver())
        return;
    if (mode == RaceOptionsLoadedReplay)
        RequestTestDrive();
    else if (mode != RaceOptionsMultiplayerReplay)
        PerformRaceRequest(RaceRequestVoteRestart, 0);
}

// The chosen option's action, once the overlay has closed; returns the
// screen that takes the overlay's place (null: none).
Screen* RunChosenOption(RaceOptionsOverlay& overlay)
{
    Screen* parent = overlay.parent;
    switch (overlay.choice) {
    case RaceOptionOptions: return OpenOptionsScreen(parent, 0);
    case RaceOptionPits: PerformRaceRequest(RaceRequestEnterPits, 0); break;
    case RaceOptionReplay:
        if (!MultiplayerActive() || MultiplayerReplayPlays()) {
            RestartReplay();
            if (parent != nullptr && parent->child != &overlay)
                return parent->child;
        }
        break;
    case RaceOptionRestart: RunRestartChoice(overlay.mode); break;
    case RaceOptionEndRace:
        if (!RefuseVoteWithoutDriver())
            PerformRaceRequest(RaceRequestVoteEnd, 0);
        break;
    case RaceOptionQualify:
        if (!RefuseVoteWithoutDriver())
            PerformRaceRequest(RaceRequestVoteQualify, 0);
        break;
    case RaceOptionLeave: GetRaceHooks().disconnectFromHost(); break;
    case RaceOptionSpectate: PerformRaceRequest(RaceRequestSpectate, 0); break;
    case RaceOptionJoin: PerformRaceRequest(RaceRequestJoin, 0); break;
    case RaceOptionLapData: RequestLapDataFileName(); break;
    default: break;
    }
    return nullptr;
}

void AddRow(RaceOptionsOverlay& overlay, const char* text, char key, float y, int code)
{
    AddMenuButton(&overlay, text, key ? MakeKeyLabel(overlay, key) : nullptr, y, code, ChooseOverlayOption);
}

// The rows of the live session: pits and spectate for a driver in the
// race, else the garage and join (or the start countdown's inert row).
float AddLiveSessionRows(RaceOptionsOverlay& overlay, const Race& race, float y)
{
    if (const RacePlayer* local = FindLocalPlayer(race); local != nullptr) {
        if (std::memcmp(local->descriptor.plate, PlayerProfile.numberPlate, NumberPlateSize) == 0) {
            y += RowStep;
            AddRow(overlay, "Pits", 'P', y, RaceOptionPits);
        }
        y += RowStep;
        AddRow(overlay, "Spectate", 'S', y, RaceOptionSpectate);
        return y;
    }
    y += RowStep;
    AddRow(overlay, "Garage", 'P', y, RaceOptionPits);
    y += RowStep;
    if (Settings.selectedCar[0] != 0 &&
        GetRaceMenuHooks().formatStartCountdown(overlay.countdown, sizeof overlay.countdown, "Join"))
        AddMenuButton(nullptr, overlay.countdown, nullptr, y, 0, nullptr);
    else
        AddRow(overlay, "Join", 'J', y, RaceOptionJoin);
    return y;
}

// The race's own rows: start, restart or test drive and qualifying on the
// host; the votes on a guest.
float AddRaceRows(RaceOptionsOverlay& overlay, const Race& race, float y)
{
    const bool layoutStart = HasLayoutStartPosition() != 0;
    if (HostFlag()) {
        if (overlay.mode == RaceOptionsLoadedReplay) {
            y += RowStep;
            AddRow(overlay, "Test drive", 0, y, RaceOptionRestart);
        } else if (overlay.mode != RaceOptionsMultiplayerReplay) {
            y += RowStep;
            AddRow(overlay, layoutStart ? "Restart" : "Start race", 'R', y, RaceOptionRestart);
            if (race.qualifyMinutes != 0) {
                y += RowStep;
                AddRow(overlay, "Qualify", 'Q', y, RaceOptionQualify);
            }
        }
        return y;
    }
    y += RowStep;
    AddRow(overlay, layoutStart ? "Restart" : "Vote to start race", 'R', y, RaceOptionRestart);
    y += RowStep;
    AddRow(overlay, "Vote to end race", 'X', y, RaceOptionEndRace);
    if (race.qualifyMinutes != 0) {
        y += RowStep;
        AddRow(overlay, "Vote to qualify", 'Q', y, RaceOptionQualify);
    }
    return y;
}

void BuildMenu(RaceOptionsOverlay& overlay, const Race& race)
{
    overlay.labelCount = 0;
    float y = FirstRowY;
    AddRow(overlay, "Options", 'O', y, RaceOptionOptions);
    if (overlay.mode == RaceOptionsLive)
        y = AddLiveSessionRows(overlay, race, y);
    if (!MultiplayerActive() || MultiplayerReplayPlays()) {
        y += RowStep;
        AddMenuButton(&overlay, "Replay", "1", y, RaceOptionReplay, ChooseOverlayOption);
    }
    if (overlay.mode == RaceOptionsLiveReplay || overlay.mode == RaceOptionsLoadedReplay) {
        y += RowStep;
        AddRow(overlay, "Output lap data", 0, y, RaceOptionLapData);
    }
    y += RowStep;  // an empty step between the menu and the race's rows
    y = AddRaceRows(overlay, race, y);
    AddMenuButton(&overlay, "Resume", "ESC", y + RowStep, RaceOptionResume, ChooseOverlayOption);
    const bool host = HostFlag() != 0;
    AddBackButtonStyled(&overlay, host ? RaceOptionEndRace : RaceOptionLeave, ChooseOverlayOption,
                        host ? "end race" : "leave", InterfaceColour(UiColour::ButtonRed));
}

Screen* OverlayFrame(Screen* screen)
{
    auto* overlay = static_cast<RaceOptionsOverlay*>(screen);
    if (GameKind == GameKindFrontEnd && overlay->child == nullptr) {
        overlay->choice = RaceOptionResume;
        CloseScreen(overlay);
    }
    if (!overlay->alive) {
        MutableUi.uiMode = 0;
        Screen* next = RunChosenOption(*overlay);
        delete overlay;
        return next != nullptr ? next->frame(next) : nullptr;
    }
    StepChildScreen(overlay);
    if (CurrentRace == nullptr || ScreenFrameBusy(overlay))
        return overlay;
    AddScreenTitle(ModeTitle(overlay->mode), TitleLayout, 0);
    if (overlay->choice != RaceOptionResume) {
        AddBackButtonStyled(nullptr, 0, nullptr, PendingText(overlay->choice), InterfaceColour(UiColour::ButtonAlt));
        if (MultiplayerReplayPlays() || !GuestConnecting())
            CloseScreen(overlay);
        return overlay;
    }
    BuildMenu(*overlay, *CurrentRace);
    return overlay;
}

// The shifted letter's option in this mode; RaceOptionResume for a letter
// that does nothing here.
int ShiftedKeyOption(int mode, int code)
{
    const bool live = mode == RaceOptionsLive;
    const bool session = mode == RaceOptionsLive || mode == RaceOptionsLiveReplay;
    switch (code) {
    case 'J': return live ? RaceOptionJoin : RaceOptionResume;
    case 'O': return RaceOptionOptions;
    case 'P': return live ? RaceOptionPits : RaceOptionResume;
    case 'Q': return session ? RaceOptionQualify : RaceOptionResume;
    case 'R': return session ? RaceOptionRestart : RaceOptionResume;
    case 'S': return live ? RaceOptionSpectate : RaceOptionResume;
    case 'X': return RaceOptionEndRace;
    default: return RaceOptionResume;
    }
}

void OverlayKey(Screen* screen, int code)
{
    auto* overlay = static_cast<RaceOptionsOverlay*>(screen);
    if (overlay->choice != RaceOptionResume)
        return;
    if (code == '1') {
        if (!MultiplayerActive() || MultiplayerReplayPlays())
            ChooseOverlayOption(overlay, 0, RaceOptionReplay);
        return;
    }
    if (code > 0 && code < 128 && std::strchr("JOPQRSX", code) != nullptr) {
        const int option = InputState.shiftHeld ? ShiftedKeyOption(overlay->mode, code) : RaceOptionResume;
        if (option != RaceOptionResume)
            ChooseOverlayOption(overlay, 0, option);
        return;
    }
    DefaultScreenKey(overlay, code);
}

int OverlayMouse(Screen* screen, MouseEvent* event)
{
    auto* overlay = static_cast<RaceOptionsOverlay*>(screen);
    return overlay->choice == RaceOptionResume ? HandleScreenMouse(overlay, event) : 0;
}

} // namespace

Screen* OpenRaceOptionsOverlay(Screen* parent, int mode)
{
    auto* overlay = new RaceOptionsOverlay;
    SetPanelSelection(0);
    MutableUi.uiMode = 1;
    InitScreen(overlay, parent, OverlayFrame, OverlayKey, OverlayMouse, nullptr, 1);
    overlay->mode = mode;
    SetCurrentScreen(overlay);
    return overlay;
}

int GetRaceOptionsChoice(const Screen* overlay)
{
    return overlay != nullptr ? static_cast<const RaceOptionsOverlay*>(overlay)->choice : 0;
}

const RaceMenuHooks& GetRaceMenuHooks() { return MutableUi.raceMenuHooks; }
void SetRaceMenuHooks(const RaceMenuHooks& hooks) { MutableUi.raceMenuHooks = hooks; }
