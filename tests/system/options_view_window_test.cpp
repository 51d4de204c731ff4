// The View tab over a real race, in a window on a private X display driven
// with xdotool: the follow, heli and external views' rows, shown when the
// race shows that view (V steps through the views, Shift+O opens the
// options on the View tab). Each click changes its setting, the closing
// writes "cfg.txt", and after a restart of the program the file it writes
// again holds every key as the first run left it.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game_folder_fixture.h"
#include "window_session.h"

namespace {

// Where a row's control is clicked: a slider's step-up button at the end of
// the value column, or the nth of n choice buttons; the middle of a row
// whose top lies at y (rows 0.05 high; the view's rows begin under the
// default driver view's row and the heading, at -0.625).
constexpr float Up = 0.135f;
constexpr float Choice(int i, int n) { return -0.25f + 0.4f * (static_cast<float>(i) + 0.5f) / static_cast<float>(n); }
constexpr float Row(float top) { return top + 0.025f; }

struct ViewClick {
    int view;  // 0 follow, 1 heli
    float x, y;
    const char* key;
};

const std::vector<ViewClick> Clicks = {
    // Follow: field of view and one button look, height, angle, distance,
    // smoothing and the forward axis (on by default).
    {0, Up, Row(-0.625f), "User FOV"},
    {0, Up, Row(-0.575f), "Button Look"},
    {0, Up, Row(-0.525f), "FV Height"},
    // The angle steps by 0.1 degrees and is kept in radians to two places:
    // six steps make a change the file holds.
    {0, Up, Row(-0.475f), "FV Angle"},
    {0, Up, Row(-0.475f), "FV Angle"},
    {0, Up, Row(-0.475f), "FV Angle"},
    {0, Up, Row(-0.475f), "FV Angle"},
    {0, Up, Row(-0.475f), "FV Angle"},
    {0, Up, Row(-0.475f), "FV Angle"},
    {0, Up, Row(-0.425f), "FV Dist"},
    {0, Up, Row(-0.375f), "FV Lag"},
    {0, Choice(0, 2), Row(-0.325f), "FV Dir"},
    // Heli: the clocks, "virtual" (off by default); the external view
    // shares them.
    {1, Choice(1, 2), Row(-0.625f), "Clocks External"},
};

const char* const ViewNames[] = {"follow", "heli", "external"};

// "sees WHAT" waits until the driver's state line holds WHAT, "shows TEXT"
// until the display list holds the line TEXT; "press X Y NAME" clicks at
// screen units, press and release pictured apart; "saved NAME" closes the
// options with Escape and waits until "cfg.txt", removed before, stands
// again, keeping a copy.
constexpr const char* ViewSteps = R"SH(waitfor() {
  for i in $(seq 1 600); do
    eval "$1" && return 0
    kill -0 $pid 2>/dev/null || stop "the program ended before $2"
    sleep 0.1
  done
  stop "no $2 within a minute: $(cat session.state 2>/dev/null) / $(tr '\n' '|' < display.list 2>/dev/null)"
}
sees() { waitfor "grep -q -- '$1' session.state 2>/dev/null" "$1"; }
shows() { waitfor "grep -qxF -- '$1' display.list 2>/dev/null" "shown $1"; }
press() { at "$1" "$2"; click 1 "$3"; }
saved() {
  rm -f cfg.txt; key Escape; written cfg.txt "settings saved for $1"; cp cfg.txt "$1"
  waitfor "! grep -qxF -- 'Options - View' display.list" "the options closed"
}
opened() { key shift+o; shows "Settings for $1 view :"; cp display.list "$1.list"; }
sees 'session=1 drives=1'
xdotool windowfocus --sync "$window"
)SH";

std::string Number(float v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(v));
    return text;
}

// The first run: the options opened and closed once on the follow view,
// then the clicks of each view, the options closed after each; the external
// view only shown. The restart opens and closes the options once.
std::string ViewScript()
{
    std::string script = std::string(WindowSessionStart) + WindowSessionSteps + ViewSteps;
    script += "key v; sees 'view=4'; key v; sees 'view=0'\nopened follow; saved before.txt\n";
    for (int view = 0; view < 2; ++view) {
        if (view == 1)
            script += "key v; sees 'view=1'\n";
        script += std::string("opened ") + ViewNames[view] + "\n";
        for (size_t i = 0; i < Clicks.size(); ++i)
            if (Clicks[i].view == view)
                script += "press " + Number(Clicks[i].x) + " " + Number(Clicks[i].y) + " row" + std::to_string(i) + "\n";
        script += std::string("saved ") + ViewNames[view] + ".txt\n";
    }
    script += "key v; sees 'view=2'\nopened external; key Escape\necho done >> session.txt\nkill $pid; wait $pid\n";
    script += "cp session.txt first.txt; rm -f deb.log data/shots/*.bmp session.state display.list; "
              "sed -i '/^Next Shot /d' cfg.txt\n" +
              std::string(WindowSessionStart) + WindowSessionSteps + ViewSteps +
              "key shift+o; shows 'Options - View'; saved restarted.txt\necho restarted >> session.txt\n"
              "kill $pid; wait $pid\n";
    return script;
}

// The value of a key that holds one number; "" when no line holds it.
std::string ValueOf(const std::string& text, const std::string& key)
{
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind(key + " ", 0) == 0 && line.find(' ', key.size() + 1) == std::string::npos)
            return line.substr(key.size() + 1);
    }
    return "";
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

using OptionsViewWindowTest = GameFolderTest;

TEST_F(OptionsViewWindowTest, TheFollowHeliAndExternalRowsChangeTheirSettingsAndSurviveARestart)
{
    std::string session;
    ASSERT_EQ(RunWindowSession(folder, (std::string(NoIntroSettings) + "Options 3\r\n").c_str(), ViewScript(),
                               QV_SESSION_KEYS_DRIVER, session),
              "");
    const std::string first = folder.ReadFile("first.txt");
    ASSERT_NE(first.find("done"), std::string::npos) << "the session ended early\n" << first << session;
    ASSERT_NE(session.find("restarted"), std::string::npos) << "the restart ended early\n" << session;

    // Each view's rows, in order, by the beginnings of their labels.
    const std::map<std::string, std::vector<std::string>> rows = {
        {"follow",
         {"Field of view ", "One button look ", "Height ", "Angle ", "Distance ", "Smoothing ",
          "Fixed to forward axis :"}},
        {"heli", {"Clocks mode :"}},
        {"external", {"Clocks mode :"}},
    };
    for (const auto& [view, labels] : rows) {
        const std::string list = folder.ReadFile(view + ".list");
        size_t at = list.find("Settings for " + view + " view :");
        ASSERT_NE(at, std::string::npos) << list;
        for (const std::string& label : labels) {
            at = list.find("\n" + label, at);
            EXPECT_NE(at, std::string::npos) << view << " view lacks " << label << " in its place\n" << list;
        }
    }
    EXPECT_EQ(folder.ReadFile("external.list").find("Height"), std::string::npos);

    // Every click changed its key; the heli view's file is the last.
    const std::string before = folder.ReadFile("before.txt"), changed = folder.ReadFile("heli.txt");
    for (const ViewClick& click : Clicks) {
        const std::string was = ValueOf(before, click.key), now = ValueOf(changed, click.key);
        ASSERT_FALSE(now.empty()) << click.key << " is missing from cfg.txt";
        EXPECT_NE(std::stod(now), std::stod(was)) << click.key << " did not change";
    }
    // Key by key, the file written after the restart holds what the first
    // run wrote, but for the screenshot counter and "Modem Type ", whose
    // default lies below its range and is clamped on loading.
    const std::vector<std::string> a = Lines(changed), b = Lines(folder.ReadFile("restarted.txt"));
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].rfind("Next Shot ", 0) != 0 && a[i].rfind("Modem Type ", 0) != 0) {
            EXPECT_EQ(b[i], a[i]) << "line " << i << " changed over the restart";
        }
}

} // namespace
