// The text-entry dialog in a window of the program, in a virtual X display
// driven with xdotool: the test driver opens it over the root screen to
// save a file among three in a folder (alpha, the newest; charlie; bravo,
// the oldest). The date button orders the list by age; a click on a row
// fills the line and brings Rename and Delete; Rename with a typed name
// renames the file, Delete asks and removes it; OK over an existing file
// asks before the completion is called; cancel closes without it. Then the
// code-page button chooses the Japanese page, the input-method button
// opens the test input method, and typed letters compose with their
// candidates drawn beside the panel; Space walks through them onto their
// second page and Return types the chosen one. Last, the keyboard button
// shows the on-screen keyboard, whose key "A" types itself. Every state is
// saved with the program's screenshot key and kept beside the test.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "game_folder_fixture.h"
#include "window_session.h"
#include "support/process.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Every step waits on a picture the program saves (the shared window
// session steps), so each press and release reaches the dialog in a frame
// of its own and the keys after it find it drawn. The first waits until the
// dialog was drawn: a click before its first frame finds nothing under the
// pointer.
const std::string DialogSessionScript = std::string(WindowSessionStart) + WindowSessionSteps + R"SH(xdotool windowfocus --sync "$window"
logged "Text entry driver : dialog drawn"
at 0.6 0.6; shot opened
at 0.25 -0.16; click 1 by-date
at -0.2 0.04; click 1 bravo-chosen
at 0 -0.27; click 1 renaming
key BackSpace; key BackSpace; key BackSpace; key BackSpace; key BackSpace
xdotool type delta; shot typed
at 0.25 -0.25; click 1 renamed
at -0.2 -0.02; click 1 charlie-chosen
at 0 -0.23; click 1 delete-asked
at 0.25 -0.25; click 1 deleted
at -0.2 -0.08; click 1 alpha-chosen
at 0.25 -0.25; click 1 overwrite-asked
at 0.25 -0.25; click 1 overwritten
at -0.25 -0.25; click 1 cancelled
at -0.03 -0.27; click 1 code-pages
at 0 -0.08; click 1 japanese
at 0.085 -0.27; click 1 input-method-open
at 0.6 0.6; xdotool type kan; shot composing
for i in $(seq 1 10); do key space; done; shot second-page
key Return; shot committed
key Return; shot accepted
at 0.115 -0.27; click 1 keyboard
at -0.284 -0.0775; click 1 key-typed
key Return; shot key-accepted
echo "done" >> session.txt
kill $pid; wait $pid
)SH";

class TextEntryWindowTest : public GameFolderTest {
protected:
    void MakeFile(const std::string& name, const char* time)
    {
        folder.WriteFile("data/tst/" + name + ".txt", name);
        ASSERT_EQ(RunProcess("touch", {"-d", time, "data/tst/" + name + ".txt"}, folder.Path()).exitCode, 0);
    }
    bool Exists(const std::string& name) const { return fs::exists(folder.Path() + "/data/tst/" + name + ".txt"); }
};

TEST_F(TextEntryWindowTest, RenameDeleteSortOkCancelAndCandidatesByClicksAndKeys)
{
    MakeFile("alpha", "2020-03-01");
    MakeFile("bravo", "2020-01-01");
    MakeFile("charlie", "2020-02-01");
    // The driver with its entry type (a file name to save) and pattern.
    folder.WriteFile("driver.sh", std::string("#!/bin/sh\nexec '") + QV_TEXT_ENTRY_DRIVER + "' 6 'data\\tst\\%s.txt'\n");
    fs::permissions(folder.Path() + "/driver.sh", fs::perms::owner_exec, fs::perm_options::add);
    std::string session;
    ASSERT_EQ(RunWindowSession(folder, NoIntroSettings, DialogSessionScript,
                               (folder.Path() + "/driver.sh").c_str(), session),
              "");
    EXPECT_NE(session.find("done"), std::string::npos) << "the session ended early\n" << session;

    // Every state's picture, kept beside the test under its name.
    const SessionShots shots(folder, session, QV_TEXT_ENTRY_ARTIFACTS);
    auto shot = [&](const std::string& state) { return shots.Path(state); };

    // What the clicks did: bravo renamed to delta, charlie deleted, alpha
    // kept (the completion only hears the name), and the answers in order.
    EXPECT_FALSE(Exists("bravo"));
    EXPECT_TRUE(Exists("delta"));
    EXPECT_FALSE(Exists("charlie"));
    EXPECT_TRUE(Exists("alpha"));
    EXPECT_EQ(folder.ReadFile("answers.txt"), "accepted 5 alpha\nclosed\naccepted 5 Kan3\naccepted 5 A\n") << session;

    // The pictures: the list's rows change with the sort and each file
    // operation; the candidates stand right of the panel only while
    // composing, and their page changes with the selection.
    auto rows = [&](const std::string& state) { return Region(shot(state), -0.4f, -0.11f, 0.4f, 0.07f); };
    ASSERT_FALSE(rows("opened").empty()) << session;
    EXPECT_NE(rows("by-date"), rows("opened"));
    EXPECT_NE(rows("renamed"), rows("bravo-chosen"));
    EXPECT_NE(rows("deleted"), rows("delete-asked"));
    auto candidates = [&](const std::string& state) { return Region(shot(state), 0.43f, -0.47f, 0.7f, 0.2f); };
    EXPECT_EQ(candidates("input-method-open"), candidates("japanese"));
    EXPECT_NE(candidates("composing"), candidates("input-method-open"));
    EXPECT_NE(candidates("second-page"), candidates("composing"));
    EXPECT_EQ(candidates("committed"), candidates("input-method-open"));
    // The keyboard's keys stand where the file rows stood.
    EXPECT_NE(rows("keyboard"), rows("accepted"));
}

} // namespace
