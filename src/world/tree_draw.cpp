// A tree on the screen: its branches regenerated from its seed in the view
// frame along the camera-facing shell, so that it sways with the shell
// without storing any geometry; the trunk and branches as tapering strips
// and the leaves as pairs of crossed quads turned to the camera.
#include <array>

#include "world/hooks.h"
#include "world/local.h"
#include "world/trees.h"

namespace {

// Each level of branches is this much thinner than the one below.
constexpr double BranchTaper = 0.7071;
// Leaf clusters this small (m) or smaller are not drawn.
constexpr float SmallestLeaf = 0.01f;

// What the drawing keeps of a node: its place in the view frame and the
// batch indexes of its two top vertices. Lives for one tree's drawing.
struct DrawnNode {
    FixedVector position;
    int first = -1, second = -1;
};

// The node table of the tree being drawn (one tree at a time).
std::array<TreeNodeChoice, MaxTreeNodes> Choices;
std::array<DrawnNode, MaxTreeNodes> Nodes;

// The materials of trees, fetched once per view when the shell is faced
// (so that they follow the graphics resources when those are made again).
struct TreeMaterialsRecord {
    Material* plain = nullptr;
    Material* leaf[4] = {};
};
TreeMaterialsRecord TreeMaterials;

void FetchTreeMaterials()
{
    const WorldDrawHooks& draw = GetWorldDrawHooks();
    TreeMaterials.plain = draw.treeMaterial(-1);
    for (int n = 0; n < 4; n++)
        TreeMaterials.leaf[n] = draw.treeMaterial(n);
}

float Metres(Fixed v) { return float(double(v.raw) / 65536.0); }

FixedVector Scaled(const FixedVector& unit, int32_t by)
{
    return MakeFixedVector(Mul16(unit.x.raw, by), Mul16(unit.y.raw, by), Mul16(unit.z.raw, by));
}

FixedVector Along(const FixedVector& from, double length, const FixedVector& unit)
{
    return from + MakeFixedVector(RoundToInt32(length * unit.x.raw), RoundToInt32(length * unit.y.raw),
                                  RoundToInt32(length * unit.z.raw));
}

// Across a view-frame direction, in the view's x-y plane, scaled.
FixedVector Across(const FixedVector& c, int32_t halfWidth)
{
    return MakeFixedVector(Mul16(-c.y.raw, halfWidth), Mul16(c.x.raw, halfWidth), 0);
}

int AddVertex(const FixedVector& p, float u, float v, uint32_t colour)
{
    return GetWorldDrawHooks().addWorldVertex(Metres(p.x), Metres(p.y), Metres(p.z), u, v, colour);
}

uint32_t Lit(const FixedVector& normal, const ColourRecord& colour, int back)
{
    const uint8_t bytes[4] = {colour.r, colour.g, colour.b, colour.flags};
    return GetWorldDrawHooks().lightVertexSide(normal, bytes, back);
}

// Places every node in the view frame from the base: each the branch
// length along the camera normal of its shell point from its parent.
int PlaceTreeNodes(const TreeObject& tree, const FixedVector& base)
{
    const int count = ChooseTreeNodes(tree, Choices.data());
    for (int i = 0; i < count; i++) {
        const TreeNodeChoice& node = Choices[size_t(i)];
        const FixedVector& from = i == 0 ? base : Nodes[size_t((i - 1) / 2)].position;
        Nodes[size_t(i)].position = Along(from, node.length, GetTreeShellPoint(node.ring, node.column).cameraNormal);
    }
    return count;
}

// The trunk as a strip from the base to the top, then every branch from
// its parent's top edge: an inner node ends in an edge across the view,
// a branch end in a tip.
void DrawTreeBranches(const TreeObject& tree, const FixedVector& base, int count)
{
    const WorldDrawHooks& draw = GetWorldDrawHooks();
    draw.beginWorldBatch(TreeMaterials.plain);
    const TreeShellPoint& top = GetTreeShellPoint(0, 0);
    const int32_t radius = RoundToInt32(double(tree.trunkRadius) * 65536.0);
    const FixedVector side = Across(top.cameraNormal, radius);
    DrawnNode& trunkTop = Nodes[0];
    const int v0 = AddVertex(base + side, 0, 0, Lit(top.firstSide, tree.trunkColour, 0));
    const int v1 = AddVertex(base - side, 0, 0, Lit(top.secondSide, tree.trunkColour, 0));
    trunkTop.first = AddVertex(trunkTop.position + side, 0, 0, Lit(top.firstSide, tree.trunkColour, 0));
    trunkTop.second = AddVertex(trunkTop.position - side, 0, 0, Lit(top.secondSide, tree.trunkColour, 0));
    draw.addBatchTriangle(v1, v0, trunkTop.first);
    draw.addBatchTriangle(v1, trunkTop.first, trunkTop.second);

    int32_t halfWidth = RoundToInt32(radius * BranchTaper);
    int levelEnd = 2;  // the first node of the next level
    for (int i = 1; i < count; i++) {
        if (i > levelEnd) {
            halfWidth = RoundToInt32(halfWidth * BranchTaper);
            levelEnd = 2 * levelEnd + 2;
        }
        const DrawnNode& parent = Nodes[size_t((i - 1) / 2)];
        DrawnNode& node = Nodes[size_t(i)];
        const TreeShellPoint& p = GetTreeShellPoint(Choices[size_t(i)].ring, Choices[size_t(i)].column);
        if (i < tree.leafCount - 1) {
            const FixedVector edge = Across(p.cameraNormal, halfWidth);
            node.first = AddVertex(node.position + edge, 0, 0, Lit(p.firstSide, tree.trunkColour, 0));
            node.second = AddVertex(node.position - edge, 0, 0, Lit(p.secondSide, tree.trunkColour, 0));
            draw.addBatchTriangle(parent.first, node.first, parent.second);
            draw.addBatchTriangle(parent.second, node.first, node.second);
        } else {
            const int tip = AddVertex(node.position, 0, 0, Lit(p.tip, tree.trunkColour, 0));
            draw.addBatchTriangle(parent.second, parent.first, tip);
        }
    }
    draw.endWorldBatch();
}

// One quad of a leaf cluster: across the view along `across`, out along
// the branch by `out`, facing `facing`; only its side towards the camera.
void DrawLeafQuad(const FixedVector& centre, const FixedVector& across, const FixedVector& out,
                  const FixedVector& facing, const ColourRecord& colour)
{
    const WorldDrawHooks& draw = GetWorldDrawHooks();
    const int64_t towards = int64_t(centre.x.raw) * facing.x.raw + int64_t(centre.y.raw) * facing.y.raw +
                            int64_t(centre.z.raw) * facing.z.raw;
    const bool front = towards < 0;
    const uint32_t lit = Lit(facing, colour, front ? 0 : 1);
    const int w0 = AddVertex(centre - across, 0, 0, lit);
    const int w1 = AddVertex(centre + across, 1, 0, lit);
    const int w2 = AddVertex(centre - across + out, 0, 1, lit);
    const int w3 = AddVertex(centre + across + out, 1, 1, lit);
    if (front) {
        draw.addBatchTriangle(w0, w1, w2);
        draw.addBatchTriangle(w1, w3, w2);
    } else {
        draw.addBatchTriangle(w0, w2, w1);
        draw.addBatchTriangle(w1, w2, w3);
    }
}

// Two crossed quads on every branch end, turned to the camera.
void DrawTreeLeaves(const TreeObject& tree, int count)
{
    const WorldDrawHooks& draw = GetWorldDrawHooks();
    draw.beginWorldBatch(TreeMaterials.leaf[tree.leafTexture & 3]);
    for (int i = tree.leafCount - 1; i < count; i++) {
        int32_t width, half;
        GetTreeLeafSize(tree, i, width, half);
        const TreeNodeChoice& node = Choices[size_t(i)];
        const TreeShellPoint& p = GetTreeShellPoint(TreeLeafRing(tree, node), node.column);
        const FixedVector& centre = Nodes[size_t(i)].position;
        const FixedVector out = Scaled(p.cameraNormal, width);
        DrawLeafQuad(centre, Scaled(p.cornerA, half), out, p.cornerB, tree.leafColour);
        DrawLeafQuad(centre, Scaled(p.cornerB, half), out, p.cornerA, tree.leafColour);
    }
    draw.endWorldBatch();
}

} // namespace

void DrawTreeObject(TreeObject& tree)
{
    if (!SceneryTreesShown())
        return;
    const WorldDrawHooks& draw = GetWorldDrawHooks();
    FixedVector viewCentre;
    draw.toViewFrame(tree.centre, viewCentre);
    if (!draw.sphereInView(viewCentre, Fixed{tree.radius}))
        return;
    if (!TreeShellFaced()) {
        FaceTreeShell();
        FetchTreeMaterials();
    }
    FixedVector base;
    draw.toViewFrame(MakeFixedVector(tree.x.raw, tree.y.raw, RoundToInt32(double(tree.baseHeight) * 65536.0)), base);
    draw.resetViewMatrix();
    const int count = PlaceTreeNodes(tree, base);
    DrawTreeBranches(tree, base, count);
    if (tree.leafWidth > SmallestLeaf && tree.leafHeight > SmallestLeaf)
        DrawTreeLeaves(tree, count);
    draw.restoreViewMatrix();
}

void TreeObject::Draw() { DrawTreeObject(*this); }
