// The forces on a car's body: the air on its aero points, the steering
// column, the engine's reaction, a bike's balance, the sums of the wheels'
// and body points' contact forces, and the sub-steps that integrate them;
// then the skid marks and the smoke and dust the tyres leave.
#include <cmath>

#include "vehicle/drive_step.h"
#include "vehicle/engine_step.h"
#include "vehicle/local.h"
#include "vehicle/paired_lanes.h"

namespace {

constexpr int SubSteps = 20;
// Below this the wheels count as straight, rad.
constexpr float StraightAngle = 0.00001f;
// Bikes: the steering balances the lean above this speed; below the next
// one a torque holds the bike upright, m/s.
constexpr float BikeSteerSpeed = 2.0f;
constexpr float BikeBalanceSpeed = 4.0f;
// Skid marks: least strength, the point's lift off the ground (1/64 m in
// 16.16), least and most move per step for a segment, m.
constexpr float MarkStrengthMin = 0.0625f;
constexpr int32_t MarkLift = 1024;
constexpr float MarkMoveMin = 0.02f;
constexpr float MarkMoveMax = 0.4f;
constexpr uint8_t MarkEnded = 0, MarkReady = 1, MarkRunning = 2;
// Standard colour 7, white, 0x00BBGGRR.
constexpr uint32_t SmokeColour = 0xFFFFFF;

inline Vec3 Column(const FloatMatrix& r, int c) { return {r.m[c], r.m[3 + c], r.m[6 + c]}; }

Vec3 UnitOrZero(const Vec3& v)
{
    float l2 = LengthSquared(v);
    return l2 > 0 ? (1.0f / std::sqrt(l2)) * v : Vec3{};
}

// The column's angle for the front wheels' turn (their Ackermann angles):
// within StraightAngle the wheels point straight ahead.
void SetTurnGeometry(CarObject& car)
{
    const float angle = car.step.steerAngle;
    float s = 0, c = 1;
    if (!(angle > StraightAngle || angle < -StraightAngle)) {
        car.step.turnAngle = 0;
    } else {
        car.step.turnAngle = angle;
        if (angle <= SmallAngleMost && angle >= -SmallAngleMost) {
            SmallAngleSinCos(angle, s, c);
        } else {
            double sine, cosine;
            ComputeSinCos(angle, sine, cosine);
            s = float(sine), c = float(cosine);
        }
    }
    car.step.turnSineSquared = s * s;
    car.step.turnSineCosine = s * c;
}

// What the integration of a step's sub-steps takes as it is: the inverse
// inertia in lanes, the sprung mass's weight and the velocity a newton
// gives over a (sub-)step.
struct IntegrationConstants {
    MatrixLanes inverseInertia;
    FloatLanes weight;          // N, world z
    float velocityPerForce = 0; // (m/s)/N over h; 0 for a body without mass
};

IntegrationConstants IntegrationConstantsOf(const CarObject& car, float h, float gravity)
{
    IntegrationConstants constants;
    constants.inverseInertia = LoadMatrixLanes(car.inverseInertia.m);
    const float sprungMass = car.mass - car.tuning.wheelMassSum;
    constants.weight = _mm_set_ps(0, sprungMass * gravity, 0, 0);
    // A body without mass cannot be moved by a force (no division by 0).
    if (car.mass > 0)
        constants.velocityPerForce = h / car.mass;
    return constants;
}

// The vector fields of a car that the integration reads and writes.
constexpr auto DisplacementOf = [](auto& car) -> auto& { return car.displacement; };
constexpr auto AeroForceOf = [](auto& car) -> auto& { return car.step.aeroForce; };
constexpr auto SprungCentreOf = [](auto& car) -> auto& { return car.step.sprungCentre; };
constexpr auto ForceOf = [](auto& car) -> auto& { return car.force; };
constexpr auto TorqueOf = [](auto& car) -> auto& { return car.torque; };
constexpr auto VelocityOf = [](auto& car) -> auto& { return car.velocity; };
constexpr auto AngularMomentumOf = [](auto& car) -> auto& { return car.angularMomentum; };
constexpr auto SmoothedForceOf = [](auto& car) -> auto& { return car.step.smoothedForce; };
constexpr auto SmoothedSpinOf = [](auto& car) -> auto& { return car.step.smoothedAngularVelocity; };

// What one car's integration takes besides the car: the lanes its drive
// left the wheels in, its touching points, the torque about the origin of
// the engine, the air and a bike's balance, the (sub-)step, its centre of
// mass turned by its rotation, its constants and where the angular
// velocity at the new momentum goes.
struct CarIntegration {
    CarObject& car;
    const WheelLanes& wheels;
    const TouchingPoints& touching;
    const Vec3& torque;
    float h;
    const Vec3& centre;
    const IntegrationConstants& constants;
    Vec3& spinOut;
};

// One car's vectors in the four lanes of a register, each (x, y, z, 0) as
// LoadVectorLanes gives it.
struct OneCarLanes {
    const CarIntegration& one;

    template <typename Field>
    FloatLanes Load(Field field) const { return LoadVectorLanes(&field(one.car).x); }
    template <typename Field>
    void Store(Field field, FloatLanes v) const { StoreVectorLanes(&field(one.car).x, v); }
    FloatLanes Lanes(const Vec3& v) const { return LoadVectorLanes(&v.x); }
    FloatLanes Each(float v) const { return LanesOf(v); }
    MatrixLanes Rotation() const { return LoadMatrixLanes(one.car.rotation.m); }
    const MatrixLanes& InverseInertia() const { return one.constants.inverseInertia; }
    FloatLanes Weight() const { return one.constants.weight; }
    FloatLanes VelocityPerForce() const { return LanesOf(one.constants.velocityPerForce); }
    bool HasMass() const { return one.car.mass > 0; }
    // Each wheel's force and torque about the origin turned from its lane
    // into a vector (x, y, z, 0), as LoadVectorLanes and CrossVectorLanes
    // give them.
    int WheelVectors(FloatLanes (&force)[4], FloatLanes (&torque)[4]) const
    {
        if (one.wheels.count <= 0)
            return 0;
        const WheelStateLanes& s = one.wheels.state;
        const Vec3Lanes turning = Cross(s.hubTurned, s.wheelForce);
        force[0] = s.wheelForce.x, force[1] = s.wheelForce.y, force[2] = s.wheelForce.z, force[3] = ZeroLanes();
        torque[0] = turning.x, torque[1] = turning.y, torque[2] = turning.z, torque[3] = ZeroLanes();
        _MM_TRANSPOSE4_PS(force[0], force[1], force[2], force[3]);
        _MM_TRANSPOSE4_PS(torque[0], torque[1], torque[2], torque[3]);
        return one.wheels.count;
    }
    // Only touching points carry a force once the first sub-step has
    // cleared the others.
    void AddTouchingPoints(FloatLanes& force, FloatLanes& torque, FloatLanes displacement) const
    {
        ForEachTouchingPoint(one.car, one.touching, [&](const ContactPoint& point) {
            if (point.state == 0)
                return;
            const FloatLanes pointForce = LoadVectorLanes(&point.force.x);
            force = Add(force, pointForce);
            torque = Add(torque, CrossVectorLanes(Sub(LoadVectorLanes(&point.anchor.x), displacement), pointForce));
        });
    }
    void StoreSpin(FloatLanes spin) const { StoreVectorLanes(&one.spinOut.x, spin); }
};

// The force and torque sums of a (sub-)step integrated into the motion,
// of one car (OneCarLanes) or of two side by side (TwoCarLanes). The
// torque on entry is about the origin; the wheels' forces and hubs are
// taken from the lanes the drive of the (sub-)step left them in, each
// wheel's torque about the origin worked in its lane and the sums taken
// wheel by wheel in the wheels' order. The angular velocity at the new
// momentum, which the next sub-step's pose starts from, is written
// straight where the pose reads it, not handed back in registers and
// written there again, as the sub-steps wait for it. Every vector is worked
// in lanes, each axis as the scalar vector operations take it.
//
// Forced inline, the two cars' form goes into an integration built for AVX
// with every helper it calls.
template <typename Cars>
[[gnu::always_inline]] inline void IntegrateForcesOf(const Cars& cars, const auto& torqueIn, const auto& centreIn,
                                                     const auto& h)
{
    const auto r = cars.Rotation();
    const auto displacement = cars.Load(DisplacementOf);
    auto force = cars.Load(AeroForceOf);
    auto torque = torqueIn;
    decltype(force) wheelForce[4], wheelTorque[4];
    const int wheelCount = cars.WheelVectors(wheelForce, wheelTorque);
    for (int i = 0; i < wheelCount; ++i) {
        force = Add(force, wheelForce[i]);
        torque = Add(torque, wheelTorque[i]);
    }
    cars.AddTouchingPoints(force, torque, displacement);
    const auto weight = cars.Weight();
    force = Add(force, weight);
    torque = Add(torque, CrossVectorLanes(RotateVectorLanes(r, cars.Load(SprungCentreOf)), weight));
    cars.Store(ForceOf, force);
    // About the centre of mass.
    const auto torqueAboutCentre = Sub(torque, CrossVectorLanes(centreIn, force));
    cars.Store(TorqueOf, torqueAboutCentre);
    if (cars.HasMass())
        cars.Store(VelocityOf, Add(cars.Load(VelocityOf), Mul(cars.VelocityPerForce(), force)));
    const auto momentum = Add(cars.Load(AngularMomentumOf), Mul(h, torqueAboutCentre));
    cars.Store(AngularMomentumOf, momentum);
    cars.Store(SmoothedForceOf,
               Add(Mul(cars.Each(0.9f), cars.Load(SmoothedForceOf)), Mul(cars.Each(0.1f), force)));
    // The angular velocity R (I^-1 (R^T L)), as AngularVelocity gives it.
    const auto spin = RotateVectorLanes(r, RotateVectorLanes(cars.InverseInertia(), RotateVectorLanesByTranspose(r, momentum)));
    cars.Store(SmoothedSpinOf, Add(Mul(cars.Each(0.9f), cars.Load(SmoothedSpinOf)), Mul(cars.Each(0.1f), spin)));
    cars.StoreSpin(spin);
}

void IntegrateCarForces(const CarIntegration& one)
{
    const OneCarLanes cars{one};
    IntegrateForcesOf(cars, cars.Lanes(one.torque), cars.Lanes(one.centre), LanesOf(one.h));
}

#pragma GCC push_options
#pragma GCC target("avx")

// Two cars' vectors side by side in the eight lanes of an AVX register,
// each car's (x, y, z, 0) in its half: every operation of the integration
// is the one-car operation on each half, so each car comes out the same
// bits as on its own. For two cars that both have mass, the same count of
// wheels and no touching point (CanIntegrateCarsTogether).
struct TwoCarLanes {
    const CarIntegration& one;
    const CarIntegration& two;

    template <typename Field>
    PairedLanes Load(Field field) const { return JoinVectorLanes(&field(one.car).x, &field(two.car).x); }
    template <typename Field>
    void Store(Field field, PairedLanes v) const { SplitVectorLanes(&field(one.car).x, &field(two.car).x, v); }
    PairedLanes Lanes(const Vec3& first, const Vec3& second) const { return JoinVectorLanes(&first.x, &second.x); }
    PairedLanes Each(float v) const { return PairedLanesOf(v); }
    PairedMatrixLanes Rotation() const
    {
        return JoinMatrixLanes(LoadMatrixLanes(one.car.rotation.m), LoadMatrixLanes(two.car.rotation.m));
    }
    PairedMatrixLanes InverseInertia() const
    {
        return JoinMatrixLanes(one.constants.inverseInertia, two.constants.inverseInertia);
    }
    PairedLanes Weight() const { return JoinLanes(one.constants.weight, two.constants.weight); }
    PairedLanes VelocityPerForce() const
    {
        return JoinLanes(LanesOf(one.constants.velocityPerForce), LanesOf(two.constants.velocityPerForce));
    }
    bool HasMass() const { return true; }
    int WheelVectors(PairedLanes (&force)[4], PairedLanes (&torque)[4]) const
    {
        if (one.wheels.count <= 0)
            return 0;
        const LaneVec3<8> wheelForce = JoinVectorLanes(one.wheels.state.wheelForce, two.wheels.state.wheelForce);
        const LaneVec3<8> turning =
            Cross(JoinVectorLanes(one.wheels.state.hubTurned, two.wheels.state.hubTurned), wheelForce);
        force[0] = wheelForce.x, force[1] = wheelForce.y, force[2] = wheelForce.z, force[3] = ZeroPairedLanes();
        torque[0] = turning.x, torque[1] = turning.y, torque[2] = turning.z, torque[3] = ZeroPairedLanes();
        TransposePairedRows(force[0], force[1], force[2], force[3]);
        TransposePairedRows(torque[0], torque[1], torque[2], torque[3]);
        return one.wheels.count;
    }
    void AddTouchingPoints(PairedLanes&, PairedLanes&, PairedLanes) const {}
    void StoreSpin(PairedLanes spin) const { SplitVectorLanes(&one.spinOut.x, &two.spinOut.x, spin); }
};

// IntegrateCarForces of two cars at once, in the build chosen wide.
__attribute__((target("avx"), flatten)) void IntegrateCarPairForces(const CarIntegration& one,
                                                                    const CarIntegration& two)
{
    const TwoCarLanes cars{one, two};
    IntegrateForcesOf(cars, cars.Lanes(one.torque, two.torque), cars.Lanes(one.centre, two.centre),
                      JoinLanes(LanesOf(one.h), LanesOf(two.h)));
}

#pragma GCC pop_options

}  // namespace

// Whether a car is a bike below walking pace, held upright in every
// sub-step: its class and its speed, taken once a step, hold for the
// whole step.
bool IsBikeBalanced(const CarObject& car)
{
    return car.data.carClass == 0 && car.step.speed < BikeBalanceSpeed;
}

// A bike below walking pace is held upright about its forward axis.
Vec3 BikeBalanceTorque(const CarObject& car)
{
    if (!IsBikeBalanced(car))
        return {};
    const Vec3 forward = Column(car.rotation, 1);
    const float lean = car.rotation.m[6];  // the right axis's vertical part
    if (!(std::fabs(lean) < 0.5f))
        return {};
    float roll = Dot(forward, AngularVelocity(car, car.rotation));
    float t = (2500.0f * lean - 500.0f * roll) * (1.0f - car.step.speed / BikeBalanceSpeed);
    return t * forward;
}

// ---------------------------------------------------------------------------
// Aerodynamics.

void ComputeAeroForces(CarObject& car)
{
    const FloatMatrix& r = car.rotation;
    const Vec3 right = Column(r, 0), forward = Column(r, 1), up = Column(r, 2);
    car.step.aeroForce = car.step.aeroTorque = {};
    for (int i = 0; i < 4; ++i) {
        AeroPoint& point = car.aero[i];
        if (!(point.flags & AeroPresent))
            continue;
        const Vec3 air = car.velocity - point.airVelocity;
        const float air2 = LengthSquared(air);
        if (i == 3)
            car.step.airSpeed = std::sqrt(air2);
        if (!(air2 > 0.001f)) {
            point.force = point.wheelShare = {};
            continue;
        }
        const Vec3 n = (1.0f / std::sqrt(air2)) * air;
        const float ahead = Dot(n, forward);
        const float facing = ahead > 0 ? ahead * ahead : 0.0f;
        const Vec3 lift = UnitOrZero(Cross(right, n));
        float cl = point.lift, cd = point.drag;
        if (i < 2) {
            // b = 2 (wing angle - a) with sin a = L . forward, a within
            // -pi/2..pi/2: sin b and cos b from the double-angle forms.
            float sa = Dot(lift, forward);
            sa = Clamp(sa, -1, 1);
            const float ca = std::sqrt(1 - sa * sa);
            const float s2a = 2 * sa * ca, c2a = 1 - 2 * sa * sa;
            double s2w, c2w;
            ComputeSinCos(2.0 * double(point.wingAngle), s2w, c2w);
            const float sb = float(s2w) * c2a - float(c2w) * s2a;
            const float cb = float(c2w) * c2a + float(s2w) * s2a;
            cl = (sb * 1.03923f + 0.1f) * point.liftFactor;
            cd = ((1 - cb) * 1.8f + 0.1f) * point.dragFactor;
        }
        const float a = cl * facing * air2;
        const float b = -((cd - point.sideDrag) * facing + point.sideDrag) * air2;
        Vec3 force = a * lift + b * n;
        point.wheelShare = {};
        if (point.flags & (AeroFrontLoadToWheels | AeroRearLoadToWheels)) {
            point.wheelShare = Dot(force, up) * up;
            force -= point.wheelShare;
        }
        point.force = force;
        car.step.aeroForce += force;
        car.step.aeroTorque += Cross(Rotate(r, point.position), force);
    }
}

// ---------------------------------------------------------------------------
// Steering.

float SteerAngleFromWord(const CarObject& car, int word)
{
    const float lockDegrees = car.data.setup ? float(car.data.setup->maxLock) : 0.0f;
    return -(float(word - 32768) / 32768.0f) * lockDegrees * Pi / 180.0f;
}

float SteerLock(const CarObject& car)
{
    return car.data.setup ? float(car.data.setup->maxLock) * Pi / 180.0f : 0.0f;
}

void StepSteering(CarObject& car, float dt, float lock)
{
    if (car.data.carClass == 0) {
        const float roll = Dot(Column(car.rotation, 1), AngularVelocity(car, car.rotation));
        if (car.step.speed > BikeSteerSpeed && lock > 0) {
            // The speed is above 2 m/s here, so 1 / speed is bounded.
            const float o = 2.5f / std::sqrt(car.step.speed);
            const float lean = car.rotation.m[6];
            car.step.steerAngle += o * (lean - o * roll - 0.5f * o * o * (roll - car.step.rollRate) / dt -
                                   2 * car.step.steerTargetNow / lock) * 0.01f / car.step.speed;
            car.step.steerAngle = Clamp(car.step.steerAngle, -lock, lock);
        }
        car.step.rollRate = roll;
    } else {
        const float inertia = car.tuning.steerInertia > 0 ? car.tuning.steerInertia : 1.0f;
        car.step.steerRate += dt *
                         ((car.step.steerTargetNow - car.step.steerAngle) * car.tuning.steerStiffness -
                          (car.step.steerRate - car.step.steerTargetRate) * car.tuning.steerDamping + car.step.alignTorque) /
                         inertia;
        car.step.steerAngle += dt * car.step.steerRate;
        if (car.step.steerAngle >= lock) {
            car.step.steerAngle = lock;
            car.step.steerRate = 0;
        } else if (car.step.steerAngle <= -lock) {
            car.step.steerAngle = -lock;
            car.step.steerRate = 0;
        }
    }
    SetTurnGeometry(car);
}

void SetSteeringDirect(CarObject& car)
{
    car.step.steerAngle = car.step.steerTargetNow;
    car.step.steerRate = 0;
    SetTurnGeometry(car);
}

// ---------------------------------------------------------------------------
// The sub-steps and the full step.

void PrepareCarTyres(CarObject& car)
{
    for (int i = 0; i < car.wheelCount; ++i)
        PrepareTyreStep(car.wheels[i], car.axles[car.wheels[i].axleIndex]);
}

namespace {

// The weights of the step's start values (a) and its end values (b) that
// sub-step step blends the contacts by.
struct SubStepBlend {
    float a = 0, b = 0;
};
SubStepBlend SubStepBlendOf(int step)
{
    return {float(SubSteps - step) * 0.05f, float(step) * 0.05f};
}

// What a car's sub-steps hand from stage to stage: what holds for the
// whole step, taken before the first sub-step; what one sub-step leaves
// the next; and what passes between the stages of one sub-step.
struct CarSubSteps {
    // The step's.
    float h = 0;                // s, one sub-step
    float targetStep = 0;       // rad, the steering target's move per sub-step
    float tyreRadiusRatio = 0;  // rear over front, for the traction control
    float lock = 0;             // rad, the steering's lock
    bool balanced = false;      // a bike held upright (IsBikeBalanced)
    IntegrationConstants constants;
    TouchingPoints touching;  // the body's points that touch something
    WheelDrive drive;         // the wheels side by side and the tyres' input
    // From one sub-step to the next. Nothing between one sub-step's
    // integration and the next one's pose changes the rotation or the
    // momentum, so the angular velocity the integration ends with is the
    // one the next pose turns by; the centre of mass turned by the
    // rotation moves with the pose.
    Vec3 spin, centre;
    // Within a sub-step: the torque about the origin of the engine's
    // reaction, the air and a bike's balance, for the integration; the
    // weights the wheels' and the body's contacts are blended by, taken
    // once for both.
    Vec3 torque;
    SubStepBlend blend;
};

// What holds for the step, before the first sub-step: the tyres' values,
// the steering target's move, the engine's reaction axis, the touching
// points and the wheels in lanes.
void BeginCarSubSteps(CarObject& car, float dt, float gravity, CarSubSteps& sub)
{
    PrepareCarTyres(car);
    sub.h = dt * 0.05f;
    sub.targetStep = (car.step.steerTarget - car.step.steerTargetPrevious) * 0.05f;
    car.step.steerTargetRate = (car.step.steerTarget - car.step.steerTargetPrevious) / dt;
    car.step.steerTargetNow = car.step.steerTargetPrevious;
    car.step.reactionAxisWorld = Rotate(car.rotation, car.tuning.engineAxis);
    car.step.alignTorqueSum = 0;
    sub.tyreRadiusRatio = car.tuning.tyreRadiusRatio;
    ListTouchingPoints(car, sub.touching);
    StartWheelDrive(car, sub.h, 0, gravity, sub.drive);
    sub.spin = AngularVelocity(car, car.rotation);
    sub.centre = Rotate(car.rotation, car.centreOfMass);
    sub.constants = IntegrationConstantsOf(car, sub.h, gravity);
    sub.balanced = IsBikeBalanced(car);
    sub.lock = SteerLock(car);
}

// The car's own part of a sub-step: the steering, the traction control,
// clutch and engine with the fuel they burn, the torque on the body, the
// body's pose and the wheels' ground contacts blended for the sub-step.
void StepCarItself(CarObject& car, int step, CarSubSteps& sub)
{
    const float h = sub.h;
    car.step.steerTargetNow += sub.targetStep;
    StepSteering(car, h, sub.lock);
    // Whether traction control may cut holds for the step (PrepareDrive).
    if (car.step.tcActive)
        ApplyTractionControl(car, sub.tyreRadiusRatio);
    StepClutch(car.engine);
    float power = 0, revCut = 0;
    const float u = StepEngineFree(car.engine, h, power, revCut);
    Vec3 torque = u * car.step.reactionAxisWorld + car.step.aeroTorque;
    // Only a running engine burns fuel, and never a negative amount.
    if (car.engine.running && power > 0)
        car.step.fuelUsed += h * power * FuelPerJoule;
    torque += sub.balanced ? BikeBalanceTorque(car) : Vec3{};
    sub.torque = torque;
    AdvanceBodyPose(car, h, sub.spin, sub.centre);
    sub.blend = SubStepBlendOf(step);
    BlendWheelContacts(sub.drive.lanes, sub.blend.a, sub.blend.b);
}

// The drive after the tyres, and the sub-step's aligning torque into the
// step's sum.
void DriveCarAfterTyres(CarObject& car, CarSubSteps& sub)
{
    DriveWheelsAfterTyres(car, sub.drive);
    car.step.alignTorqueSum += car.step.alignTorque;
}

// The body's point contacts for the sub-step. A car whose body touches
// nothing (the most of a race) has no surface to blend and no contact to
// solve but in the last sub-step, which places every point: it makes
// neither call.
void ContactCarSubStep(CarObject& car, int step, CarSubSteps& sub)
{
    if (sub.touching.count != 0) {
        BlendContactSurfaces(car, sub.touching, sub.blend.a, sub.blend.b);
        SolvePointContacts(car, sub.h, step, SubSteps, sub.touching);
    } else if (step == SubSteps - 1) {
        SolvePointContacts(car, sub.h, step, SubSteps, sub.touching);
    }
}

CarIntegration CarIntegrationOf(CarObject& car, CarSubSteps& sub)
{
    return {car, sub.drive.lanes, sub.touching, sub.torque, sub.h, sub.centre, sub.constants, sub.spin};
}

// Whether two cars' integrations take eight lanes together through the
// step (TwoCarLanes): the wide build chosen, both cars with mass, as many
// wheels on each and no point of either body touching anything.
bool CanIntegrateCarsTogether(const CarObject& first, const CarSubSteps& a, const CarObject& second,
                              const CarSubSteps& b)
{
    return WideLanesChosen && first.mass > 0 && second.mass > 0 && a.drive.lanes.count == b.drive.lanes.count &&
           a.touching.count == 0 && b.touching.count == 0;
}

// The body's point contacts for the sub-step, and every force and torque
// integrated into the motion.
void IntegrateCarSubStep(CarObject& car, int step, CarSubSteps& sub)
{
    ContactCarSubStep(car, step, sub);
    IntegrateCarForces(CarIntegrationOf(car, sub));
}

// After the last sub-step: the wheels back from their lanes, the manifold
// gauge and the mean aligning torque.
void EndCarSubSteps(CarObject& car, CarSubSteps& sub)
{
    StoreWheelLanes(sub.drive.lanes);
    car.step.manifoldReading = 0.05f * car.engine.manifoldPressure + 0.95f * car.step.manifoldReading;
    car.step.alignTorqueMean = car.step.alignTorqueSum * (1.0f / SubSteps);
}

void RunCarSubStepsIn(CarObject& car, float dt, float gravity)
{
    CarSubSteps sub;
    BeginCarSubSteps(car, dt, gravity, sub);
    for (int step = 0; step < SubSteps; ++step) {
        StepCarItself(car, step, sub);
        DriveWheelsBeforeTyres(car, sub.drive);
        StepDriveTyres(sub.drive);
        DriveCarAfterTyres(car, sub);
        IntegrateCarSubStep(car, step, sub);
    }
    EndCarSubSteps(car, sub);
}

// Two cars' sub-steps in lockstep: each car's stages in the order they
// take alone, the tyres of both in one paired step where they can pair
// (the paired record holding what only the tyres touch until the step
// ends or they step otherwise). Only for cars whose sub-steps touch
// nothing of each other's (no body between them or shared by them).
void RunCarPairSubStepsIn(CarObject& first, CarObject& second, float dt, float gravity)
{
    CarSubSteps a, b;
    BeginCarSubSteps(first, dt, gravity, a);
    BeginCarSubSteps(second, dt, gravity, b);
    const TyreLaneCar one{a.drive.lanes, a.drive.input, a.drive.load};
    const TyreLaneCar two{b.drive.lanes, b.drive.input, b.drive.load};
    // What the tyres' input holds for the step is asked once; the treads
    // held in lanes, every sub-step (CanPairTyreLanes).
    const bool stepsMatch = TyreStepsMatch(one, two);
    // Each car's integration touches only its own body, so the cars'
    // integrations follow both cars' contacts, side by side where they can.
    const bool integrateTogether = CanIntegrateCarsTogether(first, a, second, b);
    for (int step = 0; step < SubSteps; ++step) {
        StepCarItself(first, step, a);
        DriveWheelsBeforeTyres(first, a.drive);
        StepCarItself(second, step, b);
        DriveWheelsBeforeTyres(second, b.drive);
        if (a.drive.tyresStep && b.drive.tyresStep && stepsMatch && TreadLanesHeldAlike(one, two)) {
            StepTyreLanesLockstep(one, two);
        } else {
            EndTyreLanesLockstep(a.drive.lanes, b.drive.lanes);
            StepDriveTyres(a.drive);
            StepDriveTyres(b.drive);
        }
        DriveCarAfterTyres(first, a);
        ContactCarSubStep(first, step, a);
        DriveCarAfterTyres(second, b);
        ContactCarSubStep(second, step, b);
        if (integrateTogether) {
            IntegrateCarPairForces(CarIntegrationOf(first, a), CarIntegrationOf(second, b));
        } else {
            IntegrateCarForces(CarIntegrationOf(first, a));
            IntegrateCarForces(CarIntegrationOf(second, b));
        }
    }
    EndTyreLanesLockstep(a.drive.lanes, b.drive.lanes);
    EndCarSubSteps(first, a);
    EndCarSubSteps(second, b);
}

} // namespace

void RunCarSubSteps(CarObject& car, float dt, float gravity)
{
    RunLanes<RunCarSubStepsIn>(car, dt, gravity);
}

void RunCarPairSubSteps(CarObject& first, CarObject& second, float dt, float gravity)
{
    RunLanes<RunCarPairSubStepsIn>(first, second, dt, gravity);
}

void RunCarFullStep(CarObject& car, float dt, float gravity)
{
    PrepareCarTyres(car);
    car.step.steerTargetNow = car.step.steerTarget;
    car.step.steerTargetRate = (car.step.steerTarget - car.step.steerTargetPrevious) / dt;
    car.step.alignTorqueSum = car.step.alignTorque = 0;
    SetSteeringDirect(car);
    Vec3 torque = car.step.aeroTorque;
    ApplyTractionControl(car, 1.0f);
    StepClutch(car.engine);
    float power = 0, revCut = 0;
    if (car.step.gear == 1 || car.engine.clutchPedal >= 0.5f)
        StepEngineFree(car.engine, dt, power, revCut);
    else
        StepEngineCoupled(car.engine, dt, power, revCut);
    AdvanceBodyPose(car, dt);
    for (int i = 0; i < car.wheelCount; ++i) {
        BlendContact(car.wheels[i].ground, 0, 1);
        BlendContact(car.wheels[i].rim, 0, 1);
    }
    WheelDrive drive;
    StartWheelDrive(car, dt, 1, gravity, drive);
    DriveWheels(car, drive);
    StoreWheelLanes(drive.lanes);
    TouchingPoints touching;
    ListTouchingPoints(car, touching);
    BlendContactSurfaces(car, touching, 0, 1);
    SolvePointContacts(car, dt);
    Vec3 spin;
    const Vec3 centre = Rotate(car.rotation, car.centreOfMass);
    const IntegrationConstants constants = IntegrationConstantsOf(car, dt, gravity);
    IntegrateCarForces({car, drive.lanes, touching, torque, dt, centre, constants, spin});
    car.step.manifoldReading = car.engine.manifoldPressure > 0 ? car.engine.manifoldPressure : 0.0f;
    car.step.alignTorqueMean = 0;
}

void UpdateSprungCentre(CarObject& car)
{
    const float sprungMass = car.mass - car.tuning.wheelMassSum;
    if (!(sprungMass > 0)) {
        car.step.sprungCentre = car.centreOfMass;
        return;
    }
    Vec3 moment = car.mass * car.centreOfMass;
    for (int i = 0; i < car.wheelCount; ++i)
        moment -= car.wheels[i].wheelMass * car.wheels[i].hubPoint;
    car.step.sprungCentre = (1.0f / sprungMass) * moment;
}

// ---------------------------------------------------------------------------
// Skid marks, smoke and dust.

namespace {

float MarkStrength(const CarObject& car, const Wheel& wheel)
{
    const float weight = car.mass * 9.81f;
    if (!(wheel.peakSlip > 0) || !(weight > 0))
        return 0;
    float s = wheel.slipDisplay / wheel.peakSlip - 1.2f;
    s = s > 1 ? 1 : s;
    return s * wheel.load / weight;
}

void EndMark(Wheel& wheel)
{
    if (wheel.skidState == MarkRunning) {
        GetCarDrawHooks().closeSkidMark(wheel.skidSegment);
        wheel.skidState = MarkEnded;
        wheel.skidSegment = -1;
    }
}

}  // namespace

void UpdateSkidMark(CarObject& car, Wheel& wheel, int pathNode)
{
    const float s = MarkStrength(car, wheel);
    const int kind = wheel.surfaceKind >= 0 && wheel.surfaceKind < SurfaceKindCount ? wheel.surfaceKind : 0;
    const bool canMark = Settings.noRubber < 2 && s > MarkStrengthMin && pathNode >= 0 && !wheel.ground.body &&
                         wheel.patchLength != 0 && SurfaceKindTable[kind].road;
    if (!canMark) {
        EndMark(wheel);
        return;
    }
    FixedVector p = car.position + FixedFromOffset(wheel.patchPoint);
    p.z.raw += MarkLift;
    if (wheel.skidState == MarkEnded)
        wheel.skidState = MarkReady;
    const Vec3 d = OffsetFromFixed(p - wheel.lastMarkPoint);
    const float length = std::sqrt(LengthSquared(d));
    const bool within = length > MarkMoveMin && length < MarkMoveMax + car.step.speed * 0.01f;
    if (within) {
        const Vec3 u = (1.0f / length) * d;
        const float c = std::fabs(Dot(u, wheel.contactForward));
        const float half = ((1 - c) * wheel.patchLength + c * wheel.contactWidth) * 0.6f;
        const Vec3 side = half * Cross(wheel.ground.normal, u);
        int running = wheel.skidState == MarkRunning ? wheel.skidSegment : -1;
        int segment = GetCarDrawHooks().addSkidMark(p + FixedFromOffset(side), p - FixedFromOffset(side), s, running, pathNode);
        if (segment >= 0) {
            wheel.skidSegment = segment;
            wheel.skidState = MarkRunning;
        }
    }
    wheel.lastMarkPoint = p;
    if (!within)
        EndMark(wheel);
}

namespace {

// The hottest tread strip of the segment in the contact patch, degrees C.
float PatchTemperature(const CarObject& car, const Wheel& wheel, const Axle& axle)
{
    int segment = 0;
    if (!car.net.remote) {
        segment = int(std::nearbyint(16.0f * wheel.spinAngle / TwoPi)) % 16;
        segment = segment < 0 ? segment + 16 : segment;
    }
    float hottest = -273.15f;
    for (int strip = 0; strip < 3; ++strip) {
        const float capacity = TreadCapacity(axle, wheel.segments[segment].treadDepth[strip]);
        if (!(capacity > 0))
            continue;
        const float t = wheel.segments[segment].treadHeat[strip] / capacity - 273.15f;
        hottest = t > hottest ? t : hottest;
    }
    return hottest;
}

}  // namespace

void UpdateTyreParticles(CarObject& car, Wheel& wheel, const Axle& axle)
{
    if (!wheel.touching)
        return;
    const float t = PatchTemperature(car, wheel, axle);
    const int compound = axle.tyreType >= 0 && axle.tyreType < TyreCompoundCount ? axle.tyreType : 0;
    const float topt = CompoundTable[compound].optimumTempC;
    uint32_t colour = 0;
    int opacity = 0;
    float k = 0;
    if (topt > 0 && t > 2 * topt) {
        opacity = int(std::nearbyint(255.0f * t / (2 * topt))) - 255;
        opacity = opacity > 128 ? 128 : opacity;
        colour = SmokeColour;
        k = 0.1f;
    } else if (wheel.slipDisplay > wheel.peakSlip && wheel.ground.surface &&
               (GetBodySurroundings().SurfaceFlags(*wheel.ground.surface) & 1)) {
        opacity = 255;
        colour = GetCarDrawHooks().surfaceDrawColour(*wheel.ground.surface);
        k = 1;
    } else {
        return;
    }
    float lod = Settings.dustLod;
    lod = Clamp(lod, 0.2f, 1);
    const int p = int(std::nearbyint(4.0f / lod));
    ++wheel.particleCounter;
    if (wheel.particleCounter % p == 0) {
        const int lifeMs = wheel.particleCounter * int(std::nearbyint(2400.0f / float(4 * p)));
        const float w = wheel.spinRate * axle.tyreRadius;
        double sn, cs;
        ComputeSinCos(double(wheel.steerAngle), sn, cs);
        const Vec3 heading = Rotate(car.rotation, Vec3{-float(sn), float(cs), 0});
        const float e = 0.04f * (std::fabs(w) + 0.3f * car.step.speed);
        const Vec3 velocity = k * (car.velocity - (w * 0.5f) * heading) + e * Column(car.rotation, 2);
        uint32_t doubled = 0;
        for (int c = 0; c < 3; ++c) {
            uint32_t v = ((colour >> (8 * c)) & 0xFF) * 2;
            doubled |= (v > 255 ? 255 : v) << (8 * c);
        }
        doubled |= uint32_t(opacity < 0 ? 0 : opacity) << 24;
        GetCarDrawHooks().addParticle(wheel.ground.position, velocity, 0.1f, e * float(lifeMs) * 0.001f, doubled, lifeMs);
    }
    if (wheel.particleCounter >= 4 * p)
        wheel.particleCounter = 0;
}

void UpdateWheelMarks(CarObject& car)
{
    const int pathNode = GetCarPathHooks().carPathNode(car);
    for (int i = 0; i < car.wheelCount; ++i) {
        Wheel& wheel = car.wheels[i];
        UpdateSkidMark(car, wheel, pathNode);
        UpdateTyreParticles(car, wheel, car.axles[wheel.axleIndex]);
    }
}
