// What a user meets when the data folder or the set-up goes wrong, checked
// through the program and the set-up script as the user runs them: a
// damaged start-up file is reported with advice that, followed, mends it
// (the set-up's data step notices the damage and makes the folder again,
// leaving the game folder's debug log alone); a missing or damaged AI
// knowledge file is made again as the data builder makes it, and said on
// the terminal; and a set-up step that fails says so.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "game_folder_fixture.h"

namespace {

namespace fs = std::filesystem;

// The set-up script's functions, as run.sh and test.sh take them.
const std::string SetupScript = std::string(QV_SOURCE_DIR) + "/scripts/setup.sh";

// The build folder whose bin/mkdata is the data builder of this build.
std::string BuildFolder() { return fs::path(QV_MKDATA).parent_path().parent_path().string(); }

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Runs run.sh's data step (qv_make_data) on the game folder.
ProcessResult MakeDataAsRunDoes(const std::string& game)
{
    return RunProcess("bash", {"-c", "set -euo pipefail; source \"$0\"; qv_make_data \"$1\" \"$2\"", SetupScript,
                               BuildFolder(), game},
                      game);
}

// Waits until the debug log of the folder holds the text.
bool WaitForLog(const TempFolder& folder, const std::string& text, int seconds)
{
    for (int tenth = 0; tenth < seconds * 10; ++tenth) {
        if (folder.ReadFile("deb.log").find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// Starts a dedicated host without graphics, waits until it has started and
// ends it with the console's /exit; its exit code, or -1 when it never
// finished starting (its output in host.txt).
int StartAndEndHost(const TempFolder& folder)
{
    RunningProgram host({QV_PROGRAM, "/host=Test", "/dedicated=nogfx"}, folder.Path(), folder.Path() + "/host.txt");
    if (host.pid <= 0 || !WaitForLog(folder, "end of initialisation", 60))
        return -1;
    host.Type("/exit\n");
    return host.Wait(30);
}

using DamagedDataTest = GameFolderTest;

// The character map cut short: the program refuses to start with exit code
// 22 and advises ./run.sh; run.sh's data step then finds the damage, makes
// the folder again without touching deb.log, and the program starts. An
// intact folder is left as it is, also after the program has run in it.
TEST_F(DamagedDataTest, DamagedFileAdviceFollowedGivesAProgramThatStarts)
{
    const ProcessResult intact = MakeDataAsRunDoes(folder.Path());
    ASSERT_EQ(intact.exitCode, 0) << intact.output;
    const std::string font = folder.Path() + "/data/abc/qvn.abc";
    ASSERT_TRUE(fs::exists(font));
    fs::resize_file(font, fs::file_size(font) / 2);

    const ProcessResult refused = RunProcess(QV_PROGRAM, {"/host=Test", "/dedicated=nogfx"}, folder.Path());
    EXPECT_EQ(refused.exitCode, 22) << refused.output;
    EXPECT_NE(refused.output.find("data/abc/qvn.abc"), std::string::npos) << refused.output;
    EXPECT_NE(refused.output.find("./run.sh"), std::string::npos) << refused.output;

    const std::string userLog = "QVN : 0.5Z\r\nthe run the user wants to read\r\n";
    folder.WriteFile("deb.log", userLog);
    const ProcessResult remade = MakeDataAsRunDoes(folder.Path());
    ASSERT_EQ(remade.exitCode, 0) << remade.output;
    EXPECT_NE(remade.output.find("data/abc/qvn.abc"), std::string::npos) << remade.output;
    EXPECT_NE(remade.output.find("making it again"), std::string::npos) << remade.output;
    EXPECT_EQ(folder.ReadFile("deb.log"), userLog) << "the data builder wrote over the game folder's log";

    EXPECT_EQ(StartAndEndHost(folder), 0) << folder.ReadFile("host.txt") << folder.ReadFile("deb.log");
    const ProcessResult again = MakeDataAsRunDoes(folder.Path());
    EXPECT_EQ(again.exitCode, 0) << again.output;
    EXPECT_EQ(again.output, "") << "a folder the program ran in is made again";
}

// An AI race on a configuration whose knowledge file for the car is missing,
// then cut to a few bytes: each time the race makes the file again, the
// same bytes as the data builder's, and says so on its terminal.
TEST_F(DamagedDataTest, MissingOrDamagedKnowledgeIsMadeAgainAsTheBuilderMadeIt)
{
    // A road car on the sprint configuration of the seventh site.
    const std::string car = "WQG";
    struct Case {
        const char* label;
        bool removed;
        const char* said;
    };
    const Case cases[] = {
        {"a missing file", true, "is missing: made again as the data builder makes it"},
        {"a file cut short", false, "could not be read: made again as the data builder makes it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Every configuration's file of the car goes, or is cut: the race
        // makes again the one of the configuration it runs on.
        std::vector<std::string> touched;
        for (const auto& entry : fs::directory_iterator(folder.Path() + "/data/knw")) {
            const std::string file = entry.path().filename().string();
            if (file.size() < 9 || file.substr(file.size() - 8) != "_" + car + ".knw")
                continue;
            if (c.removed)
                fs::remove(entry.path());
            else
                fs::resize_file(entry.path(), 36);
            touched.push_back(file);
        }
        ASSERT_FALSE(touched.empty());
        const ProcessResult race = RunProcess(
            QV_HEADLESS_RACE, {folder.Path(), "100", "1", "1", "600", "6", "4", "--ai", "--cars", car}, folder.Path());
        EXPECT_EQ(race.exitCode, 0) << race.output.substr(race.output.size() > 2000 ? race.output.size() - 2000 : 0);
        const size_t said = race.output.find(c.said);
        ASSERT_NE(said, std::string::npos) << "nothing said on the terminal";
        const size_t lineStart = race.output.rfind('\n', said) + 1;
        const std::string line = race.output.substr(lineStart, race.output.find('\n', said) - lineStart);
        const size_t at = line.find("data/knw/");
        ASSERT_NE(at, std::string::npos) << line;
        const std::string made = line.substr(at, line.find(' ', at) - at);
        EXPECT_EQ(folder.ReadFile(made), ReadWholeFile(SharedGameFolder() + "/" + made))
            << made << " is not the data builder's";
    }
}

// The locales the tests need: made when missing; a locale-gen that fails,
// or that makes nothing, fails the step with a line that says so. The
// system's tools are stood in for by small scripts first on the PATH.
TEST(SetupScriptTest, LocaleStepThatFailsSaysSo)
{
    TempFolder folder;
    struct Case {
        const char* label;
        const char* locales;    // what "locale -a" lists
        int localeGenCode;      // what locale-gen ends with
        int status;             // what the step ends with
        const char* said;       // on standard error ("" nothing)
    } cases[] = {
        {"both there", "C\nde_DE.utf8\ntr_TR.utf8\n", 0, 0, ""},
        {"locale-gen fails", "C\n", 1, 1, "set-up : locale-gen failed: the locales tr_TR de_DE"},
        {"locale-gen makes nothing", "C\n", 0, 1, "set-up : locale-gen did not make the locale tr_TR.UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        folder.WriteFile("bin/locale", std::string("#!/bin/sh\nprintf '") + c.locales + "'\n");
        folder.WriteFile("bin/locale-gen", "#!/bin/sh\nexit " + std::to_string(c.localeGenCode) + "\n");
        folder.WriteFile("bin/sed", "#!/bin/sh\nexit 0\n");
        folder.WriteFile("bin/sudo", "#!/bin/sh\nexec \"$@\"\n");
        for (const char* tool : {"locale", "locale-gen", "sed", "sudo"})
            chmod((folder.Path() + "/bin/" + tool).c_str(), 0755);
        const ProcessResult run = RunProcess(
            "bash", {"-c", "PATH=\"$1/bin:$PATH\"; source \"$0\"; qv_make_locales; echo \"status=$?\"", SetupScript,
                     folder.Path()},
            folder.Path());
        EXPECT_NE(run.output.find("status=" + std::to_string(c.status)), std::string::npos) << run.output;
        if (c.said[0] == 0)
            EXPECT_EQ(run.output, "status=0\n");
        else
            EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
    }
}

} // namespace
