// Light maps folded into textures, the strip a light-map position falls
// in, and the shadow casters' table and projection, on the null device.
#include <cmath>
#include <cstdint>
#include <vector>

#include "graphics_fixture.h"

using namespace platform;

namespace {

class LightMapTest : public GraphicsTest {
protected:
    void SetUp() override
    {
        GraphicsTest::SetUp();
        CreateDevice();
    }
    void TearDown() override
    {
        FreeLightMapSet(set);
        GraphicsTest::TearDown();
    }

    // The 16-bit texel at (x, y) of the set's texture.
    uint16_t Texel(int texture, int x, int y)
    {
        GfxTexture* t = set.textures[size_t(texture)]->texture;
        GfxLockedRect locked;
        EXPECT_TRUE(GfxSucceeded(t->LockRect(0, locked, nullptr, LockReadOnly)));
        const uint16_t value =
            reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(locked.bits) + size_t(y) * locked.pitch)[x];
        t->UnlockRect(0);
        return value;
    }

    LightMapSet set;
};

// A source texel that says where it came from: red the row (mod 256),
// green the column, blue a fixed level.
uint32_t SourceTexel(int row, int column) { return uint32_t(row % 256) | uint32_t(column * 16) << 8 | 200u << 16; }

TEST_F(LightMapTest, StripsRunDownTheColumnsEachRepeatingTheOverlapOfTheLast)
{
    struct Case {
        int rows, stripWidth, size, overlap;
        int segments, textures;
    };
    const Case cases[] = {
        {1000, 64, 512, 32, 3, 1},  // eight strips a texture, three used
        {100, 8, 32, 4, 4, 1},
        {300, 16, 32, 8, 13, 7},    // two strips a texture
        {8, 8, 8, 0, 1, 1},         // the flat map's shape
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        std::vector<uint32_t> source(size_t(c.rows) * size_t(c.stripWidth));
        for (int r = 0; r < c.rows; ++r)
            for (int x = 0; x < c.stripWidth; ++x)
                source[size_t(r) * size_t(c.stripWidth) + size_t(x)] = SourceTexel(r, x);
        ASSERT_EQ(BuildLightMaps(set, 0, c.stripWidth, c.rows, source.data(), c.size, c.overlap), c.textures);
        EXPECT_EQ(set.segments, c.segments);
        EXPECT_EQ(set.textureCount, c.textures);
        EXPECT_STREQ(set.textures[0]->name, "!!LMAP00");
        EXPECT_EQ(set.textures[0]->format, uint32_t(FmtA1R5G5B5));
        EXPECT_EQ(set.textures[0]->width, c.size);
        // Segment s starts at source row s × (size - overlap), wrapping.
        const int perTexture = c.size / c.stripWidth;
        for (int segment = 0; segment < c.segments; ++segment) {
            for (int y : {0, 1, c.size / 2, c.size - 1}) {
                for (int x : {0, c.stripWidth - 1}) {
                    const int row = (segment * (c.size - c.overlap) + y) % c.rows;
                    const uint32_t want = SourceTexel(row, x);
                    const uint16_t packed =
                        uint16_t(((want & 0xFF) >> 3) << 10 | (((want >> 8) & 0xFF) >> 3) << 5 | ((want >> 16) >> 3));
                    ASSERT_EQ(Texel(segment / perTexture, (segment % perTexture) * c.stripWidth + x, y), packed)
                        << "segment " << segment << " row " << y << " column " << x;
                }
            }
        }
        FreeLightMapSet(set);
        EXPECT_EQ(FindTexture("!!LMAP00"), nullptr);
    }
}

TEST_F(LightMapTest, DoubledLevelsKeepTwiceTheLightUpToTheTop)
{
    const uint32_t source[4] = {0x00000000u, 0x00402010u, 0x00FF8040u, 0x007C7C7Cu};
    ASSERT_EQ(BuildLightMaps(set, 1, 1, 4, source, 4, 0), 1);
    const uint16_t want[4] = {0, uint16_t(4 << 10 | 8 << 5 | 16), uint16_t(16 << 10 | 31 << 5 | 31),
                              uint16_t(31 << 10 | 31 << 5 | 31)};
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(Texel(0, 0, y), want[y]) << y;
}

TEST_F(LightMapTest, SizesThatDoNotFoldAreRefusedAndLeaveNoTexture)
{
    const std::vector<uint32_t> source(64, 0x00FFFFFFu);
    struct Case {
        int width, rows, size, overlap;
    };
    for (const Case& c : {Case{0, 8, 8, 0}, Case{8, 0, 8, 0}, Case{16, 4, 8, 0}, Case{8, 8, 8, 8}}) {
        EXPECT_EQ(BuildLightMaps(set, 0, c.width, c.rows, source.data(), c.size, c.overlap), 0);
        EXPECT_EQ(set.textureCount, 0);
        EXPECT_EQ(FindTexture("!!LMAP00"), nullptr);
    }
}

TEST_F(LightMapTest, APositionAlongTheMapFindsItsTextureStripAndRow)
{
    // 300 rows, 16 wide, 32 a side with 8 overlap: 24 rows a strip, two
    // strips a texture.
    const std::vector<uint32_t> source(300 * 16, 0);
    ASSERT_EQ(BuildLightMaps(set, 0, 16, 300, source.data(), 32, 8), 7);
    struct Case {
        float position;
        int texture, strip;
        float rowTexels;  // row offset × texture size
    };
    const Case cases[] = {
        {0.5f, 3, 0, 6.0f},      // row 150 - 4 = 146: segment 6, 146 - 144 + 4
        {0.0f, 6, 0, 12.0f},     // -4 wraps to row 296: the last segment (288)
        {0.1f, 0, 1, 6.0f},      // row 30 - 4 = 26: segment 1, 26 - 24 + 4
    };
    for (const Case& c : cases) {
        const LightMapPlace place = FindLightMapPlace(set, c.position);
        EXPECT_EQ(place.texture, c.texture) << c.position;
        EXPECT_EQ(place.strip, c.strip) << c.position;
        EXPECT_FLOAT_EQ(place.rowOffset * 32.0f, c.rowTexels) << c.position;
    }
}

TEST_F(LightMapTest, FreeingAllTexturesLetsGoOfTheWorldLightMap)
{
    ASSERT_EQ(BuildFlatWorldLightMap(0x00406080u), 1);
    ASSERT_EQ(WorldLightMaps.textureCount, 1);
    FreeAllTextures(1);
    EXPECT_EQ(WorldLightMaps.textureCount, 0);
    EXPECT_TRUE(WorldLightMaps.textures.empty());
}

// The shadow casters' table on its own.
class ShadowCasterTest : public GraphicsTest {};

TEST_F(ShadowCasterTest, ACasterHoldsEightMeshesAndRefusesANinth)
{
    ShadowCaster caster;
    NamedMesh mesh;
    for (int i = 0; i < MaxShadowCasterMeshes; ++i)
        EXPECT_EQ(AddShadowCasterMesh(caster, &mesh, i), 1);
    EXPECT_EQ(AddShadowCasterMesh(caster, &mesh, 99), 0);
    EXPECT_EQ(caster.meshCount, MaxShadowCasterMeshes);
    EXPECT_EQ(caster.meshes[7].block, 7);
}

TEST_F(ShadowCasterTest, ShadowTexturesOutsideTheTableAreNone)
{
    ShadowCasters.count = 2;
    TextureRecord texture;
    ShadowCasters.casters[0].shadowTexture = &texture;
    ShadowCasters.casters[1].shadowTexture = &texture;
    EXPECT_EQ(GetShadowTexture(0), &texture);
    EXPECT_EQ(GetShadowTexture(1), &texture);
    EXPECT_EQ(GetShadowTexture(-1), nullptr);
    EXPECT_EQ(GetShadowTexture(2), nullptr);
    ShadowCasters = ShadowCasterTableRecord{};
}

// The fitted projection takes each corner of the caster's box to where the
// ray from the light through it meets the ground, inside the cell's span.
TEST_F(ShadowCasterTest, TheFittedProjectionFollowsTheRayFromTheLightOntoTheGround)
{
    NamedMesh mesh;
    const float box[6] = {-1, -0.5f, 0, 1, 0.5f, 1.5f};
    std::copy(box, box + 6, mesh.box);
    mesh.worldMatrix = IdentityMatrix44();
    mesh.worldMatrix.m[3][0] = 5, mesh.worldMatrix.m[3][1] = 3, mesh.worldMatrix.m[3][2] = 0.2f;
    struct Case {
        float lx, ly, lz, ground;
    };
    for (const Case& c : {Case{0, 0, 20, 0.2f}, Case{5, 3, 40, 0.2f}, Case{-30, 12, 9, 0.0f}}) {
        ShadowCaster caster;
        caster.lightX = c.lx, caster.lightY = c.ly, caster.lightZ = c.lz, caster.groundHeight = c.ground;
        AddShadowCasterMesh(caster, &mesh, 0);
        ASSERT_EQ(FitCasterProjection(caster, 64), 1);
        // Every corner lands within the span; the extremes reach it.
        double low[2] = {1e9, 1e9}, high[2] = {-1e9, -1e9};
        for (int corner = 0; corner < 8; ++corner) {
            const double p[3] = {box[(corner & 1) ? 3 : 0] + 5.0, box[(corner & 2) ? 4 : 1] + 3.0,
                                 box[(corner & 4) ? 5 : 2] + 0.2};
            // The ground point of the ray from the light through the corner.
            const double t = (c.lz - c.ground) / (c.lz - p[2]);
            const double ground[3] = {c.lx + (p[0] - c.lx) * t, c.ly + (p[1] - c.ly) * t, c.ground};
            float in[3] = {float(p[0]), float(p[1]), float(p[2])}, out[4];
            TransformPoint44(caster.projection, in, out);
            const double x = out[0] / out[3], y = out[1] / out[3];
            for (int a = 0; a < 2; ++a) {
                low[a] = std::min(low[a], a ? y : x);
                high[a] = std::max(high[a], a ? y : x);
            }
            EXPECT_NEAR(out[2] / out[3], 0.5, 1e-4);
            // The ground point projects to the same place.
            float gin[3] = {float(ground[0]), float(ground[1]), float(ground[2])}, gout[4];
            TransformPoint44(caster.projection, gin, gout);
            EXPECT_NEAR(gout[0] / gout[3], x, 1e-3) << "corner " << corner;
            EXPECT_NEAR(gout[1] / gout[3], y, 1e-3) << "corner " << corner;
        }
        for (int a = 0; a < 2; ++a) {
            EXPECT_NEAR(low[a], -0.8125, 1e-4);
            EXPECT_NEAR(high[a], 0.8125, 1e-4);
        }
    }
}

TEST_F(ShadowCasterTest, ALightAtOrBelowTheGroundFitsNothing)
{
    NamedMesh mesh;
    const float box[6] = {-1, -1, 0, 1, 1, 1};
    std::copy(box, box + 6, mesh.box);
    ShadowCaster caster;
    caster.lightZ = 0;
    caster.groundHeight = 0;
    AddShadowCasterMesh(caster, &mesh, 0);
    EXPECT_EQ(FitCasterProjection(caster, 64), 0);
    // A light lower than the box's top cannot throw that corner down.
    caster.lightZ = 0.5f;
    caster.lightX = 10;
    EXPECT_EQ(FitCasterProjection(caster, 64), 0);
    ShadowCaster empty;
    empty.lightZ = 10;
    EXPECT_EQ(FitCasterProjection(empty, 64), 0);
}

} // namespace
