// Driver profiles as files on a file system that tells case apart: renames
// in other case, onto another profile and in a folder that cannot be
// written, creating, choosing and deleting, the last of them with the
// only profile. Nothing refused or failed may lose a driver.
#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tables_fixture.h"
#include "ui/driver_profiles.h"

namespace {

namespace fs = std::filesystem;

// While it lives, the folder cannot be written to: its mode is read-only,
// and a test run as root gives up its right to write past modes.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const std::string& path) : path(path)
    {
        chmod(path.c_str(), 0555);
        header.version = _LINUX_CAPABILITY_VERSION_3;
        if (syscall(SYS_capget, &header, saved) == 0) {
            __user_cap_data_struct changed[2] = {saved[0], saved[1]};
            changed[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
            dropped = syscall(SYS_capset, &header, changed) == 0;
        }
    }
    ~ReadOnlyFolder()
    {
        if (dropped)
            syscall(SYS_capset, &header, saved);
        chmod(path.c_str(), 0755);
    }

private:
    std::string path;
    __user_cap_header_struct header{};
    __user_cap_data_struct saved[2]{};
    bool dropped = false;
};

class DriverProfilesTest : public UiTablesTest {
protected:
    void SetUp() override
    {
        UiTablesTest::SetUp();
        fs::create_directories("data/misc");
    }
    // A profile on disk made the way the program makes it, with its plate
    // and figure as a mark of whose it is.
    void MakeProfile(const char* name, const char* plate, int figure)
    {
        TakeName(name);
        EditPlayerProfile([&](PlayerProfileRecord& p) {
            std::memset(p.numberPlate, 0, sizeof p.numberPlate);
            std::memcpy(p.numberPlate, plate, std::strlen(plate));
            p.driverFigure = figure;
        });
        ASSERT_EQ(SaveProfile(), 1) << name;
    }
    void TakeName(const char* name)
    {
        EditSettings([name](SettingsRecord& s) { CopyFixedString(s.plyName, name, sizeof s.plyName); });
    }
    // The profile files as the folder spells them.
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator("data/misc"))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string Plate() const { return std::string(PlayerProfile.numberPlate, strnlen(PlayerProfile.numberPlate, 8)); }
    // The figure the named file holds, read back through the loader.
    int FigureOnDisk(const char* name)
    {
        const PlayerProfileRecord before = PlayerProfile;
        char record[DriverRecordSize];
        SaveDriverRecord(record);
        TakeName(name);
        const int figure = LoadProfile(false) ? PlayerProfile.driverFigure : -1;
        SetPlayerProfile(before);
        RestoreDriverRecord(record);
        return figure;
    }
};

TEST_F(DriverProfilesTest, RenamingKeepsTheDriverAndMovesItsFile)
{
    struct Case {
        const char* name;
        const char* to;
        int result;
        std::vector<std::string> files;
        const char* driver;
    };
    const Case cases[] = {
        {"another name", "Robert", ProfileDone, {"Alice.ply", "Robert.ply"}, "Robert"},
        {"the same name in other case", "BOB", ProfileDone, {"Alice.ply", "BOB.ply"}, "BOB"},
        {"the same name", "Bob", ProfileDone, {"Alice.ply", "Bob.ply"}, "Bob"},
        {"another driver's name", "Alice", ProfileExists, {"Alice.ply", "Bob.ply"}, "Bob"},
        {"another driver's name in other case", "aLiCe", ProfileExists, {"Alice.ply", "Bob.ply"}, "Bob"},
        {"no name", "", ProfileNoName, {"Alice.ply", "Bob.ply"}, "Bob"},
        {"a name that leads out of the folder", "..", ProfileNotSaved, {"Alice.ply", "Bob.ply"}, "Bob"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all("data/misc");
        fs::create_directories("data/misc");
        MakeProfile("Alice", "AL 1", 3);
        MakeProfile("Bob", "BOB 2", 7);
        EXPECT_EQ(RenameDriverProfile(c.to), c.result);
        EXPECT_EQ(Files(), c.files);
        EXPECT_STREQ(Settings.plyName, c.driver);
        EXPECT_EQ(Plate(), "BOB 2");
        EXPECT_EQ(FigureOnDisk(c.driver), 7) << "the driver's own file holds the driver";
        EXPECT_EQ(FigureOnDisk("Alice"), 3);
    }
}

TEST_F(DriverProfilesTest, ARenameThatCannotBeWrittenLosesNothing)
{
    MakeProfile("Bob", "BOB 2", 7);
    const std::string before = folder.ReadFile("data/misc/Bob.ply");
    for (const char* to : {"Robert", "BOB"}) {
        SCOPED_TRACE(to);
        {
            ReadOnlyFolder readOnly("data/misc");
            EXPECT_EQ(RenameDriverProfile(to), ProfileNotSaved);
        }
        EXPECT_EQ(Files(), std::vector<std::string>{"Bob.ply"});
        EXPECT_EQ(folder.ReadFile("data/misc/Bob.ply"), before);
        EXPECT_STREQ(Settings.plyName, "Bob");
        EXPECT_EQ(Plate(), "BOB 2");
    }
}

TEST_F(DriverProfilesTest, ANewDriverStartsFromTheDefaultsAndARefusedOneChangesNothing)
{
    MakeProfile("Bob", "BOB 2", 7);
    EXPECT_EQ(CreateDriverProfile("bob"), ProfileExists);
    EXPECT_EQ(CreateDriverProfile(""), ProfileNoName);
    {
        ReadOnlyFolder readOnly("data/misc");
        EXPECT_EQ(CreateDriverProfile("Carol"), ProfileNotSaved);
    }
    EXPECT_STREQ(Settings.plyName, "Bob");
    EXPECT_EQ(Plate(), "BOB 2");
    EXPECT_EQ(Files(), std::vector<std::string>{"Bob.ply"});

    ASSERT_EQ(CreateDriverProfile("Carol"), ProfileDone);
    EXPECT_STREQ(Settings.plyName, "Carol");
    EXPECT_EQ(Plate(), "");
    EXPECT_EQ(PlayerProfile.driverFigure, 32);
    EXPECT_EQ(Files(), (std::vector<std::string>{"Bob.ply", "Carol.ply"}));
    EXPECT_EQ(FigureOnDisk("Bob"), 7);
}

TEST_F(DriverProfilesTest, ChoosingAProfileThatCannotBeReadKeepsTheDriver)
{
    MakeProfile("Alice", "AL 1", 3);
    MakeProfile("Bob", "BOB 2", 7);
    folder.WriteFile("data/misc/Broken.ply", "QVNPLY");
    EXPECT_EQ(ChooseDriverProfile("Broken"), ProfileNotLoaded);
    EXPECT_STREQ(Settings.plyName, "Bob");
    EXPECT_EQ(Plate(), "BOB 2");
    EXPECT_EQ(ChooseDriverProfile("Alice"), ProfileDone);
    EXPECT_STREQ(Settings.plyName, "Alice");
    EXPECT_EQ(Plate(), "AL 1");
}

TEST_F(DriverProfilesTest, DeletingTheDriverLoadsTheFirstRemainingOrTheDefaults)
{
    MakeProfile("Alice", "AL 1", 3);
    MakeProfile("Bob", "BOB 2", 7);
    ChooseDriverProfile("Alice");
    // The first listed is the deleted driver itself: the next one follows.
    ASSERT_EQ(DeleteDriverProfile(), ProfileDone);
    EXPECT_EQ(Files(), std::vector<std::string>{"Bob.ply"});
    EXPECT_STREQ(Settings.plyName, "Bob");
    EXPECT_EQ(Plate(), "BOB 2");
    EXPECT_EQ(PlayerProfile.driverFigure, 7);

    // The only profile: the defaults with no name, and nothing written.
    ASSERT_EQ(DeleteDriverProfile(), ProfileDone);
    EXPECT_TRUE(Files().empty());
    EXPECT_STREQ(Settings.plyName, "");
    EXPECT_EQ(Plate(), "");
    EXPECT_EQ(PlayerProfile.driverFigure, 32);
    SaveAllConfig();
    EXPECT_TRUE(Files().empty());
}

TEST_F(DriverProfilesTest, ADeleteThatCannotRemoveTheFileKeepsTheDriver)
{
    MakeProfile("Bob", "BOB 2", 7);
    {
        ReadOnlyFolder readOnly("data/misc");
        EXPECT_EQ(DeleteDriverProfile(), ProfileNotSaved);
    }
    EXPECT_EQ(Files(), std::vector<std::string>{"Bob.ply"});
    EXPECT_STREQ(Settings.plyName, "Bob");
    EXPECT_EQ(Plate(), "BOB 2");
}

} // namespace

namespace {

Screen* StayingFrame(Screen* screen) { return screen; }

// Whether the race takes the driver's new name: the tests' stand-in for
// the network's name check.
int NameChangesAccepted = 1;
int NameChangesAsked = 0;

class DriverTabTest : public DriverProfilesTest {
protected:
    void SetUp() override
    {
        DriverProfilesTest::SetUp();
        NameChangesAccepted = 1;
        NameChangesAsked = 0;
        FrontEndHooks hooks = GetFrontEndHooks();
        hooks.sendNameChange = [](Screen*, const char*, int, int, int) {
            ++NameChangesAsked;
            return NameChangesAccepted;
        };
        SetFrontEndHooks(hooks);
        InitScreen(&parent, nullptr, StayingFrame, nullptr, nullptr, nullptr, 1);
    }
    void TearDown() override
    {
        SetQuitState(0);
        NameChangesAccepted = 1;
        for (int i = 0; i < 4 && parent.child != nullptr; ++i) {
            if (parent.child->alive)
                CloseScreen(parent.child);
            Frame();
        }
        DriverProfilesTest::TearDown();
    }
    void Frame()
    {
        ClearDisplayList();
        StepChildScreen(&parent);
    }
    Screen parent;
};

// A name the race refuses keeps the tab open; during a quit the tab puts
// the name it opened with back and closes, so that the quit can finish.
TEST_F(DriverTabTest, ARefusedNameKeepsTheTabOpenExceptDuringAQuit)
{
    MakeProfile("Bob", "BOB 2", 7);
    Screen* tab = OpenChildScreen(&parent, OpenDriverTab(&parent, 0));
    Frame();
    ASSERT_EQ(RenameDriverProfile("Robert"), ProfileDone);
    NameChangesAccepted = 0;
    CloseScreen(tab);
    Frame();
    Frame();
    ASSERT_EQ(parent.child, tab) << "the refused tab stays";
    EXPECT_TRUE(tab->alive);
    EXPECT_STREQ(Settings.plyName, "Robert");

    SetQuitState(1);
    for (int i = 0; i < 3 && parent.child != nullptr; ++i)
        Frame();
    EXPECT_EQ(parent.child, nullptr) << "the quit is not held up";
    EXPECT_STREQ(Settings.plyName, "Bob");
    EXPECT_EQ(Plate(), "BOB 2");
    EXPECT_GE(NameChangesAsked, 2);
}

// The welcome page takes no keys, so that the first run cannot be left
// by Escape; the normal tab closes on it.
TEST_F(DriverTabTest, TheWelcomePageIgnoresKeys)
{
    for (int welcome : {1, 0}) {
        SCOPED_TRACE(welcome);
        Screen* tab = OpenChildScreen(&parent, OpenDriverTab(&parent, welcome));
        Frame();
        tab->key(tab, 27);
        EXPECT_EQ(tab->alive != 0, welcome == 1);
        if (tab->alive)
            CloseScreen(tab);
        Frame();
        EXPECT_EQ(parent.child, nullptr);
    }
}

} // namespace
