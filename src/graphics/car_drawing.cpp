// Drawing one car for the current camera: the view test, its distance and
// view factors, the level of detail its distance calls for, the body mesh
// block of that level and its wheels, steered and turned by their spin.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "graphics/car_links.h"
#include "graphics/light_grid.h"
#include "graphics/local.h"
#include "session/services.h"
#include "vehicle/services.h"

namespace {

constexpr int32_t OneMetre = 65536;
// Tyres keep their full segment count while the near radius (6 m times
// the side view factor) is beyond the detail distance.
constexpr int FullWheelSegments = 24;
constexpr int32_t NearWheelRadius = 6;
constexpr int MinimumWheelSegments = 8;
// Numbers the wheel meshes "WHL%d"; lives for the whole run.
int WheelMeshCounter = 0;
// The wheel mesh's dark grey.
constexpr uint32_t WheelColour = 0xFF202020u;
constexpr int WheelSides = 8;
// Suspension links are drawn nearer than this (28 m).
constexpr int32_t LinkDetailDistance = 28 * OneMetre;
// The light of the car being drawn: its place's light on the path, set up
// afresh for each car. Lives for the whole run.
LightMappedSetup CarLighting;

// The D3D world matrix (row vectors) of a rotation given for column
// vectors (row-major 3 x 3) and a translation in metres.
Matrix44 WorldMatrixOf(const float r[9], float x, float y, float z)
{
    Matrix44 m = IdentityMatrix44();
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            m.m[i][j] = r[j * 3 + i];
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

// The wheel's plain mesh: an eight-sided drum of the axle's tyre radius and
// width about the x axis, its two ends shallow cones meeting at the centre.
NamedMesh* BuildWheelMesh(const Axle& axle)
{
    char name[24];
    std::snprintf(name, sizeof name, "WHL%d", WheelMeshCounter++);
    NamedMesh* mesh = GetMesh(name);
    SetMeshPartCount(mesh, 1, 1);
    SetMeshPartMaterial(mesh, 0, CreateMaterial(nullptr, 0, 0, 0, 0, nullptr), MeshVertexTypeOfMaterial);
    BeginMeshBlock(mesh);
    MeshPart* part = &mesh->parts[0];
    const float halfWidth = FixedToMetres(Fixed(axle.drawWidth)) / 2, radius = axle.tyreRadius;
    MeshVertex centre;
    centre.diffuse = WheelColour;
    const int centreIndex = AddMeshVertex(part, centre);
    int outer[WheelSides], inner[WheelSides];
    for (int i = 0; i < WheelSides; i++) {
        const float a = -static_cast<float>(i) * static_cast<float>(M_PI) / 4;
        MeshVertex v;
        v.y = radius * std::cos(a);
        v.z = radius * std::sin(a);
        v.ny = std::cos(a);
        v.nz = std::sin(a);
        v.diffuse = WheelColour;
        v.x = -halfWidth;
        inner[i] = AddMeshVertex(part, v);
        v.x = halfWidth;
        outer[i] = AddMeshVertex(part, v);
    }
    for (int i = 0; i < WheelSides; i++) {
        const int j = (i + 1) % WheelSides;
        AddMeshTriangle(part, outer[i], inner[i], outer[j]);
        AddMeshTriangle(part, outer[j], inner[i], inner[j]);
        AddMeshTriangle(part, inner[j], inner[i], centreIndex);
        AddMeshTriangle(part, outer[i], outer[j], centreIndex);
    }
    EndMeshBlock(mesh);
    FinishMesh(mesh);
    // Its bounds, which place its shadow.
    const float box[6] = {-halfWidth, -radius, -radius, halfWidth, radius, radius};
    std::copy(box, box + 6, mesh->box);
    return mesh;
}

NamedMesh* WheelMeshOf(CarObject& car, const Wheel& wheel)
{
    const int axle = wheel.axleIndex & 1;
    NamedMesh*& mesh = car.drawing.wheelMeshes[axle];
    if (!mesh)
        mesh = BuildWheelMesh(car.axles[axle]);
    return mesh;
}

// The wheel's turn in the car's axes with the outer face of its tyre and
// rim (+x of the wheel's meshes) towards the car's side: a wheel on the
// left is turned half round about the vertical, before the same steering
// and spin as its partner on the right.
Matrix44 WheelTurn(const Wheel& wheel)
{
    Matrix44 turn = WheelOrientation(wheel.steerAxis, wheel.steerAngle, wheel.side, wheel.spinAngle);
    if (wheel.side < 0)
        for (int i = 0; i < 2; i++)
            for (int j = 0; j < 3; j++)
                turn.m[i][j] = -turn.m[i][j];
    return turn;
}

// The tyre swept from its profile in eye space, for the wheel at its turn.
void DrawWheelTyre(const CarObject& car, const Wheel& wheel, const Axle& axle, const Matrix44& turn, int segments)
{
    Vec3 axes[3];
    for (int k = 0; k < 3; k++)
        axes[k] = WorldToEyeAxes(Rotate(car.rotation, Vec3{turn.m[k][0], turn.m[k][1], turn.m[k][2]}));
    const Vec3 centre = WorldToEyeAxes(OffsetFromFixed(car.position - CurrentCamera->position) +
                                       Rotate(car.rotation, wheel.hubPoint));
    // The compound's maker's marks on the outer sidewall.
    const int logo = std::clamp(axle.tyreType, 0, 7) + 1;
    DrawTyre(wheel, car, axes, centre, 0, axle, 1, logo, 1, segments);
}

// The wheels at their hubs, each steered and turned by its spin: near
// enough, a tyre from its profile round a spoked rim; else the plain
// eight-sided wheel.
int DrawCarWheels(CarObject& car, const Matrix44& body, int32_t detailDistance, int32_t sideFactor)
{
    const int segments = WheelSegmentCount(detailDistance, sideFactor);
    for (int i = 0; i < car.wheelCount; i++) {
        const Wheel& wheel = car.wheels[i];
        const Axle& axle = car.axles[wheel.axleIndex & 1];
        const Matrix44 turn = WheelTurn(wheel);
        const Matrix44 world = CarWheelMatrix(car, i, body);
        NamedMesh* mesh = nullptr;
        if (segments >= MinimumWheelSegments) {
            AxleWheelDrawing& drawing = AxleWheelDrawingOf(car, axle);
            DrawWheelTyre(car, wheel, axle, turn, segments);
            mesh = drawing.rimMesh;
        } else {
            mesh = WheelMeshOf(car, wheel);
        }
        // The rim or the plain wheel waits for the body, which hides most
        // of it.
        QueueWheelPart(mesh, world);
    }
    return segments;
}

// The spare wheel the car carries at its place in the car's frame, fixed
// to the body and turned a quarter turn about the vertical, so that its
// axle runs along the car and its outer face looks back: its tyre alone,
// its segment count from how much of the car's end faces the eye; too few
// and the first wheel's plain eight-sided mesh stands for it. Returns the
// segment count, 0 for the plain form, -1 when the car carries none.
int DrawCarSpareWheel(CarObject& car, const Matrix44& body, int32_t detailDistance, int32_t endFactor)
{
    if (!(car.data.dataFlags & CarDataSpareWheel) || car.wheelCount < 1)
        return -1;
    const Wheel& wheel = car.wheels[0];
    const Axle& axle = car.axles[wheel.axleIndex & 1];
    // A quarter turn clockwise seen from above: the wheel's axle (x) along
    // the car's rear (-y).
    Matrix44 place = IdentityMatrix44();
    place.m[0][0] = 0;
    place.m[0][1] = -1;
    place.m[1][0] = 1;
    place.m[1][1] = 0;
    const Vec3& at = car.data.spareWheelPosition;
    const int segments = WheelSegmentCount(detailDistance, endFactor);
    if (segments >= MinimumWheelSegments) {
        AxleWheelDrawingOf(car, axle);
        Vec3 axes[3];
        for (int k = 0; k < 3; k++)
            axes[k] = WorldToEyeAxes(Rotate(car.rotation, Vec3{place.m[k][0], place.m[k][1], place.m[k][2]}));
        const Vec3 centre =
            WorldToEyeAxes(OffsetFromFixed(car.position - CurrentCamera->position) + Rotate(car.rotation, at));
        const int logo = std::clamp(axle.tyreType, 0, 7) + 1;
        DrawTyre(wheel, car, axes, centre, 0, axle, 0, logo, 1, segments);
        return segments;
    }
    place.m[3][0] = at.x;
    place.m[3][1] = at.y;
    place.m[3][2] = at.z;
    Matrix44 world;
    MultiplyMatrix44(world, place, body);
    QueueWheelPart(WheelMeshOf(car, wheel), world);
    return 0;
}

// Online, a car is seen once it is drawn from its own cockpit, while the
// multiplayer speed-up is off or the camera is off the cars, or once its
// distance (16.16, shortened by the view's zoom) less what the viewed car's
// speed and its own differ by (m/s, as metres) is within "MP Draw Dist":
// from then on the car's step simulates it in full near the viewed car.
void MarkCarSeen(CarObject& car, int mode, int32_t distance)
{
    if (car.drawing.seen || !GetCarNetHooks().isOnline())
        return;
    // The camera is on no car only in a session's views.
    const bool cameraOffCar = CurrentSession && IsCameraOffCar();
    bool seen = mode == CarDrawCockpit || mode == CarDrawCustomInCar || !Settings.mpSpeedupOpt || cameraOffCar;
    if (!seen) {
        const float zoom = std::min(SessionCamera.zoom, 1.0f);
        const int64_t zoomDistance = std::max<int64_t>(int64_t(double(distance) * zoom), OneMetre);
        const CarObject* viewed = CurrentSession ? GetSessionViewedCar(*CurrentSession) : nullptr;
        const double speedGap = std::fabs(double(viewed ? viewed->step.speed : 0.0f) - double(car.step.speed));
        seen = double(zoomDistance) - speedGap * OneMetre < double(Settings.mpDrawDist) * OneMetre;
    }
    if (seen)
        car.drawing.seen = 1;
}

} // namespace

Matrix44 CarWheelMatrix(const CarObject& car, int wheel, const Matrix44& body)
{
    const Wheel& w = car.wheels[wheel];
    Matrix44 place = WheelTurn(w);
    place.m[3][0] = w.hubPoint.x;
    place.m[3][1] = w.hubPoint.y;
    place.m[3][2] = w.hubPoint.z;
    Matrix44 world;
    MultiplyMatrix44(world, place, body);
    return world;
}

NamedMesh* CarWheelMesh(CarObject& car, int wheel) { return WheelMeshOf(car, car.wheels[wheel]); }

Matrix44 CarBodyMatrix(const CarObject& car)
{
    return WorldMatrixOf(car.rotation.m, FixedToMetres(car.position.x), FixedToMetres(car.position.y),
                         FixedToMetres(car.position.z));
}

int ChooseCarLevel(const int32_t* levelDistances, int levelCount, int32_t detailDistance)
{
    for (int level = 0; level < levelCount; level++)
        if (levelDistances[level] >= detailDistance)
            return level;
    return -1;
}

int WheelSegmentCount(int32_t detailDistance, int32_t sideFactor)
{
    const int64_t nearRadius = int64_t(NearWheelRadius) * sideFactor;
    if (nearRadius >= detailDistance)
        return FullWheelSegments;
    const int64_t segments = FullWheelSegments * nearRadius / std::max<int32_t>(detailDistance, 1);
    const int rounded = static_cast<int>(segments) & ~3;
    return rounded < MinimumWheelSegments ? 0 : rounded;
}

Matrix44 WheelOrientation(const Vec3& steerAxis, float steerAngle, float side, float spinAngle)
{
    // Steering: a turn by the steer angle about the steer axis (Rodrigues).
    float axis[3] = {steerAxis.x, steerAxis.y, steerAxis.z};
    const float length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    if (length > 0)
        for (float& a : axis)
            a /= length;
    else
        axis[2] = 1;
    const float c = std::cos(steerAngle), s = std::sin(steerAngle), t = 1 - c;
    const float x = axis[0], y = axis[1], z = axis[2];
    const float steer[9] = {t * x * x + c,     t * x * y - s * z, t * x * z + s * y,
                            t * x * y + s * z, t * y * y + c,     t * y * z - s * x,
                            t * x * z - s * y, t * y * z + s * x, t * z * z + c};
    // Spin about the axle (the x axis); a wheel on the left turns the
    // other way about its mesh's axis, as it faces the other way.
    const float a = -spinAngle * (side < 0 ? -1.0f : 1.0f);
    const float spin[9] = {1, 0, 0, 0, std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a)};
    float r[9];
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            r[i * 3 + j] = steer[i * 3] * spin[j] + steer[i * 3 + 1] * spin[3 + j] + steer[i * 3 + 2] * spin[6 + j];
    return WorldMatrixOf(r, 0, 0, 0);
}

void DrawCar(CarObject& car, int askedMode, int32_t* distanceOut, CarDrawReport* report)
{
    CarDrawReport done;
    car.drawing.drawn = 0;
    // The force display shows every car by its wheels, its driver and its
    // forces, without its body.
    const int forceDisplay = SessionDisplayWords.forceDisplay ? 1 : 0;
    const int mode = forceDisplay ? int(CarDrawWheelsOnly) : askedMode;
    const Camera& camera = *CurrentCamera;
    FixedVector viewPosition;
    RotateVector(ViewState.transform.matrix, car.position - camera.position, viewPosition);
    const int32_t radius = static_cast<int32_t>(std::max(car.radius, 1.0f) * OneMetre);
    const int measured = mode != CarDrawCockpit && mode != CarDrawCustomInCar;
    int32_t distance = 0, sideFactor = 0, endFactor = 0, topFactor = 0;
    if (measured) {
        distance = IntLength3(viewPosition.x.raw, viewPosition.y.raw, viewPosition.z.raw);
        if (distanceOut)
            *distanceOut = distance;
        if (distance > OneMetre) {
            // How much of the car's side faces the eye: the view direction
            // along the car's first (sideways) axis.
            const FixedVector toCar = car.position - camera.position;
            const float along = (car.rotation.m[0] * FixedToMetres(toCar.x) + car.rotation.m[3] * FixedToMetres(toCar.y) +
                                 car.rotation.m[6] * FixedToMetres(toCar.z)) /
                                FixedToMetres(Fixed(distance));
            sideFactor = static_cast<int32_t>(std::fabs(along) * OneMetre);
            // How much of its end: along its second (forward) axis.
            const float lengthwise = (car.rotation.m[1] * FixedToMetres(toCar.x) +
                                      car.rotation.m[4] * FixedToMetres(toCar.y) +
                                      car.rotation.m[7] * FixedToMetres(toCar.z)) /
                                     FixedToMetres(Fixed(distance));
            endFactor = static_cast<int32_t>(std::fabs(lengthwise) * OneMetre);
            // And how much of its top: along its third (up) axis.
            const float up = (car.rotation.m[2] * FixedToMetres(toCar.x) + car.rotation.m[5] * FixedToMetres(toCar.y) +
                              car.rotation.m[8] * FixedToMetres(toCar.z)) /
                             FixedToMetres(Fixed(distance));
            topFactor = static_cast<int32_t>(std::fabs(up) * OneMetre);
        }
    }
    if (report)
        *report = done;
    if (askedMode >= CarDrawCockpit && SphereClipMask(viewPosition, radius) == ClipOutside)
        return;
    car.drawing.drawn = 1;
    // The detail the distance calls for, scaled by the pass's draw-distance
    // factor (its setting, busy grids, the mirror, a zoomed view).
    const int32_t detailDistance =
        std::max<int32_t>(static_cast<int32_t>(float(distance) * DisplayPass.lodFactor), OneMetre);
    MarkCarSeen(car, mode, distance);
    if (!car.data.bodyModel)
        return;
    const ObjectModel& model = *car.data.bodyModel;
    const int levels = std::clamp<int>(model.levelCount, 1, MaxModelLevels);
    const int level = measured ? ChooseCarLevel(model.levelDistance, levels, detailDistance) : 0;
    if (level < 0 || mode == CarDrawHidden)
        return;
    // A car driven on another computer whose records stopped (frozen)
    // stands where it was last heard of: it is not drawn. One waiting for
    // its first record stands at the place its reset gave it and is.
    if (car.net.remote && car.net.remoteState == 1)
        return;
    done.drawn = 1;
    if (CarGraphicsStale(car))
        ReleaseCarGraphics(car);
    LoadCarSkinLayers(car);

    const Matrix44 body = CarBodyMatrix(car);
    const bool lastOfSeveral = levels > 1 && level == levels - 1;
    if (mode == CarDrawWheelsOnly || (mode == CarDrawOutside && !lastOfSeveral) || mode == CarDrawCockpit ||
        mode == CarDrawCustomInCar)
    {
        done.wheelSegments = DrawCarWheels(car, body, detailDistance, sideFactor);
        done.spareWheelSegments = DrawCarSpareWheel(car, body, detailDistance, endFactor);
        done.wheelsDrawn = 1;
    }
    if (mode >= CarDrawCockpit && car.drawing.bodyMesh) {
        SetWorldMatrix(body);
        SetUpCarLighting(car, CarLighting);
        SetLightSetup(&CarLighting);
        // Other cars' shadows multiply over the body where they may fall.
        const uint32_t shadows = CarShadowMask(car);
        MarkMeshBlock(car.drawing.bodyMesh, level, int(shadows));
        if (shadows)
            DrawShadowedBlocks(car.drawing.bodyMesh, 0);
        else
            DrawMarkedBlocks(car.drawing.bodyMesh, 0);
        done.level = level;
        // The lit lamps over their lenses; the last, coarsest level has none.
        if (level != levels - 1)
            done.lampsLit = DrawCarLamps(car, level, levels);
        // The windows go after everything solid, the cabin seen through them.
        LeaveCarGlass(car, body, level, CarLighting, std::max(distance, 0));
    }
    // Near enough (the body at its finest level), its plain parts and
    // mirrors, drawn with the wheels' rims once the body is.
    if (level == 0)
        done.partsDrawn = QueueCarParts(car, mode, detailDistance, body);
    DrawCarPartQueue();
    ResetWorldMatrix();
    ResetLightSetup();
    // Near enough (the body at its finest level), the suspension links
    // and the driver in his seat; in the force display the driver at any
    // distance his figure has a level for.
    if (level == 0 && mode >= CarDrawCockpit && (car.data.dataFlags & CarDataLinks) &&
        detailDistance < LinkDetailDistance)
        done.linksDrawn = DrawCarLinks(car, 0, detailDistance, topFactor);
    if ((level == 0 && mode >= CarDrawCockpit) || forceDisplay) {
        done.steeringWheelDrawn = DrawCarSteeringWheel(car, mode, detailDistance, topFactor);
        done.driverDrawn = DrawCarDriver(car, mode, detailDistance);
        done.passengersDrawn = DrawCarPassengers(car, mode, detailDistance);
    }
    if (forceDisplay)
        done.forcesDrawn = DrawCarForces(car);
    if (report)
        *report = done;
}
