// The driver's look by the mouse in the in-car views, and the look that
// the car shows other players: its driver's head turned by the look's
// angle.
#include "graphics/in_car_look.h"

#include <algorithm>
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

} // namespace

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
