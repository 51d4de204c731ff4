// The drawn tyre profile: its size against the tyre designation it comes
// from, its outward normals, its bands for the facing test and its texture
// rows, for car and bike tyres.
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/local.h"
#include "vehicle/services.h"

namespace {

// A tyre of the size a designation "width/aspect Rdiameter" gives.
Axle TyreOfSize(float widthMm, float aspectPercent, float rimInches, int tyreType = 0)
{
    Axle axle;
    axle.tyreWidth = widthMm / 1000;
    axle.sidewallRatio = aspectPercent / 100;
    axle.rimRadius = rimInches * 0.0254f / 2;
    axle.rimWidth = 0.8f * axle.tyreWidth;
    axle.tyreType = tyreType;
    return axle;
}

// A 205/55 R16 tyre stands 0.2032 + 0.205 x 0.55 = 0.31595 m from its axle;
// its bounding sphere reaches the outer corner of the tread, moved out by
// the wheel's offset; the tread's control points stand at the outer radius
// and no point lies beyond it.
TEST(TyreProfileTest, SizeFollowsTheTyreDesignation)
{
    const Axle axle = TyreOfSize(205, 55, 16);
    TyreDrawProfile profile;
    const int32_t bound = BuildTyreDrawProfile(profile, axle, 0.03f, 0, 0);
    EXPECT_NEAR(profile.outerRadius, 0.31595, 1e-5);
    EXPECT_NEAR(bound / 65536.0, std::sqrt(0.31595 * 0.31595 + (0.1025 + 0.03) * (0.1025 + 0.03)), 1e-4);
    EXPECT_EQ(profile.pointCount, TyreControlPoints);
    EXPECT_NEAR(profile.points[3].r, 0.31595, 1e-5);
    EXPECT_NEAR(profile.points[4].r, 0.31595, 1e-5);
    for (int i = 0; i < profile.pointCount; i++) {
        EXPECT_LE(profile.points[i].r, profile.outerRadius + 1e-6) << i;
        EXPECT_LE(std::fabs(profile.points[i].x), 0.1025 + 1e-6) << i;
    }
}

// Every normal is of unit length and points out of the tyre: the tread's
// away from the axle, each sidewall's away from the middle.
TEST(TyreProfileTest, NormalsPointOutOfTheTyre)
{
    for (int bike : {0, 1}) {
        SCOPED_TRACE(bike ? "bike" : "car");
        const Axle axle = TyreOfSize(225, 45, 17);
        TyreDrawProfile profile;
        BuildTyreDrawProfile(profile, axle, 0, bike, 0);
        for (int i = 0; i < profile.pointCount; i++)
            EXPECT_NEAR(std::hypot(profile.points[i].nx, profile.points[i].nr), 1.0, 1e-5) << i;
        for (int i : {2, 3, 4, 5})
            EXPECT_GT(profile.points[i].nr, 0.5f) << "tread point " << i;
        EXPECT_LT(profile.points[1].nx, -0.5f);
        EXPECT_GT(profile.points[6].nx, 0.5f);
    }
}

// The bands are the nine edges across the tyre from rim lip to rim lip;
// the sidewall bands' lines meet the axle beyond the tyre's middle on the
// other side, so an eye out along the axle sees the near sidewall only.
TEST(TyreProfileTest, BandsFaceTheEyeOnTheirOwnSide)
{
    const Axle axle = TyreOfSize(195, 50, 15);
    TyreDrawProfile profile;
    BuildTyreDrawProfile(profile, axle, 0, 0, 0);
    const int bands[TyreProfileSections][2] = {{0, 1}, {1, 8}, {14, 2}, {2, 3}, {3, 4},
                                               {4, 5}, {5, 15}, {9, 6}, {6, 7}};
    for (int s = 0; s < TyreProfileSections; s++) {
        EXPECT_EQ(profile.sections[s].a, bands[s][0]);
        EXPECT_EQ(profile.sections[s].b, bands[s][1]);
    }
    // An eye 3 m out along the axle on the positive side, 0.1 m off it.
    auto faces = [&](int s, float a, float rho) {
        return (a - profile.sections[s].offset) * profile.sections[s].slope < rho;
    };
    EXPECT_TRUE(faces(8, 3, 0.1f)) << "the near sidewall";
    EXPECT_FALSE(faces(0, 3, 0.1f)) << "the far sidewall";
    EXPECT_TRUE(faces(0, -3, 0.1f)) << "seen from the other side";
    EXPECT_TRUE(faces(3, 0, 2)) << "the tread from above";
}

// Tyre types 4 to 7 take their own texture rows; the others the first row,
// or the second on a grand prix car.
TEST(TyreProfileTest, TextureRowsFollowTheTyreType)
{
    const struct {
        int type, gp;
        float row;
    } cases[] = {{0, 0, 0}, {3, 0, 0}, {2, 1, 0.125f}, {4, 0, 0.5f}, {7, 1, 0.875f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(TyreTextureRow(c.type, c.gp), c.row) << c.type << " " << c.gp;
    TyreDrawProfile profile;
    BuildTyreDrawProfile(profile, TyreOfSize(205, 55, 16, 5), 0, 0, 0);
    EXPECT_FLOAT_EQ(profile.points[2].v, 0.625f + 0.0125f);
}

} // namespace
