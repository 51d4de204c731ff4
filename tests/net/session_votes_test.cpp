// The kick and ban vote, the admin's kick and ban, and the race length
// codes and time splits.
#include <cstring>

#include "net_fixture.h"

namespace {

std::vector<Bytes> SentOnLinks;

void RecordSend(int, const uint8_t* packet, int length) { SentOnLinks.emplace_back(packet, packet + length); }

class SessionVotesTest : public NetTest {
protected:
    void SetUp() override
    {
        NetTest::SetUp();
        SentOnLinks.clear();
        SetImmediateSendTrace(RecordSend);
    }
    void TearDown() override
    {
        SetImmediateSendTrace(nullptr);
        NetTest::TearDown();
    }

    // A host with count - 1 guests, each with a link and a user name
    // "user<i>".
    void StartHost(int count)
    {
        StartSession(count);
        for (int i = 1; i < count; ++i) {
            AddLink(i);
            std::snprintf(MutableConnectionTable.connections[i].userName, ConnectionUserNameSize, "user%d", i);
        }
        TakeLog();
    }

    static void Vote(int c, int kind, int targetUcid)
    {
        const uint8_t packet[4] = {ImVote, static_cast<uint8_t>(kind), static_cast<uint8_t>(targetUcid), 0};
        HandleImmediatePacket(packet, c, 4);
    }
};

TEST(RaceLengthCodes, DecodeLapsAndHours)
{
    const struct {
        int code, laps, hours;
    } cases[] = {
        {0, 0, 0},    {1, 1, 0},     {100, 100, 0}, {101, 110, 0}, {190, 1000, 0},
        {191, 0, 1},  {238, 0, 48},  {239, 0, 0},   {255, 0, 0},   {-1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(LapsFromCode(c.code), c.laps);
        EXPECT_EQ(HoursFromCode(c.code), c.hours);
    }
}

TEST(RaceLengthCodes, TimesSplitIntoTheirUnits)
{
    const struct {
        uint32_t hundredths;
        uint8_t lap[4];
        uint8_t long_[5];
    } cases[] = {
        {7525, {1, 15, 25, 0}, {0, 1, 15, 25, 0}},
        {0, {0, 0, 0, 0}, {0, 0, 0, 0, 0}},
        // A lap time stops at an hour; a long time counts the hours.
        {360000 + 6001, {60, 0, 0, 0}, {1, 1, 0, 1, 0}},
        {3 * 360000 + 359999, {60, 0, 0, 0}, {3, 59, 59, 99, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hundredths);
        uint8_t lap[4], longTime[5];
        SplitLapTime(c.hundredths, lap);
        SplitLongTime(c.hundredths, longTime);
        EXPECT_EQ(0, std::memcmp(lap, c.lap, sizeof lap));
        EXPECT_EQ(0, std::memcmp(longTime, c.long_, sizeof longTime));
    }
}

// Votes needed grow with the session up to 8; the vote that starts a vote
// never completes it, a later vote that brings the count to the need does.
TEST_F(SessionVotesTest, AVoteCompletesWhenALaterVoteReachesTheNeed)
{
    const struct {
        int connections, needed;
    } needs[] = {{2, 1}, {3, 2}, {5, 3}, {20, 8}, {48, 8}};
    for (const auto& n : needs) {
        SCOPED_TRACE(n.connections);
        TearDown();
        SetUp();
        StartHost(n.connections);
        const int target = n.connections - 1;
        const int targetUcid = ConnectionTable.connections[target].ucid;
        Vote(1, VoteKick, targetUcid);
        EXPECT_EQ(VoteState.status.kind, VoteKick);
        EXPECT_EQ(VoteState.status.votes, 1);
        EXPECT_EQ(VoteState.status.needed, n.needed);
        EXPECT_EQ(ConnectionTable.connections[target].kickState, KickNone) << "never at once";
        ASSERT_FALSE(SentOnLinks.empty());
        EXPECT_EQ(SentOnLinks.back()[0], ImVoteStatus) << "the guests see the vote";
        // The same voter again changes nothing.
        Vote(1, VoteKick, targetUcid);
        EXPECT_EQ(VoteState.status.votes, 1);
        for (int voter = 2; voter <= n.needed; ++voter)
            Vote(voter, VoteKick, targetUcid);
        if (n.needed > 1) {
            EXPECT_EQ(ConnectionTable.connections[target].kickState, KickKicked);
            EXPECT_EQ(VoteState.status.kind, NoKickVote) << "cleared once done";
            EXPECT_EQ(SentOnLinks.back()[0], ImVote) << "the end goes to every guest";
        }
    }
}

// Votes that do not count: another kind or target than the running vote,
// a target with admin rights, an unknown target or the host, a kind that is
// neither kick nor ban.
TEST_F(SessionVotesTest, VotesThatDoNotCountChangeNothing)
{
    StartHost(5);
    MutableConnectionTable.connections[2].admin = 1;
    Vote(1, VoteKick, ConnectionTable.connections[2].ucid);
    Vote(1, VoteKick, 200);
    Vote(1, VoteKick, 0);
    Vote(1, 3, ConnectionTable.connections[3].ucid);
    EXPECT_EQ(VoteState.status.kind, NoKickVote);

    Vote(1, VoteBan, ConnectionTable.connections[4].ucid);
    Vote(2, VoteKick, ConnectionTable.connections[4].ucid);
    Vote(3, VoteBan, ConnectionTable.connections[3].ucid);
    EXPECT_EQ(VoteState.status.votes, 1);
    EXPECT_EQ(ConnectionTable.connections[4].kickState, KickNone);
}

// A vote runs 16 s from its last vote; then it is cancelled everywhere.
// The host's own support completes it at once.
TEST_F(SessionVotesTest, AVoteTimesOutOrTheHostCompletesIt)
{
    StartHost(4);
    Vote(1, VoteBan, ConnectionTable.connections[3].ucid);
    UpdateKickVoteTimer(15999);
    EXPECT_EQ(VoteState.status.kind, VoteBan);
    TakeLog();
    UpdateKickVoteTimer(1);
    EXPECT_EQ(VoteState.status.kind, NoKickVote);
    EXPECT_TRUE(Shown("Vote cancelled"));
    EXPECT_EQ(SentOnLinks.back(), (Bytes{ImVote, 0, 0, 0}));

    Vote(1, VoteBan, ConnectionTable.connections[3].ucid);
    SupportVote();
    EXPECT_EQ(ConnectionTable.connections[3].kickState, KickBanned);
    EXPECT_EQ(BanList.count, 1);
    EXPECT_STREQ(BanList.entries[0].userName, "user3");
    EXPECT_TRUE(Shown("Host completed the vote"));
}

// An admin's ban travels with its days in one byte: up to 255 days it is
// applied as asked; a longer one is refused with a message rather than
// wrapped into a short ban.
TEST_F(SessionVotesTest, AnAdminBanIsAppliedOrRefusedNeverWrapped)
{
    const struct {
        int kind, days;
        uint8_t kickState;
        int bannedHours;  // 0: no ban
    } cases[] = {
        {VoteKick, 0, KickKicked, 0},
        {VoteBan, 0, KickBanned, 12},
        {VoteBan, 1, KickBanned, 24},
        {VoteBan, 255, KickBanned, 255 * 24},
        {VoteBan, 256, KickNone, 0},
        {VoteBan, 1000, KickNone, 0},
        {VoteBan, -1, KickNone, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.days);
        TearDown();
        SetUp();
        StartHost(3);
        EXPECT_EQ(RequestKickOrBan(ConnectionTable.connections[2].ucid, c.kind, c.days), c.kickState != KickNone);
        EXPECT_EQ(ConnectionTable.connections[2].kickState, c.kickState);
        if (c.bannedHours) {
            ASSERT_EQ(BanList.count, 1);
            EXPECT_EQ(BanList.entries[0].hours, c.bannedHours);
        } else {
            EXPECT_EQ(BanList.count, 0);
        }
        if (c.kickState == KickNone) {
            EXPECT_TRUE(Shown("at most 255 days"));
        }
    }
}

} // namespace
