// The in-race panels in the running race: the display draws the live
// settings (information panel 3) or the pit instructions (panel 4) of the
// viewed car, and the race's Enter and arrow keys reach the panel shown on
// the player's own car.
#include "graphics/services.h"
#include "session/services.h"
#include "ui/local.h"
#include "ui/pit_panels.h"

namespace {

// The information panels of F11 and F12.
constexpr int LiveSettingsPanel = 3, PitInstructionsPanel = 4;
// Car classes whose on-board display edits the live settings without a
// panel shown, while their dashboard is on the screen.
constexpr int LiveDisplayClassA = 4, LiveDisplayClassB = 10;

} // namespace

void DrawInRacePanel(int panel)
{
    CarObject* car = SessionCars.viewedCar;
    if (!car)
        return;
    if (panel == PitInstructionsPanel)
        DrawPitInstructions(*car);
    else if (panel == LiveSettingsPanel)
        DrawLiveSettings(*car);
}

void HandKeyToCarPanel(int key)
{
    CarObject* car = SessionCars.playerCar;
    if (!car)
        return;
    switch (HudState.infoPanel) {
    case PitInstructionsPanel: PitInstructionsKey(*car, key); return;
    case LiveSettingsPanel: LiveSettingsKey(*car, key); return;
    default: break;
    }
    const int carClass = car->data.carClass;
    if ((carClass == LiveDisplayClassA || carClass == LiveDisplayClassB) && IsDashboardShown())
        LiveSettingsKey(*car, key);
}
