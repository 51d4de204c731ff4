// The headless race program: a race of 20 robot cars, and one of 20 of the
// program's AI drivers, run through the session give the same trace (every
// processed packet, every car's state every 100 steps, the cars' laps and
// times, the results) on every run, whatever the length of the frames and
// in every build; the cars drive off the grid through both gear roads of
// the car's own step; the results, the cars' laps and best laps and the
// log's finishing lines agree. AI drivers race 3 laps cleanly: every car
// finishes, none stands for 10 s, none leaves the outer limits for more
// than 2 % of its distance; one alone laps close to its knowledge's time,
// burns close to its knowledge's fuel per lap, and laps faster at the
// highest skill than at the lowest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game_folder_fixture.h"

namespace {

constexpr const char* Cars = "20";
constexpr int CarCount = 20;
constexpr const char* Laps = "1";
// The whole race: three laps, every car to the flag.
constexpr const char* RaceLaps = "3";
constexpr int RaceLapCount = 3;
// A short site (the sprint configuration of the seventh site).
constexpr const char* Site = "6";
constexpr const char* Configuration = "4";
// The start (an 18 s countdown for 20 cars) and the first seconds of racing,
// long enough for the first split times to go through the frame road.
constexpr const char* ShortSeconds = "36";
// Long enough for every robot to run the three laps.
constexpr const char* RaceSeconds = "500";
// The sprint's lap is 1.4 km long; no car laps it faster than at 60 m/s
// (hundredths).
constexpr unsigned ShortestLap = 1400 * 100 / 60;

// The check value of the trace of the whole race; the same in the Release
// and the sanitizer builds. A change of the robots, the site or the car's
// step changes it on purpose: print it with
//   headless_race <game folder> 16 20 3 500 6 4 | tail -n 1
constexpr const char* RaceTraceCrc = "trace crc 2b54b1c1";

// Cars of one class that the AI races take in turn.
constexpr const char* RoadCars = "WQG,VOG,VOT,JB4,HLO,SN4,SN6,DY1,ZEB,QP5";

class HeadlessRaceTest : public GameFolderTest {
protected:
    ProcessResult Run(const char* frameMs, const char* seconds, const std::vector<std::string>& more = {},
                      const char* laps = Laps, const char* program = QV_HEADLESS_RACE)
    {
        std::vector<std::string> arguments = {folder.Path(), frameMs, Cars, laps, seconds, Site, Configuration};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return RunProcess(program, arguments, folder.Path());
    }

    // The race run in each of the frame lengths (ms): the first run alone
    // (an AI race's first run writes the knowledge files the others read),
    // the others side by side. Each must give the first one's trace.
    std::vector<ProcessResult> RunInEveryFrameLength(const std::vector<std::string>& more,
                                                     const std::vector<const char*>& frames = {"16", "16", "16", "1",
                                                                                               "250"},
                                                     const char* seconds = ShortSeconds, const char* laps = Laps)
    {
        std::vector<ProcessResult> results = {Run(frames[0], seconds, more, laps)};
        std::vector<std::future<ProcessResult>> runs;
        for (size_t i = 1; i < frames.size(); ++i)
            runs.push_back(std::async(std::launch::async, [this, frameMs = frames[i], seconds, laps, &more] {
                return Run(frameMs, seconds, more, laps);
            }));
        for (auto& run : runs)
            results.push_back(run.get());
        for (size_t i = 1; i < results.size(); ++i) {
            EXPECT_EQ(results[i].exitCode, results[0].exitCode) << frames[i] << " ms frames";
            EXPECT_TRUE(results[i].output == results[0].output) << frames[i] << " ms frames give another race";
        }
        return results;
    }
};

std::string LastLine(const std::string& text)
{
    const size_t end = text.find_last_not_of('\n');
    if (end == std::string::npos)
        return {};
    const size_t start = text.rfind('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

// The highest gear each car reached in the trace.
std::map<int, int> HighestGears(const std::string& trace)
{
    std::map<int, int> highest;
    std::istringstream lines(trace);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t at = line.find(" gear ");
        if (line.rfind(" car ", 0) != 0 || at == std::string::npos || line.find(" pos ") == std::string::npos)
            continue;
        const int car = std::stoi(line.substr(5));
        highest[car] = std::max(highest[car], std::stoi(line.substr(at + 6)));
    }
    return highest;
}

struct CarLine {
    int laps = 0, best = 0, time = 0, finished = 0;
};
struct RowLine {
    int id = 0, laps = 0;
    unsigned time = 0, best = 0;
    int flags = 0;
};

// The cars' and the results' lines after the race.
void ReadResults(const std::string& trace, std::map<int, CarLine>& cars, std::vector<RowLine>& rows)
{
    std::istringstream lines(trace.substr(trace.find("results after step")));
    std::string line;
    while (std::getline(lines, line)) {
        CarLine car;
        RowLine row;
        int slot = 0;
        if (std::sscanf(line.c_str(), " car %d laps %d best %d time %d finished %d", &slot, &car.laps, &car.best,
                        &car.time, &car.finished) == 5)
            cars[slot] = car;
        else if (std::sscanf(line.c_str(), " row %*d id %d laps %d time %u best %u flags %d", &row.id, &row.laps,
                             &row.time, &row.best, &row.flags) == 5)
            rows.push_back(row);
    }
}

std::string ReadLog(const std::string& folder)
{
    std::ifstream in(folder + "/deb.log", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string PlaceText(int place)
{
    const char* suffix = place % 10 == 1 && place != 11 ? "st" : place % 10 == 2 && place != 12 ? "nd"
                         : place % 10 == 3 && place != 13                          ? "rd"
                                                                                   : "th";
    return std::to_string(place) + suffix;
}

TEST_F(HeadlessRaceTest, SameTraceOnEveryRunAndFrameLength)
{
    const std::vector<ProcessResult> results = RunInEveryFrameLength({});
    const ProcessResult& reference = results[0];
    ASSERT_EQ(reference.exitCode, 1) << reference.output;
    // The lights went out and the cars raced: steps past the countdown, and
    // the processed packets are part of the trace.
    EXPECT_NE(reference.output.find("step 2500\n"), std::string::npos);
    EXPECT_NE(reference.output.find("packet "), std::string::npos);
    // Gear 1 is neutral, 2 first: even cars have the automatic gearbox, odd
    // ones shift with the shift words. Every car has left neutral; the
    // front row, with free road ahead, has shifted up to third at least.
    const std::map<int, int> highest = HighestGears(reference.output);
    ASSERT_EQ(highest.size(), 20u);
    for (const auto& [car, gear] : highest)
        EXPECT_GE(gear, car < 2 ? 4 : 2) << "car " << car << (car % 2 == 0 ? " (automatic)" : " (shift words)");
}

TEST_F(HeadlessRaceTest, ResultsLapsAndFinishLinesAgree)
{
    const ProcessResult race = Run("16", RaceSeconds, {}, RaceLaps);
    ASSERT_NE(race.exitCode, 2) << race.output;
    EXPECT_EQ(race.exitCode, 0) << "every car finishes the race";
    EXPECT_EQ(LastLine(race.output), RaceTraceCrc) << "the race differs from the pinned one";
    std::map<int, CarLine> cars;
    std::vector<RowLine> rows;
    ReadResults(race.output, cars, rows);
    ASSERT_EQ(cars.size(), size_t(CarCount));
    ASSERT_EQ(rows.size(), size_t(CarCount)) << "every car holds one row";
    const std::string log = ReadLog(folder.Path());
    for (const auto& [slot, car] : cars)
        EXPECT_EQ(car.finished, 1) << "car " << slot;
    EXPECT_EQ(rows[0].laps, RaceLapCount) << "the winner ran the whole race";
    for (size_t r = 0; r < rows.size(); ++r) {
        const RowLine& row = rows[r];
        SCOPED_TRACE("row " + std::to_string(r));
        // Rows in order of laps and finishing times: a car that took the
        // flag behind the winner may have been lapped.
        EXPECT_LE(row.laps, RaceLapCount);
        EXPECT_GE(row.laps, RaceLapCount - 1);
        if (r > 0) {
            EXPECT_LE(row.laps, rows[r - 1].laps);
            if (row.laps == rows[r - 1].laps) {
                EXPECT_GE(row.time, rows[r - 1].time);
            }
        }
        ASSERT_EQ(cars.count(row.id - 1), 1u);
        const CarLine& car = cars[row.id - 1];
        // The robots drive on after the flag: the car's own count and best
        // lap may have moved on since. No lap is run faster than the road
        // allows, and the best is no longer than the average of the laps
        // run (the first from a standing start).
        EXPECT_GE(car.laps, row.laps);
        EXPECT_GE(row.best, unsigned(car.best));
        EXPECT_GE(row.best, ShortestLap);
        EXPECT_LE(row.best * unsigned(row.laps), row.time);
        const std::string name = "Robot " + std::to_string(row.id) + "^L";
        // A lapped car's line says how far behind it finished. A car that
        // finished while a car still running could pass it is announced
        // without its place, which its confirmed line gives later.
        const std::string line = r == 0                          ? name + " won the race"
                                 : row.laps < rows[0].laps ? name + " finished 1 lap behind"
                                                           : name + " finished " + PlaceText(int(r) + 1);
        const std::string confirmed = name + "'s final position is " + PlaceText(int(r) + 1);
        const bool announced = log.find(line + "\r\n") != std::string::npos ||
                               (r > 0 && row.laps == rows[0].laps && log.find(name + " finished\r\n") != std::string::npos &&
                                log.find(confirmed + "\r\n") != std::string::npos);
        EXPECT_TRUE(announced) << line;
    }
}

// The optimised build and the sanitizer build run the same race to the
// byte: the first seconds of racing, every packet and every car's state.
// ./test.sh names the other build's program in QV_OTHER_HEADLESS_RACE, as
// it builds both from the same sources; without it the test is skipped.
TEST_F(HeadlessRaceTest, SameRaceInTheOtherBuild)
{
    const char* otherProgram = std::getenv("QV_OTHER_HEADLESS_RACE");
    if (!otherProgram || !std::filesystem::exists(otherProgram))
        GTEST_SKIP() << "QV_OTHER_HEADLESS_RACE names no program of the other build";
    const ProcessResult here = Run("16", ShortSeconds);
    const ProcessResult other = Run("16", ShortSeconds, {}, Laps, otherProgram);
    ASSERT_EQ(here.exitCode, 1) << here.output;
    EXPECT_EQ(other.exitCode, here.exitCode);
    EXPECT_TRUE(other.output == here.output) << "the other build gives another race";
}

// An AI race's figures as the program prints them.
struct RaceFigures {
    int finishers = -1, cars = 0, stuckCar = -1, contacts = -1;
    float stuckSeconds = 0, outsidePercent = 0, metres = 0;
    std::map<int, std::pair<float, float>> laps;  // slot: best lap, knowledge's lap (s)
    std::map<int, std::pair<float, float>> fuel;  // slot: burned per lap, knowledge's per lap (litres)
};

RaceFigures ReadFigures(const std::string& output)
{
    RaceFigures figures;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        int slot = 0;
        float best = 0, knowledge = 0, burned = 0, planned = 0;
        if (std::sscanf(line.c_str(), "figures finishers %d of %d stuck %f s car %d outside %f %% of %f m contacts %d",
                        &figures.finishers, &figures.cars, &figures.stuckSeconds, &figures.stuckCar,
                        &figures.outsidePercent, &figures.metres, &figures.contacts) == 7)
            continue;
        const int read = std::sscanf(line.c_str(),
                                     "figures car %d %*s best lap %f s knowledge %f s fuel per lap %f l knowledge %f l",
                                     &slot, &best, &knowledge, &burned, &planned);
        if (read >= 3)
            figures.laps[slot] = {best, knowledge};
        if (read == 5)
            figures.fuel[slot] = {burned, planned};
    }
    return figures;
}

TEST_F(HeadlessRaceTest, AiRaceSameTraceOnEveryRunAndFrameLength)
{
    const std::vector<ProcessResult> results = RunInEveryFrameLength({"--ai", "--cars", RoadCars});
    const ProcessResult& reference = results[0];
    ASSERT_EQ(reference.exitCode, 1) << reference.output;
    // The AI drivers left the grid: every car is out of neutral.
    const std::map<int, int> highest = HighestGears(reference.output);
    ASSERT_EQ(highest.size(), 20u);
    for (const auto& [car, gear] : highest)
        EXPECT_GE(gear, 2) << "car " << car;
}

// A whole AI race to the flag and the steps run after it, in frames that do
// not divide the 10 ms step (7 ms), in the usual 16 ms and in long 100 ms
// frames: every car's state every 100 steps, every packet, the laps, times
// and results are the same.
TEST_F(HeadlessRaceTest, WholeAiRaceSameTraceInEveryFrameLength)
{
    const std::vector<ProcessResult> results =
        RunInEveryFrameLength({"--ai", "--cars", RoadCars}, {"16", "7", "100"}, RaceSeconds, Laps);
    // Every car took the flag, so the traces cover the finish and the
    // results confirmed after it.
    EXPECT_EQ(results[0].exitCode, 0) << LastLine(results[0].output);
}

// 20 AI drivers, 3 laps: every car finishes, none stands for 10 s or more,
// at most 2 % of the distance lies outside the outer limits (a car on the
// pit road is on a road).
void ExpectCleanAiRace(const TempFolder& folder, const char* site, const char* configuration, const char* cars)
{
    const ProcessResult run = RunProcess(
        QV_HEADLESS_RACE, {folder.Path(), "100", "20", "3", "600", site, configuration, "--ai", "--cars", cars},
        folder.Path());
    const RaceFigures figures = ReadFigures(run.output);
    EXPECT_EQ(run.exitCode, 0) << LastLine(run.output);
    EXPECT_EQ(figures.finishers, 20);
    EXPECT_LT(figures.stuckSeconds, 10.0f) << "car " << figures.stuckCar;
    EXPECT_LT(figures.outsidePercent, 2.0f);
    EXPECT_GT(figures.metres, 0.0f);
    EXPECT_GE(figures.contacts, 0);
}

TEST_F(HeadlessRaceTest, AiDriversRaceCleanly) { ExpectCleanAiRace(folder, Site, Configuration, RoadCars); }

// Every car of the program on the oval: roll-overs and pile-ups in the
// bends, where a wreck's reset must find a place clear of the cars
// squeezing past it, and cars pushing against others in a pile-up must
// back away.
TEST_F(HeadlessRaceTest, MixedFieldRacesCleanlyOnTheOval)
{
    ExpectCleanAiRace(folder, "4", "1",
                      "WQG,VOG,VOT,JB4,HLO,SN4,SN6,YAS,DY1,ZEB,QP5,GEX,WQR,DYR,GQ8,HLU,VOQ,QPZ,NQ1,KTA");
}

// The whole race to the flag and the moments after it, so that the run's
// end too is the same whatever the frames' length: the lone driver also
// races in 7 ms frames, which do not divide the 10 ms step.
TEST_F(HeadlessRaceTest, AiDriverAloneLapsNearItsKnowledgeAndFasterWithSkill)
{
    auto lap = [this](const char* skill, const char* frameMs = "100") {
        return std::async(std::launch::async, [this, skill, frameMs] {
            return RunProcess(QV_HEADLESS_RACE,
                              {folder.Path(), frameMs, "1", "3", "600", Site, Configuration, "--ai", "--skill", skill},
                              folder.Path());
        });
    };
    // The first run writes the car's knowledge file; the two skills and the
    // short frames then race side by side.
    const ProcessResult first = lap("4").get();
    auto highest = lap("4"), lowest = lap("0"), shortFrames = lap("4", "7");
    const ProcessResult fast = highest.get(), slow = lowest.get(), split = shortFrames.get();
    ASSERT_EQ(fast.exitCode, 0) << fast.output;
    ASSERT_EQ(slow.exitCode, 0) << slow.output;
    EXPECT_TRUE(first.output == fast.output);
    EXPECT_TRUE(split.output == fast.output) << "7 ms frames give another race";
    const auto [fastBest, knowledge] = ReadFigures(fast.output).laps.at(0);
    const float slowBest = ReadFigures(slow.output).laps.at(0).first;
    ASSERT_GT(knowledge, 0.0f);
    EXPECT_NEAR(fastBest, knowledge, 0.1f * knowledge);
    EXPECT_GT(slowBest, fastBest);
    // The fuel it burns per flying lap against its knowledge's, from which
    // the drivers plan their fuel: never short by more than 5 %, and no
    // more than a quarter over (the knowledge counts the engine's friction
    // at its peak-power speed, where it is highest).
    const auto [burned, planned] = ReadFigures(fast.output).fuel.at(0);
    ASSERT_GT(planned, 0.0f);
    EXPECT_GT(burned, 0.0f);
    EXPECT_LE(burned, 1.05f * planned);
    EXPECT_GE(burned, 0.8f * planned);
}

} // namespace
