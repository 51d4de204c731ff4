// The garage on real files in a temporary data folder: personal setups and
// colours made, renamed (in another case, onto another file), deleted and
// undone, each checked on disk; a folder that refuses writes keeps every
// file; skins written by ImageMagick's DDS writer and by cjpeg are offered
// and load, and colours made from one are written with their header.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "session/services.h"
#include "support/temp_folder.h"
#include "support/write_rights.h"
#include "car_folder_fixture.h"
#include "ui/garage_screen_local.h"
#include "ui/text_entry.h"

namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The names of the files in a folder, sorted.
std::vector<std::string> FolderNames(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// --- The files alone.

class GarageFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetCoreTables();
        fs::create_directories("data/setups");
        fs::create_directories("data/colours");
        setup.brakeBalance = 61;
        setup.axles[0].pressureLeft = 140;
    }
    void TearDown() override { ResetCoreTables(); }
    static std::string SetupFile(const std::string& name) { return "data/setups/XRT_" + name + ".set"; }

    TempFolder folder;
    CarSetup setup;
};

TEST_F(GarageFilesTest, NewNamesAreRefusedWhenEmptyLongUnsafeOrUsedInAnyCase)
{
    ASSERT_EQ(CreateGarageSetupFile("XRT", "fast", setup), GarageFileDone);
    const std::string saved = ReadBytes(SetupFile("fast"));
    ASSERT_EQ(saved.substr(0, 6), "ZKSETT");
    struct Case {
        const char* name;
        int result;
    };
    const Case cases[] = {
        {"", GarageFileUnnamed},
        {"fast", GarageFileNameUsed},
        {"FAST", GarageFileNameUsed},
        {"sixteen_letters_", GarageFileNameTooLong},
        {"..", GarageFileBadName},
        {"a\\b", GarageFileBadName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CreateGarageSetupFile("XRT", c.name, CarSetup{}), c.result);
    }
    EXPECT_EQ(FolderNames("data/setups"), std::vector<std::string>{"XRT_fast.set"});
    EXPECT_EQ(ReadBytes(SetupFile("fast")), saved);
    // Another car's file of the same name is no clash.
    EXPECT_EQ(CreateGarageSetupFile("GEX", "fast", setup), GarageFileDone);
}

TEST_F(GarageFilesTest, RenameChangesCaseInPlaceAndNeverReplacesAnotherFile)
{
    ASSERT_EQ(CreateGarageSetupFile("XRT", "fast", setup), GarageFileDone);
    CarSetup other = setup;
    other.brakeBalance = 70;
    ASSERT_EQ(CreateGarageSetupFile("XRT", "wet", other), GarageFileDone);
    const std::string fast = ReadBytes(SetupFile("fast")), wet = ReadBytes(SetupFile("wet"));

    // The same name in another case renames the file itself.
    ASSERT_EQ(RenameGarageFile(GarageSetupFiles, "XRT", "fast", "Fast"), GarageFileDone);
    EXPECT_EQ(FolderNames("data/setups"), (std::vector<std::string>{"XRT_Fast.set", "XRT_wet.set"}));
    EXPECT_EQ(ReadBytes(SetupFile("Fast")), fast);

    // Onto another file, whatever its case: refused, both kept.
    for (const char* onto : {"wet", "WET"}) {
        SCOPED_TRACE(onto);
        EXPECT_EQ(RenameGarageFile(GarageSetupFiles, "XRT", "Fast", onto), GarageFileNameUsed);
        EXPECT_EQ(ReadBytes(SetupFile("Fast")), fast);
        EXPECT_EQ(ReadBytes(SetupFile("wet")), wet);
    }
    EXPECT_EQ(RenameGarageFile(GarageSetupFiles, "XRT", "Fast", ""), GarageFileUnnamed);
    EXPECT_EQ(RenameGarageFile(GarageSetupFiles, "XRT", "Fast", "../up"), GarageFileBadName);

    ASSERT_EQ(RenameGarageFile(GarageSetupFiles, "XRT", "Fast", "dry"), GarageFileDone);
    EXPECT_EQ(FolderNames("data/setups"), (std::vector<std::string>{"XRT_dry.set", "XRT_wet.set"}));
    EXPECT_EQ(ReadBytes(SetupFile("dry")), fast);
    // A file that is not there cannot be renamed.
    EXPECT_EQ(RenameGarageFile(GarageSetupFiles, "XRT", "gone", "back"), GarageFileFailed);
}

TEST_F(GarageFilesTest, AFailedSaveKeepsTheOldSetupAndColours)
{
    ASSERT_EQ(CreateGarageSetupFile("XRT", "fast", setup), GarageFileDone);
    ColourConfig colours;
    colours.colours[0] = {10, 20, 30, 0};
    ASSERT_EQ(CreateGarageColourFile("XRT", "red", colours), GarageFileDone);
    const std::string oldSetup = ReadBytes(SetupFile("fast"));
    const std::string oldColours = ReadBytes("data/colours/XRT_red.col");
    // The temporary file of the save cannot be made.
    fs::create_directories(SetupFile("fast") + ".tmp");
    fs::create_directories("data/colours/XRT_red.col.tmp");
    CarSetup changed = setup;
    changed.brakeBalance = 80;
    colours.colours[0] = {90, 90, 90, 0};
    EXPECT_EQ(SaveGarageSetupFile("XRT", "fast", changed), 0);
    EXPECT_EQ(SaveGarageColourFile("XRT", "red", colours), 0);
    EXPECT_EQ(ReadBytes(SetupFile("fast")), oldSetup);
    EXPECT_EQ(ReadBytes("data/colours/XRT_red.col"), oldColours);
}

TEST_F(GarageFilesTest, AReadOnlyFolderRefusesEveryChangeAndLosesNothing)
{
    ASSERT_EQ(CreateGarageSetupFile("XRT", "fast", setup), GarageFileDone);
    const std::string old = ReadBytes(SetupFile("fast"));
    const int answer = RunWithoutWriteRights(folder.Path() + "/data/setups", [] {
        CarSetup changed;
        changed.brakeBalance = 80;
        int faults = 0;
        faults |= CreateGarageSetupFile("XRT", "new", changed) != GarageFileFailed ? 1 : 0;
        faults |= SaveGarageSetupFile("XRT", "fast", changed) != 0 ? 2 : 0;
        faults |= RenameGarageFile(GarageSetupFiles, "XRT", "fast", "other") != GarageFileFailed ? 4 : 0;
        faults |= RenameGarageFile(GarageSetupFiles, "XRT", "fast", "FAST") != GarageFileFailed ? 8 : 0;
        faults |= DeleteGarageFile(GarageSetupFiles, "XRT", "fast") != GarageFileFailed ? 16 : 0;
        return faults;
    });
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(FolderNames("data/setups"), std::vector<std::string>{"XRT_fast.set"});
    EXPECT_EQ(ReadBytes(SetupFile("fast")), old);
}

TEST_F(GarageFilesTest, ListsShowTheCarsFilesWithoutTheirCode)
{
    for (const char* name : {"b", "a", "c"})
        ASSERT_EQ(CreateGarageSetupFile("XRT", name, setup), GarageFileDone);
    ASSERT_EQ(CreateGarageSetupFile("GEX", "z", setup), GarageFileDone);
    FileList list;
    ScanGarageFileList(GarageSetupFiles, "XRT", list, 1);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_STREQ(list.entries[0].name, "a");
    EXPECT_STREQ(list.entries[2].name, "c");
    ASSERT_EQ(DeleteGarageFile(GarageSetupFiles, "XRT", "b"), GarageFileDone);
    EXPECT_FALSE(fs::exists(SetupFile("b")));
    EXPECT_EQ(DeleteGarageFile(GarageSetupFiles, "XRT", "b"), GarageFileFailed);
}

// --- The garage screen over the data builder's cars.

Screen* HolderFrame(Screen* screen) { return screen; }

class GarageScreenTest : public CarFolderTest {
protected:
    void SetUp() override
    {
        CarFolderTest::SetUp();
        if (HasFatalFailure())
            return;
        fs::create_directories("data/setups");
        fs::create_directories("data/colours");
        code = CarNameTable[0].code;
        EditSettings([](SettingsRecord& s) {
            std::snprintf(s.selectedCar, sizeof s.selectedCar, "%s", CarNameTable[0].name);
            s.setupIndex = 0;
            s.coloursIndex = 0;
        });
        InitScreen(&holder, nullptr, HolderFrame, nullptr, nullptr, nullptr, 1);
        OpenChildScreen(&holder, OpenGarage(&holder, 0));
        Frame();  // the first frame in the lobby does nothing
        Frame();
        ASSERT_NE(GarageCar, nullptr);
    }
    void TearDown() override
    {
        while (holder.child) {
            CloseScreen(holder.child->child ? holder.child->child : holder.child);
            Frame();
        }
        CarFolderTest::TearDown();
    }
    GarageScreen& Garage() { return *ActiveGarageScreen; }
    void Frame()
    {
        ClearDisplayList();
        StepChildScreen(&holder);
    }
    // The item showing the text in this frame; null when none.
    const UiItem* Find(const char* text)
    {
        Frame();
        char buffer[128];
        for (int i = 0; i < DisplayList.count; ++i)
            if (std::strcmp(UiItemText(DisplayList.items[i], buffer, sizeof buffer), text) == 0)
                return &DisplayList.items[i];
        return nullptr;
    }
    bool Shows(const char* text) { return Find(text) != nullptr; }
    void Click(const char* text)
    {
        const UiItem* item = Find(text);
        ASSERT_NE(item, nullptr) << text;
        ASSERT_NE(item->action, nullptr) << text;
        item->action(item->owner, 0, item->value.Int());
    }
    // Types the name into the open text entry and accepts it.
    void Enter(const char* name)
    {
        ASSERT_NE(Garage().child, nullptr);
        SetEntryLineText(name, 0);
        TextDialogAnswer(1);
    }
    // The message dialog over the garage shows the text; it is closed.
    void ExpectMessage(const char* text)
    {
        ASSERT_NE(Garage().child, nullptr) << text;
        EXPECT_TRUE(Shows(text)) << text;
        Garage().child->key(Garage().child, 13);
        Frame();
        EXPECT_EQ(Garage().child, nullptr);
    }
    std::string SetupFile(const std::string& name) const { return "data/setups/" + code + "_" + name + ".set"; }
    // The car's personal setups on disk.
    std::vector<std::string> SetupFiles() const
    {
        std::vector<std::string> names;
        for (const std::string& name : FolderNames("data/setups"))
            if (name.rfind(code + "_", 0) == 0)
                names.push_back(name);
        return names;
    }
    // An edit on the setup pages: the brake balance changed, the garage told.
    void EditBrakeBalance(uint8_t value)
    {
        Garage().setup.brakeBalance = value;
        MakeGarageHooks().setupChanged(&Garage(), 0, 0);
    }
    CarSetup SetupOnDisk(const std::string& name)
    {
        CarSetup read;
        EXPECT_EQ(LoadSetup(read, SetupFile(name).c_str()), 1);
        return read;
    }

    TempFolder folder;
    Screen holder;
    std::string code;
};

TEST_F(GarageScreenTest, NewSetupEditUndoSaveRenameAndDeleteOnDisk)
{
    const CarSetup builtIn = GarageCar->data.setups[0].setup;
    Click("New setup");
    Enter("mine");
    ASSERT_EQ(SetupFiles(), std::vector<std::string>{code + "_mine.set"});
    EXPECT_EQ(Settings.setupIndex, -1);
    EXPECT_STREQ(Settings.setupName, "mine");
    EXPECT_EQ(ChosenSetup.index, -1);
    EXPECT_EQ(SetupsDiffer(SetupOnDisk("mine"), builtIn), 0);

    // An edit shows "Undo", which reads the file back.
    const uint8_t saved = Garage().setup.brakeBalance;
    EditBrakeBalance(uint8_t(saved + 5));
    EXPECT_EQ(GarageCar->data.setup, &Garage().setup);
    Click("Undo");
    EXPECT_EQ(Garage().setup.brakeBalance, saved);
    EXPECT_EQ(Garage().setupChanged, 0);
    EXPECT_FALSE(Shows("Undo"));

    // Another edit is saved when the choice changes.
    EditBrakeBalance(uint8_t(saved + 7));
    Click(GarageCar->data.setups[0].name);
    EXPECT_EQ(SetupOnDisk("mine").brakeBalance, saved + 7);
    EXPECT_EQ(Settings.setupIndex, 0);
    Click("mine");
    EXPECT_EQ(Garage().setup.brakeBalance, saved + 7);

    // Rename to the same name in capitals, then onto another setup.
    Click("Rename");
    Enter("MINE");
    EXPECT_EQ(SetupFiles(), std::vector<std::string>{code + "_MINE.set"});
    EXPECT_STREQ(Settings.setupName, "MINE");
    ASSERT_EQ(CreateGarageSetupFile(code.c_str(), "other", builtIn), GarageFileDone);
    ReloadGarageLists();
    Click("Rename");
    Enter("Other");
    ExpectMessage("Name is already used");
    EXPECT_EQ(SetupFiles(), (std::vector<std::string>{code + "_MINE.set", code + "_other.set"}));
    EXPECT_EQ(SetupOnDisk("MINE").brakeBalance, saved + 7);
    EXPECT_STREQ(Settings.setupName, "MINE");
    Click("New setup");
    Enter("OTHER");
    ExpectMessage("Name is already used");

    // Delete asks first; then the built-in setup is chosen again.
    Click("Delete");
    Garage().child->key(Garage().child, 'Y');
    Frame();
    EXPECT_EQ(SetupFiles(), std::vector<std::string>{code + "_other.set"});
    EXPECT_EQ(Settings.setupIndex, 0);
    EXPECT_FALSE(Shows("MINE"));
}

TEST_F(GarageScreenTest, ABuiltInSetupRefusesEditsAndKeepsItsValues)
{
    const uint8_t builtIn = Garage().setup.brakeBalance;
    EditBrakeBalance(uint8_t(builtIn + 3));
    ExpectMessage("To create a personal setup, press 'New setup' button");
    EXPECT_EQ(Garage().setup.brakeBalance, builtIn);
    EXPECT_EQ(Garage().setupChanged, 0);
    EXPECT_TRUE(SetupFiles().empty());
}

TEST_F(GarageScreenTest, LeavingSavesTheEditedSetup)
{
    Click("New setup");
    Enter("race");
    EditBrakeBalance(66);
    Click("OK");
    Frame();
    EXPECT_EQ(holder.child, nullptr);
    EXPECT_EQ(SetupOnDisk("race").brakeBalance, 66);
    EXPECT_EQ(ChosenSetup.index, -1);
    EXPECT_STREQ(ChosenSetup.name, "race");
}

TEST_F(GarageScreenTest, AReadOnlySetupFolderRefusesWithAMessageAndLosesNothing)
{
    Click("New setup");
    Enter("mine");
    EditBrakeBalance(70);
    const std::string old = ReadBytes(SetupFile("mine"));
    const int answer = RunWithoutWriteRights(folder.Path() + "/data/setups", [this] {
        int faults = 0;
        Click("Rename");
        Enter("renamed");
        faults |= Shows("Could not create file :") ? 0 : 1;
        Garage().child->key(Garage().child, 13);
        Click("New");
        Enter("second");
        faults |= Shows("Could not create file :") ? 0 : 2;
        Garage().child->key(Garage().child, 13);
        // The edit stays, marked and chosen: it was not saved.
        Click(GarageCar->data.setups[0].name);
        faults |= Garage().setupChanged == 1 && Settings.setupIndex == -1 && Shows("Could not create file :") ? 0 : 4;
        return faults;
    });
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(SetupFiles(), std::vector<std::string>{code + "_mine.set"});
    EXPECT_EQ(ReadBytes(SetupFile("mine")), old);
}

// Skins written by other programs: ImageMagick's DDS writer and cjpeg.
TEST_F(GarageScreenTest, SkinsFromImageMagickAndCjpegAreOfferedLoadAndMakeColours)
{
    const std::string picture = folder.Path() + "/skin.ppm";
    {
        std::ofstream out(picture, std::ios::binary);
        out << "P6 64 64 255\n";
        for (int i = 0; i < 64 * 64; ++i)
            out << char(i % 64 * 4) << char(i / 64 * 4) << char(200);
    }
    const std::string dds = "data/skins_dds/" + code + "_magick.dds";
    const std::string jpg = "data/skins/" + code + "_cjpeg.jpg";
    ASSERT_EQ(std::system(("/usr/bin/convert " + picture + " -define dds:compression=dxt1 " + dds).c_str()), 0);
    ASSERT_EQ(std::system(("cjpeg -quality 90 -outfile " + jpg + " " + picture).c_str()), 0);

    // Pictures are converted to compressed copies first, one a frame (the
    // other cars' pictures are left out to keep it short).
    for (const std::string& name : FolderNames("data/skins"))
        if (name.rfind(code + "_", 0) != 0)
            fs::remove("data/skins/" + name);
    Click("New colours");
    for (int frame = 0; frame < 10 && !Garage().child; ++frame)
        Frame();
    ASSERT_NE(Garage().child, nullptr);
    EXPECT_TRUE(fs::exists("data/skins_dds/" + code + "_cjpeg.dds"));
    const std::string magick = code + "_magick", cjpeg = code + "_cjpeg";
    EXPECT_TRUE(Shows(magick.c_str()));
    EXPECT_TRUE(Shows(cjpeg.c_str()));
    for (const char* skin : {"magick", "cjpeg"}) {
        SCOPED_TRACE(skin);
        EXPECT_EQ(PreloadSkin(code.c_str(), skin), 1);
        char stem[TextureNameLength + 1];
        FormatSkinName(stem, sizeof stem, code.c_str(), skin);
        EXPECT_NE(FindTexture(stem), nullptr);
    }

    // The choice makes new colours named after the skin, grey first.
    Click(magick.c_str());
    Frame();
    const std::string file = "data/colours/" + code + "_magick.col";
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(Settings.coloursIndex, -1);
    EXPECT_STREQ(Settings.coloursName, "magick");
    EXPECT_EQ(CarInfoTab, CarInfoTabColours);
    ColourConfig read;
    ASSERT_EQ(LoadColourConfig(read, file.c_str()), 1);
    EXPECT_STREQ(read.name, "magick");
    EXPECT_EQ(read.colours[0], (CarColour{160, 160, 160, 0}));
    // The header as od shows it: the magic, then the version 251 in two
    // bytes, high first.
    FILE* od = popen(("od -c -N 8 " + file).c_str(), "r");
    ASSERT_NE(od, nullptr);
    char line[128] = {};
    ASSERT_NE(fgets(line, sizeof line, od), nullptr);
    pclose(od);
    EXPECT_STREQ(line, "0000000   Q   V   N   C   F   G  \\0 373\n");

    // Rename, then delete the colours: the built-in set again.
    Click("Rename");
    Enter("Magick");
    EXPECT_TRUE(fs::exists("data/colours/" + code + "_Magick.col"));
    EXPECT_FALSE(fs::exists(file));
    Click("Delete");
    Garage().child->key(Garage().child, 'Y');
    Frame();
    EXPECT_FALSE(fs::exists("data/colours/" + code + "_Magick.col"));
    EXPECT_EQ(Settings.coloursIndex, 0);
}

// --- The garage opened from the pits during a race.

struct RaceCalls {
    std::vector<int> requests;
    std::vector<std::vector<uint8_t>> packets;
    int guestConnecting = 0;
    int countdownSeconds = 0;  // a timed start counts down while above 0
    int startBlocked = 0;
    int ringFull = 0;
    int playerFlagsSent = 0;
};
RaceCalls Calls;

class GarageRaceTest : public GarageScreenTest {
protected:
    void SetUp() override
    {
        GarageScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        Calls = {};
        RaceHooks hooks = GetRaceHooks();
        hooks.raceRequest = [](int request) { Calls.requests.push_back(request); };
        hooks.queueGamePacket = [](const uint8_t* bytes, int length) {
            Calls.packets.emplace_back(bytes, bytes + length);
        };
        hooks.frameRingNearlyFull = [](int bytes) { return bytes == JoinRecordSize ? Calls.ringFull : 0; };
        SetRaceHooks(hooks);
        FrontEndHooks frontEnd = GetFrontEndHooks();
        frontEnd.guestConnecting = [] { return Calls.guestConnecting; };
        frontEnd.startBlocked = [] { return Calls.startBlocked; };
        SetFrontEndHooks(frontEnd);
        RaceMenuHooks menu;
        menu.formatStartCountdown = [](char* output, int size, const char* text) {
            if (Calls.countdownSeconds <= 0)
                return 0;
            std::snprintf(output, size_t(size), "%s (%d)", text, Calls.countdownSeconds);
            return 1;
        };
        SetRaceMenuHooks(menu);
        CommandHooks commands = GetCommandHooks();
        commands.sendPlayerFlags = [] { ++Calls.playerFlagsSent; };
        SetCommandHooks(commands);
        Race& race = CreateCurrentRace();
        PlayerDescriptor driver;
        std::snprintf(driver.name, sizeof driver.name, "Driver");
        driver.type = PlayerLocal;
        driver.playerId = 7;
        slot = PlayerSlotAdd(race, driver);
        ASSERT_GE(slot, 0);
        SetGameKind(GameKindRacing);
        EditSettings([](SettingsRecord& s) {
            s.fuelStart = 45;
            s.fuelPit = 20;
            s.tyreLimit = 35;
            s.strategy = 1;
        });
    }
    void TearDown() override
    {
        ResetFrontEndHooks();
        SetRaceMenuHooks(RaceMenuHooks{});
        SetCommandHooks(CommandHooks{});
        GarageScreenTest::TearDown();
    }
    void LeaveRace() { PlayerSlotSetFlags(*CurrentRace, slot, PlayerLeftRace, PlayerLeftRace); }
    int slot = -1;
};

// Each way back saves what was edited and asks the race for it; joining
// and watching leave the garage at once.
TEST_F(GarageRaceTest, JoinAndSpectateAskTheRaceAndLeave)
{
    struct Case {
        bool inRace;
        const char* button;
        int request;
    };
    for (const Case& c : {Case{true, "spectate", RaceRequestSpectate}, Case{false, "join", RaceRequestJoin}}) {
        SCOPED_TRACE(c.button);
        if (!ActiveGarageScreen) {
            OpenChildScreen(&holder, OpenGarage(&holder, 0));
            Frame();
        }
        if (!c.inRace)
            LeaveRace();
        EXPECT_EQ(Shows("OK"), c.inRace);
        EXPECT_EQ(Shows("join"), !c.inRace);
        Calls.requests.clear();
        Click(c.button);
        Frame();
        EXPECT_EQ(Calls.requests, std::vector<int>{c.request});
        EXPECT_EQ(ActiveGarageScreen, nullptr);
    }
}

// "OK" sends the start options changed in the garage once, then the driver
// takes the car again; the garage waits for that and closes once it was
// processed.
TEST_F(GarageRaceTest, OkSendsChangedStartOptionsThenWaitsForTheRejoin)
{
    Garage().fuelChanged = 1;
    Click("OK");
    ASSERT_FALSE(Calls.packets.empty());
    EXPECT_EQ(Calls.packets[0], (std::vector<uint8_t>{56, 7, 0, 0, 45, 20, 35, 1}));
    EXPECT_EQ(Garage().fuelChanged, 0);
    ASSERT_EQ(Garage().joining, 1);
    EXPECT_EQ(Calls.playerFlagsSent, 1);
    EXPECT_TRUE(Shows("OK"));
    EXPECT_FALSE(Shows("spectate"));
    // A second press sends nothing more.
    const size_t sent = Calls.packets.size();
    JoinFromGarage(&Garage(), 0, GarageRejoin);
    EXPECT_EQ(Calls.packets.size(), sent);
    // The rejoin processed: the garage closes.
    PlayerSlotMarkCarBlockArrived(*CurrentRace, slot);
    Frame();
    Frame();
    EXPECT_EQ(ActiveGarageScreen, nullptr);
}

// Before the driver takes the car again: nothing at all while a timed
// start counts down (the first button shows the seconds left and is
// inert); a car on the layout's start or a full frame ring refuse with a
// notice, after the changed start options went out.
TEST_F(GarageRaceTest, OkWaitsForTheStartCountdownAndRefusesABlockedStartOrAFullRing)
{
    struct Case {
        const char* name;
        int countdown, blocked, ringFull;
        size_t packets;       // packets sent: the start options, then the driver's car record
        const char* notice;   // the last notice, "" none
        int joining;
    };
    const Case cases[] = {
        {"countdown", 9, 0, 0, 0, "", 0},
        {"start blocked", 0, 1, 0, 1, "Could not join : Start is blocked", 0},
        {"ring full", 0, 0, 1, 1, "Avoiding buffer overflow", 0},
        {"free", 0, 0, 0, 2, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Calls.packets.clear();
        Calls.playerFlagsSent = 0;
        Calls.countdownSeconds = c.countdown;
        Calls.startBlocked = c.blocked;
        Calls.ringFull = c.ringFull;
        RetireAllMessages();
        Garage().fuelChanged = 1;
        if (c.countdown) {
            const UiItem* button = Find("OK (9)");
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->action, nullptr);
            EXPECT_FALSE(Shows("OK"));
        }
        JoinFromGarage(&Garage(), 0, GarageRejoin);
        EXPECT_EQ(Calls.packets.size(), c.packets);
        EXPECT_EQ(Garage().fuelChanged, c.packets ? 0 : 1);
        const std::string notice =
            MessageList.visibleCount ? MessageList.visible[size_t(MessageList.visibleCount - 1)].text : "";
        EXPECT_EQ(notice, c.notice);
        EXPECT_EQ(Garage().joining, c.joining);
        EXPECT_EQ(Calls.playerFlagsSent, c.joining);
    }
}

// A driver out of the race sees the countdown on "join", which waits too.
TEST_F(GarageRaceTest, JoinShowsTheStartCountdownAndWaitsForIt)
{
    LeaveRace();
    Calls.countdownSeconds = 4;
    const UiItem* button = Find("join (4)");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->action, nullptr);
    Calls.countdownSeconds = 0;
    EXPECT_TRUE(Shows("join"));
}

// While a guest connects the way back waits, showing what it waits for,
// and is taken once the guest is in.
TEST_F(GarageRaceTest, AWayBackWaitsWhileAGuestConnects)
{
    LeaveRace();
    Calls.guestConnecting = 1;
    Click("join");
    EXPECT_TRUE(Calls.requests.empty());
    EXPECT_EQ(Garage().pendingJoin, GarageJoinRace);
    EXPECT_TRUE(Shows("join"));
    EXPECT_FALSE(Shows("spectate"));
    Calls.guestConnecting = 0;
    Frame();
    Frame();
    EXPECT_EQ(Calls.requests, std::vector<int>{RaceRequestJoin});
    EXPECT_EQ(ActiveGarageScreen, nullptr);
}

// The "Force" pair switches the force display that draws every car by its
// wheels and forces; the active side is the selected one, and leaving the
// garage switches the display off again.
TEST_F(GarageScreenTest, TheForcePairSwitchesTheForceDisplayUntilTheGarageCloses)
{
    // The pair's button with the text in the force row, in this frame.
    const auto forceButton = [&](const char* text) -> const UiItem* {
        Frame();
        char buffer[128];
        for (int i = 0; i < DisplayList.count; ++i) {
            const UiItem& item = DisplayList.items[i];
            if (item.y1 == 0.3f && item.action && std::strcmp(UiItemText(item, buffer, sizeof buffer), text) == 0)
                return &item;
        }
        return nullptr;
    };
    ASSERT_TRUE(Shows("Force"));
    for (const int on : {1, 0, 1}) {
        SCOPED_TRACE(on);
        const UiItem* button = forceButton(on ? "On" : "Off");
        ASSERT_NE(button, nullptr);
        button->action(button->owner, 0, button->value.Int());
        EXPECT_EQ(SessionDisplayWords.forceDisplay, on);
        EXPECT_EQ(forceButton(on ? "On" : "Off")->colour, InterfaceColour(UiColour::TextSelected));
        EXPECT_EQ(forceButton(on ? "Off" : "On")->colour, InterfaceColour(UiColour::TextUnselected));
    }
    CloseScreen(&Garage());
    Frame();
    EXPECT_EQ(ActiveGarageScreen, nullptr);
    EXPECT_EQ(SessionDisplayWords.forceDisplay, 0);
}

// The suspension view: the colour sets and the title give way to the axle
// displays, and the car is stepped on its own each frame.
TEST_F(GarageScreenTest, TheSuspensionViewStepsTheCarInPlaceOfTheColourSets)
{
    EXPECT_TRUE(Shows(CarNameTable[0].name));
    EXPECT_TRUE(Shows("New colours"));
    const UiItem* on = nullptr;
    Frame();
    char buffer[128];
    for (int i = 0; i < DisplayList.count && !on; ++i)
        if (std::strcmp(UiItemText(DisplayList.items[i], buffer, sizeof buffer), "On") == 0 &&
            DisplayList.items[i].action == SetGarageSuspensionView)
            on = &DisplayList.items[i];
    ASSERT_NE(on, nullptr);
    on->action(on->owner, 0, on->value.Int());
    EXPECT_EQ(Garage().suspensionView, 1);
    const uint32_t before = GarageCar->race.stepCounter;
    GameTimeRecord time = GameTime;
    time.frameStepMs = 20;
    SetGameTime(time);
    Frame();
    EXPECT_GT(GarageCar->race.stepCounter, before);
    EXPECT_FALSE(Shows(CarNameTable[0].name));
    EXPECT_FALSE(Shows("New colours"));
}

} // namespace
