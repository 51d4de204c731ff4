// Immediate packets on a host with two guests and offline: each packet of a
// table is applied or refused, and a refusal never reads past the packet or
// lets a name out of its field.
#include <cstring>
#include <functional>

#include "net_fixture.h"
#include "support/built_game.h"

namespace {

// The immediate packets this computer sent on its links: link and bytes.
struct SentPacket {
    int link;
    Bytes bytes;
};
std::vector<SentPacket> Sent;

void RecordSend(int link, const uint8_t* packet, int length)
{
    Sent.push_back({link, Bytes(packet, packet + length)});
}

// Every game packet this computer has queued: those stored in its own ring
// and those still in the bundle.
std::vector<Bytes> QueuedGamePackets()
{
    std::vector<Bytes> packets;
    const auto addEntries = [&packets](const uint8_t* entries, int length) {
        for (int at = 0; at < length && at + 1 + entries[at] <= length; at += 1 + entries[at])
            packets.emplace_back(entries + at + 1, entries + at + 1 + entries[at]);
    };
    const FrameRing& ring = ConnectionTable.connections[ConnectionTable.ownIndex].ring;
    for (uint32_t at = ring.readPosition; at != ring.writePosition; at = (at + 1 + ring.buffer[at]) % FrameRingSize) {
        uint8_t record[256];
        for (int i = 0; i < ring.buffer[at]; ++i)
            record[i] = ring.buffer[(at + 1 + uint32_t(i)) % FrameRingSize];
        addEntries(record, ring.buffer[at]);
    }
    addEntries(GameBundle.bytes + GameBundleHeaderSize, GameBundle.bytes[0] - GameBundleHeaderSize);
    return packets;
}

const Bytes* FindQueued(const std::vector<Bytes>& packets, int type)
{
    for (const Bytes& p : packets)
        if (p[0] == type)
            return &p;
    return nullptr;
}

Bytes JoinRequest(const char* name)
{
    Bytes packet(68, 0);
    packet[0] = ImJoinRequest;
    std::strncpy(reinterpret_cast<char*>(packet.data() + 4), name, 23);
    std::strncpy(reinterpret_cast<char*>(packet.data() + 4 + 48), "HELMET", 15);
    return packet;
}

Bytes SkinRequest(const char* code, const char* name, size_t nameBytes = 16)
{
    Bytes packet(24, 0);
    packet[0] = ImSkinRequest;
    std::memcpy(packet.data() + 4, code, std::strlen(code));
    std::memcpy(packet.data() + 8, name, std::min(nameBytes, std::strlen(name)));
    return packet;
}

Bytes TextLine(int size, const char* text, int length)
{
    Bytes packet(static_cast<size_t>(length), 0);
    packet[0] = ImTextLine;
    packet[1] = static_cast<uint8_t>(size);
    std::memcpy(packet.data() + 4, text, std::min(std::strlen(text), packet.size() - 4));
    return packet;
}

Bytes Resized(Bytes packet, size_t length)
{
    packet.resize(length, 0);
    return packet;
}

Bytes WithByte(Bytes packet, size_t at, uint8_t value)
{
    packet[at] = value;
    return packet;
}

class ImmediatePacketsTest : public NetTest {
protected:
    void SetUp() override
    {
        NetTest::SetUp();
        Sent.clear();
        SetImmediateSendTrace(RecordSend);
    }
    void TearDown() override
    {
        SetImmediateSendTrace(nullptr);
        NetTest::TearDown();
    }

    // A host with two guests (links 0 and 1 carry guests 1 and 2) and a
    // race of one player each, guest 2's car wearing the skin "BLUE".
    void StartHostFixture()
    {
        StartHostWithTwoGuests();
        EditSettings([](SettingsRecord& s) { s.carsPerGuest = 2; });
        Race& race = StartRace({0, 1, 2});
        PlayerCarBlock block;
        CopyFixedString(block.carName, CarNameTable[0].name, sizeof block.carName);
        PlayerSlotSetCarBlock(race, 2, block);
        PlayerSlotSetSkinName(race, 2, "BLUE");
        TakeLog();
    }
};

// What a packet from a connection must do on the host.
enum class Outcome {
    Queued,      // a game packet of the given type is queued for everyone
    SentOn,      // an immediate packet goes out on the given link
    Rejected,    // the sender's link is closed as carrying a malformed packet
    Ignored,     // nothing changes and the link stays open
};

struct HostCase {
    const char* what;
    int from;
    Bytes packet;
    Outcome outcome;
    int detail;  // the queued type, or the link
};

TEST_F(ImmediatePacketsTest, TheHostAppliesGoodPacketsAndRefusesBadOnes)
{
    const Bytes join = JoinRequest("Newcomer");
    const Bytes skin = SkinRequest(CarNameTable[0].code, "BLUE");
    const HostCase cases[] = {
        {"join request", 1, join, Outcome::Queued, GpPlayerJoins},
        {"short join request", 1, Resized(join, 67), Outcome::Rejected, 0},
        {"over-long join request", 1, Resized(join, 69), Outcome::Rejected, 0},
        {"join request whose name runs on", 1, WithByte(join, 27, 'x'), Outcome::Rejected, 0},
        {"join request whose helmet skin runs on", 1, WithByte(join, 67, 'x'), Outcome::Rejected, 0},
        {"skin request goes to the skin's owner", 1, skin, Outcome::SentOn, 1},
        {"short skin request", 1, Resized(skin, 23), Outcome::Rejected, 0},
        {"skin request of a car outside the car table", 1, SkinRequest("ZZZ", "BLUE"), Outcome::Ignored, 0},
        {"skin request leaving its folder", 1, SkinRequest(CarNameTable[0].code, "../BLUE"), Outcome::Ignored, 0},
        {"skin request with a path separator", 1, SkinRequest(CarNameTable[0].code, "a/BLUE"), Outcome::Ignored, 0},
        {"skin request whose name fills its field", 1, SkinRequest(CarNameTable[0].code, "BLUEBLUEBLUEBLUE"),
         Outcome::Ignored, 0},
        {"chat line passed on to the other guest", 1, TextLine(8, "hi", 8), Outcome::SentOn, 1},
        {"chat line longer than its packet", 1, TextLine(100, "hi", 8), Outcome::Ignored, 0},
        {"chat line size above 100", 1, TextLine(104, "hi", 104), Outcome::Ignored, 0},
        {"chat line size not a multiple of 4", 1, TextLine(10, "hi", 12), Outcome::Ignored, 0},
        {"chat line without its end", 1, TextLine(8, "abcdefgh", 8), Outcome::Ignored, 0},
        {"track request", 1, WithByte(Resized(Bytes{ImTrackRequest, 1, 0, 0, 'H', 'o'}, 36), 0, ImTrackRequest),
         Outcome::Queued, GpTrack},
        {"track request whose name runs on", 1, WithByte(Resized(Bytes{ImTrackRequest}, 36), 35, 'x'),
         Outcome::Rejected, 0},
        {"bye of the wrong length", 1, Bytes{ImBye, 0, 0, 0, 0}, Outcome::Rejected, 0},
        {"admin ban from a guest without admin rights", 1, Bytes{ImAdminKickBan, 11, 1, 3}, Outcome::Ignored, 0},
        {"message packet from a guest", 1, Resized(Bytes{ImMessage}, 68), Outcome::Ignored, 0},
        {"clock start sent to the host", 1, Resized(Bytes{ImClockStart}, 12), Outcome::Ignored, 0},
        {"unknown type", 1, Bytes{99, 0, 0, 0}, Outcome::Ignored, 0},
        {"type 0", 1, Bytes{0, 0, 0, 0}, Outcome::Ignored, 0},
        {"sender beyond the connections", 7, join, Outcome::Ignored, 0},
    };
    for (const HostCase& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        StartHostFixture();
        // A copy of the exact length, so that a read past the packet is
        // caught by the address checker.
        auto* packet = new uint8_t[c.packet.size()];
        std::memcpy(packet, c.packet.data(), c.packet.size());
        HandleImmediatePacket(packet, c.from, static_cast<int>(c.packet.size()));
        delete[] packet;
        const std::vector<Bytes> queued = QueuedGamePackets();
        const bool linkOpen = ClientLinkTable.links[0].open && !ClientLinkTable.links[0].fatal;
        switch (c.outcome) {
        case Outcome::Queued:
            EXPECT_NE(FindQueued(queued, c.detail), nullptr);
            EXPECT_TRUE(linkOpen);
            break;
        case Outcome::SentOn:
            ASSERT_EQ(Sent.size(), 1u);
            EXPECT_EQ(Sent[0].link, c.detail);
            EXPECT_EQ(Sent[0].bytes[0], c.packet[0]);
            EXPECT_TRUE(linkOpen);
            break;
        case Outcome::Rejected:
            EXPECT_FALSE(linkOpen);
            EXPECT_TRUE(queued.empty());
            EXPECT_TRUE(Sent.empty());
            break;
        case Outcome::Ignored:
            EXPECT_TRUE(linkOpen);
            EXPECT_TRUE(queued.empty());
            EXPECT_TRUE(Sent.empty());
            break;
        }
    }
}

// The host's join refusals answer the guest with a message and queue
// nothing; the player a guest adds belongs to that guest, whatever the
// descriptor said, and gets a fresh id.
TEST_F(ImmediatePacketsTest, AGuestsJoinIsCheckedAndOwnedByItsSender)
{
    StartHostFixture();
    Bytes join = JoinRequest("Newcomer");
    join[4 + 32] = 2;  // claims guest 2's connection
    HandleImmediatePacket(join.data(), 1, 68);
    const std::vector<Bytes> queued = QueuedGamePackets();
    const Bytes* joins = FindQueued(queued, GpPlayerJoins);
    ASSERT_NE(joins, nullptr);
    EXPECT_EQ((*joins)[4 + 32], 1) << "owned by its sender";
    const int id = (*joins)[4 + 37];
    EXPECT_GT(id, 0);
    for (int i = 0; i < CurrentRace->playerCount; ++i)
        EXPECT_NE(CurrentRace->players[i].descriptor.playerId, id) << "a fresh id";

    const struct {
        const char* what;
        const char* name;
        std::function<void()> arrange;
        const char* answer;
    } refusals[] = {
        {"name in use", "P3", [] {}, "Name is already used"},
        {"race full", "Other", [] { SetConnectionLimits(16, 3); }, "Race is full"},
        {"guest car limit", "Other", [] { EditSettings([](SettingsRecord& s) { s.carsPerGuest = 1; }); },
         "Max guest cars : 1"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.what);
        TearDown();
        SetUp();
        StartHostFixture();
        r.arrange();
        const Bytes request = JoinRequest(r.name);
        HandleImmediatePacket(request.data(), 1, 68);
        EXPECT_TRUE(QueuedGamePackets().empty());
        ASSERT_EQ(Sent.size(), 1u);
        EXPECT_EQ(Sent[0].link, 0);
        EXPECT_EQ(Sent[0].bytes[0], ImMessage);
        EXPECT_STREQ(reinterpret_cast<const char*>(Sent[0].bytes.data() + 4), r.answer);
    }

    // While another guest connects, a join that passed the checks gets no
    // answer at all.
    TearDown();
    SetUp();
    StartHostFixture();
    MutableSessionFlags.guestConnecting = 1;
    HandleImmediatePacket(join.data(), 1, 68);
    EXPECT_TRUE(QueuedGamePackets().empty());
    EXPECT_TRUE(Sent.empty());
}

// Offline, the race setup's drivers join through the same request, handled
// at once on this computer: as many as the grid has places, each name once.
TEST_F(ImmediatePacketsTest, OfflineJoinsFillTheGridOnceEach)
{
    ResetSession(1, 0);
    CreateCurrentRace();
    const Bytes first = JoinRequest("Driver");
    SendToHost(first.data(), 68);
    const std::vector<Bytes> queued = QueuedGamePackets();
    ASSERT_NE(FindQueued(queued, GpPlayerJoins), nullptr) << "the first driver joins";

    // Without a world the grid has one place: a second driver is dropped.
    PlayerDescriptor d;
    CopyFixedString(d.name, "Driver", sizeof d.name);
    d.playerId = 1;
    PlayerSlotAdd(*CurrentRace, d);
    const size_t before = QueuedGamePackets().size();
    const Bytes second = JoinRequest("Second");
    SendToHost(second.data(), 68);
    EXPECT_EQ(QueuedGamePackets().size(), before);
}

// Chat lines: a line of 95 characters fills the largest packet, a longer one
// is cut there, and a line beginning with an InSim guest's prefix is shown
// on the host but not passed on.
TEST_F(ImmediatePacketsTest, ChatLinesHoldNinetyFiveCharacters)
{
    uint8_t packet[MaxTextLineSize];
    const std::string full(95, 'a');
    EXPECT_EQ(BuildTextLine(full.c_str(), packet), 100);
    EXPECT_EQ(packet[99], 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(packet + 4)), full);
    const std::string longer(120, 'b');
    EXPECT_EQ(BuildTextLine(longer.c_str(), packet), 100);
    EXPECT_EQ(std::strlen(reinterpret_cast<char*>(packet + 4)), 95u);
    EXPECT_EQ(IsTextLineValid(packet, 100), 1);
    EXPECT_EQ(BuildTextLine("", packet), 8);

    StartHostFixture();
    MutableImmediate.inSimPrefixes[0] = '!';
    const int size = BuildTextLine("!for the programs", packet);
    HandleImmediatePacket(packet, 1, size);
    EXPECT_TRUE(Sent.empty());
    EXPECT_TRUE(Shown("for the programs"));
}

// On a guest, only the host speaks: a guest-to-guest message, bye or vote
// status is ignored, while the host's are applied.
TEST_F(ImmediatePacketsTest, AGuestHearsOnlyItsHost)
{
    StartSession(3, 1);
    Bytes bye = {ImBye, 11, LeaveDisconnected, 0};
    HandleImmediatePacket(bye.data(), 2, 4);
    EXPECT_EQ(ConnectionTable.connections[2].leaving, 0) << "from another guest";
    HandleImmediatePacket(bye.data(), 0, 4);
    EXPECT_EQ(ConnectionTable.connections[2].leaving, 1) << "from the host";

    Bytes message(68, 0);
    message[0] = ImMessage;
    message[1] = 3;
    std::memcpy(message.data() + 4, "Race is full", 12);
    HandleImmediatePacket(message.data(), 2, 68);
    EXPECT_EQ(SessionFlags.leaveCode, 0);
    EXPECT_FALSE(Shown("Race is full"));
    // A text that fills its field is cut inside it.
    std::memset(message.data() + 4, 'x', 64);
    HandleImmediatePacket(message.data(), 0, 68);
    EXPECT_EQ(SessionFlags.leaveCode, 3);
    EXPECT_TRUE(Shown(std::string(63, 'x')));
}

// Player actions name their reason; an index outside the table reads as
// "UNKNOWN".
TEST_F(ImmediatePacketsTest, PlayerActionsNameTheirReason)
{
    StartHostFixture();
    const struct {
        uint8_t action, reason;
        const char* shown;
    } cases[] = {
        {1, 2, "P2 - WRONG WAY - KICK"},
        {3, 6, "P2 - PIT STOP TOO LATE - SPECTATE"},
        {2, 7, "P2 - UNKNOWN - BAN"},
        {2, 255, "P2 - UNKNOWN - BAN"},
    };
    for (const auto& c : cases) {
        const uint8_t packet[4] = {ImPlayerAction, 2, c.action, c.reason};
        HandleImmediatePacket(packet, 0, 4);
        const std::string log = TakeLog();
        EXPECT_NE(log.find(c.shown), std::string::npos) << log;
    }
}

} // namespace

namespace {

// A new guest's clock start puts its frame clock at the host's frame F,
// raises the game clock to 8 s past it, and lines the host's ring up so
// that its next frame is F; once a frame is processed it is ignored.
TEST_F(ImmediatePacketsTest, TheClockStartLinesTheGuestUpWithTheHost)
{
    StartSession(2, 1);
    SetGameClockMs(1000);
    for (uint32_t frame = 100; frame < 110; ++frame) {
        const uint8_t bundle[10] = {TransportBundle, uint8_t(frame), uint8_t(frame >> 8), 0, 0,
                                    4, GpHorn, uint8_t(frame), 0, 0};
        OnConnectionFrame(0, sizeof bundle, bundle);
    }
    uint8_t start[12] = {ImClockStart};
    WritePacketLong(start + 4, 105);
    HandleImmediatePacket(start, 0, sizeof start);
    EXPECT_EQ(GameTime.clockMs, 105u * 10 + 8000);
    EXPECT_EQ(FrameClock.initTime, 8000u);
    EXPECT_EQ(FrameClock.currentFrame, 105u);
    EXPECT_EQ(FrameClock.processedFrame, 105u);
    const FrameRing& ring = ConnectionTable.connections[0].ring;
    EXPECT_EQ(ring.buffer[(ring.readPosition + 2) % FrameRingSize], GpHorn);
    EXPECT_EQ(ring.buffer[(ring.readPosition + 3) % FrameRingSize], 105) << "the next frame is F";

    WritePacketLong(start + 4, 300);
    HandleImmediatePacket(start, 0, sizeof start);
    EXPECT_EQ(FrameClock.currentFrame, 105u) << "acted on once";
}

} // namespace

namespace {

std::string LobbyGameFolder()
{
    static BuiltGame game(std::string(QV_BINARY_DIR) + "/tests/net/lobby_game_");
    return game.path;
}

// The race setup's road offline: AI drivers asked for join the race as
// every player does, through the join request that this computer handles
// as its own host, the game packet it queues, and the frames processed.
TEST_F(ImmediatePacketsTest, OfflineAiDriversJoinTheRaceThroughTheJoinRequest)
{
    UseBuiltGame(LobbyGameFolder());
    if (HasFatalFailure())
        return;
    InstallNetSessionHooks();
    EditSettings([](SettingsRecord& s) { CopyFixedString(s.selectedCar, CarNameTable[0].name, sizeof s.selectedCar); });
    ASSERT_EQ(LoadSiteNow(SiteTable[0].name, 1, 0), 1);
    LoadDriverNames();
    SetGameClockMs(1000);
    ResetSession(1, 0);
    CreateCurrentRace();
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(RequestAddAi(i), 1) << i;
    AdvanceGameClockMs(100);
    ProcessDueFrames(nullptr);
    ASSERT_EQ(CurrentRace->playerCount, 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const PlayerDescriptor& d = CurrentRace->players[i].descriptor;
        EXPECT_STREQ(d.name, DriverNameTable[i].name);
        EXPECT_EQ(d.connection, 0);
        EXPECT_GT(d.playerId, 0);
        for (int j = 0; j < i; ++j)
            EXPECT_NE(CurrentRace->players[j].descriptor.playerId, d.playerId) << "ids are unique";
    }
    FreeWorld();
    ResetWorldTables();
    ResetVehicleTables();
}

} // namespace
