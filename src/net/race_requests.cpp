// The race requests: votes, joining, leaving, spectating and the pits, name
// changes and AI drivers, each checked here and then sent as the game or
// immediate packet that makes every computer act; and the grid order of a
// restart.
#include <cstdio>
#include <cstring>

#include "net/local.h"
#include "session/services.h"
#include "ui/services.h"
#include "world/services.h"

// Turns what the local user asks for into packets. A request runs its checks in order, returns 0
// at the first that fails, often after a notice, and otherwise queues a game packet or sends one
// to the host; a return of 1 says that the request went out, not that it took effect. Joining runs
// from RequestJoinRace through SendJoinRequest to SendJoinRecord, and RequestAddAi shares the
// later steps. The votes share one timer in the record below, which also holds the rejoin mark
// that VoteRestart sets and RequestJoinRace clears.
RaceRequestsRecord MutableRaceRequests;
const RaceRequestsRecord& RaceRequests = MutableRaceRequests;

namespace {

// A guest votes at most once in this time (end, restart and qualify share it).
constexpr uint32_t VoteIntervalMs = 4000;
// Race control sub-codes of the votes and of spectating.
enum : uint8_t { VoteEnd = 0, VoteRestartCode = 1, VoteQualifyCode = 2, ControlSpectate = 7 };
// Immediate packets of the requests.
constexpr uint8_t JoinRequestPacket = 3;
constexpr uint8_t ByePacket = 25;
constexpr uint8_t TcpPositionsPacket = 44;
// Four header bytes, then the descriptor. RingHasRoomForJoin asks for this same size before a
// packet is built.
constexpr int JoinRequestSize = 4 + sizeof(PlayerDescriptor);
// Shared message texts of the refusals.
constexpr int MessageNameUsed = 33;
constexpr int MessageRaceFull = 34;
// The leave code of a guest that said goodbye.
constexpr int LeaveCodeBye = 1;
// Draws of the random grid order: the generator's full period, within which
// every index comes up.
constexpr int MaxGridDraws = 65536;

// Queues a four-byte game packet: its type, two arguments and a zero.
void Queue4(uint8_t a, uint8_t b, uint8_t c)
{
    const uint8_t packet[4] = {a, b, c, 0};
    QueueGamePacket(packet, sizeof packet);
}

// A guest online may vote only every 4 s; the host is not limited.
bool GuestVotesTooSoon()
{
    if (!Online || MultiplayerMode.host)
        return false;
    // The voted flag lets the first vote through even when the clock is still below 4000. After a
    // vote at 10000 ms, one at 13999 is refused and one at 14000 passes.
    if (RaceRequests.voted && GameTime.clockMs - RaceRequests.lastVoteTime < VoteIntervalMs)
        return true;
    // Passing the test already records the vote, so callers ask this last, when nothing else can
    // refuse. A refused attempt does not restart the wait.
    MutableRaceRequests.voted = 1;
    MutableRaceRequests.lastVoteTime = GameTime.clockMs;
    return false;
}

// Counts the slots of connection 0, the host's, whether a human or an AI drives them.
int HostCarCount(const Race& race)
{
    int count = 0;
    for (int i = 0; i < RaceSlotsInUse(race); ++i)
        count += race.players[i].descriptor.connection == 0;
    return count;
}

// The join checks of the host's car limit and the grid size, shared by
// drivers and AI drivers.
bool MayAddPlayer(const Race& race)
{
    // Only a hosting computer has this limit. With carsPerHost at 2, the third car is refused.
    if (IsMultiplayerHost() && HostCarCount(race) >= Settings.carsPerHost) {
        char line[64];
        std::snprintf(line, sizeof line, "Max host cars : %d", Settings.carsPerHost);
        PrintNotice(line);
        return false;
    }
    if (race.playerCount >= GetStartPositionCount()) {
        PrintNotice(GetMessageText(MessageRaceFull));
        return false;
    }
    return true;
}

bool RingHasRoomForJoin()
{
    if (!RingNearlyFull(JoinRequestSize))
        return true;
    PrintMessage(GetText(TX_3h_waitbuff), ColourLightRed);
    return false;
}

// Bytes 1 to 3 of the header stay zero.
void SendJoinRecord(const PlayerDescriptor& descriptor)
{
    uint8_t packet[JoinRequestSize] = {JoinRequestPacket};
    // The descriptor's memory layout is its wire layout (see its asserts).
    std::memcpy(packet + 4, &descriptor, sizeof descriptor);
    SendToHost(packet, sizeof packet);
}

// The local driver's player, as the settings name and plate it.
bool MatchesLocalDriver(const PlayerDescriptor& d)
{
    // The name compare ends at the terminator, while the plate is compared over its full length.
    // Both must match exactly, case included.
    return std::strncmp(d.name, Settings.plyName, PlayerNameSize) == 0 &&
           std::memcmp(d.plate, PlayerProfile.numberPlate, NumberPlateSize) == 0;
}

// The name and plate (32 bytes) of the local driver's settings.
void LocalNameAndPlate(char* out)
{
    // Clearing first gives the bytes behind a short name a known value; SendNameChange compares
    // the whole block with memcmp.
    std::memset(out, 0, PlayerNameAndPlateSize);
    CopyFixedString(out, Settings.plyName, PlayerNameSize);
    std::memcpy(out + PlayerNameSize, PlayerProfile.numberPlate, NumberPlateSize);
}

void RefuseSameName(Screen* dialog)
{
    const char* text = "Can't have the same name as another driver";
    if (dialog)
        GetRaceHooks().showMessageBox(dialog, text);
    else
        PrintMessage(text, ColourLightRed);
}

// The ids of players in result order, then the rest in slot order.
int OrderByResults(const Race& race, uint8_t* ids)
{
    // Marks the slots already placed, so that a driver found in two result rows gets one grid
    // place only.
    bool listed[MaxRacePlayers] = {};
    int count = 0;
    for (int row = 0; row < RaceResultRows(race); ++row) {
        char name[PlayerNameSize];
        CopyFixedString(name, race.results[row].nameAndPlate, PlayerNameSize);
        // A result whose driver is no longer in the race finds no slot and is skipped.
        const int slot = FindPlayerIndexByName(race, name);
        if (slot >= 0 && !listed[slot]) {
            listed[slot] = true;
            ids[count++] = race.players[slot].descriptor.playerId;
        }
    }
    // With A, B and C in slots 0 to 2 and results C, A, the order becomes C, A, B.
    for (int slot = 0; slot < RaceSlotsInUse(race); ++slot) {
        if (!listed[slot])
            ids[count++] = race.players[slot].descriptor.playerId;
    }
    return count;
}

// Draws slots until each has come up once, skipping repeats. The state is the caller's, so it
// moves on by one step per draw, repeats included.
int OrderAtRandom(const Race& race, uint8_t* ids, uint16_t& state)
{
    const int players = RaceSlotsInUse(race);
    bool listed[MaxRacePlayers] = {};
    int count = 0;
    // Testing count first also keeps an empty race from reaching the division by players below.
    for (int draw = 0; draw < MaxGridDraws && count < players; ++draw) {
        // Multiplier 5 and increment 1 run through all 65536 states before one repeats. The slot
        // comes from the high byte: state 1000 becomes 5001, 5001 / 256 is 19, and with 4 players
        // that is slot 3.
        state = static_cast<uint16_t>(state * 5 + 1);
        const int slot = (state / 256) % players;
        if (!listed[slot]) {
            listed[slot] = true;
            ids[count++] = race.players[slot].descriptor.playerId;
        }
    }
    return count;
}

} // namespace

int VoteEndRace()
{
    if (!CurrentRace)
        return 0;
    // A replay has nobody to vote, so the session is asked to end at once.
    if (MultiplayerReplayPlaying || GameKind == GameKindReplay) {
        RequestSessionExit();
        return 1;
    }
    if (GuestVotesTooSoon())
        return 0;
    Queue4(GpRaceControl, VoteEnd, 0);
    return 1;
}

int VoteRestart()
{
    Race* race = CurrentRace;
    if (!race)
        return 0;
    // With a layout start point and several players online, no restart is voted: the own driver is
    // sent to spectate and marked for rejoining. This path does not touch the vote timer.
    if (Online && HasLayoutStartPosition() && race->playerCount > 1) {
        if (SessionFlags.guestConnecting) {
            RefuseGuestConnecting("start race", -1);
            return 0;
        }
        const RacePlayer* local = FindLocalPlayer(*race);
        if (!local)
            return 0;
        Queue4(GpRaceControl, ControlSpectate, local->descriptor.playerId);
        MutableRaceRequests.rejoin = 1;
        return 1;
    }
    if (GuestVotesTooSoon())
        return 0;
    Queue4(GpRaceControl, VoteRestartCode, 0);
    return 1;
}

// The three refusals come before the vote timer, so a vote that could not count costs the guest no
// waiting time.
int VoteQualify()
{
    Race* race = CurrentRace;
    if (!race)
        return 0;
    if (HasLayoutStartPosition()) {
        RefuseCantQualify(GetText(TX_3a_qulfauto));
        return 0;
    }
    if (race->raceLength == 0) {
        RefuseCantQualify(GetText(TX_3a_qulfprac));
        return 0;
    }
    if (!IsQualifyEnabled()) {
        RefuseCantQualify(GetText(TX_3a_qulfnote));
        return 0;
    }
    if (GuestVotesTooSoon())
        return 0;
    Queue4(GpRaceControl, VoteQualifyCode, 0);
    return 1;
}

int RequestJoinRace()
{
    // Cleared before any check, so a refused join also drops the mark left by VoteRestart.
    MutableRaceRequests.rejoin = 0;
    Race* race = CurrentRace;
    if (!race)
        return 0;
    if (FindLocalPlayer(*race)) {
        PrintNotice(GetText(TX_3g_drv_alrd));
        return 0;
    }
    // A car the host does not allow turns the join into a request for the pits, whose answer is
    // returned; a 1 from here need not mean that a join was sent.
    if (!IsChosenCarAllowed())
        return RequestEnterPits();
    if (IsStartBlocked()) {
        PrintNotice(GetText(TX_3a_autojblk));
        return 0;
    }
    if (SessionFlags.guestConnecting) {
        RefuseGuestConnecting("join", -1);
        return 0;
    }
    if (IsFalseStartState()) {
        PrintNotice(GetText(TX_3h_falsesta));
        return 0;
    }
    // The car limit is tested here and the number of start positions later in MayAddPlayer; a join
    // must pass both.
    if (race->playerCount >= CurrentCarLimit) {
        PrintNotice(GetMessageText(MessageRaceFull));
        return 0;
    }
    char countdown[64];
    // Serves as a test only: during the first 12 s of an online race it returns 1, and the join
    // ends without a notice.
    if (FormatStartCountdown(countdown, sizeof countdown, ""))
        return 0;
    return SendJoinRequest();
}

int SendJoinRequest()
{
    const Race* race = CurrentRace;
    // The order matters: the pointers are tested before the race is used, and since the last two
    // checks show their own message, stopping at the first failure shows one at most.
    if (!race || !CurrentWorld || !MayAddPlayer(*race) || !RingHasRoomForJoin())
        return 0;
    PlayerDescriptor descriptor;
    FillLocalDriverInfo(descriptor, nullptr);
    SendJoinRecord(descriptor);
    return 1;
}

int RequestAddAi(int index)
{
    const Race* race = CurrentRace;
    // The index is checked here because it addresses DriverNameTable further down.
    if (!race || !CurrentWorld || index < 0 || index >= DriverNameCount || !MayAddPlayer(*race))
        return 0;
    if (IsRallycrossTrack() && !GetCarOffRoadFlag(Settings.selectedCar)) {
        char line[96];
        std::snprintf(line, sizeof line, "AI can't drive the %s on rallycross tracks", Settings.selectedCar);
        PrintMessage(line, ColourLightRed);
        return 0;
    }
    if (!RingHasRoomForJoin())
        return 0;
    const DriverNameEntry& entry = DriverNameTable[index];
    // An AI driver may not carry the local driver's own name.
    if (EqualsPlainText(entry.name, Settings.plyName)) {
        PrintNotice(GetMessageText(MessageNameUsed));
        return 0;
    }
    PlayerDescriptor descriptor;
    // A descriptor that could not be filled is not sent.
    if (!FillAiDriverInfo(descriptor, entry, entry.gender, Settings.selectedCar))
        return 0;
    SendJoinRecord(descriptor);
    return 1;
}

int DisconnectFromHost()
{
    Race* race = CurrentRace;
    if (!Online || MultiplayerMode.host || !race)
        return 0;
    if (SessionFlags.guestConnecting) {
        RefuseGuestConnecting("leave", -1);
        return 0;
    }
    // The cars are reset and the recording is stopped before the goodbye goes out.
    ResetPlayerCars(*race);
    StopSessionRecordingIfAny();
    return SendLeave();
}

int SendLeave()
{
    // A host, or a computer without a link, has nobody to say goodbye to.
    if (MultiplayerMode.host || ClientLinkTable.linkCount == 0)
        return 0;
    const uint8_t bye[4] = {ByePacket, 0, 0, 0};
    SendImmediatePacket(0, bye, sizeof bye);
    MutableSessionFlags.leaveCode = LeaveCodeBye;
    return 1;
}

int RequestSpectate()
{
    if (SessionFlags.guestConnecting) {
        RefuseGuestConnecting("spectate", -1);
        return 0;
    }
    // Having no race and having no own player in it both end as null, so one test covers them.
    const RacePlayer* local = CurrentRace ? FindLocalPlayer(*CurrentRace) : nullptr;
    if (!local)
        return 0;
    Queue4(GpRaceControl, ControlSpectate, local->descriptor.playerId);
    return 1;
}

int RequestEnterPits()
{
    if (SessionFlags.guestConnecting) {
        RefuseGuestConnecting("enter pits", -1);
        return 0;
    }
    const RacePlayer* local = CurrentRace ? FindLocalPlayer(*CurrentRace) : nullptr;
    // A driver with a car who still has the name and plate of the settings only spectates. Without
    // a car, without a player or after a changed name or plate, the leave packet goes out instead.
    if (local && local->car && MatchesLocalDriver(local->descriptor))
        Queue4(GpRaceControl, ControlSpectate, local->descriptor.playerId);
    else
        Queue4(GpLeaveRace, 0, 0);
    return 1;
}

int RequestTcpPositions()
{
    if (MultiplayerMode.host)
        return 0;
    const uint8_t request[4] = {TcpPositionsPacket, 0, 0, 0};
    SendToHost(request, sizeof request);
    PrintMessage(GetText(TX_3q_tcpreqst), ColourLightGrey);
    // Switched off at once, without waiting for an answer from the host.
    MutableNet.udpPositions = 0;
    return 1;
}

void QueueDriverFigure(uint8_t playerId)
{
    Queue4(GpDriverAnimation, playerId, static_cast<uint8_t>(PlayerProfile.driverFigure));
}

void QueueDriverHelmet(uint8_t playerId)
{
    // Byte 0 is the type, byte 1 the player, byte 4 tells whether the skin exists here, and the
    // skin name starts at byte 8. The other header bytes stay zero.
    uint8_t helmet[8 + HelmetSkinSize] = {GpHelmetSkin, playerId};
    helmet[4] = static_cast<uint8_t>(GetRaceHooks().helmetSkinExists(PlayerProfile.helmetSkin) ? 1 : 0);
    CopyFixedString(reinterpret_cast<char*>(helmet + 8), PlayerProfile.helmetSkin, HelmetSkinSize);
    QueueGamePacket(helmet, sizeof helmet);
}

// Works in two stages: the rename, which needs no player in the race, then the figure, skin, side
// and flags, which do. A refused name ends the call before the second stage, so none of those
// changes are sent either.
int SendNameChange(const NameChangeRecord& change)
{
    if (SessionFlags.guestConnecting) {
        PrintNotice(GetText(TX_3g_waitplyc));
        return 0;
    }
    const int own = ConnectionTable.ownIndex;
    char nameAndPlate[PlayerNameAndPlateSize];
    LocalNameAndPlate(nameAndPlate);
    // Compares all 32 bytes, so a new plate under the same name also sends a rename.
    if (std::memcmp(nameAndPlate, change.previousName, PlayerNameAndPlateSize) != 0) {
        // The own index is passed along so that the driver's own entry does not count as a clash.
        if ((CurrentRace && IsNameInUse(*CurrentRace, nameAndPlate, own)) ||
            IsNameUsedByConnection(nameAndPlate, own)) {
            RefuseSameName(change.dialog);
            return 0;
        }
        uint8_t rename[4 + PlayerNameAndPlateSize] = {GpRename, static_cast<uint8_t>(change.takeOver ? 1 : 0)};
        std::memcpy(rename + 4, nameAndPlate, PlayerNameAndPlateSize);
        // Byte 27, the last of the 24 name bytes, is forced to zero, so the name in the packet
        // always ends before the plate.
        rename[4 + PlayerNameSize - 1] = 0;
        QueueGamePacket(rename, sizeof rename);
    }
    const RacePlayer* local = CurrentRace ? FindLocalPlayer(*CurrentRace) : nullptr;
    if (!local)
        return 1;
    const uint8_t id = local->descriptor.playerId;
    if (PlayerProfile.driverFigure != change.previousFigure)
        QueueDriverFigure(id);
    if (change.skinChanged)
        QueueDriverHelmet(id);
    if (PlayerProfile.driverPosition != change.previousSide)
        Queue4(GpDrivingSide, static_cast<uint8_t>(PlayerProfile.driverPosition), 0);
    // Sent even when nothing above has changed.
    SendPlayerFlags(*local);
    return 1;
}

int BuildGridOrder(int mode, uint8_t* ids, uint16_t& randomState)
{
    const Race* race = CurrentRace;
    if (!race)
        return 0;
    switch (mode) {
    case GridOrderRandom:
        return OrderAtRandom(*race, ids, randomState);
    case GridOrderResults:
    case GridOrderReversed: {
        // Without results the answer is 0 rather than plain slot order, and SendGridOrder then
        // sends nothing.
        if (RaceResultRows(*race) == 0)
            return 0;
        const int count = OrderByResults(*race, ids);
        if (mode == GridOrderReversed) {
            // Players without a result are reversed as well: C, A, B with B unplaced becomes B, A,
            // C, which puts B in front.
            for (int i = 0, j = count - 1; i < j; ++i, --j) {
                const uint8_t id = ids[i];
                ids[i] = ids[j];
                ids[j] = id;
            }
        }
        return count;
    }
    default:
        return 0;
    }
}

int SendGridOrder()
{
    const Race* race = CurrentRace;
    if (!race || race->playerCount < 2)
        return 0;
    // In phase 2 with qualifying enabled the results decide the grid, whatever "Race Start" is set
    // to.
    const int mode = RacePhase == 2 && IsQualifyEnabled() ? GridOrderResults : Settings.raceStart;
    uint8_t packet[4 + MaxRacePlayers] = {GpPlayerOrder};
    uint16_t random = GameTime.random;
    const int count = BuildGridOrder(mode, packet + 4, random);
    // Stored even when no order came out; only the random mode has changed the value by then.
    SetProgramRandom(random);
    if (count == 0)
        return 0;
    // The packet keeps its full size and unused ids stay zero, so this count tells how many are
    // valid.
    packet[1] = static_cast<uint8_t>(count);
    QueueGamePacket(packet, sizeof packet);
    SendGameBundle(0);
    return 1;
}
