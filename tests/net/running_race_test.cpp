// Game packets during a running race: a host with two guests drives a race
// on a site the data builder writes, each player's car loaded and placed by
// the program's own drive start and every frame run through the session.
// Joins, leaves, votes, resets, pit requests and penalties arrive through
// their packets and change the race; what each should change is checked.
#include <algorithm>
#include <cmath>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "net_fixture.h"
#include "support/built_game.h"
#include "vehicle/services.h"
#include "world/services.h"

namespace {

// Hollowmere, configuration 1: a lap with start places and pit boxes.
constexpr int LapSite = 0, LapConfiguration = 1;
constexpr const char* TestCar = "WQ SPORT";
constexpr int FrameMs = 10;
// Frames for a decided vote to act: its online countdown with several
// connections (300) and the processing delay.
constexpr int DecidedVoteFrames = 330;
// Frames past the set-up's start after which a car that joins stays: 12 s
// of racing after the lights.
constexpr int LateJoinFrames = 1100;

std::string GameFolder()
{
    static BuiltGame game(std::string(QV_BINARY_DIR) + "/tests/net/running_game_");
    return game.path;
}

// The heading (rad) a car faces: its forward axis about the vertical.
double CarHeading(const CarObject& car) { return std::atan2(-car.rotation.m[1], car.rotation.m[4]); }

// The angle between two headings, in 0..pi.
double HeadingApart(double a, double b)
{
    const double d = std::fmod(std::fabs(a - b), 2 * std::numbers::pi);
    return d > std::numbers::pi ? 2 * std::numbers::pi - d : d;
}

void RunFrames(int frames)
{
    for (int i = 0; i < frames && CurrentSession; ++i) {
        GameTimeRecord time = GameTime;
        time.clockMs += FrameMs;
        time.frameStepMs = FrameMs;
        time.realElapsedMs = FrameMs;
        SetGameTime(time);
        UpdateGameFrame();
        NetUpdate(0);
        DeliverGuestBundles();
        UpdateSession(CurrentSession);
    }
}

const RacePlayer* Player(int playerId)
{
    const int at = CurrentRace ? FindPlayerIndexById(*CurrentRace, playerId) : -1;
    return at < 0 ? nullptr : &CurrentRace->players[at];
}

CarObject* CarOfPlayer(int playerId)
{
    const RacePlayer* slot = Player(playerId);
    return slot ? slot->car : nullptr;
}

void Send(int sender, const Bytes& packet) { HandleGamePacket(sender, packet.data(), int(packet.size())); }

Bytes Control(int subType, int byte2 = 0, int byte3 = 0)
{
    return {GpRaceControl, uint8_t(subType), uint8_t(byte2), uint8_t(byte3)};
}

// The player ids of the race's slots in slot order.
std::vector<int> SlotIds()
{
    std::vector<int> ids;
    for (int i = 0; CurrentRace && i < RaceSlotsInUse(*CurrentRace); ++i)
        ids.push_back(CurrentRace->players[i].descriptor.playerId);
    return ids;
}

// The player ids of the last grid order processed.
std::vector<int> GridOrderSent;

void NoteGridOrder(uint32_t, int, const uint8_t* packet, int length)
{
    if (packet[0] != GpPlayerOrder || length < 4)
        return;
    GridOrderSent.clear();
    for (int i = 0; i < packet[1] && 4 + i < length; ++i)
        GridOrderSent.push_back(packet[4 + i]);
}

// A guest's car on its last lap with the host's required pit stop, its
// timing at the given split of that lap, makes its first stop.
void MakeFirstStopOnLastLap(int timingState)
{
    MutableRaceOptions.raceFlags |= RaceFlagPitStopRequired;
    CarObject& car = *CarOfPlayer(2);
    car.race.lapCount = GetLapCount(*CurrentRace) - 1;
    car.race.timingState = timingState;
    Send(1, {GpPitStopMade, 2, 0, 0});
}

// A lap time packet of a player: laps done and the lap's time.
Bytes LapTime(int playerId, int laps, int32_t hundredths)
{
    Bytes packet = MakePacket(GpLapTime, 12);
    packet[1] = uint8_t(playerId);
    packet[2] = uint8_t(laps);
    std::memcpy(packet.data() + 4, &hundredths, sizeof hundredths);
    const int32_t total = hundredths * laps;
    std::memcpy(packet.data() + 8, &total, sizeof total);
    return packet;
}

Bytes Join(int connection, int type, int playerId, const char* name)
{
    Bytes packet = MakePacket(GpPlayerJoins, 68);
    PlayerDescriptor d;
    CopyFixedString(d.name, name, PlayerNameSize);
    d.connection = uint8_t(connection);
    d.type = uint8_t(type);
    d.playerId = uint8_t(playerId);
    std::memcpy(packet.data() + 4, &d, sizeof d);
    return packet;
}

// A car information packet for a player: the car block of the named car,
// its set-up enciphered under the player's key.
Bytes CarInfo(int playerId, const char* carName)
{
    RacePlayer sender;
    sender.descriptor = Player(playerId)->descriptor;
    SetPlayerCarFromName(sender.carBlock, TestCar);
    CopyFixedString(sender.carBlock.carName, carName, CarFullNameSize);
    JoinRecord record;
    record.bytes[0] = GpCarInfo;
    FillJoinRecordBlock(sender, record);
    return Bytes(record.bytes, record.bytes + JoinRecordSize);
}

// Whether the player's slot holds the named car's block with the set-up
// an AI driver of it gets (the block arrived deciphered).
bool HasCarOf(int playerId, const char* carName)
{
    const RacePlayer* slot = Player(playerId);
    if (!slot || std::strcmp(slot->carBlock.carName, carName) != 0)
        return false;
    PlayerCarBlock expected;
    SetAiPlayerCar(expected, 0, carName);
    return std::memcmp(&expected.setup, &slot->carBlock.setup, sizeof expected.setup) == 0;
}

// An AI driver of the host as the program fills it for the chosen car,
// joined under the given player id as the host admits it; 0 when its
// descriptor was refused or its car did not load. Its car's place when it
// joined is kept.
FixedVector AiJoinPlace;
int JoinFilledAiDriver(int playerId)
{
    DriverNameEntry entry;
    CopyFixedString(entry.name, "AI 1", PlayerNameSize);
    PlayerDescriptor d;
    if (!FillAiDriverInfo(d, entry, entry.gender, TestCar))
        return 0;
    d.playerId = uint8_t(playerId);
    Bytes packet = MakePacket(GpPlayerJoins, 68);
    std::memcpy(packet.data() + 4, &d, sizeof d);
    Send(0, packet);
    RunFrames(20);
    if (!CarOfPlayer(playerId))
        return 0;
    AiJoinPlace = CarOfPlayer(playerId)->position;
    return 1;
}

// How far (m) the player's car is from where it joined.
double DistanceFromJoin(int playerId)
{
    const CarObject* car = CarOfPlayer(playerId);
    if (!car)
        return 0;
    const double dx = (car->position.x.raw - AiJoinPlace.x.raw) / 65536.0;
    const double dy = (car->position.y.raw - AiJoinPlace.y.raw) / 65536.0;
    return std::sqrt(dx * dx + dy * dy);
}

// Whether the host dropped the first guest (it is kicked, or already gone
// with its driver).
bool GuestDropped()
{
    const Connection& guest = ConnectionTable.connections[1];
    return guest.kickState != KickNone || guest.leaving || ConnectionTable.count == 2;
}

// Whether the car stands within a few metres of one of the site's pit boxes.
bool InPitBox(const CarObject* car)
{
    if (!car)
        return false;
    FixedVector boxes[64];
    const int count = GetPitBoxPositions(boxes, 64);
    for (int i = 0; i < count; ++i) {
        const double dx = (car->position.x.raw - boxes[i].x.raw) / 65536.0;
        const double dy = (car->position.y.raw - boxes[i].y.raw) / 65536.0;
        if (dx * dx + dy * dy < 8.0 * 8.0)
            return true;
    }
    return false;
}

// A set-up change that a pit stop brings to a car: the front axle's
// compound, and the compound it had.
constexpr int FrontAxle = 1;
struct CompoundChange {
    int from = 0, to = 0;
};
CompoundChange FrontCompoundChange;

// A wheel of the axle given new tyres of a compound.
Wheel NewTyres(const CarObject& car, const Wheel& wheel, int compound)
{
    Wheel fresh = wheel;
    Axle axle = car.axles[wheel.axleIndex];
    axle.tyreType = compound;
    InitTyreHeat(fresh, axle, car.net.remote);
    return fresh;
}

// Sends the player's set-up with another front compound, one the car
// allows and whose new tyres start at another heat than the fitted one's.
void SendSetupWithOtherFrontCompound(int playerId)
{
    CarObject& car = *CarOfPlayer(playerId);
    CarSetup setup = Player(playerId)->carBlock.setup;
    const int fitted = setup.axles[FrontAxle].tyreType;
    int frontIndex = 0;
    while (frontIndex + 1 < car.wheelCount && car.wheels[frontIndex].axleIndex != FrontAxle)
        ++frontIndex;
    const Wheel& front = car.wheels[frontIndex];
    int other = -1;
    for (int compound = 0; compound < TyreCompoundCount && other < 0; ++compound) {
        CarSetup trial = setup;
        trial.axles[FrontAxle].tyreType = uint8_t(compound);
        ClampSetupToCar(car, trial);
        if (compound != fitted && trial.axles[FrontAxle].tyreType == compound &&
            NewTyres(car, front, compound).segments[0].treadHeat[0] !=
                NewTyres(car, front, fitted).segments[0].treadHeat[0])
            other = compound;
    }
    ASSERT_GE(other, 0) << "the car allows another front compound";
    FrontCompoundChange = {fitted, other};
    setup.axles[FrontAxle].tyreType = uint8_t(other);
    Bytes packet = MakePacket(GpSetup, 124, playerId);
    std::memcpy(packet.data() + 4, &setup, sizeof setup);
    Send(0, packet);
}

// The front wheels wear new tyres of the new compound, and the engine is
// as worn as before.
bool HasNewFrontCompoundOnly(const CarObject& car, float engineHealth)
{
    if (car.axles[FrontAxle].tyreType != FrontCompoundChange.to || car.engine.health != engineHealth)
        return false;
    for (int i = 0; i < car.wheelCount; ++i) {
        const Wheel& wheel = car.wheels[i];
        if (wheel.axleIndex != FrontAxle)
            continue;
        const Wheel fresh = NewTyres(car, wheel, FrontCompoundChange.to);
        if (wheel.flat || wheel.segments[0].treadHeat[0] != fresh.segments[0].treadHeat[0])
            return false;
    }
    return true;
}

class RunningRaceTest : public NetTest {
protected:
    void SetUp() override
    {
        NetTest::SetUp();
        UseBuiltGame(GameFolder());
        if (HasFatalFailure())
            return;
        InstallSessionVehicleHooks();
        InstallNetVehicleHooks();
        InstallNetSessionHooks();
        EditSettings([](SettingsRecord& s) {
            CopyFixedString(s.selectedCar, TestCar, sizeof s.selectedCar);
            s.carsPerGuest = 1;
        });
        StartHostWithTwoGuests();
        // The guests are played by the test and answer no state check, so
        // the host holds its checks rather than drop them as late.
        MutableStateCheck.hold = 1;
        ASSERT_EQ(LoadSiteNow(SiteTable[LapSite].name, LapConfiguration, 0), 1);
        // The host's driver, and one driver of each guest: player ids 1, 2, 3.
        Race& race = StartRace({0, 1, 2});
        for (int i = 0; i < 3; ++i) {
            PlayerSlotRename(race, i, ConnectionTable.connections[i].name, nullptr);
            PlayerCarBlock block;
            SetPlayerCarFromName(block, TestCar);
            PlayerSlotSetCarBlock(race, i, block);
        }
        SetRaceLengthByte(race, 3);
        race.startCountdown = 2;
        MutableRaceOptions.raceFlags |= RaceFlagCarReset;
        SetGameKind(GameKindRacing);
        SetRacePhase(1);
        // Each car joins the session (loaded from its car block), then the
        // drive starts with every car on its grid place.
        InRaceSession* session = CreateSession(nullptr, 0, 0);
        ASSERT_NE(session, nullptr);
        for (int i = 0; i < 3; ++i) {
            PlayerSlotAddCarToSession(race, i);
            ASSERT_NE(race.players[i].car, nullptr) << "every player's car loads";
        }
        StartDrive(session, 0, 0, 0);
        // Past the start lights, so that the race's rules apply.
        RunFrames(100 * CurrentRace->startCountdown + 200);
        ASSERT_TRUE(HasRaceStarted());
        TakeLog();
    }
    void TearDown() override
    {
        if (CurrentSession) {
            RequestSessionExit();
            UpdateSession(CurrentSession);
        }
        NetTest::TearDown();
        FreeWorld();
        ResetWorldTables();
        ResetVehicleTables();
    }
};

// Packets from their senders, the frames run after them, and what the race
// shows then.
struct RaceCase {
    const char* name;
    std::function<void()> send;
    int frames;
    std::function<bool()> changed;
    const char* shown;  // part of a message the race shows; "" for none
};

const RaceCase Cases[] = {
    // Joins: an AI driver of the host joins the running race and sends its
    // car, whose set-up arrives deciphered and whose car leaves the pits;
    // within the race's first 12 s the host sends such a car out again; a
    // guest's second driver is beyond its one car and told to leave.
    {"host's AI driver joins",
     [] {
         RunFrames(LateJoinFrames);
         Send(0, Join(0, PlayerAi, 4, "Robot 1"));
     },
     20, [] { return CurrentRace->playerCount == 4 && HasCarOf(4, TestCar) && Player(4)->car; },
     "Robot 1 left the pits (WQ SPORT)"},
    // The AI driver the program fills for the chosen car (its pit strategy
    // from its knowledge) joins in its pit box beside the route's road,
    // waits out its start, drives out along the pit line and races on the
    // route: within 40 s it is far from its box, placed on the route.
    {"the program's AI driver joins and races",
     [] {
         RunFrames(LateJoinFrames);
         ASSERT_EQ(JoinFilledAiDriver(4), 1);
     },
     4000,
     [] {
         const RacePlayer* slot = Player(4);
         return slot && slot->ai && slot->descriptor.pitStrategy[0] > 0 &&
                slot->car->follower && slot->car->follower->position >= 0 && DistanceFromJoin(4) > 300;
     },
     "AI 1 left the pits (WQ SPORT)"},
    {"a join in the race's first seconds is sent out", [] { Send(0, Join(0, PlayerAi, 4, "Robot 1")); }, 20,
     [] { return CurrentRace->playerCount == 3 && !Player(4); }, "Robot 1 left the pits"},
    // Car information from a guest for its driver, who has a car: the car
    // stays, and the host drops a guest whose car is unknown or not allowed.
    {"a second car for a driver", [] { Send(1, CarInfo(2, TestCar)); }, 1,
     [] { return Player(2) && Player(2)->car && ConnectionTable.connections[1].kickState == KickNone; },
     "Guest1 already has a car"},
    {"a car not allowed",
     [] {
         MutableRaceOptions.allowedCars &= ~(1u << FindCarByName(TestCar));
         Send(1, CarInfo(2, TestCar));
     },
     1, [] { return GuestDropped(); }, "Unknown car - guest disconnected"},
    {"an unknown car", [] { Send(1, CarInfo(2, "NO SUCH CAR")); }, 1,
     [] { return GuestDropped(); },
     "Unknown car refused : NO SUCH CAR"},
    {"a guest's second driver is refused", [] { Send(1, Join(1, PlayerAi, 5, "Robot 2")); }, 20,
     [] { return CurrentRace->playerCount == 3 && !Player(5) && Player(2) && Player(2)->car; }, ""},
    // Leaves: to the pits (the player stays without a car), to the
    // spectators, and out of the race with a reason.
    {"leave to the pits", [] { Send(1, MakePacket(GpLeaveRace, 4)); }, 1,
     [] { return Player(2) && !Player(2)->car && (Player(2)->descriptor.flags & PlayerLeftRace); }, "Guest1 pitted"},
    {"spectate", [] { Send(0, Control(7, 3)); }, 1, [] { return !Player(3) && CurrentRace->playerCount == 2; },
     "Guest2 joined the spectators"},
    {"leave on the wrong route", [] { Send(0, Control(9, 2, 2)); }, 1, [] { return !Player(2); },
     "Guest1 took the wrong route"},
    // Votes: two of the three connections with drivers decide, one does
    // not, the host's own vote decides alone, and a second identical vote
    // withdraws the first. A decided vote acts after its countdown of 300
    // frames (online, several connections).
    {"two of three vote to end", [] { Send(1, Control(0)); Send(2, Control(0)); }, DecidedVoteFrames,
     [] { return GameKind == GameKindFrontEnd; }, "Guest2 voted to END RACE"},
    {"one of three votes to end", [] { Send(1, Control(0)); }, DecidedVoteFrames,
     [] { return GameKind == GameKindRacing && ConnectionTable.connections[1].gameVote == 1 && SessionVotes.decidedVote == 0; },
     "Guest1 voted to END RACE"},
    {"the host's own vote ends the race", [] { Send(0, Control(0)); }, DecidedVoteFrames, [] { return GameKind == GameKindFrontEnd; },
     ""},
    {"a second vote withdraws the first", [] { Send(1, Control(0)); Send(1, Control(0)); Send(2, Control(0)); },
     DecidedVoteFrames, [] { return GameKind == GameKindRacing && ConnectionTable.connections[1].gameVote == 0; }, ""},
    {"two of three vote to qualify", [] { Send(1, Control(2)); Send(2, Control(2)); }, DecidedVoteFrames,
     [] { return GameKind == GameKindRacing && RacePhase == 2 && ConnectionTable.connections[1].gameVote == 0; },
     "Guest1 voted to QUALIFY"},
    // The host's own qualify request: refused while the race has no
    // qualifying length; with one, it decides and qualifying starts.
    {"a qualify request without a qualifying length", [] { VoteQualify(); }, DecidedVoteFrames,
     [] { return GameKind == GameKindRacing && RacePhase == 1; }, "Can't qualify - Not enabled"},
    {"a qualify request with a qualifying length",
     [] {
         CurrentRace->qualifyMinutes = 10;
         VoteQualify();
     },
     DecidedVoteFrames, [] { return GameKind == GameKindRacing && RacePhase == 2; }, ""},
    // A decided restart sends the grid order of the start order setting:
    // none keeps the slots, random order draws them anew.
    {"a restart keeps the grid without a start order",
     [] {
         GridOrderSent.clear();
         SetGamePacketTrace(NoteGridOrder);
         Send(0, Control(1));
     },
     DecidedVoteFrames,
     [] {
         SetGamePacketTrace(nullptr);
         return RacePhase == 1 && GridOrderSent.empty() && SlotIds() == std::vector<int>{1, 2, 3};
     },
     ""},
    {"a restart orders the grid at random",
     [] {
         EditSettings([](SettingsRecord& s) { s.raceStart = GridOrderRandom; });
         GridOrderSent.clear();
         SetGamePacketTrace(NoteGridOrder);
         Send(0, Control(1));
     },
     DecidedVoteFrames,
     [] {
         SetGamePacketTrace(nullptr);
         std::vector<int> sorted = GridOrderSent;
         std::sort(sorted.begin(), sorted.end());
         return RacePhase == 1 && sorted == std::vector<int>{1, 2, 3} && SlotIds() == GridOrderSent;
     },
     ""},
    // A guest's restart vote three seconds into the race comes too early:
    // every vote is cancelled.
    {"an early restart vote", [] { Send(2, Control(0)); Send(1, Control(1)); }, 20,
     [] { return GameKind == GameKindRacing && ConnectionTable.connections[1].gameVote == 0; }, "Vote cancelled"},
    // Pit requests: one car, or every car, back to the pit lane.
    {"one car to the pits", [] { Send(0, Control(10, 2, 1)); }, 1,
     [] { return InPitBox(CarOfPlayer(2)) && !InPitBox(CarOfPlayer(3)); }, "Guest1 returned to the pit lane"},
    {"every car to the pits", [] { Send(0, Control(11, 0, 1)); }, 1,
     [] { return InPitBox(CarOfPlayer(1)) && InPitBox(CarOfPlayer(2)) && InPitBox(CarOfPlayer(3)); },
     "All cars returned to the pit lane"},
    // Penalties and pit stops of a guest's car.
    {"drive-through", [] { Send(1, {GpPenalty, 2, PenaltyDriveThroughGiven, 2}); }, 1,
     [] { return CarOfPlayer(2)->race.result.penaltyState == PenaltyDriveThroughGiven; },
     "Guest1 : DRIVE-THROUGH PENALTY"},
    {"time penalty", [] { Send(1, {GpTimePenalty, 2, 45, 2}); }, 1,
     [] { return CarOfPlayer(2)->race.result.timePenalty == 4500; }, ""},
    {"pit stop made", [] { Send(1, {GpPitStopMade, 2, 0, 0}); }, 1,
     [] { return CarOfPlayer(2)->race.result.pitStops == 1; }, "Guest1 made a pit stop"},
    // With a pit stop required, a first stop on the last lap is in time
    // before that lap's first split and too late after it.
    {"a required stop before the last lap's first split", [] { MakeFirstStopOnLastLap(2); }, 10,
     [] { return CarOfPlayer(2)->race.result.penaltyState == PenaltyNone; }, ""},
    {"a required stop after the last lap's first split", [] { MakeFirstStopOnLastLap(3); }, 10,
     [] { return CarOfPlayer(2)->race.result.penaltyState == Penalty30Seconds; }, "Guest1 : 30 SECOND TIME PENALTY"},
    // A serviced pit stop and a set-up change at one mend the car but not
    // its engine; a new compound comes as new tyres of that compound.
    {"a serviced pit stop leaves the engine",
     [] {
         CarOfPlayer(2)->engine.health = 0.5f;
         const int slot = FindPlayerIndexById(*CurrentRace, 2);
         uint8_t plan[4];
         std::memcpy(plan, CurrentRace->players[slot].descriptor.pitStrategy, sizeof plan);
         plan[3] = 1;  // repair the damage
         PlayerSlotSetPitPlan(*CurrentRace, slot, plan);
         Send(1, {GpPitStopMade, 2, 1, 0});
     },
     0, [] { return CarOfPlayer(2)->engine.health == 0.5f; }, ""},
    {"a set-up with another front compound",
     [] {
         CarOfPlayer(2)->engine.health = 0.5f;
         SendSetupWithOtherFrontCompound(2);
     },
     0, [] { return HasNewFrontCompoundOnly(*CarOfPlayer(2), 0.5f); }, ""},
};

// A new fastest lap from a car's second lap on is announced once, 400
// frames after it was made; a slower lap announces nothing.
TEST_F(RunningRaceTest, AFastestLapIsAnnouncedOncePerNewFastestLap)
{
    const auto count = [](const std::string& log) {
        int n = 0;
        for (size_t at = log.find("Fastest lap"); at != std::string::npos; at = log.find("Fastest lap", at + 1))
            ++n;
        return n;
    };
    Send(1, LapTime(2, 2, 9000));
    Send(2, LapTime(3, 2, 9500));
    RunFrames(390);
    EXPECT_EQ(count(TakeLog()), 0) << "the notice waits its 400 frames";
    RunFrames(20);
    std::string log = TakeLog();
    EXPECT_EQ(count(log), 1) << log;
    EXPECT_NE(log.find("1:30.00 by Guest1"), std::string::npos) << log;

    Send(2, LapTime(3, 2, 8800));
    RunFrames(410);
    log = TakeLog();
    EXPECT_EQ(count(log), 1) << log;
    EXPECT_NE(log.find("1:28.00 by Guest2"), std::string::npos) << log;
    RunFrames(500);
    EXPECT_EQ(count(TakeLog()), 0);
}

TEST_F(RunningRaceTest, EachPacketChangesTheRunningRace)
{
    for (const RaceCase& c : Cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.send();
        RunFrames(c.frames);
        const std::string log = TakeLog();
        EXPECT_TRUE(c.changed()) << log;
        if (c.shown[0]) {
            EXPECT_NE(log.find(c.shown), std::string::npos) << log;
        }
    }
}

// A car reset at a path node faces along the road there, whatever way the
// car faced before: the heading comes from the road halfway to the next
// node, not from the car.
TEST_F(RunningRaceTest, AResetCarFacesAlongTheRoadAtItsNode)
{
    CarObject& car = *CarOfPlayer(2);
    const double before = CarHeading(car);
    // The node whose road points furthest from the car.
    int node = -1;
    double apart = 0, along = 0;
    RoadPlace road, chosen;
    for (int n = 0; n < GetCarPathHooks().pathNodeCount(); ++n) {
        if (!GetCarPathHooks().roadPlace(n, road))
            continue;
        const double heading = std::atan2(-road.direction.x, road.direction.y);
        if (HeadingApart(heading, before) > apart) {
            apart = HeadingApart(heading, before);
            node = n;
            along = heading;
            chosen = road;
        }
    }
    ASSERT_GE(node, 0);
    ASSERT_GT(apart, 1.0);
    Bytes reset = MakePacket(GpCarReset, 24, 2);
    const int32_t x = chosen.centre.x.raw, y = chosen.centre.y.raw, z = chosen.centre.z.raw + FixedFromMetres(0.5).raw;
    const float offset = 0;
    std::memcpy(reset.data() + 4, &node, 4);
    std::memcpy(reset.data() + 8, &offset, 4);
    std::memcpy(reset.data() + 12, &x, 4);
    std::memcpy(reset.data() + 16, &y, 4);
    std::memcpy(reset.data() + 20, &z, 4);
    Send(0, reset);
    EXPECT_EQ(car.position.x.raw, x);
    EXPECT_EQ(car.position.y.raw, y);
    EXPECT_LT(HeadingApart(CarHeading(car), along), 0.01) << "the car faces along the road";
}

// Little-endian bytes of a 16- or 32-bit field written into a packet.
void PutField(Bytes& packet, int at, int32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        packet[size_t(at + i)] = uint8_t(uint32_t(value) >> (8 * i));
}

// Timing packets of a car driven on another computer: a split sets its
// timing state (the timing point it expects next) and its last time; the
// timing state handed over with a car sets each field where it belongs.
TEST_F(RunningRaceTest, TimingPacketsOfARemoteCarSetItsTimingState)
{
    CarObject& car = *CarOfPlayer(2);
    ASSERT_EQ(car.net.remote, 1);
    Bytes split = MakePacket(GpSplitTime, 8, 2);
    split[2] = 3;  // split number
    PutField(split, 4, 5000, 4);
    Send(1, split);
    EXPECT_EQ(car.race.timingState, 3);
    EXPECT_EQ(car.lap.lastTime, 5000);

    Bytes timing = MakePacket(GpTimingState, 20, 2);
    timing[2] = 4;  // split number
    timing[3] = 1;  // timing flag
    PutField(timing, 6, 6, 2);
    PutField(timing, 8, 7000, 4);
    PutField(timing, 12, -150, 4);
    PutField(timing, 16, 30000, 4);
    Send(1, timing);
    EXPECT_EQ(car.race.timingState, 4);
    EXPECT_EQ(car.race.lastCheckpoint, 1);
    EXPECT_EQ(car.race.lapCount, 6);
    EXPECT_EQ(car.lap.lastTime, 7000);
    EXPECT_EQ(car.lap.previousLapDifference, -150);
    EXPECT_EQ(car.lap.totalTime, 30000);
}

// Once the winner has crossed the line, a car a lap down takes the flag at
// its next crossing and gets its row, as its own lap timing marked it
// finished. The winner's crossing counts, not its row's total: a penalty
// that puts the winner's total after the lapped car's crossing leaves that
// car's finish (and the stops in its row) no less recorded. A car that
// crossed before the winner runs on.
TEST_F(RunningRaceTest, ALappedCarCrossingAfterThePenalisedWinnerGetsItsRow)
{
    struct Case {
        const char* what;
        uint8_t winnerPenalty;
        int32_t crossingAfterWinner;  // hundredths; negative before
        bool recorded;
    };
    const Case cases[] = {
        {"after the winner without a penalty", PenaltyNone, 1000, true},
        {"after the winner, within its 30 s penalty", Penalty30Seconds, 1000, true},
        {"before the winner", Penalty30Seconds, -1000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        const int laps = GetLapCount(*CurrentRace);
        const int32_t winnerTotal = 9000 * laps;
        CarSetPenalty(*CarOfPlayer(2), c.winnerPenalty, 0);
        Send(1, LapTime(2, laps, 9000));
        ASSERT_EQ(RaceResultRows(*CurrentRace), 1) << "the winner's row";

        Bytes lapped = LapTime(3, laps - 1, 9000);
        PutField(lapped, 8, winnerTotal + c.crossingAfterWinner, 4);
        Send(2, lapped);
        const Race& race = *CurrentRace;
        const RaceResult* row = nullptr;
        for (int i = 0; i < RaceResultRows(race); ++i)
            if (race.results[i].playerId == 3)
                row = &race.results[i];
        EXPECT_EQ(row != nullptr, c.recorded);
        EXPECT_EQ(CarOfPlayer(3)->race.result.finished, c.recorded ? 1 : 0);
        if (row) {
            EXPECT_EQ(row->laps, laps - 1);
        }
    }
}

// A rename to the name of another connection's driver is refused. The
// computer that sent it says why and puts its name setting back to the
// name its connection still has, and its plate to its player's; the others
// ignore the packet.
TEST_F(RunningRaceTest, ARenameToAnotherDriversNameGivesTheSenderItsNameBack)
{
    for (const int sender : {0, 1}) {
        SCOPED_TRACE(sender == 0 ? "sent by this computer" : "sent by another");
        EditSettings([](SettingsRecord& s) { CopyFixedString(s.plyName, "Guest2", sizeof s.plyName); });
        EditPlayerProfile([](PlayerProfileRecord& p) { std::memcpy(p.numberPlate, "NEWPLATE", 8); });
        Bytes rename = MakePacket(GpRename, 36);
        CopyFixedString(reinterpret_cast<char*>(rename.data() + 4), "Guest2", PlayerNameSize);
        std::memcpy(rename.data() + 28, "NEWPLATE", 8);
        Send(sender, rename);
        const bool own = sender == 0;
        EXPECT_STREQ(Settings.plyName, own ? "Host" : "Guest2");
        EXPECT_EQ(std::memcmp(PlayerProfile.numberPlate, own ? Player(1)->descriptor.plate : "NEWPLATE", 8), 0);
        EXPECT_EQ(Shown("Can't have the same name as another driver"), own);
        EXPECT_STREQ(ConnectionTable.connections[sender].name, own ? "Host" : "Guest1");
    }
}

// Whether the current bundle holds a packet that begins with these bytes.
bool BundleHolds(const Bytes& start)
{
    const uint8_t* begin = GameBundle.bytes + GameBundleHeaderSize;
    const uint8_t* end = GameBundle.bytes + GameBundle.bytes[0];
    return std::search(begin, end, start.begin(), start.end()) != end;
}

// A car handed over to this computer's driver: the player becomes local,
// its car the player car on the set-up the slot holds, and this computer
// tells every other the new driver's figure and helmet where they differ
// from the player's.
TEST_F(RunningRaceTest, ACarTakenOverHereTakesItsSetUpAndSendsTheNewDriversLooks)
{
    // This computer is the second guest's, whose driver left its own car.
    Send(0, Control(7, 3));
    ASSERT_EQ(Player(3), nullptr);
    MutableConnectionTable.ownIndex = 2;
    const uint8_t newFigure = uint8_t(Player(2)->descriptor.figure + 1);
    EditPlayerProfile([&](PlayerProfileRecord& p) {
        p.driverFigure = newFigure;
        CopyFixedString(p.helmetSkin, "HELM2", sizeof p.helmetSkin);
    });
    const uint8_t firstGuest = ConnectionTable.connections[1].ucid, secondGuest = ConnectionTable.connections[2].ucid;
    Send(1, {GpTakeOver, 2, secondGuest, 0});  // the first guest offers its car
    Send(2, {GpTakeOver, 1, firstGuest, 0});   // this computer's driver asks for it
    const RacePlayer& slot = *Player(2);
    EXPECT_EQ(slot.descriptor.connection, 2);
    EXPECT_EQ(slot.descriptor.type, PlayerLocal);
    ASSERT_NE(slot.car, nullptr);
    EXPECT_EQ(GetSessionPlayerCar(*CurrentSession), slot.car);
    EXPECT_EQ(slot.car->data.setup, &slot.carBlock.setup) << "the car drives on the slot's set-up";
    EXPECT_TRUE(BundleHolds({GpDriverAnimation, 2, newFigure, 0}));
    Bytes helmet = {GpHelmetSkin, 2, 0, 0, 0, 0, 0, 0, 'H', 'E', 'L', 'M', '2', 0};
    EXPECT_TRUE(BundleHolds(helmet));
}

// A track packet in the race setup brings the world in step with it: the
// same track takes the configuration, another track is loaded. Either way
// the host hears at once that the track is loaded.
TEST_F(RunningRaceTest, ATrackPacketLoadsTheTrackAndTellsTheHost)
{
    RequestSessionExit();
    UpdateSession(CurrentSession);
    ASSERT_EQ(GameKind, 1);
    const struct {
        const char* what;
        int site, configuration;
    } cases[] = {
        {"another configuration", LapSite, 2},
        {"another track", 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_GE(SiteTable[c.site].configCount, c.configuration);
        MutableSessionFlags.trackChanging = 0;  // the last change ended (packet 23)
        MutableConnectionTable.connections[0].trackLoaded = 0;
        TakeLog();
        Bytes track = MakePacket(GpTrack, 36, c.configuration);
        CopyFixedString(reinterpret_cast<char*>(track.data() + 4), SiteTable[c.site].name, TrackNameSize);
        Send(0, track);
        ASSERT_NE(CurrentWorld, nullptr);
        EXPECT_STREQ(GetLoadedWorldName(), SiteTable[c.site].name);
        EXPECT_EQ(CurrentWorld->configuration, c.configuration);
        EXPECT_FALSE(IsWorldLoading());
        EXPECT_EQ(SessionFlags.trackChanging, 1);
        EXPECT_EQ(ConnectionTable.connections[0].trackLoaded, 1) << "the track-loaded packet reached the host";
    }
}

// A guest's requested leave goes to the host on the session's next frame:
// its leave packet is sent, and the guest notes that it said goodbye.
TEST_F(RunningRaceTest, AGuestsLeaveRequestSaysGoodbyeToTheHost)
{
    MutableMultiplayerMode.host = 0;
    MutableConnectionTable.ownIndex = 1;
    RequestSessionLeave();
    EXPECT_EQ(SessionFlags.leaveCode, 0) << "nothing before the frame";
    UpdateSession(CurrentSession);
    EXPECT_EQ(SessionFlags.leaveCode, 1) << "it said goodbye";
    EXPECT_EQ(GetSessionLeaveState(), 2);
}

} // namespace
