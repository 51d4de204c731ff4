// The driver's look in the in-car views by the mouse, a head tracker or
// the controllers' look axes, and the look that the car shows other
// players: its driver's head turned by the look's angle.
#include "graphics/in_car_look.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "graphics/local.h"
#include "session/services.h"

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

// The driver's head, seen from outside, turns to 0, 30 or 60 degrees
// either way by the look code the car carries. The look angle takes the
// nearest of those: past half of 30 degrees the small turn, past half way
// from 30 to 60 degrees the large one.
constexpr float SmallLookThreshold = Pi / 12;
constexpr float LargeLookThreshold = Pi / 4;

// The pointer's offset from the window's middle along one side, as a share
// of half the side (-1 at the left or top edge), negated so that left and
// up look left and up, scaled by the look sensitivity and held to -1..1,
// then shaped by the centre reduction.
float PointerLook(int pixel, int side)
{
    const float half = float(side) / 2;
    const float share = std::clamp(-(float(pixel) - half) / half * Settings.steerLookAmount, -1.0f, 1.0f);
    return ApplyResponseCurve(share, Settings.steerLookReduce);
}

// The head tracker's rotation: this much is half a turn.
constexpr float TrackerHalfTurn = 16383.0f;
// Its place: this much is a metre.
constexpr float TrackerMetre = 65536.0f;
// The tracker turns the eye at most a quarter turn either way, tilts it
// down at most this share of half a turn (a little under 24 degrees, the
// eye stays above the dashboard) and up a quarter turn.
constexpr float TrackerTurnLimit = 0.5f, TrackerLeastPitch = -0.133f;
// A heading look axis nearer the middle than this leaves the head turn.
constexpr float LookAxisDeadZone = 0.001f;

float ClampUnit(float v) { return std::clamp(v, -1.0f, 1.0f); }

void ApplyHeadTracker(const SessionInputHooks& hooks, float headTurn, DeviceLook& look)
{
    HeadTrackerLook pose;
    if (!hooks.readHeadTracker(pose))
        return;
    look.heading = std::clamp(headTurn / Pi + pose.yaw / TrackerHalfTurn, -TrackerTurnLimit, TrackerTurnLimit) * Pi;
    look.pitch = std::clamp(-pose.pitch / TrackerHalfTurn, TrackerLeastPitch, TrackerTurnLimit) * Pi;
    look.roll = std::clamp(-pose.roll / TrackerHalfTurn, -TrackerTurnLimit, TrackerTurnLimit) * Pi;
    look.headOffset[0] = -pose.x / TrackerMetre;
    look.headOffset[1] = -pose.z / TrackerMetre;
    look.headOffset[2] = pose.y / TrackerMetre;
}

void ApplyLookAxes(const SessionInputHooks& hooks, float headTurn, DeviceLook& look)
{
    float axis[3];
    const int axes = hooks.lookAxes(axis);
    if (axes == HeadingLookAxis && std::fabs(axis[0]) > LookAxisDeadZone) {
        look.heading = MouseLookRange * ClampUnit(headTurn / Pi - axis[0]);
    } else if (axes == ThreeLookAxes) {
        look.heading = MouseLookRange * ClampUnit(-axis[0]);
        look.pitch = ClampUnit(-axis[1]) * Pi / 2;
        look.roll = ClampUnit(-axis[2]) * Pi / 2;
    }
}

} // namespace

void ApplyDeviceLook(int lookFunction, float headTurn, DeviceLook& look)
{
    if (lookFunction != LookByAxes)
        return;
    const SessionInputHooks& hooks = GetSessionInputHooks();
    if (hooks.isHeadTrackerLoaded())
        ApplyHeadTracker(hooks, headTurn, look);
    else
        ApplyLookAxes(hooks, headTurn, look);
}

float ApplyResponseCurve(float x, float b) { return x * (b * x * x + 1 - b); }

int IsMouseLookActive(const InRaceSession& session)
{
    return InputState.mouseMoved && !InputState.appInactive && ScreenSize.client.width > 0 &&
           ScreenSize.client.height > 0 && !GetSessionInputHooks().isChildOpen(GetSessionOwner(session));
}

void ApplyMouseLook(const InRaceSession& session, int lookFunction, float headTurn, float& heading, float& pitch)
{
    if ((lookFunction != LookByMouseX && lookFunction != LookByMouseXY) || !IsMouseLookActive(session))
        return;
    const float across = PointerLook(InputState.lastMousePixel[0], ScreenSize.client.width);
    heading = MouseLookRange * std::clamp(across + headTurn / Pi, -1.0f, 1.0f);
    if (lookFunction == LookByMouseXY)
        pitch = PointerLook(InputState.lastMousePixel[1], ScreenSize.client.height) * MouseLookPitchRange;
}

void GetDriverLookState(float& angle, float& lowThreshold, float& highThreshold)
{
    lowThreshold = SmallLookThreshold;
    highThreshold = LargeLookThreshold;
    angle = 0;
    const InRaceSession* session = CurrentSession;
    if (!session)
        return;
    const SessionLookRecord look = GetSessionLook(*session);
    // Looking back turns the whole view, not the head.
    if (look.lookState == 4)
        return;
    // The in-car views keep the look they drew (the mouse's share with
    // it); the outside views show the head turn of the look keys alone.
    angle = ViewMode == ViewDriver || ViewMode == ViewCustom ? SessionCamera.lookHeading : look.lookAngle;
}
