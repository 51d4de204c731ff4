// What the tests that draw cars on OpenGL (Mesa in a private X server)
// share: the data builder's cars, skins, set-ups, colours, figures and font
// copied into the test's folder, fresh tables with the drawing hooks
// installed, the interface's font loaded, the device open, and the
// drivers' figures and helmet loaded.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/services.h"
#include "support/bmp_picture.h"
#include "support/built_game.h"
#include "support/gl_device.h"
#include "support/temp_folder.h"
#include "support/x_server.h"
#include "ui/services.h"
#include "vehicle/services.h"
#include "world/services.h"

// A picture of 0xAARRGGBB pixels, row by row.
struct Pixels {
    int width = 0, height = 0;
    std::vector<uint32_t> argb;

    uint32_t At(int x, int y) const { return argb[size_t(y) * size_t(width) + size_t(x)]; }
};

// The back buffer as the program's screenshot writes it.
inline Pixels BackBuffer()
{
    Pixels p;
    EXPECT_EQ(SaveScreenshot("shot.bmp"), 0);
    const BmpPicture picture = ReadBmpPicture("shot.bmp");
    p.width = picture.width;
    p.height = picture.height;
    for (int y = 0; y < p.height; y++)
        for (int x = 0; x < p.width; x++) {
            const uint8_t* c = picture.At(x, y);
            p.argb.push_back(0xFF000000u | uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2]);
        }
    return p;
}

class CarGlTest : public ::testing::Test {
protected:
    // The built game the test copies from, made once per binary under the
    // build folder's name stem.
    explicit CarGlTest(const char* gameStem) : gameStem(gameStem) {}

    void SetUp() override
    {
        ASSERT_NE(KeptGlSystem(), nullptr) << "no OpenGL back end on the private X server";
        static BuiltGame game(std::string(QV_BINARY_DIR) + "/tests/ui/" + gameStem);
        ASSERT_FALSE(game.path.empty()) << "the data builder failed";
        CopyGameData(game.path, folder.Path(),
                     {"veh", "engine", "skins", "colours", "setups", "hmn", "pic", "abc", "move"});
        ResetCoreTables();
        ResetGraphicsTables();
        ResetWorldTables();
        ResetVehicleTables();
        ResetUiTables();
        InstallWorldVehicleHooks();
        InstallGraphicsWorldHooks();
        InstallGraphicsVehicleHooks();
        InstallUiGraphicsHooks();
        ASSERT_EQ(LoadCharacterMap("data/abc/qvn.abc"), 1);
        ASSERT_TRUE(OpenGlTestDevice());
        ASSERT_EQ(LoadHumans(nullptr), 1);
        ASSERT_EQ(LoadHelmet(), 1);
    }
    void TearDown() override
    {
        FreeHelmet();
        FreeHumans();
        ResetGraphicsTables();
        ResetWorldTables();
        ResetVehicleTables();
        ResetUiTables();
    }

    TempFolder folder;

private:
    std::string gameStem;
};
