// The layout editor camera's key controls: the eye's height above the
// ground with Ctrl and the up and down arrows, its roll with Ctrl and the
// left and right arrows, and the field of view with the keys 4 to 7. Each
// step takes the keys held in a frame and the frame's time, so that the
// result does not depend on how long the frames are. And the car the
// camera follows: the nearest to the eye, and where it will be.
#pragma once

#include <cstdint>

#include "core/services.h"

// The eye's height above the ground (m): from 0.4 m up to the view's own
// highest, 2.6 m in the low view and 40 m in the high view.
constexpr float EditorMinHeight = 0.4f, EditorLowViewMaxHeight = 2.6f, EditorHighViewMaxHeight = 40.0f;
// The field of view's limits (degrees).
constexpr float EditorMinFov = 10.0f, EditorMaxFov = 120.0f;

// The height after a frame of dt seconds: doubled each second the up
// arrow is held, halved each second of the down arrow (with both, the up
// arrow acts), held between the lowest and the view's highest.
float StepEditorHeight(float height, int up, int down, float dt, float maximum);

// The keys that change the field of view, held in a frame.
struct FovKeys {
    int wider = 0;      // 7: fast
    int widerSlow = 0;  // 6: slow; 6 and 7 together: in between
    int narrower = 0;   // 4: fast
    int narrowerSlow = 0;  // 5: slow; 4 and 5 together: in between
};
// The field of view (degrees) after a frame of dt seconds. The keys move
// the sine of half the angle, so that a step looks alike at every width:
// by 0.3, 0.0333 or (both keys) 0.1 a second, the sine kept within 0.05
// and 0.95; the angle stays within 10 to 120 degrees.
float StepEditorFov(float fovDegrees, const FovKeys& keys, float dt);
// Makes the angle (degrees) the editor's field of view: the setting and
// the view's width factor that the projection and the pointer's rays use.
void SetEditorFov(float fovDegrees);

// The roll's limits (rad): a quarter turn either way.
constexpr float EditorMaxRoll = 1.5707964f;
// The roll (rad) after a frame of dt seconds: the left arrow rolls towards
// +pi/2, the right arrow towards -pi/2, a quarter turn a second, stopping
// there; with both the camera rolls back towards level and stops there.
float UpdateEditorRoll(float roll, int left, int right, float dt);
// The camera's roll word of a roll in radians (10430 units a radian).
int16_t EditorRollWord(float roll);

// The index of the point nearest to from (squared distance in metres; of
// equal distances the first); -1 when count is 0.
int NearestPointIndex(const FixedVector* points, int count, const FixedVector& from);
// Where a car moving at velocity (m/s) from position stands after half the
// view smoothing time (s): the point the following camera keeps its offset
// to, so that it leads the car a little. Each component rounded in 16.16.
FixedVector PredictFollowedCar(const FixedVector& position, const Vec3& velocity, float smoothing);
