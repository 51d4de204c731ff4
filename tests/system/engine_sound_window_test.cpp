// The engine-sound editor in a real window over a real race: Shift+A opens
// its panel over the race view, and the pointer moved by xdotool works it.
// The first row's slider changes the viewed car's exhaust pulse tone and
// marks the sound modified; its mute and solo buttons switch the car's
// sound channels; its wave "save" writes the car's exhaust pulse as a WAV
// that sox and Python's wave module read back; a wave that is not there
// puts the failure on the panel's status line and in the log.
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

TEST_F(EngineSoundWindowTest, ThePanelsSliderChannelButtonsAndWaveButtonsWorkTheViewedCar)
{
    std::string session;
    ASSERT_EQ(Run("sees 'mask=-1 modified=0'\n"
                  "xdotool windowfocus --sync \"$window\"\n"
                  "key shift+a; shows 'Exhaust pulse tone '\n"
                  "sees 'edited=1'\n"
                  // The slider's far ends: the tone's range, 1 to 3.
                  "press -0.595; sees 'modified=1 tone=1.00'; shows 'Exhaust pulse tone 1.00'\n"
                  "press -0.325; sees 'tone=3.00'; shows 'Exhaust pulse tone 3.00'\n"
                  // Mute switches the exhaust off; solo leaves it alone,
                  // and solo again brings every channel back.
                  "press -0.28; sees 'mask=-2 '\n"
                  "press -0.205; sees 'mask=1 '\n"
                  "press -0.205; sees 'mask=-1 '\n"
                  // The exhaust pulse saved as a wave.
                  "press -0.055; shows 'Enter name of wave to save'\n"
                  "typed pulse; written data/engine/pulse.wav 'the saved wave'\n"
                  "grep -o 'pulse=[0-9]*' sound.state > pulse.count\n"
                  // A wave that is not there: the status line says so.
                  "press -0.13; shows 'Exhaust pulse (max 8 KB)'\n"
                  "typed missing; logged 'EngineSoundEditor : Could not load'\n"
                  "shows 'Could not load'\n",
                  session),
              "");
    ASSERT_NE(session.find("done"), std::string::npos) << session << folder.ReadFile("program.out");

    // sox reads the saved wave as the editor's format: mono 16-bit at
    // 44100 Hz, with as many samples as the car's exhaust pulse.
    const std::string count = folder.ReadFile("pulse.count");
    ASSERT_EQ(count.rfind("pulse=", 0), 0u) << count;
    const std::string samples = count.substr(6, count.find('\n') - 6);
    ASSERT_NE(samples, "0");
    const std::string wave = folder.Path() + "/data/engine/pulse.wav";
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
