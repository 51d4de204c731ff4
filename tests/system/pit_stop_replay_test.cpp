// A recorded race with pit stops, played back through the program's own
// session: the replay queues the packets its race recorded (each stop and
// its work) from its file, while the cars it drives through the same steps
// come to the same stops again. Every packet the race handled is handled
// once by the replay, in the same frame, also when two cars stop in one
// step and the second stop went out with a bundle of its own; the
// penalties, the laps and the results follow as they did in the race.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "club_loop_race.h"
#include "game_folder_fixture.h"
#include "headless_race/headless_race.h"
#include "net/services.h"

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
// packets of the type left out.
std::vector<std::string> PacketLines(const std::string& trace, int leftOut = -1)
{
    const std::string leftOutType = " type " + std::to_string(leftOut) + " ";
    std::vector<std::string> lines;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("packet ") && line.find(leftOutType) == std::string::npos)
            lines.push_back(line);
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

using PitStopReplayTest = InGameFolderTest;

TEST_F(PitStopReplayTest, EveryRecordedPacketActsOnceInTheFrameItActedInTheRace)
{
    HeadlessRaceOutcome race;
    std::vector<std::string> raced;
    for (const int cars : FieldSizes) {
        race = RunClubLoopAiRace(folder.Path(), cars, Laps, RequireStop, nullptr, ReplayName);
        ASSERT_TRUE(race.loaded && race.recorded);
        raced = PacketLines(race.trace, GpRaceOptions);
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
