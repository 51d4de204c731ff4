// A car's suspension links drawn as tubes: the structure bars marked to be
// seen (every bar in the force display), from point to point and mirrored
// to the other side, across the car to a point's mirror image, or out to
// the wheels; and the tube geometry with its tables of eight 45-degree
// steps.
#include <algorithm>
#include <cmath>

#include "graphics/car_links.h"
#include "graphics/local.h"
#include "vehicle/services.h"

namespace {

// Eight steps of 45 degrees round a tube (step i at (i + 1) x 45 degrees):
// the circle's sine and cosine, and the unit normal of the flattened
// tube's ellipse (half-axes 2 and 0.5) at that angle.
struct SegmentStep {
    float sine = 0, cosine = 0;
    float ellipseSine = 0, ellipseCosine = 0;
};
struct SegmentTablesRecord {
    SegmentStep steps[8];
};

SegmentTablesRecord MakeSegmentTables()
{
    SegmentTablesRecord tables;
    for (int i = 0; i < 8; i++) {
        SegmentStep& step = tables.steps[i];
        const double angle = (i + 1) * M_PI / 4;
        step.sine = static_cast<float>(std::sin(angle));
        step.cosine = static_cast<float>(std::cos(angle));
        const double es = 0.5 * std::sin(angle), ec = 2 * std::cos(angle), length = std::sqrt(es * es + ec * ec);
        step.ellipseSine = static_cast<float>(es / length);
        step.ellipseCosine = static_cast<float>(ec / length);
    }
    return tables;
}

// Made before the program starts, so that every tube finds them; the
// same for the whole run.
const SegmentTablesRecord SegmentTables = MakeSegmentTables();

// The links' colour: dull steel.
constexpr ColourRecord LinkColour{120, 120, 125, 0};
// A link is drawn while the distance (m) is below its radius times this,
// and with eight sides (else four) below its radius times the second.
constexpr float LinkDrawReach = 1800, LinkNearReach = 300;
// A flattened tube whose frame is shorter than this is left out.
constexpr float DegenerateFrame = 256.0f / 65536.0f;
// The wheel-side points of the link markers -1 to -6: the inner and outer
// points of the front wheels, of the rear wheels, then the two axles'
// wheel centres.
enum WheelPointKind { WheelInner, WheelOuter, WheelCentre };
struct WheelMarker {
    int axle;  // 1 front, 0 rear
    WheelPointKind kind;
};
constexpr WheelMarker WheelMarkers[6] = {
    {1, WheelInner}, {1, WheelOuter}, {0, WheelInner}, {0, WheelOuter}, {1, WheelCentre}, {0, WheelCentre},
};
// The open-wheel classes, whose links to the wheels' inner and outer
// points are flattened (aerofoil) tubes.
constexpr int OpenWheelClassA = 4, OpenWheelClassB = 10;

float Length(const Vec3& v) { return std::sqrt(LengthSquared(v)); }

// The camera-space point (m) of a point of the car (m, the car's frame).
Vec3 PointInView(const CarObject& car, const Vec3& p)
{
    const Vec3 r = Rotate(car.rotation, p);
    const FixedVector world =
        car.position + MakeFixedVector(FixedFromMetres(r.x).raw, FixedFromMetres(r.y).raw, FixedFromMetres(r.z).raw);
    FixedVector view;
    RotateVector(ViewState.transform.matrix, world - CurrentCamera->position, view);
    return {FixedToMetres(view.x), FixedToMetres(view.y), FixedToMetres(view.z)};
}

// The world batch's vertex of a ring point, lit along its outward direction.
int AddRingVertex(const Vec3& at, const Vec3& outward)
{
    const FixedVector normal =
        MakeFixedVector(int32_t(outward.x * 65536), int32_t(outward.y * 65536), int32_t(outward.z * 65536));
    return AddWorldVertex(at.x, at.y, at.z, 0, 0, 0xFF000000u | LightVertexColour(normal, LinkColour));
}

// The wheel's inner, outer and centre points in the car's frame (m): its
// hub, and the points half its axle's width along its axle either side.
void WheelLinkPoints(const CarObject& car, const Wheel& wheel, Vec3 points[3])
{
    const Axle& axle = car.axles[wheel.axleIndex & 1];
    const Matrix44 turn = WheelOrientation(wheel.steerAxis, wheel.steerAngle, wheel.side, 0);
    // The axle's direction points out of the car on either side.
    const float outward = wheel.side < 0 ? -1.0f : 1.0f;
    const Vec3 along{turn.m[0][0] * outward, turn.m[0][1] * outward, turn.m[0][2] * outward};
    const float half = FixedToMetres(Fixed(axle.drawWidth)) / 2;
    points[WheelCentre] = wheel.hubPoint;
    points[WheelInner] = wheel.hubPoint - half * along;
    points[WheelOuter] = wheel.hubPoint + half * along;
}

} // namespace

void BuildSegmentTables()
{
    // The tables are constant and made with the program (SegmentTables);
    // start-up has nothing left to build.
}

int DrawTube(const Vec3& from, const Vec3& to, float radius, int flattened, int nearForm)
{
    const Vec3 axis = to - from;
    const float length = Length(axis);
    if (length <= 0)
        return 0;
    const Vec3 unit = (1 / length) * axis;
    // Two directions across the tube: about the camera's up axis unless
    // the tube runs along it.
    const Vec3 reference = std::fabs(unit.z) > 46430.0f / 65536.0f ? Vec3{0, 1, 0} : Vec3{0, 0, 1};
    Vec3 first = Cross(unit, reference);
    const float firstLength = Length(first);
    if (flattened && firstLength < DegenerateFrame)
        return 0;
    first = (1 / std::max(firstLength, 1e-6f)) * first;
    const Vec3 second = Cross(unit, first);
    // A flattened tube is an ellipse twice the radius wide and half as deep.
    const float across = flattened ? 2 * radius : radius, deep = flattened ? 0.5f * radius : radius;
    const int stride = nearForm ? 1 : 2;
    int ringFrom[8], ringTo[8], sides = 0;
    for (int i = stride - 1; i < 8; i += stride, sides++) {
        const SegmentStep& step = SegmentTables.steps[i];
        const Vec3 offset = (step.cosine * across) * first + (step.sine * deep) * second;
        const Vec3 outward = flattened ? step.ellipseCosine * first + step.ellipseSine * second
                                       : step.cosine * first + step.sine * second;
        ringFrom[sides] = AddRingVertex(from + offset, outward);
        ringTo[sides] = AddRingVertex(to + offset, outward);
    }
    for (int i = 0; i < sides; i++) {
        const int j = (i + 1) % sides;
        AddBatchQuad(ringFrom[i], ringFrom[j], ringTo[j], ringTo[i]);
    }
    return 1;
}

int DrawCarLinks(const CarObject& car, int all, int32_t detailDistance, int32_t topFactor)
{
    const CarData& data = car.data;
    const float distance = FixedToMetres(Fixed(detailDistance));
    // The wheels' link points by axle (rear, front) and side (left, right).
    Vec3 wheelPoints[2][2][3] = {};
    for (int i = 0; i < car.wheelCount; i++) {
        const Wheel& wheel = car.wheels[i];
        const int axle = wheel.axleIndex & 1;
        const bool wanted = axle == 1 ? (data.dataFlags & CarDataFrontWheelLinks) : (data.dataFlags & CarDataRearWheelLinks);
        if (wanted)
            WheelLinkPoints(car, wheel, wheelPoints[axle][wheel.side > 0 ? 1 : 0]);
    }
    const bool openWheel = data.carClass == OpenWheelClassA || data.carClass == OpenWheelClassB;
    const float flattenedScale = 1.5f * FixedToMetres(Fixed(topFactor)) + 0.5f;
    int drawn = 0;
    bool open = false;
    for (int i = 0; i < data.structureBarCount; i++) {
        const StructureBar& bar = data.structureBars[i];
        const float radius = bar.spare;
        if ((!all && !(bar.flags & 1)) || radius <= 0 || distance >= radius * LinkDrawReach)
            continue;
        const int nearForm = distance < radius * LinkNearReach ? 1 : 0;
        const int a = bar.pointA, b = bar.pointB;
        if (a >= data.structurePointCount || b >= data.structurePointCount || (a < 0 && b < 0) || a < -6 || b < -6)
            continue;
        if (!open) {
            // The batch's points are in the camera's frame already.
            ResetWorldMatrix();
            ResetViewMatrix();
            BeginWorldBatch(CreateMaterial(nullptr, 0, 0, 0, 0, nullptr));
            open = true;
        }
        auto point = [&](int index) {
            const StructurePoint& p = data.structurePoints[index];
            return Vec3{FixedToMetres(Fixed(p.x)), FixedToMetres(Fixed(p.y)), FixedToMetres(Fixed(p.z))};
        };
        auto mirrored = [](Vec3 p) { return Vec3{-p.x, p.y, p.z}; };
        if (a >= 0 && b >= 0) {
            const Vec3 pa = point(a), pb = a == b ? mirrored(point(a)) : point(b);
            drawn += DrawTube(PointInView(car, pa), PointInView(car, pb), radius, 0, nearForm);
            if (a != b)
                drawn += DrawTube(PointInView(car, mirrored(pa)), PointInView(car, mirrored(pb)), radius, 0, nearForm);
            continue;
        }
        // A point of the structure to a point of each side's wheel.
        const int marker = -(a < 0 ? a : b) - 1;
        const Vec3 inner = point(a < 0 ? b : a);
        const WheelMarker& wheel = WheelMarkers[marker];
        const bool flattened = openWheel && wheel.kind != WheelCentre;
        for (int side = 0; side < 2; side++) {
            const Vec3 from{side == 1 ? std::fabs(inner.x) : -std::fabs(inner.x), inner.y, inner.z};
            drawn += DrawTube(PointInView(car, from), PointInView(car, wheelPoints[wheel.axle][side][wheel.kind]),
                              flattened ? radius * flattenedScale : radius, flattened ? 1 : 0, nearForm);
        }
    }
    if (open) {
        EndWorldBatch();
        SetViewMatrix(ViewState.viewMatrix);
    }
    return drawn;
}
