// The devices' reset gives back the start-up record whatever it held; a
// program without controllers, controls file or head tracker sets nothing
// up and writes nothing.
#include <gtest/gtest.h>

#include <string>

#include "devices/local.h"
#include "support/dirty_record.h"
#include "support/temp_folder.h"

namespace {

class DevicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetCoreTables();
        ResetDevicesTables();
    }
    void TearDown() override
    {
        ResetDevicesTables();
        ResetCoreTables();
    }
    TempFolder folder;  // the debug log goes here
};

TEST_F(DevicesTest, ResetGivesBackTheRecordAtItsDefaults)
{
    DirtyRecord(MutableDevices, 0x01);
    ASSERT_NE(MutableDevices, DevicesRecord{});
    ResetDevicesTables();
    EXPECT_EQ(MutableDevices, DevicesRecord{});
    EXPECT_EQ(ClutchControlMode, 1);
    EXPECT_EQ(ControlsFilePending, 1);
    EXPECT_EQ(HeadTrackerState, 2);
    EXPECT_EQ(IsControlActive(4, 1), 0);
}

TEST_F(DevicesTest, WithoutControllersOrAControlsFileNameNothingIsSetUpOrWritten)
{
    struct Case {
        const char* name;
        int (*call)();
        int answer;
    } cases[] = {
        {"InitDirectInput", InitDirectInput, 0},
        {"InitForceFeedback", InitForceFeedback, 0},
        {"SaveControls", SaveControls, 0},
        {"LoadHeadTracker", LoadHeadTracker, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.call(), c.answer) << c.name;
    EXPECT_EQ(ControllerCount(), 0);
    EXPECT_EQ(HeadTrackerState, 1);
    EXPECT_EQ(folder.ReadFile("data/misc/DEFAULT.con"), "");
}

} // namespace
