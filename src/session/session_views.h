// The session's views: which of the five views shows the race, which car
// the cameras follow and in what order the viewed car changes, the views
// barred under the host's forced cockpit view, the replay speed in powers
// of two, and the hooks through which graphics draws the session's frame
// and hears of view changes.
#pragma once

#include <cstdint>

class CarObject;
struct FixedVector;
struct InRaceSession;
struct KnowledgeRibbonEdge;

// The five views: behind the car ("fol"), from 60 m above it ("heli"), from
// the track's cameras ("cam"), from the driver's eye ("driver") and from
// the car's own custom eye ("custom").
enum : int { ViewFollow = 0, ViewHeli = 1, ViewTrackCamera = 2, ViewDriver = 3, ViewCustom = 4, ViewModeCount = 5 };
// The view in use, 0..4. Read-only outside the session; lives for the
// whole run (a new session starts in the "cam" view).
extern const int& ViewMode;

// Sets the view: the external camera is released when the view changes or
// is an outside one, graphics hears of the change (its background mode,
// zoom and the viewed car's eye), and the player car's view byte follows.
void SetViewMode(InRaceSession& session, int mode);
// A view chosen by a key: one barred for the player's own car becomes the
// driver's view.
void SelectView(int mode);
// The next view (or the previous one, backwards); under a forced cockpit
// view a barred result for the player's own car becomes "heli" going
// forwards and "driver" going backwards.
void CycleViewMode(InRaceSession& session, int backwards);
// 1 while the host forces the cockpit view and the mode is "fol" or
// "custom" (barred for the player's own car).
int IsViewBarred(int mode);
// The in-car view a drive starts in: "driver" under a forced cockpit view,
// else "custom" with "Driver Pos View" on, else "driver".
int GetDefaultInCarView();
void SetDefaultInCarView();

// The next car to view in running order (the race's running order first,
// unless qualifying, then the others in slot order), or the previous one;
// the first car when the viewed car is not among them; none without cars.
void ChooseViewCar(InRaceSession& session, int backwards);
// Makes the car the viewed car: a view barred for the player's own car
// becomes the driver's view; graphics hears of the new car.
void SwitchViewCar(InRaceSession& session, CarObject* car);
void SetViewCar(CarObject* car);
// The car of the player with this id becomes the viewed car (with graphics
// and not on a dedicated host); nothing when the player has no car.
void ViewPlayerById(int playerId);
int IsPlayerCar(const CarObject* car);
// 1 in the "heli" and "cam" views or while the free camera runs; 0
// without a session.
int IsCameraOffCar();
// The list of the cars nearest the view made again: from the camera (only
// cars the last frame drew) or from the car (every other car). Online the
// car step simulates a remote car on it in full near the viewed car.
void FindNearestCarsToCamera();
void FindNearestCarsToCar(const CarObject& car);
// The player's car carries the view shown of it (255 while another car is
// viewed); a change arms the car's view report.
void MarkViewedCar(InRaceSession& session);

// The replay speed: halved down to 0.125 and doubled up to 32, then shown.
void HalveTimeScale();
void DoubleTimeScale();
// The smallest and largest replay speeds.
constexpr float SlowestTimeScale = 0.125f;
constexpr float FastestTimeScale = 32.0f;

// What the drawing of a frame reads of the session's look state.
struct SessionLookRecord {
    int32_t lookState = 0;          // 0 none, 1 both look keys, 2 left, 3 right, 4 look back
    float lookAngle = 0;            // rad, the smoothed head turn
    int32_t rearMirrorRequest = 0;  // the look-back control asks for the rear mirror
    int32_t freeCamera = 0;         // the layout editor's free camera runs
    int32_t backgroundReplay = 0;   // the entry screen's background replay
};
SessionLookRecord GetSessionLook(const InRaceSession& session);

// The racing line display (switched by its session key): the session's
// knowledge of the viewed car's line, loaded again when the viewed car is
// of another model. Null while the display is off, without an AI route or
// a viewed car; a line that cannot be loaded ("Could not open file :" and
// its name) or built switches the display off. Lives for one session.
struct AiKnowledge;
const AiKnowledge* PrepareRacingLineDisplay(CarObject* viewed);
void FreeRacingLineDisplay();

// What the session asks of graphics for its views and its frame's drawing.
// Each member has a least body that draws nothing; graphics installs its
// own (InstallSessionDrawHooks) and tests install fakes.
struct SessionDrawHooks {
    // A session begins or ends: the race scene's background mode pushed, or
    // popped (once more when the view was an in-car one).
    void (*sessionStarted)() = [] {};
    void (*sessionEnded)(int lastViewMode) = [](int) {};
    // The view changed from oldMode to mode (also to the same mode).
    void (*viewModeChanged)(InRaceSession& session, int oldMode, int mode) = [](InRaceSession&, int, int) {};
    // The viewed car changed or the view was set again: its in-car eye and
    // the field of view follow.
    void (*viewCarRefreshed)(InRaceSession& session) = [](InRaceSession&) {};
    // The external camera's offsets go back to the driver's eye.
    void (*releaseExternalCamera)() = [] {};
    // The frame's drawing: the camera of the view, the 3D scene and what
    // is drawn over it. Called once a frame after the steps unless the
    // frame takes the quick-draw road.
    void (*drawFrame)(InRaceSession& session) = [](InRaceSession&) {};
    // The reduced display of a frame that takes the quick-draw road.
    void (*drawQuickHud)(InRaceSession& session) = [](InRaceSession&) {};
    // The layout editor opens over the session (the interface's); without
    // an interface nothing opens.
    void (*openLayoutEditor)(InRaceSession& session) = [](InRaceSession&) {};
    // A replay seek far ahead shows the busy display over the race while
    // it runs: pushed unless it is on top already (1 when pushed), and
    // taken away again.
    int (*pushBusyBackground)() = [] { return 0; };
    void (*popBusyBackground)() = [] {};
    // The racing line's ribbon into the scene being drawn: count
    // cross-sections joined in order (DrawKnowledgeLine).
    void (*drawKnowledgeRibbon)(const KnowledgeRibbonEdge* sections, int count) = [](const KnowledgeRibbonEdge*,
                                                                                      int) {};
    // Each 10 ms step while the layout editor's free camera runs and the
    // game is not paused: the editor's camera keeps pace with the car it
    // follows and its smoothing advances with the cars (the interface's).
    void (*stepLayoutEditorCamera)() = [] {};
    // Where the camera of the view stands (16.16); 0 without a camera.
    int (*cameraPosition)(FixedVector& position) = [](FixedVector&) { return 0; };
};
// The installed hooks. Lives for the whole run; ResetSessionTables puts
// the least bodies back.
const SessionDrawHooks& GetSessionDrawHooks();
void SetSessionDrawHooks(const SessionDrawHooks& hooks);
