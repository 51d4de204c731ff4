// The host's side of the requests that guests (and the host itself, and
// offline play) send as immediate packets: joining the race, changing the
// track, resetting a car and fetching a skin; and the race-state records
// that bring a guest's cars level with the host's.
#include <cstdio>
#include <cstring>
#include <string>

#include "net/local.h"
#include "platform/files.h"
#include "session/services.h"
#include "ui/services.h"
#include "world/services.h"

namespace {

// Shared message texts of the refusals.
constexpr int MessageLoadingTrack = 1, MessageNameUsed = 33, MessageRaceFull = 34, MessageNoMidRaceJoin = 35;
// The join request: [3][0][0][0][descriptor]; the game packet that adds the
// player: [4][0][0][0][descriptor].
constexpr int JoinDescriptorAt = 4;
constexpr int DescriptorConnectionAt = JoinDescriptorAt + 32;
constexpr int DescriptorIdAt = JoinDescriptorAt + 37;
constexpr int JoinPacketSize = JoinDescriptorAt + 64;
// A track request: [10][configuration][reversed][light][32-byte name].
constexpr int TrackNameAt = 4, TrackNameSize = 32;
// A line of the host's track list is a track code of at most this many
// characters.
constexpr size_t TrackListLineChars = 7;
// Race states: [59][first slot][0][0] and eight 16-byte records.
constexpr int RaceStatesPerPacket = 8;
constexpr int RaceStatesAt = 4;
constexpr int RaceStatesPacketSize = RaceStatesAt + RaceStatesPerPacket * RaceParamsSize;
// A skin request: [65][0][0][0][4-byte car code or "HEL"][16-byte name].
constexpr int SkinCodeAt = 4, SkinCodeSize = 4, SkinNameAt = 8, SkinNameSize = 16;
// A connection's skin requests are served at most this often.
constexpr uint32_t SkinRequestIntervalMs = 6000;
// A car reset request: the position words of the reset point.
constexpr int ResetRefusedMax = 3;

uint32_t CountPlayersWithCars(const Race& race)
{
    uint32_t count = 0;
    for (int i = 0; i < RaceSlotsInUse(race); ++i)
        count += race.players[i].car != nullptr;
    return count;
}

// A race that a guest may not join while the host forbids joining in the
// middle of a race.
bool IsMidRaceJoinBlocked(const Race& race)
{
    return !(RaceOptions.raceFlags & RaceFlagMidRaceJoin) && RacePhase == 1 && race.raceLength != 0 &&
           RaceResultRows(race) == 0 && !HasLayoutStartPosition() && CurrentWorld && !IsWorldLoading() &&
           CountPlayersWithCars(race) > 1;
}

void RefuseGuest(int c, const char* text)
{
    SendMessageToConnection(c, text, "REQ JOIN");
}

// The checks of a join request from a guest; 1 when it may be added.
bool MayGuestJoin(int c, const Race& race, const char* name)
{
    if (FindClient(c, "REQ JOIN") < 0)
        return false;
    if (IsTrackChanging()) {
        RefuseGuest(c, GetMessageTextEnglish(MessageLoadingTrack));
        return false;
    }
    if (IsMidRaceJoinBlocked(race)) {
        RefuseGuest(c, GetMessageTextEnglish(MessageNoMidRaceJoin));
        return false;
    }
    if (CountPlayersOfConnection(c) >= Settings.carsPerGuest) {
        char line[MessagePacketTextSize];
        std::snprintf(line, sizeof line, "Max guest cars : %d", Settings.carsPerGuest);
        RefuseGuest(c, line);
        return false;
    }
    if (race.playerCount >= CurrentCarLimit) {
        RefuseGuest(c, GetMessageTextEnglish(MessageRaceFull));
        return false;
    }
    if (IsNameUsedElsewhere(race, name, c)) {
        RefuseGuest(c, GetMessageTextEnglish(MessageNameUsed));
        return false;
    }
    return true;
}

// The checks of the host's own join request online; 1 when it may be added.
bool MayHostJoin(const Race& race, const char* name, int startPositions)
{
    if (IsTrackChanging()) {
        PrintNotice("Loading track");
        return false;
    }
    if (!CurrentWorld || race.playerCount >= CurrentCarLimit || race.playerCount >= startPositions) {
        PrintNotice(GetMessageText(MessageRaceFull));
        return false;
    }
    if (IsNameUsedElsewhere(race, name, 0)) {
        PrintNotice(GetMessageText(MessageNameUsed));
        return false;
    }
    return true;
}

// The player joins on every computer: game packet 4 with a fresh player id,
// owned by the connection that asked.
void AddJoiningPlayer(int c, const uint8_t* packet)
{
    const int id = AllocUcid();
    if (id == 0)
        return;
    uint8_t joins[JoinPacketSize];
    std::memcpy(joins, packet, sizeof joins);
    joins[0] = GpPlayerJoins;
    joins[DescriptorConnectionAt] = static_cast<uint8_t>(c);
    joins[DescriptorIdAt] = static_cast<uint8_t>(id);
    if (QueueIfRoom(joins, sizeof joins))
        SendGameBundle(0);
}

// Whether the host's track list allows the requested code; a line for the
// same site moves a request for another track to that line's configuration.
// The error is written when not allowed.
bool IsTrackListed(uint8_t* request, char* error, int errorSize)
{
    std::string text;
    if (!platform::ReadTextFile(HostOptions.tracksFileName, text))
        return true;
    char code[TrackCodeSize];
    FormatTrackCodeOfPacket(code, request);
    char requestedName[TrackNameSize + 1] = {};
    std::memcpy(requestedName, request + TrackNameAt, TrackNameSize);
    const bool otherTrack = !EqualsNoCase(requestedName, Settings.mapName);
    std::string remembered;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (line.size() > TrackListLineChars)
            line.resize(TrackListLineChars);
        if (EqualsNoCase(line.c_str(), code))
            return true;
        if (otherTrack && remembered.empty() && line.size() >= 3 && StartsWithNoCase(line.c_str(), std::string(code, 2).c_str()))
            remembered = line;
    }
    if (otherTrack && !remembered.empty() && remembered[2] >= '0' && remembered[2] <= '9') {
        request[1] = static_cast<uint8_t>(remembered[2] - '0');
        request[2] = remembered.size() > 3 ? 1 : 0;
        return true;
    }
    std::snprintf(error, static_cast<size_t>(errorSize), "%s is not enabled on this host",
                  otherTrack ? requestedName : code);
    return false;
}

// A skin request's car code and skin name, read as every computer reads
// them: the code is "HEL" or a car of the car table, and the name ends in
// its field and stays a plain file name. 0 when the request is refused.
bool ReadSkinRequest(const uint8_t* packet, char code[SkinCodeSize], char name[SkinNameSize])
{
    std::memcpy(code, packet + SkinCodeAt, SkinCodeSize);
    code[SkinCodeSize - 1] = 0;
    if (std::strcmp(code, "HEL") != 0 && FindCarByCode(code) < 0)
        return false;
    std::memcpy(name, packet + SkinNameAt, SkinNameSize);
    if (!std::memchr(name, 0, SkinNameSize))
        return false;
    char safe[SkinNameSize];
    std::memcpy(safe, name, SkinNameSize);
    SanitiseSkinName(safe, SkinNameSize);
    return std::strcmp(safe, name) == 0;
}

bool PlayerHasSkin(const RacePlayer& slot, const char* code, const char* name)
{
    if (std::strcmp(code, "HEL") == 0)
        return EqualsNoCase(slot.descriptor.helmetSkin, name);
    const char* carCode = GetCarCode(slot.carBlock.carName);
    return carCode && EqualsNoCase(carCode, code) && EqualsNoCase(slot.carBlock.colours.name, name);
}

} // namespace

void HandleJoinRequestPacket(int c, const uint8_t* packet, int)
{
    Race* race = CurrentRace;
    if (!race)
        return;
    const int startPositions = CurrentWorld ? GetStartPositionCount() : 1;
    const char* name = reinterpret_cast<const char*>(packet + JoinDescriptorAt);
    if (!Online) {
        if (race->playerCount >= startPositions)
            return;
        if (IsNameUsedElsewhere(*race, name, c)) {
            PrintNotice(GetMessageText(MessageNameUsed));
            return;
        }
    } else if (c != 0 ? !MayGuestJoin(c, *race, name) : !MayHostJoin(*race, name, startPositions)) {
        return;
    } else if (SessionFlags.guestConnecting) {
        return;
    }
    AddJoiningPlayer(c, packet);
}

void HandleTrackRequestPacket(int c, const uint8_t* packet, int)
{
    uint8_t request[36];
    std::memcpy(request, packet, sizeof request);
    char error[MessagePacketTextSize] = {};
    if (!Online) {
        if (IsTrackChanging())
            std::snprintf(error, sizeof error, "Changing track");
    } else if (GameKind == GameKindRacing) {
        std::snprintf(error, sizeof error, "Can't change track during race");
    } else if (IsTrackChanging()) {
        std::snprintf(error, sizeof error, "Changing track");
    } else if (HostOptions.tracksFileName[0]) {
        IsTrackListed(request, error, sizeof error);
    }
    if (error[0]) {
        if (c == 0)
            PrintNotice(error);
        else
            SendMessageToConnection(c, error, "TRACK ERROR");
        return;
    }
    request[0] = GpTrack;
    if (QueueIfRoom(request, sizeof request))
        SendGameBundle(0);
    ClearTrackLoadedFlags();
}

void SendRaceStates(int link)
{
    const Race* race = CurrentRace;
    if (!race || link < 0 || link >= ClientLinkTable.linkCount)
        return;
    const int slots = RaceSlotsInUse(*race);
    for (int first = 0; first < slots; first += RaceStatesPerPacket) {
        uint8_t packet[RaceStatesPacketSize] = {ImRaceStates, static_cast<uint8_t>(first)};
        for (int i = 0; i < RaceStatesPerPacket && first + i < slots; ++i) {
            const CarObject* car = race->players[first + i].car;
            if (!car)
                continue;
            CarRaceParams record;
            GetCarRaceParams(*car, record);
            std::memcpy(packet + RaceStatesAt + i * RaceParamsSize, record.bytes, RaceParamsSize);
        }
        SendImmediateToLink(link, packet, sizeof packet);
    }
}

void HandleRaceStatesPacket(int, const uint8_t* packet, int)
{
    // Only the host's records count; the host checked the length alone.
    if (MultiplayerMode.host || !CurrentRace)
        return;
    const int first = packet[1];
    ReportNet(ColourLightGrey, "Resync RES (%d)", first / RaceStatesPerPacket + 1);
    for (int i = 0; i < RaceStatesPerPacket; ++i) {
        const int slot = first + i;
        if (slot >= RaceSlotsInUse(*CurrentRace) || !CurrentRace->players[slot].car)
            continue;
        CarRaceParams record;
        std::memcpy(record.bytes, packet + RaceStatesAt + i * RaceParamsSize, RaceParamsSize);
        SetCarRaceParams(*CurrentRace->players[slot].car, record);
    }
}

void HandleSkinRequestPacket(int, const uint8_t* packet, int)
{
    char code[SkinCodeSize], name[SkinNameSize];
    if (!ReadSkinRequest(packet, code, name))
        return;
    if (!MultiplayerMode.host) {
        QueueSkinDownload(code, name);
        return;
    }
    const Race* race = CurrentRace;
    if (!race)
        return;
    for (int i = 0; i < RaceSlotsInUse(*race); ++i) {
        const RacePlayer& slot = race->players[i];
        const int owner = slot.descriptor.connection;
        if (owner >= ConnectionTable.count || !PlayerHasSkin(slot, code, name))
            continue;
        uint32_t& last = MutableImmediate.lastSkinRequestMs[size_t(owner)];
        if (last != 0 && GameTime.clockMs - last <= SkinRequestIntervalMs)
            continue;
        last = GameTime.clockMs ? GameTime.clockMs : 1;
        if (owner == 0) {
            QueueSkinDownload(code, name);
            continue;
        }
        const int link = FindClient(owner, "SKIN");
        if (link >= 0)
            SendImmediateToLink(link, packet, SkinNameAt + SkinNameSize);
    }
}

void HandleCarResetRequestPacket(int c, const uint8_t* packet, int)
{
    const RacePlayer* slot = FindPacketPlayer(packet[1]);
    // Only the car's own computer asks to reset it.
    if (!slot || !slot->car || slot->descriptor.connection != c || !(RaceOptions.raceFlags & RaceFlagCarReset))
        return;
    CarPosRecord request;
    std::memcpy(request.bytes, packet, CarPosRecordSize);
    const int result = CheckResetPosition(*slot->car, request, PacketSlotIndex(slot));
    if (result > ResetRefusedMax)
        return;
    if (result > 0) {
        const uint8_t refused[4] = {GpResetRefused, packet[1], static_cast<uint8_t>(result), 0};
        QueueGamePacket(refused, sizeof refused);
    } else {
        request.bytes[0] = GpCarReset;
        QueueGamePacket(request.bytes, CarPosRecordSize);
    }
    SendGameBundle(0);
}
