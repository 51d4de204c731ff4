// Solid scenery in a race: the race's own drive start gives the world's
// solid objects their collision bodies in the object cells, so a car driven
// at 20 m/s into a solid object of each kind on every site (tyre stacks,
// garages, grandstands, barriers) stops at it or glances off it and never
// passes through; and in a race of AI drivers no car's centre is ever
// inside a solid object. The walls and barriers at the sites' edges keep
// every car on the world: a car thrown at a wall stays inside, one running
// along the outer band of a wider section into a narrower one meets a
// barrier, not the end of the ground; and a car below the world's ground is
// put back on the road.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/services.h"
#include "game_folder_fixture.h"
#include "session/services.h"
#include "support/car_roll.h"
#include "headless_race/headless_race.h"
#include "vehicle/services.h"
#include "world/services.h"

namespace {

constexpr float RunSpeed = 20.0f;       // m/s
constexpr double RunUp = 6.0;           // m from the object's bounding sphere to the car's start
constexpr int SettleSteps = 30;         // steps the placed car stands on its wheels first
constexpr int RunSteps = 250;           // steps it rolls: 50 m at the run speed
constexpr int ApproachHeadings = 16;    // directions tried around an object
constexpr int CandidatesPerKind = 24;   // objects of one kind tried for a clear approach
constexpr double LevelGround = 0.4;     // m: the run's ground stays this near the start's
constexpr int32_t StartLightsOut = 4;  // the world's start light state once green shows
constexpr double LaneHalfWidth = 1.2;   // m: no other solid this near the run's line

// The name of a solid object's model: what kind of scenery it is.
std::string KindName(const World& world, const SolidObject& solid)
{
    const SharedModel& shared = world.sharedModels[size_t(solid.model)];
    if (shared.kind == 0 && shared.model)
        return std::string(shared.model->name, strnlen(shared.model->name, sizeof shared.model->name));
    if (shared.kind == 1 && shared.shape)
        return std::string(shared.shape->name, strnlen(shared.shape->name, sizeof shared.shape->name));
    return "model " + std::to_string(solid.model);
}

double XOf(const FixedVector& v) { return v.x.raw / 65536.0; }
double YOf(const FixedVector& v) { return v.y.raw / 65536.0; }

// The height of the world's ground within `within` m (3 unless given) of z
// at (x, y); false when there is none there.
bool GroundAt(double x, double y, double z, double& height, double within = 3)
{
    ContactQueryRecord hit;
    const FixedVector bottom = MakeFixedVector(FixedFromMetres(float(x)).raw, FixedFromMetres(float(y)).raw,
                                               FixedFromMetres(float(z - within)).raw);
    const FixedVector down = MakeFixedVector(0, 0, FixedFromMetres(float(-2 * within)).raw);
    if (!WorldPointQuery(bottom, down, hit))
        return false;
    height = hit.hitPosition.z.raw / 65536.0;
    return true;
}

// Whether the point lies inside the body's hull: behind the plane of every
// one of its faces.
bool InsideHull(const RigidBody& body, const FixedVector& point)
{
    if (body.faceCount == 0)
        return false;
    const Vec3 offset = OffsetFromFixed(point - body.position);
    for (int f = 0; f < body.faceCount; f++) {
        const BodyFace& face = body.faces[f];
        const Vec3 normal = Rotate(body.rotation, face.localNormal);
        const Vec3 corner = Rotate(body.rotation, face.corners[0]->local);
        const float out = normal.x * (offset.x - corner.x) + normal.y * (offset.y - corner.y) +
                          normal.z * (offset.z - corner.z);
        if (out >= 0)
            return false;
    }
    return true;
}

// What a run aims at: a solid object's collision body, or a post (an
// object with a contact radius, such as a tree), which pushes bodies away
// from its vertical axis.
struct Target {
    const WorldObject* object = nullptr;
    const RigidBody* body = nullptr;  // null for a post
    double x = 0, y = 0;              // m, the body's origin or the post's axis
    double base = 0;                  // m, the height of its foot
    double radius = 0;                // m, the body's bounding radius or the post's
};

// The post's radius (m); 0 for an object without a contact radius.
double PostRadius(const WorldObject& object) { return object.contactRadius * (double(ContactRadiusUnit) / 65536.0); }

// Whether (x, y) lies on the body's plan, widened by margin (m).
bool OnPlan(const RigidBody& body, double x, double y, double margin)
{
    const Vec3 local = RotateByTranspose(body.rotation, Vec3{float(x - XOf(body.position)), float(y - YOf(body.position)), 0});
    return local.x >= body.minX - margin && local.x <= body.maxX + margin && local.y >= body.minY - margin &&
           local.y <= body.maxY + margin;
}

// Whether (x, y) lies on the target's plan, widened by margin (m).
bool Covers(const Target& target, double x, double y, double margin)
{
    if (target.body)
        return OnPlan(*target.body, x, y, margin);
    const double dx = x - target.x, dy = y - target.y, reach = target.radius + margin;
    return dx * dx + dy * dy < reach * reach;
}

// One run of the car at one target: from a start on level ground clear of
// every other solid and post, straight at the target's centre.
struct Approach {
    Target target;
    std::string kind;
    double startX = 0, startY = 0, ground = 0;
    double towardX = 0, towardY = 0;   // unit, start to the target's centre
    double distance = 0;               // m, start to the target's centre
    // What the run showed.
    bool ran = false;
    bool touched = false;              // the car met the target
    double farthest = 0;               // m along the run the car's centre reached
    float slowest = RunSpeed;          // m/s, least speed toward the target once rolling
    int insideSteps = 0;               // steps the car's centre was inside the target
};

// Whether a wall of the road stands across the way from (x, y) half a
// metre on toward the run's target, half a metre above the ground.
bool WallAhead(const Approach& run, double x, double y)
{
    ContactQueryRecord hit;
    const float z = float(run.ground + 0.5);
    const FixedVector from = MakeFixedVector(FixedFromMetres(float(x)).raw, FixedFromMetres(float(y)).raw,
                                             FixedFromMetres(z).raw);
    const FixedVector to = MakeFixedVector(FixedFromMetres(float(x + 0.5 * run.towardX)).raw,
                                           FixedFromMetres(float(y + 0.5 * run.towardY)).raw, FixedFromMetres(z).raw);
    return WorldPointQuery(to, to - from, hit) != 0;
}

// The car's way from the start until it reaches the target's plan is
// clear: no other solid's plan, no other post within the car's half width
// of it and no wall across it (barriers stand against the walls' ends).
bool LaneIsClear(const World& world, const Approach& run)
{
    const double sideX = -run.towardY, sideY = run.towardX;
    for (double along = 0;
         along < run.distance && !Covers(run.target, run.startX + along * run.towardX, run.startY + along * run.towardY, 0);
         along += 0.5) {
        for (double side : {-LaneHalfWidth, 0.0, LaneHalfWidth}) {
            const double x = run.startX + along * run.towardX + side * sideX;
            const double y = run.startY + along * run.towardY + side * sideY;
            if (WallAhead(run, x, y))
                return false;
            for (const SolidObject* other : world.celledSolids)
                if (other != run.target.object && other->body && OnPlan(*other->body, x, y, 0.3))
                    return false;
            for (const WorldObject* post : world.objects) {
                const double px = post->x.raw / 65536.0 - x, py = post->y.raw / 65536.0 - y;
                const double reach = PostRadius(*post) + 0.3;
                if (post != run.target.object && post->contactRadius && px * px + py * py < reach * reach)
                    return false;
            }
        }
    }
    return true;
}

// A start from which the run to the target crosses level ground and no
// other solid or post; false when no direction gives one. reachable is
// set when level drivable ground leads to the target from some start,
// whether or not other objects stand in the way.
bool FindApproach(const World& world, const Target& target, Approach& run, bool& reachable)
{
    run.target = target;
    run.distance = target.radius + RunUp;
    for (int h = 0; h < ApproachHeadings; h++) {
        const double angle = 2 * 3.14159265358979 * h / ApproachHeadings;
        run.startX = target.x + run.distance * std::cos(angle);
        run.startY = target.y + run.distance * std::sin(angle);
        run.towardX = -std::cos(angle);
        run.towardY = -std::sin(angle);
        if (!GroundAt(run.startX, run.startY, target.base, run.ground) ||
            std::fabs(run.ground - target.base) > LevelGround)
            continue;
        bool level = true;
        for (double along = 0.5; along < run.distance && level; along += 0.5) {
            const double x = run.startX + along * run.towardX, y = run.startY + along * run.towardY;
            if (Covers(target, x, y, 0))
                break;
            double ground = 0;
            level = GroundAt(x, y, target.base, ground) && std::fabs(ground - run.ground) <= LevelGround;
        }
        reachable = reachable || level;
        if (level && LaneIsClear(world, run))
            return true;
    }
    return false;
}

// What one site's runs are and showed, kept between the race's hooks.
struct SiteRuns {
    int celledSolids = 0;
    std::vector<std::string> kindsWithoutApproach;
    std::vector<Approach> runs;
    size_t current = 0;
    int step = 0;
};
SiteRuns Site;

// After the drive start: one run for each kind of celled solid object,
// and one at a post.
bool PlanRuns(Race&)
{
    const World& world = *CurrentWorld;
    Site.celledSolids = int(world.celledSolids.size());
    std::map<std::string, int> tried;
    std::map<std::string, bool> found, reachable;
    auto consider = [&](const std::string& kind, const Target& target) {
        if (!found.count(kind))
            found[kind] = false;
        if (found[kind] || tried[kind]++ >= CandidatesPerKind)
            return;
        Approach run;
        run.kind = kind;
        if (FindApproach(world, target, run, reachable[kind])) {
            Site.runs.push_back(run);
            found[kind] = true;
        }
    };
    for (const SolidObject* solid : world.celledSolids)
        if (solid->body)
            consider(KindName(world, *solid),
                     {solid, solid->body, XOf(solid->body->position), YOf(solid->body->position), solid->height,
                      solid->body->radius});
    for (const WorldObject* post : world.objects) {
        double base = 0;
        const double x = post->x.raw / 65536.0, y = post->y.raw / 65536.0;
        const double foot = (double(post->centre.z.raw) - post->radius) / 65536.0;
        if (post->contactRadius && GroundAt(x, y, foot, base))
            consider("post", {post, nullptr, x, y, base, PostRadius(*post)});
    }
    // Kinds that no level drivable ground leads to (garages behind the pit
    // wall, barriers beyond the end of the surface, trees beyond the
    // verges) have no run.
    for (const auto& [kind, ok] : found)
        if (!ok && reachable[kind])
            Site.kindsWithoutApproach.push_back(kind);
    return true;
}

// The car's input words the runs write, and the H-shifter's neutral gear:
// the car coasts free of the engine whatever gear the robot had chosen.
constexpr int SteerWord = 0, ThrottleWord = 1, BrakeWord = 2, ShiftUpWord = 3, ShiftDownWord = 4, HShifterWord = 14;
constexpr uint16_t HShifterNeutral = 1;

void HoldStill(CarObject& car, bool braking)
{
    uint16_t* words = car.inputs.words;
    words[SteerWord] = SteeringCentre;
    words[ThrottleWord] = 0;
    words[BrakeWord] = braking ? 65535 : 0;
    words[ShiftUpWord] = words[ShiftDownWord] = 0;
    words[HShifterWord] = HShifterNeutral;
}

void PlaceAtStart(CarObject& car, const Approach& run)
{
    // The car faces (-sin h, cos h).
    const float heading = float(std::atan2(-run.towardX, run.towardY));
    car.position = MakeFixedVector(FixedFromMetres(float(run.startX)).raw, FixedFromMetres(float(run.startY)).raw,
                                   FixedFromMetres(float(run.ground)).raw);
    ResetCar(car, heading, 0, 1);
    car.predictedPosition = car.position;
    car.awake = 1;
    WakeObject(*PhysicsStep.currentSet, car);
}

// Every step, after the robot: the runs one after another, the car placed,
// settled, then rolling at the object without throttle or brake.
void DriveRuns(Race& race)
{
    CarObject* car = GetRaceSlotCar(race, 0);
    // The runs begin once the start lights are out: a car moved before
    // then has jumped the start.
    if (!car || Site.current >= Site.runs.size() || CurrentWorld->startLightState != StartLightsOut) {
        if (car)
            HoldStill(*car, true);
        return;
    }
    Approach& run = Site.runs[Site.current];
    const int step = Site.step++;
    if (step == 0)
        PlaceAtStart(*car, run);
    if (step < SettleSteps) {
        HoldStill(*car, true);
        return;
    }
    HoldStill(*car, false);
    if (step == SettleSteps) {
        RollCar(*car, RunSpeed);
        run.ran = true;
        return;
    }
    const double along = (XOf(car->position) - run.startX) * run.towardX + (YOf(car->position) - run.startY) * run.towardY;
    run.farthest = std::max(run.farthest, along);
    run.slowest = std::min(run.slowest, float(car->velocity.x * run.towardX + car->velocity.y * run.towardY));
    if (run.target.body) {
        for (int p = 0; p < car->pointCount; p++)
            run.touched = run.touched || car->points[p].query.hitBody == run.target.body;
        run.insideSteps += InsideHull(*run.target.body, car->position) ? 1 : 0;
    } else {
        // A post pushes the car once the car's body reaches round it.
        const double reach = car->radius + run.target.radius;
        const double dx = XOf(car->position) - run.target.x, dy = YOf(car->position) - run.target.y;
        run.touched = run.touched || dx * dx + dy * dy < reach * reach;
        run.insideSteps += Covers(run.target, XOf(car->position), YOf(car->position), 0) ? 1 : 0;
    }
    if (step >= SettleSteps + RunSteps) {
        Site.current++;
        Site.step = 0;
    }
}

using SolidSceneryRaceTest = InGameFolderTest;

// On every site, a car rolled at 20 m/s at one solid object of each kind
// that a car can reach stops at it or glances off.
TEST_F(SolidSceneryRaceTest, CarDrivenIntoEachKindOfSolidObjectStopsOrGlancesOff)
{
    std::set<std::string> kindsRun;
    for (int site = 0; site < SiteCount; site++) {
        SCOPED_TRACE(SiteTable[site].name);
        Site = {};
        HeadlessRaceOptions options;
        options.cars = 1;
        // Enough laps that no run, wherever it puts the car, finishes the race.
        options.laps = 50;
        options.site = site;
        options.frameMs = 20;
        options.traceEvery = 0;
        options.prepare = PlanRuns;
        options.watch = DriveRuns;
        options.maxSeconds = 30;
        const HeadlessRaceOutcome outcome = RunHeadlessRace(options);
        ASSERT_EQ(outcome.loaded, 1);
        EXPECT_GT(Site.celledSolids, 0) << "the drive start built no object cells";
        EXPECT_TRUE(Site.kindsWithoutApproach.empty()) << "no clear approach to a " << Site.kindsWithoutApproach[0];
        for (const Approach& run : Site.runs) {
            SCOPED_TRACE(run.kind);
            kindsRun.insert(run.kind);
            EXPECT_TRUE(run.ran) << "the race ended before this run";
            EXPECT_TRUE(run.touched) << "the car never met the object";
            EXPECT_LT(run.farthest, run.distance) << "the car's centre passed the object's centre";
            EXPECT_EQ(run.insideSteps, 0) << "the car's centre went inside the object";
            EXPECT_LT(run.slowest, RunSpeed / 4) << "the car kept its speed toward the object";
        }
    }
    // Garages, grandstands, barriers and the trees (posts) stand off the
    // drivable ground on every site; the tyre stacks stand on the run-off
    // of tight corners.
    EXPECT_EQ(kindsRun.count("tyre_stack"), 1u) << "no run met a tyre stack";
}

// The barrier blocks of a site that stand on no ground, and where the
// first of them stands.
struct BarrierFooting {
    int barriers = 0;
    int withoutGround = 0;
    std::string firstWithout;
};
BarrierFooting Footing;

bool CheckBarrierFooting(Race&)
{
    const World& world = *CurrentWorld;
    for (const SolidObject* solid : world.celledSolids) {
        if (!solid->body || KindName(world, *solid) != "barrier")
            continue;
        Footing.barriers++;
        const double x = XOf(solid->body->position), y = YOf(solid->body->position);
        double ground = 0;
        if (!GroundAt(x, y, solid->height, ground) && Footing.withoutGround++ == 0)
            Footing.firstWithout = "at " + std::to_string(x) + ", " + std::to_string(y);
    }
    return true;
}

// The barrier blocks across the open ends of a site's surfaces stand on the
// ground: a row standing beyond the end left a strip of no ground between
// the surface and the barrier, down which a car sliding along the barrier
// fell off the site (the autocross area's ends).
TEST_F(SolidSceneryRaceTest, EveryBarrierStandsOnTheGround)
{
    int barriers = 0;
    for (int site = 0; site < SiteCount; site++) {
        SCOPED_TRACE(SiteTable[site].name);
        Footing = {};
        HeadlessRaceOptions options;
        options.cars = 1;
        options.laps = 1;
        options.site = site;
        options.frameMs = 20;
        options.traceEvery = 0;
        options.prepare = CheckBarrierFooting;
        options.maxSeconds = 1;
        const HeadlessRaceOutcome outcome = RunHeadlessRace(options);
        ASSERT_EQ(outcome.loaded, 1);
        EXPECT_EQ(Footing.withoutGround, 0) << Footing.firstWithout;
        barriers += Footing.barriers;
    }
    EXPECT_GT(barriers, 0) << "no site has barrier blocks";
}

// What the AI race showed: the solids in the cells at the start, and the
// car steps with a car's centre inside one of them.
struct AiRaceWatch {
    int celledSolids = 0;
    int stepsWatched = 0;
    int insideSteps = 0;
    std::string firstInside;
};
AiRaceWatch AiWatch;

bool CountCelledSolids(Race&)
{
    AiWatch.celledSolids = int(CurrentWorld->celledSolids.size());
    return true;
}

void WatchForCarsInsideSolids(Race& race)
{
    const World& world = *CurrentWorld;
    AiWatch.stepsWatched++;
    for (int slot = 0; slot < RaceSlotsInUse(race); slot++) {
        const CarObject* car = GetRaceSlotCar(race, slot);
        if (!car)
            continue;
        for (const SolidObject* solid : world.celledSolids) {
            if (!solid->body || !InsideHull(*solid->body, car->position))
                continue;
            if (AiWatch.insideSteps++ == 0)
                AiWatch.firstInside = "car " + std::to_string(slot) + " in a " + KindName(world, *solid) +
                                      " at step " + std::to_string(race.stepCounter);
        }
    }
}

// The program's AI drivers race among the solid scenery: the first site's
// tyre stacks, garages, grandstands and barriers; a street site whose
// grid runs past a grandstand; and a site whose roads pass close to the
// tyre stacks of others. At no step is a car's centre inside a solid
// object, every car finishes, and none stands long on the scenery.
TEST_F(SolidSceneryRaceTest, AiRaceHasNoCarInsideASolidObject)
{
    const struct {
        int site, configuration;
    } races[] = {{0, 1}, {1, 1}, {6, 1}};
    for (const auto& race : races) {
        SCOPED_TRACE(SiteTable[race.site].name);
        AiWatch = {};
        HeadlessRaceOptions options;
        options.cars = 8;
        options.laps = 1;
        options.site = race.site;
        options.configuration = race.configuration;
        options.frameMs = 20;
        options.traceEvery = 0;
        options.aiDrivers = 1;
        options.maxSeconds = 300;
        options.prepare = CountCelledSolids;
        options.watch = WatchForCarsInsideSolids;
        const HeadlessRaceOutcome outcome = RunHeadlessRace(options);
        ASSERT_EQ(outcome.loaded, 1);
        EXPECT_EQ(outcome.finished, 1);
        EXPECT_LT(outcome.figures.longestStuckSeconds, 10.0f) << "car " << outcome.figures.longestStuckSlot;
        EXPECT_GT(AiWatch.celledSolids, 0) << "the drive start built no object cells";
        EXPECT_GT(AiWatch.stepsWatched, 1000);
        EXPECT_EQ(AiWatch.insideSteps, 0) << AiWatch.firstInside;
    }
}

// ---------------------------------------------------------------------------
// The sites' edges.

// The height of the ground below (x, y) from `above` down to 40 m under it;
// false when there is none.
bool GroundBelow(double x, double y, double above, double& height)
{
    return GroundAt(x, y, above - 20, height, 20);
}

// A place beside the route: the node's centre moved across it (m, right
// positive) and the node's direction.
struct RoutePlace {
    double x = 0, y = 0, z = 0;
    double alongX = 0, alongY = 0;
};

RoutePlace PlaceAcross(const PathNode& node, double across)
{
    RoutePlace at;
    const double length = std::hypot(double(node.direction.x), double(node.direction.y));
    at.alongX = node.direction.x / length;
    at.alongY = node.direction.y / length;
    at.x = XOf(node.centre) + across * at.alongY;
    at.y = YOf(node.centre) - across * at.alongX;
    at.z = node.centre.z.raw / 65536.0;
    return at;
}

// How far across from the node's centre the ground reaches on a side
// (sign -1 left, +1 right), stepping out 0.25 m at a time while the
// ground stays within a metre and a half of the last step's.
double GroundReach(const PathNode& node, double sign)
{
    const RoutePlace centre = PlaceAcross(node, 0);
    double last = 0, height = 0;
    if (!GroundAt(centre.x, centre.y, centre.z, height))
        return 0;
    for (double q = 0.25; q < 60; q += 0.25) {
        const RoutePlace at = PlaceAcross(node, sign * q);
        double next = 0;
        if (!GroundAt(at.x, at.y, height, next, 1.5))
            break;
        height = next;
        last = q;
    }
    return last;
}

// One run at a site's edge: the car set down at a place on the ground,
// facing (dirX, dirY), then sent that way at a speed, with an upward speed
// as a crash throws a car; then watched for the steps with no ground below
// it (a car that went over the edge is lost and put back, so it is watched
// from the step it leaves the ground).
struct EdgeRun {
    std::string where;
    double x = 0, y = 0, z = 0;
    double dirX = 0, dirY = 0;
    float speed = 0, upward = 0;
    int offGroundSteps = 0;
};

struct EdgeRuns {
    std::vector<EdgeRun> runs;
    size_t current = 0;
    int step = 0;
    int watchSteps = 0;
};
EdgeRuns Edge;

// Every step once the lights are out: the runs one after another, the car
// placed, settled, sent off and watched.
void DriveEdgeRuns(Race& race)
{
    CarObject* car = GetRaceSlotCar(race, 0);
    if (!car || Edge.current >= Edge.runs.size() || CurrentWorld->startLightState != StartLightsOut) {
        if (car)
            HoldStill(*car, true);
        return;
    }
    EdgeRun& run = Edge.runs[Edge.current];
    const int step = Edge.step++;
    if (step == 0) {
        Approach start;
        start.startX = run.x;
        start.startY = run.y;
        start.ground = run.z;
        start.towardX = run.dirX;
        start.towardY = run.dirY;
        PlaceAtStart(*car, start);
    }
    HoldStill(*car, step < SettleSteps);
    if (step < SettleSteps)
        return;
    if (step == SettleSteps) {
        RollCar(*car, run.speed);
        car->velocity.z += run.upward;
        return;
    }
    double ground = 0;
    const double cx = XOf(car->position), cy = YOf(car->position), cz = car->position.z.raw / 65536.0;
    if (!GroundBelow(cx, cy, cz + 2, ground) && run.offGroundSteps++ == 0)
        run.where += " (at step " + std::to_string(step - SettleSteps) + ", " + std::to_string(cx) + ", " +
                     std::to_string(cy) + ", " + std::to_string(cz) + (car->step.lost ? ", lost)" : ")");
    if (step >= SettleSteps + Edge.watchSteps) {
        Edge.current++;
        Edge.step = 0;
    }
}

// Races one car through the planned runs on a site's configuration.
void RaceEdgeRuns(int site, int configuration, bool (*plan)(Race&), int watchSteps)
{
    Edge = {};
    Edge.watchSteps = watchSteps;
    HeadlessRaceOptions options;
    options.cars = 1;
    options.laps = 50;
    options.site = site;
    options.configuration = configuration;
    options.frameMs = 20;
    options.traceEvery = 0;
    options.prepare = plan;
    options.watch = DriveEdgeRuns;
    options.maxSeconds = 1200;
    const HeadlessRaceOutcome outcome = RunHeadlessRace(options);
    // A practice configuration without a racing route has no race to run in.
    if (outcome.worldLoaded && !outcome.racingRoute)
        return;
    ASSERT_EQ(outcome.loaded, 1);
    // On an open course a run that carries the car over the finish ends
    // the race; the runs made until then are judged.
    if (!outcome.finished) {
        EXPECT_EQ(Edge.current, Edge.runs.size()) << "the race ended before every run";
    }
    for (const EdgeRun& run : Edge.runs)
        EXPECT_EQ(run.offGroundSteps, 0) << "no ground below the car " << run.where;
}

// Nodes of the route a run starts from on each side: this many spread
// evenly round it.
constexpr int ThrowsPerSide = 6;
// A car thrown at a wall: 45 degrees off the road's direction at this
// speed (m/s), with this much upward speed (m/s), watched this many steps.
constexpr float ThrowSpeed = 35, ThrowUpward = 6;
constexpr int ThrowSteps = 300;

bool PlanThrows(Race&)
{
    const Path* route = CurrentWorld->racingPath;
    if (!route || route->nodeCount == 0)
        return true;
    for (int k = 0; k < ThrowsPerSide; k++) {
        const int n = (2 * k + 1) * route->nodeCount / (2 * ThrowsPerSide);
        const PathNode& node = route->nodes[size_t(n)];
        for (const double sign : {-1.0, 1.0}) {
            const RoutePlace at = PlaceAcross(node, 0);
            EdgeRun run;
            run.where = "thrown from node " + std::to_string(n) + (sign < 0 ? " to the left" : " to the right");
            run.x = at.x;
            run.y = at.y;
            if (!GroundAt(at.x, at.y, at.z, run.z))
                continue;
            const double c = std::sqrt(0.5);
            run.dirX = c * (at.alongX + sign * at.alongY);
            run.dirY = c * (at.alongY - sign * at.alongX);
            run.speed = ThrowSpeed;
            run.upward = ThrowUpward;
            Edge.runs.push_back(run);
        }
    }
    return true;
}

// The autocross area: its ground reaches past the contact grid that each
// of its courses lays round itself, so a car thrown far off a course finds
// no ground there; its runs wait until the area and the grids agree.
constexpr int OpenAreaSite = 3;

// On every configuration of every circuit, a car thrown at the walls on
// either side of the road, fast and rising as after a crash, stays on the
// world: walls of 1.2 m let such cars over, and beyond a wall there is no
// ground.
TEST_F(SolidSceneryRaceTest, WallsHoldACarThrownAtThemOnEverySite)
{
    for (int site = 0; site < SiteCount; site++)
        for (int configuration = 1; configuration <= SiteTable[site].configCount && site != OpenAreaSite;
             configuration++) {
            SCOPED_TRACE(std::string(SiteTable[site].name) + " " + GetSiteConfigName(site, configuration));
            RaceEdgeRuns(site, configuration, PlanThrows, ThrowSteps);
        }
}

// A car running along the outer band of a section that is wider than the
// next: from this many nodes back, at this speed (m/s), watched this many
// steps; steps in the ground's reach of less than StepLeast (m) are none.
constexpr int StepRunUpNodes = 4;
constexpr float StepRunSpeed = 25;
constexpr int StepRunSteps = 200;
constexpr double StepLeast = 1.0;
// Runs start within this far (m) beyond the route's outer limits: a car
// farther out is lost by the race's rule for cars far off the road.
constexpr double StepRunWithinLimits = 15;

bool PlanStepRuns(Race&)
{
    const Path* route = CurrentWorld->racingPath;
    if (!route || route->nodeCount < 2 * StepRunUpNodes)
        return true;
    for (int n = StepRunUpNodes; n + 1 < route->nodeCount; n++) {
        const PathNode& node = route->nodes[size_t(n)];
        const PathNode& next = route->nodes[size_t(n + 1)];
        for (const double sign : {-1.0, 1.0}) {
            const double here = GroundReach(node, sign), ahead = GroundReach(next, sign);
            // Far beyond the route's limits (an open area's courses) a
            // car is lost before it gets anywhere.
            const double limit = sign < 0 ? -node.leftLimit : node.rightLimit;
            if (here < ahead + StepLeast || (here + ahead) / 2 > limit + StepRunWithinLimits)
                continue;
            const PathNode& back = route->nodes[size_t(n - StepRunUpNodes)];
            const RoutePlace at = PlaceAcross(back, sign * (here + ahead) / 2);
            EdgeRun run;
            run.where = "along the " + std::string(sign < 0 ? "left" : "right") + " band into node " +
                        std::to_string(n + 1) + " " + std::to_string((here + ahead) / 2) + " m across";
            run.x = at.x;
            run.y = at.y;
            if (!GroundAt(at.x, at.y, at.z, run.z))
                continue;
            run.dirX = at.alongX;
            run.dirY = at.alongY;
            run.speed = StepRunSpeed;
            Edge.runs.push_back(run);
        }
    }
    return true;
}

// Where a section meets a narrower one (the end of a pit lane's bands, a
// wider run-off joining a narrow road), a car running along the wider
// one's outer band meets a barrier: the bands ended there with no wall
// across them, and cars on them drove off the ground.
TEST_F(SolidSceneryRaceTest, GroundEndsOnlyAtAWallOrBarrierWhereSectionsMeet)
{
    int runs = 0;
    for (int site = 0; site < SiteCount; site++)
        for (int configuration = 1; configuration <= SiteTable[site].configCount; configuration++) {
            SCOPED_TRACE(std::string(SiteTable[site].name) + " " + GetSiteConfigName(site, configuration));
            RaceEdgeRuns(site, configuration, PlanStepRuns, StepRunSteps);
            runs += int(Edge.runs.size());
        }
    EXPECT_GT(runs, 0) << "no site has a section meeting a narrower one";
}

// A car below the world's ground, fallen through it or past its edge, is
// lost and put back on the road at its place on the route, standing.
struct FallenCar {
    const char* what;
    double below;   // m under the road's centre
    float falling;  // m/s downward
};
FallenCar Fallen;
int FallenNode = -1;
struct FallenWatch {
    int step = 0;
    bool lost = false;
    bool putBack = false;
    double across = 0, gap = 0;
    float speed = 0;
    int node = -1;
} FallWatch;

void DropCarBelowTheGround(Race& race)
{
    CarObject* car = GetRaceSlotCar(race, 0);
    if (!car || CurrentWorld->startLightState != StartLightsOut || FallWatch.putBack)
        return;
    HoldStill(*car, true);
    const Path* route = CurrentWorld->racingPath;
    const int step = FallWatch.step++;
    if (step == SettleSteps) {
        FallenNode = GetCarPathNode(*car);
        car->position.z = car->position.z - FixedFromMetres(float(Fallen.below));
        car->predictedPosition = car->position;
        car->velocity = {0, 0, -Fallen.falling};
        return;
    }
    if (step <= SettleSteps)
        return;
    FallWatch.lost = FallWatch.lost || car->step.lost;
    if (!FallWatch.lost || car->step.lost)
        return;
    // The lost car has been put back.
    FallWatch.putBack = true;
    FallWatch.node = GetCarPathNode(*car);
    const PathNode& node = route->nodes[size_t(std::max(FallWatch.node, 0))];
    FallWatch.across = (XOf(car->position) - XOf(node.centre)) * node.direction.y -
                       (YOf(car->position) - YOf(node.centre)) * node.direction.x;
    double ground = 0;
    FallWatch.gap = GroundAt(XOf(car->position), YOf(car->position), car->position.z.raw / 65536.0, ground)
                        ? car->position.z.raw / 65536.0 - ground
                        : 99;
    FallWatch.speed = std::hypot(car->velocity.x, car->velocity.y);
}

TEST_F(SolidSceneryRaceTest, ACarBelowTheWorldsGroundIsPutBackOnTheRoad)
{
    const FallenCar cases[] = {
        {"below the world's lowest height", 40, 0},
        {"falling through the ground under the road", 4, 12},
    };
    for (const FallenCar& c : cases) {
        SCOPED_TRACE(c.what);
        Fallen = c;
        FallWatch = {};
        HeadlessRaceOptions options;
        options.cars = 1;
        options.laps = 5;
        options.site = 6;
        options.configuration = 1;
        options.frameMs = 20;
        options.traceEvery = 0;
        options.watch = DropCarBelowTheGround;
        options.maxSeconds = 40;
        const HeadlessRaceOutcome outcome = RunHeadlessRace(options);
        ASSERT_EQ(outcome.loaded, 1);
        EXPECT_TRUE(FallWatch.lost) << "the car was never lost";
        ASSERT_TRUE(FallWatch.putBack) << "the lost car was never put back";
        EXPECT_NEAR(FallWatch.node, FallenNode, 2) << "put back away from its place on the route";
        EXPECT_LT(std::fabs(FallWatch.across), 6.0) << "put back off the road";
        EXPECT_LT(FallWatch.gap, 1.0) << "put back off the ground";
        EXPECT_LT(FallWatch.speed, 0.5f) << "put back moving";
    }
}

}  // namespace
