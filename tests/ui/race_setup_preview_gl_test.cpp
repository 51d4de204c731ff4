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
#include "support/x_server.h"
#include "ui/race_setup_local.h"

namespace {

const auto* const Server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

constexpr uint32_t Background = 0xFF00FF80u;
constexpr float FrameTop = -0.05f, FrameBottom = 0.65f;

// Pixels of the picture that are not the background within the
// screen-unit rectangle.
int Drawn(const Pixels& shot, float left, float top, float right, float bottom)
{
    const auto px = [&](float v) { return int((v + 1) / 2 * float(shot.width)); };
    const auto py = [&](float v) { return int((v + 1) / 2 * float(shot.height)); };
    int drawn = 0;
    for (int y = py(top); y < py(bottom); ++y)
        for (int x = px(left); x < px(right); ++x)
            drawn += shot.At(x, y) != Background ? 1 : 0;
    return drawn;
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
    Pixels Frame()
    {
        SetSkipDrawing(0);
        SyncPreviewCar(&screen);
        BeginFrame();
        EXPECT_TRUE(DisplayPass.frameBegun);
        ::ClearTarget(Background, 3);
        DrawPreviewCar(&screen, FrameTop, FrameBottom);
        EndDeviceScene();
        return BackBuffer();
    }

    RaceSetupScreen screen;
};

TEST_F(RaceSetupPreviewGlTest, TheChosenCarStandsInItsFrameAndChangesWithTheChoice)
{
    Choose(0);
    const Pixels first = Frame();
    ASSERT_NE(screen.preview.car, nullptr) << "the chosen car is loaded";
    EXPECT_STREQ(screen.preview.carName, CarNameTable[0].name);
    const int inside = Drawn(first, 0.0f, FrameTop, 1.0f, FrameBottom);
    EXPECT_GT(inside, first.width * first.height / 200) << "the car covers part of its frame";
    EXPECT_EQ(Drawn(first, -1.0f, -1.0f, -0.05f, 1.0f), 0) << "nothing left of the frame";
    EXPECT_EQ(Drawn(first, -1.0f, -1.0f, 1.0f, FrameTop - 0.05f), 0) << "nothing above it";

    // The same choice again: the car is kept, not loaded again.
    const CarObject* kept = screen.preview.car;
    SyncPreviewCar(&screen);
    EXPECT_EQ(screen.preview.car, kept);

    // Another car: the frame shows it instead.
    Choose(1);
    const Pixels second = Frame();
    ASSERT_NE(screen.preview.car, nullptr);
    EXPECT_STREQ(screen.preview.carName, CarNameTable[1].name);
    EXPECT_GT(Drawn(second, 0.0f, FrameTop, 1.0f, FrameBottom), 0);
    EXPECT_NE(second.argb, first.argb);
}

} // namespace
