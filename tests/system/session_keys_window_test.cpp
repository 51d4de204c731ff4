// The race session's keys pressed on the keyboard of a real window: keys
// typed with xdotool reach the session through the window layer and the
// root screen, and what they switch (the view, the viewed car, the look
// direction, the display and settings) reaches the session's records (the
// driver writes them to "session.state" whenever they change).
#include <gtest/gtest.h>

#include <string>

#include "game_folder_fixture.h"
#include "window_session.h"

namespace {

// "sees WHAT" waits until the session's state line holds WHAT; the session
// ends with the reason when the program ends first or a minute passes.
constexpr const char* StateSteps = R"SH(sees() {
  for i in $(seq 1 600); do
    grep -q -- "$1" session.state 2>/dev/null && { echo "saw $1" >> session.txt; return 0; }
    kill -0 $pid 2>/dev/null || stop "the program ended before $1"
    sleep 0.1
  done
  stop "no $1 within a minute: $(cat session.state 2>/dev/null)"
}
)SH";

class SessionKeysWindowTest : public GameFolderTest {
protected:
    std::string Run(const std::string& steps, std::string& session)
    {
        const std::string script = std::string(WindowSessionStart) + WindowSessionSteps + StateSteps + steps +
                                   "echo done >> session.txt\nkill $pid; wait $pid\n";
        return RunWindowSession(folder, NoIntroSettings, script, QV_SESSION_KEYS_DRIVER, session);
    }
};

TEST_F(SessionKeysWindowTest, KeysTypedInTheWindowReachTheSessionsViewsDisplayAndSettings)
{
    std::string session;
    // The window takes the keyboard first (there is no window manager to
    // give it the focus), once the race runs.
    ASSERT_EQ(Run("sees 'names=0'\n"
                  "xdotool windowfocus --sync \"$window\"\n"
                  "key n; sees 'names=1'\n"
                  "key n; sees 'names=2'\n"
                  "key n; sees 'names=0'\n"
                  "key f; sees 'force=1'\n"
                  "key f; sees 'force=0'\n"
                  "key shift+f; sees 'hud=0'\n"
                  "key shift+f; sees 'hud=1'\n"
                  "key comma; sees 'ff=45'\n"
                  "key period; key period; sees 'ff=55'\n"
                  // The local driver's car is viewed from the driver's eye;
                  // W looks left while held.
                  "sees 'view=3 car=5'\n"
                  "xdotool keydown w; sees 'look=2'\n"
                  "xdotool keyup w; sees 'look=0'\n"
                  // Tab views the next car, Home the driver's own again.
                  "key Tab; sees 'car=[0-4] '\n"
                  "key Home; sees 'car=5'\n"
                  // V cycles the views, Shift+V back; Shift+F1 the in-car view.
                  "key v; sees 'view=4'\n"
                  "key v; sees 'view=0'\n"
                  "key shift+v; sees 'view=4'\n"
                  "key shift+F1; sees 'view=3'\n",
                  session),
              "");
    EXPECT_NE(session.find("done"), std::string::npos) << session << folder.ReadFile("program.out");
}

} // namespace
