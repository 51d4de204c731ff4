// The in-race display's controller input display: the viewed car's pedals
// and steering shown at the bottom by the controls display's bars and arc.
#include <algorithm>
#include <numbers>

#include "graphics/hud_local.h"
#include "graphics/local.h"
#include "session/services.h"
#include "vehicle/services.h"

namespace {

constexpr float Pi = std::numbers::pi_v<float>;
// The bars take the right end of the bottom bar area.
constexpr float PedalBarsRight = 1.0f, PedalBarsLeft = 0.92f, PedalBarsScale = 1.0f;
constexpr float FullPedalWord = 65535.0f;
// The lock shown when the car has no set-up.
constexpr float DefaultSteeringRange = Pi / 4;
constexpr int ControlsTabNumber = 5;  // the options screen's Controls tab

float PedalWord(const CarObject& car, int word) { return float(car.inputs.words[word]) / FullPedalWord; }

} // namespace

void DrawHudControlsDisplay(const CarObject& viewed, int virtualDashKind, float bottom, int pedalsFlag, int view)
{
    const HudInterfaceHooks& hooks = GetHudInterfaceHooks();
    const bool controlsTab = hooks.shownOptionsTab() == ControlsTabNumber;
    if (controlsTab || (HudState.frameMode != HudHidden && pedalsFlag)) {
        hooks.drawPedalBars(PedalWord(viewed, InputHandbrake), PedalWord(viewed, InputClutch),
                            PedalWord(viewed, InputBrake), PedalWord(viewed, InputThrottle), PedalBarsRight, bottom,
                            PedalBarsScale);
        SetHudRightEdge(std::min(HudState.rightEdge, PedalBarsLeft));
    }
    const bool gaugeView = view == ViewCustom || view == ViewFollow;
    const bool gauge = virtualDashKind != 0 && (Settings.screenFlags & HudFlagSteeringGauge) != 0 &&
                       Settings.showNames != 1 && gaugeView;
    if (!controlsTab && !gauge)
        return;
    // The angle the steering word asks and the angle the column has, over
    // the set-up's lock.
    const float range = viewed.data.setup ? float(viewed.data.setup->maxLock) * Pi / 180.0f : DefaultSteeringRange;
    hooks.drawSteeringArc(viewed.step.steerTarget, viewed.step.steerAngle, range, bottom);
}
