// The race setup's preview car drawn on OpenGL (Mesa in a private X
// server) from the data builder's cars: the car of the local choice stands
// in the preview's frame across the lower right of the screen and nowhere
// else, and choosing another car shows that car instead.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "car_gl_fixture.h"
#include "platform/gfx.h"
#include "support/bmp_picture.h"
#include "support/x_server.h"
#include "ui/race_setup_local.h"

namespace {

const auto* const Server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

constexpr uint32_t Background = 0xFF00FF80u;
constexpr float FrameTop = -0.05f, FrameBottom = 0.65f;

// The screenshot's pixels as 0xRRGGBB, row by row.
struct Shot {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;

    // Pixels that are not the background within the screen-unit rectangle.
    int Drawn(float left, float top, float right, float bottom) const
    {
        const auto px = [this](float v) { return int((v + 1) / 2 * float(width)); };
        const auto py = [this](float v) { return int((v + 1) / 2 * float(height)); };
        int drawn = 0;
        for (int y = py(top); y < py(bottom); ++y)
            for (int x = px(left); x < px(right); ++x)
                drawn += rgb[size_t(y) * size_t(width) + size_t(x)] != (Background & 0xFFFFFFu) ? 1 : 0;
        return drawn;
    }
};

Shot TakeShot()
{
    Shot shot;
    EXPECT_EQ(SaveScreenshot("shot.bmp"), 0);
    const BmpPicture picture = ReadBmpPicture("shot.bmp");
    shot.width = picture.width;
    shot.height = picture.height;
    for (int y = 0; y < shot.height; y++)
        for (int x = 0; x < shot.width; x++) {
            const uint8_t* c = picture.At(x, y);
            shot.rgb.push_back(uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2]);
        }
    return shot;
}

class RaceSetupPreviewGlTest : public CarGlTest {
protected:
    RaceSetupPreviewGlTest() : CarGlTest("setup_preview_game_") {}
    void SetUp() override
    {
        CarGlTest::SetUp();
        EditProgramMode([](ProgramModeRecord& mode) { mode.graphicsOn = 1; });
    }
    void TearDown() override
    {
        DeletePreviewCar(&screen);
        CarGlTest::TearDown();
    }
    void Choose(int car)
    {
        EditSettings([car](SettingsRecord& s) {
            CopyFixedString(s.selectedCar, CarNameTable[car].name, sizeof s.selectedCar);
        });
        screen.previewDirty = 1;
    }
    // One frame of the race setup's preview: kept in step, drawn over the
    // background, shot.
    Shot Frame()
    {
        SetSkipDrawing(0);
        SyncPreviewCar(&screen);
        BeginFrame();
        EXPECT_TRUE(DisplayPass.frameBegun);
        ::ClearTarget(Background, 3);
        DrawPreviewCar(&screen, FrameTop, FrameBottom);
        EndDeviceScene();
        return TakeShot();
    }

    RaceSetupScreen screen;
};

TEST_F(RaceSetupPreviewGlTest, TheChosenCarStandsInItsFrameAndChangesWithTheChoice)
{
    Choose(0);
    const Shot first = Frame();
    ASSERT_NE(screen.preview.car, nullptr) << "the chosen car is loaded";
    EXPECT_STREQ(screen.preview.carName, CarNameTable[0].name);
    const int inside = first.Drawn(0.0f, FrameTop, 1.0f, FrameBottom);
    EXPECT_GT(inside, first.width * first.height / 200) << "the car covers part of its frame";
    EXPECT_EQ(first.Drawn(-1.0f, -1.0f, -0.05f, 1.0f), 0) << "nothing left of the frame";
    EXPECT_EQ(first.Drawn(-1.0f, -1.0f, 1.0f, FrameTop - 0.05f), 0) << "nothing above it";

    // The same choice again: the car is kept, not loaded again.
    const CarObject* kept = screen.preview.car;
    SyncPreviewCar(&screen);
    EXPECT_EQ(screen.preview.car, kept);

    // Another car: the frame shows it instead.
    Choose(1);
    const Shot second = Frame();
    ASSERT_NE(screen.preview.car, nullptr);
    EXPECT_STREQ(screen.preview.carName, CarNameTable[1].name);
    EXPECT_GT(second.Drawn(0.0f, FrameTop, 1.0f, FrameBottom), 0);
    EXPECT_NE(second.rgb, first.rgb);
}

} // namespace
