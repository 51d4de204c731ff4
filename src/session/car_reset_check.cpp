// Whether a car may be reset where its request asks: the reset point is
// put on the road, then every other car of the race is asked whether it
// could hit the car there, or whether the reset would bring out a yellow
// flag in front of it. Also the request record itself.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "session/local.h"

namespace {

// Horizontal offset from a to b in metres.
void HorizontalOffset(const FixedVector& a, const FixedVector& b, double& dx, double& dy)
{
    dx = (static_cast<double>(b.x.raw) - a.x.raw) / 65536.0;
    dy = (static_cast<double>(b.y.raw) - a.y.raw) / 65536.0;
}

// Places across the road tried on each side for a standing car's reset.
constexpr int MaxResetShifts = 8;

// A refused reset waits this many steps at most for the yellow flag it
// would bring out: on a short lap a full field always has a fast car within
// the flag's reach behind the point, and a car stuck off the road would
// otherwise wait there for ever. Once the wait is over the flag no longer
// refuses the reset; a car that could hit the point soon still does. A
// second and a half lets the cars closing on the place go by; a longer wait
// only keeps a stuck car standing (with 4 s, half of all resets in a field
// of 20 waited out the whole wait).
constexpr int32_t ResetWaitSteps = 150;
// How far ahead (s) a car's closing speed carries it towards the point: a
// car that would reach the point within this time could hit it. After the
// wait the shorter time holds, that of a car too near to see the reset car
// and go round it: on a fast loop a full field nearly always has some car
// within the longer reach, which would keep a car stuck off the road there
// for as long as the race runs.
constexpr double ClosingSeconds = 4, ClosingSecondsAfterWait = 1;
// Refusals further apart than this (steps) belong to separate waits: the
// car got away in between, or asks again only much later.
constexpr int32_t ResetWaitGapSteps = 600;
// How far along the road (m, node to node) a standing car's reset looks,
// ahead and behind, for a place no car could hit when every place across
// the road at its own node is taken: cars squeezing past a wreck in a
// pile-up stand on or come towards every place beside it for as long as
// the wreck lies there, and it would wait for the whole queue.
constexpr double MaxResetMetresAlong = 60;

} // namespace

void FillCarPosRecord(const CarObject& car, CarPosRecord& record, int playerId)
{
    uint8_t* b = record.bytes;
    b[1] = static_cast<uint8_t>(playerId);
    b[2] = IsCarStopped(car) ? 1 : 0;
    b[3] = 0;
    PutInt(b + 4, car.follower ? GetCarPathHooks().followerNode(*car.follower) : -1);
    PutFloat(b + 8, car.step.lateralOffset);
    PutInt(b + 12, car.position.x.raw);
    PutInt(b + 16, car.position.y.raw);
    PutInt(b + 20, car.position.z.raw);
}

namespace {

// A car counts as recently reset only while it has not yet left the place
// it was put on: the mark stays set for the car's whole run, and a car that
// drove away long ago (every car leaves its grid place) would otherwise
// refuse for ever each reset near where it once stood.
bool StillOnResetPoint(const CarObject& car)
{
    double dx, dy;
    HorizontalOffset(car.step.resetPosition, car.position, dx, dy);
    return std::sqrt(dx * dx + dy * dy) < car.radius;
}

// Whether a car is in the middle of a wait for a reset it asked for: its
// last refusal is recent.
bool IsWaitingForReset(const CarObject& car)
{
    return car.race.stepCounter - car.race.resetWaitLastStep <= ResetWaitGapSteps;
}

// Whether another car stands waiting for a reset of its own that it began
// after the asking car began its wait (or in the same step, from a later
// slot). Two cars stuck side by side each stand within the other's reach,
// and where no clear place is found for either they would refuse each
// other's reset for ever: the later one yields, so that the earlier one is
// put back where it stands and drives off, and the later one's turn comes.
bool YieldsToAsker(const CarObject& asker, int askerSlot, const CarObject& other, int otherSlot)
{
    if (askerSlot < 0 || !IsCarStopped(other) || !IsWaitingForReset(other))
        return false;
    const int32_t askerBegan = asker.race.resetWaitFirstStep, otherBegan = other.race.resetWaitFirstStep;
    return otherBegan > askerBegan || (otherBegan == askerBegan && otherSlot > askerSlot);
}

// What the other cars say of a reset at the point: 0 clear, 1 a car could
// hit it, 2 a car was just reset next to it, 3 it would bring out a yellow
// flag in front of a car; the last finding in slot order stands. Once the
// car's wait is over, no flag and only a car about to arrive refuse it. A
// standing car that yields to the asker (YieldsToAsker) refuses only a
// place where the two cars would overlap.
int JudgeResetPoint(const CarObject& car, const FixedVector& point, int node, int ignoredSlot,
                    CarObject* const* slotCars, int slotCount, bool waitOver)
{
    const CarPathHooks& paths = GetCarPathHooks();
    const int nodeCount = paths.pathNodeCount();
    // A closed racing loop is the path the flags are raised along.
    const bool knowledgePath = !waitOver && paths.isFlagPath() != 0;
    const double closingSeconds = waitOver ? ClosingSecondsAfterWait : ClosingSeconds;
    int result = 0;
    for (int slot = 0; slot < slotCount; slot++) {
        const CarObject* other = slotCars[slot];
        if (!other || slot == ignoredSlot)
            continue;
        double dx, dy;
        HorizontalOffset(other->position, point, dx, dy);
        const double d = std::sqrt(dx * dx + dy * dy);
        const double closing = d > 0.1 ? (other->velocity.x * dx + other->velocity.y * dy) / d : 0.0;
        const double radii = static_cast<double>(car.radius) + other->radius;
        if (YieldsToAsker(car, ignoredSlot, *other, slot)) {
            const double widths = static_cast<double>(car.tuning.largerHalfWidth) + other->tuning.largerHalfWidth;
            if (d < widths)
                result = 1;
        } else if (d < radii + (closing > 0 ? closingSeconds * closing : 0)) {
            result = 1;
        } else if (other->step.freshlyPlaced && StillOnResetPoint(*other)) {
            double rx, ry;
            HorizontalOffset(other->step.resetPosition, point, rx, ry);
            if (std::sqrt(rx * rx + ry * ry) < radii + 1)
                result = 2;
        }
        if (knowledgePath && other->step.speed > other->step.halfRoadSpeed && other->follower) {
            const int otherNode = paths.followerNode(*other->follower);
            if (otherNode >= 0 && otherNode < nodeCount) {
                const int ahead = ((node - otherNode) % nodeCount + nodeCount) % nodeCount;
                if (ahead >= 1 && ahead <= 30)
                    result = 3;
            }
        }
    }
    return result;
}

void PutResetPoint(CarPosRecord& request, const RoadPlace& road, float lateral)
{
    uint8_t* b = request.bytes;
    PutFloat(b + 8, lateral);
    b[3] = 1;
    const FixedVector placed = RoadPointAtOffset(road, lateral);
    PutInt(b + 12, placed.x.raw);
    PutInt(b + 16, placed.y.raw);
    PutInt(b + 20, placed.z.raw);
}

// Whether the car has waited long enough: its wait starts with its first
// refused reset, whatever the reason, and a refusal long after the last
// one starts a new wait.
bool ResetWaitIsOver(CarObject& car)
{
    const int32_t now = car.race.stepCounter;
    if (now - car.race.resetWaitLastStep > ResetWaitGapSteps)
        car.race.resetWaitFirstStep = now;
    return now - car.race.resetWaitFirstStep >= ResetWaitSteps;
}

// The wait goes on while resets are refused, and ends with one allowed.
void NoteResetWait(CarObject& car, int result)
{
    if (result >= 1 && result <= 3)
        car.race.resetWaitLastStep = car.race.stepCounter;
    else if (result == 0)
        car.race.resetWaitLastStep = INT32_MIN / 2;
}

int JudgeAndPlaceReset(CarObject& car, CarPosRecord& request, int ignoredSlot, CarObject* const* slotCars,
                       int slotCount, bool waitOver);

// The car asking and the cars of the race, as the search for a clear
// place for a standing car's reset judges each place.
struct ResetSearch {
    const CarObject& car;
    int ignoredSlot;
    CarObject* const* slotCars;
    int slotCount;
    bool waitOver;
};

// A place at a node for a standing car: when no car could hit it, it goes
// into the request with its node.
bool PlaceResetAt(const ResetSearch& search, CarPosRecord& request, int node, const RoadPlace& road, float lateral)
{
    const FixedVector point = RoadPointAtOffset(road, lateral);
    if (JudgeResetPoint(search.car, point, node, search.ignoredSlot, search.slotCars, search.slotCount,
                        search.waitOver) != 0)
        return false;
    PutInt(request.bytes + 4, node);
    PutResetPoint(request, road, lateral);
    return true;
}

// The places across the road at a node, one car width apart from the
// lateral position, nearest first, left before right, each with the car's
// whole width on the road; the first clear one is taken.
bool PlaceResetAcrossRoad(const ResetSearch& search, CarPosRecord& request, int node, const RoadPlace& road,
                          float lateral)
{
    const float halfWidth = search.car.tuning.largerHalfWidth;
    const float step = 2 * halfWidth;
    float low, high;
    GetDrivableOffsets(road, halfWidth, low, high);
    for (int k = 1; step > 0 && k <= MaxResetShifts; k++) {
        for (const float side : {-1.0f, 1.0f}) {
            const float shifted = lateral + side * float(k) * step;
            if (shifted >= low && shifted <= high && PlaceResetAt(search, request, node, road, shifted))
                return true;
        }
    }
    return false;
}

// Horizontal distance in metres between two road places' middles.
double RoadPlaceDistance(const RoadPlace& a, const RoadPlace& b)
{
    double dx, dy;
    HorizontalOffset(a.centre, b.centre, dx, dy);
    return std::sqrt(dx * dx + dy * dy);
}

// The places at the nodes ahead of and behind the car's own, one node
// further each way in turn (ahead first), as far as MaxResetMetresAlong
// from it; round a closed racing loop, to the ends of any other path. The
// lateral position is kept on each node's road; the first clear place
// goes into the request with its node. False when none is clear. Ahead
// first: a car standing in a pile-up put back behind it drove straight
// into it again, where ahead of it the road is clear. Ahead only as far as
// the next timing point: a car put past one had not crossed it, and its
// lap went uncounted until it came round to it again (a car stuck in a
// pile-up lost a whole lap in the results).
bool PlaceResetAlongRoad(const ResetSearch& search, CarPosRecord& request, int node, float lateral)
{
    const CarPathHooks& paths = GetCarPathHooks();
    const int nodeCount = paths.pathNodeCount();
    const bool loop = paths.isFlagPath() != 0;
    RoadPlace last[2];
    if (!paths.roadPlace(node, last[0]))
        return false;
    last[1] = last[0];
    double travelled[2] = {0, 0};
    bool open[2] = {true, true};
    for (int k = 1; k < nodeCount && (open[0] || open[1]); k++) {
        for (int way = 0; way < 2; way++) {
            if (!open[way])
                continue;
            int at = way == 0 ? node + k : node - k;
            if (loop)
                at = ((at % nodeCount) + nodeCount) % nodeCount;
            RoadPlace road;
            if (at < 0 || at >= nodeCount || (loop && k * 2 > nodeCount) ||
                (way == 0 && paths.timingPointAtNode(at) > 0) || !paths.roadPlace(at, road)) {
                open[way] = false;
                continue;
            }
            travelled[way] += RoadPlaceDistance(last[way], road);
            last[way] = road;
            if (travelled[way] > MaxResetMetresAlong) {
                open[way] = false;
                continue;
            }
            float placed = lateral;
            KeepOffsetOnRoad(road, search.car.tuning.largerHalfWidth, true, placed);
            if (PlaceResetAt(search, request, at, road, placed) ||
                PlaceResetAcrossRoad(search, request, at, road, placed))
                return true;
        }
    }
    return false;
}

} // namespace

int CheckResetPlace(CarObject& car, CarPosRecord& request, int ignoredSlot, CarObject* const* slotCars,
                    int slotCount)
{
    const bool waitOver = ResetWaitIsOver(car);
    const int result = JudgeAndPlaceReset(car, request, ignoredSlot, slotCars, slotCount, waitOver);
    NoteResetWait(car, result);
    return result;
}

namespace {

int JudgeAndPlaceReset(CarObject& car, CarPosRecord& request, int ignoredSlot, CarObject* const* slotCars,
                       int slotCount, bool waitOver)
{
    const CarPathHooks& paths = GetCarPathHooks();
    uint8_t* b = request.bytes;
    // The node must lie on the path.
    const int node = GetInt(b + 4);
    const int nodeCount = paths.pathNodeCount();
    RoadPlace middle;
    if (nodeCount <= 0 || node < 0 || node >= nodeCount || !paths.roadPlace(node, middle))
        return 4;
    // Halfway to the next node; a point off the road (or one the request
    // asks to be placed) goes onto the road, the car's whole width between
    // the road's edges. A lateral position that is not a number is off the
    // road.
    const bool forced = b[2] != 0;
    const float halfWidth = car.tuning.largerHalfWidth;
    float lateral = GetFloat(b + 8);
    if (KeepOffsetOnRoad(middle, halfWidth, forced, lateral))
        PutResetPoint(request, middle, lateral);
    const FixedVector point = MakeFixedVector(GetInt(b + 12), GetInt(b + 16), GetInt(b + 20));
    const int result = JudgeResetPoint(car, point, node, ignoredSlot, slotCars, slotCount, waitOver);
    if ((result != 1 && result != 2) || !forced)
        return result;
    // A standing car where other cars stand, come towards it or were just
    // put on its own place (two cars wedged side by side would otherwise
    // refuse each other's reset for ever): the nearest clear place, first
    // across the road at its own node, then at the nodes ahead and behind.
    const ResetSearch search{car, ignoredSlot, slotCars, slotCount, waitOver};
    if (PlaceResetAcrossRoad(search, request, node, middle, lateral))
        return 0;
    if (PlaceResetAlongRoad(search, request, node, lateral))
        return 0;
    return result;
}

} // namespace

int CheckResetPosition(CarObject& car, CarPosRecord& request, int ignoredSlot)
{
    CarObject* slotCars[MaxRaceCars] = {};
    const int slotCount = GetCarRaceHooks().raceSlotCars(slotCars, MaxRaceCars);
    return CheckResetPlace(car, request, ignoredSlot, slotCars, slotCount);
}

void ShowCantResetMessage(int reason)
{
    const char* why = reason == 1   ? GetText(TX_3g_could_ha)
                      : reason == 2 ? GetText(TX_3g_could_hr)
                      : reason == 3 ? GetText(TX_3g_would_ye)
                                    : GetText(TX_3g_too_dang);
    char text[80];
    std::snprintf(text, sizeof text, GetText(TX_3g_cant_res), why);
    GetCarMessageHooks().printNotice(text);
}
