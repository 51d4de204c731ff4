// From start-up to a race and out again with no mouse, in a real window on
// a private X display: typed text commands open the race setup, add AI
// drivers, set the race and start it; the race is run to its end, "/end"
// goes back to the race setup and "/exit" ends the program. The same road
// is taken with the start-up script "autoexec" doing the first part. The
// single-player replay the program records of each race is then played by
// the headless race, which rebuilds the race from the replay's choices and
// compares every checksum of the drawn race with its own, and read by the
// program's replay check.
#include <gtest/gtest.h>

#include <string>

#include "game_folder_fixture.h"
#include "window_session.h"

namespace {

// The codes of the replay check and of the headless race playing a replay:
// played to its end with every checksum matching; a race, not a hot lap.
constexpr int ReplayEnded = 13;
constexpr int ReplayNotHotLap = 5;
// The offset of a single-player replay's player count.
constexpr size_t ReplayPlayerCountAt = 131;

// A short track, no wind (AI drivers do not race in wind) and the replay
// of every race recorded (kept as "data\spr\temp_spr.spr" until the program
// ends).
constexpr const char* Settings =
    "Start Windowed 1\r\nWelcome Z 0\r\nMap Name Brennick\r\nConfig 4\r\nSPR Auto Save 1\r\n";

// Steps over the program's log:
//   "typed LINE" types the line into the command line and waits until the
//     program has logged it once more (every command line typed is logged);
//     a line opens at most once every half second of the system timer, so
//     each one waits that long after the one before;
//   "count LINE" prints how often the log holds the line;
//   "raced" waits until the race is over: the message list says so;
//   "keepreplay NAME" copies the race's recording, which the program deletes
//     when it ends, to data/spr/NAME.spr.
constexpr const char* CommandSteps = R"SH(
xdotool windowfocus --sync "$window"
count() { tr -d '\r' < deb.log 2>/dev/null | grep -acxF -- "$1"; }
typed() {
  local before; before=$(count "$1")
  sleep 0.6
  xdotool type --delay 40 -- "$1"; key Return
  for i in $(seq 1 3000); do
    [ "$(count "$1")" -gt "$before" ] && return 0
    kill -0 $pid 2>/dev/null || stop "the program ended after typing $1"
    sleep 0.1
  done
  stop "the program did not take $1"
}
keepreplay() { cp data/spr/temp_spr.spr "data/spr/$1.spr" || stop "no recording"; }
finish() {
  typed /end
  logged "Exit : delete"
  keepreplay "$1"
  typed /exit
  wait $pid
  echo "exit=$?" >> session.txt
}
)SH";

class ScriptRaceWindowTest : public GameFolderTest {
protected:
    std::string Run(const std::string& steps)
    {
        const std::string script = std::string(WindowSessionStart) + WindowSessionSteps + CommandSteps + steps +
                                   "echo done >> session.txt\n";
        return RunWindowSession(folder, Settings, script, QV_PROGRAM, session);
    }
    // The drawn race, played back from its replay by the headless race,
    // matches step for step; the program's replay check reads the same
    // file and answers that it holds a race, not a hot lap to check.
    void ExpectReplayMatches(const std::string& name)
    {
        const ProcessResult played = RunProcess(QV_HEADLESS_RACE, {folder.Path(), "10", "--play", name}, folder.Path());
        EXPECT_EQ(played.exitCode, ReplayEnded) << played.output;
        EXPECT_NE(played.output.find("every checksum matching"), std::string::npos) << played.output;
        const ProcessResult check = RunProcess(QV_PROGRAM, {"/hlvc=" + name}, folder.Path());
        EXPECT_EQ(check.exitCode, ReplayNotHotLap) << check.output << folder.ReadFile("deb.log");
    }
    // The drivers the race started with, as its replay holds them.
    int ReplayPlayers(const std::string& name) const
    {
        const std::string replay = folder.ReadFile("data/spr/" + name + ".spr");
        return replay.size() > ReplayPlayerCountAt ? static_cast<unsigned char>(replay[ReplayPlayerCountAt]) : -1;
    }
    std::string Log() const { return folder.ReadFile("deb.log"); }
    std::string session;
};

// The script "oneready" asks for a driver and declares ready in one pass:
// the vote is counted right after the driver's join, before the driver has
// a car, and the race waits for the typed "/ready" instead of starting
// without that car.
TEST_F(ScriptRaceWindowTest, TypedCommandsRunARaceAndEndTheProgram)
{
    folder.WriteFile("data/script/oneready.qvn", "ai\nready\n");
    ASSERT_EQ(Run(R"SH(
logged "Intro : title"
key Escape
logged "Intro : ended"
typed "/colour Green"
typed "/colour Red"
typed /sp
logged "Race setup :"
typed /wind=0
typed /laps=1
typed /ai
typed /ai
typed /join
typed "/run oneready"
typed /ready
logged "won the race"
finish typed
)SH"),
              "");
    ASSERT_NE(session.find("done"), std::string::npos) << session << Log();
    EXPECT_NE(session.find("exit=0"), std::string::npos) << session;
    const std::string log = Log();
    // The local driver joined when the race setup opened.
    EXPECT_NE(log.find("Driver already in race"), std::string::npos) << log;
    EXPECT_EQ(log.find("Command is for game setup screen"), std::string::npos) << log;
    EXPECT_EQ(ReplayPlayers("typed"), 4);
    // The chosen car has no colours called Green; its Red colours became
    // the choice that the program keeps in its settings.
    EXPECT_NE(log.find("Colour was not found"), std::string::npos) << log;
    const std::string settings = folder.ReadFile("cfg.txt");
    EXPECT_NE(settings.find("Colours Name Red"), std::string::npos) << settings;
    EXPECT_NE(settings.find("Colours Index -1"), std::string::npos) << settings;
    ExpectReplayMatches("typed");
}

// The start-up script opens the race setup and fills the grid; its lines
// run in one pass, before any driver's join is answered, and its three
// "ai" lines each add a driver of their own. Its "ready" finds no driver in
// the race yet and is refused, so the race waits for the typed one. Line
// ends of every kind and a comment line are read alike.
TEST_F(ScriptRaceWindowTest, TheStartUpScriptFillsTheGridAndTypedCommandsRaceIt)
{
    folder.WriteFile("data/script/autoexec.qvn", "sp\r\n/wind=0\n// three AI drivers\r\nlaps=1\rai\r\n  ai\nai\nready\n");
    ASSERT_EQ(Run(R"SH(
logged "Intro : title"
key Escape
logged "Intro : ended"
logged "Race setup :"
typed /ready
logged "won the race"
finish script
)SH"),
              "");
    ASSERT_NE(session.find("done"), std::string::npos) << session << Log();
    EXPECT_NE(session.find("exit=0"), std::string::npos) << session;
    const std::string log = Log();
    const size_t refused = log.find("no drivers");
    EXPECT_NE(refused, std::string::npos) << log;
    EXPECT_LT(refused, log.find("/ready")) << log;
    EXPECT_EQ(ReplayPlayers("script"), 4);
    ExpectReplayMatches("script");
}

} // namespace
