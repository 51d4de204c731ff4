// The controls of a program run in a window: its shut-down writes the
// controls file and the calibration file in their layout, and a controls
// file it refused at start-up is left as the user had it.
#include <gtest/gtest.h>

#include <string>

#include "game_folder_fixture.h"
#include "window_session.h"

namespace {

const std::string ControlsFile = "data/misc/DEFAULT.con";

size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class ControlsWindowTest : public GameFolderTest {
protected:
    // Starts the program in a window and ends it with SIGTERM, which shuts
    // it down in order; "" or why it did not run.
    std::string RunAndClose()
    {
        const std::string script = std::string(WindowSessionStart) + "kill $pid; wait $pid; echo \"exit=$?\" >> session.txt\n";
        std::string session;
        const std::string failure = RunWindowSession(folder, NoIntroSettings, script, QV_PROGRAM, session);
        if (!failure.empty())
            return failure;
        if (session.find("exit=0") == std::string::npos)
            return "the program did not end cleanly: " + session + folder.ReadFile("program.out");
        return "";
    }
    std::string Decode(const char* kind, const std::string& file)
    {
        const ProcessResult run = RunProcess(QV_PYTHON, {QV_CONTROLS_SCRIPT, kind, file}, folder.Path());
        EXPECT_EQ(run.exitCode, 0) << run.output;
        return run.output;
    }
};

TEST_F(ControlsWindowTest, ShutDownWritesTheControlsAndCalibrationAndKeepsARefusedFile)
{
    ASSERT_EQ(RunAndClose(), "");
    const std::string controls = Decode("con", ControlsFile);
    EXPECT_EQ(controls.substr(0, 10), "version 2\n");
    // steer_left J and steer_right K; the steering on axis 0.
    EXPECT_NE(controls.find("control 0 -1 74\ncontrol 1 -1 75\n"), std::string::npos) << controls;
    EXPECT_NE(controls.find("axis 0 0 0\n"), std::string::npos) << controls;
    const std::string calibration = Decode("clb", "data/misc/cfg.clb");
    EXPECT_EQ(calibration.substr(0, 19), "version 246\nlock 0\n");

    // A damaged file is refused with one line and not written over.
    const std::string damaged = folder.ReadFile(ControlsFile).substr(0, 100);
    folder.WriteFile(ControlsFile, damaged);
    ASSERT_EQ(RunAndClose(), "");
    EXPECT_EQ(folder.ReadFile(ControlsFile), damaged);
    EXPECT_EQ(Count(folder.ReadFile("deb.log"), "Controls file refused"), 1u);
}

} // namespace
