// The dispatch of immediate packets: every packet is checked against its
// type's row (length, which side handles it, who may send it, the text
// fields that must end inside it) before any handler sees it, and the
// handlers of the packets that only show or note something.
#include <cstdio>
#include <cstring>

#include "devices/services.h"
#include "net/local.h"
#include "session/services.h"
#include "ui/services.h"
#include "world/services.h"

namespace {

using Handler = void (*)(int c, const uint8_t* packet, int length);

// Which side handles a type; the other side ignores it.
enum class Side : uint8_t { Both, Host, Guest };

// How a row's packets are checked beyond their length.
enum : uint8_t {
    RowPlain = 0,
    RowHostRejects = 1,  // a wrong length on the host closes the sender's link
    RowAdminOnly = 2,    // ignored from a connection without admin rights
    RowHostOwnToo = 4,   // a guests' type the host also handles as its own (sent to all)
};

// One immediate packet type. A length of 0 takes any length from
// minLength up. On the host a wrong length of a type the host checks
// closes the sender's link; everywhere else a malformed packet is dropped.
struct ImmediateRow {
    uint8_t type;
    uint8_t length;
    uint8_t minLength;
    Side side;
    uint8_t rules;           // Row... flags
    uint8_t terminatorAt[2]; // bytes that must be 0 (name ends), 0 none
    Handler handle;
};

void HandleTextLinePacket(int c, const uint8_t* packet, int length);
void HandleTrackLoadedPacket(int c, const uint8_t* packet, int length);
void HandleByePacket(int c, const uint8_t* packet, int length);
void HandleClockStartPacket(int c, const uint8_t* packet, int length);
void HandleWindRequestPacket(int c, const uint8_t* packet, int length);
void HandleButtonPacket(int c, const uint8_t* packet, int length);
void HandleMessagePacket(int c, const uint8_t* packet, int length);
void HandleTcpPositionsPacket(int c, const uint8_t* packet, int length);
void HandleDistanceReportPacket(int c, const uint8_t* packet, int length);
void HandlePlayerActionPacket(int c, const uint8_t* packet, int length);
void HandleInSimPrefixesPacket(int c, const uint8_t* packet, int length);

constexpr ImmediateRow ImmediateRows[] = {
    {ImTextLine, 0, MinTextLineSize, Side::Both, RowPlain, {0, 0}, HandleTextLinePacket},
    {ImJoinRequest, 68, 68, Side::Host, RowHostRejects, {27, 67}, HandleJoinRequestPacket},
    {ImTrackRequest, 36, 36, Side::Host, RowHostRejects, {35, 0}, HandleTrackRequestPacket},
    {ImVote, 4, 4, Side::Both, RowHostRejects, {0, 0}, HandleVotePacket},
    {ImTrackLoaded, 0, 1, Side::Host, RowPlain, {0, 0}, HandleTrackLoadedPacket},
    {ImBye, 4, 4, Side::Both, RowHostRejects, {0, 0}, HandleByePacket},
    {ImClockStart, 12, 12, Side::Guest, RowPlain, {0, 0}, HandleClockStartPacket},
    {ImVoteStatus, 56, 56, Side::Guest, RowPlain, {0, 0}, HandleVoteStatusPacket},
    {ImWindRequest, 0, 1, Side::Host, RowPlain, {0, 0}, HandleWindRequestPacket},
    {ImButtonFunction, 0, 4, Side::Both, RowPlain, {0, 0}, HandleButtonPacket},
    {ImMessage, MessagePacketSize, MessagePacketSize, Side::Guest, RowHostOwnToo, {0, 0}, HandleMessagePacket},
    {ImTcpPositions, 0, 1, Side::Host, RowPlain, {0, 0}, HandleTcpPositionsPacket},
    {ImButton, 0, 4, Side::Both, RowPlain, {0, 0}, HandleButtonPacket},
    {ImButtonClick, 0, 4, Side::Both, RowPlain, {0, 0}, HandleButtonPacket},
    {ImButtonText, 0, 4, Side::Both, RowPlain, {0, 0}, HandleButtonPacket},
    {ImDistanceReport, 4, 4, Side::Host, RowHostRejects, {0, 0}, HandleDistanceReportPacket},
    {ImRaceStates, 132, 132, Side::Both, RowHostRejects, {0, 0}, HandleRaceStatesPacket},
    {ImSkinRequest, 24, 24, Side::Both, RowHostRejects, {0, 0}, HandleSkinRequestPacket},
    {ImPlayerAction, 4, 4, Side::Both, RowHostRejects, {0, 0}, HandlePlayerActionPacket},
    {ImCarReset, 24, 24, Side::Host, RowHostRejects, {0, 0}, HandleCarResetRequestPacket},
    {ImAdminKickBan, 4, 4, Side::Host, RowHostRejects | RowAdminOnly, {0, 0}, HandleAdminKickBanPacket},
    {ImInSimPrefixes, 12, 12, Side::Guest, RowPlain, {0, 0}, HandleInSimPrefixesPacket},
};

const ImmediateRow* FindRow(int type)
{
    for (const ImmediateRow& row : ImmediateRows)
        if (row.type == type)
            return &row;
    return nullptr;
}

// Whether this computer handles the row's packets from connection c. A
// guest hears only its host; other guests' chat lines come through the
// host, forwarded under the sender's connection.
bool IsForThisSide(const ImmediateRow& row, bool host, int c)
{
    if (host)
        return row.side != Side::Guest || ((row.rules & RowHostOwnToo) && c == 0);
    return row.side != Side::Host && (c == 0 || row.type == ImTextLine);
}

// Whether the packet breaks its row's length or leaves a name unended.
bool HasLengthFault(const ImmediateRow& row, const uint8_t* packet, int length)
{
    if (row.length ? length != row.length : length < row.minLength)
        return true;
    for (uint8_t at : row.terminatorAt)
        if (at && packet[at] != 0)
            return true;
    return false;
}

constexpr int InterfaceSoundChat = 1;
constexpr int InterfaceSoundMessage = 2;
constexpr int InterfaceSoundAction = 4;
// A message text that begins with one of these is shown untranslated.
constexpr uint8_t UntranslatedMarks[] = {':', 0x8B, 0x9B};
// The letters of the code pages, by index.
constexpr char CodePageLetters[] = "LETBJCGHSK";
constexpr int CodePageCount = sizeof CodePageLetters - 1;
// A distance report's metres above this are sent on as this marker.
constexpr int LongDistance = 2048, LongDistanceMarker = 65533, DistanceMarkersFrom = 65534;
// The new guest's game clock starts at least this far past its frame 0.
constexpr uint32_t ClockStartLeadMs = 8000;
// Milliseconds per game frame.
constexpr uint32_t FrameMs = 10;

const char* const ActionReasons[] = {
    "UNKNOWN", "GIVEN BY ADMINISTRATOR", "WRONG WAY", "FALSE START",
    "SPEEDING IN THE PIT LANE", "PIT STOP TOO SHORT", "PIT STOP TOO LATE",
};
const char* const ActionNames[] = {"", "KICK", "BAN", "SPECTATE"};

void PlayChatSound()
{
    if (MessageList.block == MessageBlockNone)
        PlayUiSound(InterfaceSoundChat);
}

// The host passes a chat line of connection c on to every guest link but
// the sender's, as a forwarded frame carrying the sender's id.
void PassTextLineOn(int c, const uint8_t* packet, int length)
{
    uint8_t payload[1 + MaxTextLineSize] = {TransportImmediate};
    std::memcpy(payload + 1, packet, static_cast<size_t>(length));
    const int ucid = ConnectionTable.connections[c].ucid;
    for (int i = 0; i < AdmittedLinkCount(); ++i) {
        if (ClientLinkTable.links[i].connection == c)
            continue;
        if (Immediate().sendTrace)
            Immediate().sendTrace(i, packet, length);
        ForwardFrame(i, ucid, length + 1, payload);
    }
}

void HandleTextLinePacket(int c, const uint8_t* packet, int length)
{
    if (!IsTextLineValid(packet, length))
        return;
    const int size = packet[1];
    const int inSimLine = IsInSimPrefix(packet[4]);
    if (!MultiplayerMode.host || MultiplayerReplayPlaying) {
        PlayChatSound();
        AddPacketMessage(packet, c);
        return;
    }
    if (packet[4] == '/') {
        const int result = ExecuteHostCommand(reinterpret_cast<const char*>(packet + 4), c);
        if (result == HostCommandReply)
            SendMessageToConnection(c, GetHostCommandReply(), "CMD ERROR");
        if (result != HostCommandNone)
            return;
    }
    AddPacketMessage(packet, c);
    PlayChatSound();
    if (!inSimLine)
        PassTextLineOn(c, packet, size);
}

void HandleTrackLoadedPacket(int c, const uint8_t*, int)
{
    if (CurrentWorld)
        MutableConnectionTable.connections[c].trackLoaded = 1;
}

void HandleByePacket(int c, const uint8_t* packet, int)
{
    if (MultiplayerMode.host) {
        MutableConnectionTable.connections[c].leaving = 1;
        return;
    }
    const int leaver = FindConnByUcid(packet[1]);
    if (leaver == 0) {
        ReportNet(ColourLightRed, "Can't say bye - Unknown!");
        return;
    }
    Connection& record = MutableConnectionTable.connections[leaver];
    if (record.leaving)
        return;
    LeaveMessage(leaver, packet[2]);
    record.leaving = 1;
}

// Skips the records of connection c's ring that lie before frame F, so
// that its next record is frame F.
void RealignRing(int c, uint32_t startFrame)
{
    Connection& connection = MutableConnectionTable.connections[c];
    FrameRing& ring = connection.ring;
    uint32_t records = 0;
    for (uint32_t at = ring.readPosition; at != ring.writePosition; at = (at + 1 + ring.buffer[at]) % FrameRingSize)
        ++records;
    const int32_t difference = static_cast<int32_t>(startFrame - (ring.framesReceived - records));
    ReportNet(ColourLightMagenta, "Difference %d", difference);
    for (int32_t i = 0; i < difference && ring.readPosition != ring.writePosition; ++i)
        ring.readPosition = (ring.readPosition + 1 + ring.buffer[ring.readPosition]) % FrameRingSize;
    ReportNet(ColourLightMagenta, "USE Deduct %d", connection.deduct);
}

void HandleClockStartPacket(int, const uint8_t* packet, int)
{
    if (FrameClock.processedFrame != 0)
        return;
    MutableImmediate.inSimPrefixes = {};
    const uint32_t start = ReadPacketLong(packet + 4);
    ReportNet(ColourLightGreen, "RXPacket %u", start);
    if (GameTime.clockMs < FrameMs * start + ClockStartLeadMs) {
        GameTimeRecord time = GameTime;
        time.clockMs = FrameMs * start + ClockStartLeadMs;
        SetGameTime(time);
    }
    MutableFrameClock.initTime = GameTime.clockMs - FrameMs * start;
    for (int i = 0; i < ConnectionTable.count; ++i)
        if (ConnectionTable.connections[i].ring.framesReceived > 0)
            RealignRing(i, start);
    MutableFrameClock.currentFrame = start;
    MutableFrameClock.sentFrames = start;
    MutableFrameClock.processedFrame = start;
    // The replay base frame (the packet's second word) waits for the
    // multiplayer replay's recording.
}

void HandleWindRequestPacket(int, const uint8_t*, int)
{
    if (!CurrentWorld || GameKind != GameKindRacing)
        return;
    StepProgramRandom();
    uint8_t wind[12] = {GpWindState};
    wind[2] = static_cast<uint8_t>(GameTime.random);
    wind[3] = static_cast<uint8_t>(GameTime.random >> 8);
    float strength = GetWorldWindStrength(), direction = GetWorldWindDirection();
    uint32_t bits;
    std::memcpy(&bits, &strength, sizeof bits);
    WritePacketLong(wind + 4, bits);
    std::memcpy(&bits, &direction, sizeof bits);
    WritePacketLong(wind + 8, bits);
    QueueGamePacket(wind, sizeof wind);
    SendGameBundle(0);
    MutableStateCheck.suppressed = 0;
    PostponeStateCheck();
}

// The buttons of outside programs: an InSim packet with its first two
// bytes exchanged, so that byte 1 is the InSim size.
void HandleButtonPacket(int c, const uint8_t* packet, int length)
{
    if (packet[1] != length || length % 4 != 0)
        return;
    PassButtonPacketToInSim(c, packet, length);
}

void ShowMessageText(const char* text, int codePage)
{
    bool translated = false;
    const char* shown = FindMessageTranslation(text, translated);
    if (translated) {
        PrintMessage(shown, ColourLightGrey);
        return;
    }
    char line[MessagePacketTextSize + 3];
    if (codePage > 0 && codePage < CodePageCount)
        std::snprintf(line, sizeof line, "^%c%s", CodePageLetters[codePage], text);
    else
        std::snprintf(line, sizeof line, "%s", text);
    PrintUntranslatedMessage(line, ColourLightGrey);
}

void HandleMessagePacket(int, const uint8_t* packet, int)
{
    char text[MessagePacketTextSize];
    std::memcpy(text, packet + 4, sizeof text);
    text[sizeof text - 1] = 0;
    MutableSessionFlags.leaveCode = packet[1];
    for (uint8_t mark : UntranslatedMarks) {
        if (static_cast<uint8_t>(text[0]) == mark) {
            PrintUntranslatedMessage(text, ColourLightGrey);
            return;
        }
    }
    if (packet[2] && ShowConnectingMessage(TranslateMessageText(text)))
        return;
    ShowMessageText(text, packet[3]);
    PlayUiSound(InterfaceSoundMessage);
}

void HandleTcpPositionsPacket(int c, const uint8_t*, int)
{
    const int link = FindClient(c, "USE TCP");
    if (link < 0 || ClientLinkTable.links[link].tcpPositions)
        return;
    ClientLinkTable.links[link].tcpPositions = 1;
    ReportLine(ColourLightGrey, "Using TCP to %s", ConnectionTable.connections[c].name);
}

void HandleDistanceReportPacket(int c, const uint8_t* packet, int)
{
    if (!IsHostOnMaster())
        return;
    int metres = ReadPacketShort(packet + 2);
    if (metres > LongDistance && metres < DistanceMarkersFrom)
        metres = LongDistanceMarker;
    uint8_t report[8] = {};
    WritePacketLong(report, static_cast<uint32_t>(ConnectionTable.connections[c].masterToken));
    report[4] = static_cast<uint8_t>(metres);
    report[5] = static_cast<uint8_t>(metres >> 8);
    report[6] = packet[1];
    SendMasterPacket(MasterPacketDistance, report, sizeof report);
}

void HandlePlayerActionPacket(int, const uint8_t* packet, int)
{
    const RacePlayer* slot = FindPacketPlayer(packet[1]);
    if (!slot)
        return;
    if (IsOwnConnection(slot->descriptor.connection) && slot->car) {
        NoteCarPlayerAction(*slot->car, packet[2], packet[3]);
        PlayUiSound(InterfaceSoundAction);
    }
    const int action = packet[2];
    if (action < 1 || action > 3)
        return;
    const int reason = packet[3] < sizeof ActionReasons / sizeof *ActionReasons ? packet[3] : 0;
    char line[128];
    std::snprintf(line, sizeof line, "%s^8 - %s - %s", slot->descriptor.name, ActionReasons[reason],
                  ActionNames[action]);
    PrintMessage(line, ColourLightGrey);
}

void HandleInSimPrefixesPacket(int, const uint8_t* packet, int)
{
    std::memcpy(MutableImmediate.inSimPrefixes.data(), packet + 4, MutableImmediate.inSimPrefixes.size());
}

} // namespace

ImmediateRecord MutableImmediate;

void SendImmediateToLink(int link, const uint8_t* packet, int length)
{
    if (Immediate().sendTrace)
        Immediate().sendTrace(link, packet, length);
    SendImmediatePacket(link, packet, length);
}

void SetImmediateSendTrace(void (*trace)(int link, const uint8_t* packet, int length))
{
    MutableImmediate.sendTrace = trace;
}

void ResetImmediateTables()
{
    MutableImmediate = {};
    ClearVoteState();
    ClearSessionHealth();
}

int IsTextLineValid(const uint8_t* packet, int length)
{
    if (length < MinTextLineSize)
        return 0;
    const int size = packet[1];
    return size >= MinTextLineSize && size <= MaxTextLineSize && size % 4 == 0 && size <= length &&
           packet[size - 1] == 0;
}

int IsInSimPrefix(uint8_t c)
{
    if (c == 0)
        return 0;
    for (uint8_t prefix : Immediate().inSimPrefixes)
        if (prefix == c)
            return 1;
    return 0;
}

void SendMessageToConnection(int c, const char* text, const char* tag)
{
    uint8_t message[MessagePacketSize] = {ImMessage};
    CopyFixedString(reinterpret_cast<char*>(message + 4), text, MessagePacketTextSize);
    if (c == 0) {
        PrintNotice(text);
        return;
    }
    const int link = FindClient(c, tag);
    if (link >= 0)
        SendImmediateToLink(link, message, sizeof message);
}

void HandleImmediatePacket(const uint8_t* packet, int c, int length)
{
    if (!packet || length < 1 || c < 0 || c >= ConnectionTable.count)
        return;
    const ImmediateRow* row = FindRow(packet[0]);
    if (!row)
        return;
    const bool host = MultiplayerMode.host != 0;
    if (!IsForThisSide(*row, host, c))
        return;
    if ((row->rules & RowAdminOnly) && !ConnectionTable.connections[c].admin)
        return;
    if (HasLengthFault(*row, packet, length)) {
        if (host && (row->rules & RowHostRejects) && c != 0)
            RejectInvalidPacket(c, row->type);
        return;
    }
    row->handle(c, packet, length);
}

int BuildTextLine(const char* text, uint8_t packet[MaxTextLineSize])
{
    std::memset(packet, 0, MaxTextLineSize);
    const int chars = static_cast<int>(strnlen(text, MaxTextLineChars));
    const int size = (4 + chars + 1 + 3) / 4 * 4;
    packet[0] = ImTextLine;
    packet[1] = static_cast<uint8_t>(size);
    std::memcpy(packet + 4, text, static_cast<size_t>(chars));
    return size;
}

void SendTextLine(const char* text)
{
    uint8_t packet[MaxTextLineSize];
    const int size = BuildTextLine(text, packet);
    SendToHost(packet, size);
}
