// How far each player has got: the running order, the race length, the
// hot-lap validity, and the checksums and skin list of the slots.
#include <cstdio>
#include <cstring>

#include "session/race_car.h"
#include "session/local.h"
#include "world/services.h"

namespace {

// Where a car stands for the running order: laps, then nodes past the
// finish line.
struct OrderKey {
    int laps = 0;
    int distance = 0;
};

// Whether a ranks ahead of b: more laps, or as many laps and further on.
bool IsAhead(const OrderKey& a, const OrderKey& b)
{
    return a.laps > b.laps || (a.laps == b.laps && a.distance > b.distance);
}

// The remainder takes the sign of the difference, so a node that lies before from comes out
// negative and gets one nodeCount added; the result is 0 to nodeCount - 1. With 100 nodes, node 5
// seen from node 90 gives -85, then 15. nodeCount must not be zero, which BuildRunningOrder checks
// first.
int NodesPast(int node, int from, int nodeCount)
{
    const int d = (node - from) % nodeCount;
    return d < 0 ? d + nodeCount : d;
}

// Appends a name to the skin list unless it holds it already (case ignored).
void AddUniqueName(SkinListEntry* list, int& count, const char* name, int32_t value)
{
    if (count >= SkinListCapacity)
        return;
    // When several slots share a skin, the first one's spelling and value stay in the list.
    for (int i = 0; i < count; ++i)
        if (EqualsNoCase(list[i].name, name))
            return;
    list[count].value = value;
    CopyFixedString(list[count].name, name, SkinListNameSize);
    ++count;
}

} // namespace

void BuildRunningOrder(Race& race, int nodeCount, int finishNode, int checkpointNode)
{
    // The order is emptied before the check, so a path without nodes leaves no order at all, while
    // the early returns of UpdateRunningOrder keep the last one.
    race.orderLength = 0;
    if (nodeCount <= 0)
        return;
    const int checkpoint = checkpointNode >= 0 ? NodesPast(checkpointNode, finishNode, nodeCount) : 0;
    // The mark lies midway between the first checkpoint and the line. With 100 nodes and the
    // checkpoint 40 past the line it is 70; without a checkpoint it is 50. A car with no laps, its
    // timing started and 95 nodes past the line then counts as lap -1 and ranks behind one that is
    // 3 nodes past it.
    const int half = (checkpoint + nodeCount) / 2;
    const int count = RaceSlotsInUse(race);
    // Slots without a car count as placed from the start, so both passes skip them and the second
    // can use the car pointer unchecked.
    for (int i = 0; i < count; ++i)
        MutablePlayers(race)[i].placed = MutablePlayers(race)[i].car ? 0 : 1;

    // Confirmed finishers lead, in results order.
    for (int r = 0; r < RaceResultRows(race); ++r) {
        if (!(race.results[r].flags & ResultConfirmed))
            continue;
        const int slot = FindPlayerIndexById(race, race.results[r].playerId);
        // A result row may belong to a player who has no slot now, or to one already entered; each
        // slot goes in once, so the order cannot outgrow the slots in use.
        if (slot >= 0 && !race.players[slot].placed) {
            race.runningOrder[race.orderLength++] = static_cast<uint8_t>(slot);
            MutablePlayers(race)[slot].placed = 1;
        }
    }

    // The others by laps and distance; equal cars keep slot order.
    const int first = race.orderLength;
    // Runs parallel to runningOrder but is filled from first on; the finishers' entries hold no
    // real key and are not compared.
    OrderKey keys[MaxRacePlayers];
    for (int i = 0; i < count; ++i) {
        if (race.players[i].placed)
            continue;
        const RaceCarView car = ViewRaceCar(*race.players[i].car);
        OrderKey key;
        // A car without a path node is treated as standing on the finish line.
        key.distance = car.pathNode >= 0 ? NodesPast(car.pathNode, finishNode, nodeCount) : 0;
        key.laps = car.lapsDone;
        // Lap timing started but the line is still ahead (a car on the grid
        // behind the finish line): its first lap has not begun.
        if (car.timingState == 2 && key.distance > half)
            key.laps -= 1;
        // Insertion sort: the new car passes everyone it is not strictly ahead of. The strict
        // comparison in IsAhead is what leaves an equal car from an earlier slot in front.
        int at = first;
        while (at < race.orderLength && !IsAhead(key, keys[at]))
            ++at;
        // Moves from the back so that no entry is overwritten before it is copied; order and keys
        // must shift together.
        for (int j = race.orderLength; j > at; --j) {
            race.runningOrder[j] = race.runningOrder[j - 1];
            keys[j] = keys[j - 1];
        }
        race.runningOrder[at] = static_cast<uint8_t>(i);
        keys[at] = key;
        ++race.orderLength;
    }
}

void UpdateRunningOrder(Race& race)
{
    const Path* path = GetCurrentPath();
    if (!path || !IsRaceSession() || path->nodeCount <= 0)
        return;
    const int finish = GetPathFinishNode(*path);
    if (finish < 0 || finish >= path->nodeCount)
        return;
    int checkpoint = GetPathCheckpointNode(*path, 0);
    // A checkpoint beyond the path's nodes is dropped, and BuildRunningOrder then uses half the
    // path as its mark.
    if (checkpoint >= path->nodeCount)
        checkpoint = -1;
    BuildRunningOrder(race, path->nodeCount, finish, checkpoint);
}

int LapsFromLengthCode(int code)
{
    if (code <= 0)
        return 0;
    if (code <= 100)
        return code;
    // Above 100 the codes go in steps of ten laps: 101 gives 110, 102 gives 120.
    if (code < FirstHoursCode)
        return 10 * code - 900;
    return 1;
}

int GetLapCount(const Race& race) { return LapsFromLengthCode(race.raceLength); }

void SetRaceLengthByte(Race& race, int code)
{
    if (!CurrentWorld)
        return;
    const Path* route = GetCurrentPath();
    // A path of one lap overrides whatever code was asked for, even 0 for practice. The setting
    // below stores the adjusted code, not the requested one.
    if (route && IsOneLapPath(*route))
        code = 1;
    else
        code = code < 0 ? 0 : code > MaxRaceLengthCode ? MaxRaceLengthCode : code;
    race.raceLength = static_cast<uint8_t>(code);
    MutableSession.raceLengthSetting = code;
}

void AdvanceLapValidity(Race& race)
{
    // Entry 0 is the current lap and entry 1 the next, so the copy must come before the reset. The
    // new next lap stays untimed until SetNextLapValidity is called.
    race.lapValidity[0] = race.lapValidity[1];
    race.lapValidity[1] = LapUntimed;
}

void SetNextLapValidity(Race& race, int valid) { race.lapValidity[1] = valid ? LapValid : LapInvalid; }

void InvalidateHotLap(Race& race, int reason)
{
    // Indexed directly by reason, so the texts must keep the order of the HotLapReason codes.
    static const TextId reasons[] = {TX_3a_hli_grnd, TX_3a_hli_wall, TX_3a_hli_obje, TX_3a_hli_wron};
    if (reason < HotLapReasonGround || reason > HotLapReasonWrongWay)
        return;
    const int laps = reason == HotLapReasonWrongWay ? 1 : 2;
    bool changed = false;
    for (int i = 0; i < laps; ++i) {
        // Untimed laps are left alone, and a lap already invalid does not count as a change, so
        // further contacts in the same laps show no second notice.
        if (race.lapValidity[i] == LapValid) {
            race.lapValidity[i] = LapInvalid;
            changed = true;
        }
    }
    if (!changed)
        return;
    char text[128];
    std::snprintf(text, sizeof text, GetText(TX_3a_htlpinvl), GetText(reasons[reason]));
    GetRaceHooks().printNotice(text);
}

void ClearBestLapReference(Race& race) { race.bestLap = {}; }

uint32_t ChecksumRacePlayers(const Race& race)
{
    // The step counter seeds the CRC, so equal positions at different steps give different sums.
    // Slots without a car add nothing.
    uint32_t crc = race.stepCounter;
    for (int i = 0; i < RaceSlotsInUse(race); ++i) {
        if (!race.players[i].car)
            continue;
        const FixedVector p = ViewRaceCar(*race.players[i].car).position;
        uint8_t bytes[12];
        // Each coordinate is split by shifts, lowest byte first, so the sum does not depend on the
        // machine's byte order: 0x01020304 goes in as 04 03 02 01.
        const int32_t values[3] = {p.x.raw, p.y.raw, p.z.raw};
        for (int v = 0; v < 3; ++v)
            for (int b = 0; b < 4; ++b)
                bytes[v * 4 + b] = static_cast<uint8_t>(static_cast<uint32_t>(values[v]) >> (8 * b));
        crc = CrcAddBuffer(crc, bytes, sizeof bytes);
    }
    return crc;
}

void ChecksumPlayerSlot(const RacePlayer& slot, uint32_t& who, uint32_t& colours, uint32_t& setup)
{
    const PlayerDescriptor& d = slot.descriptor;
    // The size spans the name and the plate, so the two must stay adjacent in the descriptor. The
    // order of the calls is part of the result too: moving or adding a field changes the sum that
    // others compare.
    who = CrcAddBuffer(who, d.name, PlayerNameAndPlateSize);
    who = CrcAddByte(who, d.connection);
    who = CrcAddShort(who, d.flags);
    who = CrcAddByte(who, d.figure);
    who = CrcAddByte(who, d.playerId);
    who = CrcAddByte(who, d.startPosition);
    who = CrcAddByte(who, d.pitStart);
    who = CrcAddBuffer(who, slot.carBlock.carName, CarFullNameSize);
    // Colours and set-up go in as raw memory, so a change to either struct's layout changes its
    // checksum.
    colours = CrcAddBuffer(colours, &slot.carBlock.colours, sizeof(ColourConfig));
    setup = CrcAddBuffer(setup, &slot.carBlock.setup, sizeof(CarSetup));
}

void ListPlayerSkins(const Race& race, SkinListEntry* list, int& count)
{
    // The whole list is cleared, so the caller must provide SkinListCapacity entries.
    for (int i = 0; i < SkinListCapacity; ++i)
        list[i] = {};
    count = 0;
    char name[SkinListNameSize + 16];
    for (int i = 0; i < RaceSlotsInUse(race); ++i) {
        const RacePlayer& slot = race.players[i];
        // A car name without a code gives no car skin, but the slot's helmet is still listed.
        if (const char* code = GetCarCode(slot.carBlock.carName)) {
            // The extra zero byte ends a name that fills its whole field; the helmet copy below
            // does the same.
            char skin[sizeof slot.carBlock.colours.name + 1] = {};
            std::memcpy(skin, slot.carBlock.colours.name, sizeof slot.carBlock.colours.name);
            std::snprintf(name, sizeof name, "%s_%s", code, skin);
            AddUniqueName(list, count, name, slot.carBlock.skinFlag);
        }
        if (slot.descriptor.helmetSkin[0]) {
            char helmet[HelmetSkinSize + 1] = {};
            std::memcpy(helmet, slot.descriptor.helmetSkin, HelmetSkinSize);
            std::snprintf(name, sizeof name, "HEL_%s", helmet);
            AddUniqueName(list, count, name, slot.descriptor.helmetExists);
        }
    }
}
