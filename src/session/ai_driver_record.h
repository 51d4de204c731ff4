// The AI driver's record, what it sees of the world and the race in a step,
// and the operations its states, driving control and pit stops share
// (ai_driver*.cpp, ai_control*.cpp, ai_pit*.cpp).
#pragma once

#include <cstdint>

#include "session/ai_driver.h"
#include "session/ai_knowledge.h"
#include "session/race.h"
#include "vehicle/services.h"
#include "world/services.h"

// States of an AI driver.
enum : int32_t {
    AiWaitingOnGrid = 1,
    AiWaitingInPit = 2,
    AiRacing = 3,
    AiEndOfRun = 4,       // the run is over: on, slowly, to the garage, the stop or an open path's end
    AiStopping = 5,       // stop at the track's edge
    AiReversing = 6,      // backing away from an obstacle
    AiStandingStill = 7,  // no knowledge, end of an open path, or stopped
};

// What the driver means to do in the pit lane.
enum : uint8_t {
    AiPitNone = 0,
    AiPitDriveThrough = 1,  // a drive-through, or the rest of the lane after a stop
    AiPitStopGo = 2,        // stop in the box and wait
    AiPitService = 3,       // stop in the box for fuel, tyres and repairs
    AiPitGarage = 4,        // to the garage place when the run is over
};

// Phases of the box manoeuvre.
enum : uint8_t {
    AiBoxApproach = 1, AiBoxTurnIn = 2, AiBoxArrive = 3, AiBoxStopping = 4, AiBoxWaiting = 5,
    AiBoxPullOut = 6, AiBoxRejoin = 7,
};

// Two directions within 45 degrees of each other: their dot product at
// least this.
constexpr float AiSameWayCosine = 0.7071f;

// How many nodes of a closed route of count nodes the node to lies ahead
// of the node from, the short way round: negative when it lies behind.
inline int AiNodesAhead(int from, int to, int count)
{
    int n = (to - from) % count;
    if (n >= count - count / 2)
        n -= count;
    else if (n < -(count / 2))
        n += count;
    return n;
}

// Gear numbers of the car step: reverse, neutral, first.
constexpr int32_t AiReverseGear = 0, AiNeutralGear = 1, AiFirstGear = 2;

// What the driver keeps of each other race slot's car.
struct AiOtherCar {
    int32_t countdown = 0;        // steps until the car is judged again
    int32_t avoid = 0;            // 1 while passing it
    float passOffset = 0;         // m from the line, wanted to pass it
    float passSide = 0;           // +1 passed on its greater offsets' side, -1 on the lesser
};

// One AI driver: created with its car, freed with it. The driver only reads
// the car and writes the car's input words.
struct AiDriver {
    CarObject* car = nullptr;     // not owned
    int32_t state = AiStandingStill;
    int32_t reversePhase = 0;     // state 6: 0 backing away, 1 pointing along the line
    int32_t knowledgeConfig = -1, knowledgeReversed = -1;  // what the knowledge was loaded for
    int32_t knowledgeNodes = -1;
    PathFollower follower;        // node: the AI's node on the racing line; -1 not placed
    AiKnowledge mainKnowledge;    // the racing line round the path
    AiKnowledge pitKnowledge;     // racing line -> pit lane -> racing line
    float throttleTarget = 0;     // 0..1
    float steerTarget = 0;        // -1..1 in the steering word's sense
    float brakeTarget = 0;        // 0..1
    Vec3 lineDir;                 // unit, the line followed this step
    FixedVector trail[4];         // 16.16 recent positions, oldest first
    int32_t trailSteps = 0;       // steps until the trail takes the next position
    // The progress watch: where the car stood and the line's direction
    // there when the watch's window began, and the steps left in it (0:
    // a new window begins at the next check).
    FixedVector progressStart;    // 16.16
    Vec3 progressDir;             // unit
    int32_t progressSteps = 0;
    int32_t progressMisses = 0;   // windows in a row the car got nowhere on the road
    // The getting-nowhere watch: the car's path node at the last step (-1:
    // none yet), how many nodes it lies short of the farthest it came since
    // the watch began, and the steps since it last came farther.
    int32_t routeNode = -1;
    int32_t routeShortfall = 0;
    int32_t nowhereSteps = 0;
    // Steps the car has been held against another car or a wall, or in
    // the run-off, while it drives (AiWatchPinned).
    int32_t pinnedSteps = 0;
    // Steps in a row the car has raced beside the road (AiStopToBePutBack).
    int32_t besideRoadSteps = 0;
    FixedVector reverseStart;     // 16.16, where the last backing away began
    uint8_t reverseTried = 0;     // 1 once the car has backed away since its start or reset
    uint8_t wedged = 0;           // 1 while stuck both ways where the backing away began
    uint8_t engineRestart = 0;    // 1 between switching a stalled engine off and on again
    uint8_t turningRound = 0;     // state 6: 1 while backing out to turn round toward the line
    float lookAhead = 0.1f;       // s of prediction
    uint8_t skill = 0;            // 0..4
    uint8_t hasPitLine = 0, onPitLine = 0;
    uint8_t pitIntention = AiPitNone;
    uint8_t shiftHold = 0;        // steps before another gear change may be asked
    uint8_t shiftTargetGear = 0;  // the gear a shift-up aims at
    uint8_t shiftCut = 0;         // throttle cut until the engine meets the new gear
    uint8_t pitBoxIndex = 0;
    uint8_t keySegment = 0;
    uint8_t stopSideChosen = 0, stopSide = 0;  // state 5: 0 first edge, 1 second edge
    uint8_t pitPhase = 0;         // AiBox*
    uint16_t runStartLap = 0;     // the lap the current run counts from
    FixedVector pitTarget;        // 16.16, where the box manoeuvre aims
    Vec3 pitTargetDir;
    int32_t pitLineIndex = 0;
    int32_t pitEntryNode = -1, pitExitNode = -1;  // racing-line nodes where the pit line leaves and joins
    int32_t countdown = 0;        // steps
    float maxSteerRate = 0;       // full locks per second
    float turnRadius = 0;         // m
    float axleOffset = 0;         // m
    float pitSpeedLimit = 0;      // m/s
    float lateralTarget = 0, lateralOffset = 0;  // m from the racing line
    int32_t blocked = 0, offsetUnsafe = 0;
    float followFactor = 0;
    float speedCap = 200;         // m/s
    Vec3 otherDelta;              // m, to the last other car judged
    float otherDistance = 0;      // m
    AiOtherCar others[MaxRacePlayers];
    // Making room for a much faster car behind: the side of the road the
    // AI keeps to until it is by (+1 the line's greater offsets, -1 the
    // lesser, 0 none).
    float makeRoomSide = 0;
};

// What an AI driver sees of the world and the race in one step. The race
// gathers it from the loaded world and the current race (GatherAiRaceView);
// tests fill their own.
struct AiRaceView {
    // The world. The AI route is pathWorld.currentPath (null: none).
    PathWorld pathWorld;
    int configuration = 0, reversed = 0;
    int startLightPhase = 4;      // 0 none, 1..3 the red lights, 4 go
    int timingPointCount = 0;     // the finish line and the checkpoints
    float pitSpeedLimit = 0;      // m/s, the lowest speed-zone limit less 1 km/h; 0 without zones
    // The pit boxes: their count, and one box's place (false for an index
    // the world lacks), read only where a driver drives to its box.
    int pitBoxCount = 0;
    bool (*pitBox)(int index, FixedVector& place) = nullptr;
    int hasStartGrid = 0;
    float startGridHeading = 0;   // rad
    // The race.
    int paused = 0;
    int raceLengthCode = 0;       // 0 practice, then laps, then hours
    int raceSession = 0, qualifying = 0;
    int raceLaps = 0;             // laps of a race run over laps, else 0
    int resetsAllowed = 0;
    int pitStopRequired = 0;
    int slotCount = 0;
    CarObject* cars[MaxRacePlayers] = {};   // by race slot; null empty
    // The lap (s) each slot's driver runs alone on this road: an AI
    // driver's knowledge lap, a player's best lap of the session; 0 unknown.
    float paceLaps[MaxRacePlayers] = {};
    int orderLength = 0;
    uint8_t runningOrder[MaxRacePlayers] = {};  // slot indexes, leader first
    // The garage place of a car's race slot and its heading (rad); false
    // when it has none.
    bool (*pitPlace)(const CarObject& car, FixedVector& place, float& heading) = nullptr;
    // The simulation's random value, drawn once: x = x * 5 + 1 mod 65536.
    uint16_t (*drawRandom)() = nullptr;
};

// The view of the loaded world and the current race.
AiRaceView GatherAiRaceView();

// The driver's knowledge for the world the view shows (ai_knowledge_load.cpp,
// ai_pit_line.cpp): its car's file read, the line built over the route and
// profiled, and the pit line where the route has a pit lane; 0 when there
// is no usable knowledge.
int LoadAiKnowledge(AiDriver& ai, const AiRaceView& view);
int BuildAiPitLine(AiDriver& ai, const AiRaceView& view);

// Life cycle and states (ai_driver.cpp).
void InitAiDriver(AiDriver& ai, int skill);
void FreeAiKnowledge(AiDriver& ai);
void ResetAiDriver(AiDriver& ai, int startKind, uint16_t (*drawRandom)());
void ResetAiTrail(AiDriver& ai);
void UnloadAiKnowledge(AiDriver& ai);
void SetAiState(AiDriver& ai, int state);
// One step of the driver with the race as the view shows it.
void StepAiDriver(AiDriver& ai, const AiRaceView& view, float dt);
// The trail takes the car's position once in this many steps, so a car
// counts as stuck when it has not moved an eighth of a metre in one and a
// half seconds (below 0.08 m/s: a car creeping or just pulling away is
// not), and a stand is seen within two seconds.
constexpr int32_t AiTrailSampleSteps = 50;
// Once per AiTrailSampleSteps: 1 when the car has not moved an eighth of a
// metre over the last four positions (the trail then starts again).
int AiTrackRecentPositions(AiDriver& ai, const FixedVector& position);
// A racing car's progress along its line is watched over windows of
// AiProgressWindowSteps: a car that spins its wheels in the gravel, pushes
// along a barrier or rocks to and fro in a pile-up creeps faster than its
// trail allows a stuck car to, but gets nowhere.
constexpr int32_t AiProgressWindowSteps = 300;
// Once per window, while the car races on the racing line: 1 when it got
// less than a metre farther along the line than where the window began,
// beside the road (past its edge) in one window, on the road in two in a
// row, where cars also queue behind others for a while.
int AiWatchProgress(AiDriver& ai);
// A racing car held against another car or a wall (its nose in a car's
// side, a car pressing on it, its bumper on a barrier) does not move while
// it drives, and its wheels only push it harder in: a driver notices that
// within a second and backs away, long before the trail or the progress
// watch would call the car stuck. 1 when the car has been held for
// AiPinnedSteps steps while slower than AiPinnedSpeed, in a forward gear,
// off the brake, its engine running; the count starts again then.
//
// A car stuck beside the road is held there as well: by the run-off's
// sand or grass, or a slope its wheels only spin on, which may even let it
// slide back while it drives. There it counts once it makes no headway
// (its speed along its own heading below AiPinnedSpeed) for as long,
// sliding slower than AiPinnedSlideSpeed: faster, it is still spinning off
// the road, not held.
constexpr int32_t AiPinnedSteps = 100;
constexpr float AiPinnedSpeed = 0.5f;       // m/s
constexpr float AiPinnedSlideSpeed = 2.0f;  // m/s
int AiWatchPinned(AiDriver& ai, const AiRaceView& view);
// A wedged car backing away while it waits to be put back on the road
// keeps slower than a car may be reset at (it stands for its reset; a car
// backing down a slope at half throttle would outrun it): above
// AiWedgedBackingSpeed it lifts off and brakes. speed in m/s.
constexpr float AiWedgedBackingSpeed = 1.5f;  // m/s, below the 2 m/s of a stopped car
void AiBackAwaySlowWhileWedged(AiDriver& ai, const AiRaceView& view, float speed);
// A car stuck beside the road, past its edge: in a gravel trap, on grass or
// against the barrier of the run-off. Its wheels seldom free it there, and
// a car backing away across loose ground only digs in: it asks at once to
// be put back on the road. A car in the pit lane stands beside the racing
// road by right and is left to its pit manoeuvre.
int AiStuckBesideTheRoad(const AiDriver& ai);
// Racing cars that get no farther along the route for this many steps ask
// to be put back on the road.
constexpr int32_t AiNowhereResetSteps = 500;
// A racing car that has been beside the road this many steps in a row has
// found no way back onto it and stops to be put back there.
constexpr int32_t AiBesideRoadResetSteps = 1000;
// Whatever holds a racing car where it is (wedged in a pile-up, rocking
// between reverse and first in a hairpin, beached where neither way frees
// it), one that has got no farther along the route than it ever came for
// a while asks to be put back on the road where the race allows it, and
// goes on with what it was doing while the request waits. A car on its
// pit line or served in its box is left to its pit manoeuvre; one put
// back by a reset starts again from its new place.
void AiAskResetWhenGettingNowhere(AiDriver& ai, const AiRaceView& view);
// The reaction to a stuck car while racing: reverse, reset or stand still.
void AiHandleStuck(AiDriver& ai, const AiRaceView& view);
// 1 when the car stands within metres of where its last backing away
// began: it moved neither forward nor backward.
int AiStuckBothWays(const AiDriver& ai, float metres);
// A car found stuck both ways (within metres of where it began to back
// away) is wedged: while it stays within 3 m of there, it asks
// to be put back on the road where the race allows it (the request itself
// is made at most once in 2 s, and refused while other cars come near).
void AiCheckWedged(AiDriver& ai, const AiRaceView& view, float metres);
void AiAskResetWhileWedged(AiDriver& ai, const AiRaceView& view);
void AiBeginReverse(AiDriver& ai);
void AiResumeRacing(AiDriver& ai);
// A car put back on the road by a reset races on from there: whatever it
// was doing where it stood (backing away from a wall, waiting to be
// found stuck, pulling out of its box) no longer holds. The race calls it
// in place of the driver's step while the car settles on its springs,
// when no gear can be chosen, so the car is not counted stuck either. The
// driver holds the car on its brake meanwhile (dt: the step, s).
void AiTakeUpAfterReset(AiDriver& ai, float dt);
void AiShiftUp(AiDriver& ai);
void AiShiftDown(AiDriver& ai);
// Moves the input words toward the targets within their rate limits.
void AiApplyInputs(AiDriver& ai, float dt);
// The engine's two start speeds (rad/s): the launch speed a car leaves
// the line at, halfway from idle to peak torque, and the lower speed just
// above idle where the clutch bites.
float AiLaunchSpeed(const EngineRecord& engine);
float AiClutchBiteSpeed(const EngineRecord& engine);
// The node of a line nearest the point (least squared flat distance; the
// first of equals); 0 for a line without nodes.
int AiNearestKnowledgeNode(const AiKnowledge& line, const FixedVector& point);
// 0.6 to 1.0 by skill.
float AiSkillFactor(const AiDriver& ai);
// The car's speed (m/s).
float AiCarSpeed(const CarObject& car);
// The car's speed along its own heading (m/s): negative while it slides
// or rolls backward.
float AiHeadwaySpeed(const CarObject& car);
// 1 while the car is within the pit lane's speed zones.
inline int InPitLane(const CarObject& car) { return car.pit.speedZone >= 0; }
// The car's forward and side axes in the world (unit).
Vec3 AiForwardAxis(const CarObject& car);
Vec3 AiSideAxis(const CarObject& car);
// Arc sine and arc tangent with the same bits on every machine; the arc
// sine of a value outside -1..1 is 0.
float AiArcSine(float x);
float AiArcTangent(float x);
// The main speed profile recomputed for the car's condition.
void AiUpdateMainProfile(AiDriver& ai, const AiRaceView& view);

// Driving control (ai_control*.cpp).
void DriveAiCar(AiDriver& ai, const AiRaceView& view, float dt);
// The force (N) the engine at w (rad/s), giving torque plus friction (N m),
// pushes the car with through the engaged gear. Power over road speed, but
// never over a speed below the one the engine turns at: while the clutch
// slips, the wheels get the torque the gear multiplies, not the engine's
// power over a creeping speed.
float AiDriveForce(const CarObject& car, float w, float torque, float friction);
// Whether the brake locks a wheel on a hard surface: the wheel turns so
// much slower than the ground below it moves that its grip falls away. A
// wheel that slides sideways (the rear of a car drifting through a bend at
// its limit) is no sign of the brake, and easing the brake for it left the
// car with no brake at all, coasting into the car ahead. On gravel, grass
// and sand a locked wheel ploughs into the loose ground and slows the car,
// as drivers there brake.
int AiBrakedWheelLocks(const CarObject& car);
void AiUpdateTraffic(AiDriver& ai, const AiRaceView& view);
// Turning round: a slow racing car that points back along the road (spun
// in a bend) where its turn to the line at full lock would carry it past
// the road's edge cannot turn in one go; driving on at full lock it runs
// into the barrier and stands there until found stuck. Where the race
// allows resets it asks to be put back on the road facing along it, and
// drives on as before while the request waits. Otherwise it turns in legs,
// as a driver turns in a narrow street: it crawls forward at full lock
// until its nose nears the edge, then backs out with the opposite lock
// until its tail nears the other edge or its turn forward fits the road.
// AiBackOutToTurnRound begins backing out where the car must (1 when it
// does); AiCrawlToTurnRound asks for the reset, or caps the speed of the
// forward leg (1 while the car crawls forward to turn round).
int AiBackOutToTurnRound(AiDriver& ai, const AiRaceView& view);
int AiCrawlToTurnRound(AiDriver& ai, const AiRaceView& view);
// 1 when the car, turning forward at full lock from where it stands, comes
// to point along its line before its side reaches the road's edge.
int AiRoomToTurnForward(const AiDriver& ai);
// 1 while the car backing out has room behind its tail.
int AiRoomToBackOut(const AiDriver& ai);
// The steering of a car backing out to turn round: full lock, in the
// steering word's sense, that swings its nose toward the line (forward,
// the opposite lock does).
float AiTurnRoundSteer(const AiDriver& ai);
// The pit lane is one car wide: a car on its pit line passes no one and
// caps its speed behind each car in its way ahead on that line, so that
// it can still brake to that car's speed short of its tail.
void AiFollowOnPitLine(AiDriver& ai, const AiRaceView& view);
// Walks the line from the node after node with the car at offset m from
// it: 1 as soon as the car would not fit the road, else passResult once
// seconds of driving at speed are covered. The car fits where its edges
// and the margin it keeps from the road's edges lie inside the road; with
// heldOnRoad, also wherever the road is wide enough for it beside a car
// of its width, the offset held on the road where it steers: the racing
// line runs from one edge to the other through every bend, and a car kept
// at a fixed offset from it leaves the road within a bend on either side.
// A car passed makes room for the AI alongside it; a wreck does not.
int AiWalkLine(const AiDriver& ai, const Path& route, int node, float offset, float speed, float seconds,
               int passResult, bool heldOnRoad);
// AiWalkLine answering 2 (room to pass) and 3 (the line is clear, the
// offset held on the road).
int AiCheckPassingRoom(const AiDriver& ai, const Path& route, int node, float offset, float speed, float seconds,
                       bool heldOnRoad);
int AiCheckLineClear(const AiDriver& ai, const Path& route, int node, float offset, float speed, float seconds);

// Pit stops and fuel (ai_pit*.cpp).
int AiAssessCarCondition(const AiDriver& ai, float* gripOut);
void AiDecidePitStop(AiDriver& ai, const AiRaceView& view, int splitIndex, int splitNode);
void AiOnLapCompleted(AiDriver& ai, const AiRaceView& view);
// The pit line's lateral error (m) and line direction for the box
// manoeuvre; may change the throttle and brake targets. errorOut is set
// unless the manoeuvre left it.
void AiDrivePitLine(AiDriver& ai, const AiRaceView& view, float& errorOut, const FixedVector& predicted,
                    const KnowledgeNode& node);
// The start fuel in percent of the tank for a race or qualifying, with the
// stint count it needs in stints (unchanged when the result is 1). The
// knowledge's file figures suffice: its line need not be built. 0 without
// a route.
int EstimateStartFuel(const AiKnowledge& knowledge, const AiRaceView& view, int qualifying, int& stints);
// An AI driver's pit strategy for a start fuel (percent of the tank): that
// fuel at the start and at a stop, its tyre wear limit and its strategy.
void FillAiPitStrategy(uint8_t (&strategy)[4], int fuel);
void AiEnterPitLine(AiDriver& ai, const AiRaceView& view);
void AiUpdatePitProfile(AiDriver& ai);
// 1 while the car drives into its box, its stop not yet begun.
int AiHeadingForBox(const AiDriver& ai);
// The box is given up: the car drives on through the pit lane.
void AiGiveUpBox(AiDriver& ai);

// Knowledge made ready for a race (ai_knowledge_take.cpp).
// The car's figures the box and garage manoeuvres steer by: the turning
// radius at full lock (the wheelbase over the sine of the set-up's lock),
// the first axle's distance from the car's centre and the pit lane's speed
// limit less 1 km/h (0 without speed zones).
void AiSetCarFigures(AiDriver& ai, const AiRaceView& view);
// Once the lines are built: the racing line's and the pit line's speed
// profiles for the car, its condition and the driver's skill, and the
// car's figures.
void AiPrepareKnowledge(AiDriver& ai, const AiRaceView& view);
