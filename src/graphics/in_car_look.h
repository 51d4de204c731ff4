// The driver's look in the in-car views by the mouse: the pointer's place
// across the window turns the eye (and, with the second mouse function,
// up and down), on top of the head turn of the look keys; or by a head
// tracker or the controllers' look axes.
#pragma once

#include <numbers>

// The look functions of the in-car views ("Steer Look ", or the custom
// view's own): the controllers' look axes or a head tracker, the steering,
// the mouse across, the mouse across and up and down.
enum : int { LookByAxes = 0, LookBySteering = 1, LookByMouseX = 2, LookByMouseXY = 3 };

// The look range: how far the mouse look turns the eye either way (rad).
// The pointer's share of it and the look keys' head turn, as a share of
// half a turn, are added and held to -1..1. Half a turn, so that the look
// keys' head turn keeps its angle under mouse look and the pointer at the
// window's side looks straight back.
constexpr float MouseLookRange = std::numbers::pi_v<float>;
// The mouse look's pitch at the window's top or bottom edge (rad).
constexpr float MouseLookPitchRange = std::numbers::pi_v<float> / 8;

// The response curve of the look and the controls: x * (b x^2 + 1 - b),
// x for b = 0; with b = 1 the middle of the range reacts least (x^3).
float ApplyResponseCurve(float x, float b);

struct InRaceSession;

// 1 while the mouse looks: the pointer is over the window (moved there
// since it entered), the window is active and no screen is open over the
// race (its pointer works the screen).
int IsMouseLookActive(const InRaceSession& session);

// The in-car look by the look function: with the mouse functions and the
// mouse look active, the heading from the pointer across the window added
// to the head turn (rad, left positive), and with the second one the pitch
// from the pointer up and down in place of the view's own. Other look
// functions leave heading and pitch as they are.
void ApplyMouseLook(const InRaceSession& session, int lookFunction, float headTurn, float& heading, float& pitch);

// The in-car look: its angles and the eye's move from the seat.
struct DeviceLook {
    float heading = 0, pitch = 0, roll = 0;  // rad
    float headOffset[3] = {};                // m: right, forward, up
};
// The in-car look by the first look function's devices. A loaded head
// tracker's fresh pose turns the eye from the head turn by its yaw (held to
// a quarter turn either way), sets its pitch (a little down, up to a
// quarter turn up) and roll (a quarter turn either way), and moves the eye
// by the head's place (m, in the car's axes); a stale pose leaves the look
// as it is. Without a tracker the controllers' look axes turn it: the
// heading axis alone turns from the head turn, three axes set heading,
// pitch and roll. Other look functions leave everything as it is.
void ApplyDeviceLook(int lookFunction, float headTurn, DeviceLook& look);
