// A recorded race with pit stops, played back through the program's own
// session: the replay queues the packets its race recorded (each stop and
// its work) from its file, while the cars it drives through the same steps
// come to the same stops again. Every packet the race handled is handled
// once by the replay, in the same frame, also when two cars stop in one
// step and the second stop went out with a bundle of its own; the
// penalties, the laps and the results follow as they did in the race.
// And a restart voted while AI drivers race: each driver announces the fuel
// it plans for the coming race, and the race goes on under that plan until
// it restarts; its replay, kept automatically as the restart ends it,
// plays the plans where the race announced them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "club_loop_race.h"
#include "game_folder_fixture.h"
#include "headless_race/headless_race.h"
#include "headless_race/headless_replay_viewer.h"
#include "core/services.h"
#include "net/services.h"
#include "session/services.h"

namespace {

constexpr const char* ReplayName = "stops";
// AI drivers over three laps of the club loop with a pit stop required:
// most of them stop. Whether two stop in the same step depends on how the
// field runs, which every change to the drivers moves: the fields are
// raced in turn until one has such a step.
constexpr int FieldSizes[] = {20, 17, 16, 18, 15, 19, 14, 13, 12};
constexpr int Laps = 3;
constexpr int PitStopPacket = 60;

// Before the first step the race options are made to require a pit stop,
// through the packet every computer takes them from. A replay takes them
// from its header: the packet is the race's alone.
bool RequireStop(Race&)
{
    uint8_t options[8] = {GpRaceOptions};
    const uint32_t flags = RaceOptions.raceFlags | RaceFlagPitStopRequired;
    for (int i = 0; i < 4; ++i)
        options[4 + i] = uint8_t(flags >> (8 * i));
    QueueGamePacket(options, sizeof options);
    return true;
}

// The lines of the trace that name a processed packet, in order, but for
// packets of the types left out.
std::vector<std::string> PacketLines(const std::string& trace, std::initializer_list<int> leftOut = {})
{
    std::vector<std::string> lines;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) {
        const bool left = std::any_of(leftOut.begin(), leftOut.end(), [&](int type) {
            return line.find(" type " + std::to_string(type) + " ") != std::string::npos;
        });
        if (line.starts_with("packet ") && !left)
            lines.push_back(line);
    }
    return lines;
}

int CountPackets(const std::vector<std::string>& lines, int type)
{
    const std::string named = " type " + std::to_string(type) + " ";
    return int(std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line.find(named) != std::string::npos; }));
}

// Whether two stops went out in frames one after the other: two cars
// stopped in one step, each stop sent with its own bundle.
long FrameOf(const std::string& line) { return std::stol(line.substr(7)); }

bool HasStopsInFramesInARow(const std::vector<std::string>& lines)
{
    const std::string named = " type " + std::to_string(PitStopPacket) + " ";
    long last = -2;
    for (const std::string& line : lines) {
        if (line.find(named) == std::string::npos)
            continue;
        const long frame = FrameOf(line);
        if (frame == last + 1)
            return true;
        last = frame;
    }
    return false;
}

// --- A restart voted while the AI drivers race.

// A drive shorter than this many steps (30 s) is not kept automatically.
constexpr uint32_t KeptDriveSteps = 3000;
// The restart is voted this many steps before a car comes to its stop: the
// drivers' new plans act before the crew serves it, and the restart comes
// a second after the vote.
constexpr uint32_t VoteStepsBeforeStop = 40;
// Enough drivers for a stop soon after the kept length.
constexpr int RestartCars = 6;

// What a race or a replay showed after each of its frames: the cars'
// states by the step the frame ended on, and each driver's pit strategy
// after the last frame.
struct FramesSeen {
    std::map<uint32_t, ReplayCarStates> states;
    std::vector<std::array<int, 4>> plans;
};

// The restart's races and replay. Lives for one test; set back in it.
struct RestartWatchRecord {
    uint32_t firstStop = 0;  // the first step past KeptDriveSteps with a car in its stop; 0 none
    uint32_t voteStep = 0;   // the restart is voted after the frame that reaches it
    int voted = 0;
    int restarted = 0;
    uint32_t lastStep = 0;   // the last step the race ran before its restart
    FramesSeen race, replay;
};
RestartWatchRecord RestartWatch;

void NoteFrame(FramesSeen& seen, const Race& race)
{
    seen.states[race.stepCounter] = TakeReplayCarStates(race);
    seen.plans.clear();
    for (int slot = 0; slot < RaceSlotsInUse(race); ++slot) {
        const uint8_t* plan = race.players[slot].descriptor.pitStrategy;
        seen.plans.push_back({plan[0], plan[1], plan[2], plan[3]});
    }
}

// The race is kept as a replay when the restart ends it, as every drive
// long enough is when "SPR Auto Save" is 2.
bool RequireStopAndKeepEveryDrive(Race& race)
{
    EditSettings([](SettingsRecord& settings) { settings.sprAutoSave = 2; });
    return RequireStop(race);
}

// The first race: it ends at the first car held for its stop past the
// kept length.
void FindFirstStop(Race& race)
{
    if (RestartWatch.firstStop || race.stepCounter < KeptDriveSteps)
        return;
    for (int slot = 0; slot < RaceSlotsInUse(race); ++slot) {
        const CarObject* car = GetRaceSlotCar(race, slot);
        if (car && IsCarInPitStop(*car)) {
            RestartWatch.firstStop = race.stepCounter;
            RequestSessionExit();
            return;
        }
    }
}

// The same race again, its restart voted between two frames, as the
// player's restart key votes it; the session ends once the race has
// started again.
void VoteRestartBeforeTheStop(Race& race)
{
    RestartWatchRecord& watch = RestartWatch;
    if (watch.restarted)
        return;
    if (watch.voted && race.stepCounter < watch.lastStep) {
        watch.restarted = 1;
        RequestSessionExit();
        return;
    }
    watch.lastStep = race.stepCounter;
    NoteFrame(watch.race, race);
    if (!watch.voted && race.stepCounter >= watch.voteStep) {
        PerformRaceRequest(RaceRequestVoteRestart, 0);
        watch.voted = 1;
    }
}

void WatchRestartReplay(Race& race) { NoteFrame(RestartWatch.replay, race); }

// The replay the program kept under its automatic name: the one in the
// replay folder that the run did not name.
std::string KeptReplayName(const std::string& folder, const std::string& named)
{
    for (const auto& entry : std::filesystem::directory_iterator(folder + "/data/spr")) {
        const std::string stem = entry.path().stem().string();
        if (entry.path().extension() == ".spr" && stem != named && stem != "temp_spr")
            return stem;
    }
    return "";
}

using PitStopReplayTest = InGameFolderTest;

TEST_F(PitStopReplayTest, EveryRecordedPacketActsOnceInTheFrameItActedInTheRace)
{
    HeadlessRaceOutcome race;
    std::vector<std::string> raced;
    for (const int cars : FieldSizes) {
        race = RunClubLoopAiRace(folder.Path(), cars, Laps, RequireStop, nullptr, ReplayName);
        ASSERT_TRUE(race.loaded && race.recorded);
        raced = PacketLines(race.trace, {GpRaceOptions});
        if (HasStopsInFramesInARow(raced))
            break;
    }
    const int raceStops = CountPackets(raced, PitStopPacket);
    ASSERT_GT(raceStops, 0);
    ASSERT_TRUE(HasStopsInFramesInARow(raced)) << "in no field did two cars stop in one step";

    const HeadlessReplayOutcome played = PlayHeadlessReplay(ReplayName, 10, 600);
    ASSERT_TRUE(played.opened);
    EXPECT_TRUE(played.ended) << "out of step at step " << played.driftStep << " " << played.problem;
    EXPECT_GT(played.checksums, 0);
    EXPECT_EQ(played.steps, race.steps);

    // A packet a car sent in the race's last step is in the file, and the
    // replay handles it; the race ended before it came back to be handled.
    std::vector<std::string> replayed = PacketLines(played.trace);
    while (replayed.size() > raced.size() && FrameOf(replayed.back()) == long(race.steps))
        replayed.pop_back();
    EXPECT_EQ(CountPackets(replayed, PitStopPacket), raceStops);
    for (size_t i = 0; i < raced.size() && i < replayed.size(); ++i)
        ASSERT_EQ(replayed[i], raced[i]) << "the replay's packet " << i << " differs from the race's";
    EXPECT_EQ(replayed.size(), raced.size());

    // The stops counted, the penalty and the laps behind the results.
    ASSERT_EQ(played.results.size(), race.results.size());
    int stops = 0;
    for (size_t row = 0; row < race.results.size(); ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(played.results[row], race.results[row]);
        stops += played.results[row].pitStops;
    }
    EXPECT_EQ(stops, raceStops);
}

}  // namespace

// The drivers plan the fuel of the coming race when its restart is decided,
// and the race they are driving takes their plans at once: a car that comes
// to its stop before the restart is served under its new plan. The replay
// of that race holds the plans where the race announced them: its cars are
// the race's after every frame, to the restart, its packets are the race's
// and it ends holding the plans the race ended with.
TEST_F(PitStopReplayTest, AiPitPlansAnnouncedForARestartPlayInTheRacesReplay)
{
    RestartWatch = {};
    const HeadlessRaceOutcome untouched = RunClubLoopAiRace(folder.Path(), RestartCars, Laps, RequireStop, nullptr, "",
                                                            FindFirstStop);
    ASSERT_TRUE(untouched.loaded);
    ASSERT_NE(RestartWatch.firstStop, 0u) << "no car stopped past the kept length";

    RestartWatch.voteStep = RestartWatch.firstStop - VoteStepsBeforeStop;
    const HeadlessRaceOutcome race = RunClubLoopAiRace(folder.Path(), RestartCars, Laps,
                                                       RequireStopAndKeepEveryDrive, nullptr, ReplayName,
                                                       VoteRestartBeforeTheStop);
    ASSERT_TRUE(race.loaded);
    ASSERT_TRUE(RestartWatch.restarted) << "the race did not restart";
    const std::vector<std::string> raced = PacketLines(race.trace, {GpRaceOptions, GpRaceControl});
    ASSERT_GT(CountPackets(raced, GpPitPlan), 0) << "no driver announced a new plan";
    const std::string kept = KeptReplayName(folder.Path(), ReplayName);
    ASSERT_NE(kept, "") << "the race was not kept when it restarted";

    const HeadlessReplayOutcome played = PlayHeadlessReplay(kept, 10, 600, 0, WatchRestartReplay);
    ASSERT_TRUE(played.opened);
    EXPECT_TRUE(played.ended) << "out of step at step " << played.driftStep << " " << played.problem;
    EXPECT_GE(played.steps, RestartWatch.lastStep);

    // The cars after every frame the race and the replay both ended on.
    const FramesSeen& inRace = RestartWatch.race;
    const FramesSeen& inReplay = RestartWatch.replay;
    int compared = 0;
    uint32_t firstDiffering = 0;
    for (const auto& [step, states] : inRace.states) {
        const auto replayed = inReplay.states.find(step);
        if (replayed == inReplay.states.end())
            continue;
        ++compared;
        if (!firstDiffering && !(replayed->second == states))
            firstDiffering = step;
    }
    EXPECT_GT(compared, int(RestartWatch.firstStop / 2));
    EXPECT_EQ(firstDiffering, 0u) << "the replay's cars differ from the race's after this step";

    // The race's packets up to its restart: the vote and the race options
    // are the race's own, and the replay plays the rest.
    std::vector<std::string> upToRestart;
    for (const std::string& line : raced)
        if (FrameOf(line) <= long(RestartWatch.lastStep))
            upToRestart.push_back(line);
    const std::vector<std::string> replayed = PacketLines(played.trace);
    EXPECT_EQ(replayed, upToRestart);
    EXPECT_EQ(inReplay.plans, inRace.plans) << "the drivers' plans as the replay ends";
}
