// The race setup screen: its creation with the race of a single-player
// session, its frame (the lobby's frames on the frame road, the hand-over
// to the race session while one runs, the screen's items), its keys and
// mouse, its close with the start grid "cfg" written, and the start of the
// race once every driver is ready.
#include <algorithm>
#include <cstring>

#include "devices/services.h"
#include "ui/garage.h"
#include "ui/race_setup_local.h"
#include "world/services.h"

namespace {

RaceSetupScreen* Active = nullptr;
Screen* ActiveBase = nullptr;  // the same screen, as ActiveRaceSetup shows it

void SetActive(RaceSetupScreen* screen)
{
    Active = screen;
    ActiveBase = screen;
}

const RaceSetupRoadHooks& Road() { return GetRaceSetupRoadHooks(); }

// Interface sound of a key that does nothing here.
constexpr int InvalidKeySound = 3;
// Virtual-key codes the screen takes.
enum : int {
    KeyEnter = 13, KeyEscape = 27, KeyOne = '1', KeyNumpadOne = 97, KeyNumpadDivide = 111, KeySlash = 191,
};

// The left column's rows (screen units).
constexpr float NameY1 = -0.95f, NameY2 = -0.85f;
constexpr float CarNameY1 = -0.15f, CarNameY2 = -0.05f;
constexpr float TrackY1 = 0.65f, TrackY2 = 0.75f;
constexpr float ColumnX1 = -1.0f, ColumnX2 = 0.625f;
// Each track line above the previous one by this much.
constexpr float TrackLinePitch = 0.7f * 0.1f / 0.85f;
// The status texts at the bottom right start here.
constexpr float StatusX1 = 0.4f, BottomY1 = 0.85f, BottomY2 = 1.0f;
// The title's column layout.
constexpr int SetupColumnLayout = 4;
// Where the preview draws.
constexpr float PreviewTop = -0.05f, PreviewBottom = 0.65f;
// The skill row's top.
constexpr float SkillRowTop = -0.75f;
// The start grid list below the race block.
constexpr float GridListTop = -0.55f;

void AddLeftText(RaceSetupScreen* screen, const char* text, float y1, float y2, int untranslated)
{
    const ColourRecord* colour = InterfaceColour(UiColour::TextUnselected);
    if (untranslated)
        AddUiItemUntranslated(screen, ColumnX1, y1, ColumnX2, y2, UiWord(), UiWord(text), UiWord(), UiWord(),
                              UiRightLabel, colour, nullptr);
    else
        AddUiItem(screen, ColumnX1, y1, ColumnX2, y2, UiWord(), UiWord(text), UiWord(), UiWord(), UiRightLabel,
                  colour, nullptr);
}

// The track block: the track's name with its configuration, direction and
// light scheme stacked above the track button's row.
void AddTrackBlock(RaceSetupScreen* screen, int mayChange)
{
    const char* buttonText = GetText(TX_3a_trackbtn);
    if (CurrentWorld && IsWorldLoading())
        buttonText = GetText(CurrentWorld->loadStage > 15 ? TX_3a_gene_brk : TX_3a_load_brk);
    if (!CurrentWorld) {
        AddLeftText(screen, GetText(TX_3a_notr_brk), TrackY1, TrackY2, 0);
    } else {
        float y = TrackY1;
        const int site = LoadedWorldSite();
        CopyFixedString(screen->trackText, Settings.mapName, sizeof screen->trackText);
        if (CurrentWorld->reversed) {
            std::snprintf(screen->reversedText, sizeof screen->reversedText, "[%s]", GetText(TX_3a_reversed));
            AddLeftText(screen, screen->reversedText, y, y + 0.1f, 1);
            y -= TrackLinePitch;
        }
        if (const char* config = site >= 0 ? GetSiteConfigName(site, CurrentWorld->configuration) : nullptr) {
            CopyFixedString(screen->configText, config, sizeof screen->configText);
            AddLeftText(screen, screen->configText, y, y + 0.1f, 1);
            y -= TrackLinePitch;
        }
        AddLeftText(screen, screen->trackText, y, y + 0.1f, 1);
    }
    if (mayChange)
        AddButtonRow(screen, buttonText, TrackY1, 3, RaceSetupButton);
}

// The heading and the left column: title, the driver's name with the
// driver and garage buttons, the car's name and the track block.
void AddLeftColumn(RaceSetupScreen* screen)
{
    const bool online = Road().isOnline();
    AddScreenTitle(online ? Settings.gameName : GetText(TX_3a_tit_sply), SetupColumnLayout, online ? 1 : 0);
    const bool ready = IsLocalReady();
    AddLeftText(screen, Settings.plyName, NameY1, NameY2, 1);
    if (!ready)
        AddButtonRow(screen, GetText(TX_3a_playrbtn), NameY1, 4, RaceSetupButton);
    AddLeftText(screen, screen->preview.carName[0] ? screen->preview.carName : Settings.selectedCar, CarNameY1,
                CarNameY2, 1);
    if (!ready && !ProgramMode.dedicatedMode)
        AddButtonRow(screen, GetText(TX_3a_garagbtn), CarNameY1, 2, RaceSetupButton);
    AddTrackBlock(screen, !ready && (Road().isHost() || (Road().raceFlags() & SetupFlagGuestOptions)));
}

// The bottom right: what stops the race, or the race options with the
// ready buttons.
void AddStatusOrStart(RaceSetupScreen* screen)
{
    const char* status = nullptr;
    if (!CurrentWorld)
        status = GetText(TX_3a_no_track);
    else if (IsWorldLoading())
        status = WorldProgressText();
    else if (!CurrentRace || CurrentRace->playerCount == 0)
        status = GetText(TX_3a_nodriver);
    else if (RacePhase != 0)
        status = GetText(TX_3a_raceinpr);
    if (status) {
        AddUiItem(screen, StatusX1, BottomY1, 1.0f, BottomY2, UiWord(), UiWord(status), UiWord(), UiWord(),
                  UiBottomButton, InterfaceColour(UiColour::ButtonAlt), nullptr);
        return;
    }
    AddReadyButtons(screen);
}

// The selection of a driver in the start grid lasts 4 s: then a driver
// not of this computer is no longer shown in the preview.
void CountDownSelection(RaceSetupScreen* screen)
{
    Race* race = CurrentRace;
    if (!race || race->selectionTimer <= 0)
        return;
    SetRaceSelection(*race, race->selectedSlot, race->selectionTimer - GameTime.frameStepMs);
    if (race->selectionTimer > 0)
        return;
    SetRaceSelection(*race, race->selectedSlot, 0);
    const int slot = race->selectedSlot;
    if (slot < 0 || slot >= RaceSlotsInUse(*race))
        screen->previewDirty = 1;
    else
        screen->previewDirty = race->players[slot].descriptor.type != PlayerLocal;
}

// The screen's items while no session runs and it has no child.
void AddSetupItems(RaceSetupScreen* screen)
{
    AddLeftColumn(screen);
    if (screen->dialogOpen) {
        DrawPreviewCar(screen, PreviewTop, PreviewBottom);
        return;
    }
    AddSkillRow(screen, SkillRowTop);
    AddClockBlock(screen);
    AddRaceBlock(screen);
    AddStartGridList(screen, GridListTop);
    if (!IsLocalReady()) {
        if (Road().isOnline())
            AddBackButtonStyled(Road().isTrackChanging() ? nullptr : screen, 0, RaceSetupButton,
                                GetText(Road().isHost() ? TX_3a_endgmbtn : TX_3a_leavebtn),
                                InterfaceColour(UiColour::ButtonRed));
        else
            AddBackButton(Road().isTrackChanging() ? nullptr : screen, 1, RaceSetupButton, nullptr);
    }
    AddStatusOrStart(screen);
    SyncPreviewCar(screen);
    DrawPreviewCar(screen, PreviewTop, PreviewBottom);
}

// The screen closes: the race's track options kept, the start grid "cfg"
// written offline, the race freed.
void CloseRaceSetup(RaceSetupScreen* screen)
{
    SetActive(nullptr);
    if (Race* race = CurrentRace) {
        if (CurrentWorld)
            SetRaceTrack(*race, race->trackName, CurrentWorld->configuration, CurrentWorld->reversed,
                         CurrentWorld->lightScheme);
        if (!screen->openedOnline)
            SaveSetupGrid(*race);
    }
    DeletePreviewCar(screen);
    Road().leaveMultiplayer();
    FreeCurrentRace();
    if (CurrentWorld)
        ClearLayoutObjects();
    delete screen;
}

// The world's loader runs one stage per frame while it loads.
void StepWorldLoading()
{
    if (CurrentWorld && IsWorldLoading())
        LoadWorldStep();
}

// The lobby's frames: the clocks rebased while it idles, the frame road
// run offline, the next AI driver's join sent.
void RunLobbyWork()
{
    if (GameKind != GameKindFrontEnd || RacePhase != 0)
        return;
    RebaseLobbyClock();
    if (!Road().isOnline())
        Road().runOfflineFrames();
    if (CurrentRace && GameKind == GameKindFrontEnd)
        AddNextAiDriver(*CurrentRace);
}

Screen* RaceSetupFrame(Screen* base)
{
    RaceSetupScreen* screen = static_cast<RaceSetupScreen*>(base);
    if (!CurrentSession && !screen->child && ProgramMode.quitState != 0 && screen->alive)
        CloseScreen(screen);
    if (!screen->alive) {
        CloseRaceSetup(screen);
        return nullptr;
    }
    RunLobbyWork();
    if (CurrentSession) {
        // A screen open over the race (its menu, the garage from the pits)
        // runs inside the race's frame while it stays open.
        Screen* over = screen->child;
        UpdateSession(CurrentSession);
        if (CurrentSession) {
            if (over && screen->child == over)
                StepChildScreen(screen);
            StepWorldLoading();
            return screen;
        }
    }
    screen->enterAction = EnterNothing;
    if (screen->dialogOpen) {
        StepChildScreen(screen);
        if (!screen->child)
            screen->dialogOpen = 0;
    } else if (screen->child) {
        StepChildScreen(screen);
        StepWorldLoading();
        return screen;
    }
    if (!DisplayPass.skipDrawing && ProgramMode.quitState == 0 && screen->alive) {
        CountDownSelection(screen);
        PreloadRaceSkin(screen);
        if (!screen->child || screen->dialogOpen)
            AddSetupItems(screen);
    }
    if (screen->leaving && !Road().isOnline())
        CloseScreen(screen);
    StepWorldLoading();
    return screen;
}

void RaceSetupKey(Screen* base, int code)
{
    RaceSetupScreen* screen = static_cast<RaceSetupScreen*>(base);
    if (CurrentSession) {
        HandleSessionKey(CurrentSession, code);
        return;
    }
    if (screen->checkingAi)
        return;
    const bool shift = InputState.shiftHeld != 0;
    switch (code) {
    case KeyEnter:
        if (screen->enterAction == EnterJoinRace)
            JoinOrSwap(screen, 1, 0);
        else if (screen->enterAction == EnterReady)
            SendReady(screen, 1, 0);
        else if (screen->enterAction == EnterCancelReady)
            SendNotReady(screen, 1, 0);
        else
            PlayUiSound(InvalidKeySound);
        return;
    case KeyEscape:
    case 'Q':
    case 'X':
        RaceSetupButton(screen, 1, Road().isOnline() ? 0 : 1);
        return;
    case 'H':
        MutableUi.messageHistoryShown = !MutableUi.messageHistoryShown;
        return;
    case 'N':
        if (shift) {
            ToggleSound();
            return;
        }
        break;
    case 'O':
        if (shift) {
            ResetSetupPreview();
            OpenChildScreen(screen, OpenOptionsScreen(screen, 0));
            return;
        }
        break;
    case 'P':
        if (shift && !IsLocalReady() && !ProgramMode.dedicatedMode) {
            RaceSetupButton(screen, 1, 2);
            return;
        }
        break;
    case 'T':
        screen->dialogOpen = 1;
        AskCommandLine(screen, nullptr);
        return;
    case KeyNumpadDivide:
    case KeySlash:
        screen->dialogOpen = 1;
        AskCommandLine(screen, "/");
        return;
    default:
        break;
    }
    PlayUiSound(InvalidKeySound);
}

int RaceSetupMouse(Screen* base, MouseEvent* event)
{
    RaceSetupScreen* screen = static_cast<RaceSetupScreen*>(base);
    if (CurrentSession)
        return HandleSessionMouse(CurrentSession, event);
    if (screen->checkingAi)
        return 0;
    return HandleScreenMouse(screen, event);
}

void ConfirmLeave(Screen* screen, int, int) { RaceSetupButton(screen, 1, 1); }

// The single-player race: its session of one connection, the start grid
// "cfg" or the local driver's join, and the chosen track.
void CreateOfflineRace()
{
    Road().startOfflineSession(Settings.plyName, SinglePlayerRaceFlags());
    Race& race = CreateCurrentRace();
    bool gridRead = false;
    if (CurrentWorld) {
        const int site = LoadedWorldSite();
        const int configs = site >= 0 ? SiteTable[site].configCount : 1;
        EditSettings([&](SettingsRecord& settings) {
            settings.config = std::clamp(settings.config, 1, std::max(configs, 1));
            settings.flip = std::clamp(settings.flip, 0, 1);
        });
        gridRead = LoadSetupGrid(race) != 0;
        if (!gridRead && CurrentWorld->racingPath)
            SetRaceLengthCode(race, 3);
    }
    if (!gridRead && Road().isChosenCarAllowed())
        Road().sendJoinRequest();
    SetRaceTrack(race, Settings.mapName, Settings.config, Settings.flip, Settings.lighting);
}

} // namespace

Screen* const& ActiveRaceSetup = ActiveBase;


Screen* OpenRaceSetup(Screen* parent)
{
    if (Active)
        return nullptr;
    RaceSetupScreen* screen = new RaceSetupScreen;
    SetActive(screen);
    InitScreen(screen, parent, RaceSetupFrame, RaceSetupKey, RaceSetupMouse, "setup", 1);
    StepProgramRandom();
    SetCurrentScreen(screen);
    screen->openedOnline = static_cast<uint8_t>(Road().isOnline());
    if (!screen->openedOnline)
        CreateOfflineRace();
    else
        Road().isChosenCarAllowed();
    screen->previewDirty = 1;
    return screen;
}

void RaceSetupButton(Screen* base, int, int value)
{
    RaceSetupScreen* screen = static_cast<RaceSetupScreen*>(base);
    switch (value) {
    case 0:
        if (Road().isGuestConnecting() && !Road().isHost()) {
            Road().refuseIfBusy(GetText(TX_3a_leavgame));
            return;
        }
        screen->dialogOpen = 1;
        OpenConfirmDialog(screen, ConfirmLeave, GetText(Road().isHost() ? TX_3a_endonlin : TX_3a_levonlin), nullptr,
                          1, 0, DialogYesNo);
        return;
    case 1:
        if (!Road().isOnline())
            CloseScreen(screen);
        else {
            Road().leaveMultiplayer();
            screen->leaving = 1;
        }
        return;
    case 2:
        if (Road().isGuestConnecting()) {
            PrintNotice(GetText(TX_3g_waitplyc));
            return;
        }
        {
            const uint8_t pits[4] = {18, 0, 0, 0};
            Road().queueGamePacket(pits, sizeof pits);
            Road().sendGameBundle(1);
        }
        return;
    case 3: OpenChildScreen(screen, OpenTrackScreen(screen, 1)); return;
    case 4:
        EditSettings([](SettingsRecord& settings) { settings.options = OptionsTabDriver; });
        ResetSetupPreview();
        OpenChildScreen(screen, OpenOptionsScreen(screen, 0));
        return;
    default: return;
    }
}

void BeginSession()
{
    Race* race = CurrentRace;
    if (!Active || !race || RaceSlotsInUse(*race) == 0)
        return;
    for (int slot = 0; slot < RaceSlotsInUse(*race); ++slot)
        if (!Road().isConnectionReady(race->players[slot].descriptor.connection))
            return;
    // A driver whose car has not joined yet (its join was answered in this
    // frame, before the vote) would start with no car: the race waits, and
    // the next vote starts it. Every computer sees the same cars here.
    for (int slot = 0; slot < RaceSlotsInUse(*race); ++slot)
        if (IsSetupEmpty(race->players[slot].carBlock.setup))
            return;
    SetRacePhase(Road().isQualifyEnabled() ? 2 : 1);
    Road().clearEntryVotes();
    if (!CurrentWorld) {
        SetRacePhase(1);
        return;
    }
    SetRaceAiSkill(*race, Settings.skillLevel);
    SetRaceTrack(*race, Settings.mapName, race->configuration, race->reversed, race->lighting);
    ResetSetupPreview();
    SetGameKind(GameKindRacing);
    CreateSession(Active, 0, 0);
}

void ResetSetupPreview()
{
    if (!Active)
        return;
    DeletePreviewCar(Active);
    Active->previewDirty = 1;
    if (CurrentRace)
        SetRaceSelection(*CurrentRace, -1, 0);
}

int IsRaceSetupTop() { return Active && !Active->child; }
int IsRaceSetupIdle() { return IsRaceSetupTop() && !CurrentSession; }

void OpenGarageFromSetup()
{
    if (!Active)
        return;
    ResetSetupPreview();
    OpenChildScreen(Active, OpenGarage(Active, 0));
}

void RaceSetupReady()
{
    if (Active)
        SendReady(Active, 1, 0);
}

void RaceSetupNotReady()
{
    if (Active)
        SendNotReady(Active, 1, 0);
}

void RaceSetupJoin()
{
    if (Active)
        JoinOrSwap(Active, 1, 0);
}

const ColourRecord* FlashingHighlight()
{
    static const ColourRecord Yellow{255, 255, 160}, Green{160, 255, 160};
    return (GameTime.clockMs / 500) % 2 == 0 ? &Yellow : &Green;
}
