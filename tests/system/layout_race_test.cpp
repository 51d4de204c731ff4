// Races over autocross layouts, run through the program's session in the
// data builder's folder. A layout of a start position, one checkpoint and a
// finish line is saved on the open area of the autocross site, placed on
// the site by the edits every participant applies, and one car laps it: the
// laps its gates time agree with the test's own watch of the car crossing
// the finish line, step by step, and the race is the same whatever the
// length of the frames. The builder's own layouts decode with a script of
// their own, load on their sites and save again as the same bytes, and a
// car laps the builder's course on the open area through its checkpoints,
// each split timed where the car passed its gate.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/services.h"
#include "game_folder_fixture.h"
#include "headless_race/headless_race.h"
#include "support/process.h"
#include "net/services.h"
#include "session/services.h"
#include "vehicle/services.h"
#include "world/services.h"

namespace {

// The autocross site's open area (its first configuration), its loop round
// the area holding the start places.
constexpr int Site = 3, Configuration = 1;
constexpr const char* LayoutName = "AU1_gates";
constexpr int Laps = 3;
// The course, in metres along the open area's long axis (u) and across it
// (v) from the area's middle: the start and the checkpoint on the line v =
// 0, driven towards +u; the finish line on the line v = GateLineApart,
// driven back towards -u. Every gate is 12 m wide.
constexpr double StartAt = -70, CheckpointAt = 60, FinishAt = -50, GateLineApart = 30;
constexpr int GateHalfWidth = 6;

// One point of the course on the ground: its place and the heading of the
// way it is driven.
struct CoursePoint {
    double u, v;
    int towardsPlusU;
};

// The open area's middle and axes, from the bounds of the loop round it.
struct AreaFrame {
    double cx = 0, cy = 0, ux = 1, uy = 0, z = 0;
};

AreaFrame FindArea(const World& world)
{
    const Path& path = *world.racingPath;
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9, z = 0;
    for (int i = 0; i < path.nodeCount; ++i) {
        const FixedVector& c = path.nodes[size_t(i)].centre;
        minX = std::fmin(minX, c.x.raw / 65536.0);
        maxX = std::fmax(maxX, c.x.raw / 65536.0);
        minY = std::fmin(minY, c.y.raw / 65536.0);
        maxY = std::fmax(maxY, c.y.raw / 65536.0);
        z += c.z.raw / 65536.0;
    }
    AreaFrame frame;
    frame.cx = (minX + maxX) / 2;
    frame.cy = (minY + maxY) / 2;
    frame.z = z / path.nodeCount;
    if (maxY - minY > maxX - minX) {
        frame.ux = 0;
        frame.uy = 1;
    }
    return frame;
}

LayoutObjectRecord Marker(const AreaFrame& a, const CoursePoint& p, int flags)
{
    const double vx = -a.uy, vy = a.ux;  // u turned left
    const double x = a.cx + p.u * a.ux + p.v * vx, y = a.cy + p.u * a.uy + p.v * vy;
    const double fx = p.towardsPlusU ? a.ux : -a.ux, fy = p.towardsPlusU ? a.uy : -a.uy;
    LayoutObjectRecord r;
    r.x = static_cast<int16_t>(std::lround(x * 16));
    r.y = static_cast<int16_t>(std::lround(y * 16));
    r.z = static_cast<int8_t>(std::lround(a.z * 4));
    r.flags = static_cast<uint8_t>(flags);
    r.kind = LayoutKindMarker;
    // The forward direction of a heading h is (-sin h, cos h).
    r.heading = LayoutHeadingByte(float(std::atan2(-fx, fy)));
    return r;
}

// Saves the course with the program's own layout writer, from a world of
// the site loaded for the purpose. True when saved.
bool SaveCourse()
{
    EditProgramMode([](ProgramModeRecord& mode) { mode.graphicsOn = 0; });
    InstallWorldVehicleHooks();
    if (!LoadSiteNow(SiteTable[Site].name, Configuration, 0) || !CurrentWorld || !CurrentWorld->racingPath)
        return false;
    const AreaFrame area = FindArea(*CurrentWorld);
    const int gate = LayoutFlagMarker | GateHalfWidth << LayoutSizeShift;
    const LayoutObjectRecord records[] = {
        Marker(area, {StartAt, 0, 1}, LayoutFlagMarker),
        Marker(area, {CheckpointAt, 0, 1}, gate | 1),
        Marker(area, {FinishAt, GateLineApart, 0}, gate),
    };
    for (const LayoutObjectRecord& r : records)
        if (ApplyLayoutEdit(*CurrentWorld, LayoutEditAdd, r, 0) != LayoutAdded)
            return false;
    std::filesystem::create_directories("data/layout");
    const bool saved = SaveLayout(CurrentWorld, LayoutName) == 1;
    FreeWorld();
    ResetWorldTables();
    ResetVehicleTables();
    return saved;
}

// What the test sees of the car in every step: the step in which the lights
// went out, the steps in which it crossed the finish line (its middle half,
// from behind, as the test reckons it) and its laps with their times as the
// car's own timing gives them.
// A gate the car's timing counted: the step, the timing state the car left
// (the gate it had to pass next) and where the car stood to that gate, in
// metres along the gate's direction and across it.
struct GatePass {
    uint32_t step;
    int state;
    double along, across, halfWidth;
};

struct LapWatch {
    uint32_t lightsOut = 0;
    std::vector<uint32_t> crossings;
    std::vector<int32_t> lapTimes;
    std::vector<std::array<int32_t, 4>> lapSplits;  // the checkpoints' splits and the lap
    std::vector<GatePass> passes;
    int lapsSeen = 0;
    int lastState = 0;
    double lastBefore = 0;
    bool placed = false;
    int laps = 0, finished = 0;
    int32_t bestLap = 0;
};
LapWatch Watch;

// Where the car stands to the gate: metres along its direction, across it.
void PlaceToGate(const CarObject& car, const LayoutGate& gate, double& along, double& across)
{
    const double px = (car.position.x.raw - gate.point.x.raw) / 65536.0;
    const double py = (car.position.y.raw - gate.point.y.raw) / 65536.0;
    along = px * gate.directionX.raw / 65536.0 + py * gate.directionY.raw / 65536.0;
    across = px * gate.sideX.raw / 65536.0 + py * gate.sideY.raw / 65536.0;
}

// A timing state's next gate: the finish line once every checkpoint is
// passed, else the checkpoint the state counts.
const LayoutGate& NextGate(int state)
{
    const LayoutRoute& route = LayoutState.route;
    return route.gates[size_t(state == route.count + 1 || state < 2 || state > route.count ? 0 : state - 1)];
}

void WatchLaps(Race& race)
{
    const CarObject* car = GetRaceSlotCar(race, 0);
    if (!car || !CurrentWorld)
        return;
    if (Watch.lightsOut == 0 && CurrentWorld->startLightState == 4)
        Watch.lightsOut = race.stepCounter;
    const LayoutGate& finish = LayoutState.route.gates[0];
    double before = 0, across = 0;
    PlaceToGate(*car, finish, before, across);
    if (Watch.placed && Watch.lastBefore <= 0 && before > 0 && std::fabs(across) < finish.halfWidth.raw / 65536.0)
        Watch.crossings.push_back(race.stepCounter);
    Watch.lastBefore = before;
    Watch.placed = true;
    const int state = car->race.timingState;
    if (Watch.lastState >= 2 && state != Watch.lastState) {
        const LayoutGate& gate = NextGate(Watch.lastState);
        GatePass pass{race.stepCounter, Watch.lastState, 0, 0, gate.halfWidth.raw / 65536.0};
        PlaceToGate(*car, gate, pass.along, pass.across);
        Watch.passes.push_back(pass);
    }
    Watch.lastState = state;
    if (car->race.lapCount > Watch.lapsSeen) {
        Watch.lapsSeen = car->race.lapCount;
        Watch.lapTimes.push_back(car->lap.lastTime);
        Watch.lapSplits.push_back({car->lap.splits[0], car->lap.splits[1], car->lap.splits[2], car->lap.splits[3]});
    }
    Watch.laps = car->race.lapCount;
    Watch.finished = car->race.result.finished;
    Watch.bestLap = car->race.result.bestLap;
}

HeadlessRaceOutcome RunLayoutRace(int frameMs, const char* layout = LayoutName, int laps = Laps)
{
    Watch = {};
    HeadlessRaceOptions options;
    options.cars = 1;
    options.laps = laps;
    options.site = Site;
    options.configuration = Configuration;
    options.frameMs = frameMs;
    options.maxSeconds = 300;
    options.traceEvery = 50;
    options.layout = layout;
    options.watch = WatchLaps;
    return RunHeadlessRace(options);
}

using LayoutRaceTest = InGameFolderTest;

} // namespace

TEST_F(LayoutRaceTest, OneCarLapsTheLayoutAndItsGatesTimeTheLaps)
{
    ASSERT_TRUE(SaveCourse()) << "the course could not be laid out on the open area";
    const HeadlessRaceOutcome race = RunLayoutRace(16);
    ASSERT_EQ(race.loaded, 1) << "the layout or the race could not be set up";
    ASSERT_EQ(race.finished, 1) << "the car did not finish its laps";
    EXPECT_EQ(Watch.finished, 1);
    EXPECT_GE(Watch.laps, Laps);
    ASSERT_GE(Watch.lapTimes.size(), size_t(Laps));
    ASSERT_GE(Watch.crossings.size(), size_t(Laps)) << "the test saw the car cross the finish line too few times";
    ASSERT_GT(Watch.lightsOut, 0u);

    // Each lap's time (hundredths, one per 10 ms step) is the steps between
    // the crossings of the finish line the test saw, the first lap's from
    // the lights going out; within a step, for the order in which the car
    // and the test look.
    for (int lap = 0; lap < Laps; ++lap) {
        SCOPED_TRACE("lap " + std::to_string(lap + 1));
        const uint32_t from = lap == 0 ? Watch.lightsOut : Watch.crossings[size_t(lap - 1)];
        const int32_t steps = int32_t(Watch.crossings[size_t(lap)] - from);
        EXPECT_NEAR(Watch.lapTimes[size_t(lap)], steps, 1);
        EXPECT_GT(Watch.lapTimes[size_t(lap)], 1000) << "a lap of some 300 m takes more than 10 s";
    }
    int32_t best = Watch.lapTimes[0];
    for (int lap = 1; lap < Laps; ++lap)
        best = std::min(best, Watch.lapTimes[size_t(lap)]);
    EXPECT_EQ(Watch.bestLap, best);

    // The same race in long frames.
    const uint32_t crc = race.traceCrc;
    const HeadlessRaceOutcome longFrames = RunLayoutRace(250);
    EXPECT_EQ(longFrames.traceCrc, crc) << "250 ms frames give another race";
}

namespace {

// The builder's layouts: one per site, on its first configuration.
constexpr const char* BuiltCourse = "AU1_course";
constexpr int BuiltCourseLaps = 2;

std::vector<uint8_t> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The script's lines per layout: its records as "x y z flags kind heading".
std::map<std::string, std::vector<std::string>> DecodeWithScript(const std::vector<std::string>& files)
{
    std::vector<std::string> arguments = {QV_SOURCE_DIR "/tests/system/layout_reference.py", "--course"};
    arguments.insert(arguments.end(), files.begin(), files.end());
    const ProcessResult decoded = RunProcess(QV_PYTHON, arguments, ".");
    EXPECT_EQ(decoded.exitCode, 0) << decoded.output;
    std::map<std::string, std::vector<std::string>> layouts;
    std::istringstream lines(decoded.output);
    std::string line, name;
    int left = 0;
    while (std::getline(lines, line)) {
        if (left == 0) {
            std::istringstream head(line);
            head >> name >> left;
            layouts[name];
            continue;
        }
        layouts[name].push_back(line);
        left--;
    }
    return layouts;
}

std::string RecordLine(const LayoutObjectRecord& r)
{
    return std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.z) + " " + std::to_string(r.flags) +
           " " + std::to_string(r.kind) + " " + std::to_string(r.heading);
}

} // namespace

// Every site's layout from the builder: the script's decoding of its bytes
// and the program's reading agree record for record; placed on its site and
// saved again it gives the same bytes, and its route times laps.
TEST_F(LayoutRaceTest, TheBuildersLayoutsDecodeLoadAndSaveAgainByteForByte)
{
    std::vector<std::string> names, files;
    for (int site = 0; site < SiteCount; site++) {
        names.push_back(std::string(SiteTable[site].code) + "1_course");
        files.push_back("data/layout/" + names.back() + ".lyt");
    }
    const auto decoded = DecodeWithScript(files);
    ASSERT_EQ(decoded.size(), size_t(SiteCount));

    EditProgramMode([](ProgramModeRecord& mode) { mode.graphicsOn = 0; });
    InstallWorldVehicleHooks();
    for (int site = 0; site < SiteCount; site++) {
        SCOPED_TRACE(names[size_t(site)]);
        ASSERT_EQ(LoadSiteNow(SiteTable[site].name, 1, 0), 1);
        static LayoutBody body;
        ASSERT_EQ(LoadLayoutFile(*CurrentWorld, names[size_t(site)].c_str(), body), 1);
        const std::vector<std::string>& lines = decoded.at(names[size_t(site)]);
        ASSERT_EQ(size_t(body.count), lines.size());
        for (int i = 0; i < body.count; i++)
            EXPECT_EQ(RecordLine(body.records[size_t(i)]), lines[size_t(i)]) << "record " << i;

        DataFile reader;
        int version = 0;
        const std::string path = "data\\layout\\" + names[size_t(site)] + ".lyt";
        ASSERT_EQ(LoadDataFile(reader, nullptr, path, LayoutFileMagic, version, LayoutFileVersion, false), nullptr);
        ASSERT_EQ(ReadLayoutObjects(*CurrentWorld, reader, version, 1, 1), 1);
        CloseDataFile(reader);
        UpdateLayoutRoute(*CurrentWorld, 0);
        EXPECT_EQ(HasLayoutStartPosition(), 1);
        EXPECT_EQ(LayoutState.route.count, 4) << "a finish line and three checkpoints";
        ASSERT_EQ(SaveLayout(CurrentWorld, "again"), 1);
        EXPECT_EQ(FileBytes("data/layout/again.lyt"), FileBytes(files[size_t(site)]));
        FreeWorld();
        ResetWorldTables();
        ResetVehicleTables();
    }
}

// The builder's course on the open area, as it stands in the game folder:
// one car laps it, its timing counts the three checkpoints and the finish
// line in order, each where the car passed through that gate, and each
// split is the steps from the lap's start to that pass.
TEST_F(LayoutRaceTest, ACarLapsTheBuildersCourseThroughItsCheckpoints)
{
    const HeadlessRaceOutcome race = RunLayoutRace(16, BuiltCourse, BuiltCourseLaps);
    ASSERT_EQ(race.loaded, 1) << "the builder's layout or the race could not be set up";
    ASSERT_EQ(race.finished, 1) << "the car did not finish its laps";
    ASSERT_GE(Watch.lapSplits.size(), size_t(BuiltCourseLaps));
    ASSERT_GE(Watch.passes.size(), size_t(4 * BuiltCourseLaps));
    ASSERT_GT(Watch.lightsOut, 0u);
    uint32_t lapStart = Watch.lightsOut;
    for (int lap = 0; lap < BuiltCourseLaps; ++lap) {
        for (int gate = 0; gate < 4; ++gate) {
            SCOPED_TRACE("lap " + std::to_string(lap + 1) + ", gate " + std::to_string(gate + 1));
            const GatePass& pass = Watch.passes[size_t(4 * lap + gate)];
            EXPECT_EQ(pass.state, 2 + gate) << "the checkpoints, then the finish line, in order";
            EXPECT_GT(pass.halfWidth, 0.0);
            EXPECT_LT(std::fabs(pass.across), pass.halfWidth) << "counted within the gate";
            EXPECT_NEAR(pass.along, 0.0, 1.0) << "counted as the car crossed the gate's line";
            EXPECT_NEAR(Watch.lapSplits[size_t(lap)][size_t(gate)], int32_t(pass.step - lapStart), 1);
        }
        EXPECT_EQ(Watch.lapTimes[size_t(lap)], Watch.lapSplits[size_t(lap)][3]);
        lapStart = Watch.passes[size_t(4 * lap + 3)].step;
    }
}
