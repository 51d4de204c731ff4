// A car drawn alone on a turntable in an area of the screen: the race
// setup's and the garage's preview. The car stays where it is; the camera
// circles it, and the light circles with the camera, so that the picture
// is the car turning under a fixed lamp.
#include <algorithm>
#include <cmath>

#include "graphics/local.h"

namespace {

constexpr float AngleUnit = 6.283185307f / 65536.0f;
constexpr float LightElevation = 10922 * AngleUnit;  // 60 degrees
// The share of the area's smaller half-size that the car's radius fills.
constexpr float FitShare = 0.8f;

FixedVector FixedUnit(float x, float y, float z)
{
    return MakeFixedVector(int32_t(std::lround(x * 65536.0f)), int32_t(std::lround(y * 65536.0f)),
                           int32_t(std::lround(z * 65536.0f)));
}

// The direction from the car to the eye at the heading and pitch (z up).
void BackDirection(float heading, float pitch, float& x, float& y, float& z)
{
    x = std::cos(pitch) * std::sin(heading);
    y = -std::cos(pitch) * std::cos(heading);
    z = std::sin(pitch);
}

} // namespace

int DrawCarPreview(CarObject& car, const CarPreviewView& view)
{
    const int width = DeviceWidth(), height = DeviceHeight();
    const int left = std::clamp(int((view.left + 1) / 2 * float(width)), 0, width);
    const int right = std::clamp(int((view.right + 1) / 2 * float(width)), left, width);
    const int top = std::clamp(int((view.top + 1) / 2 * float(height)), 0, height);
    const int bottom = std::clamp(int((view.bottom + 1) / 2 * float(height)), top, height);
    if (right - left < 2 || bottom - top < 2 || !car.data.bodyModel)
        return 0;
    Camera* const kept = CurrentCamera;

    const float heading = float(view.heading) * AngleUnit, pitch = float(view.pitch) * AngleUnit;
    float bx, by, bz;
    BackDirection(heading, pitch, bx, by, bz);
    // Far enough that the car's sphere fits the narrower side of the area.
    const float tangent = DerivedSettings.fovTangent * 0.5f;
    const float narrower = std::min(1.0f, float(bottom - top) / float(right - left));
    const float distance = std::max(car.radius, 1.0f) / (tangent * narrower * FitShare);
    const FixedVector eye = car.position + FixedUnit(bx * distance, by * distance, bz * distance);
    float lx, ly, lz;
    BackDirection(heading + float(view.lightHeading) * AngleUnit, LightElevation, lx, ly, lz);

    Camera camera;
    InitCamera(camera, eye, FixedUnit(bx, by, bz), int32_t(DerivedSettings.fovTangent * 65536.0f), 0,
               FixedUnit(lx, ly, lz));
    // The light round the car is the default camera's, as the scene's.
    std::copy(std::begin(DefaultCamera.ambient), std::end(DefaultCamera.ambient), camera.ambient);
    std::copy(std::begin(DefaultCamera.sky), std::end(DefaultCamera.sky), camera.sky);
    UpdateCameraLight();
    BuildViewMatrix();
    SetUpView(left, top, right, bottom, (left + right) / 2, (top + bottom) / 2);
    ClearTarget(0, 2);
    CarDrawReport report;
    DrawCar(car, CarDrawOutside, nullptr, &report);
    DrawQueuedMeshBlocks();

    CurrentCamera = kept;
    if (kept != nullptr)
        BuildViewMatrix();
    else
        SetViewport(0, 0, 0, 0);
    return report.level >= 0 ? 1 : 0;
}
