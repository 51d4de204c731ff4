// The garage's suspension view: in place of the turntable the car stands
// on its wheels, stepped alone each frame so that it settles on the setup,
// seen from two fixed eyes (from its side, showing ride height and rake,
// and from behind, showing track and camber), with the displays of its two
// axles (suspension travel, tyre profiles, camber and caster) beside them,
// where the colour sets stand otherwise.
#include "graphics/services.h"
#include "ui/garage_screen_local.h"

namespace {

// The axle displays: the front one above the rear one, each 0.9 wide and
// 0.66 high.
constexpr float AxleDisplayX = -0.2f, FrontAxleY = -0.96f, RearAxleY = -0.28f;
constexpr float AxleDisplayWidth = 0.9f, AxleDisplayHeight = 0.66f;
constexpr int FrontAxleIndex = 1, RearAxleIndex = 0;
// The two views of the car, one above the other left of the axle displays
// and above the view controls: the eyes 3.5 m out, the side one 2 m up.
constexpr float ViewLeft = -0.98f, ViewRight = -0.22f;
constexpr float SideViewTop = -0.85f, SideViewBottom = -0.35f;
constexpr float RearViewTop = -0.3f, RearViewBottom = 0.15f;
constexpr float EyeDistance = 3.5f, SideEyeHeight = 2.0f;

// The car's axis (0 sideways, 1 forward, 2 up) in world axes.
Vec3 CarAxis(const CarObject& car, int axis)
{
    return {car.rotation.m[axis], car.rotation.m[3 + axis], car.rotation.m[6 + axis]};
}

void DrawCarViews(CarObject& car)
{
    CarEyeView side;
    side.eye = EyeDistance * CarAxis(car, 0) + SideEyeHeight * CarAxis(car, 2);
    side.left = ViewLeft, side.right = ViewRight, side.top = SideViewTop, side.bottom = SideViewBottom;
    DrawCarFromEye(car, side);
    CarEyeView rear;
    rear.eye = -EyeDistance * CarAxis(car, 1);
    rear.left = ViewLeft, rear.right = ViewRight, rear.top = RearViewTop, rear.bottom = RearViewBottom;
    DrawCarFromEye(car, rear);
}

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
    DrawCarViews(*GarageCar);
    DrawWheelDisplay(*GarageCar, FrontAxleIndex, AxleDisplayX, FrontAxleY, AxleDisplayWidth, AxleDisplayHeight);
    DrawWheelDisplay(*GarageCar, RearAxleIndex, AxleDisplayX, RearAxleY, AxleDisplayWidth, AxleDisplayHeight);
}
