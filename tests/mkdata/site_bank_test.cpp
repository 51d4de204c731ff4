// The banking the data builder gives its roads: round the banked oval the
// bank turns in and out over the straights' ends and the bends' first
// metres, never faster than a small step per metre and without a crest on
// the high side; and on every site the roads that meet at a junction lean
// alike there, with the ground beyond its edges level at every end.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/services.h"
#include "site_content.h"

namespace {

// The oval's site, its oval configuration, and the bank of its bends
// (bank factor over the bends' radius).
constexpr int OvalSite = 4, OvalLoop = 0;
constexpr double OvalBendBank = 47.5 / 190;
// A road turns its bank in over this far from its ends.
constexpr double BankTurnInM = 120;
// The bank may turn by at most this much per metre: a full bank over 60 m.
constexpr double SteepestBankChangePerMetre = OvalBendBank / 60;
// The high side's grade may turn by at most this much per metre (a crest or
// a dip of 500 m radius); a bank rising from the bend's first metre over
// 25 m bent it by 0.07 in one profile's step.
constexpr double SharpestEdgeBendPerMetre = 1.0 / 500;

class SiteBankTest : public ::testing::Test {
protected:
    void SetUp() override { ResetCoreTables(); }
    void TearDown() override { ResetCoreTables(); }
};

// The site as the data builder lays it out; a site it cannot lay out fails
// the test (and leaves no roads to look at).
SiteDesign Designed(int site)
{
    SiteDesign design;
    std::string error;
    EXPECT_TRUE(DesignSite(site, design, error)) << "site " << site << ": " << error;
    return design;
}

// One profile along a loop: metres from the loop's start, the bank and the
// height of the road's right edge.
struct LoopProfile {
    double at = 0, bank = 0, rightEdgeZ = 0;
    int section = 0;
};

std::vector<LoopProfile> ProfilesAlong(const RoadNetwork& roads, const RoadLoop& loop)
{
    std::vector<LoopProfile> out;
    double start = 0;
    for (int index : loop.sections) {
        const RoadSection& section = roads.sections[size_t(index)];
        // Each section's first profile stands on the junction the previous
        // section's last one ends on; the two are kept to compare.
        for (size_t k = 0; k < section.profiles.size(); k++) {
            const ProfileSample& p = section.profiles[k];
            LoopProfile lp;
            lp.at = start + p.s;
            lp.bank = p.bank;
            lp.rightEdgeZ = p.z + p.halfRoad * p.bank;
            lp.section = index;
            out.push_back(lp);
        }
        start += section.length;
    }
    return out;
}

TEST_F(SiteBankTest, OvalBankTurnsInSmoothlyWithoutACrest)
{
    const SiteDesign design = Designed(OvalSite);
    ASSERT_GT(design.roads.loops.size(), size_t(OvalLoop));
    const RoadLoop& loop = design.roads.loops[OvalLoop];
    const std::vector<LoopProfile> profiles = ProfilesAlong(design.roads, loop);
    ASSERT_GT(profiles.size(), 100u);
    for (size_t i = 1; i < profiles.size(); i++) {
        const LoopProfile& a = profiles[i - 1];
        const LoopProfile& b = profiles[i];
        const double run = b.at - a.at;
        if (run <= 0) {
            // The same place seen from the sections on either side.
            EXPECT_NEAR(a.bank, b.bank, 1e-9) << "the bank steps where section " << b.section << " begins";
            continue;
        }
        EXPECT_LE(std::fabs(b.bank - a.bank) / run, SteepestBankChangePerMetre) << "at " << b.at << " m";
    }
    // The high side's grade, piece by piece, bends gently.
    std::vector<std::pair<double, double>> grades;  // middle of the piece, grade
    for (size_t i = 1; i < profiles.size(); i++) {
        const double run = profiles[i].at - profiles[i - 1].at;
        if (run > 0)
            grades.push_back({(profiles[i].at + profiles[i - 1].at) / 2, (profiles[i].rightEdgeZ - profiles[i - 1].rightEdgeZ) / run});
    }
    for (size_t i = 1; i < grades.size(); i++)
        EXPECT_LE(std::fabs(grades[i].second - grades[i - 1].second) / (grades[i].first - grades[i - 1].first),
                  SharpestEdgeBendPerMetre)
            << "the right edge bends at " << grades[i].first << " m";
    // The straights' ends lean by half a bend's bank, the bends lean by
    // at least that from their first metre and in full once past their
    // turning in, and the straights' middles are level.
    for (int index : loop.sections) {
        const RoadSection& section = design.roads.sections[size_t(index)];
        const bool bend = section.steps.size() == 1 && section.steps[0].turn != 0;
        SCOPED_TRACE("section " + std::to_string(index));
        for (const ProfileSample& p : section.profiles) {
            const bool turnedIn = p.s > BankTurnInM && p.s < section.length - BankTurnInM;
            if (bend) {
                EXPECT_GE(p.bank, OvalBendBank / 2 - 1e-9) << "at " << p.s << " m";
                if (turnedIn) {
                    EXPECT_NEAR(p.bank, OvalBendBank, 0.002) << "at " << p.s << " m";
                }
            } else if (turnedIn) {
                EXPECT_EQ(p.bank, 0.0) << "at " << p.s << " m";
            }
        }
        if (!bend) {
            EXPECT_NEAR(section.profiles.front().bank, OvalBendBank / 2, 1e-9);
            EXPECT_NEAR(section.profiles.back().bank, OvalBendBank / 2, 1e-9);
        }
    }
}

// Where one section hands over to another (the infield roads leave and
// join the banked oval), both lean alike: a step in the bank is a step in
// the road's surface.
TEST_F(SiteBankTest, RoadsMeetingAtAJunctionLeanAlikeThere)
{
    for (int site = 0; site < SiteCount; site++) {
        SCOPED_TRACE("site " + std::to_string(site));
        const SiteDesign design = Designed(site);
        const RoadNetwork& roads = design.roads;
        std::vector<std::vector<double>> banks(roads.junctions.size());
        for (const RoadSection& section : roads.sections) {
            banks[size_t(section.from)].push_back(section.profiles.front().bank);
            banks[size_t(section.to)].push_back(section.profiles.back().bank);
        }
        for (size_t j = 0; j < banks.size(); j++)
            for (double bank : banks[j])
                EXPECT_NEAR(bank, banks[j].front(), 1e-9) << "junction " << j;
    }
}

// At every section's ends the ground beyond the road's edges lies level
// with the edge on its side, however much the road leans there: a straight
// whose end leans into the next bend sank its pit lane's side (wider than
// the bend's) below the bend it meets, where the bend has neither ground
// nor wall.
TEST_F(SiteBankTest, SidesBeyondTheRoadLieLevelAtEverySectionsEnds)
{
    for (int site = 0; site < SiteCount; site++) {
        SCOPED_TRACE("site " + std::to_string(site));
        const SiteDesign design = Designed(site);
        for (size_t index = 0; index < design.roads.sections.size(); index++) {
            const RoadSection& section = design.roads.sections[index];
            for (const ProfileSample* end : {&section.profiles.front(), &section.profiles.back()}) {
                for (int side = 0; side < 2; side++) {
                    const double sign = side == 0 ? -1 : 1;
                    const double edgeZ = end->z + sign * end->halfRoad * end->bank;
                    // Each band's outer boundary, at the band's rise.
                    double q = end->halfRoad;
                    for (const SideBand& band : section.cross.side[side]) {
                        q += band.width;
                        // The ground there, not a wall's top above it.
                        double groundZ = INFINITY;
                        for (const ProfilePoint& p : end->points)
                            if (std::fabs(p.q - sign * q) < 1e-9)
                                groundZ = std::min(groundZ, p.h);
                        ASSERT_TRUE(std::isfinite(groundZ));
                        EXPECT_NEAR(groundZ - band.rise, edgeZ, 1e-9)
                            << "section " << index << " at " << end->s << " m, " << sign * q << " m across";
                    }
                }
            }
        }
    }
}

} // namespace
