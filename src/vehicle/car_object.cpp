// The car object: construction and destruction, the driving-state reset and
// placement, the race state, repairs and the small queries of a car.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "vehicle/local.h"

// Only this file writes the table by its own name; other code reads it through the const reference
// below, which is bound to the same array and so shows each new table at once.
std::array<CarHandicap, CarCount> MutableCarHandicapTable = {};
const std::array<CarHandicap, CarCount>& CarHandicapTable = MutableCarHandicapTable;

void SetCarHandicapTable(const std::array<CarHandicap, CarCount>& table) { MutableCarHandicapTable = table; }

namespace {

// A car's mass (kg) until its car data gives the mass model, and the
// friction factor of its body's contact points.
constexpr float MassBeforeCarData = 1200;
constexpr float CarBodyFriction = 0.5f;
// The car is placed this high (m) above where its tyres would touch.
constexpr float PlacementLift = 0.05f;

// Zeroes every input word first, then sets the two whose rest value has its own constant, so the
// order matters.
void ResetInputs(CarObject& car)
{
    for (uint16_t& input : car.inputs.words)
        input = 0;
    car.inputs.words[InputSteer] = SteeringCentre;
    car.inputs.words[InputShifterGear] = NoHShifterGear;
}

// The car turned to the heading about the vertical, then tilted so that
// its up axis is the normal, its forward axis still along the heading.
FloatMatrix HeadingOnNormal(float sn, float cs, const Vec3& normal)
{
    // Heading 0 faces along +y and grows anticlockwise seen from above: a quarter turn (sn 1, cs
    // 0) faces along -x.
    const Vec3 heading = {-sn, cs, 0};
    // Taking away the part along the normal leaves the heading's share that lies in the ground
    // plane.
    Vec3 forward = heading - Dot(heading, normal) * normal;
    const float length = std::sqrt(LengthSquared(forward));
    // When the heading runs along the normal, nothing is left to normalise, and the car is only
    // turned about the vertical. Written as a negated comparison, the test also catches a NaN
    // length.
    if (!(length > 1e-6f))
        return FloatMatrix{{cs, -sn, 0, sn, cs, 0, 0, 0, 1}};
    forward = (1 / length) * forward;
    // Forward cross up gives right, as y cross z gives x. The three axes become the matrix
    // columns, and on level ground the result equals the fallback matrix above.
    const Vec3 right = Cross(forward, normal);
    return FloatMatrix{{right.x, forward.x, normal.x, right.y, forward.y, normal.y, right.z, forward.z, normal.z}};
}

// The placement: on the ground below the car at the wheels' reach h, turned
// to the ground, and moved back from scenery that its four corners reach
// into. Passes 1 to lastPass probe the corners at full, three quarters and
// half of the body's extent; a pass with a hit starts again from pass 1,
// and twelve passes end the placement however it stands.
void PlaceCarOnGround(CarObject& car, float heading, float h, int lastPass, int longProbe)
{
    double s, c;
    ComputeSinCos(heading, s, c);
    const float sn = static_cast<float>(s), cs = static_cast<float>(c);
    static const float Scale[3] = {1.0f, 0.75f, 0.5f};
    int pass = 1;
    for (int round = 0; round < 12; round++) {
        // The height is taken anew each round, since the previous round may have moved the car
        // sideways onto other ground.
        const Fixed probeZ = car.position.z + FixedFromMetres(car.centreOfMass.z);
        car.position.z = GetCarRaceHooks().groundHeight(car.position.x, car.position.y, probeZ, longProbe) + FixedFromMetres(h);
        ContactQueryRecord ground;
        ground.queryPosition = car.position - MakeFixedVector(0, 0, 2 << 16);
        ground.queryDirection = MakeFixedVector(0, 0, -(4 << 16));
        // Without a hit the rotation stays as it was, so the caller must have set a usable one
        // beforehand.
        if (ProbePlacementSegment(ground))
            car.rotation = HeadingOnNormal(sn, cs, ground.hitNormal);

        bool hit = false;
        FixedVector move = {};
        const float scale = Scale[pass - 1];
        const float xs[2] = {car.minX, car.maxX}, ys[2] = {car.minY, car.maxY};
        for (int corner = 0; corner < 4; corner++) {
            // Bit 0 of the corner picks the x side and bit 1 the y end, so corner 2 is minX, maxY.
            // The probe runs from the car's origin to that corner in the car's own plane, tilted
            // with it.
            const Vec3 probe = Rotate(car.rotation, Vec3{xs[corner & 1] * scale, ys[corner >> 1] * scale, 0});
            const FixedVector probeFixed = FixedFromOffset(probe);
            ContactQueryRecord query;
            query.queryPosition = car.position + probeFixed;
            query.queryDirection = probeFixed;
            if (!ProbePlacementSegment(query))
                continue;
            hit = true;
            // One sixteenth is added to the depth, so 0.16 becomes 0.17. The result scales the
            // whole probe vector, not a unit vector: with a probe 2 m long, 0.17 moves the car
            // 0.34 m. Passes 2 and 3 add a third of the probe or all of it, as their probes are
            // shorter.
            float back = FixedToMetres(query.hitDepth) * 17.0f / 16.0f;
            if (pass == 2)
                back += 1.0f / 3.0f;
            else if (pass == 3)
                back += 1.0f;
            // The pushes of all corners are summed and applied only after the loop, so the four
            // corners are probed from the same position and hits on opposite sides work against
            // each other.
            move = move - FixedFromOffset(back * probe);
        }
        // In a pass without a hit the move is zero, so a placement that ends by the break keeps
        // the ground height taken in that same round.
        car.position = car.position + move;
        if (hit)
            pass = 1;
        else if (pass >= lastPass)
            break;
        else
            pass++;
    }
}

} // namespace

// Returns whether the segment hit anything, with the details left in the query. The depth is
// cleared first so that a value from an earlier use can't pass for a hit.
bool ProbePlacementSegment(ContactQueryRecord& query)
{
    query.hitDepth = Fixed(0);
    BodySurroundings& world = GetBodySurroundings();
    if (!world.IsWorldLoaded()) {
        FlatGroundContact(query);
    } else {
        // Every drivable surface whose box the segment's square reaches.
        const FixedVector& d = query.queryDirection;
        // Half the size of the search square: the largest component of the direction regardless of
        // sign, at least 1 raw unit. Raw components -300, 200 and 0 give 300.
        int32_t reach = 1;
        for (int32_t v : {d.x.raw, d.y.raw, d.z.raw}) {
            // INT32_MIN has no positive counterpart in 32 bits, so it is taken as INT32_MAX
            // instead of being negated.
            const int32_t size = v < 0 ? (v == INT32_MIN ? INT32_MAX : -v) : v;
            if (size > reach)
                reach = size;
        }
        WorldObject* objects[MaxContactObjects];
        const int count = world.CollectContactObjects(query.queryPosition, Fixed(reach), objects, MaxContactObjects);
        for (int i = 0; i < count; i++)
            world.ObjectContactQuery(*objects[i], query.queryPosition, query.queryDirection, query);
    }
    return query.hitDepth.raw > 0;
}

// Overwrites the pointers without freeing them, so it is for a car that owns nothing yet.
// ResetRaceState comes late because it goes through RepairCar and IsTractionControlOn, which read
// the engine, the wheel count, the setup and the remote flag set up before it.
void ConstructCar(CarObject& car)
{
    InitRigidBody(car, 1, 1, nullptr);
    car.velocity = {};
    car.angularMomentum = {};
    car.mass = MassBeforeCarData;
    car.friction = CarBodyFriction;
    car.data = {};
    car.tuning = {};
    car.step = {};
    car.race = {};
    car.net = {};
    car.lamps = {};
    car.drawing = {};
    InitEngineData(car.engine);
    SetDefaultEngine(car.engine);
    car.wheelCount = 0;
    car.wheels = nullptr;
    car.axles[0] = {};
    car.axles[1] = {};
    ResetInputs(car);
    ResetRaceState(car);
    car.follower = GetCarPathHooks().createFollower();
}

// Gives back what the car owns and sets the freed pointers to null and their counts to 0, so that
// nothing left in the car refers to freed memory.
void DestroyCar(CarObject& car)
{
    FreeCarVertexCopies(car);
    FreeCarPartMeshes(car);
    ReleaseCarPlate(car);
    FreeBody(car);
    delete car.data.bodyModel;
    car.data.bodyModel = nullptr;
    delete car.data.modelTables;
    car.data.modelTables = nullptr;
    delete[] car.data.structurePoints;
    car.data.structurePoints = nullptr;
    car.data.structurePointCount = 0;
    delete[] car.data.structureBars;
    car.data.structureBars = nullptr;
    car.data.structureBarCount = 0;
    GetCarPathHooks().freeFollower(car.follower);
    car.follower = nullptr;
    FreeDriverAnimations(car);
    delete[] car.wheels;
    car.wheels = nullptr;
    car.wheelCount = 0;
    // An index other than -1 means that the setup is one of the car's own list, so the pointer is
    // cleared before the list goes. With -1 it is left alone; the colour below follows the same
    // rule.
    if (car.data.setupIndex != -1)
        car.data.setup = nullptr;
    delete[] car.data.setups;
    car.data.setups = nullptr;
    car.data.setupCount = 0;
    if (car.data.colourIndex != -1)
        car.data.colour = nullptr;
    delete[] car.data.colours;
    car.data.colours = nullptr;
    car.data.colourCount = 0;
    car.axles[0] = {};
    car.axles[1] = {};
    ReleaseEngineSounds(car.engine);
}

// Plate 0 is a valid plate and -1 means none. Setting -1 after the release keeps a second call
// from releasing the same plate twice.
void ReleaseCarPlate(CarObject& car)
{
    if (car.drawing.plateIndex >= 0)
        GetCarDrawHooks().releaseNumberPlate(car.drawing.plateIndex);
    car.drawing.plateIndex = -1;
}

void FreeCarPartMeshes(CarObject& car) { GetCarDrawHooks().freeCarPartMeshes(car); }

void ResetCarRaceBytes(CarObject& car)
{
    car.race.raceBytes[0] = car.race.raceBytes[1] = 255;
}

// Stops the body where it is. The lost flag stays set until ResetCar replaces the whole step
// state.
void MarkCarLost(CarObject& car)
{
    car.step.lost = 1;
    car.step.speed = 0;
    car.velocity = {};
    car.angularMomentum = {};
}

// Reads the remote flag and the setup, so both must be right before the call. It repairs the car
// fully but doesn't place it; that is left to ResetCar.
void ResetRaceState(CarObject& car)
{
    car.race.lapTimeState = -1;
    car.race.lapCount = 0;
    car.race.result = {};
    car.race.odometer = 0;
    car.race.tcCopy = IsTractionControlOn(car) ? 1 : 0;
    car.race.lastCheckpoint = 255;
    car.race.controlChange = 0;
    car.race.raceStartStep = INT32_MIN;
    car.race.lapStart = 0;
    car.race.timingState = 1;
    car.lap = {};
    car.route = {};
    ResetCarRaceBytes(car);
    // With -1 a remote car waits for its first record, and ResetCar keeps it disabled while this
    // value stands.
    car.net.remoteState = car.net.remote ? -1 : 0;
    car.race.requestField = car.net.remote ? 0 : 2;
    RepairCar(car, 0, 1);
    car.race.fuel = 0;
    car.race.resetWaitFirstStep = 0;
    // Half of the smallest value leaves room for arithmetic: subtracting it from a step count
    // below 2^30 still fits in 32 bits.
    car.race.resetWaitLastStep = INT32_MIN / 2;
    car.race.pitCountdown = 3;
    car.pit = {};
}

// Undoes dents and wheel damage in any case, but the engine only when asked and the tyres only
// where IsTyreWorn finds them past the limit.
void RepairCar(CarObject& car, int wearLimitPercent, int repairEngine)
{
    // The dents undone: the body model's shape and the contact points.
    if (car.data.bodyModel && car.step.impactCount > 0) {
        GetCarMessageHooks().printNetDebug("Repaired Mesh", 0);
        car.step.impactCount = 0;
        // The part meshes were built from the dented shape, so they are dropped here for the
        // drawing to build again from the restored one.
        FreeCarPartMeshes(car);
        RestoreCarShape(car, 1);
    }
    // Also clears the count of a car without a body model, which skips the block above.
    car.step.impactCount = 0;
    // Stops at the shorter of the two counts, so contact points beyond the kept copy stay as they
    // are.
    if (car.drawing.undamaged.contacts)
        for (int i = 0; i < car.pointCount && i < car.drawing.undamaged.contactCount; i++)
            car.points[i].local = car.drawing.undamaged.contacts[i];
    if (repairEngine)
        RepairEngine(car.engine);
    for (int i = 0; i < car.wheelCount; i++) {
        Wheel& wheel = car.wheels[i];
        const Axle& axle = car.axles[wheel.axleIndex];
        // Wear is judged before the damage reset touches the wheel, so the answer can't depend on
        // what the reset changes.
        bool worn = IsTyreWorn(wheel, wearLimitPercent);
        ResetWheelDamage(wheel);
        if (worn)
            InitTyreHeat(wheel, axle, car.net.remote);
        // The setup holds toe in steps of 0.1 degree with 9 as zero: 12 gives 0.3 degrees, about
        // 0.0052 rad, and 0 gives -0.9 degrees.
        if (car.data.setup)
            wheel.toe = (car.data.setup->axles[wheel.axleIndex].toe - 9) * 0.1f * Pi / 180.0f;
    }
    CopySuspensionToWheels(car);
}

// The tyre part of RepairCar alone: each wheel is judged by itself, and dents, wheel damage and
// toe are left as they are.
void RenewWornTyres(CarObject& car, int wearLimitPercent)
{
    for (int i = 0; i < car.wheelCount; i++) {
        Wheel& wheel = car.wheels[i];
        if (IsTyreWorn(wheel, wearLimitPercent))
            InitTyreHeat(wheel, car.axles[wheel.axleIndex], car.net.remote);
    }
}

// Axle 0 is the rear and 1 the front. The flag is only set here, so wheels of the other axle keep
// theirs.
void FlagWheelsOfAxle(CarObject& car, int axle)
{
    for (int i = 0; i < car.wheelCount; i++)
        if (car.wheels[i].axleIndex == axle)
            car.wheels[i].flat = 1;
}

// Clears just the light bytes; the headlight and indicator settings and the switches keep their
// state.
void SwitchCarLightsOff(CarObject& car)
{
    for (uint8_t& light : car.lamps.lights)
        light = 0;
}

namespace {

// The rotation of a car turned to the heading (rad) about the vertical.
FloatMatrix HeadingRotation(float heading)
{
    // The same matrix as the fallback in HeadingOnNormal; heading 0 gives the identity.
    double s, c;
    ComputeSinCos(heading, s, c);
    const float cs = static_cast<float>(c), sn = static_cast<float>(s);
    return FloatMatrix{{cs, -sn, 0, sn, cs, 0, 0, 0, 1}};
}

// How far below the car's origin its wheels reach with their tyres on
// (the largest tyre radius less the setup's ride height reduction), m; 0
// for a car without wheels.
float LowestWheelReach(const CarObject& car)
{
    // Starts below any real reach so that the first wheel replaces it. The reduction is taken off
    // per axle, so the smaller tyre can win: 0.33 less 0.03 is 0.30, and 0.31 less 0 is 0.31,
    // which is returned.
    float reach = -1000;
    for (int i = 0; i < car.wheelCount; i++) {
        const Wheel& wheel = car.wheels[i];
        const float wheelReach = car.axles[wheel.axleIndex].tyreRadius -
                                 (car.data.setup ? car.data.setup->axles[wheel.axleIndex].rideHeightReduction : 0);
        if (wheelReach > reach)
            reach = wheelReach;
    }
    return car.wheelCount == 0 ? 0.0f : reach;
}

// The wheels at rest on their suspension, their tyres renewed unless the
// placement is careful, and the aero points still.
void ResetCarParts(CarObject& car, int careful)
{
    for (int i = 0; i < car.wheelCount; i++) {
        Wheel& wheel = car.wheels[i];
        ResetWheel(wheel);
        UpdateSuspensionGeometry(wheel, car.axles[wheel.axleIndex]);
        if (!careful)
            InitTyreHeat(wheel, car.axles[wheel.axleIndex], car.net.remote);
    }
    for (AeroPoint& point : car.aero)
        ResetAeroPoint(point);
}

}  // namespace

// The caller sets car.position first, as the ground search starts from it. Damage, fuel and race
// state aren't touched here; RepairCar and ResetRaceState see to those.
void ResetCar(CarObject& car, float heading, int careful, int longProbe)
{
    // The driving state starts afresh, in neutral, at the place the reset
    // was asked for; the body stops and the engine comes to rest.
    car.step = {};
    car.step.freshlyPlaced = 1;
    // Kept before the placement below, which may move the car away from the place asked for.
    car.step.resetPosition = car.position;
    car.enabled = 1;
    car.awake = 1;
    ResetBody(car);
    ResetEngineState(car.engine);
    car.net.oneFullStep = static_cast<uint8_t>(car.net.remote);

    // Set before the placement, which keeps this upright rotation when it finds no ground to tilt
    // the car to.
    car.rotation = HeadingRotation(heading);
    // A careful placement must get through all three probe sizes, any other only the full one.
    // With a wheel reach of 0.31 m the origin ends 0.36 m above the ground.
    PlaceCarOnGround(car, heading, LowestWheelReach(car) + PlacementLift, careful ? 3 : 1, longProbe);
    // Copied after the placement, so that the predicted pose starts out equal to the real one.
    car.predictedPosition = car.position;
    car.predictedRotation = car.rotation;

    ResetInputs(car);
    SwitchCarLightsOff(car);
    ResetCarParts(car, careful);
    // A remote car waiting for its first record stays out of the contacts.
    if (car.net.remoteState == -1)
        car.enabled = 0;
    else
        car.net.remoteState = 0;
}

// Anything over 100 percent fills the tank and no more: with a capacity of 80, 50 gives 40 and 150
// gives 80.
void SetFuelPercent(CarObject& car, float percent)
{
    float share = percent / 100;
    car.race.fuel = car.data.fuelCapacity * (share < 1 ? share : 1);
}

// Each sum is the axle's spring plus twice its anti-roll value: 40 and 10 give 60. Without a setup
// both results are 0.
void GetSetupAxleSums(const CarObject& car, float& rear, float& front)
{
    rear = front = 0;
    if (!car.data.setup)
        return;
    rear = car.data.setup->axles[0].spring + 2 * car.data.setup->axles[0].antiRoll;
    front = car.data.setup->axles[1].spring + 2 * car.data.setup->axles[1].antiRoll;
}

// The car must have the system, and a setup must be present that doesn't switch it off; without a
// setup the answer is no.
bool IsTractionControlOn(const CarObject& car)
{
    return car.data.tractionControl != 0 && car.data.setup && !(car.data.setup->flags & SetupTcOff);
}

int IsNonFormulaClass(const CarObject& car)
{
    return car.data.carClass == 4 || car.data.carClass == 10 || car.data.carClass == 11 ? 0 : 1;
}

// Undoes ClearCarLocalControl. The early return matters: a second run would divide the heat
// factors by 16 again. Scaling by 16 and by 1/16 are powers of two, so a handover there and back
// restores the factors without rounding drift.
void SetCarLocalControl(CarObject& car)
{
    if (!car.net.remote)
        return;
    car.net.remote = 0;
    car.enabled = 1;
    car.net.oneFullStep = 0;
    for (Axle& axle : car.axles) {
        axle.treadHeatFactor *= 1.0f / 16;
        axle.sidewallHeatFactor *= 1.0f / 16;
    }
    for (int i = 0; i < car.wheelCount; i++)
        ToLocalTyres(car.wheels[i]);
    // Only a car still freshly placed is held and has its control change flagged; one taken over
    // while driving carries on.
    if (car.step.freshlyPlaced) {
        car.step.held = 1;
        car.race.controlChange = CarControlChanged;
    }
    if (car.data.dataFlags & CarDataPitLimiter)
        car.race.pitSpeedLimit = static_cast<uint8_t>(Clamp(GetCarPathHooks().lowestSpeedLimit(), 0, 255));
    car.race.tcCopy = IsTractionControlOn(car) ? 1 : 0;
    if (car.follower)
        GetCarPathHooks().refreshFollower(*car.follower, car.position);
}

// The counterpart of SetCarLocalControl, with the same guard against scaling twice. Here the
// control change is flagged each time, and the hold and the pit speed limit are taken off.
void ClearCarLocalControl(CarObject& car)
{
    if (car.net.remote)
        return;
    car.net.remote = 1;
    for (Axle& axle : car.axles) {
        axle.treadHeatFactor *= 16;
        axle.sidewallHeatFactor *= 16;
    }
    for (int i = 0; i < car.wheelCount; i++)
        ToRemoteTyres(car.wheels[i]);
    car.step.held = 0;
    car.race.controlChange = CarControlChanged;
    car.race.pitSpeedLimit = 0;
    car.race.tcCopy = IsTractionControlOn(car) ? 1 : 0;
    car.net.handedBack = 1;
}

void ApplyPlayerAids(CarObject& car, int32_t aidFlags)
{
    // Holds the flag's own bit value and not 1, unlike the clutch and brake fields below, so test
    // it against 0.
    car.tuning.autoGears = (aidFlags & PlayerAidAutoGears) ? PlayerAidAutoGears : 0;
    car.tuning.autoClutch = (aidFlags & PlayerAidAutoClutch) ? 1 : 0;
    car.tuning.brakeHelp = (aidFlags & PlayerAidBrakeHelp) ? 1 : 0;
    // Cut and blip are decided by the gearbox alone and start from 0. The automatic clutch keeps
    // the player's choice, which the switch below can turn on but not off.
    car.tuning.throttleCut = car.tuning.blip = 0;
    const bool automatic = car.tuning.autoGears != 0;
    // Kinds 1 to 4 get help only with automatic gears: kind 1 cut, blip and clutch, kinds 2 and 3
    // cut and clutch, kind 4 the clutch alone. The default case gets all three whatever the player
    // chose.
    switch (car.data.gearboxKind) {
    case 1:
        if (automatic)
            car.tuning.throttleCut = car.tuning.blip = car.tuning.autoClutch = 1;
        break;
    case 2:
    case 3:
        if (automatic)
            car.tuning.throttleCut = car.tuning.autoClutch = 1;
        break;
    case 4:
        if (automatic)
            car.tuning.autoClutch = 1;
        break;
    default:  // paddle shift, and anything unknown
        car.tuning.throttleCut = car.tuning.blip = car.tuning.autoClutch = 1;
        break;
    }
    UpdateMassScales(car);
}

// ---------------------------------------------------------------------------
// Driver animations.

namespace {

// Takes the pointer by reference so that the owner's field becomes null, which makes a repeated
// drop harmless.
void DropAnimation(AnimHolder*& animation)
{
    if (!animation)
        return;
    GetCarFigureHooks().freeAnimation(animation);
    animation = nullptr;
}

// The two passenger animations; the lower bit of a passenger's field picks.
const char* const PassengerAnimationNames[2] = {"pass2", "pass1"};

} // namespace

// Leaves all fields null, which is what makes UpdateDriverAnimations load the steering animation
// again.
void FreeDriverAnimations(CarObject& car)
{
    DropAnimation(car.drawing.steerAnimation);
    DropAnimation(car.drawing.steerFile);
    for (AnimHolder*& animation : car.drawing.passengerAnimations)
        DropAnimation(animation);
}

// With keep set, the car owns the result as its steering animation, along with the file it was
// copied from. Without it, the returned copy belongs to the caller. Null means that no figure or
// no animation was to be had.
AnimHolder* LoadDriverAnimation(CarObject& car, int index, const char* name, int keep)
{
    const CarFigureHooks& figures = GetCarFigureHooks();
    if (!figures.figuresLoaded() || index < 0 || index >= figures.figureCount())
        return nullptr;
    const int set = figures.figureSkeleton(index);
    if (set < 0)
        return nullptr;
    AnimHolder* animation;
    // Once the steering file is held, a keep call copies it and reads nothing from disk; the name
    // is then not looked at.
    if (keep && car.drawing.steerFile) {
        animation = figures.copyAnimation(*car.drawing.steerFile);
    } else {
        // One byte longer than the field and zeroed, so the text is terminated even when the
        // movement name fills its field. With "steer", movement "abc" and skeleton set 1 the path
        // ends in steer_abc_F.ban.
        char movement[sizeof car.data.driverMovement + 1] = {};
        std::memcpy(movement, car.data.driverMovement, sizeof car.data.driverMovement);
        char path[96];
        std::snprintf(path, sizeof path, "data\\move\\%s_%s%s.ban", name, movement, set == 1 ? "_F" : "");
        // Without a file (or with a movement name that would leave the
        // folder) the figure sits in its rest pose.
        AnimHolder* file = figures.loadAnimation(set, IsSafeFileName(name) && IsSafeFileName(movement) ? path : nullptr);
        if (!file)
            return nullptr;
        animation = figures.copyAnimation(*file);
        if (keep) {
            DropAnimation(car.drawing.steerFile);
            car.drawing.steerFile = file;
        } else {
            DropAnimation(file);
        }
    }
    // The comparison keeps the animation about to be stored from being freed as the old one.
    if (keep && car.drawing.steerAnimation != animation) {
        // The driver is posed from it when the car is drawn.
        DropAnimation(car.drawing.steerAnimation);
        car.drawing.steerAnimation = animation;
    }
    return animation;
}

// The steering animation is loaded once and then kept, while the passengers are dropped and loaded
// anew on each call, so a changed setup shows after the next one.
void UpdateDriverAnimations(CarObject& car)
{
    if (!GetCarFigureHooks().figuresLoaded()) {
        FreeDriverAnimations(car);
        return;
    }
    const int figures = GetCarFigureHooks().figureCount();
    if (!car.drawing.steerAnimation && car.data.driverAnimation >= 0) {
        // Written back to the car data, so an index past the loaded figures stays 0 from here on.
        if (car.data.driverAnimation >= figures)
            car.data.driverAnimation = 0;
        LoadDriverAnimation(car, car.data.driverAnimation, "steer", 1);
    }
    const int passengers = car.data.setup ? car.data.setup->passengers : 0;
    // The distance from the centre line, the same for left- and right-hand drive. A driver within
    // 0.2 m of it leaves no front passenger, and one closer than 0.35 m no middle rear one.
    const float seatX = std::fabs(car.data.driverSeat.x);
    const bool rearSeats = (car.data.dataFlags & CarDataRearSeats) != 0;
    // Each passenger has two bits, slot 0 lowest, and is seated when they aren't both 0. A value
    // of 9 gives slot 0 the field 1 and slot 1 the field 2; the low bits then pick "pass1" and
    // "pass2".
    const bool seated[4] = {
        (car.data.dataFlags & CarDataFrontPassengerSeat) && seatX > 0.2f && (passengers & 3),
        rearSeats && ((passengers >> 2) & 3),
        rearSeats && ((passengers >> 4) & 3) && seatX >= 0.35f,
        rearSeats && ((passengers >> 6) & 3),
    };
    // Passengers use the driver's figure, or figure 0 when the driver has no valid one, so they
    // can be shown even without a driver animation.
    const int figure = car.data.driverAnimation >= 0 && car.data.driverAnimation < figures ? car.data.driverAnimation : 0;
    for (int slot = 0; slot < 4; slot++) {
        // Dropped before the seat is looked at, so a seat that is now empty ends with null.
        DropAnimation(car.drawing.passengerAnimations[slot]);
        if (seated[slot])
            car.drawing.passengerAnimations[slot] =
                LoadDriverAnimation(car, figure, PassengerAnimationNames[(passengers >> (2 * slot)) & 1], 0);
    }
}
