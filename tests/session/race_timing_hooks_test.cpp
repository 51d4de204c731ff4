// What the race tells the cars' lap timing: the lap the race is on, which
// each lap stores with the car, and the race's note of a false-start
// penalty.
#include <algorithm>
#include <iterator>
#include <utility>

#include "race_fixture.h"

namespace {

class RaceTimingHooksTest : public RaceTest {
protected:
    void SetUp() override
    {
        RaceTest::SetUp();
        InstallSessionVehicleHooks();
        MutableSession.race = &race;
    }
    void TearDown() override
    {
        MutableSession.race = nullptr;
        RaceTest::TearDown();  // frees the cars through the installed hooks
        ResetVehicleTables();
    }
    // Three slots in use, the first and the third with a car; returns those
    // two cars.
    std::pair<CarObject*, CarObject*> GiveFirstAndThirdCars()
    {
        AddPlayer("A");
        AddPlayer("B");
        AddPlayer("C");
        CarObject& first = GiveCar(0);
        return {&first, &GiveCar(2)};
    }
    int RaceLapNumber()
    {
        RaceTimingFacts facts;
        EXPECT_TRUE(CarRaceLogicHooks{}.raceFacts(facts));
        return facts.raceLapNumber;
    }
};

} // namespace

// The race is on the lap after the most laps any of its cars has done; a
// slot without a car counts for nothing.
TEST_F(RaceTimingHooksTest, RaceLapIsTheLeadersNextLap)
{
    AddPlayer("A");
    AddPlayer("B");
    AddPlayer("C");
    EXPECT_EQ(RaceLapNumber(), 1) << "no car has a lap";
    CarState state;
    state.laps = 4;
    GiveCar(1, state);
    state.laps = 2;
    GiveCar(0, state);
    EXPECT_EQ(RaceLapNumber(), 5);
}

// The note is the race's false-start state, which refuses a driver taking
// a car again; it lasts until the next drive starts, and no race has none.
TEST_F(RaceTimingHooksTest, PenaltyReportMarksTheCurrentRaceOnly)
{
    EXPECT_EQ(race.penaltyReport, 0);
    EXPECT_EQ(IsFalseStartState(), 0);
    CarRaceLogicHooks{}.notePenaltyReport();
    EXPECT_EQ(race.penaltyReport, 1);
    EXPECT_EQ(IsFalseStartState(), 1);
    ResetRaceProgress(race, 1);  // a session made for a drive under way
    EXPECT_EQ(IsFalseStartState(), 0) << "a new drive starts without it";
    CarRaceLogicHooks{}.notePenaltyReport();
    MutableSession.race = nullptr;
    EXPECT_EQ(IsFalseStartState(), 0) << "no race";
    CarRaceLogicHooks{}.notePenaltyReport();  // no race: nothing to mark
}

// The cars see one entry per slot in use, in slot order, an empty slot as
// none; slots beyond those in use are not the race's.
TEST_F(RaceTimingHooksTest, SlotCarsAreTheSlotsInUse)
{
    const auto [first, third] = GiveFirstAndThirdCars();
    CarObject* cars[MaxRacePlayers];
    std::fill(std::begin(cars), std::end(cars), first);  // each entry must be written
    ASSERT_EQ(GetCarRaceHooks().raceSlotCars(cars, MaxRacePlayers), 3);
    EXPECT_EQ(cars[0], first);
    EXPECT_EQ(cars[1], nullptr);
    EXPECT_EQ(cars[2], third);
    EXPECT_EQ(GetCarRaceHooks().raceSlotCars(cars, 2), 2) << "no more than the caller has room for";
    MutableSession.race = nullptr;
    EXPECT_EQ(GetCarRaceHooks().raceSlotCars(cars, MaxRacePlayers), 0) << "no race";
}

// A car's slot is the slot in use that holds it, as the slot list shows it;
// a car of no slot in use has none.
TEST_F(RaceTimingHooksTest, SlotOfCarIsTheSlotInUseHoldingIt)
{
    const auto [first, third] = GiveFirstAndThirdCars();
    EXPECT_EQ(GetPlayerSlotOfCar(*first), 0);
    EXPECT_EQ(GetPlayerSlotOfCar(*third), 2);
    CarObject stranger;
    EXPECT_EQ(GetPlayerSlotOfCar(stranger), -1) << "a car of no slot";
    race.playerCount = 2;
    EXPECT_EQ(GetPlayerSlotOfCar(*third), -1) << "a slot beyond those in use";
    MutableSession.race = nullptr;
    EXPECT_EQ(GetPlayerSlotOfCar(*first), -1) << "no race";
}
