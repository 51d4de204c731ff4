// The options tabs in the real program, in a virtual X display driven with
// xdotool: from the root menu's Options row the options screen opens on
// its Audio tab; a click on each row of every tab changes its setting, and
// closing the options writes "cfg.txt". The program is then started again
// on that file, the options opened and closed once more, and the file it
// writes must hold every key as before: each change survives a restart.
// The rows lie where the tabs' column layout puts them (labels from x
// -0.65, values from -0.25 to 0.15, rows 0.05 high from y -0.75).
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game_folder_fixture.h"
#include "window_session.h"

namespace {

// The tab buttons' middles in the column on the left.
constexpr float TabX = -0.825f;
struct TabButton {
    const char* name;
    float y;
};
constexpr TabButton Audio{"audio", -0.7f}, Screen{"screen", -0.575f}, Graphics{"graphics", -0.45f},
    View{"view", -0.325f}, Display{"display", -0.2f}, Controls{"controls", 0.05f}, Game{"game", 0.175f},
    Misc{"misc", 0.3f};

// Where a row's control is clicked: a slider's step buttons at the ends of
// the value column, a spin row's buttons, or the nth of n choice buttons.
constexpr float Up = 0.135f, Down = -0.235f, SpinUp = 0.1f, SpinDown = -0.2f, Cycle = -0.05f;
constexpr float Choice(int i, int n) { return -0.25f + 0.4f * (static_cast<float>(i) + 0.5f) / static_cast<float>(n); }
// The middle of a row whose top lies at y.
constexpr float Row(float top) { return top + 0.025f; }

// One click and the setting it must leave in "cfg.txt" (as the file writes
// it); a key may be named by several clicks, the last value counts. A
// click without a key changes a file of its own.
struct RowClick {
    TabButton tab;
    float x, y;
    const char* key;
    const char* value;
};

const std::vector<RowClick> Clicks = {
    // Audio: the six sliders, the three music switches and the channel.
    {Audio, Down, Row(-0.75f), "CAR_V", "14.9"},
    {Audio, Up, Row(-0.70f), "SKID_B", "0.6"},
    {Audio, Down, Row(-0.65f), "WIND_B", "0.4"},
    {Audio, Up, Row(-0.60f), "ECHO_B", "0.6"},
    {Audio, Up, Row(-0.55f), "MUSIC", "10.1"},
    {Audio, Down, Row(-0.50f), "BEEPS", "9.9"},
    {Audio, Cycle, Row(-0.40f), "Music Setup", "0"},
    {Audio, Cycle, Row(-0.35f), "Music Game", "1"},
    {Audio, Cycle, Row(-0.30f), "Music Replay", "1"},
    // The music channel of races and replays: the radio list's one such
    // channel, "Race" (channel 1), beside "In-game music".
    {Audio, Cycle, Row(-0.10f), "Music Channel", "1"},
    // Screen: the wide-screen and pointer-clip flags, and the depth filter.
    {Screen, Cycle, Row(-0.75f), "Screen Flags", "119300"},
    {Screen, Cycle, Row(-0.70f), "Screen Flags", "119556"},
    {Screen, -0.6f, -0.55f, "SMOW_MODES", "1"},
    // Graphics: levels of detail, the drawing switches (trees, flags and
    // rubber run in reverse), filtering, mip biases and texture sizes; the
    // antialiasing row (Mesa draws with 4 samples) stands before the
    // filtering.
    {Graphics, Down, Row(-0.75f), "Main LOD", "0.79"},
    {Graphics, Up, Row(-0.70f), "Mirr LOD", "0.26"},
    {Graphics, Down, Row(-0.65f), "Dust LOD", "0.99"},
    {Graphics, Choice(0, 2), Row(-0.575f), "Haze Effect", "0"},
    {Graphics, Choice(0, 3), Row(-0.525f), "Sky Res", "0"},
    {Graphics, Choice(1, 3), Row(-0.475f), "Shadow Mode", "1"},
    {Graphics, Choice(0, 3), Row(-0.425f), "No Trees", "2"},
    {Graphics, Choice(2, 3), Row(-0.375f), "No Flags", "0"},
    {Graphics, Choice(0, 3), Row(-0.325f), "No Rubber", "2"},
    {Graphics, -0.183f, Row(-0.175f), "Mip Filter", "0"},
    {Graphics, Up, Row(-0.125f), "MIP_0", "-0.9"},
    {Graphics, Up, Row(-0.075f), "MIP_1", "-1.9"},
    {Graphics, Up, Row(-0.025f), "MIP_2", "-2.9"},
    {Graphics, Up, Row(0.025f), "MIP_3", "-3.9"},
    {Graphics, Choice(0, 2), Row(0.10f), "Half Tex Res", "1"},
    // View, the in-car view of the selected car, whose view file's eye and
    // mirror rows come between: field of view, one button look, animation,
    // driver and wheel, mirrors, clocks, the 1g shifts and the look
    // options; last the default driver view, which turns the page.
    {View, Up, Row(-0.625f), "User FOV", "91"},
    {View, Up, Row(-0.575f), "Button Look", "46"},
    {View, Choice(1, 2), Row(-0.25f), "Disable Anim View", "0"},
    {View, Choice(2, 3), Row(-0.10f), "Internal Show", "2"},
    {View, Choice(3, 4), Row(-0.05f), "Mirror Internal", "3"},
    {View, Choice(0, 4), Row(0.0f), "Clocks Internal", "0"},
    {View, Down, Row(0.125f), "Tilt DPG", "1.49"},
    {View, Up, Row(0.175f), "LSPG", "0.001"},
    {View, Up, Row(0.225f), "FSPG", "0.001"},
    {View, Up, Row(0.275f), "VSPG", "0.001"},
    {View, Choice(1, 4), Row(0.35f), "Steer Look", "1"},
    {View, Down, Row(0.40f), "Steer Look Amount", "0.99"},
    {View, Choice(1, 2), Row(0.45f), "Instant Look", "1"},
    {View, Choice(1, 2), Row(-0.75f), "Driver Pos View", "1"},
    // Display: the frame rate display and the pedals.
    {Display, Choice(1, 3), Row(-0.75f), "Show FPS", "1"},
    {Display, Cycle, Row(-0.55f), "Screen Flags", "119684"},
    // Controls: the wheel's rows (the turn's compensation and the force's
    // strength) under "wheel / joystick".
    {Controls, -0.05f, Row(-0.85f), "Control Type", "1"},
    {Controls, Down, Row(-0.70f), "Turn Compensation", "0.99"},
    {Controls, Up, Row(-0.65f), "FF Strength", "51"},
    // Game: replay saving and the restart order; the first AI driver's
    // sex (into the AI names' file); and a language of the list on the
    // right (rows 0.05 high from y -0.95: English, the help file, ours).
    {Game, Cycle, Row(-0.75f), "SPR Auto Save", "2"},
    {Game, Cycle, Row(-0.70f), "MPR Auto Save", "2"},
    {Game, Cycle, Row(-0.65f), "Race Start", "2"},
    {Game, 0.1f, Row(-0.40f), "", ""},
    {Game, 0.8f, Row(-0.85f), "Language", "Testish"},
    // Misc: the frame time steps only while the limit is on, so it comes
    // before the limit; the draw distance shows only while the speedup
    // option is on.
    {Misc, Cycle, Row(-0.75f), "Vertical Sync", "1"},
    {Misc, SpinDown, Row(-0.65f), "Min Frame Time", "11"},
    {Misc, Cycle, Row(-0.70f), "Game Limit FPS", "0"},
    {Misc, SpinUp, Row(-0.60f), "Min Sleep", "2"},
    {Misc, Up, Row(-0.55f), "Sound Delay", "0.11"},
    {Misc, Cycle, Row(-0.475f), "AI Use Ply Setup", "1"},
    {Misc, Cycle, Row(-0.425f), "AI Use Ply Colours", "1"},
    {Misc, Choice(0, 3), Row(-0.375f), "Update Path", "0"},
    {Misc, SpinUp, Row(-0.30f), "Debounce", "50"},
    {Misc, Up, Row(-0.25f), "Steer Smooth", "0.01"},
    {Misc, Choice(0, 3), Row(-0.175f), "Auto Get Skins", "0"},
    {Misc, Choice(1, 3), Row(-0.125f), "Helmet Skins", "1"},
    {Misc, Choice(2, 3), Row(-0.075f), "Replay Skins", "2"},
    {Misc, Up, Row(0.05f), "MP Draw Dist", "161"},
    {Misc, Cycle, Row(0.0f), "MP Speedup Opt", "0"},
    {Misc, Down, Row(0.05f), "Dynamic Lod", "0.49"},
    {Misc, Cycle, Row(0.125f), "Editor Options", "21"},
    {Misc, Cycle, Row(0.175f), "Editor Options", "149"},
    {Misc, Cycle, Row(0.225f), "Editor Options", "405"},
    {Misc, Cycle, Row(0.275f), "Editor Options", "33173"},
};

// The session: the menu takes clicks once the intro has ended (the log
// says so). Every click is a press and a release pictured apart, so
// that each reaches the screens in a frame of its own, and the pictures
// are removed again (only each tab's first picture is kept). "saved NAME"
// closes the options with Esc and waits until "cfg.txt", removed before, is
// written again, keeping a copy.
const std::string SessionHelpers = std::string(WindowSessionSteps) + R"SH(press() {
  xdotool mousedown 1; shot "$1-down"; xdotool mouseup 1; shot "$1"
  rm -f "$(printf "data/shots/qvn_%08d.bmp" $((shots - 1)))" "$(printf "data/shots/qvn_%08d.bmp" $shots)"
}
saved() { rm -f cfg.txt; key Escape; written cfg.txt "settings saved for $1"; cp cfg.txt "$1"; }
xdotool windowfocus --sync "$window"
logged "Intro : ended"; at 0.5 0.5; shot root; at -0.7 0.23; press options
)SH";

std::string Number(float v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(v));
    return text;
}

std::string ClickScript()
{
    std::string script = std::string(WindowSessionStart) + SessionHelpers;
    const char* shownTab = Audio.name;
    script += std::string("shot ") + shownTab + "\n";
    for (size_t i = 0; i < Clicks.size(); ++i) {
        const RowClick& click = Clicks[i];
        if (std::string(click.tab.name) != shownTab) {
            shownTab = click.tab.name;
            script += "at " + Number(TabX) + " " + Number(click.tab.y) + "; press tab-" + shownTab + "; shot " +
                      shownTab + "\n";
        }
        script += "at " + Number(click.x) + " " + Number(click.y) + "; press row" + std::to_string(i) + "\n";
    }
    script += "shot last\nsaved changed.txt\ncp data/misc/drv.nam changed.nam\necho done >> session.txt\n"
              "kill $pid; wait $pid\n";
    // The restart: the program reads the file it wrote, and writes it
    // again when its options close. The first run's session is kept, and
    // its pictures' counter starts again, as the session's does.
    script += "cp session.txt first.txt; rm -f deb.log data/shots/*.bmp; sed -i '/^Next Shot /d' cfg.txt\n" +
              std::string(WindowSessionStart) + SessionHelpers +
              "saved restarted.txt\ncp data/misc/drv.nam restarted.nam\necho restarted >> session.txt\n"
              "kill $pid; wait $pid\n";
    return script;
}

// The lines of a settings file, one key each.
std::vector<std::string> SettingLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The value of a key that holds one number ("Steer Look 1", not "Steer
// Look Amount 0.99"); "" when no line holds it.
std::string ValueOf(const std::vector<std::string>& lines, const std::string& key)
{
    for (const std::string& line : lines)
        if (line.rfind(key + " ", 0) == 0 && line.find(' ', key.size() + 1) == std::string::npos)
            return line.substr(key.size() + 1);
    return "";
}

using OptionsTabsWindowTest = GameFolderTest;

TEST_F(OptionsTabsWindowTest, EveryRowChangesItsSettingAndTheChangeSurvivesARestart)
{
    // A language of our own beside English: its name and code page, every
    // other text falling back to English.
    folder.WriteFile("data/language/Testish.txt", "tx_codepage 1252\r\ntx_langname Testish\r\n");
    const std::string namesBefore = folder.ReadFile("data/misc/drv.nam");
    std::string session;
    ASSERT_EQ(RunWindowSession(folder, (std::string(NoIntroSettings) + "Options 1\r\n").c_str(), ClickScript(),
                               QV_PROGRAM, session),
              "");
    const std::string first = folder.ReadFile("first.txt");
    ASSERT_NE(first.find("done"), std::string::npos) << "the session ended early\n" << first << session;
    ASSERT_NE(session.find("restarted"), std::string::npos) << "the restart ended early\n" << session;

    const std::vector<std::string> changed = SettingLines(folder.ReadFile("changed.txt"));
    const std::vector<std::string> restarted = SettingLines(folder.ReadFile("restarted.txt"));
    ASSERT_FALSE(changed.empty());
    // The last click on each key gives its value.
    std::map<std::string, size_t> lastClick;
    for (size_t i = 0; i < Clicks.size(); ++i)
        if (Clicks[i].key[0] != 0)
            lastClick[Clicks[i].key] = i;
    for (const auto& [key, i] : lastClick) {
        const std::string value = ValueOf(changed, key);
        ASSERT_FALSE(value.empty()) << key << " is missing from cfg.txt";
        if (std::isalpha(static_cast<unsigned char>(Clicks[i].value[0]))) {
            EXPECT_EQ(value, Clicks[i].value) << key;
        } else {
            EXPECT_EQ(std::stod(value), std::stod(Clicks[i].value))
                << key << " after the click on row " << i << " of the " << Clicks[i].tab.name << " tab";
        }
    }
    // The AI names' file took the changed sex and kept it over the restart.
    const std::string namesChanged = folder.ReadFile("changed.nam");
    EXPECT_FALSE(namesChanged.empty());
    EXPECT_NE(namesChanged, namesBefore);
    EXPECT_EQ(folder.ReadFile("restarted.nam"), namesChanged);
    // Key by key, the file written after the restart holds what the first
    // run wrote; the screenshot counter moves on, and "Modem Type " (no
    // option of these tabs) has a default of 0 below its range of 3 to 6,
    // which the loading clamps.
    ASSERT_EQ(restarted.size(), changed.size());
    for (size_t i = 0; i < changed.size(); ++i) {
        if (changed[i].rfind("Next Shot ", 0) != 0 && changed[i].rfind("Modem Type ", 0) != 0) {
            EXPECT_EQ(restarted[i], changed[i]) << "line " << i << " changed over the restart";
        }
    }
}

} // namespace
