// The in-race options in a real window over a real race: Escape typed with
// xdotool opens the menu over the race (its rows in the display list, the
// race still drawn behind it), Escape closes it again, "Start race"
// (Shift+R) gives a fresh drive of the same race and "end race" ends the
// session. The driver writes the session's state and the display list's
// texts whenever they change.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game_folder_fixture.h"
#include "window_session.h"

namespace {

// "sees WHAT" waits until the session's state line holds WHAT; "shows
// TEXT" and "hides TEXT" until the display list holds the line TEXT or no
// longer does. The session ends with the reason when the program ends
// first or a minute passes.
constexpr const char* MenuSteps = R"SH(waitfor() {
  for i in $(seq 1 600); do
    eval "$1" && { echo "saw $2" >> session.txt; return 0; }
    kill -0 $pid 2>/dev/null || stop "the program ended before $2"
    sleep 0.1
  done
  stop "no $2 within a minute: $(cat session.state 2>/dev/null) / $(tr '\n' '|' < display.list 2>/dev/null)"
}
sees() { waitfor "grep -q -- '$1' session.state 2>/dev/null" "$1"; }
shows() { waitfor "grep -qx -- '$1' display.list 2>/dev/null" "shown $1"; }
hides() { waitfor "! grep -qx -- '$1' display.list 2>/dev/null" "hidden $1"; }
)SH";

class RaceOptionsWindowTest : public GameFolderTest {
protected:
    std::string Run(const std::string& steps, std::string& session)
    {
        const std::string script = std::string(WindowSessionStart) + WindowSessionSteps + MenuSteps + steps +
                                   "echo done >> session.txt\nkill $pid; wait $pid\n";
        // Without the intro, whose background replay is a session of its own.
        return RunWindowSession(folder, NoIntroSettings, script, QV_SESSION_KEYS_DRIVER, session);
    }
};

TEST_F(RaceOptionsWindowTest, EscapeOpensTheMenuWhoseRowsRestartAndEndTheRace)
{
    std::string session;
    ASSERT_EQ(Run("sees 'session=1 drives=1'\n"
                  "xdotool windowfocus --sync \"$window\"\n"
                  "shot race\n"
                  "key Escape; shows 'Escape Menu'\n"
                  "cp display.list menu.list\n"
                  "shot menu\n"
                  // Escape again resumes: the menu goes, the race goes on.
                  "key Escape; hides 'Escape Menu'\n"
                  "sees 'session=1 drives=1'\n"
                  // Shift+R chooses "Start race": a fresh drive.
                  "key Escape; shows 'Start race'\n"
                  "key shift+r; hides 'Escape Menu'\n"
                  "sees 'session=1 drives=2'\n"
                  // The bottom-left "end race" ends the session.
                  "key Escape; shows 'end race'\n"
                  "at -0.8 0.9; click 1 end-race\n"
                  "sees 'session=0'\n",
                  session),
              "");
    ASSERT_NE(session.find("done"), std::string::npos) << session << folder.ReadFile("program.out");

    // The offline game takes the host's rows: options, pits and spectate
    // for the local driver, the replay, start race, resume and end race,
    // each with its key written beside it.
    const std::string menu = folder.ReadFile("menu.list");
    for (const char* text : {"Escape Menu", "Options", "SHIFT + O", "Pits", "SHIFT + P", "Spectate", "SHIFT + S",
                             "Replay", "Start race", "SHIFT + R", "Resume", "ESC", "end race"})
        EXPECT_NE(menu.find(std::string(text) + "\n"), std::string::npos) << text << " in\n" << menu;
    for (const char* text : {"Garage", "Join", "Vote to end race", "leave", "Output lap data"})
        EXPECT_EQ(menu.find(std::string(text) + "\n"), std::string::npos) << text << " in\n" << menu;

    // The race is drawn behind the menu: where no row lies the picture is
    // the world's, of many colours, as without the menu; the rows change
    // the left of the screen.
    const SessionShots shots(folder, session, QV_ARTIFACT_FOLDER "/../race_options");
    auto colours = [](const std::vector<uint8_t>& pixels) {
        std::set<uint32_t> distinct;
        for (size_t i = 0; i + 2 < pixels.size(); i += 3)
            distinct.insert(uint32_t(pixels[i]) | uint32_t(pixels[i + 1]) << 8 | uint32_t(pixels[i + 2]) << 16);
        return distinct.size();
    };
    const std::vector<uint8_t> raceRight = Region(shots.Path("race"), 0.2f, -0.5f, 0.9f, 0.5f);
    const std::vector<uint8_t> menuRight = Region(shots.Path("menu"), 0.2f, -0.5f, 0.9f, 0.5f);
    ASSERT_FALSE(raceRight.empty());
    EXPECT_GT(colours(raceRight), 100u);
    EXPECT_GT(colours(menuRight), 100u);
    const std::vector<uint8_t> raceLeft = Region(shots.Path("race"), -0.95f, -0.75f, -0.35f, 0.0f);
    const std::vector<uint8_t> menuLeft = Region(shots.Path("menu"), -0.95f, -0.75f, -0.35f, 0.0f);
    EXPECT_NE(raceLeft, menuLeft);
}

} // namespace
