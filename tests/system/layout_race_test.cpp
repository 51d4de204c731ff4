// A race over an autocross layout, run through the program's session in the
// data builder's folder: a layout of a start position, one checkpoint and a
// finish line is saved on the open area of the autocross site, placed on
// the site by the edits every participant applies, and one car laps it. The
// laps its gates time agree with the test's own watch of the car crossing
// the finish line, step by step, and the race is the same whatever the
// length of the frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/services.h"
#include "game_folder_fixture.h"
#include "headless_race/headless_race.h"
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
struct LapWatch {
    uint32_t lightsOut = 0;
    std::vector<uint32_t> crossings;
    std::vector<int32_t> lapTimes;
    int lapsSeen = 0;
    double lastBefore = 0;
    bool placed = false;
    int laps = 0, finished = 0;
    int32_t bestLap = 0;
};
LapWatch Watch;

void WatchLaps(Race& race)
{
    const CarObject* car = GetRaceSlotCar(race, 0);
    if (!car || !CurrentWorld)
        return;
    if (Watch.lightsOut == 0 && CurrentWorld->startLightState == 4)
        Watch.lightsOut = race.stepCounter;
    const LayoutGate& finish = LayoutState.route.gates[0];
    const double px = (car->position.x.raw - finish.point.x.raw) / 65536.0;
    const double py = (car->position.y.raw - finish.point.y.raw) / 65536.0;
    const double before = px * finish.directionX.raw / 65536.0 + py * finish.directionY.raw / 65536.0;
    const double across = px * finish.sideX.raw / 65536.0 + py * finish.sideY.raw / 65536.0;
    if (Watch.placed && Watch.lastBefore <= 0 && before > 0 && std::fabs(across) < GateHalfWidth)
        Watch.crossings.push_back(race.stepCounter);
    Watch.lastBefore = before;
    Watch.placed = true;
    if (car->race.lapCount > Watch.lapsSeen) {
        Watch.lapsSeen = car->race.lapCount;
        Watch.lapTimes.push_back(car->lap.lastTime);
    }
    Watch.laps = car->race.lapCount;
    Watch.finished = car->race.result.finished;
    Watch.bestLap = car->race.result.bestLap;
}

HeadlessRaceOutcome RunLayoutRace(int frameMs)
{
    Watch = {};
    HeadlessRaceOptions options;
    options.cars = 1;
    options.laps = Laps;
    options.site = Site;
    options.configuration = Configuration;
    options.frameMs = frameMs;
    options.maxSeconds = 300;
    options.traceEvery = 50;
    options.layout = LayoutName;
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
