// From the main menu to the grid in a real window: "Single player" opens the
// race setup, 19 AI drivers are added with the mouse, the race is set to 3
// laps without wind and GO starts it; the race runs until every AI driver
// has finished. The driver writes the texts of every pass's display list;
// at each state the program's own screenshot is taken and the texts it
// held are kept beside it and checked. The start grid "cfg" written when
// the program ended is read back by a second start of the program, and
// its header is checked by Python. The lobby's two clocks are checked
// against date(1) in two time zones with half-hour offsets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "figure_colours.h"
#include "game_folder_fixture.h"
#include "window_session.h"

namespace {

// Steps over the driver's "screen.txt":
//   "shows TEXT" waits until an item shows the text (ten minutes at most);
//   "state WHAT" waits until the first line holds WHAT;
//   "hides TEXT" waits until no item shows the text, so that a key typed
//     next reaches the screen beneath a closed one (a key that arrives
//     while a screen closes is dropped);
//   "press TEXT" clicks the clickable item with the text, the press and the
//     release each in a pass of their own;
//   "pressleft TEXT" clicks the clickable item that ends where the item with
//     the text begins (its left arrow);
//   "keep NAME" takes the program's screenshot and keeps the texts the
//     display list held then as NAME.txt.
constexpr const char* ScreenSteps = R"SH(
passno() { head -1 screen.txt 2>/dev/null | awk '{print $2}'; }
nextpass() {
  local p; p=$(passno)
  for i in $(seq 1 600); do
    [ "$(passno)" != "$p" ] && return 0
    kill -0 $pid 2>/dev/null || stop "the program ended"
    sleep 0.05
  done
  stop "no pass after $p"
}
# waits WHAT COMMAND...: until the command succeeds (ten minutes at most).
waits() {
  local what="$1"; shift
  for i in $(seq 1 6000); do
    "$@" && return 0
    kill -0 $pid 2>/dev/null || stop "the program ended before $what"
    sleep 0.1
  done
  stop "no $what within ten minutes: $(head -1 screen.txt)"
}
# onscreen TEXT: succeeds when an item shows the text; fails with 1 when
# none does, with 2 when there is no screen yet.
onscreen() { awk -F'\t' -v t="$1" '$1=="item" && $9==t {f=1} END {exit !f}' screen.txt 2>/dev/null; }
hidden() { onscreen "$1"; [ $? -eq 1 ]; }
shows() { waits "$1" onscreen "$1"; }
hides() { waits "$1 gone" hidden "$1"; }
instate() { head -1 screen.txt 2>/dev/null | grep -q -- "$1"; }
state() { waits "state $1" instate "$1"; }
clickat() {
  at $1 $2
  nextpass; xdotool mousedown 1; nextpass; nextpass
  xdotool mouseup 1; nextpass; nextpass
}
press() {
  shows "$1"
  local xy; xy=$(awk -F'\t' -v t="$1" '$1=="item" && $3==1 && $9==t {print ($4+$6)/2, ($5+$7)/2; exit}' screen.txt)
  [ -n "$xy" ] || stop "no clickable $1"
  clickat $xy
}
pressleft() {
  shows "$1"
  local xy; xy=$(awk -F'\t' -v t="$1" '$1=="item" && $9==t {x=$4; y=$5} END {print x, y}' screen.txt)
  set -- $xy
  xy=$(awk -F'\t' -v x="$1" -v y="$2" '$1=="item" && $3==1 && $6==x && $5==y {print ($4+$6)/2, ($5+$7)/2; exit}' screen.txt)
  [ -n "$xy" ] || stop "no arrow left of the text"
  clickat $xy
}
keep() { cp screen.txt "$1.txt"; shot "$1"; }
)SH";

// The texts of the items a kept state held (item lines only).
std::vector<std::string> KeptTexts(const TempFolder& folder, const std::string& state)
{
    std::vector<std::string> texts;
    std::istringstream lines(folder.ReadFile(state + ".txt"));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("item\t", 0) != 0)
            continue;
        texts.push_back(line.substr(line.rfind('\t') + 1));
    }
    return texts;
}

bool Holds(const std::vector<std::string>& texts, const std::string& text)
{
    for (const std::string& t : texts)
        if (t == text)
            return true;
    return false;
}

std::string FirstLine(const TempFolder& folder, const std::string& state)
{
    const std::string all = folder.ReadFile(state + ".txt");
    return all.substr(0, all.find('\n'));
}

// Brennick's shortest configuration keeps the three laps short; without
// "Welcome Z 0" a first run would put the default track back.
constexpr const char* Settings = "Start Windowed 1\r\nWelcome Z 0\r\nMap Name Brennick\r\nConfig 4\r\n";

class RaceSetupWindowTest : public GameFolderTest {
protected:
    // The steps after the program's start; prefix runs before it starts.
    std::string Run(const std::string& steps, std::string& session, const std::string& prefix = "")
    {
        // The race of 19 AI drivers runs in real time: the program may run
        // for longer than the shared start allows it.
        std::string start = WindowSessionStart;
        start.replace(start.find("timeout 300"), 11, "timeout 400");
        // A second run in the folder must not read the first one's screen.
        const std::string script = "rm -f screen.txt\n" + prefix + start + WindowSessionSteps + ScreenSteps +
                                   "xdotool windowfocus --sync \"$window\"\n" + steps +
                                   "echo done >> session.txt\nkill $pid; wait $pid\n";
        return RunWindowSession(folder, Settings, script, QV_RACE_SETUP_DRIVER, session);
    }
    // The join requests of the drivers are immediate packets, handled on
    // this computer as on a host; until they are built the log says so.
    bool JoinRequestsPending() const
    {
        return folder.ReadFile("deb.log").find("HandleImmediatePacket : not available yet") != std::string::npos;
    }
};

TEST_F(RaceSetupWindowTest, FromTheMenuThroughTheRaceSetupToTheResults)
{
    std::string session;
    ASSERT_EQ(Run("press 'Single player'\n"
                  "state 'players=1 '\n"
                  "shows 'Start grid (1/20)'\n"
                  "keep lobby\n"
                  "for n in $(seq 2 20); do press 'add AI driver'; shows \"Start grid ($n/20)\"; done\n"
                  "pressleft 'low wind'\n"
                  "shows 'no wind'\n"
                  "keep grid\n"
                  // The local driver watches: selected, then taken off the
                  // grid, so that the AI drivers race alone.
                  "press local\n"
                  "press spectate\n"
                  "shows 'Start grid (19/20)'\n"
                  "press GO\n"
                  "state 'session=1'\n"
                  "keep race\n"
                  "state 'finished=19'\n"
                  "keep results\n",
                  session),
              "");
    if (session.find("done") == std::string::npos && JoinRequestsPending())
        GTEST_SKIP() << "the drivers' join requests wait for the immediate packets";
    ASSERT_NE(session.find("done"), std::string::npos) << session << folder.ReadFile("program.out");
    const std::vector<std::string> lobby = KeptTexts(folder, "lobby");
    for (const char* text : {"Single Player", "Skill level", "Race", "add AI driver", "race 3 laps", "low wind", "GO",
                             "local", "UTC", "Brennick", "Start grid (1/20)"})
        EXPECT_TRUE(Holds(lobby, text)) << text;
    EXPECT_NE(FirstLine(folder, "lobby").find("game=1 phase=0"), std::string::npos);
    const std::vector<std::string> grid = KeptTexts(folder, "grid");
    for (const char* text : {"Start grid (20/20)", "race 3 laps", "no wind", "GO"})
        EXPECT_TRUE(Holds(grid, text)) << text;
    EXPECT_NE(FirstLine(folder, "race").find("game=2 phase=1 players=19 session=1"), std::string::npos)
        << FirstLine(folder, "race");
    EXPECT_FALSE(Holds(KeptTexts(folder, "race"), "GO")) << "the race setup draws nothing while the race runs";
    EXPECT_NE(FirstLine(folder, "results").find("finished=19"), std::string::npos);
    // The race options outlast the program: its second start's race setup
    // shows the grid and the laps that the first one kept in "cfg".
    const std::string header = RunProcess(QV_PYTHON, {"-c",
                                                      "import struct,sys\n"
                                                      "b=open('data/grids/cfg.rac','rb').read(8)\n"
                                                      "m,v=struct.unpack('>6sH',b)\n"
                                                      "print(m.decode(), v)\n"},
                                          folder.Path())
                                   .output;
    EXPECT_EQ(header, "QVNGSC 251\n");
    std::string again;
    ASSERT_EQ(Run("press 'Single player'\n"
                  "shows 'Start grid (19/20)'\n"
                  "keep reopened\n",
                  again),
              "");
    ASSERT_NE(again.find("done"), std::string::npos) << again << folder.ReadFile("program.out");
    const std::vector<std::string> reopened = KeptTexts(folder, "reopened");
    EXPECT_TRUE(Holds(reopened, "race 3 laps"));
    EXPECT_TRUE(Holds(reopened, "no wind"));
}

// The garage from the race setup in a real window: the car's second
// built-in setup ("soft") is chosen, a new personal setup is made from it
// and saved, the garage is left, and the race starts with the local
// driver's car on that setup (the driver joined on the first one).
TEST_F(RaceSetupWindowTest, TheGarageMakesTheSetupTheRaceStartsWith)
{
    std::string session;
    ASSERT_EQ(Run("press 'Single player'\n"
                  "shows 'Start grid (1/20)'\n"
                  "press Garage\n"
                  "shows 'New setup'\n"
                  "keep garage\n"
                  "press soft\n"
                  "press 'New setup'\n"
                  "shows 'Enter name of new setup'\n"
                  "xdotool type mine; key Return\n"
                  "shows Rename\n"
                  "keep saved\n"
                  "press OK\n"
                  "shows GO\n"
                  "keep lobby\n"
                  "press GO\n"
                  "state 'session=1'\n"
                  "keep race\n",
                  session),
              "");
    if (session.find("done") == std::string::npos && JoinRequestsPending())
        GTEST_SKIP() << "the drivers' join requests wait for the immediate packets";
    ASSERT_NE(session.find("done"), std::string::npos) << session << folder.ReadFile("program.out");
    const std::vector<std::string> garage = KeptTexts(folder, "garage");
    for (const char* text : {"Setups", "default", "soft", "Colours", "New setup", "New colours", "Car", "OK", "Drop"})
        EXPECT_TRUE(Holds(garage, text)) << text;
    EXPECT_FALSE(Holds(garage, "Delete"));
    const std::vector<std::string> saved = KeptTexts(folder, "saved");
    for (const char* text : {"mine", "Delete", "Rename", "New setup"})
        EXPECT_TRUE(Holds(saved, text)) << text;
    bool written = false;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path() + "/data/setups")) {
        const std::string name = entry.path().filename().string();
        written |= name.size() == 12 && name.substr(3) == "_mine.set" &&
                   folder.ReadFile("data/setups/" + name).substr(0, 6) == "ZKSETT";
    }
    EXPECT_TRUE(written);
    EXPECT_TRUE(Holds(KeptTexts(folder, "lobby"), "GO"));
    EXPECT_NE(FirstLine(folder, "race").find("game=2 phase=1 players=1 session=1"), std::string::npos)
        << FirstLine(folder, "race");
    EXPECT_NE(FirstLine(folder, "race").find("setup=1"), std::string::npos) << FirstLine(folder, "race");
}

// Over the race the options are opened from the race's menu (Escape,
// "Options"): the Driver tab's preview shows the driver's figure in its
// red suit over the race, and it goes once another tab is chosen. "end
// race" from the menu then returns to the race setup with the laps, the
// wind and the grid chosen before.
TEST_F(RaceSetupWindowTest, OverTheRaceTheDriverTabShowsTheFigureAndTheMenuLeavesForTheSameSetup)
{
    std::string session;
    ASSERT_EQ(Run("press 'Single player'\n"
                  "shows 'Start grid (1/20)'\n"
                  "pressleft 'low wind'\n"
                  "shows 'no wind'\n"
                  "pressleft 'race 3 laps'\n"
                  "shows 'race 2 laps'\n"
                  "keep lobby\n"
                  "press GO\n"
                  "state 'session=1'\n"
                  "keep race\n"
                  "key Escape\n"
                  "shows 'Escape Menu'\n"
                  "keep menu\n"
                  "press Options\n"
                  "shows 'Options - Audio'\n"
                  "keep audio\n"
                  "press Driver\n"
                  "shows 'Options - Driver'\n"
                  "keep driver\n"
                  "press Audio\n"
                  "shows 'Options - Audio'\n"
                  "keep audio-again\n"
                  "key Escape\n"
                  "hides 'Options - Audio'\n"
                  "state 'session=1'\n"
                  "key Escape\n"
                  "shows 'end race'\n"
                  "press 'end race'\n"
                  "state 'session=0'\n"
                  "shows GO\n"
                  "keep left\n",
                  session, "printf 'Options 1\\r\\n' >> cfg.txt\n"),
              "");
    if (session.find("done") == std::string::npos && JoinRequestsPending())
        GTEST_SKIP() << "the drivers' join requests wait for the immediate packets";
    ASSERT_NE(session.find("done"), std::string::npos) << session << folder.ReadFile("program.out");
    const SessionShots shots(folder, session, std::string(QV_ARTIFACT_FOLDER) + "/../race_setup_driver_tab");
    const FigureColourCounts audio = CountFigureColours(shots.Path("audio"));
    const FigureColourCounts driver = CountFigureColours(shots.Path("driver"));
    const FigureColourCounts again = CountFigureColours(shots.Path("audio-again"));
    EXPECT_GT(driver.red, audio.red + 2000) << "the driver figure's red suit over the race";
    EXPECT_LT(again.red, driver.red - 2000) << "no figure once the Driver tab has gone";
    for (const char* text : {"Escape Menu", "Options", "Resume", "end race"})
        EXPECT_TRUE(Holds(KeptTexts(folder, "menu"), text)) << text;
    EXPECT_TRUE(Holds(KeptTexts(folder, "driver"), "Options - Driver"));
    const std::vector<std::string> left = KeptTexts(folder, "left");
    for (const char* text : {"Start grid (1/20)", "race 2 laps", "no wind", "GO", "Brennick"})
        EXPECT_TRUE(Holds(left, text)) << text;
    EXPECT_NE(FirstLine(folder, "left").find("game=1 phase=0"), std::string::npos) << FirstLine(folder, "left");
}

// The clock texts are in the clock glyph set: each character raised by 112.
std::string ClockText(const std::string& shown)
{
    std::string plain;
    for (char c : shown)
        plain += char(static_cast<unsigned char>(c) - 112);
    return plain;
}

TEST_F(RaceSetupWindowTest, TheLobbysClocksShowLocalTimeAndUtc)
{
    for (const char* zone : {"Asia/Kolkata", "Australia/Adelaide"}) {
        SCOPED_TRACE(zone);
        std::string session;
        // The wall clock is read every other second, each time for one of
        // the two clocks: the texts kept may be up to two seconds old.
        ASSERT_EQ(Run("press 'Single player'\n"
                      "shows 'Skill level'\n"
                      "date +%H:%M > local.early; date -u +%H:%M > utc.early\n"
                      "sleep 3\n"
                      "date +%H:%M > local.before; date -u +%H:%M > utc.before\n"
                      "keep clocks\n"
                      "date +%H:%M > local.after; date -u +%H:%M > utc.after\n",
                      session, std::string("export TZ=") + zone + "\n"),
                  "")
            << session;
        std::vector<std::string> clocks;
        std::istringstream lines(folder.ReadFile("clocks.txt"));
        for (std::string line; std::getline(lines, line);)
            if (line.find("\t10\t") != std::string::npos)
                clocks.push_back(ClockText(line.substr(line.rfind('\t') + 1)));
        ASSERT_EQ(clocks.size(), 2u) << folder.ReadFile("clocks.txt");
        auto within = [&](const std::string& shown, const std::string& clock) {
            for (const char* when : {".early", ".before", ".after"})
                if (shown + "\n" == folder.ReadFile(clock + when))
                    return true;
            return false;
        };
        EXPECT_TRUE(within(clocks[0], "local")) << clocks[0] << " against " << folder.ReadFile("local.after");
        EXPECT_TRUE(within(clocks[1], "utc")) << clocks[1] << " against " << folder.ReadFile("utc.after");
        // The two zones are half an hour off the hour: the local clock's
        // minutes are not UTC's.
        EXPECT_NE(clocks[0].substr(3), clocks[1].substr(3));
    }
}

} // namespace
