// Declarations shared only inside the vehicle subsystem: float vector
// helpers, the writable globals, and the operations that only the
// subsystem's own files call (the parts of the physics step, the car data
// reader, applying a setup and the car step).
#pragma once

#include <cstring>
#include <numbers>
#include <type_traits>

#include "vehicle/services.h"

// Whether two texts are the same in their first n characters (or up to
// their end), letters A to Z without regard to case, whatever the locale.
inline bool SameTextNoCase(const char* a, const char* b, int n)
{
    for (int i = 0; i < n; i++) {
        const char x = AsciiToUpper(a[i]), y = AsciiToUpper(b[i]);
        if (x != y)
            return false;
        if (!x)
            return true;
    }
    return true;
}

// Pi and a whole turn in radians, single precision.
constexpr float Pi = std::numbers::pi_v<float>;
constexpr float TwoPi = 2 * Pi;

// The specific heat of the air in a tyre, J/(kg K), at constant volume as
// the tyre holds it: its heat is this times its mass and temperature.
constexpr float AirSpecificHeat = 1005.0f;

// Angular velocity of a body: R (I^-1 (R^T L)) for the given rotation.
inline Vec3 AngularVelocity(const RigidBody& body, const FloatMatrix& rotation)
{
    return Rotate(rotation, Rotate(body.inverseInertia, RotateByTranspose(rotation, body.angularMomentum)));
}

// ---------------------------------------------------------------------------
// The vehicle's globals that only it writes; other subsystems read them
// through the const names of the door (or call the setters there). Each
// lives for the whole run and ResetVehicleTables gives back its default.

extern PhysicsStepState MutablePhysicsStep;                       // object_set.cpp
extern ChosenSetupRecord MutableChosenSetup;                      // setup.cpp
extern std::array<CarHandicap, CarCount> MutableCarHandicapTable;  // car_object.cpp

// Every hook record, as installed (hooks.cpp).
struct VehicleHooks {
    CarModelHooks model;
    CarPathHooks path;
    CarFigureHooks figures;
    CarRaceHooks race;
    CarRaceStepHooks raceStep;
    CarDrawHooks draw;
    CarSoundHooks sound;
    CarControlHooks controls;
    CarMessageHooks messages;
    CarNetHooks net;

    bool operator==(const VehicleHooks&) const = default;
};
extern VehicleHooks MutableVehicleHooks;

// The hold of a car's output (car_output_hold.cpp; see IsCarOutputHeld):
// started before the second car of a lockstep pair sends, paused while
// the cars' own moves run (what they send is in its turn), and released
// after the first car's step, which sends what was held in its order. The
// message and sound hooks handed out while held (null when not held); the
// hold emptied.
void StartCarOutputHold();
void PauseCarOutputHold();
void ReleaseCarOutput();
const CarMessageHooks* HeldCarMessageHooks();
const CarSoundHooks* HeldCarSoundHooks();
void ResetCarOutputHold();

// ---------------------------------------------------------------------------
// Engine waves as engine files hold them (engine_wave.cpp).

// Reads one wave: a count byte, a spare byte, a storage kind and the type.
// Kinds 0 and 1 (old forms) are skipped, kind 2 is empty, kind 3 holds an
// int32 sample count and the samples, which replace the wave's array.
// Returns 1, or 0 with "Could not read wave" for an unknown kind or a
// sample count the file cannot hold.
int ReadWaveShape(EngineWave& wave, DataFile& reader, int version);
// Writes the wave in storage kind 3.
void WriteWaveShape(const EngineWave& wave, DataFile& writer);

// ---------------------------------------------------------------------------
// The car's part in the physics step (car_set_hooks.cpp). The bodies passed
// are cars (BodyKind 1).

// The cars of the occupied player slots of the current race, in slot
// order; returns their number (0 without a race).
int ListRaceCars(RigidBody** cars);
// Whether a sleeping car stays asleep this step: ignition request 0, speed
// and engine speed exactly zero, input activity within 512 of the stored.
bool CarMayStayAsleep(RigidBody& car);
// A car woken by the step: its rest counter starts again.
void ClearCarRestCounter(RigidBody& car);
// Adds the slipstream of every other race car (without a race: of every
// other car of the current set) to the follower's aero points (before its
// step).
void GatherCarSlipstream(RigidBody& follower);
// The cars whose wakes a follower may sit in: the race's cars, or without a
// race (a hand-made set, the garage) the cars of the current set. The list
// holds for a whole step (no car joins or leaves them while the bodies
// move), so the step lists them once for all its followers.
int ListWakeCars(RigidBody** cars);
void GatherCarSlipstream(RigidBody& follower, RigidBody* const* wakeCars, int count);
// Counts the car's step tick up by one, and starts its lap timing when the
// layout has a start position and the tick reaches its pending start step.
void CountCarStepTick(RigidBody& car, bool layoutStart);
// Two neighbours of the set stepped together, each car's slipstream, step
// up to its move, move, work after it and tick in the cars' order, their
// sub-steps in lockstep where both move (their tyres paired in eight
// lanes): each car comes out the bits of its own step, and what the
// second car sends before the first car's work after its move is held
// until that work is done, so that it goes out in the order of the cars
// stepped one by one. Whether the pair may step so (the wide lanes chosen,
// both local, neither touching a body, the second neither lost nor about
// to rest), and the step.
bool CanStepCarsInLockstep(const CarObject& first, const CarObject& second);
void StepCarsInLockstep(CarObject& first, CarObject& second, float dt, float gravity, RigidBody* const* wakeCars,
                        int wakeCount, bool layoutStart);
// A car that stayed asleep: blinkers, and for a local car its requests and
// resting tyres and clutch.
void StepSleepingCar(RigidBody& car);
// The player slot of a car driven on this computer while a world is
// loaded; -1 for a remote car, without a world or without a slot.
int GetLocalPlayerSlot(const CarObject& car);
// A body's point hit a car while a car's contact pass runs: the lesson's
// stopped-car check when either car is the watched one.
void NoteCarHitByBody(RigidBody& hitCar);

// The car's list of scenery objects near it, kept for the frame drawn
// after the step: emptied, then offered each object its contact pass meets.
void ClearCarNearbyObjects(RigidBody& car);
void OfferCarNearbyObject(RigidBody& car, WorldObject& object);

// How deep the follower sits in the leader's wake: 1 - B with B the
// follower's elliptic distance from the wake's axis, 0 outside the wake or
// when the wake is not close to level. Positions are the predicted ones.
float SlipstreamDepth(const CarWake& wake, const FixedVector& leaderPosition,
                      const FixedVector& followerPosition);

// ---------------------------------------------------------------------------
// The rigid bodies' step (rigid_body.cpp, body_contacts.cpp,
// body_integration.cpp).

// A body's contact queries against one world object, handed to the
// surroundings a batch at a time (one call instead of one a point). Each
// query writes only its own record, so a batch answers as the queries
// asked one by one in the same order do.
class ContactQueryBatch {
public:
    explicit ContactQueryBatch(WorldObject& object) : object_(object) {}
    void Add(ContactQueryRecord& record)
    {
        if (count_ == Capacity)
            Send();
        records_[count_++] = &record;
    }
    // Queries what is left; call once every record is added.
    void Send()
    {
        if (count_ > 0)
            GetBodySurroundings().ObjectContactQueries(object_, records_, count_);
        count_ = 0;
    }

private:
    // A car's points (24 at most) and its wheels' probes fit in one batch.
    static constexpr int Capacity = 48;
    WorldObject& object_;
    int count_ = 0;
    ContactQueryRecord* records_[Capacity];
};

// Empties both arrays without freeing them (for arrays owned elsewhere).
void ClearBodyArrays(RigidBody& body);
// The two sub-step helpers: contact forces of every point, and the pose
// moved by velocity and angular momentum over h seconds. A point without
// contact this step carries no force in any sub-step; placeIdlePoints asks
// for its cleared state and its anchor at the point. The sub-steps of a
// step leave such points alone until the last, which clears what the last
// step left and places the anchor where a contact of the next step starts
// from: nothing reads a point without contact in between (the sums take
// only the points that touch).
//
// The points that touch something in a step are listed once per step, after
// its contact pass (no sub-step changes which points touch), so that the
// sub-steps between the first and the last visit only them. A body with
// more touching points than the list holds is walked whole: count is then
// -1 and every point is checked as before.
struct TouchingPoints {
    static constexpr int Capacity = 64;
    int count = 0;
    std::uint16_t index[Capacity];
};
void ListTouchingPoints(const RigidBody& body, TouchingPoints& touching);
// Calls visit(point) for each listed point, or for each point when the list
// overflowed, in the points' order.
template <typename Visit>
void ForEachTouchingPoint(RigidBody& body, const TouchingPoints& touching, Visit visit)
{
    if (touching.count < 0) {
        for (int i = 0; i < body.pointCount; ++i)
            if (body.points[i].contact)
                visit(body.points[i]);
        return;
    }
    for (int n = 0; n < touching.count; ++n)
        visit(body.points[touching.index[n]]);
}
void SolvePointContacts(RigidBody& body, float h, bool placeIdlePoints = true);
// SolvePointContacts for sub-step k of subSteps: the last places every
// point, the others solve only the listed ones.
void SolvePointContacts(RigidBody& body, float h, int k, int subSteps, const TouchingPoints& touching);
void AdvanceBodyPose(RigidBody& body, float h);
// The same with the body's angular velocity at its pose already known.
void AdvanceBodyPose(RigidBody& body, float h, const Vec3& angularVelocity);
// The body moved by its velocity over h; whether its rotation turns by the
// angular velocity w over h (a turn of 1e-5 rad or less is not taken: the
// rotation stays).
inline bool MoveBodyPose(RigidBody& body, float h, const Vec3& w)
{
    body.displacement += h * body.velocity;
    const float angle = std::sqrt(LengthSquared(w)) * h;
    return angle > 1e-5f;
}
// The same carrying the centre of mass turned into the world's axes: R c at
// the pose on entry, at the new pose on return, so that a caller stepping
// on turns it once per sub-step. Inline, as a car's sub-steps take it
// twenty times a step.
inline void AdvanceBodyPose(RigidBody& body, float h, const Vec3& w, Vec3& turnedCentre)
{
    if (!MoveBodyPose(body, h, w))
        return;
    TurnFloatMatrix(body.rotation, w, h, body.rotation);
    const Vec3 centre = Rotate(body.rotation, body.centreOfMass);
    body.displacement += turnedCentre - centre;
    turnedCentre = centre;
}
// Each touching point's surface for a sub-step: a x its value at the start
// of the step + b x its value at the end.
void BlendContactSurfaces(RigidBody& body, float a, float b);
void BlendContactSurfaces(RigidBody& body, const TouchingPoints& touching, float a, float b);
// The contact pass of one body for one step (dt is not used).
void RunBodyContacts(RigidBody& body, float dt, int recordForCar);
// Starts the query of the segment from position - direction to position,
// with no hit yet. A query reads only these of the hit's fields before it
// writes them: the depth (a hit is taken only where it is deeper than the
// record's) and, of a point whose query found nothing, the surface and the
// body. Every query that takes a hit writes its place and normal with its
// depth, so those are left as they are rather than cleared.
inline void StartContactQuery(ContactQueryRecord& record, const FixedVector& position, const FixedVector& direction)
{
    record.queryPosition = position;
    record.queryDirection = direction;
    record.hitSurface = nullptr;
    record.hitBody = nullptr;
    record.hitDepth = Fixed(0);
}
// Segment test of the query (P, D) against the target's faces.
void TestPointAgainstFaces(RigidBody& target, const FixedVector& position,
                           const FixedVector& direction, ContactQueryRecord& record);
// Query against the ground plane z = 0.
void FlatGroundContact(ContactQueryRecord& record);
// Whether the body could reach (x, y) within a second at its closing speed
// (objectRadius in whole metres).
bool BodyWithinReach(const RigidBody& body, Fixed x, Fixed y, int objectRadius);
// out = matrix × vector.
void MatrixTimesVector(const FloatMatrix& matrix, const Vec3& vector, Vec3& out);

// ---------------------------------------------------------------------------
// Making and sampling the friction curves (tyre_curves.cpp).

// A curve from its start tangent, knee, slope at the knee, peak, end and
// end value.
TyreCurve MakeTyreCurve(float startTangent, float knee, float kneeSlope, float peak, float end,
                        float endValue);
// The curve's value at slip x >= 0: linear from 0 to the first sample,
// between samples, and the last sample from the end on. Inline: every
// tyre samples two curves each sub-step.
inline float SampleTyreCurve(const TyreCurve& curve, float x)
{
    const float u = x * curve.inverseStep;
    if (u <= 1)
        return u * curve.values[0];
    if (!(u < TyreCurveSamples))
        return curve.values[TyreCurveSamples - 1];
    const int i = static_cast<int>(u);
    return curve.values[i - 1] + (u - static_cast<float>(i)) * (curve.values[i] - curve.values[i - 1]);
}

// ---------------------------------------------------------------------------
// The car data's axle block (car_data_axle.cpp).

// Reads the 64-byte axle block (tyre, rim and suspension geometry).
void ReadCarDataAxle(CarDataAxle& axle, DataFile& reader);
// Writes it, field for field as the reader takes it.
void WriteCarDataAxle(DataFile& writer, const CarDataAxle& axle);

// ---------------------------------------------------------------------------
// Reading the structure and the mass boxes (car_records.cpp).

void ReadStructurePoint(StructurePoint& point, DataFile& reader);
void ReadStructureBar(StructureBar& bar, DataFile& reader);
// Stores the value held within 0.5..40.
void ClampBarValue(StructureBar& bar, float value);
void InitMassBox(MassBox& box, float mass, const Vec3& centre, const Vec3& halfSize, int32_t word);

// ---------------------------------------------------------------------------
// The engine's sub-step (engine.cpp).

// The engine's and the clutch's sub-steps are inline, in engine_step.h.
// Once per step for cars that are not simulated.
void CoolClutch(EngineRecord& engine);

#include "vehicle/car_local.h"

// ---------------------------------------------------------------------------
// Remote cars (car_state_record.cpp, remote_car.cpp).

// The state record's scaled words as rad/s.
float StateEngineSpeedValue(int word);
float StateTurboSpeedValue(int word);
float StateWheelSpinValue(int word);
// A remote car without a record for more than 150 steps freezes: not
// simulated, its age kept. True when it froze (or was frozen).
bool FreezeStaleRemoteCar(CarObject& car);
// The car moved one 10 ms step along its velocity (16.16, rounded per
// axis), its predicted position with it, and its stopped state updated.
void MoveRemoteCarOneStep(CarObject& car);
