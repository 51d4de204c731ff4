// The racing line's ribbon: its colour by brake and throttle, its width
// across the line within a tilted surface, its points on the arc of a bend
// (a point for every 0.03 rad of turning), and which nodes a window of
// a closed or an open line takes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "session/services.h"

namespace {

float Distance(const Vec3& a, const Vec3& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

Vec3 Middle(const KnowledgeRibbonEdge& e)
{
    return {(e.left.x + e.right.x) / 2, (e.left.y + e.right.y) / 2, (e.left.z + e.right.z) / 2};
}

KnowledgeNode NodeAt(float x, float y, float z, Vec3 dir, Vec3 normal)
{
    KnowledgeNode node;
    node.x = FixedFromMetres(x);
    node.y = FixedFromMetres(y);
    node.z = FixedFromMetres(z);
    node.dir = dir;
    node.normal = normal;
    return node;
}

// n nodes 10 m apart heading along +y on a road banked across by angle.
AiKnowledge StraightLine(int n, float bank)
{
    AiKnowledge k;
    const Vec3 normal{-std::sin(bank), 0, std::cos(bank)};
    for (int i = 0; i < n; ++i) {
        KnowledgeNode node = NodeAt(0, 10.0f * float(i), 5, {0, 1, 0}, normal);
        node.length = 10;
        k.nodes.push_back(node);
    }
    k.nodeCount = n;
    return k;
}

// n nodes round a left bend of radius r about the origin, step rad apart.
AiKnowledge Bend(int n, float r, float step)
{
    AiKnowledge k;
    for (int i = 0; i < n; ++i) {
        const float a = step * float(i);
        KnowledgeNode node = NodeAt(r * std::cos(a), r * std::sin(a), 0, {-std::sin(a), std::cos(a), 0}, {0, 0, 1});
        node.curvature = 1.0f / r;
        node.length = 2 * r * std::sin(step / 2);
        k.nodes.push_back(node);
    }
    k.nodeCount = n;
    return k;
}

TEST(KnowledgeRibbonTest, ColourSaysBrakeRedThrottleGreenAndCoastingYellow)
{
    struct Case {
        int brake, throttle;
        uint32_t colour;
    } cases[] = {
        {0, 0, 0x60FFFF00u},      // coasting
        {255, 0, 0x60FF0000u},    // full brake: red
        {55, 0, 0x60FFC800u},     // light brake: orange
        {0, 255, 0x6000FF00u},    // full throttle: green
        {0, 100, 0x609BFF00u},
        {40, 200, 0x60FFD700u},   // braking wins over the throttle
    };
    for (const Case& c : cases) {
        KnowledgeNode node;
        node.brakeByte = uint8_t(c.brake);
        node.throttleByte = uint8_t(c.throttle);
        EXPECT_EQ(KnowledgeRibbonColour(node), c.colour) << c.brake << " " << c.throttle;
    }
}

TEST(KnowledgeRibbonTest, SectionsLieAcrossTheLineWithinTheSurfaceHalfAMetreWide)
{
    const AiKnowledge line = StraightLine(4, 0.2f);
    std::vector<KnowledgeRibbonEdge> sections;
    ASSERT_EQ(BuildKnowledgeRibbon(line, 0, 3, 1, sections), 4);  // no bend: the nodes alone
    for (size_t i = 0; i < sections.size(); ++i) {
        const KnowledgeRibbonEdge& e = sections[i];
        const Vec3 across{e.right.x - e.left.x, e.right.y - e.left.y, e.right.z - e.left.z};
        EXPECT_NEAR(Distance(e.left, e.right), 0.5f, 1e-4f);
        EXPECT_NEAR(across.y, 0, 1e-5f);                                  // across the direction
        EXPECT_NEAR(-std::sin(0.2f) * across.x + std::cos(0.2f) * across.z, 0, 1e-5f);  // in the surface
        EXPECT_GT(across.x, 0);                                           // right is +x heading +y
        const Vec3 m = Middle(e);
        EXPECT_NEAR(m.y, 10.0f * float(i), 1e-4f);
        EXPECT_NEAR(m.z, 5, 1e-4f);
    }
}

TEST(KnowledgeRibbonTest, ABendGetsAPointOnItsArcForEvery3HundredthsOfARadianOfTurning)
{
    // 0.15 rad of turning between nodes: 5 points added on each span.
    const float r = 40, step = 0.15f;
    const AiKnowledge bend = Bend(6, r, step);
    std::vector<KnowledgeRibbonEdge> sections;
    ASSERT_EQ(BuildKnowledgeRibbon(bend, 0, 2, 0, sections), 2 * 6 + 1);
    for (size_t i = 0; i < sections.size(); ++i) {
        const Vec3 m = Middle(sections[i]);
        EXPECT_NEAR(std::hypot(m.x, m.y), r, 0.01f) << i;
        EXPECT_NEAR(std::atan2(m.y, m.x), step / 6 * float(i), 1e-3f) << i;
    }
}

TEST(KnowledgeRibbonTest, AWindowWrapsRoundAClosedLineAndStopsAtTheEndOfAnOpenOne)
{
    const AiKnowledge line = StraightLine(5, 0);
    std::vector<KnowledgeRibbonEdge> sections;
    struct Case {
        int from, to, closed;
        std::vector<float> ys;  // the sections' places along the line
    } cases[] = {
        {3, 1, 1, {30, 40, 0, 10}},
        {3, 1, 0, {30, 40}},
        {2, 2, 1, {20, 30, 40, 0, 10, 20}},
        {2, 2, 0, {0, 10, 20, 30, 40}},
        {5, 1, 1, {}},
        {-1, 1, 1, {}},
    };
    for (const Case& c : cases) {
        BuildKnowledgeRibbon(line, c.from, c.to, c.closed, sections);
        std::vector<float> ys;
        for (const KnowledgeRibbonEdge& e : sections)
            ys.push_back(std::round(Middle(e).y));
        EXPECT_EQ(ys, c.ys) << c.from << " " << c.to << " " << c.closed;
    }
    AiKnowledge empty;
    EXPECT_EQ(BuildKnowledgeRibbon(empty, 0, 0, 1, sections), 0);
}

} // namespace
