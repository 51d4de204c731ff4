// A car's lamps: the lenses of its model (the cells named after the lamps)
// gathered per lamp and level of detail into the car's lamp mesh, in each
// lamp's own light colour, and drawn over the body while the light switch
// that feeds the lamp is on.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "graphics/local.h"
#include "vehicle/services.h"

namespace {

constexpr int LampKind = 0, GlowKind = 2;
// Which lenses of the car a lamp lights: both sides, or only those on the
// car's left (x below 0) or right, for the indicators.
constexpr int BothSides = 0, LeftSide = 1, RightSide = 2;
// The car data's light switches that feed no lamp of their own (the spare
// ones) light the fog lamps.
constexpr int RearFogSwitch = 5, FrontFogSwitch = 6;

// One row of the lamp table: the model cell names whose lenses make the
// lamp, its kind, its side and the light switch that lights it.
struct LampRow {
    const char* names[4];
    int kind;
    int side;
    int lightSwitch;
};
// The twelve lamp entries; the last four are the glows the first lamps
// cast (brake, the two indicators, reversing), which need a glow texture.
constexpr LampRow LampRows[CarLightCount] = {
    {{"l_brk", "l_sbrk", "l_cbrk", nullptr}, LampKind, BothSides, BrakeLightSwitch},
    {{"l_head", "l_side", nullptr, nullptr}, LampKind, BothSides, HeadlightSwitch},
    {{"l_tail", nullptr, nullptr, nullptr}, LampKind, BothSides, HeadlightSwitch},
    {{"l_rind", "l_find", "l_rsind", "l_fsind"}, LampKind, LeftSide, LeftIndicatorSwitch},
    {{"l_rind", "l_find", "l_rsind", "l_fsind"}, LampKind, RightSide, RightIndicatorSwitch},
    {{"l_rfog", nullptr, nullptr, nullptr}, LampKind, BothSides, RearFogSwitch},
    {{"l_ffog", nullptr, nullptr, nullptr}, LampKind, BothSides, FrontFogSwitch},
    {{"l_rev", nullptr, nullptr, nullptr}, LampKind, BothSides, ReverseLightSwitch},
    {{"l_brk", nullptr, nullptr, nullptr}, GlowKind, BothSides, BrakeLightSwitch},
    {{"l_rind", "l_find", "l_rsind", "l_fsind"}, GlowKind, LeftSide, LeftIndicatorSwitch},
    {{"l_rind", "l_find", "l_rsind", "l_fsind"}, GlowKind, RightSide, RightIndicatorSwitch},
    {{"l_rev", nullptr, nullptr, nullptr}, GlowKind, BothSides, ReverseLightSwitch},
};
// The lamps with a mesh of their own: the glows are left out while no
// model carries a glow texture for them.
constexpr int DrawnLampCount = 8;
// A lit lamp stands this far (m) proud of its lens along the lens's
// normal, so that it always wins the depth test against the lens below.
constexpr float LampLift = 0.002f;
// Numbers the lamp meshes "PRT%d"; lives for the whole run.
int LampMeshCounter = 0;

// 1 when the cell's name (at most its ten characters) is the lamp name in
// any letter case.
int CellNamed(const GridCell& cell, const char* name)
{
    const size_t length = std::strlen(name);
    if (length > sizeof cell.code || strnlen(cell.code, sizeof cell.code) != length)
        return 0;
    for (size_t i = 0; i < length; i++)
        if (std::tolower(static_cast<unsigned char>(cell.code[i])) != std::tolower(static_cast<unsigned char>(name[i])))
            return 0;
    return 1;
}

// 1 when the face is a lens of the lamp: its cell carries one of the
// lamp's names and it lies on the lamp's side of the car.
int FaceLightsLamp(const MeshNode& node, const BuiltFace& face, const LampRow& row)
{
    if (!face.cell)
        return 0;
    for (uint16_t v : face.vertex)
        if (v >= node.vertices.size())
            return 0;
    int named = 0;
    for (const char* name : row.names)
        if (name && CellNamed(*face.cell, name))
            named = 1;
    if (!named || row.side == BothSides)
        return named;
    int64_t across = 0;
    for (uint16_t v : face.vertex)
        across += node.vertices[v].position.x.raw;
    return row.side == LeftSide ? across < 0 : across > 0;
}

// The lamp's colour as its mesh carries it: the car data's light colour,
// doubled unless the materials double it themselves.
uint32_t LampColour(const ColourRecord& light)
{
    const int scale = ColourShift ? 1 : 2;
    auto channel = [scale](uint8_t c) { return uint32_t(std::min(c * scale, 255)); };
    return 0xFF000000u | channel(light.r) << 16 | channel(light.g) << 8 | channel(light.b);
}

// The lenses of one lamp in the node, added to the lamp mesh's open block.
void AddLampLenses(NamedMesh* mesh, const MeshNode& node, const LampRow& row, uint32_t colour)
{
    MeshPart* part = &mesh->parts[0];
    for (const BuiltFace& face : node.faces) {
        if (!FaceLightsLamp(node, face, row))
            continue;
        int corner[3];
        for (int k = 0; k < 3; k++) {
            const BuiltVertex& v = node.vertices[face.vertex[k]];
            MeshVertex out;
            out.nx = FixedToMetres(face.normal.x);
            out.ny = FixedToMetres(face.normal.y);
            out.nz = FixedToMetres(face.normal.z);
            out.x = FixedToMetres(v.position.x) + LampLift * out.nx;
            out.y = FixedToMetres(v.position.y) + LampLift * out.ny;
            out.z = FixedToMetres(v.position.z) + LampLift * out.nz;
            out.u = v.u;
            out.v = v.v;
            out.diffuse = colour;
            corner[k] = AddMeshVertex(part, out);
        }
        AddMeshTriangle(part, corner[0], corner[1], corner[2]);
    }
}

int LampBlock(int lamp, int level, int levels)
{
    return lamp * levels + level;
}

// 1 when the block holds lenses (the finished part marks its empty blocks).
int LampBlockHasLenses(const NamedMesh& mesh, int block)
{
    if (mesh.parts.empty() || block < 0 || block >= mesh.parts[0].blockCount)
        return 0;
    const std::vector<uint32_t>& empty = mesh.parts[0].emptyBlocks;
    const size_t word = size_t(block) / 32;
    return word < empty.size() && (empty[word] >> (block % 32) & 1u) ? 0 : 1;
}

} // namespace

void BuildCarLampMesh(CarObject& car, int levels)
{
    if (car.drawing.lampMesh)
        FreeMesh(car.drawing.lampMesh);
    car.drawing.lampMesh = nullptr;
    char name[24];
    std::snprintf(name, sizeof name, "PRT%d", LampMeshCounter++);
    NamedMesh* mesh = GetMesh(name);
    SetMeshPartCount(mesh, 1, DrawnLampCount * levels);
    // Lamps shine by themselves: unlit by the scene, untextured.
    SetMeshPartMaterial(mesh, 0, DefaultMaterial, MeshVertexTypeOfMaterial);
    for (int lamp = 0; lamp < DrawnLampCount; lamp++) {
        const uint32_t colour = LampColour(car.lamps.lightColours[lamp]);
        for (int level = 0; level < levels; level++) {
            BeginMeshBlock(mesh);
            if (const MeshNode* node = car.drawing.meshNodes[level])
                AddLampLenses(mesh, *node, LampRows[lamp], colour);
            EndMeshBlock(mesh);
        }
    }
    FinishMesh(mesh);
    car.drawing.lampMesh = mesh;
}

int IsCarLampLit(const CarObject& car, int lamp)
{
    if (lamp < 0 || lamp >= CarLightCount)
        return 0;
    return car.lamps.lightSwitches[LampRows[lamp].lightSwitch].state ? 1 : 0;
}

int DrawCarLamps(CarObject& car, int level, int levels)
{
    NamedMesh* mesh = car.drawing.lampMesh;
    if (!mesh)
        return 0;
    int drawn = 0;
    for (int lamp = 0; lamp < DrawnLampCount; lamp++) {
        const int block = LampBlock(lamp, level, levels);
        if (LampRows[lamp].kind != LampKind || !IsCarLampLit(car, lamp) || !LampBlockHasLenses(*mesh, block))
            continue;
        MarkMeshBlock(mesh, block, 0);
        drawn |= 1 << lamp;
    }
    if (drawn) {
        ResetLightSetup();
        DrawMarkedBlocks(mesh, 0);
    }
    return drawn;
}
