// The dedicated host's terminal console: commands typed on the standard
// input of the real program (through a pipe) run through the command
// executor, their answers reach the terminal, the start-up script runs, and
// "/exit" ends the host with exit code 0.
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "game_folder_fixture.h"

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool WaitForText(const std::string& path, const std::string& wanted, int seconds)
{
    for (int tenth = 0; tenth < seconds * 10; ++tenth) {
        if (ReadAll(path).find(wanted) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

class HostConsoleTest : public GameFolderTest {};

TEST_F(HostConsoleTest, TypedCommandsRunAndAnswerOnTheTerminal)
{
    std::filesystem::create_directories(folder.Path() + "/data/script");
    {
        // Written with Windows line ends, as a user's editor may.
        std::ofstream script(folder.Path() + "/data/script/autoexec.qvn", std::ios::binary);
        script << "// start-up\r\necho autoexec ran\r\n   laps 3\r\nlaps 5000\r\n";
    }
    const std::string terminal = folder.Path() + "/terminal.txt";
    RunningProgram program({QV_PROGRAM, "/host=Test", "/dedicated=nogfx"}, folder.Path(), terminal);
    ASSERT_GT(program.pid, 0);
    // Typed once the host has loaded its track and run its start-up
    // script, so that the script's answers stand first on the terminal.
    ASSERT_TRUE(WaitForText(terminal, "autoexec ran", 60));
    // Lines typed at a terminal end in LF; a pipe from another system may
    // bring CR LF.
    program.Type("/help\n/track ZZ1\r\n/bogus word\n/laps 150\n/exit\n");
    EXPECT_EQ(program.Wait(30), 0);
    const std::string output = ReadAll(terminal);
    for (const char* expected :
         {"autoexec ran", "autoexec : line 4 - Parameter is not valid",
          ": restart qualify end names reinit exit track weather qual laps", ": p_dt p_sg p_30 p_45 p_clear hlog ndebug",
          "Unknown track parameter", "Unknown command", "EXIT"})
        EXPECT_NE(output.find(expected), std::string::npos) << expected << "\n" << output;
    // The race length packet of "/laps 150" refused nothing.
    EXPECT_EQ(output.find("/laps 150\nParameter is not valid"), std::string::npos) << output;
}

} // namespace
