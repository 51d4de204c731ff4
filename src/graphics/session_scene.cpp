// The session's frame as graphics draws it: the level of detail of busy
// grids, the camera of the view, the frame begun with the sky, and the
// scene in its fixed order (every car in its draw kind with its name tag,
// then the world with the skid marks near the viewed car, then the dust
// and smoke) under the haze of the world's light scheme; and the hooks
// through which the session asks for it.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

#include "graphics/gauges_local.h"
#include "graphics/local.h"
#include "graphics/scene_haze.h"
#include "session/services.h"
#include "vehicle/services.h"
#include "world/services.h"

namespace {

float MutableLodFactor = 1.0f;
int MutableCarsDrawnCount = 0;
SessionDrawTimesRecord MutableSessionDrawTimes;
// The drawing the next scene runs once (SetOneShotDrawHook); null: none.
// Lives until a scene runs it or the tables are reset.
void (*OneShotDrawHook)() = nullptr;

// The level of detail falls over this many cars drawn beyond the first
// few, which cost nothing worth saving.
constexpr int LodFreeCars = 4;
constexpr float LodCarSpan = 124.0f;
constexpr float LeastLodFactor = 0.1f;
// The draw distance is never stretched more than this by a low factor.
constexpr float GreatestDistanceStretch = 10.0f;

// Runs the one-shot drawing over the scene just drawn and forgets it
// first, so that a drawing that sets itself again runs in the next scene.
void RunOneShotDrawHook()
{
    void (*draw)() = OneShotDrawHook;
    OneShotDrawHook = nullptr;
    if (draw != nullptr)
        draw();
}

double MillisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

float FovTangentOfDegrees(float degrees)
{
    return 2.0f * std::tan(degrees * std::numbers::pi_v<float> / 360.0f);
}

// The in-car views' projection: the custom view with its own field of
// view (its wide one on a window spanning three screens).
void SetUpInCarView()
{
    if (ViewMode != ViewCustom || !IsCustomViewActive()) {
        ApplyViewLayout();
        return;
    }
    const float tangent = DerivedSettings.fovTangent;
    const float fov = DerivedSettings.wideScreen ? CustomView.wideFieldOfView : CustomView.fieldOfView;
    EditDerivedSettings([fov](DerivedSettingsRecord& derived) { derived.fovTangent = FovTangentOfDegrees(fov); });
    ApplyViewLayout();
    EditDerivedSettings([tangent](DerivedSettingsRecord& derived) { derived.fovTangent = tangent; });
}

// The draw kind of the viewed car in the view.
int ViewedCarDrawKind()
{
    switch (ViewMode) {
    case ViewDriver: return CarDrawCockpit;
    case ViewCustom: return SessionCamera.drawKind;
    default: return CarDrawOutside;
    }
}

// The draw-distance factor of the frame: the main factor stretched by a
// low level-of-detail factor, at most ten times.
void StretchDrawDistance(float by)
{
    DisplayPassRecord pass = DisplayPass;
    pass.lodFactor /= std::max(by, 1.0f / GreatestDistanceStretch);
    SetDisplayPass(pass);
}

void SetDrawDistanceFactor(float factor)
{
    DisplayPassRecord pass = DisplayPass;
    pass.lodFactor = factor;
    SetDisplayPass(pass);
}

// The mirror modes of the in-car views (bit 1 the real mirror, bit 2 the
// virtual one): the driver's view takes "Mirror Internal", the custom view
// its own (only the virtual mirror unless its eye shows the cockpit);
// looking to a side keeps only the real mirror, and the look-back control
// may ask for the virtual one.
constexpr int RealMirror = RealMirrorMode, VirtualMirror = VirtualMirrorMode;
int MirrorModeOf(const SessionLookRecord& look)
{
    int mode = 0;
    if (ViewMode == ViewDriver)
        mode = Settings.mirrorInternal;
    else if (ViewMode == ViewCustom)
        mode = CustomView.drawKind < 2 ? CustomView.mirrorMode & VirtualMirror : CustomView.mirrorMode;
    if (look.lookState >= 1 && look.lookState <= 3)
        mode &= RealMirror;
    if (look.rearMirrorRequest)
        mode |= VirtualMirror;
    return mode;
}

// The mirror's window in its 512 x 512 target: a band across the middle,
// centred, as wide as the target.
constexpr int MirrorTop = 128, MirrorBottom = 384, MirrorSide = 512;
// The view backwards into the mirror's target, drawn before the main view:
// the viewed car left out, with less detail (the draw distance divided by
// "Mirr LOD", and rubber, flags and trees switched one step further off).
// Returns the target drawn, null when none.
TextureRecord* DrawMirrorPass(InRaceSession& session, const SessionLookRecord& look, float timeStep)
{
    if (look.lookState == 4 || !GetSessionViewedCar(session))
        return nullptr;
    const int mode = MirrorModeOf(look);
    SetMirrorState(mode);
    if (mode == 0)
        return nullptr;
    TextureRecord* target = FindTexture(mode == VirtualMirror ? "MIRROR~V" : "MIRROR~T");
    if (!target || !BeginRenderToTexture(target, 1))
        return nullptr;
    const SettingsRecord kept = Settings;
    EditSettings([](SettingsRecord& settings) {
        settings.noRubber <<= 1;
        settings.noFlags <<= 1;
        settings.noTrees <<= 1;
    });
    const DisplayPassRecord pass = DisplayPass;
    StretchDrawDistance(Settings.mirrLod);
    BeginDeviceScene();
    const Camera& camera = *CurrentCamera;
    ClearTarget(MakeColour(camera.sky[0], camera.sky[1], camera.sky[2]), 3);
    SetInCarCamera(session, 1, timeStep);
    SetUpView(0, MirrorTop, MirrorSide, MirrorBottom, MirrorSide / 2, MirrorSide / 2);
    DrawSessionScene(session, 1, 0);
    EndRenderToTexture();
    SetDisplayPass(pass);
    EditSettings([&kept](SettingsRecord& settings) {
        settings.noRubber = kept.noRubber;
        settings.noFlags = kept.noFlags;
        settings.noTrees = kept.noTrees;
    });
    return target;
}

void SessionStarted()
{
    CurrentCamera = &DefaultCamera;
    ResetSessionCamera();
    SetUpDashGauges();
    ResetExternalCamera();
    SetBackgroundMode(BackgroundRaceScene);
}

void SessionEnded(int lastViewMode)
{
    if (lastViewMode == ViewDriver || lastViewMode == ViewCustom)
        EndBackgroundMode();
    EndBackgroundMode();
    ResetSessionCamera();
    ResetExternalCamera();
    MutableLodFactor = 1.0f;
    MutableCarsDrawnCount = 0;
}

void ViewModeChanged(InRaceSession&, int oldMode, int mode)
{
    if (oldMode == ViewDriver || oldMode == ViewCustom)
        EndBackgroundMode();
    if (mode == ViewDriver || mode == ViewCustom)
        SetBackgroundMode(BackgroundInCar);
    ResetSessionCamera();
}

// The viewed car's in-car settings, and in the "fol" view a camera that
// starts one metre behind it.
void ViewCarRefreshed(InRaceSession& session)
{
    CarObject* car = GetSessionViewedCar(session);
    if (car) {
        if (ViewMode == ViewDriver || ViewMode == ViewCustom)
            LoadCustomView(car->data.shortCode);
        if (ViewMode == ViewFollow) {
            const float* m = car->rotation.m;
            CurrentCamera->position = car->position - FixedVector{FixedFromMetres(m[1]), FixedFromMetres(m[4]), Fixed(0)};
        }
    }
    UpdateFovTangent();
}


} // namespace

const float& LodFactor = MutableLodFactor;
const int& CarsDrawnCount = MutableCarsDrawnCount;
const SessionDrawTimesRecord& SessionDrawTimes = MutableSessionDrawTimes;

float ComputeLodFactor(int carsDrawn, int cameraOnCar, float dynamicLod)
{
    if (!cameraOnCar || dynamicLod == 0.0f)
        return 1.0f;
    const float t = std::min(1.0f, float(carsDrawn - LodFreeCars) / LodCarSpan);
    const float v = std::min(1.0f, 1.0f - t * dynamicLod);
    return std::max(LeastLodFactor, v * v);
}

void DrawSessionScene(InRaceSession& session, int mirrorPass, int freeCamera)
{
    SetSceneHaze();
    RedrawPlateTextures();
    const DisplayPassRecord pass = DisplayPass;
    StretchDrawDistance(MutableLodFactor);
    CarObject* viewed = GetSessionViewedCar(session);
    // Tags show with the race's display, not over the entry screen's
    // background replay.
    const int tagsShown = SessionDisplayWords.hudMode == HudShown && !GetSessionLook(session).backgroundReplay;
    // Every pass makes its own tags: none is left from a car not drawn in it.
    for (int slot = 0; slot < NameTagSlots; ++slot)
        ClearNameTag(slot);
    // The cars' shadows, before the cars so that they fall on cars as well
    // as on the world; the viewed car casts none in the mirror's view nor
    // when drawn from inside (but in the custom view as its data says).
    const bool viewedShadowless =
        mirrorPass || (!freeCamera && viewed && !CarModeCastsShadow(*viewed, ViewedCarDrawKind()));
    SelectShadowCars(viewedShadowless ? viewed : nullptr);
    SetDisplayPass(pass);
    if (Race* race = CurrentRace) {
        for (int slot = 0; slot < RaceSlotsInUse(*race); ++slot) {
            CarObject* car = GetRaceSlotCar(*race, slot);
            if (!car)
                continue;
            int kind = CarDrawOutside;
            if (car == viewed && !freeCamera) {
                if (mirrorPass)
                    continue;
                kind = ViewedCarDrawKind();
            }
            int32_t distance = 0;
            CarDrawReport report;
            DrawCar(*car, kind, &distance, &report);
            if (report.drawn)
                ++MutableCarsDrawnCount;
            UpdateSceneNameTag(slot, !tagsShown || (car == viewed && !IsCameraOffCar()), mirrorPass);
        }
    }
    DrawQueuedMeshBlocks();
    if (CurrentWorld) {
        DrawMovedSolids(*const_cast<World*>(CurrentWorld));
        int firstNode = 0, endNode = 0;
        FindTrackMarkWindow(GetCurrentPath(), viewed, ViewMode == ViewDriver || ViewMode == ViewCustom, mirrorPass,
                            firstNode, endNode);
        ResetLightSetup();
        SortDrawable* racingLine = RacingLineDrawer(PrepareRacingLineDisplay(viewed), firstNode, endNode);
        ViewLightStates seen = FindViewLightStates(GetCurrentPath(), freeCamera ? nullptr : viewed,
                                                   IsCameraOffCar(), CurrentCamera->position.z);
        if (freeCamera)
            seen = {FreeCameraLightTable(), FreeCameraLightBit()};
        DrawWorld(*const_cast<World*>(CurrentWorld), seen.table, seen.bit, racingLine, firstNode, endNode);
    }
    ForgetShadowCars();
    DrawParticles();
    DrawNameTagTexts();
}

void SetOneShotDrawHook(void (*draw)()) { OneShotDrawHook = draw; }

void DrawSessionFrame(InRaceSession& session)
{
    const auto start = std::chrono::steady_clock::now();
    const int top = TopBackgroundMode();
    const bool sceneDrawn = top != BackgroundPicture && top != BackgroundBusy && top != BackgroundAmbient &&
                            CurrentWorld && !IsWorldLoading() && !DisplayPass.frameBegun && !DisplayPass.skipDrawing;
    const SessionLookRecord look = GetSessionLook(session);
    const int cameraOnCar = GetSessionViewedCar(session) && !IsCameraOffCar();
    MutableLodFactor = ComputeLodFactor(MutableCarsDrawnCount, cameraOnCar, Settings.dynamicLod);
    MutableCarsDrawnCount = 0;
    if (!sceneDrawn)
        return;
    CurrentCamera = &DefaultCamera;
    const float timeStep = float(GameTime.frameStepMs) * 0.001f;
    StartDashboardFrame();
    TextureRecord* mirror = nullptr;
    if (!look.freeCamera) {
        mirror = DrawMirrorPass(session, look, timeStep);
        // The car's own dashboard into its clock texture, which its model
        // shows in the cockpit.
        // A wheel-mounted dashboard also asks for the centre inset, which
        // shows it unless the car's steering wheel is drawn.
        const CarObject* viewed = GetSessionViewedCar(session);
        TextureRecord* inset = nullptr;
        if (viewed && look.lookState != 4 && IsDashboardShown())
            inset = DrawDashboard(*viewed, GetSessionFps());
        RequestDashboardInset(viewed, inset);
    } else {
        RequestDashboardInset(nullptr, nullptr);
    }
    if (look.freeCamera) {
        BuildEditorView();
    } else {
        if (!GetSessionInputHooks().isChildOpen(GetSessionOwner(session)))
            ApplyZoomKeys(!InputState.shiftHeld);
        UpdateCamera(session, timeStep);
        if (ViewMode == ViewDriver || ViewMode == ViewCustom)
            SetUpInCarView();
        else
            UpdateViewZoom(session, timeStep);
    }
    BeginFrameWithSky(1);
    if (!DisplayPass.frameBegun)
        BeginFrame();
    const auto sceneStart = std::chrono::steady_clock::now();
    MutableSessionDrawTimes.cameraMs = MillisecondsSince(start);
    // A view zoomed in shows the far world large: its detail is chosen as
    // for that much nearer, for this scene only.
    const float zoom = CurrentCamera->halfWidthFactor;
    const float unzoomedFactor = DisplayPass.lodFactor;
    if (zoom > 0 && zoom < 1)
        SetDrawDistanceFactor(unzoomedFactor * zoom);
    DrawSessionScene(session, 0, look.freeCamera);
    SetDrawDistanceFactor(unzoomedFactor);
    MutableSessionDrawTimes.sceneMs = MillisecondsSince(sceneStart);
    RunOneShotDrawHook();
    DrawViewMirrorFrame(mirror, SessionCamera.mirrorState, look.lookState);
    DrawDashboardInset();
    DrawRaceHud(session, GetSessionOwner(session));
    MutableSessionDrawTimes.hudMs = HudDrawMs;
    MutableSessionDrawTimes.dashboardMs = DashboardDrawMs;
}

void ResetSessionViewTables()
{
    ResetSessionCamera();
    ResetExternalCamera();
    SetDefaultViews();
    MutableLodFactor = 1.0f;
    MutableCarsDrawnCount = 0;
    MutableSessionDrawTimes = SessionDrawTimesRecord{};
    OneShotDrawHook = nullptr;
}

void InstallSessionDrawHooks()
{
    SessionDrawHooks hooks;
    hooks.sessionStarted = SessionStarted;
    hooks.sessionEnded = SessionEnded;
    hooks.viewModeChanged = ViewModeChanged;
    hooks.viewCarRefreshed = ViewCarRefreshed;
    hooks.releaseExternalCamera = ReleaseExternalCamera;
    hooks.drawFrame = DrawSessionFrame;
    hooks.drawKnowledgeRibbon = DrawKnowledgeRibbon;
    hooks.drawQuickHud = [](InRaceSession& session) {
        DrawQuickHud(GetSessionViewedCar(session), GetSessionOwner(session));
    };
    hooks.cameraPosition = [](FixedVector& position) {
        if (!CurrentCamera)
            return 0;
        position = CurrentCamera->position;
        return 1;
    };
    SetSessionDrawHooks(hooks);
}
