// What the player's controls do for the session each frame besides driving
// the car: the look keys turn the in-car view or ask for the rear mirror,
// and the wheel feels the front tyres' aligning torque as a steering force;
// the head tracker's data flows while a session runs.
#include <cmath>
#include <cstdlib>

#include "session/local.h"
#include "session/session_keys.h"
#include "session/replay_controls.h"

namespace {

// The look controls.
constexpr int LeftViewControl = 10, RightViewControl = 11, RearViewControl = 12;
// Cars of the classes up to this one look back over the shoulder; the
// others have a rear mirror for it.
constexpr int LastLookBackClass = 2;
// Look states.
enum : int32_t { LookAhead = 0, LookBothSides = 1, LookLeft = 2, LookRight = 3, LookBack = 4 };

// The steering force: cfg "FF Strength" (percent) x the car's mass scale x
// its mean aligning torque (N m), eased in over the first 2000 ms of live
// control.
constexpr float LiveControlEaseIn = 0.0005f;  // per ms
constexpr float TorqueToForce = 0.0002f;      // per percent and N m
// Below 1 m/s the force follows slowly (a fifth of the way each frame),
// above 5 m/s at once, in between in proportion to the speed.
constexpr float SlowFollow = 0.2f, SlowSpeed = 1.0f, FastSpeed = 5.0f;

bool IsWheelControl() { return Settings.controlType == 1; }

float ClampUnit(float v) { return v < -1 ? -1 : v > 1 ? 1 : v; }

// How much of the new force the filtered force takes, by the car's speed.
float FollowWeight(float speed)
{
    if (speed > FastSpeed)
        return 1;
    if (speed < SlowSpeed)
        return SlowFollow;
    return SlowFollow * speed;
}

// Frames between sends for a change of this many steps: a small change
// waits, a large one goes at once.
int32_t SendInterval(int32_t change)
{
    if (change < 3)
        return 16;
    if (change < 6)
        return 8;
    if (change < 12)
        return 4;
    if (change < 24)
        return 2;
    return 1;
}

} // namespace

void ReadLookControls(InRaceSession& session)
{
    const SessionInputHooks& hooks = GetSessionInputHooks();
    session.controlsActive = !hooks.isChildOpen(session.owner) && !InputState.shiftHeld;
    session.lookState = LookAhead;
    session.rearMirrorRequest = 0;
    const CarObject* viewed = SessionCars.viewedCar;
    const int view = ViewMode;
    if (ProgramMode.dedicatedMode || !viewed || (view != ViewDriver && view != ViewCustom))
        return;
    const int alsoKey = session.controlsActive;
    const auto isActive = GetCarControlHooks().isControlActive;
    if (isActive(RearViewControl, alsoKey)) {
        if (viewed->data.carClass <= LastLookBackClass)
            session.lookState = LookBack;
        else
            session.rearMirrorRequest = 1;
        return;
    }
    const bool left = isActive(LeftViewControl, alsoKey) != 0;
    const bool right = isActive(RightViewControl, alsoKey) != 0;
    session.lookState = left && right ? LookBothSides : left ? LookLeft : right ? LookRight : LookAhead;
}

int IdleSteeringForceIfNobodyDrives(InRaceSession& session)
{
    const bool replay = SessionCars.replay || GameKind == GameKindReplay || GetCarNetHooks().isReplayPlaying();
    const bool menuOver = GetSessionInputHooks().isChildOpen(session.owner) && !session.keepControls;
    if (SessionCars.playerCar && !IsGamePaused() && !replay && !menuOver)
        return 0;
    if (IsWheelControl()) {
        GetSessionInputHooks().idleForceFeedback();
        // The wheel now holds no force: the next force is measured from 0.
        session.steeringForce.lastStep = 0;
    }
    session.liveControlMs = 0;
    return 1;
}

void SendSteeringForce(InRaceSession& session)
{
    const CarObject* car = SessionCars.playerCar;
    if (!car || !IsWheelControl())
        return;
    SteeringForceState& state = session.steeringForce;
    const float force = ClampUnit(Settings.ffStrength * car->tuning.massScale *
                                  (float(session.liveControlMs) * LiveControlEaseIn) * car->step.alignTorqueMean *
                                  TorqueToForce);
    const float w = FollowWeight(car->step.speed);
    state.filtered = (1 - w) * state.filtered + w * force;
    const int32_t stepCount = Settings.ffStepNum > 0 ? Settings.ffStepNum : 1;
    const int32_t step = int32_t(std::lround(state.filtered * float(stepCount)));
    const int32_t change = std::abs(step - state.lastStep);
    if (change == 0)
        return;
    if (++state.framesSinceSend < SendInterval(change))
        return;
    GetSessionInputHooks().setSteerForce(float(step) / float(stepCount));
    state.framesSinceSend = 0;
    state.lastStep = step;
}

void StartHeadTracking()
{
    const SessionInputHooks& hooks = GetSessionInputHooks();
    if (!CurrentSession || !hooks.isHeadTrackerLoaded())
        return;
    if (hooks.startHeadTracker() != 0) {
        LogLine("TrackIR : could not start");
        hooks.unloadHeadTracker();
    }
}

void StopHeadTracking()
{
    const SessionInputHooks& hooks = GetSessionInputHooks();
    if (!hooks.isHeadTrackerLoaded())
        return;
    if (hooks.stopHeadTracker() != 0) {
        LogLine("TrackIR : could not stop");
        hooks.unloadHeadTracker();
    }
}
