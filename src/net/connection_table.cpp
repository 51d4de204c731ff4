// The connection table: look-ups, connection ids with the list of recently
// freed ones, and removal of a connection, which keeps the table dense by
// moving the last record into the gap.
#include <cstring>

#include "net/local.h"
#include "session/services.h"

// Keeps the connection records dense from index 0 to count - 1, so an index is valid only until
// the next removal, while a ucid stays with its connection. Removal ties the tables together: it
// takes the leaver's players out of the race, moves the last record into the gap, renumbers links
// and player slots to match, and on the host drops the leaver's link. The look-ups translate
// between ucid, connection index and link index, which are three separate numberings.
ConnectionTableRecord MutableConnectionTable;
const ConnectionTableRecord& ConnectionTable = MutableConnectionTable;

namespace {

// The highest connection or player id.
constexpr int MaxUcid = 255;
// After a connection leaves, the host sends its next state check only this
// many frames later.
constexpr uint32_t CheckAfterRemoval = 800;

bool IsIdInUse(int id)
{
    for (int i = 0; i < ConnectionTable.count; ++i) {
        if (ConnectionTable.connections[i].ucid == id)
            return true;
    }
    // Ids handed out or freed lately count as taken, so a late packet for a former connection does
    // not reach a new one under the same id.
    for (uint8_t freed : ConnectionTable.recentlyFreed) {
        if (freed == id)
            return true;
    }
    if (const Race* race = CurrentRace) {
        for (int i = 0; i < RaceSlotsInUse(*race); ++i) {
            if (race->players[i].descriptor.playerId == id)
                return true;
        }
    }
    return false;
}

// The last admitted link that carries connection n; -1 when none.
int LastLinkOfConnection(int n)
{
    for (int i = ClientLinkTable.linkCount - 1; i >= 0; --i) {
        if (ClientLinkTable.links[i].connection == n)
            return i;
    }
    return -1;
}

// Every player of connection n leaves the race.
void RemovePlayersOfConnection(int n)
{
    Race* race = CurrentRace;
    if (!race)
        return;
    // Walks from the last slot down, so a removal that closes up the slots cannot make the loop
    // skip a player.
    for (int i = RaceSlotsInUse(*race) - 1; i >= 0; --i) {
        if (race->players[i].descriptor.connection != n)
            continue;
        PlayerSlotRemoveCar(*race, i);
        RemovePlayer(*race, i);
    }
}

// What removing a connection means for an admission in progress.
void ReportRemovalDuringJoin()
{
    switch (SessionFlags.joinState) {
    // In state 3 the joiner has already been told its place, worked out from the old count. A
    // removal makes that place wrong, so the admission is abandoned.
    case 2:
    case 3:
        ReportNet(ColourLightRed, "Forced to disconnect new guest");
        CancelJoin();
        break;
    case JoinProtected:
        ReportNet(ColourLightRed, "RemoveConn while JS_PROTECTED");
        break;
    case JoinError:
        ReportNet(ColourLightRed, "RemoveConn while JS_ERROR");
        break;
    default:
        break;
    }
}

} // namespace

// Returns 0 for an unknown id, which is why the search starts at 1: connection 0 is never found
// here, and callers read 0 as "none".
int FindConnByUcid(int ucid)
{
    for (int i = 1; i < ConnectionTable.count; ++i) {
        if (ConnectionTable.connections[i].ucid == ucid)
            return i;
    }
    return 0;
}

const Connection* FindConnRecordByUcid(int ucid)
{
    const int i = FindConnByUcid(ucid);
    return i != 0 ? &ConnectionTable.connections[i] : nullptr;
}

const Connection* FindConnRecord(int ucid)
{
    if (ConnectionTable.count > 0 && ConnectionTable.connections[0].ucid == ucid)
        return &ConnectionTable.connections[0];
    return FindConnRecordByUcid(ucid);
}

// A null tag makes a failed search silent.
int FindClient(int connection, const char* tag)
{
    for (int i = 0; i < ClientLinkTable.linkCount; ++i) {
        if (ClientLinkTable.links[i].connection == connection)
            return i;
    }
    if (tag)
        ReportLine(ColourLightRed, "%s : Could not find client for connection %d", tag, connection);
    return -1;
}

// The link keeps its place in the table, so link indices and linkCount stay as they are; the fatal
// mark makes the forwarding code pass it over.
void DropClientLink(ClientLink& link)
{
    FreeClientLink(link, 0);
    link.fatal = 1;
}

int FailLinkOfConnection(int c)
{
    const int link = FindClient(c, nullptr);
    if (link >= 0)
        DropClientLink(ClientLinkTable.links[link]);
    return link;
}

int FindLinkByUcid(int ucid)
{
    for (int i = 0; i < ClientLinkTable.linkCount; ++i) {
        const int c = ClientLinkTable.links[i].connection;
        if (c != 0 && c < ConnectionTable.count && ConnectionTable.connections[c].ucid == ucid)
            return i;
    }
    return -1;
}

int FindLinkOfConnection(int connection) { return FindClient(connection, nullptr); }

// From join state 2 on, the last link belongs to the guest being admitted and is left out: 5 links
// in state 3 give 4.
int AdmittedLinkCount()
{
    return SessionFlags.joinState >= 2 ? ClientLinkTable.linkCount - 1 : ClientLinkTable.linkCount;
}

// Takes the lowest unused id and remembers it at once, so a second call before the new connection
// is in the table gives a different one. Returns 0 when all are taken.
int AllocUcid()
{
    for (int id = 1; id <= MaxUcid; ++id) {
        if (!IsIdInUse(id)) {
            RememberFreedUcid(id);
            return id;
        }
    }
    LogPrintf("AllocUcid : every id is in use (%d)", MaxUcid);
    return 0;
}

// Newest first; the oldest entry drops off the end.
void RememberFreedUcid(int ucid)
{
    uint8_t* list = MutableConnectionTable.recentlyFreed;
    std::memmove(list + 1, list, RecentUcidCount - 1);
    list[0] = static_cast<uint8_t>(ucid);
}

// Both directions are handled in one pass; the else keeps a link just changed from a to b from
// being changed back.
void SwapConnIndices(int a, int b)
{
    for (int i = 0; i < ClientLinkTable.linkCount; ++i) {
        uint8_t& c = ClientLinkTable.links[i].connection;
        if (c == a)
            c = static_cast<uint8_t>(b);
        else if (c == b)
            c = static_cast<uint8_t>(a);
    }
    if (Race* race = CurrentRace)
        PlayerSlotsExchangeConnections(*race, a, b);
}

void RemoveLinkAt(int link)
{
    ClientLinkTableRecord& table = ClientLinkTable;
    if (link < 0 || link >= table.linkCount)
        return;
    FreeClientLink(table.links[link], 1);
    // Later links shift down in order, because the joiner is found as the last link. The vacated
    // end slot is only cleared, as its contents now live one place lower.
    for (int i = link; i + 1 < table.linkCount; ++i)
        table.links[i] = table.links[i + 1];
    --table.linkCount;
    table.links[table.linkCount] = ClientLink{};
    for (int i = 0; i < ConnectionTable.count; ++i)
        MutableConnectionTable.connections[i].numToForward = static_cast<uint8_t>(table.linkCount);
}

void RemoveConn(int n)
{
    PostponeStateCheck();
    ConnectionTableRecord& table = MutableConnectionTable;
    if (n < 0 || n >= table.count)
        return;
    const bool host = MultiplayerMode.host;
    int link = -1;
    if (host) {
        MutableStateCheck.nextCheck = FrameClock.processedFrame + CheckAfterRemoval;
        // Looked up before the swap below, after which index n names the moved connection. The
        // swap changes the links' connection numbers, not their positions, so this index still
        // fits.
        link = LastLinkOfConnection(n);
    }
    const int32_t token = table.connections[n].masterToken;
    if (host) {
        CancelKickVoteAgainst(table.connections[n].ucid);
        RememberFreedUcid(table.connections[n].ucid);
    }
    // Must run before the swap, while the leaver's players still carry n.
    RemovePlayersOfConnection(n);
    const int last = table.count - 1;
    if (IsInSimOpen())
        TellInSimConnectionLeft(n, last, table.connections[n].leaveReason);
    // With 6 connections and n = 2, record 5 is copied to 2, links and players marked 5 become 2,
    // and ownIndex follows if it was 5. The count then drops to 5.
    if (n != last) {
        table.connections[n] = table.connections[last];
        if (table.ownIndex == last)
            table.ownIndex = n;
        SwapConnIndices(last, n);
    }
    ReportRemovalDuringJoin();
    MarkHostConsoleConnections();
    MutableStateCheck.hold = 0;
    MutableSessionFlags.guestConnecting = 0;
    table.count = last;
    ReportToMaster("JOL", token);
    table.connections[last] = Connection{};
    WriteSessionStatus();
    if (link >= 0)
        RemoveLinkAt(link);
}

// Expects the joiner's link to be the last one. The queued packet lets every computer clear its
// guest-connecting state in the same frame, while the link and join state go at once.
void CancelJoin()
{
    if (!MultiplayerMode.host || MultiplayerReplayPlaying)
        return;
    const uint8_t failed[4] = {GpGuestFailed, 0, 0, 0};
    QueueGamePacket(failed, sizeof failed);
    ReportNet(ColourLightRed, "Cancelled join");
    ClientLinkTableRecord& table = ClientLinkTable;
    if (table.linkCount > 0) {
        --table.linkCount;
        FreeClientLink(table.links[table.linkCount], 1);
        table.links[table.linkCount] = ClientLink{};
    }
    MutableSessionFlags.joinState = JoinNone;
}

// Removing from the end means no record has to move; connection 0 stays.
void RemoveAllGuests()
{
    while (ConnectionTable.count > 1)
        RemoveConn(ConnectionTable.count - 1);
    CloseAllLinks();
}

int AnyoneLeavingOrFailing()
{
    for (int i = 1; i < ConnectionTable.count; ++i) {
        const Connection& c = ConnectionTable.connections[i];
        if (c.kickState || c.leaving)
            return 1;
    }
    for (int i = 0; i < AdmittedLinkCount(); ++i) {
        if (ClientLinkTable.links[i].fatal)
            return 1;
    }
    return 0;
}

// Only run state 4, or having no session, lets a guest join.
int SessionBlocksJoin()
{
    return CurrentSession && GetSessionRunState(*CurrentSession) != 4;
}

// Clears the whole array, including slots past the count.
void ClearEntryVotes()
{
    for (Connection& c : MutableConnectionTable.connections)
        c.entryVote = 0;
}

void ClearTrackLoadedFlags()
{
    for (Connection& c : MutableConnectionTable.connections)
        c.trackLoaded = 0;
}
