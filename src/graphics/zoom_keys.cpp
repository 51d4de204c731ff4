// The zoom keys of the race's view: held, they narrow or widen the field of
// view, faster the longer they are held; let go, the view settles on a
// whole degree, which the custom view keeps in its file. Each change is
// told in the display's notice line.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "graphics/hud.h"
#include "graphics/local.h"
#include "graphics/session_view.h"
#include "session/services.h"
#include "vehicle/services.h"

namespace {

// The controls "zoom_in" and "zoom_out".
constexpr int ZoomInControl = 19, ZoomOutControl = 20;
// The rate builds by a frame's milliseconds while a key is held, up to
// this; the field of view moves by rate x 0.06 degrees a second.
constexpr int GreatestZoomRate = 500;
constexpr float DegreesPerRateSecond = 0.06f;
// The notice's colour when the corner line is taken.
constexpr int NoticeColour = 7;

int ZoomRate = 0;

bool CustomFieldOfView() { return ViewMode == ViewCustom && IsCustomViewActive(); }

// The field of view the keys change: the custom view's own in the custom
// view, else the user's (each the wide one on a window over three screens).
float ViewFieldOfView()
{
    const bool wide = DerivedSettings.wideScreen != 0;
    if (CustomFieldOfView())
        return wide ? CustomView.wideFieldOfView : CustomView.fieldOfView;
    return wide ? Settings.wideFov : Settings.userFov;
}

void SetViewFieldOfView(float fov)
{
    fov = std::clamp(fov, LeastFieldOfView, GreatestFieldOfView);
    const bool wide = DerivedSettings.wideScreen != 0;
    if (CustomFieldOfView()) {
        CustomViewRecord view = CustomView;
        (wide ? view.wideFieldOfView : view.fieldOfView) = fov;
        EditCustomView(view);
    } else {
        EditSettings([wide, fov](SettingsRecord& settings) { (wide ? settings.wideFov : settings.userFov) = fov; });
        UpdateFovTangent();
    }
    char text[24];
    std::snprintf(text, sizeof text, "FOV %.0f\xB0", double(fov));
    ShowHudNotice(text, NoticeColour);
}

} // namespace

void ApplyZoomKeys(int keysLive)
{
    const auto isActive = GetCarControlHooks().isControlActive;
    const int in = isActive(ZoomInControl, keysLive) != 0;
    const int out = isActive(ZoomOutControl, keysLive) != 0;
    const int frameMs = GameTime.frameStepMs;
    if (in || out) {
        ZoomRate = std::clamp(ZoomRate + (out - in) * frameMs, -GreatestZoomRate, GreatestZoomRate);
        SetViewFieldOfView(ViewFieldOfView() + float(ZoomRate) * float(frameMs) * 0.001f * DegreesPerRateSecond);
        return;
    }
    if (ZoomRate == 0)
        return;
    // Let go: the view settles on the whole degree it was moving towards.
    SetViewFieldOfView(std::floor(ViewFieldOfView() + (ZoomRate > 0 ? 1.0f : 0.0f)));
    ZoomRate = 0;
    if (CustomFieldOfView())
        SaveCustomView();
}

void ResetZoomKeys() { ZoomRate = 0; }
