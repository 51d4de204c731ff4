// The cars nearest the view: the list of four kept from the viewed car or,
// with the free camera, from the camera among the cars the last frame drew;
// and, through an online session's frames, the remote cars it makes the
// car step simulate in full near the viewed car.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "race_fixture.h"
#include "vehicle/services.h"

namespace {

// Where the camera stands for the free camera's list; none when unset.
struct CameraWatch {
    bool placed = false;
    FixedVector position;
};
CameraWatch Camera;

FixedVector AtMetres(double x, double y = 0) { return {FixedFromMetres(x), FixedFromMetres(y), Fixed(0)}; }

class NearestCarsTest : public RaceTest {
protected:
    void SetUp() override
    {
        RaceTest::SetUp();
        Camera = {};
        SessionDrawHooks draw;
        draw.cameraPosition = [](FixedVector& position) {
            position = Camera.position;
            return Camera.placed ? 1 : 0;
        };
        SetSessionDrawHooks(draw);
        MutableSession.race = &race;
        MutableSession.session = &session;
    }
    void TearDown() override
    {
        MutableSession.race = nullptr;
        MutableSession.session = nullptr;
        RaceTest::TearDown();
        ResetVehicleTables();
    }
    // One car per slot at x (m) along the road; the flags say which the
    // last frame drew.
    void PlaceCars(const std::vector<double>& xs, const std::vector<int>& drawn = {})
    {
        for (size_t i = 0; i < xs.size(); ++i) {
            AddPlayer(i == 0 ? "Local" : "AI", i == 0 ? PlayerLocal : PlayerAi);
            CarObject& car = GiveCar(int(i));
            car.position = AtMetres(xs[i]);
            car.drawing.drawn = uint8_t(drawn.empty() || drawn[i]);
        }
        BeginSessionCars();
    }
    CarObject* Car(int slot) { return race.players[slot].car; }
    // The list as slots, nearest first.
    std::vector<int> ListedSlots() const
    {
        std::vector<int> slots;
        const NearestCarList& list = session.nearestCars;
        for (int i = 0; i < list.count; ++i)
            for (int slot = 0; slot < RaceSlotsInUse(race); ++slot)
                if (race.players[slot].car == list.cars[i])
                    slots.push_back(slot);
        return slots;
    }

    InRaceSession session;
};

TEST_F(NearestCarsTest, TheListHoldsTheFourNearestOfTheViewNearestFirst)
{
    struct Case {
        const char* name;
        std::vector<double> xs;
        std::vector<int> drawn;
        int viewed;          // slot, -1 none
        int freeCamera;
        bool cameraPlaced;
        double cameraX;
        std::vector<int> slots;
    } cases[] = {
        {"five cars around the viewed car: the four nearest", {0, 10, 5, 30, 20, 40}, {}, 0, 0, false, 0,
         {2, 1, 4, 3}},
        {"fewer than four others", {0, -7, 3}, {}, 0, 0, false, 0, {2, 1}},
        {"the viewed car is never its own neighbour", {50}, {}, 0, 0, false, 0, {}},
        {"a car as near as a listed one goes before it", {0, 10, -10, 10}, {}, 0, 0, false, 0, {3, 2, 1}},
        {"the free camera counts only drawn cars, the viewed one too", {0, 10, 90, 95, 150},
         {1, 1, 1, 0, 1}, 0, 1, true, 100, {2, 4, 1, 0}},
        {"the free camera with no camera lists none", {0, 10}, {}, 0, 1, false, 0, {}},
        {"no viewed car and no free camera list none", {0, 10, 20}, {}, -1, 0, false, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        PlaceCars(c.xs, c.drawn);
        MutableSessionCars.viewedCar = c.viewed >= 0 ? Car(c.viewed) : nullptr;
        session.freeCamera = uint8_t(c.freeCamera);
        Camera.placed = c.cameraPlaced;
        Camera.position = AtMetres(c.cameraX);
        // A list left from an earlier step is not kept.
        InsertNearestCar(session.nearestCars, *Car(0), 0.0f);
        KeepNearestCars(session);
        EXPECT_EQ(ListedSlots(), c.slots);
        for (int i = 1; i < session.nearestCars.count; ++i)
            EXPECT_LE(session.nearestCars.squaredDistances[i - 1], session.nearestCars.squaredDistances[i]);
    }
}

TEST_F(NearestCarsTest, DistancesAreSquaredMetres)
{
    PlaceCars({0, 3});
    Car(1)->position = AtMetres(3, 4);
    Car(0)->position = AtMetres(0, 0);
    FindNearestCarsToCar(*Car(0));
    ASSERT_EQ(session.nearestCars.count, 1);
    EXPECT_FLOAT_EQ(session.nearestCars.squaredDistances[0], 25.0f);
}

// A full list: a car no nearer than the fourth stays out; one as near as
// the fourth goes before it and the old fourth drops out.
TEST_F(NearestCarsTest, AFullListDropsItsFarthest)
{
    PlaceCars({0, 0, 0, 0, 0, 0});
    NearestCarList list;
    for (int slot = 0; slot < 4; ++slot)
        InsertNearestCar(list, *Car(slot), float(10 * (slot + 1)));
    InsertNearestCar(list, *Car(4), 41.0f);
    EXPECT_EQ(list.cars[3], Car(3));
    InsertNearestCar(list, *Car(5), 40.0f);
    EXPECT_EQ(list.count, 4);
    EXPECT_EQ(list.cars[3], Car(5));
    EXPECT_EQ(list.cars[2], Car(2));
}

// An online race seen from a car: the steps keep the list, and a remote
// car's state record then simulates it in full while it is among the four
// nearest the viewed car and within 120 m of it, and more simply when four
// cars are nearer or it is farther.
TEST_F(NearestCarsTest, OnlineARemoteCarNearTheViewedCarIsSimulatedInFull)
{
    // The viewed car at 0, three remote cars near it, a fourth behind four
    // nearer cars, and one alone 300 m away.
    PlaceCars({0, 5, 10, 15, 50, 20, 300});
    const int remotes[] = {1, 2, 3, 4, 6};
    for (int slot : remotes) {
        CarObject& car = *Car(slot);
        car.net.remote = 1;
        car.remoteRecord.hadRecord = 1;
    }
    MutableSessionCars.viewedCar = Car(0);
    MutableSessionCars.playerCar = Car(0);
    SelectView(ViewFollow);
    EditSettings([](SettingsRecord& s) { s.mpSpeedupOpt = 1; });
    InstallSessionVehicleHooks();
    RaceHooks hooks = GetRaceHooks();
    hooks.isOnline = [] { return 1; };
    hooks.onlineDueStep = [] { return int32_t(5003); };
    SetRaceHooks(hooks);
    SetGameKind(GameKindRacing);
    session.running = 1;
    race.stepCounter = 5000;

    UpdateSession(&session);
    ASSERT_EQ(race.stepCounter, 5003u) << "the frame ran the due steps";
    EXPECT_EQ(ListedSlots(), (std::vector<int>{1, 2, 3, 5}));

    struct Case {
        int slot;
        int fullSteps;
    } cases[] = {{1, 1}, {2, 1}, {3, 1}, {4, 0}, {6, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("slot " + std::to_string(c.slot));
        CarObject& car = *Car(c.slot);
        CarStateRecord record;
        MakeCarStateRecord(car, record);
        ApplyCarControlRecord(car, record, car.race.stepCounter);
        EXPECT_EQ(car.net.oneFullStep, c.fullSteps ? 0 : 1);
    }
    // From above every remote car is simulated, but in full only near the
    // viewed car.
    SelectView(ViewHeli);
    CarObject& far = *Car(6);
    CarStateRecord record;
    MakeCarStateRecord(far, record);
    ApplyCarControlRecord(far, record, far.race.stepCounter);
    EXPECT_EQ(far.enabled, 1);
    EXPECT_EQ(far.net.oneFullStep, 1);

    SetSettings(SettingsRecord{});
    SetGameKind(GameKindFrontEnd);
}

} // namespace
