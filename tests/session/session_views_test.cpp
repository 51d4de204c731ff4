// The session's views: cycling and choosing views under the host's forced
// cockpit view, the default in-car view, the order in which the viewed
// car changes, the replay speed's limits and its notice, and what graphics
// hears of a view change.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "race_fixture.h"

namespace {

// The host's race flags as the cars read them; what graphics was told.
struct ViewWatch {
    uint32_t hostRules = 0;
    std::vector<std::pair<int, int>> changes;  // old mode, new mode
    int releases = 0, refreshes = 0;
};
ViewWatch Watch;

class SessionViewsTest : public RaceTest {
protected:
    void SetUp() override
    {
        RaceTest::SetUp();
        Watch = {};
        CarRaceNetHooks net = GetCarRaceNetHooks();
        net.hostRules = [] { return Watch.hostRules; };
        SetCarRaceNetHooks(net);
        SessionDrawHooks draw;
        draw.viewModeChanged = [](InRaceSession&, int from, int to) { Watch.changes.push_back({from, to}); };
        draw.releaseExternalCamera = [] { ++Watch.releases; };
        draw.viewCarRefreshed = [](InRaceSession&) { ++Watch.refreshes; };
        SetSessionDrawHooks(draw);
        for (int i = 0; i < 3; ++i) {
            AddPlayer(i == 0 ? "Local" : "AI", i == 0 ? PlayerLocal : PlayerAi);
            GiveCar(i);
        }
        MutableSession.race = &race;
        MutableSession.session = &session;
        BeginSessionCars();
    }
    void TearDown() override
    {
        MutableSession.race = nullptr;
        MutableSession.session = nullptr;
        SetCarNetHooks(CarNetHooks{});
        RaceTest::TearDown();
    }
    CarObject* Car(int slot) { return race.players[slot].car; }
    void ViewPlayerCar()
    {
        MutableSessionCars.playerCar = Car(0);
        MutableSessionCars.viewedCar = Car(0);
    }

    InRaceSession session;
};

constexpr uint32_t ForceCockpit = 0x100;

TEST_F(SessionViewsTest, CyclingSkipsTheViewsAForcedCockpitViewBarsForThePlayersOwnCar)
{
    struct Case {
        int from, backwards, forced, ownCar, to;
    };
    const Case cases[] = {
        {4, 0, 0, 1, 0}, {0, 1, 0, 1, 4}, {2, 0, 0, 1, 3},
        // Forced: "custom" and "fol" are barred for the player's own car.
        {3, 0, 1, 1, 1}, {1, 1, 1, 1, 3},
        // Another car may still be seen from them.
        {3, 0, 1, 0, 4}, {1, 1, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << (c.backwards ? " back" : " on") << " forced "
                                        << c.forced << " own car " << c.ownCar);
        Watch.hostRules = c.forced ? ForceCockpit : 0;
        MutableSessionCars.playerCar = Car(0);
        MutableSessionCars.viewedCar = c.ownCar ? Car(0) : Car(1);
        SetViewMode(session, c.from);
        CycleViewMode(session, c.backwards);
        EXPECT_EQ(ViewMode, c.to);
    }
}

TEST_F(SessionViewsTest, AChosenViewBarredForTheOwnCarBecomesTheDriversView)
{
    ViewPlayerCar();
    Watch.hostRules = ForceCockpit;
    for (int mode : {ViewFollow, ViewCustom}) {
        SelectView(mode);
        EXPECT_EQ(ViewMode, ViewDriver) << mode;
    }
    SelectView(ViewHeli);
    EXPECT_EQ(ViewMode, ViewHeli);
    EXPECT_EQ(GetDefaultInCarView(), ViewDriver);

    Watch.hostRules = 0;
    SelectView(ViewFollow);
    EXPECT_EQ(ViewMode, ViewFollow);
    EditSettings([](SettingsRecord& settings) { settings.driverPosView = 1; });
    EXPECT_EQ(GetDefaultInCarView(), ViewCustom);
    // The player's car carries the view it is shown in.
    SelectView(ViewHeli);
    EXPECT_EQ(Car(0)->net.viewByte, ViewHeli);
    SetViewCar(Car(1));
    EXPECT_EQ(Car(0)->net.viewByte, 255);
}

TEST_F(SessionViewsTest, GraphicsHearsOfEveryViewAndTheExternalCameraGoesWithAnOutsideView)
{
    SetViewMode(session, ViewDriver);
    SetViewMode(session, ViewDriver);
    SetViewMode(session, ViewFollow);
    SetViewMode(session, 7);  // no such view
    const std::vector<std::pair<int, int>> changes = {{2, 3}, {3, 3}, {3, 0}};
    EXPECT_EQ(Watch.changes, changes);
    // Kept only when an in-car view is set again.
    EXPECT_EQ(Watch.releases, 2);
    EXPECT_EQ(Watch.refreshes, 3);
}

// The camera is off the car in the views from above and from the track's
// cameras and while the free camera runs; without a session in none.
TEST_F(SessionViewsTest, TheCameraIsOffTheCarAboveAndOnTheTracksCamerasOnly)
{
    ViewPlayerCar();
    for (int mode = 0; mode < ViewModeCount; ++mode) {
        SCOPED_TRACE("view " + std::to_string(mode));
        SetViewMode(session, mode);
        session.freeCamera = 0;
        EXPECT_EQ(IsCameraOffCar(), mode == ViewHeli || mode == ViewTrackCamera ? 1 : 0);
        session.freeCamera = 1;
        EXPECT_EQ(IsCameraOffCar(), 1) << "the free camera";
        MutableSession.session = nullptr;
        EXPECT_EQ(IsCameraOffCar(), 0) << "no session";
        MutableSession.session = &session;
    }
}

TEST_F(SessionViewsTest, ViewedCarsFollowTheRunningOrderThenTheSlotsExceptWhileQualifying)
{
    race.runningOrder[0] = 2;
    race.runningOrder[1] = 0;
    race.orderLength = 2;
    auto sequence = [&](int backwards, int count) {
        std::vector<CarObject*> seen;
        for (int i = 0; i < count; ++i) {
            ChooseViewCar(session, backwards);
            seen.push_back(SessionCars.viewedCar);
        }
        return seen;
    };
    SetRacePhase(1);
    EXPECT_EQ(sequence(0, 4), (std::vector<CarObject*>{Car(2), Car(0), Car(1), Car(2)}));
    EXPECT_EQ(sequence(1, 2), (std::vector<CarObject*>{Car(1), Car(0)}));
    SetRacePhase(2);
    MutableSessionCars.viewedCar = nullptr;
    EXPECT_EQ(sequence(0, 4), (std::vector<CarObject*>{Car(0), Car(1), Car(2), Car(0)}));
}

TEST_F(SessionViewsTest, TheReplaySpeedHalvesAndDoublesWithinItsLimits)
{
    struct Case {
        float from;
        int doubles;  // 1 double, 0 halve
        float to;
    };
    const Case cases[] = {
        {0.25f, 0, 0.125f}, {0.125f, 0, 0.125f}, {16.0f, 1, 32.0f}, {32.0f, 1, 32.0f},
        // A scale brought back near 1 is exactly 1.
        {0.5f, 1, 1.0f}, {1.9f, 0, 1.0f},
    };
    static std::string notice;
    SessionInputHooks hooks = GetSessionInputHooks();
    hooks.showHudNotice = [](const char* text) { notice = text; };
    SetSessionInputHooks(hooks);
    for (const Case& c : cases) {
        SetTimeScale(c.from);
        notice.clear();
        c.doubles ? DoubleTimeScale() : HalveTimeScale();
        EXPECT_EQ(GameTime.timeScale, c.to) << c.from << (c.doubles ? " doubled" : " halved");
        char shown[32];
        std::snprintf(shown, sizeof shown, "Time \xD7 %.3f", double(c.to));
        EXPECT_EQ(notice, shown) << "the new speed is told";
    }
}

} // namespace
