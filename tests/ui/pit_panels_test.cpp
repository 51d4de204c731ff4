// The in-race pit instructions and live settings panels on a car of the
// data builder: keys pressed 10 ms apart send one packet, 100 steps after
// the last key, with the final values; values stay within their limits;
// the symmetric switch hides the right-side lines; the summary for the
// dashboards never reads past its three lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "session/services.h"
#include "support/temp_folder.h"
#include "text_fixture.h"
#include "ui/pit_panels.h"

namespace {

namespace fs = std::filesystem;

// A packet with the value StepNow had when it was handed over, so a test can check both when it
// went out and what it carried.
struct SentPacket {
    int step;
    std::vector<uint8_t> bytes;
};
// Sent and StepNow live outside the fixture because RecordPacket is a free function with no
// fixture to reach. SetUp clears both, so one test's packets are not counted in the next.
std::vector<SentPacket> Sent;
int StepNow = 0;

void RecordPacket(const uint8_t* bytes, int length)
{
    // Copies the bytes, so the entry does not depend on the sender's buffer after the call.
    Sent.push_back({StepNow, std::vector<uint8_t>(bytes, bytes + length)});
}

// Gives each test a loaded car, a hook that records its packets and a step counter in place of a
// clock. Time passes for the car only through Step, so a key pressed without it starts no sending.
class PitPanelsTest : public TextTest {
protected:
    void SetUp() override
    {
        TextTest::SetUp();
        ResetVehicleTables();
        ResetSessionTables();
        // The parent folder must exist first: a recursive copy creates the target folder itself
        // but not the folders above it.
        fs::create_directories("data");
        for (const char* part : {"veh", "engine"})
            fs::copy(DefaultGame() + "/data/" + part, "data/" + std::string(part), fs::copy_options::recursive);
        ConstructCar(car);
        // A failure here skips the test body, but TearDown still runs, so the car has to be
        // constructed before this point.
        ASSERT_EQ(LoadCarData(car, CarNameTable[0].code, -1, 0, nullptr, 0, nullptr), 1);
        ApplySetup(car, 0);
        // Sets both bits of 0x30000000 and clears the two flags for missing anti-roll bars, so the
        // live settings tests do not depend on which car comes first in the table. The last test
        // takes the same two bits away again.
        car.data.dataFlags = (car.data.dataFlags | 0x30000000) & ~(CarDataNoFrontAntiRoll | CarDataNoRearAntiRoll);
        CarRaceNetHooks net;
        net.queueRecordedGamePacket = RecordPacket;
        SetCarRaceNetHooks(net);
        Sent.clear();
        StepNow = 0;
        SetPanelSelection(0);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the car goes before the tables are reset, and the base fixture
        // comes last.
        DestroyCar(car);
        ResetSessionTables();
        ResetVehicleTables();
        TextTest::TearDown();
    }
    // One 10 ms step of the car's timed messages.
    void Step()
    {
        // Counts before running the messages, so a packet sent by the first call is stamped 1, not
        // 0.
        ++StepNow;
        RunTimedRaceMessages(car, -1);
    }
    // Presses the key ten times, a step apart, then steps until the
    // packets are due and a while after.
    void PressTenTimes(void (*key)(CarObject&, int), int code)
    {
        for (int press = 0; press < 10; ++press) {
            key(car, code);
            Step();
        }
        // Each press is followed by a step, so the tenth key falls when the counter is one lower
        // than now: from 0, ten rounds leave StepNow at 10 and lastPress at 9.
        lastPress = StepNow - 1;
        // Running for twice the delay goes well past the due step, so a second packet would show
        // up in Sent too.
        for (int i = 0; i < 2 * PanelSendDelaySteps; ++i)
            Step();
    }
    // The texts the panel drew.
    static std::vector<std::string> DrawnTexts()
    {
        std::vector<std::string> texts;
        char buffer[128];
        for (int i = 0; i < DisplayList.count; ++i)
            texts.push_back(UiItemText(DisplayList.items[i], buffer, sizeof buffer));
        return texts;
    }
    // Matches a whole text, not a part of one, so spacing and brackets count.
    static bool Has(const std::vector<std::string>& texts, const std::string& text)
    {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    TempFolder folder;
    CarObject car;
    int lastPress = 0;
};

TEST_F(PitPanelsTest, TenStrategyKeysSendOnePacketAfterTheLastWithTheFinalValues)
{
    EditSettings([](SettingsRecord& s) {
        s.fuelStart = 50;
        s.fuelPit = 30;
        s.tyreLimit = 30;
        s.strategy = 1;
    });
    PressTenTimes(PitInstructionsKey, KeyCodeRight);
    ASSERT_EQ(Sent.size(), 1u);
    EXPECT_EQ(Sent[0].step, lastPress + PanelSendDelaySteps);
    // Fuel at the stop rises by 1 a press, from 30 to 40. The other three settings go out as they
    // were set: 50, 30 and 1.
    EXPECT_EQ(Sent[0].bytes, (std::vector<uint8_t>{56, 0, 0, 0, 50, 40, 30, 1}));
    EXPECT_EQ(Settings.fuelPit, 40);
}

TEST_F(PitPanelsTest, TenLiveKeysSendOnePacketAfterTheLastWithTheFinalValues)
{
    car.tuning.liveBrakeBalance = 60;
    car.tuning.liveAntiRoll[0] = 20000;
    car.tuning.liveAntiRoll[1] = 30000;
    PressTenTimes(LiveSettingsKey, KeyCodeLeft);
    ASSERT_EQ(Sent.size(), 1u);
    EXPECT_EQ(Sent[0].step, lastPress + PanelSendDelaySteps);
    // Must hold before the copies below, which read up to byte 15.
    ASSERT_EQ(Sent[0].bytes.size(), 16u);
    EXPECT_EQ(Sent[0].bytes[0], 69);
    EXPECT_EQ(Sent[0].bytes[4], 50);
    float rear = 0, front = 0;
    // The rear value, index 0 of liveAntiRoll, comes before the front one. Copying the bytes
    // avoids reading a float through a byte pointer.
    std::memcpy(&rear, Sent[0].bytes.data() + 8, 4);
    std::memcpy(&front, Sent[0].bytes.data() + 12, 4);
    EXPECT_EQ(rear, 20000.0f);
    EXPECT_EQ(front, 30000.0f);
}

// Holding a key runs each value to its end and no further.
TEST_F(PitPanelsTest, ValuesStopAtTheirLimits)
{
    float springMax = 0, damperMax = 0;
    GetRoundedLoadLimits(car, springMax, damperMax);
    // With a maximum of 0 the rear roll case could pass without the value ever moving.
    ASSERT_GT(springMax, 0.0f);
    struct Case {
        const char* what;
        void (*key)(CarObject&, int);
        int line, code;
        std::function<float(const CarObject&)> value;
        float end;
    };
    // Nothing is reset between cases, so each "up" case for fuel, tyres and balance starts from
    // the low end its "down" case reached and crosses the whole range.
    const Case cases[] = {
        {"fuel down", PitInstructionsKey, PitLineFuel, KeyCodeLeft, [](const CarObject&) { return float(Settings.fuelPit); }, 0},
        {"fuel up", PitInstructionsKey, PitLineFuel, KeyCodeRight, [](const CarObject&) { return float(Settings.fuelPit); }, 100},
        {"tyres down", PitInstructionsKey, PitLineTyreLimit, KeyCodeLeft, [](const CarObject&) { return float(Settings.tyreLimit); }, 0},
        {"tyres up", PitInstructionsKey, PitLineTyreLimit, KeyCodeRight, [](const CarObject&) { return float(Settings.tyreLimit); }, 90},
        {"balance down", LiveSettingsKey, 0, KeyCodeLeft, [](const CarObject& c) { return float(c.tuning.liveBrakeBalance); }, 5},
        {"balance up", LiveSettingsKey, 0, KeyCodeRight, [](const CarObject& c) { return float(c.tuning.liveBrakeBalance); }, 95},
        {"front roll down", LiveSettingsKey, 1, KeyCodeLeft, [](const CarObject& c) { return c.tuning.liveAntiRoll[1]; }, 0},
        {"rear roll up", LiveSettingsKey, 2, KeyCodeRight, [](const CarObject& c) { return c.tuning.liveAntiRoll[0]; }, springMax},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetPanelSelection(c.line);
        // 300 presses are more than the longest counted run needs: fuel takes 100 steps of 1 from
        // 0 to 100, the tyre limit 18 steps of 5 from 0 to 90.
        for (int i = 0; i < 300; ++i)
            c.key(car, c.code);
        EXPECT_EQ(c.value(car), c.end);
    }
    // The tyre limit moves in fives.
    EditSettings([](SettingsRecord& s) { s.tyreLimit = 0; });
    SetPanelSelection(PitLineTyreLimit);
    PitInstructionsKey(car, KeyCodeRight);
    EXPECT_EQ(Settings.tyreLimit, 5);
}

TEST_F(PitPanelsTest, SymmetricWheelsHideTheRightLinesAndTakeTheLeftValues)
{
    // The getter returns a const reference; the cast lets the test write different left and right
    // values straight into the requested setup.
    CarSetup& requested = const_cast<CarSetup&>(GetPitRequestedSetup(car));
    requested.flags &= uint8_t(~SetupSymmetric);
    // Index 1 is the front axle and 0 the rear, so this covers a camber pair in front and a
    // pressure pair behind.
    requested.axles[1].camberLeft = 40;
    requested.axles[1].camberRight = 50;
    requested.axles[0].pressureLeft = 150;
    requested.axles[0].pressureRight = 170;
    for (int line : {PitLineFrontRightCamber, PitLineFrontRightPressure, PitLineRearRightCamber, PitLineRearRightPressure})
        EXPECT_EQ(IsPitLineAvailable(car, line), 1) << line;
    // Enter on the wheels line switches to symmetric.
    SetPanelSelection(PitLineSymmetric);
    PitInstructionsKey(car, 13);
    EXPECT_TRUE(GetPitRequestedSetup(car).flags & SetupSymmetric);
    EXPECT_EQ(GetPitRequestedSetup(car).axles[1].camberRight, 40);
    EXPECT_EQ(GetPitRequestedSetup(car).axles[0].pressureRight, 150);
    for (int line : {PitLineFrontRightCamber, PitLineFrontRightPressure, PitLineRearRightCamber, PitLineRearRightPressure})
        EXPECT_EQ(IsPitLineAvailable(car, line), 0) << line;
    // Numbers just outside the range, on either side, count as unavailable lines.
    EXPECT_EQ(IsPitLineAvailable(car, -1), 0);
    EXPECT_EQ(IsPitLineAvailable(car, PitLineCount), 0);
    // Down from the front left pressure skips the hidden lines.
    SetPanelSelection(PitLineFrontLeftPressure);
    PitInstructionsKey(car, KeyCodeDown);
    // Where the selection lands depends on whether this car offers the front wing line; without it
    // the next one is the rear tyre.
    EXPECT_EQ(PanelSelection, IsPitLineAvailable(car, PitLineFrontWing) ? PitLineFrontWing : PitLineRearTyre);
}

TEST_F(PitPanelsTest, RequestedSetupChangesBlockTheRepairSwitchAndShowInThePanel)
{
    CarRaceHooks race;
    race.raceSlotOfCar = [](const CarObject&) { return 0; };
    SetCarRaceHooks(race);
    EditSettings([](SettingsRecord& s) {
        s.fuelPit = 30;
        s.tyreLimit = 0;
        s.strategy = 1;
    });
    // DrawnTexts reads the whole display list, so texts left from an earlier drawing could satisfy
    // a later check.
    ClearDisplayList();
    DrawPitInstructions(car);
    std::vector<std::string> texts = DrawnTexts();
    EXPECT_TRUE(Has(texts, "Pit Instructions"));
    EXPECT_TRUE(Has(texts, "Fuel to add in pit stop : 30%"));
    EXPECT_TRUE(Has(texts, "Tyre change : always"));
    EXPECT_TRUE(Has(texts, "Repair damage : [yes]"));

    SetPanelSelection(PitLineFrontLeftCamber);
    PitInstructionsKey(car, KeyCodeRight);
    SetPanelSelection(PitLineRepair);
    PitInstructionsKey(car, KeyCodeRight);
    // The camber change is still pending, so the key leaves the strategy at 1 and starts no
    // countdown.
    EXPECT_EQ(Settings.strategy, 1);
    EXPECT_EQ(car.pit.startFuelCountdown, 0);
    ClearDisplayList();
    DrawPitInstructions(car);
    texts = DrawnTexts();
    EXPECT_TRUE(Has(texts, "Setup changes requested"));
    // Measured against the car's own setup, so the check holds whatever camber the car data starts
    // with.
    const int camber = GetPitRequestedSetup(car).axles[1].camberLeft - car.data.setup->axles[1].camberLeft;
    EXPECT_EQ(camber, 1);

    // A pressure step in psi is 7 kPa; GNU units converts the values shown.
    EditPlayerProfile([](PlayerProfileRecord& p) { p.pressureDisplay = 0; });
    SetPanelSelection(PitLineFrontLeftPressure);
    PitInstructionsKey(car, KeyCodeRight);
    const int asked = GetPitRequestedSetup(car).axles[1].pressureLeft;
    ASSERT_EQ(asked - car.data.setup->axles[1].pressureLeft, 7);
    auto psi = [](int kpa) {
        FILE* units = popen(("units -t '" + std::to_string(kpa) + " kPa' psi").c_str(), "r");
        char out[64] = {};
        // EXPECT is used because ASSERT returns without a value, which a lambda returning a number
        // cannot do. With no output the result is 0, and the text comparison then fails.
        EXPECT_NE(units, nullptr);
        if (units) {
            EXPECT_NE(fgets(out, sizeof out, units), nullptr);
            pclose(units);
        }
        return std::atof(out);
    };
    char expected[80];
    // The plus flag prints the sign of a rise: 7 kPa is about 1.015 psi and shows as [+1.0 psi].
    std::snprintf(expected, sizeof expected, "PRESSURE %.1f psi [%+.1f psi]", psi(asked), psi(7));
    ClearDisplayList();
    DrawPitInstructions(car);
    EXPECT_TRUE(Has(DrawnTexts(), expected)) << expected;
}

TEST_F(PitPanelsTest, TheLiveSummaryNeverReadsPastItsThreeLines)
{
    car.tuning.liveBrakeBalance = 58;
    car.tuning.liveAntiRoll[0] = 12300;
    car.tuning.liveAntiRoll[1] = 45600;
    struct Case {
        int selection;
        const char* text;
    };
    const Case cases[] = {
        {0, "Brake Bal Fr 58%"}, {1, "Front ARB   45.6"}, {2, "Rear ARB    12.3"}, {9, "Brake Bal Fr 58%"}, {15, "Brake Bal Fr 58%"},
    };
    for (const Case& c : cases) {
        SetPanelSelection(c.selection);
        char text[32];
        // Filled with x, the buffer holds no terminator until the call writes one, so a missing
        // end cannot pass unnoticed.
        std::memset(text, 'x', sizeof text);
        FormatLiveSetting(car, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.selection;
    }
}

TEST_F(PitPanelsTest, ACarWithoutLiveSettingsShowsOnlyItsHandicapsAndIgnoresKeys)
{
    car.data.dataFlags &= ~0x30000000;
    car.tuning.liveBrakeBalance = 60;
    // The casts give the list a single type, which the loop needs to deduce it.
    for (int code : {int(KeyCodeRight), int(KeyCodeDown), 13})
        LiveSettingsKey(car, code);
    EXPECT_EQ(car.tuning.liveBrakeBalance, 60);
    // A countdown still at 0 means the ignored keys scheduled no packet either.
    EXPECT_EQ(car.pit.liveSetupCountdown, 0);
    ClearDisplayList();
    DrawLiveSettings(car);
    EXPECT_TRUE(Has(DrawnTexts(), "Handicaps : NONE"));
}

} // namespace
