// The driver in his car: his figure seated at the car's seat, posed from
// the car's steering movement by the steering column's angle, and his
// helmet on the figure's head; and the passengers the setup seats, each
// in his seat, posed from his own movement.
#include <algorithm>
#include <array>
#include <cmath>

#include "graphics/local.h"
#include "session/services.h"
#include "vehicle/services.h"
#include "world/services.h"

namespace {

// A driver is tested against the view with a sphere of this radius (2 m).
constexpr int32_t DriverSphereRadius = 2 * 65536;
// The eye lies this far below the head bone's centre (m).
constexpr float EyeBelowHead = 0.02f;

// The posed bodies of the driver being drawn, in the figure's frame. Lives
// for one driver's drawing; kept so that drawing allocates nothing.
std::array<FixedTransform, MaxSkeletonBodies> DriverPose;

int32_t Blend(int32_t from, int32_t to, float t)
{
    // The difference of the two 16.16 values wraps like the registers.
    const int32_t difference = int32_t(uint32_t(to) - uint32_t(from));
    return int32_t(double(from) + double(t) * double(difference));
}

// The figure variant that drives the car; null without one.
const FigureVariant* DriverVariant(const CarObject& car)
{
    const int index = car.data.driverAnimation;
    if (!Humans.loaded || index < 0 || index >= static_cast<int>(Humans.variants.size()))
        return nullptr;
    const FigureVariant& variant = Humans.variants[size_t(index)];
    return variant.model ? &variant : nullptr;
}

// Whether the mode draws the driver: seen from outside always, by his
// wheels only in the force display, from the cockpit as "Internal Show"
// says, from the custom view as its "Draw driver / wheel" setting says.
bool ModeShowsDriver(int mode)
{
    switch (mode) {
    case CarDrawWheelsOnly: return SessionDisplayWords.forceDisplay != 0;
    case CarDrawOutside: return true;
    case CarDrawCockpit: return Settings.internalShow < 1;
    case CarDrawCustomInCar: return CustomView.drawDriver < 1;
    default: return false;
    }
}

// The car's placement as a 16.16 transform.
FixedTransform CarTransform(const CarObject& car)
{
    FixedTransform transform;
    FloatToFixedMatrix(car.rotation, transform.matrix);
    transform.translation = car.position;
    return transform;
}

// Poses the bodies from a movement by the car's steering: its first key is
// full lock one way, its last full lock the other, and the two keys about
// the steering angle are blended (a movement of one key is that pose).
int PoseFromMovement(const CarObject& car, const AnimHolder* animation, FixedTransform* bodies, int capacity)
{
    if (animation == nullptr || animation->keys.empty())
        return 0;
    const int k = static_cast<int>(animation->keys.size());
    int first = 0, second = 0;
    float t = 0;
    if (k > 1) {
        const float lock = car.data.setup ? float(car.data.setup->maxLock) * float(M_PI) / 180.0f : 0.0f;
        const float x = lock > 0 ? (1 - (lock + car.step.steerAngle) * 0.5f / lock) * float(k - 1) : float(k - 1) / 2;
        const float whole = std::floor(x);
        first = ((static_cast<int>(whole) % k) + k) % k;
        second = (first + 1) % k;
        t = x - whole;
    }
    const std::vector<ObjectState>& a = animation->keys[size_t(first)].states;
    const std::vector<ObjectState>& b = animation->keys[size_t(second)].states;
    const int count = std::min({capacity, static_cast<int>(a.size()), static_cast<int>(b.size())});
    for (int i = 0; i < count; i++) {
        FixedTransform& out = bodies[i];
        for (int e = 0; e < 9; e++)
            out.matrix.m[e] = Fixed(Blend(a[size_t(i)].rotation.m[e].raw, b[size_t(i)].rotation.m[e].raw, t));
        for (int axis = 0; axis < 3; axis++)
            out.translation[axis] = Fixed(Blend(a[size_t(i)].position[axis].raw, b[size_t(i)].position[axis].raw, t));
    }
    return count;
}

// Draws one figure of the car's figure variant seated at the seat (m, the
// car's frame; the figure's origin), posed from the movement, with the
// helmet on his head, at the figure's level for the detail distance. 1
// when drawn.
int DrawSeatedFigure(CarObject& car, const FigureVariant& variant, const AnimHolder* movement, const Vec3& seat,
                     int32_t detailDistance)
{
    FixedTransform place = CarTransform(car);
    const Vec3 offset = Rotate(car.rotation, seat);
    place.translation = car.position + MakeFixedVector(FixedFromMetres(offset.x).raw, FixedFromMetres(offset.y).raw,
                                                       FixedFromMetres(offset.z).raw);
    FixedVector view;
    RotateVector(ViewState.transform.matrix, place.translation - CurrentCamera->position, view);
    if (SphereClipMask(view, DriverSphereRadius) == ClipOutside)
        return 0;
    const ObjectModel& model = *variant.model;
    const int level = ChooseCarLevel(model.levelDistance, std::clamp<int>(model.levelCount, 1, 4), detailDistance);
    MeshNode* node = level >= 0 ? variant.nodes[level] : nullptr;
    if (node == nullptr)
        return 0;
    const int count = PoseFromMovement(car, movement, DriverPose.data(), MaxSkeletonBodies);
    if (count == 0)
        return 0;
    node->DrawNodeLit(place, DriverPose.data(), count);
    // The helmet on the head: its model is made in the head's own frame.
    const int helmetLevel = std::min(level, Helmet.nodeCount - 1);
    if (count > DriverHeadBody && helmetLevel >= 0 && Helmet.nodes[helmetLevel]) {
        FixedTransform head;
        ComposeTransform(place, DriverPose[DriverHeadBody], head);
        DrawCarHelmet(car, *Helmet.nodes[helmetLevel], head);
    }
    return 1;
}

} // namespace

int PoseDriverFigure(const CarObject& car, FixedTransform* bodies, int capacity, Vec3* eyeOut)
{
    const int count = PoseFromMovement(car, car.drawing.steerAnimation, bodies, capacity);
    if (eyeOut && count > DriverHeadBody) {
        const FixedVector& head = bodies[DriverHeadBody].translation;
        *eyeOut = {FixedToMetres(head.x), FixedToMetres(head.y), FixedToMetres(head.z) - EyeBelowHead};
    }
    return count;
}

int DrawCarDriver(CarObject& car, int mode, int32_t detailDistance)
{
    const FigureVariant* variant = DriverVariant(car);
    if (variant == nullptr || !ModeShowsDriver(mode))
        return 0;
    // The car's steering movement, loaded once for its figure.
    if (car.drawing.steerAnimation == nullptr)
        UpdateDriverAnimations(car);
    // The figure's frame is the car's, moved to the driver's seat (on the
    // other side for a car with its driver mirrored).
    Vec3 seat = car.data.driverSeat;
    if (car.data.mirrorDriver)
        seat.x = -seat.x;
    return DrawSeatedFigure(car, *variant, car.drawing.steerAnimation, seat, detailDistance);
}

int DrawCarPassengers(CarObject& car, int mode, int32_t detailDistance)
{
    // The passengers are figures of the driver's variant, shown when he is.
    const FigureVariant* variant = DriverVariant(car);
    if (variant == nullptr || !ModeShowsDriver(mode))
        return 0;
    int drawn = 0;
    for (int slot = 0; slot < 4; slot++) {
        const AnimHolder* movement = car.drawing.passengerAnimations[slot];
        if (movement)
            drawn += DrawSeatedFigure(car, *variant, movement, car.tuning.passengerPositions[slot], detailDistance);
    }
    return drawn;
}
