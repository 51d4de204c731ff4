// The race's player slots: joining rules, removal with its moves, the
// look-ups, the hot-lap validity, the race length codes and the checksums.
#include "race_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>

namespace {

using RaceSlotsTest = RaceTest;

// InitRace has to overwrite whatever the race held, so the test spoils the player count and takes
// the AI skill from the settings. The skill levels run from 0 to 4, so a stored 9 comes out as 4.
TEST_F(RaceSlotsTest, NewRaceTakesItsDefaults)
{
    EditSettings([](SettingsRecord& settings) { settings.skillLevel = 9; });
    Race fresh;
    fresh.playerCount = 7;
    InitRace(fresh);
    EXPECT_EQ(fresh.playerCount, 0);
    EXPECT_EQ(fresh.selectionTimer, 4000);
    EXPECT_EQ(fresh.raceLength, 5);
    EXPECT_EQ(fresh.aiSkill, 4);  // held to the five skill levels
    EXPECT_EQ(fresh.wind, 1);
    // raceLength holds a length code, not a lap count; codes 1 to 100 stand for that many laps, so
    // the default 5 reads as five laps.
    EXPECT_EQ(GetLapCount(fresh), 5);
}

TEST_F(RaceSlotsTest, ANewCurrentRaceReplacesAndFreesTheOldOne)
{
    // The sanitizer build reports the first race if it is not freed.
    CreateCurrentRace();
    // A reference taken from the first call would dangle from here on, since creating a race frees
    // the one before it.
    Race& second = CreateCurrentRace();
    EXPECT_EQ(CurrentRace, &second);
    FreeCurrentRace();
    EXPECT_EQ(CurrentRace, nullptr);
    FreeCurrentRace();  // none left: nothing happens
    EXPECT_EQ(CurrentRace, nullptr);
}

// A slot's type depends on which computer looks at it: the same PlayerLocal descriptor stays local
// on its own connection and becomes PlayerRemote on the others, and PlayerAi becomes
// PlayerRemoteAi.
TEST_F(RaceSlotsTest, JoiningMakesOtherConnectionsRemoteAndSelectsOwnSlots)
{
    // Set before the first join, because the types are settled while a player is added. With own
    // connection 1, both slots of connection 0 belong to another computer.
    HookLog().ownConnection = 1;
    AddPlayer("Host", PlayerLocal, 0);
    AddPlayer("Host AI", PlayerAi, 0);
    // Put on another computer's slot by hand, so that the 2 found at the end can come only from
    // the guest's join.
    race.selectedSlot = 0;
    AddPlayer("Guest", PlayerLocal, 1);
    EXPECT_EQ(race.players[0].descriptor.type, PlayerRemote);
    EXPECT_EQ(race.players[1].descriptor.type, PlayerRemoteAi);
    EXPECT_EQ(race.players[2].descriptor.type, PlayerLocal);
    EXPECT_EQ(race.selectedSlot, 2);
}

TEST_F(RaceSlotsTest, OnlineAFourthSlotOfOneConnectionIsRefused)
{
    HookLog().online = 1;
    HookLog().ownConnection = 2;
    // Connection 1 is another computer and connection 2 this one. Each gets its three slots and is
    // then refused a fourth, which leaves 2 x 3 = 6 players and one error, from the second pass.
    for (int connection : {1, 2}) {
        for (int i = 0; i < MaxPlayersPerConnection; ++i)
            AddPlayer(("P" + std::to_string(connection) + std::to_string(i)).c_str(), PlayerAi, connection);
        PlayerDescriptor fourth;
        fourth.connection = static_cast<uint8_t>(connection);
        // Despite its name the call does the joining too: it returns the slot it filled from the
        // descriptor, or null when the player is refused.
        EXPECT_EQ(CheckCarsPerConnection(race, fourth), nullptr);
    }
    // Only the computer whose own drivers were refused is told.
    ASSERT_EQ(HookLog().errors.size(), 1u);
    EXPECT_EQ(HookLog().errors[0], "Maximum 3 local drivers");
    EXPECT_EQ(race.playerCount, 6);

    HookLog().online = 0;  // offline one computer may fill the race
    PlayerDescriptor more;
    more.connection = 1;
    EXPECT_NE(CheckCarsPerConnection(race, more), nullptr);
}

// The fake network is offline here, so the limit per connection does not apply and connection 0
// can fill the whole table. The refusal then comes from the table's size alone.
TEST_F(RaceSlotsTest, NoSlotPastTheThirtySecond)
{
    for (int i = 0; i < MaxRacePlayers; ++i)
        AddPlayer("AI", PlayerAi);
    PlayerDescriptor extra;
    EXPECT_EQ(CheckCarsPerConnection(race, extra), nullptr);
    EXPECT_EQ(race.playerCount, MaxRacePlayers);
    race.playerCount = 200;  // a count that went wrong never reaches past the slots
    // Index 40 lies below the false count of 200 but past the 32 slots, so a check against
    // playerCount alone would let it through.
    EXPECT_EQ(GetRaceSlotCar(race, 40), nullptr);
    // The ids in use are 1 to 32, so 99 matches none and the search has to stop at the end of the
    // table, not at the count.
    EXPECT_EQ(FindPlayerIndexById(race, 99), -1);
    RemovePlayer(race, 40);
    race.playerCount = MaxRacePlayers;
}

// Both fields are filled to their last byte, with no terminating zero. The join has to put one in
// the last place, or strlen would run on into the next field.
TEST_F(RaceSlotsTest, DescriptorTextsEndInsideTheirFields)
{
    PlayerDescriptor d;
    std::memset(d.name, 'n', sizeof d.name);
    std::memset(d.helmetSkin, 'h', sizeof d.helmetSkin);
    RacePlayer* slot = CheckCarsPerConnection(race, d);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(std::strlen(slot->descriptor.name), 23u);
    EXPECT_EQ(std::strlen(slot->descriptor.helmetSkin), 15u);
}

// Removal closes the gap by moving later slots down, so whatever refers to a slot by index or by
// address must follow: the running order, the selected slot and the cars' pointers into their
// slots.
TEST_F(RaceSlotsTest, RemovingTheFirstOfThreeMovesTheOthersDown)
{
    HookLog().host = 1;
    AddPlayer("A", PlayerLocal, 0, 11);
    AddPlayer("B", PlayerAi, 0, 12);
    AddPlayer("C", PlayerAi, 0, 13);
    for (int i = 0; i < 3; ++i)
        GiveCar(i);
    // Points each car at the set-up and colours inside its own slot. These are addresses within
    // the slot, so they go stale as soon as the slot moves.
    RelinkPlayerCars(race);
    // The car objects stay where they are and only the slots holding them move, so these pointers
    // can be compared after the removal.
    CarObject* carB = race.players[1].car;
    CarObject* carC = race.players[2].car;
    // The order is C, A, B. Removing slot 0 drops its entry and lowers the higher indices by one,
    // so {2, 0, 1} becomes {1, 0}: still C before B.
    race.runningOrder[0] = 2;
    race.runningOrder[1] = 0;
    race.runningOrder[2] = 1;
    race.orderLength = 3;
    race.selectedSlot = 2;

    RemovePlayer(race, 0);

    ASSERT_EQ(race.playerCount, 2);
    EXPECT_STREQ(race.players[0].descriptor.name, "B");
    EXPECT_STREQ(race.players[1].descriptor.name, "C");
    EXPECT_EQ(race.players[0].car, carB);
    EXPECT_EQ(race.players[1].car, carC);
    // The moved cars read their set-up and colours from their new slots.
    EXPECT_EQ(carB->data.setup, &race.players[0].carBlock.setup);
    EXPECT_EQ(carB->data.colour, &race.players[0].carBlock.colours);
    EXPECT_EQ(carC->data.setup, &race.players[1].carBlock.setup);
    // The vacated last slot must let go of its car, which slot 1 now holds; otherwise two slots
    // would own the same car.
    EXPECT_EQ(race.players[2].car, nullptr);
    EXPECT_EQ(Order(), (std::vector<int>{1, 0}));
    EXPECT_EQ(race.selectedSlot, 1);
    EXPECT_EQ(race.selectionTimer, 4000);  // the selected slot is not local
    EXPECT_EQ(HookLog().leftIds, std::vector<int>{11});
    EXPECT_EQ(HookLog().freedIds, std::vector<int>{11});

    RemovePlayer(race, 2);  // past the slots in use: nothing
    EXPECT_EQ(race.playerCount, 2);
    RemovePlayer(race, 1);
    RemovePlayer(race, 0);
    EXPECT_EQ(race.playerCount, 0);
    EXPECT_EQ(race.selectedSlot, 0);
    // Three removals took effect but the votes were cleared once, so clearing is not done for each
    // player who leaves.
    EXPECT_EQ(HookLog().entryVotesCleared, 1);
}

// Connection 0 is this computer, with a driver and two AI slots; connection 1 is a guest with one
// of each. The names overlap on purpose, to tell whole-name, part-name and ambiguous matches
// apart.
TEST_F(RaceSlotsTest, LookUps)
{
    HookLog().driverNames = {"^1Red^8 Host", "Guest"};
    AddPlayer("^1Red^8 Host", PlayerLocal, 0, 5);
    AddPlayer("Robot One", PlayerAi, 0, 6);
    AddPlayer("Robot Two", PlayerAi, 0, 7);
    AddPlayer("Guest", PlayerRemote, 1, 8);
    AddPlayer("Guest AI", PlayerRemoteAi, 1, 9);
    CarObject& car = GiveCar(2);

    EXPECT_EQ(FindPlayerIndexById(race, 7), 2);
    EXPECT_EQ(FindPlayerById(race, 42), nullptr);
    EXPECT_EQ(FindPlayerByName(race, "robot TWO"), &race.players[2]);
    EXPECT_EQ(FindPlayerByName(race, "Red Host"), nullptr);  // colour codes count here
    EXPECT_EQ(FindPlayerOfCar(race, &car), &race.players[2]);
    // Four of the five slots have no car, so comparing pointers without a null check would return
    // slot 0 here.
    EXPECT_EQ(FindPlayerOfCar(race, nullptr), nullptr);
    // Slots 3 and 4 both belong to connection 1; the earlier one, the guest's own driver, is the
    // answer.
    EXPECT_EQ(FindPlayerOfConnection(race, 1), &race.players[3]);
    EXPECT_EQ(FindPlayerOfConnection(race, 7), nullptr);
    EXPECT_EQ(FindLocalPlayer(race), &race.players[0]);
    EXPECT_EQ(HasPlayerOfConnection(race), 1);

    struct Case {
        const char* text;
        int all;
        int expected;  // slot, -1 none
    };
    // A part name must match exactly one candidate slot. With all set, "guest" is found in both
    // "Guest" and "Guest AI" and gives none, although it is the whole name of the first.
    const Case cases[] = {
        {"red host", 0, 0},  // colour codes removed, case ignored
        {"one", 0, 1},
        {"robot", 0, -1},    // two match
        {"guest", 0, -1},    // remote slots only with all
        {"guest ai", 1, 4},
        {"guest", 1, -1},
        {"nobody", 1, -1},
    };
    for (const Case& c : cases) {
        const RacePlayer* found = FindPlayerByPartName(race, c.text, c.all);
        EXPECT_EQ(found ? int(found - race.players.begin()) : -1, c.expected) << c.text;
    }

    // The last argument is the connection to leave out. Asked for connection 0, "^3guest" matches
    // connection 1's driver once colour codes and case are ignored; asked for connection 1, that
    // driver is itself and does not count.
    EXPECT_EQ(IsNameUsedElsewhere(race, "^3guest", 0), 1);
    EXPECT_EQ(IsNameUsedElsewhere(race, "guest", 1), 0);
    // Connection 1's own driver may keep its name; another of its slots may not take it.
    EXPECT_EQ(IsNameInUse(race, "Guest", 1), 0);
    EXPECT_EQ(IsNameInUse(race, "guest ai", 1), 1);
    EXPECT_EQ(IsNameInUse(race, "Robot one", 1), 1);

    // Slots 1 and 2 are AI and 3 and 4 remote, so the last local player is slot 0. The timer goes
    // to 0 because a local slot is selected, where a selection that is not local gets 4000.
    SelectLastLocalPlayer(race);
    EXPECT_EQ(race.selectedSlot, 0);
    EXPECT_EQ(race.selectionTimer, 0);
}

TEST_F(RaceSlotsTest, LookUpsOnAnEmptyRace)
{
    EXPECT_EQ(FindPlayerById(race, 1), nullptr);
    EXPECT_EQ(FindPlayerIndexById(race, 1), -1);
    EXPECT_EQ(FindLocalPlayerIndex(race), -1);
    EXPECT_EQ(HasLocalPlayer(race), 0);
    SelectLastLocalPlayer(race);
    // With no local player the selection becomes -1, unlike RemovePlayer, which leaves 0 when it
    // empties the race.
    EXPECT_EQ(race.selectedSlot, -1);
}

TEST_F(RaceSlotsTest, RaceLengthCodes)
{
    // The rows follow three ranges: up to 100 the code is the lap count, from 101 to 190 each code
    // adds ten laps, (150 - 100) x 10 + 100 = 600, and from 191 the result is 1 lap.
    const int table[][2] = {{0, 0}, {1, 1}, {100, 100}, {101, 110}, {150, 600}, {190, 1000}, {191, 1}, {238, 1}};
    for (const auto& row : table)
        EXPECT_EQ(LapsFromLengthCode(row[0]), row[1]) << row[0];
    // Without a loaded world the stored code stays.
    race.raceLength = 12;
    SetRaceLengthByte(race, 250);
    EXPECT_EQ(race.raceLength, 12);
}

// lapValidity[0] is the current lap and [1] the next one. Crossing the line moves the next lap's
// state into the current one, after which the next lap's state is set afresh.
TEST_F(RaceSlotsTest, HotLapValidity)
{
    race.hotLapOption = 1;
    AddPlayer("Solo");
    // The option and the single player have to be in place first, since the reset decides from
    // them whether the next lap starts out valid or untimed.
    ResetRaceProgress(race, 0);
    ASSERT_TRUE(IsHotLapTimed(race));
    EXPECT_EQ(race.lapValidity[1], LapValid);

    AdvanceLapValidity(race);  // the line: the timed lap begins
    SetNextLapValidity(race, 1);
    // Hitting a wall spoils the next lap as well as the current one, while wrong-way driving below
    // leaves the next lap valid.
    InvalidateHotLap(race, HotLapReasonWall);
    EXPECT_EQ(race.lapValidity[0], LapInvalid);
    EXPECT_EQ(race.lapValidity[1], LapInvalid);
    InvalidateHotLap(race, HotLapReasonObject);  // nothing left to spoil: no second notice
    EXPECT_EQ(HookLog().notices, std::vector<std::string>{"Hot lap invalid (wall)"});

    // This carries the spoiled next lap into the current one, so the current lap is made valid
    // again by hand before the wrong-way case.
    AdvanceLapValidity(race);
    SetNextLapValidity(race, 1);
    race.lapValidity[0] = LapValid;
    InvalidateHotLap(race, HotLapReasonWrongWay);  // the current lap only
    EXPECT_EQ(race.lapValidity[0], LapInvalid);
    EXPECT_EQ(race.lapValidity[1], LapValid);
    EXPECT_EQ(HookLog().notices.back(), "Hot lap invalid (wrong way)");

    // Online, or with a second player, there is no hot lap.
    HookLog().online = 1;
    ResetRaceProgress(race, 0);
    EXPECT_FALSE(IsHotLapTimed(race));
    EXPECT_EQ(race.lapValidity[1], LapUntimed);
}

TEST_F(RaceSlotsTest, CarBlocksControlsAndFreeing)
{
    RacePlayer& slot = AddPlayer("A");
    CopyFixedString(slot.carBlock.carName, "Test Car", CarFullNameSize);
    slot.carBlock.setup.rearWing = 9;
    slot.carBlock.skinFlag = 1;
    // Clears the set-up and the skin flag but keeps the car name, so the slot still knows which
    // car it is for.
    ClearPlayerCarBlock(slot);
    EXPECT_STREQ(slot.carBlock.carName, "Test Car");
    EXPECT_EQ(slot.carBlock.setup.rearWing, 0);
    EXPECT_EQ(slot.carBlock.skinFlag, 0);

    slot.controls.words[InputThrottle] = 900;
    slot.pendingFlag = 1;
    // Steering and the shifter gear have rest values of their own, so clearing the controls is not
    // a plain zero fill.
    ClearPlayerControls(slot);
    EXPECT_EQ(slot.controls.words[InputSteer], SteeringCentre);
    EXPECT_EQ(slot.controls.words[InputShifterGear], NoHShifterGear);
    EXPECT_EQ(slot.controls.words[InputThrottle], 0);
    EXPECT_EQ(slot.pendingFlag, 0);

    GiveCar(0);
    // A second bit is set beside PlayerLeftRace to show that freeing the cars clears just the one
    // flag. The slot itself stays in use, unlike after RemovePlayer.
    slot.descriptor.flags = PlayerLeftRace | 0x8;
    FreePlayerCars(race);
    EXPECT_EQ(slot.car, nullptr);
    EXPECT_EQ(slot.descriptor.flags, 0x8);
    EXPECT_EQ(race.playerCount, 1);
}

// The race checksum recomputed by an independent implementation: a Python
// bit-by-bit polynomial division over the positions packed with struct.
TEST_F(RaceSlotsTest, RaceChecksumAgreesWithAnIndependentComputation)
{
    race.stepCounter = 0x9E3779B9u;
    // The values include negative numbers and both ends of the 32-bit range, where a difference in
    // sign handling or byte order between the two computations would show.
    const int32_t positions[3][3] = {{65536 * 120, -65536 * 33 + 7, 98304}, {-1, 0x7FFFFFFF, INT32_MIN}, {5, 6, 7}};
    std::string arguments;
    for (int i = 0; i < 4; ++i) {
        AddPlayer("P");
        if (i == 1)
            continue;  // a slot without a car adds nothing
        // Slot 1 has no car and uses no row, so slots 0, 2 and 3 take rows 0, 1 and 2. The script
        // gets the coordinates in the same slot order as the checksum reads them.
        const int32_t* p = positions[i == 0 ? 0 : i - 1];
        GiveCar(i).position = MakeFixedVector(p[0], p[1], p[2]);
        for (int k = 0; k < 3; ++k)
            arguments += " " + std::to_string(p[k]);
    }
    const std::string command = std::string(QV_PYTHON) + " " + QV_SOURCE_DIR +
                                "/tests/session/race_files_reference.py checksum " +
                                std::to_string(race.stepCounter) + arguments;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[64] = {};
    ASSERT_NE(std::fgets(line, sizeof line, pipe), nullptr);
    // pclose returns the script's exit status, so a script that printed a line and then failed is
    // caught too.
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_EQ(ChecksumRacePlayers(race), static_cast<uint32_t>(std::strtoul(line, nullptr, 10)));

    // The step counter seeds it: another step, another checksum.
    const uint32_t now = ChecksumRacePlayers(race);
    ++race.stepCounter;
    EXPECT_NE(ChecksumRacePlayers(race), now);
}

TEST_F(RaceSlotsTest, SlotChecksumFoldsEachPartIntoItsOwnValue)
{
    RacePlayer& slot = AddPlayer("Checked");
    CopyFixedString(slot.carBlock.carName, "Car", CarFullNameSize);
    // The three sums are running values that the call updates in place. Starting each run from the
    // same seeds makes any difference come from the slot alone.
    auto sums = [&] {
        uint32_t who = 1, colours = 2, setup = 3;
        ChecksumPlayerSlot(slot, who, colours, setup);
        return std::array<uint32_t, 3>{who, colours, setup};
    };
    const std::array<uint32_t, 3> base = sums();
    struct Change {
        const char* what;
        void (*apply)(RacePlayer&);
        int part;  // 0 who, 1 colours, 2 set-up, -1 none
    };
    // The car name is changed at byte 30, far behind the end of "Car", so the whole field counts
    // and not just the text. Leftover bytes after a name would therefore change the checksum.
    const Change changes[] = {
        {"plate", [](RacePlayer& s) { s.descriptor.plate[7] = 'x'; }, 0},
        {"start position", [](RacePlayer& s) { s.descriptor.startPosition = 4; }, 0},
        {"car name", [](RacePlayer& s) { s.carBlock.carName[30] = 'q'; }, 0},
        {"colour", [](RacePlayer& s) { s.carBlock.colours.colours[7].blue = 1; }, 1},
        {"set-up", [](RacePlayer& s) { s.carBlock.setup.axles[1].pressureRight = 5; }, 2},
        {"helmet skin", [](RacePlayer& s) { s.descriptor.helmetSkin[0] = 'h'; }, -1},
        {"pit strategy", [](RacePlayer& s) { s.descriptor.pitStrategy[0] = 50; }, -1},
    };
    for (const Change& change : changes) {
        // The slot is restored after each change, so every case is compared with the base on its
        // own.
        const RacePlayer kept = slot;
        change.apply(slot);
        const std::array<uint32_t, 3> now = sums();
        // Checks both directions: the named part must change and the other two must not. Part -1
        // equals no index, so those cases require all three sums to stay the same.
        for (int part = 0; part < 3; ++part)
            EXPECT_EQ(now[part] != base[part], part == change.part) << change.what << " part " << part;
        slot = kept;
    }
}

TEST_F(RaceSlotsTest, SkinListHoldsEachSkinOnce)
{
    // The second player repeats the first's skins in another case and adds nothing, the unknown
    // car gives no entry and an empty helmet name is skipped. Four players thus leave three
    // entries, with the first spelling kept.
    const struct {
        const char* car;
        const char* skin;
        const char* helmet;
    } players[] = {
        {"VO GT TURBO", "Blue", "HelmA"}, {"VO GT TURBO", "BLUE", "helma"}, {"Unknown Car", "Red", ""},
        {"SN4", "Red", ""},
    };
    for (const auto& p : players) {
        RacePlayer& slot = AddPlayer("P");
        CopyFixedString(slot.carBlock.carName, p.car, CarFullNameSize);
        CopyFixedString(slot.carBlock.colours.name, p.skin, 16);
        slot.carBlock.skinFlag = 1;
        CopyFixedString(slot.descriptor.helmetSkin, p.helmet, HelmetSkinSize);
    }
    SkinListEntry list[SkinListCapacity];
    int count = -1;
    ListPlayerSkins(race, list, count);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.emplace_back(list[i].name);
    const std::string first = std::string(GetCarCode("VO GT TURBO")) + "_Blue";
    const std::string fourth = std::string(GetCarCode("SN4")) + "_Red";
    EXPECT_EQ(names, (std::vector<std::string>{first, "HEL_HelmA", fourth}));
    EXPECT_EQ(list[0].value, 1);
}

} // namespace

// The functions through which other subsystems change a slot: a swap moves
// whole slots and each car keeps reading its own slot's set-up; each
// function changes only a slot in use (an index past them or below 0 does
// nothing); texts end inside their fields and pit percentages stop at 100.
TEST_F(RaceSlotsTest, SlotFunctionsChangeOnlySlotsInUse)
{
    AddPlayer("A", PlayerLocal, 0, 1);
    AddPlayer("B", PlayerAi, 0, 2);
    CarObject& carA = GiveCar(0);
    GiveCar(1);
    RelinkPlayerCars(race);

    // The swap relinks the cars itself: no RelinkPlayerCars follows, yet car A already reads from
    // slot 1.
    PlayerSlotSwap(race, 0, 1);
    EXPECT_STREQ(race.players[0].descriptor.name, "B");
    EXPECT_EQ(race.players[1].car, &carA);
    EXPECT_EQ(carA.data.setup, &race.players[1].carBlock.setup);
    EXPECT_EQ(carA.data.colour, &race.players[1].carBlock.colours);

    const uint8_t plan[4] = {150, 100, 0, 255};
    // One index below the table, the first slot not in use, and one past the table. Index 2 is
    // real memory, so a write there shows in the checks on slot 2 below.
    for (int outside : {-1, 2, MaxRacePlayers}) {
        SCOPED_TRACE(outside);
        PlayerSlotRename(race, outside, "X", "PLATE");
        PlayerSlotSetFigure(race, outside, 7);
        PlayerSlotSetFlags(race, outside, 0xFFFF, 0xFFFF);
        PlayerSlotSetPitPlan(race, outside, plan);
        PlayerSlotSetOwner(race, outside, 5, PlayerRemote);
        PlayerSlotSwap(race, 0, outside);
        EXPECT_EQ(race.playerCount, 2);
        EXPECT_STREQ(race.players[0].descriptor.name, "B");
        EXPECT_STREQ(race.players[1].descriptor.name, "A");
        EXPECT_EQ(race.players[2].descriptor.name[0], 0);
        EXPECT_EQ(race.players[2].descriptor.figure, 0);
        EXPECT_EQ(race.players[2].descriptor.flags, 0);
    }

    char longName[PlayerNameSize + 8];
    std::memset(longName, 'n', sizeof longName - 1);
    longName[sizeof longName - 1] = 0;
    // The plate fills its field exactly and has no terminating zero, so it is read back by length
    // and not as a C string.
    PlayerSlotRename(race, 1, longName, "PLATE678");
    EXPECT_EQ(std::strlen(race.players[1].descriptor.name), size_t(PlayerNameSize - 1));
    EXPECT_EQ(std::string(race.players[1].descriptor.plate, NumberPlateSize), "PLATE678");
    PlayerSlotRename(race, 1, "Short", nullptr);
    EXPECT_STREQ(race.players[1].descriptor.name, "Short");
    EXPECT_EQ(std::string(race.players[1].descriptor.plate, NumberPlateSize), "PLATE678") << "no plate kept it";

    PlayerSlotSetPitPlan(race, 1, plan);
    EXPECT_EQ(std::vector<int>(race.players[1].descriptor.pitStrategy, race.players[1].descriptor.pitStrategy + 4),
              (std::vector<int>{100, 100, 0, 100}));
    const uint16_t flags = race.players[1].descriptor.flags;
    // The third argument is the mask and the fourth the bits. All bits are offered but the mask
    // lets one through; the second call offers none and so clears that same bit.
    PlayerSlotSetFlags(race, 1, PlayerLeftRace, 0xFFFF);
    EXPECT_EQ(race.players[1].descriptor.flags, flags | PlayerLeftRace) << "only the bits of the mask change";
    PlayerSlotSetFlags(race, 1, PlayerLeftRace, 0);
    EXPECT_EQ(race.players[1].descriptor.flags, flags & ~PlayerLeftRace);
}
