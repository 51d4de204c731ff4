// The multiplayer layer's test ground.
#include "net_fixture.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "vehicle/services.h"
#include "world/services.h"

// Keeps the global core, session and net tables clean around each test and builds small sessions,
// races and guest traffic in them. Setup resets the tables from core up to net and teardown goes
// back down, freeing the race first. Messages are checked by reading the debug log from where the
// last read stopped, so setup discards the lines written at start. A session has to exist before
// links or players are added.
void NetTest::SetUp()
{
    ResetCoreTables();
    ResetSessionTables();
    ResetNetTables();
    ASSERT_EQ(StartDebugLog(), "");
    TakeLog();
}

void NetTest::TearDown()
{
    FreeCurrentRace();
    ResetNetTables();
    ResetSessionTables();
    ResetCoreTables();
}

std::string NetTest::TakeLog()
{
    const std::string log = folder.ReadFile(DebugLogName());
    std::string fresh = log.size() > logRead ? log.substr(logRead) : std::string();
    logRead = log.size();
    // The log writes the colour reset after a name as "^L"; the tests look
    // for the words as shown.
    for (size_t at; (at = fresh.find("^L")) != std::string::npos;)
        fresh.erase(at, 2);
    return fresh;
}

// Each call uses up the log it searches, even on a miss; to look for two texts in the same
// stretch, call TakeLog once and search its result.
bool NetTest::Shown(const std::string& text) { return TakeLog().find(text) != std::string::npos; }

void NetTest::UseBuiltGame(const std::string& game)
{
    ResetVehicleTables();
    ResetWorldTables();
    InstallWorldVehicleHooks();
    InstallSessionWorldHooks();
    EditProgramMode([](ProgramModeRecord& mode) { mode.graphicsOn = 0; });
    // A failed assertion returns from this function only, so the caller has to check
    // HasFatalFailure before going on.
    ASSERT_FALSE(game.empty()) << "the data builder failed (see its log beside the game folder)";
    if (!std::filesystem::exists(folder.Path() + "/data"))
        std::filesystem::create_directory_symlink(game + "/data", folder.Path() + "/data");
}

void NetTest::StartSession(int count, int ownIndex)
{
    ResetSession(count, ownIndex);
    MutableMultiplayerMode.online = 1;
    MutableMultiplayerMode.host = ownIndex == 0;
    for (int i = 0; i < count; ++i) {
        Connection& c = MutableConnectionTable.connections[i];
        c.ucid = static_cast<uint8_t>(i == 0 ? 0 : 9 + i);
        if (i == 0)
            std::snprintf(c.name, sizeof c.name, "Host");
        else
            std::snprintf(c.name, sizeof c.name, "Guest%d", i);
    }
}

ClientLink& NetTest::AddLink(int c)
{
    ClientLink& link = ClientLinkTable.links[ClientLinkTable.linkCount++];
    link = ClientLink{};
    link.open = 1;
    link.connection = static_cast<uint8_t>(c);
    return link;
}

void NetTest::StartHostWithTwoGuests()
{
    StartSession(3);
    AddLink(1);
    AddLink(2);
}

Race& NetTest::StartRace(const std::vector<int>& connections)
{
    Race& race = CreateCurrentRace();
    for (size_t i = 0; i < connections.size(); ++i) {
        PlayerDescriptor d;
        std::snprintf(d.name, sizeof d.name, "P%zu", i + 1);
        d.connection = static_cast<uint8_t>(connections[i]);
        // Local or remote follows the session's ownIndex: with connections {0, 1} and ownIndex 1,
        // P1 is remote and P2 local.
        d.type = connections[i] == ConnectionTable.ownIndex ? PlayerLocal : PlayerRemote;
        d.playerId = static_cast<uint8_t>(i + 1);
        PlayerSlotAdd(race, d);
    }
    return race;
}

void DeliverGuestBundles()
{
    for (int c = 1; c < ConnectionTable.count; ++c) {
        // The guard ends the loop if framesReceived stops advancing.
        for (int guard = 0; guard < 1000 && ConnectionTable.connections[c].ring.framesReceived <= FrameClock.currentFrame;
             ++guard) {
            const uint32_t frame = ConnectionTable.connections[c].ring.framesReceived;
            // The frame's low 16 bits go low byte first: frame 300 gives 44, 1.
            const uint8_t bundle[5] = {0, uint8_t(frame), uint8_t(frame >> 8), 0, 0};
            OnConnectionFrame(c, sizeof bundle, bundle);
        }
    }
}

void SetGameClockMs(uint32_t ms)
{
    GameTimeRecord time = GameTime;
    time.clockMs = ms;
    SetGameTime(time);
}

void AdvanceGameClockMs(int ms) { SetGameClockMs(GameTime.clockMs + static_cast<uint32_t>(ms)); }

Bytes MakePacket(int type, int length, int byte1)
{
    Bytes packet(static_cast<size_t>(length), 0);
    // The type is written unconditionally, so length must be at least 1.
    packet[0] = static_cast<uint8_t>(type);
    if (length > 1)
        packet[1] = static_cast<uint8_t>(byte1);
    return packet;
}
