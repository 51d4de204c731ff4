// The world on the screen, in a private X server on Mesa's software
// OpenGL: every configuration of every site drawn by the world viewer
// from its first grid place and from each of its track cameras, its road
// alone, and the pictures checked by an independent projection and
// rasteriser of the road's quads (world_picture_reference.py): the road
// covers the pixels the reference says, and nothing is drawn above the
// horizon where the reference has no road.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game_folder_fixture.h"
#include "support/process.h"
#include "support/x_display.h"

namespace {

// Small pictures keep the check quick; every view of a site runs in one
// process of the viewer.
constexpr int Width = 160, Height = 120;
constexpr int SiteCount = 7;

class WorldPictureTest : public GameFolderTest, public ::testing::WithParamInterface<int> {
protected:
    static void SetUpTestSuite()
    {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        started = display.Start(1024, 768);
    }
    static void TearDownTestSuite() { display.Stop(); }

    static PrivateDisplay display;
    static std::string started;
};
PrivateDisplay WorldPictureTest::display;
std::string WorldPictureTest::started;

TEST_P(WorldPictureTest, TheRoadIsDrawnWhereItsCameraSees)
{
    ASSERT_EQ(started, "");
    const std::string out = folder.Path() + "/shots";
    ASSERT_TRUE(std::filesystem::create_directories(out));
    const ProcessResult drawn = RunProcess(QV_WORLD_VIEW, {folder.Path(), std::to_string(GetParam()), out,
                                                          std::to_string(Width), std::to_string(Height), "--road"},
                                           folder.Path());
    ASSERT_EQ(drawn.exitCode, 0) << drawn.output;
    const ProcessResult checked =
        RunProcess(QV_DEBIAN_PYTHON, {QV_SOURCE_DIR "/tests/system/world_picture_reference.py", out}, folder.Path());
    EXPECT_EQ(checked.exitCode, 0) << checked.output;
    EXPECT_NE(checked.output.find("_grid "), std::string::npos) << checked.output;
}

INSTANTIATE_TEST_SUITE_P(EverySite, WorldPictureTest, ::testing::Range(0, SiteCount));

} // namespace
