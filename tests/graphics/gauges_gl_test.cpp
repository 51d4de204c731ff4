// The dashboards on OpenGL (Mesa's software renderer in a private X
// server): a car's dashboard drawn into its clock texture, read back texel
// by texel. The needles of the speedometer and the rev counter point where
// the dial's scale puts the car's speed and engine speed; the LCD
// display's shift lights light by the engine speed; drawing a dashboard
// and the virtual dashboard frame after frame allocates nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "graphics/local.h"
#include "graphics/services.h"
#include "platform/gfx.h"
#include "platform/gfx_util.h"
#include "support/allocation_count.h"
#include "support/gl_device.h"
#include "support/plain_car.h"
#include "support/x_server.h"

using namespace platform;

namespace {

const auto* const Server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

constexpr float Pi = std::numbers::pi_v<float>;
constexpr int TextureSide = 256;

// The texels of a clock texture, 0xAARRGGBB, top row first.
std::vector<uint32_t> ReadTexture(const char* name)
{
    TextureRecord* record = FindTexture(name);
    EXPECT_NE(record, nullptr);
    std::vector<uint32_t> texels;
    if (!record)
        return texels;
    GfxSurfaceDesc desc;
    record->texture->GetLevelDesc(0, desc);
    GfxLockedRect locked;
    EXPECT_TRUE(GfxSucceeded(record->texture->LockRect(0, locked, nullptr, LockReadOnly)));
    const int bytes = GfxFormatBytesPerPixel(desc.format);
    for (uint32_t y = 0; y < desc.height; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(locked.bits) + size_t(y) * locked.pitch;
        for (uint32_t x = 0; x < desc.width; ++x)
            texels.push_back(GfxPixelToArgb(desc.format, row + size_t(x) * bytes));
    }
    record->texture->UnlockRect(0);
    return texels;
}

bool IsNeedleColour(uint32_t argb)
{
    const int r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    return r > 200 && b > 200 && g < 80;
}

// The angle (rad, anticlockwise from +x, y up) of the needle-coloured
// texels within radius of a dial's centre (screen units), from the mean of
// their directions weighted by their distance; NaN when none is there.
float MeasureNeedleAngle(const std::vector<uint32_t>& texels, float cx, float cy, float radius)
{
    const float half = TextureSide / 2.0f;
    const float px = (cx + 1) * half, py = (cy + 1) * half, reach = radius * half;
    double sx = 0, sy = 0;
    int count = 0;
    for (int y = 0; y < TextureSide; ++y)
        for (int x = 0; x < TextureSide; ++x) {
            const float dx = float(x) + 0.5f - px, dy = py - (float(y) + 0.5f);
            if (dx * dx + dy * dy > reach * reach || !IsNeedleColour(texels[size_t(y) * TextureSide + x]))
                continue;
            sx += dx;
            sy += dy;
            ++count;
        }
    return count == 0 ? std::nanf("") : float(std::atan2(sy, sx));
}

// The difference of two angles in degrees, folded into -180..180.
float AngleDifferenceDegrees(float a, float b)
{
    float d = std::remainder(a - b, 2 * Pi);
    return d * 180.0f / Pi;
}

class GaugesGlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(KeptGlSystem(), nullptr) << "no OpenGL back end on the private X server";
        ResetCoreTables();
        ResetGraphicsTables();
        ASSERT_TRUE(OpenGlTestDevice());
        ASSERT_EQ(CreateBuiltinTextures(), 1);
        EditSettings([](SettingsRecord& s) {
            s.clockNeedle = ColourRecord{255, 0, 255, 0};
            s.clockText = ColourRecord{0, 0, 255, 0};
        });
        EditPlayerProfile([](PlayerProfileRecord& p) { p.speedDisplay = 1; });
        SetUpDashGauges();
        car.car.data.dashboardType = 1;
        car.car.data.carClass = 1;
        car.car.engine.maxSpeed = 800;       // 7639 rpm: the rev counter reads to 9
        car.car.engine.idleSpeed = 90;
        car.car.engine.maxPowerSpeed = 700;
        car.car.tuning.topSpeed = 60;        // 216 km/h: the speedometer reads to 210
        car.car.race.fuel = 25;
    }
    void TearDown() override { ResetGraphicsTables(); }

    PlainCar car;
};

TEST_F(GaugesGlTest, NeedlesPointWhereTheScaleGivesTheSpeedAndEngineSpeed)
{
    // The dials sweep clockwise from -0.667 pi through -1.333 pi: the rev
    // counter over 0 to 9 thousand rpm, the speedometer over 0 to 210 km/h.
    const float start = -0.667f * Pi, sweep = -1.333f * Pi;
    struct Case {
        float kmh, rpm;
    };
    const Case cases[] = {{0, 1000}, {50, 4500}, {105, 7000}, {180, 8500}, {207, 900}};
    for (const Case& c : cases) {
        car.car.step.speedometer = c.kmh / 3.6f;
        car.car.engine.smoothedSpeed = c.rpm * 2 * Pi / 60;
        ASSERT_EQ(DrawDashboard(car.car, 60), nullptr);  // the dial types show no inset
        const std::vector<uint32_t> texels = ReadTexture("CLOCKS~B");
        ASSERT_EQ(texels.size(), size_t(TextureSide) * TextureSide);
        const float speedAngle = MeasureNeedleAngle(texels, 0.5f, -0.5f, 0.46f);
        const float revsAngle = MeasureNeedleAngle(texels, -0.52f, -0.5f, 0.46f);
        ASSERT_FALSE(std::isnan(speedAngle)) << c.kmh << " km/h";
        ASSERT_FALSE(std::isnan(revsAngle)) << c.rpm << " rpm";
        EXPECT_NEAR(AngleDifferenceDegrees(speedAngle, start + sweep * c.kmh / 210), 0, 2) << c.kmh << " km/h";
        EXPECT_NEAR(AngleDifferenceDegrees(revsAngle, start + sweep * c.rpm / 9000), 0, 2) << c.rpm << " rpm";
    }
}

TEST_F(GaugesGlTest, AnEngineWithoutALimitDrawsItsDialsWithoutANumberDividedByNothing)
{
    // A car data with no rev limit and no top speed leaves both dials
    // without a range: they draw, their needles rest at the start.
    car.car.engine.maxSpeed = 0;
    car.car.tuning.topSpeed = 0;
    car.car.step.speedometer = 30;
    car.car.engine.smoothedSpeed = 500;
    DrawDashboard(car.car, 60);
    const std::vector<uint32_t> texels = ReadTexture("CLOCKS~B");
    ASSERT_EQ(texels.size(), size_t(TextureSide) * TextureSide);
    const float speedAngle = MeasureNeedleAngle(texels, 0.5f, -0.5f, 0.46f);
    ASSERT_FALSE(std::isnan(speedAngle));
    EXPECT_NEAR(AngleDifferenceDegrees(speedAngle, -0.667f * Pi), 0, 2);
}

TEST_F(GaugesGlTest, TheLcdShiftLightsLightByTheEngineSpeed)
{
    car.car.data.dashboardType = 6;
    car.car.engine.maxSpeed = 2000;  // far above: no over-revving lamp below the last case
    struct Case {
        float rpm;
        int lit;
    };
    const Case cases[] = {{7700, 0}, {7701, 1}, {8100, 3}, {9300, 8}, {20000, 9}};
    for (const Case& c : cases) {
        car.car.engine.smoothedSpeed = c.rpm * 2 * Pi / 60;
        if (c.lit == 9)
            car.car.engine.maxSpeed = 1000;  // beyond the limit all nine light
        ASSERT_NE(DrawDashboard(car.car, 60), nullptr);  // shown in the centre inset
        const std::vector<uint32_t> texels = ReadTexture("CLOCKS~M");
        ASSERT_EQ(texels.size(), size_t(TextureSide) * TextureSide);
        int lit = 0;
        for (int i = 0; i < 9; ++i) {
            const float x = float(i - 4) * 0.12f - 0.01f, y = -0.9f;
            const int px = int((x + 1) * TextureSide / 2), py = int((y + 1) * TextureSide / 2);
            const uint32_t texel = texels[size_t(py) * TextureSide + px];
            const int brightest = std::max({(texel >> 16) & 0xFF, (texel >> 8) & 0xFF, texel & 0xFF});
            if (brightest > 128) {
                EXPECT_EQ(i, lit) << "the lights come on from the left, " << c.rpm << " rpm";
                ++lit;
            }
        }
        EXPECT_EQ(lit, c.lit) << c.rpm << " rpm";
    }
}

TEST_F(GaugesGlTest, DrawingTheDashboardsFrameAfterFrameAllocatesNothing)
{
    car.car.engine.smoothedSpeed = 600;
    car.car.step.speedometer = 40;
    DisplayPassRecord pass;
    pass.aspectWH = 4.0f / 3.0f;
    pass.aspectHW = 0.75f;
    SetDisplayPass(pass);
    const int types[] = {1, 2, 3, 4, 5, 6};
    // The first frame of each may make what it keeps (materials found by
    // name); the frames after it make nothing.
    const auto drawFrame = [&] {
        for (int type : types) {
            car.car.data.dashboardType = uint8_t(type);
            DrawDashboard(car.car, 60);
        }
        BeginDeviceScene();
        DrawVirtualDash(car.car, 1.0f);
        EndDeviceScene();
    };
    drawFrame();
    StartCountingAllocations();
    for (int frame = 0; frame < 3; ++frame)
        drawFrame();
    EXPECT_EQ(StopCountingAllocations(), 0);
}

} // namespace
