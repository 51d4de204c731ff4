// What the vehicle asks of the player's side: drawing (plates, skins, part
// meshes, skid marks, particles, the view), sound, the player's controllers
// and the interface's messages (see vehicle/hooks.h for how hook records are
// installed, kept and reset).
#pragma once

#include <cstdint>

#include "core/services.h"

class CarObject;
struct ObjectSet;
struct ObjectModel;       // world: a 3D model
struct WorldTexture;      // world: a surface of the world

// ---------------------------------------------------------------------------
// Drawing: plates, skins, part meshes, skid marks, particles and the view.

struct CarDrawHooks {
    // A cached number plate with a reference added (-1 none), and its
    // release.
    int (*numberPlate)(const char* plateText) = [](const char*) { return -1; };
    void (*releaseNumberPlate)(int index) = [](int) {};
    // The car's skin names and textures for its family's body model.
    void (*loadCarSkins)(CarObject& car, ObjectModel* familyModel) = [](CarObject&, ObjectModel*) {};
    // Frees the car's two part meshes.
    void (*freeCarPartMeshes)(CarObject& car) = [](CarObject&) {};
    // A skid mark segment between the two edges (world 16.16) of strength
    // 0..1, joined to the running segment (-1 starts a new mark), near the
    // path node: the new segment's index, -1 when none was added.
    int (*addSkidMark)(const FixedVector& leftEdge, const FixedVector& rightEdge, float strength,
                       int runningSegment, int pathNode) =
        [](const FixedVector&, const FixedVector&, float, int, int) { return -1; };
    // Clears the open flag of a mark's last segment.
    void (*closeSkidMark)(int segment) = [](int) {};
    // A smoke or dust particle at point (world 16.16) moving at velocity
    // (m/s), growing from startSize to endSize (m), colour 0xAABBGGRR,
    // living lifeMs.
    void (*addParticle)(const FixedVector& point, const Vec3& velocity, float startSize, float endSize,
                        uint32_t colour, int lifeMs) =
        [](const FixedVector&, const Vec3&, float, float, uint32_t, int) {};
    // The draw colour of a world surface (0x00BBGGRR).
    uint32_t (*surfaceDrawColour)(const WorldTexture& texture) = [](const WorldTexture&) { return uint32_t(0x808080); };
    // The driver view's look angle (rad, left positive) and its two look
    // thresholds, low < high: straight ahead without a view.
    void (*driverLookState)(float& angle, float& lowThreshold, float& highThreshold) =
        [](float& angle, float& low, float& high) {
            angle = 0;
            low = 0.5f;
            high = 1.0f;
        };

    bool operator==(const CarDrawHooks&) const = default;
};

// ---------------------------------------------------------------------------
// Sound.

struct CarSoundHooks {
    // Whether the game sound runs.
    int (*isSoundRunning)() = [] { return 0; };
    // The game-sound stream's block for the step of the set just run.
    void (*feedGameSound)(ObjectSet* set, int drawnAfter) = [](ObjectSet*, int) {};
    // An interface sound (3 an invalid key).
    void (*playInterfaceSound)(int effect) = [](int) {};

    bool operator==(const CarSoundHooks&) const = default;
};

// ---------------------------------------------------------------------------
// The player's controllers and keys.

// The controller axes the player's controls read.
enum : int {
    SteerAxis = 0, ThrottleAxis = 1, BrakeAxis = 2, ClutchAxis = 3, HandbrakeAxis = 4,
};

// The controls file's choices that the car's controls read.
struct CarControlSettings {
    float wheelTurn = 270;      // degrees, lock to lock of the steering controller
    int pedalMode = 1;          // 2: throttle and brake share one axis
    int handbrakeOnButton = 0;  // the handbrake comes from its control, not its axis
    int clutchOnButton = 1;     // the clutch comes from its control, not its axis
};

struct CarControlHooks {
    // 1 when the control function's controller button is held or, with
    // alsoKey set, its keyboard key is down.
    int (*isControlActive)(int control, int alsoKey) = [](int, int) { return 0; };
    // A controller axis this frame: steering -1..1 (right positive), the
    // pedals 0..1.
    float (*controllerAxis)(int axis) = [](int) { return 0.0f; };
    CarControlSettings (*controlSettings)() = [] { return CarControlSettings{}; };

    bool operator==(const CarControlHooks&) const = default;
};

// ---------------------------------------------------------------------------
// The interface's messages.

struct CarMessageHooks {
    // A line of the message list in a standard colour; an error line; a
    // light-grey notice; a file's load error; a line of the network debug
    // list.
    void (*printMessage)(const char* text, int colour) = [](const char* text, int) { LogLine(text); };
    void (*printError)(const char* text) = [](const char* text) { LogLine(text); };
    void (*printNotice)(const char* text) = [](const char* text) { LogLine(text); };
    void (*printLoadError)(const char* path) = [](const char* path) { LogPrintf("Load error : %s", path); };
    void (*printNetDebug)(const char* text, int colour) = [](const char* text, int) { LogLine(text); };

    bool operator==(const CarMessageHooks&) const = default;
};

const CarDrawHooks& GetCarDrawHooks();
const CarSoundHooks& GetCarSoundHooks();
const CarControlHooks& GetCarControlHooks();
const CarMessageHooks& GetCarMessageHooks();
void SetCarDrawHooks(const CarDrawHooks& hooks);
void SetCarSoundHooks(const CarSoundHooks& hooks);
void SetCarControlHooks(const CarControlHooks& hooks);
void SetCarMessageHooks(const CarMessageHooks& hooks);
