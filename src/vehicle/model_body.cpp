// A rigid body's contact points and faces from an object model's lowest
// level of detail.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "vehicle/local.h"

namespace {

// Turns one detail level of an object model into vertex and face lists and, if the counts fit,
// into a body's own arrays. BuildPhysicsLevel works in passes: it marks the points in use, numbers
// them as vertices, then builds faces through those numbers, so the vertices must be complete
// before the first face. CheckPhysicsLod runs it on the last level with row 0, and only after the
// counts pass does it release the body's old shape and copy in the new one, points before faces.
bool PartSelected(const ModelTriangle& t, uint32_t mask) { return (mask >> (t.part & 31)) & 1u; }

} // namespace

void BuildPhysicsLevel(ObjectModel& model, int level, int row, uint32_t partMask, std::vector<PhysicsVertex>& vertices,
                       std::vector<PhysicsFace>& faces)
{
    const size_t pointCount = model.points.size();
    std::vector<int> firstVertex(pointCount, -1);
    // Points no selected triangle uses stay at -1 and get no vertex. Part numbers wrap at 32, so
    // part 33 is selected by mask bit 1.
    for (const ModelTriangle& t : model.triangles)
        if (t.level == level && PartSelected(t, partMask))
            for (uint16_t reference : t.points)
                firstVertex[reference & PointIndexMask] = 0;
    for (size_t i = 0; i < pointCount; i++) {
        if (firstVertex[i] < 0)
            continue;
        const ModelPoint& point = model.points[i];
        // The mark becomes the index of the point's vertex, with a twin directly after it. From an
        // empty list, used points 0 (twinned) and 2 get 0 and 2, and the twin gets 1.
        firstVertex[i] = static_cast<int>(vertices.size());
        PhysicsVertex v;
        v.position = point.position;
        vertices.push_back(v);
        if (point.flags & PointFlagTwin) {
            v.position.x = -v.position.x;
            vertices.push_back(v);
        }
    }
    // A point without a twin answers with its own vertex even when the twin is asked for, so a
    // mirrored face shares that vertex with its original.
    auto vertexOf = [&](uint16_t reference, bool twin) {
        const int index = reference & PointIndexMask;
        const bool hasTwin = (model.points[size_t(index)].flags & PointFlagTwin) != 0;
        return firstVertex[size_t(index)] + (hasTwin && twin ? 1 : 0);
    };
    auto addFace = [&](const ModelTriangle& t, int a, int b, int c) {
        PhysicsFace face;
        face.vertex[0] = a;
        face.vertex[1] = b;
        face.vertex[2] = c;
        face.part = t.part;
        const int rows = model.grid.rows;
        face.cell = rows > 0 && t.column < model.grid.columns ? &model.grid.At(std::clamp(row, 0, rows - 1), t.column) : nullptr;
        const FixedVector& p0 = vertices[size_t(a)].position;
        const FixedVector& p1 = vertices[size_t(b)].position;
        const FixedVector& p2 = vertices[size_t(c)].position;
        const double ux = (double(p1.x.raw) - p0.x.raw) / 65536, uy = (double(p1.y.raw) - p0.y.raw) / 65536,
                     uz = (double(p1.z.raw) - p0.z.raw) / 65536;
        const double vx = (double(p2.x.raw) - p0.x.raw) / 65536, vy = (double(p2.y.raw) - p0.y.raw) / 65536,
                     vz = (double(p2.z.raw) - p0.z.raw) / 65536;
        const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
        const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
        // The cross product of a triangle with legs of 2 m has length 4, so k is 16384 and the
        // normal 65536 long. A degenerate triangle skips the division and its normal rounds to
        // zero.
        const double k = length >= 0.000001 ? 65536.0 / length : 65536.0;
        face.normal = MakeFixedVector(static_cast<int32_t>(std::nearbyint(nx * k)), static_cast<int32_t>(std::nearbyint(ny * k)),
                                      static_cast<int32_t>(std::nearbyint(nz * k)));
        faces.push_back(face);
    };
    for (const ModelTriangle& t : model.triangles) {
        if (t.level != level || !PartSelected(t, partMask))
            continue;
        const int a = vertexOf(t.points[0], t.points[0] & PointTwinBit), b = vertexOf(t.points[1], t.points[1] & PointTwinBit),
                  c = vertexOf(t.points[2], t.points[2] & PointTwinBit);
        addFace(t, a, b, c);
        // Mirroring x reverses the winding, so the corners are taken backwards: a face with normal
        // +x gets a copy with normal -x.
        if (t.flags & TriangleFlagSymmetric)
            addFace(t, vertexOf(t.points[2], true), vertexOf(t.points[1], true), vertexOf(t.points[0], true));
    }
}

const char* CheckPhysicsLod(ObjectModel& model, RigidBody& body, int32_t scale, uint32_t partMask)
{
    std::vector<PhysicsVertex> vertices;
    std::vector<PhysicsFace> faces;
    BuildPhysicsLevel(model, model.levelCount - 1, 0, partMask, vertices, faces);
    // The limits are inclusive and count twins and mirrored faces: 12 twinned points fit, 13 make
    // 26 and are refused.
    const char* result = ": OK";
    if (vertices.empty())
        result = ": No physics - No points in lowest LOD";
    else if (faces.empty())
        result = ": No physics - No triangles in lowest LOD";
    else if (vertices.size() > MaxPhysicsPoints)
        result = ": No physics - More than 24 vertices in lowest LOD";
    else if (faces.size() > MaxPhysicsFaces)
        result = ": No physics - More than 42 triangles in lowest LOD";
    if (std::strcmp(result, ": OK") == 0) {
        FreeBody(body);
        body.pointCount = static_cast<int32_t>(vertices.size());
        body.points = new ContactPoint[size_t(body.pointCount)];
        // One division undoes the 16.16 positions, the other the scale: raw 65536 at scale 32768
        // gives 0.5 m.
        const double factor = double(scale) / 65536.0 / 65536.0;
        for (int i = 0; i < body.pointCount; i++) {
            ContactPoint& point = body.points[i];
            const FixedVector& p = vertices[size_t(i)].position;
            point.local = {static_cast<float>(p.x.raw * factor), static_cast<float>(p.y.raw * factor),
                           static_cast<float>(p.z.raw * factor)};
            InitContactPoint(point);
        }
        body.faceCount = static_cast<int32_t>(faces.size());
        body.faces = new BodyFace[size_t(body.faceCount)];
        for (int f = 0; f < body.faceCount; f++) {
            const PhysicsFace& face = faces[size_t(f)];
            BodyFace& out = body.faces[f];
            out.localNormal = {FixedToMetres(face.normal.x), FixedToMetres(face.normal.y), FixedToMetres(face.normal.z)};
            SetFaceWorldNormal(out, out.localNormal);
            // Corners point into the body's own point array, so that array must stay in place as
            // long as the faces do.
            for (int k = 0; k < 3; k++)
                out.corners[k] = &body.points[face.vertex[k]];
        }
    }
    return result;
}
