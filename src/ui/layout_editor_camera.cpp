// The layout editor camera's height and field-of-view keys.
#include "ui/layout_editor_camera.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/services.h"

namespace {

constexpr float DegreesPerRadian = 180.0f / std::numbers::pi_v<float>;
// Rates of the sine of half the field of view, a second.
constexpr float FovFastRate = 0.3f, FovSlowRate = 0.0333f, FovMiddleRate = 0.1f;
// These sines stand for about 5.7 and 143.6 degrees, outside the 10 to 120 allowed, so the angle
// clamp in StepEditorFov is the limit that takes effect.
constexpr float FovLeastSine = 0.05f, FovMostSine = 0.95f;

// The rate a pair of keys gives: fast, slow, or between when both are held.
float PairRate(int fast, int slow)
{
    if (fast && slow)
        return FovMiddleRate;
    return fast ? FovFastRate : slow ? FovSlowRate : 0.0f;
}

} // namespace

float StepEditorHeight(float height, int up, int down, float dt, float maximum)
{
    // Powers make the result independent of the frame length: two steps of 0.05 s multiply to the
    // same factor as one of 0.1 s.
    if (up)
        height *= std::pow(2.0f, dt);
    else if (down)
        height *= std::pow(0.5f, dt);
    // The maximum must not be below EditorMinHeight, as std::clamp requires.
    return std::clamp(height, EditorMinHeight, maximum);
}

float StepEditorFov(float fovDegrees, const FovKeys& keys, float dt)
{
    const float wider = PairRate(keys.wider, keys.widerSlow), narrower = PairRate(keys.narrower, keys.narrowerSlow);
    // With no key held the angle is returned untouched, without rounding from a trip through sine
    // and arcsine.
    if (wider == 0 && narrower == 0)
        return fovDegrees;
    // For example, 60 degrees gives 0.5; the fast wider key held for 0.1 s makes it 0.53, which is
    // about 64 degrees.
    float s = std::sin(fovDegrees / DegreesPerRadian / 2);
    if (wider > 0)
        s = std::min(s + wider * dt, FovMostSine);
    // Not an else: with keys of both pairs held, the two rates work against each other.
    if (narrower > 0)
        s = std::max(s - narrower * dt, FovLeastSine);
    return std::clamp(2 * std::asin(s) * DegreesPerRadian, EditorMinFov, EditorMaxFov);
}

void SetEditorFov(float fovDegrees)
{
    const float fov = std::clamp(fovDegrees, EditorMinFov, EditorMaxFov);
    EditSettings([fov](SettingsRecord& settings) { settings.editorFov = fov; });
    // As the settings derive it when they are loaded.
    const float tangent = 2.0f * float(std::tan(double(fov) * std::numbers::pi / 360.0));
    // The derived factor has to change together with the setting; 90 degrees gives 2.
    EditDerivedSettings([tangent](DerivedSettingsRecord& derived) { derived.editorFovTangent = tangent; });
}

float UpdateEditorRoll(float roll, int left, int right, float dt)
{
    const float step = EditorMaxRoll * dt;
    // Stopping at 0 keeps a step larger than the remaining roll from swinging past level.
    if (left && right)
        return roll > 0 ? std::max(roll - step, 0.0f) : std::min(roll + step, 0.0f);
    if (left)
        return std::min(roll + step, EditorMaxRoll);
    if (right)
        return std::max(roll - step, -EditorMaxRoll);
    return roll;
}

// The roll limit gives 16383, well inside 16 bits; a roll beyond about pi would not fit.
int16_t EditorRollWord(float roll) { return int16_t(std::lround(double(roll) * 10430.0)); }

int NearestPointIndex(const FixedVector* points, int count, const FixedVector& from)
{
    int nearest = -1;
    double least = 0;
    for (int i = 0; i < count; i++) {
        const double dx = FixedToMetres(points[i].x - from.x), dy = FixedToMetres(points[i].y - from.y);
        const double dz = FixedToMetres(points[i].z - from.z);
        const double d = dx * dx + dy * dy + dz * dz;
        // The strict comparison keeps the first of equal distances.
        if (nearest < 0 || d < least) {
            nearest = i;
            least = d;
        }
    }
    return nearest;
}

FixedVector PredictFollowedCar(const FixedVector& position, const Vec3& velocity, float smoothing)
{
    // Raw 16.16 units per m/s: a smoothing of 0.5 s gives 16384, so 10 m/s leads by 163840, or 2.5
    // m.
    const double ahead = double(smoothing) / 2 * 65536.0;
    return {Fixed(position.x.raw + int32_t(std::lround(double(velocity.x) * ahead))),
            Fixed(position.y.raw + int32_t(std::lround(double(velocity.y) * ahead))),
            Fixed(position.z.raw + int32_t(std::lround(double(velocity.z) * ahead)))};
}
