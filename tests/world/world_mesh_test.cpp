// Lit geometry: the vertex light against a double-precision Lambert
// reference, the mesh builder's rows, columns, shared vertices and limits,
// and which levels can join a world mesh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "world/local.h"
#include "world/mesh_builder.h"
#include "world/world_draw.h"

namespace {

// Checks the vertex lighting, the mesh builder, the merging of level materials and the alpha draw
// order through their global state, which the fixture resets before and after each test so that no
// light, count or sort node carries over. Lighting reads MutableLoadedWorld.light, so a test fills
// that before calling LightVertex. A mesh build follows a strict order: StartMeshBuild takes the
// setup and the first row of points, each EmitRow adds one more row, and FinishMeshBuild fills the
// LitMesh. GetMeshBuildCounts is then read for the totals of the latest build.
class WorldMeshTest : public ::testing::Test {
protected:
    void SetUp() override { ResetWorldTables(); }
    void TearDown() override { ResetWorldTables(); }
};

TEST_F(WorldMeshTest, LightVertexFollowsLambertsLawForRandomNormals)
{
    WorldLightValues& light = MutableLoadedWorld.light;
    light.ground[0] = 120, light.ground[1] = 100, light.ground[2] = 90;
    light.skyExtra[0] = 40, light.skyExtra[1] = 60, light.skyExtra[2] = 90;
    light.sunLevel[0] = 200, light.sunLevel[1] = 180, light.sunLevel[2] = 150;
    const double lx = 0.36, ly = -0.48, lz = 0.8;
    // The direction has unit length (0.1296 + 0.2304 + 0.64 = 1), so its dot product with a unit
    // normal is the cosine itself.
    light.lightDirection = MakeFixedVector(RoundToInt32(lx * 65536), RoundToInt32(ly * 65536), RoundToInt32(lz * 65536));
    // The fixed seed makes a failing index reproducible. Three normalised Gaussian values give
    // directions spread evenly over the sphere.
    std::mt19937 random(12345);
    std::normal_distribution<double> gauss;
    const uint8_t colour[4] = {200, 150, 90, 0};
    int sunlit = 0;
    for (int i = 0; i < 2000; i++) {
        double n[3] = {gauss(random), gauss(random), gauss(random)};
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (double& c : n)
            c /= length;
        const FixedVector normal =
            MakeFixedVector(RoundToInt32(n[0] * 65536), RoundToInt32(n[1] * 65536), RoundToInt32(n[2] * 65536));
        LitVertex vertex;
        LightVertex(vertex, colour, normal, 0);
        const double cosine = std::max(0.0, n[0] * lx + n[1] * ly + n[2] * lz);
        sunlit += cosine > 0;
        for (int c = 0; c < 3; c++) {
            // The sky's share grows from none for a downward normal to full for an upward one.
            // With red at n[2] = 0.8 this is (120 + 40 * 0.9) / 2 = 78.
            const double base = std::clamp((light.ground[c] + light.skyExtra[c] * (n[2] + 1) / 2) / 2, 0.0, 255.0);
            const double sun = light.sunLevel[c] * cosine;
            // The light is capped at 255 before the colour scales it, and 128 is the neutral
            // colour value. Red facing the light gives 78 + 200, capped to 255, then 255 * 200 /
            // 128 = 398, which the checks cap to 255 again.
            const double lit = std::min(base + sun, 255.0) * colour[c] / 128;
            const double shadow = base * colour[c] / 128;
            // Red sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7.
            const int shift = 8 * (2 - c);
            // Each 16.16 step truncates: the base loses less than 1.5
            // levels, the sun less than 1, the final product less than 1.
            const double scale = colour[c] / 128.0;
            const double gotLit = (vertex.litColour >> shift) & 0xFF, gotShadow = (vertex.shadowColour >> shift) & 0xFF;
            // The bounds are lopsided because truncation can only darken: almost nothing is
            // allowed above the reference, while red (scale 1.5625) may fall up to about 4.9 below
            // it.
            EXPECT_LE(gotLit, std::min(lit, 255.0) + 0.05) << i;
            EXPECT_GE(gotLit, std::min(lit, 255.0) - 2.5 * scale - 1) << i;
            EXPECT_LE(gotShadow, std::min(shadow, 255.0) + 0.05) << i;
            EXPECT_GE(gotShadow, std::min(shadow, 255.0) - 1.5 * scale - 1) << i;
            if (cosine == 0) {
                EXPECT_EQ((vertex.litColour >> shift) & 0xFF, (vertex.shadowColour >> shift) & 0xFF);
            }
        }
    }
    // About half of the random normals face the light. This guards against a run in which the sun
    // term was hardly exercised.
    EXPECT_GT(sunlit, 500);
    // An unlit colour keeps its stored value whatever the light.
    const uint8_t unlit[4] = {10, 20, 30, 1};
    LitVertex vertex;
    LightVertex(vertex, unlit, MakeFixedVector(0, 0, 65536), 0);
    // The bytes 10, 20, 30 are 0A, 14, 1E in hex, under a full alpha byte.
    EXPECT_EQ(vertex.litColour, 0xFF0A141Eu);
    EXPECT_EQ(vertex.shadowColour, 0xFF0A141Eu);
}

// One flat band along y with the texture; rows 1 m apart.
struct FlatBand {
    std::vector<WorldTexture> textures{1};
    SurfaceBand band;
    MeshBuildSetup setup;
    FlatBand()
    {
        WorldTexture& t = textures[0];
        std::snprintf(t.textureName, sizeof t.textureName, "%s", "asphalt");
        t.repeat = 1000;
        // Colour maps refer to these entries by index: 0 is grey, 1 is red and 2 carries the
        // upward flag.
        t.palette = {{100, 100, 100, 0}, {200, 0, 0, 0}, {255, 255, 255, ColourFlagUpward}};
        t.flags = TextureFlagColoured;
        band.first = 0;
        band.second = 1;
        // The setup points into this object's own members, so a copied FlatBand would still refer
        // to the original's textures and band.
        setup.textures = &textures;
        setup.bandCount = 1;
        setup.bands = &band;
        setup.rowPoints = 2;
    }
    // Gives the two edge points of row i, 4 m apart in 16.16 fixed point. The tilt raises only the
    // edge at x = 4 m.
    static std::vector<FixedVector> Row(int i, int32_t tilt = 0)
    {
        return {MakeFixedVector(0, i * 65536, 0), MakeFixedVector(4 * 65536, i * 65536, tilt)};
    }
    // Counts strips between rows, not rows of points: row 0 goes to StartMeshBuild, so 3 rows here
    // mean 4 rows of points.
    void Build(int rows, LitMesh& out)
    {
        setup.rowsExpected = rows;
        std::vector<FixedVector> row = Row(0);
        StartMeshBuild(setup, row.data(), nullptr);
        for (int i = 1; i <= rows; i++) {
            row = Row(i);
            EmitRow(row.data(), nullptr);
        }
        FinishMeshBuild(out, nullptr, 0);
    }
};

TEST_F(WorldMeshTest, ColourMapColumnsSplitTheBandAndShareVerticesByColour)
{
    FlatBand flat;
    WorldTexture& t = flat.textures[0];
    t.rows = 1;
    // Column ends are 16.16 fractions of the band's width: 0.25, 0.5 and 1.
    t.columnEnds = {16384, 32768, 65536};
    // Columns: grey, grey, red. Inside a row the grey columns share the
    // point between them; the red column gives that point a second vertex.
    t.colourMap = {0, 0, 1};
    LitMesh mesh;
    flat.Build(3, mesh);
    const MeshBuildCounts counts = GetMeshBuildCounts();
    EXPECT_EQ(counts.points, 4 * 4);
    EXPECT_EQ(counts.triangles, 2 * 3 * 3);
    // Per row 4 points; the point at 0.5 has a grey and a red vertex.
    EXPECT_EQ(counts.vertices, 4 * 5);
    ASSERT_EQ(mesh.vertices.size(), size_t(20));
    std::vector<float> u;
    for (const LitVertex& v : mesh.vertices)
        if (v.position.y.raw == 0)
            u.push_back(v.u);
    std::sort(u.begin(), u.end());
    // The point at 0.5 appears twice in the row, once per colour. Sorting comes first because
    // std::unique drops only neighbouring equals.
    u.erase(std::unique(u.begin(), u.end()), u.end());
    EXPECT_EQ(u, (std::vector<float>{0.0f, 0.25f, 0.5f, 1.0f}));
    // The summed area of the triangles is the band's 4 m x 3 m.
    double area = 0;
    for (size_t i = 0; i < mesh.triangles.size(); i += 3) {
        const FixedVector& a = mesh.vertices[size_t(mesh.triangles[i])].position;
        const FixedVector& b = mesh.vertices[size_t(mesh.triangles[i + 1])].position;
        const FixedVector& c = mesh.vertices[size_t(mesh.triangles[i + 2])].position;
        // Half the cross product in the ground plane; the absolute value makes the sum independent
        // of winding.
        area += std::fabs(FixedToMetres(b.x - a.x) * FixedToMetres(c.y - a.y) -
                          FixedToMetres(c.x - a.x) * FixedToMetres(b.y - a.y)) / 2;
    }
    EXPECT_NEAR(area, 12.0, 1e-3);
}

TEST_F(WorldMeshTest, AColourWithTheUpwardFlagGivesAnUpwardNormal)
{
    FlatBand flat;
    WorldTexture& t = flat.textures[0];
    t.rows = 1;
    t.columnEnds = {65536};
    t.colourMap = {2};
    // The build is spelled out here because FlatBand::Build passes no tilt.
    flat.setup.rowsExpected = 1;
    std::vector<FixedVector> row = FlatBand::Row(0);
    StartMeshBuild(flat.setup, row.data(), nullptr);
    row = FlatBand::Row(1, 3 * 65536);  // tilted: the faces' normals lean
    EmitRow(row.data(), nullptr);
    LitMesh mesh;
    FinishMeshBuild(mesh, nullptr, 0);
    // Without this, an empty mesh would pass the loop below with nothing checked.
    ASSERT_FALSE(mesh.vertices.empty());
    for (const LitVertex& v : mesh.vertices) {
        EXPECT_EQ(v.normal.z, 1.0f);
        EXPECT_EQ(v.normal.x, 0.0f);
    }
}

TEST_F(WorldMeshTest, RowsPastTheBuildersLimitsAreLeftOutAndReportedOnce)
{
    FlatBand flat;
    flat.setup.colourMapMode = 0;
    LitMesh mesh;
    flat.Build(3000, mesh);
    const MeshBuildCounts counts = GetMeshBuildCounts();
    EXPECT_LE(counts.points, MaxBuilderPoints);
    EXPECT_LE(counts.triangles, MaxBuilderTriangles);
    EXPECT_EQ(counts.points, MaxBuilderPoints);
    // Each row takes two points, so MaxBuilderPoints / 2 rows fit. One of them is the starting
    // row, which forms no strip, hence the minus one.
    EXPECT_EQ(counts.rowsDropped, 3000 - (MaxBuilderPoints / 2 - 1));
    EXPECT_EQ(counts.dropReports, 1);
    EXPECT_EQ(mesh.triangles.size() / 3, size_t(2 * (MaxBuilderPoints / 2 - 1)));
    // The next build starts with a clean slate.
    flat.Build(2, mesh);
    EXPECT_EQ(GetMeshBuildCounts().rowsDropped, 0);
    EXPECT_EQ(GetMeshBuildCounts().dropReports, 0);
}

// A level of n materials (fake addresses stand for materials).
LitMesh LevelOfMaterials(int n, int vertices = 3, uint8_t firstFlags = 0)
{
    LitMesh mesh;
    for (int i = 0; i < n; i++) {
        LitMeshPart part;
        // The addresses depend only on i, so levels built by separate calls share their first
        // materials. The pointers lead to no real object and serve only as identities.
        part.material = reinterpret_cast<Material*>(uintptr_t(0x1000 + 16 * i));
        part.vertexCount = vertices;
        part.triangleCount = 1;
        // The flags go on the last part, so a move to the front shows up in the order.
        part.flags = i == n - 1 ? firstFlags : 0;
        mesh.parts.push_back(part);
    }
    return mesh;
}

TEST_F(WorldMeshTest, ALevelOfMoreThan32MaterialsNeverJoinsAWorldMesh)
{
    EXPECT_TRUE(LevelFitsWorldMesh(LevelOfMaterials(32)));
    EXPECT_FALSE(LevelFitsWorldMesh(LevelOfMaterials(33)));

    // A mesh holding 30 materials takes no level that would bring a 33rd,
    // and keeps its lists as they were.
    WorldMeshMaterials lists;
    ASSERT_TRUE(MergeLevelMaterials(LevelOfMaterials(30), lists));
    WorldMeshMaterials before = lists;
    LitMesh three = LevelOfMaterials(33);
    // Leaves materials 30 to 32, none of which the lists hold yet: 30 + 3 = 33, one too many.
    three.parts.erase(three.parts.begin(), three.parts.begin() + 30);
    EXPECT_FALSE(MergeLevelMaterials(three, lists));
    EXPECT_EQ(lists.count, before.count);
    // Comparing all 32 slots also catches a refused merge that wrote vertex totals beyond the
    // count.
    EXPECT_EQ(std::vector<int>(lists.vertices, lists.vertices + 32), std::vector<int>(before.vertices, before.vertices + 32));

    // A material's total stays within 4096 vertices.
    WorldMeshMaterials big;
    ASSERT_TRUE(MergeLevelMaterials(LevelOfMaterials(1, 4000), big));
    // 4000 + 97 = 4097 is refused and 4000 + 96 = 4096 just fits. The second merge also shows that
    // the refusal left the total at 4000.
    EXPECT_FALSE(MergeLevelMaterials(LevelOfMaterials(1, 97), big));
    EXPECT_TRUE(MergeLevelMaterials(LevelOfMaterials(1, 96), big));

    // An environment-mapped part's material moves to the front.
    WorldMeshMaterials front;
    ASSERT_TRUE(MergeLevelMaterials(LevelOfMaterials(4, 3, 1), front));
    // Index 3 held the flagged part, the last of four.
    EXPECT_EQ(front.material[0], reinterpret_cast<Material*>(uintptr_t(0x1000 + 16 * 3)));
}

TEST_F(WorldMeshTest, TheAlphaOrderHolds640NodesAndThenRefuses)
{
    // Owns the objects for the whole test, so those handed to the sort nodes stay alive until the
    // end.
    std::vector<std::unique_ptr<SolidObject>> objects;
    // Tries five nodes past the limit; each must come back null and leave the count at the
    // maximum.
    for (int i = 0; i < MaxSortNodes + 5; i++) {
        objects.push_back(std::make_unique<SolidObject>());
        SortNode* node = MakeSortNode(objects.back().get(), i * 65536);
        EXPECT_EQ(node != nullptr, i < MaxSortNodes) << i;
    }
    EXPECT_EQ(SortNodeCount(), MaxSortNodes);
    ResetDrawOrder();
    EXPECT_EQ(SortNodeCount(), 0);
    // After the reset a node can be made again, here through the front insertion.
    EXPECT_NE(MakeSortNodeFront(objects[0].get(), 0), nullptr);
}

} // namespace
