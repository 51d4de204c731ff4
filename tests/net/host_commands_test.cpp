// The host's command words: who may use them, what each queues, the
// refusals as their English texts, and the local-network address filter.
#include <cstring>

#include "net_fixture.h"

namespace {

// The race option packets as the frame road processed them.
std::vector<Bytes> Processed;

void RecordProcessed(uint32_t, int, const uint8_t* packet, int length)
{
    if (packet[0] == GpRaceLength || packet[0] == GpQualifyLength || packet[0] == GpWindLevel)
        Processed.emplace_back(packet, packet + length);
}

class HostCommandsTest : public NetTest {
protected:
    void TearDown() override
    {
        SetGamePacketTrace(nullptr);
        NetTest::TearDown();
    }
    // What the host's frames processed after the command, once they ran.
    static std::vector<Bytes> Queued()
    {
        for (int i = 0; i < 10; ++i) {
            AdvanceGameClockMs(10);
            UpdateGameFrame();
            NetUpdate(0);
            DeliverGuestBundles();
            ProcessDueFrames(nullptr);
        }
        return Processed;
    }
};

// The race-length words and their packets: laps above 100 count in tens,
// 190 at most; hours from 191 on.
TEST_F(HostCommandsTest, RaceLengthWordsQueueTheirCodes)
{
    struct Case {
        const char* line;
        int result;
        Bytes packet;     // empty: nothing queued
        const char* reply;
    } cases[] = {
        {"/laps 5", 1, {GpRaceLength, 0, 5, 0}, ""},
        {"/laps 150", 1, {GpRaceLength, 0, 105, 0}, ""},
        {"/laps 1000", 1, {GpRaceLength, 0, 190, 0}, ""},
        {"/laps 1001", 2, {}, "Parameter is not valid"},
        {"/laps", 2, {}, "This command needs a parameter"},
        {"/hours 2", 1, {GpRaceLength, 0, 192, 0}, ""},
        {"/hours 49", 2, {}, "Parameter is not valid"},
        {"/qual 90", 1, {GpQualifyLength, 60, 0, 0}, ""},
        {"/wind -1", 1, {GpWindLevel, 0, 0, 0}, ""},
        {"/wind 7", 1, {GpWindLevel, 2, 0, 0}, ""},
        {"/track ZZ1", 2, {}, "Unknown track parameter"},
        {"/track HM9", 2, {}, "Unknown track parameter"},
        {"/bogus", 2, {}, "Unknown command"},
        {"/me waves", 0, {}, ""},
    };
    for (const Case& c : cases) {
        StartSession(1);
        Processed.clear();
        SetGamePacketTrace(RecordProcessed);
        const size_t before = 0;
        EXPECT_EQ(ExecuteHostCommand(c.line, 0), c.result) << c.line;
        if (c.result == 2) {
            EXPECT_STREQ(GetHostCommandReply(), c.reply) << c.line;
        }
        const std::vector<Bytes> queued = Queued();
        if (c.packet.empty())
            EXPECT_EQ(queued.size(), before) << c.line;
        else
            EXPECT_EQ(queued.size() > before ? queued.back() : Bytes{}, c.packet) << c.line;
    }
}

// What a guest may run: nothing without admin rights, the race options
// when the host lets guests choose them (but not the race length while a
// race runs), everything as an admin.
TEST_F(HostCommandsTest, RightsOfTheSender)
{
    struct Case {
        const char* name;
        int admin, guestOptions, racing;
        const char* line;
        int result;
    } cases[] = {
        {"guest", 0, 0, 0, "/laps 3", 2},
        {"guest, help", 0, 0, 0, "/help", 2},
        {"guest choosing options", 0, 1, 0, "/laps 3", 1},
        {"guest choosing options in a race", 0, 1, 1, "/laps 3", 2},
        {"guest choosing options, admin word", 0, 1, 0, "/end", 2},
        {"admin", 1, 0, 1, "/laps 3", 1},
        {"admin, vote word", 1, 0, 0, "/restart", 1},
    };
    for (const Case& c : cases) {
        StartHostWithTwoGuests();
        MutableConnectionTable.connections[1].admin = static_cast<uint8_t>(c.admin);
        MutableRaceOptions.raceFlags = c.guestOptions ? RaceFlagGuestOptions : 0;
        SetGameKind(c.racing ? GameKindRacing : GameKindFrontEnd);
        EXPECT_EQ(ExecuteHostCommand(c.line, 1), c.result) << c.name;
        if (c.result == 2) {
            EXPECT_STREQ(GetHostCommandReply(), "You do not have admin rights") << c.name;
        }
    }
    SetGameKind(GameKindFrontEnd);
}

// The filter of the "mp" command: exactly 127.0.0.1 and the three private
// ranges, each checked at both ends and just outside.
TEST_F(HostCommandsTest, LocalAddressesAreTheLoopbackAndThePrivateRanges)
{
    struct Case {
        const char* address;
        int local;
    } cases[] = {
        {"127.0.0.1", 1},     {"127.0.0.2", 0},       {"127.1.0.1", 0},       {"10.0.0.0", 1},
        {"10.255.255.255", 1}, {"11.0.0.1", 0},       {"9.255.255.255", 0},   {"172.16.0.0", 1},
        {"172.31.255.255", 1}, {"172.15.255.255", 0}, {"172.32.0.0", 0},      {"192.168.0.0", 1},
        {"192.168.255.255", 1}, {"192.167.255.255", 0}, {"192.169.0.0", 0},   {"8.8.8.8", 0},
        {"192.168.1", 0},     {"192.168.1.1.1", 0},   {"192.168.1.256", 0},   {"192.168.1.1x", 0},
        {"192.168.+1.1", 0},  {"1000.1.1.1", 0},      {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsLocalAddress(c.address), c.local) << c.address;
}

} // namespace
