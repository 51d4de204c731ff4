// The session's views: the view in use and its changes, the order in which
// the viewed car changes, the views a host's forced cockpit view bars, and
// the replay speed.
#include <cmath>
#include <cstdio>

#include "session/local.h"
#include "vehicle/services.h"

const int& ViewMode = MutableSessionCars.viewMode;

namespace {

// Graphics draws through these. Lives for the whole run; ResetSessionTables
// puts the least bodies back.
SessionDrawHooks InstalledDrawHooks;

// The host's race flag that forces the cockpit view for every driver's
// own car.
constexpr uint32_t ForceCockpitFlag = 0x100;
// The view byte of a player car that is not the viewed car.
constexpr uint8_t NotViewedByte = 255;

int CockpitViewForced() { return (GetCarRaceNetHooks().hostRules() & ForceCockpitFlag) ? 1 : 0; }

// The cars to view, in order: the running order first (not while
// qualifying), then the cars it does not hold in slot order. Answers the
// count; order holds the cars.
int ListViewableCars(const Race& race, CarObject* (&order)[MaxRacePlayers])
{
    int count = 0;
    bool listed[MaxRacePlayers] = {};
    if (RacePhase != 2) {
        for (int i = 0; i < race.orderLength && i < MaxRacePlayers; ++i) {
            const int slot = race.runningOrder[i];
            if (slot >= RaceSlotsInUse(race) || listed[slot])
                continue;
            listed[slot] = true;
            if (CarObject* car = GetRaceSlotCar(race, slot))
                order[count++] = car;
        }
    }
    for (int slot = 0; slot < RaceSlotsInUse(race); ++slot) {
        if (listed[slot])
            continue;
        if (CarObject* car = GetRaceSlotCar(race, slot))
            order[count++] = car;
    }
    return count;
}

} // namespace

const SessionDrawHooks& GetSessionDrawHooks() { return InstalledDrawHooks; }
void SetSessionDrawHooks(const SessionDrawHooks& hooks) { InstalledDrawHooks = hooks; }

SessionLookRecord GetSessionLook(const InRaceSession& session)
{
    SessionLookRecord look;
    look.lookState = session.lookState;
    look.lookAngle = session.lookAngle;
    look.rearMirrorRequest = session.rearMirrorRequest;
    look.freeCamera = session.freeCamera;
    look.backgroundReplay = session.backgroundReplay;
    return look;
}

int IsFreeCameraActive() { return CurrentSession && CurrentSession->freeCamera ? 1 : 0; }

void SetFreeCameraActive(int active)
{
    if (CurrentSession)
        CurrentSession->freeCamera = uint8_t(active ? 1 : 0);
}

void EnterLayoutEditor()
{
    if (CurrentSession)
        GetSessionDrawHooks().openLayoutEditor(*CurrentSession);
}

int IsViewBarred(int mode) { return CockpitViewForced() && (mode == ViewFollow || mode == ViewCustom) ? 1 : 0; }

int IsPlayerCar(const CarObject* car) { return car && car == SessionCars.playerCar ? 1 : 0; }

// Without a session no view shows the race, whatever view the next one
// starts in.
int IsCameraOffCar()
{
    if (!CurrentSession)
        return 0;
    return ViewMode == ViewHeli || ViewMode == ViewTrackCamera || CurrentSession->freeCamera ? 1 : 0;
}

void MarkViewedCar(InRaceSession&)
{
    CarObject* player = SessionCars.playerCar;
    if (!player)
        return;
    const uint8_t view = player == SessionCars.viewedCar ? uint8_t(ViewMode) : NotViewedByte;
    if (player->net.viewByte != view)
        player->net.viewByte = view;
}

void SetViewMode(InRaceSession& session, int mode)
{
    if (mode < 0 || mode >= ViewModeCount)
        return;
    const int oldMode = ViewMode;
    const SessionDrawHooks& hooks = GetSessionDrawHooks();
    if (mode != oldMode || mode < ViewDriver)
        hooks.releaseExternalCamera();
    MutableSessionCars.viewMode = mode;
    hooks.viewModeChanged(session, oldMode, mode);
    hooks.viewCarRefreshed(session);
    MarkViewedCar(session);
}

void SelectView(int mode)
{
    if (!CurrentSession)
        return;
    if (IsViewBarred(mode) && SessionCars.viewedCar && IsPlayerCar(SessionCars.viewedCar))
        mode = ViewDriver;
    SetViewMode(*CurrentSession, mode);
}

void CycleViewMode(InRaceSession& session, int backwards)
{
    int mode = backwards ? (ViewMode == 0 ? ViewModeCount - 1 : ViewMode - 1) : (ViewMode + 1) % ViewModeCount;
    if (IsViewBarred(mode) && IsPlayerCar(SessionCars.viewedCar))
        mode = backwards ? ViewDriver : ViewHeli;
    SetViewMode(session, mode);
}

int GetDefaultInCarView()
{
    if (CockpitViewForced())
        return ViewDriver;
    return Settings.driverPosView ? ViewCustom : ViewDriver;
}

void SetDefaultInCarView()
{
    if (CurrentSession)
        SetViewMode(*CurrentSession, GetDefaultInCarView());
}

void SwitchViewCar(InRaceSession& session, CarObject* car)
{
    MutableSessionCars.viewedCar = car;
    if (IsPlayerCar(car) && IsViewBarred(ViewMode)) {
        SetViewMode(session, ViewDriver);
        return;
    }
    GetSessionDrawHooks().viewCarRefreshed(session);
    MarkViewedCar(session);
}

void SetViewCar(CarObject* car)
{
    if (CurrentSession)
        SwitchViewCar(*CurrentSession, car);
}

void ChooseViewCar(InRaceSession& session, int backwards)
{
    if (!CurrentRace || RaceSlotsInUse(*CurrentRace) == 0) {
        SwitchViewCar(session, nullptr);
        return;
    }
    CarObject* order[MaxRacePlayers] = {};
    const int count = ListViewableCars(*CurrentRace, order);
    if (count == 0) {
        SwitchViewCar(session, nullptr);
        return;
    }
    int current = -1;
    for (int i = 0; i < count; ++i)
        if (order[i] == SessionCars.viewedCar)
            current = i;
    int next = 0;
    if (current >= 0)
        next = backwards ? (current + count - 1) % count : (current + 1) % count;
    SwitchViewCar(session, order[next]);
}

void ViewPlayerById(int playerId)
{
    if (!CurrentSession || !CurrentRace || !ProgramMode.graphicsOn || ProgramMode.dedicatedMode)
        return;
    for (int slot = 0; slot < RaceSlotsInUse(*CurrentRace); ++slot) {
        if (CurrentRace->players[slot].descriptor.playerId != playerId)
            continue;
        if (CarObject* car = GetRaceSlotCar(*CurrentRace, slot))
            SwitchViewCar(*CurrentSession, car);
        return;
    }
}

void ShowTimeScaleText()
{
    // A scale that the halving and doubling brought back near 1 is exactly
    // 1 again, so that the game clock runs unscaled.
    if (std::fabs(GameTime.timeScale - 1.0f) < 0.1f)
        SetTimeScale(1.0f);
    char text[32];
    std::snprintf(text, sizeof text, "Time \xD7 %.3f", double(GameTime.timeScale));
    GetSessionInputHooks().showHudNotice(text);
}

void HalveTimeScale()
{
    // The comparison leaves room for the scale's float rounding.
    if (GameTime.timeScale > 0.126f)
        SetTimeScale(GameTime.timeScale * 0.5f);
    ShowTimeScaleText();
}

void DoubleTimeScale()
{
    if (GameTime.timeScale < 31.9f)
        SetTimeScale(GameTime.timeScale * 2.0f);
    ShowTimeScaleText();
}
