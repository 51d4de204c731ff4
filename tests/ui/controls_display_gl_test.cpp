// The controls display drawn on OpenGL (Mesa in a private X server) with
// the interface's own quads: the steering arc's band lies on one circle
// on the screen whatever the window's shape, its wedges stand at the
// angles of their values in their colours, and the pedal bars reach the
// screen in their places and colours at a smaller scale.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "devices/services.h"
#include "graphics/services.h"
#include "platform/gfx.h"
#include "support/bmp_picture.h"
#include "support/shot_folder.h"
#include "support/x_server.h"
#include "ui/services.h"

using namespace platform;

namespace {

const auto* const Server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

constexpr float Pi = std::numbers::pi_v<float>;
constexpr uint32_t Backdrop = 0xFF404040u;
constexpr uint32_t BandColour = 0xFF0000FFu, NeedleColour = 0xFFFF00FFu, Black = 0xFF000000u;
constexpr float ArcY = 1.0f;

// The picture of the back buffer, 0xAARRGGBB with the top row first.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// The drawn picture as the program's screenshot writes it.
Picture ReadBackBuffer()
{
    Picture picture;
    const std::string file = ShotFolder(std::string(QV_BINARY_DIR) + "/tests/ui/controls_display_shots") + "/shot.bmp";
    EXPECT_EQ(SaveScreenshot(file.c_str()), 0);
    const BmpPicture bmp = ReadBmpPicture(file);
    picture.width = bmp.width;
    picture.height = bmp.height;
    for (int y = 0; y < bmp.height; ++y)
        for (int x = 0; x < bmp.width; ++x) {
            const uint8_t* rgb = bmp.At(x, y);
            picture.pixels.push_back(0xFF000000u | uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2]);
        }
    return picture;
}

// Where the arc should be, in pixels: its centre below the middle of the
// screen and the radii of the band and the wedges. On the screen the arc
// is a circle whose radius is r x m half-heights, m being 1.28 x the
// width-to-height ratio (of one screen).
struct ArcPlace {
    float centreX, centreY, unit;  // unit: the pixels of one m
};

ArcPlace ExpectedArc(int width, int height)
{
    const float aspect = float(width) / float(height);
    const float m = 1.28f * aspect;
    const float half = float(height) / 2;
    return {float(width) / 2, (ArcY + 0.858f * m - 0.22f + 1) * half, m * half};
}

// The pixels of a colour around the arc's centre: their distances (in m)
// and their angles about straight up (positive to the right).
struct Polar {
    float radius, angle;
};
std::vector<Polar> PixelsOf(const Picture& p, const ArcPlace& arc, uint32_t colour, int left = 0, int right = -1)
{
    std::vector<Polar> found;
    if (right < 0)
        right = p.width;
    for (int y = 0; y < p.height; ++y)
        for (int x = left; x < right; ++x) {
            if (p.At(x, y) != colour)
                continue;
            const float dx = float(x) + 0.5f - arc.centreX, dy = arc.centreY - (float(y) + 0.5f);
            found.push_back({std::hypot(dx, dy) / arc.unit, std::atan2(dx, dy)});
        }
    return found;
}

float MeanAngle(const std::vector<Polar>& pixels)
{
    double sum = 0;
    for (const Polar& p : pixels)
        sum += p.angle;
    return pixels.empty() ? std::nanf("") : float(sum / double(pixels.size()));
}

class ControlsDisplayGlTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(KeptGlSystem(), nullptr) << "no OpenGL back end on the private X server"; }
    void TearDown() override
    {
        ResetDevicesTables();
        ResetUiTables();
        ResetGraphicsTables();
    }

    // A window of the size (three screens side by side when three times as
    // wide as high), the screen units over it as the program sets them, and
    // the interface's quads for the pedal bars.
    void OpenWindow(int width, int height)
    {
        ResetCoreTables();
        ResetGraphicsTables();
        ResetUiTables();
        ResetDevicesTables();
        SetGraphicsBackEnd(CreateGlGfxSystem);
        ASSERT_EQ(PreInitDirect3D(1, -1, 0, 0, 0), 0);
        SetDisplaySettings(width, height, 1, 0);
        ASSERT_EQ(CreateRenderDevice(nullptr, 0, -1), 0);
        InitStandardColours();
        ASSERT_EQ(CreateBuiltinTextures(), 1);
        SetClientSize(width, height);
        const int triple = width >= 3 * height ? 1 : 0;
        SetScreenScale(triple, 0, 0, 1, 1);
        DisplayPassRecord pass;
        const float screenWidth = float(width) / (triple ? 3.0f : 1.0f);
        pass.aspectWH = screenWidth / float(height);
        pass.aspectHW = float(height) / screenWidth;
        SetDisplayPass(pass);
        EditSettings([](SettingsRecord& s) {
            s.clockText = ColourRecord{0, 0, 255, 0};
            s.clockNeedle = ColourRecord{255, 0, 255, 0};
        });
        ControlsHooks hooks;
        hooks.addQuad = AddQuad;
        hooks.flushQuads = FlushQuadBatch;
        SetControlsHooks(hooks);
    }

    template <typename Draw>
    static Picture DrawFrame(Draw draw)
    {
        BeginDeviceScene();
        ::ClearTarget(Backdrop, 3);
        draw();
        EndDeviceScene();
        return ReadBackBuffer();
    }
};

TEST_F(ControlsDisplayGlTest, TheBandIsACircularArcOnScreensOfEveryShape)
{
    // A 4:3 window, a 16:9 one, and three 4:3 screens side by side (the
    // arc on the middle one).
    struct Case {
        int width, height;
    } cases[] = {{640, 480}, {800, 450}, {1440, 360}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
        OpenWindow(c.width, c.height);
        const Picture p = DrawFrame([] { DrawSteeringArc({0, 0, 0}, ArcY); });
        ASSERT_EQ(p.width, c.width);
        const bool triple = c.width >= 3 * c.height;
        ArcPlace arc = ExpectedArc(triple ? c.width / 3 : c.width, c.height);
        arc.centreX = float(c.width) / 2;
        const std::vector<Polar> band = PixelsOf(p, arc, BandColour);
        // About the band's area: a fifth of a turn, 0.006 m thick.
        const float area = 0.2f * Pi * 0.855f * 0.006f * arc.unit * arc.unit;
        EXPECT_GT(float(band.size()), 0.6f * area);
        EXPECT_LT(float(band.size()), 1.4f * area);
        // A pixel is off the band by at most about its own size.
        const float slack = 1.0f / arc.unit;
        float lowest = 1, highest = 0, leftmost = 0, rightmost = 0;
        for (const Polar& q : band) {
            EXPECT_GT(q.radius, 0.852f - slack) << "at " << q.angle;
            EXPECT_LT(q.radius, 0.858f + slack) << "at " << q.angle;
            lowest = std::min(lowest, q.radius);
            highest = std::max(highest, q.radius);
            leftmost = std::min(leftmost, q.angle);
            rightmost = std::max(rightmost, q.angle);
        }
        // The band spans pi/10 either side of straight up.
        EXPECT_NEAR(leftmost, -Pi / 10, 0.01f);
        EXPECT_NEAR(rightmost, Pi / 10, 0.01f);
        // The top is 0.22 above y.
        const int topRow = int(std::lround((ArcY - 0.22f + 1) * float(c.height) / 2));
        EXPECT_EQ(p.At(c.width / 2, topRow + 1), BandColour);
        EXPECT_NE(p.At(c.width / 2, topRow - 2), BandColour);
        if (triple) {
            EXPECT_TRUE(PixelsOf(p, arc, BandColour, 0, c.width / 3).empty()) << "the left screen is left alone";
        }
    }
}

TEST_F(ControlsDisplayGlTest, TheWedgesStandAtTheirValuesShareOfTheArc)
{
    // Value A in the needle colour over value B in black, at -(pi/10) x
    // value / range about straight up: left values (positive) to the left.
    // Values past the range are drawn past the band's ends, unclamped.
    const float range = 0.5f;
    struct Case {
        const char* name;
        float a, b;
    } cases[] = {
        {"centred over half left", 0, 0.25f},
        {"full right over full left", -range, range},
        {"full left over centred", range, 0},
        {"past the right end over a little right", -1.5f * range, -0.1f},
    };
    for (const int width : {640, 800}) {
        const int height = width == 640 ? 480 : 450;
        OpenWindow(width, height);
        const ArcPlace arc = ExpectedArc(width, height);
        const float slack = 1.0f / arc.unit;
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.name << " at " << width << "x" << height);
            const Picture p = DrawFrame([&] { DrawSteeringArc({c.a, c.b, range}, ArcY); });
            const std::vector<Polar> needle = PixelsOf(p, arc, NeedleColour);
            const std::vector<Polar> black = PixelsOf(p, arc, Black);
            ASSERT_GT(needle.size(), 5u);
            ASSERT_GT(black.size(), 5u);
            EXPECT_NEAR(MeanAngle(needle), -Pi / 10 * c.a / range, 0.004f);
            EXPECT_NEAR(MeanAngle(black), -Pi / 10 * c.b / range, 0.004f);
            for (const std::vector<Polar>* wedge : {&needle, &black})
                for (const Polar& q : *wedge) {
                    EXPECT_GT(q.radius, 0.8517f - slack);
                    EXPECT_LT(q.radius, 0.8583f + slack);
                    EXPECT_LT(std::abs(q.angle - MeanAngle(*wedge)), 0.003f * Pi + slack);
                }
        }
    }
}

TEST_F(ControlsDisplayGlTest, WithoutARangeOnlyTheBandIsDrawn)
{
    OpenWindow(640, 480);
    const ArcPlace arc = ExpectedArc(640, 480);
    const Picture p = DrawFrame([] { DrawSteeringArc({0.1f, -0.1f, 0}, ArcY); });
    EXPECT_FALSE(PixelsOf(p, arc, BandColour).empty());
    EXPECT_TRUE(PixelsOf(p, arc, NeedleColour).empty());
    EXPECT_TRUE(PixelsOf(p, arc, Black).empty());
}

TEST_F(ControlsDisplayGlTest, ThePedalBarsReachTheScreenAtTheirScale)
{
    // At three quarters the bars are 0.015 wide and 0.1125 high at full,
    // from the right edge 0.95 leftwards, their bottoms on the screen's.
    OpenWindow(640, 480);
    const float scale = 0.75f, right = 0.95f, bottom = 1.0f;
    const Picture p = DrawFrame([&] { DrawPedalBars(0.5f, 0.0f, 1.0f, 0.8f, right, bottom, scale); });
    const auto pixel = [&](float x, float y) {
        return p.At(int((x + 1) * 320), std::min(int((y + 1) * 240), 479));
    };
    const float w = 0.02f * scale, full = 0.15f * scale;
    struct Bar {
        const char* name;
        int index;
        float value;
        uint32_t colour;
    } bars[] = {
        {"throttle", 0, 0.8f, 0xFFA0FFA0u},
        {"brake", 1, 1.0f, 0xFFFA8C78u},
        {"handbrake", 3, 0.5f, 0xFF949494u},
    };
    for (const Bar& bar : bars) {
        SCOPED_TRACE(bar.name);
        const float middle = right - w * (float(bar.index) + 0.5f);
        const float top = bottom - bar.value * full;
        EXPECT_EQ(pixel(middle, bottom - 0.01f), bar.colour);
        EXPECT_EQ(pixel(middle, (top + bottom) / 2), bar.colour);
        EXPECT_EQ(pixel(middle, top - 0.02f), Backdrop);
    }
    // The full brake's white cap at its top; an empty clutch shows nothing.
    EXPECT_EQ(pixel(right - 1.5f * w, bottom - full + 0.002f), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(right - 2.5f * w, bottom - 0.01f), Backdrop);
    EXPECT_EQ(pixel(right - 4.5f * w, bottom - 0.01f), Backdrop) << "nothing left of the handbrake";
}

} // namespace
