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
// second page and Return types the chosen one. Every state is saved with
// the program's screenshot key and kept beside the test.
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

// As the slider session: every step waits on a picture the program saves
// ("shot NAME"), which also means that it has handled every earlier
// event; "click B NAME" pictures the press and the release apart, so that
// each reaches the dialog in a frame of its own; "at X Y" moves the
// pointer to screen units over the window.
const std::string DialogSessionScript = std::string(WindowSessionStart) + R"SH(at() { xdotool mousemove --window "$window" "$(pixel "$1" "$WIDTH")" "$(pixel "$2" "$HEIGHT")"; }
stop() { echo "stopped: $1" >> session.txt; kill $pid 2>/dev/null; wait $pid; exit 1; }
written() {
  for i in $(seq 1 3000); do
    [ -f "$1" ] && return 0
    kill -0 $pid 2>/dev/null || stop "the program ended before $2"
    sleep 0.1
  done
  stop "no $2 within five minutes"
}
key() { xdotool key "$1"; }
shots=0
shot() {
  key ctrl+s
  shots=$((shots + 1))
  written "$(printf "data/shots/qvn_%08d.bmp" $shots)" "picture of $1"
  echo "shot $shots $1" >> session.txt
}
click() { xdotool mousedown 1; shot "$1-pressed"; xdotool mouseup 1; shot "$1"; }
xdotool windowfocus --sync "$window"
at 0.6 0.6; shot opened
at 0.25 -0.16; click by-date
at -0.2 0.04; click bravo-chosen
at 0 -0.27; click renaming
key BackSpace; key BackSpace; key BackSpace; key BackSpace; key BackSpace
xdotool type delta; shot typed
at 0.25 -0.25; click renamed
at -0.2 -0.02; click charlie-chosen
at 0 -0.23; click delete-asked
at 0.25 -0.25; click deleted
at -0.2 -0.08; click alpha-chosen
at 0.25 -0.25; click overwrite-asked
at 0.25 -0.25; click overwritten
at -0.25 -0.25; click cancelled
at -0.03 -0.27; click code-pages
at 0 -0.08; click japanese
at 0.085 -0.27; click input-method-open
at 0.6 0.6; xdotool type kan; shot composing
for i in $(seq 1 10); do key space; done; shot second-page
key Return; shot committed
key Return; shot accepted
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
    ASSERT_EQ(RunWindowSession(folder, "Start Windowed 1\r\n", DialogSessionScript,
                               (folder.Path() + "/driver.sh").c_str(), session),
              "");
    EXPECT_NE(session.find("done"), std::string::npos) << "the session ended early\n" << session;

    // Every state's picture, kept beside the test under its name.
    fs::create_directories(QV_TEXT_ENTRY_ARTIFACTS);
    std::vector<std::string> states;
    for (size_t at = session.find("shot "); at != std::string::npos; at = session.find("shot ", at + 1)) {
        const size_t name = session.find(' ', at + 5) + 1;
        states.push_back(session.substr(name, session.find('\n', name) - name));
    }
    auto shot = [&](const std::string& state) {
        for (size_t i = 0; i < states.size(); ++i)
            if (states[i] == state) {
                char name[64];
                std::snprintf(name, sizeof name, "/data/shots/qvn_%.8zu.bmp", i + 1);
                return folder.Path() + name;
            }
        return std::string();
    };
    for (const std::string& state : states) {
        std::error_code ignored;
        fs::copy_file(shot(state), std::string(QV_TEXT_ENTRY_ARTIFACTS) + "/" + state + ".bmp",
                      fs::copy_options::overwrite_existing, ignored);
    }

    // What the clicks did: bravo renamed to delta, charlie deleted, alpha
    // kept (the completion only hears the name), and the answers in order.
    EXPECT_FALSE(Exists("bravo"));
    EXPECT_TRUE(Exists("delta"));
    EXPECT_FALSE(Exists("charlie"));
    EXPECT_TRUE(Exists("alpha"));
    EXPECT_EQ(folder.ReadFile("answers.txt"), "accepted 5 alpha\nclosed\naccepted 5 Kan3\n") << session;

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
}

} // namespace
