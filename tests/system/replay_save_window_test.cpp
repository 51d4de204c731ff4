// Keeping the replay of a live race in a real window: the save key asks
// for a name, asks again before a replay of that name is replaced (and
// keeps it when the answer is no), saves the drive under the name typed
// and plays it at once; the restart key saves the drive under its
// automatic name and plays it. Each saved file is the finished replay of
// the drive, and the headless race plays it to its end with every
// checksum of the live drive matching: the race has wind, drawn at its
// start, which pushes even the local car that stands still.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>

#include "game_folder_fixture.h"
#include "vehicle/services.h"
#include "window_session.h"
#include "world/services.h"

namespace {

// The session keys driver's race, and the header fields checked.
constexpr int RaceCars = 6;
// The codes of the headless race playing a replay: played to its end with
// every checksum matching.
constexpr int ReplayEnded = 13;
constexpr size_t PlayerCountAt = 131, DurationAt = 156;

// "sees WHAT" waits until the session's state line holds WHAT, "listed
// TEXT" until the display list holds the line; either ends the session
// with the reason when the program ends first or a minute passes. "asked
// KEY TEXT" presses the key until the display list holds the line (a
// drive becomes worth keeping only after some seconds).
constexpr const char* StateSteps = R"SH(waitfor() {
  for i in $(seq 1 600); do
    grep -q$3 -- "$1" "$2" 2>/dev/null && { echo "saw $1" >> session.txt; return 0; }
    kill -0 $pid 2>/dev/null || stop "the program ended before $1"
    sleep 0.1
  done
  stop "no $1 within a minute: $(cat "$2" 2>/dev/null)"
}
sees() { waitfor "$1" session.state ""; }
listed() { waitfor "$1" display.list xF; }
asked() {
  for i in $(seq 1 300); do
    key "$1"
    grep -qxF -- "$2" display.list 2>/dev/null && { echo "asked $2" >> session.txt; return 0; }
    kill -0 $pid 2>/dev/null || stop "the program ended before $2"
    sleep 0.2
  done
  stop "$1 never brought $2"
}
saved() {
  for i in $(seq 1 600); do
    ls data/spr/$1.spr >/dev/null 2>&1 && { echo "saved $1" >> session.txt; return 0; }
    kill -0 $pid 2>/dev/null || stop "the program ended before $1 was saved"
    sleep 0.1
  done
  stop "no replay $1 within a minute"
}
)SH";

class ReplaySaveWindowTest : public GameFolderTest {
protected:
    std::string Run(const std::string& steps, std::string& session)
    {
        const std::string script = std::string(WindowSessionStart) + WindowSessionSteps + StateSteps +
                                   "sees 'session=1'\nxdotool windowfocus --sync \"$window\"\n" + steps +
                                   "echo done >> session.txt\nkill $pid; wait $pid\n";
        return RunWindowSession(folder, NoIntroSettings, script, QV_SESSION_KEYS_DRIVER, session);
    }

    // The file is a replay whose recording was finished when it was saved:
    // the header names the six drivers and a length of more than the 500
    // steps a drive needs before it is kept, and the records end with the
    // end record.
    void ExpectFinishedReplayOfTheDrive(const std::string& name)
    {
        const std::string file = folder.ReadFile("data/spr/" + name + ".spr");
        ASSERT_GT(file.size(), DurationAt + 4);
        EXPECT_EQ(file.substr(0, 6), "QVNSPR");
        EXPECT_EQ(uint8_t(file[PlayerCountAt]), RaceCars);
        const uint32_t duration = uint8_t(file[DurationAt]) | uint8_t(file[DurationAt + 1]) << 8 |
                                  uint8_t(file[DurationAt + 2]) << 16 | uint32_t(uint8_t(file[DurationAt + 3])) << 24;
        EXPECT_GT(duration, 500u);
        EXPECT_EQ(uint8_t(file[file.size() - 2]), 255) << "the end record";
        // The drive played again matches the live one to its last step.
        const ProcessResult played = RunProcess(QV_HEADLESS_RACE, {folder.Path(), "10", "--play", name}, folder.Path());
        EXPECT_EQ(played.exitCode, ReplayEnded) << played.output;
        EXPECT_NE(played.output.find("every checksum matching"), std::string::npos) << played.output;
        // One checksum every 256 steps, each compared.
        unsigned steps = 0;
        int checksums = 0;
        const size_t at = played.output.find("steps ");
        ASSERT_NE(at, std::string::npos) << played.output;
        ASSERT_EQ(std::sscanf(played.output.c_str() + at, "steps %u checksums matched %d", &steps, &checksums), 2);
        EXPECT_GE(checksums, int(duration / 256)) << played.output;
    }
};

TEST_F(ReplaySaveWindowTest, TheSaveKeyKeepsTheDriveUnderTheTypedNameAndAsksBeforeReplacing)
{
    std::filesystem::create_directories(folder.Path() + "/data/spr");
    folder.WriteFile("data/spr/mine.spr", "the user's own replay");
    std::string session;
    ASSERT_EQ(Run(// The save key held until the drive is worth keeping;
                  // the keys typed meanwhile are rubbed out.
                  "asked 2 'Name of SPR replay to SAVE'\n"
                  "for i in 1 2 3 4 5 6; do key BackSpace; done\n"
                  "xdotool type mine; key Return\n"
                  "listed 'Overwrite existing file?'\n"
                  "key n\n"
                  "listed 'Name of SPR replay to SAVE'\n"
                  "for i in 1 2 3 4; do key BackSpace; done\n"
                  "xdotool type kept; key Return\n"
                  "saved kept\n"
                  // The saved replay plays from its first step at once.
                  "sees 'drives=2'\n",
                  session),
              "");
    EXPECT_NE(session.find("done"), std::string::npos) << session << folder.ReadFile("program.out");
    EXPECT_EQ(folder.ReadFile("data/spr/mine.spr"), "the user's own replay");
    ExpectFinishedReplayOfTheDrive("kept");
}

TEST_F(ReplaySaveWindowTest, TheRestartKeyKeepsTheDriveUnderItsAutomaticNameAndPlaysIt)
{
    // The driver "Driver" on the first site's first configuration, in the
    // first car, without a finish yet.
    const std::string track = SiteTable[0].name;
    std::string code = track.substr(0, 2) + "1";
    for (char& c : code)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    const std::string name = "Driver_" + code + "_" + CarNameTable[0].code;
    std::string session;
    ASSERT_EQ(Run("for i in $(seq 1 300); do\n"
                  "  key 1\n"
                  "  ls data/spr/" + name + ".spr >/dev/null 2>&1 && break\n"
                  "  kill -0 $pid 2>/dev/null || stop 'the program ended before the restart key saved'\n"
                  "  sleep 0.2\n"
                  "done\n"
                  "saved " + name + "\n"
                  "sees 'drives=[2-9]'\n",
                  session),
              "");
    EXPECT_NE(session.find("done"), std::string::npos) << session << folder.ReadFile("program.out");
    ExpectFinishedReplayOfTheDrive(name);
}

} // namespace
