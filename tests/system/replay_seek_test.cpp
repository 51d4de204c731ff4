// Watching a recorded race of 20 AI drivers as the replay viewer does,
// through the program's own session: a seek forwards and a seek backwards
// to the same step leave every car in the state the replay played straight
// through reaches there, at every time scale of the replay; the pause holds
// the replay still, a restart plays it again from its first step, a replay
// seeked back still matches every checksum it holds to its end, and the
// replay bar's pointer and buttons and the viewer's keys seek it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/services.h"
#include "game_folder_fixture.h"
#include "graphics/services.h"
#include "headless_race/headless_race.h"
#include "headless_race/headless_replay_viewer.h"
#include "net/services.h"
#include "platform/window.h"
#include "session/services.h"

namespace {

constexpr const char* ReplayName = "seek20";
// The recording: 20 AI drivers on one lap of the club circuit, 30 s of
// game time; the start lights go out at about 18 s.
constexpr int RaceCars = 20, RaceSeconds = 30;
// The step the seeks make for: some 5 s after the start, with the cars
// close together in the first corners.
constexpr uint32_t TargetStep = 2300;
// A main-loop pass of real time, and the seek's most frames.
constexpr int FrameMs = 16;
constexpr int SeekFrames = 2000;

// The replay's file, recorded once for every test of the file.
std::vector<uint8_t> RecordedReplay;

class ReplaySeekTest : public InGameFolderTest {
protected:
    void SetUp() override
    {
        InGameFolderTest::SetUp();
        const std::string path = "data/spr/" + std::string(ReplayName) + ".spr";
        if (RecordedReplay.empty()) {
            HeadlessRaceOptions options;
            options.cars = RaceCars;
            options.laps = 1;
            options.maxSeconds = RaceSeconds;
            options.site = 6;
            options.configuration = 4;
            options.aiDrivers = 1;
            options.traceEvery = 0;
            options.recordName = ReplayName;
            const HeadlessRaceOutcome race = RunHeadlessRace(options);
            ASSERT_TRUE(race.loaded && race.recorded);
            std::ifstream in(path, std::ios::binary);
            RecordedReplay.assign(std::istreambuf_iterator<char>(in), {});
            ASSERT_FALSE(RecordedReplay.empty());
        } else {
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(RecordedReplay.data()), std::streamsize(RecordedReplay.size()));
        }
    }
    void TearDown() override
    {
        CloseHeadlessReplayViewer();
        InGameFolderTest::TearDown();
    }

    uint32_t Step() const { return CurrentRace ? CurrentRace->stepCounter : 0; }

    // The cars' states at the step as the replay played straight through
    // reaches it, one step a frame.
    ReplayCarStates PlayStraightTo(uint32_t step)
    {
        EXPECT_TRUE(OpenHeadlessReplayViewer(ReplayName));
        while (CurrentRace && Step() < step)
            RunHeadlessReplayFrame(10);
        const ReplayCarStates states = CurrentRace ? TakeReplayCarStates(*CurrentRace) : ReplayCarStates{};
        CloseHeadlessReplayViewer();
        return states;
    }

    // Seeks and runs frames until the seek has ended; the states there.
    ReplayCarStates SeekTo(int32_t step, int pauseAfter = 0)
    {
        SeekReplay(step, pauseAfter);
        EXPECT_TRUE(RunHeadlessReplayUntilSeekEnds(FrameMs, SeekFrames)) << "seeking to " << step;
        return TakeReplayCarStates(*CurrentRace);
    }
};

TEST_F(ReplaySeekTest, SeeksForwardsAndBackwardsReachTheSameCarStatesAtEveryTimeScale)
{
    const ReplayCarStates straight = PlayStraightTo(TargetStep);
    ASSERT_EQ(straight.step, TargetStep);
    for (const float scale : {0.125f, 0.25f, 0.5f, 1.0f, 2.0f, 4.0f, 8.0f, 16.0f, 32.0f}) {
        SCOPED_TRACE(testing::Message() << "time scale " << scale);
        ASSERT_TRUE(OpenHeadlessReplayViewer(ReplayName));
        SetTimeScale(scale);
        for (int frame = 0; frame < 10; ++frame)
            RunHeadlessReplayFrame(FrameMs);
        EXPECT_EQ(SeekTo(TargetStep), straight);
        EXPECT_FALSE(IsGamePaused());
        // Played on at the time scale past the step, then seeked back.
        for (int frame = 0; frame < 400 && Step() < TargetStep + 40; ++frame)
            RunHeadlessReplayFrame(FrameMs);
        ASSERT_GT(Step(), TargetStep);
        EXPECT_EQ(SeekTo(TargetStep), straight);
        EXPECT_EQ(GameKind, GameKindReplay);
        EXPECT_EQ(GameTime.timeScale, scale);
        CloseHeadlessReplayViewer();
    }
}

TEST_F(ReplaySeekTest, AReplaySeekedBackMatchesEveryChecksumToItsEnd)
{
    const HeadlessReplayOutcome straight = PlayHeadlessReplay(ReplayName, FrameMs, 600);
    ASSERT_TRUE(straight.ended);
    ASSERT_GT(straight.checksums, 8);

    ASSERT_TRUE(OpenHeadlessReplayViewer(ReplayName, 1));
    SeekTo(TargetStep);
    for (int frame = 0; frame < 20; ++frame)
        RunHeadlessReplayFrame(FrameMs);
    // Back into the start countdown, paused there.
    EXPECT_EQ(SeekTo(1000, 1).step, 1000u);
    EXPECT_TRUE(IsGamePaused());
    const uint32_t clockBefore = GameTime.clockMs;
    for (int frame = 0; frame < 20; ++frame)
        RunHeadlessReplayFrame(FrameMs);
    EXPECT_EQ(Step(), 1000u) << "paused";
    EXPECT_EQ(GameTime.clockMs - clockBefore, 20u * FrameMs);
    TogglePause();
    DoubleTimeScale();
    for (int frame = 0; frame < 5000 && CurrentSession; ++frame)
        RunHeadlessReplayFrame(FrameMs);
    EXPECT_EQ(CurrentSession, nullptr) << "the replay did not reach its end";
    const SprPlaybackOutcome played = GetSprPlaybackOutcome();
    EXPECT_FALSE(played.drifted) << "drifted at step " << played.driftStep;
    EXPECT_FALSE(played.corrupt);
    EXPECT_EQ(played.checksums, straight.checksums);
}

TEST_F(ReplaySeekTest, RestartPlaysFromTheFirstStepAndAnEndedReplayStartsAgain)
{
    const ReplayCarStates straight = PlayStraightTo(TargetStep);
    ASSERT_TRUE(OpenHeadlessReplayViewer(ReplayName));
    const int32_t length = ReplayFrameCount();
    ASSERT_GT(length, int32_t(TargetStep));
    while (Step() < 500)
        RunHeadlessReplayFrame(FrameMs);
    // Another car viewed, in another view: a seek backwards keeps both.
    ChooseViewCar(*CurrentSession, 0);
    CycleViewMode(*CurrentSession, 0);
    ASSERT_NE(SessionCars.viewedCar, nullptr);
    const int viewedSlot = GetPlayerSlotOfCar(*SessionCars.viewedCar);
    const int viewMode = SessionCars.viewMode;
    EXPECT_EQ(SeekTo(300).step, 300u);
    ASSERT_NE(SessionCars.viewedCar, nullptr);
    EXPECT_EQ(GetPlayerSlotOfCar(*SessionCars.viewedCar), viewedSlot);
    EXPECT_EQ(SessionCars.viewMode, viewMode);

    RestartReplay();
    EXPECT_EQ(Step(), 0u);
    EXPECT_EQ(SessionCars.viewMode, viewMode);
    while (Step() < TargetStep)
        RunHeadlessReplayFrame(10);
    EXPECT_EQ(TakeReplayCarStates(*CurrentRace), straight);

    // A seek beyond the end stops at the end; the replay then ends and
    // starts again by itself.
    SeekReplay(length + 5000, 0);
    EXPECT_EQ(GetReplaySeekTarget(), length);
    ASSERT_TRUE(RunHeadlessReplayUntilSeekEnds(FrameMs, SeekFrames));
    EXPECT_EQ(Step(), uint32_t(length));
    for (int frame = 0; frame < 3; ++frame)
        RunHeadlessReplayFrame(FrameMs);
    ASSERT_NE(CurrentSession, nullptr);
    EXPECT_EQ(GameKind, GameKindReplay);
    EXPECT_LT(Step(), 10u) << "restarted";
}

// The busy display while the drawing's background mode stack would show
// it: pushed by a long seek ahead, taken away once the replay runs on.
int BusyDisplays = 0;

TEST_F(ReplaySeekTest, OnlyASeekFarAheadShowsTheBusyDisplayUntilTheReplayRunsOn)
{
    ASSERT_TRUE(OpenHeadlessReplayViewer(ReplayName));
    SessionDrawHooks hooks = GetSessionDrawHooks();
    hooks.pushBusyBackground = [] { return ++BusyDisplays; };
    hooks.popBusyBackground = [] { --BusyDisplays; };
    SetSessionDrawHooks(hooks);
    BusyDisplays = 0;
    SeekTo(50);
    EXPECT_EQ(BusyDisplays, 0) << "50 steps ahead";
    SeekReplay(50 + 101, 0);
    EXPECT_EQ(BusyDisplays, 1) << "101 steps ahead";
    ASSERT_TRUE(RunHeadlessReplayUntilSeekEnds(FrameMs, SeekFrames));
    RunHeadlessReplayFrame(FrameMs);
    EXPECT_EQ(BusyDisplays, 0) << "the replay runs on";
    SeekReplay(3000, 0);
    RunHeadlessReplayFrame(FrameMs);
    CloseHeadlessReplayViewer();
    EXPECT_EQ(BusyDisplays, 0) << "the session ended during the seek";
}

TEST_F(ReplaySeekTest, TheReplayBarAndTheViewerKeysSeekTheReplay)
{
    ASSERT_TRUE(OpenHeadlessReplayViewer(ReplayName));
    const int32_t length = ReplayFrameCount();
    // The pointer pressed on the bar's middle, moved to three quarters and
    // let go: the replay seeks to three quarters of its length.
    auto pointer = [](float x, float y, int left) {
        InputStateRecord input = InputState;
        input.mousePosition[0] = x;
        input.mousePosition[1] = y;
        input.keyState[1] = uint8_t(left);
        SetInputState(input);
    };
    const float left = ReplayBarLeft, right = ReplayBarRight(), row = (ReplayBarTop + ReplayBarBottom) / 2;
    pointer((left + right) / 2, row, 1);
    ASSERT_TRUE(HitTestReplayBar());
    pointer(left + 0.75f * (right - left), row, 1);
    UpdateReplayDragPosition();
    CommitReplaySeek();
    EXPECT_FALSE(SessionCars.seeking) << "no seek while the button is held";
    pointer(left + 0.75f * (right - left), row, 0);
    CommitReplaySeek();
    const int32_t threeQuarters = (length * 3 + 2) / 4;
    EXPECT_NEAR(GetReplaySeekTarget(), threeQuarters, 1);
    ASSERT_TRUE(RunHeadlessReplayUntilSeekEnds(FrameMs, SeekFrames));
    EXPECT_NEAR(double(Step()), double(threeQuarters), 1.0);

    // The bar's buttons: pause, then to the start (kept paused).
    ReplayBarAction(ReplayActionPause, 0);
    EXPECT_TRUE(IsGamePaused());
    ReplayBarAction(ReplayActionStart, 0);
    ASSERT_TRUE(RunHeadlessReplayUntilSeekEnds(FrameMs, SeekFrames));
    EXPECT_EQ(Step(), 0u);
    EXPECT_TRUE(IsGamePaused());

    // Paused, full stop steps on by one and with Shift by a hundred; comma
    // steps back; Space plays on.
    struct KeyCase {
        const char* name;
        int key;
        int shift;
        uint32_t step;
    };
    const KeyCase keys[] = {
        {"full stop", platform::VkOemPeriod, 0, 1},
        {"shift and full stop", platform::VkOemPeriod, 1, 101},
        {"comma", platform::VkOemComma, 0, 100},
        {"shift and comma", platform::VkOemComma, 1, 0},
    };
    for (const KeyCase& c : keys) {
        SetModifierKeys(c.shift, 0, 0);
        HandleSessionKey(CurrentSession, c.key);
        EXPECT_TRUE(RunHeadlessReplayUntilSeekEnds(FrameMs, SeekFrames)) << c.name;
        EXPECT_EQ(Step(), c.step) << c.name;
        EXPECT_TRUE(IsGamePaused()) << c.name;
    }
    SetModifierKeys(0, 0, 0);
    HandleSessionKey(CurrentSession, platform::VkSpace);
    EXPECT_FALSE(IsGamePaused());
    HalveTimeScale();
    EXPECT_EQ(GameTime.timeScale, 0.5f);
    for (int frame = 0; frame < 50; ++frame)
        RunHeadlessReplayFrame(FrameMs);
    EXPECT_EQ(Step(), 40u) << "50 passes of 16 ms at half speed";
}

} // namespace
