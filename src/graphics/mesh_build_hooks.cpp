// What graphics gives the world's mesh building: named meshes that nodes
// of object models are emitted into, block by block.
#include "graphics/local.h"
#include "world/services.h"

namespace {

// Null for a null mesh or an index outside the mesh's parts, so the hooks below can test one
// pointer and do nothing.
MeshPart* PartOf(NamedMesh* mesh, int part)
{
    return mesh && part >= 0 && static_cast<size_t>(part) < mesh->parts.size() ? &mesh->parts[size_t(part)] : nullptr;
}

// Compares materials by pointer and returns the first match, so a null material finds a part that
// has none yet; -1 when nothing matches.
int FindMeshPartOfMaterial(NamedMesh* mesh, const Material* material)
{
    if (!mesh)
        return -1;
    for (size_t i = 0; i < mesh->parts.size(); i++)
        if (mesh->parts[i].material == material)
            return static_cast<int>(i);
    return -1;
}

// Returns the block-relative index that the addMeshTriangle hook expects for its corners, or -1
// when there is no such part. The specular colour is not taken from the record and keeps its
// default of 0.
int AddVertexRecord(NamedMesh* mesh, int part, const MeshVertexRecord& record)
{
    MeshPart* target = PartOf(mesh, part);
    if (!target)
        return -1;
    MeshVertex vertex;
    vertex.x = record.x;
    vertex.y = record.y;
    vertex.z = record.z;
    vertex.nx = record.nx;
    vertex.ny = record.ny;
    vertex.nz = record.nz;
    vertex.u = record.u;
    vertex.v = record.v;
    vertex.diffuse = record.colour;
    return AddMeshVertex(target, vertex);
}

} // namespace

void InstallMeshBuildHooks(WorldDrawHooks& hooks)
{
    hooks.getMesh = GetMesh;
    hooks.setMeshPartCount = SetMeshPartCount;
    // This hook carries no vertex type, so every part set up through it takes the type from its
    // material.
    hooks.setMeshPartMaterial = [](NamedMesh* mesh, int part, Material* material) {
        SetMeshPartMaterial(mesh, part, material, MeshVertexTypeOfMaterial);
    };
    hooks.findMeshPart = FindMeshPartOfMaterial;
    hooks.beginMeshBlock = BeginMeshBlock;
    hooks.reserveMeshPart = [](NamedMesh* mesh, int part, int triangles, int vertices) {
        if (MeshPart* target = PartOf(mesh, part))
            ReserveMeshPart(target, triangles, vertices);
    };
    hooks.addMeshVertex = AddVertexRecord;
    hooks.addMeshTriangle = [](NamedMesh* mesh, int part, int a, int b, int c) {
        if (MeshPart* target = PartOf(mesh, part))
            AddMeshTriangle(target, a, b, c);
    };
    hooks.endMeshBlock = EndMeshBlock;
    // The six floats go in the order of NamedMesh::box: x1, y1, z1, x2, y2, z2.
    hooks.setMeshBounds = [](NamedMesh* mesh, const float box[6]) {
        for (int i = 0; i < 6; i++)
            mesh->box[i] = box[i];
    };
    hooks.finishMesh = FinishMesh;
    hooks.releaseMesh = FreeMesh;
}
