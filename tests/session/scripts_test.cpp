// Scripts: the size and nesting limits at their edges, line ends of every
// kind running the same commands, comments and blank lines, the longest
// line, and a failing line's reply shown with the script's name and line.
#include "race_fixture.h"

#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace {

// Exercises the script runner through files written to a temporary folder: a test writes a script,
// runs it by its bare name and compares the recorded messages, split by colour into echoed texts
// and errors. The message log gathers across runs, so loops inside a test clear it before each
// script. Nested runs also check that the session's script depth returns to zero.
class ScriptsTest : public RaceTest {
protected:
    void SetUp() override
    {
        RaceTest::SetUp();
        folder.WriteFile("data/script/.keep", "");
    }
    void TearDown() override
    {
        // Empty hooks replace whatever was installed, so no command hook set during a test
        // outlives it.
        SetCommandHooks(CommandHooks{});
        RaceTest::TearDown();
    }
    // Adds the folder and the extension, so a test uses the same bare name here and in RunScript.
    void Write(const std::string& name, const std::string& text) const
    {
        folder.WriteFile("data/script/" + name + ".qvn", text);
    }
    // The texts shown by "echo" (colour 18) and the errors (colour 9), in
    // order.
    static std::vector<std::string> Shown(int colour)
    {
        std::vector<std::string> texts;
        for (const RaceHookLog::Message& message : HookLog().messages)
            if (message.colour == colour)
                texts.push_back(message.text);
        return texts;
    }
    TempFolder folder;
};

using Lines = std::vector<std::string>;

TEST_F(ScriptsTest, LineEndsOfEverySystemRunTheSameCommands)
{
    const Lines expected = {"one", "two", "three"};
    // The third text mixes two kinds of end and has none after its last command; the fifth puts
    // blank lines before, between and after the commands.
    const char* const texts[] = {
        "echo one\necho two\necho three\n",
        "echo one\r\necho two\r\necho three\r\n",
        "echo one\r\necho two\necho three",
        "echo one\recho two\recho three\r",
        "\r\n\r\necho one\r\n\n\recho two\necho three\n\n",
    };
    for (const char* text : texts) {
        HookLog().messages.clear();
        Write("ends", text);
        RunScript("ends");
        EXPECT_EQ(Shown(18), expected) << text;
        EXPECT_EQ(Shown(9), Lines{}) << text;
    }
}

TEST_F(ScriptsTest, LineNumbersCountEveryKindOfLineEnd)
{
    for (const char* end : {"\n", "\r\n", "\r"}) {
        HookLog().messages.clear();
        Write("numbered", std::string("echo one") + end + "// a comment" + end + "echo" + end);
        RunScript("numbered");
        EXPECT_EQ(Shown(9), Lines{"numbered : line 3 - This command needs a parameter"});
    }
}

TEST_F(ScriptsTest, SizeLimitIs2048Bytes)
{
    for (size_t size : {size_t(2047), size_t(2048), size_t(2049)}) {
        HookLog().messages.clear();
        std::string text = "echo ran\n";
        // "echo ran\n" is 9 bytes, so 2048 needs 2039 newlines of padding; blank lines change the
        // size but not what runs.
        text += std::string(size - text.size(), '\n');
        Write("sized", text);
        RunScript("sized");
        if (size <= 2048) {
            EXPECT_EQ(Shown(18), Lines{"ran"}) << size;
            EXPECT_EQ(Shown(9), Lines{}) << size;
        } else {
            // An oversized script is refused whole: not even its first line runs.
            EXPECT_EQ(Shown(18), Lines{}) << size;
            EXPECT_EQ(Shown(9), Lines{"Script is too long"}) << size;
        }
    }
    HookLog().messages.clear();
    Write("empty", "");
    RunScript("empty");
    EXPECT_EQ(Shown(9), Lines{"Script is empty"});
    HookLog().messages.clear();
    // RunScript says nothing about a missing file, unlike the run command, whose reply names it.
    RunScript("missing");
    EXPECT_TRUE(HookLog().messages.empty());
}

// A chain of scripts, each running the next: sixteen levels run, the
// seventeenth is refused and the callers go on with their next lines.
TEST_F(ScriptsTest, ScriptsNestSixteenDeep)
{
    // s17 is written as well, so its refusal comes from the depth and not from a missing file.
    for (int level = 1; level <= 17; ++level)
        Write("s" + std::to_string(level), "echo in " + std::to_string(level) + "\nrun s" +
                                               std::to_string(level + 1) + "\necho out " + std::to_string(level) +
                                               "\n");
    RunScript("s1");
    const Lines shown = Shown(18);
    // Sixteen "in" lines going down, then sixteen "out" lines coming back, from 16 to 1.
    ASSERT_EQ(shown.size(), 32u);
    EXPECT_EQ(shown.front(), "in 1");
    EXPECT_EQ(shown[15], "in 16");
    EXPECT_EQ(shown[16], "out 16");
    EXPECT_EQ(shown.back(), "out 1");
    EXPECT_EQ(Shown(9), Lines{"Too many scripts"});
    EXPECT_EQ(MutableSession.scriptDepth, 0);
}

TEST_F(ScriptsTest, SelfRunningScriptStopsGrowingAndUnwinds)
{
    Write("loop", "echo x\nrun loop\n");
    RunScript("loop");
    // Each level echoes before it runs itself, so sixteen levels give sixteen texts, and the
    // single refused run gives one error.
    EXPECT_EQ(Shown(18).size(), 16u);
    EXPECT_EQ(Shown(9), Lines{"Too many scripts"});
    EXPECT_EQ(MutableSession.scriptDepth, 0);
}

TEST_F(ScriptsTest, LinesAreTrimmedCommentedAndLimitedInLength)
{
    const std::string longest = "echo " + std::string(90, 'a');   // 95 characters, 96 with the slash
    const std::string tooLong = "echo " + std::string(91, 'b');   // 96 characters, 97 with the slash
    Write("lines", "   echo padded   \n\t/echo slashed\n//echo comment\n/\n\n" + longest + "\n" + tooLong +
                       "\necho never\n");
    RunScript("lines");
    EXPECT_EQ(Shown(18), (Lines{"padded", "slashed", std::string(90, 'a')}));
    EXPECT_EQ(Shown(9), Lines{"lines : line 7 is too long"});
}

TEST_F(ScriptsTest, TwoSlashesRunAScriptAndAMissingOneIsReported)
{
    Write("inner", "echo inner ran\n");
    // As a command, two slashes run a script; inside a script file they start a comment.
    ExecuteCommand(nullptr, "//inner", 0);
    EXPECT_EQ(Shown(18), Lines{"inner ran"});
    ClearCommandReply();
    ExecuteCommand(nullptr, "/run nothing_here", CommandQuiet);
    EXPECT_STREQ(GetCommandReply(), "Can't open : nothing_here");
}

} // namespace
