// The layout editor camera's keys: the eye's height with Ctrl and the
// arrows, the field of view with the keys 4 to 7, each the same however a
// second is split into frames, and what the device receives of them: the
// projection's width and the eye's place read back from the view matrix.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "null_device_fixture.h"
#include "ui/layout_editor_camera.h"

namespace {

constexpr double Pi = std::numbers::pi;

// The angle whose half has the sine s, in degrees.
double FovOfSine(double s) { return 2 * std::asin(s) * 180 / Pi; }

float Held(float start, int frames, float seconds, int up, int down, float maximum)
{
    float height = start;
    for (int i = 0; i < frames; i++)
        height = StepEditorHeight(height, up, down, seconds / float(frames), maximum);
    return height;
}

} // namespace

TEST(LayoutEditorCameraTest, HeightKeysDoubleAndHalveASecondWithinTheViewsLimits)
{
    struct Case {
        const char* name;
        float start, seconds;
        int up, down;
        float maximum, expected;
    } cases[] = {
        {"up a second doubles", 5.0f, 1.0f, 1, 0, 40.0f, 10.0f},
        {"down a second halves", 5.0f, 1.0f, 0, 1, 40.0f, 2.5f},
        {"both: the up arrow acts", 5.0f, 2.0f, 1, 1, 40.0f, 20.0f},
        {"no key leaves it", 5.0f, 1.0f, 0, 0, 40.0f, 5.0f},
        {"the low view stops at 2.6 m", 2.0f, 1.0f, 1, 0, EditorLowViewMaxHeight, 2.6f},
        {"the high view at 40 m", 30.0f, 1.0f, 1, 0, EditorHighViewMaxHeight, 40.0f},
        {"never below 0.4 m", 1.0f, 3.0f, 0, 1, 40.0f, 0.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(Held(c.start, 1, c.seconds, c.up, c.down, c.maximum), c.expected, 1e-4);
        EXPECT_NEAR(Held(c.start, 100, c.seconds, c.up, c.down, c.maximum), c.expected, 1e-3)
            << "in a hundred frames";
    }
}

TEST(LayoutEditorCameraTest, FovKeysMoveTheSineOfHalfTheAngle)
{
    // From 60 degrees the sine of the half angle is 0.5.
    struct Case {
        const char* name;
        FovKeys keys;
        float seconds;
        double expected;
    } cases[] = {
        {"7 widens fast", {1, 0, 0, 0}, 1.0f, FovOfSine(0.8)},
        {"6 widens slowly", {0, 1, 0, 0}, 1.0f, FovOfSine(0.5333)},
        {"6 and 7 in between", {1, 1, 0, 0}, 1.0f, FovOfSine(0.6)},
        {"4 narrows fast", {0, 0, 1, 0}, 1.0f, FovOfSine(0.2)},
        {"5 narrows slowly", {0, 0, 0, 1}, 1.0f, FovOfSine(0.4667)},
        {"4 and 5 in between", {0, 0, 1, 1}, 1.0f, FovOfSine(0.4)},
        {"no key", {}, 1.0f, 60.0},
        // The sine stops at 0.95 (143 degrees), the angle at 120.
        {"widest", {1, 0, 0, 0}, 5.0f, 120.0},
        // The sine stops at 0.05 (5.7 degrees), the angle at 10.
        {"narrowest", {0, 0, 1, 0}, 5.0f, 10.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(StepEditorFov(60.0f, c.keys, c.seconds), c.expected, 0.01);
        float fov = 60.0f;
        for (int i = 0; i < 50; i++)
            fov = StepEditorFov(fov, c.keys, c.seconds / 50);
        EXPECT_NEAR(fov, c.expected, 0.02) << "in fifty frames";
    }
}

using LayoutEditorViewTest = NullDeviceTest;

// The field of view the keys made is the width of the projection the
// device receives for the editor's view, and the session's own field of
// view stays as it was; the height the keys made is the eye's height in
// the view matrix.
TEST_F(LayoutEditorViewTest, TheDeviceReceivesTheKeysFieldOfViewAndHeight)
{
    const float sessionTangent = DerivedSettings.fovTangent;
    TakeFreeCamera(2185);
    for (float fov : {30.0f, 60.0f, 100.0f}) {
        SCOPED_TRACE(fov);
        SetEditorFov(fov);
        EXPECT_EQ(Settings.editorFov, fov);
        BuildEditorView();
        const platform::GfxMatrix& projection = platform::NullGfxCurrentState().projection;
        EXPECT_NEAR(projection.m[0][0], 1 / std::tan(fov * Pi / 360), 1e-4);
        EXPECT_EQ(DerivedSettings.fovTangent, sessionTangent);
    }

    const float height = StepEditorHeight(EditorLowViewMaxHeight, 0, 1, 1.0f, EditorLowViewMaxHeight);
    SetFreeCameraEyeHeight(height);
    BuildEditorView();
    // The view matrix takes a row vector: eye x R + t = 0, so the eye is
    // -t R^T.
    const platform::GfxMatrix& view = platform::NullGfxCurrentState().view;
    double eyeZ = 0;
    for (int k = 0; k < 3; k++)
        eyeZ -= view.m[3][k] * view.m[2][k];
    EXPECT_NEAR(eyeZ, 1.3, 1e-3);
}
