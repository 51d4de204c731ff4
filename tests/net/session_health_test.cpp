// The session's health: the guest's clock alignment, the host's delay
// tuning, the lag report and the state check timer.
#include <cstring>

#include "net_fixture.h"

namespace {

int NetworkBehindCount() { return MutableNet.behindCount; }

class SessionHealthTest : public NetTest {
protected:
    // Feeds n host bundles with the two differences.
    static void Bundles(int n, int own, int peer)
    {
        for (int i = 0; i < n; ++i)
            AlignGuestClock(own, peer);
    }

    // The game packets waiting in the bundle.
    static std::vector<Bytes> BundlePackets()
    {
        std::vector<Bytes> packets;
        const uint8_t* b = GameBundle.bytes;
        for (int at = GameBundleHeaderSize; at < b[0] && at + 1 + b[at] <= b[0]; at += 1 + b[at])
            packets.emplace_back(b + at + 1, b + at + 1 + b[at]);
        return packets;
    }
};

// Five samples behind the host drop their largest and move the origin by
// the average of the rest; one ahead moves it the other way.
TEST_F(SessionHealthTest, SamplesMoveTheOriginByTheirAverageWithoutTheOutlier)
{
    const struct {
        const char* what;
        int own, peer, outlierOwn, outlierPeer;
        int64_t moved;
    } cases[] = {
        {"behind", -4, 0, -90, 0, -40},
        {"ahead", 0, -4, 0, -90, 40},
        // A difference below -3000 frames counts as -3000.
        {"far behind", -5000, 0, -5000, 0, -30000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResetSession(2, 1);
        MutableFrameClock.initTime = 100000;
        Bundles(4, c.own, c.peer);
        EXPECT_EQ(FrameClock.initTime, 100000u) << "nothing before the fifth sample";
        AlignGuestClock(c.outlierOwn, c.outlierPeer);
        EXPECT_EQ(int64_t(FrameClock.initTime) - 100000, c.moved);
    }
}

// A cycle of 20 bundles at or above 0 moves the origin by half the
// difference of the two minima, at most 2 ms; the first cycle of a session
// starts its minima at 0 and so moves nothing.
TEST_F(SessionHealthTest, ACycleMovesTheOriginByHalfTheDifferenceOfItsMinima)
{
    const struct {
        int own, peer, moved;
    } cases[] = {{3, 1, 2}, {3, 2, 1}, {2, 2, 0}, {1, 3, -2}, {9, 0, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.own << " " << c.peer);
        ResetSession(2, 1);
        MutableFrameClock.initTime = 1000;
        Bundles(20, c.own, c.peer);
        EXPECT_EQ(FrameClock.initTime, 1000u) << "the first cycle";
        Bundles(4, c.own, c.peer);  // the pause after it
        Bundles(20, c.own, c.peer);
        EXPECT_EQ(int64_t(FrameClock.initTime) - 1000, c.moved);
    }
}

// The first four sample corrections only set the time base; four in one
// direction with the speed unchanged nudge it by one; the fifth nudges it
// by the average times 2500 over the time since the last.
TEST_F(SessionHealthTest, SampleCorrectionsNudgeTheClockOnlyFromTheFifth)
{
    ResetSession(2, 1);
    SetClockNudge(0);
    SetGameClockMs(50000);
    MutableFrameClock.initTime = 40000;
    for (int correction = 1; correction <= 4; ++correction) {
        Bundles(5, -4, 0);
        EXPECT_EQ(GameTime.clockNudge, correction < 4 ? 0 : 1) << correction;
        Bundles(4, 0, 0);  // the pause
        AdvanceGameClockMs(1000);
    }
    AdvanceGameClockMs(9000);  // 10 s since the fourth
    Bundles(5, -4, 0);
    EXPECT_EQ(GameTime.clockNudge, 1 + 40 * 2500 / 10000);
    SetClockNudge(0);
}

// Every 400 passes the host raises the delay when processing was behind in
// more than 25 of them and lowers it below 5, within 0..100.
TEST_F(SessionHealthTest, TheHostTunesTheDelayEvery400Passes)
{
    const struct {
        int behind, delay, tuned;  // tuned -1: no packet
    } cases[] = {
        {26, 3, 4}, {25, 3, -1}, {5, 3, -1}, {4, 3, 2}, {26, 100, 100}, {4, 0, 0}, {0, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.behind << " " << c.delay);
        TearDown();
        SetUp();
        StartSession(1);
        MutableFrameClock.processingDelay = c.delay;
        MutableNet.behindCount = c.behind;
        for (int pass = 0; pass < 399; ++pass)
            EmergencyRestart();
        EXPECT_TRUE(BundlePackets().empty());
        EmergencyRestart();
        const std::vector<Bytes> packets = BundlePackets();
        if (c.tuned < 0) {
            EXPECT_TRUE(packets.empty());
        } else {
            ASSERT_EQ(packets.size(), 1u);
            EXPECT_EQ(packets[0], (Bytes{GpProcessingDelay, uint8_t(c.tuned), 0, 0}));
        }
        EXPECT_EQ(NetworkBehindCount(), 0) << "counted again";
    }
}

// The lag figure follows the other connections' backlog and is reported
// every 800 frames, clamped to a byte.
TEST_F(SessionHealthTest, TheLagFigureIsReportedClampedToAByte)
{
    StartSession(2);
    MutableConnectionTable.connections[1].ring.framesReceived = 300;
    for (int pass = 0; pass < 1000; ++pass)
        EmergencyRestart();
    EXPECT_NEAR(SessionHealth.lagFigure, 300.0f, 1.0f);
    EXPECT_EQ(ConnectionTable.connections[1].backlog, 300);
    MutableGameBundle = {};
    for (int frame = 0; frame < 800; ++frame)
        SendLagReport();
    const std::vector<Bytes> packets = BundlePackets();
    ASSERT_FALSE(packets.empty());
    EXPECT_EQ(packets.back(), (Bytes{GpLagFigure, 255, 0, 0}));
}

// The host's state check: queued for every guest, and a guest that has not
// answered 2000 frames later is announced and dropped without a leave text;
// no check goes into a bundle already holding 64 bytes.
TEST_F(SessionHealthTest, AGuestThatDoesNotAnswerTheStateCheckIsDropped)
{
    StartHostWithTwoGuests();
    MutableFrameClock.processedFrame = 5000;
    MutableStateCheck.checkTimer = 0;
    MutableStateCheck.nextCheck = 0;
    for (int i = 0; i < 12; ++i)
        QueueGamePacket(Bytes{GpHorn, 1, 0, 0}.data(), 4);
    ASSERT_GE(GameBundle.bytes[0], 64);
    CheckSyncTimes();
    EXPECT_EQ(ConnectionTable.connections[1].checkPending, 0) << "no room in the bundle";
    MutableGameBundle = {};

    CheckSyncTimes();
    const std::vector<Bytes> packets = BundlePackets();
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0][0], GpStateCheck);
    EXPECT_EQ(ConnectionTable.connections[1].checkPending, 1);
    EXPECT_EQ(ConnectionTable.connections[2].checkPending, 1);
    MutableConnectionTable.connections[2].checkPending = 0;  // guest 2 answered

    MutableFrameClock.processedFrame += 2000;
    CheckSyncTimes();
    EXPECT_EQ(ConnectionTable.connections[1].kickState, KickNone) << "2000 frames are allowed";
    // The unanswered check put the next look off; at that look the guest
    // is late.
    ASSERT_GT(StateCheck.checkTimer, FrameClock.processedFrame);
    MutableFrameClock.processedFrame = StateCheck.checkTimer;
    TakeLog();
    CheckSyncTimes();
    EXPECT_EQ(ConnectionTable.connections[1].kickState, KickSyncLate);
    EXPECT_EQ(ConnectionTable.connections[2].kickState, KickNone);
    EXPECT_TRUE(Shown("Guest1 : Sync Late"));
}

} // namespace
