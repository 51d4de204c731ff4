// The replay browser in a real window on a private X display, driven with
// xdotool through the program (the driver adds only the texts of each
// pictured frame's display list), over replay files on disk: a replay
// recorded by the headless race, 34 copies of it and one cut short. With
// 36 files the list scrolls, with 35 it does not; the cut one is listed
// and its summary says it is corrupt; delete and rename change the files
// on disk, a rename onto another replay is refused and replaces nothing;
// choosing the recorded replay starts its playback.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "game_folder_fixture.h"
#include "window_session.h"

namespace {

namespace fs = std::filesystem;

// Focuses the window; "press TEXT" clicks the middle of the item that
// shows the text in the latest picture once its texts stand beside it
// (the press and the release in frames of their own).
constexpr const char* BrowserSteps = R"SH(xdotool windowfocus --sync "$window"
press() {
  texts=$(printf "data/shots/qvn_%08d.txt" $shots)
  written "$texts" "the texts of picture $shots"
  where=$(awk -v t="$1" '{ s = $0; for (i = 0; i < 5; i++) sub(/^[^ ]+ /, "", s); if (s == t) { print ($2 + $4) / 2, ($3 + $5) / 2; exit } }' "$texts")
  [ -n "$where" ] || stop "nothing shows $1"
  at $where; click 1 clicked
}
typed() { for i in $(seq 1 "$1"); do key BackSpace; done; xdotool type --delay 50 "$2"; key Return; }
)SH";

const std::string Script = std::string(WindowSessionStart) + WindowSessionSteps + BrowserSteps + R"SH(
logged "Front end driver : menu shown"
shown "Replays" menu
press "Replays"
shown "date" listed36
press "name"; shown "copy00" by-name
press "damaged"; shown "Delete" damaged
press "Delete"; shown "Delete replay?" asked
key Return
shown "real" listed35
press "copy00"; shown "Rename" copy00
press "Rename"; shown "Enter new name for replay" rename
typed 6 renamed
shown "renamed" renamed
press "copy01"; shown "Rename" copy01
press "Rename"; shown "Enter new name for replay" rename-used
typed 6 copy02
shown "Name is already used" used
key Return
shown "real" after-used
press "real"; shown "play" real
press "real"
logged "Replay : playing real"
echo "played" >> session.txt
kill $pid; wait $pid
)SH";

class ReplayBrowserWindowTest : public GameFolderTest {
protected:
    std::string Spr(const std::string& name) const { return folder.Path() + "/data/spr/" + name + ".spr"; }
    std::string Bytes(const std::string& name) const
    {
        std::ifstream in(Spr(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<std::string> Replays() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder.Path() + "/data/spr"))
            names.push_back(entry.path().stem().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The texts of one pictured frame's items: "KIND X1 Y1 X2 Y2 TEXT".
    std::vector<std::string> Items(const SessionShots& shots, const std::string& state) const
    {
        std::string path = shots.Path(state);
        std::vector<std::string> lines;
        if (path.empty())
            return lines;
        path.replace(path.size() - 4, 4, ".txt");
        std::ifstream file(path);
        for (std::string line; std::getline(file, line);)
            lines.push_back(line);
        return lines;
    }
    // The right edge of the item showing the text; -2 when none.
    static float RightEdge(const std::vector<std::string>& items, const std::string& text)
    {
        for (const std::string& line : items) {
            std::istringstream in(line);
            int kind;
            float x1, y1, x2, y2;
            std::string shown;
            in >> kind >> x1 >> y1 >> x2 >> y2;
            std::getline(in >> std::ws, shown);
            if (shown == text)
                return x2;
        }
        return -2;
    }
    // The rows whose date (the item from the name column's end) ends at x.
    static int DatesEndingAt(const std::vector<std::string>& items, float x)
    {
        int count = 0;
        for (const std::string& line : items) {
            std::istringstream in(line);
            int kind;
            float x1, y1, x2;
            in >> kind >> x1 >> y1 >> x2;
            count += x1 > 0.749f && x1 < 0.751f && x2 > x - 0.001f && x2 < x + 0.001f && y1 > -0.9f && y1 < 0.9f;
        }
        return count;
    }
    static bool Has(const std::vector<std::string>& items, const std::string& text)
    {
        return RightEdge(items, text) > -2;
    }
};

TEST_F(ReplayBrowserWindowTest, ListsScrollsDeletesRenamesAndPlaysRealReplays)
{
    fs::create_directories(folder.Path() + "/data/spr");
    // Fifteen seconds of a race of two robots, given up before the lap
    // ends (which the race answers with exit code 1): a short replay.
    const ProcessResult race =
        RunProcess(QV_HEADLESS_RACE, {folder.Path(), "16", "2", "1", "15", "0", "1", "--record", "real"}, folder.Path());
    ASSERT_NE(race.output.find("replay real saved"), std::string::npos) << race.output;
    const std::string real = Bytes("real");
    ASSERT_GT(real.size(), 1200u);
    for (int i = 0; i < 34; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "copy%02d", i);
        fs::copy_file(Spr("real"), Spr(name));
    }
    std::ofstream(Spr("damaged"), std::ios::binary) << real.substr(0, 100);
    ASSERT_EQ(Replays().size(), 36u);

    std::string session;
    ASSERT_EQ(RunWindowSession(folder, NoIntroSettings, Script, QV_FRONT_END_DRIVER, session), "");
    const SessionShots shots(folder, session, std::string(QV_FRONT_END_ARTIFACTS) + "/../replay_browser");
    const std::string log = folder.ReadFile("deb.log");
    ASSERT_EQ(session.find("stopped:"), std::string::npos) << session << log;

    // 36 replays: 35 rows with the dates shortened for the scroll bar;
    // 35: no bar, the dates run to the list's edge.
    const std::vector<std::string> listed36 = Items(shots, "by-name"), listed35 = Items(shots, "listed35");
    EXPECT_TRUE(Has(listed36, "copy00"));
    EXPECT_FALSE(Has(listed36, "renamed"));
    EXPECT_FLOAT_EQ(RightEdge(listed36, "copy00"), 0.65f);
    EXPECT_EQ(DatesEndingAt(listed36, 0.925f), 35) << "every row's date stops at the bar";
    EXPECT_EQ(DatesEndingAt(listed35, 0.95f), 35) << "no bar with 35 replays";
    const std::vector<uint8_t> bar36 = Region(shots.Path("by-name"), 0.93f, -0.87f, 0.945f, 0.87f);
    const std::vector<uint8_t> bar35 = Region(shots.Path("listed35"), 0.93f, -0.87f, 0.945f, 0.87f);
    ASSERT_FALSE(bar36.empty());
    EXPECT_NE(bar36, bar35) << "the scroll bar is drawn only with 36";

    // The cut replay is listed and says why it cannot be shown.
    EXPECT_TRUE(Has(Items(shots, "damaged"), "Corrupt file : damaged"));
    EXPECT_NE(log.find("ReadSprInfo : damaged : the header is cut short"), std::string::npos) << log;
    EXPECT_TRUE(Has(Items(shots, "copy00"), "Hollowmere"));

    // On disk: the cut one deleted, copy00 renamed, copy01 and copy02 kept.
    EXPECT_FALSE(Has(listed35, "damaged"));
    EXPECT_TRUE(Has(Items(shots, "renamed"), "renamed"));
    const std::vector<std::string> replays = Replays();
    EXPECT_EQ(std::count(replays.begin(), replays.end(), "damaged"), 0);
    EXPECT_EQ(std::count(replays.begin(), replays.end(), "copy00"), 0);
    EXPECT_EQ(replays.size(), 35u);
    EXPECT_EQ(Bytes("renamed"), real);
    EXPECT_EQ(Bytes("copy01"), real);
    EXPECT_EQ(Bytes("copy02"), real);

    // Choosing the recorded replay plays it.
    EXPECT_NE(session.find("played"), std::string::npos) << session;
    EXPECT_NE(log.find("Replay : playing real"), std::string::npos) << log;
}

} // namespace
