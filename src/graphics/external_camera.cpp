// The in-car camera as an outside program places it: offsets of the eye
// (m, in the car's axes) and of the look (heading, pitch and roll, rad),
// each eased to its new value over the time the program asks for.
#include <algorithm>
#include <numbers>

#include "graphics/local.h"
#include "session/services.h"

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

ExternalCameraRecord MutableExternalCamera;

// Shared gate of the calls below. Outside the two in-car views a new position is dropped, not kept
// for later, and reads give zeros.
bool InCarView() { return ViewMode == ViewDriver || ViewMode == ViewCustom; }

} // namespace

const ExternalCameraRecord& ExternalCamera = MutableExternalCamera;

// Only the angles are clamped; x, y and z are taken as given. A heading of 4 rad becomes Pi, about
// 3.14, and is not wrapped round.
void SetExternalCamera(float x, float y, float z, float heading, float pitch, float roll, float time)
{
    if (!InCarView())
        return;
    ExternalCameraRecord& camera = MutableExternalCamera;
    camera.active = 1;
    const float values[ExternalCameraValues] = {x,
                                                y,
                                                z,
                                                std::clamp(heading, -Pi, Pi),
                                                std::clamp(pitch, -Pi / 2, Pi / 2),
                                                std::clamp(roll, -Pi / 2, Pi / 2)};
    for (int i = 0; i < ExternalCameraValues; ++i) {
        // The offsets hold the values asked for at once, while the movers hold the eased ones that
        // reach the view.
        camera.offsets[i] = values[i];
        if (time > 0)
            StartMove(camera.movers[i], values[i], 0, time);
        else
            InitMover(camera.movers[i], values[i], 0);
    }
}

void GetExternalCamera(float values[ExternalCameraValues])
{
    for (int i = 0; i < ExternalCameraValues; ++i)
        values[i] = InCarView() ? MutableExternalCamera.movers[i].value : 0.0f;
}

// Stops each mover where it stands, so a move under way ends short of the value in offsets.
void ResetExternalCameraFilters()
{
    if (!InCarView())
        return;
    for (Mover& mover : MutableExternalCamera.movers)
        InitMover(mover, mover.value, 0);
}

// The head offset is cleared in every view, but the record only in an in-car view.
void ReleaseExternalCamera()
{
    ClearHeadOffset();
    if (!InCarView())
        return;
    MutableExternalCamera = ExternalCameraRecord{};
}

int IsExternalCameraActive() { return InCarView() ? MutableExternalCamera.active : 0; }

// Returns 0 with values untouched when inactive, so the caller must test the result before using
// them.
int StepExternalCamera(float timeStep, float values[ExternalCameraValues])
{
    if (!IsExternalCameraActive())
        return 0;
    for (int i = 0; i < ExternalCameraValues; ++i) {
        StepMover(MutableExternalCamera.movers[i], timeStep);
        values[i] = MutableExternalCamera.movers[i].value;
    }
    return 1;
}

void ResetExternalCamera() { MutableExternalCamera = ExternalCameraRecord{}; }
