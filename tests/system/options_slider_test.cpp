// The sliders of the interface settings screen in the real program, in a
// virtual X display driven with xdotool: the root menu's Options row opens
// the options screen on its Display tab, whose Interface button opens the
// screen. A drag moves a slider's value by the share of its width the
// pointer moved; Esc during a drag puts the value back and leaves the
// screen open; a right click asks for a value, which is taken when it lies
// within the slider's range ("0,25": a comma reads as the decimal point)
// and refused with a message when it does not. The values are read from
// "interface_cfg.txt", which the screen writes when it closes; every state
// is saved with the program's screenshot key and kept beside the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game_folder_fixture.h"
#include "window_session.h"
#include "support/process.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Runs in the virtual display. Every step waits on what the program
// itself writes, never on a time: "shot NAME" presses the screenshot key
// and waits until the picture stands in data/shots (it is renamed into
// place whole), which also means that the program has handled every
// earlier event and drawn a frame since; "saved NAME" waits until the
// interface settings file, removed before, is written again and keeps a
// copy. "click B NAME" pictures the press and the release of a button
// apart, and a drag's press and release are pictured before the pointer
// moves on, so that each reaches the screens in a frame of its own (they
// read the pointer's last press, release and place once a frame); a typed
// value is pictured before its Return, so that the Return comes after
// every character. "pressed B NAME" sends a press and then the screenshot
// key while the program is held still, so that both wait for it in one
// batch as they do on a busy machine, and lets Ctrl go only once the
// picture stands: the press must still act as the plain press it was, not
// as one made with the Ctrl held after it. A key that closes a dialog and the screenshot key can
// reach the program in one pass: that picture may show the frame between
// the dialog and the screen it returns to, with nothing drawn yet, so the
// screen is pictured once more before it is compared.
// A wait that is not answered while the program runs ends the session
// with the reason in session.txt, so that no later step lands on the
// wrong screen; the program itself is ended only after five minutes, which
// a session on a loaded machine stays well within. "at X Y" moves the
// pointer to screen units over the window; keys are typed as a keyboard's
// would be (through the X server's test extension) into the window, which
// the session gives the focus first.
const std::string SliderSessionScript = std::string(WindowSessionStart) + WindowSessionSteps + R"SH(pressed() {
  child=$(ps -o pid= --ppid $pid | tr -d ' ')
  kill -STOP $child
  xdotool mousedown "$1"; xdotool keydown ctrl; key s
  kill -CONT $child
  pictured "$2"
  xdotool keyup ctrl
}
saved() { written interface_cfg.txt "settings saved for $1"; cp interface_cfg.txt "$1"; }
xdotool windowfocus --sync "$window"
logged "Intro : ended"
at 0.5 0.5; shot root
at -0.7 0.23; click 1 display-tab
at 0.775 0.9; click 1 interface
# Big opacity, on the first row: half the slider's width to the right.
at -0.55 -0.725; xdotool mousedown 1; shot big-pressed; at -0.38 -0.725; shot big-held
# Button opacity, on the fourth row: the same drag, ended by Esc.
xdotool mouseup 1; shot big-released; at -0.55 -0.475; shot button-before
pressed 1 button-pressed; at -0.38 -0.475; shot button-held
key Escape; shot button-escaped
xdotool mouseup 1; shot button-released
rm -f interface_cfg.txt; key Escape; saved dragged.txt; shot display-again
at 0.775 0.9; click 1 interface-again
at -0.45 -0.725; pressed 3 entry-pressed; xdotool mouseup 3; shot entry
xdotool type "0,25"; shot typed; key Return; shot entry-closing; shot entry-taken
at -0.45 -0.725; click 3 entry-again
xdotool type "1,5"; shot typed-again; key Return; shot entry-refused
key Return; shot refusal-closing; shot refusal-closed
rm -f interface_cfg.txt; key Escape; saved typed.txt
echo "done" >> session.txt
kill $pid; wait $pid
)SH";

// The value of a key in a settings file ("Big Opacity 0.80"); -1 when
// missing.
float SettingOf(const std::string& text, const std::string& key)
{
    const size_t at = text.find(key + " ");
    return at == std::string::npos ? -1.0f : std::stof(text.substr(at + key.size() + 1));
}

// The middle, in screen units, of the lit pixels inside a slider's box: its
// thumb, the only thing drawn lighter than the box (whose inside lies below
// 130 over the options background, where the thumb rises above 150). -2
// when nothing there is lit.
float ThumbX(const std::string& path, float x1, float y1, float x2, float y2)
{
    const PictureRegion region = ReadRegion(path, x1, y1, x2, y2);
    double sum = 0;
    int count = 0;
    for (size_t at = 0; at + 3 <= region.pixels.size(); at += 3)
        if (std::max({region.pixels[at], region.pixels[at + 1], region.pixels[at + 2]}) > 150) {
            sum += double(region.left) + double(at / 3 % size_t(region.columns));
            ++count;
        }
    return count == 0 ? -2.0f : float((sum / count + 0.5) / region.width * 2 - 1);
}

using OptionsSliderTest = GameFolderTest;

TEST_F(OptionsSliderTest, SlidersDragCancelAndTakeTypedValuesWithinTheirRange)
{
    std::string session;
    ASSERT_EQ(RunWindowSession(folder, (std::string(NoIntroSettings) + "Options 9\r\n").c_str(), SliderSessionScript, QV_PROGRAM, session), "");
    EXPECT_NE(session.find("done"), std::string::npos) << "the session ended early\n" << session;

    // Every state's picture, kept beside the test under the state's name.
    const std::vector<std::string> states = {
        "root",            "display-tab-pressed", "display-tab",     "interface-pressed", "interface",
        "big-pressed",     "big-held",            "big-released",    "button-before",     "button-pressed",
        "button-held",     "button-escaped",      "button-released", "display-again",     "interface-again-pressed",
        "interface-again", "entry-pressed",       "entry",           "typed",             "entry-closing",
        "entry-taken",     "entry-again-pressed", "entry-again",     "typed-again",       "entry-refused",
        "refusal-closing", "refusal-closed"};
    const SessionShots shots(folder, session, QV_ARTIFACT_FOLDER);
    EXPECT_EQ(shots.Names(), states) << "not every state was pictured\n" << session;
    auto shot = [&](const std::string& state) { return shots.Path(state); };

    // Each single row of the Display tab shows its label in the label
    // column (x -0.65 to -0.25, rows 0.05 high from y -0.75): dark text
    // that stands out from the lighter options background around it.
    for (int row = 0; row < 12; ++row) {
        const float top = -0.75f + 0.05f * static_cast<float>(row);
        const std::vector<uint8_t> label = Region(shot("display-tab"), -0.64f, top + 0.008f, -0.26f, top + 0.042f);
        int dark = 0, light = 0;
        for (size_t at = 0; at + 3 <= label.size(); at += 3) {
            const int value = std::max({label[at], label[at + 1], label[at + 2]});
            dark += value < 50 ? 1 : 0;
            light += value > 90 ? 1 : 0;
        }
        EXPECT_GT(dark, 20) << "no label text on row " << row;
        EXPECT_GT(light, static_cast<int>(label.size() / 3 / 2)) << "no background around the label of row " << row;
    }

    // The drag moved Big Opacity from 0.3 by half its range; the one ended
    // by Esc left Button Opacity where it was.
    const std::string dragged = folder.ReadFile("dragged.txt");
    ASSERT_FALSE(dragged.empty()) << "the screen did not save on closing\n" << session;
    EXPECT_NEAR(SettingOf(dragged, "Big Opacity"), 0.8f, 0.015f) << dragged;
    EXPECT_FLOAT_EQ(SettingOf(dragged, "Button Opacity"), 0.4f) << dragged;
    // Typed "0,25" is taken; "1,5" lies above the range and changes nothing.
    const std::string typed = folder.ReadFile("typed.txt");
    ASSERT_FALSE(typed.empty()) << "the screen did not save on closing\n" << session;
    EXPECT_FLOAT_EQ(SettingOf(typed, "Big Opacity"), 0.25f) << typed;
    EXPECT_FLOAT_EQ(SettingOf(typed, "Button Opacity"), 0.4f) << typed;

    // The Button opacity row's slider shows the dragged value while held
    // and the first value again after Esc; Esc left the screen open, so the
    // release draws the same. Its thumb is found inside the slider's box
    // (the screenshot key's messages and the row's arrow buttons lie
    // outside it); the drag moved the pointer by half the slider's width.
    auto buttonThumb = [&](const std::string& state) { return ThumbX(shot(state), -0.615f, -0.49f, -0.285f, -0.46f); };
    const float before = buttonThumb("button-before");
    ASSERT_GT(before, -1.0f) << "no thumb on the Button opacity slider\n" << session;
    EXPECT_NEAR(buttonThumb("button-held") - before, 0.17f, 0.01f) << session;
    EXPECT_NEAR(buttonThumb("button-escaped"), before, 0.002f) << session;
    EXPECT_NEAR(buttonThumb("button-released"), before, 0.002f) << session;
    // The value entry and the refusal cover the middle of the screen, and
    // both are gone once answered.
    auto middle = [&](const std::string& state) { return Region(shot(state), -0.2f, -0.4f, 0.2f, 0.0f); };
    EXPECT_NE(middle("entry"), middle("interface-again"));
    EXPECT_NE(middle("entry-refused"), middle("entry-taken"));
    EXPECT_EQ(middle("refusal-closed"), middle("entry-taken"));
}

} // namespace
