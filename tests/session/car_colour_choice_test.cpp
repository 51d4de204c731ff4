// The colours a car block takes from colour files on disk: the player's
// chosen personal colours, an AI driver's own colour file, and the car
// data's first set when the choice is built-in, the file is missing or
// short, or its name holds a path.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "session/local.h"
#include "site_fixture.h"
#include "vehicle/services.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* TestCar = "WQ SPORT";

ColourConfig MakeColours(const char* skin, uint8_t shade)
{
    ColourConfig colours;
    std::snprintf(colours.name, sizeof colours.name, "%s", skin);
    for (int i = 0; i < 8; ++i)
        colours.colours[i] = {uint8_t(shade + i), uint8_t(shade / 2), uint8_t(200 - i), 0};
    return colours;
}

class CarColourChoiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetCoreTables();
        ResetVehicleTables();
        ResetSessionTables();
        ASSERT_TRUE(EnterGameFolder(previous));
        code = GetCarCode(TestCar);
        ASSERT_NE(code, nullptr);
        CarObject* car = CreateCarFromVeh(code);
        ASSERT_NE(car, nullptr);
        ASSERT_GT(car->data.colourCount, 0);
        firstSet = car->data.colours[0];
        DestroyRaceCar(car);
    }
    void TearDown() override
    {
        for (const std::string& file : written)
            fs::remove(file);
        std::filesystem::current_path(previous);
        ResetSessionTables();
        ResetVehicleTables();
    }
    // A colour file of the test car on disk; its path is removed after the
    // test.
    std::string WriteColourFile(const char* name, const ColourConfig& colours)
    {
        const std::string path = std::string("data/colours/") + code + "_" + name + ".col";
        fs::create_directories("data/colours");
        EXPECT_EQ(SaveColourConfig(colours, path.c_str()), 1);
        written.push_back(path);
        return path;
    }
    static void ChooseColours(int index, const char* name)
    {
        EditSettings([&](SettingsRecord& s) {
            s.coloursIndex = index;
            CopyFixedString(s.coloursName, name, sizeof s.coloursName);
        });
    }

    fs::path previous;
    const char* code = nullptr;
    ColourConfig firstSet;
    std::vector<std::string> written;
};

TEST_F(CarColourChoiceTest, ThePlayersChosenColourFileDressesTheCar)
{
    const ColourConfig mine = MakeColours("JUNE_BLUE", 40);
    WriteColourFile("Mine", mine);
    ChooseColours(-1, "Mine");
    PlayerCarBlock block;
    SetPlayerCarFromName(block, TestCar);
    EXPECT_FALSE(ColourConfigsDiffer(block.colours, mine));
}

TEST_F(CarColourChoiceTest, AnAiDriversOwnColourFileDressesItsCar)
{
    const ColourConfig own = MakeColours("RACER", 90);
    CopyFixedString(MutableDriverNameTable[0].name, "Ann Eckel", sizeof MutableDriverNameTable[0].name);
    WriteColourFile("Ann Eckel", own);
    PlayerCarBlock block;
    SetAiPlayerCar(block, 0, TestCar);
    EXPECT_FALSE(ColourConfigsDiffer(block.colours, own));
}

// Every choice that finds no usable file gives the car data's first set
// and never a half-read record.
TEST_F(CarColourChoiceTest, NoUsableFileGivesTheCarDatasFirstSet)
{
    WriteColourFile("Other", MakeColours("OTHER", 10));
    // A file cut short in its colours.
    const std::string shortFile = WriteColourFile("Short", MakeColours("SHORT", 20));
    fs::resize_file(shortFile, fs::file_size(shortFile) - 20);
    struct Case {
        int index;
        const char* name;
    };
    for (const Case& c : {Case{0, "Other"}, Case{-1, "Missing"}, Case{-1, "Short"}, Case{-1, ""},
                          Case{-1, "../colours/Other"}}) {
        ChooseColours(c.index, c.name);
        PlayerCarBlock block;
        SetPlayerCarFromName(block, TestCar);
        EXPECT_FALSE(ColourConfigsDiffer(block.colours, firstSet)) << c.index << " " << c.name;
    }
}

} // namespace
