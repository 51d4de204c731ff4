// The View tab's rows kept in the selected car's view file, in a real
// window on a private X display driven with xdotool: from the menus the
// tab shows the in-car view, whose pitch, lateral offset and mirror offset
// rows stand between the field of view rows and the driver and mirror
// rows. A click on each row's increase button changes its value; closing
// the options writes the view file, and the restarted program shows every
// row as it was left. With "Driver Pos View " set the tab shows the custom
// view instead, all of it from the car's custom view file.
#include <filesystem>
#include <string>
#include <vector>

#include "options_window_session.h"

namespace {

// Shift+O opens the options on the View tab ("Options 3"); each row's
// increase button is at the end of the value column (x 0.135), rows 0.05
// high from -0.625 under the default driver view's row and the heading.
const std::string OpenViewTab = std::string(WindowSessionStart) + WindowSessionSteps + OptionsSessionSteps + R"SH(
logged "Front end driver : menu shown"
key shift+o
shot view
)SH";

const std::string RaiseRowsScript = OpenViewTab + R"SH(press 0.135 -0.5 pitch
press 0.135 -0.4 lateral
press 0.135 -0.175 mirror
key Escape; shot closed
quit
)SH";

// The custom view drawn with wheels, then with the body (whose rows then
// appear), and its acceleration shift turned off (its four 1g rows then
// read "[off]").
const std::string CustomRowsScript = OpenViewTab + R"SH(place=$(row_button "Draw :" "wheels")
[ -n "$place" ] && press $place wheels
place=$(row_button "Draw :" "body")
[ -n "$place" ] && press $place body
place=$(row_button "Acceleration shifts viewpoint :" "no")
[ -n "$place" ] && press $place unshifted
key Escape; shot closed
quit
)SH";

// How many items read exactly so.
int Count(const std::vector<ShotItem>& items, const std::string& text)
{
    int count = 0;
    for (const ShotItem& item : items)
        count += item.text == text;
    return count;
}

// The label of the row whose text begins so; "" when none.
std::string RowLabel(const std::vector<ShotItem>& items, const std::string& start)
{
    for (const ShotItem& item : items)
        if (item.text.rfind(start, 0) == 0)
            return item.text;
    return "";
}

using OptionsViewFileWindowTest = OptionsWindowTest;

TEST_F(OptionsViewFileWindowTest, TheViewFilesRowsChangeAndSurviveARestart)
{
    const std::string settings = std::string(NoIntroSettings) + "Options 3\r\n";
    ASSERT_EQ(Run(settings.c_str(), RaiseRowsScript), "");
    const std::vector<ShotItem> before = Items("view", "options_view_file");
    // The heading names the view file in use.
    ASSERT_EQ(RowLabel(before, "Settings for in car view : ("), "Settings for in car view : (WQG)") << session;
    const std::vector<ShotItem> after = Items("mirror", "options_view_file");

    ASSERT_EQ(Run(nullptr, ShotsAnew + OpenViewTab + "quit\n"), "");
    const std::vector<ShotItem> again = Items("view", "options_view_file");
    struct Row {
        const char* start;
        const char* raised;
    } rows[] = {
        {"Pitch view ", "Pitch view 0.01\xB0 :"},
        {"X offset ", "X offset 0.001 m :"},
        {"Mirror offset lateral ", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.start);
        const std::string was = RowLabel(before, row.start), changed = RowLabel(after, row.start);
        ASSERT_FALSE(was.empty()) << "no such row on the tab";
        EXPECT_NE(changed, was) << "the click changed nothing";
        if (row.raised != nullptr) {
            EXPECT_EQ(changed, row.raised);
        }
        EXPECT_EQ(RowLabel(again, row.start), changed) << "after the restart";
    }
}

TEST_F(OptionsViewFileWindowTest, TheCustomViewsRowsChangeAndSurviveARestart)
{
    const std::string settings = std::string(NoIntroSettings) + "Options 3\r\nDriver Pos View 1\r\n";
    ASSERT_EQ(Run(settings.c_str(), CustomRowsScript), "");
    ASSERT_EQ(RowLabel(Items("view", "options_custom_view"), "Settings for custom view : ("),
              "Settings for custom view : (WQG)")
        << session;
    EXPECT_EQ(RowLabel(Items("wheels", "options_custom_view"), "Draw driver / wheel :"), "")
        << "the body's rows stay hidden while only the wheels are drawn";
    EXPECT_EQ(RowLabel(Items("body", "options_custom_view"), "Draw driver / wheel :"), "Draw driver / wheel :");
    EXPECT_EQ(Count(Items("unshifted", "options_custom_view"), "[off]"), 4);
    EXPECT_TRUE(std::filesystem::exists(folder.Path() + "/data/views/WQG.cvw")) << "closing the options saves the car's custom view file";

    ASSERT_EQ(Run(nullptr, ShotsAnew + OpenViewTab + "quit\n"), "");
    const std::vector<ShotItem> again = Items("view", "options_custom_view");
    EXPECT_EQ(RowLabel(again, "Draw driver / wheel :"), "Draw driver / wheel :") << "the body is drawn again";
    EXPECT_EQ(Count(again, "[off]"), 4) << "the acceleration shift stays off";
}

} // namespace
