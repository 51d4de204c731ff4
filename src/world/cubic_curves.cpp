// Hermite cubics and the span cubics laid over path nodes.
#include <cmath>

#include "world/cubic_curves.h"

namespace {

// Rounds to the nearest integer and saturates at the ends of the 32-bit range. In the default
// rounding mode nearbyint takes ties to the even number: 2.5 gives 2 and 3.5 gives 4.
int32_t Round32(double v)
{
    // Only a NaN differs from itself. It has to leave here, because both range comparisons below
    // would be false for it and the cast would be undefined.
    if (!(v == v))
        return 0;
    const double r = std::nearbyint(v);
    return r >= 2147483647.0 ? INT32_MAX : r <= -2147483648.0 ? INT32_MIN : static_cast<int32_t>(r);
}

// Wraps an index round the path in both directions. The remainder keeps the sign of i, so n is
// added before the second one: with 10 nodes, -1 becomes 9 and 12 becomes 2. A path without nodes
// gives 0, which is no valid index there.
int NodeIndex(const Path& path, int i)
{
    const int n = path.nodeCount;
    return n > 0 ? ((i % n) + n) % n : 0;
}

// The lateral offset (m) of a point from a node's centre.
float LateralOffset(const PathNode& node, Fixed x, Fixed y)
{
    // The dot product with (dir.y, -dir.x): for a node heading along +y, a point 3 m further along
    // +x gives +3.
    return node.direction.y * FixedToMetres(x - node.centre.x) - node.direction.x * FixedToMetres(y - node.centre.y);
}

// Horizontal distance (16.16 units, in floating point) between two centres.
double HorizontalSpan(const PathNode& a, const PathNode& b)
{
    // Converted to double before subtracting, so that centres far apart cannot overflow 32 bits.
    const double dx = double(b.centre.x.raw) - a.centre.x.raw, dy = double(b.centre.y.raw) - a.centre.y.raw;
    return std::sqrt(dx * dx + dy * dy);
}

} // namespace

void SetCubic(Cubic& cubic, int32_t p0, int32_t p1, int32_t t0, int32_t t1)
{
    // Summed in 64 bits and wrapped once at the end. With p0 = 0 and p1 = t0 = t1 = 65536, a and b
    // both come to 0, which sends EvaluateCubic down its straight-line branch.
    cubic.a = WrapCubicSum(int64_t(t0) + 2 * (int64_t(p0) - p1) + t1);
    cubic.b = WrapCubicSum(3 * int64_t(p1) - 3 * int64_t(p0) - 2 * int64_t(t0) - t1);
    cubic.c = t0;
    cubic.d = p0;
}

void SetCubicF(CubicF& cubic, float p0, float p1, float t0, float t1)
{
    cubic.a = t0 + 2 * (p0 - p1) + t1;
    cubic.b = 3 * p1 - 3 * p0 - 2 * t0 - t1;
    cubic.c = t0;
    cubic.d = p0;
}

void SetLinear(Cubic& cubic, int32_t a, int32_t b)
{
    cubic.a = 0;
    cubic.b = 0;
    // The difference may wrap, but adding d at s = 65536 wraps it back, so the end is still
    // exactly b.
    cubic.c = WrapCubicSum(int64_t(b) - a);
    cubic.d = a;
}

float EvaluateCubicF(const CubicF& cubic, float s)
{
    // Here s is a plain float from 0 to 1, not 16.16 as in EvaluateCubic.
    return cubic.d + cubic.c * s + cubic.b * s * s + cubic.a * s * s * s;
}

int NodeSpanLength(const KnowledgeSegment& segment, const Path& path)
{
    const int n = path.nodeCount;
    if (n <= 0)
        return 0;
    // The difference is taken round the path: with 100 nodes, start 95 and end 5 give -90, which
    // wraps to 10. Equal nodes give 0, so a full lap cannot be expressed as a span.
    return NodeIndex(path, segment.endNode - segment.startNode);
}

void EvaluateSegmentPoint(const KnowledgeSegment& segment, int span, int k, Fixed& x, Fixed& y)
{
    // Equal steps of s per node, whatever the distance between them: k = 1 of span 3 gives 21845.
    // At k = span, s is exactly 65536, the end point; a zero span stays at the start point.
    const int32_t s = span > 0 ? static_cast<int32_t>((int64_t(k) * 65536) / span) : 0;
    x = Fixed(EvaluateCubic(segment.x, s));
    y = Fixed(EvaluateCubic(segment.y, s));
}

void SetupNodeCubic(KnowledgeSegment& segment, const Path& path, const KnowledgeNode* knowledge, int startNode,
                    int endNode, float startOffset, float endOffset, float margin)
{
    // Stored before the test for an empty path, so in that case the nodes change while the cubics
    // keep their old values.
    segment.startNode = startNode;
    segment.endNode = endNode;
    if (path.nodeCount <= 0)
        return;
    const int s = NodeIndex(path, startNode), e = NodeIndex(path, endNode);
    const PathNode& start = path.nodes[size_t(s)];
    const PathNode& end = path.nodes[size_t(e)];
    Vec2 d0{start.direction.x, start.direction.y}, d1{end.direction.x, end.direction.y};
    // The records are indexed by the same wrapped node numbers as the path, so the array needs one
    // for each path node.
    if (knowledge) {
        d0 = Vec2{knowledge[s].dir.x, knowledge[s].dir.y};
        d1 = Vec2{knowledge[e].dir.x, knowledge[e].dir.y};
    }
    FixedVector p0, p1;
    GetNodeLateralPoint(start, p0, margin, startOffset);
    GetNodeLateralPoint(end, p1, margin, endOffset);
    // The spacing of the first step out of the start node and of the last step into the end node;
    // these give each tangent its length.
    const double l0 = HorizontalSpan(start, path.nodes[size_t(NodeIndex(path, s + 1))]);
    const double l1 = HorizontalSpan(path.nodes[size_t(NodeIndex(path, e - 1))], end);
    const double n = NodeSpanLength(segment, path);
    // Tension 0 gives a factor of 1 and -50 gives 0.5. Below -100 the factor is negative and the
    // tangent points backwards.
    const double f0 = (segment.entryTension + 100) * 0.01, f1 = (segment.exitTension + 100) * 0.01;
    // A Hermite tangent is the change over the whole of s, hence the factor n: nodes 2 m apart, 10
    // steps and tension 0 give a tangent 20 m long.
    SetCubic(segment.x, p0.x.raw, p1.x.raw, Round32(l0 * f0 * n * d0.x), Round32(l1 * f1 * n * d1.x));
    SetCubic(segment.y, p0.y.raw, p1.y.raw, Round32(l0 * f0 * n * d0.y), Round32(l1 * f1 * n * d1.y));
}

void SetupPointCubic(KnowledgeSegment& segment, const Path& path, int startNode, int endNode,
                     const FixedVector& startPoint, const FixedVector& endPoint, const Vec2& startDirection,
                     const Vec2& endDirection, float startScale, float endScale)
{
    segment.startNode = startNode;
    segment.endNode = endNode;
    const double n = NodeSpanLength(segment, path);
    // The points are raw 16.16 values, so the scales must be 16.16 units per node step. The
    // segment's tensions play no part here. On an empty path n is 0, and the curve runs between
    // the points with zero tangents.
    SetCubic(segment.x, startPoint.x.raw, endPoint.x.raw, Round32(n * startScale * startDirection.x),
             Round32(n * endScale * endDirection.x));
    SetCubic(segment.y, startPoint.y.raw, endPoint.y.raw, Round32(n * startScale * startDirection.y),
             Round32(n * endScale * endDirection.y));
}

void SampleCubicOffsets(const KnowledgeSegment& segment, const Path& path, KnowledgeNode* knowledge)
{
    const int span = NodeSpanLength(segment, path);
    // The records of both end nodes stay as they are, and a span of 0 or 1 writes nothing.
    for (int k = 1; k < span; k++) {
        const int j = NodeIndex(path, segment.startNode + k);
        Fixed x, y;
        EvaluateSegmentPoint(segment, span, k, x, y);
        knowledge[j].offset = LateralOffset(path.nodes[size_t(j)], x, y);
    }
}

void WriteCubicPoints(const KnowledgeSegment& segment, const Path& path, KnowledgeNode* knowledge)
{
    const int span = NodeSpanLength(segment, path);
    for (int k = 1; k < span; k++) {
        const int j = NodeIndex(path, segment.startNode + k);
        EvaluateSegmentPoint(segment, span, k, knowledge[j].x, knowledge[j].y);
        // The segment has no cubic for height, so any height the record held is lost and must be
        // set again after this call.
        knowledge[j].z = Fixed(0);
    }
}

int TraceCubicOverGround(const KnowledgeSegment& segment, const Path& path, const KnowledgeNode* knowledge,
                         int* touchedKindOne, float halfWidth, int allowedKind, const PathWorld& world)
{
    const int span = NodeSpanLength(segment, path);
    bool side = false, inside = false;
    int changes = 0;
    for (int k = 1; k < span; k++) {
        const int j = NodeIndex(path, segment.startNode + k);
        const PathNode& node = path.nodes[size_t(j)];
        Fixed x, y;
        EvaluateSegmentPoint(segment, span, k, x, y);
        // Probes both sides of the line at halfWidth, square to the node's direction rather than
        // to the curve's own heading.
        for (int probeSide = -1; probeSide <= 1; probeSide += 2) {
            if (!world.pointQuery)
                break;
            const FixedVector position = MakeFixedVector(
                (x + FixedFromMetres(double(probeSide) * node.direction.y * halfWidth)).raw,
                (y - FixedFromMetres(double(probeSide) * node.direction.x * halfWidth)).raw, -20 * 65536);
            ContactQueryRecord hit;
            hit.queryPosition = position;
            hit.queryDirection = MakeFixedVector(0, 0, -80 * 65536);
            // A probe that finds nothing raises no objection; the edge and line tests below still
            // judge the node.
            if (!world.pointQuery(position, hit.queryDirection, hit) || !hit.hitSurface || !world.surfaceKind)
                continue;
            const int kind = world.surfaceKind(*hit.hitSurface);
            // Only ever set, never cleared, and set even if the trace fails later, so the caller
            // must initialise it.
            if (kind == 1 && touchedKindOne)
                *touchedKindOne = 1;
            const bool loose = kind == 2 || kind == 3 || kind == 4 || kind == 5 || kind == 8 || kind == 11 || kind == 13;
            if (loose && kind != allowedKind)
                return 1;
        }
        const float f = LateralOffset(node, x, y);
        const float right = f + halfWidth, left = f - halfWidth;
        if (left < node.leftEdge || right > node.rightEdge)
            return 1;
        const bool within = left >= node.leftLimit && right <= node.rightLimit;
        // Without knowledge records the reference line is the path's centre line.
        const float line = knowledge ? knowledge[j].offset : 0.0f;
        // The first inner node fixes which side of the line the curve must keep to and whether it
        // starts within the limits. Touching the line exactly is allowed later on.
        if (k == 1) {
            side = f > line;
        } else {
            // One change is allowed: coming in from outside passes, but going out again is the
            // second change and fails.
            if (within != inside && ++changes > 1)
                return 1;
            if ((side && f < line) || (!side && f > line))
                return 1;
        }
        inside = within;
    }
    return 0;
}

int TraceCubicOverGround(const KnowledgeSegment& segment, const Path& path, const KnowledgeNode* knowledge,
                         int* touchedKindOne, float halfWidth, int allowedKind)
{
    return TraceCubicOverGround(segment, path, knowledge, touchedKindOne, halfWidth, allowedKind, CurrentPathWorld());
}

int ReadCubicKey(KnowledgeSegment& segment, DataFile& reader)
{
    if (!DataFileHolds(reader, 1, CubicKeyBytes))
        return 0;
    segment.id = static_cast<int16_t>(ReadShort(reader));
    // The two shorts and this order of reads make up the 24 bytes checked above; WriteCubicKey
    // must keep the same layout.
    ReadShort(reader);
    segment.entryTension = static_cast<int8_t>(ReadByte(reader));
    segment.exitTension = static_cast<int8_t>(ReadByte(reader));
    ReadShort(reader);
    segment.startNode = ReadInt(reader);
    segment.endNode = ReadInt(reader);
    segment.endAngle = ReadFloat(reader);
    segment.endOffset = ReadFloat(reader);
    return reader.Overran() ? 0 : 1;
}

void WriteCubicKey(const KnowledgeSegment& segment, DataFile& writer)
{
    WriteShort(writer, segment.id);
    WriteShort(writer, 0);
    WriteByte(writer, segment.entryTension);
    WriteByte(writer, segment.exitTension);
    WriteShort(writer, 0);
    WriteInt(writer, segment.startNode);
    WriteInt(writer, segment.endNode);
    WriteFloat(writer, segment.endAngle);
    WriteFloat(writer, segment.endOffset);
}
