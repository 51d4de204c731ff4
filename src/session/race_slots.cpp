// Adding, removing and finding the race's player slots.
#include <cstring>

#include "session/race_car.h"
#include "session/local.h"
#include "session/services.h"
#include "platform/text_codes.h"

namespace {

// In milliseconds; RemovePlayer restarts the selection timer with it.
constexpr int SelectionShowMs = 4000;

bool IsOwnConnection(int connection) { return connection == GetRaceHooks().ownConnection(); }

// 1 when the plain form of text holds the plain form of part, case ignored.
bool PlainTextContains(const char* text, const char* part)
{
    char whole[PlainTextSize], piece[PlainTextSize];
    GetPlainText(whole, sizeof whole, text);
    const int n = GetPlainText(piece, sizeof piece, part);
    // An empty part matches every name, so FindPlayerByPartName then finds a player only if a
    // single slot qualifies.
    if (n == 0)
        return true;
    // Tries the part at each start in turn. The test of start[i] stops the comparison at the end
    // of the name, so a part longer than the rest fails there.
    for (const char* start = whole; *start; ++start) {
        int i = 0;
        while (i < n && start[i] && platform::AsciiToLower(start[i]) == platform::AsciiToLower(piece[i]))
            ++i;
        if (i == n)
            return true;
    }
    return false;
}

} // namespace

void TerminatePlayerTexts(PlayerDescriptor& descriptor)
{
    // A text that fills its field loses its last character; shorter ones are unchanged.
    descriptor.name[PlayerNameSize - 1] = 0;
    descriptor.helmetSkin[HelmetSkinSize - 1] = 0;
}

// Appends a player behind the slots in use and returns the new slot, or null when the race is full
// or, online, when the connection already has MaxPlayersPerConnection slots. The pointer refers to
// a place in the slot array: after RemovePlayer has moved slots down it may mean another player.
RacePlayer* CheckCarsPerConnection(Race& race, const PlayerDescriptor& descriptor)
{
    const RaceHooks& hooks = GetRaceHooks();
    const int count = RaceSlotsInUse(race);
    if (count >= MaxRacePlayers) {
        LogPrintf("CheckCarsPerConnection : race full (%d)", MaxRacePlayers);
        return nullptr;
    }
    if (hooks.isOnline()) {
        int ofConnection = 0;
        for (int i = 0; i < count; ++i)
            if (race.players[i].descriptor.connection == descriptor.connection)
                ++ofConnection;
        if (ofConnection >= MaxPlayersPerConnection) {
            // The message is for the user at this computer; a refusal of another connection's
            // player is silent here.
            if (IsOwnConnection(descriptor.connection))
                hooks.printError(GetText(TX_3a_max3locl));
            return nullptr;
        }
    }
    RacePlayer& slot = MutablePlayers(race)[count];
    // Resets the slot first, so that nothing of an earlier occupant stays beside the new
    // descriptor.
    slot = RacePlayer{};
    slot.descriptor = descriptor;
    TerminatePlayerTexts(slot.descriptor);
    race.playerCount = count + 1;
    // A slot of this computer's connection becomes the selected one and keeps its type. Players of
    // other connections are turned into their remote types; left as PlayerLocal, one would be
    // taken for the local driver by FindLocalPlayerIndex and SelectLastLocalPlayer.
    if (IsOwnConnection(descriptor.connection)) {
        race.selectedSlot = count;
    } else if (slot.descriptor.type == PlayerLocal) {
        slot.descriptor.type = PlayerRemote;
    } else if (slot.descriptor.type == PlayerAi) {
        slot.descriptor.type = PlayerRemoteAi;
    }
    return &slot;
}

void RemovePlayer(Race& race, int index)
{
    const int count = RaceSlotsInUse(race);
    if (index < 0 || index >= count)
        return;
    // The hooks read the departing player's slot, so they must run before it is freed and
    // overwritten.
    const RaceHooks& hooks = GetRaceHooks();
    if (hooks.isInSimActive())
        hooks.inSimPlayerLeft(race.players[index]);
    if (hooks.isHost())
        hooks.rememberFreedPlayerId(race.players[index].descriptor.playerId);

    RacePlayerWriter::Slots& slots = MutablePlayers(race);
    // Must come before the move, which overwrites the slot's car and AI pointers.
    FreePlayerSlot(slots[index]);
    for (int i = index; i < count - 1; ++i) {
        // The car block moves with its slot, so a car has to be linked to the block's new place;
        // otherwise it would go on using the set-up of whichever player is moved into the old one.
        slots[i] = slots[i + 1];
        if (slots[i].car)
            LinkCarToSlot(*slots[i].car, slots[i].carBlock);
    }
    // After the move the last slot still holds a copy of its neighbour, including the car pointer;
    // clearing it leaves each car with one slot.
    slots[count - 1] = RacePlayer{};
    race.playerCount = count - 1;
    // Selected slot 3 becomes 2 when slot 1 goes. If the selected slot itself goes, the number
    // stays and now means the player who moved into it.
    if (race.selectedSlot > index)
        --race.selectedSlot;

    // Compacts the order in place: the removed slot drops out and higher numbers fall by one.
    // Removing slot 0 from the order 2, 0, 1 leaves 1, 0.
    int kept = 0;
    for (int i = 0; i < race.orderLength && i < MaxRacePlayers; ++i) {
        const int entry = race.runningOrder[i];
        if (entry == index)
            continue;
        race.runningOrder[kept++] = static_cast<uint8_t>(entry > index ? entry - 1 : entry);
    }
    race.orderLength = static_cast<uint8_t>(kept);

    if (race.playerCount == 0) {
        hooks.clearEntryVotes();
        race.selectedSlot = 0;
    }
    // The range test is needed because the selection can be -1 after SelectLastLocalPlayer, or one
    // past the end when the last slot was both selected and removed.
    if (race.selectedSlot >= 0 && race.selectedSlot < race.playerCount &&
        race.players[race.selectedSlot].descriptor.type != PlayerLocal)
        race.selectionTimer = SelectionShowMs;
}

int FindLocalPlayerIndex(const Race& race)
{
    // Takes the first local slot, whereas SelectLastLocalPlayer runs through all slots and ends on
    // the last.
    for (int i = 0; i < RaceSlotsInUse(race); ++i)
        if (race.players[i].descriptor.type == PlayerLocal)
            return i;
    return -1;
}

const RacePlayer* FindLocalPlayer(const Race& race)
{
    const int i = FindLocalPlayerIndex(race);
    return i < 0 ? nullptr : &race.players[i];
}

void SelectLastLocalPlayer(Race& race)
{
    race.selectionTimer = 0;
    race.selectedSlot = -1;
    for (int i = 0; i < RaceSlotsInUse(race); ++i)
        if (race.players[i].descriptor.type == PlayerLocal)
            race.selectedSlot = i;
}

int HasLocalPlayer(const Race& race) { return FindLocalPlayerIndex(race) >= 0; }

int HasPlayerOfConnection(const Race& race)
{
    for (int i = 0; i < RaceSlotsInUse(race); ++i)
        if (IsOwnConnection(race.players[i].descriptor.connection))
            return 1;
    return 0;
}

int FindPlayerIndexById(const Race& race, int playerId)
{
    for (int i = 0; i < RaceSlotsInUse(race); ++i)
        if (race.players[i].descriptor.playerId == playerId)
            return i;
    return -1;
}

const RacePlayer* FindPlayerById(const Race& race, int playerId)
{
    const int i = FindPlayerIndexById(race, playerId);
    return i < 0 ? nullptr : &race.players[i];
}

int FindPlayerIndexByName(const Race& race, const char* name)
{
    for (int i = 0; i < RaceSlotsInUse(race); ++i)
        if (EqualsNoCase(race.players[i].descriptor.name, name))
            return i;
    return -1;
}

const RacePlayer* FindPlayerByName(const Race& race, const char* name)
{
    const int i = FindPlayerIndexByName(race, name);
    return i < 0 ? nullptr : &race.players[i];
}

const RacePlayer* FindPlayerOfConnection(const Race& race, int connection)
{
    // A connection can own several slots, so its number alone does not identify the driver; the
    // name decides. Without a driver name there is no match.
    const char* driver = GetRaceHooks().connectionDriverName(connection);
    if (!driver)
        return nullptr;
    for (int i = 0; i < RaceSlotsInUse(race); ++i) {
        const RacePlayer& slot = race.players[i];
        if (slot.descriptor.connection == connection && EqualsNoCase(slot.descriptor.name, driver))
            return &slot;
    }
    return nullptr;
}

int FindPlayerIndexOfCar(const Race& race, const CarObject* car)
{
    // Empty slots hold a null car, so without this test a null argument would match the first of
    // them.
    if (!car)
        return -1;
    for (int i = 0; i < RaceSlotsInUse(race); ++i)
        if (race.players[i].car == car)
            return i;
    return -1;
}

const RacePlayer* FindPlayerOfCar(const Race& race, const CarObject* car)
{
    const int i = FindPlayerIndexOfCar(race, car);
    return i < 0 ? nullptr : &race.players[i];
}

const RacePlayer* FindPlayerByPartName(const Race& race, const char* text, int all)
{
    const RacePlayer* found = nullptr;
    for (int i = 0; i < RaceSlotsInUse(race); ++i) {
        const RacePlayer& slot = race.players[i];
        const int type = slot.descriptor.type;
        if (!all && type != PlayerLocal && type != PlayerAi)
            continue;
        if (!PlainTextContains(slot.descriptor.name, text))
            continue;
        // A second match makes the text ambiguous, so the search gives up rather than favour the
        // lower slot.
        if (found)
            return nullptr;
        found = &slot;
    }
    return found;
}

int IsNameUsedElsewhere(const Race& race, const char* name, int connection)
{
    for (int i = 0; i < RaceSlotsInUse(race); ++i) {
        const PlayerDescriptor& d = race.players[i].descriptor;
        if (d.connection != connection && EqualsPlainText(d.name, name))
            return 1;
    }
    return 0;
}

int IsNameInUse(const Race& race, const char* name, int connection)
{
    const char* driver = GetRaceHooks().connectionDriverName(connection);
    for (int i = 0; i < RaceSlotsInUse(race); ++i) {
        const PlayerDescriptor& d = race.players[i].descriptor;
        // The driver's own slot is exempt, so a driver's name is not reported as taken because of
        // that slot. When the connection has no driver name, all of its slots are compared.
        if (d.connection == connection && !(driver && EqualsPlainText(d.name, driver)) &&
            EqualsPlainText(d.name, name))
            return 1;
    }
    return IsNameUsedElsewhere(race, name, connection);
}
