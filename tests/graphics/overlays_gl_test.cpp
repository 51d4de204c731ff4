// The overlay frames on OpenGL (Mesa's software renderer in a private X
// server): a scene drawn into the mirror's render target shows in the
// mirror frame as a mirror image, the right way up, inside its black frame.
#include <gtest/gtest.h>

#include "graphics/local.h"
#include "graphics/services.h"
#include "platform/gfx.h"
#include "platform/gfx_util.h"
#include "back_buffer_pixel.h"
#include "support/gl_device.h"
#include "support/x_server.h"

using namespace platform;

namespace {

const auto* const Server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

constexpr uint32_t Red = 0xFFFF0000u, Blue = 0xFF0000FFu;
constexpr uint32_t DarkRed = 0xFF800000u, DarkBlue = 0xFF000080u;
constexpr uint32_t White = 0xFFFFFFFFu, Black = 0xFF000000u;

class OverlayGlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(KeptGlSystem(), nullptr) << "no OpenGL back end on the private X server";
        ResetCoreTables();
        ResetGraphicsTables();
        ASSERT_TRUE(OpenGlTestDevice());
    }
    void TearDown() override { ResetGraphicsTables(); }

    // An untextured rectangle of the current target, in its pixels.
    static void FillPixels(float left, float top, float right, float bottom, uint32_t colour)
    {
        BeginScreenBatch(nullptr);
        SetRenderStateCached(RsZEnable, 0);
        SetStageStateCached(0, TssColourOp, TopSelectArg1);
        SetStageStateCached(0, TssColourArg1, TaDiffuse);
        const int a = AddScreenVertexPixels(left, top, 0, 0, colour);
        const int b = AddScreenVertexPixels(right, top, 0, 0, colour);
        const int c = AddScreenVertexPixels(right, bottom, 0, 0, colour);
        const int d = AddScreenVertexPixels(left, bottom, 0, 0, colour);
        AddBatchQuad(a, b, c, d);
        EndScreenBatch();
        SetStageStateCached(0, TssColourOp, TopModulate);
        SetStageStateCached(0, TssColourArg1, TaTexture);
        SetRenderStateCached(RsZEnable, 1);
    }

    static uint32_t Pixel(int x, int y) { return BackBufferPixel(x, y); }
};

TEST_F(OverlayGlTest, TheMirrorShowsTheSceneLeftForRightAndTheRightWayUp)
{
    // The scene as the mirror's camera sees it: red on the left, blue on
    // the right, the upper half bright and the lower half dark.
    TextureRecord* mirror = nullptr;
    ASSERT_EQ(CreateNamedTexture("MIRROR~T", 512, 512, FmtX8R8G8B8, 1, 0, 1, 0, &mirror), 0);
    ASSERT_EQ(BeginRenderToTexture(mirror, 0), 1);
    ::ClearTarget(Black, 1);
    FillPixels(0, 0, 256, 256, Red);
    FillPixels(256, 0, 512, 256, Blue);
    FillPixels(0, 256, 256, 512, DarkRed);
    FillPixels(256, 256, 512, 512, DarkBlue);
    EndRenderToTexture();

    BeginDeviceScene();
    ::ClearTarget(White, 3);
    const int width = DeviceWidth(), height = DeviceHeight();
    DisplayPassRecord pass;
    pass.aspectHW = float(height) / float(width);
    pass.aspectWH = float(width) / float(height);
    SetDisplayPass(pass);
    SetScreenScale(0, 0, 0, 1, 1);
    DrawMirrorFrame(CreateMaterial(mirror, 0, 0, 1, 0, nullptr), 0);
    EndDeviceScene();

    // The mirror spans x -0.3..0.3 and y -0.9166..-0.75 (screen units, y
    // down); sample a quarter of the way in from each side.
    const auto px = [&](float x) { return int((x + 1) * float(width) / 2); };
    const auto py = [&](float y) { return int((y + 1) * float(height) / 2); };
    const float top = -0.8333f - 0.08333f, bottom = -0.8333f + 0.08333f;
    const float upper = top + (bottom - top) / 4, lower = bottom - (bottom - top) / 4;
    EXPECT_EQ(Pixel(px(-0.15f), py(upper)), Blue);
    EXPECT_EQ(Pixel(px(0.15f), py(upper)), Red);
    EXPECT_EQ(Pixel(px(-0.15f), py(lower)), DarkBlue);
    EXPECT_EQ(Pixel(px(0.15f), py(lower)), DarkRed);
    // A black frame just outside each side, the white screen beyond it.
    EXPECT_EQ(Pixel(px(-0.3f) - 1, py(-0.8333f)), Black);
    EXPECT_EQ(Pixel(px(0.3f), py(-0.8333f)), Black);
    EXPECT_EQ(Pixel(px(0), py(top) - 1), Black);
    EXPECT_EQ(Pixel(px(0), py(bottom) + 1), Black);
    EXPECT_EQ(Pixel(px(-0.3f) - 8, py(-0.8333f)), White);
    EXPECT_EQ(Pixel(px(0), py(bottom) + 8), White);
}

} // namespace
