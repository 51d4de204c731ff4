// Layout packets on a built autocross site: a host sends a layout file one
// packet per game frame, and what crosses the frame road is checked byte for
// byte against packets the test lays out itself from the bytes it wrote into
// the file; a guest fed the same packets ends with the same layout. Edits
// from the host's own screen and from others, and transfers cut short.
#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "net_fixture.h"
#include "support/built_game.h"
#include "vehicle/services.h"
#include "world/services.h"

namespace {

constexpr const char* AutocrossSite = "Autocross";
constexpr const char* LayoutName = "AU1_course";
constexpr int FileLaps = 3;

using Record = std::array<uint8_t, 8>;

std::string GameFolder()
{
    static BuiltGame game(std::string(QV_BINARY_DIR) + "/tests/net/layout_game_");
    return game.path;
}

struct Processed {
    int connection;
    Bytes bytes;
};
std::vector<Processed> Trace;
std::vector<uint32_t> TraceFrames;

void RecordProcessed(uint32_t frame, int connection, const uint8_t* packet, int length)
{
    const int type = packet[0];
    if (type == GpLayoutEdit || type == GpLayoutObjects || type == GpRaceLength || type == GpTrackLoaded ||
        type == GpResultsCleared) {
        Trace.push_back({connection, Bytes(packet, packet + length)});
        TraceFrames.push_back(frame);
    }
}

// A record by hand: x, y little-endian in 1/16 m, z in 1/4 m, flags, kind,
// heading byte.
Record MakeRecord(int32_t x16, int32_t y16, int z4, int flags, int kind, int heading)
{
    return {uint8_t(x16), uint8_t(x16 >> 8), uint8_t(y16), uint8_t(y16 >> 8), uint8_t(z4), uint8_t(flags),
            uint8_t(kind), uint8_t(heading)};
}

// The records with their heights left out: a placed object takes the
// height of the ground it is set on.
std::vector<Record> Planar(std::vector<Record> records)
{
    for (Record& r : records)
        r[4] = 0;
    return records;
}

Bytes EditPacket(int action, const Record& record)
{
    Bytes packet(4 + record.size(), 0);
    packet[0] = GpLayoutEdit;
    packet[1] = uint8_t(action);
    std::copy(record.begin(), record.end(), packet.begin() + 4);
    return packet;
}

Bytes ObjectsPacket(const std::vector<Record>& records, size_t first, size_t count, bool last)
{
    Bytes packet(132, 0);
    packet[0] = GpLayoutObjects;
    packet[1] = uint8_t(count);
    packet[2] = uint8_t(last ? 1 : 0);
    for (size_t i = 0; i < count; ++i)
        std::copy(records[first + i].begin(), records[first + i].end(), packet.begin() + 4 + 8 * i);
    return packet;
}

class LayoutPacketsTest : public NetTest {
protected:
    void SetUp() override
    {
        NetTest::SetUp();
        UseBuiltGame(GameFolder());
        if (HasFatalFailure())
            return;
        std::filesystem::create_directories(folder.Path() + "/data/layout");
        EditSettings([](SettingsRecord& s) {
            CopyFixedString(s.mapName, AutocrossSite, sizeof s.mapName);
            s.config = 1;
            s.flip = 0;
        });
        Trace.clear();
        TraceFrames.clear();
    }
    void TearDown() override
    {
        ResetWorldTables();
        ResetVehicleTables();
        NetTest::TearDown();
    }

    // This computer as the host of two guests, or as the first guest, on the
    // autocross site's open area.
    void Become(int ownIndex)
    {
        ResetWorldTables();
        InstallSessionWorldHooks();
        StartSession(3, ownIndex);
        if (ownIndex == 0) {
            AddLink(1);
            AddLink(2);
        }
        SetGamePacketTrace(RecordProcessed);
        ASSERT_EQ(LoadSiteNow(AutocrossSite, 1, 0), 1);
        float heading = 0;
        GetStartPosition(*CurrentWorld, ground, heading, 0);
        cone = -1;
        for (size_t k = 0; k < CurrentWorld->sharedModels.size() && cone < 0; ++k)
            if (CurrentWorld->sharedModels[k].layoutFlag)
                cone = int(k);
        ASSERT_GE(cone, 0);
    }

    // A record dx, dy metres from the first start place, at height 0 (it
    // is set on the ground).
    Record At(double dx, double dy, int flags, int kind, int heading = 128) const
    {
        return MakeRecord((ground.x.raw + int32_t(dx * 65536)) >> 12, (ground.y.raw + int32_t(dy * 65536)) >> 12, 0,
                          flags, kind, heading);
    }

    // A course of 33 records: start, finish line, checkpoint 1, 28 cones and
    // two route checkers.
    std::vector<Record> Course() const
    {
        std::vector<Record> records = {At(0, 5, 0x80, 0), At(0, 40, 0x80 | 4 << 2, 0, 128),
                                       At(12, 20, 0x80 | 3 << 2 | 1, 0, 64)};
        for (int i = 0; i < 28; ++i)
            records.push_back(At(-14 + (i % 14) * 2.0, i < 14 ? 10 : 30, 0, cone, (i * 37) & 0xFF));
        records.push_back(At(-20, 20, 2 << 2, 255, 0));
        records.push_back(At(20, 20, 2 << 2, 255, 1));
        return records;
    }

    void WriteLayoutFile(const std::string& name, const std::vector<Record>& records, int laps)
    {
        Bytes bytes = {'Q', 'V', 'N', 'L', 'Y', 'T', 0, 251, uint8_t(records.size()), uint8_t(records.size() >> 8),
                       uint8_t(laps), 1};
        for (const Record& r : records)
            bytes.insert(bytes.end(), r.begin(), r.end());
        std::ofstream out(folder.Path() + "/data/layout/" + name + ".lyt", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    // Frames of 10 ms: the guests keep up and the host processes each due frame.
    static void RunFrames(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            AdvanceGameClockMs(10);
            UpdateGameFrame();
            NetUpdate(0);
            DeliverGuestBundles();
            ProcessDueFrames(nullptr);
        }
    }

    static void Send(int sender, const Bytes& packet) { HandleGamePacket(sender, packet.data(), int(packet.size())); }

    // The world's layout as records: its objects in world order, then the circles.
    static std::vector<Record> WorldLayout()
    {
        std::vector<Record> records;
        for (size_t i = size_t(FirstLayoutObject(*CurrentWorld)); i < CurrentWorld->objects.size(); ++i) {
            LayoutObjectRecord packed;
            PackLayoutObject(packed, static_cast<const SolidObject&>(*CurrentWorld->objects[i]));
            Record r;
            WriteLayoutRecordBytes(r.data(), packed);
            records.push_back(r);
        }
        for (int i = 0; i < LayoutState.circleCount; ++i) {
            Record r;
            WriteLayoutRecordBytes(r.data(), LayoutState.circles[size_t(i)].record);
            records.push_back(r);
        }
        return records;
    }

    static std::vector<Bytes> TracedBytes()
    {
        std::vector<Bytes> bytes;
        for (const Processed& p : Trace)
            bytes.push_back(p.bytes);
        return bytes;
    }

    FixedVector ground;
    int cone = -1;
};

} // namespace

// A 33-record file travels as the clear edit and three object packets of
// 16, 16 and 1, one per frame, with the lap count after the packet that
// carried the start position and the track-loaded packet at the end; a
// guest fed those packets ends with the host's layout, unnamed.
TEST_F(LayoutPacketsTest, AFileTravelsOnePacketPerFrameAndEveryParticipantEndsWithIt)
{
    Become(0);
    const std::vector<Record> course = Course();
    WriteLayoutFile(LayoutName, course, FileLaps);
    ASSERT_EQ(SendLayout(LayoutName), 1);
    EXPECT_EQ(SessionFlags.layoutState, LayoutSending);
    EXPECT_TRUE(IsLayoutTransferRunning());
    for (int i = 0; i < 100 && SessionFlags.layoutState == LayoutSending; ++i)
        RunFrames(1);
    RunFrames(5);

    const std::vector<Bytes> expected = {
        EditPacket(LayoutEditClear, {}),
        ObjectsPacket(course, 0, 16, false),
        {GpRaceLength, 0, FileLaps, 0},
        ObjectsPacket(course, 16, 16, false),
        ObjectsPacket(course, 32, 1, true),
        {GpTrackLoaded, 0, 0, 0},
    };
    ASSERT_EQ(TracedBytes(), expected);
    for (const Processed& p : Trace)
        EXPECT_EQ(p.connection, 0);
    // Each object packet was sent when the one before came back.
    EXPECT_LT(TraceFrames[1], TraceFrames[3]);
    EXPECT_LT(TraceFrames[3], TraceFrames[4]);
    EXPECT_EQ(SessionFlags.layoutState, LayoutIdle);
    EXPECT_FALSE(IsLayoutTransferRunning());

    // The host: every record in place, its route usable and reported, the
    // name remembered and the race length taken from the file.
    const std::vector<Record> hostLayout = WorldLayout();
    EXPECT_EQ(Planar(hostLayout), course);
    EXPECT_STREQ(LayoutState.name, LayoutName);
    EXPECT_EQ(LayoutState.status, 1);
    EXPECT_EQ(LayoutState.route.count, 2);
    EXPECT_TRUE(LayoutState.route.startPresent);
    EXPECT_TRUE(Shown("Autocross : 1 checkpoint"));

    // A guest applies the same packets from the host's connection.
    const std::vector<Processed> hostTrace = Trace;
    Become(1);
    SetLayoutName("old", 2);
    for (const Processed& p : hostTrace)
        Send(p.connection, p.bytes);
    EXPECT_EQ(WorldLayout(), hostLayout);
    EXPECT_EQ(LayoutState.route.count, 2);
    EXPECT_STREQ(LayoutState.name, "");
    EXPECT_EQ(LayoutState.status, 0);
    EXPECT_FALSE(Shown("Autocross :")) << "only the sender reports the route";
    EXPECT_EQ(GameBundle.bytes[0], GameBundleHeaderSize) << "a receiver queues nothing";
}

// A file with no records clears the layout and ends the transfer at once;
// a missing file sends the track-loaded packet alone; the track's own
// prefix is no name.
TEST_F(LayoutPacketsTest, EmptyAndMissingFiles)
{
    Become(0);
    const std::string prefix = "AU1_";
    WriteLayoutFile(prefix, {}, 0);
    ASSERT_EQ(SendLayout(prefix.c_str()), 1);
    EXPECT_EQ(SessionFlags.layoutState, LayoutIdle);
    RunFrames(10);
    EXPECT_EQ(TracedBytes(), (std::vector<Bytes>{EditPacket(LayoutEditClear, {}), {GpTrackLoaded, 0, 0, 0}}));
    EXPECT_STREQ(LayoutState.name, "");
    EXPECT_EQ(LayoutState.status, 1);

    Trace.clear();
    EXPECT_EQ(SendLayout("AU1_missing"), 0);
    RunFrames(10);
    EXPECT_EQ(TracedBytes(), (std::vector<Bytes>{{GpTrackLoaded, 0, 0, 0}}));
}

// Edits: the host's own object off the ground is reported and withdrawn by
// the delete edit it sends; a guest without admin rights changes nothing;
// a clear from another admin cuts the host's transfer short.
TEST_F(LayoutPacketsTest, EditsFromTheHostAndFromOthers)
{
    Become(0);
    const size_t sceneryCount = CurrentWorld->objects.size();
    Send(0, EditPacket(LayoutEditAdd, At(3, 10, 0, cone, 100)));
    EXPECT_EQ(CurrentWorld->objects.size(), sceneryCount + 1);

    const Record away = MakeRecord(32000, 32000, 0, 0, cone, 128);
    Send(0, EditPacket(LayoutEditAdd, away));
    EXPECT_TRUE(Shown("Can't add : invalid position"));
    EXPECT_EQ(CurrentWorld->objects.size(), sceneryCount + 2) << "added on every side alike";
    RunFrames(10);
    ASSERT_FALSE(Trace.empty());
    EXPECT_EQ(Trace.back().bytes, EditPacket(LayoutEditDelete, away));
    EXPECT_EQ(Planar(WorldLayout()), (std::vector<Record>{At(3, 10, 0, cone, 100)}));

    // Guest 1 has no admin rights: its edit is ignored, not applied.
    Send(1, EditPacket(LayoutEditClear, {}));
    EXPECT_EQ(CurrentWorld->layoutObjectCount, 1);

    // A clear edit clears the race results with the layout.
    Race& race = StartRace({0, 1});
    race.resultCount = 1;
    race.results[0].totalTime = 6000;
    Send(0, EditPacket(LayoutEditClear, {}));
    EXPECT_EQ(CurrentWorld->layoutObjectCount, 0);
    EXPECT_EQ(race.resultCount, 0);
    EXPECT_EQ(race.results[0].totalTime, 0u);

    // A transfer running here meets an admin guest's clear edit.
    WriteLayoutFile(LayoutName, Course(), FileLaps);
    ASSERT_EQ(SendLayout(LayoutName), 1);
    MutableConnectionTable.connections[1].admin = 1;
    Send(1, EditPacket(LayoutEditClear, {}));
    EXPECT_TRUE(Shown("Unexpected clear command"));
    EXPECT_FALSE(IsLayoutTransferRunning());
    EXPECT_EQ(CurrentWorld->layoutObjectCount, 0);
}

// The packets' counts and laps are bounded: an object packet claiming more
// than 16 objects adds its 16; laps above 190 are 190.
TEST_F(LayoutPacketsTest, CountsAndLapsAreBounded)
{
    Become(1);
    std::vector<Record> cones;
    for (int i = 0; i < 16; ++i)
        cones.push_back(At(-15 + 2.0 * i, 12, 0, cone));
    Bytes packet = ObjectsPacket(cones, 0, 16, true);
    packet[1] = 200;
    Send(0, packet);
    EXPECT_EQ(Planar(WorldLayout()), cones);

    Race& race = StartRace({0, 1});
    Send(0, {GpResultsCleared, 250, 0, 0});
    EXPECT_EQ(race.raceLength, MaxLayoutLaps);
}

// The race's start state goes back to none when the lap count clears the
// results and when an edit adds a route marker; a plain object leaves it.
TEST_F(LayoutPacketsTest, LapsAndAddedRouteMarkersResetTheRaceStartState)
{
    Become(1);
    Race& race = StartRace({0, 1});
    const RaceStartState marked{1, 2.5f};
    struct Case {
        const char* edit;
        Bytes packet;
        bool resets;
    } cases[] = {
        {"a cone", EditPacket(LayoutEditAdd, At(3, 10, 0, cone)), false},
        {"a finish line", EditPacket(LayoutEditAdd, At(0, 40, 0x80 | 4 << 2, 0)), true},
        {"a start position", EditPacket(LayoutEditAdd, At(0, 5, 0x80, 0)), true},
        {"the lap count", {GpResultsCleared, 5, 0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        race.startState = marked;
        Send(0, c.packet);
        const bool reset = race.startState.mark == 0 && race.startState.time == 0;
        EXPECT_EQ(reset, c.resets);
    }
}

// The race-settings lock: the race length stays while a race is driven, and
// while a layout arrives (between its first object packet and its last),
// except for the lap count that the layout's own sender sends with it.
TEST_F(LayoutPacketsTest, RaceLengthIsLockedWhileARaceRunsOrALayoutArrives)
{
    Become(1);
    MutableConnectionTable.connections[2].admin = 1;
    Race& race = StartRace({0, 1, 2});
    const Bytes laps7 = {GpRaceLength, 0, 7, 0};
    const Bytes cleared9 = {GpResultsCleared, 9, 0, 0};
    struct Case {
        const char* situation;
        int gameKind, phase, length;  // the race as it stands
        int arrivingFrom;             // the connection whose layout arrives; -1 none
        int sender;
        const Bytes& packet;
        int expected;                 // the race length after the packet
    } cases[] = {
        {"race setup", 1, 1, 2, -1, 2, laps7, 7},
        {"race setup, results cleared", 1, 1, 2, -1, 2, cleared9, 9},
        {"practice driven", 2, 0, 0, -1, 2, laps7, 7},
        {"qualifying driven", 2, 2, 2, -1, 2, laps7, 7},
        {"race driven", 2, 1, 2, -1, 0, laps7, 2},
        {"race driven, results cleared", 2, 1, 2, -1, 0, cleared9, 2},
        {"race driven, the arriving layout's laps", 2, 1, 2, 0, 0, laps7, 2},
        {"layout arriving, its sender's laps", 1, 1, 2, 0, 0, laps7, 7},
        {"layout arriving, another's laps", 1, 1, 2, 0, 2, laps7, 2},
        {"layout arriving, results cleared", 1, 1, 2, 2, 2, cleared9, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        Send(0, EditPacket(LayoutEditClear, {}));
        SetGameKind(c.gameKind);
        SetRacePhase(c.phase);
        race.raceLength = uint8_t(c.length);
        if (c.arrivingFrom >= 0)
            Send(c.arrivingFrom, ObjectsPacket({At(0, 12, 0, cone)}, 0, 1, false));
        EXPECT_EQ(IsRaceSettingsLocked(), c.gameKind == GameKindRacing && c.phase == 1 ? 1 : c.arrivingFrom >= 0 ? 1 : 0);
        Send(c.sender, c.packet);
        EXPECT_EQ(race.raceLength, c.expected);
    }
    SetGameKind(GameKindFrontEnd);
    SetRacePhase(1);

    // The layout's last packet ends the lock on every participant.
    Send(0, EditPacket(LayoutEditClear, {}));
    Send(0, ObjectsPacket({At(0, 12, 0, cone)}, 0, 1, false));
    Send(0, ObjectsPacket({At(2, 12, 0, cone)}, 0, 1, true));
    EXPECT_EQ(IsRaceSettingsLocked(), 0);
    Send(2, laps7);
    EXPECT_EQ(race.raceLength, 7);

    // A sender that leaves mid-layout leaves no lock behind.
    Send(2, ObjectsPacket({At(4, 12, 0, cone)}, 0, 1, false));
    EXPECT_EQ(IsRaceSettingsLocked(), 1);
    RemoveConn(2);
    EXPECT_EQ(IsRaceSettingsLocked(), 0);
    Send(0, cleared9);
    EXPECT_EQ(race.raceLength, 9);

    // Offline nobody else races on the settings: the race being driven
    // takes the laps the player's own layout editor sends (its laps row,
    // and one lap for a course's new marker).
    MutableMultiplayerMode.online = 0;
    SetGameKind(GameKindRacing);
    SetRacePhase(1);
    race.raceLength = 2;
    EXPECT_EQ(IsRaceSettingsLocked(), 0);
    Send(0, cleared9);
    EXPECT_EQ(race.raceLength, 9);
    Send(0, laps7);
    EXPECT_EQ(race.raceLength, 7);
    SetGameKind(GameKindFrontEnd);
}

// The race setup's check when the track has loaded: a layout with its own
// start position has one start place, so a grid of two players is more
// than it holds and every player leaves the grid (and the players stay
// until the track has loaded).
TEST_F(LayoutPacketsTest, PlayersBeyondTheStartPlacesLeaveTheGrid)
{
    Become(0);
    InstallNetSessionHooks();
    Race& race = StartRace({0, 1});
    SetGameKind(GameKindFrontEnd);
    Send(0, EditPacket(LayoutEditAdd, At(0, 5, LayoutFlagMarker, LayoutKindMarker)));
    ASSERT_EQ(HasLayoutStartPosition(), 1);
    EXPECT_EQ(race.playerCount, 2);
    Send(0, {GpTrackLoaded, 0, 0, 0});
    EXPECT_EQ(race.playerCount, 0);
}

// On an autocross layout (a layout start position) each car runs the race's
// laps against the clock: a lap short of them does not end its race, even
// after another car has finished; the last lap does.
TEST_F(LayoutPacketsTest, OnAnAutocrossEachCarRunsItsLapsAgainstTheClock)
{
    Become(0);
    Send(0, EditPacket(LayoutEditAdd, At(0, 5, LayoutFlagMarker, LayoutKindMarker)));
    ASSERT_EQ(HasLayoutStartPosition(), 1);
    Race& race = StartRace({0, 1});
    for (int i = 0; i < 2; ++i) {
        auto* car = new CarObject;
        ConstructCar(*car);
        car->net.remote = i != 0;
        PlayerSlotGiveCar(race, i, car);
    }
    race.raceLength = 3;
    SetGameKind(GameKindRacing);
    SetRacePhase(1);
    auto lap = [](int playerId, int laps, uint32_t lapTime, uint32_t total) {
        return Bytes{GpLapTime, uint8_t(playerId), uint8_t(laps), 0, uint8_t(lapTime), uint8_t(lapTime >> 8),
                     uint8_t(lapTime >> 16), uint8_t(lapTime >> 24), uint8_t(total), uint8_t(total >> 8),
                     uint8_t(total >> 16), uint8_t(total >> 24)};
    };
    const CarObject& first = *race.players[0].car;
    const CarObject& second = *race.players[1].car;
    Send(0, lap(1, 1, 3000, 3000));
    EXPECT_EQ(first.race.result.finished, 0) << "one lap of three";
    Send(0, lap(1, 3, 3000, 9000));
    EXPECT_EQ(first.race.result.finished, 1);
    EXPECT_EQ(RaceResultRows(race), 1);
    Send(1, lap(2, 2, 4000, 9500));
    EXPECT_EQ(second.race.result.finished, 0) << "crossing the line after the winner is no finish here";
    Send(1, lap(2, 3, 4000, 13500));
    EXPECT_EQ(second.race.result.finished, 1);
    EXPECT_EQ(RaceResultRows(race), 2);
    SetGameKind(GameKindFrontEnd);
    // The cars' followers go back to the world that made them.
    FreeCurrentRace();
}
