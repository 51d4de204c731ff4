// Players entering the race: the car blocks of humans and AI drivers, the
// join record, the add rules and the checks made before a race starts.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/files.h"
#include "session/ai_driver_record.h"
#include "session/local.h"
#include "session/player_info.h"
#include "session/race_car.h"
#include "world/services.h"

namespace {

// The selection timer a player update sets (ms).
constexpr int32_t UpdateSelectionMs = 4000;
// A refused player leaves the race quietly: [17][9][player id][0].
constexpr uint8_t RemovePlayerType = 11;       // [11][0][player id][0]: remove the player
constexpr uint8_t AiOwnSetupType = 86;         // [86][player id][0][0]: the AI chooses its set-up
constexpr int ShortPacketSize = 4;
// An AI driver's own colour file name must fit a colour name.
constexpr size_t MaxColourNameLength = 15;
// Built-in set-up 1 is the loose-surface set-up.
constexpr int LooseSurfaceSetup = 1;
// Axles on loose-surface tyres that warn about the track.
constexpr int BothAxles = 2;

// Local and remote types count alike here, as in IsAi, so the duplicate rule in HasPlayerOfKind
// holds whichever computer runs the player.
int IsHuman(const PlayerDescriptor& d) { return d.type == PlayerLocal || d.type == PlayerRemote; }
int IsAi(const PlayerDescriptor& d) { return d.type == PlayerAi || d.type == PlayerRemoteAi; }

// What the block takes from the car data: built-in set-up n (the first
// when the car has fewer) and colour configuration n modulo the count.
void CopyFromCarData(PlayerCarBlock& block, const char* carCode, int setupIndex, int colourIndex)
{
    // The car is made only to read its data and is destroyed before returning, so the block must
    // take copies and keep no pointer into it.
    CarObject* car = CreateCarFromVeh(carCode);
    if (!car)
        return;
    const CarData& data = car->data;
    // A negative index leaves the block's set-up as the caller filled it. With 3 set-ups, index 1
    // takes the second, while index 4 falls back to the first.
    if (setupIndex >= 0 && data.setupCount > 0)
        block.setup = data.setups[setupIndex < data.setupCount ? setupIndex : 0].setup;
    // Unlike set-ups, colours wrap round: with 3 configurations, index 7 takes configuration 1.
    // The count must be above zero for the modulo.
    if (colourIndex >= 0 && data.colourCount > 0)
        block.colours = data.colours[colourIndex % data.colourCount];
    DestroyRaceCar(car);
}

} // namespace

// A negative forced index means "try the file first, then the car data's entry 0". An index of 0
// or more skips the file.
void FillCarBlock(PlayerCarBlock& block, const char* carName, int forcedSetup, int forcedColour,
                  const char* colourName)
{
    block = {};
    CopyFixedString(block.carName, carName, CarFullNameSize);
    // Without a car code the block carries the name alone, with set-up and colours still zero.
    const char* carCode = GetCarCode(block.carName);
    if (!carCode)
        return;
    if (forcedSetup < 0) {
        LoadCarSetupFile(block.setup, carCode);
        // Emptiness is judged by the bytes and not by an answer from the loader, so the block has
        // to be zeroed before this point.
        if (IsSetupEmpty(block.setup))
            forcedSetup = 0;
    }
    if (forcedColour < 0 && !LoadChosenCarColours(block.colours, carCode, colourName))
        forcedColour = 0;
    CopyFromCarData(block, carCode, forcedSetup, forcedColour);
}

namespace {

void QueueShortPacket(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3)
{
    const uint8_t packet[ShortPacketSize] = {b0, b1, b2, b3};
    GetRaceHooks().queueGamePacket(packet, ShortPacketSize);
}

int CountSlotsOfConnection(const Race& race, int connection)
{
    int count = 0;
    for (int i = 0; i < RaceSlotsInUse(race); ++i)
        if (race.players[i].descriptor.connection == connection)
            ++count;
    return count;
}

void NoticeControlsUpdated(const RacePlayer& slot)
{
    int textId = TX_3a_x_nohcar;
    // A slot without a car keeps the first text. With a car, gender 0 and 1 pick their own wording
    // and any other value the neutral one.
    if (slot.car) {
        const int gender = GetFigureGender(slot.descriptor.figure);
        textId = gender == 0 ? TX_3a_x_updhis : gender == 1 ? TX_3a_x_updher : TX_3a_x_updctl;
    }
    char text[128];
    std::snprintf(text, sizeof text, GetText(static_cast<TextId>(textId)), slot.descriptor.name);
    GetRaceHooks().printNotice(text);
}

// Before a start: an AI car that cannot run off-road leaves an off-road
// track; an AI driver may choose its own set-up; local set-ups are checked
// for tyres that do not suit the track. Answers the warning (0 none, 1
// road tyres off-road, 2 loose-surface tyres on the road) and counts the
// packets queued.
int CheckSlotBeforeStart(const RacePlayer& slot, int offRoad, int& queued)
{
    const PlayerDescriptor& d = slot.descriptor;
    // Slots run by other computers are passed over: only this computer's own players are checked
    // and warned about.
    if (d.type == PlayerRemote || d.type == PlayerRemoteAi)
        return 0;
    if (d.type == PlayerAi) {
        // The slot itself is not touched here. The removal travels as a packet, and the 0 answered
        // keeps a departing car from raising a tyre warning.
        if (offRoad && !GetCarOffRoadFlag(slot.carBlock.carName)) {
            QueueShortPacket(RemovePlayerType, 0, d.playerId, 0);
            ++queued;
            return 0;
        }
        // The present set-up is not checked, because the queued packet has the AI choose another.
        if (!Settings.aiUsePlySetup) {
            QueueShortPacket(AiOwnSetupType, d.playerId, 0, 0);
            ++queued;
            return 0;
        }
    }
    return CheckSetupTyres(slot.carBlock.setup, offRoad);
}

} // namespace

// One nonzero byte anywhere makes the set-up count as present. FillCarBlock uses this to fall back
// to built-in data, AddNextAiDriver to find slots still to join.
int IsSetupEmpty(const CarSetup& setup)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(&setup);
    for (size_t i = 0; i < sizeof setup; ++i)
        if (bytes[i])
            return 0;
    return 1;
}

int CheckSetupTyres(const CarSetup& setup, int offRoad)
{
    // One axle on loose-surface tyres passes on either kind of track: off-road only a count of 0
    // warns, on the road only a count of 2.
    const int special = CountSpecialTyres(setup);
    if (offRoad && special == 0)
        return 1;
    if (!offRoad && special == BothAxles)
        return 2;
    return 0;
}

void ShowTyreWarning(int warning)
{
    if (warning)
        GetRaceHooks().printNotice(GetText(warning == 1 ? TX_3a_w_rd_rly : TX_3a_w_rly_rd));
}

void SetPlayerCarFromName(PlayerCarBlock& block, const char* carName)
{
    FillCarBlock(block, carName, -1, -1, nullptr);
}

int FillAiDriverInfo(PlayerDescriptor& descriptor, const DriverNameEntry& entry, int gender, const char* carName)
{
    PlayerDescriptor& d = descriptor;
    // This zeroes the record, so it must come before every other field is written.
    StartOwnDescriptor(d, PlayerAi);
    d.flags = uint16_t(d.flags | PlayerAiFlag);
    // The name is copied as a whole field, then its last byte is forced to 0 so that it always
    // ends inside the field.
    std::memcpy(d.name, entry.name, PlayerNameSize);
    d.name[PlayerNameSize - 1] = 0;
    std::memcpy(d.plate, entry.plate, NumberPlateSize);
    d.figure = uint8_t(FindLastFigureOfGender(gender));
    // Without a car name, a racing game or a racing path there is no fuel to plan: the pit
    // strategy stays as StartOwnDescriptor left it and the driver is still accepted.
    if (!carName || !*carName || GameKind != GameKindRacing || !CurrentWorld || !CurrentWorld->racingPath)
        return 1;
    // The start fuel the driver's knowledge plans for the coming session.
    char fileName[KnowledgeFileNameSize] = {};
    char code[4] = {};
    AiKnowledge knowledge;
    // The file name is worked out first and then loaded against the path's node count; either
    // failure shows the message and refuses the driver.
    if (!KnowledgeFileForCar(fileName, code, carName) ||
        !LoadKnowledge(knowledge, fileName, CurrentWorld->racingPath->nodeCount)) {
        ShowKnowledgeMessage(GetText(TX_3a_noaipath), fileName);
        return 0;
    }
    int stints = 0;
    const int fuel = EstimateStartFuel(knowledge, GatherAiRaceView(), IsQualifyingSession(), stints);
    FillAiPitStrategy(d.pitStrategy, fuel);
    return 1;
}

void SetAiPlayerCar(PlayerCarBlock& block, int nameIndex, const char* carName)
{
    int useKnowledge = 1, useNameColours = 1;
    // The two settings matter only when the AI drives the player's selected car; in any other car
    // it uses its own set-up and colours.
    if (EqualsNoCase(carName, Settings.selectedCar)) {
        if (Settings.aiUsePlySetup)
            useKnowledge = 0;
        if (Settings.aiUsePlyColours)
            useNameColours = 0;
    }
    // Left at -1, an index makes FillCarBlock read the chosen files, which is how the AI comes to
    // share the player's set-up or colours.
    int forcedSetup = -1, forcedColour = -1;
    if (useKnowledge)
        forcedSetup = CurrentWorld && IsMostlyOffRoad(*CurrentWorld) ? LooseSurfaceSetup : 0;
    const char* carCode = GetCarCode(carName);
    // An index outside the table gives an empty name, which rules out a personal colour file
    // below.
    const char* aiName =
        nameIndex >= 0 && nameIndex < DriverNameCount ? DriverNameTable[nameIndex].name : "";
    char colourFile[96] = {};
    if (carCode)
        std::snprintf(colourFile, sizeof colourFile, "data\\colours\\%s_%s.col", carCode, aiName);
    // Three outcomes: the driver's own file by name; else the name index as forced colour, a
    // negative one raised to 0 so that it does not mean "read the file"; else the player's chosen
    // colours.
    const char* colourName = nullptr;
    if (carCode && *aiName && strnlen(aiName, PlayerNameSize) <= MaxColourNameLength &&
        platform::FileExists(colourFile))
        colourName = aiName;
    else if (useNameColours)
        forcedColour = nameIndex < 0 ? 0 : nameIndex;
    FillCarBlock(block, carName, forcedSetup, forcedColour, colourName);
    // This must follow FillCarBlock, which zeroes the block and would wipe what is written into
    // the set-up here. A failure is only reported; the block is still used.
    if (useKnowledge && carCode && CurrentWorld && CurrentWorld->knowledgePath) {
        char knowledgeFile[64];
        if (!CopyKnowledgeSetupKey(block.setup, carCode, knowledgeFile)) {
            char text[128];
            std::snprintf(text, sizeof text, "%s %s", GetText(TX_3a_noaipath), knowledgeFile);
            GetRaceHooks().printError(text);
        }
    }
}

void AddLocalPlayer(RacePlayer& slot, int nameIndex, const char* carName)
{
    const RaceHooks& hooks = GetRaceHooks();
    // Leaving here keeps joinSent as it was, so a slot with no join under way does not hold up the
    // others.
    if (hooks.isOnline() && !hooks.isHost() && FindCarByName(carName) < 0)
        return;
    PlayerCarBlock block;
    if (slot.descriptor.type == PlayerAi)
        SetAiPlayerCar(block, nameIndex, carName);
    else
        SetPlayerCarFromName(block, carName);
    JoinRecord record;
    record.bytes[0] = JoinRecordType;
    record.bytes[1] = slot.descriptor.playerId;
    std::memcpy(record.bytes + JoinRecordBlockOffset, &block, sizeof block);
    // Enciphering works on the finished record, so the header bytes and the block must be in place
    // before it, and nothing may change them afterwards.
    EncipherPlayerBlock(slot, record);
    // This holds AddNextAiDriver back until PlayerSlotMarkCarBlockArrived clears it. It is set
    // before the packet goes out, so that it cannot overwrite that clearing.
    slot.joinSent = 1;
    hooks.queueGamePacket(record.bytes, JoinRecordSize);
    hooks.sendGameBundle(0);
}

int RejoinLocalDriver(const char* carName)
{
    Race* race = CurrentRace;
    for (int i = 0; race && i < RaceSlotsInUse(*race); ++i) {
        RacePlayer& slot = MutablePlayers(*race)[i];
        if (slot.descriptor.type != PlayerLocal || (slot.descriptor.flags & PlayerLeftRace))
            continue;
        char car[CarFullNameSize];
        CopyFixedString(car, carName, CarFullNameSize);
        AddLocalPlayer(slot, 0, car);
        // Only the first local slot still in the race rejoins. AddLocalPlayer returns nothing, so
        // the mark it sets on sending serves as the answer.
        return slot.joinSent;
    }
    return 0;
}

void UpdatePlayerInfo(Race& race, const PlayerDescriptor& descriptor)
{
    PlayerDescriptor d = descriptor;
    TerminatePlayerTexts(d);
    const int index = FindPlayerIndexById(race, d.playerId);
    if (index >= 0) {
        // The sender's type is seen from its own computer: an AI it runs itself arrives as
        // PlayerAi and is stored here as PlayerRemoteAi.
        if (d.connection != GetRaceHooks().ownConnection())
            d.type = IsAi(d) ? PlayerRemoteAi : PlayerRemote;
        // The descriptor is replaced whole; the slot's car, car block and join state stay.
        MutablePlayers(race)[index].descriptor = d;
        return;
    }
    if (IsRaceFull(race) || HasPlayerOfKind(race, d))
        return;
    // The timer restarts only when a slot was really appended; a full race or a duplicate changes
    // nothing.
    if (CheckCarsPerConnection(race, d))
        race.selectionTimer = UpdateSelectionMs;
}

int UpdatePlayerControls(Race& race, const PlayerDescriptor& descriptor)
{
    for (int i = 0; i < RaceSlotsInUse(race); ++i) {
        RacePlayer& slot = MutablePlayers(race)[i];
        if (slot.descriptor.connection != descriptor.connection || !IsHuman(slot.descriptor))
            continue;
        PlayerDescriptor d = descriptor;
        TerminatePlayerTexts(d);
        // Type, start position and pit start belong to the slot, so they are carried over before
        // the new descriptor replaces the old one.
        d.type = slot.descriptor.type;
        d.startPosition = slot.descriptor.startPosition;
        d.pitStart = slot.descriptor.pitStart;
        slot.descriptor = d;
        GetRaceHooks().setControlTag(slot);
        if (slot.car)
            ApplyPlayerAids(*slot.car, slot.descriptor.flags);
        NoticeControlsUpdated(slot);
        return 1;
    }
    return 0;
}

int HasPlayerOfKind(const Race& race, const PlayerDescriptor& descriptor)
{
    for (int i = 0; i < RaceSlotsInUse(race); ++i) {
        const PlayerDescriptor& other = race.players[i].descriptor;
        // Humans clash by connection, AI drivers by name without regard to case. A human and an AI
        // on the same connection do not clash.
        if (IsHuman(descriptor) && IsHuman(other) && other.connection == descriptor.connection)
            return 1;
        if (IsAi(descriptor) && IsAi(other) && EqualsNoCase(other.name, descriptor.name))
            return 1;
    }
    return 0;
}

int IsRaceFull(const Race& race)
{
    // The smallest limit wins: 24 start places and an offline setting of 10 make the race full at
    // 10 slots.
    int limit = 1;
    if (CurrentWorld)
        limit = std::min(GetStartPositionCount(*CurrentWorld), MaxRacePlayers);
    if (!GetRaceHooks().isOnline())
        limit = std::min(limit, GetRaceHooks().raceSetupPlayerLimit());
    return RaceSlotsInUse(race) >= limit;
}

void AddPlayerFromRecord(Race& race, const PlayerDescriptor& descriptor)
{
    PlayerDescriptor d = descriptor;
    TerminatePlayerTexts(d);
    // Known humans are handled before the full check, so a player already in a full race can still
    // change settings. Past this point a human has no slot on its connection.
    if (IsHuman(d) && UpdatePlayerControls(race, d))
        return;
    if (IsRaceFull(race))
        return;
    // Decided before the new slot is appended, which would otherwise match itself and be counted.
    // With one car per guest, a guest already holding one slot is refused; connection 0 is exempt
    // from the count.
    const int refuse = IsRaceHostLive() && (HasPlayerOfKind(race, d) ||
                                           (d.connection != 0 && CountSlotsOfConnection(race, d.connection) >=
                                                                     Settings.carsPerGuest));
    // A refused player gets a slot too: the leave packet takes its player id from there.
    RacePlayer* slot = CheckCarsPerConnection(race, d);
    if (!slot)
        return;
    if (refuse) {
        QueueShortPacket(RaceControlPacketType, RaceControlLeaveRace, slot->descriptor.playerId, LeaveQuiet);
    } else if (slot->descriptor.type == PlayerLocal || slot->descriptor.type == PlayerAi) {
        const int nameIndex = slot->descriptor.type == PlayerAi ? FindDriverName(slot->descriptor.name) : 0;
        AddLocalPlayer(*slot, nameIndex, Settings.selectedCar);
    }
    GetRaceHooks().setControlTag(*slot);
}

void AddNextAiDriver(Race& race)
{
    RacePlayer* next = nullptr;
    for (int i = 0; i < RaceSlotsInUse(race); ++i) {
        RacePlayer& slot = MutablePlayers(race)[i];
        if (slot.descriptor.type != PlayerLocal && slot.descriptor.type != PlayerAi)
            continue;
        // One join at a time. The loop runs on after finding a candidate, because a later slot may
        // still have a join pending.
        if (slot.joinSent)
            return;
        if (!next && IsSetupEmpty(slot.carBlock.setup))
            next = &slot;
    }
    // Without room for a whole join record nothing is marked or sent, so a later call finds the
    // same slot again.
    if (!next || GetRaceHooks().frameRingNearlyFull(JoinRecordSize))
        return;
    const int nameIndex = next->descriptor.type == PlayerAi ? FindDriverName(next->descriptor.name) : 0;
    // ClearPlayerCarBlock keeps the car name, so a cleared slot rejoins with its former car. The
    // name is copied out because it may lie in the slot's own block.
    const char* carName = next->carBlock.carName[0] ? next->carBlock.carName : Settings.selectedCar;
    char car[CarFullNameSize];
    CopyFixedString(car, carName, CarFullNameSize);
    AddLocalPlayer(*next, nameIndex, car);
}

int CheckPlayersBeforeStart(Race& race)
{
    if (!CurrentWorld)
        return 0;
    const int positions = HasLayoutStartPosition() ? 1 : GetStartPositionCount(*CurrentWorld);
    SetRaceLengthByte(race, race.raceLength);
    // Nine slots on eight places clear everyone, eight pass. The answer is 1 either way, so it
    // does not tell the caller that the players were cleared.
    if (positions < RaceSlotsInUse(race)) {
        GetRaceHooks().clearAllPlayers();
        return 1;
    }
    const int offRoad = IsMostlyOffRoad(*CurrentWorld);
    int warning = 0, queued = 0;
    // A later slot's warning replaces an earlier one, so at most one notice is shown however many
    // set-ups are unsuitable.
    for (int i = 0; i < RaceSlotsInUse(race); ++i)
        if (const int found = CheckSlotBeforeStart(race.players[i], offRoad, queued))
            warning = found;
    ShowTyreWarning(warning);
    if (queued)
        GetRaceHooks().sendGameBundle(1);
    return 1;
}
