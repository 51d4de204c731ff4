// Rigid bodies: the twenty sub-steps of a 10 ms step, the contact forces of
// the points and the commit of the step into the fixed-point position.
#include <cmath>

#include "vehicle/local.h"

namespace {

constexpr int SubSteps = 20;
// Below this speed (0.02 m/s) a scenery body goes to sleep.
constexpr float RestingSpeedSquared = 0.0004f;
// The largest penetration rate the damping sees, m/s.
constexpr float MaxPenetrationRate = 4.0f;
constexpr int HotLapObject = 2;

// A scenery body's sleep and wake at the end of its step.
void UpdateScenerySleep(RigidBody& body)
{
    BodySurroundings& world = GetBodySurroundings();
    bool moving = LengthSquared(body.velocity) > RestingSpeedSquared;
    if (body.awake && !moving) {
        body.predictedRotation = body.rotation;
        body.awake = 0;
        world.OnOwnerResting(body);
    } else if (!body.awake && moving) {
        body.awake = 1;
        const CarRaceHooks& race = GetCarRaceHooks();
        if (world.LayoutHasStartPosition())
            race.reportCarHitAt(body.position, body.radius);
        if (race.isHotLapTimed())
            race.invalidateHotLap(HotLapObject);
        world.OnOwnerKnocked(body);
    }
    if (!body.awake)
        body.velocity = body.angularMomentum = body.impulse = body.angularImpulse = {};
}

}  // namespace

void RigidBody::IntegrateBody(float dt, float gravity)
{
    RigidBody& body = *this;
    float h = dt * 0.05f;
    // Air drag with a coefficient of 1, fixed for the step from the velocity
    // at its start.
    Vec3 air = body.velocity - GetBodySurroundings().Wind();
    Vec3 drag = -std::sqrt(LengthSquared(air)) * air;
    Vec3 weight = {0, 0, gravity * body.mass};
    TouchingPoints touching;
    ListTouchingPoints(body, touching);
    for (int k = 0; k < SubSteps; ++k) {
        float a = float(SubSteps - k) * 0.05f;
        float b = float(k) * 0.05f;
        if (body.awake)
            AdvanceBodyPose(body, h);
        BlendContactSurfaces(body, touching, a, b);
        SolvePointContacts(body, h, k, SubSteps, touching);
        if (body.awake || body.touched) {
            // Only a touching point carries a force once the first sub-step
            // has cleared the others.
            Vec3 force = drag, torque;
            const Vec3 displacement = body.displacement;
            ForEachTouchingPoint(body, touching, [&](const ContactPoint& point) {
                if (point.state == 0)
                    return;
                force += point.force;
                torque += Cross(point.anchor - displacement, point.force);
            });
            body.force = force;
            body.torque = torque;
            Vec3 centre = Rotate(body.rotation, body.centreOfMass);
            body.force += weight;
            body.torque += Cross(centre, weight);
            body.velocity += (h / body.mass) * body.force;
            body.angularMomentum += h * (body.torque - Cross(centre, body.force));
        }
    }
    if (body.owner)
        UpdateScenerySleep(body);
    if (body.awake)
        body.CommitBodyMove();
}

namespace {

void BlendContactSurface(ContactPoint& point, float a, float b)
{
    point.normal = a * point.normalStart + b * point.normalEnd;
    point.plane = a * point.planeStart + b * point.planeEnd;
    point.frictionNow = a * point.frictionStart + b * point.frictionEnd;
}

}  // namespace

void BlendContactSurfaces(RigidBody& body, float a, float b)
{
    for (int i = 0; i < body.pointCount; ++i)
        if (body.points[i].contact)
            BlendContactSurface(body.points[i], a, b);
}

void BlendContactSurfaces(RigidBody& body, const TouchingPoints& touching, float a, float b)
{
    ForEachTouchingPoint(body, touching, [&](ContactPoint& point) { BlendContactSurface(point, a, b); });
}

namespace {

// The body's pose (in vector lanes) and contact constants for a sub-step's
// points, read once: the compiler cannot know that the points' stores
// leave the body alone.
struct ContactPose {
    MatrixLanes rotation;
    FloatLanes displacement;
    float stiffness, damping, friction;
};

ContactPose ContactPoseOf(const RigidBody& body)
{
    return {LoadMatrixLanes(body.rotation.m), LoadVectorLanes(&body.displacement.x), body.stiffness, body.damping,
            body.friction};
}

// Where a point is at the pose, from the body's fixed-point position.
inline Vec3 PlacePoint(const ContactPoint& point, const ContactPose& pose)
{
    Vec3 p;
    StoreVectorLanes(&p.x, Add(RotateVectorLanes(pose.rotation, LoadVectorLanes(&point.local.x)), pose.displacement));
    return p;
}

// A point out of contact: cleared, its anchor placed at p.
inline void ClearIdlePoint(ContactPoint& point, const Vec3& p)
{
    point.sliding = 0;
    point.lastDepth = 0;
    point.force = {};
    point.anchor = p;
    point.state = 0;
}

// A point that sticks to another body's surface sticks to that surface as
// it moves: the anchor goes along with the other body's point under it, so
// that the friction between the two acts against their sliding on each
// other. Left in the world, it acted against the point's own motion over
// the road: a car pushing another's flank and riding up or down with it
// dragged that flank along, which lifted the struck car's near side and
// rolled it over (road cars pushed sideways at 8 m/s did).
void CarryAnchorWithBody(ContactPoint& point, const RigidBody& other, const Vec3& c, const FixedVector& bodyPosition,
                         float h)
{
    const Vec3 centre = OffsetFromFixed(other.position - bodyPosition) + Rotate(other.rotation, other.centreOfMass);
    const Vec3 spin = AngularVelocity(other, other.rotation);
    point.anchor += h * (other.velocity + Cross(spin, c - centre));
}

// One touching point's contact force for the sub-step: a point that does
// not reach into its surface is cleared and its anchor placed at it.
void SolvePointContact(ContactPoint& point, const ContactPose& pose, float h, const FixedVector& bodyPosition)
{
    point.sliding = 0;
    const Vec3 p = PlacePoint(point, pose);
    float depth = Dot(point.normal, point.plane - p);
    if (!(depth > 0)) {
        ClearIdlePoint(point, p);
        return;
    }
    Vec3 c = p + depth * point.normal;
    RigidBody* other = point.query.hitBody;
    float k = pose.stiffness, cd = pose.damping;
    if (other) {
        k = Smaller(k, other->stiffness);
        cd = Smaller(cd, other->damping);
    }
    if (other)
        CarryAnchorWithBody(point, *other, c, bodyPosition, h);
    // The friction spring acts in the contact plane only: its part along
    // the normal would add support that no friction gives (an anchor left
    // above the surface by the approach would hold the body up).
    Vec3 spring = k * (point.anchor - c);
    Vec3 tangential = spring - Dot(spring, point.normal) * point.normal;
    float rate = (depth - point.lastDepth) / h;
    rate = Smaller(Larger(rate, -MaxPenetrationRate), MaxPenetrationRate);
    float previousDepth = point.lastDepth;
    point.lastDepth = depth;
    // A linear spring-damper: the push may turn into a pull while the point
    // eases out, as the linear contact model has it.
    float normalForce = cd * rate + k * depth;
    point.force = normalForce * point.normal;
    float limit = point.frictionNow * pose.friction * normalForce;
    float limitSquared = limit * limit;
    if (limitSquared < 0.0001f) {
        point.anchor = c;
        tangential = {};
    } else {
        float tangentialSquared = LengthSquared(tangential);
        if (tangentialSquared > limitSquared) {
            // Scaled to the length of the limit whatever its sign: a
            // pulling contact must not turn friction into a push along the
            // slide.
            tangential = (std::fabs(limit) / std::sqrt(tangentialSquared)) * tangential;
            point.anchor = c + (1.0f / k) * tangential;
            point.sliding = 1;
        }
    }
    point.force += tangential;
    if (other) {
        Vec3 j = h * point.force;
        Vec3 r = OffsetFromFixed(point.query.queryPosition - other->predictedPosition);
        other->impulse -= j;
        other->angularImpulse += Cross(j, r);
    }
    if (depth - previousDepth > 0)
        point.state = 1;
    else if (point.state == 1)
        point.state = 2;
}

}  // namespace

void SolvePointContacts(RigidBody& body, float h, bool placeIdlePoints)
{
    const ContactPose pose = ContactPoseOf(body);
    for (int i = 0; i < body.pointCount; ++i) {
        ContactPoint& point = body.points[i];
        if (point.contact)
            SolvePointContact(point, pose, h, body.position);
        else if (placeIdlePoints)
            ClearIdlePoint(point, PlacePoint(point, pose));
    }
}

void SolvePointContacts(RigidBody& body, float h, int k, int subSteps, const TouchingPoints& touching)
{
    if (k == subSteps - 1) {
        SolvePointContacts(body, h, true);
        return;
    }
    if (touching.count == 0)
        return;
    const ContactPose pose = ContactPoseOf(body);
    ForEachTouchingPoint(body, touching,
                         [&](ContactPoint& point) { SolvePointContact(point, pose, h, body.position); });
}

void ListTouchingPoints(const RigidBody& body, TouchingPoints& touching)
{
    touching.count = 0;
    for (int i = 0; i < body.pointCount; ++i) {
        if (!body.points[i].contact)
            continue;
        if (touching.count == TouchingPoints::Capacity) {
            touching.count = -1;
            return;
        }
        touching.index[touching.count++] = std::uint16_t(i);
    }
}

void AdvanceBodyPose(RigidBody& body, float h) { AdvanceBodyPose(body, h, AngularVelocity(body, body.rotation)); }

void AdvanceBodyPose(RigidBody& body, float h, const Vec3& w)
{
    if (!MoveBodyPose(body, h, w))
        return;
    const Vec3 centre = Rotate(body.rotation, body.centreOfMass);
    TurnFloatMatrix(body.rotation, w, h, body.rotation);
    body.displacement += centre - Rotate(body.rotation, body.centreOfMass);
}

void RigidBody::CommitBodyMove()
{
    position += FixedFromOffset(displacement);
    for (int i = 0; i < pointCount; ++i) {
        points[i].anchor -= displacement;
        points[i].planeEnd -= displacement;
    }
}
