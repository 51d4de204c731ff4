// The results table: race finishes ordered by laps and time with penalties
// applied, and best-time rows of qualifying and layout courses.
#include <cstring>

#include "session/race_car.h"
#include "session/services.h"

namespace {

// Added to the current game frame. Each further finish sets the send frame anew, so finishes close
// together put the sending off until 100 frames after the last one.
constexpr int ResultsSendDelayFrames = 100;
constexpr int HundredthsPerSecond = 100;
// Interface sound and mixed effects of the results.
constexpr int SoundSystemMessage = 2;
constexpr int EffectWin = 5, EffectFinish = 6;
// The race-control packet: [type][sub-type][player id][value].
constexpr uint8_t RaceControlPacket = 17;
constexpr uint8_t RaceControlCarValue = 9;

// Opens a zeroed row at index at (callers check that the table has room),
// moving the rows from there down by one.
void OpenRow(Race& race, int at)
{
    const int count = RaceResultRows(race);
    if (count >= MaxRacePlayers || at < 0 || at > count)
        return;
    // Copying starts at the end so that no row is overwritten before it has moved. With 3 rows and
    // at 1, row 2 goes to 3 and row 1 to 2; row 1 is then zeroed and the count becomes 4.
    for (int j = count; j > at; --j)
        race.results[j] = race.results[j - 1];
    race.results[at] = {};
    race.resultCount = static_cast<uint8_t>(count + 1);
}

// Removes row at, moving the later rows up by one.
void RemoveRow(Race& race, int at)
{
    const int count = RaceResultRows(race);
    if (at < 0 || at >= count)
        return;
    // Here copying runs forwards for the same reason. With 4 rows and at 1, row 2 goes to 1 and
    // row 3 to 2; row 3 is zeroed and the count becomes 3.
    for (int j = at; j < count - 1; ++j)
        race.results[j] = race.results[j + 1];
    race.results[count - 1] = {};
    race.resultCount = static_cast<uint8_t>(count - 1);
}

// The slot's car, or null for an index outside the slots in use.
CarObject* SlotCar(const Race& race, int slot) { return GetRaceSlotCar(race, slot); }

// A row's player name as a terminated text.
void GetRowName(const RaceResult& row, char (&name)[PlayerNameSize])
{
    // The name fills the first PlayerNameSize bytes of nameAndPlate and the plate follows
    // directly, so the copy gets its own terminator.
    std::memcpy(name, row.nameAndPlate, PlayerNameSize);
    name[PlayerNameSize - 1] = 0;
}

// A plain cast would wrap: 70000 would become 4464. Here it becomes 65535, and a negative value
// becomes 0.
uint16_t ClampToWord(int value) { return static_cast<uint16_t>(value < 0 ? 0 : value > 0xFFFF ? 0xFFFF : value); }

// The row a time that made no row would have been, for InSim.
void TellTimeWithoutRow(const RacePlayer& slot, uint32_t bestLap, uint32_t totalTime, int penaltySeconds)
{
    const RaceHooks& hooks = GetRaceHooks();
    if (!hooks.isInSimActive())
        return;
    // The row is built on the stack and never enters the race's table. The 255 sent with it stands
    // where InsertResultEntry passes the row's index.
    RaceResult row;
    FillResultRow(row, slot, totalTime, bestLap, 0, 0, 0, penaltySeconds);
    hooks.inSimResult(row, 255);
}

} // namespace

// With the count at 0, the next RecordPlayerFinish treats its car as the first finisher again and
// sets finishingTime from it.
void ClearRaceResults(Race& race)
{
    race.resultCount = 0;
    race.finishingTime = 0;
    race.resultsSendFrame = 0;
    for (RaceResult& row : race.results)
        row = {};
}

void FillResultRow(RaceResult& row, const RacePlayer& slot, uint32_t totalTime, uint32_t bestLap, int flags,
                   int laps, int pitStops, int penaltySeconds)
{
    row = {};
    const PlayerDescriptor& d = slot.descriptor;
    std::memcpy(row.nameAndPlate, d.name, PlayerNameSize);
    row.nameAndPlate[PlayerNameSize - 1] = 0;
    std::memcpy(row.nameAndPlate + PlayerNameSize, d.plate, NumberPlateSize);
    // A slot without a car keeps the zeroed car code, added mass and restriction from the clearing
    // above.
    if (slot.car) {
        const RaceCarView car = ViewRaceCar(*slot.car);
        CopyFixedString(row.carCode, car.shortCode, sizeof row.carCode);
        row.addedMass = car.addedMass;
        row.restriction = car.restriction;
    }
    row.laps = ClampToWord(laps);
    row.playerFlags = d.flags;
    row.flags = static_cast<uint8_t>(flags);
    row.pitStops = static_cast<uint8_t>(pitStops);
    row.penaltySeconds = ClampToWord(penaltySeconds);
    row.totalTime = totalTime;
    row.bestLap = bestLap;
    row.playerId = d.playerId;
    // Start places are stored from 1, so startPosition 0 gives 1 and leaves 0 free to mean a start
    // from the pits.
    row.start = d.pitStart ? 0 : static_cast<uint8_t>(d.startPosition + 1);
    const RaceHooks& hooks = GetRaceHooks();
    // Only a local or remote player with a connection in range has a user to name. Other rows keep
    // user number 0 and an empty user name.
    if ((d.type == PlayerLocal || d.type == PlayerRemote) && d.connection < hooks.connectionCount()) {
        row.userNumber = hooks.connectionUserNumber(d.connection);
        if (const char* user = hooks.connectionUserName(d.connection))
            CopyFixedString(row.userName, user, PlayerNameSize);
    }
}

// Turns the car's penalties into flags and time, finds its place, fills the row and schedules the
// sending. The first finisher also brings in cars already past its time. Nothing happens when the
// table is full or the slot has no car.
void RecordPlayerFinish(Race& race, int slotIndex, uint32_t raceTime, int laps)
{
    CarObject* car = SlotCar(race, slotIndex);
    if (RaceResultRows(race) >= MaxRacePlayers || !car)
        return;
    race.raceUnderWay = 0;
    const RaceHooks& hooks = GetRaceHooks();
    const int codePage = hooks.languageCodePage();
    CarResultState& state = GetCarResult(*car);

    int flags = 0, penaltySeconds = 0;
    // A drive-through or stop-go penalty still standing at the finish disqualifies the car, while
    // the 30 and 45 second penalties only add time.
    switch (state.penaltyState) {
    case PenaltyDriveThroughGiven:
    case PenaltyDriveThroughToServe:
        flags |= ResultDsqDriveThrough;
        SetCarDisqualified(*car, codePage);
        break;
    case PenaltyStopGoGiven:
    case PenaltyStopGoToServe:
        flags |= ResultDsqStopGo;
        SetCarDisqualified(*car, codePage);
        break;
    case Penalty30Seconds:
        flags |= Result30Seconds;
        penaltySeconds = 30;
        break;
    case Penalty45Seconds:
        flags |= Result45Seconds;
        penaltySeconds = 45;
        break;
    default:
        break;
    }
    // Checked only when no penalty has disqualified the car already, so the row carries a single
    // reason and SetCarDisqualified is called once.
    if (hooks.isPitStopRequired() && !(flags & ResultDisqualified) && state.pitStops == 0) {
        flags |= ResultDsqPitStop;
        SetCarDisqualified(*car, codePage);
    }
    // The time penalties given during the race (a false start's seconds)
    // count as much as the penalty state's: both are in the total and in
    // the row's penalty seconds.
    const int32_t givenTime = state.timePenalty > 0 ? state.timePenalty : 0;
    // Whole seconds go to the row, and the remaining hundredths only to the total. A 30 second
    // penalty with timePenalty 550 gives 35 penalty seconds and a total of raceTime + 3500 + 50.
    penaltySeconds += givenTime / HundredthsPerSecond;
    const uint32_t total = raceTime + static_cast<uint32_t>(penaltySeconds * HundredthsPerSecond) +
                           static_cast<uint32_t>(givenTime % HundredthsPerSecond);

    // A disqualified row goes last; others before the first row that is
    // disqualified, has fewer laps, or as many laps and a later time (equal
    // times keep the order their finishes arrived in).
    int at = RaceResultRows(race);
    // With two 10-lap rows at 60000 and 61000, a 10-lap total of 60500 goes between them and one
    // of 61000 goes after both. If no row qualifies, at stays at the end.
    if (!(flags & ResultDisqualified)) {
        for (int j = 0; j < RaceResultRows(race); ++j) {
            const RaceResult& row = race.results[j];
            if ((row.flags & ResultDisqualified) || row.laps < laps || (row.laps == laps && row.totalTime > total)) {
                at = j;
                break;
            }
        }
    }
    // Must be read before OpenRow raises the count. The finishing time taken from it is the race
    // time without penalties.
    const bool firstFinisher = race.resultCount == 0;
    if (firstFinisher)
        race.finishingTime = raceTime;
    const RacePlayer& slot = race.players[slotIndex];
    OpenRow(race, at);
    // Marks the car as recorded. The loop at the end skips classified cars, so none gets a second
    // row there.
    SetCarClassified(*car);
    FillResultRow(race.results[at], slot, total, static_cast<uint32_t>(state.bestLap), flags, laps, state.pitStops,
                  penaltySeconds);
    race.resultsSendFrame = hooks.gameFrame() + ResultsSendDelayFrames;
    if (hooks.isInSimActive())
        hooks.inSimFinish(race.results[at], slot);

    // The winner's flag also finishes every car that crossed the line after
    // the winner's time, even when its lap arrived first.
    if (!firstFinisher)
        return;
    for (int j = 0; j < RaceSlotsInUse(race); ++j) {
        CarObject* other = race.players[j].car;
        if (j == slotIndex || !other)
            continue;
        CarResultState& otherState = GetCarResult(*other);
        // With a winner's time of 60000, a car whose last race time is 60250 is finished now,
        // while one at 59800 or exactly 60000 is left to go on.
        if (otherState.classified || otherState.raceTime <= static_cast<int32_t>(raceTime))
            continue;
        otherState.flagged = 1;
        SetCarFinished(*other, codePage);
        // The table already holds the winner's row, so this call is not a first finisher and
        // returns before its own loop. The recursion goes one level deep.
        RecordPlayerFinish(race, j, static_cast<uint32_t>(otherState.raceTime), ViewRaceCar(*other).lapsDone);
    }
}

// A non-zero total time is compared with the row's total; with 0 the best laps decide. An equal
// time is not before the row, so the earlier entry keeps its place.
bool IsResultBefore(uint32_t bestLap, uint32_t totalTime, const RaceResult& row)
{
    return totalTime ? totalTime < row.totalTime : bestLap < row.bestLap;
}

// Keeps one row for each player name, compared without regard to case. A time that does not beat
// the player's own row leaves the table alone and is only told to InSim.
void UpdateTimedResult(Race& race, int slotIndex, uint32_t bestLap, uint32_t totalTime, int penaltySeconds)
{
    CarObject* car = SlotCar(race, slotIndex);
    if (!car)
        return;
    const RacePlayer& slot = race.players[slotIndex];
    int found = -1;
    for (int j = 0; j < RaceResultRows(race); ++j) {
        char name[PlayerNameSize];
        GetRowName(race.results[j], name);
        if (EqualsNoCase(name, slot.descriptor.name)) {
            found = j;
            break;
        }
    }
    if (found >= 0) {
        if (!IsResultBefore(bestLap, totalTime, race.results[found])) {
            TellTimeWithoutRow(slot, bestLap, totalTime, penaltySeconds);
            return;
        }
        RemoveRow(race, found);
    } else if (RaceResultRows(race) >= MaxRacePlayers) {
        // The table is ordered, so its last row is the slowest. When the table is full, a new
        // player must beat that row, which then makes way.
        if (!IsResultBefore(bestLap, totalTime, race.results[MaxRacePlayers - 1])) {
            TellTimeWithoutRow(slot, bestLap, totalTime, penaltySeconds);
            return;
        }
        RemoveRow(race, MaxRacePlayers - 1);
    }
    // A full table has lost a row by now, so InsertResultEntry finds room.
    InsertResultEntry(race, slotIndex, bestLap, totalTime, penaltySeconds);
    GetCarResult(*car).resultStep = ViewRaceCar(*car).stepCounter;
}

void InsertResultEntry(Race& race, int slotIndex, uint32_t bestLap, uint32_t totalTime, int penaltySeconds)
{
    if (RaceResultRows(race) >= MaxRacePlayers || slotIndex < 0 || slotIndex >= RaceSlotsInUse(race))
        return;
    const int before = RaceResultRows(race);
    int at = before;
    for (int j = 0; j < before; ++j) {
        if (IsResultBefore(bestLap, totalTime, race.results[j])) {
            at = j;
            break;
        }
    }
    const RaceHooks& hooks = GetRaceHooks();
    if (totalTime) {
        // Judged by the count before the insertion. A last place, which includes the first entry
        // of an empty table, plays the message sound. First place ahead of at least two rows plays
        // the win effect; anything else plays the finish effect.
        if (at == before)
            hooks.playInterfaceSound(SoundSystemMessage);
        else
            hooks.playMixedEffect(at == 0 && before >= 2 ? EffectWin : EffectFinish);
    }
    OpenRow(race, at);
    FillResultRow(race.results[at], race.players[slotIndex], totalTime, bestLap, 0, 0, 0, penaltySeconds);
    if (hooks.isInSimActive())
        hooks.inSimResult(race.results[at], at);
}

bool IsQualifyingOver(const Race& race)
{
    // Signed 64-bit arithmetic keeps the elapsed time negative during the countdown instead of
    // wrapping. With a 5 s countdown and 10 minutes, step 60500 gives exactly 60000 and is not
    // over; step 60501 is.
    const int64_t elapsed = int64_t(race.stepCounter) - int64_t(race.startCountdown) * HundredthsPerSecond;
    return elapsed > int64_t(race.qualifyMinutes) * 6000;
}

// One unconfirmed row is enough to set the send frame. With every row confirmed, or no rows, the
// frame stays as it was.
void ScheduleResultsSend(Race& race)
{
    for (int j = 0; j < RaceResultRows(race); ++j) {
        if (!(race.results[j].flags & ResultConfirmed)) {
            race.resultsSendFrame = GetRaceHooks().gameFrame() + ResultsSendDelayFrames;
            return;
        }
    }
}

void GetPlaceName(char* text, int size, int place)
{
    // Relies on the place texts having consecutive ids from TX_3a_fnsh_1st: place 3 takes that id
    // plus 2. Place 0 or one above MaxRacePlayers gives TX_3a_fnshuncl.
    const TextId id = place >= 1 && place <= MaxRacePlayers ? static_cast<TextId>(TX_3a_fnsh_1st + place - 1)
                                                             : TX_3a_fnshuncl;
    CopyFixedString(text, GetText(id), size);
}

void SendRaceControlValue(const Race& race, int slot, int value)
{
    if (slot < 0 || slot >= RaceSlotsInUse(race))
        return;
    // The value travels as one byte, so only 0 to 255 arrives unchanged. The car is named by its
    // player id, not by its slot.
    const uint8_t packet[4] = {RaceControlPacket, RaceControlCarValue, race.players[slot].descriptor.playerId,
                               static_cast<uint8_t>(value)};
    const RaceHooks& hooks = GetRaceHooks();
    hooks.queueGamePacket(packet, sizeof packet);
    hooks.sendGameBundle(1);
}
