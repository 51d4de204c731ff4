// The head tracker through a client library built for the tests: found
// through the settings file, registered with in its order, read with the
// stale-frame rule, and released on every failure.
#include <gtest/gtest.h>

#include <string>

#include "devices/local.h"
#include "devices/session_hooks.h"
#include "platform/tracker.h"
#include "session/services.h"
#include "support/temp_folder.h"

namespace {

// Loads the fake client twice over: once by the code under test, through the folder named in
// headtracker.txt, and once by the fixture, to reach the FakeTracker entry points. Both share one
// instance of the library, so a frame or failure set by the test is what the tracker code meets,
// and its calls can be read back. The tests follow HeadTrackerState: 0 while loaded, 1 when no
// library was found, 2 after a release. The folder macro must end in a separator, as the file name
// is joined straight on.
const std::string LibraryPath = std::string(QV_TRACKER_FOLDER) + "NPClient.so";

// The fixture's own handle keeps the library in memory after the tracker code lets go of it, so
// the call log can still be read after an unload.
class HeadTrackerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetCoreTables();
        ResetDevicesTables();
        library = platform::TrackerLibraryLoad(LibraryPath.c_str());
        ASSERT_NE(library, nullptr) << LibraryPath;
        // Entry points come back untyped, so these casts must match the fake client's definitions
        // by hand; the compiler can't check them.
        calls = reinterpret_cast<const char* (*)()>(platform::TrackerLibraryEntry(library, "FakeTrackerCalls"));
        setFrame = reinterpret_cast<void (*)(const TrackerData*, int)>(
            platform::TrackerLibraryEntry(library, "FakeTrackerSetFrame"));
        reset = reinterpret_cast<void (*)(int)>(platform::TrackerLibraryEntry(library, "FakeTrackerReset"));
        ASSERT_TRUE(calls && setFrame && reset);
        // No call has index -1, so every registration succeeds. The reset also clears the log and
        // frame, which live in the library's globals.
        reset(-1);
    }
    void TearDown() override
    {
        ResetDevicesTables();
        platform::TrackerLibraryRelease(library);
        ResetCoreTables();
    }
    // LoadHeadTracker reads the file on each call, so a test can name another folder and load
    // again.
    void NameTrackerFolder(const std::string& folderName) { folder.WriteFile("headtracker.txt", folderName + "\n"); }
    TempFolder folder;
    platform::TrackerLibrary* library = nullptr;
    const char* (*calls)() = nullptr;
    void (*setFrame)(const TrackerData*, int) = nullptr;
    void (*reset)(int) = nullptr;
};

TEST_F(HeadTrackerTest, WithoutATrackerNamedThereIsNoTracker)
{
    EXPECT_EQ(LoadHeadTracker(), 1);
    EXPECT_EQ(HeadTrackerState, 1);
    NameTrackerFolder(folder.Path() + "/nowhere/");
    EXPECT_EQ(LoadHeadTracker(), 1);
    NameTrackerFolder(std::string(300, 'x'));
    EXPECT_EQ(LoadHeadTracker(), 1);
    EXPECT_STREQ(calls(), "");
    // This is the tracker code's own forwarding function, not the fake's export of the same name,
    // which would return 0 and write to the log.
    EXPECT_EQ(NP_StartDataTransmission(), 1) << "no library to call";
}

TEST_F(HeadTrackerTest, TheClientIsRegisteredWithInItsOrderAndUnregisteredAtTheEnd)
{
    NameTrackerFolder(QV_TRACKER_FOLDER);
    ASSERT_EQ(LoadHeadTracker(), 0);
    EXPECT_EQ(HeadTrackerState, 0);
    EXPECT_STREQ(calls(), "register window;query version;request data 6;profile 7613;");
    EXPECT_EQ(NP_StartDataTransmission(), 0);
    UnloadHeadTracker();
    EXPECT_EQ(HeadTrackerState, 2);
    // Unloading adds the unregister call alone; the transmission started above gets no stop call.
    EXPECT_STREQ(calls(), "register window;query version;request data 6;profile 7613;start transmission;"
                          "unregister window;");
}

TEST_F(HeadTrackerTest, AFailingRegistrationStepReleasesTheClient)
{
    // Indexed by the failing call: with 2, the window and version calls succeed, the data request
    // returns 1, and the profile is never sent. No unregister call follows a failure.
    const char* expected[] = {
        "register window;",
        "register window;query version;",
        "register window;query version;request data 6;",
        "register window;query version;request data 6;profile 7613;",
    };
    NameTrackerFolder(QV_TRACKER_FOLDER);
    for (int failing = 0; failing < 4; ++failing) {
        SCOPED_TRACE(failing);
        // Sets the call counter back to 0, so the index counts from the window call again on each
        // load.
        reset(failing);
        EXPECT_EQ(LoadHeadTracker(), 2);
        EXPECT_EQ(HeadTrackerState, 2);
        EXPECT_STREQ(calls(), expected[failing]);
        // The null pointer is never written to, because the function returns 1 before reaching a
        // client.
        EXPECT_EQ(NP_GetData(nullptr), 1) << "the client is released";
    }
}

TEST_F(HeadTrackerTest, FramesReachThePoseUntilTheyGoStale)
{
    NameTrackerFolder(QV_TRACKER_FOLDER);
    ASSERT_EQ(LoadHeadTracker(), 0);
    // The steps build on each other, since the stale count carries over. The first read of frame 7
    // gives 0, 29 repeats bring it to 29 with the pose still used, and the next reaches 30, where
    // the pose is refused and the count stops.
    struct Step {
        int status, frame, repeats;
        int fresh, staleCount;
    } steps[] = {
        {0, 7, 1, 1, 0},    // a new frame
        {0, 7, 29, 1, 29},  // the same frame 29 more times: still used
        {0, 7, 1, 0, 30},   // the 30th repeat: stale
        {0, 7, 5, 0, 30},   // stays at 30
        {0, 8, 1, 1, 0},    // a new number resets it
        {1, 9, 1, 0, 30},   // another status: stale at once
    };
    float yaw = 100;
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "frame " << step.frame << " status " << step.status);
        TrackerData data;
        data.status = uint16_t(step.status);
        data.frameSignature = uint16_t(step.frame);
        int fresh = -1;
        for (int i = 0; i < step.repeats; ++i) {
            // A new yaw on each read shows whether that very read reached the pose, even when the
            // frame number repeats. Whole numbers this small are exact in a float, so they can be
            // compared directly.
            data.yaw = ++yaw;
            data.x = 65536;
            setFrame(&data, 0);
            fresh = PollHeadTracker();
        }
        EXPECT_EQ(fresh, step.fresh);
        EXPECT_EQ(HeadTrackerPose.staleCount, step.staleCount);
        if (step.fresh) {
            EXPECT_EQ(HeadTrackerPose.yaw, yaw);
            EXPECT_EQ(HeadTrackerPose.x, 65536);
        } else {
            // The pose must not take the yaw of a refused read: the 30th repeat offers 131, which
            // may not appear here.
            EXPECT_NE(HeadTrackerPose.yaw, yaw);
        }
    }
}

TEST_F(HeadTrackerTest, AFailingReadUnloadsTheTrackerWithOneLine)
{
    NameTrackerFolder(QV_TRACKER_FOLDER);
    ASSERT_EQ(LoadHeadTracker(), 0);
    TrackerData data;
    // The fake still fills in the data but returns 3; a nonzero result alone makes the read fail.
    setFrame(&data, 3);
    EXPECT_EQ(PollHeadTracker(), 0);
    EXPECT_EQ(HeadTrackerState, 2);
    EXPECT_NE(folder.ReadFile("deb.log").find("TrackIR : could not get data"), std::string::npos);
    // Polling after the unload is allowed and again reports no fresh pose.
    EXPECT_EQ(PollHeadTracker(), 0);
}

// The driver's eye reads the tracker through the hook the devices install
// into the session: a fresh frame's pose, and none once a read fails and
// the tracker is unloaded.
TEST_F(HeadTrackerTest, TheDriversEyeReadsThePoseThroughTheSessionsHook)
{
    InstallDevicesSessionHooks();
    const SessionInputHooks& hooks = GetSessionInputHooks();
    NameTrackerFolder(QV_TRACKER_FOLDER);
    ASSERT_EQ(LoadHeadTracker(), 0);
    TrackerData data;
    data.frameSignature = 1;
    // Six different values with mixed signs, so a swapped axis or a lost sign would show.
    data.roll = -100;
    data.pitch = 200;
    data.yaw = 4096;
    data.x = 65536;
    data.y = -32768;
    data.z = 16384;
    setFrame(&data, 0);
    HeadTrackerLook look;
    EXPECT_EQ(hooks.isHeadTrackerLoaded(), 1);
    ASSERT_EQ(hooks.readHeadTracker(look), 1);
    EXPECT_EQ(look.roll, -100);
    EXPECT_EQ(look.pitch, 200);
    EXPECT_EQ(look.yaw, 4096);
    EXPECT_EQ(look.x, 65536);
    EXPECT_EQ(look.y, -32768);
    EXPECT_EQ(look.z, 16384);
    // The data stays the same and only the result changes, so the unload comes from the failed
    // read and not from the stale count.
    setFrame(&data, 1);
    EXPECT_EQ(hooks.readHeadTracker(look), 0);
    EXPECT_EQ(hooks.isHeadTrackerLoaded(), 0);
    ResetSessionTables();
}

} // namespace
