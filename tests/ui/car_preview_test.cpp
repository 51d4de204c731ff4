// The race setup's preview car and the race's skins loaded ahead, on the
// null graphics device over the data builder's cars and skins: one skin a
// call in slot order, cars before helmets, a missing skin's default in its
// place, a slot that changes skin loading again; and the preview car as
// its car, colours and plate ask.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/gfx_null.h"
#include "world/services.h"
#include "support/temp_folder.h"
#include "car_folder_fixture.h"

namespace {

namespace fs = std::filesystem;

class CarPreviewTest : public CarFolderTest {
protected:
    void SetUp() override
    {
        CarFolderTest::SetUp();
        if (HasFatalFailure())
            return;
        race = &CreateCurrentRace();
    }
    void TearDown() override
    {
        FreePreviewCar(preview);
        FreeCurrentRace();
        CarFolderTest::TearDown();
    }
    void AddDriver(int car, const char* skin, const char* helmet)
    {
        PlayerDescriptor driver;
        driver.playerId = uint8_t(race->playerCount + 1);
        driver.type = PlayerAi;
        std::snprintf(driver.helmetSkin, sizeof driver.helmetSkin, "%s", helmet);
        const int slot = PlayerSlotAdd(*race, driver);
        ASSERT_GE(slot, 0);
        PlayerCarBlock block;
        std::snprintf(block.carName, sizeof block.carName, "%s", CarNameTable[car].name);
        std::memcpy(block.colours.name, skin, std::strlen(skin));
        PlayerSlotSetCarBlock(*race, slot, block);
    }
    // The skin textures loaded, by name.
    static bool Loaded(const std::string& stem) { return FindTexture(stem.c_str()) != nullptr; }

    TempFolder folder;
    Race* race = nullptr;
    CarPreviewRecord preview;
};

TEST_F(CarPreviewTest, SkinsLoadOneACallCarsFirstThenHelmets)
{
    const std::string a = CarNameTable[0].code, b = CarNameTable[1].code;
    AddDriver(0, "DEFAULT", "DEFAULT");
    AddDriver(1, "NOSUCH", "");
    const std::string steps[] = {a + "_DEFAULT", b + "_DEFAULT", "HEL_DEFAULT"};
    for (const std::string& stem : steps) {
        SCOPED_TRACE(stem);
        EXPECT_FALSE(Loaded(stem));
        EXPECT_EQ(PreloadNextSkin(preview, *race), 1);
        EXPECT_TRUE(Loaded(stem));
    }
    // Everything is loaded: nothing more.
    EXPECT_EQ(PreloadNextSkin(preview, *race), 0);
    // A driver who changes skin loads again; the marks cleared load all.
    PlayerCarBlock block = race->players[0].carBlock;
    std::memcpy(block.colours.name, "OTHER\0\0", 7);
    PlayerSlotSetCarBlock(*race, 0, block);
    EXPECT_EQ(PreloadNextSkin(preview, *race), 1);
    EXPECT_EQ(PreloadNextSkin(preview, *race), 0);
    ClearSkinMarks(preview);
    int loads = 0;
    while (PreloadNextSkin(preview, *race) == 1 && loads < 10)
        ++loads;
    EXPECT_EQ(loads, 3);
}

TEST_F(CarPreviewTest, SkinNameThatLeavesItsFolderLoadsTheDefault)
{
    const std::string code = CarNameTable[0].code;
    EXPECT_EQ(PreloadSkin(code.c_str(), "../../cfg"), 1);
    EXPECT_TRUE(Loaded(code + "_DEFAULT"));
}

TEST_F(CarPreviewTest, PreviewCarIsTheCarItsSetupColoursAndPlateAsk)
{
    // The car's first built-in setup, as a driver's setup file gives it.
    CarSetup setup;
    {
        CarObject source;
        ConstructCar(source);
        ASSERT_EQ(LoadCarData(source, CarNameTable[2].code, 0, 0, nullptr, 0, nullptr), 1) << folder.ReadFile("deb.log");
        setup = *source.data.setup;
        DestroyCar(source);
    }
    ColourConfig colours;
    std::memcpy(colours.name, "DEFAULT", 7);
    EXPECT_EQ(LoadPreviewCar(preview, "", 0, setup, colours, "QV 1"), 0);
    EXPECT_EQ(preview.car, nullptr);
    EXPECT_EQ(LoadPreviewCar(preview, "No Such Car", 0, setup, colours, "QV 1"), 0);
    EXPECT_EQ(preview.car, nullptr);

    ASSERT_EQ(LoadPreviewCar(preview, CarNameTable[2].name, 5, setup, colours, "QV 1"), 1);
    ASSERT_NE(preview.car, nullptr);
    EXPECT_STREQ(preview.carName, CarNameTable[2].name);
    EXPECT_EQ(preview.flags, 5);
    EXPECT_EQ(preview.car->data.setup, &preview.setup);
    EXPECT_EQ(std::string(preview.car->data.plateText, 4), "QV 1");
    EXPECT_STREQ(preview.car->data.skinName, "DEFAULT");

    // The turntable turns 4 units a millisecond while a world is loaded;
    // without one it stands.
    GameTimeRecord time = GameTime;
    time.frameStepMs = 100;
    SetGameTime(time);
    SetSkipDrawing(0);
    DrawPreviewCar(preview, -0.05f, 0.65f);
    EXPECT_EQ(preview.heading, 0);
}

} // namespace
