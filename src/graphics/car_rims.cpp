// The rim of a wheel as a mesh in wheel space: a face of bright spokes and
// dark openings set into the tyre's lip, a hub in its middle and the barrel
// behind it, so that a turning wheel shows its turn.
#include <cmath>
#include <cstdio>

#include "graphics/local.h"
#include "vehicle/services.h"

namespace {

constexpr float TwoPi = 6.28318530717958647692f;
constexpr int Spokes = 5;
// Steps round the rim: each spoke and each opening spans this many.
constexpr int StepsPerSector = 3;
constexpr int RimSteps = 2 * Spokes * StepsPerSector;
// The face stands this share of the rim's half width in from the lip;
// the hub covers this share of the bead's radius.
constexpr float FaceInset = 0.4f, HubShare = 0.22f;
// The rim's bead stands this far (m) below the rim radius and its lip this
// far above it, where the tyre's sidewalls start: the face reaches the lip
// so that nothing shows through between face and tyre.
constexpr float BeadDrop = 0.005f, LipRise = 0.015f;
constexpr uint32_t SpokeColour = 0xFFC8C8C8u, OpeningColour = 0xFF262626u, BarrelColour = 0xFF505050u;
// Numbers the rim meshes "RIM%d"; lives for the whole run.
int RimMeshCounter = 0;

MeshVertex RimVertex(float x, float r, float angle, float nx, float nr, uint32_t colour)
{
    MeshVertex v;
    v.x = x;
    v.y = r * std::cos(angle);
    v.z = r * std::sin(angle);
    v.nx = nx;
    v.ny = nr * std::cos(angle);
    v.nz = nr * std::sin(angle);
    v.diffuse = colour;
    return v;
}

// A triangle seen from both sides.
void AddTwoSided(MeshPart* part, int a, int b, int c)
{
    AddMeshTriangle(part, a, b, c);
    AddMeshTriangle(part, a, c, b);
}

} // namespace

NamedMesh* BuildRimMesh(const Axle& axle)
{
    char name[24];
    std::snprintf(name, sizeof name, "RIM%d", RimMeshCounter++);
    NamedMesh* mesh = GetMesh(name);
    SetMeshPartCount(mesh, 1, 1);
    SetMeshPartMaterial(mesh, 0, CreateMaterial(nullptr, 0, 0, 0, 0, nullptr), MeshVertexTypeOfMaterial);
    BeginMeshBlock(mesh);
    MeshPart* part = &mesh->parts[0];
    const float halfWidth = axle.rimWidth / 2, bead = axle.rimRadius - BeadDrop, lip = axle.rimRadius + LipRise;
    const float face = FaceInset * halfWidth, hub = HubShare * bead;
    const int centre = AddMeshVertex(part, RimVertex(face, 0, 0, 1, 0, SpokeColour));
    for (int i = 0; i < RimSteps; i++) {
        const float a0 = -float(i) * TwoPi / RimSteps, a1 = -float(i + 1) * TwoPi / RimSteps;
        // Spokes and openings alternate round the face, sector by sector.
        const uint32_t colour = (i / StepsPerSector) % 2 == 0 ? SpokeColour : OpeningColour;
        const int hub0 = AddMeshVertex(part, RimVertex(face, hub, a0, 1, 0, SpokeColour));
        const int hub1 = AddMeshVertex(part, RimVertex(face, hub, a1, 1, 0, SpokeColour));
        AddTwoSided(part, centre, hub0, hub1);
        const int in0 = AddMeshVertex(part, RimVertex(face, hub, a0, 1, 0, colour));
        const int in1 = AddMeshVertex(part, RimVertex(face, hub, a1, 1, 0, colour));
        const int out0 = AddMeshVertex(part, RimVertex(face, lip, a0, 1, 0, colour));
        const int out1 = AddMeshVertex(part, RimVertex(face, lip, a1, 1, 0, colour));
        AddTwoSided(part, in0, out0, out1);
        AddTwoSided(part, in0, out1, in1);
        // The barrel from lip to lip, facing the axle.
        const int b0 = AddMeshVertex(part, RimVertex(-halfWidth, bead, a0, 0, -1, BarrelColour));
        const int b1 = AddMeshVertex(part, RimVertex(halfWidth, bead, a0, 0, -1, BarrelColour));
        const int b2 = AddMeshVertex(part, RimVertex(halfWidth, bead, a1, 0, -1, BarrelColour));
        const int b3 = AddMeshVertex(part, RimVertex(-halfWidth, bead, a1, 0, -1, BarrelColour));
        AddTwoSided(part, b0, b1, b2);
        AddTwoSided(part, b0, b2, b3);
    }
    EndMeshBlock(mesh);
    FinishMesh(mesh);
    return mesh;
}
