// The car's part in the physics step: which race cars may keep sleeping,
// the slipstream a follower finds in the wakes of the cars ahead, the
// car's step tick, the step of a sleeping car, and the scenery objects its
// contact pass meets.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "vehicle/local.h"

namespace {

// Activity below this change since the stored activity leaves a sleeping
// car asleep (a steering twitch does not wake it).
constexpr int WakeActivity = 512;

CarObject& AsCar(RigidBody& body) { return static_cast<CarObject&>(body); }

bool IsExactlyZero(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits == 0;
}

// Whether the follower at this 16.16 offset from a leader lies so far from
// it across the ground that the leader's wake cannot reach it: a test in
// whole numbers that leaves SlipstreamDepth only the pairs that may find a
// depth, each of them going through the same operations as before.
//
// SlipstreamDepth finds a depth only where the trailing direction t (unit)
// climbs less than 0.5, the offset's distance along t is within A (the
// longer of the wake's two ends) and its distance across is below the half
// width H. The offset's ground part has the length of (along - dz t.z,
// across) over that of t's ground part, which is longer than 0.86, so such
// a follower lies across the ground within 1.16 (A + H) + 0.58 |dz| of the
// leader, and |dx| and |dy| within that too. The bound allows twice the
// wake and the whole height besides, 2 (A + H) + 1 m + |dz|, so that no
// rounding of the floating-point test, within the 16.16 range, reaches it.
bool BeyondWakeReach(const CarWake& wake, const FixedVector& offset)
{
    const float reach = 2 * (std::max(wake.farEnd, -wake.nearEnd) + wake.halfWidth) + 1;
    // A wake of no finite length, or one beyond the 16.16 range, is left to
    // the full test.
    if (!(reach < 16384.0f))
        return false;
    const std::int64_t bound = std::int64_t(reach * 65536.0f) + std::abs(std::int64_t(offset.z.raw));
    return std::abs(std::int64_t(offset.x.raw)) > bound || std::abs(std::int64_t(offset.y.raw)) > bound;
}

}  // namespace

int ListWakeCars(RigidBody** cars)
{
    if (GetCarRaceHooks().raceRunning() || !MutablePhysicsStep.currentSet)
        return ListRaceCars(cars);
    int count = 0;
    const ObjectSet& set = *MutablePhysicsStep.currentSet;
    for (int i = 0; i < set.count && count < MaxRaceCars; ++i)
        if (set.members[i]->BodyKind() == 1)
            cars[count++] = set.members[i];
    return count;
}

int ListRaceCars(RigidBody** cars)
{
    CarObject* slots[MaxRaceCars];
    const int slotCount = GetCarRaceHooks().raceSlotCars(slots, MaxRaceCars);
    int count = 0;
    for (int slot = 0; slot < slotCount; ++slot)
        if (slots[slot])
            cars[count++] = slots[slot];
    return count;
}

bool CarMayStayAsleep(RigidBody& body)
{
    const CarObject& car = AsCar(body);
    if (car.inputs.words[InputIgnition] != 0)
        return false;
    if (!IsExactlyZero(car.step.speed) || !IsExactlyZero(car.engine.speed))
        return false;
    const int change = GetInputActivity(car) - car.step.inputActivity;
    return change < WakeActivity && -change < WakeActivity;
}

void ClearCarRestCounter(RigidBody& body) { AsCar(body).step.restCounter = 0; }

void GatherCarSlipstream(RigidBody& body)
{
    RigidBody* cars[MaxRaceCars];
    const int count = ListWakeCars(cars);
    GatherCarSlipstream(body, cars, count);
}

void GatherCarSlipstream(RigidBody& body, RigidBody* const* cars, int count)
{
    CarObject& follower = AsCar(body);
    for (int i = 0; i < count; ++i) {
        if (cars[i] == &body || !cars[i]->enabled)
            continue;
        const CarObject& leader = AsCar(*cars[i]);
        if (BeyondWakeReach(leader.step.wake, follower.predictedPosition - leader.predictedPosition))
            continue;
        const float depth = SlipstreamDepth(leader.step.wake, leader.predictedPosition, follower.predictedPosition);
        if (!(depth > 0))
            continue;
        const float factor = depth * leader.tuning.dragSum;
        for (int p = 0; p < 4; ++p) {
            AeroPoint& point = follower.aero[p];
            if (!(point.flags & AeroPresent))
                continue;
            const Vec3 moving = (factor * point.slipstreamShare) * leader.step.wake.originVelocity;
            point.airVelocity += moving;
            if (p == 3)
                follower.step.slipstream += moving;
        }
    }
}

void CountCarStepTick(RigidBody& body, bool layoutStart)
{
    CarObject& car = AsCar(body);
    ++car.race.stepCounter;
    if (layoutStart && car.race.stepCounter == car.race.raceStartStep) {
        car.race.lapStart = car.race.stepCounter;
        car.race.timingState = 2;
    }
}

void StepSleepingCar(RigidBody& body)
{
    CarObject& car = AsCar(body);
    UpdateBlinkers(car);
    if (!car.net.remote) {
        const int slot = GetLocalPlayerSlot(car);
        if (slot >= 0)
            HandlePlayerRequests(car, slot);
        StepRestingCar(car);
    }
    ++car.race.stepCounter;
}

void NoteCarHitByBody(RigidBody& hitCar)
{
    const CarObject* watched = GetCarRaceHooks().lessonWatchedCar();
    if (watched && MutablePhysicsStep.contactingCar && (&hitCar == watched || MutablePhysicsStep.contactingCar == watched))
        GetCarRaceHooks().checkLessonCarStopped();
}

void ClearCarNearbyObjects(RigidBody& car) { ClearTouchedObjects(AsCar(car)); }

void OfferCarNearbyObject(RigidBody& car, WorldObject& object) { AddTouchedObject(AsCar(car), object); }
