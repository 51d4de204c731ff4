// Trees: a trunk splitting into a binary tree of branches generated from a
// seed, every branch pointing along a point of one crown shell that all
// trees share (tree_shell.cpp), and leaf clusters at the branch ends. Here
// the record, the choice of every node's shell point from the seed and the
// tree's measure.
#include <algorithm>
#include <array>
#include <cmath>

#include "world/local.h"
#include "world/trees.h"

namespace {

// Spreads that keep every branch choice inside the shell and let the
// sibling rule end.
constexpr int SmallestSpread = 2, LargestSpread = 16;
// A second branch of a pair is chosen again at most this often.
constexpr int SiblingTries = 64;
// Leaves of a partly filled last level are drawn this much smaller.
constexpr double PartLevelLeafScale = 0.7937;
// A ring past the bottom pole comes back as this less the ring.
constexpr int PoleReflectionRings = 31;

const FixedVector& ShellNormal(int ring, int column) { return GetTreeShellPoint(ring, column).normal; }

int32_t Round16(double v) { return RoundToInt32(v); }

uint16_t Step(uint16_t s) { return static_cast<uint16_t>(s * 5u + 1u); }

// The point `length` m from `from` along the unit direction; the sum wraps
// as every 16.16 sum does (a damaged file's tree may reach past the range).
FixedVector Along(const FixedVector& from, double length, const FixedVector& unit)
{
    return from + MakeFixedVector(Round16(length * unit.x.raw), Round16(length * unit.y.raw),
                                  Round16(length * unit.z.raw));
}

int LevelOf(int node)
{
    int level = 0;
    while ((2 << level) - 1 <= node)
        level++;
    return level;
}

// A node's shell point: a column and a ring within the spread of its
// parent's; a ring past a pole is reflected back and its column turned
// half way round.
void ChooseShellPoint(uint16_t& s, int spread, const TreeNodeChoice& parent, TreeNodeChoice& node)
{
    const int choices = 2 * spread + 1;
    s = Step(s);
    int column = s % choices + parent.column - spread;
    s = Step(s);
    int ring = s % choices + parent.ring - spread;
    if (ring < 0 || ring > TreeShellRings - 1) {
        ring = ring < 0 ? -ring : PoleReflectionRings - ring;
        column += TreeShellColumns / 2;
    }
    node.ring = std::clamp(ring, 0, TreeShellRings - 1);
    node.column = ((column % TreeShellColumns) + TreeShellColumns) % TreeShellColumns;
}

// Whether the second branch of a pair points too near its sibling: within
// one ring and one column (the columns wrapping round).
bool TooNearSibling(const TreeNodeChoice& node, const TreeNodeChoice& sibling)
{
    const int dc = std::abs(node.column - sibling.column);
    return std::abs(node.ring - sibling.ring) <= 1 && (dc <= 1 || dc == TreeShellColumns - 1);
}

} // namespace

int ChooseTreeNodes(const TreeObject& tree, TreeNodeChoice* nodes)
{
    uint16_t s = static_cast<uint16_t>(tree.seed);
    nodes[0] = TreeNodeChoice{0, 0, double(tree.trunkHeight)};
    const int count = 2 * tree.leafCount - 1;
    for (int i = 1; i < count; i++) {
        const TreeNodeChoice& parent = nodes[(i - 1) / 2];
        TreeNodeChoice& node = nodes[i];
        node.length = tree.trunkHeight;
        for (int k = LevelOf(i); k > 0; k--)
            node.length *= tree.branchFactor;
        if (tree.treeFlags & TreeFlagRandomLengths) {
            s = Step(s);
            node.length *= double((s & 7) + 7) / 14.0;
        }
        const bool second = (i % 2) == 0;
        for (int tries = 0; tries < SiblingTries; tries++) {
            ChooseShellPoint(s, tree.spread, parent, node);
            if (!second || !TooNearSibling(node, nodes[i - 1]))
                break;
        }
    }
    return count;
}

void GetTreeLeafSize(const TreeObject& tree, int node, int32_t& width, int32_t& half)
{
    width = Round16(double(tree.leafWidth) * 65536.0);
    half = Round16(double(tree.leafHeight) * 32768.0);
    if (LevelOf(node) > tree.levels) {
        width = Round16(width * PartLevelLeafScale);
        half = Round16(half * PartLevelLeafScale);
    }
}

int TreeLeafRing(const TreeObject& tree, const TreeNodeChoice& node)
{
    return (tree.treeFlags & TreeFlagLeafRing) ? tree.leafRing : node.ring;
}

TreeObject::TreeObject()
{
    StepProgramRandom();
    seed = GameTime.random & 63;
}

bool TreeObject::Load(RecordReading& in)
{
    DataFile& r = in.reader;
    leafTexture = ReadInt(r);
    leafRing = ReadInt(r);
    trunkHeight = ReadFloat(r);
    trunkRadius = ReadFloat(r);
    branchFactor = ReadFloat(r);
    spread = ReadInt(r);
    seed = ReadInt(r);
    leafCount = ReadInt(r);
    leafWidth = ReadFloat(r);
    leafHeight = ReadFloat(r);
    baseHeight = ReadFloat(r);
    unused = ReadInt(r);
    treeFlags = ReadInt(r);
    trunkColour = ReadColourRecord(r);
    leafColour = ReadColourRecord(r);
    // Values outside what the generation and the drawing tables hold are
    // brought inside.
    leafTexture = std::clamp(leafTexture, 0, 3);
    leafRing = std::clamp(leafRing, 0, TreeShellRings - 1);
    leafCount = std::clamp(leafCount, 1, MaxTreeLeaves);
    spread = std::clamp(spread, SmallestSpread, LargestSpread);
    return true;
}

void TreeObject::Save(DataFile& writer) const
{
    WriteInt(writer, leafTexture);
    WriteInt(writer, leafRing);
    WriteFloat(writer, trunkHeight);
    WriteFloat(writer, trunkRadius);
    WriteFloat(writer, branchFactor);
    WriteInt(writer, spread);
    WriteInt(writer, seed);
    WriteInt(writer, leafCount);
    WriteFloat(writer, leafWidth);
    WriteFloat(writer, leafHeight);
    WriteFloat(writer, baseHeight);
    WriteInt(writer, unused);
    WriteInt(writer, treeFlags);
    WriteColourRecord(writer, trunkColour);
    WriteColourRecord(writer, leafColour);
}

void TreeObject::Init()
{
    SetBoxToPoint(*this);
    levels = 0;
    for (int n = leafCount; n > 1; n /= 2)
        levels++;
    if (contactRadius != 0)
        contactRadius = static_cast<uint8_t>(std::clamp(RoundToInt32(double(trunkRadius) * 100.0), 1, 255));
    GenerateTreeBranches(*this, 0);
    GenerateTreeBranches(*this, 1);
}

void GenerateTreeBranches(TreeObject& tree, int mode)
{
    std::array<TreeNodeChoice, MaxTreeNodes> choices;
    std::array<FixedVector, MaxTreeNodes> position;
    const int count = ChooseTreeNodes(tree, choices.data());
    const FixedVector base = MakeFixedVector(tree.x.raw, tree.y.raw, Round16(double(tree.baseHeight) * 65536.0));
    for (int i = 0; i < count; i++) {
        const TreeNodeChoice& node = choices[size_t(i)];
        const FixedVector& from = i == 0 ? base : position[size_t((i - 1) / 2)];
        position[size_t(i)] = Along(from, node.length, ShellNormal(node.ring, node.column));
    }
    // Leaf clusters: the last leaf-count nodes.
    int64_t low[3] = {base.x.raw, base.y.raw, base.z.raw}, high[3] = {base.x.raw, base.y.raw, base.z.raw};
    int32_t largest = 0;
    for (int i = tree.leafCount - 1; i < count; i++) {
        int32_t width, half;
        GetTreeLeafSize(tree, i, width, half);
        const TreeNodeChoice& node = choices[size_t(i)];
        const FixedVector centre =
            Along(position[size_t(i)], width / 2 / 65536.0, ShellNormal(TreeLeafRing(tree, node), node.column));
        const int32_t r = IntLength2(half, width / 2);
        largest = std::max(largest, r);
        for (int a = 0; a < 3; a++) {
            low[a] = std::min<int64_t>(low[a], int64_t(centre[a].raw) - r);
            high[a] = std::max<int64_t>(high[a], int64_t(centre[a].raw) + r);
        }
    }
    if (mode == 0) {
        tree.centre = MakeFixedVector(static_cast<int32_t>((low[0] + high[0]) / 2), static_cast<int32_t>((low[1] + high[1]) / 2),
                                      static_cast<int32_t>((low[2] + high[2]) / 2));
        return;
    }
    const FixedVector toBase = base - tree.centre;
    // A damaged file's tree may reach past the range: its radius stops at
    // the largest there is.
    tree.radius = static_cast<int32_t>(
        std::min<int64_t>(int64_t(IntLength3(toBase.x.raw, toBase.y.raw, toBase.z.raw)) + largest, INT32_MAX));
}
