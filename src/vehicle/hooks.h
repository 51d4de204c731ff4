// What the vehicle subsystem asks of the subsystems above it. The race
// session and the multiplayer game are here; the world's models, paths and
// figures are in world_hooks.h, drawing, sound, the player's controllers
// and the interface's messages in player_hooks.h.
//
// Each record is a set of function pointers whose defaults are the least
// bodies of a program without that subsystem: no world model can be read, no
// path or figure exists, no race runs, nothing is drawn or heard, no control
// is active, messages go to the debug log and the computer is offline. The
// higher subsystem installs its own answers at start-up through its
// Install<Subsystem>VehicleHooks(); tests install fakes. Each record lives
// for the whole run; only its setter writes it and ResetVehicleTables puts
// the least bodies back. Each setter replaces the whole record: start from
// the installed one and change what the caller serves.
#pragma once

#include <cstdint>

#include "core/services.h"

class CarObject;

// ---------------------------------------------------------------------------
// The race session.

// What the session shows, which decides how closely remote cars are
// simulated.
struct CarViewState {
    int noSimulation = 0;         // the session simulates no car
    int freeCamera = 0;           // the layout editor's free camera
    int editorAllCars = 0;        // the editor asks for every car simulated
    int everyCarSimulated = 0;    // a view mode that shows every car closely
    const CarObject* viewedCar = nullptr;  // null: none
};
// How the session shows a car (bits of carViewRank).
enum : int {
    CarShownInDetail = 1, CarAmongNearest = 2, CarKeptSimulated = 4,
};

struct CarRaceHooks {
    // Whether a race runs; the cars of its player slots in slot order (null
    // for an empty slot), returning the slot count (0 without a race); the
    // race's step counter.
    bool (*raceRunning)() = [] { return false; };
    int (*raceSlotCars)(CarObject** slots, int capacity) = [](CarObject**, int) { return 0; };
    // The slot whose car the car is (-1 none), found without copying the
    // slot list: the car step asks it of every car on every step.
    int (*raceSlotOfCar)(const CarObject& car) = [](const CarObject&) { return -1; };
    int32_t (*raceStepCounter)() = [] { return int32_t(0); };
    // The player id of a slot as packets carry it (-1 none).
    int (*playerIdOfSlot)(int slot) = [](int) { return -1; };
    // A timed hot lap runs, and is made invalid for a reason (0 off the
    // ground, 1 a wall, 2 an object).
    int (*isHotLapTimed)() = [] { return 0; };
    void (*invalidateHotLap)(int reason) = [](int) {};
    // The car a lesson watches (null none) and the lesson's check of it
    // after a hit.
    const CarObject* (*lessonWatchedCar)() = []() -> const CarObject* { return nullptr; };
    void (*checkLessonCarStopped)() = [] {};
    // A car hit something at point; objects within radius hear of it.
    void (*reportCarHitAt)(const FixedVector& point, float radius) = [](const FixedVector&, float) {};
    // The height of the ground under (x, y) below z, 16.16 (flat ground at
    // 0 without a world); a long probe searches further down.
    Fixed (*groundHeight)(Fixed x, Fixed y, Fixed z, int longProbe) = [](Fixed, Fixed, Fixed, int) { return Fixed(0); };
    // What the session shows, and how it shows a car (CarShownInDetail...).
    CarViewState (*viewState)() = [] { return CarViewState{}; };
    int (*carViewRank)(const CarObject& car) = [](const CarObject&) { return 0; };

    bool operator==(const CarRaceHooks&) const = default;
};

// The race's part in a car's step, installed by the race session and called
// at its own point of the step; slot is a local car's player slot, else -1.
struct CarRaceStepHooks {
    // After the stopped state, before the driver aids: a car that started
    // moving is watched for a false start, and a car with a slot runs its
    // pit lane. stoppedChanged is 1 on the step the stopped state changed.
    void (*beforeDriverAids)(CarObject& car, int slot, float dt, int stoppedChanged) =
        [](CarObject&, int, float, int) {};
    // With the player's requests of a car with a slot: its timed messages.
    void (*playerRequests)(CarObject& car, int slot) = [](CarObject&, int) {};
    // A local car found lost: put back, or reported where resets are off.
    void (*carLost)(CarObject& car) = [](CarObject&) {};
    // The player's reset control asks to put the car back on the road.
    void (*resetRequested)(CarObject& car) = [](CarObject&) {};
    // After the move: a car with a slot checks its track position, then
    // every car follows the path and the layout's route (fullStep 1 after
    // the sub-steps, 0 after one full step or a remote car's move).
    void (*afterMove)(CarObject& car, int slot, float dt, int fullStep) = [](CarObject&, int, float, int) {};

    bool operator==(const CarRaceStepHooks&) const = default;
};

// ---------------------------------------------------------------------------
// The multiplayer layer.

struct CarNetHooks {
    // A multiplayer game runs; a multiplayer replay plays.
    int (*isOnline)() = [] { return 0; };
    int (*isReplayPlaying)() = [] { return 0; };
    // 1 outside the final countdown of a vote (always without one).
    int (*outsideVoteFinalCountdown)() = [] { return 1; };
    // A game packet for the current frame's bundle; a packet to the host.
    void (*queueGamePacket)(const uint8_t* bytes, int length) = [](const uint8_t*, int) {};
    void (*sendToHost)(const uint8_t* bytes, int length) = [](const uint8_t*, int) {};

    bool operator==(const CarNetHooks&) const = default;
};

const CarRaceHooks& GetCarRaceHooks();
const CarRaceStepHooks& GetCarRaceStepHooks();
const CarNetHooks& GetCarNetHooks();
void SetCarRaceHooks(const CarRaceHooks& hooks);
void SetCarRaceStepHooks(const CarRaceStepHooks& hooks);
void SetCarNetHooks(const CarNetHooks& hooks);

// ---------------------------------------------------------------------------
// The held output of a car stepped ahead of its turn.
//
// Two neighbouring cars of the active set may step in lockstep: then the
// second car's step up to its move, and the end of its sub-steps, run
// before the first car's work after its move. Whatever the second car
// sends meanwhile is held, and goes out in the order sent right after the
// first car's step, where it goes when each car steps on its own: the
// packets, the replay's copy of them and the bundle's forced sends keep
// their order on every computer, with the lockstep or without it. The
// vehicle holds its own message and sound hooks itself; a subsystem above
// whose door keeps an order (the game bundle, the replay, the host) asks
// IsCarOutputHeld there and, while it is, gives HoldCarOutput what it
// would send: the bytes are copied, and send gets them back on release.
bool IsCarOutputHeld();
void HoldCarOutput(void (*send)(const uint8_t* bytes, int length), const uint8_t* bytes, int length);
