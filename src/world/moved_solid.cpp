// Scenery knocked out of its place: a movable solid object whose collision
// body a car has pushed away is no longer drawn from its levels (they stand
// at its own place) but from its shared model's drawable node, placed where
// the body now lies and turned as the body is turned.
#include <cmath>

#include "world/local.h"
#include "world/world_draw.h"

namespace {

// The level a revolved shape's node is built at: all its sides, the
// first-level colouring, drawn up to 64 m.
LodLevel RevolvedNodeLevel(const RevolvedShape& shape)
{
    LodLevel level;
    level.detail = static_cast<int16_t>(std::max<int32_t>(shape.sides, 5));
    level.first = 1;
    level.distance = 64 * 65536;
    return level;
}

// Copies a lit mesh into the node: the same vertices, triangles and parts,
// the node lighting the vertices itself when drawn. A face keeps the
// winding the lit mesh is drawn with; its normal is the mean of its
// corners' normals, which point out of the shape.
void CopyLitMeshToNode(const LitMesh& mesh, MeshNode& node)
{
    if (mesh.vertices.size() > 65535)
        return;
    node.vertices.resize(mesh.vertices.size());
    for (size_t i = 0; i < mesh.vertices.size(); i++) {
        const LitVertex& from = mesh.vertices[i];
        BuiltVertex& to = node.vertices[i];
        to.position = from.position;
        to.normal = {FixedFromMetres(from.normal.x), FixedFromMetres(from.normal.y), FixedFromMetres(from.normal.z)};
        to.u = from.u;
        to.v = from.v;
    }
    const size_t triangles = mesh.triangles.size() / 3;
    node.faces.resize(triangles);
    for (size_t t = 0; t < triangles; t++) {
        const int32_t* c = &mesh.triangles[t * 3];
        BuiltFace& face = node.faces[t];
        FixedVector sum;
        const int32_t order[3] = {c[0], c[2], c[1]};
        for (int k = 0; k < 3; k++) {
            face.vertex[k] = static_cast<uint16_t>(order[k]);
            const FixedVector& n = node.vertices[size_t(order[k])].normal;
            sum += n;
        }
        if (sum.x.raw != 0 || sum.y.raw != 0 || sum.z.raw != 0)
            NormaliseVector(sum);
        face.normal = sum;
    }
    for (const LitMeshPart& part : mesh.parts) {
        NodePart out;
        out.material = part.material;
        out.vertexCount = part.vertexCount;
        out.faceCount = part.triangleCount;
        node.parts.push_back(out);
    }
}

// The revolved shape at the shared model's scale about its own axis into
// the node.
int BuildRevolvedNode(const RevolvedShape& shape, World& world, MeshNode& node, float scale)
{
    FixedTransform transform = IdentityTransform;
    const int32_t s = RoundToInt32(double(scale) * 65536.0);
    for (int k = 0; k < 3; k++)
        transform.matrix.At(k, k) = Fixed(s);
    LitMesh mesh;
    const int built = BuildRevolvedLod(shape, world, transform, RevolvedNodeLevel(shape), nullptr, 0.0f, mesh);
    CopyLitMeshToNode(mesh, node);
    return built;
}

} // namespace

int BuildSharedModelNode(SharedModel& record, World& world)
{
    FreeSharedModelNode(record);
    record.node = new MeshNode;
    ResetSceneNode(*record.node);
    const int32_t scale = RoundToInt32(double(record.scale) * 65536.0);
    int built = 0;
    if (record.kind == 0 && record.model) {
        LoadModelTextures(*record.model, 0, 0, 0, AllModelParts);
        built = BuildModelMeshNode(*record.model, *record.node, 0, 0, 0, scale, scale, AllModelParts);
    } else if (record.kind == 1 && record.shape) {
        built = BuildRevolvedNode(*record.shape, world, *record.node, record.scale);
    }
    record.node->ComputeNodeRadius();
    return built;
}

void DrawMovedSolid(SolidObject& solid)
{
    if (!solid.world || !solid.body || solid.model < 0 || size_t(solid.model) >= solid.world->sharedModels.size())
        return;
    SharedModel& shared = solid.world->sharedModels[size_t(solid.model)];
    if (!shared.node)
        BuildSharedModelNode(shared, *solid.world);
    // The node turns the body's pose into the camera's frame as it draws.
    FixedTransform pose;
    FloatToFixedMatrix(solid.body->rotation, pose.matrix);
    pose.translation = solid.body->position;
    shared.node->DrawNode(0, pose, 0);
}

void DrawMovedSolids(World& world)
{
    for (SolidObject* solid : world.celledSolids) {
        if (!solid->displaced || solid->withdrawn || !solid->body || !solid->world || solid->model < 0 ||
            size_t(solid->model) >= world.sharedModels.size())
            continue;
        if (world.sharedModels[size_t(solid->model)].collisionKind == MovableCollision)
            DrawMovedSolid(*solid);
    }
}
