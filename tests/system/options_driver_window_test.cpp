// The Driver tab in the real program, in a virtual X display driven with
// xdotool: from the root menu's Options row the options open, a click on
// the Driver tab's button shows the tab, and its screenshot shows the
// driver's figure in the preview on the right, in the first driver suit
// (red) with the helmet in the profile's helmet skin; a click on the
// figure's increase button shows the next figure, in the blue suit.
#include <gtest/gtest.h>

#include <string>

#include "figure_colours.h"
#include "game_folder_fixture.h"
#include "support/helmet_skin.h"
#include "window_session.h"

namespace {

// The Driver tab's button in the tab column and the figure's increase
// button on the tab (screen units).
constexpr const char* DriverTabAt = "-0.825 -0.075";
constexpr const char* FigureUpAt = "0.725 0.445";
// The new profile's helmet skin.
constexpr const char* ProfileHelmet = "NQ1_NH";

constexpr const char* DriverScript = R"SH(xdotool windowfocus --sync "$window"
logged "Intro : ended"; at 0.5 0.5; shot root; at -0.7 0.23; click 1 options; shot audio
)SH";

using OptionsDriverWindowTest = GameFolderTest;

TEST_F(OptionsDriverWindowTest, TheDriverTabShowsTheFigureInItsHelmetAndTheNextFigureOnAClick)
{
    WriteHelmetSkin(folder, ProfileHelmet, 30, 210, 40);
    const std::string script = std::string(WindowSessionStart) + WindowSessionSteps + DriverScript + "at " +
                               DriverTabAt + "; click 1 tab-driver; shot driver\nat " + FigureUpAt +
                               "; click 1 figure-up; shot next-figure\necho done >> session.txt\n"
                               "kill $pid; wait $pid\n";
    std::string session;
    ASSERT_EQ(RunWindowSession(folder, (std::string(NoIntroSettings) + "Options 1\r\n").c_str(), script,
                               QV_PROGRAM, session),
              "");
    ASSERT_NE(session.find("done"), std::string::npos) << "the session ended early\n" << session;
    const SessionShots shots(folder, session, std::string(QV_ARTIFACT_FOLDER) + "/../options_driver");

    // The Audio tab, shown first, draws no figure: its pixels of each
    // colour in the area are what the screen shows there besides one.
    const FigureColourCounts audio = CountFigureColours(shots.Path("audio"));
    const FigureColourCounts driver = CountFigureColours(shots.Path("driver"));
    const FigureColourCounts next = CountFigureColours(shots.Path("next-figure"));
    EXPECT_GT(driver.red, audio.red + 2000) << "the first driver figure's red suit";
    EXPECT_GT(driver.green, audio.green + 50) << "the helmet in the profile's skin";
    EXPECT_LE(driver.blue, audio.blue);
    EXPECT_GT(next.blue, audio.blue + 2000) << "the next figure's blue suit";
    EXPECT_LE(next.red, audio.red);
    EXPECT_GT(next.green, audio.green + 50) << "the same helmet";
    EXPECT_NE(folder.ReadFile("deb.log").find("end of initialisation"), std::string::npos);
}

} // namespace
