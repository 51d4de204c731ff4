// The frame limiter in the real program: in a window on a private X
// display, with "Game Limit FPS" on and a "Min Frame Time" of 20 ms, a race
// of one car (a light world, so that drawing does not decide the rate)
// runs the program's own main loop for ten seconds of the monotonic clock,
// and its passes must average 50 +- 2 a second. No pass may be shorter than
// the minimum on the program's own clock. When the machine is too loaded
// to give the program its 20 ms (passes whose work alone fills the frame,
// or sleepers woken late), the test says so and is skipped rather than
// passed.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "game_folder_fixture.h"
#include "window_session.h"

namespace {

// Light drawing: no sky, shadows, trees, flags, rubber or mirror, the
// lowest detail.
constexpr const char* PacingSettings = "Game Limit FPS 1\r\nMin Frame Time 20\r\nMin Sleep 1\r\nVertical Sync 0\r\n"
                                       "Sky Res 0\r\nShadow Mode 0\r\nNo Trees 2\r\nNo Flags 2\r\nNo Rubber 2\r\n"
                                       "Mirror Internal 0\r\nMain LOD 0.4\r\n";

const std::string PacingScript = std::string(WindowSessionStart) + WindowSessionSteps + R"SH(
written pacing.txt "the passes counted"
echo counted >> session.txt
kill $pid; wait $pid; echo "exit=$?" >> session.txt
)SH";

struct Pacing {
    int passes = 0, busy = 0, late = 0;
    unsigned shortest = 0;
    double seconds = 0, lateness = 0;
};

using FramePacingWindowTest = GameFolderTest;

TEST_F(FramePacingWindowTest, TheFrameLimitHoldsFiftyFramesASecondAtTwentyMilliseconds)
{
    // A small screen keeps the window small: it is the screen less room
    // for a frame and a task bar.
    folder.WriteFile("cfg.txt", std::string(NoIntroSettings) + PacingSettings);
    folder.WriteFile("session.sh", PacingScript);
    PrivateDisplay display;
    ASSERT_EQ(display.Start(640, 480), "");
    const ProcessResult run =
        RunProcess("timeout", {"-k", "10", "420", "bash", "session.sh", QV_FRAME_PACING_DRIVER}, folder.Path());
    const std::string session = folder.ReadFile("session.txt");
    const std::string why = session + run.output + folder.ReadFile("program.out") + folder.ReadFile("deb.log");
    ASSERT_NE(session.find("counted"), std::string::npos) << why;
    EXPECT_NE(session.find("exit=0"), std::string::npos) << why;

    Pacing p;
    const std::string line = folder.ReadFile("pacing.txt");
    ASSERT_EQ(std::sscanf(line.c_str(), "passes=%d seconds=%lf shortest=%u busy=%d late=%d lateness=%lf", &p.passes,
                          &p.seconds, &p.shortest, &p.busy, &p.late, &p.lateness),
              6)
        << line;
    ASSERT_GT(p.passes, 0) << line;
    ASSERT_GE(p.seconds, 10.0) << line;
    const double fps = double(p.passes) / p.seconds;
    SCOPED_TRACE(line);
    // The limiter never lets a frame through early, so the rate never
    // rises above 50.
    EXPECT_GE(p.shortest, 20u) << "a pass shorter than the minimum frame time";
    EXPECT_LE(fps, 52.0);
    if (fps < 48.0 && (p.busy * 20 > p.passes || p.lateness > 0.5)) {
        GTEST_SKIP() << "The machine is too loaded to show the frame limit: " << fps << " frames a second, "
                     << p.busy << " of " << p.passes << " passes had no room to sleep, sleepers woke " << p.lateness
                     << " ms late on average";
    }
    EXPECT_GE(fps, 48.0) << p.late << " passes were late while the machine woke sleepers on time";
}

} // namespace
