// The multiplayer layer's reset: the host options, the run record and every
// table of the frame road and the session are back at their start-up state
// whatever they held, so a host option, a half-typed console line, a queued
// packet or a connection never outlives the reset.
#include <gtest/gtest.h>

#include <string>

#include "net/local.h"
#include "support/dirty_record.h"
#include "support/temp_folder.h"

namespace {

class NetResetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetCoreTables();
        ResetNetTables();
    }
    void TearDown() override
    {
        ResetNetTables();
        ResetCoreTables();
    }
    TempFolder folder;  // the debug log goes here
};

TEST_F(NetResetTest, ResetGivesBackEveryRecordAtItsDefaults)
{
    DirtyRecord(MutableNet, 0x01);
    DirtyRecord(MutableHostOptions);
    DirtyRecord(MutableGameBundle);
    DirtyRecord(MutableFrameClock);
    DirtyRecord(MutableConnectionTable);
    DirtyRecord(MutableMultiplayerMode);
    DirtyRecord(MutableSessionFlags);
    DirtyRecord(MutableSessionVotes);
    DirtyRecord(MutableRaceOptions);
    DirtyRecord(MutableStateCheck);
    DirtyRecord(MutableRaceRequests);
    DirtyRecord(ClientLinkTable);
    ASSERT_NE(MutableNet, NetRecord{});
    ASSERT_NE(HostOptions, HostOptionsRecord{});

    ResetNetTables();

    EXPECT_EQ(MutableNet, NetRecord{});
    EXPECT_EQ(HostOptions, HostOptionsRecord{});
    EXPECT_EQ(CurrentConnectionLimit, 16);
    EXPECT_EQ(CurrentCarLimit, 12);
    EXPECT_STREQ(HostOptions.inSimPortText, "0");
    EXPECT_EQ(HostOptions.raceCarsMask, 0xFFFFFu);
    EXPECT_TRUE(GameBundle == GameBundleRecord{});
    EXPECT_EQ(GameBundle.bytes[0], GameBundleHeaderSize);
    EXPECT_TRUE(FrameClock == FrameClockRecord{});
    EXPECT_TRUE(ConnectionTable == ConnectionTableRecord{});
    EXPECT_EQ(ConnectionTable.count, 1);
    EXPECT_TRUE(MultiplayerMode == MultiplayerModeRecord{});
    EXPECT_EQ(Online, 0);
    EXPECT_TRUE(SessionFlags == SessionFlagsRecord{});
    EXPECT_TRUE(SessionVotes == SessionVotesRecord{});
    EXPECT_TRUE(RaceOptions == RaceOptionsRecord{});
    EXPECT_EQ(HostRules, 0u);
    EXPECT_TRUE(StateCheck == StateCheckRecord{});
    EXPECT_TRUE(RaceRequests == RaceRequestsRecord{});
    EXPECT_TRUE(ClientLinkTable == ClientLinkTableRecord{});
}

// The vote, the skins in use, the immediate packets' record and the
// session's health start again too.
TEST_F(NetResetTest, ResetEndsTheVoteAndTheSessionsHealth)
{
    ResetSession(3, 0);
    MutableMultiplayerMode.online = 1;
    for (int i = 1; i < 3; ++i)
        MutableConnectionTable.connections[i].ucid = static_cast<uint8_t>(10 + i);
    const uint8_t vote[4] = {ImVote, VoteKick, 12, 0};
    HandleImmediatePacket(vote, 1, 4);
    ASSERT_EQ(VoteState.status.kind, VoteKick);
    AddSkinInUse("BLUE");
    DirtyRecord(MutableImmediate);
    MutableConnectionTable.connections[1].ring.framesReceived = 50;
    EmergencyRestart();
    for (int i = 0; i < 5; ++i)
        AlignGuestClock(-4, 0);
    ASSERT_NE(SessionHealth, SessionHealthRecord{});
    ASSERT_NE(ClockAlignment.corrections, 0);

    ResetNetTables();

    EXPECT_EQ(VoteState, VoteStateRecord{});
    EXPECT_EQ(SkinsInUse, SkinsInUseRecord{});
    EXPECT_EQ(MutableImmediate, ImmediateRecord{});
    EXPECT_EQ(SessionHealth, SessionHealthRecord{});
    ClockAlignmentRecord sessionStart;
    sessionStart.minimumOwn = sessionStart.minimumPeer = 0;
    EXPECT_EQ(ClockAlignment, sessionStart);
}

TEST_F(NetResetTest, ThePacketTraceDoesNotOutliveTheReset)
{
    SetGamePacketTrace([](uint32_t, int, const uint8_t*, int) { FAIL() << "trace left installed"; });
    ResetNetTables();
    // Processing a frame with a packet in it calls no trace.
    ResetSession(1, 0);
    const uint8_t horn[4] = {GpHorn, 0, 0, 0};
    QueueGamePacket(horn, 4);
    SendGameBundle(0);
    ProcessNextFrame();
}

} // namespace
