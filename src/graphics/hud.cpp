// The in-race display's frame: which parts show and where, in the order
// they are drawn over the 3D view, with the display's state, its notices
// and the hooks through which it reaches the interface.
#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "graphics/car_diagnostics.h"
#include "graphics/gauges_local.h"
#include "graphics/hud_local.h"
#include "graphics/local.h"
#include "session/services.h"
#include "vehicle/services.h"
#include "world/services.h"

namespace {

HudStateRecord MutableHudState;
HudNoticeRecord MutableHudNotice;
HudInterfaceHooks InstalledHudHooks;
HudTextPoolRecord TextPool;
double MutableHudDrawMs = 0;

constexpr int NoticeListColour = 7;
// A notice shows this long (ms); the short form a quarter of it.
constexpr int NoticeMs = 4000, ShortNoticeMs = 1000;
// The corner text: its place and size.
constexpr float CornerY = -0.99f, CornerCharWidth = 0.03f, CornerCharHeight = 0.06f;
constexpr float CornerLeftRight = -0.88f, CornerRight = 0.98f, CornerLeft = -0.98f;
// The message list starts under the corner text while it takes the left.
constexpr float MessageTopUnderCorner = -0.92f;
// Letterboxed views leave the top and bottom eighths free.
constexpr float LetterboxBottom = 0.75f;
// The small map's size and places.
constexpr float MapSize = 0.22f, MapLeftX = -1.0f, MapRightX = 0.56f;
// "Show FPS ", "Start Lights ", "Show Map ": 0 off, 1 left, 2 right.
constexpr int SideLeft = 1, SideRight = 2;
// The player's own car shows the results table once it has stood still
// this long, and for this long after its timed result changed (steps).
constexpr int32_t ResultsAfterStandingSteps = 600, ResultsAfterNewTimeSteps = 600;

double MillisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Copies as much of the text as fits, always terminated.
void CopyText(char* to, size_t size, const char* text)
{
    size_t n = 0;
    for (; text && text[n] && n + 1 < size; ++n)
        to[n] = text[n];
    to[n] = 0;
}

void StartNotice(const char* text, int codePage, int ms)
{
    CopyText(MutableHudNotice.text, sizeof MutableHudNotice.text, text);
    MutableHudNotice.codePage = codePage;
    MutableHudNotice.remainingMs = ms;
}

void ShowNotice(const char* text, int colour, int ms)
{
    if (!MutableHudState.noticeLineFree) {
        InstalledHudHooks.printMessage(text, colour);
        return;
    }
    const int page = InstalledHudHooks.textCodePage();
    if (MutableHudNotice.remainingMs > 0 && ms == NoticeMs) {
        CopyText(MutableHudNotice.pendingText, sizeof MutableHudNotice.pendingText, text);
        MutableHudNotice.pendingCodePage = page;
        return;
    }
    StartNotice(text, page, ms);
}

// The viewed car's place: its index in the running order, or in
// qualifying its result row by the player's name; -1 when none.
int FindViewedPosition(const Race& race, const CarObject* viewed)
{
    if (!viewed)
        return -1;
    const int order = std::min<int>(race.orderLength, MaxRacePlayers);
    if (order >= 2) {
        for (int i = 0; i < order; ++i)
            if (GetRaceSlotCar(race, race.runningOrder[i]) == viewed)
                return i;
        return -1;
    }
    if (!IsQualifyingSession())
        return -1;
    const int slot = FindPlayerIndexOfCar(race, viewed);
    if (slot < 0)
        return -1;
    const char* name = race.players[slot].descriptor.name;
    for (int i = 0; i < RaceResultRows(race); ++i)
        if (EqualsNoCase(race.results[i].nameAndPlate, name))
            return i;
    return -1;
}

// Whether the wheels' information blocks show: a panel of theirs is
// chosen, the display and no overlay shows, the car has four wheels and
// no pit work runs on it, the connections list is not shown and no menu is
// open over the race.
bool WheelPanelsShow(const CarObject& car, void* owner)
{
    const int panel = MutableHudState.infoPanel;
    if (panel != TyreTemperaturePanel && panel != SuspensionPanel)
        return false;
    if (MutableHudState.frameMode == HudHidden || SessionDisplayWords.overlayMode != OverlayNone)
        return false;
    return car.wheelCount == 4 && !car.race.pitWork && Settings.showNames != NamesConnectionList &&
           !GetSessionInputHooks().isChildOpen(static_cast<Screen*>(owner));
}

// Whether the live settings or pit instructions panel shows: one of them is
// chosen, the display and no overlay shows, the car has four wheels and no
// menu is open over the race.
bool CarPanelShows(const CarObject& car, void* owner)
{
    const int panel = MutableHudState.infoPanel;
    if (panel != LiveSettingsPanel && panel != PitInstructionsPanel)
        return false;
    if (MutableHudState.frameMode == HudHidden || SessionDisplayWords.overlayMode != OverlayNone)
        return false;
    return car.wheelCount == 4 && !GetSessionInputHooks().isChildOpen(static_cast<Screen*>(owner));
}

// The small map in its corner: at the left under the top edge, or at the
// right under the timing panel (not while the results table or the start
// lights take that side).
void DrawHudTrackMap(const CarObject* viewed, float top, float yTiming, bool resultsShown, int lightsSide)
{
    const int side = Settings.showMap;
    if (side != SideLeft && side != SideRight)
        return;
    if ((side == SideRight && resultsShown) || side == lightsSide)
        return;
    const Path* path = GetCurrentPath();
    if (!path)
        return;
    const TrackMap map = MakeTrackMap(*path);
    if (!IsTrackMapDrawable(map))
        return;
    const uint32_t colour = InstalledHudHooks.mapColour(TrackMapColourIndex(*viewed, ViewMode, SessionCamera.drawKind));
    const bool rotate = (Settings.screenFlags & HudFlagRotateMap) != 0;
    const Vec3 direction = rotate ? Vec3{viewed->rotation.m[1], viewed->rotation.m[4], 0}
                                  : Vec3{map.directionX, map.directionY, 0};
    const float left = side == SideLeft ? MapLeftX : MapRightX;
    const float y = side == SideLeft ? top : yTiming;
    DrawTrackMap(map, direction, left, y, MapSize, colour, 1, viewed, MutableHudState.viewedPosition);
}

// The corner's skin texts, in place of the frame rate: a downloaded skin
// being installed (once, in yellow) or the skin download that runs. 1 when
// one was drawn.
int DrawSkinCornerText(bool right, int level)
{
    const float x = right ? CornerRight : CornerLeft;
    const char* text = nullptr;
    uint32_t colour = MakeColour(level, level, level);
    const char* code = "";
    const char* skin = "";
    if (MutableHudState.savingSkin[0]) {
        text = HudPoolText("Saving skin : %s", MutableHudState.savingSkin);
        MutableHudState.savingSkin[0] = 0;
        colour = MakeColour(level, level, 0);
    } else if (InstalledHudHooks.runningSkinDownload(&code, &skin)) {
        text = HudPoolText("Downloading Skin : %s_%s", code, skin);
    }
    if (!text)
        return 0;
    InstalledHudHooks.drawText(text, x, CornerY, CornerCharWidth, CornerCharHeight, colour, 0, right ? 1 : 0);
    return 1;
}

} // namespace

// The corner text: a running notice, else the frame rate or the time of
// day in the clock digits; the corner line is marked free for the next
// frame's notices.
void DrawHudCornerText(float frameStepMs)
{
    const HudInterfaceHooks& hooks = InstalledHudHooks;
    const int showFps = HudShowFps();
    if (MutableHudState.frameMode == HudHidden && !(Settings.editorOptions & HudOptionFlagsWhenHidden))
        return;
    if (hooks.messageTop() != -1.0f && showFps != SideRight)
        return;
    MutableHudState.noticeLineFree = 1;
    HudNoticeRecord& notice = MutableHudNotice;
    if (notice.remainingMs > 0) {
        notice.remainingMs -= int(frameStepMs);
        if (notice.remainingMs <= 0) {
            notice.remainingMs = 0;
            if (notice.pendingText[0]) {
                StartNotice(notice.pendingText, notice.pendingCodePage, NoticeMs);
                notice.pendingText[0] = 0;
            }
        }
    }
    const bool noticeRuns = notice.remainingMs > 0;
    if (showFps == SideLeft || (showFps == 0 && noticeRuns))
        hooks.setMessageTop(MessageTopUnderCorner);
    const int level = ViewState.layout == 1 ? 160 : 255;
    const uint32_t grey = MakeColour(level, level, level);
    if (noticeRuns) {
        const bool right = showFps == SideRight;
        hooks.drawText(notice.text, right ? CornerRight : CornerLeft, CornerY, CornerCharWidth, CornerCharHeight, grey,
                       notice.codePage, right ? 1 : 0);
        return;
    }
    if (showFps == 0)
        return;
    if (DrawSkinCornerText(showFps == SideRight, level))
        return;
    // The frame rate, or the local time of day when the option asks for it;
    // holding Ctrl and Shift shows the other one.
    const bool timeInstead = (Settings.editorOptions & HudOptionTimeInsteadOfFps) != 0;
    const bool bothHeld = InputState.ctrlHeld && InputState.shiftHeld;
    char digits[24];
    if (timeInstead != bothHeld)
        FormatLocalClock(digits, sizeof digits);
    else
        std::snprintf(digits, sizeof digits, "%.1f", double(GetSessionFps()));
    ShiftIntoClockGlyphs(digits);
    hooks.drawText(HudPoolText("%s", digits), showFps == SideLeft ? CornerLeftRight : CornerRight, CornerY,
                   CornerCharWidth, CornerCharHeight, grey, SymbolCodePage, 1);
}

bool IsHudPartShownUnderTab(HudTabPart part, int tab)
{
    if (tab == 0 || tab == OptionsDisplayTab)
        return true;
    return part == HudPartMapAndDash && tab == OptionsViewTab;
}

int HudShowFps()
{
    return InstalledHudHooks.shownOptionsTab() == OptionsGraphicsTab ? SideRight : Settings.showFps;
}

bool ResultsTableShows(const Race& race, const CarObject* viewed, const CarObject* player)
{
    if (RaceResultRows(race) == 0 || MutableHudState.showResults == ShowResultsNo ||
        SessionDisplayWords.overlayMode != OverlayNone)
        return false;
    if (MutableHudState.showResults == ShowResultsYes || !viewed || viewed != player)
        return true;
    const CarRaceState& state = viewed->race;
    if (state.result.finished || state.result.flagged)
        return true;
    const int32_t now = state.stepCounter;
    if (state.stopped && now - state.stopStep >= ResultsAfterStandingSteps)
        return true;
    return now - state.result.resultStep < ResultsAfterNewTimeSteps;
}

int TrackMapColourIndex(const CarObject& viewed, int view, int customDrawKind)
{
    if (view == ViewHeli || view == ViewTrackCamera)
        return 1;
    const bool closedRoof = !viewed.tuning.openRoof;
    if (view == ViewDriver)
        return closedRoof ? 1 : 0;
    const bool drawnByEye = customDrawKind == CarDrawOutside || customDrawKind == CarDrawCustomInCar;
    return view == ViewCustom && closedRoof && drawnByEye ? 1 : 0;
}

void FormatLocalClock(char* text, size_t size)
{
    const int hour = GameTime.wallClock.hour[0] % 24, minute = GameTime.wallClock.minute[0] % 60;
    if (Settings.editorOptions & HudOptionTwelveHourClock)
        std::snprintf(text, size, "%d:%.2d", hour % 12 == 0 ? 12 : hour % 12, minute);
    else
        std::snprintf(text, size, "%.2d:%.2d", hour, minute);
}

const HudStateRecord& HudState = MutableHudState;
const HudNoticeRecord& HudNotice = MutableHudNotice;
const double& HudDrawMs = MutableHudDrawMs;

const char* HudPoolText(const char* format, ...)
{
    if (TextPool.used >= MaxHudTexts)
        return "";
    char* text = TextPool.texts[TextPool.used++];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, HudTextSize, format, arguments);
    va_end(arguments);
    return text;
}

void ShiftIntoClockGlyphs(char* text)
{
    for (char* c = text; *c; ++c)
        *c = char(uint8_t(*c) + ClockGlyphShift);
}

void AddHudQuad(float left, float top, float right, float bottom, uint32_t colour)
{
    const int a = AddScreenVertex(left, top, 0, 0, colour);
    const int b = AddScreenVertex(right, top, 1, 0, colour);
    const int c = AddScreenVertex(right, bottom, 1, 1, colour);
    const int d = AddScreenVertex(left, bottom, 0, 1, colour);
    AddBatchQuad(a, b, c, d);
}

float HudAspect() { return DisplayPass.aspectWH * 0.75f; }

int InRaceDisplayMode() { return SessionDisplayWords.hudMode; }
void SetShowResults(int choice) { MutableHudState.showResults = std::clamp(choice, 0, 2); }
void SetHudRightEdge(float x) { MutableHudState.rightEdge = x; }
void SetHudInfoPanel(int panel) { MutableHudState.infoPanel = std::clamp(panel, 0, 4); }

void ResetHud()
{
    HudStateRecord fresh;
    fresh.infoPanel = MutableHudState.infoPanel;
    fresh.showResults = MutableHudState.showResults;
    fresh.viewedPosition = 0;
    fresh.noticeLineFree = MutableHudState.noticeLineFree;
    MutableHudState = fresh;
    ResetReplayBar();
    ResetCarDiagnostics();
}

void ResetHudTables()
{
    MutableHudState = HudStateRecord{};
    MutableHudNotice = HudNoticeRecord{};
    InstalledHudHooks = HudInterfaceHooks{};
    TextPool.used = 0;
    MutableHudDrawMs = 0;
    ResetReplayBar();
    ResetCarDiagnostics();
    SetReplayRangeHooks(ReplayRangeHooks{});
}

int SetHudMessage(const char* text)
{
    CopyText(MutableHudState.topMessage, sizeof MutableHudState.topMessage, text);
    return int(std::strlen(MutableHudState.topMessage)) + 1;
}

void ShowHudSkinSaving(const char* name)
{
    CopyText(MutableHudState.savingSkin, sizeof MutableHudState.savingSkin, name);
}

void ShowHudNotice(const char* text, int colour) { ShowNotice(text, colour, NoticeMs); }
void ShowShortHudNotice(const char* text, int colour) { ShowNotice(text, colour, ShortNoticeMs); }
void ClearHudNoticeLine() { MutableHudState.noticeLineFree = 0; }

void InstallHudSessionHooks()
{
    SessionInputHooks keys = GetSessionInputHooks();
    // Notices the session's keys raise are shown in the list's plain colour
    // when the corner line is taken.
    keys.showHudNotice = [](const char* text) { ShowHudNotice(text, NoticeListColour); };
    keys.pressReplayBar = [](MouseEvent*) { return HitTestReplayBar(); };
    keys.isReplayBarDragged = [] { return ReplayBarState.dragging; };
    keys.commitReplayDrag = CommitReplaySeek;
    SetSessionInputHooks(keys);
}

const HudInterfaceHooks& GetHudInterfaceHooks() { return InstalledHudHooks; }
void SetHudInterfaceHooks(const HudInterfaceHooks& hooks) { InstalledHudHooks = hooks; }

void DrawRaceHud(InRaceSession& session, void* owner)
{
    const auto start = std::chrono::steady_clock::now();
    TextPool.used = 0;
    Race* race = CurrentRace;
    MutableHudState.frameMode = SessionDisplayWords.hudMode;
    if (MutableHudState.frameMode == HudReplay || !race) {
        MutableHudDrawMs = MillisecondsSince(start);
        return;
    }
    const CarObject* viewed = GetSessionViewedCar(session);
    const CarObject* player = GetSessionPlayerCar(session);
    MutableHudState.viewedPosition = FindViewedPosition(*race, viewed);
    // An overlay over the race takes the display's place for the frame.
    if (viewed && SessionDisplayWords.overlayMode != OverlayNone) {
        MutableHudState.frameMode = HudHidden;
        if (SessionDisplayWords.overlayMode == OverlayAxles)
            DrawWheelDisplays(*viewed);
        else if (SessionDisplayWords.overlayMode == OverlayEngineSound)
            InstalledHudHooks.drawEngineSoundEditor(owner);
    }
    const bool letterbox = ViewState.layout == 1;
    const float bottom = letterbox ? LetterboxBottom : 1.0f;
    const float top = -bottom;

    DrawTopMessageLine(*race, viewed);
    const float yTiming = DrawLapTimingPanel(viewed, bottom);
    SetRenderStateCached(platform::RsZFunc, platform::CmpAlways);
    const int lightsSide = DrawStartLightsIfDue(*race, yTiming);
    const bool resultsShown = ResultsTableShows(*race, viewed, player);
    const int tab = InstalledHudHooks.shownOptionsTab();
    const bool shown = MutableHudState.frameMode != HudHidden;
    int virtualDashKind = 0;
    if (viewed && shown && IsHudPartShownUnderTab(HudPartMapAndDash, tab)) {
        DrawHudTrackMap(viewed, top, yTiming, resultsShown, lightsSide);
        if (IsVirtualDashWanted())
            virtualDashKind = DrawVirtualDash(*viewed, bottom);
    }
    const int pedals = (Settings.screenFlags & HudFlagPedals) && !IsCameraOffCar();
    if (shown && Settings.showNames != NamesConnectionList && IsHudPartShownUnderTab(HudPartLists, tab)) {
        if (resultsShown)
            DrawResultsTable(*race, viewed, yTiming, owner);
        else if (viewed && (Settings.screenFlags & HudFlagPositionList) && race->orderLength >= 2 &&
                 MutableHudState.infoPanel == 0)
            DrawPositionList(*race, viewed, virtualDashKind, pedals ? 0.92f : 1.0f, owner);
    }
    if (viewed)
        DrawHudControlsDisplay(*viewed, virtualDashKind, bottom, pedals, ViewMode);
    if (GameKind == GameKindReplay)
        DrawReplayBar(owner);
    else if (viewed && WheelPanelsShow(*viewed, owner))
        DrawWheelPanelBlocks(*viewed, MutableHudState.infoPanel, bottom, virtualDashKind != 0, pedals);
    else if (viewed && CarPanelShows(*viewed, owner))
        InstalledHudHooks.drawCarPanel(MutableHudState.infoPanel);
    DrawHudCornerText(float(GameTime.frameStepMs));
    // Back to the 3D scene's states: depth tested and written, no blending.
    SetBlendMode(0, 1, 1, 1);
    MutableHudDrawMs = MillisecondsSince(start);
}
