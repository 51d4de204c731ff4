// The layout editor in a real window: opened with the session's key over
// a race on the autocross site, ten cones placed with the pointer and the
// O key, one picked with a click and turned, moved, copied and deleted, a
// course of start, checkpoint and finish made (its markers seen on the
// ground where they were placed), the layout saved under a typed name, a
// distance measured, the layout cleared and loaded again; each state is
// pictured and its display list kept beside it. And the editor's way to
// the race: a course made and saved, the race started on it with the
// session's restart key from the editor, and a car driven through it by a
// robot at the controller, its lap timed through the checkpoints.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "game_folder_fixture.h"
#include "support/process.h"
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
# The same for up to four minutes: a whole drive of the course.
awaits() {
  for i in $(seq 1 2400); do
    grep -q -- "$1" editor.state 2>/dev/null && { echo "saw $1" >> session.txt; return 0; }
    kill -0 $pid 2>/dev/null || stop "the program ended before $1"
    sleep 0.1
  done
  stop "no $1 within four minutes: $(grep course editor.state 2>/dev/null)"
}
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
    // The same with the driver racing the local driver alone, its car
    // driven through the layout's gates by a robot in a course drive.
    std::string RunCourse(const std::string& steps, std::string& session)
    {
        const std::string driver = folder.Path() + "/course.sh";
        folder.WriteFile("course.sh", std::string("#!/bin/sh\nexec \"") + QV_LAYOUT_EDITOR_DRIVER + "\" course\n");
        std::filesystem::permissions(driver, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
        const std::string script = std::string(WindowSessionStart) + WindowSessionSteps + EditorSteps + steps +
                                   "echo done >> session.txt\nkill $pid; wait $pid\n";
        return RunWindowSession(folder, NoIntroSettings, script, driver.c_str(), session);
    }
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

// The state's layout objects as the layout script prints records, one a
// line: "x y z flags kind heading".
std::string RecordLines(const std::string& state)
{
    std::istringstream lines(state);
    std::string line, records;
    while (std::getline(lines, line)) {
        int index = 0, kind = 0, flags = 0, x = 0, y = 0, z = 0, heading = 0;
        if (std::sscanf(line.c_str(), "object %d kind %d flags %d x %d y %d z %d heading %d", &index, &kind, &flags, &x,
                        &y, &z, &heading) == 7)
            records += std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) + " " +
                       std::to_string(flags) + " " + std::to_string(kind) + " " + std::to_string(heading) + "\n";
    }
    return records;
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
                  // Placing objects switched on with its option row.
                  "at -0.45 0.125; click 1 place; lists 'edit keys'\n"
                  "keep placing\n"
                  // The cones tab, then the cone.
                  "at -0.79 -0.9; click 1 tab\n"
                  "at 0.3 0.8; keep bare\n"
                  "at -0.83 -0.82; click 1 kind\n"
                  // The chosen cone stands under the pointer before it is placed.
                  "at 0.3 0.8; keep preview\n"
                  "for y in 0.3 0.55; do for x in -0.6 -0.3 0 0.3 0.6; do at $x $y; key o; done; done\n"
                  "sees 'objects=10 '\n"
                  "keep placed\n"
                  // A click picks the cone under the pointer; it is turned
                  // where it stands, then moved. The turning key is held
                  // and let go while the program is held still, as a frame
                  // that comes late on a loaded machine: the frame after
                  // still sees the key and turns the placement heading,
                  // which M then gives the cone.
                  "key c; at 0 0.55; click 1 picked\n"
                  "child=$(pgrep -P $pid); kill -STOP $child\n"
                  "xdotool keydown period; sleep 0.4; xdotool keyup period; kill -CONT $child\n"
                  "shot turning\n"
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
                  // The options screen over the editor, and back.
                  "at 0.77 -0.7; click 1 options; lists 'Audio'\n"
                  "keep options\n"
                  "key Escape; lists 'edit keys'\n"
                  // Saved under a name typed after the track's prefix,
                  // which the name entry starts with.
                  "at 0.77 -0.8; click 1 save\n"
                  "xdotool type editor; key Return; sees 'status=1 .*name=AU1_editor'\n"
                  "keep saved\n"
                  // A measurement from the start marker to the finish
                  // line, then taken away again.
                  "at -0.4 0.1; key d; at 0.4 0.1; lists 'dist : '\n"
                  "keep measured\n"
                  "key d\n"
                  // Cleared: the objects and the course go.
                  "at 0.77 -0.7; click 1 clear; key Return\n"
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
    // Opened, the editor only views: its option rows, no tabs and no edit
    // keys until placing is switched on.
    const std::string opened = Kept("opened.list"), placing = Kept("placing.list");
    for (const char* row : {"Move speed (low) 40.0 m/s :", "Follow car :", "Height 2.6 m :", "Roll 0.0\xB0 :",
                            "View smoothing 0.30 s :", "Invert right button look :", "Hide Keys :", "Place objects :"})
        EXPECT_NE(opened.find(row), std::string::npos) << row;
    EXPECT_EQ(opened.find("cones"), std::string::npos);
    EXPECT_EQ(opened.find("edit keys"), std::string::npos);
    EXPECT_NE(opened.find("[empty]"), std::string::npos);
    for (const char* row : {"cones", "edit keys", "Checkpoint width 6 m :", "Heading 0.0\xB0 :"})
        EXPECT_NE(placing.find(row), std::string::npos) << row;
    EXPECT_NE(Kept("placed.list").find("objects : 10"), std::string::npos);
    EXPECT_NE(Kept("course.list").find("Save changes"), std::string::npos);
    // The options screen stands over the editor: its tabs, none of the editor's rows.
    EXPECT_NE(Kept("options.list").find("Graphics"), std::string::npos);
    EXPECT_EQ(Kept("options.list").find("edit keys"), std::string::npos);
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
    const std::string path = folder.Path() + "/data/layout/AU1_editor.lyt";
    std::ifstream file(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), {}};
    ASSERT_GE(bytes.size(), 12u);
    EXPECT_EQ(bytes.substr(0, 6), "QVNLYT");
    EXPECT_EQ(uint8_t(bytes[8]) | uint8_t(bytes[9]) << 8, 13);
    EXPECT_EQ(bytes.size(), 12u + 13 * 8);
    // Decoded apart from the program, the file holds a course that times
    // laps and, record for record in world order, the objects the program
    // packed when it was saved.
    const ProcessResult decoded =
        RunProcess(QV_PYTHON, {QV_SOURCE_DIR "/tests/system/layout_reference.py", "--course", path}, ".");
    ASSERT_EQ(decoded.exitCode, 0) << decoded.output;
    EXPECT_EQ(decoded.output.substr(decoded.output.find('\n') + 1), RecordLines(saved)) << decoded.output << saved;

    SessionShots shots(folder, session, QV_LAYOUT_EDITOR_ARTIFACTS);
    for (const char* state :
         {"opened", "placing", "bare", "preview", "placed", "turned", "moved", "copied", "deleted", "course", "options", "saved", "measured", "cleared", "loaded"})
        EXPECT_FALSE(shots.Path(state).empty()) << state;
    // The preview: the cone under the pointer once its kind is chosen.
    EXPECT_NE(Region(shots.Path("bare"), 0.22f, 0.7f, 0.38f, 0.85f), Region(shots.Path("preview"), 0.22f, 0.7f, 0.38f, 0.85f));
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

// The session's information panel under the editor: the editor's
// interface covers it, so it is switched off while the interface shows and
// back on while the interface is hidden (Space) and once the editor closes.
// Shift with F while hidden is the session's key (the HUD mode changes) and
// the panel as it then is kept; while the interface shows Shift with F
// does nothing. An editor opened with its interface hidden leaves the
// panel on.
TEST_F(LayoutEditorWindowTest, TheInformationPanelIsKeptWhileTheEditorIsOpen)
{
    std::string session;
    ASSERT_EQ(Run("sees 'editor=0'\n"
                  "xdotool windowfocus --sync \"$window\"\n"
                  "key F10; sees 'editor=0 .*panel=2 hud=1'\n"
                  "key shift+u; sees 'editor=1 .*panel=0 hud=1'\n"
                  "keep shown\n"
                  "key space; sees 'editor=1 .*panel=2 hud=1'\n"
                  "keep hidden\n"
                  "key shift+f; sees 'editor=1 .*panel=2 hud=0'\n"
                  "key space; sees 'editor=1 .*panel=0 hud=0'\n"
                  "key shift+f\n"
                  "key Escape; sees 'editor=0 .*panel=2 hud=0'\n"
                  "keep closed\n"
                  "key shift+u; sees 'editor=1 .*panel=0'\n"
                  // Closed while hidden: the next editor opens hidden.
                  "key space; sees 'editor=1 .*panel=2'\n"
                  "key Escape; sees 'editor=0 .*panel=2'\n"
                  "key F9; sees 'editor=0 .*panel=1 '\n"
                  "key shift+u; sees 'editor=1 .*panel=1 hud=0'\n"
                  "keep reopened\n"
                  "key shift+f; sees 'editor=1 .*panel=1 hud=1'\n"
                  "key space; sees 'editor=1 .*panel=0 hud=1'\n"
                  "key Escape; sees 'editor=0 .*panel=1 hud=1'\n",
                  session),
              "");
    ASSERT_NE(session.find("done"), std::string::npos)
        << session << folder.ReadFile("program.out") << folder.ReadFile("editor.state");
    // Hidden, none of the editor's rows shows; reopened hidden, still none.
    EXPECT_NE(Kept("shown.list").find("Place objects :"), std::string::npos);
    EXPECT_EQ(Kept("hidden.list").find("Place objects :"), std::string::npos);
    EXPECT_EQ(Kept("reopened.list").find("Place objects :"), std::string::npos);
    SessionShots shots(folder, session, std::string(QV_LAYOUT_EDITOR_ARTIFACTS) + "/panel");
    for (const char* state : {"shown", "hidden", "closed", "reopened"})
        EXPECT_FALSE(shots.Path(state).empty()) << state;
    // The suspension panel's blocks in the bottom left corner: their light
    // bars over the dark ground only while the interface is hidden.
    const auto lightPixels = [&](const char* state) {
        const std::vector<uint8_t> pixels = Region(shots.Path(state), -1.0f, 0.7f, -0.8f, 0.98f);
        int count = 0;
        for (size_t i = 0; i + 2 < pixels.size(); i += 3)
            count += pixels[i] > 150 && pixels[i + 1] > 150 && pixels[i + 2] > 150;
        return count;
    };
    EXPECT_EQ(lightPixels("shown"), 0);
    EXPECT_GT(lightPixels("hidden"), 20);
}

// A gate the car's timing counted, as the driver noted it.
struct GatePass {
    int state = 0;
    int step = 0;
    double along = 0, across = 0;
    int half = 0;
    int timed = 0;
};

std::vector<GatePass> GatePasses(const std::string& state)
{
    std::vector<GatePass> passes;
    std::istringstream lines(state);
    std::string line;
    while (std::getline(lines, line)) {
        GatePass p;
        if (std::sscanf(line.c_str(), "pass %d step %d along %lf across %lf half %d timed %d", &p.state, &p.step,
                        &p.along, &p.across, &p.half, &p.timed) == 6)
            passes.push_back(p);
    }
    return passes;
}

// The course line's value of a field ("laps", "lap").
int CourseField(const std::string& state, const std::string& field)
{
    const size_t line = state.find("course ");
    const size_t at = line == std::string::npos ? line : state.find(" " + field + "=", line);
    return at == std::string::npos ? -1000000 : std::atoi(state.c_str() + at + field.size() + 2);
}

// A place on the course line ("car" or "eye"): its x (axis 0) or y, in
// metres.
double CoursePlace(const std::string& state, const std::string& what, int axis)
{
    const size_t line = state.find("course ");
    const size_t at = line == std::string::npos ? line : state.find(" " + what + " ", line);
    double place[2] = {1e9, 1e9};
    if (at != std::string::npos)
        std::sscanf(state.c_str() + at + what.size() + 2, "%lf %lf", &place[0], &place[1]);
    return place[axis];
}

// The free camera's eye on the state's first line, along one axis (0 x,
// 1 y, 2 z), in metres.
double EyePlace(const std::string& state, int axis)
{
    const size_t at = state.find(" eye ");
    double place[3] = {1e9, 1e9, 1e9};
    if (at != std::string::npos && at < state.find('\n'))
        std::sscanf(state.c_str() + at + 5, "%lf %lf %lf", &place[0], &place[1], &place[2]);
    return place[axis];
}

// The editor's way to the race: a course of a start, two checkpoints and a
// finish line laid out with the pointer and the keys, saved, and the race
// started on it from the editor with the session's restart key; the car
// starts on the layout's start position and is driven through the gates,
// and its lap is timed through its checkpoints, each split where the car
// passed that gate. The markers take the editor's placement heading, not
// the view's: the course is laid after that heading is set to the view's.
TEST_F(LayoutEditorWindowTest, ACourseMadeInTheEditorIsRacedAndTimedThroughItsGates)
{
    std::string session;
    ASSERT_EQ(RunCourse("sees 'editor=0'\n"
                        "xdotool windowfocus --sync \"$window\"\n"
                        "key shift+u; sees 'editor=1'\n"
                        "keep opened\n"
                        "at -0.45 0.125; click 1 place; lists 'edit keys'\n"
                        // The high view, raised and widened over the open
                        // area; wider gates; then the course up the view.
                        "key v; lists 'Move speed (high)'\n"
                        // A chord tapped at once, between two frames:
                        // the eye rises for a frame and moves no farther.
                        "sleep 1; keep still\n"
                        "xdotool key --delay 0 ctrl+Up; sleep 1; keep tapped\n"
                        "xdotool keydown ctrl+Up; sleep 0.6; xdotool keyup ctrl+Up\n"
                        "xdotool keydown 7; sleep 1; xdotool keyup 7\n"
                        "xdotool keydown e; sleep 1.5; xdotool keyup e\n"
                        "keep high\n"
                        // The markers face the way the course runs, up the
                        // view: the view's heading typed into the Heading
                        // row's value entry (a right click on its slider).
                        "view=$(sed -n '1s/.* view \\([-0-9.]*\\)$/\\1/p' editor.state)\n"
                        "at -0.45 0.225; click 3 heading\n"
                        "xdotool type -- \"$view\"; key Return; lists \"Heading $view\"\n"
                        "keep turned\n"
                        // On the near part of the open area: a wall
                        // crosses the far part of the view.
                        "at 0 0.7; key s; sees 'start=1'\n"
                        "at 0 0.45; key 1\n"
                        "at 0 0.2; key 2\n"
                        "at 0 -0.05; key f; sees 'route=3'\n"
                        "logged 'Autocross : 2 checkpoints'\n"
                        // Each marker made the race one lap; the laps row
                        // adds one, and the layout keeps it.
                        "lists 'laps : 1'\n"
                        "at 0.9 -0.6; click 1 laps; lists 'laps : 2'\n"
                        "keep course\n"
                        "at 0.77 -0.8; click 1 save\n"
                        "xdotool type race; key Return; sees 'status=1 .*name=AU1_race'\n"
                        "keep saved\n"
                        // The race starts again on the layout, from the editor.
                        "key shift+r; sees 'course drive=1'\n"
                        "keep started\n"
                        // The editor's camera follows the car round.
                        "at -0.45 -0.225; click 1 follow\n"
                        "awaits 'course drive=1 .*state=3'\n"
                        "keep racing\n"
                        "awaits 'course drive=1 .*finished=1'\n"
                        "keep finished\n"
                        "key Escape; sees 'editor=0'\n"
                        "keep closed\n",
                        session),
              "");
    ASSERT_NE(session.find("done"), std::string::npos)
        << session << folder.ReadFile("program.out") << folder.ReadFile("editor.state");

    // The tapped Ctrl+Up raised the eye over the same place: the arrow
    // acted once, with Ctrl.
    const double stillX = EyePlace(Kept("still.state"), 0), stillY = EyePlace(Kept("still.state"), 1);
    const double stillZ = EyePlace(Kept("still.state"), 2);
    EXPECT_GT(EyePlace(Kept("tapped.state"), 2), stillZ + 0.01) << Kept("still.state") << Kept("tapped.state");
    EXPECT_NEAR(EyePlace(Kept("tapped.state"), 0), stillX, 0.01);
    EXPECT_NEAR(EyePlace(Kept("tapped.state"), 1), stillY, 0.01);

    // The route the editor made, and the layout saved with it.
    EXPECT_NE(folder.ReadFile("deb.log").find("Autocross : 2 checkpoints"), std::string::npos);
    std::ifstream file(folder.Path() + "/data/layout/AU1_race.lyt", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), {}};
    ASSERT_EQ(bytes.size(), 12u + 4 * 8);
    EXPECT_EQ(bytes[10], 2) << "the laps the laps row set";

    // The car's lap: through checkpoint 1, checkpoint 2 and the finish
    // line in order, each counted within the gate as the car crossed its
    // line, and each split the steps from the lights going out to that gate.
    const std::string finished = Kept("finished.state");
    const std::vector<GatePass> passes = GatePasses(finished);
    ASSERT_GE(passes.size(), 3u) << finished;
    for (int gate = 0; gate < 3; ++gate) {
        SCOPED_TRACE("gate " + std::to_string(gate + 1));
        const GatePass& pass = passes[size_t(gate)];
        EXPECT_EQ(pass.state, 2 + gate) << "the checkpoints, then the finish line, in order";
        EXPECT_GT(pass.half, 0);
        EXPECT_LT(std::abs(pass.across), double(pass.half)) << "counted within the gate";
        EXPECT_NEAR(pass.along, 0.0, 1.0) << "counted as the car crossed the gate's line";
        EXPECT_NEAR(pass.timed, pass.step, 1) << "the split is the time to the gate";
    }
    // The race's last lap ends at the last pass of the finish line, after
    // the two laps the editor set.
    EXPECT_EQ(CourseField(finished, "laps"), 2);
    const auto last = std::find_if(passes.rbegin(), passes.rend(), [](const GatePass& p) { return p.state == 4; });
    ASSERT_NE(last, passes.rend());
    EXPECT_EQ(CourseField(finished, "lap"), last->timed) << "the lap's time";
    EXPECT_GT(passes[1].step, passes[0].step);
    EXPECT_GT(passes[2].step, passes[1].step);

    // Followed, the camera kept its place to the car while the car drove on.
    const std::string racing = Kept("racing.state");
    const double car[2][2] = {{CoursePlace(racing, "car", 0), CoursePlace(racing, "car", 1)},
                              {CoursePlace(finished, "car", 0), CoursePlace(finished, "car", 1)}};
    const double eye[2][2] = {{CoursePlace(racing, "eye", 0), CoursePlace(racing, "eye", 1)},
                              {CoursePlace(finished, "eye", 0), CoursePlace(finished, "eye", 1)}};
    EXPECT_GT(std::hypot(car[1][0] - car[0][0], car[1][1] - car[0][1]), 10.0) << racing << finished;
    for (int axis = 0; axis < 2; ++axis)
        EXPECT_NEAR(eye[1][axis] - car[1][axis], eye[0][axis] - car[0][axis], 6.0) << "axis " << axis;

    SessionShots shots(folder, session, std::string(QV_LAYOUT_EDITOR_ARTIFACTS) + "/race");
    for (const char* state : {"opened", "high", "turned", "course", "saved", "started", "racing", "finished", "closed"})
        EXPECT_FALSE(shots.Path(state).empty()) << state;
}

} // namespace
