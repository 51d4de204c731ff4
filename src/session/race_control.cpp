// The race-control packet: votes, replay speed, players who spectate or
// leave, pit returns and captions, and the host's restart-vote checks.
#include <cstdio>
#include <cstring>

#include "session/local.h"
#include "session/race_car.h"
#include "session/race_car_start.h"

namespace {

// Every race-control packet postpones the multiplayer state check.
constexpr int StateCheckPostponeFrames = 200;
// A spectating player's user goes to the master server under this report.
constexpr int MasterReportSpectate = 18;
// Interface sounds of a leaving car.
constexpr int SoundRemoteCarLeft = 2;
constexpr int SoundLocalCarLeft = 4;
// The vote refusal: [43][0][0][0] and 64 bytes of text.
constexpr uint8_t VoteRefusalType = 43;
constexpr int VoteRefusalTextSize = 64;
// 4 header bytes and 64 of text make 68; the packet has this size however short the text is.
constexpr int VoteRefusalSize = 4 + VoteRefusalTextSize;
// Shared messages of a refused restart vote.
constexpr int MessageTooEarlyToRestart = 54;
constexpr int MessageStillRacing = 55;
constexpr int HundredthsPerSecond = 100;

void NoticeWithName(int textId, const char* name)
{
    char text[128];
    // The shared text itself is the format, so a text passed here must take exactly one string,
    // the name. A notice longer than 127 characters is cut.
    std::snprintf(text, sizeof text, GetText(static_cast<TextId>(textId)), name);
    GetRaceHooks().printNotice(text);
}

// Connections that own a car in the race.
int CountConnectionsWithCars(const Race& race)
{
    // One entry for each value a connection byte can have, so the index always fits. Cars of
    // connections 0, 3 and 3 give a count of 2.
    bool seen[256] = {};
    int count = 0;
    for (int i = 0; i < RaceSlotsInUse(race); ++i) {
        const RacePlayer& slot = race.players[i];
        if (slot.car && !seen[slot.descriptor.connection]) {
            seen[slot.descriptor.connection] = true;
            ++count;
        }
    }
    return count;
}

int CountCarsStillRacing(const Race& race)
{
    int count = 0;
    for (int i = 0; i < RaceSlotsInUse(race); ++i)
        if (race.players[i].car && IsCarStillRacing(*race.players[i].car))
            ++count;
    return count;
}

// A live host refuses a guest's restart vote that comes too early or while
// others are still racing.
void CheckRestartVote(int connection)
{
    const RaceHooks& hooks = GetRaceHooks();
    const Race* race = CurrentRace;
    // The host's own vote, connection 0, is not checked, nor is one in a race where fewer than two
    // connections own cars, as nobody else would be disturbed.
    if (!IsRaceHostLive() || connection == 0 || hooks.hasDecidedVote() || !race || RacePhase != 1 ||
        CountConnectionsWithCars(*race) < 2)
        return;
    // Steps of 10 ms are hundredths already, so only the countdown is taken off: step 4000 with a
    // 10 s countdown gives 3000, or 30 s. The value is negative during the countdown, hence the
    // signed type.
    const int64_t raceTime = int64_t(race->stepCounter) - int64_t(HundredthsPerSecond) * race->startCountdown;
    if (RaceResultRows(*race) > 0) {
        // Time since the first row's finish: a race time of 60500 and a total of 60000 give 500,
        // which is refused as too early if restartEndSeconds is 10 (1000 hundredths).
        const int64_t sinceFirst = raceTime - int64_t(race->results[0].totalTime);
        if (sinceFirst < int64_t(HundredthsPerSecond) * hooks.restartEndSeconds())
            SendVoteRefused(connection, MessageTooEarlyToRestart);
        else if (CountCarsStillRacing(*race) > 1)
            SendVoteRefused(connection, MessageStillRacing);
    } else if (raceTime < int64_t(HundredthsPerSecond) * hooks.restartMinSeconds()) {
        // Without a result row only the minimum race time counts, and cars still racing are not
        // looked at.
        SendVoteRefused(connection, MessageTooEarlyToRestart);
    }
}

// The slot a packet names; -1 (the packet is ignored) when the player is
// not in the race.
int FindNamedPlayer(int playerId)
{
    return CurrentRace ? FindPlayerIndexById(*CurrentRace, playerId) : -1;
}

// What spectating and leaving share up to the car's removal: recording
// ends, a human's car reports its distance (and the master server hears of
// the user), the car leaves.
void TakePlayerOutOfRace(int connection, RacePlayer& slot, int withSound)
{
    const RaceHooks& hooks = GetRaceHooks();
    StopSessionRecordingIfAny();
    const int human = slot.descriptor.type == PlayerLocal || slot.descriptor.type == PlayerRemote;
    // AI drivers send no distance report and no user report. Both come before the removal below,
    // because the report reads the car.
    if (slot.car && human) {
        hooks.sendCarDistanceReport(*slot.car);
        if (hooks.isHost() && hooks.isHostOnMaster())
            hooks.reportUserToMaster(connection, MasterReportSpectate);
    }
    if (withSound && slot.car)
        hooks.playInterfaceSound(ViewRaceCar(*slot.car).remote ? SoundRemoteCarLeft : SoundLocalCarLeft);
    // Last, since the report and the choice of sound above still need the car. The slot itself
    // stays in the table until the caller calls RemovePlayer.
    RemoveCarFromSession(slot);
}

void SpectatePlayer(int connection, int playerId)
{
    const int index = FindNamedPlayer(playerId);
    if (index < 0)
        return;
    RacePlayer& slot = MutablePlayers(*MutableSession.race)[index];
    TakePlayerOutOfRace(connection, slot, 0);
    // The name is read from the slot, so the notice must come before RemovePlayer takes that slot
    // out of the race.
    NoticeWithName(TX_3a_x_joinsp, slot.descriptor.name);
    RemovePlayer(*MutableSession.race, index);
}

void AnnounceLeaving(const RacePlayer& slot, int reason)
{
    const char* name = slot.descriptor.name;
    // The reason only chooses the notice: a quiet leaver is removed all the same, and a value
    // without a case of its own gets the default notice.
    switch (reason) {
    case LeaveQuiet:
        return;
    case LeaveWrongRoute:
        NoticeWithName(TX_3a_x_tkwrng, name);
        return;
    case LeaveRestrictedArea:
        NoticeWithName(TX_3a_x_restra, name);
        return;
    case LeaveFalseStart: {
        char text[128];
        // This text takes three strings, so it cannot go through NoticeWithName.
        std::snprintf(text, sizeof text, GetText(TX_3a_x_dashdx), name, GetText(TX_3h_falsesta),
                      GetText(TX_3g_caps_spe));
        GetRaceHooks().printNotice(text);
        return;
    }
    default:
        NoticeWithName(TX_3a_x_dnfish, name);
    }
}

void LeaveRace(int connection, int playerId, int reason)
{
    const int index = FindNamedPlayer(playerId);
    if (index < 0)
        return;
    RacePlayer& slot = MutablePlayers(*MutableSession.race)[index];
    // Unlike spectating, leaving plays a sound, chosen by whether the car is remote.
    TakePlayerOutOfRace(connection, slot, 1);
    AnnounceLeaving(slot, reason);
    RemovePlayer(*MutableSession.race, index);
}

void ReturnPlayerToPit(InRaceSession* session, int playerId, int withMessage)
{
    const int index = FindNamedPlayer(playerId);
    if (index < 0)
        return;
    if (withMessage)
        NoticeWithName(TX_3h_x_retpit, CurrentRace->players[index].descriptor.name);
    ReturnCarToPit(session, index);
}

void ReturnAllToPit(InRaceSession* session, int withMessage)
{
    const Race* race = CurrentRace;
    if (!race)
        return;
    // One notice for the whole field, in place of one for each player.
    if (withMessage)
        GetRaceHooks().printNotice(GetText(TX_3a_allretpt));
    for (int i = 0; i < RaceSlotsInUse(*race); ++i)
        ReturnCarToPit(session, i);
}

void ClearCaptions(int playerId)
{
    Race* race = MutableSession.race;
    if (!race)
        return;
    for (int i = 0; i < RaceSlotsInUse(*race); ++i) {
        RacePlayer& slot = MutablePlayers(*race)[i];
        // Player id 0 stands for all cars here; another id clears the caption of that player's car
        // alone.
        if (slot.car && (playerId == 0 || slot.descriptor.playerId == playerId))
            ClearCarName(*slot.car);
    }
}

} // namespace

int IsRaceHostLive()
{
    const RaceHooks& hooks = GetRaceHooks();
    return hooks.isOnline() && hooks.isHost();
}

void HandleRaceControlPacket(InRaceSession* session, int connection, const uint8_t* packet)
{
    const RaceHooks& hooks = GetRaceHooks();
    hooks.postponeStateCheck(StateCheckPostponeFrames);
    // The packet must hold four bytes: type, command, player id and flag. The flag's meaning
    // depends on the command: the reason when leaving the race, the message switch for pit
    // returns.
    const int playerId = packet[2];
    const int flag = packet[3];
    switch (packet[1]) {
    case RaceControlVoteEnd:
        ToggleConnectionVote(connection, ConnectionVoteEnd, GetText(TX_3a_x_voteex));
        break;
    case RaceControlVoteRestart:
        // The vote is entered before it is checked, because a refusal works by queueing a cancel
        // packet, and handling that packet clears the votes.
        ToggleConnectionVote(connection, ConnectionVoteRestart, GetText(TX_3a_x_voters));
        CheckRestartVote(connection);
        break;
    case RaceControlVoteQualify:
        ToggleConnectionVote(connection, ConnectionVoteQualify, GetText(TX_3a_x_votequ));
        break;
    case RaceControlReplaySlower:
        if (SessionCars.replay)
            HalveReplaySpeed();
        break;
    case RaceControlReplayFaster:
        if (SessionCars.replay)
            DoubleReplaySpeed();
        break;
    case RaceControlSpectate:
        SpectatePlayer(connection, playerId);
        break;
    case RaceControlVoteCancel:
        hooks.printNotice(GetText(TX_3a_votecanc));
        hooks.clearGameVotes();
        break;
    case RaceControlLeaveRace:
        LeaveRace(connection, playerId, flag);
        break;
    case RaceControlPitReturn:
        ReturnPlayerToPit(session, playerId, flag);
        break;
    case RaceControlAllPitReturn:
        ReturnAllToPit(session, flag);
        break;
    case RaceControlClearCaption:
        ClearCaptions(playerId);
        break;
    default:
        break;
    }
}

void ToggleConnectionVote(int connection, int vote, const char* format)
{
    const RaceHooks& hooks = GetRaceHooks();
    if (hooks.isConnecting())
        return;
    // The same vote a second time takes it back without a notice. A different vote replaces the
    // old one, so a connection voting to end and then to restart holds only the restart vote.
    if (hooks.connectionVote(connection) == vote) {
        hooks.setConnectionVote(connection, ConnectionVoteNone);
        return;
    }
    hooks.setConnectionVote(connection, vote);
    const char* name = hooks.connectionDriverName(connection);
    // The vote is already stored at this point; the host's connection, or one without a driver
    // name, merely goes unannounced.
    if (connection != 0 && name) {
        char text[128];
        std::snprintf(text, sizeof text, format, name);
        hooks.printNotice(text);
    }
}

void SendVoteRefused(int connection, int number)
{
    const RaceHooks& hooks = GetRaceHooks();
    // Two packets with different reach: the cancel is queued as a game packet, while the text
    // explaining it goes only to the connection that voted.
    const uint8_t cancel[RaceControlPacketSize] = {RaceControlPacketType, RaceControlVoteCancel, 0, 0};
    hooks.queueGamePacket(cancel, RaceControlPacketSize);
    uint8_t refusal[VoteRefusalSize] = {VoteRefusalType};
    const char* text = GetMessageTextEnglish(number);
    // At most 63 characters are copied into a zero-filled buffer, so the text always ends in a
    // zero.
    std::memcpy(refusal + 4, text, strnlen(text, VoteRefusalTextSize - 1));
    hooks.sendToConnection(connection, refusal, VoteRefusalSize);
}
