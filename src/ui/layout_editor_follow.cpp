// The layout editor camera over the course and after a car: the eye is
// kept the view's height above the ground under it, tracked along the
// course for the course's height there, and, while it follows a car,
// moved with the car in every 10 ms step and eased there by the camera's
// movers over the view smoothing time.
#include <algorithm>

#include "graphics/services.h"
#include "session/services.h"
#include "ui/layout_editor_screen.h"

namespace {

constexpr float StepSeconds = 0.01f;
// The ground is looked for from this far above the course's height down
// to this far below it, then once more as far again lower (m).
constexpr float AboveCourse = 2.0f, BelowCourse = 4.0f;
// The arrows' slots in the held arrows: up, down, right, left.
constexpr int ArrowUp = 0, ArrowDown = 1, ArrowRight = 2, ArrowLeft = 3;

// The ground between two heights (m) at the point's place; 0 when the
// world has none there.
int FindGroundBetween(const FixedVector& point, float top, float bottom, float& height)
{
    ContactQueryRecord hit;
    const FixedVector end{point.x, point.y, FixedFromMetres(bottom)};
    const FixedVector down = MakeFixedVector(0, 0, -FixedFromMetres(top - bottom).raw);
    hit.queryPosition = end;
    hit.queryDirection = down;
    if (!CurrentWorld || !WorldPointQuery(*CurrentWorld, end, down, hit))
        return 0;
    height = FixedToMetres(hit.hitPosition.z);
    return 1;
}

// The ground about the course's height first (under a bridge the road
// below it, not the bridge), then anywhere from above the eye down.
int FindGroundAt(const FixedVector& point, int onCourse, float courseHeight, float& height)
{
    if (onCourse && (FindGroundBetween(point, courseHeight + AboveCourse, courseHeight - BelowCourse, height) ||
                     FindGroundBetween(point, courseHeight + AboveCourse - BelowCourse,
                                       courseHeight - 2 * BelowCourse, height)))
        return 1;
    return FindGroundBelow(point, height);
}

void MoveEyeTo(const FixedVector& eye) { ShiftFreeCameraEye(eye - FreeCameraEye()); }

} // namespace

int FindGroundBelow(const FixedVector& point, float& height)
{
    const float z = FixedToMetres(point.z);
    return FindGroundBetween(point, z + 50, z - 200, height);
}

void OpenEditorCourse(LayoutEditorScreen& editor)
{
    CloseEditorCourse(editor);
    PathFollower* follower = CreatePathFollower();
    if (!follower || !StartEditorFollower(*follower, FreeCameraEye())) {
        FreePathFollower(follower);
        return;
    }
    editor.course = follower;
    editor.view = CreatePathFollower();
    const int objects = CurrentWorld ? int(CurrentWorld->objects.size()) : 0;
    if (StartEditorViewFollower(*editor.view, FreeCameraEye(), objects))
        SetFreeCameraLightStates(EditorViewLightTable(*editor.view, 1), 0);
}

void CloseEditorCourse(LayoutEditorScreen& editor)
{
    // The drawing must not read the tables once they are freed.
    SetFreeCameraLightStates(nullptr, 0);
    FreePathFollower(editor.view);
    FreePathFollower(editor.course);
    editor.view = editor.course = nullptr;
}

void PlaceEditorCamera(LayoutEditorScreen& editor)
{
    FixedVector eye = FreeCameraEye(), onPath = eye;
    float courseHeight = 0;
    int band = 0;
    const int onCourse = editor.course && TrackCameraOnPath(*editor.course, onPath, courseHeight, 0, band);
    float ground = editor.groundHeight;
    const int hit = FindGroundAt(eye, onCourse, courseHeight, ground);
    if (!hit && onCourse)
        ground = courseHeight;
    editor.groundHeight = ground;
    const float height = editor.viewHeight[editor.highView];
    eye.z = FixedFromMetres(ground + height);
    MoveEyeTo(eye);
    if (!editor.view)
        return;
    // The view follower goes along with the eye and tells the eighth
    // across the course it is in; the table is the one for the eye's
    // height over the ground.
    FixedVector seen = eye;
    float viewHeight = 0;
    TrackCameraOnPath(*editor.view, seen, viewHeight, 1, band);
    const int table = ChooseEditorLightTable(hit, editor.view->failed, height);
    SetFreeCameraLightStates(EditorViewLightTable(*editor.view, table), band);
}

CarObject* EditorFollowedCar(const LayoutEditorScreen& editor)
{
    const Race* race = CurrentRace;
    const int slot = editor.followedSlot;
    return race && slot >= 0 && slot < RaceSlotsInUse(*race) ? GetRaceSlotCar(*race, slot) : nullptr;
}

void StartFollowCamera(LayoutEditorScreen& editor)
{
    const CarObject* car = EditorFollowedCar(editor);
    if (!car) {
        StartCameraMove();
        return;
    }
    const float soft = Settings.editorSoft;
    StartCameraMoveAtRate(car->velocity, soft + StepSeconds);
    StepCameraMovers(StepSeconds);
    editor.followedPoint = PredictFollowedCar(car->position, car->velocity, soft);
}

void MoveLayoutEditorCamera(LayoutEditorScreen& editor)
{
    const CarObject* car = EditorFollowedCar(editor);
    if (!car)
        return;
    // Where the movers are taking the camera, moved on by the car's move
    // since the last step.
    const FixedVector point = PredictFollowedCar(car->position, car->velocity, Settings.editorSoft);
    FixedVector eye, back;
    GetCameraPosition(eye, back);
    eye += point - editor.followedPoint;
    MoveEyeTo(eye);
    editor.followedPoint = point;
    const int view = editor.highView;
    if (InputState.ctrlHeld) {
        const uint8_t* arrows = InputState.arrowHeldGame;
        const int up = arrows[ArrowUp] && !arrows[ArrowDown], down = arrows[ArrowDown] && !arrows[ArrowUp];
        float& height = editor.viewHeight[view];
        height = StepEditorHeight(height, up, down, StepSeconds, ViewMaxHeight(editor));
        editor.roll = UpdateEditorRoll(editor.roll, arrows[ArrowLeft], arrows[ArrowRight], StepSeconds);
        InitMover(editor.rollMover, editor.roll, 0);
    } else {
        MoveFreeCameraFor(EditorSpeeds.follow[view], StepSeconds);
    }
    PlaceEditorCamera(editor);
    SmoothCamera();
    // The roll is the editor's own, eased by the option row.
    SetFreeCameraRoll(EditorRollWord(editor.rollMover.value));
}

void StepLayoutEditorCamera(LayoutEditorScreen& editor)
{
    if (editor.flags & EditorFlagFollow)
        MoveLayoutEditorCamera(editor);
    StepCameraMovers(StepSeconds);
}
