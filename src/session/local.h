// Race session and AI: declarations shared only inside the subsystem.
#pragma once

#include <cstdint>

#include "session/car_race_logic_hooks.h"
#include "session/race_car.h"
#include "session/services.h"
#include "world/services.h"

// What the session keeps for the whole run and exports read-only under the
// names in its area headers. Set back by ResetSessionTables in one
// assignment, after the race it owns is freed.
struct SessionRecord {
    int gameKind = GameKindFrontEnd;        // GameKind
    InRaceSession* session = nullptr;       // CurrentSession
    uint32_t startTime = 0;                 // SessionStartTime
    int racePhase = 0;                      // RacePhase
    Race* race = nullptr;                   // CurrentRace; owned
    int raceLengthSetting = 5;              // RaceLengthSetting
    CarObject* lessonWatchedCar = nullptr;  // LessonWatchedCar
    char programVersion[ProgramVersionSize] = {};  // ProgramVersion
    // When a message command was last let through (system timer, ms), and
    // whether one was at all.
    uint32_t messageCommandMs = 0;
    bool messageCommandSent = false;
    // The same for chat lines.
    uint32_t chatMs = 0;
    bool chatSent = false;
    // Scripts being run, one inside the other (at most 16).
    int scriptDepth = 0;
    // The reply of the last quiet command; empty when it had none.
    char commandReply[CommandReplySize] = {};

    bool operator==(const SessionRecord&) const = default;
};
extern SessionRecord MutableSession;

// The session's own write access to a race's player slots; other
// subsystems read them through Race::players and change them through the
// functions of race_slots.h.
struct RacePlayerWriter {
    using Slots = RacePlayer[MaxRacePlayers];
    static Slots& Of(Race& race) { return race.players.slots; }
};
inline RacePlayerWriter::Slots& MutablePlayers(Race& race) { return RacePlayerWriter::Of(race); }

// The node after node on a path or line of count nodes, round to the first
// after the last.
inline int NextNode(int node, int count) { return node + 1 >= count ? 0 : node + 1; }

// Appends a zero-filled slot for the descriptor and returns it; null when
// the race is full or, online, three slots already belong to the
// descriptor's connection (this computer then shows "Maximum 3 local
// drivers"). A slot of this computer becomes the selected slot; a slot of
// another connection becomes remote (local to remote, AI to remote AI).
RacePlayer* CheckCarsPerConnection(Race& race, const PlayerDescriptor& descriptor);

// The tables of the two user files, exported read-only as DriverNameTable
// and MessageKeyTable (driver_names.cpp, message_keys.cpp).
extern DriverNameEntry MutableDriverNameTable[DriverNameCount];
extern char MutableMessageKeyTable[MessageKeyCount][MessageKeyLength];

// The squared distance between two points in m² (session_cars.cpp).
double SquaredMetresBetween(const FixedVector& a, const FixedVector& b);

// The running session's cars (session_cars.cpp); exported read-only as
// SessionCars.
extern SessionCarState MutableSessionCars;

// The colour file of a car loaded into the block's colours: the named one,
// or the player's chosen personal colours when colourName is null (none
// while a built-in colour set is chosen); 1 when loaded. The colours are
// untouched on 0 (no such choice, a bad name, or a missing or short file).
int LoadChosenCarColours(ColourConfig& colours, const char* carCode, const char* colourName);
// The set-up fields of an AI car's track knowledge for the loaded world
// copied into a set-up; 1 when the knowledge loaded, with its file name in
// fileName either way (ai_knowledge_load.cpp).
int CopyKnowledgeSetupKey(CarSetup& setup, const char* carCode, char (&fileName)[KnowledgeFileNameSize]);
// This computer hosts a multiplayer race (not a replay of one).
int IsRaceHostLive();
// A pedal's input word as a share of its full travel (0 to 1), as the AI
// drivers read their own pedals back.
float PedalShareOf(uint16_t word);
// "<text> <subject>" on the message list: what the knowledge's loaders say
// of a file they could not use.
void ShowKnowledgeMessage(const char* text, const char* subject);
// Halves or doubles the replay's time scale (HalveTimeScale,
// DoubleTimeScale).
void HalveReplaySpeed();
void DoubleReplaySpeed();

// What the world's start lights and wind need of the race; without a race
// only whether the session is online.
struct WorldRaceSettings;
WorldRaceSettings MakeWorldRaceSettings(const Race* race);
// A car leaving the session: the player car and viewed car stop pointing
// at it and it leaves the object set.
void DetachSessionCar(const CarObject& car);
// The steering force of the player car as the wheel last got it: the
// filtered force (-1..1), the step it was sent as (in 1 / cfg "FF Step Num")
// and the frames since, which pace the sending by the size of the change.
struct SteeringForceState {
    float filtered = 0;
    int32_t lastStep = 0;
    int32_t framesSinceSend = 0;
};

// The running session (one at a time, made by CreateSession and freed by
// the frame after its running flag is cleared). Value-initialised, so a new
// session starts from zero in every field.
// The cars nearest the view: at most four, nearest first, with their
// squared distances (m²) from the view's car or the free camera.
constexpr int NearestCarCount = 4;
struct NearestCarList {
    const CarObject* cars[NearestCarCount] = {};
    float squaredDistances[NearestCarCount] = {};
    int32_t count = 0;
};
// Puts a car into the list by its squared distance: before the first entry
// that is not nearer, the farthest dropping out of a full list; a car no
// nearer than all four of a full list stays out.
void InsertNearestCar(NearestCarList& list, const CarObject& car, float squaredDistance);

struct InRaceSession {
    Screen* owner = nullptr;        // the screen that created the session
    int32_t running = 0;            // 1 while it runs; the frame after it is 0 exits
    int32_t backgroundReplay = 0;   // kind 1: the entry screen's background replay
    int32_t replayViewer = 0;       // kind 2: a replay opened from the root screen
    int32_t exitAtReplayEnd = 0;    // a replay that ends leaves the session
    ObjectSet objectSet;            // the bodies of this race; the current set while the session lives
    PlayerControlState controls;    // the player controls' memory between steps
    int32_t controlsActive = 0;     // no child over the race and Shift not held
    int32_t liveControlMs = 0;      // 0..2000, since the player's controls became live
    float lookTarget = 0;           // rad, head turn the in-car view aims at
    float lookAngle = 0;            // rad
    float lookSpeed = 0;            // rad/s
    int32_t lookState = 0;          // 0 none, 1 both look keys, 2 left, 3 right, 4 look back
    int32_t previousLookState = 0;
    int32_t rearMirrorRequest = 0;
    uint8_t keepControls = 0;       // a child opened from the race keeps the car controls
    uint8_t freeCamera = 0;         // the layout editor's free camera
    uint8_t busyBackground = 0;     // the busy background mode is pushed by this session
    uint8_t quickDrawing = 0;       // the last frame took the quick-draw road
    char temporaryReplay[32] = {};  // a single-player replay deleted at exit; "" none
    SteeringForceState steeringForce;
    NearestCarList nearestCars;     // refilled before every online step
};

// Step modes handed to the physics step: more steps follow in this frame,
// the last of several, the only one.
enum : int { StepModeMoreFollow = 0, StepModeLast = 1, StepModeOnly = 2 };

// What the frame and the step keep between frames. Lives for the whole
// run; the exit frame and ResetSessionTables set it back.
struct SessionFrameRecord {
    int32_t frameTimeRing[16] = {};  // ms of the last 16 passes, oldest first
    float fps = 0;                   // 16 over their sum in seconds
    int32_t pendingRaceRequest = 0;  // kept while a connection is made
    uint32_t lastRaceRequestMs = 0;  // game clock of the last accepted rate-limited request
    int32_t seekStop = 0;            // a replay reader could not go on
    int32_t yellowFlagSteps = 0;     // HUD flag timers, counted down per step
    int32_t blueFlagSteps = 0;
    // The frame's step loop: the step count of this pass and whether a step
    // asked the loop to stop (leaving, or the replay ended).
    int32_t stepsThisFrame = 0;
    int32_t stepsStopped = 0;
    // Leaving the race: 0 not, 1 requested, 2 leaving; the game clock when
    // a guest last sent its leave packet.
    int32_t leaveState = 0;
    uint32_t leaveSentMs = 0;

    bool operator==(const SessionFrameRecord&) const = default;
};
extern SessionFrameRecord MutableSessionFrame;

// Online every computer moves its clock origin by this much per loaded car,
// whatever its own loading took, so that all start their steps alike.
constexpr int32_t OnlineLoadAllowanceMs = 250;
// A stopped local car counts as idle this many steps after it stopped.
constexpr int32_t IdleAfterStopSteps = 800;

// The frame's parts (session_create.cpp, session_frame.cpp, session_exit.cpp, session_step.cpp).
void PerformSessionExit(InRaceSession* session);
// Every car's path follower starts again: at a session's end, and before
// objects enter or leave the world paths' keyed light lists.
void ResetAllCarsForRestart();
void SmoothViewTurn(InRaceSession& session);
// Before each online step: the list of the cars nearest the view made
// again, from the free camera while it runs, else from the viewed car, else
// left empty (view_nearest_cars.cpp).
void KeepNearestCars(InRaceSession& session);
// The replay's part of a step (replay_step.cpp): the input words as the
// step finds them kept before the drivers write theirs, and those the
// drivers changed recorded before the physics step. What the physics step
// and the frame's packets change (automatic gear changes, a car put back
// on the road) is thus never recorded: playing the replay changes it alike.
// While a replay plays, its records of the step are written into the cars
// (1 when the replay ended, which ends or restarts it).
void RecordReplayInputs(Race& race);
void KeepRecordedInputs(Race& race);
int PlayReplayStep(InRaceSession& session, Race& race);
void OnSprReplayEnd(InRaceSession& session);
// The replay controls' part of the frame (replay_controls.cpp): a replay
// that ended starts again; a running seek sets the frame clock so that
// the steps it still needs (at most its share of a frame) are due, and
// ends once the replay reached its target or drifted. ResetReplayControls
// clears the pause and the seek.
void RequestReplayRestart();
void RestartReplayIfEnded();
void PushReplaySeekClock();
void FinishReplaySeekIfReached();
void ResetReplayControls();
// The busy display of a long seek goes once the drive has run its first
// steps with no seek running, and when the session ends.
void EndFastForward(InRaceSession& session, int sessionEnds);
// Loads the car of every slot that has not left the race, moves the frame
// clock's origin past the loading and starts the drive (session_create.cpp).
void SetupSessionCars(InRaceSession& session, int joinRunning);
// The words the session keys switch (session_key_actions.cpp); exported
// read-only as SessionDisplayWords.
SessionDisplayWordsRecord& MutableSessionDisplayWords();
// The player's look keys or buttons of this frame into the look state and
// the rear-mirror request (session_driver_controls.cpp).
void ReadLookControls(InRaceSession& session);
// While nobody drives the player car (none, paused, a replay, a menu over
// the race), the wheel is let go and the live-control time starts again:
// 1 then. Otherwise the steering force of the frame goes to the wheel at
// the pace its change asks for.
int IdleSteeringForceIfNobodyDrives(InRaceSession& session);
void SendSteeringForce(InRaceSession& session);
void ChooseViewedCarIfNone(InRaceSession& session);
// The host sanctions wrong-way driving by the start-phase rules only until
// the race's time limit has passed: once the step counter is past it, the
// flag is cleared. The frame asks it while qualifying.
void CheckSessionTimeLimit();
// A restart or qualifying vote starts the drive again in the new phase.
void RestartSessionDrive(InRaceSession& session);

// Resetting a car onto the road (car_reset_check.cpp, car_road_placement.cpp).

// Puts the car back on the road at the node: its lateral offset stays where
// the car fits on the road and is brought within the outer limits
// otherwise (always when a wheel stands on soft ground); the car is set
// there, reset carefully with the placement heading, and its engine
// started at idle.
void PlaceCarOnPathNode(CarObject& car, const RoadPlace& node);
// 1 when a wheel stands on soft ground (surface kinds 4 and 8).
int AnyWheelOnSoftGround(const CarObject& car);
// CheckResetPosition against the current path and the given cars of the
// race's slots in slot order (null for an empty slot).
int CheckResetPlace(CarObject& car, CarPosRecord& request, int ignoredSlot, CarObject* const* slotCars,
                    int slotCount);
// The offsets across the road at which the whole car (halfWidth each
// side) lies between the road's edges and within the outer limits; low
// exceeds high on a road narrower than the car.
void GetDrivableOffsets(const RoadPlace& road, float halfWidth, float& low, float& high);
// A car set on the road at a node: an offset that
// keeps the whole car between the road's edges stays, unless forced;
// otherwise the offset is brought within the drivable offsets (a NaN to
// the left one, a road narrower than the car to its middle). True when the
// placement took over the offset.
bool KeepOffsetOnRoad(const RoadPlace& road, float halfWidth, bool forced, float& offset);
// The point at a lateral offset (m) across the road's centre (16.16,
// rounded per axis; the centre's height).
FixedVector RoadPointAtOffset(const RoadPlace& road, float offset);

// ---------------------------------------------------------------------------
// The start lights went green: every car of the race's player slots starts
// its lap timing (car_race_step.cpp).
void StartLapTimingOfRaceCars();

// The car's race parts (car_pit_lane.cpp, car_pit_stop.cpp,
// car_race_messages.cpp, car_layout_route_check.cpp).

// A four-byte game packet [type][a][b][c]; recorded ones are kept in the
// replay being recorded as well.
void QueueCarPacket(uint8_t type, int a, int b, int c, bool recorded = false);
// The layout's route checks of a car's step: the
// circles it touches (a local car's wrong route or restricted area is
// penalised) and the gate it watches, whose crossing times the car.
void CheckRouteCircles(CarObject& car);
void CheckRouteGates(CarObject& car);
// The slot's orders, or the orders of no slot (no repair, no refuelling).
CarSlotOrders GetSlotOrders(int slot);
// The car stopped in a pit box on this step: the stop starts, with work
// or (a penalty to serve, or passing through) without.
void StartPitStop(CarObject& car, const CarSlotOrders& orders);
// The running pit work of one step: the current item, or refuelling.
void RunPitWork(CarObject& car, const CarSlotOrders& orders, float dt);
// The car moved off after its stop: the stop's time is reported, and a
// stop-go is served or given again.
void LeavePitBox(CarObject& car, const CarSlotOrders& orders);
// The penalty code a speeding code (drive-through 1, stop-go 3, 30 s 5,
// 45 s 6) gives from the car's penalty state; 0 none.
int SpeedingPenalty(int code, int penaltyState);
// Whether the car stands within reach of one of the world's pit boxes.
bool IsCarInPitBox(const CarObject& car);

// The car block of a car with forced set-up and colour indexes (-1 none)
// and the colour file name to load (null: the profile's chosen one).
void FillCarBlock(PlayerCarBlock& block, const char* carName, int forcedSetup, int forcedColour,
                  const char* colourName);
// The lesson drive and its hooks emptied (ResetSessionTables).
void ResetLessonRun();
