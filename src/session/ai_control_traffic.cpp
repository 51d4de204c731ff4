// The AI in traffic: cars alongside narrow the room across the road, a
// slower car ahead is passed on a side with room or followed, a car that
// is not slower and close ahead is followed, and the sideways offset from
// the racing line moves toward what the traffic asks. On the pit line,
// where no one passes, the cars in the way ahead are followed.
#include <cmath>

#include "session/ai_driver_record.h"
#include "session/local.h"

namespace {

// Other cars farther away (m) are ignored for a while.
constexpr float AiTrafficRange = 100;
// Below this gap (m) a car that is not slower is followed; a slower one is
// judged from this gap on.
constexpr float AiFollowGap = 10;
// A blocking car's speed less this (m/s) caps the AI's speed; a followed
// car's speed less up to this, as the gap to it closes.
constexpr float AiFollowSpeedMargin = 3;
// The grip (share of g) assumed when judging whether the AI can still brake
// behind a slower car.
constexpr float AiBrakeGrip = 0.6f;
// Other cars more than this many path nodes ahead are not judged.
constexpr int AiTrafficNodes = 20;
// Cars are kept apart sideways by their half widths times this.
constexpr float SideGapFactor = 1.4f;
// Re-examination countdowns (steps): far or behind, near, and at once.
constexpr int32_t IgnoreSteps = 100, RecheckSteps = 10;
// Simulation steps in a second of game time.
constexpr float StepsPerSecond = 100;
// The sideways offset moves this much per step (m): back to the line, and
// out to pass or to make room.
constexpr float LateralRateNormal = 0.01f, LateralRateFast = 0.08f;
// The room kept between a car's edge and the road's edge (m).
constexpr float RoadEdgeMargin = 0.9f;
// A passing manoeuvre is planned over 2 to 12 s; an offset must stay on
// the road for 2 s.
constexpr float MinPassSeconds = 2, MaxPassSeconds = 12, OffsetCheckSeconds = 2;
// The room across the road starts wider than any road.
constexpr float OpenRoom = 256;

// A car alongside that holds the AI off an unsafe offset and is ahead of
// it is let by at this much below its speed (m/s), but never slower than
// this crawl (m/s), so that a car standing alongside is still passed.
constexpr float YieldCrawlSpeed = 5;

// The car that set one of the front limits: its speed (m/s) and whether
// its centre is ahead of the AI's.
struct LimitSetter {
    float speed = 0;
    int ahead = 0;
};

struct TrafficRoom {
    float frontLow = -OpenRoom, frontHigh = OpenRoom;  // for cars alongside the front half
    float wholeLow = -OpenRoom, wholeHigh = OpenRoom;  // for cars alongside the whole car
    LimitSetter frontLowSetter, frontHighSetter;
};

float HalfWidth(const CarObject& car) { return car.tuning.largerHalfWidth; }

int CarNode(const CarObject& car) { return car.follower ? car.follower->position : -1; }

// The other car's sideways place from the racing line at the AI's node: for
// the AI itself, and for a car alongside it, within a node of its own.
float OffsetFromLine(const AiDriver& ai, const CarObject& other)
{
    return other.step.lateralOffset - ai.mainKnowledge.nodes[size_t(ai.follower.position)].offset;
}

// The other car's sideways place from the racing line where it is, at its
// own node (the AI's when it has none). A passing offset holds the AI that
// far from its line all the way past the other car, so the car's place is
// taken against the line beside it. Taken at the AI's node, a few nodes
// back on a line that sweeps across the road, it was metres off: one
// passing offset left the road, the other ran into the car, and the offset
// jumped as the AI's node moved on, so a pass begun was given up a few
// steps later.
float OffsetFromLineWhereItIs(const AiDriver& ai, const CarObject& other)
{
    const int node = CarNode(other);
    if (node < 0 || node >= ai.mainKnowledge.nodeCount)
        return OffsetFromLine(ai, other);
    return other.step.lateralOffset - ai.mainKnowledge.nodes[size_t(node)].offset;
}

// A car beside the AI's lane whose end lies within this much (m) of the
// AI's own counts as alongside the whole car: a car a metre ahead on its
// corner, or closing from behind on the AI's, is hit by a move across
// that clears it only once it is level.
constexpr float AlongsideReach = 2;

// A car alongside narrows the room on its side.
void NarrowRoom(const AiDriver& ai, const CarObject& other, TrafficRoom& room)
{
    const CarObject& car = *ai.car;
    const Vec3 delta = OffsetFromFixed(other.position - car.position);
    const Vec3 forward = AiForwardAxis(car);
    const float f = delta.x * forward.x + delta.y * forward.y + delta.z * forward.z;
    const float s = (HalfWidth(car) + HalfWidth(other)) * SideGapFactor;
    const float d = OffsetFromLine(ai, other), own = OffsetFromLine(ai, car);
    const bool greater = d > own;
    const bool notAhead = f < car.maxY - other.minY;
    if (f > -other.maxY && notAhead) {
        const LimitSetter setter{AiCarSpeed(other), f > 0 ? 1 : 0};
        if (greater && d - s < room.frontHigh) {
            room.frontHigh = d - s;
            room.frontHighSetter = setter;
        } else if (!greater && d + s > room.frontLow) {
            room.frontLow = d + s;
            room.frontLowSetter = setter;
        }
    }
    const float reach = std::fabs(d - own) > HalfWidth(car) ? AlongsideReach : 0.0f;
    if (f > car.minY - other.maxY - reach && f < car.maxY - other.minY + reach) {
        if (greater)
            room.wholeHigh = FMin(room.wholeHigh, d - s);
        else
            room.wholeLow = FMax(room.wholeLow, d + s);
    }
}

// The speed cap behind a car that is not slower and closer than the gap
// (m, the following gap unless a pass asks for less): its speed at the
// gap, less up to the margin as the gap closes. A cap of its speed less
// the margin wherever it is within the gap would hold a queue ever slower
// car by car (each 3 m/s slower than the one ahead) and stop the cars at
// its back; this cap lets a follower keep pace at the gap's edge and still
// drops back when it comes close.
float FollowingSpeed(float distance, float otherSpeed, float gap = AiFollowGap)
{
    const float closeness = Clamp(1 - distance / gap, 0.0f, 1.0f);
    return otherSpeed - AiFollowSpeedMargin * closeness;
}

// A car passing another from its lane closes to this gap (m, centre to
// centre), nearer than the following gap, before it draws out of that
// lane. Held at the following gap, it needed a car's length more to draw
// alongside once the room beside the other car opened, and beside a car
// in a train of bends that room seldom lasted so long: fast cars rode for
// laps behind slower ones, passing them.
constexpr float AiPassingGap = 8;

// The speed cap of a car passing another from its lane: the speed from
// which it still brakes to the other's speed by the passing gap, at the
// grip assumed behind a slower car; within that gap, the following speed
// there. A pass given up before the AI is out of the other car's lane
// (the room beside it runs out at a bend, or a car comes alongside) leaves
// it following, and it must still be able to.
float ApproachSpeed(float distance, float otherSpeed)
{
    if (distance <= AiPassingGap)
        return FollowingSpeed(distance, otherSpeed, AiPassingGap);
    return std::sqrt(otherSpeed * otherSpeed + 2 * AiBrakeGrip * StandardGravity * (distance - AiPassingGap));
}

// The road's way at the other car's node, horizontal and unit; the car's
// own forward axis when it has no node.
Vec3 RoadWayAt(const AiDriver& ai, const CarObject& other)
{
    const int node = CarNode(other);
    if (node < 0 || node >= ai.mainKnowledge.nodeCount)
        return AiForwardAxis(other);
    return ai.mainKnowledge.nodes[size_t(node)].dir;
}

// A car spun: it points more than 45 degrees off the road's way, or
// against it.
bool IsSpun(const CarObject& other, const Vec3& way)
{
    const Vec3 f = AiForwardAxis(other);
    return f.x * way.x + f.y * way.y < AiSameWayCosine;
}

// A car below this share of the line's speed at its place, and below the
// crawl speed (m/s), crawls: it has been in a crash or off the road, or was
// just put back on it. A slow car in a mixed field, or one at the head of
// a queue, runs faster than the crawl and is passed as any slower car is.
constexpr float WreckPaceShare = 0.5f, WreckCrawlSpeed = 20;
// A wreck is passed this much wider (m) than a car side by side: it may
// slide or turn on, and a passing car a few tenths off its line touched it.
constexpr float WreckPassRoom = 1.5f;

// A wreck: a car spun, or crawling far below the line's speed at its
// place. The road's way is that at its node.
bool IsWreck(const AiDriver& ai, const CarObject& other, const Vec3& way)
{
    const int node = CarNode(other);
    if (IsSpun(other, way))
        return true;
    if (node < 0 || node >= ai.mainKnowledge.nodeCount)
        return false;
    const float crawl = FMin(WreckPaceShare * ai.mainKnowledge.nodes[size_t(node)].speed, WreckCrawlSpeed);
    return AiCarSpeed(other) < crawl;
}

// How far a wreck reaches across the road (m) from its centre: it may
// stand at any angle to the road's way, with its corners (a spun one with
// its length) across it, and passed at its half width it was hit by the
// passing car.
float WreckReachAcross(const CarObject& other, const Vec3& way)
{
    const Vec3 f = AiForwardAxis(other);
    const float halfLength = FMax(other.maxY, -other.minY);
    return std::fabs(f.x * way.x + f.y * way.y) * HalfWidth(other) +
           std::fabs(f.x * way.y - f.y * way.x) * halfLength;
}

// How far the other car reaches across the road (m) from its centre: a
// racing car its half width, a wreck its reach across.
float HalfWidthAcrossRoad(const AiDriver& ai, const CarObject& other, const Vec3& way)
{
    return IsWreck(ai, other, way) ? WreckReachAcross(other, way) : HalfWidth(other);
}

// How far apart across the road (m) the two cars' centres lie when their
// sides just meet: the AI's half width and the other car's reach across.
float SidesApart(const AiDriver& ai, const CarObject& other, const Vec3& way)
{
    return HalfWidth(*ai.car) + HalfWidthAcrossRoad(ai, other, way);
}

// How far apart across the road (m) two cars side by side keep their
// centres: their half widths and the room kept between them.
float SideBySideSpacing(const AiDriver& ai, const CarObject& other)
{
    return SidesApart(ai, other, RoadWayAt(ai, other)) * SideGapFactor;
}

// The other car keeps to a lane of its own: the two lie farther apart
// across the road than cars side by side keep, both where the AI is and
// where it steers to (its wanted offset from the line). A car the AI was
// passing, and that it steers back behind once the room beside it ran out,
// lay apart from it only until the AI was back in its lane: judged apart
// meanwhile it was not followed, and the AI came back into its lane faster
// than it could brake to its speed.
bool ApartSideways(const AiDriver& ai, const CarObject& other)
{
    const float spacing = SideBySideSpacing(ai, other);
    const float across = other.step.lateralOffset - ai.car->step.lateralOffset;
    const float steered = ai.lateralTarget - ai.lateralOffset;
    return std::fabs(across) > spacing && std::fabs(across - steered) > spacing;
}

// The AI is still in the other car's lane: their sides overlap across the
// road. Moved across to pass, it is beside the car's lane however close its
// offset comes to the side-by-side spacing. Held in the lane until a fifth
// of a metre lay between the sides, a passing car whose place lagged its
// offset through a bend hovered at that edge for seconds, a car's length
// behind at the other car's speed, and fast cars lost a third of their pace
// to trains of slow ones.
bool InItsLane(const AiDriver& ai, const CarObject& other)
{
    const float across = std::fabs(other.step.lateralOffset - ai.car->step.lateralOffset);
    return across < SidesApart(ai, other, RoadWayAt(ai, other));
}

// The speed cap of a car passing another: from its lane, the approach
// speed; beside its lane until it draws alongside, the speed from which it
// still brakes to the other's speed by its tail, and the following margin
// more.
float PassingApproachSpeed(const AiDriver& ai, const CarObject& other, float otherSpeed)
{
    if (InItsLane(ai, other))
        return ApproachSpeed(ai.otherDistance, otherSpeed);
    const CarObject& car = *ai.car;
    const Vec3 forward = AiForwardAxis(car);
    const Vec3& d = ai.otherDelta;
    const float tailGap = d.x * forward.x + d.y * forward.y + d.z * forward.z - car.maxY + other.minY;
    if (tailGap <= 0)
        return 200;
    return std::sqrt(otherSpeed * otherSpeed + 2 * AiBrakeGrip * StandardGravity * tailGap) + AiFollowSpeedMargin;
}

// The offset from the line (m) at which the AI passes the other car on
// one side (+1 its greater offsets' side, -1 the lesser): beside it where
// it is, side by side, and wider for a wreck.
float OffsetBeside(const AiDriver& ai, const CarObject& other, float side, bool wreck)
{
    const float spacing = SideBySideSpacing(ai, other) + (wreck ? WreckPassRoom : 0);
    return OffsetFromLineWhereItIs(ai, other) + side * spacing;
}

// The wanted offset is kept on the road over this many seconds of
// driving ahead of the car's node: the steering aims at the line ahead of
// the car, and through a bend the line runs toward the road's edge faster
// than the offset follows it.
constexpr float OnRoadAheadSeconds = 0.6f;

// The offsets from the line (m) between which the car stays on the road,
// its margin from either edge kept; fits is false where the road is
// narrower than that (low and high then lie the wrong way round).
struct RoadHold {
    float low, high;
    bool fits;
};
// The node after node on the AI's way ahead from its own node; -1 back at
// its own node, or past the end of an open route, where its start lies,
// not more road.
int NodeAhead(const AiDriver& ai, const Path& route, int node)
{
    const int next = NextNode(node, route.nodeCount);
    const bool pastTheEnd = next == 0 && !(route.flags & PathClosedLoop);
    return next == ai.follower.position || pastTheEnd ? -1 : next;
}
// The road's hold at one node.
RoadHold HoldAtNode(const AiDriver& ai, const Path& route, int node)
{
    const float half = HalfWidth(*ai.car) + RoadEdgeMargin;
    const PathNode& road = route.nodes[size_t(node)];
    const float offset = ai.mainKnowledge.nodes[size_t(node)].offset;
    const float low = road.leftEdge + half - offset, high = road.rightEdge - half - offset;
    return {low, high, low <= high};
}
// The road's hold at the car's node and as far over the next
// OnRoadAheadSeconds as one offset can.
RoadHold HoldOnRoad(const AiDriver& ai, const Path& route)
{
    const float reach = AiCarSpeed(*ai.car) * OnRoadAheadSeconds;
    int node = ai.follower.position;
    RoadHold hold = HoldAtNode(ai, route, node);
    if (!hold.fits)
        return hold;
    for (float along = ai.mainKnowledge.nodes[size_t(node)].length; along <= reach;
         along += ai.mainKnowledge.nodes[size_t(node)].length) {
        node = NodeAhead(ai, route, node);
        if (node < 0)
            break;
        const RoadHold ahead = HoldAtNode(ai, route, node);
        const float aheadLow = FMax(hold.low, ahead.low);
        const float aheadHigh = FMin(hold.high, ahead.high);
        if (aheadLow > aheadHigh)
            break;
        hold.low = aheadLow;
        hold.high = aheadHigh;
    }
    return hold;
}

// The side (+1 the other car's greater offsets, -1 the lesser) on which a
// pass not yet under way is tried first: the side the AI is already on,
// or the other where only that one holds it out of the other car's lane
// on the road. Held to the road, a pass on a side whose edge lies close
// beside the other car leaves the AI in that car's lane: it sat behind
// it, passing it for laps, with the road open on the other side. A wreck
// is tried first on the AI's own side.
float FreshPassingSide(const AiDriver& ai, const Path& route, const CarObject& other, float otherOffset,
                       const Vec3& way, bool wreck)
{
    const float ownSide = OffsetFromLine(ai, *ai.car) >= otherOffset ? 1.0f : -1.0f;
    if (wreck)
        return ownSide;
    const RoadHold hold = HoldOnRoad(ai, route);
    const float sidesApart = SidesApart(ai, other, way);
    const auto outOfLane = [&](float tried) {
        const float held = Clamp(OffsetBeside(ai, other, tried, false), hold.low, hold.high);
        return hold.fits && tried * (held - otherOffset) >= sidesApart;
    };
    return !outOfLane(ownSide) && outOfLane(-ownSide) ? -ownSide : ownSide;
}

// The road at the node is too narrow for one of the two cars, the AI and
// the other, to pass the other side by side where that one keeps to the
// road's middle.
bool TooNarrowToPassBeside(const AiDriver& ai, const Path& route, int node, const CarObject& other)
{
    const PathNode& road = route.nodes[size_t(node)];
    const float wider = FMax(HalfWidth(*ai.car), HalfWidth(other));
    const float reach = SideBySideSpacing(ai, other) + wider + RoadEdgeMargin;
    return road.rightEdge - road.leftEdge < 2 * reach;
}

// The road beside the other car, where it is, leaves the AI no room on
// one side (+1 the line's greater offsets, -1 the lesser).
bool ShutBesideIt(const AiDriver& ai, const Path& route, const CarObject& other, float side)
{
    const PathNode& road = route.nodes[size_t(CarNode(other))];
    const float reach = SidesApart(ai, other, RoadWayAt(ai, other)) + HalfWidth(*ai.car) + RoadEdgeMargin;
    const float place = other.step.lateralOffset;
    return side > 0 ? place + reach > road.rightEdge : place - reach < road.leftEdge;
}

// A car keeping to the road's edge lies no farther than this (m) inside
// the place where a car keeps its margin from that edge.
constexpr float AtTheEdge = 0.25f;

// The other car keeps to the road's edge on one side, where it is, and
// the road beside it is open on the other: a car that makes room for the
// AI (MakeRoomForFasterCar) keeps there until it is passed. Its node is
// on the route.
bool KeepsToTheEdgeForTheAi(const AiDriver& ai, const Path& route, const CarObject& other, float side)
{
    const PathNode& road = route.nodes[size_t(CarNode(other))];
    const float inside = HalfWidth(other) + RoadEdgeMargin + AtTheEdge;
    const float place = other.step.lateralOffset;
    const bool atTheEdge = side > 0 ? place >= road.rightEdge - inside : place <= road.leftEdge + inside;
    return atTheEdge && !ShutBesideIt(ai, route, other, -side);
}

// A line that runs this much (m/s) below its speed at the AI's node slows
// for a bend.
constexpr float LineSlowingMargin = 1;

// A pass under way keeps its side while, somewhere over the seconds ahead
// of the AI's node (at its speed), the road held to opens on that side,
// or while the line slows for a bend within the time the pass takes
// (passSeconds). Opens: its margin from the edge kept, the AI's side there
// clears the other car's, the other car taken where it is or back on the
// line, whichever leaves that side more room (a car moved across, to pass
// or to make room, goes back to its line). Kept where the line ran along
// the road's edge on that side down a long straight, the road held the AI
// in the other car's lane, and it sat behind that car at its speed the
// whole straight, passing it: GQ8 lapped Brennick Sprint in 43.0 s behind
// a slower car against 28.6 s alone. Close before a bend the side whose
// edge the line runs along is the bend's inside, kept: chosen afresh
// there, the AI crossed behind the other car to the outside, the longer
// way round, where on the inside it follows the line through and passes
// on the way out. A bend farther ahead than the pass takes is no reason
// to keep a side: kept for the bend at a straight's end, the pass held
// the AI in the other car's lane down the straight as a closed side did.
// On a road too narrow to pass beside a car in its middle, a side where
// the other car keeps to the road's edge, the road open beside it on the
// other, is given up at once: the car makes room there, and the AI sat
// behind it on its side of the line, passing it, for laps.
bool PassKeepsSide(const AiDriver& ai, const Path& route, const CarObject& other, float side, float seconds,
                   float passSeconds)
{
    const int otherNode = CarNode(other);
    if (otherNode >= 0 && otherNode < route.nodeCount && TooNarrowToPassBeside(ai, route, otherNode, other) &&
        KeepsToTheEdgeForTheAi(ai, route, other, side))
        return false;
    const float sidesApart = SidesApart(ai, other, RoadWayAt(ai, other));
    const float where = OffsetFromLineWhereItIs(ai, other);
    const float otherOffset = side > 0 ? FMin(where, 0.0f) : FMax(where, 0.0f);
    const float pace = FMax(AiCarSpeed(*ai.car), 1.0f);
    const float slowed = ai.mainKnowledge.nodes[size_t(ai.follower.position)].speed - LineSlowingMargin;
    int node = ai.follower.position;
    for (float time = 0; time <= seconds;) {
        const KnowledgeNode& line = ai.mainKnowledge.nodes[size_t(node)];
        if (line.speed < slowed && time <= passSeconds)
            return true;
        const RoadHold hold = HoldAtNode(ai, route, node);
        if (side > 0 ? hold.high >= otherOffset + sidesApart : hold.low <= otherOffset - sidesApart)
            return true;
        time += line.length / pace;
        node = NodeAhead(ai, route, node);
        if (node < 0)
            break;
    }
    return false;
}

// The offset from the line (m) beside a slower car at which the AI passes
// it, within the seconds the pass may take: the side of a pass under way
// first (keptSide, 0 when none is kept), else the side chosen afresh, then
// the other. 1 with the offset and its side when either side has room on
// the road and no car alongside the AI holds that side (the car passed
// bounds the other), 0 when neither has: moving out to pass, the AI drove
// into the car beside it.
// A pass keeps its side while that side has room and PassKeepsSide holds
// (a wreck, which may slide or turn on, is judged afresh). Chosen
// afresh at every look, on a road whose edges swing from side to side of
// the line (a slalom's gates) the side that held the AI out of the lane
// changed with every gate, the AI crossed behind the other car from one
// side to the other and back, never drew alongside, and fast cars sat for
// laps behind cars a quarter slower.
int FindPassingOffset(const AiDriver& ai, const Path& route, const TrafficRoom& room, const CarObject& other,
                      float speed, float seconds, float keptSide, float& offset, float& side)
{
    const float otherOffset = OffsetFromLineWhereItIs(ai, other);
    const Vec3 way = RoadWayAt(ai, other);
    const bool wreck = IsWreck(ai, other, way);
    const float first =
        keptSide != 0 && !wreck ? keptSide : FreshPassingSide(ai, route, other, otherOffset, way, wreck);
    for (const float tried : {first, -first}) {
        offset = OffsetBeside(ai, other, tried, wreck);
        if (tried > 0 ? offset >= room.wholeHigh : offset <= room.wholeLow)
            continue;
        if (AiCheckPassingRoom(ai, route, ai.follower.position, offset, speed, seconds, !wreck) == 2) {
            side = tried;
            return 1;
        }
    }
    return 0;
}

// The AI passes the other car at the offset from the line: judged again
// every step. Still behind it (not clear of it sideways), the AI moves
// across before it closes in, or it drives into the other car's tail
// while its move has barely begun, and it can still drop back behind it
// until alongside.
void BeginPass(AiDriver& ai, AiOtherCar& record, const CarObject& other, float offset, float side)
{
    record.avoid = 1;
    record.passOffset = offset;
    record.passSide = side;
    record.countdown = 0;
    ai.speedCap = FMin(ai.speedCap, PassingApproachSpeed(ai, other, AiCarSpeed(other)));
}

// The speed (m/s) at which the AI can close on the other car: its line's
// speed where that car is, over that car's speed.
float PaceOver(const AiDriver& ai, const CarObject& other)
{
    const int node = CarNode(other);
    if (node < 0 || node >= ai.mainKnowledge.nodeCount)
        return 0;
    return ai.mainKnowledge.nodes[size_t(node)].speed - AiCarSpeed(other);
}

// How far (m) the AI gains on the other car until it is clear ahead of
// it, its tail past the other's nose. Room checked only up to the other
// car, the pass ran on alongside it into a bend or a narrowing where the
// road ran out, and the two were squeezed together.
float ClearAheadDistance(const AiDriver& ai, const CarObject& other)
{
    return ai.otherDistance + other.maxY - ai.car->minY;
}

// A pass is begun only with room beside the other car for this many times
// the time it takes (up to the longest pass's time), and goes on while
// there is room for that time. Begun with room for no more than its time,
// a pass met the room's end within a second on a road that twists, was
// given up, and the AI dropped back into the other car's lane a few metres
// behind it, at the next bend's braking.
constexpr float PassRoomShare = 2;

// A slower car ahead that the AI closes on, or one it passes: a side with
// room to pass, or follow it. A pass under way is judged even while the
// other car is for a moment as fast as the AI (the AI closes on it no
// faster than it could drop back behind it until it is out of its lane).
// The time the pass takes is that to be clear ahead of the other car, at
// the faster of the AI's gain on it and the line's pace over it (pace,
// m/s): held to its speed behind it, the AI gains on it as soon as it is
// beside it.
void JudgeSlowerCar(AiDriver& ai, const Path& route, const TrafficRoom& room, AiOtherCar& record,
                    const CarObject& other, float speed, float otherSpeed, float pace)
{
    if (ApartSideways(ai, other)) {
        record.countdown = RecheckSteps;
        return;
    }
    const float gap = ai.otherDistance - AiFollowGap;
    const float dv = speed - otherSpeed;
    float urgency = 1;
    if (gap >= 0 && dv > 0) {
        const float m = speed * speed * ai.mainKnowledge.aeroRear + AiBrakeGrip * StandardGravity;
        const float u = dv - (dv / m) * other.step.gValues.y * StandardGravity;
        const float closing = std::fabs(u) > 0.001f ? gap / u : gap / dv;
        const float braking = std::fabs(u) > 0.001f ? u / m : dv / m;
        if (braking < closing) {
            record.countdown = RecheckSteps;
            return;
        }
        urgency = 1 - closing / braking;
    }
    float offset = 0, side = 0;
    const float closing = FMax(dv, pace);
    const float budget = Clamp(ClearAheadDistance(ai, other) / closing, MinPassSeconds, MaxPassSeconds);
    const float beginSeconds = FMin(PassRoomShare * budget, MaxPassSeconds);
    const float roomSeconds = record.avoid ? budget : beginSeconds;
    // A pass under way looks for its side's opening within the time a
    // pass is begun with, and for a bend within its own time.
    const bool keep = record.avoid && PassKeepsSide(ai, route, other, record.passSide, beginSeconds, budget);
    const float keptSide = keep ? record.passSide : 0.0f;
    if (FindPassingOffset(ai, route, room, other, speed, roomSeconds, keptSide, offset, side)) {
        BeginPass(ai, record, other, offset, side);
        return;
    }
    record.avoid = 0;
    ai.blocked = 1;
    // Held to the other car's speed, the AI keeps following it at the gap.
    const float cap = dv > 0 ? otherSpeed - AiFollowSpeedMargin : FollowingSpeed(ai.otherDistance, otherSpeed);
    ai.speedCap = FMin(ai.speedCap, cap);
    ai.followFactor = FMax(ai.followFactor, urgency);
    record.countdown = 0;
}

// Within this many following gaps a car in the AI's lane that runs
// more than the following margin below the AI's line there holds it back.
constexpr float HeldBehindGaps = 2;

// The AI is held behind a slower car: a close car in its lane whose speed
// is well below the AI's line where it is. Held to that car's speed, the
// AI is no faster than it, and judged by their speeds alone the car was
// "not slower", followed, and never passed: fast cars sat behind slow ones
// for laps.
bool HeldBehindSlowerCar(const AiDriver& ai, const CarObject& other, float pace)
{
    return ai.otherDistance < HeldBehindGaps * AiFollowGap && pace > AiFollowSpeedMargin &&
           !ApartSideways(ai, other);
}

// Decides whether to follow, pass or ignore one other car.
void AiJudgeOtherCar(AiDriver& ai, const Path& route, const TrafficRoom& room, AiOtherCar& record,
                     const CarObject& other)
{
    const CarObject& car = *ai.car;
    const int n = AiNodesAhead(ai.follower.position, CarNode(other), route.nodeCount);
    const Vec3& v = car.velocity;
    const float towards = v.x * ai.otherDelta.x + v.y * ai.otherDelta.y + v.z * ai.otherDelta.z;
    if (n < 0 || towards <= 0 || n >= AiTrafficNodes || CarNode(other) < 0) {
        record.avoid = 0;
        // A car ahead beyond the nodes judged is looked at again soon: left
        // for a second, a car closing at 45 m/s came as much nearer, and
        // was judged only 20 m away, too late to brake or move across.
        const bool aheadBeyondReach = n >= AiTrafficNodes && towards > 0 && CarNode(other) >= 0;
        record.countdown = aheadBeyondReach ? RecheckSteps : IgnoreSteps;
        return;
    }
    const float speed = AiCarSpeed(car), otherSpeed = AiCarSpeed(other);
    // A car the AI passes stays passed while the AI's line runs faster
    // there than it: the AI, drawing up to it from its lane, keeps no more
    // than its speed until it is out of that lane, so the other car was
    // never slower at the next look, the pass was given up within a step
    // of its start, and a faster car stayed behind a slower one for laps.
    // One that draws away from the AI beyond the following gap is in no
    // one's way, holds the AI back no more and is passed no longer: kept,
    // its side held the AI behind a slower car that it could pass only on
    // the other.
    const float pace = PaceOver(ai, other);
    const bool drawsAway = otherSpeed > speed && ai.otherDistance >= AiFollowGap;
    const bool passing = record.avoid && pace > 0 && !drawsAway;
    const bool held = !drawsAway && HeldBehindSlowerCar(ai, other, pace);
    if (otherSpeed + 0.001f >= speed && !passing && !held) {
        record.avoid = 0;
        // A car in a lane of its own is not in the way: following it would
        // hold the AI back behind a car it does not close on. On a grid
        // every car followed the one beside and ahead of it in the other
        // column, and the field left the line one car at a time.
        if (ai.otherDistance < AiFollowGap && !ApartSideways(ai, other)) {
            ai.followFactor = 1;
            ai.speedCap = FMin(ai.speedCap, FollowingSpeed(ai.otherDistance, otherSpeed));
            record.countdown = 0;
        } else {
            record.countdown = RecheckSteps;
        }
        return;
    }
    JudgeSlowerCar(ai, route, room, record, other, speed, otherSpeed, pace);
}

// Wrecks ahead. The judgement above looks 100 m ahead and looks again at a
// car beyond that once a second, where a car at 80 m/s needs several
// hundred metres to slow for one that stands on its line: the AI drove
// into spun and stopped cars at full speed, and the blows threw cars over.
// A car the AI closes on by more than this (m/s) along the road is looked
// for as far as the AI needs to slow for it.
constexpr float WreckClosingSpeed = 10;
// The AI passes a wreck beside its way at the wreck's speed along the road
// and this much (m/s): slow enough to steer round a car that slides or
// turns on into its way.
constexpr float WreckPassSpeed = 20;
// The gap (m) the AI keeps to a wreck in its way that it cannot pass.
constexpr float WreckStandoff = 5;
// Room (m) between the sides of the AI and a wreck across the road: below
// the first the wreck is in the AI's way, below the second it is beside it.
constexpr float WreckInTheWayClearance = 0.5f, WreckBesideClearance = 3;

// A wreck slides or turns on across the road: the AI judges it where it
// comes to by the time the AI gets there, looking this far ahead (s) at
// most. Judged where it stood, a wreck 3 m beside the AI's way and sliding
// across into it was passed at full speed and hit.
constexpr float WreckDriftSeconds = 2;

// What the AI makes of a car ahead as a wreck: its node, the distance
// along the AI's line to it (m) and the car's speed along the road (m/s).
struct WreckAhead {
    int node = 0;
    float distance = 0;
    float speedAlong = 0;
};

// 1 with the wreck's distance and speed when the other car is a wreck
// ahead of the AI within reach (m) along the line: spun, or crawling, with
// the AI closing on it fast. Cars in the pit lane keep its speed limit and
// are not wrecks.
int FindWreckAhead(const AiDriver& ai, const CarObject& other, float speed, float reach, WreckAhead& wreck)
{
    const int node = ai.follower.position, count = ai.mainKnowledge.nodeCount;
    const int otherNode = CarNode(other);
    if (otherNode < 0 || otherNode >= count || InPitLane(other))
        return 0;
    const int n = AiNodesAhead(node, otherNode, count);
    if (n <= 0)
        return 0;
    const KnowledgeNode& at = ai.mainKnowledge.nodes[size_t(otherNode)];
    const Vec3& v = other.velocity;
    wreck.speedAlong = v.x * at.dir.x + v.y * at.dir.y;
    if (speed - wreck.speedAlong <= WreckClosingSpeed)
        return 0;
    if (!IsWreck(ai, other, at.dir))
        return 0;
    wreck.node = otherNode;
    wreck.distance = 0;
    for (int k = 0, i = node; k < n; k++, i = NextNode(i, count)) {
        wreck.distance += ai.mainKnowledge.nodes[size_t(i)].length;
        if (wreck.distance > reach)
            return 0;
    }
    return 1;
}

// How far (m) a wreck comes across the road toward the AI's planned place
// (m from the road's middle) before the AI, at its speed (m/s), reaches it;
// 0 for one that stands or slides away.
float WreckDriftToward(const CarObject& other, const Vec3& way, float planned, float speed, const WreckAhead& wreck)
{
    const Vec3& v = other.velocity;
    const float across = v.x * way.y - v.y * way.x;
    const float toward = planned > other.step.lateralOffset ? across : -across;
    if (toward <= 0)
        return 0;
    return toward * FMin(wreck.distance / (speed - wreck.speedAlong), WreckDriftSeconds);
}

// The AI slows for each wreck ahead on or beside its way: to the wreck's
// speed less the following margin where the wreck is in its way and there
// is no room to pass it, else to the passing speed, in time to get there
// braking at the grip assumed behind a slower car (with the aero load at
// that speed). A wreck within the traffic range in the AI's way is judged
// at once, so that the AI moves across to pass it.
void SlowForWrecksAhead(AiDriver& ai, const AiRaceView& view, const Path& route)
{
    const CarObject& car = *ai.car;
    const float speed = AiCarSpeed(car);
    if (speed <= WreckClosingSpeed)
        return;
    const float grip = AiBrakeGrip * StandardGravity;
    const float lead = speed * ai.lookAhead + WreckStandoff + car.maxY;
    const float reach = speed * speed / (2 * grip) + lead + ai.mainKnowledge.nodes[size_t(ai.follower.position)].length;
    for (int slot = 0; slot < view.slotCount; slot++) {
        const CarObject* other = view.cars[slot];
        WreckAhead wreck;
        if (!other || other == &car || !FindWreckAhead(ai, *other, speed, reach, wreck))
            continue;
        const KnowledgeNode& there = ai.mainKnowledge.nodes[size_t(wreck.node)];
        AiOtherCar& record = ai.others[slot];
        const float planned = there.offset + (record.avoid ? record.passOffset : ai.lateralOffset);
        const float clearance = std::fabs(other->step.lateralOffset - planned) - HalfWidth(car) -
                                WreckReachAcross(*other, there.dir) -
                                WreckDriftToward(*other, there.dir, planned, speed, wreck);
        if (clearance >= WreckBesideClearance)
            continue;
        float goal = FMax(wreck.speedAlong, 0.0f) + WreckPassSpeed;
        if (clearance < WreckInTheWayClearance) {
            float offset = 0, side = 0;
            const float seconds = Clamp(wreck.distance / speed, MinPassSeconds, MaxPassSeconds);
            if (!FindPassingOffset(ai, route, TrafficRoom{}, *other, speed, seconds, 0, offset, side))
                goal = FMax(wreck.speedAlong - AiFollowSpeedMargin, 0.0f);
            if (wreck.distance < AiTrafficRange && record.countdown > 1)
                record.countdown = 1;
        }
        const float grace = FMax(0.0f, wreck.distance - lead - FMax(other->maxY, -other->minY));
        const float braking = grip + ai.mainKnowledge.aeroRear * goal * goal;
        ai.speedCap = FMin(ai.speedCap, std::sqrt(goal * goal + 2 * braking * grace));
    }
}

// The racing line's offset (m) where the AI steers: the point its speed
// carries it to in its look-ahead time, between two nodes.
float LineOffsetWhereTheAiSteers(const AiDriver& ai)
{
    const AiKnowledge& line = ai.mainKnowledge;
    int node = ai.follower.position;
    float reach = AiCarSpeed(*ai.car) * ai.lookAhead;
    for (int k = 0; k < line.nodeCount && reach > line.nodes[size_t(node)].length; k++) {
        reach -= line.nodes[size_t(node)].length;
        node = NextNode(node, line.nodeCount);
    }
    const KnowledgeNode& here = line.nodes[size_t(node)];
    const KnowledgeNode& next = line.nodes[size_t(NextNode(node, line.nodeCount))];
    const float share = here.length > 0 ? reach / here.length : 0;
    return here.offset + (next.offset - here.offset) * share;
}

// The room across the road that the cars alongside leave the AI. The room
// beside the whole car, which a car making room or passing keeps to, is
// taken as offsets from the line where the AI steers: its offset is held
// there, and room taken from the line at its own node put it as far into
// the car beside it as the line sweeps across the road in the look-ahead.
// The room beside the front half, in which a car on an offset that leaves
// the road is held off, stays taken at the AI's node.
TrafficRoom MeasureRoom(const AiDriver& ai, const AiRaceView& view, const Path& route)
{
    TrafficRoom room;
    const CarObject& car = *ai.car;
    const int node = ai.follower.position, count = route.nodeCount;
    // The nodes either side of the car's own, taken once for every other car.
    const int next = count > 0 ? (node + 1) % count : node, before = count > 0 ? (node + count - 1) % count : node;
    for (int slot = 0; slot < view.slotCount; slot++) {
        const CarObject* other = view.cars[slot];
        if (!other || other == &car)
            continue;
        const int otherNode = CarNode(*other);
        if (otherNode >= 0 && (otherNode == node || otherNode == next || otherNode == before))
            NarrowRoom(ai, *other, room);
    }
    if (node < 0 || node >= ai.mainKnowledge.nodeCount)
        return room;
    const float shift = ai.mainKnowledge.nodes[size_t(node)].offset - LineOffsetWhereTheAiSteers(ai);
    for (float* limit : {&room.wholeLow, &room.wholeHigh}) {
        if (std::fabs(*limit) < OpenRoom)
            *limit += shift;
    }
    return room;
}

// The steps a car beyond the traffic range is left before it is looked at
// again: no more than it takes to close to the range at the two cars'
// speeds together (m/s), and at most IgnoreSteps. Left for IgnoreSteps
// whatever the speeds, a car at racing speed came up to a slow one from
// beyond the range to a few car lengths before it was judged.
int32_t StepsBeforeItCouldClose(float distance, float closing)
{
    const float seconds = (distance - AiTrafficRange) / FMax(closing, 1.0f);
    return int32_t(Clamp(seconds * StepsPerSecond, 1.0f, float(IgnoreSteps)));
}

// Every other car whose countdown runs out is judged (or ignored when
// far), with the room the cars alongside leave.
void ExamineOtherCars(AiDriver& ai, const AiRaceView& view, const Path& route, const TrafficRoom& room)
{
    const CarObject& car = *ai.car;
    for (int slot = 0; slot < view.slotCount; slot++) {
        const CarObject* other = view.cars[slot];
        if (!other || other == &car)
            continue;
        AiOtherCar& record = ai.others[slot];
        if (--record.countdown >= 1)
            continue;
        ai.otherDelta = OffsetFromFixed(other->position - car.position);
        const Vec3& d = ai.otherDelta;
        ai.otherDistance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (ai.otherDistance >= AiTrafficRange) {
            record.avoid = 0;
            record.countdown = StepsBeforeItCouldClose(ai.otherDistance, AiCarSpeed(car) + AiCarSpeed(*other));
        } else {
            AiJudgeOtherCar(ai, route, room, record, *other);
        }
    }
}

// The passing offsets of the cars being passed, merged. Each pass keeps
// the AI on the side of its car it chose, at least side by side with that
// car where it is now. On one side only the AI keeps the farthest out of
// the offsets chosen, pushed out where a car came closer since; between
// cars passed on either side it takes the offset nearest its own that
// keeps beside every one of them, and is blocked where there is none.
// Merged by the offsets' signs from the line, a car passed on its right
// at an offset left of the line, or one the AI already ran beside in a
// lane of its own with the offset it chose when it began, counted as a
// pass on the other side: the AI was blocked behind the car in its lane
// with room beside it, and a fast car sat in packs of slow ones for laps.
// 1 when the AI is passing.
int MergePassingOffsets(AiDriver& ai, const AiRaceView& view)
{
    // The least and greatest offsets that keep beside every car, and the
    // farthest out of the offsets on each side.
    float low = -OpenRoom, high = OpenRoom;
    float farthestRight = -OpenRoom, farthestLeft = OpenRoom;
    bool right = false, left = false;
    for (int slot = 0; slot < view.slotCount; slot++) {
        const AiOtherCar& record = ai.others[slot];
        const CarObject* other = view.cars[slot];
        if (!record.avoid || !other)
            continue;
        const bool wreck = IsWreck(ai, *other, RoadWayAt(ai, *other));
        const float beside = OffsetBeside(ai, *other, record.passSide, wreck);
        if (record.passSide > 0) {
            low = FMax(low, beside);
            farthestRight = FMax(farthestRight, FMax(beside, record.passOffset));
            right = true;
        } else {
            high = FMin(high, beside);
            farthestLeft = FMin(farthestLeft, FMin(beside, record.passOffset));
            left = true;
        }
    }
    if (!right && !left)
        return 0;
    if (right && left) {
        if (low > high) {
            ai.blocked = 1;
            return 0;
        }
        ai.lateralTarget = Clamp(ai.lateralOffset, low, high);
    } else {
        ai.lateralTarget = right ? farthestRight : farthestLeft;
    }
    return 1;
}

// An offset that would leave the road within the next seconds is given up.
void CheckOffsetSafe(AiDriver& ai, const AiRaceView& view, const Path& route)
{
    const float speed = AiCarSpeed(*ai.car);
    if (AiCheckLineClear(ai, route, ai.follower.position, ai.lateralOffset, speed, OffsetCheckSeconds) != 1)
        return;
    ai.offsetUnsafe = 1;
    for (int slot = 0; slot < view.slotCount; slot++) {
        AiOtherCar& record = ai.others[slot];
        if (record.avoid) {
            ai.blocked = 1;
            // The car given up passing is followed from the next step.
            record.countdown = 0;
        }
        record.avoid = 0;
    }
}

// An offset that leaves the road, with a car alongside that keeps the AI
// from the line: the AI holds the room the car leaves it. Of two cars side
// by side the one behind lets the other by, down to a crawl, and the one
// ahead drives on; were both to stop for each other, neither would ever
// move again.
void HoldOffAlongside(AiDriver& ai, float room, const LimitSetter& setter)
{
    ai.lateralTarget = room;
    ai.blocked = 1;
    ai.followFactor = 1;
    if (setter.ahead)
        ai.speedCap = FMin(ai.speedCap, FMax(setter.speed - AiFollowSpeedMargin, YieldCrawlSpeed));
}

// A passing car keeps to the room the cars alongside it leave: the passing
// offset is held beside the car passed where that car is, and the cars'
// lines differ and lag where they sweep across the road, so a car passing
// at a steady offset moved most of a metre into the one beside it. Squeezed
// between two cars it keeps to the middle of the room.
void KeepRoomAlongside(AiDriver& ai, const TrafficRoom& room)
{
    if (room.wholeLow > room.wholeHigh)
        ai.lateralTarget = 0.5f * (room.wholeLow + room.wholeHigh);
    else
        ai.lateralTarget = Clamp(ai.lateralTarget, room.wholeLow, room.wholeHigh);
}

// Making room. On a road too narrow to pass beside a car in its middle, a
// car whose driver runs this road alone this share faster than the AI's
// own lap, and that comes up within the reach (m) behind it, is let by:
// the AI keeps to one edge of the road until the car's tail is past its
// nose. Passing on the road's room alone, a fast car that met a train of
// slow ones on the autocross slalom, 8 m wide, sat behind them for laps,
// and a car a third faster lost a quarter of its lap. On wider roads a
// faster car finds room beside the slower one.
constexpr float MuchFasterShare = 0.06f;
constexpr float MakeRoomReach = 2 * AiFollowGap;

// The other car is much faster than the AI on this road, comes up behind
// it within the reach or is beside it, and is racing (not in the pit lane,
// not a wreck); with its distance (m).
bool MuchFasterCarBehind(const AiDriver& ai, const AiRaceView& view, const Path& route, int slot, float& distance)
{
    const CarObject& car = *ai.car;
    const CarObject* other = view.cars[slot];
    const float ownLap = ai.mainKnowledge.lapTime, otherLap = view.paceLaps[slot];
    if (!other || other == &car || !(ownLap > 0) || !(otherLap > 0) || otherLap > ownLap * (1 - MuchFasterShare))
        return false;
    const int otherNode = CarNode(*other);
    if (otherNode < 0 || otherNode >= route.nodeCount || InPitLane(*other))
        return false;
    if (AiNodesAhead(ai.follower.position, otherNode, route.nodeCount) > 1)
        return false;
    const Vec3 delta = OffsetFromFixed(other->position - car.position);
    const float squared = delta.x * delta.x + delta.y * delta.y + delta.z * delta.z;
    if (squared >= MakeRoomReach * MakeRoomReach)
        return false;
    distance = std::sqrt(squared);
    const Vec3 forward = AiForwardAxis(car);
    const float f = delta.x * forward.x + delta.y * forward.y + delta.z * forward.z;
    return f < car.maxY - other->minY && !IsWreck(ai, *other, RoadWayAt(ai, *other));
}

// The offset (m from the line) at which the AI makes room for a much
// faster car behind it: the road's edge on the side away from that car
// (where it lies straight behind, the nearer edge), kept until no such car
// is near. 0 when there is none, the road is wide enough to pass the AI
// beside it or holds no offset, or a car alongside the AI leaves no room
// between the two.
int MakeRoomForFasterCar(AiDriver& ai, const AiRaceView& view, const Path& route, const TrafficRoom& room,
                         float& offset)
{
    const CarObject* faster = nullptr;
    float nearest = MakeRoomReach;
    for (int slot = 0; slot < view.slotCount; slot++) {
        float distance = 0;
        if (MuchFasterCarBehind(ai, view, route, slot, distance) && distance < nearest) {
            nearest = distance;
            faster = view.cars[slot];
        }
    }
    if (!faster) {
        ai.makeRoomSide = 0;
        return 0;
    }
    const RoadHold hold = HoldOnRoad(ai, route);
    if (!hold.fits) {
        ai.makeRoomSide = 0;
        return 0;
    }
    if (ai.makeRoomSide == 0) {
        if (!TooNarrowToPassBeside(ai, route, ai.follower.position, *faster))
            return 0;
        const float away = OffsetFromLine(ai, *ai.car) - OffsetFromLine(ai, *faster);
        if (std::fabs(away) > HalfWidth(*ai.car))
            ai.makeRoomSide = away > 0 ? 1.0f : -1.0f;
        else
            ai.makeRoomSide = hold.high - ai.lateralOffset < ai.lateralOffset - hold.low ? 1.0f : -1.0f;
    }
    // A car alongside on the side left to the faster car leaves it no
    // room between the two: three abreast do not fit the road.
    const bool besideTheGap = ai.makeRoomSide > 0 ? room.wholeLow > -OpenRoom : room.wholeHigh < OpenRoom;
    if (besideTheGap) {
        ai.makeRoomSide = 0;
        return 0;
    }
    offset = ai.makeRoomSide > 0 ? hold.high : hold.low;
    return 1;
}

// The wanted sideways offset and how fast the car moves toward it.
float ChooseLateralTarget(AiDriver& ai, const TrafficRoom& room, int passing, int makingRoom, float roomOffset)
{
    if (ai.offsetUnsafe) {
        if (room.frontLow > 0)
            HoldOffAlongside(ai, room.frontLow, room.frontLowSetter);
        else if (room.frontHigh < 0)
            HoldOffAlongside(ai, room.frontHigh, room.frontHighSetter);
        else
            ai.lateralTarget = 0;
        return LateralRateFast;
    }
    if (passing) {
        KeepRoomAlongside(ai, room);
        return LateralRateFast;
    }
    // A stopping car steers to the road's edge it chose: the offset is the
    // stop's, and the drift back toward the old target would hold the car
    // a third of its speed (m) short of the edge, and on the line once
    // it stands.
    if (ai.state == AiStopping)
        ai.lateralTarget = ai.lateralOffset;
    if (ai.state != AiRacing)
        return LateralRateNormal;
    if (makingRoom) {
        ai.lateralTarget = roomOffset;
        KeepRoomAlongside(ai, room);
        return LateralRateFast;
    }
    if (room.wholeLow > 0) {
        ai.lateralTarget = room.wholeLow;
        return LateralRateFast;
    }
    if (room.wholeHigh < 0) {
        ai.lateralTarget = room.wholeHigh;
        return LateralRateFast;
    }
    // Back toward the line, an offset that lies in a car alongside leaves
    // it at the fast rate: at the normal rate a car that had given up a
    // pass sat a metre into the one beside it for seconds, and the two
    // rubbed sides at racing speed.
    ai.lateralTarget = 0;
    const bool inACarAlongside = ai.lateralOffset < room.wholeLow || ai.lateralOffset > room.wholeHigh;
    return inACarAlongside ? LateralRateFast : LateralRateNormal;
}

// Keeps the wanted offset where the car stays on the road at its node and
// as far over the next OnRoadAheadSeconds as one offset can. A car
// alongside that is itself off the road (spun, or pushed wide) would
// otherwise set a room beside it that lies beyond the road's edge, and the
// AI would follow it off. A pass is held to the road here: it runs beside
// the other car while the road is wide enough for both (AiWalkLine), not
// at a fixed offset from the line.
void KeepTargetOnRoad(AiDriver& ai, const Path& route)
{
    const RoadHold hold = HoldOnRoad(ai, route);
    ai.lateralTarget = hold.fits ? Clamp(ai.lateralTarget, hold.low, hold.high) : 0.5f * (hold.low + hold.high);
}

// A car whose side comes within this much (m) of the AI's side, across
// the pit line, is in its way there. Cars standing in their boxes are
// farther off the lane's line than any two cars' half widths and this.
constexpr float PitLaneSideClearance = 0.3f;
// The gap (m) a car on the pit line keeps between its front and the tail
// of the car it follows.
constexpr float PitFollowStandoff = 2;
// A car that has finished and stands slower than this (m/s) has parked
// at the end of its run and will not move on.
constexpr float ParkedSpeed = 0.5f;

// A car ahead on the pit line: how far its tail lies beyond the AI's
// front along the line (m), and its speed along the line (m/s).
struct PitLineCarAhead {
    float gap = 0;
    float speed = 0;
};

// Where the other car lies on the pit line ahead of the AI, within the
// traffic range. 1 with the gap and its speed when it is in the AI's way
// (its side within the clearance of the AI's side across the line); 0
// when it is not.
int FindCarAheadOnPitLine(const AiDriver& ai, const CarObject& other, PitLineCarAhead& ahead)
{
    const AiKnowledge& pit = ai.pitKnowledge;
    const CarObject& car = *ai.car;
    const int first = ai.pitLineIndex;
    if (first < 0 || first + 1 >= pit.nodeCount)
        return 0;
    const auto along = [](const KnowledgeNode& node, const FixedVector& p) {
        const Vec3 d = OffsetFromFixed(p - FixedVector{node.x, node.y, node.z});
        return d.x * node.dir.x + d.y * node.dir.y;
    };
    const float start = along(pit.nodes[size_t(first)], car.position);
    float covered = 0;
    for (int i = first; i + 1 < pit.nodeCount && covered - start < AiTrafficRange; i++) {
        const KnowledgeNode& node = pit.nodes[size_t(i)];
        const float here = along(node, other.position);
        covered += node.length;
        if (here < 0 || along(pit.nodes[size_t(i + 1)], other.position) >= 0)
            continue;
        const Vec3 d = OffsetFromFixed(other.position - FixedVector{node.x, node.y, node.z});
        const float across = d.x * node.dir.y - d.y * node.dir.x;
        if (std::fabs(across) >= HalfWidth(car) + HalfWidth(other) + PitLaneSideClearance)
            return 0;
        const float centres = covered - node.length + here - start;
        if (centres <= 0)
            return 0;
        ahead.gap = centres - car.maxY + other.minY;
        const Vec3& v = other.velocity;
        ahead.speed = FMax(0.0f, v.x * node.dir.x + v.y * node.dir.y);
        return 1;
    }
    return 0;
}

// The speed (m/s) from which the AI can still brake to the speed of a car
// ahead on the pit line before it comes within the standoff of its tail,
// braking at the grip assumed for braking behind a slower car after the
// look-ahead time; inside the standoff, that car's speed less up to the
// following margin, so that the AI drops back.
float PitFollowingSpeed(const AiDriver& ai, const PitLineCarAhead& ahead, float speed)
{
    const float room = ahead.gap - PitFollowStandoff - speed * ai.lookAhead;
    if (room <= 0) {
        const float inside = Clamp(-room / PitFollowStandoff, 0.0f, 1.0f);
        return FMax(0.0f, ahead.speed - AiFollowSpeedMargin * inside);
    }
    return std::sqrt(ahead.speed * ahead.speed + 2 * AiBrakeGrip * StandardGravity * room);
}

} // namespace

void AiFollowOnPitLine(AiDriver& ai, const AiRaceView& view)
{
    const CarObject& car = *ai.car;
    const float speed = AiCarSpeed(car);
    for (int slot = 0; slot < view.slotCount; slot++) {
        const CarObject* other = view.cars[slot];
        if (!other || other == &car)
            continue;
        // A finisher parked on its place in the lane is not followed: the
        // cars still racing through the lane would queue behind it for
        // the rest of the race.
        if (other->race.result.finished && AiCarSpeed(*other) < ParkedSpeed)
            continue;
        const Vec3 d = OffsetFromFixed(other->position - car.position);
        if (d.x * d.x + d.y * d.y >= AiTrafficRange * AiTrafficRange)
            continue;
        PitLineCarAhead ahead;
        if (!FindCarAheadOnPitLine(ai, *other, ahead))
            continue;
        ai.speedCap = FMin(ai.speedCap, PitFollowingSpeed(ai, ahead, speed));
        ai.followFactor = 1;
    }
}

int AiWalkLine(const AiDriver& ai, const Path& route, int node, float offset, float speed, float seconds,
               int passResult, bool heldOnRoad)
{
    const int count = route.nodeCount;
    if (count <= 0 || node < 0 || node >= count || ai.mainKnowledge.nodeCount != count)
        return 1;
    const float half = HalfWidth(*ai.car) + RoadEdgeMargin;
    const float besideWidth = 2 * half + 2 * HalfWidth(*ai.car) * SideGapFactor;
    const float pace = speed > 1 ? speed : 1;
    float time = 0;
    for (int step = 0; step < count; step++) {
        const int previous = node;
        node = NextNode(node, count);
        if (node == 0 && !(route.flags & PathClosedLoop))
            return passResult;
        const PathNode& road = route.nodes[size_t(node)];
        const float centre = offset + ai.mainKnowledge.nodes[size_t(node)].offset;
        const bool fits = centre - half >= road.leftEdge && centre + half <= road.rightEdge;
        if (!fits && (!heldOnRoad || road.rightEdge - road.leftEdge < besideWidth))
            return 1;
        time += ai.mainKnowledge.nodes[size_t(previous)].length / pace;
        if (time > seconds)
            return passResult;
    }
    return passResult;
}

int AiCheckPassingRoom(const AiDriver& ai, const Path& route, int node, float offset, float speed, float seconds,
                       bool heldOnRoad)
{
    return AiWalkLine(ai, route, node, offset, speed, seconds, 2, heldOnRoad);
}

int AiCheckLineClear(const AiDriver& ai, const Path& route, int node, float offset, float speed, float seconds)
{
    return AiWalkLine(ai, route, node, offset, speed, seconds, 3, true);
}

void AiUpdateTraffic(AiDriver& ai, const AiRaceView& view)
{
    const Path& route = *view.pathWorld.currentPath;
    if (ai.state == AiRacing || ai.state == AiEndOfRun)
        SlowForWrecksAhead(ai, view, route);
    const TrafficRoom room = MeasureRoom(ai, view, route);
    ExamineOtherCars(ai, view, route, room);
    const int passing = ai.state == AiRacing && !ai.blocked ? MergePassingOffsets(ai, view) : 0;
    if (ai.state != AiStopping && ai.lateralOffset != 0)
        CheckOffsetSafe(ai, view, route);
    float roomOffset = 0;
    const int makingRoom = ai.state == AiRacing ? MakeRoomForFasterCar(ai, view, route, room, roomOffset) : 0;
    const float rate = ChooseLateralTarget(ai, room, passing, makingRoom, roomOffset);
    if (ai.state == AiRacing || ai.state == AiEndOfRun)
        KeepTargetOnRoad(ai, route);
    const float difference = ai.lateralTarget - ai.lateralOffset;
    ai.lateralOffset += Clamp(difference, -rate, rate);
}
