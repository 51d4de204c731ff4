// Game packets of players and cars: joins, car blocks, renames, figures and
// helmets, player flags, the driving side, the grid order, leaving the race,
// driver swaps and the car events the owner's computer detects. Every
// computer applies them in the same frame, so every field that reaches a
// name, a car or a table is checked here the same way everywhere.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "net/local.h"
#include "session/services.h"
#include "ui/services.h"
#include "world/services.h"

namespace {

// Where a player descriptor and a car block start in their packets.
constexpr int JoinDescriptorAt = 4;
// The last bytes of the car name and the skin name in the car information
// packet, set to zero before it is used.
constexpr int CarInfoCarNameEnd = JoinRecordBlockOffset + offsetof(PlayerCarBlock, carName) + CarFullNameSize - 1;
constexpr int CarInfoSkinNameEnd =
    JoinRecordBlockOffset + offsetof(PlayerCarBlock, colours) + sizeof(ColourConfig::name) - 1;
static_assert(CarInfoCarNameEnd == 43 && CarInfoSkinNameEnd == 59);
// Packet 6: take-over flag, then the new name (24) and plate (8).
constexpr int RenameNameAt = 4;
constexpr int RenamePlateAt = RenameNameAt + PlayerNameSize;
// Packet 15: count, then one player id per grid place.
constexpr int OrderIdsAt = 4;
// Packet 55: helmet-skin-exists word, then the helmet skin name.
constexpr int HelmetExistsAt = 4;
constexpr int HelmetNameAt = 8;
// Packet 56: the four pit strategy bytes.
constexpr int PitPlanAt = 4;
// Packet 57: the impact entry (point, strength, packed direction).
constexpr int ImpactEntryAt = 4;
// Packet 73: the car message text.
constexpr int CarMessageAt = 4;
// The player flag of the driving side (packet 23).
constexpr uint16_t DrivingSideBit = 0x0001;
// Packet 70: bit 7 raises the car's flag bits of the low four bits, else
// clears them.
constexpr uint8_t CarFlagsSet = 0x80;
// Packet 71: take-over kinds.
enum : uint8_t { TakeOverCancel = 0, TakeOverAsk = 1, TakeOverOffer = 2 };

bool IsOwnSide(int c) { return c == ConnectionTable.ownIndex; }

// The sender's player: the player of its connection whose name is the
// connection's driver name.
const RacePlayer* FindSenderPlayer(int c)
{
    return CurrentRace ? FindPlayerOfConnection(*CurrentRace, c) : nullptr;
}

// "his", "her" or "" by the gender of the figure; the notice forms of the
// packets name the gender when the figure has one.
int FigureGender(int figure)
{
    if (figure < 0 || figure >= static_cast<int>(Humans.variants.size()))
        return -1;
    return Humans.variants[static_cast<size_t>(figure)].skeletonSet == 1 ? 1 : 0;
}

void Notice(const char* format, const char* a, const char* b = "") __attribute__((format(printf, 1, 0)));
void Notice(const char* format, const char* a, const char* b)
{
    char text[160];
    std::snprintf(text, sizeof text, format, a, b);
    PrintNotice(text);
}

// --- Wear, joins and car blocks.

void HandleWearRecord(const uint8_t* packet)
{
    CarObject* car = FindPacketCar(packet[1]);
    if (!car || !car->net.remote)
        return;
    DamageRecord record;
    std::memcpy(record.bytes, packet, DamageRecordSize);
    ApplyDamageRecord(*car, record);
}

void HandlePlayerJoins(const uint8_t* packet)
{
    PostponeStateCheck();
    PlayerDescriptor descriptor;
    std::memcpy(&descriptor, packet + JoinDescriptorAt, sizeof descriptor);
    TerminatePlayerTexts(descriptor);
    SanitiseSkinName(descriptor.helmetSkin, sizeof descriptor.helmetSkin);
    if (descriptor.connection >= ConnectionTable.count || !CurrentRace)
        return;
    if (GameKind == GameKindRacing) {
        StopSessionRecordingIfAny();
        AddPlayerFromRecord(*CurrentRace, descriptor);
        return;
    }
    UpdatePlayerInfo(*CurrentRace, descriptor);
}

void HandleCarInfo(int c, const uint8_t* packet)
{
    PostponeStateCheck();
    const RacePlayer* slot = FindPacketPlayer(packet[1]);
    if (!slot) {
        ReportLine(ColourLightRed, "Could not add car info - unknown id");
        return;
    }
    uint8_t record[JoinRecordSize];
    std::memcpy(record, packet, JoinRecordSize);
    record[CarInfoCarNameEnd] = 0;
    record[CarInfoSkinNameEnd] = 0;
    ApplyCarInfo(PacketSlotIndex(slot), record, c);
}

// --- Names, figures, helmets and flags.

// The sender's own computer refuses a name another connection's driver
// has and puts its name setting back to the name its connection still
// has (and the plate its player still carries); the others ignore the
// packet.
void RefuseNameInUse(int c)
{
    if (!IsOwnSide(c))
        return;
    ReportLine(ColourLightRed, "Can't have the same name as another driver");
    const char* name = ConnectionTable.connections[c].name;
    EditSettings([&](SettingsRecord& settings) { CopyFixedString(settings.plyName, name, sizeof settings.plyName); });
    if (const RacePlayer* slot = FindSenderPlayer(c)) {
        EditPlayerProfile([&](PlayerProfileRecord& profile) {
            std::memcpy(profile.numberPlate, slot->descriptor.plate, sizeof profile.numberPlate);
        });
    }
}

void HandleRename(int c, const uint8_t* packet)
{
    PostponeStateCheck();
    char name[PlayerNameSize];
    std::memcpy(name, packet + RenameNameAt, sizeof name);
    name[PlayerNameSize - 1] = 0;
    char plate[NumberPlateSize];
    std::memcpy(plate, packet + RenamePlateAt, sizeof plate);
    if (CurrentRace && IsNameInUse(*CurrentRace, name, c)) {
        RefuseNameInUse(c);
        return;
    }
    Connection& connection = MutableConnectionTable.connections[c];
    const RacePlayer* slot = FindSenderPlayer(c);
    const bool nameChanged = std::strcmp(name, connection.name) != 0;
    const bool plateChanged = slot && std::memcmp(plate, slot->descriptor.plate, sizeof plate) != 0;
    if (nameChanged) {
        if (packet[1])
            Notice("%s^8 took over from %s", name, connection.name);
        else
            Notice("%s^8 renamed to %s", connection.name, name);
    }
    if (!nameChanged && !plateChanged)
        return;
    CopyFixedString(connection.name, name, sizeof connection.name);
    if (!slot)
        return;
    PlayerSlotRename(*CurrentRace, PacketSlotIndex(slot), name, plate);
    if (plateChanged && slot->car)
        CarSetPlateText(*slot->car, plate);
}

void HandleDriverAnimation(const uint8_t* packet)
{
    const RacePlayer* slot = FindPacketPlayer(packet[1]);
    if (!slot)
        return;
    PlayerSlotSetFigure(*CurrentRace, PacketSlotIndex(slot), packet[2]);
    if (slot->car)
        CarSetDriverFigure(*slot->car, packet[2]);
}

void HandleDrivingSide(int c, const uint8_t* packet)
{
    const RacePlayer* slot = FindSenderPlayer(c);
    if (!slot)
        return;
    if (slot->car) {
        if (IsOwnSide(c))
            ReportLine(ColourLightRed, "Can't %s - car is on the track", "swap side");
        return;
    }
    PlayerSlotSetFlags(*CurrentRace, PacketSlotIndex(slot), DrivingSideBit, packet[1]);
}

void HandlePlayerFlags(const uint8_t* packet)
{
    const RacePlayer* slot = FindPacketPlayer(packet[1]);
    if (!slot)
        return;
    PlayerSlotSetFlags(*CurrentRace, PacketSlotIndex(slot), PlayerOptionBits, ReadPacketShort(packet + 2));
    if (slot->car)
        ApplyPlayerAids(*slot->car, slot->descriptor.flags);
}

void HandleHelmetSkin(const uint8_t* packet)
{
    const RacePlayer* slot = FindPacketPlayer(packet[1]);
    if (!slot)
        return;
    char skin[HelmetSkinSize];
    std::memcpy(skin, packet + HelmetNameAt, sizeof skin);
    SanitiseSkinName(skin, sizeof skin);
    PlayerSlotSetHelmet(*CurrentRace, PacketSlotIndex(slot), static_cast<int32_t>(ReadPacketLong(packet + HelmetExistsAt)),
                        skin);
    if (slot->car)
        CarReloadHelmet(*slot->car);
}

void HandlePitPlan(const uint8_t* packet)
{
    if (const RacePlayer* slot = FindPacketPlayer(packet[1]))
        PlayerSlotSetPitPlan(*CurrentRace, PacketSlotIndex(slot), packet + PitPlanAt);
}

// --- The grid order and leaving.

// Moves each found player, in the packet's order, to the next grid place by
// exchanging whole slots; unknown ids take no place. The count is the
// packet's, at most the ids it holds.
void HandlePlayerOrder(int c, const uint8_t* packet)
{
    if (!IsAdminConnection(c) || !CurrentRace)
        return;
    Race& race = *CurrentRace;
    const int count = std::min<int>(packet[1], MaxRacePlayers);
    int place = 0;
    for (int i = 0; i < count && place < RaceSlotsInUse(race); ++i) {
        const int at = FindPlayerIndexById(race, packet[OrderIdsAt + i]);
        if (at < 0)
            continue;
        PlayerSlotSwap(race, at, place);
        ++place;
    }
}

// While racing every human player of the sender's connection leaves the
// race (its car goes); in race setup its ready vote is withdrawn.
void HandleLeaveRace(int c)
{
    if (SessionFlags.guestConnecting) {
        RefuseGuestConnecting("pit", c);
        return;
    }
    if (GameKind == GameKindRacing && OutsideVoteFinalCountdown() && CurrentRace) {
        PostponeStateCheck();
        Race& race = *CurrentRace;
        for (int i = 0; i < RaceSlotsInUse(race); ++i) {
            const RacePlayer& slot = race.players[i];
            const PlayerDescriptor& d = slot.descriptor;
            if (d.connection != c || (d.type != PlayerLocal && d.type != PlayerRemote))
                continue;
            if (slot.car) {
                ReportLine(ColourLightGrey, "%s^8 pitted", d.name);
                SendCarDistanceReport(*slot.car, i);
                StopSessionRecordingIfAny();
                PlayerSlotRemoveCar(race, i);
            }
            PlayerSlotSetFlags(race, i, PlayerLeftRace, PlayerLeftRace);
        }
    } else if (GameKind == GameKindFrontEnd) {
        MutableConnectionTable.connections[c].entryVote = 0;
    }
    // The sender's own computer goes into the garage.
    if (IsOwnSide(c) && IsRaceSetupTop())
        OpenGarageFromSetup();
}

// --- Car events.

void HandleHornOrFlash(int c, const uint8_t* packet)
{
    if (IsOwnSide(c))
        return;
    const RacePlayer* slot = FindSenderPlayer(c);
    if (!slot || !slot->car)
        return;
    if (packet[0] == GpHorn)
        CarSetHorn(*slot->car, packet[1]);
    else
        CarSetFlash(*slot->car, packet[1]);
}

void HandleSetupSent(int c, const uint8_t* packet)
{
    if (packet[1] != ConnectionTable.ownIndex)
        return;
    const RacePlayer* slot = FindSenderPlayer(c);
    if (!slot || !slot->car)
        return;
    static const char* const Forms[] = {"%s^8 sent setup", "%s^8 sent his setup", "%s^8 sent her setup"};
    Notice(Forms[FigureGender(slot->descriptor.figure) + 1], slot->descriptor.name);
    MutableConnectionTable.connections[c].setupSent = 1;
}

void HandleImpact(const uint8_t* packet)
{
    CarObject* car = FindPacketCar(packet[1]);
    if (!car || !car->net.remote)
        return;
    CarTakeImpact(*car, ReadPacketLong(packet + ImpactEntryAt));
}

void HandleCarFlags(const uint8_t* packet)
{
    CarObject* car = FindPacketCar(packet[1]);
    if (!car)
        return;
    CarSetFlagBits(*car, packet[2] & CarFlagBitsMask, (packet[2] & CarFlagsSet) != 0);
}

void HandleCarMessage(const uint8_t* packet)
{
    if (!CurrentRace)
        return;
    Race& race = *CurrentRace;
    for (int i = 0; i < RaceSlotsInUse(race); ++i) {
        const RacePlayer& slot = race.players[i];
        if (!slot.car || (packet[1] != 0 && slot.descriptor.playerId != packet[1]))
            continue;
        CarSetMessage(*slot.car, reinterpret_cast<const char*>(packet + CarMessageAt));
    }
}

void HandleCameraReport(const uint8_t* packet)
{
    CarObject* car = FindPacketCar(packet[1]);
    if (car && car->net.remote)
        CarSetOwnerView(*car, packet[2]);
}

void HandleCarBlockCleared(const uint8_t* packet)
{
    if (const RacePlayer* slot = FindPacketPlayer(packet[1]))
        PlayerSlotClearCarBlock(*CurrentRace, PacketSlotIndex(slot));
}

// --- Take over.

// The new driver's figure and helmet, where they differ from the player's,
// go to every computer for the player taken over.
void QueueNewDriverLooks(const RacePlayer& slot)
{
    const uint8_t id = slot.descriptor.playerId;
    if (PlayerProfile.driverFigure != slot.descriptor.figure)
        QueueDriverFigure(id);
    if (std::strncmp(PlayerProfile.helmetSkin, slot.descriptor.helmetSkin, HelmetSkinSize) != 0)
        QueueDriverHelmet(id);
}

// The car passes to the driver of newConnection when request and offer
// name the same connection; nothing when that connection already has a
// player.
void CompleteTakeOver(const RacePlayer& slot, int newConnection)
{
    Race& race = *CurrentRace;
    if (FindPlayerOfConnection(race, newConnection))
        return;
    const int index = PacketSlotIndex(&slot);
    const int oldConnection = slot.descriptor.connection;
    char oldName[PlayerNameSize];
    CopyFixedString(oldName, slot.descriptor.name, sizeof oldName);
    PlayerSlotSetOwner(race, index, newConnection, slot.descriptor.type);
    CarObject& car = *slot.car;
    CarEndTakeOver(car);
    if (!MutableNet.multiplayerReplayPlaying) {
        if (IsOwnSide(oldConnection)) {
            SendCarDistanceReport(car, FindPlayerIndexOfCar(race, &car));
            PlayerSlotSetOwner(race, index, newConnection, PlayerRemote);
            ReleasePlayerCar();
        } else if (IsOwnSide(newConnection)) {
            PlayerSlotSetOwner(race, index, newConnection, PlayerLocal);
            PlayerSlotTakeOverCar(race, index);
            QueueNewDriverLooks(slot);
            SendPlayerFlags(slot);
        }
        CarMarkDriverChanged(car);
    }
    const char* newName = ConnectionTable.connections[newConnection].name;
    Notice("%s^8 took over from %s", newName, oldName);
    PlayerSlotRename(race, index, newName, nullptr);
}

void HandleTakeOver(int c, const uint8_t* packet)
{
    if (!CurrentRace)
        return;
    const int ucid = packet[2];
    const uint8_t senderUcid = ConnectionTable.connections[c].ucid;
    switch (packet[1]) {
    case TakeOverCancel:
        if (const RacePlayer* slot = FindSenderPlayer(c); slot && slot->car)
            CarEndTakeOver(*slot->car);
        return;
    case TakeOverAsk: {
        const int other = FindConnByUcid(ucid);
        const RacePlayer* slot = other > 0 ? FindPlayerOfConnection(*CurrentRace, other) : nullptr;
        if (!slot || !slot->car)
            return;
        CarSetTakeOverRequest(*slot->car, senderUcid);
        if (slot->car->net.takeOverOffer == senderUcid)
            CompleteTakeOver(*slot, c);
        else if (IsOwnSide(other) && !MutableNet.multiplayerReplayPlaying)
            Notice("%s^8 wants to take over", ConnectionTable.connections[c].name);
        return;
    }
    case TakeOverOffer: {
        const RacePlayer* slot = FindSenderPlayer(c);
        const int other = FindConnByUcid(ucid);
        if (!slot || !slot->car || other <= 0)
            return;
        CarSetTakeOverOffer(*slot->car, static_cast<uint8_t>(ucid));
        if (slot->car->net.takeOverRequest == ucid)
            CompleteTakeOver(*slot, other);
        else if (IsOwnSide(other) && !MutableNet.multiplayerReplayPlaying)
            Notice("%s^8 wants you to take over", ConnectionTable.connections[c].name);
        return;
    }
    default:
        return;
    }
}

} // namespace

void HandlePlayerGamePacket(int c, const uint8_t* packet, int)
{
    switch (packet[0]) {
    case GpWearRecord: HandleWearRecord(packet); break;
    case GpPlayerJoins: HandlePlayerJoins(packet); break;
    case GpCarInfo: HandleCarInfo(c, packet); break;
    case GpRename: HandleRename(c, packet); break;
    case GpDriverAnimation: HandleDriverAnimation(packet); break;
    case GpDrivingSide: HandleDrivingSide(c, packet); break;
    case GpPlayerOrder: HandlePlayerOrder(c, packet); break;
    case GpLeaveRace: HandleLeaveRace(c); break;
    case GpPlayerFlags: HandlePlayerFlags(packet); break;
    case GpHorn:
    case GpFlash: HandleHornOrFlash(c, packet); break;
    case GpSetupSent: HandleSetupSent(c, packet); break;
    case GpHelmetSkin: HandleHelmetSkin(packet); break;
    case GpPitPlan: HandlePitPlan(packet); break;
    case GpImpact: HandleImpact(packet); break;
    case GpCarFlags: HandleCarFlags(packet); break;
    case GpTakeOver: HandleTakeOver(c, packet); break;
    case GpCarMessage: HandleCarMessage(packet); break;
    case GpCameraReport: HandleCameraReport(packet); break;
    case GpCarBlockCleared: HandleCarBlockCleared(packet); break;
    default: break;  // the pit-lane report is for InSim alone
    }
}
