// The race setup screen on the frame road, alone: its items are pressed as
// a click presses them, every pass runs its frame as the main loop does
// with a fake game clock, and what its actions queue is read from the
// packets the road processes. The world is a site the data builder writes.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "net_fixture.h"
#include "support/built_game.h"
#include "ui/services.h"
#include "vehicle/services.h"
#include "world/services.h"

namespace {

constexpr int LapSite = 0, LapConfiguration = 1;
constexpr const char* TestCar = "WQ SPORT";
constexpr int PassMs = 10;

std::string GameFolder()
{
    static BuiltGame game(std::string(QV_BINARY_DIR) + "/tests/net/race_setup_game_");
    return game.path;
}

// Every packet processed since the trace was set: frame and bytes.
struct ProcessedPacket {
    uint32_t frame;
    Bytes bytes;
};
std::vector<ProcessedPacket> Processed;

void NotePacket(uint32_t frame, int, const uint8_t* packet, int length)
{
    Processed.push_back({frame, Bytes(packet, packet + length)});
}

std::vector<Bytes> ProcessedOfType(int type)
{
    std::vector<Bytes> found;
    for (const ProcessedPacket& p : Processed)
        if (!p.bytes.empty() && p.bytes[0] == type)
            found.push_back(p.bytes);
    return found;
}

class RaceSetupTest : public NetTest {
protected:
    void SetUp() override
    {
        NetTest::SetUp();
        ResetUiTables();
        UseBuiltGame(GameFolder());
        if (HasFatalFailure())
            return;
        InstallSessionVehicleHooks();
        InstallNetVehicleHooks();
        InstallNetSessionHooks();
        InstallNetUiHooks();
        EditSettings([](SettingsRecord& s) {
            CopyFixedString(s.selectedCar, TestCar, sizeof s.selectedCar);
            CopyFixedString(s.mapName, SiteTable[LapSite].name, sizeof s.mapName);
            CopyFixedString(s.plyName, "Tester", sizeof s.plyName);
            s.config = LapConfiguration;
        });
        LoadDriverNames();
        // Each test begins without the race setup's own start grid.
        std::filesystem::remove(folder.Path() + "/data/grids/cfg.rac");
        Processed.clear();
        SetGamePacketTrace(NotePacket);
        SetGameClockMs(1000);
    }
    void TearDown() override
    {
        if (screen) {
            CloseScreen(screen);
            RunPass();
        }
        SetGamePacketTrace(nullptr);
        ResetUiTables();
        FreeWorld();
        NetTest::TearDown();
    }

    // The race setup's own start grid "cfg" with the local driver and the
    // first AI names, none of them joined yet, 3 laps without wind.
    void WriteSetupGrid(int aiDrivers)
    {
        Race& race = CreateCurrentRace();
        for (int n = 0; n <= aiDrivers; ++n) {
            PlayerDescriptor d;
            CopyFixedString(d.name, n == 0 ? Settings.plyName : DriverNameTable[n - 1].name, sizeof d.name);
            d.type = n == 0 ? PlayerLocal : PlayerAi;
            d.flags = n == 0 ? 0 : PlayerAiFlag;
            d.playerId = uint8_t(n + 1);
            d.startPosition = uint8_t(n);
            const int slot = PlayerSlotAdd(race, d);
            ASSERT_GE(slot, 0);
            PlayerCarBlock block;
            CopyFixedString(block.carName, TestCar, sizeof block.carName);
            PlayerSlotSetCarBlock(race, slot, block);
        }
        SetRaceLengthCode(race, 3);
        SetRaceWind(race, 0);
        std::filesystem::create_directories(folder.Path() + "/data/grids");
        ASSERT_EQ(SaveGrid(race, "cfg"), 1);
        FreeCurrentRace();
    }
    // Whether the join requests of the add buttons are handled: the
    // immediate packets come with the network's own work.
    bool JoinRequestsHandled()
    {
        return TakeLog().find("HandleImmediatePacket : not available yet") == std::string::npos;
    }
    void OpenLobby(bool withWorld)
    {
        if (withWorld) {
            ASSERT_EQ(LoadSiteNow(SiteTable[LapSite].name, LapConfiguration, 0), 1);
        }
        screen = OpenRaceSetup(nullptr);
        ASSERT_NE(screen, nullptr);
    }
    // One pass of the main loop: the clock on, the list emptied, the frame.
    void RunPass(int ms = PassMs)
    {
        AdvanceGameClockMs(ms);
        GameTimeRecord time = GameTime;
        time.frameStepMs = ms;
        SetGameTime(time);
        ClearDisplayList();
        // The items are added as on a drawn pass; nothing draws them.
        SetSkipDrawing(0);
        if (screen)
            screen = screen->frame(screen);
    }
    // Passes until the condition holds (at most limit).
    template <typename Condition>
    bool RunUntil(Condition condition, int limit = 500)
    {
        for (int i = 0; i < limit; ++i) {
            if (condition())
                return true;
            RunPass();
        }
        return condition();
    }
    // The item of this pass whose text is the text; null when none.
    const UiItem* Find(const char* text)
    {
        for (int i = 0; i < DisplayList.count; ++i) {
            const UiItem& item = DisplayList.items[i];
            char buffer[128];
            if (item.kind != UiFlagButton && std::strcmp(UiItemText(item, buffer, sizeof buffer), text) == 0)
                return &item;
        }
        return nullptr;
    }
    // The arrow right (1) or left (0) of the option text.
    const UiItem* ArrowOf(const char* text, int right)
    {
        const UiItem* option = Find(text);
        if (!option)
            return nullptr;
        for (int i = 0; i < DisplayList.count; ++i) {
            const UiItem& item = DisplayList.items[i];
            if (item.action && item.y1 == option->y1 && (right ? item.x1 == option->x2 : item.x2 == option->x1))
                return &item;
        }
        return nullptr;
    }
    // A press of the item with the button's press code.
    void Press(const UiItem* item, int press = 1)
    {
        ASSERT_NE(item, nullptr);
        ASSERT_NE(item->owner, nullptr);
        ASSERT_NE(item->action, nullptr);
        item->action(item->owner, press, item->value.Int());
    }
    std::string Dump()
    {
        std::string out = "players " + std::to_string(CurrentRace ? CurrentRace->playerCount : -1) + "\n";
        for (int i = 0; CurrentRace && i < RaceSlotsInUse(*CurrentRace); ++i)
            out += "slot " + std::to_string(i) + " sent " + std::to_string(CurrentRace->players[i].joinSent) +
                   " empty " + std::to_string(IsSetupEmpty(CurrentRace->players[i].carBlock.setup)) + " car " +
                   CurrentRace->players[i].carBlock.carName + "\n";
        for (int i = 0; i < DisplayList.count; ++i) {
            char buffer[128];
            out += std::string(UiItemText(DisplayList.items[i], buffer, sizeof buffer)) + " | ";
        }
        return out;
    }
    bool DriverJoined()
    {
        return CurrentRace && CurrentRace->playerCount > 0 && Find("GO") && Find("GO")->owner;
    }
    void AddAiDrivers(int count)
    {
        for (int n = 0; n < count; ++n) {
            const int before = CurrentRace->playerCount;
            ASSERT_TRUE(RunUntil([&] { return Find("add AI driver") != nullptr; }));
            Press(Find("add AI driver"));
            ASSERT_TRUE(RunUntil([&] { return CurrentRace->playerCount == before + 1 && DriverJoined(); }));
        }
    }

    Screen* screen = nullptr;
};

TEST_F(RaceSetupTest, GoQueuesOnlyTheReadyPacketAndTheRaceStartsWhenItIsProcessed)
{
    WriteSetupGrid(0);
    OpenLobby(true);
    ASSERT_TRUE(RunUntil([&] { return DriverJoined(); })) << TakeLog() << Dump();
    EXPECT_EQ(GameKind, GameKindFrontEnd);
    Processed.clear();
    Press(Find("GO"));
    EXPECT_EQ(CurrentSession, nullptr) << "the race starts only when its packet comes back";
    RunPass();
    ASSERT_EQ(Processed.size(), 1u);
    EXPECT_EQ(Processed[0].bytes, (Bytes{14, 1, 0, 0}));
    EXPECT_NE(CurrentSession, nullptr);
    EXPECT_EQ(GameKind, GameKindRacing);
    EXPECT_EQ(RacePhase, 1);
}

// Alone without a track, a ready vote could not start a race: it is refused
// instead of leaving a lobby that says a race runs.
TEST_F(RaceSetupTest, ReadyWithoutATrackIsRefused)
{
    OpenLobby(false);
    RunPass();
    EXPECT_NE(Find("no track"), nullptr);
    TakeLog();
    RaceSetupReady();
    EXPECT_TRUE(Shown("no track"));
    for (int i = 0; i < 10; ++i)
        RunPass();
    EXPECT_TRUE(ProcessedOfType(14).empty());
    EXPECT_EQ(RacePhase, 0);
    EXPECT_EQ(CurrentSession, nullptr);
}

TEST_F(RaceSetupTest, OptionArrowsSendTheirPacketsWithinRange)
{
    WriteSetupGrid(0);
    OpenLobby(true);
    ASSERT_TRUE(RunUntil([&] { return DriverJoined(); }));
    struct Case {
        const char* name;
        int start;        // race length code, or qualifying minutes, or wind level
        int kind;         // 28 laps, 27 qualifying, 29 wind
        int right, press; // arrow and press code (2: right button)
        int expected;     // the option after the packet came back
        bool queued;
    } cases[] = {
        {"laps up from 3", 3, 28, 1, 1, 4, true},
        {"laps down a right click from 15", 15, 28, 0, 2, 5, true},
        {"laps at the top", 238, 28, 1, 1, 238, false},
        {"laps up a right click near the top", 235, 28, 1, 2, 238, true},
        {"laps down from practice", 0, 28, 0, 1, 0, false},
        {"qualifying down from none", 0, 27, 0, 1, 0, false},
        {"qualifying up a right click from 55", 55, 27, 1, 2, 60, true},
        {"wind at its highest", 2, 29, 1, 1, 2, false},
        {"wind down from low", 1, 29, 0, 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Qualifying is offered for a race with a length.
        SetRaceLengthCode(*CurrentRace, c.kind == 28 ? c.start : 3);
        SetRaceQualifyMinutes(*CurrentRace, c.kind == 27 ? c.start : 0);
        SetRaceWind(*CurrentRace, c.kind == 29 ? c.start : 0);
        RunPass();
        char text[32];
        const int value = c.kind == 28 ? CurrentRace->raceLength : c.kind == 27 ? CurrentRace->qualifyMinutes
                                                                                 : CurrentRace->wind;
        ASSERT_EQ(value, c.start);
        if (c.kind == 28)
            FormatRaceLength(text, c.start);
        else if (c.kind == 27)
            FormatQualifyLength(text, c.start);
        else
            FormatWind(text, c.start);
        Processed.clear();
        Press(ArrowOf(text, c.right), c.press);
        RunPass();
        EXPECT_EQ(ProcessedOfType(c.kind).size(), c.queued ? 1u : 0u);
        const int after = c.kind == 28 ? CurrentRace->raceLength : c.kind == 27 ? CurrentRace->qualifyMinutes
                                                                                 : CurrentRace->wind;
        EXPECT_EQ(after, c.expected);
    }
}

TEST_F(RaceSetupTest, AiDriversTakeTheNamesInOrderSkippingTheLocalDriversName)
{
    EditSettings([](SettingsRecord& s) { CopyFixedString(s.plyName, DriverNameTable[1].name, sizeof s.plyName); });
    OpenLobby(true);
    RunPass();
    if (!JoinRequestsHandled())
        GTEST_SKIP() << "join requests wait for the immediate packets";
    ASSERT_TRUE(RunUntil([&] { return DriverJoined(); }));
    AddAiDrivers(3);
    ASSERT_EQ(CurrentRace->playerCount, 4);
    const int expected[3] = {0, 2, 3};
    for (int i = 0; i < 3; ++i)
        EXPECT_STREQ(CurrentRace->players[i + 1].descriptor.name, DriverNameTable[expected[i]].name);
}

// Nineteen AI drivers and three laps: GO sends each AI driver's fuel plan
// and the ready vote, and the race starts with twenty cars on the grid.
TEST_F(RaceSetupTest, AFullGridOfAiDriversStartsWithTheirFuelPlans)
{
    WriteSetupGrid(19);
    OpenLobby(true);
    ASSERT_TRUE(RunUntil([&] { return CurrentRace->playerCount == 20 && DriverJoined(); }, 2000)) << TakeLog();
    // AI drivers do not start in wind: GO is refused until there is none.
    SetRaceWind(*CurrentRace, 1);
    RunPass();
    Processed.clear();
    Press(Find("GO"));
    RunPass();
    EXPECT_TRUE(ProcessedOfType(14).empty());
    Press(ArrowOf("low wind", 0));
    RunPass();
    ASSERT_EQ(CurrentRace->wind, 0);
    Processed.clear();
    Press(Find("GO"));
    // Each plan went in a bundle of its own: one frame each.
    ASSERT_TRUE(RunUntil([] { return CurrentSession != nullptr; }, 100)) << TakeLog();
    EXPECT_EQ(ProcessedOfType(56).size(), 19u) << TakeLog();
    EXPECT_EQ(ProcessedOfType(14).size(), 1u);
    EXPECT_EQ(Processed.back().bytes, (Bytes{14, 1, 0, 0}));
    int cars = 0;
    for (int i = 0; i < RaceSlotsInUse(*CurrentRace); ++i)
        cars += GetRaceSlotCar(*CurrentRace, i) != nullptr;
    EXPECT_EQ(cars, 20);
}

// A lobby left open for ten minutes keeps its clock and frame numbers
// small, and its frame road still carries every packet after the rebases.
TEST_F(RaceSetupTest, ALobbyLeftOpenKeepsItsClockSmall)
{
    WriteSetupGrid(0);
    OpenLobby(true);
    ASSERT_TRUE(RunUntil([&] { return DriverJoined(); }));
    const uint32_t originRemainder = FrameClock.initTime % 100;
    constexpr int StepMs = 30;
    uint32_t highest = 0;
    int rebases = 0;
    for (int elapsed = 0; elapsed < 600000; elapsed += StepMs) {
        const uint32_t before = GameTime.clockMs;
        RunPass(StepMs);
        rebases += GameTime.clockMs < before;
        highest = std::max(highest, GameTime.clockMs);
    }
    EXPECT_LT(highest, LobbyRebaseClockMs + StepMs);
    EXPECT_GE(rebases, 9);
    EXPECT_LT(FrameClock.processedFrame, (LobbyRebaseClockMs + StepMs) / 10u);
    EXPECT_EQ(FrameClock.initTime % 100, originRemainder);
    // The frame road still carries packets: the race length changes.
    Press(ArrowOf("race 3 laps", 1));
    RunPass();
    EXPECT_EQ(CurrentRace->raceLength, 4);
}

// The online lobby lists its connections under the start grid. A guest's
// name opens the command line or a message addressed to it. On the host
// (an admin) each guest's row has "kick" and "ban": a kick is asked and
// done once confirmed; a ban asks its days, and a ban longer than the host
// can keep is refused with a message instead of being wrapped. On a guest
// without admin rights the rows have no buttons until the race allows
// votes, and never on its own row or the host's.
TEST_F(RaceSetupTest, TheOnlineLobbyListsItsConnectionsWhoseButtonsKickAndBan)
{
    auto rowItem = [&](const char* text, int connection) -> const UiItem* {
        for (int i = 0; i < DisplayList.count; ++i) {
            char buffer[128];
            const UiItem& item = DisplayList.items[i];
            if (item.owner && item.value.Int() == connection &&
                std::strcmp(UiItemText(item, buffer, sizeof buffer), text) == 0)
                return &item;
        }
        return nullptr;
    };
    auto ask = [&](const UiItem* item) {
        EditProgramMode([](ProgramModeRecord& mode) { mode.graphicsOn = 1; });
        Press(item);
        EditProgramMode([](ProgramModeRecord& mode) { mode.graphicsOn = 0; });
        RunPass();
    };

    StartHostWithTwoGuests();
    for (int c = 1; c < 3; ++c)
        std::snprintf(MutableConnectionTable.connections[c].userName, ConnectionUserNameSize, "user%d", c);
    StartRace({1, 2});
    OpenLobby(true);
    ASSERT_TRUE(RunUntil([&] { return Find("Connections (3)") != nullptr; })) << Dump();
    for (const char* text : {"Host", "Guest1", "Guest2", "options", "local", "remote"})
        EXPECT_NE(Find(text), nullptr) << text << "\n" << Dump();
    EXPECT_EQ(Find("Host")->owner, nullptr) << "no action on the own row";
    ASSERT_NE(rowItem("kick", 1), nullptr) << Dump();
    ASSERT_NE(rowItem("ban", 2), nullptr) << Dump();

    // A guest's name: the left button addresses the command line to the
    // driver, another opens a message of at most 95 characters.
    ask(rowItem("Guest2", 2));
    // The line keeps its colours as cells: the name in yellow, then white.
    EXPECT_STREQ(EntryLine.text, "^3Guest2 ^7- ");
    CloseTextDialog();
    RunPass();
    EditProgramMode([](ProgramModeRecord& mode) { mode.graphicsOn = 1; });
    Press(rowItem("Guest2", 2), 2);
    EditProgramMode([](ProgramModeRecord& mode) { mode.graphicsOn = 0; });
    EXPECT_STREQ(TextEntryDialog.title, "Enter message");
    EXPECT_STREQ(EntryLine.text, "Guest2");
    EXPECT_EQ(EntryLine.maxLength, EntryLineSize - 1);
    CloseTextDialog();
    RunPass();

    ask(rowItem("kick", 1));
    ASSERT_NE(Find("Kick guest Guest1^8? (user1^8)"), nullptr) << Dump();
    EXPECT_EQ(ConnectionTable.connections[1].kickState, KickNone) << "nothing before the answer";
    screen->child->key(screen->child, 'Y');
    RunPass();
    EXPECT_EQ(ConnectionTable.connections[1].kickState, KickKicked);

    ask(rowItem("ban", 2));
    ASSERT_NE(Find("How many days to ban Guest2^8? (user2^8)"), nullptr) << Dump();
    SetEntryLineText("300", 0);
    TextDialogAnswer(1);
    RunPass();
    EXPECT_EQ(ConnectionTable.connections[2].kickState, KickNone);
    EXPECT_NE(TakeLog().find("at most 255 days"), std::string::npos);
    EXPECT_EQ(BanList.count, 0);
    ask(rowItem("ban", 2));
    SetEntryLineText("3", 0);
    TextDialogAnswer(1);
    RunPass();
    EXPECT_EQ(ConnectionTable.connections[2].kickState, KickBanned);
    ASSERT_EQ(BanList.count, 1);
    EXPECT_EQ(BanList.entries[0].hours, 3 * 24);

    // A guest: no buttons until the race allows votes.
    CloseScreen(screen);
    RunPass();
    screen = nullptr;
    StartSession(3, 2);
    AddLink(0);
    StartRace({1});
    OpenLobby(false);
    ASSERT_TRUE(RunUntil([&] { return Find("Connections (3)") != nullptr; })) << Dump();
    EXPECT_EQ(Find("kick"), nullptr) << Dump();
    EXPECT_NE(Find("direct"), nullptr) << Dump();
    MutableRaceOptions.raceFlags |= RaceFlagVoteKick;
    RunPass();
    EXPECT_NE(rowItem("kick", 1), nullptr) << Dump();
    EXPECT_EQ(rowItem("kick", 2), nullptr) << "none on the own row";
    EXPECT_EQ(rowItem("kick", 0), nullptr) << "none on the host's row";
}

TEST(ClockRebaseTest, StampsOlderThanTheShiftBecomeZero)
{
    struct Case {
        uint32_t stamp, shift, expected;
    } cases[] = {
        {61000, 60000, 1000}, {60000, 60000, 0}, {59999, 60000, 0}, {0, 60000, 0}, {0xFFFFFFF0u, 100, 0xFFFFFF8Cu},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RebaseClockStamp(c.stamp, c.shift), c.expected) << c.stamp << " - " << c.shift;
}

// The race setup keeps its drivers and race options in the start grid
// "cfg" when it closes, and takes them back when it opens again.
TEST_F(RaceSetupTest, TheStartGridCfgKeepsTheRaceOptions)
{
    WriteSetupGrid(1);
    OpenLobby(true);
    ASSERT_TRUE(RunUntil([&] { return DriverJoined(); }));
    SetRaceLengthCode(*CurrentRace, 7);
    RunPass();
    Press(ArrowOf("race 7 laps", 1));
    RunPass();
    ASSERT_EQ(CurrentRace->raceLength, 8);
    screen->key(screen, 27);
    RunPass();
    EXPECT_EQ(screen, nullptr);
    EXPECT_EQ(CurrentRace, nullptr);
    std::ifstream file(folder.Path() + "/data/grids/cfg.rac", std::ios::binary);
    char header[8] = {};
    file.read(header, sizeof header);
    EXPECT_EQ(std::string(header, 6), "QVNGSC");
    EXPECT_EQ(uint8_t(header[6]) << 8 | uint8_t(header[7]), 251);
    OpenLobby(false);
    ASSERT_NE(CurrentRace, nullptr);
    EXPECT_EQ(CurrentRace->raceLength, 8);
    EXPECT_EQ(CurrentRace->playerCount, 2);
    std::filesystem::remove(folder.Path() + "/data/grids/cfg.rac");
}

// Start grids saved and loaded by name from the grid buttons: the file
// read back gives the race it was saved from (saved again, the same
// bytes), with the local driver's car; a file that is no grid leaves the
// race as it was and says so.
TEST_F(RaceSetupTest, NamedStartGridsRoundTripThroughTheirFiles)
{
    WriteSetupGrid(1);
    OpenLobby(true);
    ASSERT_TRUE(RunUntil([&] { return DriverJoined(); }));
    SetRaceLengthCode(*CurrentRace, 12);
    SetRaceWind(*CurrentRace, 2);
    // The dialogs open only where something is drawn.
    auto ask = [&](const char* button) {
        RunPass();
        EditProgramMode([](ProgramModeRecord& mode) { mode.graphicsOn = 1; });
        Press(Find(button));
        EditProgramMode([](ProgramModeRecord& mode) { mode.graphicsOn = 0; });
    };
    auto saveAs = [&](const char* name) {
        ask(GetText(TX_3a_sml_save));
        ASSERT_NE(screen->child, nullptr) << "the name is asked";
        SetEntryLineText(name, 0);
        TextDialogAnswer(1);
        RunPass();
        ASSERT_EQ(screen->child, nullptr);
    };
    auto load = [&](const char* name) {
        ask(GetText(TX_3a_sml_load));
        ASSERT_NE(screen->child, nullptr) << "a grid is asked";
        SetEntryLineText(name, 0);
        TextDialogAnswer(1);
        RunPass();
    };
    auto fileOf = [&](const char* name) {
        std::ifstream in(folder.Path() + "/data/grids/" + name + ".rac", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    saveAs("^1two");
    const std::string saved = fileOf("two");
    ASSERT_EQ(saved.substr(0, 6), "QVNGSC") << "the name is saved without its colour code";

    // Another car chosen, the race changed: loading gives both back.
    const char* otherCar = std::strcmp(CarNameTable[0].name, TestCar) ? CarNameTable[0].name : CarNameTable[1].name;
    EditSettings([&](SettingsRecord& s) { CopyFixedString(s.selectedCar, otherCar, sizeof s.selectedCar); });
    SetRaceLengthCode(*CurrentRace, 3);
    SetRaceWind(*CurrentRace, 0);
    ASSERT_TRUE(RunUntil([&] { return CurrentRace->playerCount == 2; }));
    load("two");
    EXPECT_EQ(CurrentRace->raceLength, 12);
    EXPECT_EQ(CurrentRace->wind, 2);
    EXPECT_EQ(CurrentRace->playerCount, 2) << Dump();
    EXPECT_STREQ(Settings.selectedCar, TestCar) << "the local driver's car";
    ASSERT_TRUE(RunUntil([&] { return DriverJoined(); }));
    saveAs("again");
    EXPECT_EQ(fileOf("again"), saved);

    // A file in the grids folder that is no grid.
    std::ofstream(folder.Path() + "/data/grids/junk.rac", std::ios::binary) << "not a grid at all";
    TakeLog();
    load("junk");
    EXPECT_EQ(CurrentRace->raceLength, 12) << "the race stays as it was";
    EXPECT_EQ(CurrentRace->playerCount, 2);
    EXPECT_TRUE(Shown("junk.rac")) << "the failure names the file";
}

// Leaving a world behind frees it and makes the graphics again without it
// (only with graphics on); with no world there is nothing to do.
TEST_F(RaceSetupTest, UnloadingTheWorldFreesItAndRebuildsTheGraphicsOnce)
{
    static int rebuilds;
    rebuilds = 0;
    OptionsHooks hooks = GetOptionsHooks();
    hooks.rebuildGraphics = [] { ++rebuilds; };
    SetOptionsHooks(hooks);
    struct Case {
        bool world, graphics;
        int rebuilds;
    };
    const Case cases[] = {{true, true, 1}, {true, false, 0}, {false, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("world ") + (c.world ? "1" : "0") + " graphics " + (c.graphics ? "1" : "0"));
        rebuilds = 0;
        if (c.world) {
            ASSERT_EQ(LoadSiteNow(SiteTable[LapSite].name, LapConfiguration, 0), 1);
            ASSERT_NE(CurrentWorld, nullptr);
        }
        EditProgramMode([&](ProgramModeRecord& mode) { mode.graphicsOn = c.graphics ? 1 : 0; });
        UnloadWorld();
        EditProgramMode([](ProgramModeRecord& mode) { mode.graphicsOn = 0; });
        EXPECT_EQ(CurrentWorld, nullptr);
        EXPECT_EQ(rebuilds, c.rebuilds);
    }
}

} // namespace
