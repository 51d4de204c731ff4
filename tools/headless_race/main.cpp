// The headless race program: runs a whole race of robot drivers, or of the
// program's AI drivers, in a data builder's folder without drawing. It
// prints a line per lap of the leader while the race runs, then the results
// table, an AI race's figures, and the check value of the race's trace
// (every processed packet, the cars' state every 100 steps, the cars' laps
// and times, the result rows); the trace itself only when asked for.
// `headless_race --help` explains the arguments, the sites and their
// configurations.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "headless_race/headless_race.h"
#include "net/services.h"
#include "session/services.h"
#include "vehicle/services.h"
#include "world/services.h"

namespace {

// Ends in a newline, so main can print its one-line hint straight after it on bad arguments. The
// last form differs from the race's: with --play the third positional argument is the time limit,
// not the car count.
constexpr const char* Usage =
    "usage: headless_race <game folder> <frame ms> [cars] [laps] [most seconds] [site] [configuration]\n"
    "                     [--ai] [--skill 0..4] [--cars CODE,CODE,...] [--reversed] [--hot-lap] [--player] [--trace]\n"
    "                     [--trace-every STEPS] [--seed N] [--record NAME] [--route FILE] [--sse2] [--help]\n"
    "       headless_race <game folder> <frame ms> --play NAME [most seconds]\n";

// The ranges told here are enforced in ReadRaceNumbers and main, and the defaults come from the
// option structs; a change there has to be repeated in this text by hand.
constexpr const char* Arguments =
    "Races robot drivers, or the program's AI drivers, on one site through the program's own\n"
    "session without drawing, and prints a line per lap of the leader, the results and the\n"
    "check value of the race's trace.\n"
    "\n"
    "  game folder     a folder the data builder made (build/bin/mkdata <folder>); the race\n"
    "                  runs in it, and knowledge files the AI drivers lack are written there\n"
    "  frame ms        game time per frame, 1 or more: the race is the same in every length\n"
    "  cars            cars on the grid, 1 to 32 (default 20)\n"
    "  laps            the race's length in laps (default 2)\n"
    "  most seconds    game time after which the race is given up (default 900)\n"
    "  site            the site's number in the list below (default 0)\n"
    "  configuration   the configuration's number at that site (default 1)\n"
    "\n"
    "  --ai                the program's AI drivers race instead of the robots\n"
    "  --skill 0..4        the AI drivers' skill (default 4, the fastest)\n"
    "  --cars CODE,...     short codes of the cars, given to the grid in turn (default JB4)\n"
    "  --reversed          the configuration driven the other way\n"
    "  --hot-lap           one robot in the driver's own seat drives a timed hot lap (cars 1);\n"
    "                      its replay is one the program's replay check (/hlvc=) accepts\n"
    "  --player            one robot more, last on the grid, drives the player's car from the\n"
    "                      driver's own seat, its input words passed through the controller\n"
    "  --trace             print the raw trace before the results\n"
    "  --trace-every STEPS steps of 10 ms between the cars' state lines in the trace\n"
    "                      (default 100; 0 none, which makes the race quicker to run)\n"
    "  --seed N            the world's random seed at the start, 0 to 65535 (default 11037): it\n"
    "                      draws the AI drivers' reactions to the start lights, so another seed\n"
    "                      is another draw of the same race\n"
    "  --record NAME       record the race as a replay, saved as data/spr/NAME.spr\n"
    "  --route FILE        write the racing route to FILE before the race: a line \"route N closed\"\n"
    "                      (closed 1 or 0), then per node its centre x y z (m), its direction x y,\n"
    "                      the road's left and right edges across it (m, right positive) and the\n"
    "                      ground's height at both edges (m)\n"
    "  --play NAME         play data/spr/NAME.spr instead of racing: every checksum it holds\n"
    "                      is compared with the race the replay rebuilds\n"
    "  --sse2              the car step's lanes in their SSE2 build where the processor has AVX\n"
    "                      (the race and its trace are the same)\n"
    "  --help              this text\n";

// PrintHelp puts this after the examples. The codes are returned from several places in main and
// PlayReplay, so a changed return value needs a changed line here.
constexpr const char* Closing =
    "The last line is \"trace crc XXXXXXXX\", the check value of the whole trace: the same race\n"
    "gives the same value in every run, frame length and build. Before it, \"race steps N\" gives\n"
    "the steps of 10 ms run and \"green step N\" the step the start lights went out, from which\n"
    "the race's clock runs.\n"
    "Exit code: 0 every car finished, 1 the race was given up before every car finished,\n"
    "2 bad arguments or the race could not be set up, 3 the configuration has no racing route.\n"
    "With --play, the codes of the replay check: 13 the replay played to its end with every\n"
    "checksum matching, 10 a checksum differed (the first step that differs is named),\n"
    "11 the replay is corrupt, 2 it could not be opened or set up.\n";

// Only the race member reaches RunHeadlessRace; the other fields are acted on by main and
// PlayReplay themselves.
struct ProgramOptions {
    HeadlessRaceOptions race;
    bool help = false;
    bool printTrace = false;
    bool sse2 = false;      // the SSE2 build of the car step's lanes even where AVX runs
    std::string playName;  // play this replay instead of racing
    std::string routeFile;  // the racing route is written here before the race
};

// The named options; what is left are the positional arguments.
bool ReadOptions(int argc, char** argv, ProgramOptions& options, std::vector<const char*>& positional)
{
    HeadlessRaceOptions& wanted = options.race;
    // An option with a value takes the next argument by advancing i. When it stands last there is
    // no value, its own test fails, and it falls through to the "--" test, which refuses the
    // command line. A single dash is not refused there: "-5" becomes a positional argument and is
    // left to the range checks.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            options.help = true;
        else if (std::strcmp(argv[i], "--ai") == 0)
            wanted.aiDrivers = 1;
        else if (std::strcmp(argv[i], "--reversed") == 0)
            wanted.reversed = 1;
        else if (std::strcmp(argv[i], "--hot-lap") == 0)
            wanted.hotLap = 1;
        else if (std::strcmp(argv[i], "--player") == 0)
            wanted.playerCar = 1;
        else if (std::strcmp(argv[i], "--trace") == 0)
            options.printTrace = true;
        else if (std::strcmp(argv[i], "--sse2") == 0)
            options.sse2 = true;
        else if (std::strcmp(argv[i], "--skill") == 0 && i + 1 < argc)
            wanted.aiSkill = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--cars") == 0 && i + 1 < argc)
            wanted.carCodes = argv[++i];
        else if (std::strcmp(argv[i], "--record") == 0 && i + 1 < argc)
            wanted.recordName = argv[++i];
        else if (std::strcmp(argv[i], "--route") == 0 && i + 1 < argc)
            options.routeFile = argv[++i];
        else if (std::strcmp(argv[i], "--play") == 0 && i + 1 < argc)
            options.playName = argv[++i];
        else if (std::strcmp(argv[i], "--trace-every") == 0 && i + 1 < argc)
            wanted.traceEvery = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc)
            wanted.seed = std::atoi(argv[++i]);
        else if (std::strncmp(argv[i], "--", 2) == 0)
            return false;
        else
            positional.push_back(argv[i]);
    }
    // Help needs no folder. Otherwise the folder and the frame length must both be there, which is
    // what lets main use args[0] without a test of its own.
    return options.help || positional.size() >= 2;
}

// The race's numbers from the positional arguments after the folder; false
// when one is out of range.
bool ReadRaceNumbers(const std::vector<const char*>& args, HeadlessRaceOptions& options)
{
    // The order is that of the usage line after the folder. "game 16 20 3 500 6 4" gives frameMs
    // 16, cars 20, laps 3, maxSeconds 500, site 6 and configuration 4.
    int* const numbers[] = {&options.frameMs, &options.cars, &options.laps, &options.maxSeconds, &options.site,
                            &options.configuration};
    // args[0] is the folder, hence the shift by one. Numbers left out keep their defaults and
    // extra arguments are ignored. Text that is no number becomes 0, which the ranges below refuse
    // for the frame, cars, laps and seconds.
    for (size_t i = 1; i < args.size() && i - 1 < std::size(numbers); ++i)
        *numbers[i - 1] = std::atoi(args[i]);
    // The configuration has only its lower bound here, since its upper one depends on the site and
    // main checks it once the site is known to be in range. The player's car counts towards the 32
    // places: 32 cars with --player would make 33 and are refused. A hot lap takes exactly one car
    // and no player's car.
    return options.frameMs >= 1 && options.cars >= 1 && options.cars <= 32 && options.laps >= 1 &&
           options.maxSeconds >= 1 && options.site >= 0 && options.site < SiteCount && options.configuration >= 0 &&
           options.aiSkill >= 0 && options.aiSkill <= 4 && options.traceEvery >= 0 &&
           options.seed >= 0 && options.seed <= 0xFFFF &&
           (!options.hotLap || (options.cars == 1 && !options.playerCar)) && options.cars + options.playerCar <= 32;
}

void PrintHelp()
{
    // The sites are listed from SiteTable rather than from the text, so the list follows the
    // table.
    std::printf("%s\n%s\nSites and their configurations:\n", Usage, Arguments);
    for (int site = 0; site < SiteCount; ++site) {
        std::printf("  %d %-11s", site, SiteTable[site].name);
        // Configurations count from 1, so the last number equals configCount. The comma goes
        // before each one but the first, as in " 1 A, 2 B".
        for (int configuration = 1; configuration <= SiteTable[site].configCount; ++configuration)
            std::printf("%s %d %s", configuration > 1 ? "," : "", configuration,
                        GetSiteConfigName(site, configuration));
        std::printf("\n");
    }
    // The names come from entry 6 and its configuration 4, the same numbers the two example
    // commands end their positional arguments with; change them together.
    std::printf("The autocross area (3) has no racing route in some configurations.\n"
                "For example, 20 robots over 3 laps of %s %s:\n"
                "  headless_race game 16 20 3 500 6 4\n"
                "and 20 AI drivers in mixed cars:\n"
                "  headless_race game 16 20 3 600 6 4 --ai --cars WQG,VOG,VOT,JB4,HLO\n\n%s",
                SiteTable[6].name, GetSiteConfigName(6, 4), Closing);
}

// A time in hundredths as minutes, seconds and hundredths (m:ss.hh).
std::string LapClock(uint32_t hundredths)
{
    // The largest 32-bit value gives "715827:52.95", so 32 characters hold every result.
    char text[32];
    // 8345 hundredths: 8345 / 6000 is 1 minute, 83 % 60 is 23 seconds and 45 hundredths are left,
    // so "1:23.45".
    std::snprintf(text, sizeof text, "%u:%02u.%02u", unsigned(hundredths / 6000), unsigned(hundredths / 100 % 60),
                  unsigned(hundredths % 100));
    return text;
}

// The leader's laps as the race runs: the last lap shown, and the options
// the race's length follows from.
struct LeaderLaps {
    // Starts at 0 so that the first completed lap counts as new, and only ever rises during a
    // race.
    int shown = 0;
    // Points at main's own options, which outlive the race; it must be set before the race runs,
    // as ShowLeaderLaps follows it without a test.
    const HeadlessRaceOptions* options = nullptr;
};
// Held at file level because the watch call receives nothing but the race.
LeaderLaps Leader;

// After every step: when a car has completed more laps than the leader
// shown so far, it leads, and its lap is shown with its race time (the
// first of them over the line when two cross in the same step).
void ShowLeaderLaps(Race& race)
{
    const int laps = HeadlessRaceLaps(*Leader.options, race);
    const CarObject* leader = nullptr;
    // Kept beside the car because the driver's name is looked up by slot in race.players.
    int slotOfLeader = -1;
    for (int slot = 0; slot < RaceSlotsInUse(race); ++slot) {
        const CarObject* car = GetRaceSlotCar(race, slot);
        // Empty slots are passed over, and so are laps beyond the race's length. In a 3 lap race,
        // once lap 3 is shown no car can pass both lap tests and nothing more is printed.
        if (!car || car->race.lapCount <= Leader.shown || car->race.lapCount > laps)
            continue;
        // More laps win; on equal laps the shorter race time wins, whatever the slot order. With
        // two cars on lap 2 at 16690 and 16688, the second is taken even if the first was found
        // earlier.
        if (!leader || car->race.lapCount > leader->race.lapCount ||
            (car->race.lapCount == leader->race.lapCount && car->race.result.raceTime < leader->race.result.raceTime)) {
            leader = car;
            slotOfLeader = slot;
        }
    }
    if (!leader)
        return;
    // Raising this is what keeps the followers quiet: when they complete the same lap in later
    // steps, their count is no longer above it.
    Leader.shown = leader->race.lapCount;
    std::printf("lap %d/%d  leader %s (%s)  race time %s\n", Leader.shown, laps,
                race.players[slotOfLeader].descriptor.name, leader->data.shortCode,
                LapClock(uint32_t(leader->race.result.raceTime)).c_str());
    // Without the flush, output sent to a file or pipe would be held back and the laps would not
    // appear while the race runs.
    std::fflush(stdout);
}

// What a result row's flags add to it: a disqualification or a time
// penalty.
const char* ResultNote(int flags)
{
    // The tests run from the heaviest flag down and the first one set decides, so a row with
    // several flags shows a single note.
    if (flags & ResultDisqualified)
        return "disqualified";
    if (flags & Result45Seconds)
        return "+45 s";
    if (flags & Result30Seconds)
        return "+30 s";
    // Empty rather than null: PrintResults looks at the first character to see whether there is a
    // note.
    return "";
}

void PrintResults(const HeadlessRaceOptions& options, const HeadlessRaceOutcome& outcome)
{
    // The classified count is the number of result rows, while the total is the whole grid, with
    // the player's car added to the robots or AI drivers.
    std::printf("\nResults, %s, %d lap%s: %zu of %d cars classified\n", outcome.trackName.c_str(), outcome.laps,
                outcome.laps == 1 ? "" : "s", outcome.results.size(), options.cars + options.playerCar);
    // The titles are spaced to the widths of the row format below (20 for the driver, 10 for each
    // time), so both must change together.
    std::printf("place  car  driver                laps       time   best lap\n");
    for (size_t row = 0; row < outcome.results.size(); ++row) {
        const HeadlessRaceResult& r = outcome.results[row];
        const char* note = ResultNote(r.flags);
        // The two spaces before the note are printed only with a note, so plain rows end at the
        // best lap.
        std::printf("%5zu  %-3s  %-20s  %4d %10s %10s%s%s\n", row + 1, r.car.c_str(), r.driver.c_str(), r.laps,
                    LapClock(r.totalTime).c_str(), LapClock(r.bestLap).c_str(), *note ? "  " : "", note);
    }
    // A step is 10 ms, one hundredth of a second, so the step count goes to LapClock as it is:
    // 9000 steps read 1:30.00.
    std::printf("race steps %u (%s of game time)\n", unsigned(outcome.steps), LapClock(outcome.steps).c_str());
    std::printf("green step %u\n", unsigned(outcome.greenStep));
}

// An AI race's figures: one line for the race, one per car.
void PrintFigures(const HeadlessRaceOptions& options, const HeadlessRaceFigures& figures)
{
    // outsideShare is a fraction and is printed as a percentage: 0.0125 appears as 1.250 %.
    std::printf("figures finishers %d of %d stuck %.2f s car %d outside %.3f %% of %.0f m contacts %d\n",
                figures.finishers, options.cars + options.playerCar, double(figures.longestStuckSeconds), figures.longestStuckSlot,
                100.0 * double(figures.outsideShare), double(figures.distanceMetres), figures.contacts);
    std::printf("figures roll-overs %d lost %d deepest below the road %.1f m\n", figures.rollOvers, figures.lostCars,
                double(figures.deepestBelowRoad));
    std::printf("figures off the surface %d farthest %.1f m\n", figures.offSurface, double(figures.farthestOffSurface));
    for (const std::string& event : figures.worldEvents)
        std::printf("figures world %s\n", event.c_str());
    // Slots include the player's car. The bound of 32 repeats the limit ReadRaceNumbers puts on
    // the whole grid.
    for (int slot = 0; slot < options.cars + options.playerCar && slot < 32; ++slot)
        std::printf("figures car %2d %s best lap %.2f s knowledge %.2f s fuel per lap %.3f l knowledge %.3f l grip %.2f\n",
                    slot, figures.carCode[slot].c_str(), double(figures.bestLapSeconds[slot]),
                    double(figures.knowledgeLapSeconds[slot]), double(figures.fuelPerLap[slot]),
                    double(figures.knowledgeFuelPerLap[slot]), double(figures.gripShare[slot]));
}

// The racing route for outside measures of the road (a lap's shape, its
// banking and grade): written once the race is set up, before its first
// step. The name is kept here for the race's prepare call.
std::string RouteFileName;

// Has the form of the race's prepare call, so the file name comes from RouteFileName and the race
// argument goes unused. False reports that no route was written.
bool WriteRoute(Race&)
{
    // The route belongs to the loaded world, so this gives nothing until a world is loaded and its
    // racing path exists.
    const Path* path = CurrentWorld ? CurrentWorld->racingPath : nullptr;
    // The file is opened only when there is a path, so a missing route does not empty an existing
    // file. One test of file then covers both failures, and path can be used below it.
    FILE* file = path ? std::fopen(RouteFileName.c_str(), "w") : nullptr;
    if (!file) {
        std::fprintf(stderr, "headless_race : the route could not be written to %s\n", RouteFileName.c_str());
        return false;
    }
    std::fprintf(file, "route %d closed %d\n", path->nodeCount, (path->flags & PathClosedLoop) ? 1 : 0);
    for (const PathNode& node : path->nodes) {
        double edgeZ[2];
        // Both are signed distances along the same rightward axis, so one formula serves the two
        // sides.
        const float edges[2] = {node.leftEdge, node.rightEdge};
        for (int side = 0; side < 2; ++side) {
            // Right positive across the direction (dir.y, -dir.x).
            const Fixed x = node.centre.x + FixedFromMetres(double(edges[side]) * node.direction.y);
            // With direction (0, 1) and a right edge of 5 m, x grows by 5 and y stays; an edge of
            // -5 m lands as far on the other side.
            const Fixed y = node.centre.y - FixedFromMetres(double(edges[side]) * node.direction.x);
            // The height passed in is the centre's plus 5 m for both edges, while the result is
            // stored per side, left first.
            edgeZ[side] = FixedToMetres(GetGroundHeight(x, y, node.centre.z + FixedFromMetres(5.0), 1));
        }
        // Nine values per node in the order the help text gives; programs that read the file
        // depend on it. The direction has five decimals, as it is a ratio rather than a length in
        // metres.
        std::fprintf(file, "%.3f %.3f %.3f %.5f %.5f %.3f %.3f %.3f %.3f\n", FixedToMetres(node.centre.x),
                     FixedToMetres(node.centre.y), FixedToMetres(node.centre.z), double(node.direction.x),
                     double(node.direction.y), double(node.leftEdge), double(node.rightEdge), edgeZ[0], edgeZ[1]);
    }
    std::fclose(file);
    return true;
}

// Plays the replay and answers with the replay check's exit codes.
int PlayReplay(const ProgramOptions& program)
{
    const HeadlessRaceOptions& options = program.race;
    std::printf("replay %s\n", program.playName.c_str());
    // Sends the name out before the replay runs, so it comes ahead of messages on stderr even when
    // stdout is buffered.
    std::fflush(stdout);
    // Without --trace the interval passed is 0, for no state lines. A race keeps its interval
    // either way, because its check value is printed even when the trace is not.
    const HeadlessReplayOutcome played = PlayHeadlessReplay(program.playName, options.frameMs, options.maxSeconds,
                                                              program.printTrace ? options.traceEvery : 0);
    // Has to come first, as the figures printed below mean nothing for a replay that did not open.
    if (!played.opened) {
        std::fprintf(stderr, "headless_race : the replay could not be opened or set up (see deb.log)\n");
        return ReplayCheckNoFile;
    }
    if (program.printTrace)
        std::fwrite(played.trace.data(), 1, played.trace.size(), stdout);
    std::printf("steps %u checksums matched %d\n", unsigned(played.steps), played.checksums);
    for (size_t row = 0; row < played.results.size(); ++row) {
        const HeadlessRaceResult& r = played.results[row];
        std::printf("%5zu  %-3s  %-20s  %4d %10s %10s\n", row + 1, r.car.c_str(), r.driver.c_str(), r.laps,
                    LapClock(r.totalTime).c_str(), LapClock(r.bestLap).c_str());
    }
    // The first condition that holds decides the code, so a replay that both drifted and is
    // corrupt is reported as a mismatch, with the step that differs.
    if (played.drifted) {
        std::printf("replay out of step: the checksum of step %u differs\n", unsigned(played.driftStep));
        return ReplayCheckMismatch;
    }
    if (played.corrupt) {
        std::printf("replay corrupt: %s\n", played.problem.c_str());
        return ReplayCheckCorrupt;
    }
    // Neither drifted nor corrupt, but stopped before its end. The code is 1, the same as for a
    // race that was given up.
    if (!played.ended) {
        std::printf("replay given up before its end\n");
        return 1;
    }
    std::printf("replay played to its end, every checksum matching\n");
    return ReplayCheckEnded;
}

} // namespace

int main(int argc, char** argv)
{
    ProgramOptions program;
    // A reference into program, so what is changed through it is also seen by PlayReplay, which
    // receives the whole of program.
    HeadlessRaceOptions& options = program.race;
    std::vector<const char*> args;
    if (!ReadOptions(argc, argv, program, args)) {
        std::fprintf(stderr, "%sheadless_race --help explains the arguments\n", Usage);
        return 2;
    }
    // Must stay ahead of every use of args, which may be empty when help was asked for.
    if (program.help) {
        PrintHelp();
        return 0;
    }
    // Done before the replay branch so that it applies to replays and races alike.
    if (program.sse2)
        ChooseWideLanes(false);
    // A replay skips ReadRaceNumbers because its positional arguments mean something else: in
    // "game 16 300 --play NAME" the 300 is the most seconds, where a race would read it as the car
    // count.
    if (!program.playName.empty()) {
        options.frameMs = args.size() > 1 ? std::atoi(args[1]) : options.frameMs;
        options.maxSeconds = args.size() > 2 ? std::atoi(args[2]) : options.maxSeconds;
        std::error_code error;
        // The replay is found under the game folder's data/spr, so the folder is entered before it
        // is played. The form with an error code reports a missing folder instead of throwing.
        std::filesystem::current_path(args[0], error);
        if (error || options.frameMs < 1 || options.maxSeconds < 1) {
            std::fprintf(stderr, "headless_race : no folder, or a bad frame length or time limit\n");
            return 2;
        }
        return PlayReplay(program);
    }
    if (!ReadRaceNumbers(args, options)) {
        std::fprintf(stderr, "headless_race : bad frame length, car count, lap count, site, skill or seed (see --help)\n");
        return 2;
    }
    // Comes after ReadRaceNumbers, which has made sure that the site is a valid index into
    // SiteTable.
    if (options.configuration > SiteTable[options.site].configCount) {
        std::fprintf(stderr, "headless_race : %s has no configuration %d (see --help)\n", SiteTable[options.site].name,
                     options.configuration);
        return 3;
    }
    std::error_code error;
    // The route's file is named from where the program started.
    if (!program.routeFile.empty())
        RouteFileName = std::filesystem::absolute(program.routeFile, error).string();
    // Comes after the route's name was made absolute, which uses the folder current at that
    // moment. A successful call clears error, so the test below speaks of the folder change alone.
    std::filesystem::current_path(args[0], error);
    if (error) {
        std::fprintf(stderr, "headless_race : no folder : %s\n", args[0]);
        return 2;
    }
    // The frames' length is left out: the race and its output are the same
    // in every length.
    std::printf("%d %s%s, %d lap%s of %s\n", options.cars, options.aiDrivers ? "AI drivers" : "robots",
                options.playerCar ? " and the player's car" : "", options.laps, options.laps == 1 ? "" : "s",
                HeadlessRaceTrackName(options).c_str());
    std::fflush(stdout);
    // Set before the run because the watch call reads it from the first step on.
    Leader = {0, &options};
    options.watch = ShowLeaderLaps;
    // RouteFileName is filled only when --route was given; otherwise the prepare call is left as
    // it was.
    if (!RouteFileName.empty())
        options.prepare = WriteRoute;
    // Returns when the race is over; the lap lines and the route file are produced inside this
    // call through the two hooks.
    const HeadlessRaceOutcome outcome = RunHeadlessRace(options);
    if (program.printTrace)
        std::fwrite(outcome.trace.data(), 1, outcome.trace.size(), stdout);
    // A world that loaded without a racing route is told apart from every other failure, and the
    // exit code below makes the same distinction.
    if (outcome.loaded)
        PrintResults(options, outcome);
    else
        std::fprintf(stderr, "headless_race : %s\n", outcome.worldLoaded && !outcome.racingRoute
                                                         ? "the configuration has no racing route"
                                                         : "the race could not be set up");
    if (options.aiDrivers && outcome.loaded)
        PrintFigures(options, outcome.figures);
    // Printed whenever a recording was asked for, even if the race could not be set up, so a
    // caller learns whether the file was saved.
    if (!options.recordName.empty())
        std::printf("replay %s %s\n", options.recordName.c_str(), outcome.recorded ? "saved" : "not saved");
    // Kept as the last line on stdout, as the help text promises, and printed after a failed
    // set-up too; new output belongs above it.
    std::printf("trace crc %08x\n", unsigned(outcome.traceCrc));
    // 3 is kept for a missing racing route and 2 for any other failure to set up, so a script can
    // skip such configurations without taking them for errors.
    if (!outcome.loaded)
        return outcome.worldLoaded && !outcome.racingRoute ? 3 : 2;
    return outcome.finished ? 0 : 1;
}
