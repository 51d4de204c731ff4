// The OpenGL graphics back end, drawn on Mesa's software renderer inside a
// private X server: pixels checked against values computed from the device
// states, the vs.1.1 translation checked against the CPU evaluator, and a
// screenshot read back by an independent BMP parser.
#include <gtest/gtest.h>


#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gfx.h"
#include "platform/gfx_util.h"
#include "platform/vs11.h"
#include "support/gfx_vertices.h"
#include "support/process.h"
#include "support/shader_comparison.h"
#include "support/temp_folder.h"
#include "support/x_server.h"


using namespace platform;

namespace {

// A private X server on a display it chooses itself, for the whole run.
const auto* const Server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

// Width and height of the square back buffer, in pixels. Pixel() and the tests use it as the row
// length when they index a picture, which holds for the back buffer only; a smaller render target
// is indexed with its own width.
constexpr uint32_t Size = 64;

// The two batch layouts: world vertices (position, colour, one coordinate
// pair) and screen vertices (pixels, 1/w, colour, one pair).
constexpr uint32_t WorldFvf = FvfXyz | FvfDiffuse | FvfTex1;
// The flags and the vertex struct must describe the same bytes: Draw() takes the stride from the
// struct and the meaning of the fields from these flags, and nothing compares the two. Here that
// is four floats, a colour and two coordinates, 28 bytes; a world vertex takes 24.
constexpr uint32_t ScreenFvf = FvfXyzRhw | FvfDiffuse | FvfTex1;

// Float render states travel through the integer parameter of SetRenderState, so the bits are
// copied and not converted: 10.0f becomes 0x41200000, not 10.
uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Takes one 8-bit channel out of 0xAARRGGBB: shift 16 is red, 8 green, 0 blue. The result is
// signed so that the difference of two channels can go below zero before its absolute value is
// taken.
int Channel(uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 255); }

::testing::AssertionResult ColourNear(uint32_t actual, uint32_t expected, int tolerance = 2)
{
    // Each colour channel has to be within the tolerance on its own; alpha is not compared. The
    // first channel too far off ends the check, and the message shows both whole colours.
    for (int shift : {16, 8, 0})
        if (std::abs(Channel(actual, shift) - Channel(expected, shift)) > tolerance) {
            char text[64];
            std::snprintf(text, sizeof text, "got %06X, expected %06X", actual & 0xFFFFFF, expected & 0xFFFFFF);
            return ::testing::AssertionFailure() << text;
        }
    return ::testing::AssertionSuccess();
}

// Gives each test a new device with its own back buffer, depth buffer and two dynamic buffers, on
// a GL system that is kept between tests. SetUp leaves the states so plain that a pixel shows the
// vertex colour unchanged, and a test then sets just the states it is about. Draw() and
// ScreenRect() fill the shared buffers and draw, Pixels() and Pixel() read the result back.
class GlDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        system = KeptGlSystem();
        ASSERT_NE(system, nullptr) << "no OpenGL back end on the private X server";
        // The fixture takes a reference of its own, which TearDown gives back, so each test leaves
        // the kept system's count as it found it.
        system->AddRef();
        GfxPresentParams params;
        params.backBufferWidth = params.backBufferHeight = Size;
        params.backBufferFormat = FmtX8R8G8B8;
        params.enableAutoDepthStencil = true;
        params.autoDepthStencilFormat = FmtD24X8;
        ASSERT_EQ(system->CreateDevice(0, DeviceHal, nullptr, CreateHardwareVertexProcessing, params, &device),
                  GfxResult::Ok);
        // Room for 16384 of the larger screen vertices, and below for as many 16-bit indices. The
        // lists of a test have to fit; a quad costs four vertices and six indices.
        ASSERT_EQ(device->CreateVertexBuffer(16384 * 28, 0x218, 0, PoolDefault, &vertices), GfxResult::Ok);
        ASSERT_EQ(device->CreateIndexBuffer(16384 * 2, 0x218, FmtIndex16, PoolDefault, &indices), GfxResult::Ok);
        device->SetRenderState(RsLighting, 0);
        // The depth buffer exists but is not tested, so a later draw covers an earlier one until a
        // test turns the depth test on.
        device->SetRenderState(RsZEnable, 0);
        // Stage 0 hands the vertex colour and alpha through untouched. A test that switches to a
        // texture and then wants plain colours again has to set these states back itself.
        device->SetTextureStageState(0, TssColourArg1, TaDiffuse);
        device->SetTextureStageState(0, TssColourOp, TopSelectArg1);
        device->SetTextureStageState(0, TssAlphaArg1, TaDiffuse);
        device->SetTextureStageState(0, TssAlphaOp, TopSelectArg1);
    }
    void TearDown() override
    {
        // The buffers go before the device, and the device before the system it came from. The
        // null checks matter because TearDown also runs after a SetUp that stopped half way, and
        // after tests that have given the buffers back themselves.
        if (vertices)
            vertices->Release();
        if (indices)
            indices->Release();
        if (device) {
            // A count above zero would show that something still held a reference to the device
            // when the test ended.
            EXPECT_EQ(device->Release(), 0u);
        }
        if (system)
            system->Release();
    }

    // Draws the vertices with triangles and quads (a quad i0..i3 is the
    // triangles i0 i1 i2 and i2 i3 i0) as the batches do: dynamic buffers
    // locked with DISCARD, then one indexed triangle list.
    template <class Vertex>
    void Draw(uint32_t fvf, const std::vector<Vertex>& list, const std::vector<uint16_t>& triangles,
              const std::vector<uint16_t>& quads = {})
    {
        std::vector<uint16_t> all = triangles;
        // The quad 0 1 2 3 becomes 0 1 2 and 2 3 0, so both halves keep the winding of the quad
        // and culling treats them alike. An incomplete quad at the end of the list is dropped by
        // the q + 3 bound.
        for (size_t q = 0; q + 3 < quads.size(); q += 4)
            all.insert(all.end(), {quads[q], quads[q + 1], quads[q + 2], quads[q + 2], quads[q + 3], quads[q]});
        void* data = nullptr;
        // Each draw writes from the start of the buffer again. DISCARD declares the old contents
        // finished with, so an earlier draw need not be waited for.
        ASSERT_EQ(vertices->Lock(0, static_cast<uint32_t>(list.size() * sizeof(Vertex)), &data, LockDiscard),
                  GfxResult::Ok);
        std::memcpy(data, list.data(), list.size() * sizeof(Vertex));
        vertices->Unlock();
        ASSERT_EQ(indices->Lock(0, static_cast<uint32_t>(all.size() * 2), &data, LockDiscard), GfxResult::Ok);
        std::memcpy(data, all.data(), all.size() * 2);
        indices->Unlock();
        device->SetStreamSource(0, vertices, sizeof(Vertex));
        device->SetIndices(indices, 0);
        // A combination of vertex format flags in place of a shader handle selects the fixed
        // pipeline.
        device->SetVertexShader(fvf);
        ASSERT_EQ(device->DrawIndexedPrimitive(PrimTriangleList, 0, static_cast<uint32_t>(list.size()), 0,
                                               static_cast<uint32_t>(all.size() / 3)),
                  GfxResult::Ok);
    }

    // A screen rectangle from (left, top) to (right, bottom) in pixels.
    void ScreenRect(float left, float top, float right, float bottom, uint32_t colour, float z = 0.0f)
    {
        // The corners run clockwise from the top left, which the default culling keeps, and the
        // coordinates span the texture exactly once. Pixel centres lie on whole numbers, so
        // callers put edges on halves to cover whole pixels: -0.5 to 31.5 covers the pixels 0 to
        // 31.
        Draw<ScreenVertex>(ScreenFvf,
                           {{left, top, z, 1, colour, 0, 0},
                            {right, top, z, 1, colour, 1, 0},
                            {right, bottom, z, 1, colour, 1, 1},
                            {left, bottom, z, 1, colour, 0, 1}},
                           {}, {0, 1, 2, 3});
    }

    // The whole surface (default: the back buffer) as 0xAARRGGBB, rows top first.
    std::vector<uint32_t> Pixels(GfxSurface* surface = nullptr)
    {
        // A surface passed in stays the caller's. The back buffer fetched here comes with a
        // reference, which has to be released again at the end.
        bool own = surface == nullptr;
        if (own)
            device->GetBackBuffer(0, &surface);
        GfxSurfaceDesc desc;
        surface->GetDesc(desc);
        GfxLockedRect locked;
        std::vector<uint32_t> out;
        // The lock is asked for reading only, which a multisampled back buffer grants too, while
        // it refuses one that may write. If the lock fails the result is empty, not black.
        if (GfxSucceeded(surface->LockRect(locked, nullptr, LockReadOnly))) {
            int bytes = GfxFormatBytesPerPixel(desc.format);
            // Rows are stepped by the pitch, since a locked row may be longer than its pixels. The
            // result is packed without such gaps, so pixel (x, y) is found at y * width + x.
            for (uint32_t y = 0; y < desc.height; ++y)
                for (uint32_t x = 0; x < desc.width; ++x)
                    out.push_back(GfxPixelToArgb(desc.format, static_cast<const uint8_t*>(locked.bits) +
                                                                  y * locked.pitch + x * bytes));
            surface->UnlockRect();
        }
        if (own)
            surface->Release();
        return out;
    }
    // Reads back the whole back buffer for a single pixel; a test that looks at many does better
    // to take Pixels() once and index that.
    uint32_t Pixel(int x, int y) { return Pixels()[static_cast<size_t>(y) * Size + x]; }

    // Raw references owned by the fixture. Null means not created or already given back, and
    // TearDown goes by that, so a test that releases a buffer must also clear its pointer.
    GfxSystem* system = nullptr;
    GfxDevice* device = nullptr;
    GfxVertexBuffer* vertices = nullptr;
    GfxIndexBuffer* indices = nullptr;
};

// ---------------------------------------------------------------------------
// Clearing and where pre-transformed pixels land.

TEST_F(GlDeviceTest, ClearFillsTheViewportOnlyAndLocksReadRowsTopFirst)
{
    // The whole surface turns blue first, then the red clear goes through a viewport at (8, 4) of
    // 16 x 20 pixels, which covers columns 8 to 23 and rows 4 to 23. The probes are two opposite
    // corners inside it and one pixel beyond each of its sides. Rows read bottom first would put
    // the red into rows 40 to 59 and fail at (8, 4).
    device->Clear(0, nullptr, platform::ClearTarget | ClearZBuffer, 0xFF0000FF, 1.0f, 0);
    device->SetViewport(GfxViewport{8, 4, 16, 20, 0.0f, 1.0f});
    device->Clear(0, nullptr, platform::ClearTarget, 0xFFFF0000, 1.0f, 0);
    std::vector<uint32_t> pixels = Pixels();
    auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * Size + x] & 0xFFFFFF; };
    EXPECT_EQ(at(8, 4), 0xFF0000u);
    EXPECT_EQ(at(23, 23), 0xFF0000u);
    EXPECT_EQ(at(24, 23), 0x0000FFu);
    EXPECT_EQ(at(8, 24), 0x0000FFu);
    EXPECT_EQ(at(7, 4), 0x0000FFu);
    EXPECT_EQ(at(8, 3), 0x0000FFu);
}

TEST_F(GlDeviceTest, ScreenVerticesLandWithPixelCentresAtIntegers)
{
    device->Clear(0, nullptr, platform::ClearTarget, 0xFF000000, 1.0f, 0);
    // Adding makes coverage countable: a pixel drawn twice along the shared diagonal would read
    // 0x808080 instead of 0x404040, and a missed one would stay black.
    device->SetRenderState(RsAlphaBlendEnable, 1);
    device->SetRenderState(RsSrcBlend, BlendOne);
    device->SetRenderState(RsDestBlend, BlendOne);
    // Half a pixel outside every edge: each pixel exactly once, the shared
    // diagonal included.
    ScreenRect(-0.5f, -0.5f, Size - 0.5f, Size - 0.5f, 0xFF404040);
    // Corners on pixel centres 10 and 12: the top-left rule takes the
    // pixels 10 and 11 of each axis.
    ScreenRect(10.0f, 10.0f, 12.0f, 12.0f, 0xFF202020);
    std::vector<uint32_t> pixels = Pixels();
    int wrong = 0;
    for (uint32_t y = 0; y < Size; ++y)
        for (uint32_t x = 0; x < Size; ++x) {
            bool inner = x >= 10 && x <= 11 && y >= 10 && y <= 11;
            // 0x40 from the large rectangle plus 0x20 from the small one makes 0x60 where both
            // cover the pixel.
            uint32_t expected = inner ? 0x606060u : 0x404040u;
            // Every wrong pixel is counted, but only the first five are reported, so that a
            // picture gone wholly wrong does not flood the log.
            if ((pixels[y * Size + x] & 0xFFFFFF) != expected && wrong++ < 5)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << pixels[y * Size + x];
        }
    EXPECT_EQ(wrong, 0);
}

// The scissor rectangle limits draws to it (rows counted from the top as
// the viewport's), never a Clear; null lifts it, and so does making a
// target current. Outside the target it is held to the target.
TEST_F(GlDeviceTest, ScissorRectLimitsDrawsButNotClears)
{
    // Left and top belong to the rectangle, right and bottom do not: {8, 4, 20, 30} holds columns
    // 8 to 19 and rows 4 to 29.
    const auto inside = [](int x, int y, const GfxRect& r) {
        return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
    };
    const GfxRect rect{8, 4, 20, 30};
    device->Clear(0, nullptr, platform::ClearTarget, 0xFF000000, 1.0f, 0);
    ASSERT_EQ(device->SetScissorRect(&rect), GfxResult::Ok);
    // This clear runs with the rectangle already set and must still turn the whole surface blue.
    // The red draw after it then shows where the rectangle lets pixels through.
    device->Clear(0, nullptr, platform::ClearTarget, 0xFF0000FF, 1.0f, 0);
    ScreenRect(-0.5f, -0.5f, Size - 0.5f, Size - 0.5f, 0xFFFF0000);
    std::vector<uint32_t> pixels = Pixels();
    int wrong = 0;
    for (int y = 0; y < int(Size); ++y)
        for (int x = 0; x < int(Size); ++x)
            wrong += (pixels[size_t(y) * Size + size_t(x)] & 0xFFFFFF) != (inside(x, y, rect) ? 0xFF0000u : 0x0000FFu);
    EXPECT_EQ(wrong, 0) << "pixels not as the rectangle says";

    const GfxRect beyond{-10, 40, 500, 500};  // the bottom rows, across the whole width
    ASSERT_EQ(device->SetScissorRect(&beyond), GfxResult::Ok);
    ScreenRect(-0.5f, -0.5f, Size - 0.5f, Size - 0.5f, 0xFF00FF00);
    pixels = Pixels();
    // The rectangle is cut down to columns 0 to 63 and rows 40 to 63. Column 0 of the last row
    // therefore turns green, while row 39, just above, keeps its blue.
    EXPECT_EQ(pixels[size_t(Size - 1) * Size] & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(pixels[size_t(39) * Size] & 0xFFFFFF, 0x0000FFu);

    // Left equals right, so no pixel lies inside. Such a rectangle must block every draw and not
    // be mistaken for having none, which is what null means.
    const GfxRect empty{30, 30, 30, 40};
    device->SetScissorRect(&empty);
    ScreenRect(-0.5f, -0.5f, Size - 0.5f, Size - 0.5f, 0xFFFFFFFF);
    EXPECT_EQ(Pixels(), pixels) << "an empty rectangle lets nothing through";

    device->SetScissorRect(nullptr);
    ScreenRect(-0.5f, -0.5f, Size - 0.5f, Size - 0.5f, 0xFF00FF00);
    EXPECT_EQ(Pixel(0, 0) & 0xFFFFFF, 0x00FF00u) << "lifted";

    GfxSurface* backBuffer = nullptr;
    device->GetBackBuffer(0, &backBuffer);
    device->SetScissorRect(&rect);
    // The back buffer is already the current target, and setting it again still has to lift the
    // rectangle. Pixel (0, 0) lies outside that rectangle, so white there proves it.
    device->SetRenderTarget(backBuffer, nullptr);
    backBuffer->Release();
    ScreenRect(-0.5f, -0.5f, Size - 0.5f, Size - 0.5f, 0xFFFFFFFF);
    EXPECT_EQ(Pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu) << "a target made current lifts it";
}

// ---------------------------------------------------------------------------
// Culling: the winding is judged as the picture is seen (x right, y down).

TEST_F(GlDeviceTest, CullModesRemoveTheWindingTheyName)
{
    struct Case {
        uint32_t cull;
        bool clockwise;
        bool transformed;
        bool drawn;
    } cases[] = {
        {0, false, false, false}, // the device default: counter-clockwise culled
        {0, true, false, true},   {CullCcw, false, true, false}, {CullCcw, true, true, true},
        {CullCw, true, false, false}, {CullCw, false, false, true}, {CullCw, true, true, false},
        {CullNone, true, false, true}, {CullNone, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cull " << c.cull << (c.clockwise ? " clockwise" : " counter-clockwise")
                                        << (c.transformed ? " transformed" : " screen"));
        device->Clear(0, nullptr, platform::ClearTarget, 0xFF000000, 1.0f, 0);
        // A cull of 0 in the table leaves the state alone, and so tests the default. Those two
        // rows have to stay first, because each later row sets a mode that lasts into the next.
        if (c.cull)
            device->SetRenderState(RsCullMode, c.cull);
        if (c.transformed) {
            // Identity transforms: clip y is up, so (-1, 1) is the top-left.
            std::vector<WorldVertex> list = {{-1, 1, 0.5f, 0xFFFFFFFF, 0, 0},
                                             {1, 1, 0.5f, 0xFFFFFFFF, 0, 0},
                                             {1, -1, 0.5f, 0xFFFFFFFF, 0, 0}};
            // The index order alone sets the winding. 0 1 2 goes top left, top right, bottom
            // right, which is clockwise as seen; 0 2 1 is the same triangle the other way round.
            // The screen vertices below use the same corners in the same order.
            Draw(WorldFvf, list, c.clockwise ? std::vector<uint16_t>{0, 1, 2} : std::vector<uint16_t>{0, 2, 1});
        } else {
            std::vector<ScreenVertex> list = {{0, 0, 0, 1, 0xFFFFFFFF, 0, 0},
                                              {64, 0, 0, 1, 0xFFFFFFFF, 0, 0},
                                              {64, 64, 0, 1, 0xFFFFFFFF, 0, 0}};
            Draw(ScreenFvf, list, c.clockwise ? std::vector<uint16_t>{0, 1, 2} : std::vector<uint16_t>{0, 2, 1});
        }
        // (50, 10) lies in the upper right half of the picture, which the triangle covers in both
        // layouts, so one probe serves all rows.
        EXPECT_EQ(Pixel(50, 10) & 0xFFFFFF, c.drawn ? 0xFFFFFFu : 0u);
    }
}

// ---------------------------------------------------------------------------
// Blending, alpha test and fog, against values computed from the states.

float Factor(uint32_t blend, float src, float srcAlpha, float dst)
{
    // The blend factor for one channel, with all values from 0 to 1. Only the modes the tests use
    // are listed; any other yields -1, which no real factor can be. A new row in the preset table
    // may need a case here.
    switch (blend) {
    case BlendZero: return 0.0f;
    case BlendOne: return 1.0f;
    case BlendSrcColour: return src;
    case BlendSrcAlpha: return srcAlpha;
    case BlendInvSrcAlpha: return 1.0f - srcAlpha;
    case BlendDestColour: return dst;
    default: return -1.0f;
    }
}

// Computes the pixel the blend stage should give, per channel src * source factor + dst *
// destination factor. For alpha blending with alpha 0x60, 96 / 255 = 0.376, a red of 0xC0 over
// 0x30 gives 0.376 * 192 + 0.624 * 48 = 102, or 0x66. The result carries no alpha, so it is
// compared on the colour channels only.
uint32_t Blend(bool on, uint32_t srcBlend, uint32_t destBlend, uint32_t src, uint32_t dst)
{
    if (!on)
        return src & 0xFFFFFF;
    float alpha = static_cast<float>(src >> 24) / 255.0f;
    uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        float s = static_cast<float>(Channel(src, shift)) / 255.0f, d = static_cast<float>(Channel(dst, shift)) / 255.0f;
        float value = s * Factor(srcBlend, s, alpha, d) + d * Factor(destBlend, s, alpha, d);
        // The sum is cut to 1 before it is shifted into place; a larger value would carry into the
        // neighbouring channel.
        out |= static_cast<uint32_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)) << shift;
    }
    return out;
}

TEST_F(GlDeviceTest, BlendPresetsGiveTheirFormula)
{
    struct Case {
        const char* name;
        bool on;
        uint32_t src, dest;
    } cases[] = {
        {"opaque", false, BlendSrcAlpha, BlendInvSrcAlpha},
        {"alpha blended", true, BlendSrcAlpha, BlendInvSrcAlpha},
        {"additive", true, BlendSrcAlpha, BlendOne},
        {"shadow multiply", true, BlendZero, BlendSrcColour},
        {"destination colour", true, BlendDestColour, BlendZero},
    };
    // Within each colour the three channels differ, so that swapped channels or factors change the
    // result.
    const uint32_t background = 0xFF3080C0, colour = 0x60C06020;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device->Clear(0, nullptr, platform::ClearTarget, background, 1.0f, 0);
        // The opaque row sets blend factors as well, which must have no effect while blending is
        // off.
        device->SetRenderState(RsAlphaBlendEnable, c.on);
        device->SetRenderState(RsSrcBlend, c.src);
        device->SetRenderState(RsDestBlend, c.dest);
        ScreenRect(-0.5f, -0.5f, 31.5f, 31.5f, colour);
        EXPECT_TRUE(ColourNear(Pixel(10, 10), Blend(c.on, c.src, c.dest, colour, background)));
        // The rectangle covers only columns and rows 0 to 31, so the background at (40, 40) has to
        // be exactly as cleared, whatever the blend states are.
        EXPECT_EQ(Pixel(40, 40) & 0xFFFFFF, background & 0xFFFFFF);
    }
}

TEST_F(GlDeviceTest, AlphaTestComparesTheAlphaByteWithTheReference)
{
    device->SetRenderState(RsAlphaTestEnable, 1);
    device->SetRenderState(RsAlphaRef, 128);
    device->SetRenderState(RsAlphaFunc, CmpGreaterEqual);
    // 127, 128 and 129 stand on and around the reference, so a comparison off by one, or "greater"
    // in place of "greater or equal", would fail.
    for (uint32_t alpha : {0u, 127u, 128u, 129u, 255u}) {
        SCOPED_TRACE(alpha);
        device->Clear(0, nullptr, platform::ClearTarget, 0xFF000000, 1.0f, 0);
        ScreenRect(-0.5f, -0.5f, 31.5f, 31.5f, (alpha << 24) | 0xFFFFFF);
        EXPECT_EQ(Pixel(10, 10) & 0xFFFFFF, alpha >= 128 ? 0xFFFFFFu : 0u);
    }
    // The texture's alpha is tested the same way.
    GfxTexture* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(2, 1, 1, 0, FmtA8R8G8B8, PoolManaged, &texture), GfxResult::Ok);
    GfxLockedRect locked;
    ASSERT_EQ(texture->LockRect(0, locked, nullptr, 0), GfxResult::Ok);
    // One texel on each side of the reference: alpha 0x7F is 127 and fails, 0x80 is 128 and
    // passes.
    uint32_t texels[2] = {0x7FFF0000, 0x8000FF00};
    std::memcpy(locked.bits, texels, sizeof texels);
    texture->UnlockRect(0);
    device->SetTexture(0, texture);
    device->SetTextureStageState(0, TssColourArg1, TaTexture);
    device->SetTextureStageState(0, TssAlphaArg1, TaTexture);
    device->Clear(0, nullptr, platform::ClearTarget, 0xFF000000, 1.0f, 0);
    // Stretches the two texels over the 64 pixels of the top row. Columns 0 to 31 take the red
    // texel, which is rejected and leaves black, and columns 32 to 63 take the green one.
    ScreenRect(-0.5f, -0.5f, 63.5f, 0.5f, 0xFFFFFFFF);
    EXPECT_EQ(Pixel(10, 0) & 0xFFFFFF, 0u);
    EXPECT_EQ(Pixel(50, 0) & 0xFFFFFF, 0x00FF00u);
    // The stage lets go of the texture before the test gives up its own reference.
    device->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(GlDeviceTest, LinearFogFollowsTheEyeDepth)
{
    const float start = 10.0f, end = 50.0f;
    const uint32_t fogColour = 0x00204080, colour = 0xFFF0C020;
    GfxMatrix projection;
    // An orthographic projection keeps the quad the same size at any depth, with -1 to 1 filling
    // the target, so only the fog changes between rounds. The range 0 to 100 holds all four
    // depths; outside it the quad would be clipped away.
    GfxMatrixOrthoLH(projection, 2.0f, 2.0f, 0.0f, 100.0f);
    device->SetTransform(TransformProjection, projection);
    device->SetRenderState(RsFogEnable, 1);
    device->SetRenderState(RsFogColour, fogColour);
    device->SetRenderState(RsFogVertexMode, FogLinear);
    device->SetRenderState(RsFogStart, FloatBits(start));
    device->SetRenderState(RsFogEnd, FloatBits(end));
    for (float depth : {5.0f, 20.0f, 42.0f, 60.0f}) {
        SCOPED_TRACE(depth);
        device->Clear(0, nullptr, platform::ClearTarget, 0xFF000000, 1.0f, 0);
        std::vector<WorldVertex> quad = {{-1, 1, depth, colour, 0, 0},
                                         {1, 1, depth, colour, 0, 0},
                                         {1, -1, depth, colour, 0, 0},
                                         {-1, -1, depth, colour, 0, 0}};
        Draw(WorldFvf, quad, {}, {0, 1, 2, 3});
        // The share of the quad's own colour: depth 20 gives (50 - 20) / 40 = 0.75 and depth 42
        // gives 0.2. Depth 5 would give 1.125 and depth 60 would give -0.25, which are cut to 1
        // and 0, plain colour before the start and plain fog past the end.
        float f = std::clamp((end - depth) / (end - start), 0.0f, 1.0f);
        uint32_t expected = 0;
        for (int shift : {16, 8, 0})
            expected |= static_cast<uint32_t>(std::lround(f * Channel(colour, shift) +
                                                          (1.0f - f) * Channel(fogColour, shift)))
                        << shift;
        EXPECT_TRUE(ColourNear(Pixel(32, 32), expected));
    }
    // Screen vertices take no fog.
    ScreenRect(-0.5f, -0.5f, 8.5f, 8.5f, colour);
    // Fog is still switched on here, and the tolerance of 0 makes even a trace of it fail.
    EXPECT_TRUE(ColourNear(Pixel(4, 4), colour, 0));
}

TEST_F(GlDeviceTest, DepthTestKeepsTheNearerSurface)
{
    device->SetRenderState(RsZEnable, 1);
    device->Clear(0, nullptr, platform::ClearTarget | ClearZBuffer, 0xFF000000, 1.0f, 0);
    // The nearer rectangle is drawn first on purpose. Without a working depth test the second,
    // larger one would simply cover it, and (20, 20) would be red.
    ScreenRect(-0.5f, -0.5f, 40.5f, 40.5f, 0xFF00FF00, 0.25f);
    ScreenRect(-0.5f, -0.5f, 63.5f, 63.5f, 0xFFFF0000, 0.5f); // behind: only shows outside
    EXPECT_EQ(Pixel(20, 20) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(Pixel(50, 50) & 0xFFFFFF, 0xFF0000u);
}

// ---------------------------------------------------------------------------
// Textures, the world and screen batches, and render targets.

GfxTexture* MakeCheckerTexture(GfxDevice* device, uint32_t format, const uint32_t (&argb)[4])
{
    // Writes the four colours in reading order: i / 2 is the row and i % 2 the column, so entry 3
    // ends up bottom right. Each colour is converted to the texture's format on the way. The
    // caller owns the texture and must release it; null means it could not be created.
    GfxTexture* texture = nullptr;
    if (!GfxSucceeded(device->CreateTexture(2, 2, 1, 0, format, PoolManaged, &texture)))
        return nullptr;
    GfxLockedRect locked;
    texture->LockRect(0, locked, nullptr, 0);
    int bytes = GfxFormatBytesPerPixel(format);
    for (int i = 0; i < 4; ++i)
        GfxArgbToPixel(format, argb[i],
                       static_cast<uint8_t*>(locked.bits) + (i / 2) * locked.pitch + (i % 2) * bytes);
    texture->UnlockRect(0);
    return texture;
}

TEST_F(GlDeviceTest, BatchesDrawTexturedAndPlainTrianglesAndQuads)
{
    // Every channel is either 0 or 255, values that the 16-bit format keeps exactly as well, so
    // one set of expected pixels serves all three formats.
    const uint32_t texels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    for (uint32_t format : {FmtA8R8G8B8, FmtR5G6B5, FmtX8R8G8B8}) {
        SCOPED_TRACE(format);
        GfxTexture* texture = MakeCheckerTexture(device, format, texels);
        ASSERT_NE(texture, nullptr);
        device->Clear(0, nullptr, platform::ClearTarget, 0xFF000000, 1.0f, 0);
        // Screen batch: a textured quad modulated by a grey diffuse, with
        // point sampling, top-left texel at the top-left.
        device->SetTexture(0, texture);
        // Modulating multiplies the texel by the diffuse colour: 255 * 128 / 255 = 128, so the red
        // texel shows as 0x800000 and the white one as 0x808080.
        device->SetTextureStageState(0, TssColourOp, TopModulate);
        device->SetTextureStageState(0, TssColourArg1, TaTexture);
        device->SetTextureStageState(0, TssColourArg2, TaDiffuse);
        ScreenRect(-0.5f, -0.5f, 31.5f, 31.5f, 0xFF808080);
        // World batch: an untextured triangle in the lower right quarter.
        device->SetTexture(0, nullptr);
        // Argument 2 is still the diffuse colour set for the quad above, so selecting it gives the
        // plain vertex colour although argument 1 names a texture that is no longer there.
        device->SetTextureStageState(0, TssColourOp, TopSelectArg2);
        std::vector<WorldVertex> triangle = {{0.1f, -0.1f, 0.5f, 0xFFFFFF00, 0, 0},
                                             {0.9f, -0.1f, 0.5f, 0xFFFFFF00, 0, 0},
                                             {0.9f, -0.9f, 0.5f, 0xFFFFFF00, 0, 0}};
        Draw(WorldFvf, triangle, {0, 1, 2});
        std::vector<uint32_t> pixels = Pixels();
        auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * Size + x]; };
        EXPECT_TRUE(ColourNear(at(8, 8), 0x800000));
        EXPECT_TRUE(ColourNear(at(24, 8), 0x008000));
        EXPECT_TRUE(ColourNear(at(8, 24), 0x000080));
        EXPECT_TRUE(ColourNear(at(24, 24), 0x808080));
        // The triangle spans about pixels 35 to 61 on both axes and fills the upper right half of
        // that square. (58, 36) is inside it; (36, 58) is in the half left out and stays black.
        EXPECT_EQ(at(58, 36) & 0xFFFFFF, 0xFFFF00u);
        EXPECT_EQ(at(36, 58) & 0xFFFFFF, 0u);
        device->SetTextureStageState(0, TssColourOp, TopSelectArg1);
        device->SetTextureStageState(0, TssColourArg1, TaDiffuse);
        texture->Release();
    }
}

TEST_F(GlDeviceTest, CompressedTexturesSampleTheirBlocks)
{
    // One DXT1 block: colour 0 red, colour 1 blue, the left half of each row
    // index 0 and the right half index 1.
    GfxTexture* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, FmtDxt1, PoolManaged, &texture), GfxResult::Ok);
    GfxLockedRect locked;
    ASSERT_EQ(texture->LockRect(0, locked, nullptr, 0), GfxResult::Ok);
    const uint8_t block[8] = {0x00, 0xF8, 0x1F, 0x00, 0x50, 0x50, 0x50, 0x50};
    std::memcpy(locked.bits, block, sizeof block);
    texture->UnlockRect(0);
    device->SetTexture(0, texture);
    device->SetTextureStageState(0, TssColourArg1, TaTexture);
    device->Clear(0, nullptr, platform::ClearTarget, 0xFF000000, 1.0f, 0);
    ScreenRect(-0.5f, -0.5f, 63.5f, 63.5f, 0xFFFFFFFF);
    device->SetTexture(0, nullptr);
    texture->Release();
    // The block's four texels are spread over 64 pixels, 16 each, so column 8 falls in the first
    // texel of its row and column 56 in the last.
    EXPECT_EQ(Pixel(8, 40) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(Pixel(56, 40) & 0xFFFFFF, 0x0000FFu);
}

TEST_F(GlDeviceTest, LongBatchRelocksWithoutOverwrite)
{
    // 8192 vertices written with DISCARD, then more behind them with
    // NOOVERWRITE, drawn as one list: every quad lands.
    device->Clear(0, nullptr, platform::ClearTarget, 0xFF000000, 1.0f, 0);
    std::vector<ScreenVertex> list;
    std::vector<uint16_t> quads;
    // One quad per pixel, in rows of 64. The first 2048 quads fill rows 0 to 31 and use 2048 * 4 =
    // 8192 vertices, exactly those of the first lock; the other 52 go to row 32, columns 0 to 51.
    // The colour thus tells which of the two locks a quad came from, and moving the split means
    // moving the 2048 too.
    for (uint32_t i = 0; i < 2100; ++i) {
        float x = static_cast<float>(i % 64), y = static_cast<float>((i / 64) % 64);
        uint32_t colour = i < 2048 ? 0xFF000040 : 0xFF400000;
        // The largest index is 2100 * 4 - 1 = 8399, well within 16 bits.
        auto base = static_cast<uint16_t>(list.size());
        list.push_back({x - 0.5f, y - 0.5f, 0, 1, colour, 0, 0});
        list.push_back({x + 0.5f, y - 0.5f, 0, 1, colour, 0, 0});
        list.push_back({x + 0.5f, y + 0.5f, 0, 1, colour, 0, 0});
        list.push_back({x - 0.5f, y + 0.5f, 0, 1, colour, 0, 0});
        quads.insert(quads.end(), {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2),
                                   static_cast<uint16_t>(base + 3)});
    }
    std::vector<uint16_t> all;
    for (size_t q = 0; q < quads.size(); q += 4)
        all.insert(all.end(), {quads[q], quads[q + 1], quads[q + 2], quads[q + 2], quads[q + 3], quads[q]});
    // Draw() cannot be used here, since it writes all its vertices in a single lock and this test
    // is about two.
    const uint32_t split = 8192;
    void* data = nullptr;
    ASSERT_EQ(vertices->Lock(0, split * sizeof(ScreenVertex), &data, LockDiscard), GfxResult::Ok);
    std::memcpy(data, list.data(), split * sizeof(ScreenVertex));
    vertices->Unlock();
    size_t rest = list.size() - split;
    // Starts right behind the bytes already written. NOOVERWRITE promises to leave those alone, so
    // the first 8192 vertices must survive this lock; a second DISCARD could lose them before they
    // are drawn.
    ASSERT_EQ(vertices->Lock(split * sizeof(ScreenVertex), static_cast<uint32_t>(rest * sizeof(ScreenVertex)), &data,
                             LockNoOverwrite),
              GfxResult::Ok);
    std::memcpy(data, list.data() + split, rest * sizeof(ScreenVertex));
    vertices->Unlock();
    ASSERT_EQ(indices->Lock(0, static_cast<uint32_t>(all.size() * 2), &data, LockDiscard), GfxResult::Ok);
    std::memcpy(data, all.data(), all.size() * 2);
    indices->Unlock();
    device->SetStreamSource(0, vertices, sizeof(ScreenVertex));
    device->SetIndices(indices, 0);
    device->SetVertexShader(ScreenFvf);
    // Adding onto black shows both kinds of fault: a lost quad stays black, and one drawn twice
    // would read 0x80 instead of 0x40.
    device->SetRenderState(RsAlphaBlendEnable, 1);
    device->SetRenderState(RsSrcBlend, BlendOne);
    device->SetRenderState(RsDestBlend, BlendOne);
    ASSERT_EQ(device->DrawIndexedPrimitive(PrimTriangleList, 0, static_cast<uint32_t>(list.size()), 0,
                                           static_cast<uint32_t>(all.size() / 3)),
              GfxResult::Ok);
    EXPECT_EQ(Pixel(0, 0) & 0xFFFFFF, 0x000040u);
    std::vector<uint32_t> pixels = Pixels();
    EXPECT_EQ(pixels[31 * Size + 63] & 0xFFFFFF, 0x000040u); // vertices 8188..8191
    EXPECT_EQ(pixels[32 * Size + 0] & 0xFFFFFF, 0x400000u);  // vertices 8192.. behind the relock
    EXPECT_EQ(pixels[32 * Size + 51] & 0xFFFFFF, 0x400000u); // the last quad
    // The last quad, number 2099, stands at column 2099 - 2048 = 51, so column 52 has none.
    EXPECT_EQ(pixels[32 * Size + 52] & 0xFFFFFF, 0u);
}

TEST_F(GlDeviceTest, RenderedTexturesReadAndSampleUpright)
{
    GfxTexture* target = nullptr;
    ASSERT_EQ(device->CreateTexture(16, 16, 1, UsageRenderTarget, FmtA8R8G8B8, PoolDefault, &target), GfxResult::Ok);
    GfxSurface* level = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &level), GfxResult::Ok);
    GfxSurface* backBuffer = nullptr;
    GfxSurface* depthSurface = nullptr;
    // Both surfaces are fetched while they are still current, so that they can be set again after
    // the drawing into the texture. Each fetch brings a reference that has to be given back before
    // the reset below.
    device->GetBackBuffer(0, &backBuffer);
    device->GetDepthStencilSurface(&depthSurface);
    ASSERT_EQ(device->SetRenderTarget(level, nullptr), GfxResult::Ok);
    GfxViewport viewport;
    device->GetViewport(viewport);
    // Making a target current also sets the viewport to the whole of it, so the 64 pixels of the
    // back buffer do not carry over.
    EXPECT_EQ(viewport.width, 16u);
    device->Clear(0, nullptr, platform::ClearTarget, 0xFF00FF00, 1.0f, 0);
    ScreenRect(-0.5f, -0.5f, 15.5f, 7.5f, 0xFFFF0000); // the top half
    std::vector<uint32_t> texels = Pixels(level);
    // Index 0 is the top left texel and 15 * 16 the first one of the bottom row. OpenGL counts
    // rows from the bottom, so a missing flip would swap the two colours here.
    EXPECT_EQ(texels[0] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(texels[15 * 16] & 0xFFFFFF, 0x00FF00u);

    ASSERT_EQ(device->SetRenderTarget(backBuffer, depthSurface), GfxResult::Ok);
    device->Clear(0, nullptr, platform::ClearTarget, 0xFF000000, 1.0f, 0);
    device->SetTexture(0, target);
    device->SetTextureStageState(0, TssColourArg1, TaTexture);
    ScreenRect(-0.5f, -0.5f, 63.5f, 63.5f, 0xFFFFFFFF);
    device->SetTexture(0, nullptr);
    // The same check by sampling: row 8 lies in the upper half and row 56 in the lower, so a
    // texture drawn upside down fails even if reading it back was right.
    EXPECT_EQ(Pixel(32, 8) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(Pixel(32, 56) & 0xFFFFFF, 0x00FF00u);

    // A reset waits until every default-pool resource is gone.
    GfxPresentParams params;
    params.backBufferWidth = params.backBufferHeight = 32;
    params.backBufferFormat = FmtX8R8G8B8;
    backBuffer->Release();
    depthSurface->Release();
    level->Release();
    // The device has to let go of the buffers as well; only then does releasing them below give up
    // the last reference to each.
    device->SetStreamSource(0, nullptr, 0);
    device->SetIndices(nullptr, 0);
    vertices->Release();
    vertices = nullptr;
    indices->Release();
    indices = nullptr;
    // By now the render target texture is the one default-pool resource still held, so it alone
    // causes the refusal. The same parameters succeed as soon as it is released.
    EXPECT_EQ(device->Reset(params), GfxResult::InvalidCall);
    target->Release();
    EXPECT_EQ(device->Reset(params), GfxResult::Ok);
    device->GetBackBuffer(0, &backBuffer);
    GfxSurfaceDesc desc;
    backBuffer->GetDesc(desc);
    EXPECT_EQ(desc.width, 32u);
    backBuffer->Release();
    uint32_t cull = 0;
    // Never set by this test, the state reads as the device default after a reset:
    // counter-clockwise triangles are culled.
    device->GetRenderState(RsCullMode, cull);
    EXPECT_EQ(cull, static_cast<uint32_t>(CullCcw));
}

TEST_F(GlDeviceTest, SmallRenderTargetsInSixteenBitsReadBack)
{
    GfxSurface* target = nullptr;
    ASSERT_EQ(device->CreateRenderTarget(2, 2, FmtR5G6B5, MultiSampleNone, true, &target), GfxResult::Ok);
    ASSERT_EQ(device->SetRenderTarget(target, nullptr), GfxResult::Ok);
    device->Clear(0, nullptr, platform::ClearTarget, 0xFF0000FF, 1.0f, 0);
    // From 0.5 to 1.5 is column 1 alone, and from -0.5 to 0.5 is row 0 alone.
    ScreenRect(0.5f, -0.5f, 1.5f, 0.5f, 0xFFFF0000); // the top right pixel
    std::vector<uint32_t> pixels = Pixels(target);
    ASSERT_EQ(pixels.size(), 4u);
    // In a picture two pixels wide, index 1 is the top right and index 3 the bottom right. Pure
    // red and blue lose nothing in 16 bits, so the comparison is exact.
    EXPECT_EQ(pixels[0] & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(pixels[1] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(pixels[3] & 0xFFFFFF, 0x0000FFu);
    GfxSurface* backBuffer = nullptr;
    device->GetBackBuffer(0, &backBuffer);
    // The device is moved back to its own back buffer before the target is released, so that it is
    // not left drawing into a surface the test has given up.
    device->SetRenderTarget(backBuffer, nullptr);
    backBuffer->Release();
    target->Release();
}

TEST_F(GlDeviceTest, BackBufferSavesAsABmpAStandardReaderAccepts)
{
    TempFolder folder;
    device->Clear(0, nullptr, platform::ClearTarget, 0xFF102030, 1.0f, 0);
    ScreenRect(0.5f, -0.5f, 1.5f, 0.5f, 0xFFFF8000); // pixel (1, 0), the top row
    // The picture is saved after it was presented, so the back buffer must still hold it then.
    ASSERT_EQ(device->Present(), GfxResult::Ok);
    GfxSurface* backBuffer = nullptr;
    device->GetBackBuffer(0, &backBuffer);
    ASSERT_EQ(GfxSaveSurfaceToBmp("shot.bmp", backBuffer), GfxResult::Ok);
    backBuffer->Release();
    // Reads the file with nothing but Python's struct module, so that the writer is not checked by
    // its own code. BMP rows are stored bottom up, padded to a multiple of 4 bytes, with blue
    // first, and px() undoes all three: 64 pixels of 24 bits make rows of 192 bytes, which need no
    // padding.
    const char* script =
        "import struct,sys\n"
        "d=open('shot.bmp','rb').read()\n"
        "assert d[:2]==b'BM'\n"
        "size,off=struct.unpack('<I4xI',d[2:14])\n"
        "hs,w,h,planes,bpp,comp=struct.unpack('<IiiHHI',d[14:34])\n"
        "assert size==len(d) and hs==40 and planes==1 and comp==0\n"
        "row=(w*bpp//8+3)&~3\n"
        "def px(x,y):\n"
        " p=off+(h-1-y)*row+x*3\n"
        " return '%02x%02x%02x'%(d[p+2],d[p+1],d[p])\n"
        "print(w,h,bpp,px(1,0),px(0,0),px(1,1))\n";
    folder.WriteFile("check.py", script);
    ProcessResult result = RunProcess(QV_PYTHON, {"check.py"}, folder.Path());
    // A failed assertion in the script ends Python with a nonzero code, and the message then shows
    // its output.
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(result.output, "64 64 24 ff8000 102030 102030\n");
}

// Antialiasing: a back buffer of n samples per pixel shades the pixels
// along an edge by how many of their samples it covers, so that an edge
// shows at most n + 1 levels between the two colours (two without
// samples); counts the system does not offer are refused and leave the
// device as it was.
TEST_F(GlDeviceTest, MultisampledBackBuffersShadeEdgesByTheirSampleCount)
{
    // Starts with the count for no samples, so the loop below tests the plain back buffer as well;
    // the system is then asked about each count from 2 to 16.
    std::vector<uint32_t> counts = {MultiSampleNone};
    for (uint32_t n = 2; n <= 16; ++n)
        if (system->CheckDeviceMultiSampleType(0, DeviceHal, FmtX8R8G8B8, true, n) == GfxResult::Ok)
            counts.push_back(n);
    EXPECT_GT(counts.size(), 1u) << "Mesa's software renderer draws with 4 samples";
    EXPECT_NE(system->CheckDeviceMultiSampleType(0, DeviceHal, FmtX8R8G8B8, true, 17), GfxResult::Ok);

    // A reset needs the default-pool buffers given back first.
    auto releaseBuffers = [&] {
        device->SetStreamSource(0, nullptr, 0);
        device->SetIndices(nullptr, 0);
        vertices->Release();
        indices->Release();
        vertices = nullptr;
        indices = nullptr;
    };
    // A reset puts the states back to their defaults and needs the buffers gone, so both are set
    // up again here the way SetUp does. That happens even when the reset fails; the caller judges
    // the returned result. A state added to SetUp that these draws need has to be added here too.
    auto resetWith = [&](uint32_t samples) {
        releaseBuffers();
        GfxPresentParams params;
        params.backBufferWidth = params.backBufferHeight = Size;
        params.backBufferFormat = FmtX8R8G8B8;
        params.enableAutoDepthStencil = true;
        params.autoDepthStencilFormat = FmtD24X8;
        params.multiSampleType = samples;
        const GfxResult result = device->Reset(params);
        EXPECT_EQ(device->CreateVertexBuffer(16384 * 28, 0x218, 0, PoolDefault, &vertices), GfxResult::Ok);
        EXPECT_EQ(device->CreateIndexBuffer(16384 * 2, 0x218, FmtIndex16, PoolDefault, &indices), GfxResult::Ok);
        device->SetRenderState(RsLighting, 0);
        device->SetRenderState(RsZEnable, 0);
        device->SetTextureStageState(0, TssColourArg1, TaDiffuse);
        device->SetTextureStageState(0, TssColourOp, TopSelectArg1);
        device->SetTextureStageState(0, TssAlphaArg1, TaDiffuse);
        device->SetTextureStageState(0, TssAlphaOp, TopSelectArg1);
        return result;
    };
    for (uint32_t samples : counts) {
        SCOPED_TRACE(samples);
        ASSERT_EQ(resetWith(samples), GfxResult::Ok);
        device->Clear(0, nullptr, platform::ClearTarget, 0xFF000000, 1.0f, 0);
        // A long shallow edge crosses pixels at every coverage.
        Draw<ScreenVertex>(ScreenFvf,
                           {{-0.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0, 0},
                            {Size - 0.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0, 0},
                            {-0.5f, 23.3f, 0, 1, 0xFFFFFFFF, 0, 0}},
                           {0, 1, 2});
        ASSERT_EQ(device->Present(), GfxResult::Ok);
        std::vector<int> levels;
        // Collects the distinct red values. White on black gives greys only, so one channel is
        // enough. With 4 samples a pixel has 0, 1, 2, 3 or 4 of them covered, which makes at most
        // 5 levels.
        for (uint32_t pixel : Pixels())
            if (std::find(levels.begin(), levels.end(), Channel(pixel, 16)) == levels.end())
                levels.push_back(Channel(pixel, 16));
        if (samples == MultiSampleNone) {
            EXPECT_EQ(levels.size(), 2u);
        } else {
            EXPECT_GT(levels.size(), 2u) << "the edge is not shaded";
            EXPECT_LE(levels.size(), samples + 1) << "more levels than samples can make";
            // What is written into a lock would never reach the samples.
            GfxSurface* backBuffer = nullptr;
            device->GetBackBuffer(0, &backBuffer);
            GfxLockedRect locked;
            // Pixels() has just locked this same back buffer for reading and got its contents;
            // without the read-only flag the lock must be refused.
            EXPECT_EQ(backBuffer->LockRect(locked, nullptr, 0), GfxResult::InvalidCall);
            backBuffer->Release();
        }
    }
    // A count not offered is refused before anything is released.
    uint32_t missing = 3;
    // Finds the lowest count from 3 up that was not offered. Should all of them be offered, it
    // stops at 17, which was checked above to be refused.
    while (missing <= 16 && std::find(counts.begin(), counts.end(), missing) != counts.end())
        ++missing;
    // With the buffers still held the reset would be refused for that reason alone, so they go
    // first and leave the sample count as the only cause.
    releaseBuffers();
    GfxPresentParams refused;
    refused.backBufferWidth = refused.backBufferHeight = Size;
    refused.backBufferFormat = FmtX8R8G8B8;
    refused.multiSampleType = missing;
    EXPECT_EQ(device->Reset(refused), GfxResult::InvalidCall);
    // Clearing and reading back need no buffers, so they can show that the device still works
    // after the refusal. The buffer pointers stay null, which TearDown allows for.
    device->Clear(0, nullptr, platform::ClearTarget, 0xFF102030, 1.0f, 0);
    EXPECT_TRUE(ColourNear(Pixel(5, 5), 0xFF102030));
}

TEST(GlSystemTest, DeviceDrawsIntoAWindowItIsGiven)
{
    ASSERT_NE(KeptGlSystem(), nullptr);
    WindowHandle window = GfxGlOpenWindow("Quorvan test", 320, 240, true);
    ASSERT_NE(window, nullptr);
    GfxPresentParams params;
    // Half the window's size in each direction: the back buffer need not match the window it is
    // shown in.
    params.backBufferWidth = 160;
    params.backBufferHeight = 120;
    params.deviceWindow = window;
    GfxDevice* device = nullptr;
    // The parameters name no back buffer format, so the device picks one and writes it back into
    // them, where the next check reads it.
    ASSERT_EQ(KeptGlSystem()->CreateDevice(0, DeviceHal, window, CreateHardwareVertexProcessing, params, &device),
              GfxResult::Ok);
    EXPECT_EQ(params.backBufferFormat, static_cast<uint32_t>(FmtX8R8G8B8)); // the desktop's
    device->Clear(0, nullptr, platform::ClearTarget, 0xFF336699, 1.0f, 0);
    EXPECT_EQ(device->BeginScene(), GfxResult::Ok);
    // Presenting between BeginScene and EndScene is refused, and the same call succeeds once the
    // scene has been ended.
    EXPECT_EQ(device->Present(), GfxResult::InvalidCall); // not inside a scene
    EXPECT_EQ(device->EndScene(), GfxResult::Ok);
    EXPECT_EQ(device->Present(), GfxResult::Ok);
    EXPECT_EQ(device->TestCooperativeLevel(), GfxResult::Ok);
    // The device draws into the window, so it is released before the window is closed.
    EXPECT_EQ(device->Release(), 0u);
    GfxGlCloseWindow(window);
}

TEST(GlSystemTest, AdaptersComeFromTheDisplayAndTheRenderer)
{
    // Creates a system of its own instead of borrowing the kept one, and therefore has to release
    // it at the end.
    GfxSystem* system = CreateGfxSystem(GfxBackEnd::OpenGl);
    ASSERT_NE(system, nullptr);
    ASSERT_GE(system->GetAdapterCount(), 1u);
    GfxAdapterIdentifier identifier;
    ASSERT_EQ(system->GetAdapterIdentifier(0, 0, identifier), GfxResult::Ok);
    // llvmpipe is Mesa's software rasteriser; finding its name shows that the tests do not run on
    // the machine's graphics card.
    EXPECT_NE(std::string(identifier.description).find("llvmpipe"), std::string::npos) << identifier.description;
    GfxDisplayMode desktop;
    ASSERT_EQ(system->GetAdapterDisplayMode(0, desktop), GfxResult::Ok);
    // The screen size of the private X server, whatever monitor the machine has.
    EXPECT_EQ(desktop.width, 1024u);
    EXPECT_EQ(desktop.height, 768u);
    EXPECT_EQ(desktop.format, static_cast<uint32_t>(FmtX8R8G8B8));
    ASSERT_GE(system->GetAdapterModeCount(0), 1u);
    GfxDisplayMode mode;
    EXPECT_EQ(system->EnumAdapterModes(0, 0, mode), GfxResult::Ok);
    // Modes are numbered from 0, so the count itself is the first number past the end.
    EXPECT_EQ(system->EnumAdapterModes(0, system->GetAdapterModeCount(0), mode), GfxResult::InvalidCall);
    GfxCaps caps;
    ASSERT_EQ(system->GetDeviceCaps(0, DeviceHal, caps), GfxResult::Ok);
    EXPECT_EQ(caps.vertexShaderVersion, VertexShaderVersion(1, 1));
    EXPECT_NE(caps.devCaps & DevCapsHwTransformAndLight, 0u);
    EXPECT_EQ(caps.maxTextureWidth, 4096u);
    EXPECT_EQ(system->CheckDeviceType(0, DeviceHal, FmtX8R8G8B8, FmtX8R8G8B8, false), GfxResult::Ok);
    // A 16-bit back buffer does not go with the 32-bit desktop, though the table below accepts the
    // same format for a render target.
    EXPECT_EQ(system->CheckDeviceType(0, DeviceHal, FmtX8R8G8B8, FmtR5G6B5, false), GfxResult::NotAvailable);
    struct FormatCase {
        uint32_t usage, format;
        GfxResult expected;
    } formats[] = {
        {UsageDepthStencil, FmtD16, GfxResult::Ok},       {UsageDepthStencil, FmtD24S8, GfxResult::Ok},
        {UsageDepthStencil, FmtD15S1, GfxResult::NotAvailable}, {0, FmtDxt1, GfxResult::Ok},
        {0, FmtL8, GfxResult::Ok},                        {0, FmtR8G8B8, GfxResult::NotAvailable},
        {UsageRenderTarget, FmtR5G6B5, GfxResult::Ok},
    };
    for (const FormatCase& f : formats)
        EXPECT_EQ(system->CheckDeviceFormat(0, DeviceHal, FmtX8R8G8B8, f.usage, ResourceSurface, f.format), f.expected)
            << f.format;
    EXPECT_EQ(system->CheckDepthStencilMatch(0, DeviceHal, FmtX8R8G8B8, FmtX8R8G8B8, FmtD24X8), GfxResult::Ok);
    system->Release();
}

// ---------------------------------------------------------------------------
// vs.1.1 through the GL translation against the CPU evaluator.

TEST_F(GlDeviceTest, ShaderTranslationMatchesTheEvaluator)
{
    // Inputs of every width and both colours, v15 among them, so that the
    // read-back places its vertices through another free register.
    const std::vector<GfxVertexElement> declaration = {
        {0, 0, GfxElementType::Float3}, {0, 1, GfxElementType::Float4}, {0, 2, GfxElementType::Float1},
        {0, 3, GfxElementType::Float3}, {0, 5, GfxElementType::Colour}, {0, 6, GfxElementType::Colour},
        {0, 8, GfxElementType::Float2}, {0, 15, GfxElementType::Float2},
    };
    struct Case {
        const char* what;
        const char* text;
    };
    // The cases lean on what a program leaves open. oT3.xz writes two of four components, the last
    // program writes nothing but the position, and the second reads v4, which the declaration does
    // not supply. The translation and the evaluator must fill such gaps with the same values.
    const Case cases[] = {
        {"every opcode, write masks and partly written outputs",
         "vs.1.1\n"
         "m4x4 oPos,v0,c0\n"
         "add r0,v1,c4\n"
         "sub r1,v1,-c5.yxwz\n"
         "mul r2,r0,r1\n"
         "mad r3,r2,c6,v3.xyzz\n"
         "dp3 r4.x,v3,c7\n"
         "dp4 r4.y,v1,c8\n"
         "min r4.z,r4.x,r4.y\n"
         "max r4.w,r4.x,r4.y\n"
         "rsq r5.x,r4.x\n"
         "rcp r5.yzw,r4.y\n"
         "mov oT0,r3\n"
         "mov oT1,r4\n"
         "mov oT2,r5\n"
         "mov oT3.xz,r2\n"
         "mov oT4.yw,-r0.wzyx\n"},
        {"swizzles of narrow inputs, clamped colours, fog and a missing input",
         "vs.1.1\n"
         "m4x4 r1,v1,c10\n"
         "mov oPos,r1\n"
         "mul oD0,v5,v6.zyxw\n"
         "sub oD1.xyz,v5,-v2.x\n"
         "mov oD1.w,v6.w\n"
         "mad oFog,v8.y,c20.x,c20.y\n"
         "mov oT5,v15\n"
         "mov oT6,v8.yx\n"
         "add oT7,v4,v3.zzyx\n"},
        {"only the position: the other outputs keep their defaults", "vs.1.1\nmov oPos,v1\n"},
    };
    ShaderComparison comparison(device);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vs11::Program program;
        std::string errors;
        ASSERT_EQ(GfxAssembleShader(c.text, program, errors), GfxResult::Ok) << errors;
        uint32_t handle = 0;
        ASSERT_EQ(device->CreateVertexShader(declaration.data(), static_cast<uint32_t>(declaration.size()), program,
                                             &handle, 0),
                  GfxResult::Ok);
        // The handle was made from the very program the evaluator runs, so a difference points to
        // the translation or the evaluator and not to the assembler.
        comparison.ExpectSameOutputs(handle, program, declaration);
        device->DeleteVertexShader(handle);
    }
}

TEST_F(GlDeviceTest, ShaderDrawsLandWhereTheirPositionsSayAndTakeTheirFog)
{
    // The flat-colour shader of shadow casters, with fog: position through
    // c80..c83, colour from c84, the fog factor from c95.x.
    vs11::Program program;
    std::string errors;
    ASSERT_EQ(GfxAssembleShader("vs.1.1\nm4x4 oPos,v0,c80\nmov oFog,c95.x\nmov oT0,c95\nmov oD0,c84\n", program,
                                errors),
              GfxResult::Ok)
        << errors;
    // The three elements follow the fields of WorldVertex in order, 12 + 4 + 8 = 24 bytes, the
    // stride set below. The program reads only v0; the other two are there to match the layout.
    GfxVertexElement declaration[] = {{0, 0, GfxElementType::Float3}, {0, 5, GfxElementType::Colour},
                                      {0, 8, GfxElementType::Float2}};
    uint32_t handle = 0;
    ASSERT_EQ(device->CreateVertexShader(declaration, 3, program, &handle, 0), GfxResult::Ok);
    // The transposed matrix with a half-scale x: the quad covers the middle columns.
    float matrix[4][4] = {{0.5f, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    float colour[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    float fog[4] = {0.25f, 0.25f, 0.25f, 0.25f};
    // The last argument counts registers of four floats, not floats: the matrix fills c80 to c83.
    device->SetVertexShaderConstant(80, &matrix[0][0], 4);
    device->SetVertexShaderConstant(84, colour, 1);
    device->SetVertexShaderConstant(95, fog, 1);
    // The vertex colours are all 0, so the green that is expected can only come from the constant
    // c84.
    std::vector<WorldVertex> quad = {{-1, 1, 0.5f, 0, 0, 0}, {1, 1, 0.5f, 0, 0, 0}, {1, -1, 0.5f, 0, 0, 0},
                                     {-1, -1, 0.5f, 0, 0, 0}};
    void* data = nullptr;
    vertices->Lock(0, sizeof(WorldVertex) * 4, &data, LockDiscard);
    std::memcpy(data, quad.data(), sizeof(WorldVertex) * 4);
    vertices->Unlock();
    uint16_t list[] = {0, 1, 2, 2, 3, 0};
    indices->Lock(0, sizeof list, &data, LockDiscard);
    std::memcpy(data, list, sizeof list);
    indices->Unlock();
    device->SetStreamSource(0, vertices, sizeof(WorldVertex));
    device->SetIndices(indices, 0);
    ASSERT_EQ(device->SetVertexShader(handle), GfxResult::Ok);
    for (bool fogOn : {false, true}) {
        SCOPED_TRACE(fogOn ? "fog" : "no fog");
        // No fog mode, start or end is set: the value the program writes to oFog is itself the
        // share of the drawn colour, here a quarter.
        device->SetRenderState(RsFogEnable, fogOn);
        device->SetRenderState(RsFogColour, 0x0000FF);
        device->Clear(0, nullptr, platform::ClearTarget, 0xFF000000, 1.0f, 0);
        ASSERT_EQ(device->DrawIndexedPrimitive(PrimTriangleList, 0, 4, 0, 2), GfxResult::Ok);
        std::vector<uint32_t> pixels = Pixels();
        uint32_t inside = fogOn ? 0x0040BF : 0x00FF00; // f x green + (1 - f) x blue, f = 0.25
        // The probes stand on both sides of each edge: columns 15 and 48 are just outside the
        // quad, 16 and 47 just inside.
        EXPECT_EQ(pixels[32 * Size + 15] & 0xFFFFFF, 0u);
        EXPECT_TRUE(ColourNear(pixels[32 * Size + 16], inside));
        EXPECT_TRUE(ColourNear(pixels[32 * Size + 47], inside));
        EXPECT_EQ(pixels[32 * Size + 48] & 0xFFFFFF, 0u);
        EXPECT_TRUE(ColourNear(pixels[0 * Size + 32], inside));
    }
    // Another vertex format is made current first, so that the program being deleted is not the
    // one in use.
    device->SetVertexShader(ScreenFvf);
    device->DeleteVertexShader(handle);
}

} // namespace
