// The Driver tab's preview drawn on OpenGL (Mesa in a private X server)
// from the data builder's figures and helmet: the profile's figure in its
// suit colours with the helmet in his skin, within the preview's area, a
// new figure when the profile names another, the same picture again after
// every graphics resource was freed and made again, and the figure steps
// that skip the figures no driver may take.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "car_gl_fixture.h"
#include "support/helmet_skin.h"
#include "support/x_server.h"
#include "ui/driver_preview.h"
#include "ui/local.h"

namespace {

const auto* const Server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

constexpr uint32_t Background = 0xFF606060u;
// The preview's area on the tab (screen units).
constexpr float AreaLeft = 0.35f, AreaTop = -0.7f, AreaRight = 0.95f, AreaBottom = 0.38f;

// The data builder's driver suits: figure 0 red, figure 1 blue.
int Red(int r, int g, int b) { return r > 2 * std::max(g, b) + 20; }
int Blue(int r, int g, int b) { return b > 2 * std::max(r, g) + 20; }
// The helmet skin the tests paint.
int Green(int r, int g, int b) { return g > 2 * std::max(r, b) + 20; }

// Pixels of the picture of the colour inside (or outside) the screen-unit
// rectangle.
int Count(const Pixels& shot, int (*colour)(int, int, int), bool inside)
{
    const auto px = [&](float v) { return int((v + 1) / 2 * float(shot.width)); };
    const auto py = [&](float v) { return int((v + 1) / 2 * float(shot.height)); };
    int count = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            const bool in = x >= px(AreaLeft) && x < px(AreaRight) && y >= py(AreaTop) && y < py(AreaBottom);
            const uint32_t c = shot.At(x, y);
            if (in == inside && c != Background && colour(int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF)))
                ++count;
        }
    return count;
}

int NotBackground(int, int, int) { return 1; }

Screen* HolderFrame(Screen* screen) { return screen; }

class DriverPreviewGlTest : public CarGlTest {
protected:
    DriverPreviewGlTest() : CarGlTest("driver_preview_game_") {}
    void SetUp() override
    {
        CarGlTest::SetUp();
        if (HasFatalFailure())
            return;
        EditProgramMode([](ProgramModeRecord& mode) { mode.graphicsOn = 1; });
        // The plain textures take these colours, as at the program's start.
        InitStandardColours();
        ASSERT_EQ(CreateBuiltinTextures(), 1);
        WriteHelmetSkin(folder, "Green", 30, 210, 40);
        InitScreen(&holder, nullptr, HolderFrame, nullptr, nullptr, nullptr, 1);
    }
    void TearDown() override
    {
        for (int i = 0; i < 4 && holder.child != nullptr; ++i) {
            if (holder.child->alive)
                CloseScreen(holder.child);
            StepChildScreen(&holder);
        }
        CarGlTest::TearDown();
    }
    void OpenTab(int figure, const char* helmet)
    {
        EditPlayerProfile([&](PlayerProfileRecord& p) {
            p.driverFigure = figure;
            CopyFixedString(p.helmetSkin, helmet, int(sizeof p.helmetSkin));
        });
        OpenChildScreen(&holder, OpenDriverTab(&holder, 0));
    }
    // One frame of the tab over the background, shot.
    Pixels Frame()
    {
        SetSkipDrawing(0);
        ClearDisplayList();
        BeginFrame();
        ::ClearTarget(Background, 3);
        StepChildScreen(&holder);
        EndDeviceScene();
        return BackBuffer();
    }

    Screen holder;
};

// The profile's figure stands in the preview in his suit with the helmet
// in his skin (or the default helmet for a skin there is not), nothing of
// it outside the preview's area; another figure chosen in the profile is
// shown in its own suit at the next frame.
TEST_F(DriverPreviewGlTest, TheProfilesFigureStandsInItsSuitWithTheHelmetInHisSkin)
{
    // The profile's figure index beyond the figures wraps to the first,
    // and the profile keeps the figure shown.
    OpenTab(int(Humans.variants.size()) + 5, "Green");
    EXPECT_EQ(PlayerProfile.driverFigure, 0);
    struct Case {
        int figure;
        const char* helmet;
        int (*suit)(int, int, int);
        int (*otherSuit)(int, int, int);
        bool greenHelmet;
    } cases[] = {
        {0, "Green", Red, Blue, true},
        {1, "Green", Blue, Red, true},
        {0, "Missing", Red, Blue, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.figure) + " " + c.helmet);
        EditPlayerProfile([&](PlayerProfileRecord& p) {
            p.driverFigure = c.figure;
            CopyFixedString(p.helmetSkin, c.helmet, int(sizeof p.helmetSkin));
        });
        const Pixels shot = Frame();
        const int area = shot.width * shot.height;
        EXPECT_GT(Count(shot, c.suit, true), area / 400) << "the suit";
        EXPECT_EQ(Count(shot, c.otherSuit, true), 0) << "not the other figure's suit";
        if (c.greenHelmet)
            EXPECT_GT(Count(shot, Green, true), 30) << "the helmet in the driver's skin";
        else
            EXPECT_EQ(Count(shot, Green, true), 0) << "the default helmet";
        EXPECT_EQ(Count(shot, NotBackground, false), 0) << "the figure keeps to the preview's area";
    }
}

// Every graphics resource freed and made again as the program shell does
// after a graphics change: the preview shows the same picture again, its
// figure and helmet skin taken anew rather than from what was freed.
TEST_F(DriverPreviewGlTest, AfterTheGraphicsAreRebuiltThePreviewIsDrawnAgain)
{
    OpenTab(1, "Green");
    const Pixels before = Frame();
    ASSERT_GT(Count(before, Blue, true), before.width * before.height / 400);
    ASSERT_GT(Count(before, Green, true), 30);

    FreeAllGraphics(1);
    ASSERT_EQ(CreateBuiltinTextures(), 1);
    FreeHelmetTextures();
    RebuildHelmetTextures();
    ReloadHumans();
    RefreshDriverTabPreview();
    const Pixels after = Frame();
    EXPECT_TRUE(after.argb == before.argb) << "the same picture as before the rebuild";
}

// The step buttons go over the figures a driver may take, wrapping; with
// Ctrl and Shift held every figure may be taken.
TEST_F(DriverPreviewGlTest, TheFigureStepsSkipFiguresNoDriverTakes)
{
    int drivers = 0;
    while (drivers < int(Humans.variants.size()) && (Humans.variants[size_t(drivers)].flags & FigureFlagDriver))
        ++drivers;
    ASSERT_GT(drivers, 2);
    ASSERT_GT(int(Humans.variants.size()), drivers) << "the builder makes figures no driver takes";
    struct Case {
        int from, direction;
        bool anyFigure;
        int to;
    } cases[] = {
        {1, 1, false, 2},
        {drivers - 1, 1, false, 0},  // past the last driver, wrapping over the others
        {0, -1, false, drivers - 1},
        {drivers - 1, 1, true, drivers},
        {0, -1, true, int(Humans.variants.size()) - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " by " + std::to_string(c.direction));
        EXPECT_EQ(StepDriverFigure(c.from, c.direction, c.anyFigure), c.to);
    }
}

} // namespace
