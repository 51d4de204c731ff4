// The layout editor camera's keys: the eye's height and roll with Ctrl and
// the arrows, the field of view with the keys 4 to 7, each the same however
// a second is split into frames, the car the camera follows and the point
// it leads the camera to, and what the device receives of them: the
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

TEST(LayoutEditorCameraTest, RollKeysTurnAQuarterTurnASecondAndBothLevelIt)
{
    constexpr float Quarter = EditorMaxRoll;
    struct Case {
        const char* name;
        float start, seconds;
        int left, right;
        float expected;
    } cases[] = {
        {"left half a second", 0.0f, 0.5f, 1, 0, Quarter / 2},
        {"right half a second", 0.0f, 0.5f, 0, 1, -Quarter / 2},
        {"left stops at a quarter turn", 1.0f, 2.0f, 1, 0, Quarter},
        {"right stops at a quarter turn the other way", -1.0f, 2.0f, 0, 1, -Quarter},
        {"both level a left roll and stop there", 0.5f, 1.0f, 1, 1, 0.0f},
        {"both level a right roll and stop there", -0.5f, 1.0f, 1, 1, 0.0f},
        {"both, a little way", 1.0f, 0.2f, 1, 1, 1.0f - Quarter * 0.2f},
        {"no key leaves it", 0.3f, 1.0f, 0, 0, 0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float roll = c.start;
        for (int i = 0; i < 40; i++)
            roll = UpdateEditorRoll(roll, c.left, c.right, c.seconds / 40);
        EXPECT_NEAR(roll, c.expected, 1e-4);
    }
    // The roll word is 10430 a radian, rounded: a quarter turn falls one
    // short of the word's own quarter turn.
    EXPECT_EQ(EditorRollWord(Quarter), 16383);
    EXPECT_EQ(EditorRollWord(-Quarter), -16383);
    EXPECT_EQ(EditorRollWord(0.5f), 5215);
}

TEST(LayoutEditorCameraTest, TheNearestCarIsTheFirstOfEqualDistances)
{
    const auto at = [](double x, double y, double z) {
        return FixedVector{FixedFromMetres(x), FixedFromMetres(y), FixedFromMetres(z)};
    };
    const FixedVector cars[] = {at(10, 0, 0), at(0, -6, 0), at(0, 0, 6), at(-6, 0, 0), at(3, 3, 40)};
    struct Case {
        const char* name;
        FixedVector eye;
        int count, expected;
    } cases[] = {
        {"none", at(0, 0, 0), 0, -1},
        {"of three at 6 m, the first", at(0, 0, 0), 5, 1},
        {"height counts", at(3, 3, 30), 5, 4},
        {"beside the first", at(9, 1, 0), 5, 0},
        {"far off the track", at(-3000, 0, 0), 5, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NearestPointIndex(cars, c.count, c.eye), c.expected) << c.name;
}

TEST(LayoutEditorCameraTest, TheFollowedCarIsLedByHalfTheSmoothingTime)
{
    const FixedVector position{FixedFromMetres(100), FixedFromMetres(-20), FixedFromMetres(3)};
    const FixedVector ahead = PredictFollowedCar(position, Vec3{10.0f, -4.0f, 0.5f}, 0.3f);
    EXPECT_EQ(ahead.x.raw, position.x.raw + int32_t(std::lround(1.5 * 65536)));
    EXPECT_EQ(ahead.y.raw, position.y.raw - int32_t(std::lround(0.6 * 65536)));
    EXPECT_EQ(ahead.z.raw, position.z.raw + int32_t(std::lround(0.075 * 65536)));
    const FixedVector still = PredictFollowedCar(position, Vec3{}, 2.5f);
    EXPECT_EQ(still, position);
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
