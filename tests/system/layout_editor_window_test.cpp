// The layout editor in a real window: opened with the session's key over
// a race on the autocross site, ten cones placed with the pointer and the
// O key, one picked with a click and turned, moved, copied and deleted, a
// course of start, checkpoint and finish made (its markers seen on the
// ground where they were placed), the layout saved under a typed name, a
// distance measured, the layout cleared and loaded again; each state is
// pictured and its display list kept beside it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "game_folder_fixture.h"
#include "window_session.h"

namespace {

// "sees WHAT" waits until the editor's state holds WHAT, "lists WHAT" until
// the display list does; "keep NAME" keeps the state and the display list
// of the frame just pictured.
constexpr const char* EditorSteps = R"SH(holds() {
  for i in $(seq 1 600); do
    grep -q -- "$2" "$1" 2>/dev/null && { echo "saw $2" >> session.txt; return 0; }
    kill -0 $pid 2>/dev/null || stop "the program ended before $2"
    sleep 0.1
  done
  stop "no $2 within a minute: $(head -1 editor.state 2>/dev/null)"
}
sees() { holds editor.state "$1"; }
lists() { holds display.list "$1"; }
mkdir -p kept
keep() { shot "$1"; cp editor.state "kept/$1.state"; cp display.list "kept/$1.list"; }
)SH";

class LayoutEditorWindowTest : public GameFolderTest {
protected:
    std::string Run(const std::string& steps, std::string& session)
    {
        const std::string script = std::string(WindowSessionStart) + WindowSessionSteps + EditorSteps + steps +
                                   "echo done >> session.txt\nkill $pid; wait $pid\n";
        return RunWindowSession(folder, NoIntroSettings, script, QV_LAYOUT_EDITOR_DRIVER, session);
    }
    std::string Kept(const std::string& name) { return folder.ReadFile("kept/" + name); }
};

// The state line's value of a layout object's field ("heading", "x").
int ObjectField(const std::string& state, int object, const std::string& field)
{
    const size_t line = state.find("object " + std::to_string(object) + " ");
    if (line == std::string::npos)
        return -1000000;
    const size_t at = state.find(" " + field + " ", line);
    return at == std::string::npos ? -1000000 : std::stoi(state.substr(at + field.size() + 2));
}

// The pixels of a marker's colour (each channel within 40, for the fog) within a
// square of screen units round its place.
template <class Marker>
int ColourPixels(const std::string& picture, const Marker& m, float half)
{
    const std::vector<uint8_t> pixels = Region(picture, m.x - half, m.y - half, m.x + half, m.y + half);
    int count = 0;
    for (size_t i = 0; i + 2 < pixels.size(); i += 3) {
        // The picture's pixels are blue, green, red.
        const int b = pixels[i], g = pixels[i + 1], r = pixels[i + 2];
        count += std::abs(r - m.colour[0]) <= 40 && std::abs(g - m.colour[1]) <= 40 && std::abs(b - m.colour[2]) <= 40;
    }
    return count;
}

TEST_F(LayoutEditorWindowTest, ACourseIsPlacedEditedAndSavedWithThePointerAndKeys)
{
    std::string session;
    ASSERT_EQ(Run("sees 'editor=0'\n"
                  "xdotool windowfocus --sync \"$window\"\n"
                  "key shift+u; sees 'editor=1'\n"
                  "keep opened\n"
                  // The cones tab, then the cone.
                  "at -0.79 -0.9; click 1 tab\n"
                  "at -0.83 -0.82; click 1 kind\n"
                  "for y in 0.3 0.55; do for x in -0.6 -0.3 0 0.3 0.6; do at $x $y; key o; done; done\n"
                  "sees 'objects=10 '\n"
                  "keep placed\n"
                  // A click picks the cone under the pointer; it is turned
                  // where it stands, then moved.
                  "key c; at 0 0.55; click 1 picked\n"
                  "xdotool keydown period; sleep 0.4; xdotool keyup period\n"
                  "key m; keep turned\n"
                  "at 0 0.75; key m; keep moved\n"
                  // Placed again elsewhere: a copy of the selected cone,
                  // deleted again.
                  "at 0.5 0.8; key o; sees 'objects=11 '\n"
                  "keep copied\n"
                  "key Delete; sees 'objects=10 '\n"
                  "keep deleted\n"
                  // The course: a start, checkpoint 1 and the finish.
                  "at -0.4 0.1; key s; sees 'start=1'\n"
                  "at 0 0.05; key 1\n"
                  "at 0.4 0.1; key f; sees 'route=2'\n"
                  "keep course\n"
                  // Saved under a typed name.
                  "at 0.77 -0.8; click 1 save\n"
                  "xdotool type AU1_editor; key Return; sees 'status=1 .*name=AU1_editor'\n"
                  "keep saved\n"
                  // A measurement from the start marker to the finish
                  // line, then taken away again.
                  "at -0.4 0.1; key d; at 0.4 0.1; lists 'dist : '\n"
                  "keep measured\n"
                  "key d\n"
                  // Cleared: the objects and the course go.
                  "at 0.77 -0.75; click 1 clear; key Return\n"
                  "sees 'objects=0 status=1 route=0 start=0'\n"
                  "keep cleared\n"
                  // The saved layout loaded again.
                  "at 0.77 -0.8; click 1 load\n"
                  "xdotool type editor; key Return; sees 'objects=13 status=1 route=2 start=1 name=AU1_editor'\n"
                  "keep loaded\n"
                  "key Escape; sees 'editor=0'\n"
                  "keep closed\n",
                  session),
              "");
    ASSERT_NE(session.find("done"), std::string::npos)
        << session << folder.ReadFile("program.out") << Kept("placed.state") << Kept("turned.state")
        << Kept("moved.state") << folder.ReadFile("display.list");

    // The editor's texts in the pictured frames.
    EXPECT_NE(Kept("opened.list").find("cones"), std::string::npos);
    EXPECT_NE(Kept("opened.list").find("[empty]"), std::string::npos);
    EXPECT_NE(Kept("placed.list").find("objects : 10"), std::string::npos);
    EXPECT_NE(Kept("course.list").find("Save changes"), std::string::npos);
    EXPECT_NE(Kept("saved.list").find("AU1_editor"), std::string::npos);
    EXPECT_EQ(Kept("closed.list").find("objects :"), std::string::npos);
    // The measurement's length: the start marker and the finish line lie
    // some metres apart on the ground (the pointer's places, not a figure
    // the test can know to the centimetre).
    const std::string measured = Kept("measured.list");
    const size_t dist = measured.find("dist : ");
    ASSERT_NE(dist, std::string::npos);
    const double metres = std::atof(measured.c_str() + dist + 7);
    EXPECT_GT(metres, 3.0);
    EXPECT_LT(metres, 60.0);
    EXPECT_NE(Kept("cleared.list").find("[empty]"), std::string::npos);
    EXPECT_EQ(Kept("cleared.state").find("object 0 "), std::string::npos);
    // Loaded again: the same records as saved.
    const std::string saved = Kept("saved.state"), loaded = Kept("loaded.state");
    EXPECT_EQ(saved.substr(saved.find("object 0 ")), loaded.substr(loaded.find("object 0 ")));

    // The cone in the middle of the near row, picked: turned where it
    // stood (the last object), then moved nearer.
    const std::string placed = Kept("placed.state"), turned = Kept("turned.state"), moved = Kept("moved.state");
    EXPECT_EQ(ObjectField(placed, 7, "heading"), 128);
    EXPECT_NE(ObjectField(turned, 9, "heading"), 128);
    // Where it stood as the pointer finds it again: within one unit of the
    // layout's grid, the pixel's own width on the ground.
    EXPECT_NEAR(ObjectField(turned, 9, "x"), ObjectField(placed, 7, "x"), 1);
    EXPECT_NEAR(ObjectField(turned, 9, "y"), ObjectField(placed, 7, "y"), 1);
    EXPECT_EQ(ObjectField(moved, 9, "heading"), ObjectField(turned, 9, "heading"));
    EXPECT_NE(ObjectField(moved, 9, "y"), ObjectField(turned, 9, "y"));

    // The saved file: the header, ten cones and three markers.
    std::ifstream file(folder.Path() + "/data/layout/AU1_editor.lyt", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), {}};
    ASSERT_GE(bytes.size(), 12u);
    EXPECT_EQ(bytes.substr(0, 6), "QVNLYT");
    EXPECT_EQ(uint8_t(bytes[8]) | uint8_t(bytes[9]) << 8, 13);
    EXPECT_EQ(bytes.size(), 12u + 13 * 8);

    SessionShots shots(folder, session, QV_LAYOUT_EDITOR_ARTIFACTS);
    for (const char* state :
         {"opened", "placed", "turned", "moved", "copied", "deleted", "course", "saved", "measured", "cleared", "loaded"})
        EXPECT_FALSE(shots.Path(state).empty()) << state;
    // The placed cones show: the ground where they stand changed.
    EXPECT_NE(Region(shots.Path("opened"), -0.7f, 0.2f, 0.7f, 0.6f), Region(shots.Path("placed"), -0.7f, 0.2f, 0.7f, 0.6f));

    // The course's markers stand on the ground where the pointer placed
    // them, each in its own colour: the start's green arrow, the first
    // checkpoint's blue gate and the finish line's; none of them before.
    struct Marker {
        const char* name;
        float x, y;
        uint8_t colour[3];
    } markers[] = {
        {"start", -0.4f, 0.1f, {100, 220, 60}},
        {"checkpoint 1", 0.0f, 0.05f, {0, 0, 255}},
        {"finish", 0.4f, 0.1f, {230, 110, 90}},
    };
    for (const Marker& m : markers) {
        SCOPED_TRACE(m.name);
        EXPECT_EQ(ColourPixels(shots.Path("deleted"), m, 0.08f), 0);
        EXPECT_GT(ColourPixels(shots.Path("course"), m, 0.08f), 20);
    }
}

} // namespace
