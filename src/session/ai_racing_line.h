// The racing line laid over a configuration's path for the AI drivers: a
// minimum-curvature line fitted inside the road, and the key points the
// knowledge file stores it by, chosen so that the line the game rebuilds
// from them stays the fitted one and inside the road; and a car's whole
// knowledge made from it, as the data builder writes it and as a race
// remakes a file that is missing or refused.
#pragma once

#include <vector>

#include "session/ai_knowledge.h"
#include "world/services.h"

// One key of a line: the line runs from the previous key's end node (or the
// path's first node) to endNode, which it passes at endOffset (m across the
// node, right positive) heading endAngle (radians, left positive) from the
// node's direction.
struct RacingLineKey {
    int startNode = 0, endNode = 0;
    float endAngle = 0, endOffset = 0;
};

// The key segments of a line as the knowledge keeps them.
std::vector<KnowledgeSegment> RacingLineKeySegments(const std::vector<RacingLineKey>& keys);

// The offsets (m) between which the fitted line keeps the car's middle at a
// node: its half width plus the game's key margin (KnowledgeKeyMargin)
// inside the road's edges, with a little slack for the cubics between keys.
// A node too narrow for the car gives its middle.
void RacingLineBounds(const PathNode& node, float halfWidth, float& low, float& high);

// The line of least summed squared curvature through the path's nodes
// within RacingLineBounds: one offset per node (m, right positive). On an
// open path the line starts on the centre of its first node, where a line
// the game rebuilds starts. A fixed number of passes on every path, so the
// same path always gives the same offsets.
std::vector<float> FitRacingLine(const Path& path, float halfWidth);

// The keys of a fitted line, chained from node to node round a closed path
// (along an open one from its first node to its last): every few nodes,
// with more where the line the game rebuilds from them would stray from the
// fit by more than a few centimetres or come near a limit. No keys when
// the line is the centre line everywhere.
std::vector<RacingLineKey> ChooseRacingLineKeys(const Path& path, const std::vector<float>& offsets, float halfWidth);

// The offsets of the line the game rebuilds from the keys for a car of the
// half width (the game's BuildKnowledge over the path): each key's offset
// clamped inside the road and its direction turned from its node's, then
// the cubic of each key sampled on the nodes between its start and its end.
std::vector<float> RebuildRacingLine(const Path& path, const std::vector<RacingLineKey>& keys, float halfWidth);

// The summed squared curvature of a line of offsets through the path's
// nodes (the integral of curvature squared over its length, 1/m), round a
// closed path or along an open one: what the fit makes least.
double RacingLineBending(const Path& path, const std::vector<float>& offsets);

// The half width (m) of the line a car drives: its own rounded up to a
// step of 0.1 m, so that cars of nearly one width share one line.
float KnowledgeHalfWidthClass(float carHalfWidth);

// The line of a half-width class over the route: fitted, keyed, and built
// by BuildKnowledge against the world (the nodes' ground and surfaces).
// Returns 1, or 0 when the line does not fit the road.
int MakeKnowledgeLine(AiKnowledge& line, const Path& route, float halfWidth, const PathWorld& world);

// Gives a built line a car's figures: the set-up key of the given set-up,
// the speed profile at full skill with the engine's acceleration, and the
// top speed, lap time and fuel per lap of that profile.
void ProfileKnowledgeCar(AiKnowledge& knowledge, CarObject& car, const CarSetup& setup, bool closed);

// A car's whole knowledge of the route, as the data builder writes it:
// the line of the car's half-width class and the car's figures with its
// default set-up. Returns 1, or 0 when the line does not fit the road.
int MakeCarKnowledge(AiKnowledge& knowledge, const Path& route, const PathWorld& world, CarObject& car);
