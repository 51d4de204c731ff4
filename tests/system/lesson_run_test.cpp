// Lessons run in the data builder's folder through the program's own road:
// the training screen opens each lesson of the list in turn, the lesson
// screen loads its track and layout, the drive button starts the session,
// a test driver works the player's controls in every step, and the drive
// is judged. Every lesson reaches its verdict; the stopping exercise's
// time agrees with the car's own deceleration.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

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

namespace {

constexpr int FrameMs = 20;
constexpr int KeyEnter = 13, KeyEscape = 27;
constexpr float Gravity = 9.81f;
// The control that shifts up, and the gear a standing automatic gearbox
// waits in until it is shifted into first.
constexpr int ShiftUpControl = 6;
constexpr int NeutralGear = 1;
// A free drive is left by the driver after this long (ms of its session).
constexpr uint32_t FreeDriveMs = 6000;
// No lesson of the list takes longer than this to reach its verdict.
constexpr uint32_t VerdictLimitMs = 400000;

// What the test driver does with the player's car.
enum class DriverPlan { Stand, Stop };

// The test driver: it stands on the brake, or (a stopping exercise) drives
// towards the checkpoint and stops as hard as it can once past it, and
// watches the braking: the speed at the checkpoint and the steps to a
// standstill.
struct TestDriver {
    DriverPlan plan = DriverPlan::Stand;
    float checkpointSpeed = -1;  // m/s when the car crossed the checkpoint; -1 not yet
    int brakingSteps = 0;        // steps from the crossing until the car stood
    int halfSpeedSteps = 0;      // steps from the crossing until it was down to half that speed
    bool stood = false;
};
TestDriver Driver;

float Metres(Fixed value) { return float(value.raw) / 65536.0f; }

CarObject* PlayerCar()
{
    return CurrentSession ? GetSessionPlayerCar(*CurrentSession) : nullptr;
}

// Steering towards the route's first checkpoint, full throttle until the
// car has crossed it, then the brake alone.
void DriveToStop(const CarObject& car, ControllerValuesRecord& values)
{
    const LayoutRoute& route = LayoutState.route;
    const bool crossed = car.race.timingState > 2 || car.race.result.finished;
    const float speed = std::sqrt(car.velocity.x * car.velocity.x + car.velocity.y * car.velocity.y);
    if (crossed) {
        if (Driver.checkpointSpeed < 0)
            Driver.checkpointSpeed = speed;
        if (!Driver.stood && !car.race.stopped)
            ++Driver.brakingSteps;
        if (speed > 0.5f * Driver.checkpointSpeed)
            ++Driver.halfSpeedSteps;
        Driver.stood = Driver.stood || car.race.stopped;
        values.brake = 1;
        return;
    }
    const LayoutGate& gate = route.gates[1];
    const float dx = Metres(gate.point.x) - Metres(car.position.x);
    const float dy = Metres(gate.point.y) - Metres(car.position.y);
    const float* m = car.rotation.m;
    const float along = dx * m[1] + dy * m[4], right = dx * m[0] + dy * m[3];
    const float bearing = std::atan2(right, std::fabs(along) + 1.0f);
    values.steer = std::fmax(-1.0f, std::fmin(1.0f, 2.0f * bearing));
    values.throttle = 1;
    // Out of neutral: the shift-up key pressed and let go again.
    const int key = ControlTable[ShiftUpControl].key;
    SetKeyHeld(key, car.step.gear <= NeutralGear && car.race.stepCounter / 20 % 2 == 0 ? 1 : 0);
}

// In every step, at the AI drivers' place and before the player's controls
// are read: the controller's values for this step.
void DriveStep(Race&)
{
    ControllerValuesRecord values;
    const CarObject* car = PlayerCar();
    if (!car || !CurrentWorld || CurrentWorld->startLightState != 4 || Driver.plan == DriverPlan::Stand) {
        values.brake = 1;
    } else {
        DriveToStop(*car, values);
    }
    SetControllerValues(values);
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

// The program as the tests drive it: no window, the hooks installed, the
// driver's profile with every lesson open and automatic gears, a
// controller as the control.
class LessonRunTest : public InGameFolderTest {
protected:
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
            s.controlType = 1;
        });
        EditPlayerProfile([](PlayerProfileRecord& p) {
            p.gearShiftMode = 0;
            p.autoGearShift = 1;
        });
        SetSessionStepDrivers(DriveStep);
        Driver = {};
        GameTimeRecord time = GameTime;
        time.clockMs = clock;
        SetGameTime(time);
    }
    void TearDown() override
    {
        for (int frame = 0; frame < 50 && top; ++frame)
            Press(KeyEscape);
        ResetEverything();
        InGameFolderTest::TearDown();
    }

    // One pass of the main loop's screen chain.
    void RunFrame()
    {
        clock += FrameMs;
        GameTimeRecord time = GameTime;
        time.clockMs = clock;
        time.frameStepMs = FrameMs;
        time.realElapsedMs = FrameMs;
        SetGameTime(time);
        ClearDisplayList();
        if (top)
            top = top->frame(top);
    }
    void Press(int key)
    {
        if (CurrentScreen && CurrentScreen->key)
            CurrentScreen->key(CurrentScreen, key);
        RunFrame();
    }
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
    // The lesson screen has its pages: the track loaded and the layout laid.
    bool LessonReady()
    {
        return LessonRun.open && CurrentScreen != top && CurrentWorld && !IsWorldLoading() && !CurrentSession;
    }
    std::string FirstVerdictLine() const { return LessonRun.verdict.page.lines[0]; }

    Screen* top = nullptr;
    uint32_t clock = 1000;
};

void OpenEveryLesson()
{
    EditPlayerProfile([](PlayerProfileRecord& p) {
        for (uint8_t& standard : p.lessonProgress)
            standard = 1;
    });
}

TEST_F(LessonRunTest, EveryLessonOfTheListRunsToItsVerdict)
{
    OpenEveryLesson();
    LessonList list;
    LoadLessonList(list);
    ASSERT_GT(list.Count(), 0);
    top = OpenTrainingScreen(nullptr);
    RunFrame();
    for (int i = 0; i < list.Count(); ++i) {
        const std::string name = list.entries[size_t(i)].fileName;
        SCOPED_TRACE(name);
        Press(KeyEnter);
        ASSERT_TRUE(RunUntil([&] { return LessonReady(); }, 60000)) << "the lesson screen did not open\n" << folder.ReadFile("deb.log");
        ASSERT_EQ(LessonRun.index, i);
        const Lesson lesson = LessonRun.lesson;
        Driver = {};
        Driver.plan = lesson.kind == LessonStopping ? DriverPlan::Stop : DriverPlan::Stand;
        Press(KeyEnter);
        ASSERT_NE(CurrentSession, nullptr) << "the drive did not start";
        EXPECT_EQ(GetLessonState(), LessonDriveSetUp);
        if (lesson.kind == LessonFreeDrive) {
            RunUntil([] { return false; }, FreeDriveMs);
            Press(KeyEscape);
        }
        ASSERT_TRUE(RunUntil([] { return GetLessonState() == LessonJudged; }, VerdictLimitMs))
            << "no verdict; state " << GetLessonState() << "\n" << folder.ReadFile("deb.log");
        // What each lesson's driver earns: a driver standing still runs out
        // of time; one leaving a free drive passes it; the stopping
        // exercise is completed.
        const std::string first = FirstVerdictLine();
        switch (lesson.kind) {
        case LessonFreeDrive: EXPECT_EQ(first, "Congratulations!  You passed the test!"); break;
        case LessonStopping: EXPECT_NE(first.find("You "), std::string::npos) << first; break;
        default: EXPECT_EQ(first, "You didn't finish in time!"); break;
        }
        // The result page is left with Escape: the session ends and the
        // lesson screen closes back to the training screen.
        Press(KeyEscape);
        ASSERT_TRUE(RunUntil([&] { return !top->child && !CurrentSession; }, 10000));
        EXPECT_EQ(GetLessonState(), LessonNoDrive);
    }
}

TEST_F(LessonRunTest, AStoppingExerciseTimesTheStopAsTheCarDecelerates)
{
    LessonList list;
    LoadLessonList(list);
    int brake = -1;
    for (int i = 0; i < list.Count(); ++i) {
        Lesson lesson;
        if (ReadLessonFile(lesson, list.entries[size_t(i)].fileName, LessonFileTemplate, nullptr) &&
            lesson.kind == LessonStopping)
            brake = i;
    }
    ASSERT_GE(brake, 0) << "the list has no stopping exercise";
    OpenEveryLesson();
    top = OpenTrainingScreen(nullptr);
    RunFrame();
    // Down the list to the stopping exercise: each lesson opened and left.
    for (int i = 0;; ++i) {
        Press(KeyEnter);
        ASSERT_TRUE(RunUntil([&] { return LessonReady(); }, 60000)) << "lesson " << i << " did not open\n" << folder.ReadFile("deb.log");
        if (i == brake)
            break;
        Press(KeyEscape);
        ASSERT_TRUE(RunUntil([&] { return !top->child; }, 1000));
    }
    Driver.plan = DriverPlan::Stop;
    Press(KeyEnter);
    ASSERT_TRUE(RunUntil([] { return GetLessonState() == LessonJudged; }, 120000));
    ASSERT_TRUE(Driver.stood) << LessonRun.verdict.page.lines[0] << "\n" << folder.ReadFile("deb.log");
    ASSERT_GT(Driver.checkpointSpeed, LessonRun.lesson.checkpointSpeed);
    // The lesson's measurements: the speed at its checkpoint is the speed
    // the driver saw there, and the stopping time is v / (mu g), with mu
    // the grip the tyres braked with while the first half of the speed
    // went (constant deceleration then takes as long again for the rest).
    const float v = LessonRun.drive.checkpointSpeed;
    EXPECT_NEAR(v, Driver.checkpointSpeed, 0.5f);
    const float mu = 0.5f * v / (float(Driver.halfSpeedSteps) * 0.01f * Gravity);
    EXPECT_GT(mu, 0.6f);
    EXPECT_LT(mu, 1.6f);
    const float expected = v / (mu * Gravity);
    const float reported = float(LessonRun.drive.resultTime) * 0.01f;
    EXPECT_NEAR(reported, expected, 0.1f * expected);
    // The driver's own watch of the stop agrees with the lesson's.
    EXPECT_NEAR(reported, float(Driver.brakingSteps) * 0.01f, 0.05f);
}

} // namespace
