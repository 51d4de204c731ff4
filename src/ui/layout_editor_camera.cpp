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
    if (up)
        height *= std::pow(2.0f, dt);
    else if (down)
        height *= std::pow(0.5f, dt);
    return std::clamp(height, EditorMinHeight, maximum);
}

float StepEditorFov(float fovDegrees, const FovKeys& keys, float dt)
{
    const float wider = PairRate(keys.wider, keys.widerSlow), narrower = PairRate(keys.narrower, keys.narrowerSlow);
    if (wider == 0 && narrower == 0)
        return fovDegrees;
    float s = std::sin(fovDegrees / DegreesPerRadian / 2);
    if (wider > 0)
        s = std::min(s + wider * dt, FovMostSine);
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
    EditDerivedSettings([tangent](DerivedSettingsRecord& derived) { derived.editorFovTangent = tangent; });
}
