// The free camera of the layout editor: heading and pitch turned by the
// mouse, the view smoothed by seven movers stepped with the simulation,
// keys that fly it over the ground, zoom, and the ground point under the
// mouse.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "graphics/local.h"

// Holds the zoom, the mode and the movers, while the camera itself is reached through
// CurrentCamera. Edits write the camera's angles and position; SmoothCamera turns these into the
// movers' targets, StepCameraMovers advances them, and ApplyCameraMove copies the eased values
// back into the camera.
FreeCameraRecord FreeCamera;

namespace {

constexpr float Pi = std::numbers::pi_v<float>;
// A full turn is 65536 units, so 16384 is a quarter turn, about 1.571 rad.
constexpr float AngleToRadians = 2 * Pi / 65536.0f;
constexpr float RadiansToAngle = 10430.0f;
// Pitch stays within 85 degrees of level.
constexpr int PitchLimit = 15474;
// Mouse turning, angle units per pixel.
constexpr int HeadingPerPixel = 36;
constexpr int PitchPerPixel = 18;
// Zoom steps of the wheel.
constexpr float ZoomOut = 1.0625f;
// The inverse of ZoomOut, about 16/17, so one step out and one step in bring the distance back.
constexpr float ZoomIn = 61680.0f / 65536.0f;
// Zoom needs a back vector this far from level (16.16).
constexpr int32_t ZoomLevelBand = 512;
// A pick ray must point this much downwards to meet the ground.
constexpr float PickMinDown = -0.02f;
// "Editor Soft " is held to this range of seconds.
constexpr float SoftMin = 0.1f, SoftMax = 2.5f;
// Bits of the settings the mouse reads.
constexpr int ScreenFlagInvertMouse = 16;
constexpr int EditorOptionZoomToGround = 1;
// ArrowHeldGame order.
constexpr int ArrowUp = 0, ArrowDown = 1, ArrowRight = 2, ArrowLeft = 3;

// The free camera view's light-state table (null: every object) and the
// bit of its lateral band.
const uint8_t* ViewLightTable = nullptr;
uint8_t ViewLightBit = 1;

float Metres(int32_t raw) { return static_cast<float>(raw) / 65536.0f; }
// Rounds to the nearest 1/65536 m: 1.5 m gives 98304. The 32-bit result holds a little under 32768
// m either way.
int32_t Raw(float metres) { return static_cast<int32_t>(std::lround(double(metres) * 65536.0)); }

// The camera's back vector, position and roll in the movers' units.
void CameraValues(float values[FreeCameraMoverCount])
{
    const Camera& camera = *CurrentCamera;
    // Indexing from MoverBackX and MoverX relies on the x, y and z movers of each group following
    // one another.
    for (int i = 0; i < 3; ++i) {
        values[MoverBackX + i] = Metres(camera.back[i].raw);
        values[MoverX + i] = Metres(camera.position[i].raw);
    }
    values[MoverRoll] = camera.roll * AngleToRadians;
}

// The camera takes the movers' current values.
void TakeMoverValues()
{
    Camera& camera = *CurrentCamera;
    const Mover* m = FreeCamera.movers;
    FixedVector back = MakeFixedVector(Raw(m[MoverBackX].value), Raw(m[MoverBackY].value), Raw(m[MoverBackZ].value));
    // The three components are eased separately, so the vector is not of unit length on the way:
    // halfway from (1, 0, 0) to (0, 1, 0) it is (0.5, 0.5, 0), about 0.71 long. Heading and pitch
    // are left alone and keep the direction asked for.
    NormaliseOrUp(back, camera.back);
    camera.position = MakeFixedVector(Raw(m[MoverX].value), Raw(m[MoverY].value), Raw(m[MoverZ].value));
    camera.roll = static_cast<int16_t>(std::lround(m[MoverRoll].value * RadiansToAngle));
}

// Moves the camera by metres.
void MoveCamera(float dx, float dy, float dz)
{
    FixedVector& p = CurrentCamera->position;
    p = MakeFixedVector(p.x.raw + Raw(dx), p.y.raw + Raw(dy), p.z.raw + Raw(dz));
}

// The ground point at height under a client pixel.
int PickAt(float pixelX, float pixelY, float height, FixedVector& point)
{
    Vec3 world;
    CameraRayThroughPixel(pixelX, pixelY, world);
    // On failure the point is left unwritten. Written this way round, the test also rejects a NaN.
    if (!(world.z < PickMinDown))
        return 0;
    const Camera& camera = *CurrentCamera;
    const float px = Metres(camera.position.x.raw), py = Metres(camera.position.y.raw),
                pz = Metres(camera.position.z.raw);
    // The ray's length to the plane: from 10 m up to height 0 with world.z at -0.5 it is -10 /
    // -0.5 = 20 m.
    const float along = (height - pz) / world.z;
    point = MakeFixedVector(Raw(px + world.x * along), Raw(py + world.y * along), Raw(height));
    return 1;
}

} // namespace

// The switch to DefaultCamera must come first, since setting the pitch works on CurrentCamera.
// That camera's heading and position stay as they were.
void TakeFreeCamera(int16_t pitch)
{
    CurrentCamera = &DefaultCamera;
    DefaultCamera.roll = 0;
    SetFreeCameraPitch(pitch);
}

FixedVector FreeCameraEye() { return CurrentCamera->position; }

// Writes the camera and not the movers, so ApplyCameraMove puts the old height back unless
// StartCameraMove or SmoothCamera has picked up the new one first.
void SetFreeCameraEyeHeight(float height) { CurrentCamera->position.z = Fixed(Raw(height)); }

int16_t FreeCameraPitch() { return CurrentCamera->pitch; }

int16_t FreeCameraHeading() { return CurrentCamera->heading; }

void SetFreeCameraPitch(int16_t pitch)
{
    CurrentCamera->pitch = pitch;
    CameraDirFromAngles();
}

// The back vector comes from heading and pitch alone, so it needs no rebuilding here.
void SetFreeCameraRoll(int16_t roll) { CurrentCamera->roll = roll; }

void ShiftFreeCameraEye(const FixedVector& by) { CurrentCamera->position += by; }

// Puts the editor's field of view in place just for the building of the matrix. The usual tangent
// is copied beforehand and restored after, so later readers of the settings don't see the change.
void BuildEditorView()
{
    const float tangent = DerivedSettings.fovTangent;
    const float editor = DerivedSettings.editorFovTangent;
    EditDerivedSettings([editor](DerivedSettingsRecord& derived) { derived.fovTangent = editor; });
    BuildViewMatrix();
    EditDerivedSettings([tangent](DerivedSettingsRecord& derived) { derived.fovTangent = tangent; });
}

void CameraRayThroughPixel(float pixelX, float pixelY, Vec3& direction)
{
    const Camera& camera = *CurrentCamera;
    float w = static_cast<float>(ScreenSize.client.width), h = static_cast<float>(ScreenSize.client.height);
    // With no client area to measure, the device's size stands in and keeps the divisions below
    // from dividing by zero.
    if (w <= 0 || h <= 0) {
        w = static_cast<float>(DeviceWidth());
        h = static_cast<float>(DeviceHeight());
    }
    const float k = DerivedSettings.editorFovTangent;
    // Both axes are divided by the width, which keeps pixels square. With k = 1 in a window of
    // 1000 by 800, the centre gives (0, 0), the right edge x = 0.5 and the top edge y = 0.4; y is
    // flipped because pixels count downwards.
    float ray[3] = {(pixelX - w / 2) / w * k, (h / 2 - pixelY) / w * k, 1.0f};
    const float length = std::sqrt(ray[0] * ray[0] + ray[1] * ray[1] + ray[2] * ray[2]);
    for (float& c : ray)
        c /= length;
    // The view is rolled after it is aimed (BuildViewMatrix): the pixel's
    // ray is turned back by the roll into the unrolled camera's axes.
    if (camera.roll != 0) {
        const double angle = double(camera.roll) * (2.0 * 3.14159265358979323846 / 65536.0);
        const float c = float(std::cos(angle)), s = float(std::sin(angle));
        const float x = ray[0], y = ray[1];
        ray[0] = c * x + s * y;
        ray[1] = -s * x + c * y;
    }
    // The camera's axes in floats, from the back vector.
    const float bx = Metres(camera.back.x.raw), by = Metres(camera.back.y.raw), bz = Metres(camera.back.z.raw);
    // The length of the back vector's level part; the floor keeps the divisions finite when the
    // camera looks straight up or down. For back (0, 0.8, 0.6), g is 0.8, right is (-1, 0, 0) and
    // up is (0, -0.6, 0.8).
    const float g = std::max(std::sqrt(bx * bx + by * by), 1e-6f);
    const float right[3] = {-by / g, bx / g, 0.0f};
    const float up[3] = {-bx * bz / g, -by * bz / g, g};
    const float forward[3] = {-bx, -by, -bz};
    float world[3];
    for (int i = 0; i < 3; ++i)
        world[i] = ray[0] * right[i] + ray[1] * up[i] + ray[2] * forward[i];
    direction = {world[0], world[1], world[2]};
}

// Must run after a change of heading, pitch or zoom for the back vector and follow distance to
// agree with it. With both angles zero the back vector is +y, so the camera looks along -y.
void CameraDirFromAngles()
{
    Camera& camera = *CurrentCamera;
    camera.followDistance = Raw(FreeCamera.zoom);
    FixedMatrix turn;
    RotationZX(turn, camera.heading, camera.pitch);
    RotateVector(turn, MakeFixedVector(0, 65536, 0), camera.back);
}

// Sets every mover, the roll's included, at rest on the camera's present values. The view jumps
// there without easing, and any move under way is dropped.
void StartCameraMove()
{
    CameraDirFromAngles();
    float values[FreeCameraMoverCount];
    CameraValues(values);
    for (int i = 0; i < FreeCameraMoverCount; ++i)
        InitMover(FreeCamera.movers[i], values[i], 0);
}

// The camera must hold the wanted position on entry: it is read as the new target and then
// overwritten with the eased one. The roll gets no new target, so its mover's value replaces
// whatever the camera's roll was.
void SmoothCamera()
{
    CameraDirFromAngles();
    float values[FreeCameraMoverCount];
    CameraValues(values);
    const float soft = std::clamp(Settings.editorSoft, SoftMin, SoftMax);
    // Easing the back vector instead of the heading avoids a long way round where the 16-bit angle
    // wraps.
    for (int i = MoverBackX; i <= MoverZ; ++i)
        StartMove(FreeCamera.movers[i], values[i], 0, soft);
    TakeMoverValues();
}

// The camera does not change until ApplyCameraMove copies the values over.
void StepCameraMovers(float timeStep)
{
    for (Mover& mover : FreeCamera.movers)
        StepMover(mover, timeStep);
}

void ApplyCameraMove() { TakeMoverValues(); }

// While the movers steer the view, this gives their targets, the place where the camera will come
// to rest, and not the eased place now on screen. In mode 2 or when paused the camera's own values
// are returned.
void GetCameraPosition(FixedVector& position, FixedVector& back)
{
    if (FreeCamera.editorMode == 2 || FreeCamera.paused) {
        position = CurrentCamera->position;
        back = CurrentCamera->back;
        return;
    }
    const Mover* m = FreeCamera.movers;
    position = MakeFixedVector(Raw(m[MoverX].target), Raw(m[MoverY].target), Raw(m[MoverZ].target));
    back = MakeFixedVector(Raw(m[MoverBackX].target), Raw(m[MoverBackY].target), Raw(m[MoverBackZ].target));
}

void GetCameraMoveRate(Vec3& rate)
{
    rate = {FreeCamera.movers[MoverX].rate, FreeCamera.movers[MoverY].rate, FreeCamera.movers[MoverZ].rate};
}

// Lets the camera glide on from a given speed. StartCameraMove goes first because it sets all
// rates to zero; the position movers then get theirs back.
void StartCameraMoveAtRate(const Vec3& rate, float time)
{
    StartCameraMove();
    const float r[3] = {rate.x, rate.y, rate.z};
    const float soft = std::clamp(Settings.editorSoft, SoftMin, SoftMax);
    for (int i = 0; i < 3; ++i) {
        Mover& mover = FreeCamera.movers[MoverX + i];
        InitMover(mover, mover.value, r[i]);
        // The target is the distance covered when slowing evenly to a stop over time: 10 m/s for 2
        // s gives 10 m. The easing itself lasts soft seconds.
        StartMove(mover, mover.value + r[i] * time / 2, 0, soft);
    }
}

void MoveFreeCamera(float speed) { MoveFreeCameraFor(speed, static_cast<float>(GameTime.frameStepMs) * 0.001f); }

void MoveFreeCameraFor(float speed, float t)
{
    Camera& camera = *CurrentCamera;
    const float height = Metres(camera.position.z.raw);
    const uint8_t* arrows = InputState.arrowHeldGame;
    const int forwardKey = arrows[ArrowUp] ? 1 : 0, backKey = arrows[ArrowDown] ? 1 : 0;
    if (InputState.ctrlHeld) {
        // Height by keys, in the overhead mode only.
        if (FreeCamera.editorMode == 2) {
            // The height is scaled by a power of the time, so the result does not depend on the
            // frame rate: two steps of 0.5 s double it twice, the same as 4 for one second. Both
            // keys together cancel out.
            float scale = 1.0f;
            if (forwardKey)
                scale *= std::pow(4.0f, t);
            if (backKey)
                scale *= std::pow(0.25f, t);
            camera.position.z = Fixed(Raw(height * scale));
        }
        return;
    }
    const float s = t * static_cast<float>((arrows[ArrowRight] ? 1 : 0) - (arrows[ArrowLeft] ? 1 : 0));
    const float f = t * static_cast<float>(forwardKey - backKey);
    if (s == 0 && f == 0)
        return;
    // Overhead, the speed grows with height so the ground passes at a similar pace on screen: 50 m
    // up gives a factor of 100, and below 0.5 m it stays at 1.
    if (FreeCamera.editorMode == 2)
        speed *= std::max(std::fabs(2 * height), 1.0f);
    float fx = -Metres(camera.back.x.raw), fy = -Metres(camera.back.y.raw);
    const float length = std::sqrt(fx * fx + fy * fy);
    // Looking straight up or down leaves no level direction to fly along.
    if (length <= 0)
        return;
    fx /= length;
    fy /= length;
    // Forward along the level look direction, sideways to its right.
    MoveCamera(fx * speed * f + fy * speed * s, fy * speed * f - fx * speed * s, 0);
}

// Right drag turns, both buttons or the wheel zoom in mode 2, and left drag pans; the first case
// that fits handles the event. Only the camera and the zoom change here: the back vector follows
// in CameraDirFromAngles.
void FreeCameraMouse(const MouseEvent& event)
{
    Camera& camera = *CurrentCamera;
    const bool ctrl = InputState.ctrlHeld || (event.press & 4);
    const bool both = event.leftHeld && event.rightHeld;
    int dx = event.dx, dy = event.dy;
    if (event.rightHeld && !event.leftHeld && !ctrl) {
        if (Settings.screenFlags & ScreenFlagInvertMouse) {
            dx = -dx;
            dy = -dy;
        }
        const int lower = FreeCamera.editorMode == 1 ? 0 : -PitchLimit;
        // The cast lets the heading wrap round the full turn: 32767 + 36 becomes -32733. The pitch
        // is clamped before its cast and so cannot wrap.
        camera.heading = static_cast<int16_t>(camera.heading + HeadingPerPixel * dx);
        camera.pitch = static_cast<int16_t>(std::clamp(camera.pitch - PitchPerPixel * dy, lower, PitchLimit));
        return;
    }
    const bool wheel = event.wheel != 0;
    // The band around level also keeps the division by back.z below away from zero.
    if (FreeCamera.editorMode == 2 && (both || wheel) && (camera.back.z.raw < -ZoomLevelBand ||
                                                           camera.back.z.raw > ZoomLevelBand)) {
        const float h = static_cast<float>(ScreenSize.client.height > 0 ? ScreenSize.client.height : DeviceHeight());
        // Without a wheel step the drag sets the factor: 20 pixels down in a window 600 high gives
        // 660 / 600 = 1.1.
        const float factor = event.wheel == 2 ? ZoomOut : event.wheel == 1 ? ZoomIn : (h + 3.0f * dy) / h;
        float along;
        if (!(Settings.editorOptions & EditorOptionZoomToGround)) {
            const float before = FreeCamera.zoom;
            FreeCamera.zoom *= factor;
            // Moving along the back vector by the change in zoom keeps the point looked at in
            // place: 100 m zoomed out one step is 106.25 m, so the camera backs off 6.25 m.
            along = FreeCamera.zoom - before;
        } else {
            // Here the distance is measured to height 0 along the view and the stored zoom stays
            // as it is. From 50 m up with back.z 0.5, k is 100; one step out moves 6.25 m back and
            // so 3.125 m up, to 53.125 m.
            const float k = Metres(camera.position.z.raw) / Metres(camera.back.z.raw);
            along = k * factor - k;
        }
        MoveCamera(Metres(camera.back.x.raw) * along, Metres(camera.back.y.raw) * along,
                   Metres(camera.back.z.raw) * along);
        return;
    }
    const bool pan = (event.leftHeld && !event.rightHeld) || (FreeCamera.editorMode != 2 && (both || wheel));
    if (!pan)
        return;
    // The ground under the mouse follows the mouse.
    FixedVector before, now;
    const int* mouse = InputState.lastMousePixel;
    const float x = static_cast<float>(mouse[0]), y = static_cast<float>(mouse[1]);
    // The last mouse pixel must already include this event's movement, as the earlier one is found
    // by subtracting it. If either ray misses the ground, the camera stays put.
    if (!PickAt(x - dx, y - dy, FreeCamera.groundHeight, before) || !PickAt(x, y, FreeCamera.groundHeight, now))
        return;
    // If the mouse went from ground x = 10 to x = 12, the camera moves by -2 and the pixel shows
    // 10 again. Both points share one height, so z does not change.
    camera.position += before - now;
}

int PickGroundPointAtHeight(FixedVector& point, float height)
{
    const int* mouse = InputState.lastMousePixel;
    return PickAt(static_cast<float>(mouse[0]), static_cast<float>(mouse[1]), height, point);
}

// Keeps the pointer without copying the table, so the table must outlive its use here. Band 3
// gives bit value 8; bands outside 0 to 7 take the nearest end.
void SetFreeCameraLightStates(const uint8_t* table, int band)
{
    ViewLightTable = table;
    ViewLightBit = uint8_t(1u << std::clamp(band, 0, 7));
}

const uint8_t* FreeCameraLightTable() { return ViewLightTable; }
uint8_t FreeCameraLightBit() { return ViewLightBit; }
