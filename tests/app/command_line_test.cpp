// Tests of the command line: real argv through bash into the driver
// program, car lists, the running copy's answers and the host status file.
#include "app/services.h"
#include "core/services.h"
#include "net/services.h"
#include "ui/services.h"
#include "support/process.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace {

// The folder is fixed when the tests are built, so the driver program must have been built into it
// before they run.
std::string DriverPath()
{
    return std::string(QV_BINARY_DIR) + "/bin/command_line_driver";
}

struct ShellCase {
    const char* label;
    // Handed to bash unchanged, so quotes and backslashes here are the shell's to interpret.
    std::string arguments;              // as typed after the program's name in bash
    // Each is looked for anywhere in the output. A closing line break pins the end of a value, so
    // "maxConns=9\n" does not match 90; without one, the text is only the start of what may
    // follow.
    std::vector<std::string> expected;  // lines the driver must print
};

// Runs the real driver in a process of its own for each command line, so parser state cannot pass
// from one case to the next. Files in the folder do stay between the cases of one test.
class CommandLineShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Makes the data folder exist, in which the replay and layout folder options are to create
        // theirs.
        folder.WriteFile("data/file.keep", "");
        // Checks several rules at once: lines end in CR LF, the /port=1 inside a comment must not
        // count, so the port has to come out as 7777, and a password of blanks alone must come out
        // empty.
        folder.WriteFile("host.cfg",
                         "//settings of our host\r\n"
                         "/host=From File\r\n"
                         "//a comment with /port=1 in it\r\n"
                         "/port=7777\r\n"
                         "/pass=  \r\n");
        folder.WriteFile("empty.cfg", "");
        // The line lacks the leading slash, so the file has content but no option.
        folder.WriteFile("bad.cfg", "host=x\n");
        // Host files that name each other: itself, a ring of two, itself
        // under another spelling, and a chain deeper than files may nest.
        folder.WriteFile("self.cfg", "/cfg=self.cfg\n");
        folder.WriteFile("ring1.cfg", "/cfg=ring2.cfg\n");
        folder.WriteFile("ring2.cfg", "/cfg=ring1.cfg\n");
        folder.WriteFile("case.cfg", "/cfg=CASE.CFG\n");
        // Files 0 to 16 each name the next and the last holds a plain valid option, so an error
        // can come only from the depth of the chain and not from a loop or a bad option.
        for (int i = 0; i < 17; ++i)
            folder.WriteFile("deep" + std::to_string(i) + ".cfg", "/cfg=deep" + std::to_string(i + 1) + ".cfg\n");
        folder.WriteFile("deep17.cfg", "/host=deep\n");
        // The option is valid and the filler is a comment, which leaves the length as the one
        // reason to refuse the file.
        folder.WriteFile("big.cfg", "/host=h\n//" + std::string(5000, 'x') + "\n");
        // A named pipe would block a reader that opens it.
        mkfifo((folder.Path() + "/pipe.cfg").c_str(), 0644);
    }

    // The driver's path is put in single quotes so that blanks in it survive, while the arguments
    // are added bare for bash to split. The working folder is the temporary one, which lets cases
    // use bare names such as host.cfg.
    ProcessResult Run(const std::string& arguments)
    {
        std::string script = "'";
        script += DriverPath();
        script += "' ";
        script += arguments;
        return RunProcess("/bin/bash", {"-c", script}, folder.Path());
    }

    TempFolder folder;
};

TEST_F(CommandLineShellTest, OptionsAsTheShellPassesThem)
{
    // These three lengths each pass a limit: 48 is one above the longest replay name, a host name
    // of 40 is cut to 31, and a value of 96 is refused as too long.
    const std::string long48(48, 'r');
    const std::string long40(40, 'h');
    const std::string long96(96, 'v');
    // Some expected numbers are derived: 8 guests give 9 connections, one more than the guests,
    // and 3 guests give 4. Laps above 100 count in tens, so 150 becomes 100 + 50 / 10 = 105. The
    // 12 positions per second drop to 6 through the master server but stay 12 on a local host. The
    // car rules value 524287 has its lowest 19 bits set, and the host flags value 545 is 512 + 32
    // + 1.
    const ShellCase cases[] = {
        {"host with blanks, empty password, guests and cars",
         "\"/host=My Host\" /pass= /maxguests=8 /carsmax=12",
         {"mode=2\n", "gameName=My Host\n", "gamePass=\n", "maxConns=9\n", "carsInRace=12\n", "error=\n"}},
        {"trailing blanks of a value go", "/host=A \"/admin=se cret  \"", {"gameAdmin=se cret\n"}},
        {"two start options", "/join=x /host=y", {"mode=0\n", "error=Too many start parameters\n"}},
        {"an option before the start option", "/pass=x /host=y",
         {"mode=0\n", "error=Info parameter before start parameter\n"}},
        {"player first, then a start option", "/player=Bob /host=y",
         {"mode=0\n", "error=Too many start parameters\n"}},
        {"insim and player may come first", "/insim=29999 /player=Bob",
         {"mode=1\n", "player=Bob\n", "insim=29999\n", "error=\n"}},
        {"but no start option after them", "/insim=29999 /join=there",
         {"mode=0\n", "error=Too many start parameters\n"}},
        {"a configuration that cannot be reversed", "/host=h /track=HM3R", {"track=Hollowmere 3 0\n"}},
        {"a configuration that can", "/host=h /track=dk2r", {"track=Dockside 2 1\n"}},
        {"configuration above the site's count", "/host=h /track=HM4", {"error=Unknown track config\n"}},
        {"unknown site", "/host=h /track=ZZ1", {"error=Unknown track\n"}},
        {"laps above 100 count tens", "/host=h /laps=150", {"raceLengthCode=105\n"}},
        {"hours", "/host=h /hours=2", {"raceLengthCode=192\n"}},
        {"positions through the master server", "/host=h /pps=12 /usemaster=yes", {"packsPerSec=6\n"}},
        {"positions on a local host", "/host=h /pps=12 /usemaster=no", {"packsPerSec=12\n"}},
        {"all cars but one", "/host=h /cars=ALL-KTA", {"mpRules=524287\n"}},
        {"a two-letter car", "/host=h /cars=WQ", {"error=Invalid cars option\n"}},
        {"a host file takes the place of the rest", "/cfg=host.cfg /port=1234",
         {"mode=2\n", "gameName=From File\n", "gamePort=7777\n", "gamePass=\n", "error=\n"}},
        {"a missing host file", "/cfg=none.cfg", {"error=Config file not found : none.cfg\n"}},
        {"an empty host file", "/cfg=empty.cfg", {"error=Config file is empty\n"}},
        {"a host file without options", "/cfg=bad.cfg", {"error=Config file is not valid\n"}},
        {"a host file that names itself", "/cfg=self.cfg",
         {"mode=0\n", "error=Config files form a loop : self.cfg > self.cfg\n"}},
        {"host files that name each other", "/cfg=ring1.cfg",
         {"mode=0\n", "error=Config files form a loop : ring1.cfg > ring2.cfg > ring1.cfg\n"}},
        {"a host file that names itself in capitals", "/cfg=case.cfg",
         {"error=Config files form a loop : case.cfg > CASE.CFG\n"}},
        {"host files nested too deep", "/cfg=deep0.cfg", {"mode=0\n", "error=Config files nest too deep : deep0.cfg > "}},
        {"a host file too long", "/cfg=big.cfg", {"error=Config file is too long\n"}},
        {"a named pipe is no host file", "/cfg=pipe.cfg", {"error=Config file not found : pipe.cfg\n"}},
        {"a bare kill", "/kill", {"mode=6\n", "error=\n"}},
        {"kill with an equals sign", "/kill=", {"mode=6\n"}},
        {"a number out of bounds", "/host=h /weather=5", {"mode=0\n", "error=Out of bounds : weather\n"}},
        {"weather", "/host=h /weather=2", {"lighting=1\n"}},
        {"dedicated without graphics", "/host=h /dedicated=NoGfx", {"graphics=0\n", "dedicated=2\n"}},
        {"an unknown word", "/host=h /dedicated=maybe", {"error=Unknown dedicated option\n"}},
        {"replay check", "/hlvc=abc", {"mode=4\n", "replay=abc\n", "graphics=0\n"}},
        {"a replay name too long", "/hlvc=" + long48, {"error=Replay name is too long\n"}},
        {"a replay name with a path", "'/hlvc=..\\x'", {"error=Parameter 1 is invalid\n"}},
        {"a player name loses file-name characters", "'/player=a:b*c?' /host=h", {"player=abc\n"}},
        {"a long host name is cut", "/host=" + long40,
         {"gameName=" + long40.substr(0, 31) + "\n", "Host name truncated to 31 chars\n"}},
        {"a percent in a replay folder stays text", "/host=h '/mprdir=my%sdir'",
         {"mprTemplate=data\\my%%sdir\\%s.mpr\n", "error=\n"}},
        {"a replay folder that steps out", "/host=h /mprdir=..", {"error=Parameter 2 is invalid\n"}},
        {"a layout folder", "/host=h /lytdir=lay", {"layoutPattern=data\\lay\\%s_*.lyt\n"}},
        {"a percent in a layout folder stays text", "/host=h '/lytdir=a%db'",
         {"layoutPattern=data\\a%%db\\%s_*.lyt\n"}},
        {"InSim port out of bounds", "/host=h /insim=70000", {"error=InSim port out of bounds\n"}},
        {"an unknown option", "/host=h /bogus=1", {"error=Parameter 2 is invalid\n"}},
        {"host flags", "/host=h /vote=yes /select=no /cruise=yes", {"mpFlags=545\n"}},
        {"admin slots follow the guests", "/host=h /maxguests=3 /adminslots=8",
         {"maxConns=4\n", "adminSlots=2\n"}},
        {"not an option list", "hello", {"mode=0\n", "error=Invalid command line\n"}},
        {"an option without a value", "/host", {"error=Parameter 1 is invalid\n"}},
        {"an empty value", "/host=h /port=", {"error=Parameter 2 contains no info\n"}},
        {"a log name before the next option", "/host=h /log=next.log /ndebug=yes", {"error=\n"}},
        {"a value too long", "/host=" + long96, {"error=Parameter 1 is too long\n"}},
        {"no command line", "", {"mode=1\n", "line=\n"}},
    };
    for (const ShellCase& c : cases) {
        ProcessResult result = Run(c.arguments);
        // The driver returns 0 even when the parser reports an error, so another code means that
        // it did not run to its end. The assertion then stops the whole test, while the checks
        // below let the remaining lines and cases run.
        ASSERT_EQ(result.exitCode, 0) << c.label << "\n" << result.output;
        for (const std::string& line : c.expected)
            EXPECT_NE(result.output.find(line), std::string::npos)
                << c.label << ": expected \"" << line << "\" in\n" << result.output;
    }
    // Left by the replay folder case above: on disk the name has one percent sign, while the
    // template doubles it so that formatting the template gives the single sign back.
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path() + "/data/my%sdir"));
}

// The "log" option makes a file the debug log, emptied: only a log of ours
// in the program's folder, never a file of the user's.
TEST_F(CommandLineShellTest, LogOptionNeverEmptiesAFileOfTheUsers)
{
    // Starts with a version line but not with the log's own heading; the cases compare the file
    // with this text to show that it was left alone.
    const std::string settings = "Version 0.5Z\r\nGame Name my host\r\n";
    folder.WriteFile("cfg.txt", settings);
    // Has the heading of a real log, so it can be refused only for lying in another folder.
    folder.WriteFile("data/misc/x.log", "QVN : 0.5Z\r\n");
    // The reverse: the right place and ending, but not the heading of a log.
    folder.WriteFile("notes.log", "my notes\n");
    // The heading names another version, and the file must still be accepted as a log, emptied and
    // given the current heading.
    folder.WriteFile("old.log", "QVN : 0.5Y\r\nan old run\r\n");
    folder.WriteFile("empty.log", "");
    // The link's name would pass, so the refusal has to come from what it leads to.
    std::filesystem::create_symlink("cfg.txt", folder.Path() + "/link.log");
    const std::string refused = "error=Log file error : ";
    // Accepted logs must afterwards hold the heading line alone. The EMPTY.LOG case expects the
    // change in empty.log, so an existing file has to be found whatever the case of its letters.
    // Where the name gives no file to look at, as with "..", the settings file is checked instead.
    struct {
        const char* label;
        const char* name;
        std::string said;      // the driver's error line (start)
        const char* file;      // a file to look at afterwards
        std::string contents;  // what it holds then
    } cases[] = {
        {"the settings file", "cfg.txt", refused + "cfg.txt is not a file name ending in .log in the program's folder",
         "cfg.txt", settings},
        {"a file in another folder", "data\\misc\\x.log", refused + "data\\misc\\x.log is not a file name ending in .log",
         "data/misc/x.log", "QVN : 0.5Z\r\n"},
        {"a user's file named .log", "notes.log", refused + "notes.log is not a debug log of QVN and is kept",
         "notes.log", "my notes\n"},
        {"a link to the settings", "link.log", refused + "link.log is not a debug log of QVN and is kept", "cfg.txt",
         settings},
        {"a log of an earlier run", "old.log", "error=\n", "old.log", "QVN : 0.5Z\r\n"},
        {"an empty log", "EMPTY.LOG", "error=\n", "empty.log", "QVN : 0.5Z\r\n"},
        {"a new log", "new.log", "error=\n", "new.log", "QVN : 0.5Z\r\n"},
        {"a folder step", "..", refused + ".. is not a file name", "cfg.txt", settings},
        {"an absolute path", "/tmp/x.log",
         refused + "/tmp/x.log is a path: the log must be a file name ending in .log in the game folder", "cfg.txt",
         settings},
        {"a path into a folder", "data/misc/x.log",
         refused + "data/misc/x.log is a path: the log must be a file name ending in .log in the game folder",
         "data/misc/x.log", "QVN : 0.5Z\r\n"},
    };
    // The cases share one folder and run in order, so damage done to cfg.txt by one case would
    // also show in later ones that look at it.
    for (const auto& c : cases) {
        // The host option comes first because other options are refused before a start option. The
        // single quotes bring the backslashes to the driver unchanged.
        ProcessResult result = Run(std::string("/host=h '/log=") + c.name + "'");
        EXPECT_NE(result.output.find(c.said), std::string::npos) << c.label << "\n" << result.output;
        // Compares the whole contents, so text left over from an old run fails as surely as a file
        // emptied by mistake.
        EXPECT_EQ(folder.ReadFile(c.file), c.contents) << c.label;
    }
}

// Calls the functions inside the test process. Their tables are shared by all tests there, hence
// the reset before each one.
class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetCoreTables();
        ResetAppTables();
        ResetNetTables();
    }
    TempFolder folder;
};


TEST_F(CommandLineTest, FindInListIgnoresCaseOnly)
{
    const char* words[] = {"no", "kick", "ban", "spec"};
    EXPECT_EQ(FindInList("BAN", words, 4), 2);
    // A trailing blank counts as part of the word: the search does not trim, and -1 is its answer
    // for no match.
    EXPECT_EQ(FindInList("ban ", words, 4), -1);
    EXPECT_EQ(FindInList("", words, 4), -1);
    // These two lines fix positions in the option table: kill at index 4 and lytdir last. An
    // option inserted before kill or added after lytdir means changing them.
    EXPECT_EQ(FindInList("KILL", OptionTable, OptionCount), 4);
    EXPECT_EQ(FindInList("lytdir", OptionTable, OptionCount), OptionCount - 1);
}

TEST_F(CommandLineTest, MakeDataFolder)
{
    folder.WriteFile("data/spr/old.spr", "x");
    // A folder that is already there counts as success, just like the new one below.
    EXPECT_EQ(MakeDataFolder("spr"), 0);
    // No file of this name may be left behind in the folder.
    EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/data/spr/file.fl"));
    EXPECT_EQ(MakeDataFolder("grids"), 0);
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path() + "/data/grids"));
    // Fails because the folders above the last step do not exist: one level is made, not a whole
    // path.
    EXPECT_EQ(MakeDataFolder("no\\such\\depth"), -1);
}

// Covers the answers to a request to open a file: 1 for a replay that is accepted, 3 when the
// copy's mode or screen rules it out, 4 for a bad name, and 0 for kinds other than 1 and 2.
TEST_F(CommandLineTest, RunningCopyAnswers)
{
    struct {
        const char* label;
        int startMode;
        int kind;
        // Null stands for a name that did not fit the request. The two long names have 47 and 48
        // characters, on either side of the limit.
        const char* name;
        int answer;
        const char* replay;  // CommandLine.replayToOpen afterwards
        bool idle = true;    // the root screen shows nothing else
    } cases[] = {
        {"a replay while idle", 1, 1, "race one", 1, "race one"},
        {"a multiplayer replay", 1, 2, "mp", 1, "mp"},
        {"a dedicated host will not open it", 2, 1, "race", 3, ""},
        {"a guest neither", 3, 2, "race", 3, ""},
        {"a copy busy elsewhere than its root screen", 1, 2, "race", 3, "", false},
        {"the longest name", 1, 1, "12345678901234567890123456789012345678901234567", 1,
         "12345678901234567890123456789012345678901234567"},
        {"a name one too long", 1, 1, "123456789012345678901234567890123456789012345678", 4, ""},
        {"a name that does not fit the request", 1, 1, nullptr, 4, ""},
        {"a name with a path", 1, 1, "..\\cfg", 4, ""},
        {"a setup", 1, 3, "", 0, ""},
        {"a layout", 1, 4, "", 0, ""},
        {"no kind", 1, 0, "", 0, ""},
    };
    // The tables are reset for each case, as an accepted replay leaves its name and request
    // behind, which would spoil the check after a refused one.
    for (const auto& c : cases) {
        ResetCoreTables();
        ResetAppTables();
        SetStartMode(c.startMode);
        // The copy shows its root screen with nothing open.
        EditProgramMode([&](ProgramModeRecord& record) { record.graphicsOn = 0; });
        // Without a root screen the copy does not count as idle; that is how the busy case is
        // made, with the same mode 1 in which replays are otherwise accepted.
        Screen* root = c.idle ? CreateRootScreen(nullptr) : nullptr;
        // Checks the set-up before the request, so a wrong answer below cannot be blamed on the
        // screen.
        EXPECT_EQ(IsRootIdle(), c.idle ? 1 : 0);
        EXPECT_EQ(OnFileRequest(c.kind, c.name), c.answer) << c.label;
        // The root screen must be gone before the next pass, since the busy case follows one that
        // had a root and expects none to be idle.
        if (root != nullptr) {
            CloseScreen(root);
            root->frame(root);
        }
        EXPECT_STREQ(CommandLine.replayToOpen, c.replay) << c.label;
        // An accepted request stores its kind, so "mp" of kind 2 leaves 2; with any other answer
        // the request must stay 0.
        EXPECT_EQ(CommandLine.replayOpenRequest, c.answer == 1 ? c.kind : 0) << c.label;
    }
}


} // namespace
