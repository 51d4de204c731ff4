// The AI's driving in a step while racing, at the end of a run and while
// stopping: following the racing line (or the pit line), the target speed
// from the line's speed profile, throttle and brake within the tyres'
// grip, steering within the front tyres' slip, and gear changes. All of it
// reads the car's own physical state, so the AI drives the same simulated
// car a player does.
#include <cmath>
#include <numbers>

#include "session/ai_driver_record.h"
#include "session/local.h"

namespace {

constexpr float Pi = std::numbers::pi_v<float>;
// A path flag: a path with no room to pass (no traffic judged; a stopping
// car stops on the line).
constexpr int32_t PathSingleLane = 0x02;
// Below this speed (m/s) the car launches and the traction control reads
// the engine instead of the road.
constexpr float LaunchSpeed = 5;
// Slow mode runs at two thirds of the profile's speed, and changes gear
// as if the engine turned this much faster.
constexpr float SlowModeShare = 0.667f, SlowModeRevShare = 1.5f;
// A stopping car brakes this hard (m/s^2).
constexpr float StopDecel = 3;
// Toward the outside of a bend and more than OffLineOffset (m) off its line
// (passing, making room, held beside a car), the driver aims at this share
// of the line's speed. The line uses the road's whole width, out to the
// edge at the bend's entry and exit; a car beside it on the outside is held
// to the road along that edge, a tighter path than the line's where the
// line unwinds the bend, and at the line's speed it slid off the road: in
// fields of 20 cars most of the times a car ran a metre or more off the
// road it was beside its line on the outside of a bend.
constexpr float OffLineSpeedShare = 0.97f, OffLineOffset = 0.5f;
// Steering weights of the heading, lateral and curvature terms.
constexpr float AiHeadingGain = 1.0f, AiLateralGain = 0.1f, AiCurveGain = 1.0f;
// Up to this speed (m/s) the lateral term has its full weight; above it the
// weight falls with the square of the speed (see LateralWeight).
constexpr float AiLateralFullWeightSpeed = 30;
// The sideways deceleration (m/s²) with which a car closing on its line is
// to be able to turn onto it (see LateralPull).
constexpr float AiLateralTurnAccel = 3;
// The largest steering angle (rad) a two-wheeled car asks for.
constexpr float TwoWheelSteerLimit = 0.05f;

// What one step of the driving works with.
struct AiLineStep {
    FixedVector predicted;   // where the car will be after lookAhead
    KnowledgeNode target;    // the line at the predicted point
    Vec3 travel;             // unit, the direction the car moves in (flat)
    float speed = 0, vsq = 0;
    int slow = 0;
    int onPitLine = 0;
};

// How far (m) the point lies beyond the path node's cross line.
float AlongNode(const PathNode& node, const FixedVector& p)
{
    const float dx = FixedToMetres(p.x - node.centre.x), dy = FixedToMetres(p.y - node.centre.y);
    return dx * node.direction.x + dy * node.direction.y;
}

// The same across a knowledge node's own direction.
float AlongKnowledgeNode(const KnowledgeNode& node, const FixedVector& p)
{
    const float dx = FixedToMetres(p.x - node.x), dy = FixedToMetres(p.y - node.y);
    return dx * node.dir.x + dy * node.dir.y;
}

// Signed distance (m) of the point to the right of the line through the
// node along direction.
float SideOfLine(const FixedVector& p, Fixed x, Fixed y, const Vec3& direction)
{
    const float dx = FixedToMetres(p.x - x), dy = FixedToMetres(p.y - y);
    return dx * direction.y - dy * direction.x;
}

// The interpolation share between two nodes from how far past each the
// point lies: 0..1.
float ShareBetween(float alongA, float alongB)
{
    const float difference = alongA - alongB;
    if (std::fabs(difference) <= 0.001f)
        return 0;
    const float t = alongA / difference;
    return t < 0 ? 0 : t > 1 ? 1 : t;
}

// The car's angular velocity in world axes (rad/s).
Vec3 AngularVelocity(const CarObject& car)
{
    const Vec3 local = RotateByTranspose(car.rotation, car.angularMomentum);
    return Rotate(car.rotation, Rotate(car.inverseInertia, local));
}

// The largest reference slip among the wheels of an axle.
float LargestSlipReference(const CarObject& car, int axle)
{
    float largest = 0;
    for (int i = 0; i < car.wheelCount; i++)
        if (car.wheels[i].axleIndex == axle && car.wheels[i].peakSlip > largest)
            largest = car.wheels[i].peakSlip;
    return largest;
}

// Advances the AI's node as the predicted point passes the next node's
// cross line, and steps it back when the point is behind its node. 0 when
// the step ends here.
int AdvanceAiNode(AiDriver& ai, const AiRaceView& view, const Path& route, AiLineStep& step)
{
    const int count = route.nodeCount;
    const int closed = route.flags & PathClosedLoop;
    int& node = ai.follower.position;
    int next = NextNode(node, count);
    if (AlongNode(route.nodes[size_t(next)], step.predicted) > 0) {
        if (!closed && next == 0) {
            SetAiState(ai, AiStandingStill);
            return 0;
        }
        node = next;
        if (node == ai.pitEntryNode && ai.pitIntention != AiPitNone && !ai.onPitLine)
            AiEnterPitLine(ai, view);
        const AiKnowledge& main = ai.mainKnowledge;
        if (main.keyCount > 1) {
            const int following = ai.keySegment + 1 >= main.keyCount ? 0 : ai.keySegment + 1;
            if (node == main.keys[size_t(following)].startNode) {
                ai.keySegment = uint8_t(following);
                AiUpdateMainProfile(ai, view);
            }
        }
        next = NextNode(node, count);
        if (AlongNode(route.nodes[size_t(next)], step.predicted) > 0)
            return 0;
    }
    if (AlongNode(route.nodes[size_t(node)], step.predicted) < 0) {
        if (node == 0 && !closed) {
            SetAiState(ai, AiStandingStill);
            return 0;
        }
        node = node == 0 ? count - 1 : node - 1;
        next = NextNode(node, count);
    }
    const float t = ShareBetween(AlongNode(route.nodes[size_t(node)], step.predicted),
                                 AlongNode(route.nodes[size_t(next)], step.predicted));
    InterpolateKnowledgeNode(step.target, ai.mainKnowledge.nodes[size_t(node)], ai.mainKnowledge.nodes[size_t(next)], t, 1);
    return 1;
}

// On the pit line the target comes from it: its node advances with the
// predicted point, and past its last node the car is back on the racing
// line.
void FollowPitLine(AiDriver& ai, AiLineStep& step)
{
    const AiKnowledge& pit = ai.pitKnowledge;
    if (pit.nodeCount < 2) {
        ai.onPitLine = 0;
        return;
    }
    while (ai.pitLineIndex + 1 < pit.nodeCount &&
           AlongKnowledgeNode(pit.nodes[size_t(ai.pitLineIndex + 1)], step.predicted) > 0)
        ai.pitLineIndex++;
    if (ai.pitLineIndex + 1 >= pit.nodeCount) {
        ai.onPitLine = 0;
        ai.pitLineIndex = 0;
        ai.lateralTarget = ai.lateralOffset = 0;
        if (ai.pitIntention != AiPitGarage)
            ai.pitIntention = AiPitNone;
        return;
    }
    const KnowledgeNode& a = pit.nodes[size_t(ai.pitLineIndex)];
    const KnowledgeNode& b = pit.nodes[size_t(ai.pitLineIndex + 1)];
    InterpolateKnowledgeNode(step.target, a, b, ShareBetween(AlongKnowledgeNode(a, step.predicted), AlongKnowledgeNode(b, step.predicted)), 1);
    step.onPitLine = 1;
}

// The speed the driver aims at (target): the line's (a little less beside
// it on the outside of a bend), at most the traffic's cap, with slow mode
// and the pit-lane limit; the state may move on to stopping or standing
// still. False when the driver is to do nothing this step: its car is not
// placed on the route, or it stands still. A cap below zero (a car
// followed that stands, less the following margin) is a target like any
// other. Taken as the sign to do nothing, it let go of the wheel and the
// brakes behind a car that had stopped: the follower coasted straight on
// through a hairpin, off the road into the cars standing there, and was
// held there ten seconds until it was put back on the road.
bool FindTargetSpeed(AiDriver& ai, const AiRaceView& view, AiLineStep& step, float& target)
{
    // Offsets right of the line are positive, curvatures of bends to the
    // left: an offset and a curvature of one sign lie outside the bend.
    const bool outside = !step.onPitLine && std::fabs(ai.lateralOffset) > OffLineOffset &&
                         ai.lateralOffset * step.target.curvature > 0;
    target = FMin(outside ? step.target.speed * OffLineSpeedShare : step.target.speed, ai.speedCap);
    const CarObject& car = *ai.car;
    if (ai.state == AiRacing || ai.state == AiEndOfRun) {
        if (!car.engine.running) {
            SetAiState(ai, AiStopping);
        } else if (InPitLane(car)) {
            step.slow = 1;
        }
        if (ai.state == AiEndOfRun && (step.onPitLine || !view.qualifying)) {
            step.slow = 1;
            if (ai.countdown != 0 && --ai.countdown == 0)
                SetAiState(ai, AiStopping);
        }
    }
    if (ai.state == AiStopping) {
        if (step.speed < 0.1f)
            SetAiState(ai, AiStandingStill);
        step.slow = 1;
    }
    if (ai.state == AiStandingStill)
        step.slow = 1;
    if (target > view.pitSpeedLimit) {
        if (InPitLane(car))
            target = view.pitSpeedLimit;
        else if (step.slow)
            target = FMax(target * SlowModeShare, view.pitSpeedLimit);
    }
    // The car's own follower places it on the route; a car on the pit
    // line, leaving its box beside the route's road, has none until it
    // reaches the road, and the pit line leads it there.
    const bool placed = car.follower && car.follower->position >= 0;
    return (placed || step.onPitLine) && ai.state != AiStandingStill;
}

// A stopping car: brakes to a stand at the road's edge farther from the
// line at the node where it will stand (on a single-lane path, and once
// slow, on the line).
float StoppingDecel(AiDriver& ai, const AiRaceView& view, const AiLineStep& step, float dt, float& deficit)
{
    const Path& route = *view.pathWorld.currentPath;
    if ((route.flags & PathSingleLane) || step.speed < 0.1f)
        deficit = -step.speed;
    if (deficit < 0) {
        ai.stopSideChosen = 0;
        return -deficit / ai.lookAhead;
    }
    const int count = route.nodeCount;
    int node = ai.follower.position;
    float distance = step.vsq / (2 * StopDecel);
    while (distance > 0 && count > 0) {
        distance -= ai.mainKnowledge.nodes[size_t(node)].length;
        const int next = NextNode(node, count);
        if (next == 0 && !(route.flags & PathClosedLoop))
            break;
        node = next;
    }
    const PathNode& standing = route.nodes[size_t(node)];
    const float line = ai.mainKnowledge.nodes[size_t(node)].offset;
    if (!ai.stopSideChosen) {
        ai.stopSideChosen = 1;
        ai.stopSide = std::fabs(standing.leftEdge - line) > std::fabs(standing.rightEdge - line) ? 0 : 1;
    }
    const float edge = (ai.stopSide == 0 ? standing.leftEdge : standing.rightEdge) - line;
    if (step.speed > 0)
        ai.lateralOffset += (edge - ai.lateralOffset) * dt / (step.speed / StopDecel);
    return StopDecel;
}

// Whether a driven axle spins: none of its grounded wheels slips less than
// its threshold, and (at speed) one of them slips under drive.
int DrivenAxleSpins(const AiDriver& ai, const AiLineStep& step)
{
    const CarObject& car = *ai.car;
    const float firstStart = AiLaunchSpeed(car.engine), secondStart = AiClutchBiteSpeed(car.engine);
    const float w = car.engine.speed;
    float g = 0;
    const Vec3 spin = AngularVelocity(car);
    if (step.speed < LaunchSpeed && w <= firstStart) {
        const float along = step.travel.x * ai.lineDir.x + step.travel.y * ai.lineDir.y;
        g = 1 - FMax(0.0f, along);
        if (w < 0.5f * secondStart || g <= 0.001f)
            return 0;
    }
    for (int axle = 0; axle < 2; axle++) {
        if (!(car.tuning.driveAxles & (1 << axle)))
            continue;
        int spinning = 1, slipping = 0;
        for (int i = 0; i < car.wheelCount; i++) {
            const Wheel& wheel = car.wheels[i];
            if (wheel.axleIndex != axle || !wheel.touching)
                continue;
            const float reference = wheel.peakSlip;
            float threshold = reference;
            if (step.speed >= LaunchSpeed) {
                const float s = reference > 0 ? (step.travel.x * ai.lineDir.y - step.travel.y * ai.lineDir.x) / reference : 0;
                threshold = 2 / (s * s + 1) * reference;
                if (wheel.driveTorque > 0)
                    slipping = 1;
            } else if (w <= firstStart) {
                const float spinSq = spin.x * spin.x + spin.y * spin.y + spin.z * spin.z;
                threshold = (1 + 0.001f / ((4 * spinSq + 1) * g * g)) * reference;
            }
            if (wheel.combinedSlip < threshold)
                spinning = 0;
        }
        if (spinning && (step.speed < LaunchSpeed || slipping))
            return 1;
    }
    return 0;
}

// A wheel braked past this many times its tyre's peak slip is locking: its
// grip falls away, and a locked front wheel steers no more.
constexpr float LockingSlipShare = 1.5f;
// While a wheel locks the driver eases the brake to this share of the
// pedal each step, and presses again as the wheel grips once more: the
// pedal the speed profile asks for is what the tyres' model allows, and a
// car whose brakes bite harder on one wheel than its load carries (a light
// inside wheel, a front axle braked harder than the rear) locks it at that
// pedal, running wide into the bend it brakes for.
constexpr float LockEaseShare = 0.8f;

// How far the wheel's tread falls behind the ground below it along its
// rolling direction, in the tyre's slip measure (twice the slip ratio, as
// the tyre model counts it): what the brake does to a wheel, without the
// slip angle a cornering or sliding car gives its tyres.
float BrakingSlip(const CarObject& car, const Wheel& wheel)
{
    const Vec3 patch = car.velocity + Cross(AngularVelocity(car), wheel.patchPoint);
    const float ground = Dot(patch, wheel.contactForward);
    if (ground < 1)
        return 0;
    const float rolled = wheel.spinRate * car.axles[size_t(wheel.axleIndex)].tyreRadius;
    return 2 * (ground - rolled) / ground;
}

// The road speed (m/s) at which the wheels would turn the engine at w in
// the engaged gear; 0 without a gear or a tyre radius.
float RoadSpeedAtEngineSpeed(const CarObject& car, float w)
{
    const float ratio = car.step.totalRatio;
    return ratio > 0 ? w * car.axles[0].tyreRadius / ratio : 0;
}

// Throttle and brake from the speed still missing after lookAhead.
void ControlSpeed(AiDriver& ai, const AiRaceView& view, const AiLineStep& step, float target, float dt)
{
    CarObject& car = *ai.car;
    const AiKnowledge& main = ai.mainKnowledge;
    const float front = FrontAxleWeightShare(car);
    const float mass = EffectiveCarMass(car);
    const float drag = mass > 0 ? car.tuning.dragSum * step.vsq / mass : 0;
    const float slope = step.target.slope * StandardGravity;
    const float cornering = CorneringDragDecel(main, 0, step.target, step.vsq, front);
    float deficit = (target - step.speed) + ai.lookAhead * (drag + slope + cornering);
    const float skill = AiSkillFactor(ai);
    if (deficit <= 0 || ai.state == AiStopping) {
        float decel;
        if (ai.state == AiStopping) {
            decel = StoppingDecel(ai, view, step, dt, deficit);
        } else {
            // The bend takes what it needs at the speed the car is to
            // turn at, the profile's; the tyres hold what the car's own
            // speed presses them with. Taken both at the profile's
            // speed, the brakes were left nothing at the cornering limit,
            // and a car over its profile in a bend could not brake there.
            const float v = FMin(step.target.speed, step.speed);
            const float lat = std::fabs(step.target.curvature) * v * v;
            decel = FMin(MaxBrakeDecelCornering(main, step.target, skill, step.vsq, lat), -deficit / ai.lookAhead);
        }
        ai.brakeTarget = main.fullBrakeDecel > 0 ? FMin(1.0f, decel / main.fullBrakeDecel) : 1.0f;
        if (step.speed > LaunchSpeed && AiBrakedWheelLocks(car))
            ai.brakeTarget = FMin(ai.brakeTarget, LockEaseShare * PedalShareOf(car.inputs.words[InputBrake]));
        return;
    }
    ai.brakeTarget = 0;
    const float w = car.engine.speed;
    if (step.speed >= LaunchSpeed || w >= AiClutchBiteSpeed(car.engine)) {
        const float torque = EngineTorqueAt(car.engine, w), friction = EngineFrictionAt(car.engine, w);
        const float driveForce = AiDriveForce(car, w, torque, friction);
        const float driveAccel = mass > 0 ? driveForce / mass : 0;
        const float traction = MaxDriveAccelEachWheel(main, step.target, skill, step.vsq, driveAccel);
        if (traction > 0) {
            if (driveForce >= 1) {
                const float wanted = FMin(traction, deficit / ai.lookAhead);
                const float idle = torque > 1 ? std::fabs(friction / torque) : 0;
                ai.throttleTarget = FMin(1.0f, idle + (1 - idle) * wanted / driveAccel);
            } else {
                ai.throttleTarget = 1;
            }
            if (DrivenAxleSpins(ai, step))
                ai.throttleTarget = 0;
        }
    }
    if (step.speed < LaunchSpeed && w < AiClutchBiteSpeed(car.engine))
        ai.throttleTarget = 1;
}

// The steering weight (rad per metre) of the lateral error at a speed (m/s):
// AiLateralGain up to AiLateralFullWeightSpeed, falling with the square of
// the speed above it. At low speed the steering angle sets the path's
// curvature; at racing speed it sets the front tyres' slip, a side force
// that does not weaken as the car goes faster, while the heading term,
// which damps the car's sideways motion, does (a sideways speed makes a
// heading error only over the car's speed). At its full weight the lateral
// term asked most of the front tyres' grip of a road car 2 to 3 m beside
// its line at 47 m/s: the car swung across the line with its tail beyond
// the rear tyres' grip, wider each time, and spun. Falling with the square
// of the speed, the pull back to the line keeps the damping it has at the
// full weight's speed.
float LateralWeight(float speed)
{
    if (speed <= AiLateralFullWeightSpeed)
        return AiLateralGain;
    const float share = AiLateralFullWeightSpeed / speed;
    return AiLateralGain * share * share;
}

// The lateral term (rad): the lateral error (m) at LateralWeight, held to
// the heading from which the car can still turn onto its line within the
// error, turning at AiLateralTurnAccel: a sideways speed toward the line of
// at most sqrt(2 a e). A car metres from the line it is to follow (a pass's
// offset moves across at 8 m/s) was otherwise steered at it as hard as the
// front tyres allow; the heading it built up was more than the heading term
// could take off again before the car reached the line, and it swung
// through, wider each time, until it spun: in fields of 20 cars, most spins
// came without a touch, where a car alone hardly ever spun.
float LateralPull(float along, float lateralError, float speed)
{
    const float pull = along * lateralError * LateralWeight(speed);
    const float closing = std::sqrt(2 * AiLateralTurnAccel * std::fabs(lateralError));
    if (speed <= closing)
        return pull;
    const float most = AiArcTangent(closing / speed);
    return Clamp(pull, -most, most);
}

// Steering toward the line: heading, lateral, body-slip and curvature
// terms, held inside the window the front tyres' slip allows.
void Steer(AiDriver& ai, const AiLineStep& step, float lateralError)
{
    CarObject& car = *ai.car;
    const Vec3& line = ai.lineDir;
    const Vec3& d = step.travel;
    const float h = (d.x * line.y - d.y * line.x) * AiHeadingGain;
    const float l = LateralPull(d.x * line.x + d.y * line.y, lateralError, step.speed);
    const Vec3 forward = AiForwardAxis(car), side = AiSideAxis(car);
    const Vec3 spin = AngularVelocity(car);
    const float yaw = spin.x * car.rotation.m[2] + spin.y * car.rotation.m[5] + spin.z * car.rotation.m[8];
    const float toSecond = car.tuning.axleY[1] - car.centreOfMass.y;
    Vec3 v2 = {car.velocity.x - toSecond * yaw * side.x, car.velocity.y - toSecond * yaw * side.y, 0};
    const float v2Sq = v2.x * v2.x + v2.y * v2.y;
    const float lock = float(car.data.setup ? car.data.setup->maxLock : 0) * (Pi / 180);
    if (v2Sq < 0.01f) {
        // A standing car turns its wheels toward the line, so that it
        // pulls away toward it and not straight on into the wall or the
        // car it stands against.
        ai.steerTarget = lock > 0 ? Clamp(-(h + l) / lock, -1.0f, 1.0f) : 0.0f;
        return;
    }
    const float v2Length = std::sqrt(v2Sq);
    const float a = AiArcSine((forward.x * v2.y - forward.y * v2.x) / v2Length);
    const float r = AiArcTangent(LargestSlipReference(car, 1));
    const float spinRate = std::sqrt(spin.x * spin.x + spin.y * spin.y + spin.z * spin.z);
    const float turn = spinRate * ai.lookAhead;
    Vec3 heading = forward;
    if (turn > 0.00001f) {
        FloatMatrix ahead;
        AxisAngleMatrix(ahead, {spin.x / spinRate, spin.y / spinRate, spin.z / spinRate}, turn);
        heading = Rotate(ahead, forward);
    }
    const float p = AiArcSine(heading.x * d.y - heading.y * d.x);
    const AiKnowledge& main = ai.mainKnowledge;
    const float grip = NodeGripAccel(step.target, 1, step.vsq, main.aeroFront, main.aeroRear);
    const float q = grip > 0 ? step.vsq * step.target.curvature / grip : 0;
    double qs = 0, qc = 0;
    ComputeSinCos(double(q * LargestSlipReference(car, 0)), qs, qc);
    const Vec3 turned = {line.x * float(qc) - line.y * float(qs), line.x * float(qs) + line.y * float(qc), 0};
    const float c = -(turned.x * side.x + turned.y * side.y) * std::fabs(q) * AiCurveGain;
    float angle;
    if (car.wheelCount == 2) {
        angle = Clamp(h + l, -TwoWheelSteerLimit, TwoWheelSteerLimit);
    } else {
        const float wanted = c + h + l + p;
        angle = Clamp(wanted, a - r, a + r);
        if ((wanted > a + 1.5f * r || wanted < a - 1.5f * r) && step.speed > LaunchSpeed)
            ai.throttleTarget = 0;
    }
    ai.steerTarget = lock > 0 ? Clamp(-angle / lock, -1.0f, 1.0f) : 0.0f;
}

// Asks for a gear change when the automatic gearbox's rule would; slow
// mode changes up early, as if the engine turned half as fast again. There
// a change up waits until the wheels themselves turn the engine fast
// enough: while the clutch slips (crawling in the pit lane or in a queue)
// the engine turns faster than the road speed implies, and on its speed
// one change up would follow the other, up to the top gear at a walking
// pace, where the engine stalls and the car stands for good.
void ChooseGear(AiDriver& ai, const AiLineStep& step)
{
    const CarObject& car = *ai.car;
    const float wheels = GetEngineSpeedFromWheels(car);
    float w = FMax(wheels, car.engine.speed);
    if (step.slow)
        w *= SlowModeRevShare;
    const int change = ChooseAutoGear(car, w);
    if (change == 1)
        AiShiftDown(ai);
    else if (change == 2 && (!step.slow || ChooseAutoGear(car, wheels * SlowModeRevShare) == 2))
        AiShiftUp(ai);
}

// The car is in a forward gear, or a change toward first is asked: 1 when
// it may drive on.
int ReadyInGear(AiDriver& ai)
{
    const CarObject& car = *ai.car;
    if (car.step.gearTarget < AiFirstGear) {
        if (car.data.gearboxKind == 2)
            AiShiftDown(ai);
        else
            AiShiftUp(ai);
        return 0;
    }
    return car.step.gear >= AiFirstGear;
}

// A car turns round below this speed (m/s): a faster one is still sliding
// from its spin. While it turns forward without room to turn in one go it
// crawls at the lower speed, so that it can stop short of the road's edge
// and back out from there.
constexpr float TurnRoundSpeed = 2, TurnRoundCrawlSpeed = 1.5f;
// A car turning round stops this far (m) short of the road's edge, nose
// or tail.
constexpr float TurnRoundMargin = 1;
// A car turns round when its heading's cosine from the line is below this:
// it points back along the road, more than 90 degrees off.
constexpr float FarFromLine = 0;

// How the car stands to the road for turning round: the cosine and sine of
// its heading from the path's direction (sine positive when it points to
// the right), and the room (m) from its side, its nose and its tail up to
// the edges of the road they face.
struct TurnRoundView {
    float along = 0, across = 0;
    float sideRoom = 0;   // beside it, on the side it points to
    float noseRoom = 0;   // ahead of its nose, across the road
    float tailRoom = 0;   // behind its tail, across the road
};

// 0 when the car has no place on the road.
int ViewTurnRound(const AiDriver& ai, TurnRoundView& out)
{
    const CarObject& car = *ai.car;
    if (!car.route.onPath)
        return 0;
    const Vec3 f = AiForwardAxis(car);
    const Vec3& d = car.route.pathDirection;
    const float flat = std::sqrt(f.x * f.x + f.y * f.y), dFlat = std::sqrt(d.x * d.x + d.y * d.y);
    if (flat <= 0 || dFlat <= 0)
        return 0;
    out.along = (f.x * d.x + f.y * d.y) / (flat * dFlat);
    out.across = (f.x * d.y - f.y * d.x) / (flat * dFlat);
    const float toLeft = car.step.lateralOffset - car.route.leftEdge;
    const float toRight = car.route.rightEdge - car.step.lateralOffset;
    const float ahead = out.across >= 0 ? toRight : toLeft, behind = out.across >= 0 ? toLeft : toRight;
    const float halfWidth = car.tuning.largerHalfWidth;
    // The ends reach across the road by the car's length as far as it
    // points across, and by its width as far as it points along.
    const float endReach = car.radius * std::fabs(out.across) + halfWidth * std::fabs(out.along);
    out.sideRoom = ahead - halfWidth;
    out.noseRoom = ahead - endReach;
    out.tailRoom = behind - endReach;
    return 1;
}

// How a slow car pointing back along the road turns round: none (it points
// along the road, or its turn to the line fits the road), forward at a
// crawl toward the road's edge, or backing out from that edge.
enum TurnRoundMove { TurnRoundNone, TurnRoundForward, TurnRoundBackward };

TurnRoundMove ChooseTurnRoundMove(const AiDriver& ai)
{
    TurnRoundView view;
    if (ai.turnRadius <= 0 || !ViewTurnRound(ai, view) || view.along >= FarFromLine || AiRoomToTurnForward(ai))
        return TurnRoundNone;
    if (view.noseRoom > TurnRoundMargin)
        return TurnRoundForward;
    return view.tailRoom > TurnRoundMargin ? TurnRoundBackward : TurnRoundNone;
}

// Whether the driver may turn the car round: racing on the road, upright,
// its engine running and slow.
bool MayTurnRound(const AiDriver& ai)
{
    const CarObject& car = *ai.car;
    return ai.state == AiRacing && !ai.onPitLine && !InPitLane(car) && !ai.wedged && IsCarUpright(car) &&
           car.data.gearboxKind != 2 && car.engine.running && AiCarSpeed(car) < TurnRoundSpeed;
}

// A car that waited in its pit box beside the route's road has no place on
// the route: its own follower found no span there, and searches no more by
// itself. Once the car is back within the road's spans it is placed, with
// the route's light states as a fresh placement sets them.
void PlaceCarOnRoute(CarObject& car, const AiRaceView& view)
{
    if (!car.follower || car.follower->position >= 0)
        return;
    if (FindFollowerPosition(*car.follower, car.position, 0, view.pathWorld) >= 0)
        FindFollowerPosition(*car.follower, car.position, 1, view.pathWorld);
}

// A car in a forward gear that rolls backward faster than this (m/s) was
// knocked back by another car, or slides tail first out of a spin.
constexpr float RollingBackSpeed = 2;

// A car that rolls backward while it is to drive forward stops on its
// brakes first. Its speed control reads only the size of its speed, and
// the steering's window for the tyres' slip cuts the throttle of a car
// that points across the road: knocked tail first across the road by a
// car, DY1 rolled over the whole road at 7 m/s, neither braking nor
// driving, to stand beside its far edge until it was put back.
void StopRollingBack(AiDriver& ai)
{
    if (AiHeadwaySpeed(*ai.car) > -RollingBackSpeed)
        return;
    ai.throttleTarget = 0;
    ai.brakeTarget = 1;
}

} // namespace

int AiBrakedWheelLocks(const CarObject& car)
{
    for (int i = 0; i < car.wheelCount; i++) {
        const Wheel& wheel = car.wheels[i];
        const int loose = wheel.surfaceKind >= 0 && wheel.surfaceKind < SurfaceKindCount &&
                          SurfaceKindTable[wheel.surfaceKind].loose;
        if (wheel.touching && !loose && BrakingSlip(car, wheel) > LockingSlipShare * wheel.peakSlip)
            return 1;
    }
    return 0;
}

int AiRoomToTurnForward(const AiDriver& ai)
{
    TurnRoundView view;
    if (!ViewTurnRound(ai, view))
        return 1;
    // Turning to the line at full lock from a heading h off it carries the
    // car sideways by the turning radius times (1 - cos h), toward the side
    // it points to.
    return ai.turnRadius * (1 - view.along) <= view.sideRoom;
}

int AiRoomToBackOut(const AiDriver& ai)
{
    TurnRoundView view;
    return ViewTurnRound(ai, view) && view.tailRoom > TurnRoundMargin;
}

float AiTurnRoundSteer(const AiDriver& ai)
{
    TurnRoundView view;
    if (!ViewTurnRound(ai, view))
        return 0;
    // Backing with the wheels turned right swings the nose left: toward
    // the line for a car pointing to the right of it, back along the road
    // or not.
    return view.across >= 0 ? 1.0f : -1.0f;
}

int AiBackOutToTurnRound(AiDriver& ai, const AiRaceView& view)
{
    if (view.resetsAllowed || !MayTurnRound(ai) || ChooseTurnRoundMove(ai) != TurnRoundBackward)
        return 0;
    AiBeginReverse(ai);
    ai.turningRound = 1;
    return 1;
}

int AiCrawlToTurnRound(AiDriver& ai, const AiRaceView& view)
{
    if (!MayTurnRound(ai))
        return 0;
    const TurnRoundMove move = ChooseTurnRoundMove(ai);
    if (move != TurnRoundNone && view.resetsAllowed) {
        RequestCarReset(*ai.car, 0);
        return 0;
    }
    if (move != TurnRoundForward)
        return 0;
    ai.speedCap = FMin(ai.speedCap, TurnRoundCrawlSpeed);
    return 1;
}

float AiDriveForce(const CarObject& car, float w, float torque, float friction)
{
    const float speed = FMax(car.step.speed, RoadSpeedAtEngineSpeed(car, w));
    return speed > 0 ? car.tuning.driveEfficiency * w * (torque + friction) / speed : 0;
}

void DriveAiCar(AiDriver& ai, const AiRaceView& view, float dt)
{
    CarObject& car = *ai.car;
    const Path* route = view.pathWorld.currentPath;
    if (!route || route->nodeCount <= 0 || ai.mainKnowledge.nodeCount != route->nodeCount ||
        ai.follower.position < 0 || ai.follower.position >= route->nodeCount) {
        SetAiState(ai, AiStandingStill);
        return;
    }
    if (!view.paused) {
        if (!InPitLane(car) && car.race.pitSpeedLimit != 0)
            car.inputs.words[InputPitLimiter] = 1;
        AiHandleStuck(ai, view);
        if (ai.state != AiRacing && ai.state != AiEndOfRun && ai.state != AiStopping)
            return;
        if (AiBackOutToTurnRound(ai, view))
            return;
    }
    if (!ReadyInGear(ai))
        return;
    PlaceCarOnRoute(car, view);
    ai.blocked = ai.offsetUnsafe = 0;
    ai.followFactor = 0;
    ai.speedCap = 200;
    if (ai.onPitLine)
        AiFollowOnPitLine(ai, view);
    else if (!(route->flags & PathSingleLane))
        AiUpdateTraffic(ai, view);
    const int crawling = AiCrawlToTurnRound(ai, view);
    car.inputs.words[InputHandbrake] = 0;
    ai.throttleTarget = 0;

    AiLineStep step;
    const float lookAhead = ai.lookAhead;
    step.predicted = car.position + FixedFromOffset({car.velocity.x * lookAhead, car.velocity.y * lookAhead,
                                                     car.velocity.z * lookAhead});
    if (!AdvanceAiNode(ai, view, *route, step))
        return;
    if (ai.onPitLine)
        FollowPitLine(ai, step);
    step.speed = AiCarSpeed(car);
    step.vsq = step.speed * step.speed;
    if (step.speed > 0.001f) {
        const float flat = std::sqrt(car.velocity.x * car.velocity.x + car.velocity.y * car.velocity.y);
        step.travel = flat > 0 ? Vec3{car.velocity.x / flat, car.velocity.y / flat, 0} : AiForwardAxis(car);
    } else {
        step.travel = AiForwardAxis(car);
    }
    float target = 0;
    if (!FindTargetSpeed(ai, view, step, target)) {
        ai.throttleTarget = ai.brakeTarget = ai.steerTarget = 0;
        return;
    }
    ControlSpeed(ai, view, step, target, dt);
    ai.lineDir = step.target.dir;
    float lateralError = SideOfLine(step.predicted, step.target.x, step.target.y, step.target.dir);
    if (step.onPitLine)
        AiDrivePitLine(ai, view, lateralError, step.predicted, step.target);
    else
        lateralError -= ai.lateralOffset;
    Steer(ai, step, lateralError);
    // Turning round forward the car takes full lock, the other way from
    // backing out: the steering's window for the tyres' slip would hold a
    // crawling car to a wide arc across the road.
    if (crawling)
        ai.steerTarget = -AiTurnRoundSteer(ai);
    StopRollingBack(ai);
    ChooseGear(ai, step);
}
