// A whole race without drawing, run through the program's own session (see
// headless_race.h). The robot drivers run inside every 10 ms step, so their
// words, like the race, do not depend on how the steps fall into frames;
// they use no library call whose result may differ between machines. In an
// AI race the program's own AI drivers drive, and the harness only watches
// the race in every step: stuck cars, distance outside the outer limits and
// contacts between cars.
#include "headless_race/headless_race.h"
#include "headless_race/headless_replay_viewer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <vector>

#include "platform/files.h"

#include "core/services.h"
#include "devices/services.h"
#include "net/services.h"
#include "session/services.h"
#include "vehicle/services.h"
#include "world/services.h"

namespace {

constexpr float TopSpeed = 60.0f;          // m/s
constexpr float CorneringGrip = 5.0f;      // m/s^2 the robots allow across
constexpr float BrakingGrip = 4.0f;        // m/s^2 they plan to brake with
constexpr float FollowGap = 12.0f;         // m: a car this close ahead sets a robot's speed
constexpr const char* RobotCar = "JB4";
constexpr uint8_t StartFuelPercent = 40;
constexpr int32_t StartLightsOut = 4;      // the world's start light state once green shows
constexpr float StuckSpeed = 1.0f;        // m/s: slower than this while asking for speed is stuck
constexpr int StuckSteps = 150;            // steps stuck before a robot backs off
constexpr int ReverseSteps = 300;          // steps it backs off for
constexpr float MinimumFollowSpeed = 4.0f; // m/s: a robot behind a slower car still creeps on
constexpr float LaneOffset = 2.0f;         // m: the farthest a robot keeps from the path across
constexpr int FirstGearSteps = 60;         // steps it then holds first gear by the H-shifter word
// The most throttle a robot gives off the road once it rolls faster than
// LooseGroundSpeed (m/s); slower, it needs all of it to get out of gravel.
constexpr float LooseGroundThrottle = 0.4f;
constexpr float LooseGroundSpeed = 3.0f;
constexpr uint32_t StartClockMs = 1000;
// Steps run after the step in which the last car finished: the last
// finisher's result row is confirmed some steps after its finish.
constexpr uint32_t ResultSteps = 160;
constexpr uint32_t StepMs = 10;
// Through a layout's gates: a robot pursues a point on the gate's line
// this far ahead of its own place along the line; within GateBeyond of
// the gate it aims this far beyond the gate, and past the gate it makes
// for a point GateApproach behind it. Speeds: at most GateSpeed, and at
// least TurningSpeed, which is also the speed of a turn at full lock.
constexpr float GateLookAhead = 15.0f;    // m
constexpr float GateBeyond = 10.0f;       // m
constexpr float GateApproach = 25.0f;     // m
constexpr float GateSpeed = 14.0f;        // m/s
constexpr float TurningSpeed = 6.0f;      // m/s

// The gears the robots name with the H-shifter word.
constexpr uint16_t ReverseGear = 0, NeutralGear = 1, FirstGear = 2;

// What a robot remembers between steps: how long it has been stuck, and
// while it backs off from a wall or a car, how long it still reverses; the
// path node where it last backed off (-1 none).
struct RobotMemory {
    int stuckSteps = 0;
    int reverseSteps = 0;
    int firstGearSteps = 0;
    int backOffNode = -1;
};
// A robot stuck again this close (nodes) to where it backed off has not got
// away (beached in a gravel trap, say): it asks for its car to be reset, as
// the program's AI drivers do.
constexpr int BackOffReach = 3;
// A car whose up axis leans further than this (its vertical component) lies
// on its side or roof and cannot back off: it asks for a reset at once.
constexpr float UprightUp = 0.5f;

// What the harness keeps of each car while it watches an AI race.
struct CarWatch {
    FixedVector lastPosition;
    FixedVector resetPosition;  // where the car's last reset put it, as last seen
    int watched = 0;     // lastPosition and resetPosition hold the previous step's
    RouteProgressWatch progress;
    int overturned = 0;  // turned past its side and not yet upright again
    int lost = 0;        // the car's lost flag as last seen
    float standingGap = 0;  // m: its centre over the ground as it stood on the grid
    int gapKnown = 0;       // standingGap is measured
    int offSurface = 0;     // off the surface and not yet back on it
};

// A car whose centre stands more than this (m) higher or lower over the
// ground below it than on the grid, or has no ground below it, is off the
// surface: airborne, fallen through or over the edge.
constexpr float OffSurfaceMetres = 1.0f;
// The ground is looked for from this far above the car's centre to this
// far below it (m).
constexpr float GroundLookAbove = 2.0f, GroundLookBelow = 40.0f;

// A car's up axis whose vertical component falls below OverturnedUp has
// turned past its side: a roll-over. It stands again above StandingUp.
constexpr float OverturnedUp = 0.0f, StandingUp = 0.9f;

// Two cars that touch again within this many steps of their last touch
// are still in the same contact: cars leaning on each other, or one pushed
// along by another, touch and part from one step to the next.
constexpr uint32_t ContactGapSteps = 50;

// An AI race as the harness watches it: the figures so far and, per pair
// of slots, the race step of their last touch (lastTouch[a][b], a < b; 0
// never).
struct RaceWatch {
    HeadlessRaceFigures* figures = nullptr;
    CarWatch cars[32];
    uint32_t lastTouch[32][32] = {};
    double outsideMetres = 0, drivenMetres = 0;
    int longestStuckSteps = 0;
    uint32_t raceStep = 0;  // the step watched
};
RaceWatch Watch;

// What the robots know of the track and what the run writes.
struct RobotRace {
    const Path* path = nullptr;
    std::vector<float> allowedSpeed;  // m/s per node
    RobotMemory memory[32];
    int traceEvery = 0;
    std::string* trace = nullptr;
    void (*watch)(Race& race) = nullptr;
    uint32_t finishStep = 0;  // the race step in which every car had finished; 0 not yet
    uint32_t greenStep = 0;   // the first race step with the start lights out; 0 not yet
    int layoutRace = 0;       // the robots drive through a layout's gates
};
RobotRace Robots;

void Append(std::string& out, const char* format, ...)
{
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    out += line;
}

float Metres(Fixed value) { return float(value.raw) * (1.0f / 65536.0f); }

const PathNode& NodeAt(int index)
{
    const int n = Robots.path->nodeCount;
    return Robots.path->nodes[size_t(((index % n) + n) % n)];
}

float NodeDistance(const PathNode& a, const PathNode& b)
{
    const float dx = Metres(b.centre.x) - Metres(a.centre.x), dy = Metres(b.centre.y) - Metres(a.centre.y);
    return std::sqrt(dx * dx + dy * dy);
}

// The speed each node allows: the radius through its neighbours two nodes
// away sets the cornering speed, and every corner is braked for in time.
void PlanSpeeds()
{
    const int n = Robots.path->nodeCount;
    Robots.allowedSpeed.assign(size_t(n), TopSpeed);
    for (int i = 0; i < n; ++i) {
        const PathNode &a = NodeAt(i - 2), &b = NodeAt(i), &c = NodeAt(i + 2);
        const float abx = Metres(b.centre.x) - Metres(a.centre.x), aby = Metres(b.centre.y) - Metres(a.centre.y);
        const float acx = Metres(c.centre.x) - Metres(a.centre.x), acy = Metres(c.centre.y) - Metres(a.centre.y);
        const float cross = std::fabs(abx * acy - aby * acx);
        if (cross > 1e-4f) {
            const float radius = NodeDistance(a, b) * NodeDistance(b, c) * NodeDistance(c, a) / (2 * cross);
            Robots.allowedSpeed[size_t(i)] = std::fmin(TopSpeed, std::sqrt(CorneringGrip * radius));
        }
    }
    for (int pass = 0; pass < 2; ++pass)
        for (int i = n - 1; i >= 0; --i) {
            const float next = Robots.allowedSpeed[size_t((i + 1) % n)];
            const float reach = std::sqrt(next * next + 2 * BrakingGrip * NodeDistance(NodeAt(i), NodeAt(i + 1)));
            Robots.allowedSpeed[size_t(i)] = std::fmin(Robots.allowedSpeed[size_t(i)], reach);
        }
}

uint16_t Pedal(float fraction)
{
    const float f = fraction < 0 ? 0 : fraction > 1 ? 1 : fraction;
    return uint16_t(f * 65535.0f);
}

// The speed along this car's heading of another car close ahead of it,
// within its lane; the robot's own target when none is.
float SpeedOfCarAhead(const Race& race, const CarObject& car, float forwardX, float forwardY, float own)
{
    float ahead = own;
    for (int slot = 0; slot < RaceSlotsInUse(race); ++slot) {
        const CarObject* other = GetRaceSlotCar(race, slot);
        if (!other || other == &car)
            continue;
        const float dx = Metres(other->position.x - car.position.x), dy = Metres(other->position.y - car.position.y);
        const float along = dx * forwardX + dy * forwardY, across = dx * forwardY - dy * forwardX;
        if (along > 0 && along < FollowGap && std::fabs(across) < 2.2f) {
            const float otherSpeed = other->velocity.x * forwardX + other->velocity.y * forwardY;
            ahead = std::fmin(ahead, std::fmax(otherSpeed + 0.5f * (along - 4.0f), MinimumFollowSpeed));
        }
    }
    return ahead;
}

// A robot with the automatic gearbox only takes first gear out of neutral;
// one without it shifts up near the engine's peak power and down when the
// revs fall low, one shift word per step; the H-shifter word says "no gear
// of its own" except while the robot backs off or pulls away again.
void ChooseShiftWords(CarObject& car, RobotMemory& memory)
{
    uint16_t* words = car.inputs.words;
    words[InputShifterGear] = NoHShifterGear;
    if (memory.reverseSteps > 0 || memory.firstGearSteps > 0) {
        words[InputShifterGear] = memory.reverseSteps > 0 ? ReverseGear : FirstGear;
        words[InputShiftUp] = words[InputShiftDown] = 0;
        return;
    }
    const EngineRecord& engine = car.engine;
    const bool heldLastStep = words[InputShiftUp] || words[InputShiftDown];
    words[InputShiftUp] = words[InputShiftDown] = 0;
    if (heldLastStep || car.step.gear != car.step.gearTarget)
        return;
    if (car.tuning.autoGears) {
        words[InputShiftUp] = car.step.gear <= NeutralGear ? 1 : 0;
        return;
    }
    // The revs count only once the clutch has taken up the drive again: while
    // the automatic clutch slips after a change the engine runs free of the
    // wheels, and read then it asked for every gear up to the top one.
    // A car that crawls with its engine at peak revs spins its driven wheels
    // (on grass or gravel, say): a higher gear would only bog it down where
    // it stands, so it keeps its gear until the wheels bite and it rolls.
    const bool clutchIn = engine.clutchPedal < 0.05f;
    const float speed = std::sqrt(car.velocity.x * car.velocity.x + car.velocity.y * car.velocity.y);
    const bool rolling = speed > LooseGroundSpeed;
    if (car.step.gear <= NeutralGear || (clutchIn && rolling && engine.speed > 0.95f * engine.maxPowerSpeed))
        words[InputShiftUp] = 1;
    else if (car.step.gear > FirstGear && engine.speed < 0.45f * engine.maxPowerSpeed)
        words[InputShiftDown] = 1;
}

// A robot that asks for speed and does not move is stuck against a wall or
// a car: it backs off with the wheels turned the other way, then pulls away
// in first gear; stuck again where it backed off, it asks for a reset.
void WatchForStuck(CarObject& car, int node, RobotMemory& memory, float speed, float wantedSpeed)
{
    if (memory.reverseSteps > 0) {
        if (--memory.reverseSteps == 0)
            memory.firstGearSteps = FirstGearSteps;
        return;
    }
    if (memory.firstGearSteps > 0)
        --memory.firstGearSteps;
    memory.stuckSteps = speed < StuckSpeed && wantedSpeed > 2 * StuckSpeed ? memory.stuckSteps + 1 : 0;
    if (memory.stuckSteps > StuckSteps) {
        memory.stuckSteps = 0;
        const int n = Robots.path->nodeCount;
        const int apart = std::abs(node - memory.backOffNode) % n;
        const bool upright = car.rotation.m[8] >= UprightUp;
        if (!upright || (memory.backOffNode >= 0 && std::min(apart, n - apart) <= BackOffReach)) {
            RequestCarReset(car, 0);
            memory.backOffNode = -1;
            return;
        }
        memory.reverseSteps = ReverseSteps;
        memory.backOffNode = node;
    }
}

// Whether a driven wheel stands on grass, gravel or sand, where a rolling
// robot keeps the throttle low so that the wheels do not spin the car round.
bool IsOnLooseGround(const CarObject& car)
{
    for (int w = 0; w < car.wheelCount; ++w) {
        const Wheel& wheel = car.wheels[w];
        if (wheel.driven && wheel.surfaceKind >= 0 && wheel.surfaceKind < SurfaceKindCount &&
            SurfaceKindTable[wheel.surfaceKind].loose)
            return true;
    }
    return false;
}

// Standing on the grid until the start lights go out: brakes on, no gear.
void HoldOnGrid(CarObject& car)
{
    uint16_t* words = car.inputs.words;
    words[InputSteer] = SteeringCentre;
    words[InputThrottle] = 0;
    words[InputBrake] = Pedal(1);
    words[InputShiftUp] = words[InputShiftDown] = 0;
    words[InputShifterGear] = NoHShifterGear;
}

// On an autocross layout: through the route's gates in the order the
// car's lap timing watches them (its next timing point: the first
// checkpoint after the start, the finish line after the last checkpoint).
// A robot pursues a point on the gate's line, a little beyond its own place
// along that line, so that it comes onto the line behind the gate and
// drives along it through the gate's middle; a point behind the car is
// reached by turning at full lock, slowly. A robot that reaches the gate's
// line past the gate without passing through first goes back behind it.
void DriveThroughGates(CarObject& car, RobotMemory& memory)
{
    const LayoutRoute& route = LayoutState.route;
    const int state = car.race.timingState;
    const int watched = state == route.count + 1 ? 0 : state - 1;
    const LayoutGate& gate = route.gates[size_t(watched >= 0 && watched < route.count ? watched : 0)];
    const float dirX = float(gate.directionX.raw) / 65536.0f, dirY = float(gate.directionY.raw) / 65536.0f;
    const float gx = Metres(gate.point.x), gy = Metres(gate.point.y);
    const float px = Metres(car.position.x) - gx, py = Metres(car.position.y) - gy;
    const float before = px * dirX + py * dirY;
    const float onLine = before < -GateBeyond ? before + GateLookAhead : before < 0 ? GateBeyond : -GateApproach;
    const float dx = gx + onLine * dirX - Metres(car.position.x), dy = gy + onLine * dirY - Metres(car.position.y);
    const float* m = car.rotation.m;
    const float forwardX = m[1], forwardY = m[4], rightX = m[0], rightY = m[3];
    const float along = dx * forwardX + dy * forwardY, side = -(dx * rightX + dy * rightY);
    const float lock = float(car.data.setup->maxLock) * std::numbers::pi_v<float> / 180.0f;
    float steer = along > 0 ? 2 * car.tuning.wheelbase * side / (along * along + side * side + 1.0f)
                            : (side < 0 ? -lock : lock);
    steer = steer < -lock ? -lock : steer > lock ? lock : steer;
    // The speed the arc to the point allows, as on the path.
    const float arc = std::fabs(side) > 0.01f ? (along * along + side * side) / (2 * std::fabs(side)) : 1e4f;
    const float wanted = along > 0 ? std::fmin(GateSpeed, std::fmax(TurningSpeed, std::sqrt(CorneringGrip * arc)))
                                   : TurningSpeed;
    const float speed = std::sqrt(car.velocity.x * car.velocity.x + car.velocity.y * car.velocity.y);
    const float error = wanted - speed;
    uint16_t* words = car.inputs.words;
    words[InputSteer] = uint16_t(std::fmax(1.0f, std::fmin(65535.0f, 32768.0f - steer / lock * 32768.0f)));
    words[InputThrottle] = Pedal(0.3f + 0.3f * error);
    words[InputBrake] = Pedal(error < -1 ? -0.2f * error : 0);
    ChooseShiftWords(car, memory);
}

// Pure pursuit of a point on the path ahead, at the speed the path allows
// and no faster than a car close ahead.
void DriveRobot(const Race& race, CarObject& car, RobotMemory& memory)
{
    const int node = GetCarPathNode(car);
    uint16_t* words = car.inputs.words;
    if (!CurrentWorld || CurrentWorld->startLightState != StartLightsOut) {
        HoldOnGrid(car);
        return;
    }
    if (Robots.layoutRace) {
        DriveThroughGates(car, memory);
        return;
    }
    if (node < 0) {
        words[InputThrottle] = 0;
        words[InputBrake] = Pedal(0.5f);
        return;
    }
    const float* m = car.rotation.m;
    const float forwardX = m[1], forwardY = m[4], rightX = m[0], rightY = m[3];
    const float speed = std::sqrt(car.velocity.x * car.velocity.x + car.velocity.y * car.velocity.y);
    const float lookAhead = 10 + 0.4f * speed;
    int target = node;
    for (float run = 0; run < lookAhead; ++target)
        run += NodeDistance(NodeAt(target), NodeAt(target + 1));
    // Each robot keeps its lane: its offset across the path, within the
    // road, is kept at the point it aims for, so that cars side by side on
    // the grid stay side by side.
    const PathNode& here = NodeAt(node);
    const PathNode& ahead = NodeAt(target);
    float lane = Metres(car.position.x - here.centre.x) * here.direction.y -
                 Metres(car.position.y - here.centre.y) * here.direction.x;
    lane = lane < -LaneOffset ? -LaneOffset : lane > LaneOffset ? LaneOffset : lane;
    const float dx = Metres(ahead.centre.x - car.position.x) + lane * ahead.direction.y;
    const float dy = Metres(ahead.centre.y - car.position.y) - lane * ahead.direction.x;
    const float along = dx * forwardX + dy * forwardY, across = -(dx * rightX + dy * rightY);
    const float lock = float(car.data.setup->maxLock) * std::numbers::pi_v<float> / 180.0f;
    float steer = 2 * car.tuning.wheelbase * across / (along * along + across * across + 1.0f);
    const float wanted = SpeedOfCarAhead(race, car, forwardX, forwardY, Robots.allowedSpeed[size_t(node)]);
    WatchForStuck(car, node, memory, speed, Robots.allowedSpeed[size_t(node)]);
    float error = wanted - speed;
    if (memory.reverseSteps > 0) {
        steer = steer > 0 ? -lock : lock;
        error = 3;
    }
    float word = 32768.0f - steer / lock * 32768.0f;
    word = word < 1 ? 1 : word > 65535 ? 65535 : word;
    words[InputSteer] = uint16_t(word);
    const float throttle = 0.3f + 0.3f * error;
    const bool holdBack = speed > LooseGroundSpeed && IsOnLooseGround(car);
    words[InputThrottle] = Pedal(holdBack ? std::fmin(throttle, LooseGroundThrottle) : throttle);
    words[InputBrake] = Pedal(error < -1 ? -0.2f * error : 0);
    ChooseShiftWords(car, memory);
}

// Every packet the frame road processes, in order: its frame, connection,
// type, length and check value.
void TracePacket(uint32_t frame, int connection, const uint8_t* packet, int length)
{
    if (!Robots.trace || length <= 0)
        return;
    Append(*Robots.trace, "packet %u %d type %d length %d crc %08x\n", unsigned(frame), connection, packet[0], length,
           unsigned(CrcAddBuffer(0, packet, length)));
}

void TraceCars(const Race& race)
{
    std::string& out = *Robots.trace;
    Append(out, "step %u\n", unsigned(race.stepCounter));
    for (int slot = 0; slot < RaceSlotsInUse(race); ++slot) {
        const CarObject* car = GetRaceSlotCar(race, slot);
        if (!car)
            continue;
        uint32_t vx, vy;
        std::memcpy(&vx, &car->velocity.x, 4);
        std::memcpy(&vy, &car->velocity.y, 4);
        Append(out, " car %2d pos %d %d %d vel %08x %08x gear %d node %d laps %d\n", slot, car->position.x.raw,
               car->position.y.raw, car->position.z.raw, vx, vy, car->step.gear, GetCarPathNode(*car),
               car->race.lapCount);
    }
}

bool EveryCarFinished(const Race& race)
{
    // A hot lap ends with the race's first clean timed lap.
    if (race.hotLapMode)
        return race.bestLap.lapNumber != 0;
    for (int slot = 0; slot < RaceSlotsInUse(race); ++slot) {
        const CarObject* car = GetRaceSlotCar(race, slot);
        if (car && !car->race.result.finished)
            return false;
    }
    return true;
}

// The robots, at the AI drivers' place in every step.
void DriveRobots(Race& race)
{
    if (Robots.traceEvery > 0 && race.stepCounter % uint32_t(Robots.traceEvery) == 0)
        TraceCars(race);
    for (int slot = 0; slot < RaceSlotsInUse(race); ++slot)
        if (CarObject* car = GetRaceSlotCar(race, slot); car && !race.players[slot].ai)
            DriveRobot(race, *car, Robots.memory[slot]);
    if (Robots.watch)
        Robots.watch(race);
    if (Robots.greenStep == 0 && CurrentWorld && CurrentWorld->startLightState == StartLightsOut)
        Robots.greenStep = race.stepCounter;
    if (Robots.finishStep == 0 && EveryCarFinished(race))
        Robots.finishStep = race.stepCounter;
}

// The slots (bit b for slot b, of the first `slots`) whose cars the car's
// contact points met in the last step. A point meets a car's body seldom,
// so the slots are searched only for a point that met some body.
uint32_t SlotsTouched(const Race& race, const CarObject& car, int slots)
{
    uint32_t touched = 0;
    for (int p = 0; p < car.pointCount; ++p) {
        const RigidBody* body = car.points[p].query.hitBody;
        if (car.points[p].contact == 0 || !body)
            continue;
        for (int b = 0; b < slots; ++b)
            if (const CarObject* other = GetRaceSlotCar(race, b); other && body == other)
                touched |= uint32_t(1) << b;
    }
    return touched;
}

// Whether the point lies on the route's pit road: between two of its
// nodes and inside their outer limits. A car that drives in to be served
// leaves the racing road's limits for the pit road's, and is on a road all
// the while.
bool OnPitRoad(const Path& path, const FixedVector& point)
{
    for (size_t i = 0; i + 1 < path.secondNodes.size(); ++i) {
        const PathNode& a = path.secondNodes[i];
        const PathNode& b = path.secondNodes[i + 1];
        const float sx = Metres(b.centre.x - a.centre.x), sy = Metres(b.centre.y - a.centre.y);
        const float length = std::sqrt(sx * sx + sy * sy);
        const float dx = Metres(point.x - a.centre.x), dy = Metres(point.y - a.centre.y);
        const float along = length > 0 ? (dx * sx + dy * sy) / length : -1.0f;
        if (along < 0 || along > length)
            continue;
        const float t = along / length;
        const float across = dx * sy / length - dy * sx / length;
        const float left = a.leftLimit + t * (b.leftLimit - a.leftLimit);
        const float right = a.rightLimit + t * (b.rightLimit - a.rightLimit);
        if (across >= left && across <= right)
            return true;
    }
    return false;
}

// A line for the figures: what happened to the car and where.
void NoteWorldEvent(const CarObject& car, const char* what, float gap)
{
    const Path* route = CurrentWorld ? CurrentWorld->racingPath : nullptr;
    const int node = GetCarPathNode(car);
    std::string line;
    Append(line, "%s car %s second %.1f height %.1f m over ground %+.1f m", what, std::string(car.data.shortCode, strnlen(car.data.shortCode, sizeof car.data.shortCode)).c_str(),
           double(Watch.raceStep) * 0.01, double(Metres(car.position.z)), double(gap));
    if (route && node >= 0 && node < route->nodeCount) {
        const PathNode& at = route->nodes[size_t(node)];
        const float across = Metres(car.position.x - at.centre.x) * at.direction.y -
                             Metres(car.position.y - at.centre.y) * at.direction.x;
        Append(line, " node %d across %.1f m limits %.1f %.1f road z %.1f m", node, double(across),
               double(at.leftLimit), double(at.rightLimit), double(Metres(at.centre.z)));
    }
    Watch.figures->worldEvents.push_back(line);
}

// The height (m) of the car's centre over the ground below it; false when
// there is no ground below it.
bool GapOverGround(const CarObject& car, float& gap)
{
    if (!CurrentWorld)
        return false;
    ContactQueryRecord hit;
    // The segment runs from above the car down to its lowest point.
    const FixedVector lowest = {car.position.x, car.position.y, car.position.z - FixedFromMetres(GroundLookBelow)};
    const FixedVector down = {Fixed{}, Fixed{}, FixedFromMetres(-GroundLookAbove - GroundLookBelow)};
    if (!WorldPointQuery(*CurrentWorld, lowest, down, hit))
        return false;
    gap = Metres(car.position.z - hit.hitPosition.z);
    return true;
}

// Roll-overs and lost cars: each counted once as it happens, with a line
// saying where (a roll-over's line gives the centre's height over the
// ground against its height on the grid).
void WatchCarAttitude(CarWatch& watch, const CarObject& car)
{
    const float up = car.rotation.m[8];
    if (!watch.overturned && up < OverturnedUp) {
        watch.overturned = 1;
        ++Watch.figures->rollOvers;
        float gap = 0;
        NoteWorldEvent(car, "roll-over", GapOverGround(car, gap) ? gap - watch.standingGap : 0.0f);
    } else if (watch.overturned && up > StandingUp) {
        watch.overturned = 0;
    }
    if (car.step.lost && !watch.lost) {
        ++Watch.figures->lostCars;
        NoteWorldEvent(car, "lost", 0);
    }
    watch.lost = car.step.lost;
}

// Whether the car's centre stands off the surface, and by how much (m).
void WatchCarOverGround(CarWatch& watch, const CarObject& car)
{
    float gap = 0;
    const bool ground = GapOverGround(car, gap);
    if (!watch.gapKnown) {
        watch.standingGap = ground ? gap : 0;
        watch.gapKnown = 1;
        return;
    }
    const float off = ground ? std::fabs(gap - watch.standingGap) : GroundLookBelow;
    if (off > OffSurfaceMetres) {
        Watch.figures->farthestOffSurface = std::max(Watch.figures->farthestOffSurface, off);
        if (!watch.offSurface) {
            ++Watch.figures->offSurface;
            NoteWorldEvent(car, ground ? "off the surface" : "no ground below", gap - watch.standingGap);
        }
    }
    watch.offSurface = off > OffSurfaceMetres;
}

// One car's step as the race saw it: the distance it drove, the part of
// that outside the route's outer limits and off its pit road, and how long
// it has stood (a car standing in its box while it is served or waits out
// a stop-go is not stuck; one lying over there is).
void WatchCar(CarWatch& watch, const CarObject& car)
{
    const float speed = std::sqrt(car.velocity.x * car.velocity.x + car.velocity.y * car.velocity.y);
    const int node = GetCarPathNode(car);
    const Path* route = CurrentWorld ? CurrentWorld->racingPath : nullptr;
    const FixedVector& placed = car.step.resetPosition;
    const bool putBack = watch.watched && !(placed == watch.resetPosition);
    watch.resetPosition = placed;
    watch.progress.Step(node, route ? route->nodeCount : 0, speed, IsCarInPitStop(car), putBack);
    const float dx = Metres(car.position.x - watch.lastPosition.x), dy = Metres(car.position.y - watch.lastPosition.y);
    const float moved = watch.watched ? std::sqrt(dx * dx + dy * dy) : 0.0f;
    watch.lastPosition = car.position;
    watch.watched = 1;
    Watch.drivenMetres += moved;
    WatchCarAttitude(watch, car);
    WatchCarOverGround(watch, car);
    if (node < 0 || !route || node >= route->nodeCount)
        return;
    const PathNode& at = route->nodes[size_t(node)];
    Watch.figures->deepestBelowRoad =
        std::max(Watch.figures->deepestBelowRoad, Metres(at.centre.z - car.position.z));
    const float across = Metres(car.position.x - at.centre.x) * at.direction.y -
                         Metres(car.position.y - at.centre.y) * at.direction.x;
    if ((across < at.leftLimit || across > at.rightLimit) && !OnPitRoad(*route, car.position))
        Watch.outsideMetres += moved;
}

// The AI race in every step once the lights are out: each car until it
// finishes, and every pair of cars whose bodies began to touch.
void WatchAiRace(Race& race)
{
    if (!CurrentWorld || CurrentWorld->startLightState != StartLightsOut)
        return;
    const int slots = std::min(RaceSlotsInUse(race), 32);
    Watch.raceStep = race.stepCounter;
    uint32_t touched[32] = {};
    for (int a = 0; a < slots; ++a)
        if (const CarObject* car = GetRaceSlotCar(race, a))
            touched[a] = SlotsTouched(race, *car, slots);
    // The pairs that touched, as bits b > a of pairs[a]: a touch seen from
    // either side. Few cars touch in a step, so the pairs are walked by
    // their set bits rather than one by one.
    uint32_t pairs[32] = {};
    for (int a = 0; a < slots; ++a)
        for (uint32_t rest = touched[a]; rest != 0; rest &= rest - 1) {
            const int b = std::countr_zero(rest);
            if (a < b)
                pairs[a] |= uint32_t(1) << b;
            else if (b < a)
                pairs[b] |= uint32_t(1) << a;
        }
    for (int a = 0; a < slots; ++a) {
        const CarObject* car = GetRaceSlotCar(race, a);
        if (!car)
            continue;
        CarWatch& watch = Watch.cars[a];
        if (!car->race.result.finished)
            WatchCar(watch, *car);
        if (watch.progress.standingSteps > Watch.longestStuckSteps) {
            Watch.longestStuckSteps = watch.progress.standingSteps;
            Watch.figures->longestStuckSlot = a;
        }
        for (uint32_t rest = pairs[a]; rest != 0; rest &= rest - 1) {
            const int b = std::countr_zero(rest);
            uint32_t& last = Watch.lastTouch[a][b];
            if (last == 0 || race.stepCounter - last > ContactGapSteps)
                ++Watch.figures->contacts;
            last = race.stepCounter;
        }
    }
}

// The robots' step (the trace and any slot without an AI driver), then the
// AI race's watch.
void DriveAndWatchAiRace(Race& race)
{
    DriveRobots(race);
    WatchAiRace(race);
}

// The figures of the finished race from what the watch gathered.
void SummariseAiRace(const Race& race, HeadlessRaceFigures& figures)
{
    for (int slot = 0; slot < RaceSlotsInUse(race) && slot < 32; ++slot) {
        const CarObject* car = GetRaceSlotCar(race, slot);
        if (!car)
            continue;
        figures.finishers += car->race.result.finished ? 1 : 0;
        figures.bestLapSeconds[slot] = float(car->race.result.bestLap) / 100.0f;
        if (car->lap.fuelLaps > 0)
            figures.fuelPerLap[slot] = car->lap.fuelUsedInLaps / float(car->lap.fuelLaps);
        const AiDriver* ai = race.players[slot].ai;
        figures.gripShare[slot] = ai ? AiCarGripShare(*ai) : 1.0f;
    }
    figures.longestStuckSeconds = float(Watch.longestStuckSteps) * 0.01f;
    figures.distanceMetres = float(Watch.drivenMetres);
    figures.outsideShare = Watch.drivenMetres > 0 ? float(Watch.outsideMetres / Watch.drivenMetres) : 0.0f;
}

// Robot n's slot: its descriptor, and the car block the program gives an
// AI driver of the car (set-up and colours of the car's own data). The
// session loads and places the car.
// The short code of slot n's car: the options' list taken in turn.
std::string SlotCarCode(const HeadlessRaceOptions& options, int n)
{
    std::vector<std::string> codes;
    size_t start = 0;
    while (start <= options.carCodes.size()) {
        const size_t comma = options.carCodes.find(',', start);
        const size_t end = comma == std::string::npos ? options.carCodes.size() : comma;
        if (end > start)
            codes.push_back(options.carCodes.substr(start, end - start));
        start = end + 1;
    }
    return codes.empty() ? std::string(RobotCar) : codes[size_t(n) % codes.size()];
}

// Slot n's robot sits in the local driver's seat: a hot lap's only robot,
// or the player's car behind the others.
bool AddRobot(Race& race, int n, const HeadlessRaceOptions& options)
{
    const bool local = options.hotLap || (options.playerCar && n == options.cars);
    const int car = FindCarByCode(SlotCarCode(options, n).c_str());
    if (car < 0)
        return false;
    PlayerDescriptor descriptor;
    std::snprintf(descriptor.name, sizeof descriptor.name, options.aiDrivers && !local ? "AI %d" : "Robot %d",
                  (n + 1) % 100);
    std::snprintf(descriptor.plate, sizeof descriptor.plate, "R%d", (n + 1) % 100);
    descriptor.type = local ? PlayerLocal : PlayerAi;
    // Even robots let the automatic gearbox choose; odd ones shift with
    // the shift words themselves. Every one has the automatic clutch.
    const uint16_t aids = uint16_t(PlayerAidAutoClutch | (n % 2 == 0 ? PlayerAidAutoGears : 0));
    descriptor.flags = uint16_t((local ? 0 : PlayerAiFlag) | aids);
    descriptor.playerId = uint8_t(n + 1);
    descriptor.startPosition = uint8_t(n);
    descriptor.pitStrategy[0] = StartFuelPercent;
    const int slot = PlayerSlotAdd(race, descriptor);
    if (slot < 0)
        return false;
    PlayerCarBlock block = race.players[slot].carBlock;
    SetAiPlayerCar(block, n, CarNameTable[car].name);
    PlayerSlotSetCarBlock(race, slot, block);
    return block.carName[0] != 0;
}

// The car's knowledge of the loaded configuration: its file when it reads;
// when the file is missing or refused, the knowledge made as the data
// builder makes it (the racing line of the car's width and its default
// set-up), written with the program's own writer in its place, and a line
// on standard error saying which file was made again and why. Writes the
// knowledge's lap time (s) and fuel per lap (litres) into the slot's
// figures, 0 when there is none.
void EnsureKnowledgeFile(CarObject& car, HeadlessRaceFigures& figures, int slot)
{
    const Path& route = *CurrentWorld->racingPath;
    char name[KnowledgeFileNameSize];
    KnowledgeFileName(name, car.data.shortCode);
    AiKnowledge knowledge;
    const bool present = platform::FileExists(name);
    if (present && LoadKnowledge(knowledge, name, route.nodeCount)) {
        figures.knowledgeLapSeconds[slot] = knowledge.lapTime;
        figures.knowledgeFuelPerLap[slot] = knowledge.fuelPerLap;
        return;
    }
    FreeKnowledge(knowledge);
    const std::string shown = DisplayPath(name);
    const char* why = present ? "could not be read" : "is missing";
    // The figures are those of the car as its data file gives it, as the
    // data builder reads it, not of this race's car with its fuel load.
    CarObject asBuilt;
    ConstructCar(asBuilt);
    const bool made = LoadCarData(asBuilt, car.data.shortCode, 0, 0, nullptr, 0, nullptr) == 1 &&
                      MakeCarKnowledge(knowledge, route, CurrentPathWorld(), asBuilt);
    knowledge.car = nullptr;
    DestroyCar(asBuilt);
    if (!made) {
        std::fprintf(stderr, "AI knowledge %s %s, and no racing line fits the road: the AI drivers of %s have none\n",
                     shown.c_str(), why, car.data.shortCode);
        return;
    }
    platform::MakeFolder("data\\knw");
    if (!WriteKnowledgeFile(knowledge, name)) {
        std::fprintf(stderr, "AI knowledge %s %s and could not be written again\n", shown.c_str(), why);
        return;
    }
    std::fprintf(stderr, "AI knowledge %s %s: made again as the data builder makes it (lap %.2f s)\n",
                 shown.c_str(), why, double(knowledge.lapTime));
    figures.knowledgeLapSeconds[slot] = knowledge.lapTime;
    figures.knowledgeFuelPerLap[slot] = knowledge.fuelPerLap;
}

// The named layout placed on the loaded site: its records, read from its
// file, added one by one as the add edits every participant applies (each
// route marker rebuilds the route). True when every record was placed and
// the route has a start position and can be timed.
bool PlaceLayout(const std::string& name)
{
    static LayoutBody body;  // too large for the stack of a test thread
    if (!LoadLayoutFile(*CurrentWorld, name.c_str(), body))
        return false;
    for (int i = 0; i < body.count; ++i)
        if (ApplyLayoutEdit(*CurrentWorld, LayoutEditAdd, body.records[size_t(i)], 0) != LayoutAdded)
            return false;
    return HasLayoutStartPosition() && HasLayoutFinishLine();
}

bool SetUpRace(const HeadlessRaceOptions& options, HeadlessRaceOutcome& outcome)
{
    if (!LoadSiteNow(SiteTable[options.site].name, options.configuration, options.reversed) || !CurrentWorld)
        return false;
    outcome.worldLoaded = 1;
    outcome.trackName = HeadlessRaceTrackName(options);
    if (!CurrentWorld->racingPath)
        return false;
    outcome.racingRoute = 1;
    if (GetStartPositionCount(*CurrentWorld) < options.cars + options.playerCar)
        return false;
    if (!options.layout.empty()) {
        if (!PlaceLayout(options.layout))
            return false;
        Robots.layoutRace = 1;
    }
    Robots.path = CurrentWorld->racingPath;
    PlanSpeeds();
    ResetSession(1, 0);
    Race& race = CreateCurrentRace();
    // A hot lap is driven in practice: the car crosses the line once to
    // start the timing, then times its lap.
    SetRaceHotLapOption(race, options.hotLap);
    SetRaceLengthByte(race, options.hotLap ? 0 : options.laps);
    outcome.laps = HeadlessRaceLaps(options, race);
    SetRaceWind(race, 0);
    SetRaceAiSkill(race, options.aiSkill);
    for (int n = 0; n < options.cars + options.playerCar; ++n)
        if (!AddRobot(race, n, options))
            return false;
    SetGameKind(GameKindRacing);
    SetRacePhase(1);
    if (!CreateSession(nullptr, 0, 0))
        return false;
    for (int slot = 0; slot < RaceSlotsInUse(race); ++slot)
        if (!GetRaceSlotCar(race, slot))
            return false;
    if (options.aiDrivers) {
        for (int slot = 0; slot < RaceSlotsInUse(race) && slot < 32; ++slot) {
            CarObject& car = *GetRaceSlotCar(race, slot);
            outcome.figures.carCode[slot] = car.data.shortCode;
            EnsureKnowledgeFile(car, outcome.figures, slot);
        }
    } else {
        // The robots drive instead of the program's AI drivers: their slots
        // are AI slots so that the session loads their cars as it loads any
        // AI car, but the input words are the harness's own.
        for (int slot = 0; slot < RaceSlotsInUse(race); ++slot)
            PlayerSlotDropAiDriver(race, slot);
    }
    return !options.prepare || options.prepare(race);
}

void TraceResults(const Race& race, std::string& out)
{
    Append(out, "results after step %u\n", unsigned(race.stepCounter));
    for (int slot = 0; slot < RaceSlotsInUse(race); ++slot) {
        const CarObject* car = GetRaceSlotCar(race, slot);
        if (car)
            Append(out, " car %2d laps %d best %d time %d finished %d\n", slot, car->race.lapCount,
                   car->race.result.bestLap, car->race.result.raceTime, car->race.result.finished);
    }
    for (int row = 0; row < RaceResultRows(race); ++row) {
        const RaceResult& r = race.results[row];
        Append(out, " row %2d id %d laps %d time %u best %u flags %d\n", row, r.playerId, r.laps, unsigned(r.totalTime),
               unsigned(r.bestLap), r.flags);
    }
}

// The race's result rows, leader first.
std::vector<HeadlessRaceResult> CollectResults(const Race& race)
{
    std::vector<HeadlessRaceResult> results;
    for (int row = 0; row < RaceResultRows(race); ++row) {
        const RaceResult& r = race.results[row];
        results.push_back({std::string(r.nameAndPlate, strnlen(r.nameAndPlate, PlayerNameSize)),
                           std::string(r.carCode, strnlen(r.carCode, sizeof r.carCode)), r.laps, r.totalTime,
                           r.bestLap, r.flags, r.pitStops});
    }
    return results;
}

void SetClock(uint32_t clockMs, int32_t stepMs)
{
    GameTimeRecord time = GameTime;
    time.clockMs = clockMs;
    time.frameStepMs = stepMs;
    time.realElapsedMs = stepMs;
    SetGameTime(time);
}

// The hot lap's robot drives the local driver's car, whose input words the
// session takes from the controller in every step after the drivers have
// written theirs: the controller gives back what the robot asked for, as
// axes and buttons that the session's reading turns into the same words
// (no smoothing, no steering reduction with speed, no turn compensation).
const CarObject* ControlledCar()
{
    return SessionCars.playerCar;
}

float RobotControllerAxis(int axis)
{
    const CarObject* car = ControlledCar();
    if (!car)
        return 0;
    const uint16_t* words = car->inputs.words;
    // The pedals' dead zone and scale, undone.
    const auto pedal = [](uint16_t word) { return float(word) / 65535.0f / 1.1111111f + 0.05f; };
    switch (axis) {
    case SteerAxis: return (float(words[InputSteer]) - 32768.0f) / 32767.0f;
    case ThrottleAxis: return pedal(words[InputThrottle]);
    case BrakeAxis: return pedal(words[InputBrake]);
    default: return 0;
    }
}

int RobotControlActive(int control, int)
{
    const CarObject* car = ControlledCar();
    if (!car)
        return 0;
    if (control == ShiftUpControl)
        return car->inputs.words[InputShiftUp] != 0;
    if (control == ShiftDownControl)
        return car->inputs.words[InputShiftDown] != 0;
    return 0;
}

} // namespace

void InstallRobotController()
{
    CarControlHooks hooks = GetCarControlHooks();
    hooks.controllerAxis = RobotControllerAxis;
    hooks.isControlActive = RobotControlActive;
    hooks.controlSettings = [] { return CarControlSettings{}; };
    SetCarControlHooks(hooks);
    EditSettings([](SettingsRecord& settings) {
        settings.controlType = 1;
        settings.steerSmooth = 0;
        settings.speedSteerReductionWm = 0;
        settings.turnCompensation = 0;
    });
}

void DriveCarThroughLayoutGates(CarObject& car, int slot)
{
    if (!CurrentWorld || CurrentWorld->startLightState != StartLightsOut) {
        HoldOnGrid(car);
        return;
    }
    DriveThroughGates(car, Robots.memory[size_t(slot) % 32]);
}

namespace {

// What is called after every frame (null: nothing).
void (*FrameDone)(Race& race) = nullptr;

// One frame of the given length (ms) through the session.
void RunFrame(uint32_t& clock, uint32_t frameMs)
{
    clock += frameMs;
    SetClock(clock, int32_t(frameMs));
    UpdateSession(CurrentSession);
    if (FrameDone && CurrentRace && CurrentSession)
        FrameDone(*CurrentRace);
}

} // namespace

void ResetEverything()
{
    // The log goes on in the caller's file: the data builder keeps one of
    // its own, away from the program's.
    const std::string log = DebugLogName();
    ResetNetTables();
    ResetSessionTables();
    FreeWorld();
    ResetWorldTables();
    ResetVehicleTables();
    ResetCoreTables();
    if (!log.empty() && log != DebugLogName())
        ResumeDebugLogFile(log);
}

void InstallRaceHooks()
{
    InstallWorldVehicleHooks();
    InstallSessionVehicleHooks();
    InstallNetVehicleHooks();
    InstallNetSessionHooks();
}

int RouteProgressWatch::Step(int node, int nodeCount, float speed, bool servedInBox, bool putBack)
{
    putBackPending = putBackPending || putBack;
    if (node >= 0 && node < nodeCount) {
        if (lastNode >= 0) {
            // The nodes passed since the last step, the short way round.
            int passed = (node - lastNode) % nodeCount;
            if (passed > nodeCount / 2)
                passed -= nodeCount;
            else if (passed < -(nodeCount / 2))
                passed += nodeCount;
            progress += passed;
        }
        lastNode = node;
        if (putBackPending) {
            farthest = progress;
            putBackPending = false;
        }
    }
    if (servedInBox || progress > farthest) {
        farthest = std::max(farthest, progress);
        standingSteps = 0;
    } else if (node >= 0 && node < nodeCount) {
        ++standingSteps;
    } else {
        standingSteps = speed < StandingSpeed ? standingSteps + 1 : 0;
    }
    return standingSteps;
}

int HeadlessRaceLaps(const HeadlessRaceOptions& options, const Race& race)
{
    return options.hotLap ? 1 : GetLapCount(race);
}

std::string HeadlessRaceTrackName(const HeadlessRaceOptions& options)
{
    std::string name = SiteTable[options.site].name;
    if (const char* configuration = GetSiteConfigName(options.site, options.configuration))
        name = name + " " + configuration;
    return options.reversed ? name + " reversed" : name;
}

HeadlessRaceOutcome RunHeadlessRace(const HeadlessRaceOptions& options)
{
    HeadlessRaceOutcome outcome;
    ResetEverything();
    const int drawn = options.installDrawing ? 1 : 0;
    EditProgramMode([drawn](ProgramModeRecord& mode) {
        mode.graphicsOn = drawn;
        mode.dedicatedMode = 0;
    });
    InstallRaceHooks();
    const CarControlHooks controls = GetCarControlHooks();
    if (options.hotLap || options.playerCar)
        InstallRobotController();
    if (options.installDrawing)
        options.installDrawing();
    FrameDone = options.frame;
    GameTimeRecord time = GameTime;
    time.clockMs = StartClockMs;
    time.random = uint16_t(options.seed);
    SetGameTime(time);
    Robots = {};
    Robots.traceEvery = options.traceEvery;
    Robots.trace = &outcome.trace;
    Robots.watch = options.watch;
    Watch = {};
    Watch.figures = &outcome.figures;
    SetSessionStepDrivers(options.aiDrivers ? DriveAndWatchAiRace : DriveRobots);
    const int record = options.recordName.empty() ? 0 : 1;
    EditSettings([record](SettingsRecord& settings) { settings.sprAutoSave = record; });
    SetGamePacketTrace(TracePacket);
    if (SetUpRace(options, outcome)) {
        outcome.loaded = 1;
        uint32_t clock = StartClockMs;
        const uint32_t end = StartClockMs + uint32_t(options.maxSeconds) * 1000;
        while (clock < end && CurrentSession && Robots.finishStep == 0)
            RunFrame(clock, std::min(uint32_t(options.frameMs), end - clock));
        outcome.finished = Robots.finishStep != 0 ? 1 : 0;
        // The race runs on for a moment after the last finish, to the same
        // step whatever the frames' length: the last frame is cut short so
        // that it ends on that step. A session that stopped stepping is not
        // waited for past twice that time.
        const uint32_t last = Robots.finishStep + ResultSteps, giveUp = clock + 2 * ResultSteps * StepMs;
        while (outcome.finished && clock < giveUp && CurrentSession && CurrentRace && CurrentRace->stepCounter < last)
            RunFrame(clock, std::min(uint32_t(options.frameMs), (last - CurrentRace->stepCounter) * StepMs));
        if (CurrentRace) {
            outcome.steps = CurrentRace->stepCounter;
            outcome.greenStep = Robots.greenStep;
            TraceResults(*CurrentRace, outcome.trace);
            outcome.results = CollectResults(*CurrentRace);
            if (options.aiDrivers)
                SummariseAiRace(*CurrentRace, outcome.figures);
        }
        RequestSessionExit();
        UpdateSession(CurrentSession);
        if (!options.recordName.empty())
            outcome.recorded = RenameTempSpr(options.recordName.c_str(), 1);
    }
    SetGamePacketTrace(nullptr);
    FrameDone = nullptr;
    ResetEverything();
    SetCarControlHooks(controls);
    Watch = {};
    outcome.traceCrc = CrcAddBuffer(0, outcome.trace.data(), int(outcome.trace.size()));
    return outcome;
}

HeadlessReplayOutcome PlayHeadlessReplay(const std::string& name, int frameMs, int maxSeconds, int traceEvery,
                                         void (*frame)(Race& race))
{
    HeadlessReplayOutcome outcome;
    Robots = {};
    Robots.trace = &outcome.trace;
    FrameDone = frame;
    if (OpenHeadlessReplayViewer(name, 1)) {
        // The packets are traced from the first frame on.
        SetGamePacketTrace(TracePacket);
        outcome.opened = 1;
        uint32_t clock = StartClockMs;
        const uint32_t end = StartClockMs + uint32_t(maxSeconds) * 1000;
        uint32_t traced = ~0u;
        while (clock < end && CurrentSession && GameKind == GameKindReplay && !IsReplayOutOfStep()) {
            RunFrame(clock, std::min(uint32_t(frameMs), end - clock));
            const uint32_t step = CurrentRace ? CurrentRace->stepCounter : 0;
            if (traceEvery > 0 && CurrentRace && step != traced && step % uint32_t(traceEvery) == 0) {
                TraceCars(*CurrentRace);
                traced = step;
            }
        }
        const SprPlaybackOutcome played = GetSprPlaybackOutcome();
        outcome.drifted = played.drifted;
        outcome.driftStep = played.driftStep;
        outcome.corrupt = played.corrupt;
        outcome.problem = played.problem ? played.problem : "";
        outcome.checksums = played.checksums;
        outcome.ended = !outcome.drifted && !outcome.corrupt && clock < end ? 1 : 0;
        if (CurrentRace) {
            outcome.steps = CurrentRace->stepCounter;
            outcome.results = CollectResults(*CurrentRace);
        }
        if (CurrentSession) {
            RequestSessionExit();
            UpdateSession(CurrentSession);
        }
    }
    SetGamePacketTrace(nullptr);
    FrameDone = nullptr;
    ResetEverything();
    Robots = {};
    return outcome;
}
