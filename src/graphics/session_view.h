// The race as the session shows it: the camera of each of the five views
// (behind the car, from above, from the track's cameras, from the
// driver's eye and from the custom eye), the custom in-car view settings
// kept per car in "data\views\<code>.cvw", the level of detail of busy
// grids, and the session's frame drawn in its fixed order: the camera, the
// sky, the cars, the world.
#pragma once

#include <cstdint>

#include "graphics/camera.h"

class CarObject;
struct InRaceSession;

// ---------------------------------------------------------------------------
// Custom in-car views.

// The in-car view settings: the custom view's draw kind, modes, fields of
// view, eye offsets, pitch and rotation of the view and mirror offsets,
// with the driver view's own offsets, pitch, rotation and mirror offsets.
// The custom view is active while its name (the viewed car's short code)
// is set. Lives for the whole run; SetDefaultViews sets it back.
struct CustomViewRecord {
    char name[4] = {};
    uint8_t drawKind = 1;            // 0 wheels only, 1 the cockpit, 2 by where the eye is
    uint8_t clocksMode = 2;
    uint8_t drawDriver = 0;          // draw driver / wheel
    uint8_t mirrorMode = 2;          // bit 1 real mirror, bit 2 virtual mirror
    uint8_t accelerationShifts = 1;  // acceleration shifts the viewpoint
    uint8_t lookFunction = 0;
    float fieldOfView = 90.0f;       // degrees, 30..160
    float wideFieldOfView = 120.0f;  // degrees, 30..160: a window spanning three screens
    float x = 0, y = 0, z = 0;       // m: -2..2, -3..3, -0.6..0.6 from the driver's eye
    float pitch = 0, rotation = 0;   // rad
    float mirrorLateral = 0;         // m, 0..0.4
    float mirrorVertical = 0;        // m, 0..0.1
    // The driver view's own values.
    float driverX = 0;               // m, -0.05..0.05
    float driverY = 0;               // m, 0..0.2
    float driverZ = 0;               // m, -0.05..0.05
    float driverPitch = 0, driverRotation = 0;  // rad
    float driverMirrorLateral = 0;   // m, 0..0.4
    float driverMirrorVertical = 0;  // m, 0..0.1

    bool operator==(const CustomViewRecord&) const = default;
};
extern const CustomViewRecord& CustomView;

constexpr int CustomViewVersion = 6;
constexpr int CustomViewFileSize = 84;
// The range every field of view is held to, the user's as well.
constexpr float LeastFieldOfView = 30.0f, GreatestFieldOfView = 160.0f;

// Sets the custom in-car view to its defaults (fields of view 90 and 120
// degrees, no name). Called by the settings loader.
void SetDefaultViews();
// 1 while a custom view name is set.
int IsCustomViewActive();
// The custom view of the car with this short code: a name shorter than 3
// characters (or one that could leave the views folder) changes nothing;
// otherwise the defaults, then "data\views\<code>.cvw" when it exists.
// A file that cannot be read whole, or holds a value that is not a number,
// leaves the defaults with one log line. Answers 1 when the file was read.
int LoadCustomView(const char* name);
// Writes the custom view of the named car; 1 when saved, 0 without a name
// or when the save failed (the old file stays).
int SaveCustomView();
// Replaces the settings (the options screen of views edits them); the name
// is kept. Every value is held to its range.
void EditCustomView(const CustomViewRecord& view);

// ---------------------------------------------------------------------------
// The session's cameras.

// What the session's views keep between frames. Lives for one session;
// the session's start and end set it back.
struct SessionCameraRecord {
    float zoom = 1.0f;              // the view's zoom factor (below 1 zooms in)
    Mover zoomMover;
    int trackCamera = -1;           // the world object the "cam" view uses, -1 none
    int drawKind = 0;               // CarDrawMode of the viewed car in the custom view
    int insideCar = 1;              // the custom eye lies inside the car's body
    int mirrorState = 0;            // mirror mode of the in-car view
    float lookHeading = 0, lookPitch = 0, lookRoll = 0;  // rad, the in-car look
    float headOffset[3] = {};       // m, the eye moved by a head tracker or an outside program
    // The hand zoom and pan of the outside cameras (Ctrl and the arrows):
    // the zoom multiplier (1..3) and the pan (rad, -pi/2..pi/2), eased.
    float zoomMultiplier = 1.0f, pan = 0;
    Mover panMover;
    int cameraValid = 0;            // the camera was placed this frame

    bool operator==(const SessionCameraRecord&) const = default;
};
extern const SessionCameraRecord& SessionCamera;

// Places the current camera for the view (the in-car views through
// SetInCarCamera) and sets up the view. dt: the frame's time in s.
void UpdateCamera(InRaceSession& session, float timeStep);
// The eye of the viewed car: the driver's, or the custom one, turned by
// the look controls and shifted by acceleration; rear set for the view
// backwards. The view transform is set; the caller sets up the view.
void SetInCarCamera(InRaceSession& session, int rear, float timeStep);
// The zoom of the outside views: the field of view scaled by the zoom
// factor (the "heli" view has none), then the projection set up.
void UpdateViewZoom(InRaceSession& session, float timeStep);
// The zoom keys on the field of view, once a frame while the race's scene
// is drawn and no menu is open over it; keysLive 0 while Shift is held
// (their controller buttons still count). ResetSessionCamera stops them.
void ApplyZoomKeys(int keysLive);
void ResetZoomKeys();
// Where the driver's eye sits in the car (m, car axes: x right, y forward,
// z up) before the view's offsets.
Vec3 DriverEyeInCar(const CarObject& car);

// ---------------------------------------------------------------------------
// The external camera: the in-car eye as an outside program places it.

// The offsets: x, y, z of the eye (m, car axes; the custom view only),
// then heading, pitch and roll of the look (rad).
constexpr int ExternalCameraValues = 6;
// Lives for one session; the session's start and end and leaving the
// in-car views set it back.
struct ExternalCameraRecord {
    int active = 0;
    float offsets[ExternalCameraValues] = {};
    Mover movers[ExternalCameraValues];

    bool operator==(const ExternalCameraRecord&) const = default;
};
extern const ExternalCameraRecord& ExternalCamera;

// In the in-car views only: the camera taken over, heading held to -pi..pi,
// pitch and roll to -pi/2..pi/2; with a time (s) above 0 each offset eases
// to its new value over it, else it jumps there.
void SetExternalCamera(float x, float y, float z, float heading, float pitch, float roll, float time);
// The offsets where they stand now in the in-car views, else zeros.
void GetExternalCamera(float values[ExternalCameraValues]);
// Every offset stops easing where it stands (in-car views).
void ResetExternalCameraFilters();
// The eye back to the view's own (the head offset cleared too); in the
// in-car views the camera is no longer taken over.
void ReleaseExternalCamera();
// 1 while taken over, in the in-car views.
int IsExternalCameraActive();
// The offsets eased by the frame's time into values; 0 (values untouched)
// while the camera is not taken over.
int StepExternalCamera(float timeStep, float values[ExternalCameraValues]);
void ResetExternalCamera();

// ---------------------------------------------------------------------------
// Level of detail and the scene.

// The draw-distance factor of busy grids, 0.1..1, and the cars drawn in the
// last frame. Live for the whole run; the session's frame writes them.
extern const float& LodFactor;
extern const int& CarsDrawnCount;
// The level-of-detail rule: with the camera on a car and "Dynamic Lod" on,
// the factor falls with the cars drawn beyond 4 (to 128), never below 0.1.
float ComputeLodFactor(int carsDrawn, int cameraOnCar, float dynamicLod);

// The session's scene: every car in its draw kind, the world around them
// and what is drawn with it. mirrorPass set for the mirror's view, which
// leaves out the viewed car.
void DrawSessionScene(InRaceSession& session, int mirrorPass, int freeCamera);
// The drawing half of the session's frame: the level of detail, the
// camera of the view, the frame begun with the sky, and the scene.
void DrawSessionFrame(InRaceSession& session);

// A drawing run once in the race's next drawn scene, over the 3D view and
// under the mirror's frame and the display (the options' figure preview
// shown over the race); the scene then forgets it, so whoever wants it
// every frame sets it every frame. nullptr takes it back.
void SetOneShotDrawHook(void (*draw)());

// How long the parts of the last drawn frame took (ms of the real clock):
// placing the camera and beginning the frame, the scene, and the in-race
// display over it. For the benchmark's report. Lives for the whole run.
struct SessionDrawTimesRecord {
    double cameraMs = 0;
    double sceneMs = 0;
    double hudMs = 0;
    double dashboardMs = 0;  // the dashboard texture and the virtual dashboard (within hudMs)
};
extern const SessionDrawTimesRecord& SessionDrawTimes;

// Installs the session's drawing and view hooks (InstallGraphicsSessionHooks
// calls it).
void InstallSessionDrawHooks();
// Sets the session's camera record back (a session's start and end).
void ResetSessionCamera();
