// What a car shows: its lamps with their switches and colours, and what
// drawing keeps of it (the part meshes, the undamaged shape that impacts
// are undone to, the driver animations, and the body and lamp meshes the
// car drawing builds).
#pragma once

#include <cstdint>

#include "core/services.h"

class MeshNode;    // world: a drawable mesh built from a model
struct NamedMesh;  // graphics: a drawable mesh in blocks
struct AxleWheelDrawing; // graphics: the near wheels' tyre profile and rim
struct AnimHolder; // world: a driver-movement animation
struct Material;   // graphics: a texture with its drawing flags

// A light switch of a car: its state and the values it writes to up to
// four targets (such as the emissive levels of the lamp materials).
struct CarLightSwitch {
    int32_t state = 0;
    float offValue = 0, onValue = 1;
    float* targets[4] = {};
};
// Switches: brake lights (or a class 10 car's pit limiter lamp), two
// headlight switches, left and right indicators, two spare, reversing lights.
constexpr int CarLightSwitchCount = 8;
constexpr int BrakeLightSwitch = 0, HeadlightSwitch = 1, HeadlightSwitch2 = 2, LeftIndicatorSwitch = 3,
              RightIndicatorSwitch = 4, ReverseLightSwitch = 7;
// A car has twelve light records (lamps).
constexpr int CarLightCount = 12;

// A car's shape before its first impact, kept so that impacts can be
// undone exactly: the contact points, the body model's points and the
// positions of the model's parts.
struct CarShapeCopy {
    int32_t contactCount = 0;
    Vec3* contacts = nullptr;            // owned
    int32_t modelPointCount = 0;
    FixedVector* modelPoints = nullptr;  // owned
    int32_t partCount = 0;
    FixedVector* partOffsets = nullptr;  // owned
};

// The car's lamps: the light bytes, the switches and their targets, the
// driver's headlights and indicators, and the colours of the twelve light
// records (bit 0 of the flags: drawn unlit, at full brightness).
struct CarLamps {
    uint8_t lights[4] = {};
    int32_t headlightsOn = 0;
    int32_t indicatorMode = 0;    // 0 off, 1 left, 2 right, 3 hazard
    int32_t blinkerTimerMs = 0;
    int32_t brakeLightState = 0, reverseLightState = 0, flashLightState = 0;
    CarLightSwitch lightSwitches[CarLightSwitchCount];
    ColourRecord lightColours[CarLightCount];
};

// What drawing keeps of the car (owned): the number plate, the four mesh
// nodes (built by car drawing, null until then), the undamaged shape that
// impacts are undone to, and the driver animations (the steering animation,
// the animation file it came from, and the four passengers: front, rear
// left, middle, right).
struct CarDrawing {
    int32_t plateIndex = -1;
    MeshNode* meshNodes[4] = {};
    CarShapeCopy undamaged;
    AnimHolder* steerAnimation = nullptr;
    AnimHolder* steerFile = nullptr;
    AnimHolder* passengerAnimations[4] = {};
    // What the car drawing builds (null until built, freed with the part
    // meshes): the body mesh, a block per level of detail, and the lamp
    // mesh, a block per lamp entry; the skin texture the body wears; and
    // the impacts the meshes were built after, so that a new dent builds
    // them again.
    NamedMesh* bodyMesh = nullptr;
    NamedMesh* lampMesh = nullptr;
    // The wheel model of each axle (rear, front): its rim and tyre; and
    // what the near wheels are drawn from (the tyre's profile and the
    // spoked rim), built on first use.
    NamedMesh* wheelMeshes[2] = {};
    AxleWheelDrawing* wheelDrawings[2] = {};
    char skinTexture[21] = {};
    // The driver's helmet skin as the race names it (empty: the default
    // helmet), and what the car drawing made of it: the helmet skin's
    // texture name and the material the helmet's skin surfaces take (null:
    // the default helmet's own).
    char helmetSkin[16] = {};
    char helmetTexture[21] = {};
    Material* helmetMaterial = nullptr;
    int32_t builtImpactCount = 0;
    uint32_t builtLastImpact = 0;
    // Online: 1 once the car came near enough to a view to be shown in
    // detail; the car's step then simulates it in full near the viewed car.
    int32_t seen = 0;
    // 1 when the car's last drawing found it in view (cleared as each
    // drawing of it begins); the free camera's nearest-car list reads it.
    uint8_t drawn = 0;
};
