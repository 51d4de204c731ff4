// The garage's suspension view: in place of the turntable the car stands
// on its wheels, stepped alone each frame so that it settles on the setup,
// with the displays of its two axles (suspension travel, tyre profiles,
// camber and caster) taking the place of the colour sets.
#include "graphics/services.h"
#include "ui/garage_screen_local.h"

namespace {

// The axle displays: the front one above the rear one, each 0.9 wide and
// 0.66 high.
constexpr float AxleDisplayX = -0.2f, FrontAxleY = -0.96f, RearAxleY = -0.28f;
constexpr float AxleDisplayWidth = 0.9f, AxleDisplayHeight = 0.66f;
constexpr int FrontAxleIndex = 1, RearAxleIndex = 0;

} // namespace

void SetGarageSuspensionView(Screen* owner, int, int on)
{
    auto& garage = *static_cast<GarageScreen*>(owner);
    if (garage.suspensionView == on)
        return;
    garage.suspensionView = on;
    // The car is put down afresh, so that it settles from rest.
    if (on)
        DropGarageCar(garage);
}

void StepGarageSuspensionView(GarageScreen& garage)
{
    if (!garage.suspensionView || !GarageCar)
        return;
    StepCarAlone(*GarageCar);
}

void DrawGarageSuspensionView(GarageScreen& garage)
{
    if (!garage.suspensionView || !GarageCar)
        return;
    DrawWheelDisplay(*GarageCar, FrontAxleIndex, AxleDisplayX, FrontAxleY, AxleDisplayWidth, AxleDisplayHeight);
    DrawWheelDisplay(*GarageCar, RearAxleIndex, AxleDisplayX, RearAxleY, AxleDisplayWidth, AxleDisplayHeight);
}
