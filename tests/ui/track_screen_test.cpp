// The track screen's small-map files and length line: a regular polygon's
// loop length against its closed form (N chords of 2 R sin(pi / N)) shown
// in km and miles, files with counts out of range refused without touching
// the path held; and the layout list, where choosing a layout makes it the
// newest file without rewriting it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/services.h"
#include "platform/files.h"
#include "support/temp_folder.h"
#include "ui/local.h"
#include "world/services.h"

namespace {

constexpr double Pi = 3.14159265358979323846;

// A regular polygon of n nodes around the origin, radius r metres, each
// node facing along the loop.
MiniMapPath Polygon(int n, double r)
{
    MiniMapPath path;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * Pi * i / n;
        MiniMapNode node;
        node.x = int32_t(std::lround(r * std::cos(a) * 65536));
        node.y = int32_t(std::lround(r * std::sin(a) * 65536));
        node.values[MiniMapDirectionX] = float(-std::sin(a));
        node.values[MiniMapDirectionY] = float(std::cos(a));
        node.values[MiniMapLeftEdge] = -6;
        node.values[MiniMapRightEdge] = 6;
        path.nodes.push_back(node);
    }
    path.nodeCount = n;
    return path;
}

class MiniMapFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetCoreTables();
        ASSERT_TRUE(platform::MakeFolder("data"));
        ASSERT_TRUE(platform::MakeFolder("data\\smx"));
    }
    // A file of the header, the two counts and nodes zero-filled nodes.
    void WriteRaw(const char* name, int nodeCount, int startNode, int nodes)
    {
        DataFile writer;
        CreateDataFile(writer, nullptr, name, "QVNPTH", 0);
        WriteInt(writer, nodeCount);
        WriteInt(writer, startNode);
        for (int i = 0; i < nodes * MiniMapNodeBytes / 4; ++i)
            WriteInt(writer, 0);
        ASSERT_EQ(CloseDataFile(writer), 1);
    }
    TempFolder folder;
};

TEST_F(MiniMapFileTest, LoopLengthAndLengthLineFollowThePolygon)
{
    struct Case {
        int nodes;
        double radius;
        int metric, nounFirst;
        const char* line;
    };
    // 360 nodes of 500 m: 3141.6 m, 1.95 miles; 4 nodes of 1000 m: a
    // square of 1414.2 m sides, 5656.9 m, 3.51 miles.
    const Case cases[] = {
        {360, 500, 1, 0, "3.1 km circuit"},
        {360, 500, 0, 0, "2.0 mile circuit"},
        {4, 1000, 1, 0, "5.7 km circuit"},
        {4, 1000, 0, 1, "circuit : 3.5 mile"},
        {4, 1000, 1, 1, "circuit : 5.7 km"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_EQ(WriteMiniMapPath(Polygon(c.nodes, c.radius), "data\\smx\\TS1.pth"), 1);
        MiniMapPath read;
        ASSERT_EQ(ReadMiniMapPath(read, "data\\smx\\TS1.pth"), 1);
        EXPECT_EQ(read.nodeCount, c.nodes);
        const double expected = c.nodes * 2 * c.radius * std::sin(Pi / c.nodes);
        EXPECT_NEAR(read.loopLengthM, expected, expected * 1e-5);
        char line[64];
        EXPECT_STREQ(FormatTrackLengthLine(line, sizeof line, read.loopLengthM, c.metric, c.nounFirst), c.line);
    }
}

TEST_F(MiniMapFileTest, CountsOutOfRangeAreRefusedAndThePathKept)
{
    struct Case {
        const char* what;
        int nodeCount, startNode, nodesWritten;
    };
    const Case cases[] = {
        {"no nodes", 0, 0, 0},
        {"one node", 1, 0, 1},
        {"a negative count", -5, 0, 4},
        {"more nodes than a path may have", MaxMiniMapNodes + 1, 0, 4},
        {"more nodes than the file holds", 1000, 0, 10},
        {"a count that would overflow the size", 0x7FFFFFFF, 0, 4},
        {"a start before the nodes", 10, -1, 10},
        {"a start past the nodes", 10, 10, 10},
    };
    MiniMapPath held = Polygon(6, 100);
    held.startNode = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteRaw("data\\smx\\TS2.pth", c.nodeCount, c.startNode, c.nodesWritten);
        MiniMapPath path = held;
        EXPECT_EQ(ReadMiniMapPath(path, "data\\smx\\TS2.pth"), 0);
        EXPECT_EQ(path.nodeCount, 6);
        EXPECT_EQ(path.startNode, 2);
        EXPECT_EQ(path.nodes.size(), 6u);
    }
    // The same counts in range read.
    WriteRaw("data\\smx\\TS2.pth", 10, 9, 10);
    MiniMapPath path;
    EXPECT_EQ(ReadMiniMapPath(path, "data\\smx\\TS2.pth"), 1);
    EXPECT_EQ(path.startNode, 9);
}

TEST_F(MiniMapFileTest, AFileCutShortOrOfAnotherKindIsRefused)
{
    folder.WriteFile("data/smx/TS3.pth", std::string("QVNPTH\0\0\x05\0", 10));
    folder.WriteFile("data/smx/TS4.pth", std::string("QVNLYT\0\0", 8) + std::string(48, '\0'));
    MiniMapPath path;
    EXPECT_EQ(ReadMiniMapPath(path, "data\\smx\\TS3.pth"), 0);
    EXPECT_EQ(ReadMiniMapPath(path, "data\\smx\\TS4.pth"), 0);
    EXPECT_EQ(ReadMiniMapPath(path, "data\\smx\\none.pth"), 0);
}

// The track screen headless on the autocross site: its layouts listed
// without the empty default one, the newest selected, and a row chosen
// becoming the newest with its bytes as they were.
class TrackLayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetCoreTables();
        ResetWorldTables();
        ResetUiTables();
        EditProgramMode([](ProgramModeRecord& mode) { mode.graphicsOn = 0; });
        // The track code as the multiplayer layer gives it.
        FrontEndHooks hooks;
        hooks.formatTrackCode = [](char* buffer, const char* letters, int configuration, int reversed) {
            std::snprintf(buffer, 8, "%.2s%d%s", letters, configuration, reversed ? "R" : "");
        };
        SetFrontEndHooks(hooks);
        EditSettings([](SettingsRecord& s) {
            std::snprintf(s.mapName, sizeof s.mapName, "Autocross");
            s.config = 1;
            s.flip = 0;
        });
        Make("AU1_slalom.lyt", "slalom bytes", 1000);
        Make("AU1_cones.lyt", "cones bytes", 2000);
    }
    void TearDown() override
    {
        if (TrackScreenOpen != nullptr) {
            CloseScreen(TrackScreenOpen);
            TrackScreenOpen->frame(TrackScreenOpen);
        }
        ResetUiTables();
    }
    void Make(const std::string& name, const std::string& bytes, time_t age)
    {
        folder.WriteFile("data/layout/" + name, bytes);
        const std::string path = folder.Path() + "/data/layout/" + name;
        const time_t when = time(nullptr) - age;
        struct utimbuf times {when, when};
        ASSERT_EQ(utime(path.c_str(), &times), 0);
    }
    // The layout rows of the screen's display list, by text; the selected
    // one's colour is "Text Selected".
    std::vector<const UiItem*> Rows(Screen* screen)
    {
        ClearDisplayList();
        screen->frame(screen);
        std::vector<const UiItem*> rows;
        for (int i = 0; i < DisplayList.count; ++i) {
            const UiItem& item = DisplayList.items[i];
            if (item.owner == screen && item.kind == UiButton && item.value.Int() >= 0 &&
                std::string(item.text.Text() ? item.text.Text() : "").rfind("AU1_", 0) == 0)
                rows.push_back(&item);
        }
        return rows;
    }
    TempFolder folder;
};

TEST_F(TrackLayoutTest, ChoosingALayoutMakesItNewestWithoutRewritingIt)
{
    Screen* screen = OpenTrackScreen(nullptr, 0);
    ASSERT_NE(screen, nullptr);
    // The default empty layout is made but never listed.
    EXPECT_TRUE(platform::FileExists("data\\layout\\AU1_.lyt"));
    std::vector<const UiItem*> rows = Rows(screen);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_STREQ(rows[0]->text.Text(), "AU1_cones");
    EXPECT_STREQ(rows[1]->text.Text(), "AU1_slalom");
    // The default layout, made just now, is the newest file: nothing is
    // selected.
    EXPECT_EQ(rows[0]->colour, InterfaceColour(UiColour::TextUnselected));
    EXPECT_EQ(rows[1]->colour, InterfaceColour(UiColour::TextUnselected));

    // The default was made a while before the choice.
    Make("AU1_.lyt", folder.ReadFile("data/layout/AU1_.lyt"), 500);
    const int64_t before = platform::FileTime100ns("data\\layout\\AU1_cones.lyt");
    rows[0]->action(screen, 0, rows[0]->value.Int());
    EXPECT_GT(platform::FileTime100ns("data\\layout\\AU1_cones.lyt"), before);
    EXPECT_EQ(folder.ReadFile("data/layout/AU1_cones.lyt"), "cones bytes");
    rows = Rows(screen);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->colour, InterfaceColour(UiColour::TextSelected));
    EXPECT_EQ(rows[1]->colour, InterfaceColour(UiColour::TextUnselected));
}

} // namespace
