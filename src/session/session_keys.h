// The running session's keys and mouse, the words they switch (the HUD and
// overlay modes, names, the force display and the small car settings), the
// look controls read each frame, and the steering force sent to the wheel.
// The screen that owns the session hands it every key-down and mouse event
// while the session runs; what the keys open or ask of the subsystems
// above (menus, the entry line, sound, music, the external interfaces) goes
// through SessionInputHooks.
#pragma once

#include <cstdint>

class CarObject;
struct InRaceSession;
struct MouseEvent;
struct Screen;

// The codes of the window layer that the session's keys use besides the
// virtual-key codes: arrows and paging as the controls tables number them,
// and the keys the window layer passes on under codes of its own.
enum : int {
    SessionKeyUp = 256, SessionKeyDown = 257, SessionKeyRight = 258, SessionKeyLeft = 259,
    SessionKeyPageUp = 260, SessionKeyPageDown = 261, SessionKeyHome = 264,
    SessionKeyF1 = 267, SessionKeyF2 = 268, SessionKeyF3 = 269,
};

// HudMode: the HUD hidden but for flags and status captions, shown, or
// the replay view.
enum : int { HudHidden = 0, HudShown = 1, HudReplay = 2 };
// OverlayMode: none, the axle displays, the engine-sound editor.
enum : int { OverlayNone = 0, OverlayAxles = 1, OverlayEngineSound = 2 };
// The names mode (cfg "Show Names"): off, the connection list, names over
// the cars.
enum : int { NamesOff = 0, NamesConnectionList = 1, NamesOverCars = 2 };

// The display and car-setting words the session keys switch; the HUD, the
// car drawing and the car controls read them. Read-only outside the
// session; lives for the whole run.
struct SessionDisplayWordsRecord {
    int hudMode = HudShown;
    int overlayMode = OverlayNone;
    int forceDisplay = 0;       // cars drawn without body, with their forces
    int messageDisplay = 1;     // the message list shown
    int racingLine = 0;         // the AI's racing line drawn on the road
    int keyRequest = 0;         // 1..4 for the player car, taken by its controls; 0 none
    int messageBlockMode = 0;   // 0 off, 1 chat blocked, 2 everything blocked
    int hornType = 0;           // 0..4, shown as 1..5

    bool operator==(const SessionDisplayWordsRecord&) const = default;
};
extern const SessionDisplayWordsRecord& SessionDisplayWords;
// The car controls took the key request.
void ClearSessionKeyRequest();
// The force display switched from outside the session's keys (the
// garage's view option): 1 on, 0 off.
void SetForceDisplay(int on);
// The HUD notice of the force-feedback strength ("Force 50%").
void ShowForceText();

// A fresh frame of the head tracker as it reports it: the head's rotation
// (-16383..16383 for a half turn) and its place (the tracker's units,
// 65536 a metre).
struct HeadTrackerLook {
    float roll = 0, pitch = 0, yaw = 0;
    float x = 0, y = 0, z = 0;
};
// The controllers' look axes as the driver's eye takes them: the heading
// axis alone, or heading, pitch and roll together.
enum : int { NoLookAxes = 0, HeadingLookAxis = 1, ThreeLookAxes = 3 };

// What the session's keys, mouse and controls ask of the subsystems above
// it. Each least body is that of a program without the part: nothing
// opens, nothing is heard.
struct SessionInputHooks {
    // The interface.
    // The in-race options overlay over the owner (style: its mode).
    void (*openRaceOptions)(Screen* owner, int style) = [](Screen*, int) {};
    void (*openOptionsScreen)(Screen* owner) = [](Screen*) {};
    // The message entry line, starting with prefix ("/" a command; null
    // none).
    void (*openEntryLine)(Screen* owner, const char* prefix) = [](Screen*, const char*) {};
    // Answered by a part not yet built: the replay save dialogs.
    void (*askReplayName)(Screen* owner, int multiplayer) = [](Screen*, int) {};
    void (*retireAllMessages)() = [] {};
    // A child screen (a menu or dialog) is open over the owner.
    int (*isChildOpen)(Screen* owner) = [](Screen*) { return 0; };
    // The owner's display list takes the mouse event first: 1 when it did.
    int (*displayListMouse)(Screen* owner, MouseEvent* event) = [](Screen*, MouseEvent*) { return 0; };
    // Answered by a part not yet built: the HUD's notice line.
    void (*showHudNotice)(const char* text) = [](const char*) {};
    // Answered by a part not yet built: the car's on-board displays.
    void (*handKeyToCarDisplay)(int key) = [](int) {};
    // Answered by a part not yet built: the replay bar (a left press on
    // it: 1 when it took the press; the drag's end commits the seek).
    int (*pressReplayBar)(MouseEvent* event) = [](MouseEvent*) { return 0; };
    int (*isReplayBarDragged)() = [] { return 0; };
    void (*commitReplayDrag)() = [] {};
    // Answered by a part not yet built: the custom view's mirror mode and
    // steer-look mode, and saving the custom view.
    int (*customMirrorMode)() = [] { return 0; };
    void (*setCustomMirrorMode)(int mode) = [](int) {};
    int (*customSteerLook)() = [] { return 0; };

    // The program shell.
    void (*toggleSound)() = [] {};
    void (*reloadSounds)() = [] {};
    void (*requestControllerReinit)() = [] {};
    void (*centreCursor)() = [] {};
    // Answered by a part not yet built: the music stream.
    void (*stopMusic)() = [] {};

    // The multiplayer layer.
    void (*clearLocalButtons)() = [] {};
    void (*clearHostButtons)() = [] {};
    // Answered by a part not yet built: replay recording.
    int (*isRecording)(int multiplayer) = [](int) { return 0; };
    // Answered by a part not yet built: automatic joins and the running vote.
    int (*cancelAutoJoin)() = [] { return 0; };
    int (*cancelRunningVote)() = [] { return 0; };

    // The controls.
    // A control's keyboard key (-1 none) and the controls file's pedal mode.
    int (*controlKey)(int control) = [](int) { return -1; };
    int (*pedalMode)() = [] { return 1; };
    // The steering force sent to the wheel (-1..1), and the wheel let go
    // while nobody drives.
    void (*setSteerForce)(float force) = [](float) {};
    void (*idleForceFeedback)() = [] {};
    // The head tracker: whether it is loaded, its data transmission
    // started or stopped (0 success), and unloading it after a failure.
    int (*isHeadTrackerLoaded)() = [] { return 0; };
    int (*startHeadTracker)() = [] { return 1; };
    int (*stopHeadTracker)() = [] { return 1; };
    void (*unloadHeadTracker)() = [] {};
    // The in-car eye's devices, read each frame it is drawn: a fresh pose
    // of a loaded head tracker (1; 0 with none, a stale one or after a
    // failed read, which unloads it), and the controllers' look values
    // (-1..1 each: heading, pitch, roll) with how many look axes are
    // assigned. Without the devices there is no tracker and no axis.
    int (*readHeadTracker)(HeadTrackerLook& look) = [](HeadTrackerLook&) { return 0; };
    int (*lookAxes)(float values[3]) = [](float values[3]) {
        values[0] = values[1] = values[2] = 0;
        return int(NoLookAxes);
    };
};
// The installed hooks. Lives for the whole run; only SetSessionInputHooks
// writes it.
const SessionInputHooks& GetSessionInputHooks();
void SetSessionInputHooks(const SessionInputHooks& hooks);

// The session's exit stops the head tracker's data (StartHeadTracking
// starts it); a tracker that cannot stop is logged and unloaded.
void StopHeadTracking();

// A key-down of the owner screen (a virtual-key code or a window-layer
// code above).
void HandleSessionKey(InRaceSession* session, int code);
// A mouse event of the owner screen; 1 when the session or its owner's
// display list took it.
int HandleSessionMouse(InRaceSession* session, MouseEvent* event);
