// The pit instructions panel in a real window over a real race: F12 shows
// it in the race display, the arrow keys typed with xdotool change the
// selected line, and ten quick presses send the pit strategy to the race
// once, after the last press, with the final values.
#include <gtest/gtest.h>

#include <string>

#include "game_folder_fixture.h"
#include "window_session.h"

namespace {

// "sees WHAT" waits until the driver's packet line holds WHAT, "shows TEXT"
// until the display list holds the text; the session ends with the reason
// when the program ends first or a minute passes.
constexpr const char* PanelSteps = R"SH(waitfor() {
  for i in $(seq 1 600); do
    eval "$1" && { echo "saw $2" >> session.txt; return 0; }
    kill -0 $pid 2>/dev/null || stop "the program ended before $2"
    sleep 0.1
  done
  stop "no $2 within a minute: $(cat pit.state 2>/dev/null) / $(tr '\n' '|' < display.list 2>/dev/null)"
}
sees() { waitfor "grep -q -- '$1' pit.state 2>/dev/null" "$1"; }
shows() { waitfor "grep -qx -- '$1' display.list 2>/dev/null" "shown $1"; }
)SH";

class PitPanelWindowTest : public GameFolderTest {
protected:
    std::string Run(const std::string& steps, std::string& session)
    {
        const std::string script = std::string(WindowSessionStart) + WindowSessionSteps + PanelSteps + steps +
                                   "echo done >> session.txt\nkill $pid; wait $pid\n";
        return RunWindowSession(folder, NoIntroSettings, script, QV_PIT_PANEL_DRIVER, session);
    }
};

TEST_F(PitPanelWindowTest, TenQuickPressesInTheRaceChangeTheFuelAndSendItOnce)
{
    std::string session;
    ASSERT_EQ(Run("sees 'fuelpit=30 sent56=0'\n"
                  "xdotool windowfocus --sync \"$window\"\n"
                  "key F12; shows 'Pit Instructions'\n"
                  "shows 'Fuel to add in pit stop : 30%'\n"
                  // Ten presses 10 ms apart: one packet, a second after the
                  // last, with the fuel at 40%.
                  "xdotool key --delay 10 Right Right Right Right Right Right Right Right Right Right\n"
                  "shows 'Fuel to add in pit stop : 40%'\n"
                  "sees 'fuelpit=40 sent56=1 bytes=50,40,30,1'\n"
                  "sleep 3; sees 'sent56=1 '\n"
                  // Down selects the tyre line, whose left key lowers the
                  // limit by five: one more packet.
                  "key Down; key Left; shows 'Tyre change : if wear > 25%'\n"
                  "sees 'sent56=2 bytes=50,40,25,1'\n"
                  // F12 again closes the panel; the arrows then leave it.
                  "key F12; waitfor \"! grep -qx 'Pit Instructions' display.list\" 'panel closed'\n"
                  "key Right; sleep 2; sees 'fuelpit=40 sent56=2 '\n",
                  session),
              "");
    EXPECT_NE(session.find("done"), std::string::npos) << session << folder.ReadFile("program.out");
}

} // namespace
