// The engine-sound editor in a real window over a real race: Shift+A opens
// its panel over the race view with the viewed car's engine sound.
#include <gtest/gtest.h>

#include <string>

#include "game_folder_fixture.h"
#include "window_session.h"

namespace {

// "sees WHAT" waits until the driver's state line holds WHAT, "shows TEXT"
// until a line of the display list begins with TEXT, "typed NAME" types
// the name into the open text entry and accepts it; the session ends with
// the reason when the program ends first or a minute passes. The panel's
// first row (the exhaust's) lies at y -0.84, its slider from x -0.6 to
// -0.32 and its channel buttons after it: mute, solo, wave load and save.
constexpr const char* PanelSteps = R"SH(waitfor() {
  for i in $(seq 1 600); do
    eval "$1" && { echo "saw $2" >> session.txt; return 0; }
    kill -0 $pid 2>/dev/null || stop "the program ended before $2"
    sleep 0.1
  done
  stop "no $2 within a minute: $(cat sound.state 2>/dev/null) / $(tr '\n' '|' < display.list 2>/dev/null)"
}
sees() { waitfor "grep -q -- '$1' sound.state 2>/dev/null" "$1"; }
shows() { waitfor "grep -q -- '^$1' display.list 2>/dev/null" "shown $1"; }
press() { at "$1" -0.84; xdotool click 1; }
typed() { xdotool type --delay 20 "$1"; key Return; }
)SH";

class EngineSoundWindowTest : public GameFolderTest {
protected:
    std::string Run(const std::string& steps, std::string& session)
    {
        const std::string script = std::string(WindowSessionStart) + WindowSessionSteps + PanelSteps + steps +
                                   "echo done >> session.txt\nkill $pid; wait $pid\n";
        return RunWindowSession(folder, NoIntroSettings, script, QV_ENGINE_SOUND_DRIVER, session);
    }
};

// Shift+A opens the panel over the race: the viewed car's sound by name,
// its file buttons and a row per sound value with its value.
TEST_F(EngineSoundWindowTest, ShiftAOpensThePanelOverTheRaceWithTheViewedCarsValues)
{
    std::string session;
    ASSERT_EQ(Run("sees 'mask=-1 modified=0'\n"
                  "xdotool windowfocus --sync \"$window\"\n"
                  "key shift+a; shows 'Exhaust pulse tone '\n"
                  "sees 'edited=1'\n"
                  "shows 'Starter volume '\n"
                  "cp display.list panel.list\n",
                  session),
              "");
    ASSERT_NE(session.find("done"), std::string::npos) << session << folder.ReadFile("program.out");
    const std::string panel = folder.ReadFile("panel.list");
    for (const char* text : {"DEFAULT\n", "PACK\n", "CLIPPING\n", "mute\n", "solo\n", "Gear whine recorded @ "})
        EXPECT_NE(panel.find(text), std::string::npos) << text << " in\n" << panel;
}

} // namespace
