// The cameras of the session's five views: behind the viewed car, 60 m
// above it, at the track's cameras, and at the driver's or the custom eye
// inside it, with the zoom of the outside views.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "graphics/in_car_look.h"
#include "graphics/local.h"
#include "session/services.h"
#include "vehicle/services.h"
#include "world/services.h"

namespace {

SessionCameraRecord MutableSessionCamera;

constexpr float Pi = std::numbers::pi_v<float>;
// The "heli" camera: this far behind its target and this high above it.
constexpr float HeliDistance = 10.0f;  // m
constexpr float HeliHeight = 60.0f;    // m
// A camera whose drop to its target is 16 times its distance across the
// ground or more cannot build its view; it keeps last frame's.
constexpr float SteepestView = 16.0f;
// A seated driver's eye above the seat's reference point, for a car whose
// driver figure gives no head point.
constexpr float SeatedEyeHeight = 0.62f;  // m
// The rear view of the mirror: the eye on the car's centre line and this
// much further forward.
constexpr float RearEyeForward = 0.6f;  // m
// The custom eye counts as inside the body this far within its extents.
constexpr float InsideMargin = 0.2f;    // m

float Metres(Fixed value) { return FixedToMetres(value); }

Vec3 CarAxis(const CarObject& car, int column)
{
    const float* m = car.rotation.m;
    return {m[column], m[3 + column], m[6 + column]};
}

// The back vector of a camera at eye looking at target; false when they
// are one point.
bool SetBackFromTarget(Camera& camera, const FixedVector& target)
{
    const double dx = Metres(camera.position.x - target.x), dy = Metres(camera.position.y - target.y);
    const double dz = Metres(camera.position.z - target.z);
    const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (!(length > 1.0 / 256.0))
        return false;
    camera.back = {FixedFromMetres(dx / length), FixedFromMetres(dy / length), FixedFromMetres(dz / length)};
    return true;
}

// The follow rule of the "fol" and "heli" views (and of a "cam" view with
// no track camera in reach): the camera at the view's distance behind the
// target across the ground, at its height above it, looking at it. The
// "fol" view with "FV Dir" on takes the car's heading for behind, else the
// camera's own last place.
void FollowTarget(const CarObject& car, const FixedVector& target, float distance, int heli)
{
    Camera& camera = *CurrentCamera;
    camera.followDistance = FixedFromMetres(distance).raw;
    Vec3 offset;
    if (!heli && ViewMode == ViewFollow && Settings.fvDir) {
        offset = CarAxis(car, 1);
    } else {
        offset = {Metres(target.x - camera.position.x), Metres(target.y - camera.position.y),
                  Metres(target.z - camera.position.z)};
    }
    const float across = std::sqrt(offset.x * offset.x + offset.y * offset.y);
    if (!(across > 0) || std::fabs(offset.z) / SteepestView >= across)
        return;
    const float height = heli ? HeliHeight : std::sin(Settings.fvAngle) * distance;
    camera.position.x = target.x - FixedFromMetres(offset.x * distance / across);
    camera.position.y = target.y - FixedFromMetres(offset.y * distance / across);
    camera.position.z = target.z + FixedFromMetres(height);
    SetBackFromTarget(camera, target);
    MutableSessionCamera.cameraValid = 1;
}

// The "cam" view: the track camera whose zone holds the car stands at its
// place and looks at the car; else the camera of the car's path node aims
// itself (a fixed one looks where it was set up). False when none can see
// the car.
bool AimTrackCamera(const CarObject& car)
{
    const World* world = CurrentWorld;
    if (!world)
        return false;
    Camera& camera = *CurrentCamera;
    const int zone = FindCameraZone(*world, car.position);
    if (zone >= 0 && zone < int(world->objects.size()) && world->objects[size_t(zone)] &&
        world->objects[size_t(zone)]->GetType() == ObjectTypeCamera) {
        const auto& object = static_cast<const CameraObject&>(*world->objects[size_t(zone)]);
        // The camera's place as the world aims its cameras from.
        const FixedVector place{object.x, object.y, FixedFromMetres(object.height)};
        const Vec3 d = {Metres(place.x - car.position.x), Metres(place.y - car.position.y),
                        Metres(place.z - car.position.z)};
        const float across = std::sqrt(d.x * d.x + d.y * d.y);
        if (across > std::fabs(d.z) / SteepestView && across * across + d.z * d.z > 1.0f / 65536.0f) {
            camera.position = place;
            camera.followDistance = 65536;
            SetBackFromTarget(camera, car.position);
            // The camera's zoom, by the distance for one that zooms.
            CameraAim aim;
            float zoom = 1.0f;
            int kind = 0;
            AimCameraObject(*world, car.position, zone, aim, zoom, kind);
            MutableSessionCamera.trackCamera = zone;
            MutableSessionCamera.zoom = zoom;
            MutableSessionCamera.cameraValid = 1;
            return true;
        }
    }
    int index = -1;
    if (car.follower && world->racingPath && car.follower->position >= 0 &&
        car.follower->position < world->racingPath->nodeCount)
        index = world->racingPath->nodes[size_t(car.follower->position)].cameraObject;
    if (index < 0 || index >= int(world->objects.size()))
        return false;
    CameraAim aim;
    float zoom = 1.0f;
    int kind = 0;
    if (!AimCameraObject(*world, car.position, index, aim, zoom, kind))
        return false;
    camera.position = aim.position;
    camera.back = aim.back;
    camera.followDistance = FixedFromMetres(aim.distance).raw;
    MutableSessionCamera.trackCamera = index;
    MutableSessionCamera.zoom = zoom;
    MutableSessionCamera.cameraValid = 1;
    return true;
}

// With no car to view: the first grid place, from 1 m above the ground,
// looking along the grid.
void ViewStartPlace()
{
    if (!CurrentWorld)
        return;
    FixedVector point;
    float heading = 0;
    GetStartPosition(*CurrentWorld, point, heading, 0);
    Camera& camera = *CurrentCamera;
    camera.position = point;
    camera.position.z = GetGroundHeight(point.x, point.y, point.z, 1) + FixedFromMetres(1.0);
    camera.back = {FixedFromMetres(std::sin(heading)), FixedFromMetres(-std::cos(heading)), Fixed(0)};
    camera.followDistance = FixedFromMetres(1.0).raw;
    MutableSessionCamera.cameraValid = 1;
}

// Float 3 x 3 products, rows times columns.
void Multiply3(const float* a, const float* b, float* out)
{
    float r[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i * 3 + j] = a[i * 3] * b[j] + a[i * 3 + 1] * b[3 + j] + a[i * 3 + 2] * b[6 + j];
    std::copy(r, r + 9, out);
}

// The look's turn in the car's axes: heading about the vertical, then
// pitch about the sideways axis, then roll about the forward axis.
void LookRotation(float heading, float pitch, float roll, float* out)
{
    const float ch = std::cos(heading), sh = std::sin(heading);
    const float cp = std::cos(pitch), sp = std::sin(pitch);
    const float cr = std::cos(roll), sr = std::sin(roll);
    const float rz[9] = {ch, -sh, 0, sh, ch, 0, 0, 0, 1};
    const float rx[9] = {1, 0, 0, 0, cp, -sp, 0, sp, cp};
    const float ry[9] = {cr, 0, sr, 0, 1, 0, -sr, 0, cr};
    Multiply3(rz, rx, out);
    Multiply3(out, ry, out);
}

// The base of the in-car view: the car's axes, the second and third turned
// about the first by the vertical acceleration's tilt.
void TiltedCarAxes(const CarObject& car, float az, float* base)
{
    std::copy(car.rotation.m, car.rotation.m + 9, base);
    if (Settings.tiltDpg <= 0.001f)
        return;
    const float a = -Settings.tiltDpg * Pi / 180.0f * az;
    const float c = std::cos(a), s = std::sin(a);
    for (int row = 0; row < 3; ++row) {
        const float second = base[row * 3 + 1], third = base[row * 3 + 2];
        base[row * 3 + 1] = c * second + s * third;
        base[row * 3 + 2] = c * third - s * second;
    }
}

// The car's body in its axes (m): half its width, and how far it reaches
// forward and back. The car keeps no extents of its body, so they come
// from its bounding radius in a car's proportions: about as long as the
// radius's diameter and 0.43 of that wide.
struct BodyExtents {
    float halfWidth, front, rear;
};
BodyExtents CarBodyExtents(const CarObject& car)
{
    const float radius = std::max(car.radius, 1.0f);
    return {0.43f * radius, 0.95f * radius, -0.95f * radius};
}

// The hand zoom and pan of the "cam" and "heli" views: while Ctrl is
// held, the up and down arrows zoom in and out (a multiplier of the view
// 1..3, a unit a second), the right and left arrows pan the view right and
// left (a quarter turn a second, at most a quarter turn either way); both
// arrows of a pair set theirs back. Each eases to its new value over
// "Camera Delay".
constexpr float LeastZoomMultiplier = 1.0f, GreatestZoomMultiplier = 3.0f;
enum : int { ArrowUp = 0, ArrowDown = 1, ArrowRight = 2, ArrowLeft = 3 };
void SteerHandZoom(float timeStep)
{
    SessionCameraRecord& state = MutableSessionCamera;
    if (InputState.ctrlHeld) {
        const uint8_t* arrow = InputState.arrowHeldGame;
        float multiplier = state.zoomMultiplier, pan = state.pan;
        if (arrow[ArrowUp] && arrow[ArrowDown])
            multiplier = 1.0f;
        else if (arrow[ArrowUp] || arrow[ArrowDown])
            multiplier += arrow[ArrowUp] ? timeStep : -timeStep;
        if (arrow[ArrowRight] && arrow[ArrowLeft])
            pan = 0;
        else if (arrow[ArrowRight] || arrow[ArrowLeft])
            pan += (arrow[ArrowRight] ? Pi : -Pi) / 2 * timeStep;
        multiplier = std::clamp(multiplier, LeastZoomMultiplier, GreatestZoomMultiplier);
        pan = std::clamp(pan, -Pi / 2, Pi / 2);
        if (multiplier != state.zoomMultiplier) {
            state.zoomMultiplier = multiplier;
            StartMove(state.zoomMover, 1.0f / multiplier, 0, Settings.cameraDelay);
        }
        if (pan != state.pan) {
            state.pan = pan;
            StartMove(state.panMover, pan, 0, Settings.cameraDelay);
        }
    }
    StepMover(state.zoomMover, timeStep);
    StepMover(state.panMover, timeStep);
}

// A direction turned about the vertical by angle (rad, anticlockwise seen
// from above).
void TurnAboutVertical(FixedVector& v, float angle)
{
    if (angle == 0)
        return;
    const double c = std::cos(angle), s = std::sin(angle);
    const double x = Metres(v.x), y = Metres(v.y);
    v.x = FixedFromMetres(c * x - s * y);
    v.y = FixedFromMetres(s * x + c * y);
}

} // namespace

const SessionCameraRecord& SessionCamera = MutableSessionCamera;

void ResetSessionCamera()
{
    MutableSessionCamera = SessionCameraRecord{};
    InitMover(MutableSessionCamera.zoomMover, 1.0f, 0.0f);
    InitMover(MutableSessionCamera.panMover, 0.0f, 0.0f);
    ResetZoomKeys();
}

void SetMirrorState(int mode) { MutableSessionCamera.mirrorState = mode; }

void ClearHeadOffset()
{
    for (float& offset : MutableSessionCamera.headOffset)
        offset = 0;
}

Vec3 DriverEyeInCar(const CarObject& car)
{
    Vec3 eye = car.data.driverSeat;
    eye.z += SeatedEyeHeight;
    return eye;
}

void SetInCarCamera(InRaceSession& session, int rear, float timeStep)
{
    SessionCameraRecord& state = MutableSessionCamera;
    CarObject* car = GetSessionViewedCar(session);
    if (!car)
        return;
    const SessionLookRecord look = GetSessionLook(session);
    const int custom = ViewMode == ViewCustom;
    float view[9];
    float lookFactor = 0;
    const Vec3 g = car->step.gValues;
    const float ax = std::atan(g.x), ay = std::atan(g.y), az = std::atan(g.z);
    // The head stays where the seat puts it unless this frame's look moves it.
    ClearHeadOffset();
    if (rear || look.lookState == 4) {
        std::copy(car->rotation.m, car->rotation.m + 9, view);
        for (int row = 0; row < 3; ++row) {
            view[row * 3] = -view[row * 3];
            view[row * 3 + 1] = -view[row * 3 + 1];
        }
    } else {
        float base[9];
        TiltedCarAxes(*car, az, base);
        float external[ExternalCameraValues];
        if (StepExternalCamera(timeStep, external)) {
            // An outside program holds the look, and in the custom view
            // the eye's place as well.
            if (custom)
                std::copy(external, external + 3, state.headOffset);
            state.lookHeading = external[3];
            state.lookPitch = external[4];
            state.lookRoll = external[5];
        } else {
            const int lookFunction = custom ? CustomView.lookFunction : Settings.steerLook;
            DeviceLook turned;
            turned.heading = look.lookAngle;
            turned.pitch = custom ? CustomView.pitch : CustomView.driverPitch;
            ApplyMouseLook(session, lookFunction, look.lookAngle, turned.heading, turned.pitch);
            ApplyDeviceLook(lookFunction, look.lookAngle, turned);
            state.lookHeading = turned.heading;
            state.lookPitch = turned.pitch;
            state.lookRoll = turned.roll;
            std::copy(turned.headOffset, turned.headOffset + 3, state.headOffset);
        }
        float turn[9];
        LookRotation(state.lookHeading, state.lookPitch, state.lookRoll, turn);
        Multiply3(base, turn, view);
        lookFactor = 1.0f - std::fabs(state.lookHeading) / Pi;
    }
    Vec3 eye = DriverEyeInCar(*car);
    if (rear) {
        eye.x = 0;
        eye.y += RearEyeForward;
    } else if (look.lookState == 4) {
        eye.x = 0;
    }
    if (custom) {
        eye = {eye.x + CustomView.x + state.headOffset[0], eye.y + CustomView.y + state.headOffset[1],
               eye.z + CustomView.z + state.headOffset[2]};
        const BodyExtents body = CarBodyExtents(*car);
        state.insideCar = std::fabs(eye.x) < body.halfWidth - InsideMargin && body.rear + InsideMargin < eye.y &&
                          eye.y < body.front - InsideMargin;
        state.drawKind = CustomView.drawKind == 2 ? int(state.insideCar ? CarDrawCustomInCar : CarDrawOutside)
                                                  : CustomView.drawKind;
    } else {
        eye = {eye.x + CustomView.driverX + state.headOffset[0], eye.y + CustomView.driverY + state.headOffset[1],
               eye.z + CustomView.driverZ + state.headOffset[2]};
        state.insideCar = 1;
    }
    if (!custom || CustomView.accelerationShifts) {
        eye.x -= Settings.lspg * lookFactor * ax;
        eye.y -= Settings.fspg * lookFactor * ay;
        eye.z -= Settings.vspg * lookFactor * az;
    }
    Camera& camera = *CurrentCamera;
    camera.followDistance = 65536;
    const float* c = car->rotation.m;
    camera.position.x = car->position.x + FixedFromMetres(c[0] * eye.x + c[1] * eye.y + c[2] * eye.z);
    camera.position.y = car->position.y + FixedFromMetres(c[3] * eye.x + c[4] * eye.y + c[5] * eye.z);
    camera.position.z = car->position.z + FixedFromMetres(c[6] * eye.x + c[7] * eye.y + c[8] * eye.z);
    // The view's rows: its right, up and forward axes, the columns of the
    // view rotation (x right, y forward, z up in the car's way).
    FixedMatrix& m = ViewState.transform.matrix;
    for (int j = 0; j < 3; ++j) {
        m.m[j] = FixedFromMetres(view[j * 3]);
        m.m[3 + j] = FixedFromMetres(view[j * 3 + 2]);
        m.m[6 + j] = FixedFromMetres(view[j * 3 + 1]);
    }
    camera.back = {-m.m[6], -m.m[7], -m.m[8]};
    FixedVector t;
    RotateVector(m, camera.position, t);
    ViewState.transform.translation = -t;
    state.cameraValid = 1;
}

void UpdateCamera(InRaceSession& session, float timeStep)
{
    MutableSessionCamera.cameraValid = 0;
    CarObject* car = GetSessionViewedCar(session);
    if (!car) {
        ViewStartPlace();
        if (MutableSessionCamera.cameraValid)
            BuildViewMatrix();
        return;
    }
    if (ViewMode == ViewDriver || ViewMode == ViewCustom) {
        SetInCarCamera(session, 0, timeStep);
        return;
    }
    MutableSessionCamera.trackCamera = -1;
    if (ViewMode == ViewTrackCamera) {
        if (AimTrackCamera(*car))
            return;
        MutableSessionCamera.zoom = 1.0f;
        FollowTarget(*car, car->position, Settings.fvDist, 0);
        return;
    }
    MutableSessionCamera.zoom = 1.0f;
    FixedVector target = car->position;
    target.z += FixedFromMetres(Settings.fvHeight);
    FollowTarget(*car, target, ViewMode == ViewHeli ? HeliDistance : Settings.fvDist, ViewMode == ViewHeli);
}

void UpdateViewZoom(InRaceSession&, float timeStep)
{
    const bool handZoom = ViewMode == ViewTrackCamera || ViewMode == ViewHeli;
    if (handZoom)
        SteerHandZoom(timeStep);
    if (!MutableSessionCamera.cameraValid) {
        ApplyViewLayout();
        return;
    }
    // The view transform of the outside views comes from the back vector,
    // turned by the pan for this frame's view only.
    float zoom = ViewMode == ViewTrackCamera ? MutableSessionCamera.zoom : 1.0f;
    Camera& camera = *CurrentCamera;
    const FixedVector back = camera.back;
    if (handZoom) {
        zoom *= MutableSessionCamera.zoomMover.value;
        TurnAboutVertical(camera.back, -MutableSessionCamera.panMover.value);
    }
    const float tangent = DerivedSettings.fovTangent;
    EditDerivedSettings([zoom](DerivedSettingsRecord& derived) { derived.fovTangent *= zoom; });
    BuildViewMatrix();
    EditDerivedSettings([tangent](DerivedSettingsRecord& derived) { derived.fovTangent = tangent; });
    camera.back = back;
}
