// The knowledge's line drawn on the road: a ribbon half a metre wide along
// the line's points, bent with the line between its nodes, coloured by what
// the profile asks of the brake and the throttle there.
#include <algorithm>
#include <cmath>

#include "session/ai_knowledge.h"
#include "session/local.h"
#include "session/session_views.h"

namespace {

// A point on the arc of the ribbon for every this much turning of the line
// (rad).
constexpr float RadiansPerPoint = 0.03f;
// No span between two nodes is cut into more pieces than this, whatever
// its figures say.
constexpr int MostPiecesPerSpan = 64;

// The cross-section at a line point: across its direction within the
// surface (direction x normal points to the right).
KnowledgeRibbonEdge SectionAt(const KnowledgeNode& node, uint32_t colour)
{
    Vec3 across{node.dir.y * node.normal.z - node.dir.z * node.normal.y,
                node.dir.z * node.normal.x - node.dir.x * node.normal.z,
                node.dir.x * node.normal.y - node.dir.y * node.normal.x};
    const float length = std::sqrt(across.x * across.x + across.y * across.y + across.z * across.z);
    if (length > 0) {
        across = {across.x / length, across.y / length, across.z / length};
    } else {
        // No surface normal yet: across the direction on the level.
        across = {node.dir.y, -node.dir.x, 0};
    }
    const Vec3 centre{FixedToMetres(node.x), FixedToMetres(node.y), FixedToMetres(node.z)};
    const float h = KnowledgeRibbonHalfWidth;
    KnowledgeRibbonEdge edge;
    edge.left = {centre.x - across.x * h, centre.y - across.y * h, centre.z - across.z * h};
    edge.right = {centre.x + across.x * h, centre.y + across.y * h, centre.z + across.z * h};
    edge.colour = colour;
    return edge;
}

// Points added on the arc between a node and the next: one for every
// 0.03 rad the line turns over the span.
int ArcPoints(const KnowledgeNode& node, const KnowledgeNode& next)
{
    const float turn = (std::fabs(next.curvature) + std::fabs(node.curvature)) * node.length * 0.5f;
    const float pieces = std::round(turn / RadiansPerPoint);
    if (!(pieces > 0))
        return 0;
    return int(std::min(pieces, float(MostPiecesPerSpan)));
}

// The reused list of the line's sections: filled again every frame
// without allocating once it has grown to the line's size.
std::vector<KnowledgeRibbonEdge>& RibbonSections()
{
    static std::vector<KnowledgeRibbonEdge> sections;
    return sections;
}

} // namespace

uint32_t KnowledgeRibbonColour(const KnowledgeNode& node)
{
    uint32_t red = 255, green = 255;
    if (node.brakeByte > 0)
        green = 255u - node.brakeByte;
    else if (node.throttleByte > 0)
        red = 255u - node.throttleByte;
    return KnowledgeRibbonAlpha << 24 | red << 16 | green << 8;
}

int BuildKnowledgeRibbon(const AiKnowledge& knowledge, int from, int to, int closed,
                         std::vector<KnowledgeRibbonEdge>& out)
{
    out.clear();
    const int n = int(knowledge.nodes.size());
    if (n <= 0 || from < 0 || from >= n || to < 0 || to >= n)
        return 0;
    // Spans to draw: from each node to the next, up to the end node.
    int spans = from == to ? n : ((to - from) % n + n) % n;
    if (!closed) {
        if (from == to)
            from = 0, spans = n - 1;
        else
            spans = std::min(spans, n - 1 - from);
    }
    for (int k = 0; k < spans; ++k) {
        const KnowledgeNode& node = knowledge.nodes[size_t((from + k) % n)];
        const KnowledgeNode& next = knowledge.nodes[size_t((from + k + 1) % n)];
        out.push_back(SectionAt(node, KnowledgeRibbonColour(node)));
        const int points = ArcPoints(node, next);
        for (int p = 1; p <= points; ++p) {
            KnowledgeNode between;
            InterpolateKnowledgeNode(between, node, next, float(p) / float(points + 1), 1);
            out.push_back(SectionAt(between, KnowledgeRibbonColour(between)));
        }
    }
    if (spans > 0) {
        const KnowledgeNode& last = knowledge.nodes[size_t((from + spans) % n)];
        out.push_back(SectionAt(last, KnowledgeRibbonColour(last)));
    }
    return int(out.size());
}

void DrawKnowledgeLine(const AiKnowledge& knowledge, int from, int to)
{
    const Path* route = CurrentPathWorld().currentPath;
    const int closed = route && (route->flags & PathClosedLoop) ? 1 : 0;
    std::vector<KnowledgeRibbonEdge>& sections = RibbonSections();
    const int count = BuildKnowledgeRibbon(knowledge, from, to, closed, sections);
    if (count >= 2)
        GetSessionDrawHooks().drawKnowledgeRibbon(sections.data(), count);
}
