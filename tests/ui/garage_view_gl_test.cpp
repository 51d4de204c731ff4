// The garage's car drawn on OpenGL (Mesa in a private X server) from the
// data builder's cars: on the turntable between the lists, and in the
// suspension view from its two fixed eyes, the side one in the upper view
// and the rear one in the lower, each within its own frame.
#include <gtest/gtest.h>

#include <algorithm>

#include "car_gl_fixture.h"
#include "support/x_server.h"
#include "ui/garage_screen_local.h"

namespace {

const auto* const Server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

constexpr uint32_t Background = 0xFF00FF80u;
// The suspension view's two car views, and the gap between them.
constexpr float ViewLeft = -0.98f, ViewRight = -0.22f;
constexpr float SideTop = -0.85f, SideBottom = -0.35f, RearTop = -0.3f, RearBottom = 0.15f;

// The box around the pixels that are not the background within the
// screen-unit rectangle; count 0 when there are none.
struct DrawnBox {
    int count = 0, left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    float Aspect() const { return float(right - left + 1) / float(bottom - top + 1); }
};

DrawnBox Drawn(const Pixels& shot, float left, float top, float right, float bottom)
{
    const auto px = [&](float v) { return int((v + 1) / 2 * float(shot.width)); };
    const auto py = [&](float v) { return int((v + 1) / 2 * float(shot.height)); };
    DrawnBox box;
    for (int y = py(top); y < py(bottom); ++y)
        for (int x = px(left); x < px(right); ++x)
            if (shot.At(x, y) != Background) {
                ++box.count;
                box.left = std::min(box.left, x), box.right = std::max(box.right, x);
                box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
            }
    return box;
}

Screen* HolderFrame(Screen* screen) { return screen; }

class GarageViewGlTest : public CarGlTest {
protected:
    GarageViewGlTest() : CarGlTest("garage_view_game_") {}
    void SetUp() override
    {
        CarGlTest::SetUp();
        if (HasFatalFailure())
            return;
        ResetSessionTables();
        EditProgramMode([](ProgramModeRecord& mode) { mode.graphicsOn = 1; });
        EditSettings([](SettingsRecord& s) {
            CopyFixedString(s.selectedCar, CarNameTable[0].name, sizeof s.selectedCar);
            s.setupIndex = 0;
            s.coloursIndex = 0;
        });
        InitScreen(&holder, nullptr, HolderFrame, nullptr, nullptr, nullptr, 1);
        OpenChildScreen(&holder, OpenGarage(&holder, 0));
        Frame();  // the first frame in the lobby does nothing
        ASSERT_NE(GarageCar, nullptr);
    }
    void TearDown() override
    {
        while (holder.child) {
            CloseScreen(holder.child->child ? holder.child->child : holder.child);
            StepChildScreen(&holder);
        }
        ResetSessionTables();
        CarGlTest::TearDown();
    }
    // One frame of the garage over the background, shot.
    Pixels Frame()
    {
        SetSkipDrawing(0);
        ClearDisplayList();
        BeginFrame();
        ::ClearTarget(Background, 3);
        StepChildScreen(&holder);
        EndDeviceScene();
        return BackBuffer();
    }

    Screen holder;
};

TEST_F(GarageViewGlTest, TheSuspensionViewShowsTheCarFromItsSideAndFromBehind)
{
    // On the turntable the car stands between the lists, clear of the
    // column where the suspension view's car views go.
    const Pixels turntable = Frame();
    EXPECT_GT(Drawn(turntable, -0.6f, -0.8f, 0.6f, 0.35f).count, 0);
    EXPECT_EQ(Drawn(turntable, ViewLeft, SideTop, -0.72f, RearBottom).count, 0);

    SetGarageSuspensionView(ActiveGarageScreen, 0, 1);
    Pixels shot;
    for (int i = 0; i < 3; ++i)
        shot = Frame();
    const DrawnBox side = Drawn(shot, ViewLeft, SideTop, ViewRight, SideBottom);
    const DrawnBox rear = Drawn(shot, ViewLeft, RearTop, ViewRight, RearBottom);
    const int area = shot.width * shot.height;
    EXPECT_GT(side.count, area / 400) << "the car seen from its side";
    EXPECT_GT(rear.count, area / 400) << "the car seen from behind";
    EXPECT_EQ(Drawn(shot, ViewLeft, SideBottom + 0.01f, ViewRight, RearTop - 0.01f).count, 0)
        << "each view keeps to its frame";
    // From the side the car shows its length, from behind only its width:
    // the side view's picture is the wider of the two.
    EXPECT_GT(side.Aspect(), rear.Aspect() * 1.3f) << side.Aspect() << " " << rear.Aspect();
}

} // namespace
