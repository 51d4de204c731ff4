// The layout editor camera's key controls: the eye's height above the
// ground with Ctrl and the up and down arrows, and the field of view with
// the keys 4 to 7. Each step takes the keys held in a frame and the frame's
// time, so that the result does not depend on how long the frames are.
#pragma once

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
