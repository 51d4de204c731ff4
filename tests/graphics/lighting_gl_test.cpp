// Light maps, shadows and moving scenery on OpenGL (Mesa's software
// renderer in a private X server): a light-mapped quad shows the texel of
// the strip under each of its points, boxes standing on a plane cast their
// shadows where rays from their lights through the boxes' corners meet the
// plane, a site's light map read back from its path lights a car's test
// quad by the cell under it, and a flag stands where the world places it and waves.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "graphics/local.h"
#include "graphics/services.h"
#include "platform/gfx.h"
#include "platform/gfx_util.h"
#include "site_content.h"
#include "support/gl_device.h"
#include "support/temp_folder.h"
#include "support/x_server.h"
#include "world/services.h"

using namespace platform;

namespace {

const auto* const Server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

class LightingGlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(KeptGlSystem(), nullptr) << "no OpenGL back end on the private X server";
        ResetCoreTables();
        ResetGraphicsTables();
        ASSERT_TRUE(OpenGlTestDevice());
        // A camera 13 m above the ground looking down at the origin.
        EditDerivedSettings([](DerivedSettingsRecord& derived) { derived.fovTangent = 1.2f; });
        InitCamera(DefaultCamera, MakeFixedVector(0, -6 * 65536, 12 * 65536), MakeFixedVector(0, -29309, 58617),
                   65536, 65536, MakeFixedVector(0, 0, 65536));
    }
    void TearDown() override
    {
        ShadowCasters = ShadowCasterTableRecord{};
        ResetGraphicsTables();
    }

    static void BeginFrame()
    {
        BeginDeviceScene();
        ::ClearTarget(0xFF000000u, 3);
        BuildViewMatrix();
        ResetWorldMatrix();
    }

    // The pixel a world point (m) is drawn at; false when off screen.
    static bool ScreenPixel(double x, double y, double z, double& px, double& py)
    {
        float sx = 0, sy = 0;
        const FixedVector p{FixedFromMetres(float(x)), FixedFromMetres(float(y)), FixedFromMetres(float(z))};
        if (!ProjectToScreen(p, sx, sy))
            return false;
        px = (sx + 1) * DeviceWidth() / 2 - 0.5;
        py = (sy + 1) * DeviceHeight() / 2 - 0.5;
        return true;
    }

    // The back buffer, 0xAARRGGBB a pixel, rows from the top.
    static std::vector<uint32_t> ReadBackBuffer()
    {
        std::vector<uint32_t> pixels;
        GfxSurface* back = nullptr;
        EXPECT_TRUE(GfxSucceeded(Gfx.device->GetBackBuffer(0, &back)));
        GfxSurfaceDesc desc;
        back->GetDesc(desc);
        GfxLockedRect locked;
        EXPECT_TRUE(GfxSucceeded(back->LockRect(locked, nullptr, LockReadOnly)));
        const int bytes = GfxFormatBytesPerPixel(desc.format);
        for (uint32_t y = 0; y < desc.height; ++y) {
            const uint8_t* row = static_cast<const uint8_t*>(locked.bits) + size_t(y) * locked.pitch;
            for (uint32_t x = 0; x < desc.width; ++x)
                pixels.push_back(GfxPixelToArgb(desc.format, row + size_t(x) * size_t(bytes)));
        }
        back->UnlockRect();
        back->Release();
        return pixels;
    }

    // A mesh of one block: a horizontal rectangle at height z, facing up.
    static NamedMesh* FlatMesh(const char* name, Material* material, float x0, float y0, float x1, float y1, float z)
    {
        NamedMesh* mesh = GetMesh(name);
        SetMeshPartCount(mesh, 1, 1);
        SetMeshPartMaterial(mesh, 0, material, MeshVertexTypeOfMaterial);
        BeginMeshBlock(mesh);
        MeshPart* part = &mesh->parts[0];
        const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        int index[4];
        for (int k = 0; k < 4; ++k) {
            MeshVertex v;
            v.x = corners[k][0], v.y = corners[k][1], v.z = z;
            v.nz = 1;
            index[k] = AddMeshVertex(part, v);
        }
        AddMeshTriangle(part, index[0], index[1], index[2]);
        AddMeshTriangle(part, index[2], index[3], index[0]);
        AddMeshTriangle(part, index[2], index[1], index[0]);
        AddMeshTriangle(part, index[0], index[3], index[2]);
        EndMeshBlock(mesh);
        FinishMesh(mesh);
        const float box[6] = {x0, y0, z, x1, y1, z};
        std::copy(box, box + 6, mesh->box);
        return mesh;
    }

    // A box mesh of the given half sides and height standing on z = 0.
    static NamedMesh* BoxMesh(const char* name, float halfX, float halfY, float height)
    {
        NamedMesh* mesh = GetMesh(name);
        SetMeshPartCount(mesh, 1, 1);
        SetMeshPartMaterial(mesh, 0, CreateMaterial(nullptr, 0, 0, 1, 0, nullptr), MeshVertexTypeOfMaterial);
        BeginMeshBlock(mesh);
        MeshPart* part = &mesh->parts[0];
        int index[8];
        for (int k = 0; k < 8; ++k) {
            MeshVertex v;
            v.x = (k & 1) ? halfX : -halfX, v.y = (k & 2) ? halfY : -halfY, v.z = (k & 4) ? height : 0;
            index[k] = AddMeshVertex(part, v);
        }
        // Each face in both windings: the silhouette must not depend on culling.
        const int faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
        for (const auto& f : faces) {
            AddMeshTriangle(part, index[f[0]], index[f[1]], index[f[2]]);
            AddMeshTriangle(part, index[f[2]], index[f[3]], index[f[0]]);
            AddMeshTriangle(part, index[f[2]], index[f[1]], index[f[0]]);
            AddMeshTriangle(part, index[f[0]], index[f[3]], index[f[2]]);
        }
        EndMeshBlock(mesh);
        FinishMesh(mesh);
        const float box[6] = {-halfX, -halfY, 0, halfX, halfY, height};
        std::copy(box, box + 6, mesh->box);
        return mesh;
    }

    // One frame of the mesh drawn at the world matrix under the light,
    // its light map sampled texel by texel; the back buffer read back.
    static std::vector<uint32_t> DrawLightMapped(NamedMesh* mesh, const Matrix44& world, LightSetup& light)
    {
        BeginFrame();
        SetWorldMatrix(world);
        SetLightSetup(&light);
        SetStageStateCached(0, TssMinFilter, FilterPoint);
        SetStageStateCached(0, TssMagFilter, FilterPoint);
        SetStageStateCached(0, TssMipFilter, FilterNone);
        MarkMeshBlock(mesh, 0, 0);
        DrawMarkedBlocks(mesh, 0);
        EndDeviceScene();
        return ReadBackBuffer();
    }

    static Matrix44 Translation(float x, float y, float z)
    {
        Matrix44 m = IdentityMatrix44();
        m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
        return m;
    }
};

// Red from the row (8 levels), green from the column: neighbours differ by
// 32 levels in one channel, far more than 5-bit texels and filtering move.
uint32_t StripTexel(int row, int column) { return uint32_t((row % 8) * 32) | uint32_t(column * 32) << 8 | 0x40u << 16; }

TEST_F(LightingGlTest, ALightMappedQuadShowsTheTexelOfTheStripUnderEachPoint)
{
    // 100 rows of 8 texels in 32-texel textures with 4 rows of overlap:
    // four strips side by side in one texture.
    constexpr int Rows = 100, Width = 8;
    std::vector<uint32_t> texels(size_t(Rows) * Width);
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Width; ++c)
            texels[size_t(r) * Width + size_t(c)] = StripTexel(r, c);
    LightMapSet set;
    ASSERT_EQ(BuildLightMaps(set, 0, Width, Rows, texels.data(), 32, 4), 1);

    // The object at half way along the map (row 50) with the middle of the
    // strip at its origin, 0.25 m a texel across and 0.3 m along.
    constexpr float Across = 0.25f, Along = 0.3f;
    constexpr float ObjectX = 0.5f, ObjectY = 1.0f;
    LightMappedSetup light;
    light.lightMaps = &set;
    light.mapPosition = 0.5f;
    light.stripOffset = 0.5f;
    light.scale1 = Across;
    light.scale2 = Along;
    light.sunColour[0] = light.sunColour[1] = light.sunColour[2] = 1;
    light.skyColour[0] = light.skyColour[1] = light.skyColour[2] = 0;
    // The sun's vector is taken as a point into the object's frame.
    light.sunVector[0] = ObjectX, light.sunVector[1] = ObjectY, light.sunVector[2] = 1;

    NamedMesh* quad = FlatMesh("LitQuad", CreateMaterial(nullptr, 0, 1, 0, 0, nullptr), -0.95f, -3.0f, 0.95f, 2.5f, 0);
    const std::vector<uint32_t> pixels = DrawLightMapped(quad, Translation(ObjectX, ObjectY, 0), light);
    ASSERT_EQ(CurrentLightMapTexture(), set.textures[0]);

    // Row 50 of the map lies under the origin (the strip holding it starts
    // at row 28), and the origin is the strip's middle, column 4. The clamp
    // to the strip's texels works on the vertices, so the quad stays within
    // the strip.
    struct Case {
        float texelsAcross, texelsAlong;  // from the origin
        int column, row;                  // of the source texel
    };
    const Case cases[] = {
        {0.5f, 0.5f, 4, 50},  {-0.5f, 0.5f, 3, 50}, {2.5f, 0.5f, 6, 50},  {-3.5f, 0.5f, 0, 50},
        {1.5f, 6.5f, 5, 56},  {1.5f, -7.5f, 5, 42}, {-2.5f, 3.5f, 1, 53}, {3.5f, -9.5f, 7, 40},
    };
    for (const Case& c : cases) {
        const double x = ObjectX + c.texelsAcross * Across, y = ObjectY + c.texelsAlong * Along;
        double px = 0, py = 0;
        ASSERT_TRUE(ScreenPixel(x, y, 0, px, py));
        const uint32_t got = pixels[size_t(std::lround(py)) * size_t(DeviceWidth()) + size_t(std::lround(px))];
        const uint32_t want = StripTexel(c.row, c.column);
        for (int channel = 0; channel < 3; ++channel) {
            const int g = int((got >> (16 - 8 * channel)) & 0xFF), w = int((want >> (8 * channel)) & 0xFF);
            EXPECT_NEAR(g, w, 9) << "texel " << c.column << ", " << c.row << " channel " << channel << " at "
                                 << px << ", " << py;
        }
    }
    FreeLightMapSet(set);
}

TEST_F(LightingGlTest, ASitesLightMapReadBackLightsACarInTheShadeDarkerThanInTheSun)
{
    // The data builder's circuit with its light-map blocks.
    SiteDesign design = StadiumDesign();
    std::string error;
    ASSERT_TRUE(design.roads.Prepare(error)) << error;
    auto world = std::make_unique<World>();
    ASSERT_TRUE(MakeSiteWorld(design, 0, *world, error)) << error;

    // Written and read back in the path's file form.
    TempFolder folder;
    DataFile writer;
    CreateDataFile(writer, nullptr, "site.pth", "ZKWORL", 251);
    WritePath(world->configs[0].path, writer);
    ASSERT_EQ(CloseDataFile(writer), 1);
    const std::string bytes = folder.ReadFile("site.pth");
    DataFile reader;
    int version = 0;
    OpenDataBlock(reader, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), version);
    Path path;
    ASSERT_EQ(ReadPath(path, reader, version), 1);

    // The scheme with the deepest shade, and its darkest and brightest cells.
    auto brightness = [](uint32_t v) { return int(v & 0xFF) + int((v >> 8) & 0xFF) + int((v >> 16) & 0xFF); };
    size_t scheme = 0, dark = 0, bright = 0;
    int deepest = -1;
    for (size_t s = 0; s < path.lightMaps.size(); ++s) {
        const std::vector<uint32_t>& values = path.lightMaps[s].values;
        ASSERT_FALSE(values.empty());
        const auto [low, high] = std::minmax_element(values.begin(), values.end(), [&](uint32_t a, uint32_t b) {
            return brightness(a) < brightness(b);
        });
        if (brightness(*high) - brightness(*low) > deepest) {
            deepest = brightness(*high) - brightness(*low);
            scheme = s, dark = size_t(low - values.begin()), bright = size_t(high - values.begin());
        }
    }
    ASSERT_GT(deepest, 48) << "no cell of the site lies in shade";
    const LightMapBlock& block = path.lightMaps[scheme];
    ASSERT_EQ(BuildWorldLightMaps(block.values.data(), block.a, block.b), 1);

    // A car's test quad with its origin in the middle of each cell shows
    // that cell's texel there. It stays within the cell (a quarter of a
    // metre a texel): the strip's clamp works on the vertices, and would
    // squeeze a quad reaching past the strip's side.
    NamedMesh* quad = FlatMesh("CarQuad", CreateMaterial(nullptr, 0, 1, 0, 0, nullptr), -0.1f, -0.1f, 0.1f, 0.1f, 0);
    int shown[2] = {};
    const size_t cells[2] = {dark, bright};
    for (int k = 0; k < 2; ++k) {
        const int row = int(cells[k]) / block.a, column = int(cells[k]) % block.a;
        LightMappedSetup light;
        light.lightMaps = &WorldLightMaps;
        light.mapPosition = (float(row) + 0.5f) / float(block.b);
        light.stripOffset = (float(column) + 0.5f) / float(block.a);
        light.scale1 = light.scale2 = 0.25f;
        light.sunColour[0] = light.sunColour[1] = light.sunColour[2] = 1;
        light.skyColour[0] = light.skyColour[1] = light.skyColour[2] = 0;
        light.sunVector[2] = 1;
        const std::vector<uint32_t> pixels = DrawLightMapped(quad, IdentityMatrix44(), light);
        double px = 0, py = 0;
        ASSERT_TRUE(ScreenPixel(0, 0, 0, px, py));
        const uint32_t got = pixels[size_t(std::lround(py)) * size_t(DeviceWidth()) + size_t(std::lround(px))];
        const uint32_t want = block.values[cells[k]];
        for (int channel = 0; channel < 3; ++channel) {
            const int g = int((got >> (16 - 8 * channel)) & 0xFF), w = int((want >> (8 * channel)) & 0xFF);
            EXPECT_NEAR(g, w, 9) << (k ? "sunlit" : "shaded") << " cell " << column << ", " << row << " channel "
                                 << channel;
            shown[k] += g;
        }
    }
    EXPECT_LT(shown[0] + 48, shown[1]) << "the car in the shade is darker";
    FreeWorldLightMaps();
}

// A convex polygon's hull (Andrew's monotone chain), counter-clockwise.
std::vector<std::array<double, 2>> ConvexHull(std::vector<std::array<double, 2>> points)
{
    std::sort(points.begin(), points.end());
    std::vector<std::array<double, 2>> hull(points.size() * 2);
    auto cross = [](const auto& o, const auto& a, const auto& b) {
        return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
    };
    size_t k = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    for (size_t i = points.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(hull[k - 2], hull[k - 1], points[i - 1]) <= 0)
            --k;
        hull[k++] = points[i - 1];
    }
    hull.resize(k - 1);
    return hull;
}

TEST_F(LightingGlTest, BoxesCastTheirShadowsWhereRaysFromTheLightThroughTheirCornersMeetTheGround)
{
    struct Box {
        float x, y, halfX, halfY, height;
    };
    const Box boxes[] = {{-2.5f, 0.5f, 0.5f, 0.5f, 2.0f}, {2.0f, -1.5f, 0.8f, 0.4f, 1.0f},
                         {1.5f, 3.5f, 0.4f, 0.6f, 1.5f},  {-3.0f, -3.5f, 0.5f, 0.3f, 1.2f},
                         {-0.5f, 4.5f, 0.3f, 0.3f, 2.5f}};
    struct Case {
        int casters;      // the first boxes that cast
        int shadowLimit;  // shadows drawn with the ground's light; the rest multiplied in
        int supersample2;
        float lightX, lightY, lightZ;  // from the box, metres
    };
    const Case cases[] = {
        {1, 2, 0, 9.0f, 5.0f, 10.0f},    // one cell of four times the size
        {3, 2, 0, -6.0f, 3.0f, 12.0f},   // two with the light, one multiplied
        {5, 4, 1, 4.0f, -7.0f, 14.0f},   // a 4 x 4 atlas, halved
    };
    const float sun[3] = {0.3f, 0.2f, 0.932f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.casters);
        ResetGraphicsTables();
        SetUp();
        NamedMesh* ground = FlatMesh("Ground", CreateMaterial(nullptr, 0, 0, 0, 0, nullptr), -12, -12, 12, 12, 0);
        LightSetup light;
        light.skyColour[0] = light.skyColour[1] = light.skyColour[2] = 0;
        std::copy(sun, sun + 3, light.sunVector);
        ShadowCasters = ShadowCasterTableRecord{};
        for (int i = 0; i < c.casters; ++i) {
            const Box& b = boxes[i];
            char name[16];
            std::snprintf(name, sizeof name, "Box%d", i);
            NamedMesh* box = BoxMesh(name, b.halfX, b.halfY, b.height);
            box->worldMatrix = Translation(b.x, b.y, 0);
            ShadowCaster& caster = ShadowCasters.casters[i];
            caster.lightX = b.x + c.lightX, caster.lightY = b.y + c.lightY, caster.lightZ = c.lightZ;
            caster.groundHeight = 0;
            AddShadowCasterMesh(caster, box, 0);
        }
        BeginFrame();
        RenderShadowTextures(c.casters, c.supersample2, 128);
        ASSERT_EQ(ShadowCasters.rendered, c.casters);
        for (int i = 0; i < c.casters; ++i)
            ASSERT_NE(GetShadowTexture(i), nullptr) << i;
        BuildViewMatrix();
        ResetWorldMatrix();
        SetLightSetup(&light);
        MarkMeshBlock(ground, 0, (1 << c.casters) - 1);
        DrawShadowedBlocks(ground, c.shadowLimit);
        EndDeviceScene();
        const std::vector<uint32_t> pixels = ReadBackBuffer();
        const int width = DeviceWidth(), height = DeviceHeight();
        // The lit ground's level is the sun's cosine; shadowed pixels are
        // below half of it.
        const int lit = int(std::lround(255 * sun[2]));
        auto dark = [&](int x, int y) {
            const uint32_t p = pixels[size_t(y) * size_t(width) + size_t(x)];
            return int((p >> 8) & 0xFF) < lit / 2;
        };
        {
            double px = 0, py = 0;
            ASSERT_TRUE(ScreenPixel(0.5, -2.5, 0, px, py));
            EXPECT_NEAR(int((pixels[size_t(std::lround(py)) * size_t(width) + size_t(std::lround(px))] >> 8) & 0xFF),
                        lit, 3);
        }
        for (int i = 0; i < c.casters; ++i) {
            SCOPED_TRACE(i);
            const Box& b = boxes[i];
            const double lx = b.x + c.lightX, ly = b.y + c.lightY, lz = c.lightZ;
            // The shadow on the ground: the hull of the box's footprint and
            // of its top corners sent along rays from the light.
            std::vector<std::array<double, 2>> ground;
            for (int k = 0; k < 4; ++k) {
                const double x = b.x + ((k & 1) ? b.halfX : -b.halfX), y = b.y + ((k & 2) ? b.halfY : -b.halfY);
                ground.push_back({x, y});
                const double t = lz / (lz - b.height);
                ground.push_back({lx + (x - lx) * t, ly + (y - ly) * t});
            }
            std::vector<std::array<double, 2>> screen;
            for (const auto& g : ConvexHull(ground)) {
                double px = 0, py = 0;
                ASSERT_TRUE(ScreenPixel(g[0], g[1], 0, px, py));
                screen.push_back({px, py});
            }
            double cx = 0, cy = 0;
            for (const auto& s : screen)
                cx += s[0] / double(screen.size()), cy += s[1] / double(screen.size());
            EXPECT_TRUE(dark(int(std::lround(cx)), int(std::lround(cy))));
            // The dark pixels of this shadow (within a margin of its hull's
            // box) reach as far as the hull in every direction: the same
            // support, so corners and edges agree within 3 pixels.
            double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
            for (const auto& s : screen) {
                left = std::min(left, s[0]), right = std::max(right, s[0]);
                top = std::min(top, s[1]), bottom = std::max(bottom, s[1]);
            }
            const int x0 = std::max(0, int(left) - 12), x1 = std::min(width - 1, int(right) + 12);
            const int y0 = std::max(0, int(top) - 12), y1 = std::min(height - 1, int(bottom) + 12);
            for (int k = 0; k < 24; ++k) {
                const double dx = std::cos(k * M_PI / 12), dy = std::sin(k * M_PI / 12);
                double reach = -1e9, want = -1e9;
                for (int y = y0; y <= y1; ++y)
                    for (int x = x0; x <= x1; ++x)
                        if (dark(x, y))
                            reach = std::max(reach, x * dx + y * dy);
                for (const auto& corner : screen)
                    want = std::max(want, corner[0] * dx + corner[1] * dy);
                EXPECT_NEAR(reach, want, 3.0) << "direction " << k * 15 << " degrees";
            }
        }
    }
}

// The camera's services the world's drawing takes (the program installs
// the same from the world drawing).
void ToCameraFrame(const FixedVector& world, FixedVector& view)
{
    RotateVector(ViewState.transform.matrix, world - CurrentCamera->position, view);
}
const FixedMatrix* CameraRotation() { return &ViewState.transform.matrix; }
int AlwaysInView(const FixedVector&, Fixed) { return 1; }
// The front of the cloth red, its back green.
uint32_t SideColour(const FixedVector&, const uint8_t*, int back) { return back ? 0xFF00FF00u : 0xFFFF0000u; }

TEST_F(LightingGlTest, AFlagStandsWhereTheWorldPlacesItAndWavesInTheWind)
{
    InstallGraphicsWorldHooks();
    WorldDrawHooks hooks = GetWorldDrawHooks();
    hooks.toViewFrame = ToCameraFrame;
    hooks.viewMatrix = CameraRotation;
    hooks.sphereInView = AlwaysInView;
    hooks.lightVertexSide = SideColour;
    SetWorldDrawHooks(hooks);
    World world;
    world.textures.resize(1);
    world.textures[0].material = CreateMaterial(nullptr, 0, 0, 1, 0, nullptr);
    world.windY = 7;
    FlagObject flag;
    flag.x = FixedFromMetres(-1.0f);
    flag.y = FixedFromMetres(1.0f);
    flag.topHeight = 3.0f;
    flag.width = 2.0f;
    flag.height = 1.5f;
    flag.Init();

    auto drawAt = [&](uint8_t step) {
        BeginFrame();
        SetRenderStateCached(RsCullMode, CullNone);
        DrawFlagObject(flag, world, step);
        EndDeviceScene();
        return ReadBackBuffer();
    };
    auto at = [&](const std::vector<uint32_t>& pixels, double x, double y, double z) {
        double px = 0, py = 0;
        EXPECT_TRUE(ScreenPixel(x, y, z, px, py));
        return pixels[size_t(std::lround(py)) * size_t(DeviceWidth()) + size_t(std::lround(px))] & 0xFFFFFFu;
    };
    // At rest the cloth fills its rectangle beside the pole, and nothing
    // shows beyond it.
    const std::vector<uint32_t> rest = drawAt(0);
    for (const auto& p : {std::array<double, 2>{0.5, 0.5}, {0.2, 0.2}, {0.8, 0.8}, {0.1, 0.9}}) {
        const uint32_t colour = at(rest, -1.0 + 2.0 * p[0], 1.0, 3.0 - 1.5 * p[1]);
        EXPECT_TRUE(colour == 0xFF0000u || colour == 0x00FF00u) << std::hex << colour;
    }
    EXPECT_EQ(at(rest, 1.6, 1.0, 2.2), 0u);
    EXPECT_EQ(at(rest, 0.0, 1.0, 1.2), 0u);
    // In the wind it moves from frame to frame and blows downwind.
    std::vector<uint32_t> previous = rest;
    int changedFrames = 0;
    for (int frame = 1; frame <= 40; ++frame) {
        const std::vector<uint32_t> now = drawAt(uint8_t(frame * 4));
        changedFrames += now != previous;
        previous = now;
    }
    EXPECT_GE(changedFrames, 38);
    const double tipX = flag.points[FlagColumns - 1].position.x.raw / 65536.0;
    const double tipY = flag.points[FlagColumns - 1].position.y.raw / 65536.0;
    EXPECT_GT(tipY, 1.1) << "the free edge blows downwind";
    EXPECT_LT(tipX, 1.0);
}

} // namespace
