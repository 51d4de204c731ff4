// Force feedback through the recording back end: the constant force sent
// for a steering force on one and two force axes, its return to zero once
// a second while nobody drives, the choice of the steering device, and
// the race session's force reaching the wheel through the devices' hooks.
#include <gtest/gtest.h>

#include <vector>

#include "devices/local.h"
#include "session/services.h"
#include "platform/input.h"
#include "support/temp_folder.h"

namespace {

// Runs force feedback against a recorder that stands in for the device and checks the calls it
// noted. A test adds devices and stores its choice in the settings before InitForceFeedback,
// because that call resolves the choice and creates the effect. Forces then go in through
// SetSteerForce, IdleForceFeedback or the session hooks, and CallsOf picks out the recorded calls
// of one kind. The error name test at the end uses none of this.
class ForceFeedbackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetCoreTables();
        ResetDevicesTables();
        platform::ForceRecorderUse(true);
        pad = platform::VirtualControllerAttach({"Pad", platform::InputKindGamepad, 2, 4, 0});
        ASSERT_GE(pad, 0);
        ASSERT_EQ(InitDirectInput(), 0);
    }
    // Undoes SetUp roughly backwards: the device tables are reset while the pad and the recorder
    // are still there.
    void TearDown() override
    {
        ResetDevicesTables();
        platform::VirtualControllerDetach(pad);
        platform::ForceRecorderUse(false);
        ResetCoreTables();
    }
    void ChooseForceDevice(int on, int device)
    {
        // Starting from a copy of the current record leaves the other control settings as they
        // were.
        ControlsSettingsRecord settings = ControlsSettings;
        settings.forceFeedback = on;
        settings.forceFeedbackDevice = device;
        settings.forceFeedbackShiftDevice = 0;
        SetControlsSettings(settings);
    }
    // A wheel with this many force axes, chosen, its effect started.
    void StartWheel(int axes)
    {
        // Callers loop over cases, so using the recorder again has to start it empty: they expect
        // exactly one Create call, and device 0 must be the wheel added on the next line.
        platform::ForceRecorderUse(true);
        platform::ForceRecorderAddDevice("Wheel", axes);
        ChooseForceDevice(1, 0);
        // A failed ASSERT leaves only this helper, which is why callers check HasFatalFailure
        // before going on.
        ASSERT_EQ(InitForceFeedback(), 0);
    }
    std::vector<platform::ForceCall> CallsOf(platform::ForceCall::Kind kind)
    {
        // The result is a copy in recorded order, so index 0 is the earliest call of that kind and
        // later calls don't change it.
        std::vector<platform::ForceCall> calls;
        for (const platform::ForceCall& call : platform::ForceRecorderCalls())
            if (call.kind == kind)
                calls.push_back(call);
        return calls;
    }
    TempFolder folder;
    int pad = -1;
};

TEST_F(ForceFeedbackTest, TheSteeringForceIsSentWithItsSignMagnitudeAndDirection)
{
    // The force is limited to -1..1 and scaled by 10000. With two axes the sign goes into the
    // direction and the magnitude stays positive: -0.3 gives direction -3000 and magnitude 3000.
    // With one axis the direction is 0 and the magnitude carries the sign: -0.3 gives -3000, and
    // -1.7 is cut to -10000.
    struct Case {
        int axes;
        float force;
        int32_t direction0, magnitude;
    } cases[] = {
        {2, -0.3f, -3000, 3000}, {1, -0.3f, 0, -3000}, {2, 0.45f, 4500, 4500}, {1, 0.45f, 0, 4500},
        {2, 1.7f, 10000, 10000}, {1, -1.7f, 0, -10000}, {1, 0.0f, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.axes << " axes, force " << c.force);
        StartWheel(c.axes);
        ASSERT_FALSE(HasFatalFailure());
        const auto created = CallsOf(platform::ForceCall::Create);
        ASSERT_EQ(created.size(), 1u);
        EXPECT_EQ(created[0].axes, c.axes);
        ASSERT_EQ(CallsOf(platform::ForceCall::Start).size(), 1u);
        SetSteerForce(c.force);
        const auto sent = CallsOf(platform::ForceCall::SetParameters);
        // One steering force makes exactly one parameter call, and starting the wheel makes none.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].direction[0], c.direction0);
        EXPECT_EQ(sent[0].direction[1], 0);
        EXPECT_EQ(sent[0].magnitude, c.magnitude);
        EXPECT_TRUE(sent[0].start);
    }
}

TEST_F(ForceFeedbackTest, TheSessionsForceReachesTheWheelAndIsLetGoWhenNobodyDrives)
{
    InstallDevicesSessionHooks();
    struct Case {
        int axes;
        float force;
        int32_t direction0, magnitude;
    } cases[] = {{1, -0.25f, 0, -2500}, {2, -0.25f, -2500, 2500}, {2, 0.75f, 7500, 7500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.axes << " axes, force " << c.force);
        StartWheel(c.axes);
        ASSERT_FALSE(HasFatalFailure());
        GetSessionInputHooks().setSteerForce(c.force);
        // The first idle call after a force sends zero without waiting out the second, so each
        // case records two parameter calls: the force, then 0.
        GetSessionInputHooks().idleForceFeedback();
        const auto sent = CallsOf(platform::ForceCall::SetParameters);
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0].direction[0], c.direction0);
        EXPECT_EQ(sent[0].magnitude, c.magnitude);
        EXPECT_EQ(sent[1].magnitude, 0);
    }
    // Empty hooks are put back so that the device functions don't stay installed for later tests.
    SetSessionInputHooks(SessionInputHooks{});
    SetRaceHooks(RaceHooks{});
}

TEST_F(ForceFeedbackTest, IdleSendsZeroAtOnceAfterDrivingThenOnceASecond)
{
    platform::ForceRecorderAddDevice("Wheel", 1);
    ChooseForceDevice(1, 0);
    ASSERT_EQ(InitForceFeedback(), 0);
    SetSteerForce(0.5f);
    // Drops the calls made by the set-up and the 0.5 force, so the loop sees only what idling
    // sends.
    platform::ForceRecorderClearCalls();
    GameTimeRecord time = GameTime;
    // The idle timer runs on this frame time, not on a real clock: 62 frames make 992 ms, still
    // short of a second, and the 63rd makes 1008.
    time.realElapsedMs = 16;
    SetGameTime(time);
    std::vector<int> zeroedAtFrame;
    for (int frame = 0; frame < 130; ++frame) {
        // A growing call count shows that this frame sent something.
        const size_t before = platform::ForceRecorderCalls().size();
        IdleForceFeedback();
        if (platform::ForceRecorderCalls().size() != before) {
            EXPECT_EQ(platform::ForceRecorderCalls().back().magnitude, 0);
            zeroedAtFrame.push_back(frame);
        }
    }
    // 1000 ms at 16 ms a frame: every 63rd frame after the first.
    EXPECT_EQ(zeroedAtFrame, (std::vector<int>{0, 63, 126}));
}

TEST_F(ForceFeedbackTest, AChosenDeviceNotFoundFallsBackToTheFirstOnceOrNotAtAll)
{
    // chosenAfter is both the device the effect is created on and the choice left in the settings.
    // Choice 3 with one device becomes 0 in both places; when nothing is created, the stored 3 is
    // kept.
    struct Case {
        const char* name;
        int on, devices, chosen;
        int created, chosenAfter;
    } cases[] = {
        {"chosen 3 of one falls back to it", 1, 1, 3, 1, 0},
        {"chosen 1 of two", 1, 2, 1, 1, 1},
        {"on without a force device", 1, 0, 3, 0, 3},
        {"off without a force device", 0, 0, 3, 0, 3},
        {"off with a device", 0, 1, 3, 0, 3},
        {"a negative choice", 1, 1, -2, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::ForceRecorderUse(true);
        for (int i = 0; i < c.devices; ++i)
            platform::ForceRecorderAddDevice("Wheel", 2);
        ChooseForceDevice(c.on, c.chosen);
        // Having force feedback off or finding no device is not an error: the result is 0 in every
        // case.
        EXPECT_EQ(InitForceFeedback(), 0);
        const auto created = CallsOf(platform::ForceCall::Create);
        EXPECT_EQ(int(created.size()), c.created);
        if (!created.empty()) {
            EXPECT_EQ(created[0].device, c.chosenAfter);
        }
        EXPECT_EQ(ControlsSettings.forceFeedbackDevice, c.chosenAfter);
        SetSteerForce(0.1f);
        // created also serves as the expected number of sends: without an effect, a steering force
        // sends nothing.
        EXPECT_EQ(CallsOf(platform::ForceCall::SetParameters).size(), size_t(c.created));
    }
}

TEST(DirectInputErrorNames, CodesAreNamedAndOthersUnknown)
{
    EXPECT_STREQ(DirectInputErrorName(0), "DI_OK");
    EXPECT_STREQ(DirectInputErrorName(platform::InputUnplugged), "DIERR_UNPLUGGED");
    // DirectInput defines several errors with the access denied value, DIERR_HANDLEEXISTS among
    // them, so that code can show only one of their names.
    EXPECT_STREQ(DirectInputErrorName(platform::InputAccessDenied), "DIERR_HANDLEEXISTS");
    EXPECT_STREQ(DirectInputErrorName(12345), "Unknown Error");
}

} // namespace
