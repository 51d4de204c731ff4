// The engine-sound editor in a real window over a real race: Shift+A opens
// its panel over the race view with the viewed car's engine sound, and the
// pointer moved by xdotool works its slider, channel and wave buttons.
#include <gtest/gtest.h>

#include <string>

#include "game_folder_fixture.h"
#include "support/process.h"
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

// The panel worked with the mouse over the race: the exhaust's tone slider
// dragged past its right end shows and plays 3.00 (the car's own value,
// which the mixer reads) and marks the sound modified; mute and solo switch
// the exhaust's channel bit, solo twice gives every channel back; its
// wave's "save" writes the pulse to the engine folder as a wave that sox
// and Python read as mono 16-bit at 44100 Hz with every value.
TEST_F(EngineSoundWindowTest, ThePanelsSliderChannelButtonsAndWaveButtonsAnswerThePointer)
{
    std::string session;
    ASSERT_EQ(Run("sees 'mask=-1 modified=0'\n"
                  "xdotool windowfocus --sync \"$window\"\n"
                  "key shift+a; shows 'Exhaust pulse tone '\n"
                  "sees 'edited=1'\n"
                  // The slider taken in its middle and dragged past its end.
                  "at -0.46 -0.84; xdotool mousedown 1; at -0.40 -0.84; at 0.2 -0.84; xdotool mouseup 1\n"
                  "sees 'modified=1 tone=3.00'; shows 'Exhaust pulse tone 3.00'\n"
                  "press -0.2775; sees 'mask=-2 '\n"
                  "press -0.2025; sees 'mask=1 '\n"
                  "press -0.2025; sees 'mask=-1 '\n"
                  "grep -o 'pulse=[0-9]*' sound.state > pulse.count\n"
                  "press -0.0525; shows 'Enter name of wave to save'\n"
                  "typed pulse_out; written data/engine/pulse_out.wav 'the saved wave'\n",
                  session),
              "");
    ASSERT_NE(session.find("done"), std::string::npos) << session << folder.ReadFile("program.out");
    const std::string count = folder.ReadFile("pulse.count");
    ASSERT_EQ(count.rfind("pulse=", 0), 0u) << count;
    const std::string samples = count.substr(6, count.find('\n') - 6);
    ASSERT_NE(samples, "0");
    const std::string wave = folder.Path() + "/data/engine/pulse_out.wav";
    const ProcessResult soxi = RunProcess("soxi", {wave}, folder.Path());
    EXPECT_EQ(soxi.exitCode, 0) << soxi.output;
    for (const std::string& line : {std::string("Channels       : 1"), std::string("Sample Rate    : 44100"),
                                    std::string("Precision      : 16-bit"), samples + " samples"})
        EXPECT_NE(soxi.output.find(line), std::string::npos) << line << " in\n" << soxi.output;
    const ProcessResult python = RunProcess(
        QV_PYTHON,
        {"-c", "import sys, wave; w = wave.open(sys.argv[1]); "
               "print(w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes())",
         wave},
        folder.Path());
    EXPECT_EQ(python.output, "1 2 44100 " + samples + "\n");
}

} // namespace
