// The entry screen's built-in intro replay, as the data builder recorded it
// with the program's own simulation: the program's replay check plays it to
// its end with every checksum matching (a change to the simulation that the
// replay no longer follows fails here until the builder is run again), and
// the program in a window plays it behind the entry screen once the title
// has faded.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "game_folder_fixture.h"
#include "platform/files.h"
#include "window_session.h"

namespace {

constexpr const char* Artifacts = QV_INTRO_ARTIFACTS;
// The replay check's code for a replay that reached its end.
constexpr int ReplayEnded = 13;
// The header's duration in steps.
constexpr size_t DurationAt = 156;

class IntroReplayTest : public GameFolderTest {};

TEST_F(IntroReplayTest, TheBuiltInReplayPassesTheReplayCheckToItsLastStep)
{
    const std::string builtIn = folder.Path() + "/data/misc/intro.spr";
    std::vector<uint8_t> image;
    ASSERT_EQ(platform::ReadWholeFile(builtIn, image), 1) << builtIn;
    ASSERT_GT(image.size(), DurationAt + 4);
    const uint32_t duration = uint32_t(image[DurationAt]) | uint32_t(image[DurationAt + 1]) << 8 |
                              uint32_t(image[DurationAt + 2]) << 16 | uint32_t(image[DurationAt + 3]) << 24;
    ASSERT_GT(duration, 0u);
    // The check opens replays of the replay folder by name.
    std::filesystem::copy_file(builtIn, folder.Path() + "/data/spr/intro.spr");
    const ProcessResult check = RunProcess(QV_PROGRAM, {"/hlvc=intro"}, folder.Path());
    const std::string log = folder.ReadFile("deb.log");
    EXPECT_EQ(check.exitCode, ReplayEnded) << check.output << log;
    EXPECT_NE(log.find("Replay check : the replay reached its end at step " + std::to_string(duration) + "\r\n"),
              std::string::npos)
        << log;
}

// The intro runs as a first start shows it (past the first run, windowed,
// no skins to convert): the title, its fade, then the replay; two pictures
// of the replay, taken seconds apart, show the car driving on.
const std::string ReplayScript = std::string(WindowSessionStart) + WindowSessionSteps + R"SH(
xdotool windowfocus --sync "$window"
logged "Intro : replay"
shot replay-start
sleep 12
shot replay-later
key Escape
logged "Intro : ended"
kill $pid
wait $pid
)SH";

constexpr const char* IntroSettings = "Start Windowed 1\r\nWelcome Z 0\r\nLocal Skins DDS 0\r\n";

// The share of the pixels that differ between two equal regions.
double ChangedShare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    if (a.size() != b.size() || a.empty())
        return 0;
    size_t changed = 0;
    for (size_t i = 0; i + 2 < a.size(); i += 3)
        changed += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
    return double(changed) / double(a.size() / 3);
}

TEST_F(IntroReplayTest, TheEntryScreenPlaysTheBuiltInReplayBehindTheIntro)
{
    std::string session;
    const std::string failure = RunWindowSession(folder, IntroSettings, ReplayScript, QV_PROGRAM, session);
    ASSERT_EQ(failure, "");
    const std::string log = folder.ReadFile("deb.log");
    ASSERT_EQ(session.find("stopped"), std::string::npos) << session << log;
    EXPECT_NE(log.find("Intro : replay ..\\misc\\intro"), std::string::npos) << log;
    const SessionShots shots(folder, session, Artifacts);
    const std::vector<uint8_t> start = Region(shots.Path("replay-start"), -1, -1, 1, 1);
    const std::vector<uint8_t> later = Region(shots.Path("replay-later"), -1, -1, 1, 1);
    ASSERT_FALSE(start.empty()) << session;
    // The world is drawn: the picture is not one flat colour.
    bool varied = false;
    for (size_t i = 3; i < start.size() && !varied; ++i)
        varied = start[i] != start[i % 3];
    EXPECT_TRUE(varied);
    // The replay goes on: much of the picture has changed.
    EXPECT_GT(ChangedShare(start, later), 0.05) << session;
    // The replay followed the recorded drive: no checksum differed.
    EXPECT_EQ(log.find("out of step"), std::string::npos) << log;
}

// The intro looks through the replay folder, in the order of the names,
// for a replay of the current track: a damaged replay listed first is
// passed over and the search goes on to the user's own replay of the
// track, which plays in place of the built-in one.
TEST_F(IntroReplayTest, ADamagedReplayDoesNotEndTheSearchForTheUsersOwn)
{
    folder.WriteFile("data/spr/a_damaged.spr", "not a replay");
    std::filesystem::copy_file(folder.Path() + "/data/misc/intro.spr", folder.Path() + "/data/spr/mine.spr");
    const std::string script = std::string(WindowSessionStart) + WindowSessionSteps + R"SH(
xdotool windowfocus --sync "$window"
logged "Intro : replay"
key Escape
logged "Intro : ended"
kill $pid
wait $pid
)SH";
    std::string session;
    ASSERT_EQ(RunWindowSession(folder, IntroSettings, script, QV_PROGRAM, session), "");
    const std::string log = folder.ReadFile("deb.log");
    ASSERT_EQ(session.find("stopped"), std::string::npos) << session << log;
    EXPECT_NE(log.find("Intro : replay mine\r\n"), std::string::npos) << log;
}

} // namespace
