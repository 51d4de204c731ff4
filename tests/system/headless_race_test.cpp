// The headless race program: its help names every argument, site and
// configuration, and bad arguments are refused; a race of 20 robot cars,
// and one of 20 of the program's AI drivers, run through the session give
// the same trace (every processed packet, every car's state every 100
// steps, the cars' laps and times, the results) on every run, whatever the
// length of the frames and in every build, printed only on request; the
// cars drive off the grid through both gear roads of the car's own step;
// the results, the cars' laps and best laps, the log's finishing lines,
// the lines of the leader's laps and the results table agree. AI drivers race 3 laps cleanly: every car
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
#include <cctype>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game_folder_fixture.h"
#include "session/services.h"
#include "vehicle/services.h"
#include "world/services.h"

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
constexpr const char* RaceTraceCrc = "trace crc 4acc8097";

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

// A time the program shows as m:ss.hh, in hundredths; -1 when it is not
// written so.
long ClockHundredths(const std::string& text)
{
    const size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || text.size() != colon + 6 || text[colon + 3] != '.' ||
        text[colon + 1] > '5')
        return -1;
    for (size_t at = 0; at < text.size(); ++at)
        if (at != colon && at != colon + 3 && !std::isdigit(static_cast<unsigned char>(text[at])))
            return -1;
    return std::stol(text.substr(0, colon)) * 6000 + std::stol(text.substr(colon + 1, 2)) * 100 +
           std::stol(text.substr(colon + 4, 2));
}

bool IsNumber(const std::string& text)
{
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

// A row of the results table, and where the table stands in the output.
struct TableRow {
    int place = 0;
    std::string car, driver;
    int laps = 0;
    long time = -1, best = -1;
};

// The results table's rows; heading gets the line above the table's
// column names and at where it stands (npos when there is none).
std::vector<TableRow> ReadTable(const std::string& output, std::string& heading, size_t& at)
{
    std::vector<TableRow> rows;
    at = output.find("\nResults, ");
    if (at == std::string::npos)
        return rows;
    std::istringstream lines(output.substr(at + 1));
    std::string line;
    std::getline(lines, heading);
    std::getline(lines, line);  // the columns' names
    // A row: place, car, the driver's words, then laps, time and best lap
    // (and a note after them).
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;)
            w.push_back(word);
        size_t laps = 3;
        while (laps + 2 < w.size() && !(IsNumber(w[laps]) && ClockHundredths(w[laps + 1]) >= 0))
            ++laps;
        if (w.size() < 6 || !IsNumber(w[0]) || laps + 2 >= w.size())
            break;
        std::string driver = w[2];
        for (size_t k = 3; k < laps; ++k)
            driver += " " + w[k];
        rows.push_back({std::stoi(w[0]), w[1], driver, std::stoi(w[laps]), ClockHundredths(w[laps + 1]),
                        ClockHundredths(w[laps + 2])});
    }
    return rows;
}

// A line of the leader's lap as the race ran, and where it stands in the
// output.
struct LeaderLine {
    int lap = 0, laps = 0;
    std::string driver, car;
    long time = -1;
    size_t at = 0;
};

std::vector<LeaderLine> ReadLeaderLines(const std::string& output)
{
    std::vector<LeaderLine> found;
    size_t at = 0;
    while (at < output.size()) {
        const size_t end = std::min(output.find('\n', at), output.size());
        const std::string line = output.substr(at, end - at);
        // "lap L/N  leader DRIVER (CAR)  race time m:ss.hh"
        LeaderLine read;
        int named = 0;
        const size_t open = line.rfind(" ("), close = line.rfind(")  race time ");
        if (std::sscanf(line.c_str(), "lap %d/%d  leader %n", &read.lap, &read.laps, &named) == 2 && named > 0 &&
            open != std::string::npos && close != std::string::npos && open > size_t(named) && close > open) {
            read.driver = line.substr(size_t(named), open - size_t(named));
            read.car = line.substr(open + 2, close - open - 2);
            read.time = ClockHundredths(line.substr(close + 13));
            read.at = at;
            found.push_back(read);
        }
        at = end + 1;
    }
    return found;
}

// The results table against the race's result rows in the trace: places,
// cars, drivers, laps, times and best laps, under the track's name; and a
// line for each lap of the leader before it, the last one the winner's.
void ExpectTableAndLeaderLines(const std::string& output, const std::vector<RowLine>& rows)
{
    std::string heading;
    size_t tableAt = 0;
    const std::vector<TableRow> table = ReadTable(output, heading, tableAt);
    const std::string track = std::string(SiteTable[std::atoi(Site)].name) + " " +
                              GetSiteConfigName(std::atoi(Site), std::atoi(Configuration));
    EXPECT_EQ(heading, "Results, " + track + ", 3 laps: 20 of 20 cars classified");
    ASSERT_EQ(table.size(), rows.size()) << output.substr(std::min(tableAt, output.size()));
    for (size_t r = 0; r < rows.size(); ++r) {
        SCOPED_TRACE("table row " + std::to_string(r));
        EXPECT_EQ(table[r].place, int(r) + 1);
        EXPECT_EQ(table[r].car, "JB4");
        EXPECT_EQ(table[r].driver, "Robot " + std::to_string(rows[r].id));
        EXPECT_EQ(table[r].laps, rows[r].laps);
        EXPECT_EQ(table[r].time, long(rows[r].time));
        EXPECT_EQ(table[r].best, long(rows[r].best));
    }
    const std::vector<LeaderLine> leader = ReadLeaderLines(output);
    ASSERT_EQ(leader.size(), size_t(RaceLapCount)) << output.substr(0, std::min(tableAt, output.size()));
    for (size_t k = 0; k < leader.size(); ++k) {
        SCOPED_TRACE("leader's lap " + std::to_string(k + 1));
        EXPECT_EQ(leader[k].lap, int(k) + 1);
        EXPECT_EQ(leader[k].laps, RaceLapCount);
        EXPECT_EQ(leader[k].car, "JB4");
        EXPECT_GE(leader[k].time, long((k + 1) * ShortestLap));
        EXPECT_LT(leader[k].at, tableAt);
        if (k > 0) {
            EXPECT_GT(leader[k].time, leader[k - 1].time);
        }
    }
    EXPECT_EQ(leader.back().driver, "Robot " + std::to_string(rows[0].id)) << "the winner leads the last lap";
    EXPECT_EQ(leader.back().time, long(rows[0].time)) << "over the line at the winner's time";
}

// The help names every argument and option and every site with each of
// its configurations by number and name; arguments the program cannot race
// with are refused with the reason and a pointer to the help.
TEST_F(HeadlessRaceTest, HelpAndRefusedArguments)
{
    const ProcessResult help = RunProcess(QV_HEADLESS_RACE, {"--help"}, folder.Path());
    EXPECT_EQ(help.exitCode, 0);
    for (const char* word : {"usage: headless_race <game folder> <frame ms> [cars] [laps] [most seconds] [site]",
                             "--ai", "--skill 0..4", "--cars CODE", "--reversed", "--trace ", "--trace-every STEPS",
                             "--seed N", "--sse2", "trace crc XXXXXXXX", "Exit code"})
        EXPECT_NE(help.output.find(word), std::string::npos) << word;
    // A line per site: its number and name, then its configurations'.
    for (int site = 0; site < SiteCount; ++site) {
        const size_t at = help.output.find("\n  " + std::to_string(site) + " " + SiteTable[site].name + " ");
        ASSERT_NE(at, std::string::npos) << SiteTable[site].name;
        const std::string line = help.output.substr(at + 1, help.output.find('\n', at + 1) - at - 1);
        for (int configuration = 1; configuration <= SiteTable[site].configCount; ++configuration) {
            const std::string named = std::to_string(configuration) + " " + GetSiteConfigName(site, configuration);
            EXPECT_NE(line.find(" " + named), std::string::npos) << line << ": " << named;
        }
    }
    struct Refused {
        std::vector<std::string> arguments;
        int exitCode;
        const char* says;
    };
    const std::string game = folder.Path();
    const Refused cases[] = {
        {{}, 2, "--help explains"},
        {{game, "16", "--laps", "3"}, 2, "--help explains"},
        {{game, "16", "33"}, 2, "bad frame length, car count"},
        {{game, "16", "32", "1", "500", "0", "1", "--player"}, 2, "car count"},
        {{game, "0"}, 2, "bad frame length"},
        {{game, "16", "20", "3", "500", "7"}, 2, "bad frame length, car count, lap count, site"},
        {{game, "16", "20", "3", "500", "6", "4", "--skill", "5"}, 2, "skill"},
        {{game, "16", "20", "3", "500", "6", "4", "--seed", "65536"}, 2, "seed"},
        {{game, "16", "20", "3", "500", "5", "2"}, 3, "Caldrow has no configuration 2"},
        {{game + "/none", "16"}, 2, "no folder"},
    };
    for (const Refused& refused : cases) {
        const ProcessResult run = RunProcess(QV_HEADLESS_RACE, refused.arguments, folder.Path());
        SCOPED_TRACE(refused.says);
        EXPECT_EQ(run.exitCode, refused.exitCode) << run.output;
        EXPECT_NE(run.output.find(refused.says), std::string::npos) << run.output;
    }
}

TEST_F(HeadlessRaceTest, SameTraceOnEveryRunAndFrameLength)
{
    const std::vector<ProcessResult> results = RunInEveryFrameLength({"--trace"});
    const ProcessResult& reference = results[0];
    ASSERT_EQ(reference.exitCode, 1) << reference.output;
    // Without --trace the program keeps the trace to itself, but the same
    // trace is taken: its check value is the same.
    const ProcessResult untraced = Run("16", ShortSeconds);
    EXPECT_EQ(untraced.exitCode, 1);
    EXPECT_EQ(untraced.output.find("packet "), std::string::npos) << untraced.output;
    EXPECT_EQ(untraced.output.find("\nstep "), std::string::npos) << untraced.output;
    EXPECT_EQ(LastLine(untraced.output), LastLine(reference.output));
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

// The number after `label` at the start of a line of the output; -1 when
// no line starts so.
long NumberAfterLabel(const std::string& output, const std::string& label)
{
    const size_t at = output.find("\n" + label);
    return at == std::string::npos ? -1 : std::atol(output.c_str() + at + 1 + label.size());
}

// The step the program names as the lights going out is the one the race's
// clock starts from: the last car over the line (its time less any time
// penalty) crossed it the race's closing moment (160 steps) before the
// last step, and no car later. The benchmarks count the cars' seconds from
// that step.
void ExpectClockFromGreenLight(const std::string& output, const std::vector<RowLine>& rows)
{
    const long steps = NumberAfterLabel(output, "race steps "), green = NumberAfterLabel(output, "green step ");
    ASSERT_GT(green, 0) << "the lights went out";
    ASSERT_LT(green, steps);
    long lastOver = 0;
    for (const RowLine& row : rows)
        lastOver = std::max(lastOver, long(row.time) - (row.flags & Result30Seconds ? 3000 : 0));
    EXPECT_EQ(lastOver, steps - green - 160);
}

TEST_F(HeadlessRaceTest, ResultsTableLeaderLapsAndFinishLinesAgree)
{
    const ProcessResult race = Run("16", RaceSeconds, {"--trace"}, RaceLaps);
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
    ExpectTableAndLeaderLines(race.output, rows);
    ExpectClockFromGreenLight(race.output, rows);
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
    const ProcessResult here = Run("16", ShortSeconds, {"--trace"});
    const ProcessResult other = Run("16", ShortSeconds, {"--trace"}, Laps, otherProgram);
    ASSERT_EQ(here.exitCode, 1) << here.output;
    EXPECT_EQ(other.exitCode, here.exitCode);
    EXPECT_TRUE(other.output == here.output) << "the other build gives another race";
}

// The car step's lanes in their SSE2 build and in their AVX build give the
// same races to the byte: a robot race and an AI race in mixed cars, every
// packet and every car's state over the start and the first seconds of
// racing. Where the processor has no AVX both runs take SSE2.
TEST_F(HeadlessRaceTest, SameRaceInBothLaneBuilds)
{
    if (!CanRunWideLanes())
        GTEST_SKIP() << "no AVX here: the SSE2 build alone";
    const std::vector<std::vector<std::string>> races = {{"--trace"}, {"--ai", "--cars", RoadCars, "--trace"}};
    for (const std::vector<std::string>& race : races) {
        SCOPED_TRACE(race.size() == 1 ? "robots" : "AI drivers");
        // The AI race's first run writes the knowledge files the second reads.
        const ProcessResult wide = Run("16", ShortSeconds, race);
        std::vector<std::string> narrowRace = race;
        narrowRace.push_back("--sse2");
        const ProcessResult narrow = Run("16", ShortSeconds, narrowRace);
        ASSERT_EQ(wide.exitCode, 1) << wide.output;
        EXPECT_EQ(narrow.exitCode, wide.exitCode);
        EXPECT_NE(wide.output.find("\nstep "), std::string::npos) << "no cars' state in the trace";
        EXPECT_TRUE(narrow.output == wide.output) << "the SSE2 build gives another race";
    }
}

// An AI race's figures as the program prints them.
struct RaceFigures {
    int finishers = -1, cars = 0, stuckCar = -1, contacts = -1;
    float stuckSeconds = 0, outsidePercent = 0, metres = 0;
    std::map<int, std::pair<float, float>> laps;  // slot: best lap, knowledge's lap (s)
    std::map<int, std::pair<float, float>> fuel;  // slot: burned per lap, knowledge's per lap (litres)
    std::map<int, float> grip;                    // slot: the share of grip its AI driver counts on at the end
};

RaceFigures ReadFigures(const std::string& output)
{
    RaceFigures figures;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        int slot = 0;
        float best = 0, knowledge = 0, burned = 0, planned = 0, grip = 0;
        if (std::sscanf(line.c_str(), "figures finishers %d of %d stuck %f s car %d outside %f %% of %f m contacts %d",
                        &figures.finishers, &figures.cars, &figures.stuckSeconds, &figures.stuckCar,
                        &figures.outsidePercent, &figures.metres, &figures.contacts) == 7)
            continue;
        const int read = std::sscanf(line.c_str(),
                                     "figures car %d %*s best lap %f s knowledge %f s fuel per lap %f l knowledge %f l grip %f",
                                     &slot, &best, &knowledge, &burned, &planned, &grip);
        if (read >= 3)
            figures.laps[slot] = {best, knowledge};
        if (read >= 5)
            figures.fuel[slot] = {burned, planned};
        if (read == 6)
            figures.grip[slot] = grip;
    }
    return figures;
}

TEST_F(HeadlessRaceTest, AiRaceSameTraceOnEveryRunAndFrameLength)
{
    const std::vector<ProcessResult> results = RunInEveryFrameLength({"--ai", "--cars", RoadCars, "--trace"});
    const ProcessResult& reference = results[0];
    ASSERT_EQ(reference.exitCode, 1) << reference.output;
    // The AI drivers left the grid: every car is out of neutral.
    const std::map<int, int> highest = HighestGears(reference.output);
    ASSERT_EQ(highest.size(), 20u);
    for (const auto& [car, gear] : highest)
        EXPECT_GE(gear, 2) << "car " << car;
}

// The world's random seed draws the AI drivers' reactions to the start
// lights: the seed the program starts from by default gives the default
// race, another seed another race from the same grid, whose lights go out
// at the same step.
TEST_F(HeadlessRaceTest, AnotherSeedIsAnotherDrawOfTheAiRace)
{
    const std::vector<std::string> ai = {"--ai", "--cars", RoadCars, "--trace-every", "0"};
    const auto race = [&](std::vector<std::string> seed) {
        seed.insert(seed.begin(), ai.begin(), ai.end());
        const ProcessResult run = Run("100", ShortSeconds, seed);
        EXPECT_EQ(run.exitCode, 1) << run.output;
        return run.output;
    };
    const std::string standard = race({}), same = race({"--seed", "11037"}), other = race({"--seed", "1"});
    EXPECT_EQ(LastLine(same), LastLine(standard));
    EXPECT_NE(LastLine(other), LastLine(standard));
    const auto green = [](const std::string& output) {
        const size_t at = output.find("green step ");
        return at == std::string::npos ? std::string() : output.substr(at, output.find('\n', at) - at);
    };
    EXPECT_FALSE(green(standard).empty()) << standard;
    EXPECT_EQ(green(other), green(standard));
}

// A whole AI race to the flag and the steps run after it, in frames that do
// not divide the 10 ms step (7 ms), in the usual 16 ms and in long 100 ms
// frames: every car's state every 100 steps, every packet, the laps, times
// and results are the same.
TEST_F(HeadlessRaceTest, WholeAiRaceSameTraceInEveryFrameLength)
{
    const std::vector<ProcessResult> results =
        RunInEveryFrameLength({"--ai", "--cars", RoadCars, "--trace"}, {"16", "7", "100"}, RaceSeconds, Laps);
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

// A route that is no loop, the drag strip, is raced over one lap whatever
// length is asked: the leader's line and the results say so.
TEST_F(HeadlessRaceTest, DragStripRaceOfOneLapWhateverTheLengthAsked)
{
    const ProcessResult run = RunProcess(
        QV_HEADLESS_RACE, {folder.Path(), "100", "2", "3", "120", "3", "4", "--ai", "--cars", "WQG,NQ1"}, folder.Path());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::string heading;
    size_t tableAt = 0;
    const std::vector<TableRow> table = ReadTable(run.output, heading, tableAt);
    EXPECT_EQ(heading, "Results, " + std::string(SiteTable[3].name) + " " + GetSiteConfigName(3, 4) +
                           ", 1 lap: 2 of 2 cars classified");
    ASSERT_EQ(table.size(), 2u);
    for (const TableRow& row : table)
        EXPECT_EQ(row.laps, 1) << row.car;
    const std::vector<LeaderLine> leader = ReadLeaderLines(run.output);
    ASSERT_EQ(leader.size(), 1u) << run.output;
    EXPECT_EQ(leader[0].lap, 1);
    EXPECT_EQ(leader[0].laps, 1);
}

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
    // Three clean laps leave the car sound: its driver still counts on
    // nearly all its grip (only the tread worn so far costs any).
    EXPECT_GT(ReadFigures(fast.output).grip.at(0), 0.95f);
}

} // namespace
