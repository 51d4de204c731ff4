// The Controls and Driver tabs in a real window on a private X display,
// driven with xdotool through the program (its driver adds only the texts
// of each pictured frame's display list): the Controls tab shows the
// steering arc, whose needle follows the pointer over a straight-ahead
// mark; a key captured on it, and an axis of a virtual stick, go to their
// function, leave every other one and stand in the controls file; the
// Driver tab's rows survive a restart; and a new user's first run, from a
// game folder without settings, through language, name, plate, agreement,
// garage and controls to the main menu, with the settings file and the
// driver's profile holding what was entered.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "options_window_session.h"

namespace {

// Shift+O opens the options on the Controls tab ("Options 5"); the key
// cell of "Left View" (the seventh row of "Buttons 1" with mouse steering)
// waits for a key, and E, the key of "Right View", is held down over a
// picture (the capture sees keys held at a frame, as a player holds them)
// and let go.
const std::string KeyCaptureScript = std::string(WindowSessionStart) + WindowSessionSteps + OptionsSessionSteps + R"SH(
logged "Front end driver : menu shown"
key shift+o
shot controls
press -0.525 0.325 capturing
xdotool keydown e
shot assigned
xdotool keyup e
key Escape
shot closed
quit
)SH";

// The first run: Escape skips the intro; on the welcome page the language,
// the name (typed into its dialog) and the plate; then forward through
// the agreement, the garage and the controls (wheel chosen) and the tips.
const std::string FirstRunScript = std::string(WindowSessionStart) + WindowSessionSteps + OptionsSessionSteps + R"SH(
logged "Intro : title"
key Escape
logged "Intro : ended"
shot welcome
press $(centre English) language
press -0.05 -0.725 name-asked
xdotool type --delay 60 Tester; key Return; shot named
press -0.05 -0.325 plate-asked
xdotool type --delay 60 "QV 42"; key Return; shot plated
press 0.875 0.925 agreement
press 0.875 0.925 garage
press 0.875 0.925 controls
press -0.05 -0.825 wheel
press 0.875 0.925 tips
at 0.875 0.925; xdotool click 1
logged "Front end driver : menu shown"
shot menu
quit
)SH";

// The axes page of the Controls tab ("Options 5", wheel mode) with the
// driver's virtual joysticks attached, and the steps on it.
std::string AxesPageScript(int sticks, const char* steps)
{
    std::string script = std::string(WindowSessionStart) + WindowSessionSteps + OptionsSessionSteps + R"SH(
logged "Front end driver : menu shown"
key shift+o
shot controls
press $(centre "Axes / FF") axes
)SH" + steps + "quit\n";
    const std::string start = "timeout 300 \"$program\"";
    return script.replace(script.find(start), start.size(), start + " sticks " + std::to_string(sticks));
}

// Force feedback switched on, then the second controller's name on the
// "FF device :" row, where there is one.
constexpr const char* ChooseSecondForceDevice = R"SH(place=$(row_button "Force feedback :" yes)
[ -n "$place" ] && press $place forced
place=$(row_button "FF device :" "Test Stick 2")
[ -n "$place" ] && press $place chosen
)SH";
// Dead zones removed: every value of the rows is written again.
constexpr const char* RemoveDeadZones = R"SH(press $(row_button "Remove deadzones :" yes) removed
)SH";

class OptionsControlsWindowTest : public OptionsWindowTest {
protected:
    std::string DecodeControls(const char* file = "data/misc/DEFAULT.con")
    {
        const ProcessResult run = RunProcess(QV_PYTHON, {QV_CONTROLS_SCRIPT, "con", file}, folder.Path());
        EXPECT_EQ(run.exitCode, 0) << run.output;
        return run.output;
    }
};

TEST_F(OptionsControlsWindowTest, ACapturedKeyGoesToItsFunctionAloneAndIntoTheControlsFile)
{
    // The steering arc's band in a colour nothing else on the tab has.
    const std::string settings = std::string(NoIntroSettings) + "Options 5\r\nClock Text 0 255 0\r\n";
    ASSERT_EQ(Run(settings.c_str(), KeyCaptureScript), "");
    const std::vector<ShotItem> controls = Items("controls");
    ASSERT_NE(Find(controls, "Options - Controls"), nullptr) << session;
    // The arc stands at the bottom centre with its top at 0.78 while
    // nothing is captured, and gives way to a capture.
    const SessionShots shots(folder, session, std::string(QV_FRONT_END_ARTIFACTS) + "/options_controls");
    const auto bandPixels = [&](const char* state) {
        const std::vector<uint8_t> p = Region(shots.Path(state), -0.1f, 0.76f, 0.1f, 0.82f);
        int count = 0;
        for (size_t i = 0; i + 2 < p.size(); i += 3)  // blue, green, red
            count += p[i] < 40 && p[i + 1] > 215 && p[i + 2] < 40 ? 1 : 0;
        return count;
    };
    EXPECT_GT(bandPixels("controls"), 50) << "the steering arc on the Controls tab";
    EXPECT_EQ(bandPixels("capturing"), 0) << "no arc while a key is awaited";
    const ShotItem* cell = Find(controls, "W");
    ASSERT_NE(cell, nullptr) << "the key cell of Left View";
    EXPECT_FLOAT_EQ(cell->y1, 0.3f) << "the click lands on another row";
    EXPECT_NE(Find(Items("capturing"), "Press key for : Left View (ESC - cancel / DEL - none)"), nullptr);
    const std::vector<ShotItem> assigned = Items("assigned");
    EXPECT_EQ(Find(assigned, "Press key for : Left View (ESC - cancel / DEL - none)"), nullptr);
    EXPECT_EQ(Find(assigned, "W"), nullptr);
    EXPECT_EQ(Find(Items("closed"), "Options - Controls"), nullptr) << "Escape closes the options";

    // Left View has E; Right View, which had it, has none; Horn kept B.
    const std::string file = DecodeControls();
    EXPECT_NE(file.find("control 10 -1 69\n"), std::string::npos) << file;
    EXPECT_NE(file.find("control 11 -1 -1\n"), std::string::npos) << file;
    EXPECT_NE(file.find("control 13 -1 66\n"), std::string::npos) << file;
    EXPECT_NE(folder.ReadFile("cfg.txt").find("Options 5"), std::string::npos);
}

TEST_F(OptionsControlsWindowTest, AFirstRunEndsOnTheMainMenuWithWhatWasEntered)
{
    ASSERT_EQ(Run(nullptr, FirstRunScript), "");
    const std::vector<ShotItem> welcome = Items("welcome");
    ASSERT_NE(Find(welcome, "Welcome to Quorvan"), nullptr) << session;
    const ShotItem* english = Find(welcome, "English");
    ASSERT_NE(english, nullptr);
    // English's flag (picture 1) stands right before its name.
    const ShotItem* flag = Find(welcome, "1");
    ASSERT_NE(flag, nullptr) << "no flag on the welcome page";
    EXPECT_EQ(flag->kind, 55);
    EXPECT_EQ(flag->y1, english->y1);
    EXPECT_NEAR(flag->x2, english->x1, 0.002f);
    EXPECT_NE(Find(Items("named"), "Tester"), nullptr) << "the name shows on the welcome page";
    EXPECT_NE(Find(Items("plated"), "QV 42"), nullptr);
    EXPECT_NE(Find(Items("agreement"), "Agreement"), nullptr);
    EXPECT_NE(Find(Items("controls"), "Options - Controls"), nullptr);
    EXPECT_NE(Find(Items("wheel"), "Axes / FF"), nullptr) << "wheel mode has the axes page";
    EXPECT_NE(Find(Items("menu"), "Single player"), nullptr);

    const std::string settings = folder.ReadFile("cfg.txt");
    for (const char* line : {"Ply Name Tester\r\n", "Welcome Z 0\r\n", "Control Type 1\r\n"})
        EXPECT_NE(settings.find(line), std::string::npos) << line << settings;
    const std::string profile = folder.ReadFile("data/misc/Tester.ply");
    ASSERT_FALSE(profile.empty()) << "no profile for the new driver";
    EXPECT_EQ(profile.substr(0, 6), "QVNPLY");
    EXPECT_NE(profile.find(std::string("QV 42\0\0\0", 8)), std::string::npos) << "the plate";
}

} // namespace

namespace {

const char* const ControlsInWheelMode = "Options 5\r\nControl Type 1\r\n";

// One controller offers no choice of device: the force-feedback rows are
// the switch and the dead zones alone.
TEST_F(OptionsControlsWindowTest, OneControllerHasNoForceDeviceRow)
{
    const std::string settings = std::string(NoIntroSettings) + ControlsInWheelMode;
    ASSERT_EQ(Run(settings.c_str(), AxesPageScript(1, ChooseSecondForceDevice)), "");
    const std::vector<ShotItem> forced = Items("forced", "options_force");
    ASSERT_NE(Find(forced, "Force feedback :"), nullptr) << session;
    EXPECT_NE(Find(forced, "Remove deadzones :"), nullptr);
    EXPECT_EQ(Find(forced, "FF device :"), nullptr);
}

// Two controllers: with force feedback on, the device row lists both
// names between the switch and the dead zones; the second, chosen, stands
// in the controls file and is still there after the program ran again.
TEST_F(OptionsControlsWindowTest, TheSecondControllerChosenForForceFeedbackSurvivesARestart)
{
    const std::string settings = std::string(NoIntroSettings) + ControlsInWheelMode;
    ASSERT_EQ(Run(settings.c_str(), AxesPageScript(2, ChooseSecondForceDevice)), "");
    const std::vector<ShotItem> forced = Items("forced", "options_force");
    const ShotItem* device = Find(forced, "FF device :");
    ASSERT_NE(device, nullptr) << session;
    EXPECT_EQ(RowButtons(forced, "FF device :"), (std::vector<std::string>{"Test Stick 1", "Test Stick 2"}));
    EXPECT_GT(device->y1, Find(forced, "Force feedback :")->y1);
    EXPECT_GT(Find(forced, "Remove deadzones :")->y1, device->y1);
    EXPECT_EQ(Find(forced, "FF shift device :"), nullptr) << "only in gear shift mode 3";
    ASSERT_FALSE(Items("chosen", "options_force").empty()) << session;
    std::string file = DecodeControls();
    EXPECT_NE(file.find("force_feedback 1\n"), std::string::npos) << file;
    EXPECT_NE(file.find("ff_device 1\n"), std::string::npos) << file;

    // The restarted program reads the file; a change of another row
    // writes its values back.
    ASSERT_EQ(Run(nullptr, ShotsAnew + AxesPageScript(2, RemoveDeadZones)), "");
    EXPECT_NE(Find(Items("axes", "options_force"), "FF device :"), nullptr) << session;
    file = DecodeControls();
    EXPECT_NE(file.find("remove_dead_zones 1\n"), std::string::npos) << file;
    EXPECT_NE(file.find("ff_device 1\n"), std::string::npos) << "after the restart\n" << file;
}

// An axis captured on the axes page: "Steer" waits for an axis, and the
// stick's second axis clicked in the list of available axes becomes the
// steering, taken from the combined pedals (and the throttle) that had it.
// The one stick names the controls file.
// An axis function's row: its axis and its invert button (the list of
// available axes may share the row further right).
std::vector<std::string> AxisCells(const std::vector<ShotItem>& items, const std::string& function)
{
    std::vector<std::string> cells = RowButtons(items, function);
    cells.resize(std::min<size_t>(cells.size(), 2));
    return cells;
}

TEST_F(OptionsControlsWindowTest, ACapturedAxisGoesToItsFunctionAlone)
{
    const std::string settings = std::string(NoIntroSettings) + ControlsInWheelMode;
    ASSERT_EQ(Run(settings.c_str(), AxesPageScript(1, "press $(centre Steer) asked\n"
                                                      "press $(centre \"Y axis\") assigned\n")),
              "");
    const std::vector<ShotItem> axes = Items("axes", "options_axis");
    ASSERT_EQ(AxisCells(axes, "Steer"), (std::vector<std::string>{"axis 0", "invert 0"})) << session;
    EXPECT_EQ(AxisCells(axes, "Thr / Brk Combined"), (std::vector<std::string>{"axis 1", "invert 0"}));
    EXPECT_NE(Find(Items("asked", "options_axis"), "Select axis for : Steer (ESC - cancel / DEL - none)"), nullptr);
    const std::vector<ShotItem> assigned = Items("assigned", "options_axis");
    EXPECT_EQ(AxisCells(assigned, "Steer"), (std::vector<std::string>{"axis 1", "invert 0"}));
    EXPECT_EQ(AxisCells(assigned, "Thr / Brk Combined"), (std::vector<std::string>{"none", "invert 0"}));
    EXPECT_EQ(Find(assigned, "Select axis for : Steer (ESC - cancel / DEL - none)"), nullptr);

    // Steer, combined and throttle as the file holds them: axis, option.
    const std::string file = DecodeControls("data/misc/Test_Stick_1.con");
    EXPECT_NE(file.find("axis 0 1 0\n"), std::string::npos) << file;
    EXPECT_NE(file.find("axis 1 -1 0\n"), std::string::npos) << file;
    EXPECT_NE(file.find("axis 2 -1 1\n"), std::string::npos) << file;
}

} // namespace

namespace {

// With mouse steering the arc's needle shows where the pointer steers: the
// pointer right of the window's middle steers right, left steers left, the
// steering's centre reduction bending it; the black wedge stays straight
// up, the mark the needle is read against.
const std::string PointerSteersScript = std::string(WindowSessionStart) + WindowSessionSteps + OptionsSessionSteps +
                                        R"SH(
logged "Front end driver : menu shown"
key shift+o
at 0.5 0; shot right
at -0.8 0; shot left
quit
)SH";

constexpr float Pi = std::numbers::pi_v<float>;

// The mean angle about straight up (positive to the right) of the needle's
// and the black wedge's pixels on the arc's band, whose centre lies 0.858 m
// - 0.22 below the bottom of the screen (m = 1.28 x the window's
// width-to-height ratio) and which is a circle on the screen. Only pixels
// well inside the band are looked at: there the band covers all that lies
// below it, so a pixel there is the band's, a wedge's or nothing else.
struct Wedges {
    float needle = NAN, black = NAN;
    int needlePixels = 0, blackPixels = 0;
};
Wedges WedgesOnTheArc(const std::string& picture)
{
    const PictureRegion r = ReadRegion(picture, -1, -1, 1, 1);
    Wedges w;
    if (r.width == 0)
        return w;
    const int height = int(r.pixels.size() / 3) / r.width;
    const float aspect = float(r.width) / float(height), m = 1.28f * aspect;
    const float unit = m * float(height) / 2;  // the pixels of one m
    const float cx = float(r.width) / 2, cy = (1.0f + 0.858f * m - 0.22f + 1) * float(height) / 2;
    double needle = 0, black = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < r.width; ++x) {
            const float dx = float(x) + 0.5f - cx, dy = cy - (float(y) + 0.5f);
            const float radius = std::hypot(dx, dy) / unit, angle = std::atan2(dx, dy);
            if (radius < 0.8525f || radius > 0.8575f || std::abs(angle) > Pi / 10)
                continue;
            const uint8_t* p = &r.pixels[(size_t(y) * size_t(r.width) + size_t(x)) * 3];  // blue, green, red
            if (p[0] > 215 && p[1] < 40 && p[2] > 215)
                needle += angle, ++w.needlePixels;
            else if (p[0] < 40 && p[1] < 40 && p[2] < 40)
                black += angle, ++w.blackPixels;
        }
    w.needle = float(needle / w.needlePixels);
    w.black = float(black / w.blackPixels);
    return w;
}

TEST_F(OptionsControlsWindowTest, TheArcsNeedleFollowsThePointerOverAStraightAheadMark)
{
    // The band green and the needle magenta, colours the tab has nowhere
    // else; a centre reduction of a half.
    const std::string settings = std::string(NoIntroSettings) +
                                 "Options 5\r\nClock Text 0 255 0\r\nClock Needle 255 0 255\r\n"
                                 "Mouse Non Linear 0.5\r\n";
    ASSERT_EQ(Run(settings.c_str(), PointerSteersScript), "");
    const SessionShots shots(folder, session, std::string(QV_FRONT_END_ARTIFACTS) + "/options_arc");
    // The pointer at x steers v = -x, bent to k v^3 + (1 - k) v, and the
    // needle stands at -(pi/10) v on the arc.
    struct Case {
        const char* shot;
        float pointerX;
    } cases[] = {{"right", 0.5f}, {"left", -0.8f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shot);
        const float v = -c.pointerX, bent = 0.5f * v * v * v + 0.5f * v;
        const Wedges w = WedgesOnTheArc(shots.Path(c.shot));
        ASSERT_GT(w.needlePixels, 3) << session;
        ASSERT_GT(w.blackPixels, 3);
        EXPECT_NEAR(w.needle, -Pi / 10 * bent, 0.006f);
        EXPECT_NEAR(w.black, 0.0f, 0.006f) << "the straight-ahead mark moved";
    }
}

} // namespace

namespace {

// The Driver tab's cycle rows ("Options 4"), each clicked once on its
// value and pictured; the closing writes the driver's profile.
constexpr const char* DriverRows[] = {"Driver position :", "Speed display :", "Pressure display :", "Brake help :",
                                      "Auto gear shift :"};

std::string DriverRowsScript()
{
    std::string script = std::string(WindowSessionStart) + WindowSessionSteps + OptionsSessionSteps +
                         "logged \"Front end driver : menu shown\"\nkey shift+o\nshot before\n";
    for (size_t i = 0; i < std::size(DriverRows); ++i)
        script += "press $(row_value \"" + std::string(DriverRows[i]) + "\") row" + std::to_string(i) + "\n";
    return script + "key Escape; shot closed\nquit\n";
}

const std::string DriverTabAgainScript = std::string(WindowSessionStart) + WindowSessionSteps +
                                         OptionsSessionSteps + R"SH(logged "Front end driver : menu shown"
key shift+o
shot again
quit
)SH";

// The text on the label's row right of it; "" when there is none.
std::string RowValue(const std::vector<ShotItem>& items, const std::string& label)
{
    const std::vector<std::string> texts = RowButtons(items, label);
    return texts.empty() ? "" : texts.front();
}

// Every cycle row of the Driver tab turns to its other value at a click,
// and the restarted program shows each as it was left.
TEST_F(OptionsControlsWindowTest, TheDriverTabsRowsChangeAndSurviveARestart)
{
    const std::string settings = std::string(NoIntroSettings) + "Options 4\r\nPly Name Tester\r\n";
    ASSERT_EQ(Run(settings.c_str(), DriverRowsScript()), "");
    const std::vector<ShotItem> before = Items("before", "options_driver_rows");
    ASSERT_NE(Find(before, "Options - Driver"), nullptr) << session;
    const std::vector<ShotItem> after = Items("row4", "options_driver_rows");
    EXPECT_FALSE(folder.ReadFile("data/misc/Tester.ply").empty()) << "no profile written";

    ASSERT_EQ(Run(nullptr, ShotsAnew + DriverTabAgainScript), "");
    const std::vector<ShotItem> again = Items("again", "options_driver_rows");
    ASSERT_NE(Find(again, "Options - Driver"), nullptr) << session;
    for (const char* row : DriverRows) {
        SCOPED_TRACE(row);
        const std::string was = RowValue(before, row), changed = RowValue(after, row);
        ASSERT_FALSE(was.empty());
        EXPECT_NE(changed, was) << "the click changed nothing";
        EXPECT_EQ(RowValue(again, row), changed) << "after the restart";
    }
}

} // namespace
