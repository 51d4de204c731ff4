// The layout editor's screen record, shared by its frame and key handling
// (layout_editor_screen.cpp) and its option rows, panel and key help
// (layout_editor_rows.cpp).
#pragma once

#include <cstdint>

#include "core/services.h"
#include "graphics/services.h"
#include "ui/layout_editor_camera.h"
#include "ui/local.h"
#include "world/services.h"

struct CarObject;

// The editor's bits of the settings' "Screen Flags".
constexpr int EditorFlagHidden = 0x08;       // the interface hidden
constexpr int EditorFlagInvertLook = 0x10;   // the right button's look inverted
constexpr int EditorFlagPlace = 0x20;        // place objects
constexpr int EditorFlagHideKeys = 0x40;     // the key help hidden
constexpr int EditorFlagFollow = 0x400;      // the camera follows a car
constexpr int EditorFlagMask =
    EditorFlagHidden | EditorFlagInvertLook | EditorFlagPlace | EditorFlagHideKeys | EditorFlagFollow;

// The speeds the camera moves at with the arrow keys (m/s), in the low
// and the high view, flying freely and following a car. The option rows
// change them; they last for the run.
struct EditorCameraSpeeds {
    float free[2] = {40.0f, 120.0f};
    float follow[2] = {5.0f, 15.0f};
};
extern EditorCameraSpeeds EditorSpeeds;
constexpr float EditorMaxSpeed[2] = {80.0f, 160.0f};

struct LayoutEditorScreen : Screen {
    LayoutEditorState state;
    int highView = 0;
    float groundHeight = 0;  // m: the ground under the eye
    int16_t viewPitch[2] = {2185, 15474};  // 12 and 85 degrees down
    float viewHeight[2] = {2.6f, 30.0f};   // m above the ground, each view its own
    // The measuring tool: 0 nothing measured, 1 the start point set, 2
    // the end point too (it follows the pointer over the ground).
    int measureState = 0;
    FixedVector measureStart, measureEnd;
    int editPermitted = 1;  // offline, or the host's own editor
    int flags = 0;          // EditorFlag..., as in the settings
    // The camera's roll (rad, a quarter turn either way): the keys set it
    // at once, the option row moves the camera there over the smoothing.
    float roll = 0;
    Mover rollMover;
    // The followed car: its race slot (-1 none) and the point it led the
    // camera to in the last frame.
    int followedSlot = -1;
    FixedVector followedPoint;
    int followHeld = 0;  // following waits while the game is paused
    // The course the camera is tracked along (a follower on the
    // configuration's path); null on a site without one.
    PathFollower* course = nullptr;
    // The follower whose light-state tables tell the world drawing which
    // objects the view shows, and which eighth across the course the eye
    // is in; null on a site without a course.
    PathFollower* view = nullptr;
    // The session's information panel as it was when the editor opened,
    // or as last changed while the interface was hidden: shown again
    // while the interface is hidden and when the editor closes.
    int savedInfoPanel = 0;
    // What the option rows edit, copied from the settings each frame.
    float fov = 0, smoothing = 0;
    char followText[64] = {};
    char moveSpeedFormat[40] = {};
};

// Whether the editor places objects: editing permitted and the option on.
inline bool IsPlacing(const LayoutEditorScreen& editor)
{
    return editor.editPermitted && (editor.flags & EditorFlagPlace);
}
inline float ViewMaxHeight(const LayoutEditorScreen& editor)
{
    return editor.highView ? EditorHighViewMaxHeight : EditorLowViewMaxHeight;
}

// The editor's flags written back into the settings' "Screen Flags".
void SaveEditorFlags(const LayoutEditorScreen& editor);
// The race slot of the car nearest to the eye (of equal distances the
// first); -1 without a race or a car.
int FindNearestCar();
// Switches following on (the car nearest the eye, which the session then
// views; none leaves it off) or off.
void SetEditorFollowing(LayoutEditorScreen& editor, int on);

// The ground's height (m) under a point, looked for from 50 m above it
// down to 200 m below; 0 when there is none.
int FindGroundBelow(const FixedVector& point, float& height);
// The course the camera is tracked along and the view's follower, from
// where the eye is; freed (the view then shows every object again).
void OpenEditorCourse(LayoutEditorScreen& editor);
void CloseEditorCourse(LayoutEditorScreen& editor);
// The eye put the view's height above the ground under it: the ground
// about the course's height there first, so that under a bridge the road
// below is found, and where no ground is found the course's height
// serves. The eye is not held within the course's limits: an open area
// beyond the course's road is where layouts are built. The view then
// draws through the view follower's table for the eye's height.
void PlaceEditorCamera(LayoutEditorScreen& editor);
// The followed car; null when its slot holds none.
CarObject* EditorFollowedCar(const LayoutEditorScreen& editor);
// Following starts: the camera's movers start where the camera is, at the
// followed car's pace.
void StartFollowCamera(LayoutEditorScreen& editor);
// One 10 ms step while following: the camera moves on by the move of the
// point the car leads it to, the arrows move it at the following speed
// (with Ctrl they change its height and roll), it is put over the ground,
// and the movers head to it over the view smoothing time.
void MoveLayoutEditorCamera(LayoutEditorScreen& editor);
// The editor's part of each 10 ms step of a running game: the move above
// while following, then the camera's movers step.
void StepLayoutEditorCamera(LayoutEditorScreen& editor);

// The option rows down the left of the screen (move speed, follow car,
// height, roll, view smoothing, invert look, field of view, hide keys,
// place objects and, while placing, checkpoint width and heading).
void DrawEditorOptionRows(LayoutEditorScreen& editor);
// The key help down the right, unless hidden.
void DrawEditorKeyHelp(LayoutEditorScreen& editor);
