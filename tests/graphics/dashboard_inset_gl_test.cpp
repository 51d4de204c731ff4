// The centre inset of a wheel-mounted dashboard in a short race of AI
// cars drawn through the session on OpenGL (Mesa in a private X server):
// from the driver's view of a car whose dashboard is on its steering
// wheel, the inset and its grey frame show while "Internal Show" hides the
// wheel, and not while the wheel is drawn; a dial dashboard shows none.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "drawn_race_suite.h"
#include "graphics/local.h"
#include "graphics/services.h"
#include "headless_race/headless_race.h"
#include "platform/gfx.h"
#include "race_drawing.h"
#include "session/services.h"
#include "support/bmp_picture.h"
#include "support/shot_folder.h"
#include "support/built_game.h"
#include "support/x_server.h"
#include "vehicle/services.h"
#include "world/services.h"

namespace {

const auto* const Server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

constexpr int Width = 640, Height = 480;
constexpr int Cars = 4, Site = 6, Configuration = 4, FrameMs = 50, RaceSeconds = 3;
// The driver's view is chosen on this frame; each case is set up on a
// frame and seen on the next.
constexpr int DriverViewFrame = 3, FirstCaseFrame = 6;

std::string BuiltFolder()
{
    static BuiltGame game(std::string(QV_BINARY_DIR) + "/tests/graphics/dashboard_inset_game_");
    return game.path;
}

struct InsetCase {
    const char* what;
    int dashboardType, internalShow;
    bool inset;
};
const InsetCase Cases[] = {
    {"wheel display, wheel hidden", 4, 2, true},
    {"wheel display, wheel drawn", 4, 1, false},
    {"LCD display, wheel hidden", 6, 2, true},
    {"LCD display, driver and wheel drawn", 6, 0, false},
    {"described dashboard, wheel hidden", 3, 2, false},
};
constexpr int CaseCount = int(sizeof Cases / sizeof Cases[0]);

// The grey of the inset's frame along its left edge, a little in from its
// corners (the rectangle is x -0.2..0.2, y 0.38..0.62 of the screen).
int GreyFramePixels(const BmpPicture& shot)
{
    const int x = int((1 - 0.2) / 2 * Width);
    int grey = 0;
    for (int y = int((1 + 0.42) / 2 * Height); y < int((1 + 0.58) / 2 * Height); y++)
        for (int dx = -2; dx <= 1; dx++) {
            const uint8_t* c = shot.At(x + dx, y);
            grey += c[0] == 0x80 && c[1] == 0x80 && c[2] == 0x80 ? 1 : 0;
        }
    return grey;
}

struct Watch {
    std::string folder;
    int frames = 0;
    std::vector<int> grey;  // per case
} Seen;

void AfterFrame(Race& race)
{
    ++Seen.frames;
    EndDeviceScene();
    CarObject* viewed = GetRaceSlotCar(race, RaceSlotsInUse(race) - 1);
    const int shown = Seen.frames - FirstCaseFrame - 1;
    if (shown >= 0 && shown < CaseCount) {
        const std::string file = Seen.folder + "/case" + std::to_string(shown) + ".bmp";
        Seen.grey.push_back(SaveScreenshot(file.c_str()) == 0 ? GreyFramePixels(ReadBmpPicture(file)) : -1);
    }
    if (Seen.frames == DriverViewFrame) {
        SetViewCar(viewed);
        SelectView(ViewDriver);
    }
    const int next = Seen.frames - FirstCaseFrame;
    if (next >= 0 && next < CaseCount) {
        const InsetCase& c = Cases[next];
        viewed->data.dashboardType = uint8_t(c.dashboardType);
        EditSettings([&c](SettingsRecord& settings) { settings.internalShow = c.internalShow; });
    }
    PresentBackBuffer();
    BeginDisplayPass();
}

void InstallDrawing()
{
    InstallRaceDrawing(Width, Height);
    // The car's own dashboard shown in the driver's view; no mirrors, map
    // or names over the view.
    EditSettings([](SettingsRecord& settings) {
        settings.clocksInternal = 1;
        settings.mirrorInternal = 0;
        settings.showMap = 0;
        settings.showNames = 0;
        settings.hazeEffect = 0;
    });
    SetFogEnabled(0);
    BeginDisplayPass();
}

class DashboardInsetGlTest : public DrawnRaceSuite<DashboardInsetGlTest> {
protected:
    static void SetUpTestSuite()
    {
        Seen = Watch{};
        Seen.folder = ShotFolder(std::string(QV_BINARY_DIR) + "/tests/graphics/dashboard_inset_shots");
        DrawRace(BuiltFolder(), Width, Height, AiRaceOptions(Cars, Site, Configuration, FrameMs, RaceSeconds),
                 InstallDrawing, AfterFrame);
    }
};

TEST_F(DashboardInsetGlTest, TheInsetShowsAWheelDashboardExactlyWhileTheWheelIsHidden)
{
    ASSERT_EQ(int(Seen.grey.size()), CaseCount);
    for (int i = 0; i < CaseCount; i++) {
        SCOPED_TRACE(Cases[i].what);
        if (Cases[i].inset)
            EXPECT_GT(Seen.grey[size_t(i)], 20) << "the inset's grey frame";
        else
            EXPECT_EQ(Seen.grey[size_t(i)], 0);
    }
}

} // namespace
