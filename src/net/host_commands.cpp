// The host's executor of host and administration words: the host's own
// typed and scripted lines and, with their connection, the lines guests
// send. It checks the sender's rights, carries the word out with the
// session's packets and answers 0 (not a host word), 1 (done) or 2
// (refused, the reason in the host reply text).
#include <cstdio>
#include <cstring>

#include "net/local.h"
#include "session/services.h"
#include "ui/services.h"
#include "world/services.h"

namespace {

enum : int {
    MsgUnknownCommand = 37,
    MsgNeedsParameter = 39,
    MsgUnknownTrack = 42,
    MsgNoAdminRights = 44,
    MsgNotValid = 46,
};
enum : int { HostWordNotHost = 0, HostWordDone = 1, HostWordRefused = 2 };

constexpr int HostReplySize = 64;
constexpr int ReportColour = 18;
constexpr uint8_t ImmediateTrackRequest = 10;
constexpr uint8_t ImmediateReport = 43;
constexpr int TrackRequestSize = 36;
constexpr int ReportPacketSize = 68;
// Laps above 100 count in tens; codes from 191 on are hours.
constexpr int MaxLaps = 1000;
constexpr int MaxLapsCode = 190;
constexpr int MaxHours = 48;
constexpr int MaxQualifyMinutes = 60;
constexpr int MaxWind = 2;

// What the executor keeps: its last refusal. Lives for the whole run.
struct HostCommandRecord {
    char reply[HostReplySize] = {};
};
HostCommandRecord HostCommandState;

// One call of a host word.
struct HostCall {
    const char* parameter;
    int connection;
};

int Refuse(int message)
{
    CopyFixedString(HostCommandState.reply, GetMessageTextEnglish(message), HostReplySize);
    return HostWordRefused;
}

int HasAdminFlag(int connection)
{
    return connection == 0 || (connection < MaxConnections && ConnectionTable.connections[connection].admin != 0);
}

// Queues a game packet of four bytes and sends the frame bundle at once.
int QueueAndSend(uint8_t type, uint8_t first, uint8_t second, uint8_t third)
{
    const uint8_t packet[4] = {type, first, second, third};
    QueueGamePacket(packet, sizeof packet);
    SendGameBundle(1);
    return HostWordDone;
}

int QueueRaceLength(int code)
{
    return QueueAndSend(GpRaceLength, 0, static_cast<uint8_t>(code & 0xFF), static_cast<uint8_t>(code >> 8));
}

// The site, configuration and direction of a track code ("BN2", "BN2R").
// Returns 0 for a code of another length, an unknown site or a
// configuration the site does not have.
int ParseHostTrackCode(const char* text, int& site, int& configuration, int& reversed)
{
    const size_t length = std::strlen(text);
    if (length < 3 || length > 4)
        return 0;
    site = -1;
    for (int i = 0; i < SiteCount; ++i)
        if (AsciiToUpper(text[0]) == SiteTable[i].code[0] && AsciiToUpper(text[1]) == SiteTable[i].code[1])
            site = i;
    if (site < 0 || (length == 4 && AsciiToUpper(text[3]) != 'R'))
        return 0;
    configuration = text[2] - '0';
    if (configuration < 1 || configuration > SiteTable[site].configCount)
        return 0;
    reversed = length == 4 && SiteTable[site].mapPathFlags[configuration - 1] ? 1 : 0;
    return 1;
}

int HostTrack(const HostCall& call)
{
    if (call.parameter[0] == 0)
        return Refuse(MsgNeedsParameter);
    int site = 0, configuration = 0, reversed = 0;
    if (!ParseHostTrackCode(call.parameter, site, configuration, reversed))
        return Refuse(MsgUnknownTrack);
    // The light scheme stays when the site does not change.
    const bool sameSite = EqualsNoCase(Settings.mapName, SiteTable[site].name);
    uint8_t packet[TrackRequestSize] = {ImmediateTrackRequest, static_cast<uint8_t>(configuration),
                                        static_cast<uint8_t>(reversed),
                                        static_cast<uint8_t>(sameSite ? Settings.lighting : 0)};
    CopyFixedString(reinterpret_cast<char*>(packet + 4), SiteTable[site].name, TrackRequestSize - 4);
    SendToHost(packet, sizeof packet);
    return HostWordDone;
}

int HostQualify(const HostCall& call)
{
    if (call.parameter[0] == 0)
        return Refuse(MsgNeedsParameter);
    const int minutes = ParseInt(call.parameter);
    return QueueAndSend(GpQualifyLength, static_cast<uint8_t>(minutes < 0 ? 0 : minutes > MaxQualifyMinutes ? MaxQualifyMinutes : minutes), 0, 0);
}

int HostLaps(const HostCall& call)
{
    if (call.parameter[0] == 0)
        return Refuse(MsgNeedsParameter);
    const int laps = ParseInt(call.parameter);
    if (laps < 0 || laps > MaxLaps)
        return Refuse(MsgNotValid);
    const int code = laps > 100 ? (laps - 100) / 10 + 100 : laps;
    return QueueRaceLength(code > MaxLapsCode ? MaxLapsCode : code);
}

int HostHours(const HostCall& call)
{
    if (call.parameter[0] == 0)
        return Refuse(MsgNeedsParameter);
    const int hours = ParseInt(call.parameter);
    if (hours < 1 || hours > MaxHours)
        return Refuse(MsgNotValid);
    return QueueRaceLength(MaxLapsCode + hours);
}

int HostWind(const HostCall& call)
{
    if (call.parameter[0] == 0)
        return Refuse(MsgNeedsParameter);
    const int wind = ParseInt(call.parameter);
    return QueueAndSend(GpWindLevel, static_cast<uint8_t>(wind < 0 ? 0 : wind > MaxWind ? MaxWind : wind), 0, 0);
}

int HostRestart(const HostCall&) { return VoteRestart(), HostWordDone; }
int HostQualifyVote(const HostCall&) { return VoteQualify(), HostWordDone; }
int HostEnd(const HostCall&) { return VoteEndRace(), HostWordDone; }

int HostHelp(const HostCall& call)
{
    static const char* const Lines[] = {
        ": restart qualify end names reinit exit track weather qual laps",
        ": hours wind maxguests adminslots carsmax carshost carsguest",
        ": pps msg vote select midrace mustpit canreset fcv cruise",
        ": rstmin rstend autokick start pass cars welcome tracks log",
        ": spec kick ban unban axlist axload axsave axlaps axclear w ws",
        ": pitlane pit_all rcm rcm_all rcc_all rcm_ply rcc_ply",
        ": p_dt p_sg p_30 p_45 p_clear hlog ndebug",
    };
    for (const char* line : Lines)
        ReportToConnection(line, call.connection);
    return HostWordDone;
}

using HostHandler = int (*)(const HostCall& call);

// Who may use a word.
enum HostRight : int {
    // Admins, and everyone while guests may change the race options; the
    // race length words need real admin rights while a race runs.
    RightRaceOptions,
    RightRaceLength,
    // Only connections with admin rights.
    RightAdmin,
};

struct HostRow {
    const char* word;
    HostRight right;
    HostHandler run;
};

// The host words, in the order they are compared.
constexpr HostRow HostTable[] = {
    {"track", RightRaceOptions, HostTrack},
    {"qual", RightRaceLength, HostQualify},
    {"laps", RightRaceLength, HostLaps},
    {"hours", RightRaceLength, HostHours},
    {"wind", RightRaceLength, HostWind},
    {"restart", RightAdmin, HostRestart},
    {"qualify", RightAdmin, HostQualifyVote},
    {"end", RightAdmin, HostEnd},
    {"help", RightAdmin, HostHelp},
    {"?", RightAdmin, HostHelp},
};

int MayUse(HostRight right, int connection)
{
    const int admin = HasAdminFlag(connection);
    const int guestOptions = (RaceOptions.raceFlags & RaceFlagGuestOptions) != 0;
    switch (right) {
    case RightRaceOptions: return admin || guestOptions;
    case RightRaceLength: return admin || (guestOptions && GameKind != GameKindRacing);
    case RightAdmin: return admin;
    }
    return 0;
}

} // namespace

int ExecuteHostCommand(const char* line, int connection)
{
    char word[CommandWordSize];
    const char* parameter = GetCommandWord(sizeof word, word, line);
    if (EqualsNoCase(word, "me"))
        return HostWordNotHost;
    // The message words relay through the master server, which this host
    // is never listed on yet: they do nothing. InSim is not open either.
    const int chatKind = GetChatCommandKind(word);
    if (chatKind == 5)
        return IsInSimOpen() ? HostWordDone : Refuse(MsgUnknownCommand);
    if (chatKind != 0)
        return HostWordDone;
    if (!HasAdminFlag(connection) && (RaceOptions.raceFlags & RaceFlagGuestOptions) == 0)
        return Refuse(MsgNoAdminRights);
    for (const HostRow& row : HostTable) {
        if (!EqualsNoCase(word, row.word))
            continue;
        if (!MayUse(row.right, connection))
            return Refuse(MsgNoAdminRights);
        const HostCall call{parameter, connection};
        return row.run(call);
    }
    return Refuse(MsgUnknownCommand);
}

const char* GetHostCommandReply() { return HostCommandState.reply; }

void ReportToConnection(const char* text, int connection)
{
    if (connection == 0) {
        PrintMessage(text, ReportColour);
        return;
    }
    uint8_t packet[ReportPacketSize] = {ImmediateReport};
    CopyFixedString(reinterpret_cast<char*>(packet + 4), text, ReportPacketSize - 4);
    SendToGuest(packet, sizeof packet, connection);
}

void SpectatePlayer(int playerId, int flag)
{
    constexpr uint8_t SetupSpectate = 11, RaceControl = 17;
    if (GameKind == GameKindFrontEnd && CurrentRace != nullptr) {
        const uint8_t packet[4] = {SetupSpectate, 0, static_cast<uint8_t>(playerId), 0};
        QueueGamePacket(packet, sizeof packet);
        return;
    }
    const uint8_t packet[4] = {RaceControl, static_cast<uint8_t>(flag ? 9 : 7), static_cast<uint8_t>(playerId), 0};
    QueueGamePacket(packet, sizeof packet);
}

int IsLocalAddress(const char* address)
{
    // Four decimal parts of one to three digits, each at most 255.
    int parts[4] = {};
    const char* at = address;
    for (int i = 0; i < 4; ++i) {
        if (i > 0 && *at++ != '.')
            return 0;
        int digits = 0;
        for (; *at >= '0' && *at <= '9'; ++at, ++digits)
            parts[i] = parts[i] * 10 + (*at - '0');
        if (digits < 1 || digits > 3 || parts[i] > 255)
            return 0;
    }
    if (*at != 0)
        return 0;
    if (parts[0] == 127)
        return parts[1] == 0 && parts[2] == 0 && parts[3] == 1;
    if (parts[0] == 10)
        return 1;
    if (parts[0] == 172)
        return parts[1] >= 16 && parts[1] <= 31;
    return parts[0] == 192 && parts[1] == 168;
}
