// The start of a race run in this process through the program's own
// session and race setup, in the data builder's folder: a test driver works
// the local car's controls in every step. A driver who leaves the grid
// before the lights go out is penalised, the race keeps its false-start
// state for the drive, and both ways back to the car (the join request of
// a driver sent to spectate, and the garage's "OK" of a driver still in the
// race) are refused with "FALSE START"; a driver who waits for green leaves
// the state clear and takes the car again from the garage.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/services.h"
#include "core/services.h"
#include "devices/services.h"
#include "game_folder_fixture.h"
#include "graphics/services.h"
#include "net/services.h"
#include "session/services.h"
#include "ui/services.h"
#include "vehicle/services.h"
#include "world/services.h"
#include "window_race.h"

namespace {

constexpr int FrameMs = 20;
constexpr int KeyEnter = 13;
constexpr int Site = 0, Configuration = 1, RaceLaps = 5;
// The controls that shift up and that start the engine, and the gear a
// standing automatic gearbox waits in until it is shifted into first.
constexpr int ShiftUpControl = 6, IgnitionControl = 18;
constexpr int NeutralGear = 1;
constexpr int LightsGreen = 4;
// A car this far from its grid place before green is sent to the pits.
constexpr float FarFromGrid = 6.0f;
// Every drive of the tests reaches green within this time (ms).
constexpr uint32_t GreenLimitMs = 60000;

// When the test driver puts the throttle down: at green, before it, or
// before it only until the car is a metre off its place (then the brake).
enum class Launch { AtGreen, BeforeGreen, CreepBeforeGreen };
Launch Plan = Launch::AtGreen;

CarObject* PlayerCar() { return CurrentSession ? GetSessionPlayerCar(*CurrentSession) : nullptr; }

bool Green() { return CurrentWorld && CurrentWorld->startLightState == LightsGreen; }

// Metres from the car's grid place.
float DistanceFromGrid(const CarObject& car)
{
    const float dx = float(car.position.x.raw - car.pit.startX.raw) / 65536.0f;
    const float dy = float(car.position.y.raw - car.pit.startY.raw) / 65536.0f;
    return std::sqrt(dx * dx + dy * dy);
}

// In every step, at the AI drivers' place and before the player's controls
// are read: the brake until the plan's moment, then full throttle in first.
void DriveStep(Race&)
{
    ControllerValuesRecord values;
    const CarObject* car = PlayerCar();
    const bool crept = Plan == Launch::CreepBeforeGreen && !Green() && DistanceFromGrid(*car) >= 1.0f;
    if (!car || (Plan == Launch::AtGreen && !Green()) || crept) {
        values.brake = 1;
    } else {
        values.throttle = 1;
        // The ignition and the shift-up key, each pressed and let go again
        // until the engine runs and the gearbox is in first.
        const bool pressing = car->race.stepCounter / 20 % 2 == 0;
        SetKeyHeld(ControlTable[IgnitionControl].key, !car->engine.running && pressing ? 1 : 0);
        SetKeyHeld(ControlTable[ShiftUpControl].key, car->step.gear <= NeutralGear && pressing ? 1 : 0);
    }
    SetControllerValues(values);
}

// The newest line of the message list, "" none.
std::string LastMessage()
{
    const int count = MessageList.visibleCount;
    return count > 0 ? std::string(MessageList.visible[size_t(count - 1)].text) : std::string();
}

// Whether a line of the message list holds the text.
bool MessagesHold(const std::string& text)
{
    for (int i = 0; i < MessageList.visibleCount; ++i)
        if (std::string(MessageList.visible[size_t(i)].text).find(text) != std::string::npos)
            return true;
    return false;
}

void ResetEverything()
{
    ResetUiTables();
    ResetNetTables();
    ResetSessionTables();
    FreeWorld();
    ResetWorldTables();
    ResetVehicleTables();
    ResetGraphicsTables();
    ResetDevicesTables();
    ResetCoreTables();
}

// The program without a window, its hooks installed, a controller as the
// local driver's control with automatic gears, and the first car chosen.
class FalseStartRaceTest : public InGameFolderTest {
public:
    void SetUp() override
    {
        InGameFolderTest::SetUp();
        ResetEverything();
        EditProgramMode([](ProgramModeRecord& mode) {
            mode.graphicsOn = 0;
            mode.dedicatedMode = 0;
        });
        InstallSubsystemHooks();
        SetDefaultKeys();
        EditSettings([](SettingsRecord& s) {
            CopyFixedString(s.plyName, "Tester", sizeof s.plyName);
            CopyFixedString(s.selectedCar, CarNameTable[0].name, sizeof s.selectedCar);
            s.controlType = 1;
            s.fuelStart = 50;
        });
        EditPlayerProfile([](PlayerProfileRecord& p) {
            p.gearShiftMode = 0;
            p.autoGearShift = 1;
        });
        SetSessionStepDrivers(DriveStep);
        SetFrameTime();
    }
    // The single-player session's frame road, then a race on the site's
    // grid: an AI driver, and behind it the local driver as the race setup
    // enters it (name, aids and start fuel from the settings).
    static bool StartRaceOnGrid()
    {
        GetRaceSetupRoadHooks().startOfflineSession(Settings.plyName, SinglePlayerBaseFlags);
        if (!LoadSiteNow(SiteTable[Site].name, Configuration, 0) || !CurrentWorld)
            return false;
        ResetSession(1, 0);
        Race& race = CreateCurrentRace();
        SetRaceLengthByte(race, RaceLaps);
        if (!window_race::AddDriver(race, 0, PlayerAi))
            return false;
        PlayerDescriptor local;
        FillLocalDriverInfo(local, nullptr);
        local.playerId = 2;
        local.startPosition = 1;
        const int slot = PlayerSlotAdd(race, local);
        if (slot < 0)
            return false;
        PlayerCarBlock block = race.players[slot].carBlock;
        SetAiPlayerCar(block, 1, Settings.selectedCar);
        PlayerSlotSetCarBlock(race, slot, block);
        SetGameKind(GameKindRacing);
        SetRacePhase(1);
        return CreateSession(nullptr, 0, 0) != nullptr;
    }
    void TearDown() override
    {
        // The race ends and the race setup closes, as leaving them would.
        if (CurrentSession) {
            RequestSessionExit();
            RunFrame();
        }
        if (top)
            CloseScreen(top);
        for (int frame = 0; frame < 50 && top; ++frame)
            RunFrame();
        ResetEverything();
        InGameFolderTest::TearDown();
    }
    void SetFrameTime()
    {
        GameTimeRecord time = GameTime;
        time.clockMs = clock;
        time.frameStepMs = FrameMs;
        time.realElapsedMs = FrameMs;
        SetGameTime(time);
    }
    // One pass of the program: the screens' frame, which runs the race
    // session when the race setup started it, else the session's frame.
    void RunFrame()
    {
        clock += FrameMs;
        SetFrameTime();
        ClearDisplayList();
        if (top)
            top = top->frame(top);
        else if (CurrentSession)
            UpdateSession(CurrentSession);
    }
    // The race setup opened on the site's grid as the menu opens it, with
    // the local driver on the grid, and the race started with its ready
    // button; "" or the step that failed.
    std::string StartFromRaceSetup()
    {
        EditSettings([](SettingsRecord& s) {
            CopyFixedString(s.mapName, SiteTable[Site].name, sizeof s.mapName);
            s.config = Configuration;
        });
        if (!LoadSiteNow(SiteTable[Site].name, Configuration, 0) || !CurrentWorld)
            return "the site did not load";
        top = OpenRaceSetup(nullptr);
        RunFrame();
        if (!top || !CurrentRace)
            return "no race setup";
        if (!RunUntil([] { return FindLocalPlayer(*CurrentRace) != nullptr; }, 10000))
            return "the driver did not join";
        // "GO" is refused while the driver's join is still on its way: it
        // is pressed again, as a player would, until the race starts.
        for (int press = 0; press < 20 && !CurrentSession; ++press) {
            RaceSetupReady();
            RunUntil([] { return CurrentSession != nullptr; }, 500);
        }
        if (!RunUntil([] { return CurrentSession != nullptr && PlayerCar() != nullptr; }, 30000))
            return "the race did not start";
        return "";
    }
    // The garage over the race setup, and its "OK" (Enter) pressed; false
    // when no garage opened.
    bool PressOkInGarage()
    {
        OpenGarageFromSetup();
        RunFrame();
        RunFrame();
        if (!GarageOpen() || !CurrentScreen || !CurrentScreen->key)
            return false;
        CurrentScreen->key(CurrentScreen, KeyEnter);
        RunFrame();
        return true;
    }
    static bool GarageOpen() { return ActiveRaceSetup && ActiveRaceSetup->child; }
    // Frames until the condition holds; false when the limit (ms) passed.
    template <typename Condition>
    bool RunUntil(Condition condition, uint32_t limitMs)
    {
        for (uint32_t spent = 0; spent < limitMs; spent += FrameMs) {
            if (condition())
                return true;
            RunFrame();
        }
        return condition();
    }
    Screen* top = nullptr;
    uint32_t clock = 1000;
};

TEST_F(FalseStartRaceTest, WaitingForGreenKeepsTheStateClear)
{
    Plan = Launch::AtGreen;
    ASSERT_TRUE(StartRaceOnGrid()) << folder.ReadFile("deb.log");
    ASSERT_NE(PlayerCar(), nullptr);
    ASSERT_TRUE(RunUntil(Green, GreenLimitMs)) << "no green";
    EXPECT_LT(DistanceFromGrid(*PlayerCar()), 0.5f) << "the car stood on its place until green";
    ASSERT_TRUE(RunUntil([] { return DistanceFromGrid(*PlayerCar()) > 2 * FarFromGrid; }, 20000))
        << "the car did not drive off at green";
    EXPECT_EQ(IsFalseStartState(), 0);
    EXPECT_EQ(PlayerCar()->lap.falseStartSent, 0);
    EXPECT_FALSE(MessagesHold("FALSE START"));
}

// Off before the lights go out and far from the grid: the driver is sent
// to the pits, leaves the race, and asking to join again is refused.
TEST_F(FalseStartRaceTest, LeavingTheGridBeforeTheLightsGoOutRefusesTheJoin)
{
    Plan = Launch::BeforeGreen;
    ASSERT_TRUE(StartRaceOnGrid()) << folder.ReadFile("deb.log");
    ASSERT_NE(PlayerCar(), nullptr);
    EXPECT_EQ(IsFalseStartState(), 0) << "the drive starts clear";
    ASSERT_TRUE(RunUntil([] { return Green() || DistanceFromGrid(*PlayerCar()) >= FarFromGrid; }, GreenLimitMs));
    ASSERT_FALSE(Green()) << "the car was still on its place at green";
    RunFrame();
    EXPECT_EQ(IsFalseStartState(), 1);
    // The driver leaves the race as the penalty says, and may not come back
    // in this drive.
    ASSERT_TRUE(RunUntil([] { return FindLocalPlayer(*CurrentRace) == nullptr; }, 5000))
        << "the driver stayed in the race: " << LastMessage();
    EXPECT_TRUE(MessagesHold("FALSE START - SPECTATE")) << LastMessage();
    EXPECT_EQ(RequestJoinRace(), 0);
    EXPECT_EQ(LastMessage(), "FALSE START");
    EXPECT_EQ(IsFalseStartState(), 1) << "the state lasts for the drive";
}


// The race started from the race setup with the plan, the garage opened
// over the race setup once the car is away after green, and its "OK"
// (Enter) pressed.
void PressGarageOkAfterTheStart(FalseStartRaceTest& test, Launch plan)
{
    Plan = plan;
    ASSERT_EQ(test.StartFromRaceSetup(), "") << LastMessage();
    ASSERT_TRUE(test.RunUntil([] { return Green() && DistanceFromGrid(*PlayerCar()) > 2.0f; }, GreenLimitMs));
    ASSERT_NE(FindLocalPlayer(*CurrentRace), nullptr) << "the driver is still in the race";
    RetireAllMessages();
    ASSERT_TRUE(test.PressOkInGarage()) << "no garage over the race setup";
}

// A metre off the grid before green: a drive-through; the driver, still in
// the race, may not take the car again from the garage in this drive, which
// stays open.
TEST_F(FalseStartRaceTest, TheGaragesOkRefusesADriverWhoCreptOffBeforeTheLights)
{
    PressGarageOkAfterTheStart(*this, Launch::CreepBeforeGreen);
    EXPECT_EQ(LastMessage(), "FALSE START");
    EXPECT_EQ(IsFalseStartState(), 1);
    RunUntil([] { return false; }, 2000);
    EXPECT_TRUE(GarageOpen());
}

// After a start at green the garage's "OK" takes the car again, and the
// garage closes once that was processed.
TEST_F(FalseStartRaceTest, TheGaragesOkTakesTheCarAgainAfterAStartAtGreen)
{
    PressGarageOkAfterTheStart(*this, Launch::AtGreen);
    EXPECT_EQ(IsFalseStartState(), 0);
    EXPECT_TRUE(RunUntil([] { return !GarageOpen(); }, 10000)) << LastMessage();
    EXPECT_FALSE(MessagesHold("FALSE START"));
}

} // namespace
