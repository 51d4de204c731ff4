// The car's steering wheel in the cockpit, turned by the car's steering,
// and the centre inset that shows a wheel-mounted dashboard on the screen
// while the steering wheel that carries it is not drawn.
#include <algorithm>
#include <cmath>

#include "graphics/local.h"
#include "session/services.h"
#include "vehicle/services.h"

namespace {

// The steering wheel's place among the body model's parts.
constexpr uint8_t SteeringWheelPartKind = 2;
constexpr int32_t OneMetre = 65536;
// Angles in radians become 16-bit angles (65536 a turn).
constexpr float AngleUnitsPerRadian = 10430.0f;

// The wheel-mounted dashboard the session asked the centre inset to show
// this frame, and the car whose steering wheel carries it. Lives for one
// frame: set before the scene, cleared when that car's wheel is drawn.
struct DashboardInsetRecord {
    const CarObject* car = nullptr;
    TextureRecord* texture = nullptr;
};
DashboardInsetRecord DashboardInset;

// The body model's steering wheel part; null when it has none.
ObjectModel* SteeringWheelPart(const CarObject& car)
{
    if (!car.data.bodyModel)
        return nullptr;
    for (ObjectModel& part : car.data.bodyModel->subModels)
        if (part.kind == SteeringWheelPartKind)
            return &part;
    return nullptr;
}

// Whether the mode shows the steering wheel: from outside only near the
// car, in the force display always, from the cockpit unless "Internal
// Show" hides it, from the custom view by its "Draw driver / wheel".
bool ModeShowsSteeringWheel(int mode, bool nearCar)
{
    switch (mode) {
    case CarDrawWheelsOnly: return SessionDisplayWords.forceDisplay != 0;
    case CarDrawCockpit: return Settings.internalShow <= 1;
    case CarDrawOutside: return nearCar;
    case CarDrawCustomInCar: return CustomView.drawDriver <= 1;
    default: return false;
    }
}

} // namespace

FixedTransform SteeringWheelPlacement(const CarObject& car)
{
    FixedTransform placement = IdentityTransform;
    const ObjectModel* part = SteeringWheelPart(car);
    if (!part)
        return placement;
    // The wheel turns by its share of full lock times its own turn at full
    // lock (half its turn from lock to lock). It is modelled facing the
    // driver, its column along the car's forward axis, so it turns about
    // that axis: a turn to the left takes its top to the left.
    const float lock = car.data.setup ? float(car.data.setup->maxLock) * float(M_PI) / 180.0f : 0.0f;
    const float fullLockTurn = car.data.steeringRatio * 0.5f * float(M_PI) / 180.0f;
    const float turn = lock > 0 ? car.step.steerAngle / lock * fullLockTurn : 0.0f;
    // Then the column is tilted by the first of the car's steering-wheel
    // angles and swung sideways by the second.
    FixedMatrix second, tilt, spin;
    RotationZ(second, int32_t(car.data.steeringValues[1] * AngleUnitsPerRadian));
    RotationX(tilt, int32_t(car.data.steeringValues[0] * AngleUnitsPerRadian));
    RotationY(spin, int32_t(-turn * AngleUnitsPerRadian));
    MultiplyMatrix(second, tilt, placement.matrix);
    MultiplyMatrix(placement.matrix, spin, placement.matrix);
    placement.translation = part->offset;
    if (car.data.mirrorDriver)
        placement.translation.x = -placement.translation.x;
    return placement;
}

int DrawCarSteeringWheel(CarObject& car, int mode, int32_t detailDistance, int32_t topFactor)
{
    // Near: always in the force display or for a car that shows its parts
    // at any distance; else within four times 3 m and three top factors.
    const int64_t nearReach = 4 * (3 * int64_t(topFactor) + 3 * OneMetre);
    const bool nearCar = SessionDisplayWords.forceDisplay || !(car.data.dataFlags & CarDataFamilyParts) ||
                         detailDistance < nearReach;
    if (!ModeShowsSteeringWheel(mode, nearCar))
        return 0;
    MeshNode* node = CarPartNode(car, SteeringWheelPartKind);
    if (!node || !CarPartLargeEnough(*node, detailDistance))
        return 0;
    node->local = SteeringWheelPlacement(car);
    FixedTransform carPlace;
    FloatToFixedMatrix(car.rotation, carPlace.matrix);
    carPlace.translation = car.position;
    ResetWorldMatrix();
    ResetLightSetup();
    node->DrawNode(0, carPlace, 0);
    // The dashboard is on the wheel the driver sees: no inset for it.
    if (DashboardInset.car == &car)
        DashboardInset = {};
    return 1;
}

void RequestDashboardInset(const CarObject* car, TextureRecord* texture)
{
    DashboardInset = texture && car ? DashboardInsetRecord{car, texture} : DashboardInsetRecord{};
}

int DrawDashboardInset()
{
    TextureRecord* texture = DashboardInset.texture;
    DashboardInset = {};
    if (!texture)
        return 0;
    const Material* material = CreateMaterial(texture, 0, 0, 1, 0, nullptr);
    SetRenderStateCached(platform::RsZEnable, 0);
    DrawInsetFrame(material);
    SetRenderStateCached(platform::RsZEnable, 1);
    return 1;
}
