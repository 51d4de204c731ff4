// The player's controls in the session's frame besides driving: the look
// controls into the look state and the rear-mirror request, and the
// steering force sent to the wheel, against its closed form (strength x
// mass scale x aligning torque, eased in over the live-control time and
// followed by speed) and its pace (a small change waits up to 16 frames).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "session/local.h"

namespace {

std::vector<float> Sent;
int IdleCalls = 0;
uint32_t HeldControls = 0;  // bit per control

void InstallFakeDevices()
{
    Sent.clear();
    IdleCalls = 0;
    SessionInputHooks keys;
    keys.setSteerForce = [](float force) { Sent.push_back(force); };
    keys.idleForceFeedback = [] { ++IdleCalls; };
    SetSessionInputHooks(keys);
    CarControlHooks controls = GetCarControlHooks();
    controls.isControlActive = [](int control, int) { return (HeldControls >> control) & 1 ? 1 : 0; };
    SetCarControlHooks(controls);
}

class SessionControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSessionTables();
        ResetCoreTables();
        ConstructCar(car);
        InstallFakeDevices();
        EditSettings([](SettingsRecord& s) {
            s.controlType = 1;
            s.ffStrength = 100;
            s.ffStepNum = 256;
        });
        MutableSessionCars.playerCar = &car;
        MutableSessionCars.viewedCar = &car;
        session.liveControlMs = 2000;
        car.tuning.massScale = 1;
        car.step.speed = 20;
    }
    void TearDown() override
    {
        ResetSessionTables();
        ResetCoreTables();
        SetCarControlHooks(CarControlHooks{});
        DestroyCar(car);
    }
    // The aligning torque that makes a force of exactly `steps` of the 256
    // steps at strength 100 and full live control.
    static float TorqueForSteps(int steps) { return float(steps) / 256.0f / (100 * 0.0002f); }

    InRaceSession session;
    CarObject car;
};

TEST_F(SessionControlsTest, TheForceIsStrengthTimesMassScaleTimesAligningTorqueEasedIn)
{
    struct Case {
        const char* name;
        float torque, massScale, speed;
        int32_t liveMs;
        float strength;
        float sent;  // on the first frame
    } cases[] = {
        {"right", 25, 1, 20, 2000, 100, 0.5f},
        {"left", -25, 1, 20, 2000, 100, -0.5f},
        {"a heavier car", 25, 0.5f, 20, 2000, 100, 0.25f},
        {"half eased in", 25, 1, 20, 1000, 100, 0.25f},
        {"weaker", 25, 1, 20, 2000, 50, 0.25f},
        {"clamped", 400, 1, 20, 2000, 200, 1.0f},
        {"clamped left", -400, 1, 20, 2000, 200, -1.0f},
        // Slow cars follow a fifth of the way, then in proportion to speed:
        // 0.2 x 0.5 = 0.1, that is 25.6 steps, and 0.6 x 0.5 = 76.8.
        {"creeping", 25, 1, 0.5f, 2000, 100, 26 / 256.0f},
        {"at 3 m/s", 25, 1, 3, 2000, 100, 77 / 256.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sent.clear();
        session.steeringForce = {};
        session.liveControlMs = c.liveMs;
        car.step.alignTorqueMean = c.torque;
        car.tuning.massScale = c.massScale;
        car.step.speed = c.speed;
        EditSettings([&c](SettingsRecord& s) { s.ffStrength = c.strength; });
        SendSteeringForce(session);
        ASSERT_EQ(Sent.size(), 1u);
        EXPECT_FLOAT_EQ(Sent[0], c.sent);
    }
}

TEST_F(SessionControlsTest, AChangeIsSentAfterFramesThatShortenWithItsSize)
{
    struct Case {
        int32_t change;  // steps
        int frames;      // until it goes out
    } cases[] = {{1, 16}, {2, 16}, {3, 8}, {5, 8}, {6, 4}, {11, 4}, {12, 2}, {23, 2}, {24, 1}, {200, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        Sent.clear();
        session.steeringForce = {};
        car.step.alignTorqueMean = TorqueForSteps(c.change);
        int frames = 0;
        while (Sent.empty() && frames < 40) {
            SendSteeringForce(session);
            ++frames;
        }
        EXPECT_EQ(frames, c.frames);
        ASSERT_EQ(Sent.size(), 1u);
        EXPECT_FLOAT_EQ(Sent[0], float(c.change) / 256);
        // Sent once: nothing more while the force stays.
        for (int i = 0; i < 40; ++i)
            SendSteeringForce(session);
        EXPECT_EQ(Sent.size(), 1u);
    }
}

TEST_F(SessionControlsTest, NobodyDrivingLetsTheWheelGoAndTheForceStartsAgainFromZero)
{
    car.step.alignTorqueMean = TorqueForSteps(100);
    SendSteeringForce(session);
    ASSERT_EQ(Sent.size(), 1u);
    EXPECT_EQ(IdleSteeringForceIfNobodyDrives(session), 0);
    EXPECT_EQ(IdleCalls, 0);

    // The player leaves the car: the wheel is let go and the live-control
    // time begins again.
    MutableSessionCars.playerCar = nullptr;
    EXPECT_EQ(IdleSteeringForceIfNobodyDrives(session), 1);
    EXPECT_EQ(IdleCalls, 1);
    EXPECT_EQ(session.liveControlMs, 0);

    // Back in the car with the same force: the wheel holds none now, so
    // the force is sent again rather than taken as still there.
    MutableSessionCars.playerCar = &car;
    session.liveControlMs = 2000;
    SendSteeringForce(session);
    EXPECT_EQ(Sent.size(), 2u);

    // Keyboard drivers have no wheel: nothing is sent or let go.
    EditSettings([](SettingsRecord& s) { s.controlType = 0; });
    Sent.clear();
    car.step.alignTorqueMean = -TorqueForSteps(100);
    SendSteeringForce(session);
    MutableSessionCars.playerCar = nullptr;
    IdleSteeringForceIfNobodyDrives(session);
    EXPECT_TRUE(Sent.empty());
    EXPECT_EQ(IdleCalls, 1);
}

TEST_F(SessionControlsTest, LookControlsTurnTheInCarViewOrAskForTheMirror)
{
    struct Case {
        const char* name;
        int view, carClass;
        uint32_t held;
        int32_t lookState, rearMirror;
    } cases[] = {
        {"nothing held", 3, 1, 0, 0, 0},
        {"left", 3, 1, 1u << 10, 2, 0},
        {"right in the custom view", 4, 1, 1u << 11, 3, 0},
        {"both sides", 3, 1, (1u << 10) | (1u << 11), 1, 0},
        {"back over the shoulder", 3, 2, 1u << 12, 4, 0},
        {"back wins over the sides", 3, 2, (1u << 12) | (1u << 10), 4, 0},
        {"a closed car uses its mirror", 3, 3, 1u << 12, 0, 1},
        {"outside the car nobody looks", 2, 1, 1u << 10, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MutableSessionCars.viewMode = c.view;
        car.data.carClass = c.carClass;
        HeldControls = c.held;
        session.lookState = 7;
        session.rearMirrorRequest = 7;
        ReadLookControls(session);
        EXPECT_EQ(session.lookState, c.lookState);
        EXPECT_EQ(session.rearMirrorRequest, c.rearMirror);
    }
    HeldControls = 0;
}

TEST_F(SessionControlsTest, TheHeadTrackerRunsWithTheSessionAndIsUnloadedWhenItFails)
{
    struct Case {
        const char* name;
        bool loaded, session;
        int result;       // of starting and stopping its data
        const char* calls;
    } cases[] = {
        {"started and stopped", true, true, 0, "start stop"},
        {"no tracker", false, true, 0, ""},
        {"no session to start for", true, false, 0, "stop"},
        {"a tracker that fails", true, true, 1, "start unload stop unload"},
    };
    static std::string calls;
    static const Case* current = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        current = &c;
        SessionInputHooks hooks = GetSessionInputHooks();
        hooks.isHeadTrackerLoaded = [] { return current->loaded ? 1 : 0; };
        hooks.startHeadTracker = [] { calls += calls.empty() ? "start" : " start"; return current->result; };
        hooks.stopHeadTracker = [] { calls += calls.empty() ? "stop" : " stop"; return current->result; };
        hooks.unloadHeadTracker = [] { calls += " unload"; };
        SetSessionInputHooks(hooks);
        MutableSession.session = c.session ? &session : nullptr;
        StartHeadTracking();
        StopHeadTracking();
        MutableSession.session = nullptr;
        EXPECT_EQ(calls, c.calls);
    }
}

} // namespace
