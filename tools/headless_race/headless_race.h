// A whole race without drawing, run in this process through the program's
// own session: a site of the data builder's folder loaded (with a layout,
// when one is named), a race of robot drivers whose input words are written
// in every step (throttle, brake and steering toward the path, or through
// the layout's gates) or of the program's AI drivers, start lights, laps,
// finish and exit. The
// headless race program, its test and its benchmark share it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct Race;

struct HeadlessRaceOptions {
    int cars = 20;        // 1..32
    int laps = 2;         // race length in laps
    int frameMs = 16;     // game time per frame
    int site = 0;         // index in the site table
    int configuration = 1;
    int maxSeconds = 900; // the race is given up after this much game time
    int traceEvery = 100; // steps between the cars' state lines; 0 none
    int reversed = 0;     // the configuration driven the other way
    // The world's random seed at the start: it draws the AI drivers'
    // reactions to the start lights (the lights go out at the same step
    // whatever the seed). Another seed is another draw of the same race.
    int seed = 11037;
    // The program's AI drivers race instead of the robots, at this skill
    // (0..4). A car without a knowledge file for the configuration gets
    // one the harness builds in memory from the route's centre line.
    int aiDrivers = 0;
    int aiSkill = 4;
    // Short codes of the cars, separated by commas, given to the slots in
    // turn; empty: every slot drives the robots' car.
    std::string carCodes;
    // A layout of the layout folder ("data\\layout\\<name>.lyt") placed on
    // the site before the race, record by record through the edits every
    // participant applies; empty: none. Its start position and route make
    // the race an autocross: the robots drive through its gates in the
    // order their lap timing watches them, and the gates time the laps.
    std::string layout;
    // The race is one driver's hot lap: a single robot in the local
    // driver's slot, timed as a hot lap, its input words passed through the
    // controller as a player's are (needs cars 1). Its replay is one the
    // replay check accepts.
    int hotLap = 0;
    // One robot more, behind the others on the grid, drives the player's
    // car from the local driver's slot: its input words pass through the
    // controller as a player's do, beside the robots or AI drivers of the
    // other slots (cars + 1 cars race).
    int playerCar = 0;
    // The race is recorded as a single-player replay and saved as
    // "data\\spr\\<name>.spr" (replacing one of that name); empty: not kept.
    std::string recordName;
    // Called once the session has set up the race and its cars, before the
    // first step (null: nothing); false gives the race up.
    bool (*prepare)(Race& race) = nullptr;
    // Called after the drivers of every step (null: nothing).
    void (*watch)(Race& race) = nullptr;
    // With this set the race is drawn: the session runs with graphics on
    // (the caller has made the device) and this installs the drawing's
    // hooks once the race's are in place.
    void (*installDrawing)() = nullptr;
    // Called after every frame of the session (null: nothing): a drawn
    // race ends and presents its frame here.
    void (*frame)(Race& race) = nullptr;
};

// What the race showed of its drivers, watched in every step from the
// lights going out until each car finished.
struct HeadlessRaceFigures {
    int finishers = 0;
    float longestStuckSeconds = 0;  // the longest time a car got no farther along the route
    int longestStuckSlot = -1;
    float distanceMetres = 0;       // driven by all cars together
    float outsideShare = 0;         // of that distance, outside the route's outer limits
    int contacts = 0;               // contacts begun between two cars
    int rollOvers = 0;              // a car turned past its side, counted once till it stands again
    int lostCars = 0;               // cars the race found outside the world
    float deepestBelowRoad = 0;     // m: the farthest a car fell below the route's nearest node
    int offSurface = 0;             // times a car's centre came more than OffSurfaceMetres off the ground
    float farthestOffSurface = 0;   // m: the most a car's centre stood off its standing height over the ground
    // A line per lost car, per roll-over and per time a car came off the
    // surface: where it was (race second, route node, metres across the
    // route and the route's outer limits there) and how far off the ground
    // it stood.
    std::vector<std::string> worldEvents;
    // Per slot: the car's code, its best lap and its knowledge's lap time
    // (s; 0 when none), the fuel it burned per lap over the laps it timed
    // from line to line and its knowledge's fuel per lap (litres; 0 when
    // none), and the share of grip its AI driver counts on at the race's
    // end (1 for a sound car, down to one half worn or damaged; 1 for a
    // robot).
    std::string carCode[32];
    float bestLapSeconds[32] = {};
    float knowledgeLapSeconds[32] = {};
    float fuelPerLap[32] = {};
    float knowledgeFuelPerLap[32] = {};
    float gripShare[32] = {};
};

// How long a car has got no farther along the route: the steps since it
// last passed the farthest node it had reached. A car that rocks or
// jiggles in place, or backs away, stands for as long as it gets no
// farther; one standing in its box for its stop does not stand. A car
// with no node on the route (beside the road on its way out of a pit box)
// stands while it is slower than StandingSpeed. A car put back on the road
// by a reset goes on standing until it gets farther than the place it was
// put on, wherever that lies: one put back behind and racing on regains
// the ground it was put back by, and does not stand meanwhile; one put
// back ahead has not moved on by being put there.
struct RouteProgressWatch {
    static constexpr float StandingSpeed = 1.0f;  // m/s
    int64_t progress = 0;   // nodes along the route since the first node seen
    int64_t farthest = 0;   // the most progress reached
    int lastNode = -1;      // the node of the last step with one; -1 none yet
    int standingSteps = 0;
    bool putBackPending = false;  // put back, and not yet seen on a node since

    // One step of the car at node of a route of nodeCount nodes (node -1:
    // none), at speed (m/s), servedInBox while its pit stop holds it,
    // putBack when a reset put it on the road since the last step.
    // Returns the steps it has now stood.
    int Step(int node, int nodeCount, float speed, bool servedInBox, bool putBack = false);
};

// One row of the race's results as the race confirmed them, in order of
// place.
struct HeadlessRaceResult {
    std::string driver;      // the player's name
    std::string car;         // the car's short code
    int laps = 0;            // laps completed
    uint32_t totalTime = 0;  // hundredths, time penalties included
    uint32_t bestLap = 0;    // hundredths
    int flags = 0;           // the result's Result... bits
    int pitStops = 0;

    bool operator==(const HeadlessRaceResult&) const = default;
};

// What one run leaves behind: the trace text (every processed packet, the
// cars' state every traceEvery steps, the cars' laps and times and the
// results), the results and its summary.
struct HeadlessRaceOutcome {
    int loaded = 0;         // the world, the race and every car were set up
    int finished = 0;       // every car finished within maxSeconds
    int worldLoaded = 0;    // the site's configuration loaded
    int racingRoute = 0;    // it has a racing route (laps, timing, AI)
    int recorded = 0;       // the replay asked for was saved
    uint32_t steps = 0;     // race steps run
    uint32_t greenStep = 0; // the first step with the start lights out; 0 they never went out
    std::string trace;
    uint32_t traceCrc = 0;  // check value of the whole trace
    std::string trackName;  // the site and configuration raced ("Brennick Sprint")
    int laps = 0;           // the race's length as set: one lap on a route that is no loop or a hot lap
    std::vector<HeadlessRaceResult> results;
    HeadlessRaceFigures figures;
};

// Every table of the subsystems a headless race uses set back (the world
// freed), and their hooks installed as the program installs them.
void ResetEverything();
void InstallRaceHooks();

// The robot of a layout race for one car of a race that runs in a window:
// held on the grid until the start lights go out, then through the
// layout's gates in the order its lap timing watches them. slot keeps its
// memory apart from other cars'. InstallRobotController makes the
// controller give back the player's car's words, as a player's controller
// would, so that a robot can drive the local driver's car.
struct CarObject;
void DriveCarThroughLayoutGates(CarObject& car, int slot);
void InstallRobotController();

// The site's name and the configuration's as the menus show them
// ("Brennick Sprint"), and "reversed" after them when it is.
std::string HeadlessRaceTrackName(const HeadlessRaceOptions& options);

// The laps the race runs: its length as set (one on a route that is no
// loop, whatever was asked), and one for a hot lap.
int HeadlessRaceLaps(const HeadlessRaceOptions& options, const Race& race);

// Runs the race in the current folder (the data builder's output) with
// every table reset first and after.
HeadlessRaceOutcome RunHeadlessRace(const HeadlessRaceOptions& options);

// What playing a recorded replay through to its end showed.
struct HeadlessReplayOutcome {
    int opened = 0;       // the replay opened and its race was set up
    int ended = 0;        // it played to its end record
    int drifted = 0;      // a checksum differed: driftStep is the first
    uint32_t driftStep = 0;
    int corrupt = 0;      // a record named what does not exist
    std::string problem;
    uint32_t steps = 0;   // race steps played
    int checksums = 0;    // checksum records compared and found equal
    std::string trace;    // every processed packet, as the race's trace has them
    std::vector<HeadlessRaceResult> results;
};

// Plays "data\\spr\\<name>.spr" in the current folder through the program's
// own session, as the replay viewer does, with frames of frameMs, giving up
// after maxSeconds of game time; every table reset first and after. The
// cars' state goes into the trace after each frame that ends on a multiple
// of traceEvery steps (0: never; frames of 10 ms end on every step), and
// frame is called after every frame, as a race's is (null: nothing).
HeadlessReplayOutcome PlayHeadlessReplay(const std::string& name, int frameMs, int maxSeconds, int traceEvery = 0,
                                         void (*frame)(Race& race) = nullptr);
