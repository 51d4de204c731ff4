// A dashboard's texts drawn with the data builder's font into its clock
// texture on OpenGL (Mesa in a private X server), through the interface's
// dashboard glyph queue: the LCD display's gear letter lights its cell by
// the car's gear, and a gear beyond the letters lights nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "graphics/services.h"
#include "platform/gfx.h"
#include "platform/gfx_util.h"
#include "support/built_game.h"
#include "support/gl_device.h"
#include "support/plain_car.h"
#include "support/x_server.h"
#include "ui/services.h"

using namespace platform;

namespace {

const auto* const Server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

constexpr int TextureSide = 256;

// Texels of the LCD display's texture that are lit red within the
// rectangle of screen units.
int LitRedTexels(float left, float top, float right, float bottom)
{
    TextureRecord* record = FindTexture("CLOCKS~M");
    EXPECT_NE(record, nullptr);
    if (!record)
        return -1;
    GfxSurfaceDesc desc;
    record->texture->GetLevelDesc(0, desc);
    GfxLockedRect locked;
    EXPECT_TRUE(GfxSucceeded(record->texture->LockRect(0, locked, nullptr, LockReadOnly)));
    const int bytes = GfxFormatBytesPerPixel(desc.format);
    const auto texel = [](float v) { return int((v + 1) * TextureSide / 2); };
    int lit = 0;
    for (int y = texel(top); y < texel(bottom); ++y)
        for (int x = texel(left); x < texel(right); ++x) {
            const uint8_t* p = static_cast<const uint8_t*>(locked.bits) + size_t(y) * locked.pitch + size_t(x) * bytes;
            const uint32_t t = GfxPixelToArgb(desc.format, p);
            lit += ((t >> 16) & 0xFF) > 200 && ((t >> 8) & 0xFF) < 100 ? 1 : 0;
        }
    record->texture->UnlockRect(0);
    return lit;
}

TEST(DashboardTextGlTest, TheLcdShowsTheGearLetterInTheFont)
{
    ASSERT_NE(KeptGlSystem(), nullptr) << "no OpenGL back end on the private X server";
    static BuiltGame game(std::string(QV_BINARY_DIR) + "/tests/ui/dashboard_game_");
    ASSERT_FALSE(game.path.empty()) << "the data builder failed";
    std::error_code error;
    const std::filesystem::path kept = std::filesystem::current_path();
    std::filesystem::current_path(game.path, error);
    ASSERT_FALSE(error);
    ResetCoreTables();
    ResetGraphicsTables();
    ASSERT_TRUE(OpenGlTestDevice());
    InstallUiGraphicsHooks();
    ASSERT_EQ(LoadCharacterMap("data\\abc\\qvn.abc"), 1);
    ASSERT_EQ(CreateBuiltinTextures(), 1);
    SetUpDashGauges();
    PlainCar car;
    car.car.data.dashboardType = 6;
    car.car.data.carClass = 1;
    car.car.engine.maxSpeed = 800;
    car.car.engine.idleSpeed = 90;
    car.car.engine.maxPowerSpeed = 700;
    car.car.engine.smoothedSpeed = 300;
    // Lit red texels in the letter's cell (centred at -0.79, top at -0.92,
    // 0.3 by 0.6), by gear.
    const auto litLetterTexels = [&](int gear) {
        car.car.step.gear = gear;
        DrawDashboard(car.car, 60);
        return LitRedTexels(-0.94f, -0.92f, -0.64f, -0.32f);
    };
    const int first = litLetterTexels(2), fourth = litLetterTexels(5), neutral = litLetterTexels(1);
    const int beyond = litLetterTexels(12);
    FreeCharacterMap();
    ResetGraphicsTables();
    std::filesystem::current_path(kept, error);
    EXPECT_GT(first, 0) << "the letter of first gear is lit";
    EXPECT_GT(fourth, first) << "a 4 lights more of its cell than a 1";
    EXPECT_GT(neutral, 0);
    EXPECT_NE(neutral, first);
    EXPECT_EQ(beyond, 0) << "a gear beyond the letters lights nothing";
}

} // namespace
