// Settling the results: rows are confirmed once no running car can pass
// them and announced with their places; cars that stand on track while they
// hold a row back are sent to spectate.
#include <cstdio>
#include <cstring>

#include "session/race_car.h"
#include "session/local.h"
#include "session/services.h"
#include "world/services.h"

namespace {

// Moves each results row towards its final place and runs the delayed notice of a fastest lap.
// UpdateRaceResults walks the rows in finishing order; a row's own flags remember whether it was
// announced as provisional or confirmed, so repeated passes do not repeat messages. A row that
// becomes final goes to the lesson, InSim, the player's message and the master server.
// CheckLappedCars deals with standing cars that would keep rows provisional. OfferFastestLap and
// UpdateFastestLapNotice share a player id and a countdown kept in the race.
constexpr int SoundSystemMessage = 2;
constexpr int EffectWin = 5, EffectFinish = 6;
// Standard colours of the finishing messages.
constexpr int ColourProvisional = 18, ColourFinished = 16, ColourWinner = 11;
// A car standing this many steps while it holds back a row leaves the race.
constexpr int LappedStopSteps = 800;
constexpr int RaceControlLeave = 1;
// The fourth site counts for the master server's results from this
// configuration on, although its flag byte is clear.
constexpr int ListedOpenSite = 3, ListedOpenSiteFirstConfig = 3;
constexpr int MessageSize = 128;

void GetRowName(const RaceResult& row, char (&name)[PlayerNameSize])
{
    std::memcpy(name, row.nameAndPlate, PlayerNameSize);
    // The copied bytes need not hold a terminator, so the last one is overwritten; a name that
    // fills the field loses its final character.
    name[PlayerNameSize - 1] = 0;
}

// Whether a provisional row can be confirmed: no car still running has done
// as many laps, and for a row with a time penalty none is one lap behind.
bool NoRunningCarCanPass(const Race& race, const RaceResult& row)
{
    for (int i = 0; i < RaceSlotsInUse(race); ++i) {
        const CarObject* car = race.players[i].car;
        // A classified car already has its result, so its laps no longer threaten another row.
        if (!car || GetCarResult(*car).classified)
            continue;
        const int laps = ViewRaceCar(*car).lapsDone;
        // Equal laps hold the row too: a row of 10 laps waits for an unclassified car that has
        // done 10.
        if (laps >= row.laps)
            return false;
        // The penalty lengthens the row's time, so a car one lap down may still complete that lap
        // with a lower total. A penalised row of 10 laps therefore waits for a car on 9 as well.
        if ((row.flags & ResultTimePenalty) && laps == row.laps - 1)
            return false;
    }
    return true;
}

// A disqualified row is always final, so a provisional row is a finish.
void AnnounceProvisional(const Race& race, const RaceResult& row, const char* name, int slot)
{
    const RaceHooks& hooks = GetRaceHooks();
    char text[MessageSize];
    const char* shown = PrepareColourText(name);
    // Laps are counted against the leading row: with 20 laps there, a row of 18 is 2 behind and
    // takes the message with a number.
    const int behind = race.results[0].laps - row.laps;
    if (behind <= 0)
        std::snprintf(text, sizeof text, GetText(TX_3a_x_finish), shown);
    else if (behind == 1)
        std::snprintf(text, sizeof text, GetText(TX_3g_x_fin1be), shown);
    else
        std::snprintf(text, sizeof text, GetText(TX_3g_x_finxbe), shown, behind);
    hooks.printMessage(text, ColourProvisional);
    // The slot is negative when no player in the race carries the row's name, so it must be tested
    // before the index is used.
    if (slot >= 0 && race.players[slot].descriptor.type == PlayerLocal)
        hooks.playMixedEffect(EffectFinish);
}

// The master server keeps the results of listed hosts on real tracks.
void ReportToMaster(const Race& race, const RaceResult& row, int place)
{
    const RaceHooks& hooks = GetRaceHooks();
    if (!hooks.isHostOnMaster() || HasLayoutFinishLine() || GetLayoutCheckpointCount() > 0)
        return;
    const int site = LoadedWorldSite();
    // The range check must come before SiteTable is indexed.
    if (site < 0 || site >= SiteCount)
        return;
    if (!SiteTable[site].trackFlag && !(site == ListedOpenSite && race.configuration >= ListedOpenSiteFirstConfig))
        return;
    char code[4];
    CopyFixedString(code, row.carCode, sizeof code);
    // A row whose car code is not in the car table is not reported.
    if (FindCarByCode(code) < 0)
        return;
    MasterResultReport report;
    report.userNumber = row.userNumber;
    report.site = site;
    report.configuration = race.configuration;
    report.reversed = race.reversed;
    std::memcpy(report.carCode, code, sizeof code);
    // This is the row index, counted from 0, so the winner is reported as place 0.
    report.place = place;
    report.playerCount = race.playerCount;
    report.raceLength = race.raceLength;
    report.totalTime = row.totalTime;
    report.laps = row.laps;
    report.flags = row.flags;
    report.pitStops = row.pitStops;
    hooks.reportResultToMaster(report);
}

} // namespace

void UpdateRaceResults(Race& race)
{
    const RaceHooks& hooks = GetRaceHooks();
    race.resultsSendFrame = 0;
    // Rebuilt on each pass: it ends as 1 if at least one row is still provisional.
    race.resultsNotFinal = 0;
    const bool timedRows = IsQualifyingSession() || HasLayoutFinishLine();
    bool confirmedAny = false;
    for (int i = 0; i < RaceResultRows(race); ++i) {
        RaceResult& row = race.results[i];
        if (row.flags & ResultConfirmed)
            continue;
        char name[PlayerNameSize];
        GetRowName(row, name);
        // Rows are matched to slots by name. A finisher who has left gives a negative slot: the
        // row is still confirmed and may be reported to the master server, but gets no finish
        // message or caption.
        const int slot = FindPlayerIndexByName(race, name);
        const bool final = timedRows || (row.flags & ResultDisqualified) || NoRunningCarCanPass(race, row);
        if (!final) {
            race.resultsNotFinal = 1;
            // The flag limits the provisional message to the first pass that finds the row
            // unsettled.
            if (!(row.flags & ResultAnnounced)) {
                row.flags |= ResultAnnounced;
                AnnounceProvisional(race, row, name, slot);
            }
            continue;
        }
        int announcedNow = 1;
        // A row announced earlier drops its provisional mark and passes 0 on, which selects the
        // confirming text and keeps the finish sound from playing twice.
        if (row.flags & ResultAnnounced) {
            row.flags &= static_cast<uint8_t>(~ResultAnnounced);
            announcedNow = 0;
        }
        // From here on later passes skip the row, so the reports below go out once.
        row.flags |= ResultConfirmed;
        confirmedAny = true;
        if (slot >= 0)
            OnLessonRaceResult(slot, i);
        if (hooks.isInSimActive())
            hooks.inSimResult(row, i);
        if (row.flags & ResultDisqualified) {
            if (announcedNow) {
                char text[MessageSize];
                std::snprintf(text, sizeof text, GetText(TX_3g_x_disqua), PrepareColourText(name));
                hooks.printMessage(text, ColourProvisional);
            }
        } else if (slot >= 0) {
            ReportPlayerFinish(race, slot, i, announcedNow);
        }
        ReportToMaster(race, row, i);
    }
    // One sound covers the whole pass, however many rows were confirmed in it.
    if (confirmedAny)
        hooks.playInterfaceSound(SoundSystemMessage);
}

// Takes the place as a row index from 0, while GetPlaceName counts from 1: index 2 becomes "3rd".
void ReportPlayerFinish(Race& race, int slot, int place, int announcedNow)
{
    if (slot < 0 || slot >= RaceSlotsInUse(race))
        return;
    const RaceHooks& hooks = GetRaceHooks();
    RacePlayer& player = MutablePlayers(race)[slot];
    const char* shown = PrepareColourText(player.descriptor.name);
    char placeName[32];
    GetPlaceName(placeName, sizeof placeName, place + 1);
    char text[MessageSize];
    // With a single player there is nobody to beat, so first place gets the plain finish text and
    // sound, and the car gets no caption.
    const bool alone = race.playerCount == 1;
    if (alone) {
        std::snprintf(text, sizeof text, GetText(TX_3a_x_finish), shown);
        hooks.printMessage(text, ColourFinished);
    } else if (place == 0) {
        std::snprintf(text, sizeof text, GetText(TX_3a_x_wonrac), shown);
        hooks.printMessage(text, ColourWinner);
        race.winnerPending = 0;
    } else {
        std::snprintf(text, sizeof text, GetText(announcedNow ? TX_3a_x_finplc : TX_3g_x_conplc), shown, placeName);
        hooks.printMessage(text, ColourFinished);
    }
    if (player.descriptor.type == PlayerLocal && announcedNow)
        hooks.playMixedEffect(place == 0 && !alone ? EffectWin : EffectFinish);
    if (player.car && !alone)
        SetCarStatusTag(*player.car, hooks.languageCodePage(), place == 0 ? GetText(TX_3a_cpwinner) : placeName);
}

void CheckLappedCars(Race& race)
{
    // Rows of these sessions are confirmed without regard to running cars, so no car can hold one
    // back.
    if (IsQualifyingSession() || HasLayoutFinishLine())
        return;
    constexpr uint8_t settled = ResultConfirmed | ResultDisqualified;
    for (int r = 0; r < RaceResultRows(race); ++r) {
        const RaceResult& row = race.results[r];
        if (row.flags & settled)
            continue;
        for (int i = 0; i < RaceSlotsInUse(race); ++i) {
            const CarObject* car = race.players[i].car;
            if (!car || GetCarResult(*car).classified)
                continue;
            const RaceCarView view = ViewRaceCar(*car);
            // The standing time must exceed 800 steps, so 801 is the first count that qualifies.
            // Being held in the garage exempts a car driven on this computer, but not a remote
            // one.
            if (view.stopped && view.lapsDone <= row.laps && view.stoppedSteps > LappedStopSteps &&
                (view.remote || !view.garageHeld)) {
                SendRaceControlValue(race, i, RaceControlLeave);
                // One car per call; further standing cars are left to later calls.
                return;
            }
        }
    }
}

namespace {
// A new fastest lap is announced this many game frames after it was made.
constexpr int32_t FastestLapNoticeFrames = 400;
constexpr int FastestLapFirstLap = 2;
} // namespace

void OfferFastestLap(Race& race, int slotIndex, int laps, int32_t lapTime)
{
    if (RaceSlotsInUse(race) < 2 || laps < FastestLapFirstLap || lapTime <= 0 || lapTime >= UntimedLap)
        return;
    for (int i = 0; i < RaceSlotsInUse(race); ++i) {
        const CarObject* car = race.players[i].car;
        // The slot's own best lap is left out, so it cannot rule out the lap being offered.
        if (i != slotIndex && car) {
            const int32_t best = GetCarResult(*car).bestLap;
            // A best of 0 means no timed lap. The comparison is strict, so a lap that equals
            // another car's best still gets the notice.
            if (best > 0 && best < lapTime)
                return;
        }
    }
    // The player id is kept, not the slot index, and is looked up again when the notice is due. A
    // newer offer replaces it and restarts the wait.
    race.fastestLapPlayerId = race.players[slotIndex].descriptor.playerId;
    race.fastestLapCountdown = FastestLapNoticeFrames;
}

void UpdateFastestLapNotice(Race& race)
{
    // The countdown stops at 0, so the notice is due in the one call that takes it from 1 to 0.
    if (race.fastestLapCountdown <= 0 || --race.fastestLapCountdown > 0)
        return;
    const int index = FindPlayerIndexById(race, race.fastestLapPlayerId);
    const CarObject* car = index >= 0 ? race.players[index].car : nullptr;
    if (!car || GetCarResult(*car).bestLap <= 0)
        return;
    char time[16];
    // The time is read now, so a lap improved during the wait is shown with its newer time.
    FormatRaceTime(time, sizeof time, "", 0, GetCarResult(*car).bestLap, 0);
    char text[MessageSize];
    std::snprintf(text, sizeof text, GetText(TX_3g_fastlxxx), time,
                  PrepareColourText(race.players[index].descriptor.name), ViewRaceCar(*car).shortCode);
    GetRaceHooks().printNotice(text);
}
