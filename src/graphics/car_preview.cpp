// A car or a driver's figure drawn alone in an area of the screen. On a
// turntable (the race setup's and the garage's preview) the car stays
// where it is and the camera circles it, the light circling with the
// camera, so that the picture is the car turning under a fixed lamp; from
// a fixed eye (the garage's suspension view) the camera stands still
// beside the car. The driver's figure stands turned before a camera and a
// lamp of fixed directions.
#include <algorithm>
#include <array>
#include <cmath>

#include "graphics/local.h"
#include "world/services.h"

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

// Draws alone into the area, by a camera of its own at the eye (back: the
// unit direction from the subject to the eye) with the lens's horizontal
// factor, lit from the light direction: the area's depth is cleared first
// and the caller's camera put back afterwards. Returns what draw returns.
template <typename Draw>
int DrawInArea(const PixelArea& area, const FixedVector& eye, const Vec3& back, float lens, const Vec3& light,
               Draw draw)
{
    Camera* const kept = CurrentCamera;
    Camera camera;
    InitCamera(camera, eye, FixedUnit(back.x, back.y, back.z), int32_t(lens * 65536.0f), 0,
               FixedUnit(light.x, light.y, light.z));
    // The light round the subject is the default camera's, as the scene's.
    std::copy(std::begin(DefaultCamera.ambient), std::end(DefaultCamera.ambient), camera.ambient);
    std::copy(std::begin(DefaultCamera.sky), std::end(DefaultCamera.sky), camera.sky);
    UpdateCameraLight();
    BuildViewMatrix();
    SetUpView(area.left, area.top, area.right, area.bottom, (area.left + area.right) / 2,
              (area.top + area.bottom) / 2);
    ClearTarget(0, 2);
    const int drawn = draw();
    DrawQueuedMeshBlocks();

    CurrentCamera = kept;
    if (kept != nullptr)
        BuildViewMatrix();
    else
        SetViewport(0, 0, 0, 0);
    return drawn;
}

// The car drawn alone into the area (as DrawInArea); 1 when its body was
// drawn.
int DrawCarInArea(CarObject& car, const PixelArea& area, const FixedVector& eye, const Vec3& back, float lens,
                  const Vec3& light)
{
    return DrawInArea(area, eye, back, lens, light, [&car] {
        // No world is drawn after the car: its windows are drawn here, over
        // its solid parts and wheels.
        CarDrawReport report;
        KeepCarGlassForCaller(1);
        DrawCar(car, CarDrawOutside, nullptr, &report);
        KeepCarGlassForCaller(0);
        DrawQueuedMeshBlocks();
        DrawCarDeferredParts(car);
        return report.level >= 0 ? 1 : 0;
    });
}

// The posed bodies of the previewed figure, in its frame. Lives for one
// preview's drawing; kept so that drawing allocates nothing.
std::array<FixedTransform, MaxSkeletonBodies> PreviewPose;

// The sphere round the posed bodies placed by `place`: its centre and
// radius (m), with room for the bodies' own size.
void FigureSphere(const FixedTransform& place, int count, float scale, FixedVector& centre, float& radius)
{
    constexpr float BodyRoom = 0.3f;  // m, about half a body box
    double sum[3] = {};
    for (int i = 0; i < count; i++)
        for (int axis = 0; axis < 3; axis++)
            sum[axis] += double(PreviewPose[size_t(i)].translation[axis].raw);
    const FixedVector mean = MakeFixedVector(int32_t(sum[0] / count), int32_t(sum[1] / count), int32_t(sum[2] / count));
    TransformPoint(place, mean, centre);
    float furthest = 0;
    for (int i = 0; i < count; i++) {
        const FixedVector& p = PreviewPose[size_t(i)].translation;
        const float dx = FixedToMetres(p.x) - FixedToMetres(mean.x), dy = FixedToMetres(p.y) - FixedToMetres(mean.y),
                    dz = FixedToMetres(p.z) - FixedToMetres(mean.z);
        furthest = std::max(furthest, std::sqrt(dx * dx + dy * dy + dz * dz));
    }
    radius = furthest * scale + BodyRoom;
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

int DrawFigurePreview(const FigureInstance& figure, Material* helmetSkin, const FigurePreviewView& view)
{
    const PixelArea area = AreaPixels(view.left, view.top, view.right, view.bottom);
    const FigureVariant* variant = figure.variant;
    if (area.Width() < 2 || area.Height() < 2 || variant == nullptr || variant->nodes[0] == nullptr)
        return 0;
    const int count = std::min({figure.bodyCount, static_cast<int>(figure.pose.size()), MaxSkeletonBodies});
    if (count == 0)
        return 0;
    for (int i = 0; i < count; i++)
        PreviewPose[size_t(i)] = {figure.pose[size_t(i)].rotation, figure.pose[size_t(i)].position};
    // The figure stands at the origin turned by the view's turn, at its
    // variant's scale.
    const float scale = variant->value > 0 ? variant->value : 1.0f;
    FixedTransform place;
    FixedMatrix turn;
    RotationZ(turn, view.turn);
    for (int e = 0; e < 9; e++)
        place.matrix.m[e] = Fixed(RoundToInt32(double(turn.m[e].raw) * scale));
    place.translation = ZeroVector;
    FixedVector centre;
    float radius = 0;
    FigureSphere(place, count, scale, centre, radius);

    Vec3 back;
    BackDirection(float(view.heading) * AngleUnit, float(view.pitch) * AngleUnit, back.x, back.y, back.z);
    const float lens = DerivedSettings.fovTangent * view.lensFactor;
    const float narrower = std::min(1.0f, float(area.Height()) / float(area.Width()));
    const float distance = radius / (lens * 0.5f * narrower * FitShare);
    const FixedVector eye = centre + FixedUnit(back.x * distance, back.y * distance, back.z * distance);
    Vec3 light;
    BackDirection(float(view.lightHeading) * AngleUnit, float(view.lightPitch) * AngleUnit, light.x, light.y,
                  light.z);
    MeshNode& node = *variant->nodes[0];
    return DrawInArea(area, eye, back, lens, light, [&] {
        node.DrawNodeLit(place, PreviewPose.data(), count);
        // A driver's figure wears the helmet on his head.
        if ((variant->flags & FigureFlagDriver) && count > DriverHeadBody && Helmet.nodeCount > 0 && Helmet.nodes[0]) {
            FixedTransform head;
            ComposeTransform(place, PreviewPose[DriverHeadBody], head);
            DrawHelmetInSkin(*Helmet.nodes[0], head, helmetSkin);
        }
        return 1;
    });
}
