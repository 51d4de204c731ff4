// Grid files and player entries: a saved grid decodes with an independent
// Python struct script and loads back; old versions load; bad files are
// refused and leave the race as it was; the join record's set-up key.
#include "race_fixture.h"

#include <cstdlib>
#include <cstring>
#include <sys/wait.h>

#include "platform/files.h"
#include "support/temp_folder.h"

namespace {

// A grid file image built byte by byte from its layout, not by the code
// under test.
struct GridImage {
    std::vector<uint8_t> bytes;

    // Writes the 56 bytes before the entries: 8 of magic and version, 8 of options, 32 of track
    // name and 8 of track data. The count is passed separately from the entries, so a test can
    // promise more entries than it adds.
    GridImage(int version, int count, int layout)
    {
        bytes = {'Q', 'V', 'N', 'G', 'S', 'C', uint8_t(version >> 8), uint8_t(version)};
        // OlderVersionsLoad relies on these bytes: it expects a race length of 7 and a hot lap
        // option of 1.
        const uint8_t options[8] = {3, 4, 0, 0, 7, 2, 0, 1};
        bytes.insert(bytes.end(), options, options + 8);
        Text("Stored Track", 32);
        const uint8_t track[8] = {9, 9, 9, uint8_t(count), 0, 0, 0, uint8_t(layout)};
        bytes.insert(bytes.end(), track, track + 8);
    }
    // Writes exactly n bytes, padding short text with zeros and cutting long text without a
    // terminator.
    void Text(const char* text, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            bytes.push_back(i < std::strlen(text) ? uint8_t(text[i]) : 0);
    }
    // Appends one entry of 260 bytes. The parts before the set-up take 24 + 8 + 8 + 16 + 4 + 32 =
    // 92 bytes, so the 120-byte set-up starts at offset 92 of the entry.
    void Entry(const char* name, int type, int id, const char* car)
    {
        Text(name, 24);
        Text("PLT", 8);
        // The flags are stored low byte first, so 0x00, 0x02 reads as 0x200. The id follows two
        // bytes later, and the 5 after it is the start position.
        const uint8_t fields[8] = {0, uint8_t(type), 0x00, 0x02, 1, uint8_t(id), 5, 0};
        bytes.insert(bytes.end(), fields, fields + 8);
        Text("Helm", 16);
        const uint8_t strategy[4] = {60, 20, 40, 2};
        bytes.insert(bytes.end(), strategy, strategy + 4);
        Text(car, 32);
        for (int i = 0; i < 120; ++i)
            bytes.push_back(uint8_t(i == 8 ? 17 : 0));  // rear wing 17
        Text("Red", 16);
        // The 32 bytes are eight colours of four bytes each, so the last byte of colour 7 is 7 * 4
        // + 3 = 31, the value OlderVersionsLoad looks for.
        for (int i = 0; i < 32; ++i)
            bytes.push_back(uint8_t(i));
    }
};

class GridFileTest : public RaceTest {
protected:
    void SetUp() override
    {
        RaceTest::SetUp();
        EditSettings([](SettingsRecord& settings) {
            // Loading gives this name to a local entry and drops an AI entry that carries it, so
            // several expectations depend on "Me".
            CopyFixedString(settings.plyName, "Me", sizeof settings.plyName);
            settings.config = 2;
            settings.flip = 1;
            settings.lighting = 3;
        });
    }
    // Reads an image into the race for a track called "Loaded Track".
    int ReadImage(const std::vector<uint8_t>& bytes, int readOptions)
    {
        DataFile reader;
        int version = 0;
        // Opening the block takes the version out of the image's header, and the grid reader needs
        // it to decide whether and how to read the rest.
        OpenDataBlock(reader, bytes.data(), bytes.size(), version);
        // The result is kept in a variable so that the reader is closed after a refused grid as
        // well as after a loaded one.
        const int result = ReadGridForTrack(race, reader, version, nullptr, readOptions, "Loaded Track");
        CloseDataFile(reader);
        return result;
    }
    // The three players race_files_reference.py expects.
    void FillReferenceRace()
    {
        race.qualifyMinutes = 10;
        race.startCountdown = 6;
        race.raceLength = 150;
        race.aiSkill = 3;
        race.wind = 2;
        race.hotLapOption = 1;
        CopyFixedString(race.trackName, "Hollowmere", TrackNameSize);
        race.configuration = 2;
        race.reversed = 1;
        race.lighting = 3;

        RacePlayer& ann = AddPlayer("^1Ann", PlayerLocal, 0, 7);
        // Only the four letters are copied, with no terminator, because a plate is compared as a
        // fixed number of bytes.
        std::memcpy(ann.descriptor.plate, "ANN1", 4);
        ann.descriptor.flags = 0x208;
        ann.descriptor.figure = 5;
        ann.descriptor.helmetExists = 1;  // not stored
        CopyFixedString(ann.descriptor.helmetSkin, "HelmA", HelmetSkinSize);
        const uint8_t strategy[4] = {50, 30, 30, 1};
        std::memcpy(ann.descriptor.pitStrategy, strategy, 4);
        CopyFixedString(ann.carBlock.carName, "VO GT TURBO", CarFullNameSize);
        ann.carBlock.skinFlag = 1;  // not stored
        CarSetup& s = ann.carBlock.setup;
        s.flags = 0x80;
        s.maxBrakeTorque = 1500.5f;
        s.rearWing = 12;
        s.frontWing = 4;
        // 40000 does not fit a signed 16-bit number, so the ratios survive only if they are read
        // back as unsigned.
        const uint16_t gears[7] = {40000, 30000, 22000, 17000, 14000, 12000, 0};
        std::memcpy(s.gears, gears, sizeof gears);
        s.finalDrive = 30000;
        // The left and right pressures differ by one, so swapping the two sides would show in the
        // comparison.
        s.axles[0].pressureLeft = 200;
        s.axles[0].pressureRight = 201;
        CopyFixedString(ann.carBlock.colours.name, "Blue", 16);
        // Setting the first and the last of the eight colours checks both ends of the array.
        ann.carBlock.colours.colours[0] = {10, 20, 30, 0};
        ann.carBlock.colours.colours[7] = {200, 100, 50, 1};

        RacePlayer& robot = AddPlayer("Robot", PlayerAi, 0, 8);
        std::memcpy(robot.descriptor.plate, "AI 2", 4);
        robot.descriptor.flags = 0x200;
        robot.descriptor.startPosition = 1;
        robot.descriptor.pitStart = 1;
        CopyFixedString(robot.carBlock.carName, "SN4", CarFullNameSize);
        CopyFixedString(robot.carBlock.colours.name, "DEFAULT", 16);

        RacePlayer& guest = AddPlayer("Guest", PlayerRemote, 3, 9);
        guest.descriptor.startPosition = 2;
        // Fifteen letters and the terminator fill the 16-byte helmet field exactly.
        CopyFixedString(guest.descriptor.helmetSkin, "FIFTEEN_LETTERS", HelmetSkinSize);
        CopyFixedString(guest.carBlock.carName, "FORMULA KT02", CarFullNameSize);
        CopyFixedString(guest.carBlock.colours.name, "DEFAULT", 16);
    }

    TempFolder folder;
};

// Takes the full path of the file and returns the script's exit code, or -1 if the command did not
// exit normally.
int RunReference(const std::string& kind, const std::string& file)
{
    const std::string command = std::string(QV_PYTHON) + " " + QV_SOURCE_DIR +
                                "/tests/session/race_files_reference.py " + kind + " " + file;
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(GridFileTest, SavedGridDecodesIndependentlyAndLoadsBack)
{
    platform::MakeFolder("data");
    platform::MakeFolder("data/grids");
    FillReferenceRace();
    ASSERT_EQ(SaveGrid(race, "three"), 1);
    EXPECT_EQ(RunReference("grid", folder.Path() + "/data/grids/three.rac"), 0)
        << "race_files_reference.py rejected the grid";

    const std::string file = folder.ReadFile("data/grids/three.rac");
    const std::vector<uint8_t> bytes(file.begin(), file.end());
    Race saved = race;
    // The copy serves only to compare stored fields, so it gives up the car pointers it took over
    // from the race, whose players are removed next.
    for (RacePlayer& slot : MutablePlayers(saved))
        slot.car = nullptr;
    // The race is emptied and set up afresh first, so that the values checked below come from the
    // file and not from FillReferenceRace.
    RemoveAllPlayers(race);
    InitRace(race);
    ASSERT_EQ(ReadImage(bytes, 1), 1);

    ASSERT_EQ(race.playerCount, 3);
    EXPECT_STREQ(race.trackName, "Loaded Track");
    EXPECT_EQ(race.configuration, 2);
    EXPECT_EQ(race.reversed, 1);
    EXPECT_EQ(race.lighting, 3);
    EXPECT_EQ(race.raceLength, 150);
    EXPECT_EQ(race.qualifyMinutes, 10);
    EXPECT_EQ(race.wind, 2);
    EXPECT_EQ(race.hotLapOption, 1);
    EXPECT_EQ(race.fromGrid, 1);
    EXPECT_EQ(race.selectedSlot, -1);
    EXPECT_EQ(race.selectionTimer, 0);
    for (int i = 0; i < 3; ++i) {
        const RacePlayer& a = saved.players[i];
        const RacePlayer& b = race.players[i];
        EXPECT_STREQ(b.carBlock.carName, a.carBlock.carName);
        // SetupsDiffer returns 0 for equal set-ups, so the whole set-up is covered by this one
        // check.
        EXPECT_EQ(SetupsDiffer(b.carBlock.setup, a.carBlock.setup), 0) << i;
        EXPECT_EQ(std::memcmp(&b.carBlock.colours, &a.carBlock.colours, sizeof(ColourConfig)), 0) << i;
        EXPECT_EQ(b.descriptor.playerId, a.descriptor.playerId);
        EXPECT_EQ(b.carBlock.skinFlag, 0);  // not stored
    }
    // The local entry becomes the local driver, keeping its player id.
    EXPECT_STREQ(race.players[0].descriptor.name, "Me");
    EXPECT_EQ(race.players[0].descriptor.type, PlayerLocal);
    // Slot 0 is left out because the local entry took the driver's own details; the remaining
    // entries must keep all their stored ones.
    for (int i = 1; i < 3; ++i) {
        const PlayerDescriptor& a = saved.players[i].descriptor;
        const PlayerDescriptor& b = race.players[i].descriptor;
        EXPECT_STREQ(b.name, a.name);
        EXPECT_EQ(std::memcmp(b.plate, a.plate, NumberPlateSize), 0);
        EXPECT_EQ(b.connection, a.connection);
        EXPECT_EQ(b.type, a.type);
        EXPECT_EQ(b.flags, a.flags);
        EXPECT_EQ(b.startPosition, a.startPosition);
        EXPECT_EQ(b.pitStart, a.pitStart);
        EXPECT_STREQ(b.helmetSkin, a.helmetSkin);
    }

    // Without its options a grid leaves the race's own.
    race.raceLength = 3;
    // The file holds a race length of 150. With the options switched off the load still succeeds,
    // but the 3 set just before must survive.
    ASSERT_EQ(ReadImage(bytes, 0), 1);
    EXPECT_EQ(race.raceLength, 3);
}

TEST_F(GridFileTest, EntriesOfUnknownCarsAndAiEntriesWithTheDriversNameAreDropped)
{
    // Four entries go in and two are dropped. The others close up without gaps, so the local
    // entry, fourth in the file, ends in slot 1.
    GridImage image(251, 4, 13);
    image.Entry("Kept AI", PlayerAi, 20, "SN6");
    image.Entry("me", PlayerAi, 21, "SN6");  // the local driver's name, case ignored
    image.Entry("Ghost", PlayerAi, 22, "NO SUCH CAR");
    // This entry loses its stored name to "Me" but keeps its id 23 and its car.
    image.Entry("Old Me", PlayerLocal, 23, "YAS5");
    ASSERT_EQ(ReadImage(image.bytes, 1), 1);
    ASSERT_EQ(race.playerCount, 2);
    EXPECT_STREQ(race.players[0].descriptor.name, "Kept AI");
    EXPECT_STREQ(race.players[1].descriptor.name, "Me");
    EXPECT_EQ(race.players[1].descriptor.playerId, 23);
    EXPECT_STREQ(race.players[1].carBlock.carName, "YAS5");
    EXPECT_EQ(race.players[2].descriptor.name[0], 0);
}

TEST_F(GridFileTest, OlderVersionsLoad)
{
    // Each of the two versions is tried with each of the two entry layouts, and all four
    // combinations must give the same values.
    for (int version : {250, 251}) {
        for (int layout : {12, 13}) {
            GridImage image(version, 1, layout);
            // The name has 31 characters, so its 24-byte field is full and unterminated; reading
            // keeps 23 characters, ending with the space after "Is".
            image.Entry("Old Entry Name That Is Too Long", PlayerAi, 4, "DY 1000");
            // Clearing the race in each round makes sure the single player counted below was
            // loaded in this round.
            RemoveAllPlayers(race);
            InitRace(race);
            ASSERT_EQ(ReadImage(image.bytes, 1), 1) << version << " " << layout;
            ASSERT_EQ(race.playerCount, 1);
            const RacePlayer& slot = race.players[0];
            EXPECT_STREQ(slot.descriptor.name, "Old Entry Name That Is ");  // ends inside its field
            EXPECT_EQ(slot.descriptor.flags, 0x200);
            EXPECT_EQ(slot.descriptor.startPosition, 5);
            EXPECT_STREQ(slot.descriptor.helmetSkin, "Helm");
            EXPECT_EQ(slot.descriptor.pitStrategy[2], 40);
            EXPECT_EQ(slot.carBlock.setup.rearWing, 17);
            EXPECT_STREQ(slot.carBlock.colours.name, "Red");
            EXPECT_EQ(slot.carBlock.colours.colours[7].extra, 31);
            EXPECT_EQ(race.raceLength, 7);
            EXPECT_EQ(race.hotLapOption, 1);
        }
    }
}

TEST_F(GridFileTest, BadGridsAreRefusedAndLeaveTheRaceAsItWas)
{
    struct Case {
        const char* what;
        // The count is what the header claims and entries is how many are really appended. The
        // 40-player case supplies all 40, so it is refused for the number itself and not for
        // missing bytes.
        int version, count, layout, entries;
        size_t cut;  // bytes kept, 0 all
        const char* message;
    };
    const Case cases[] = {
        {"version 249", 249, 1, 13, 1, 0, "Race load : wrong version"},
        {"entry layout 11", 251, 1, 11, 1, 0, "Race load : wrong version"},
        {"40 players", 251, 40, 13, 40, 0, "Race load : bad player count"},
        {"a count the file cannot hold", 251, 3, 13, 2, 0, "Race load : bad player count"},
        {"a file that ends inside its options", 251, 1, 13, 1, 20, "Race load : wrong version"},
    };
    // The race starts with a player, a car and a length of 9, while the images carry the length 7,
    // so even a partly applied load would be noticed.
    AddPlayer("Before", PlayerAi, 0, 1);
    GiveCar(0);
    race.raceLength = 9;
    for (const Case& c : cases) {
        GridImage image(c.version, c.count, c.layout);
        for (int i = 0; i < c.entries; ++i)
            image.Entry("Entry", PlayerAi, 30 + i, "SN6");
        if (c.cut)
            image.bytes.resize(c.cut);
        // Clearing the log in each round lets the check below demand exactly one message for each
        // refusal.
        HookLog().boxes.clear();
        EXPECT_EQ(ReadImage(image.bytes, 1), 0) << c.what;
        EXPECT_EQ(HookLog().boxes, std::vector<std::string>{c.message}) << c.what;
        EXPECT_EQ(race.playerCount, 1) << c.what;
        EXPECT_STREQ(race.players[0].descriptor.name, "Before");
        EXPECT_NE(race.players[0].car, nullptr);
        EXPECT_EQ(race.raceLength, 9) << c.what;
    }
}

TEST_F(GridFileTest, LoadingNeedsAWorldAndAPlainName)
{
    platform::MakeFolder("data");
    platform::MakeFolder("data/grids");
    AddPlayer("A", PlayerAi);
    CopyFixedString(MutablePlayers(race)[0].carBlock.carName, "SN4", CarFullNameSize);
    ASSERT_EQ(SaveGrid(race, "one"), 1);
    // The grid was just saved under this name, so the null world is the only reason for the
    // refusal.
    EXPECT_EQ(LoadGrid(race, "one", nullptr, 1), 0);
    EXPECT_EQ(HookLog().boxes, std::vector<std::string>{"Race load : no track"});
    EXPECT_EQ(LoadGrid(race, "missing", nullptr, 1), 0);
    // The message checked below is about the name although the world is null here too, which shows
    // that the name is judged first.
    EXPECT_EQ(LoadGrid(race, "..\\cfg", nullptr, 1), 0);
    EXPECT_EQ(HookLog().boxes.back(), "Race load : bad grid name");
    // Saving refuses an empty name, a path separator, the parent folder and a colon, so a grid
    // name can't lead out of the grid folder.
    for (const char* name : {"", "a/b", "..", "x:y"})
        EXPECT_EQ(SaveGrid(race, name), 0) << name;
}

TEST_F(GridFileTest, JoinRecordSetUpTravelsUnderTheDriversKey)
{
    // The name's first 16 characters end at the exclamation mark. The key uses only those, so
    // index 15 counts and index 16 does not.
    RacePlayer& sender = AddPlayer("Sixteen letters!and more", PlayerLocal, 0, 12);
    sender.descriptor.flags = 0x48;
    sender.descriptor.figure = 3;
    CopyFixedString(sender.carBlock.carName, "ZEBALOR", CarFullNameSize);
    // The multiplier 7 gives 120 different byte values, so a set-up byte that is moved or left
    // undecoded shows up in the comparison.
    for (int i = 0; i < 120; ++i)
        reinterpret_cast<uint8_t*>(&sender.carBlock.setup)[i] = uint8_t(i * 7 + 1);
    JoinRecord record;
    record.bytes[0] = 5;
    record.bytes[4] = 0x5A;  // the record's key word
    FillJoinRecordBlock(sender, record);
    EXPECT_EQ(record.bytes[1], 12);
    EXPECT_EQ(std::memcmp(record.bytes + 8, &sender.carBlock, 84), 0);  // all but the set-up plain
    // In the record the car block starts at byte 8 and its set-up 84 bytes later, at 92; those 120
    // bytes must not appear as they are.
    EXPECT_NE(std::memcmp(record.bytes + 92, &sender.carBlock.setup, 120), 0);

    struct Case {
        const char* what;
        // Alters the receiver's descriptor before decoding. The set-up comes out right only while
        // the name's first 16 bytes, the flags, the id and the figure equal the sender's; the
        // plate plays no part.
        void (*change)(PlayerDescriptor&);
        bool same;
    };
    const Case cases[] = {
        {"the sender's own descriptor", [](PlayerDescriptor&) {}, true},
        {"a name that differs after its 16th byte", [](PlayerDescriptor& d) { d.name[16] = 'X'; }, true},
        {"a name that differs in its first 16 bytes", [](PlayerDescriptor& d) { d.name[15] = 'X'; }, false},
        {"other flags", [](PlayerDescriptor& d) { d.flags ^= 1; }, false},
        {"another player id", [](PlayerDescriptor& d) { d.playerId = 13; }, false},
        {"another figure", [](PlayerDescriptor& d) { d.figure = 4; }, false},
        {"another plate", [](PlayerDescriptor& d) { d.plate[0] = 'Q'; }, true},
    };
    for (const Case& c : cases) {
        RacePlayer receiver;
        receiver.descriptor = sender.descriptor;
        c.change(receiver.descriptor);
        receiver.state = 3;
        // Each case decodes its own copy, so every one starts from the record as it was filled.
        JoinRecord copy = record;
        SetPlayerFromJoinRecord(receiver, copy);
        EXPECT_EQ(SetupsDiffer(receiver.carBlock.setup, sender.carBlock.setup) == 0, c.same) << c.what;
        // The car name lies outside the encoded part, so it arrives intact even when the set-up
        // does not.
        EXPECT_STREQ(receiver.carBlock.carName, "ZEBALOR");
        EXPECT_EQ(receiver.state, 2);
    }
    JoinRecord otherWord = record;
    // The word at byte 4 is part of the key too: one changed bit spoils the set-up although the
    // descriptor is the sender's own.
    otherWord.bytes[4] = 0x5B;
    RacePlayer receiver;
    receiver.descriptor = sender.descriptor;
    SetPlayerFromJoinRecord(receiver, otherWord);
    EXPECT_NE(SetupsDiffer(receiver.carBlock.setup, sender.carBlock.setup), 0);

    // A car name without its terminator ends inside its field.
    JoinRecord unterminated = record;
    // The car name lies 4 bytes into the block, at byte 12 of the record. Filling all 32 of its
    // bytes leaves no terminator, so 31 letters remain after reading.
    std::memset(unterminated.bytes + 12, 'z', CarFullNameSize);
    SetPlayerFromJoinRecord(receiver, unterminated);
    EXPECT_EQ(std::strlen(receiver.carBlock.carName), 31u);
}

TEST_F(GridFileTest, ReplayHeaderWritesKeepTheSetUpForTheFinalWrite)
{
    RacePlayer& slot = AddPlayer("Recorder", PlayerLocal, 0, 2);
    CopyFixedString(slot.carBlock.carName, "QP50", CarFullNameSize);
    slot.carBlock.setup.rearWing = 23;
    slot.carBlock.setup.finalDrive = 4321;
    CopyFixedString(slot.carBlock.colours.name, "Green", 16);
    // The final write and the read at the end must use this same key, or the set-up would not
    // decode.
    uint32_t key[4];
    MakePlayerBlockKey(slot.descriptor, 77, key);

    platform::MakeFolder("data");
    platform::MakeFolder("data/spr");
    DataFile first;
    CreateDataFile(first, nullptr, "data\\spr\\first.bin", "QVNSPR", 251);
    // The first write takes no key: it puts zeros in place of the set-up and keeps the real one in
    // savedSetup for the final write.
    WritePlayerRecord(slot, first, PlayerRecordReplayFirst, nullptr);
    ASSERT_EQ(CloseDataFile(first), 1);
    EXPECT_EQ(SetupsDiffer(slot.savedSetup, slot.carBlock.setup), 0);
    slot.carBlock.setup.rearWing = 1;  // changed after the first write: the kept one is written

    DataFile final;
    CreateDataFile(final, nullptr, "data\\spr\\final.bin", "QVNSPR", 251);
    WritePlayerRecord(slot, final, PlayerRecordReplayFinal, key);
    ASSERT_EQ(CloseDataFile(final), 1);

    const std::string firstBytes = folder.ReadFile("data/spr/first.bin");
    const std::string finalBytes = folder.ReadFile("data/spr/final.bin");
    ASSERT_EQ(firstBytes.size(), 8u + PlayerEntrySize);
    // The final write begins at the set-up, so after its 8-byte header it holds only the entry's
    // remaining part.
    ASSERT_EQ(finalBytes.size(), 8u + PlayerEntrySize - PlayerEntrySetupOffset);
    EXPECT_EQ(firstBytes.substr(8 + 92, 120), std::string(120, '\0'));

    // The final header: the first write's first 92 bytes, then the final write.
    std::string header = firstBytes.substr(0, 8 + PlayerEntrySetupOffset) + finalBytes.substr(8);
    DataFile reader;
    int version = 0;
    // The joined bytes form one header and one whole entry, with the zeroed set-up replaced by the
    // one from the final write.
    OpenDataBlock(reader, reinterpret_cast<const uint8_t*>(header.data()), header.size(), version);
    RacePlayer read;
    ReadPlayerRecord(read, reader, version, GridEntryLayout, 1, key);
    EXPECT_FALSE(reader.Overran());
    // The value 23 comes from the set-up kept at the first write; the later change to 1 must not
    // reach the file.
    EXPECT_EQ(read.carBlock.setup.rearWing, 23);
    EXPECT_EQ(read.carBlock.setup.finalDrive, 4321);
    EXPECT_STREQ(read.carBlock.colours.name, "Green");
    EXPECT_STREQ(read.descriptor.name, "Recorder");
}

} // namespace
