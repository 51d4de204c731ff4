// Keeping a drive's replay on real files: the automatic name (the driver
// chosen, the track code, the car's short code, the finishing text), a name
// already taken never replaced, and the save dialog's name replacing only
// the replay the dialog asked about.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "net_fixture.h"
#include "net/spr_replay.h"
#include "vehicle/services.h"

namespace {

namespace fs = std::filesystem;

constexpr int CarIndex = 2;

struct Driver {
    const char* name;
    int type;
};

class SprSavingTest : public NetTest {
protected:
    void SetUp() override
    {
        NetTest::SetUp();
        fs::create_directories("data/spr");
    }

    // The race on "Dockside", configuration 2 reversed, with the drivers;
    // the last one drives a car when withCar is set, showing the tag.
    Race& MakeRace(const std::vector<Driver>& drivers, bool withCar, const char* tag)
    {
        Race& race = CreateCurrentRace();
        SetRaceTrack(race, "Dockside", 2, 1, 0);
        for (size_t i = 0; i < drivers.size(); ++i) {
            PlayerDescriptor d;
            std::snprintf(d.name, sizeof d.name, "%s", drivers[i].name);
            d.type = static_cast<uint8_t>(drivers[i].type);
            d.playerId = static_cast<uint8_t>(i + 1);
            const int slot = PlayerSlotAdd(race, d);
            PlayerCarBlock block = race.players[slot].carBlock;
            CopyFixedString(block.carName, CarNameTable[CarIndex].name, sizeof block.carName);
            PlayerSlotSetCarBlock(race, slot, block);
            if (withCar && i + 1 == drivers.size()) {
                auto* car = new CarObject;
                ConstructCar(*car);
                if (tag)
                    SetCarStatusTag(*car, 0, tag);
                PlayerSlotGiveCar(race, slot, car);
            }
        }
        return race;
    }

    static void WriteReplay(const std::string& name, const std::string& bytes)
    {
        std::ofstream("data/spr/" + name + ".spr", std::ios::binary) << bytes;
    }
    static std::string ReadReplay(const std::string& name)
    {
        std::ifstream in("data/spr/" + name + ".spr", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static bool Exists(const std::string& name) { return fs::exists("data/spr/" + name + ".spr"); }
};

TEST_F(SprSavingTest, TheAutomaticNameSaysWhoDroveWhereInWhatAndHowItEnded)
{
    const std::string car = CarNameTable[CarIndex].code;
    struct Case {
        const char* what;
        std::vector<Driver> drivers;
        bool withCar;
        const char* tag;
        std::string expected;
    } cases[] = {
        {"no local driver: the track code alone", {{"Remote", PlayerRemote}}, true, nullptr, "DO2R"},
        {"the last local driver, colour codes removed, without a car",
         {{"First", PlayerLocal}, {"^1Fast ^7Driver", PlayerLocal}}, false, nullptr, "Fast Driver_DO2R"},
        {"with a car, no finishing text", {{"AI", PlayerAi}, {"Driver", PlayerLocal}}, true, nullptr,
         "Driver_DO2R_" + car},
        {"with a car that won", {{"Driver", PlayerLocal}}, true, "WINNER", "Driver_DO2R_" + car + "_WINNER"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeRace(c.drivers, c.withCar, c.tag);
        WriteReplay(TemporarySprName, "recording");
        ASSERT_EQ(SaveSpr(), 1);
        EXPECT_EQ(ReadReplay(c.expected), "recording");
        EXPECT_FALSE(Exists(TemporarySprName));
        EXPECT_EQ(SprReplayName(), c.expected);
        FreeCurrentRace();
    }
}

TEST_F(SprSavingTest, AnAutomaticNameAlreadyTakenIsNumberedAndNeverReplaced)
{
    MakeRace({{"Driver", PlayerLocal}}, false, nullptr);
    WriteReplay("Driver_DO2R", "the user's own");
    for (const char* expected : {"Driver_DO2R_2", "Driver_DO2R_3"}) {
        WriteReplay(TemporarySprName, expected);
        ASSERT_EQ(SaveSpr(), 1);
        EXPECT_EQ(ReadReplay(expected), expected);
    }
    EXPECT_EQ(ReadReplay("Driver_DO2R"), "the user's own");
}

// The save dialog asks before the typed name's replay is replaced; a name
// that changes on its way to the disk names a file the dialog never asked
// about, which is therefore kept.
TEST_F(SprSavingTest, TheSaveDialogReplacesOnlyTheReplayItAskedAbout)
{
    struct Case {
        const char* typed;
        const char* existing;  // a user's replay already there; null none
        const char* saved;
        bool existingKept;
    } cases[] = {
        {"fresh", nullptr, "fresh", false},
        {"keep", "keep", "keep", false},
        {"a.b", "a_b", "a_b_2", true},
        {"x:y", "xy", "xy_2", true},
    };
    MakeRace({{"Driver", PlayerLocal}}, false, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        if (c.existing)
            WriteReplay(c.existing, "the user's own");
        WriteReplay(TemporarySprName, "recording");
        SaveSprDialogDone(nullptr, c.typed, 0);
        EXPECT_EQ(ReadReplay(c.saved), "recording");
        if (c.existing) {
            EXPECT_EQ(ReadReplay(c.existing) == "the user's own", c.existingKept);
        }
    }
}

} // namespace
