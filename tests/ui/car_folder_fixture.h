// What the tests of the screens that show a car share: the graphics,
// vehicle and session tables fresh with their hooks installed, the data
// builder's cars, skins, setups and colours copied into the test's folder
// (which the test makes current first), and a device of the null back end.
#pragma once

#include <filesystem>
#include <string>

#include "platform/gfx_null.h"
#include "text_fixture.h"
#include "world/services.h"

class CarFolderTest : public TextTest {
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        TextTest::SetUp();
        platform::ResetNullGfx();
        ResetGraphicsTables();
        ResetVehicleTables();
        ResetSessionTables();
        InstallWorldVehicleHooks();
        InstallGraphicsWorldHooks();
        InstallGraphicsVehicleHooks();
        fs::create_directories("data");
        for (const char* part : {"veh", "engine", "skins", "setups", "colours", "hmn", "pic"})
            if (fs::exists(DefaultGame() + "/data/" + part))
                fs::copy(DefaultGame() + "/data/" + part, "data/" + std::string(part), fs::copy_options::recursive);
        fs::create_directories("data/skins_dds");
        ASSERT_EQ(PreInitDirect3D(1, -1, 0, 0, 0), 0);
        ASSERT_EQ(CreateRenderDevice(nullptr, 0, -1), 0);
    }
    void TearDown() override
    {
        ResetSessionTables();
        ResetVehicleTables();
        ResetGraphicsTables();
        platform::ResetNullGfx();
        TextTest::TearDown();
    }
};
