// The Controls tab over a parent screen: the key capture's scan (reserved
// keys by their virtual-key codes, the lowest changed code first), a key
// capture that gives the key to one function and takes it from every
// other, the axis capture on the axes page with a virtual wheel attached
// through the controllers' own input layer, and the mouse sensitivity
// steps; and the pedal bars, which follow the wheel's pedal axes or, with
// the pedals on buttons, the buttons of their functions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/services.h"
#include "platform/input.h"
#include "tables_fixture.h"
#include "ui/control_assign.h"

namespace {

Screen* StayingFrame(Screen* screen) { return screen; }

constexpr int LeftPress = 1;

class ControlsTabTest : public UiTablesTest {
protected:
    void SetUp() override
    {
        UiTablesTest::SetUp();
        ResetDevicesTables();
        platform::ForceRecorderUse(false);
        SetDefaultKeys();
        std::filesystem::create_directories("data/misc");
        InitScreen(&parent, nullptr, StayingFrame, nullptr, nullptr, nullptr, 1);
    }
    void TearDown() override
    {
        CloseScreensUnder(parent, 6, [this] { Frame(); });
        ResetDevicesTables();
        for (int handle : handles)
            platform::VirtualControllerDetach(handle);
        UiTablesTest::TearDown();
    }
    ControlsTab* Open()
    {
        tab = static_cast<ControlsTab*>(OpenControlsTab(&parent, 0));
        OpenChildScreen(&parent, tab);
        Frame();
        return tab;
    }
    void Frame()
    {
        ClearDisplayList();
        StepChildScreen(&parent);
    }
    // The clickable item with this action and value; null when none.
    const UiItem* FindAction(UiAction action, int value) const
    {
        for (int i = 0; i < DisplayList.count; ++i) {
            const UiItem& item = DisplayList.items[i];
            if (item.owner != nullptr && item.action == action && item.value.Int() == value)
                return &item;
        }
        return nullptr;
    }
    const UiItem* FindText(const char* text) const
    {
        char buffer[160];
        for (int i = 0; i < DisplayList.count; ++i)
            if (std::strcmp(UiItemText(DisplayList.items[i], buffer, sizeof buffer), text) == 0)
                return &DisplayList.items[i];
        return nullptr;
    }
    // A left click on a button (kind 0: press code and value) or on a row's
    // choice button.
    void Click(const UiItem* item)
    {
        ASSERT_NE(item, nullptr);
        ASSERT_NE(item->owner, nullptr) << "the item takes no clicks";
        if (item->itemAction != nullptr) {
            // A row's choice button: the choice, then the row's change.
            item->itemAction(item->owner, *item);
            if (UiAction change = item->extra.Action())
                change(item->owner, 0, 0);
        } else {
            item->action(item->owner, LeftPress, item->value.Int());
        }
        Frame();
    }
    void ClickText(const char* text) { Click(FindText(text)); }
    void PressKey(int code)
    {
        SetKeyHeld(code, 1);
        Frame();
        SetKeyHeld(code, 0);
    }

    Screen parent;
    ControlsTab* tab = nullptr;
    std::vector<int> handles;
};

TEST_F(ControlsTabTest, TheKeyScanTakesTheFirstChangedReservedOrAssignableKey)
{
    struct Case {
        const char* name;
        std::vector<int> changed;
        int code;
        const char* reserved;
    };
    const Case cases[] = {
        {"a letter", {'K'}, 'K', nullptr},
        {"the comma key", {188}, 188, ", - less force"},
        {"the full stop key", {190}, 190, ". - more force"},
        {"print screen is neither", {44}, -1, nullptr},
        {"delete is neither", {46}, -1, nullptr},
        {"a reserved letter", {'P'}, 'P', "P - pause"},
        {"two letters: the lower code", {'K', 'A'}, 'A', nullptr},
        {"a key passed over before a letter", {46, 'Z'}, 'Z', nullptr},
        {"the left mouse button", {1}, 1, nullptr},
        {"page down", {261}, 261, nullptr},
        {"nothing", {}, -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint8_t before[KeyCodeCount] = {}, now[KeyCodeCount] = {};
        for (int code : c.changed)
            now[code] = 1;
        const KeyCaptureResult result = ScanKeyCapture(before, now);
        EXPECT_EQ(result.code, c.code);
        EXPECT_STREQ(result.reservedText, c.reserved);
    }
}

TEST_F(ControlsTabTest, AKeyCaptureAssignsTheKeyAndTakesItFromEveryOtherFunction)
{
    Open();
    ASSERT_EQ(ControlTable[RightViewControl].key, 'E');
    Click(FindAction(StartKeyCapture, LeftViewControl));
    EXPECT_EQ(tab->captureKeyFor, LeftViewControl);
    EXPECT_NE(FindText("Press key for : Left View (ESC - cancel / DEL - none)"), nullptr);
    PressKey('E');
    EXPECT_EQ(tab->captureKeyFor, -1);
    EXPECT_EQ(ControlTable[LeftViewControl].key, 'E');
    EXPECT_EQ(ControlTable[RightViewControl].key, -1);
    EXPECT_EQ(CurrentScreen, tab);

    // A reserved key is refused in a message and assigns nothing.
    Click(FindAction(StartKeyCapture, LeftViewControl));
    PressKey(190);
    EXPECT_EQ(ControlTable[LeftViewControl].key, 'E');
    ASSERT_NE(tab->child, nullptr);
    EXPECT_STREQ(MutableMessageDialog.text, ". - more force");
    tab->child->key(tab->child, 13);
    Frame();
    EXPECT_EQ(tab->child, nullptr);

    // Delete clears the function; Escape ends a capture and leaves the tab
    // open, and a second Escape closes it.
    Click(FindAction(StartKeyCapture, LeftViewControl));
    tab->key(tab, KeyCodeDelete);
    EXPECT_EQ(ControlTable[LeftViewControl].key, -1);
    Click(FindAction(StartKeyCapture, HandbrakeControl));
    tab->key(tab, 27);
    EXPECT_EQ(tab->captureKeyFor, -1);
    EXPECT_EQ(ControlTable[HandbrakeControl].key, 'Q');
    EXPECT_TRUE(tab->alive);
    tab->key(tab, 27);
    EXPECT_FALSE(tab->alive);
}

TEST_F(ControlsTabTest, AnAxisCaptureGivesTheAxisAndTakesItFromEveryOtherFunction)
{
    const int wheel = platform::VirtualControllerAttach({"Test Wheel", platform::InputKindDriving, 3, 12, 0});
    ASSERT_GE(wheel, 0) << "no virtual controller";
    handles.push_back(wheel);
    ASSERT_EQ(InitDirectInput(), 0);
    PollControllerDevices();
    ASSERT_EQ(AxisCalibration.count, 3);
    Open();
    ClickText("wheel / joystick");
    ClickText("Axes / FF");
    ASSERT_NE(FindText("Select function to assign axis"), nullptr);
    // The axes listed take no clicks until a function waits for one.
    ASSERT_NE(FindText("Y axis"), nullptr);
    EXPECT_EQ(FindText("Y axis")->owner, nullptr);

    ASSERT_EQ(AxisTable[ThrottleAxisFunction].axis, 1);
    Click(FindAction(StartAxisCapture, SteerAxisFunction));
    EXPECT_NE(FindText("Select axis for : Steer (ESC - cancel / DEL - none)"), nullptr);
    ClickText("Y axis");
    EXPECT_EQ(AxisTable[SteerAxisFunction].axis, 1);
    EXPECT_EQ(AxisTable[ThrottleAxisFunction].axis, -1);
    EXPECT_EQ(AxisTable[CombinedAxisFunction].axis, -1);
    EXPECT_EQ(tab->captureAxisFor, -1);

    Click(FindAction(StartAxisCapture, LookHAxisFunction));
    ClickText("Mouse X");
    EXPECT_EQ(AxisTable[LookHAxisFunction].axis, MouseHorizontalAxis);
    Click(FindAction(StartAxisCapture, LookHAxisFunction));
    tab->key(tab, KeyCodeDelete);
    EXPECT_EQ(AxisTable[LookHAxisFunction].axis, -1);
    EXPECT_EQ(AxisTable[SteerAxisFunction].axis, 1);
}

// The quads the tab draws through the controls' hooks.
struct DrawnQuad {
    float x1, y1, x2, y2;
    uint32_t colour;
};
std::vector<DrawnQuad> DrawnQuads;

// An SDL axis position that the input layer reads as this value of
// -1000..1000.
int SdlAxisFor(int value) { return int((int64_t(value + 1000) * 65535 + 1000) / 2000) - 32768; }

// The height of the bar whose right edge is at x (its white cap left
// aside); -1 when no bar stands there.
float BarHeightAt(float x)
{
    for (const DrawnQuad& q : DrawnQuads)
        if (std::abs(q.x2 - x) < 1e-4f && q.colour != 0xFFFFFFFFu)
            return q.y2 - q.y1;
    return -1;
}

TEST_F(ControlsTabTest, ThePedalBarsFollowTheAxesOrTheButtonsOfTheirPedals)
{
    const int wheel = platform::VirtualControllerAttach({"Test Wheel", platform::InputKindDriving, 3, 12, 0});
    ASSERT_GE(wheel, 0) << "no virtual controller";
    handles.push_back(wheel);
    ASSERT_EQ(InitDirectInput(), 0);
    // Both ends of every axis, so that the calibrated ranges are whole.
    PollControllerDevices();
    for (int extreme : {-1000, 1000}) {
        for (int axis = 0; axis < 3; ++axis)
            platform::VirtualControllerSetAxis(wheel, axis, SdlAxisFor(extreme));
        PollControllerDevices();
    }
    ControlsHooks hooks;
    hooks.addQuad = [](float x1, float y1, float x2, float y2, uint32_t colour) {
        DrawnQuads.push_back({x1, y1, x2, y2, colour});
    };
    SetControlsHooks(hooks);
    Open();
    EXPECT_TRUE(DrawnQuads.empty()) << "no pedal bars with the mouse and keyboard";
    ClickText("wheel / joystick");
    ClickText("separate");

    // Throttle on the wheel's Y axis and brake on its Z axis, both
    // inverted: -1000 is a pedal pressed home, 1000 one let go. The bars
    // stand at the bottom right, throttle rightmost, 0.15 high at full.
    constexpr float Throttle = 0.95f, Brake = 0.93f, Clutch = 0.91f, Handbrake = 0.89f;
    struct Case {
        const char* name;
        int throttleAxis, brakeAxis;
        float throttle, brake;
    };
    const Case cases[] = {
        {"pedals up", 1000, 1000, 0, 0},
        {"full throttle", -1000, 1000, 1, 0},
        {"half brake", 1000, 0, 0, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::VirtualControllerSetAxis(wheel, 1, SdlAxisFor(c.throttleAxis));
        platform::VirtualControllerSetAxis(wheel, 2, SdlAxisFor(c.brakeAxis));
        ReadControllerControls();
        DrawnQuads.clear();
        Frame();
        EXPECT_NEAR(BarHeightAt(Throttle), c.throttle * 0.15f, 1e-3);
        EXPECT_NEAR(BarHeightAt(Brake), c.brake * 0.15f, 1e-3);
        EXPECT_NEAR(BarHeightAt(Clutch), 0, 1e-6);
        EXPECT_NEAR(BarHeightAt(Handbrake), 0, 1e-6);
        for (const DrawnQuad& q : DrawnQuads)
            if (q.colour != 0xFFFFFFFFu) {
                EXPECT_FLOAT_EQ(q.y2, 1.0f) << "a bar off the bottom edge";
            }
    }

    // With the pedals on buttons, a held button of Accelerate fills its bar
    // whatever the axis says.
    ClickText("buttons");
    AssignButton(ThrottleControl, 3);
    for (int held : {1, 0}) {
        SCOPED_TRACE(held);
        platform::VirtualControllerSetButton(wheel, 3, held);
        ReadControllerControls();
        DrawnQuads.clear();
        Frame();
        EXPECT_FLOAT_EQ(BarHeightAt(Throttle), held * 0.15f);
        EXPECT_FLOAT_EQ(BarHeightAt(Brake), 0);
    }

    // Over a race the race draws its own.
    PushBackgroundMode(BackgroundRaceScene);
    DrawnQuads.clear();
    Frame();
    PopBackgroundMode();
    EXPECT_TRUE(DrawnQuads.empty());
}

int DescriptionsAsked = 0;
int DescriptionRoomAfter = 0;  // refusals before the race takes it

// Closing after a change of what the driver's description carries sends
// it once the race can take it, and the closing waits until then; a tab
// that changed nothing of it sends nothing.
TEST_F(ControlsTabTest, ClosingAfterADriverChangeSendsTheDescriptionOnce)
{
    FrontEndHooks hooks = GetFrontEndHooks();
    hooks.sendDriverDescription = [] {
        ++DescriptionsAsked;
        return DescriptionsAsked > DescriptionRoomAfter ? 1 : 0;
    };
    SetFrontEndHooks(hooks);
    for (bool change : {false, true}) {
        SCOPED_TRACE(change);
        DescriptionsAsked = 0;
        DescriptionRoomAfter = 2;
        Open();
        if (change) {
            ClickText("wheel / joystick");
            ClickText("shifter");
            EXPECT_EQ(PlayerProfile.gearShiftMode, 2);
        }
        CloseScreen(tab);
        for (int i = 0; i < 5; ++i)
            Frame();
        EXPECT_EQ(parent.child, nullptr);
        EXPECT_EQ(DescriptionsAsked, change ? 3 : 0) << "asked until taken, then no more";
    }
}

TEST_F(ControlsTabTest, TheMouseSensitivityStepsStopAtOneAndTwenty)
{
    struct Case {
        float from;
        int press, raise;
        float expected;
    };
    const Case cases[] = {
        {19.95f, 1, 1, 20.0f}, {1.05f, 1, 0, 1.0f}, {5.0f, 2, 1, 6.0f}, {19.5f, 2, 1, 20.0f},
        {1.5f, 2, 0, 1.0f},    {3.0f, 1, 1, 3.1f},  {3.0f, 1, 0, 2.9f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(StepMouseSensitivityValue(c.from, c.press, c.raise), c.expected)
            << c.from << " press " << c.press << " raise " << c.raise;
}

} // namespace
