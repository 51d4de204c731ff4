// The knowledge's speed profile: what the car can do (brakes, downforce,
// grip on each surface, power), the fastest speed through every node of
// the line, and the braking points that join them; for display, where the
// line brakes and where it accelerates.
//
// Axles here are named as the car has them: the front axle (the car's axle
// 1, the line's gripA and aeroFront) and the rear axle (axle 0, gripB and
// aeroRear).
#include <algorithm>
#include <cmath>

#include "session/ai_knowledge.h"
#include "session/local.h"

namespace {

constexpr int RearAxle = 0, FrontAxle = 1;
// A profile ends at walking pace where the line does not join another.
constexpr float OpenEndSpeed = 1.0f;
constexpr float KmhToMs = 0.2777778f;
// The lowest speed limit of a world without speed zones.
constexpr int NoSpeedLimit = 255;
// The refinements of a cornering speed and of a load shift.
constexpr int CorneringPasses = 8;
constexpr int LoadShiftPasses = 5;
// A tyre's rolling resistance per newton of load on a hard surface.
constexpr float TyreRollingCoefficient = 0.015f;
// Tarmac-like surfaces (class 0): friction values are taken a little
// below the table's, and braking and driving a little above it.
constexpr float HardSurfaceFriction = 0.95f;
constexpr float HardSurfaceLongitudinal = 1.15f / 0.95f;
// A bank is taken at most this steep (its cosine squared at least this),
// and the slope law's divisor at least this: past it the bank would hold
// the car at any speed.
constexpr float MinBankCosineSq = 0.25f;
constexpr float MinBankDivisor = 0.2f;

// The figures of the car's build that move its weight across and along
// it as it corners, brakes and drives.
struct CarShape {
    float wheelbase = 1;       // m
    float height = 0;          // m, centre of mass above the ground
    float halfTrack = 1;       // m
};

CarShape GetCarShape(const CarObject& car)
{
    CarShape f;
    const CarTuning& t = car.tuning;
    if (t.wheelbase > 0)
        f.wheelbase = t.wheelbase;
    f.height = t.groundClearance > 0 ? t.groundClearance : 0;
    const float track = (car.axles[RearAxle].trackWidth + car.axles[FrontAxle].trackWidth) * 0.25f;
    f.halfTrack = track > 0 ? track : 1;
    return f;
}

// The most a node's grip lets the car brake while it corners at lat
// (m/s^2 across its path), or drive with the engine's acceleration at most
// while it corners on the node's bend (m/s^2); for a knowledge with a car.
float BrakeDecelOfShape(const AiKnowledge& knowledge, const CarShape& car, const KnowledgeNode& node, float scale,
                        float vsq, float lat);
float DriveAccelOfShape(const AiKnowledge& knowledge, const CarShape& car, const KnowledgeNode& node, float scale,
                        float vsq, float wf, float wr, float engineAccel);

// What a node's bank does to its cornering grip at one grip scale, taken
// once for all the speeds asked of the node: the bank's slope into the
// bend (0 level or leaning out by less than a trace) and the divisor
// OnBank takes with it.
struct BankHold {
    float slope = 0;
    float divisor = 1;
};
BankHold BankHoldOf(const KnowledgeNode& node, float scale);
// NodeGripAccel with the node's bank taken already.
float NodeGripAccelOnBank(const KnowledgeNode& node, const BankHold& bank, float scale, float vsq, float aeroFront,
                          float aeroRear);

// The figures of the car that the profile reads, gathered once.
struct CarFigures : CarShape {
    float mass = 1;            // kg, the effective mass
    float frontShare = 0.5f;   // of the weight on the front axle
    float topSpeed = 1;        // m/s
    float drag = 0;            // N per (m/s)^2
    float enginePower = 0;     // W at the wheels
    float engineBraking = 0;   // W of the engine's friction, at the wheels
};

CarFigures GetCarFigures(const CarObject& car)
{
    CarFigures f;
    static_cast<CarShape&>(f) = GetCarShape(car);
    const float mass = EffectiveCarMass(car);
    f.mass = mass > 0 ? mass : 1;
    const CarTuning& t = car.tuning;
    f.frontShare = FrontAxleWeightShare(car);
    f.topSpeed = t.topSpeed > 1 ? t.topSpeed : 1;
    f.drag = t.dragSum;
    const float efficiency = t.driveEfficiency > 0 ? t.driveEfficiency : 1;
    f.enginePower = car.engine.maxPower * efficiency;
    // The friction torque opposes the engine; its power is what the engine
    // takes from the wheels on a closed throttle.
    f.engineBraking = std::fabs(EngineFrictionAt(car.engine, car.engine.maxPowerSpeed)) * car.engine.maxPowerSpeed / efficiency;
    return f;
}

// Grip of one axle (per unit of its own weight) with downforce, the dip of
// the road and a load shift onto it.
float AxleGrip(float vsq, float verticalCurvature, float aero, float shift, float grip)
{
    const float g = (vsq * (verticalCurvature + aero) + StandardGravity + shift) * grip;
    return g > 1 ? g : 1;
}

float Transfer(const CarShape& car, float lat) { return FMin(1.0f, lat * car.height / (car.halfTrack * StandardGravity)); }

float SurfaceFactor(const KnowledgeNode& node) { return node.surfaceClass == 0 ? HardSurfaceLongitudinal : 1.0f; }

// The bank's slope into the node's bend: the tangent of its angle across
// the line, negative where the road leans out of the bend.
float BankSlopeIntoBend(const KnowledgeNode& node)
{
    const float lean = node.curvature * node.bank;
    if (!(std::fabs(lean) > 0.000001f))
        return 0;
    const float sine = std::fabs(node.bank);
    const float slope = sine / std::sqrt(FMax(1 - sine * sine, MinBankCosineSq));
    return lean > 0 ? slope : -slope;
}

// The tyres' friction on the node, without the load of downforce or bank.
float NodeFriction(const KnowledgeNode& node, float scale) { return scale * FMin(node.gripA, node.gripB); }

// What is left of the grip for braking or driving once cornering takes lat
// (m/s^2 across the line). On a bank the slope carries part of the
// cornering, g t, and the bend presses the car into the slope, adding
// lat t to the tyres' load: they hold mu (load + lat t) of which the
// cornering needs lat - g t. Level, that is grip^2 - lat^2. 0 when the
// grip does not hold the corner. t: the node's BankSlopeIntoBend, taken
// once by callers that ask again for other loads.
float GripLeft(float t, float grip, float friction, float lat)
{
    const float held = grip + friction * lat * t;
    const float across = std::fabs(lat - StandardGravity * t);
    if (!(held > across))
        return 0;
    return std::sqrt(held * held - across * across);
}

// Rolling drag, air drag, the climb and the tyres' cornering drag (m/s^2).
float DrivingLosses(const AiKnowledge& knowledge, const CarFigures& car, int displayMode, const KnowledgeNode& node,
                    float vsq)
{
    const float wf = car.frontShare, wr = 1 - car.frontShare;
    const float front = FMax(0.0f, vsq * (knowledge.aeroFront + node.verticalCurvature) + StandardGravity);
    const float rear = FMax(0.0f, vsq * (knowledge.aeroRear + node.verticalCurvature) + StandardGravity);
    const float rolling = (wf * front + wr * rear) * (TyreRollingCoefficient + node.surfaceDrag);
    return rolling + vsq * car.drag / car.mass + node.slope * StandardGravity +
           CorneringDragDecel(knowledge, displayMode, node, vsq, wf);
}

// The friction of each axle's tyres on each side, on one surface kind.
struct AxleFriction {
    float plus[2] = {}, minus[2] = {};
};

float SurfaceKindFactor(int kind)
{
    switch (kind) {
    case 1:
    case 16:
        return 0.92f;
    case 14:
        return 0.96f;
    case 15:
        return 0.84f;
    default:
        return 1.0f;
    }
}

// The friction of each wheel's compound on the surface kind, per axle and
// side (a wheel in the middle counts for both sides).
AxleFriction FrictionOnSurface(const CarObject& car, int kind)
{
    AxleFriction f;
    const int surface = kind >= 0 && kind < SurfaceKindCount ? kind : 0;
    const float classFactor = SurfaceKindTable[surface].loose == 0 ? HardSurfaceFriction : 1.0f;
    for (int i = 0; i < car.wheelCount; i++) {
        const Wheel& wheel = car.wheels[i];
        const int axle = wheel.axleIndex == FrontAxle ? FrontAxle : RearAxle;
        const int compound = Clamp(car.axles[axle].tyreType, 0, TyreCompoundCount - 1);
        const float value = GripTable[compound][surface] * SurfaceKindFactor(surface) * classFactor *
                            TyrePressureGrip(wheel.pressure) * HeldTyreFriction(CompoundTable[compound].stiffnessFactor);
        if (wheel.side >= 0)
            f.plus[axle] = value;
        if (wheel.side <= 0)
            f.minus[axle] = value;
    }
    return f;
}

// The grip of nodes from the surface the curve leans onto, given node by
// node in the line's order: a run of nodes on one surface shares the
// friction taken at its first.
class NodeGrip {
public:
    explicit NodeGrip(const CarObject& car) : car_(car) {}

    void Set(KnowledgeNode& node)
    {
        if (node.surfaceCurve != lastSurface_) {
            friction_ = FrictionOnSurface(car_, node.surfaceCurve);
            lastSurface_ = node.surfaceCurve;
        }
        const float* side = node.curvature > 0 ? friction_.plus : friction_.minus;
        node.gripA = side[FrontAxle];
        node.gripB = side[RearAxle];
    }

private:
    const CarObject& car_;
    AxleFriction friction_;
    int lastSurface_ = -1;
};

// The fastest speed through the node that the tyres hold, at most vmax.
float CorneringSpeed(const AiKnowledge& knowledge, const KnowledgeNode& node, float scale, float vmax)
{
    const float k = std::fabs(node.curvature);
    const BankHold bank = BankHoldOf(node, scale);
    const float g0 = NodeGripAccelOnBank(node, bank, scale, 0, 0, 0);
    const float vmaxSq = vmax * vmax;
    if (g0 / vmaxSq >= k)
        return vmax;
    float vsq = g0 / k;
    for (int pass = 0; pass < CorneringPasses; pass++) {
        const float before = vsq;
        vsq = NodeGripAccelOnBank(node, bank, scale, vsq, knowledge.aeroFront, knowledge.aeroRear) / k;
        if (vsq >= vmaxSq)
            return vmax;
        // A pass that leaves the speed as it was leaves it so for the rest.
        if (vsq == before)
            break;
    }
    return std::sqrt(vsq);
}

// The grip and cornering speed of every node, in one walk along the line;
// the pit line's nodes in a speed zone, and the node before each, are held
// to the limit. Returns the slowest node.
int SetGripAndCorneringSpeeds(AiKnowledge& knowledge, float scale, float vmax, float speedLimit)
{
    const int n = knowledge.nodeCount;
    NodeGrip grip(*knowledge.car);
    int slowest = 0;
    for (int i = 0; i < n; i++) {
        KnowledgeNode& node = knowledge.nodes[size_t(i)];
        grip.Set(node);
        node.speed = CorneringSpeed(knowledge, node, scale, vmax);
        node.brakeByte = node.throttleByte = 0;
        if (node.speed < knowledge.nodes[size_t(slowest)].speed)
            slowest = i;
    }
    if (speedLimit > 0 && CurrentWorld) {
        for (int i = 0; i < n; i++) {
            KnowledgeNode& node = knowledge.nodes[size_t(i)];
            if (!FindSpeedZoneAt(*CurrentWorld, node.x, node.y))
                continue;
            node.speed = FMin(node.speed, speedLimit);
            if (i > 0)
                knowledge.nodes[size_t(i - 1)].speed = FMin(knowledge.nodes[size_t(i - 1)].speed, speedLimit);
        }
    }
    return slowest;
}

// The braking pass: walking back from the anchor, every node is held to the
// speed from which the car can still brake down to the next one.
void BrakingPass(AiKnowledge& knowledge, const CarFigures& car, int displayMode, float scale, int anchor, int closed)
{
    const int n = knowledge.nodeCount;
    std::vector<KnowledgeNode>& nodes = knowledge.nodes;
    const int steps = closed ? n : n - 1;
    int e = anchor;
    // On a closed line the pass goes on past a full round while it still
    // lowers nodes (at most one round more).
    for (int step = 0; step < 2 * n; step++) {
        const int r = closed ? (e + n - 1) % n : e - 1;
        if (r < 0)
            break;
        KnowledgeNode& before = nodes[size_t(r)];
        const KnowledgeNode& end = nodes[size_t(e)];
        bool lowered = false;
        if (end.speed < before.speed && end.speed > 0) {
            const float vsq = end.speed * end.speed;
            const float b = BrakeDecelOfShape(knowledge, car, end, scale, vsq, std::fabs(end.curvature) * vsq);
            const float dt = before.length / end.speed;
            const float losses = dt * DrivingLosses(knowledge, car, displayMode, end, vsq);
            const float reachable = end.speed + dt * b + losses;
            if (reachable < before.speed) {
                before.speed = reachable;
                before.brakeByte = static_cast<uint8_t>(Clamp(255 * b / knowledge.fullBrakeDecel, 0.0f, 255.0f));
                lowered = true;
            } else if (dt > 0) {
                const float coasting = end.speed + car.engineBraking / end.speed / car.mass * dt + losses;
                const float need = FMin(1.0f, (before.speed - coasting) / dt / knowledge.fullBrakeDecel);
                before.brakeByte = need > 0 ? static_cast<uint8_t>(255 * need) : 0;
            }
        }
        if (step + 1 >= steps && !(closed && lowered))
            break;
        e = r;
    }
}

// The display's acceleration pass: walking forward from the anchor, every
// node is held to what the engine and tyres can reach from the one before,
// and the throttle needed is noted.
void AccelerationPass(AiKnowledge& knowledge, const CarFigures& car, float scale, int anchor, int closed)
{
    const int n = knowledge.nodeCount;
    std::vector<KnowledgeNode>& nodes = knowledge.nodes;
    const int steps = closed ? n : n - 1;
    int r = anchor;
    const float wf = car.frontShare;
    for (int step = 0; step < 2 * n; step++) {
        const int next = closed ? (r + 1) % n : r + 1;
        if (next >= n)
            break;
        KnowledgeNode& from = nodes[size_t(r)];
        KnowledgeNode& to = nodes[size_t(next)];
        bool lowered = false;
        if (from.speed > 0 && car.enginePower > 0) {
            const float vsq = from.speed * from.speed;
            const float engineAccel = car.enginePower / from.speed / car.mass;
            const float a = DriveAccelOfShape(knowledge, car, from, scale, vsq, wf, 1 - wf, engineAccel);
            const float dt = from.length / from.speed;
            const float losses = dt * DrivingLosses(knowledge, car, 1, from, vsq);
            const float reachable = from.speed + dt * a - losses;
            float fraction = 0;
            if (reachable < to.speed) {
                to.speed = reachable;
                fraction = a / engineAccel;
                lowered = true;
            } else if (dt > 0) {
                // The throttle that holds the next node's speed against the
                // losses and the engine's own braking.
                const float need = to.speed - from.speed + losses + car.engineBraking / from.speed / car.mass * dt;
                fraction = FMin(1.0f, need / dt / engineAccel);
            }
            if (fraction > 0) {
                from.brakeByte = 0;
                from.throttleByte = static_cast<uint8_t>(255 * FMin(1.0f, fraction));
            }
        }
        if (step + 1 >= steps && !(closed && lowered))
            break;
        r = next;
    }
}

} // namespace

float HeldTyreFriction(float stiffnessFactor)
{
    const float t = Clamp((stiffnessFactor - SoftTreadStiffness) / (StiffTreadStiffness - SoftTreadStiffness), 0.0f, 1.0f);
    return SoftTreadHeldFriction + t * (StiffTreadHeldFriction - SoftTreadHeldFriction);
}

float FrontAxleWeightShare(const CarObject& car)
{
    // The car stands on its two axles: the front carries the share of the
    // weight that the centre of mass lies ahead of the rear axle.
    const CarTuning& t = car.tuning;
    if (!(t.wheelbase > 0))
        return 0.5f;
    return Clamp((car.centreOfMass.y - t.axleY[RearAxle]) / t.wheelbase, 0.0f, 1.0f);
}

float PitLaneSpeedLimit(const World& world)
{
    const int lowest = GetLowestSpeedLimit(world);
    // A limit of 1 would leave the AI nothing to drive at: no limit then.
    if (world.speedZoneCount <= 0 || lowest >= NoSpeedLimit || lowest <= 1)
        return 0;
    return float(lowest - 1) * KmhToMs;
}

float EffectiveCarMass(const CarObject& car)
{
    float mass = car.mass;
    if (car.wheelCount <= 0 || !car.wheels)
        return mass;
    const float inertia = car.wheels[0].wheelInertia;
    for (int i = 0; i < car.wheelCount; i++) {
        const float radius = car.axles[car.wheels[i].axleIndex == FrontAxle ? FrontAxle : RearAxle].tyreRadius;
        if (radius > 0)
            mass += inertia / (radius * radius);
    }
    return mass;
}

void ComputeCarCapability(AiKnowledge& knowledge)
{
    if (!knowledge.car)
        return;
    const CarObject& car = *knowledge.car;
    knowledge.tankCapacity = car.data.fuelCapacity;
    const float mass = EffectiveCarMass(car);
    float brakeForce = 0;
    for (const Axle& axle : car.axles)
        if (axle.tyreRadius > 0)
            brakeForce += axle.brakeTorque / axle.tyreRadius;
    knowledge.fullBrakeDecel = mass > 0 ? 2 * brakeForce / mass : 0;
    GetDownforceCoefficientSplit(car, knowledge.aeroRear, knowledge.aeroFront);
    GetSetupAxleSums(car, knowledge.rollRear, knowledge.rollFront);
    const CarFigures figures = GetCarFigures(car);
    const float f = figures.frontShare;
    knowledge.aeroFront = f > 0 && car.mass > 0 ? knowledge.aeroFront / (f * car.mass) : 0;
    knowledge.aeroRear = f < 1 && car.mass > 0 ? knowledge.aeroRear / ((1 - f) * car.mass) : 0;
}

namespace {

// The most a bend of the node lets the car corner with the tyres' level
// grip: a bank into the bend carries the slope's share of the weight, g t,
// and presses the car into it as it corners, so that a slope with friction
// mu holds (grip + g t) / (1 - mu t); one leaning out of the bend takes
// that share away.
float OnBank(const BankHold& bank, float grip)
{
    if (bank.slope == 0)
        return grip;
    return FMax(1.0f, (grip + StandardGravity * bank.slope) / bank.divisor);
}

BankHold BankHoldOf(const KnowledgeNode& node, float scale)
{
    BankHold bank;
    bank.slope = BankSlopeIntoBend(node);
    if (bank.slope != 0)
        bank.divisor = FMax(MinBankDivisor, 1 - NodeFriction(node, scale) * bank.slope);
    return bank;
}

float NodeGripAccelOnBank(const KnowledgeNode& node, const BankHold& bank, float scale, float vsq, float aeroFront,
                          float aeroRear)
{
    return OnBank(bank, scale * FMin(AxleGrip(vsq, node.verticalCurvature, aeroRear, 0, node.gripB),
                                     AxleGrip(vsq, node.verticalCurvature, aeroFront, 0, node.gripA)));
}

} // namespace

float NodeGripAccel(const KnowledgeNode& node, float scale, float vsq, float aeroFront, float aeroRear)
{
    return NodeGripAccelOnBank(node, BankHoldOf(node, scale), scale, vsq, aeroFront, aeroRear);
}

float NodeFrontGripAccel(const KnowledgeNode& node, float scale, float vsq, float aeroFront)
{
    return OnBank(BankHoldOf(node, scale), scale * AxleGrip(vsq, node.verticalCurvature, aeroFront, 0, node.gripA));
}

// Braking moves weight onto the front axle, driving onto the rear. The
// grip of a level road: the bank's share is GripLeft's. Braking takes the
// weaker axle's grip per unit of its shifted load for the whole car: the
// AI brakes into corners as it turns in, where the front carries the most
// of the cornering as well.
float BrakeGripAccel(const AiKnowledge& knowledge, const KnowledgeNode& node, float scale, float vsq, float shift)
{
    return scale * FMin(AxleGrip(vsq, node.verticalCurvature, knowledge.aeroRear, -shift, node.gripB),
                        AxleGrip(vsq, node.verticalCurvature, knowledge.aeroFront, shift, node.gripA));
}

namespace {

// The driving grip of both axles on the load each carries (per unit of
// the car's mass), and the driven axle's share of it: driving shifts
// shift m/s^2 of the weight from the front axle onto the rear.
float DriveGrip(const AiKnowledge& knowledge, const KnowledgeNode& node, float scale, float vsq, float shift,
                float wf, float wr, int drivenAxle, float& share)
{
    wf = FMax(wf, 0.01f), wr = FMax(wr, 0.01f);
    const float front = wf * AxleGrip(vsq, node.verticalCurvature, knowledge.aeroFront, -shift / wf, node.gripA);
    const float rear = wr * AxleGrip(vsq, node.verticalCurvature, knowledge.aeroRear, shift / wr, node.gripB);
    const float total = front + rear;
    share = total > 0 ? (drivenAxle == FrontAxle ? front : rear) / total : 0;
    return scale * total;
}

} // namespace

float FrontDriveGrip(const AiKnowledge& knowledge, const KnowledgeNode& node, float scale, float vsq, float shift,
                     float wf, float wr, float& share)
{
    return DriveGrip(knowledge, node, scale, vsq, shift, wf, wr, FrontAxle, share);
}

float RearDriveGrip(const AiKnowledge& knowledge, const KnowledgeNode& node, float scale, float vsq, float shift,
                    float wf, float wr, float& share)
{
    return DriveGrip(knowledge, node, scale, vsq, shift, wf, wr, RearAxle, share);
}

float AllDriveGrip(const AiKnowledge& knowledge, const KnowledgeNode& node, float scale, float vsq, float shift)
{
    float share = 0;
    const float wf = knowledge.car ? FrontAxleWeightShare(*knowledge.car) : 0.5f;
    return DriveGrip(knowledge, node, scale, vsq, shift, wf, 1 - wf, RearAxle, share);
}

namespace {

float BrakeDecelOfShape(const AiKnowledge& knowledge, const CarShape& car, const KnowledgeNode& node, float scale,
                        float vsq, float lat)
{
    const float transfer = Transfer(car, lat);
    const float rollSum = knowledge.rollFront + knowledge.rollRear;
    const float rearRoll = rollSum > 0 ? 2 * knowledge.rollRear / rollSum : 1;
    const float available = (1 - rearRoll * transfer) * SurfaceFactor(node);
    const float bankSlope = BankSlopeIntoBend(node), friction = NodeFriction(node, scale);
    float r = 0, lastShift = 0;
    for (int pass = 0; pass <= LoadShiftPasses; pass++) {
        const float shift = pass == 0 ? 0 : car.height * FMin(r, knowledge.fullBrakeDecel) / car.wheelbase;
        // The same shift as the pass before gives the same deceleration,
        // on every pass left.
        if (pass > 0 && shift == lastShift)
            break;
        lastShift = shift;
        const float left = GripLeft(bankSlope, BrakeGripAccel(knowledge, node, scale, vsq, shift), friction, lat);
        if (left <= 0)
            return 0;
        r = available * left;
    }
    return FMin(r, knowledge.fullBrakeDecel * scale);
}

float DriveAccelOfShape(const AiKnowledge& knowledge, const CarShape& car, const KnowledgeNode& node, float scale,
                        float vsq, float wf, float wr, float engineAccel)
{
    const CarObject& object = *knowledge.car;
    const float lat = std::fabs(node.curvature) * vsq;
    const float transfer = Transfer(car, lat);
    const float rollSum = knowledge.rollFront + knowledge.rollRear;
    // The car's drive bits: 1 the rear axle, 2 the front axle.
    const int drive = object.tuning.driveAxles;
    const int driven = drive == 2 ? FrontAxle : drive == 1 ? RearAxle : -1;
    float outside = 1, locking = 0;
    if (driven >= 0) {
        const float roll = driven == FrontAxle ? knowledge.rollFront : knowledge.rollRear;
        outside = rollSum > 0 ? 2 * roll / rollSum : 1;
        const CarSetup* setup = object.data.setup;
        if (setup && setup->axles[driven].diffType == 3)
            locking = setup->axles[driven].powerLocking / 100.0f;
    }
    const float bankSlope = BankSlopeIntoBend(node), friction = NodeFriction(node, scale);
    float r = 0, lastShift = 0;
    for (int pass = 0; pass <= LoadShiftPasses; pass++) {
        const float shift = pass == 0 ? 0 : FMin(r, engineAccel) * car.height / car.wheelbase;
        // The same shift as the pass before gives the same acceleration,
        // on every pass left.
        if (pass > 0 && shift == lastShift)
            break;
        lastShift = shift;
        float share = 1;
        const float g = driven == FrontAxle  ? FrontDriveGrip(knowledge, node, scale, vsq, shift, wf, wr, share)
                        : driven == RearAxle ? RearDriveGrip(knowledge, node, scale, vsq, shift, wf, wr, share)
                                             : AllDriveGrip(knowledge, node, scale, vsq, shift);
        const float left = GripLeft(bankSlope, g, friction, lat);
        if (left <= 0)
            return 0;
        const float u = left * share * SurfaceFactor(node);
        r = (1 - outside * transfer) * u;
        if (locking > 0)
            r = FMin(u, r + r * locking * 0.5f);
    }
    return FMin(r, engineAccel);
}

} // namespace

float MaxBrakeDecel(const AiKnowledge& knowledge, const KnowledgeNode& node, float scale, float vsq)
{
    return MaxBrakeDecelCornering(knowledge, node, scale, vsq, std::fabs(node.curvature) * vsq);
}

float MaxBrakeDecelCornering(const AiKnowledge& knowledge, const KnowledgeNode& node, float scale, float vsq,
                             float lat)
{
    return knowledge.car ? BrakeDecelOfShape(knowledge, GetCarShape(*knowledge.car), node, scale, vsq, lat) : 0;
}

float MaxDriveAccel(const AiKnowledge& knowledge, const KnowledgeNode& node, float scale, float vsq, float wf,
                    float wr, float engineAccel)
{
    return knowledge.car ? DriveAccelOfShape(knowledge, GetCarShape(*knowledge.car), node, scale, vsq, wf, wr, engineAccel)
                         : 0;
}

float MaxDriveAccelEachWheel(const AiKnowledge& knowledge, const KnowledgeNode& node, float scale, float vsq,
                             float engineAccel)
{
    if (!knowledge.car)
        return 0;
    const CarObject& car = *knowledge.car;
    const float mass = EffectiveCarMass(car);
    if (!(mass > 0) || !car.wheels)
        return 0;
    const CarShape shape = GetCarShape(car);
    // The bend needs m (lat - g t) across the road's plane, cos the bank's
    // angle of it; the bank presses the car into it by lat t more (per
    // unit of mass), and the load moves onto the outside wheels by the
    // need across and each axle's share of the roll stiffness.
    const float lat = std::fabs(node.curvature) * vsq;
    const float sine = std::fabs(node.bank);
    const float cosine = std::sqrt(FMax(1 - sine * sine, MinBankCosineSq));
    const float t = BankSlopeIntoBend(node);
    const float need = std::fabs(lat - StandardGravity * t);
    const float across = car.mass * need * cosine;
    const float transfer = Transfer(shape, need);
    const float rollSum = knowledge.rollFront + knowledge.rollRear;
    const float front = FrontAxleWeightShare(car);
    // An axle whose wheels touch the ground with no load between them is
    // in the air: it drives nothing.
    float axleLoad[2] = {};
    for (int i = 0; i < car.wheelCount; i++)
        if (car.wheels[i].touching)
            axleLoad[car.wheels[i].axleIndex == FrontAxle ? FrontAxle : RearAxle] += car.wheels[i].load;
    float drive = 0;
    for (int i = 0; i < car.wheelCount; i++) {
        const Wheel& wheel = car.wheels[i];
        const int axle = wheel.axleIndex == FrontAxle ? FrontAxle : RearAxle;
        if (!wheel.touching || !(car.tuning.driveAxles & (1 << axle)) || !(axleLoad[axle] > 0))
            continue;
        const float roll = axle == FrontAxle ? knowledge.rollFront : knowledge.rollRear;
        const float outsideShare = rollSum > 0 ? 2 * roll / rollSum : 1;
        const float weightShare = axle == FrontAxle ? front : 1 - front;
        const float aero = axle == FrontAxle ? knowledge.aeroFront : knowledge.aeroRear;
        const float support = FMax(0.0f, StandardGravity + vsq * (node.verticalCurvature + aero) + lat * t);
        // The bend turning left (positive curvature) leans the car onto
        // its right wheels (side +1).
        const bool outside = node.curvature > 0 ? wheel.side > 0 : wheel.side < 0;
        const float share = FMax(0.0f, 1 + (outside ? 1 : -1) * outsideShare * transfer);
        const float load = car.mass * weightShare * 0.5f * support * share;
        const float grip = scale * (axle == FrontAxle ? node.gripA : node.gripB) * load;
        const float side = across * weightShare * 0.5f * share;
        if (grip > side)
            drive += std::sqrt(grip * grip - side * side);
    }
    return FMin(drive * SurfaceFactor(node) / mass, engineAccel);
}

float CorneringDragDecel(const AiKnowledge& knowledge, int displayMode, const KnowledgeNode& node, float vsq, float wf)
{
    (void)displayMode;
    if (!knowledge.car || !knowledge.car->axles[FrontAxle].present || !knowledge.car->axles[RearAxle].present)
        return 0;
    const float lat = std::fabs(node.curvature) * vsq;
    const float frontGrip = NodeFrontGripAccel(node, 1, vsq, knowledge.aeroFront);
    if (!(frontGrip > 0) || lat <= 0)
        return 0;
    // The tyres' slip angles grow with the share of the grip in use; the
    // front takes more of it the more of the roll stiffness and the weight
    // it carries. Loose surfaces drag twice as hard.
    const float rollSum = knowledge.rollFront + knowledge.rollRear;
    const float frontRoll = rollSum > 0 ? knowledge.rollFront / rollSum : 0.5f;
    const float balance = (1.8f * frontRoll + 2.0f * wf) / 1.9f;
    const float surface = node.surfaceClass == 0 ? 1.0f : 2.0f;
    // The tyres drag by the side force they carry: on a bank the slope
    // carries g t of the cornering.
    const float carried = std::fabs(lat - StandardGravity * BankSlopeIntoBend(node));
    return 0.35f * carried * FMin(1.0f, lat / frontGrip) * balance * surface;
}

void UpdateKnowledge(AiKnowledge& knowledge, int displayMode, float scale, int exitNode, int closed,
                     const KnowledgeNode* joinNodes)
{
    const int n = knowledge.nodeCount;
    if (!knowledge.car || n <= 0)
        return;
    const CarFigures car = GetCarFigures(*knowledge.car);
    const float speedLimit = exitNode >= 0 && CurrentWorld ? PitLaneSpeedLimit(*CurrentWorld) : 0.0f;
    int anchor = SetGripAndCorneringSpeeds(knowledge, scale, car.topSpeed, speedLimit);
    if (!closed) {
        anchor = n - 1;
        if (exitNode >= 0 && joinNodes) {
            knowledge.nodes[size_t(anchor)].speed = joinNodes[exitNode].speed;
        } else {
            knowledge.nodes[size_t(anchor)].speed = OpenEndSpeed;
            knowledge.nodes[0].speed = OpenEndSpeed;
        }
    }
    BrakingPass(knowledge, car, displayMode, scale, anchor, closed);
    if (displayMode)
        AccelerationPass(knowledge, car, scale, closed ? anchor : 0, closed);
}

namespace {

// The spans of a line that a lap drives: round a closed line, from the
// first node to the last of an open one.
int LapSpanCount(const AiKnowledge& knowledge, int closed)
{
    return closed ? knowledge.nodeCount : std::max(knowledge.nodeCount - 1, 0);
}

} // namespace

float KnowledgeLapTime(const AiKnowledge& knowledge, int closed)
{
    double time = 0;
    const int spans = LapSpanCount(knowledge, closed);
    for (int i = 0; i < spans; i++) {
        const KnowledgeNode& a = knowledge.nodes[size_t(i)];
        const KnowledgeNode& b = knowledge.nodes[size_t((i + 1) % knowledge.nodeCount)];
        const double speed = (double(a.speed) + b.speed) / 2;
        if (speed > 0)
            time += a.length / speed;
    }
    return float(time);
}

float KnowledgeFuelPerLap(const AiKnowledge& knowledge, int closed)
{
    if (!knowledge.car)
        return 0;
    const CarObject& object = *knowledge.car;
    const CarFigures car = GetCarFigures(object);
    const double efficiency = object.tuning.driveEfficiency > 0 ? object.tuning.driveEfficiency : 1.0;
    const double frictionPower = double(car.engineBraking) * efficiency;  // W at the crank
    double work = 0;
    const int spans = LapSpanCount(knowledge, closed);
    for (int i = 0; i < spans; i++) {
        const KnowledgeNode& a = knowledge.nodes[size_t(i)];
        const KnowledgeNode& b = knowledge.nodes[size_t((i + 1) % knowledge.nodeCount)];
        const double va = a.speed, vb = b.speed;
        if (va + vb <= 0)
            continue;
        const float vsq = float((va * va + vb * vb) / 2);
        const double losses = DrivingLosses(knowledge, car, 1, a, vsq);
        const double wheelWork = double(car.mass) * ((vb * vb - va * va) / 2 + losses * a.length);
        if (wheelWork > 0)
            work += wheelWork / efficiency + frictionPower * a.length / ((va + vb) / 2);
    }
    return float(work * FuelPerJoule);
}

void ProfileKnowledgeForFile(AiKnowledge& knowledge, int closed)
{
    // The car's best: the grip of the table at full scale.
    constexpr float FullSkillScale = 1.0f;
    ComputeCarCapability(knowledge);
    UpdateKnowledge(knowledge, 1, FullSkillScale, -1, closed, nullptr);
    knowledge.maxSpeed = 0;
    for (const KnowledgeNode& node : knowledge.nodes)
        knowledge.maxSpeed = std::max(knowledge.maxSpeed, node.speed);
    knowledge.lapTime = KnowledgeLapTime(knowledge, closed);
    knowledge.fuelPerLap = KnowledgeFuelPerLap(knowledge, closed);
}
