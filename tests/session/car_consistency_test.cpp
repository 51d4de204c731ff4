// What keeps every computer's copy of a car the same: the four state-check
// registers of the 20 generated cars loaded twice, the register each kind
// of change moves, the race parameters record, the wrong-way sanction and
// the distance report.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "session/local.h"
#include "support/car_fixture.h"
#include "support/car_world.h"
#include "race_fakes.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Registers = std::array<uint32_t, 4>;

// Each register starts from the same fixed non-zero value at every call, so two results can differ
// only through the cars that were read.
Registers Checksum(const CarObject& car)
{
    Registers values = {0x12345678u, 0x9abcdef0u, 0x0f1e2d3cu, 0x4b5a6978u};
    GetCarChecksum(car, values.data());
    return values;
}

// Runs the car checks against a fake race that records what is sent and sanctioned. The base class
// sets up first, then the fake race, then the step hooks; TearDown undoes the global parts before
// the base class ends.
class CarConsistencyTest : public CarTest {
protected:
    void InstallCarServices() override { InstallCarWorldServices(); }
    void SetUp() override
    {
        CarTest::SetUp();
        InstallFakeRace();
        InstallCarRaceStepHooks();
    }
    void TearDown() override
    {
        // Settings and race hooks are global. Default records go back in because tests here change
        // autoKick and raceStartOffset, which would otherwise reach the next test.
        SetSettings(SettingsRecord{});
        SetCarRaceLogicHooks(CarRaceLogicHooks{});
        CarTest::TearDown();
    }
};

// Two copies of each car made apart from each other (each loaded from its
// file, set up and fuelled alike) give the same four registers.
TEST_F(CarConsistencyTest, TwoCopiesOfEveryCarAgree)
{
    for (int index = 0; index < CarCount; index++) {
        SCOPED_TRACE(CarNameTable[index].code);
        OwnedCar a, b;
        ASSERT_TRUE(Load(a.car, index));
        // Fuel is set to the same level by hand on both copies, so the comparison does not rest on
        // the level Load leaves.
        SetFuelPercent(a.car, 40);
        ASSERT_TRUE(Load(b.car, index));
        SetFuelPercent(b.car, 40);
        EXPECT_EQ(Checksum(a.car), Checksum(b.car));
    }
}

// Each change moves exactly the register that holds it: added mass the
// body's, a front tyre compound the axles', an intake restriction the
// engine's, a penalty the race state's. The anti-roll bars are in none of
// them.
TEST_F(CarConsistencyTest, AChangeMovesOnlyItsRegister)
{
    // Each row fills one of the two function pointers and leaves the other null. movedRegister
    // counts from 0, while the failure message counts from 1.
    struct Case {
        const char* name;
        void (*changeSetup)(const CarObject& car, CarSetup& setup);  // then applied
        void (*changeCar)(CarObject& car);
        int movedRegister;  // -1 none
    };
    const Case cases[] = {
        {"added mass", [](const CarObject&, CarSetup& s) { s.addedMass = uint8_t(s.addedMass + 40); }, nullptr, 0},
        {"front tyre compound",
         [](const CarObject& car, CarSetup& s) {
             int low, high;
             GetTyreTypeRange(car, low, high);
             // Takes the next compound, or the lowest when already at the highest, so the value
             // stays in the car's range. With a range of 2 to 5, 4 becomes 5 and 5 becomes 2. The
             // range must hold more than one compound for this to be a change.
             s.axles[1].tyreType = uint8_t(s.axles[1].tyreType < high ? s.axles[1].tyreType + 1 : low);
         },
         nullptr, 1},
        {"intake restriction", [](const CarObject&, CarSetup& s) { s.intakeRestriction = uint8_t(s.intakeRestriction + 20); },
         nullptr, 2},
        {"penalty state", nullptr, [](CarObject& c) { c.race.result.penaltyState = PenaltyStopGoToServe; }, 3},
        {"laps done", nullptr, [](CarObject& c) { c.race.lapCount += 1; }, 3},
        {"front anti-roll", [](const CarObject&, CarSetup& s) { s.axles[1].antiRoll += 5000; }, nullptr, -1},
    };
    const int index = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedCar reference, changed;
        ASSERT_TRUE(Load(reference.car, index));
        // A copy by value: editing it leaves the reference car's own setup as it was. The second
        // car is loaded with this copy, so both start alike and differ only by the row's change.
        CarSetup setup = *reference.car.data.setup;
        ASSERT_TRUE(Load(changed.car, index, -1, &setup));
        if (c.changeSetup) {
            c.changeSetup(changed.car, setup);
            // ApplySetup is given the car and not the record, so the edit has to reach it through
            // the setup handed to Load above.
            ApplySetup(changed.car, 0);
        }
        if (c.changeCar)
            c.changeCar(changed.car);
        // Fuel comes last on both cars, after any ApplySetup, so the two hold the same percentage
        // when the registers are read.
        SetFuelPercent(reference.car, 40);
        SetFuelPercent(changed.car, 40);
        const Registers before = Checksum(reference.car), after = Checksum(changed.car);
        // Checks both directions: the named register must differ and the other three must not.
        // With movedRegister -1 the right side is false for all four, so none may differ.
        for (int r = 0; r < 4; r++)
            EXPECT_EQ(before[r] != after[r], r == c.movedRegister) << "register " << r + 1;
    }
}

TEST_F(CarConsistencyTest, RaceParametersTravelWholeBetweenCars)
{
    OwnedCar a, b;
    ASSERT_TRUE(Load(a.car, 0));
    ASSERT_TRUE(Load(b.car, 0));
    // Starts from the hooks SetUp installed and replaces one of them, so the others keep working.
    CarRaceLogicHooks race = GetCarRaceLogicHooks();
    race.raceStartOffset = [] { return int32_t(7); };
    SetCarRaceLogicHooks(race);
    // Multi-byte values are little-endian: 0x2c 0x01 is 300 laps and 0x10 0x27 0 0 is 10000. The
    // lap start is stored relative to the race start, so an offset of 7 adds 700 on reading.
    const Bytes record = {1, PenaltyStopGoGiven, 0x21, 0x43, 0x2c, 0x01, 4, 255,
                          0x78, 0x56, 0x34, 0x12, 0x10, 0x27, 0, 0};
    CarRaceParams in;
    std::copy(record.begin(), record.end(), in.bytes);
    SetCarRaceParams(a.car, in);
    EXPECT_EQ(a.car.race.lapCount, 300);
    EXPECT_EQ(a.car.race.result.penaltyState, PenaltyStopGoGiven);
    EXPECT_EQ(a.car.race.lapStart, 10000 + 700);
    CarRaceParams out;
    GetCarRaceParams(a.car, out);
    // Packing must take the 700 off again, or the last four bytes would not return to 10000.
    // Comparing whole vectors also requires RaceParamsSize to be 16.
    EXPECT_EQ(Bytes(out.bytes, out.bytes + RaceParamsSize), record);
    SetCarRaceParams(b.car, out);
    EXPECT_EQ(Checksum(a.car)[3], Checksum(b.car)[3]);
}

// ---------------------------------------------------------------------------
// Driving the wrong way: the count rises by 6 in gear at full throttle, 3
// at some throttle and 1 otherwise; 15 warns, 45 warns with the host's
// action, 60 sanctions.

TEST_F(CarConsistencyTest, WrongWayWarningsRiseToTheSanction)
{
    // The three steps are the call numbers, from 1, at which the level rises. At 6 a call the
    // count is 18 at call 3, 48 at call 8 and 60 at call 10.
    struct Case {
        const char* name;
        int gear;
        uint16_t throttle;
        int warnStep, secondStep, sanctionStep;
    };
    const Case cases[] = {
        {"full throttle in gear", 2, 65535, 3, 8, 10},
        {"some throttle", 2, 5000, 5, 15, 20},
        {"a little throttle", 2, 1000, 15, 45, 60},
        {"neutral at full throttle", 1, 65535, 15, 45, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fake race for each row, since the packet and sanction lists are compared whole
        // below.
        InstallFakeRace();
        InstallCarRaceStepHooks();
        SettingsRecord settings;
        settings.autoKick = 2;
        SetSettings(settings);
        OwnedCar owned;
        CarObject& car = owned.car;
        // Points at a car that lives for one pass of the loop, so it has to be set again for every
        // row.
        TheFakeRace().slotCars[0] = &car;
        car.step.gear = c.gear;
        car.inputs.words[InputThrottle] = c.throttle;
        std::vector<int> levels;
        int step = 0;
        // The limit of 100 steps turns a level that never reaches 3 into a failed comparison
        // instead of an endless loop.
        for (; step < 100 && car.pit.kickLevel < 3; step++) {
            const int before = car.pit.kickLevel;
            AutoKickWrongWay(car);
            if (car.pit.kickLevel != before)
                levels.push_back(step + 1);
        }
        EXPECT_EQ(levels, (std::vector<int>{c.warnStep, c.secondStep, c.sanctionStep}));
        const std::vector<SentPacket>& sent = TheFakeRace().sent;
        ASSERT_EQ(sent.size(), 3u);
        EXPECT_EQ(sent[0].road, "player");
        // The third byte is 0 in the first warning and 2, the autoKick value set above, in the
        // later packets.
        EXPECT_EQ(sent[0].bytes, (Bytes{CarPacketAutoKick, 7, 0, 2}));
        EXPECT_EQ(sent[1].road, "player");
        EXPECT_EQ(sent[1].bytes, (Bytes{CarPacketAutoKick, 7, 2, 2}));
        EXPECT_EQ(sent[2].road, "guests");
        EXPECT_EQ(sent[2].bytes, (Bytes{CarPacketAutoKick, 7, 2, 2}));
        EXPECT_EQ(TheFakeRace().sanctions, (std::vector<std::pair<int, int>>{{7, 2}}));
    }
}

TEST_F(CarConsistencyTest, WrongWayIsNeverSanctionedWhereTheHostAllowsIt)
{
    TheFakeRace().hostRules = 0x200;
    OwnedCar owned;
    owned.car.step.gear = 2;
    owned.car.inputs.words[InputThrottle] = 65535;
    // At 6 a call, 100 calls would pass the sanction count of 60 many times over, so a level still
    // at 0 shows that the rule stops the count from acting.
    for (int i = 0; i < 100; i++)
        AutoKickWrongWay(owned.car);
    EXPECT_EQ(owned.car.pit.kickLevel, 0);
    EXPECT_TRUE(TheFakeRace().sent.empty());
}

TEST_F(CarConsistencyTest, AnAiDriverIsSentToSpectate)
{
    TheFakeRace().orders.aiDriver = 1;
    OwnedCar owned;
    TheFakeRace().slotCars[0] = &owned.car;
    // Called directly, without building up the count. The third byte of the packet becomes 3 for
    // an AI driver, and no sanction is recorded.
    ApplyAutoKick(owned.car);
    ASSERT_EQ(TheFakeRace().sent.size(), 2u);
    EXPECT_EQ(TheFakeRace().sent[0].bytes, (Bytes{CarPacketAutoKick, 7, 3, 2}));
    // The car spectates: its value 0 goes to everyone.
    EXPECT_EQ(TheFakeRace().sent[1].bytes, (Bytes{CarPacketValue, CarValueSubtype, 7, 0}));
    EXPECT_TRUE(TheFakeRace().sanctions.empty());
}

// ---------------------------------------------------------------------------
// The distance report: whole metres and fuel units, long distances as -2,
// nothing for a short, fuel-free drive.

TEST_F(CarConsistencyTest, DistanceReportsCarryMetresAndFuel)
{
    struct Case {
        const char* name;
        int metres, fuel, pending;
        Bytes expected;  // empty: nothing sent
    };
    const Case cases[] = {
        {"short and fuel-free", 3, 0, 0, {}},
        {"short, report pending", 3, 0, 1, {CarPacketDistance, 0, 3, 0}},
        {"some fuel", 2, 1, 0, {CarPacketDistance, 1, 2, 0}},
        {"a lap", 1234, 5, 0, {CarPacketDistance, 5, 0xd2, 0x04}},
        {"5000 m", 5000, 0, 0, {CarPacketDistance, 0, 0xfe, 0xff}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fake race is shared by the rows, so packets of the row before must go first.
        TheFakeRace().sent.clear();
        OwnedCar owned;
        // The counters hold whole units in the upper 16 bits. 0x8000 adds half a metre, which the
        // report must drop: 3.5 m is sent as 3. 1234 m is 0x04d2, sent low byte first, and -2 is
        // 0xfe 0xff.
        owned.car.net.distanceCounter = c.metres << 16 | 0x8000;
        owned.car.net.fuelCounter = c.fuel << 16;
        owned.car.net.reportFlag = uint8_t(c.pending);
        SendCarDistanceReport(owned.car, 0);
        // Both counters return to 0, fraction included, even when the drive was too short to
        // report.
        EXPECT_EQ(owned.car.net.distanceCounter, 0);
        EXPECT_EQ(owned.car.net.fuelCounter, 0);
        if (c.expected.empty()) {
            EXPECT_TRUE(TheFakeRace().sent.empty());
            continue;
        }
        ASSERT_EQ(TheFakeRace().sent.size(), 1u);
        EXPECT_EQ(TheFakeRace().sent[0].road, "host");
        EXPECT_EQ(TheFakeRace().sent[0].bytes, c.expected);
    }
}

}  // namespace
