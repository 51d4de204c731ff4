// Inside the world: the crown shell's points as the tree drawing reads
// them, and the choice of a tree's nodes from its seed that its measure
// and its drawing share.
#pragma once

#include <cstdint>

#include "world/services.h"

// Tree flags: every leaf cluster faces the tree's leaf ring; branch
// lengths vary at random.
constexpr int32_t TreeFlagLeafRing = 0x1;
constexpr int32_t TreeFlagRandomLengths = 0x2;
// A tree's nodes: the trunk top and two branches under every inner node.
constexpr int MaxTreeNodes = 2 * MaxTreeLeaves - 1;

// One point of the crown shell (16.16, 65536 = 1). The camera fields hold
// the view frame of the view that last faced the shell.
struct TreeShellPoint {
    FixedVector rest, current, normal;  // world frame, unit
    FixedVector cameraNormal;           // the normal in the view frame
    FixedVector tip;                    // normal of a branch tip seen side on
    FixedVector firstSide, secondSide;  // normals of a branch's two edges
    FixedVector cornerA, cornerB;       // unit, across the view and each other
};
const TreeShellPoint& GetTreeShellPoint(int ring, int column);
// The mark that the shell faces the camera of the view being drawn: the
// world drawing clears it at the start of each view.
void ClearTreeShellFacing();
bool TreeShellFaced();

// A node of a tree as its seed chooses it: its shell point and its branch
// length (m) from its parent, node (i - 1) / 2; node 0 is the trunk top.
struct TreeNodeChoice {
    int ring = 0, column = 0;
    double length = 0;
};
// Chooses every node of the tree from its seed; returns the node count,
// 2 x leaf count - 1. nodes holds at least MaxTreeNodes entries.
int ChooseTreeNodes(const TreeObject& tree, TreeNodeChoice* nodes);
// The leaf cluster on a node (from leaf count - 1 on): its width and half
// height, 16.16 m, smaller on a partly filled last level.
void GetTreeLeafSize(const TreeObject& tree, int node, int32_t& width, int32_t& half);
// The shell ring a node's leaf cluster faces.
int TreeLeafRing(const TreeObject& tree, const TreeNodeChoice& node);

// The tree in the current view, while the world drawing shows trees.
void DrawTreeObject(TreeObject& tree);
