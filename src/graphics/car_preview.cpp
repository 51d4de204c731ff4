// A car drawn alone in an area of the screen. On a turntable (the race
// setup's and the garage's preview) the car stays where it is and the
// camera circles it, the light circling with the camera, so that the
// picture is the car turning under a fixed lamp; from a fixed eye (the
// garage's suspension view) the camera stands still beside the car.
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

// The area's pixels (screen units -1..1, y down), clamped to the target.
struct PixelArea {
    int left, top, right, bottom;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

PixelArea AreaPixels(float left, float top, float right, float bottom)
{
    const int width = DeviceWidth(), height = DeviceHeight();
    PixelArea area;
    area.left = std::clamp(int((left + 1) / 2 * float(width)), 0, width);
    area.right = std::clamp(int((right + 1) / 2 * float(width)), area.left, width);
    area.top = std::clamp(int((top + 1) / 2 * float(height)), 0, height);
    area.bottom = std::clamp(int((bottom + 1) / 2 * float(height)), area.top, height);
    return area;
}

// The car drawn alone into the area by a camera of its own at the eye
// (back: the unit direction from the car to the eye) with the lens's
// horizontal factor, lit from the light direction; the area's depth is
// cleared first and the caller's camera put back afterwards. 1 when the
// body was drawn.
int DrawCarInArea(CarObject& car, const PixelArea& area, const FixedVector& eye, const Vec3& back, float lens,
                  const Vec3& light)
{
    Camera* const kept = CurrentCamera;
    Camera camera;
    InitCamera(camera, eye, FixedUnit(back.x, back.y, back.z), int32_t(lens * 65536.0f), 0,
               FixedUnit(light.x, light.y, light.z));
    // The light round the car is the default camera's, as the scene's.
    std::copy(std::begin(DefaultCamera.ambient), std::end(DefaultCamera.ambient), camera.ambient);
    std::copy(std::begin(DefaultCamera.sky), std::end(DefaultCamera.sky), camera.sky);
    UpdateCameraLight();
    BuildViewMatrix();
    SetUpView(area.left, area.top, area.right, area.bottom, (area.left + area.right) / 2,
              (area.top + area.bottom) / 2);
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

Vec3 Normalised(const Vec3& v)
{
    const float length = std::sqrt(LengthSquared(v));
    return length > 1e-6f ? (1 / length) * v : Vec3{0, 0, 1};
}

} // namespace

int DrawCarPreview(CarObject& car, const CarPreviewView& view)
{
    const PixelArea area = AreaPixels(view.left, view.top, view.right, view.bottom);
    if (area.Width() < 2 || area.Height() < 2 || !car.data.bodyModel)
        return 0;
    const float heading = float(view.heading) * AngleUnit, pitch = float(view.pitch) * AngleUnit;
    Vec3 back;
    BackDirection(heading, pitch, back.x, back.y, back.z);
    // Far enough that the car's sphere fits the narrower side of the area.
    const float tangent = DerivedSettings.fovTangent * 0.5f;
    const float narrower = std::min(1.0f, float(area.Height()) / float(area.Width()));
    const float distance = std::max(car.radius, 1.0f) / (tangent * narrower * FitShare);
    const FixedVector eye = car.position + FixedUnit(back.x * distance, back.y * distance, back.z * distance);
    Vec3 light;
    BackDirection(heading + float(view.lightHeading) * AngleUnit, LightElevation, light.x, light.y, light.z);
    return DrawCarInArea(car, area, eye, back, DerivedSettings.fovTangent, light);
}

int DrawCarFromEye(CarObject& car, const CarEyeView& view)
{
    const PixelArea area = AreaPixels(view.left, view.top, view.right, view.bottom);
    const float distance = std::sqrt(LengthSquared(view.eye));
    if (area.Width() < 2 || area.Height() < 2 || !car.data.bodyModel || distance < 0.1f)
        return 0;
    const Vec3 back = (1 / distance) * view.eye;
    // The lens that fits the car's sphere into the narrower side of the
    // area from the eye's distance.
    const float narrower = std::min(1.0f, float(area.Height()) / float(area.Width()));
    const float lens = 2 * std::max(car.radius, 1.0f) / (distance * narrower * FitShare);
    const FixedVector eye = car.position + FixedUnit(view.eye.x, view.eye.y, view.eye.z);
    return DrawCarInArea(car, area, eye, back, lens, Normalised(back + Vec3{0, 0, 2}));
}
