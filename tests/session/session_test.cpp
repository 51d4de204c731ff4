// The in-race session without a world: the game vote rule against its
// majority threshold, votes carried out through the multiplayer layer's
// words, the frame's step accounting whatever the frame lengths, the
// quick-draw road's log lines, and the in-car head turn against the closed
// form of a damped spring.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "session/local.h"
#include "support/temp_folder.h"

namespace {

// The multiplayer layer's part as the tests play it: frames due by the
// game clock from origin 0, processed one by one; votes in plain words.
struct FakeNet {
    uint32_t processed = 0;
    GameVoteWords words;
    int votes[4] = {};
    int connections = 1;
    int online = 0;
    int host = 0;
    int connecting = 0;
    std::vector<uint32_t> leavesSent;  // game clock of each leave packet
    std::vector<int> requests;         // race requests carried out
    std::vector<std::string> notices;
};
FakeNet Net;

uint32_t DueFrame() { return GameTime.clockMs / 10; }

void InstallFakeNet()
{
    Net = {};
    RaceHooks hooks = GetRaceHooks();
    hooks.runDueGameFrames = [](void (*step)()) {
        while (Net.processed < DueFrame()) {
            ++Net.processed;
            step();
        }
    };
    hooks.framesWaiting = [] { return int32_t(DueFrame() - Net.processed); };
    hooks.readVoteWords = [](GameVoteWords& words) { words = Net.words; };
    hooks.writeVoteWords = [](const GameVoteWords& words) { Net.words = words; };
    hooks.connectionVote = [](int c) { return c >= 0 && c < 4 ? Net.votes[c] : 0; };
    hooks.connectionCount = [] { return Net.connections; };
    hooks.isOnline = [] { return Net.online; };
    hooks.isHost = [] { return Net.host; };
    hooks.isConnecting = [] { return Net.connecting; };
    hooks.disconnectFromHost = [] {
        Net.leavesSent.push_back(GameTime.clockMs);
        return 1;
    };
    hooks.raceRequest = [](int request) { Net.requests.push_back(request); };
    hooks.printNotice = [](const char* text) { Net.notices.push_back(text); };
    SetRaceHooks(hooks);
}

void SetClock(uint32_t clockMs, int32_t stepMs)
{
    GameTimeRecord time = GameTime;
    time.clockMs = clockMs;
    time.frameStepMs = stepMs;
    SetGameTime(time);
}

PlayerDescriptor Driver(int connection)
{
    PlayerDescriptor descriptor;
    descriptor.connection = uint8_t(connection);
    descriptor.type = PlayerAi;
    return descriptor;
}

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetCoreTables();
        ResetVehicleTables();
        ResetSessionTables();
        InstallFakeNet();
        SetClock(0, 0);
        EditProgramMode([](ProgramModeRecord& mode) {
            mode.graphicsOn = 0;
            mode.dedicatedMode = 0;
        });
    }
    void TearDown() override
    {
        ResetSessionTables();
        ResetVehicleTables();
    }
    // A race of n drivers, one per connection, and its session.
    InRaceSession& StartRace(int drivers)
    {
        Race& race = CreateCurrentRace();
        for (int i = 0; i < drivers; ++i)
            CheckCarsPerConnection(race, Driver(i));
        SetGameKind(GameKindRacing);
        SetRacePhase(1);
        return *CreateSession(nullptr, 0, 0);
    }
};

TEST(GameVoteRuleTest, HalfOfTheDriversRoundedUpDecide)
{
    for (int n = 1; n <= 48; ++n) {
        const int needed = (n + 1) / 2;
        uint8_t votes[48] = {};
        for (int i = 0; i < needed - 1; ++i)
            votes[i] = 1;
        EXPECT_EQ(DecideGameVote(votes, n), 0) << n << " connections, one vote short";
        votes[needed - 1] = 1;
        EXPECT_EQ(DecideGameVote(votes, n), 1) << n << " connections, enough votes";
    }
}

TEST(GameVoteRuleTest, TheHighestKindThatHasEnoughVotesDecides)
{
    const struct {
        uint8_t votes[4];
        int count;
        int decided;
    } cases[] = {
        {{1, 1, 2, 2}, 4, 2},  // end and restart both reach 2 of 4
        {{3, 1, 0, 0}, 3, 0},  // one each of 3: neither reaches 2
        {{3, 3, 1, 0}, 3, 3},
        {{9, 9, 9, 0}, 3, 0},  // a vote that is no kind counts for none
        {{1, 0, 0, 0}, 0, 0},  // nobody drives
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecideGameVote(c.votes, c.count), c.decided);
}

TEST_F(SessionTest, AnOfflineRaceWhoseLastDriverLeftEndsAtTheNextProcessedFrame)
{
    InRaceSession& session = StartRace(1);
    RemovePlayer(*CurrentRace, 0);
    SetClock(10, 10);
    UpdateSession(&session);
    EXPECT_EQ(GameKind, GameKindFrontEnd);
    EXPECT_EQ(session.running, 0);
    UpdateSession(&session);  // the exit frame frees the session
    EXPECT_EQ(CurrentSession, nullptr);
}

// A requested leave is taken on the next frame: offline the player votes
// to end the race; a guest sends the host its leave packet, again every
// 4 s of game clock while the host has not let it go, and keeps the
// request while a connection is being made; a replay viewer exits.
TEST_F(SessionTest, ALeaveRequestIsCarriedOutOnTheNextFrame)
{
    struct Case {
        const char* what;
        int online, host, connecting, viewer;
        std::vector<uint32_t> leavesSent;
        std::vector<int> requests;
        int leaveState;  // after the frames; a viewer's session is gone
    } cases[] = {
        {"offline: a vote to end the race", 0, 0, 0, 0, {}, {6}, 2},
        {"a guest: the leave packet, again after 4 s", 1, 0, 0, 0, {10, 4020, 8030}, {}, 2},
        {"a guest still connecting: kept", 1, 0, 1, 0, {}, {}, 1},
        {"the host: sent once, never again", 1, 1, 0, 0, {10}, {}, 2},
        {"a replay viewer: exits in the same frame", 0, 0, 0, 1, {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InRaceSession& session = StartRace(1);
        session.replayViewer = c.viewer;
        Net.online = c.online;
        Net.host = c.host;
        Net.connecting = c.connecting;
        Net.leavesSent.clear();
        Net.requests.clear();
        EXPECT_EQ(GetSessionLeaveState(), 0);
        RequestSessionLeave();
        EXPECT_EQ(GetSessionLeaveState(), 1) << "nothing happens before the frame";
        for (uint32_t clock = 10; clock <= 9000 && CurrentSession; clock += 10) {
            SetClock(clock, 10);
            Net.processed = DueFrame();  // no steps: the leave alone
            UpdateSession(CurrentSession);
        }
        EXPECT_EQ(Net.leavesSent, c.leavesSent);
        EXPECT_EQ(Net.requests, c.requests);
        EXPECT_EQ(GetSessionLeaveState(), c.leaveState);
        EXPECT_EQ(CurrentSession == nullptr, c.viewer == 1);
        if (CurrentSession) {
            EXPECT_EQ(CurrentSession->running, 1);
            RequestSessionExit();
            UpdateSession(CurrentSession);
        }
        ASSERT_EQ(CurrentSession, nullptr);
        EXPECT_EQ(GetSessionLeaveState(), 0) << "the exit ends the leave";
        SetClock(0, 0);
    }
}

// The exit puts the time scale back to 1 and says which kind of session
// ended.
TEST_F(SessionTest, TheExitResetsTheTimeScaleAndTellsTheSessionEnded)
{
    for (const int length : {0, 3}) {
        InRaceSession& session = StartRace(1);
        CurrentRace->raceLength = uint8_t(length);
        Net.notices.clear();
        SetTimeScale(0.5f);
        RequestSessionExit();
        UpdateSession(&session);
        ASSERT_EQ(CurrentSession, nullptr);
        EXPECT_EQ(GameTime.timeScale, 1.0f);
        ASSERT_EQ(Net.notices.size(), 1u);
        EXPECT_EQ(Net.notices[0], length == 0 ? "The practice has ended" : "The race has ended");
        FreeCurrentRace();
    }
}

TEST_F(SessionTest, TheHostsOwnVoteDecidesWithTheOnlineCountdown)
{
    InRaceSession& session = StartRace(3);
    Net.online = 1;
    for (const int connections : {1, 3}) {
        Net.words = {};
        Net.connections = connections;
        Net.votes[0] = 2;
        ProcessVotes(session);
        EXPECT_EQ(Net.words.decidedVote, 2);
        EXPECT_EQ(Net.words.countdown, connections == 1 ? 100 : 300);
    }
}

TEST_F(SessionTest, AnEndVoteOfTheDriversEndsTheRaceAfterItsCountdown)
{
    InRaceSession& session = StartRace(3);
    Net.online = 1;
    Net.connections = 3;
    Net.votes[1] = Net.votes[2] = 1;
    ProcessVotes(session);
    ASSERT_EQ(Net.words.decidedVote, 1);
    for (int frame = 1; frame < 300; ++frame)
        ProcessVotes(session);
    EXPECT_EQ(session.running, 1) << "the countdown has one frame left";
    ProcessVotes(session);
    EXPECT_EQ(session.running, 0);
    EXPECT_EQ(GameKind, GameKindFrontEnd);
    EXPECT_EQ(RacePhase, 0);
}

TEST_F(SessionTest, EveryDueStepRunsOnceWhateverTheFrameLengths)
{
    for (const int frameMs : {1, 7, 16, 250}) {
        InRaceSession& session = StartRace(1);
        Net.processed = 0;
        uint32_t clock = 0;
        while (clock < 5000) {
            clock += uint32_t(frameMs);
            SetClock(clock, frameMs);
            UpdateSession(&session);
        }
        EXPECT_EQ(CurrentRace->stepCounter, clock / 10) << frameMs << " ms frames";
        EXPECT_EQ(uint32_t(SessionCars.stepCount), clock / 10) << frameMs << " ms frames";
        RequestSessionExit();
        UpdateSession(&session);
        ASSERT_EQ(CurrentSession, nullptr);
        SetClock(0, 0);
    }
}

// The host's wrong-way sanctions by the start-phase rules end once a
// qualifying session's minutes have passed (not at them); a race keeps them.
TEST_F(SessionTest, TheStartPhaseEndsWhenTheQualifyingMinutesHavePassed)
{
    for (const int phase : {2, 1}) {
        SCOPED_TRACE(phase == 2 ? "qualifying" : "race");
        InRaceSession& session = StartRace(1);
        SetRacePhase(phase);
        CurrentRace->qualifyMinutes = 1;
        MutableSessionCars.autoKickOn = 1;
        Net.processed = 0;
        uint32_t clock = 0;
        while (clock < 60000) {
            clock += 100;
            SetClock(clock, 100);
            UpdateSession(&session);
        }
        ASSERT_EQ(CurrentRace->stepCounter, 6000u);
        EXPECT_EQ(SessionCars.autoKickOn, 1) << "at the limit, not past it";
        SetClock(clock + 10, 10);
        UpdateSession(&session);
        EXPECT_EQ(SessionCars.autoKickOn, phase == 2 ? 0 : 1);
        RequestSessionExit();
        UpdateSession(&session);
        ASSERT_EQ(CurrentSession, nullptr);
        SetClock(0, 0);
    }
}

TEST_F(SessionTest, TheQuickDrawRoadIsLoggedWhenItIsTakenAndLeftNotEveryFrame)
{
    TempFolder folder;
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    StartDebugLog();
    InRaceSession& session = StartRace(1);
    // Each frame draws either the reduced display or the whole frame.
    static int quickHuds = 0, wholeFrames = 0;
    quickHuds = wholeFrames = 0;
    SessionDrawHooks draw = GetSessionDrawHooks();
    draw.drawQuickHud = [](InRaceSession&) { ++quickHuds; };
    draw.drawFrame = [](InRaceSession&) { ++wholeFrames; };
    SetSessionDrawHooks(draw);
    for (int frame = 1; frame <= 50; ++frame) {
        if (frame == 30)
            EditProgramMode([](ProgramModeRecord& mode) { mode.graphicsOn = 1; });
        SetClock(uint32_t(frame) * 10, 10);
        UpdateSession(&session);
    }
    ResetDebugLog();
    std::ifstream log(folder.Path() + "/deb.log");
    std::stringstream text;
    text << log.rdbuf();
    std::filesystem::current_path(previous);
    const std::string lines = text.str();
    auto count = [&](const std::string& line) {
        int n = 0;
        for (size_t at = lines.find(line); at != std::string::npos; at = lines.find(line, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("Exit : quick draw"), 1) << lines;
    EXPECT_EQ(count("Exit : return"), 1) << lines;
    EXPECT_LT(lines.find("Exit : quick draw"), lines.find("Exit : return"));
    EXPECT_EQ(quickHuds, 29);
    EXPECT_EQ(wholeFrames, 21);
}

// The head turn is x'' = 500 (target - x) - 40 x', integrated at 0.01 s:
// from rest it follows the underdamped closed form within the step's
// error (omega h / 2 of the target, about 0.11), and overshoots by about exp(-pi zeta / sqrt(1 - zeta^2)).
TEST_F(SessionTest, TheDisplaysFlagCaptionsLastASecondOfRaceSteps)
{
    InRaceSession& session = StartRace(1);
    RaiseHudFlag(HudYellowFlag);
    for (int step = 0; step < 60; ++step)
        AdvanceRaceStep(session);
    RaiseHudFlag(HudBlueFlag);
    EXPECT_EQ(GetHudFlagSteps(HudYellowFlag), 40);
    EXPECT_EQ(GetHudFlagSteps(HudBlueFlag), 100);
    for (int step = 0; step < 100; ++step)
        AdvanceRaceStep(session);
    EXPECT_EQ(GetHudFlagSteps(HudYellowFlag), 0) << "held at 0";
    EXPECT_EQ(GetHudFlagSteps(HudBlueFlag), 0);
}

TEST_F(SessionTest, TheHeadTurnFollowsTheDampedSpring)
{
    InRaceSession& session = StartRace(1);
    CarObject car;
    MutableSessionCars.viewedCar = &car;
    session.lookState = 2;  // look left: the "Button Look" angle
    const double target = std::numbers::pi * Settings.buttonLook / 180;
    const double omega = std::sqrt(500.0), zeta = 40 / (2 * omega), damped = omega * std::sqrt(1 - zeta * zeta);
    double highest = 0;
    for (int step = 1; step <= 200; ++step) {
        SmoothViewTurn(session);
        const double t = 0.01 * step;
        const double exact = target * (1 - std::exp(-zeta * omega * t) *
                                               (std::cos(damped * t) + zeta * omega / damped * std::sin(damped * t)));
        EXPECT_NEAR(session.lookAngle, exact, 0.12 * target) << "at " << t << " s";
        highest = std::max(highest, double(session.lookAngle));
    }
    const double overshoot = std::exp(-std::numbers::pi * zeta / std::sqrt(1 - zeta * zeta));
    EXPECT_NEAR(highest / target - 1, overshoot, 0.01);
    EXPECT_NEAR(session.lookAngle, target, 1e-4 * target);
}

} // namespace
