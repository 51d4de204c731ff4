// The layout editor's shapes in the 3D scene: route markers, circles and
// measuring poles, built in the marker's own frame (across the course,
// along it) and laid on the ground into the world batch. Every face is
// wound clockwise as seen from outside (from above for the flat shapes),
// so that the device's default culling keeps it.
#include "ui/layout_editor_scene.h"

#include <cmath>
#include <numbers>

#include "graphics/services.h"
#include "world/services.h"

namespace {

// Turns packed layout records into coloured triangles in the world batch. A record is first given
// a ground position and heading, and its size bits then choose the shape and its extent. Each
// shape function begins an untextured batch, adds all its points, and adds faces only once the
// points are known to be there. The shape functions leave the batch open, so a caller that draws
// shapes ends it after the last one, as the walk over the whole layout does.
constexpr float Pi = std::numbers::pi_v<float>;
constexpr int RingQuads = 24;
constexpr float RingWidth = 1.0f;  // m
constexpr float PoleRadius = 0.04f, PoleHeight = 2.0f;
// 0.08 * 65536 is 5242.88, rounded here to 5243.
constexpr float PoleDiscRadius = 5243 / 65536.0f;  // 0.08 m
constexpr int PoleSides = 8;
constexpr uint32_t PoleColour = 0xFFE0E0E0, PoleDiscColour = 0xFF000000;

// A marker's frame on the ground: its place and the heading's side (right)
// and forward directions.
struct MarkerFrame {
    float x, y, z;
    float sideX, sideY, forwardX, forwardY;
};

// Heading 0 gives side (1, 0) and forward (0, 1); a quarter turn, Pi / 2, gives side (0, 1) and
// forward (-1, 0), so a growing heading turns the marker anticlockwise seen from above.
MarkerFrame FrameOf(const FixedVector& position, float heading)
{
    const float s = std::sin(heading), c = std::cos(heading);
    return {FixedToMetres(position.x), FixedToMetres(position.y), FixedToMetres(position.z), c, s, -s, c};
}

// A point across (to the right) and along (ahead) the marker's frame.
int AddFramePoint(const MarkerFrame& frame, float across, float along, uint32_t colour)
{
    // Every point takes the frame's own z, so the shape is level at the height of its position and
    // does not tilt with a slope.
    return AddWorldVertex(frame.x + across * frame.sideX + along * frame.forwardX,
                          frame.y + across * frame.sideY + along * frame.forwardY, frame.z, 0, 0, colour);
}

} // namespace

void DrawMarkerArrow(const FixedVector& position, float heading, float length, float halfWidth, uint32_t colour)
{
    const MarkerFrame frame = FrameOf(position, heading);
    const float b = halfWidth, half = halfWidth / 2;
    BeginWorldBatch(nullptr);
    const int left = AddFramePoint(frame, -b, 0, colour);
    const int innerLeft = AddFramePoint(frame, -half, 0, colour);
    const int innerRight = AddFramePoint(frame, half, 0, colour);
    const int right = AddFramePoint(frame, b, 0, colour);
    const int tip = AddFramePoint(frame, 0, length, colour);
    const int tailLeft = AddFramePoint(frame, -half, -length, colour);
    const int tailRight = AddFramePoint(frame, half, -length, colour);
    // A negative index means the point was not added. Testing only the first and last covers the
    // points between as long as a batch that refuses one point also refuses those after it.
    if (left < 0 || tailRight < 0)
        return;
    AddBatchTriangle(left, tip, innerLeft);
    AddBatchTriangle(innerLeft, tip, innerRight);
    AddBatchTriangle(innerRight, tip, right);
    AddBatchQuad(innerLeft, innerRight, tailRight, tailLeft);
}

void DrawMarkerGate(const FixedVector& position, float heading, float depth, float halfWidth, uint32_t colour)
{
    const MarkerFrame frame = FrameOf(position, heading);
    const float b = halfWidth, d = depth;
    BeginWorldBatch(nullptr);
    // The bar's far corners, where the end pieces meet it on the line, and
    // the end pieces' back corners.
    const int barLeft = AddFramePoint(frame, -b, d, colour);
    const int barRight = AddFramePoint(frame, b, d, colour);
    // The inner corners lie depth in from the ends, so bar and end pieces meet along a slanted
    // edge and do not overlap. With halfWidth 8 and depth 1 the left joint runs from (-8, 1) to
    // (-7, 0). A halfWidth of at least depth keeps the left corner from passing the right one.
    const int lineLeft = AddFramePoint(frame, -b + d, 0, colour);
    const int lineRight = AddFramePoint(frame, b - d, 0, colour);
    const int backLeftOut = AddFramePoint(frame, -b, -d, colour);
    const int backLeftIn = AddFramePoint(frame, -b + d, -d, colour);
    const int backRightIn = AddFramePoint(frame, b - d, -d, colour);
    const int backRightOut = AddFramePoint(frame, b, -d, colour);
    if (barLeft < 0 || backRightOut < 0)
        return;
    AddBatchQuad(barLeft, lineLeft, backLeftIn, backLeftOut);
    AddBatchQuad(barLeft, barRight, lineRight, lineLeft);
    AddBatchQuad(barRight, backRightOut, backRightIn, lineRight);
}

void DrawCircleMarker(const FixedVector& position, float radius, uint32_t colour)
{
    const float x = FixedToMetres(position.x), y = FixedToMetres(position.y), z = FixedToMetres(position.z);
    // At a radius of 1 m the inner points all fall on the centre and the ring becomes a full disc.
    const float inner = radius - RingWidth;
    BeginWorldBatch(nullptr);
    int outer[RingQuads], innerPoint[RingQuads];
    for (int i = 0; i < RingQuads; i++) {
        const float angle = 2 * Pi * float(i) / RingQuads;
        const float c = std::cos(angle), s = std::sin(angle);
        outer[i] = AddWorldVertex(x + radius * c, y + radius * s, z, 0, 0, colour);
        innerPoint[i] = AddWorldVertex(x + inner * c, y + inner * s, z, 0, 0, colour);
        // Leaving here, before the face loop, means no quad is built on a missing point.
        if (outer[i] < 0 || innerPoint[i] < 0)
            return;
    }
    for (int i = 0; i < RingQuads; i++) {
        // Each quad spans 15 degrees; for i = 23 next is 0, which closes the ring without a
        // duplicate pair of points.
        const int next = (i + 1) % RingQuads;
        AddBatchQuad(outer[i], innerPoint[i], innerPoint[next], outer[next]);
    }
}

void DrawMeasurePole(const FixedVector& point)
{
    const float x = FixedToMetres(point.x), y = FixedToMetres(point.y), z = FixedToMetres(point.z);
    const float top = z + PoleHeight;
    BeginWorldBatch(nullptr);
    const int centre = AddWorldVertex(x, y, top, 0, 0, PoleDiscColour);
    // The pole's top and the disc's rim need separate points at the same height, since colour
    // belongs to the point and the radii differ.
    int bottom[PoleSides], upper[PoleSides], rim[PoleSides];
    for (int i = 0; i < PoleSides; i++) {
        const float angle = 2 * Pi * float(i) / PoleSides;
        const float c = std::cos(angle), s = std::sin(angle);
        bottom[i] = AddWorldVertex(x + PoleRadius * c, y + PoleRadius * s, z, 0, 0, PoleColour);
        upper[i] = AddWorldVertex(x + PoleRadius * c, y + PoleRadius * s, top, 0, 0, PoleColour);
        rim[i] = AddWorldVertex(x + PoleDiscRadius * c, y + PoleDiscRadius * s, top, 0, 0, PoleDiscColour);
        if (bottom[i] < 0 || upper[i] < 0 || rim[i] < 0 || centre < 0)
            return;
    }
    for (int i = 0; i < PoleSides; i++) {
        const int next = (i + 1) % PoleSides;
        AddBatchQuad(bottom[i], upper[i], upper[next], bottom[next]);
        // Taking the rim backwards, next before i, makes the disc face upwards; it covers the
        // pole's open top.
        AddBatchTriangle(centre, rim[next], rim[i]);
    }
}

void DrawRouteMarker(const World& world, const LayoutObjectRecord& record)
{
    FixedVector position;
    float heading = 0;
    if (!GetLayoutObjectPlacement(world, record, position, heading))
        return;
    // A type other than 0 is used less one as an index into three colours, so a gate's type must
    // lie between 0 and 3.
    const int type = record.flags & LayoutMarkerTypeMask;
    // The shift binds tighter than the mask, so the size field is moved down first and then cut
    // out. It holds whole metres, which makes the comparison with 0 exact; size 0 selects the
    // start arrow whatever the type bits say.
    const float halfWidth = float(record.flags >> LayoutSizeShift & LayoutSizeMask);
    if (halfWidth == 0)
        DrawMarkerArrow(position, heading, StartArrowLength, StartArrowHalfWidth, StartMarkerColour);
    else
        DrawMarkerGate(position, heading, GateDepth, halfWidth,
                       type == 0 ? FinishMarkerColour : CheckpointMarkerColours[type - 1]);
}

void DrawCircleRecord(const World& world, const LayoutObjectRecord& record)
{
    FixedVector position;
    float heading = 0;
    if (!GetLayoutObjectPlacement(world, record, position, heading))
        return;
    // In a circle's record the same size field is the radius in whole metres, and the marker flag
    // tells the two circle types apart. The heading is not used, as a ring looks the same from
    // every side.
    DrawCircleMarker(position, float(record.flags >> LayoutSizeShift & LayoutSizeMask),
                     record.flags & LayoutFlagMarker ? RestrictedAreaColour : RouteCheckerColour);
}

void DrawLayoutMarkers(const World& world)
{
    for (size_t i = size_t(FirstLayoutObject(world)); i < world.objects.size(); i++) {
        // This test also guards the cast to SolidObject below, which is made only for objects that
        // have a route index.
        if (GetRouteMarkerIndex(*world.objects[i]) == RouteIndexNone)
            continue;
        LayoutObjectRecord record;
        // Packing the object back into a record lets placed markers and the editor's pointer
        // preview share one drawing path. Circles already keep their record, so they need no
        // packing.
        PackLayoutObject(record, static_cast<const SolidObject&>(*world.objects[i]));
        DrawRouteMarker(world, record);
    }
    for (int i = 0; i < LayoutState.circleCount; i++)
        DrawCircleRecord(world, LayoutState.circles[size_t(i)].record);
    EndWorldBatch();
}
