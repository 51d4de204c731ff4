// The one graphics device: set-up on the chosen adapter and mode with the
// program's default states, display-mode changes, surviving a lost device
// by releasing and recreating the default-pool resources, the scene
// bracket and present.
#include <algorithm>
#include <bit>

#include "core/services.h"
#include "graphics/local.h"
#include "platform/clock.h"
#include "platform/gfx.h"

using namespace platform;

// Keeps the device's life in Gfx, whose state field is 0 with nothing set up, 1 with the graphics
// system and adapter table ready and 2 with a device; shutdown and a failed creation take it back
// to 0. Size, window and sync settings are only stored until FillPresentParams turns them into the
// present parameters that creation and each reset read. A reset runs in a fixed order: release the
// default-pool resources, fill the parameters, reset, recreate. TestDeviceState is where a lost
// device is noticed, so it belongs before the drawing between BeginDeviceScene and
// PresentBackBuffer.
DeviceRecord Gfx;
GfxSystemMaker MakeGfxSystem = platform::CreateNullGfxSystem;

namespace {

// 2 x tan(45 degrees) as the program has always stored it.
const float DefaultWidthFactor = std::bit_cast<float>(0x3FC90FD0u);

int CreateDeviceSystem()
{
    Gfx.system = MakeGfxSystem();
    return Gfx.system ? 0 : -1;
}

void ReleaseDeviceSystem()
{
    if (Gfx.system)
        Gfx.system->Release();
    Gfx.system = nullptr;
}

// Clamps the adapter's stored mode index in place, so a stale index is corrected for later readers
// too: with 5 modes, index 9 becomes 4. Returns nullptr when the adapter has no modes, and callers
// then fall back to fixed values.
DisplayModeRecord* CurrentModeRecord()
{
    AdapterRecord* adapter = GetCurrentAdapter();
    if (adapter->modeCount == 0)
        return nullptr;
    adapter->currentMode = std::clamp(adapter->currentMode, 0, adapter->modeCount - 1);
    return &adapter->modes[adapter->currentMode];
}

// Takes references to the back buffer and its depth surface, which ReleaseBackBufferSurfaces must
// give back before a reset or the device's release. A surface that can't be had is left null, and
// clearing textureTarget records that drawing goes to the back buffer again.
void FetchBackBufferSurfaces()
{
    if (!Gfx.device)
        return;
    if (!GfxSucceeded(Gfx.device->GetBackBuffer(0, &Gfx.backBufferSurface)))
        Gfx.backBufferSurface = nullptr;
    if (!GfxSucceeded(Gfx.device->GetDepthStencilSurface(&Gfx.backDepthSurface)))
        Gfx.backDepthSurface = nullptr;
    Gfx.textureTarget = nullptr;
}

// Direct3D refuses to reset a device while back-buffer references are held. Nulling both pointers
// makes a second call do nothing, as happens when a shutdown follows a release.
void ReleaseBackBufferSurfaces()
{
    if (Gfx.backBufferSurface)
        Gfx.backBufferSurface->Release();
    if (Gfx.backDepthSurface)
        Gfx.backDepthSurface->Release();
    Gfx.backBufferSurface = Gfx.backDepthSurface = nullptr;
}

// The states every new device is given, in the order they are queued.
void QueueDefaultStates()
{
    uint32_t lodBias = FloatAsState(Settings.mip0);
    SetStageStateCached(0, TssMipMapLodBias, lodBias);
    SetStageStateCached(1, TssMipMapLodBias, lodBias);
    static constexpr uint32_t States[][2] = {
        {RsSpecularEnable, 0}, {RsCullMode, CullCcw}, {RsZFunc, CmpLessEqual}, {RsLighting, 0},
        {RsStencilEnable, 0}, {RsClipping, 1}, {RsEdgeAntialias, 0}, {RsClipPlaneEnable, 0},
        {RsVertexBlend, 0}, {RsIndexedVertexBlendEnable, 0}, {RsFogEnable, 0}, {RsLighting, 0},
        {RsAlphaBlendEnable, 0}, {RsSrcBlend, BlendSrcAlpha}, {RsDestBlend, BlendInvSrcAlpha},
        {RsAlphaTestEnable, 0}, {RsAlphaRef, 128}, {RsAlphaFunc, CmpGreaterEqual}, {RsFillMode, FillSolid},
        {RsZEnable, 1}, {RsStencilEnable, 0}, {RsClipping, 1}, {RsEdgeAntialias, 0}, {RsClipPlaneEnable, 0},
        {RsVertexBlend, 0}, {RsIndexedVertexBlendEnable, 0}, {RsFogEnable, 0}, {RsDitherEnable, 1},
        {RsTextureFactor, 0xFFFFFFFFu},
    };
    // The table is queued in order, so for a state listed twice the later entry counts; here the
    // repeats carry equal values.
    for (const auto& state : States)
        SetRenderStateCached(state[0], state[1]);
    // Comes after the table because the table queues RsFogEnable as 0; queued earlier, the fog
    // set-up could be overridden by that entry.
    if (Gfx.fogFlag)
        SetFogColourMode(1);
    SetStageStateCached(0, TssColourOp, TopModulate);
    SetStageStateCached(0, TssColourArg1, TaTexture);
    SetStageStateCached(0, TssColourArg2, TaDiffuse);
    SetStageStateCached(0, TssAlphaOp, TopModulate);
    SetStageStateCached(0, TssAlphaArg1, TaTexture);
    SetStageStateCached(0, TssAlphaArg2, TaDiffuse);
    // Stage 0 multiplies texture by vertex colour, while stages 1 to 3 are switched off but still
    // get filters and their own coordinate set, so stage 2 would read set 2 once enabled.
    for (int stage = 0; stage < 4; ++stage) {
        SetStageStateCached(stage, TssMinFilter, FilterLinear);
        SetStageStateCached(stage, TssMagFilter, FilterLinear);
        SetStageStateCached(stage, TssMipFilter, FilterPoint);
        SetStageStateCached(stage, TssTexCoordIndex, static_cast<uint32_t>(stage));
        if (stage > 0) {
            SetStageStateCached(stage, TssColourOp, TopDisable);
            SetStageStateCached(stage, TssAlphaOp, TopDisable);
        }
    }
    FlushStateCache();
}

// Shared by ResetDevice and the lost-device path. The release must come first, since Direct3D
// fails a reset while default-pool resources exist, and the parameters are filled afresh so that
// settings changed since the last fill take effect.
void ResetWithPresentParams()
{
    ReleaseDefaultPoolResources();
    FillPresentParams(Gfx.lockableBackBuffer);
    Gfx.device->Reset(Gfx.presentParams); // a failure shows again on the next test
    RecreateDefaultPoolResources();
}

} // namespace

void SetGraphicsBackEnd(GfxSystemMaker make) { MakeGfxSystem = make; }

// Only stores the values; a device that already exists keeps its size until the next reset. Call
// it after PreInitDirect3D, which overwrites the size with 800 by 600 and the window flag with 1.
void SetDisplaySettings(int width, int height, int windowed, int multisampleType)
{
    Gfx.width = width;
    Gfx.height = height;
    Gfx.windowed = windowed;
    Gfx.multisampleType = multisampleType;
}

// Takes state from 0 to 1 and does nothing in the other states, so new arguments are ignored once
// set-up has succeeded. On failure state stays 0 and the call can be repeated.
int PreInitDirect3D(int hardwareVertexProcessingAllowed, int depthClass, int fogFlag, int verticalSync,
                    int adapterIndex)
{
    if (Gfx.state != 0)
        return 0;
    if (CreateDeviceSystem() != 0)
        return -1;
    Gfx.hardwareVertexProcessing = hardwareVertexProcessingAllowed;
    Gfx.depthClass = depthClass;
    Gfx.fogFlag = fogFlag;
    FogState.on = fogFlag;
    Gfx.verticalSync = verticalSync;
    // Cleared before EnumerateAdapters runs, so that no class stays marked as available from an
    // earlier set-up.
    for (bool& available : Gfx.depthClassAvailable)
        available = false;
    Gfx.width = 800;
    Gfx.height = 600;
    Gfx.windowed = 1;
    if (!EnumerateAdapters(adapterIndex)) {
        ReleaseDeviceSystem();
        return -2;
    }
    BuildBitRunTables();
    Gfx.state = 1;
    return 0;
}

int SettledDepthClass() { return Gfx.depthClass; }

bool HardwareVertexProcessingInUse() { return Gfx.hardwareVertexProcessing != 0; }

// Builds the parameters from the stored settings and the current mode without touching the device.
// It also records the lockable flag for later resets, the back-buffer format for the format checks
// below, and raises formatChanged even when the format is the same as before.
void FillPresentParams(int lockableBackBuffer)
{
    Gfx.lockableBackBuffer = lockableBackBuffer;
    GfxPresentParams params;
    AdapterRecord* adapter = GetCurrentAdapter();
    DisplayModeRecord* mode = CurrentModeRecord();
    // A minimised window can report a size of 0, so each side is at least 8 pixels: 0 by 600 gives
    // 8 by 600. Gfx.width and Gfx.height keep the values they were given.
    params.backBufferWidth = static_cast<uint32_t>(std::max(8, Gfx.width));
    params.backBufferHeight = static_cast<uint32_t>(std::max(8, Gfx.height));
    // A windowed back buffer follows the desktop's format; the mode's own format counts only full
    // screen.
    params.backBufferFormat = Gfx.windowed || !mode ? adapter->desktopFormat : mode->format;
    Gfx.backBufferFormat = params.backBufferFormat;
    Gfx.formatChanged = 1;
    params.backBufferCount = 1;
    params.swapEffect = SwapDiscard;
    params.deviceWindow = Gfx.window;
    params.windowed = Gfx.windowed != 0;
    params.enableAutoDepthStencil = true;
    params.autoDepthStencilFormat = mode ? mode->depthFormat : FmtD16;
    params.flags = lockableBackBuffer ? PresentFlagLockableBackBuffer : 0;
    params.multiSampleType = MultiSampleNone;
    // Multisampling is used only if the adapter accepts it for this format and window state. When
    // 4 samples are refused, the device gets none, while Gfx.multisampleType still holds 4 and is
    // tried again at the next fill.
    if (Gfx.multisampleType > 1 && Gfx.system &&
        GfxSucceeded(Gfx.system->CheckDeviceMultiSampleType(adapter->ordinal, DeviceHal, params.backBufferFormat,
                                                            params.windowed,
                                                            static_cast<uint32_t>(Gfx.multisampleType))))
        params.multiSampleType = static_cast<uint32_t>(Gfx.multisampleType);
    // Interval and refresh rate are set for full screen only, so the vertical-sync switch changes
    // nothing in a window. With sync on there are two back buffers, letting drawing go on while
    // one waits for the display.
    if (!Gfx.windowed) {
        params.backBufferCount = Gfx.verticalSync ? 2 : 1;
        params.presentationInterval = Gfx.verticalSync ? PresentIntervalOne : PresentIntervalImmediate;
        params.fullScreenRefreshRate = mode ? mode->refreshRate : 0;
    }
    Gfx.presentParams = params;
}

// Loads vertex shader constants 92 (all ones), 93 (halves with a fourth component of 1) and 95
// (zeros). A reset loses shader constants, so RecreateDefaultPoolResources calls this again.
void SetStandardShaderConstants()
{
    if (!Gfx.device)
        return;
    static constexpr float Half[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    static constexpr float Zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    static constexpr float One[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    Gfx.device->SetVertexShaderConstant(93, Half, 1);
    Gfx.device->SetVertexShaderConstant(95, Zero, 1);
    Gfx.device->SetVertexShaderConstant(92, One, 1);
}

// Works from state 1 after PreInitDirect3D, or from state 0, where it first builds the system and,
// if the table is empty, the adapters. With a device already there it returns 0 and ignores its
// arguments.
int CreateRenderDevice(void* window, int lockableBackBuffer, int modeIndex)
{
    if (Gfx.state == 2)
        return 0;
    if (Gfx.state == 0) {
        if (CreateDeviceSystem() != 0)
            return -1;
        // A device needs the adapter table; without pre-initialisation the
        // first adapter is enumerated here.
        if (MutableAdapterTable.count == 0 && !EnumerateAdapters(0)) {
            ReleaseDeviceSystem();
            return -1;
        }
        BuildBitRunTables();
        Gfx.state = 1;
    }
    Gfx.window = window;
    AdapterRecord* adapter = GetCurrentAdapter();
    // The inner max keeps the upper bound at 0 when there are no modes; std::clamp is undefined if
    // its upper bound lies below the lower one.
    if (modeIndex != -1)
        adapter->currentMode = std::clamp(modeIndex, 0, std::max(0, adapter->modeCount - 1));
    FillPresentParams(lockableBackBuffer);
    DisplayModeRecord* mode = CurrentModeRecord();
    // Without a mode record, software vertex processing is asked for, as it needs nothing from the
    // hardware.
    uint32_t behaviour = mode ? mode->behaviourFlags : CreateSoftwareVertexProcessing;
    GfxDevice* device = nullptr;
    if (!GfxSucceeded(Gfx.system->CreateDevice(adapter->ordinal, DeviceHal, window, behaviour, Gfx.presentParams,
                                               &device))) {
        LogLine("Can't Create Device");
        // Failure undoes pre-initialisation as well, so with state 0 the next call has to build
        // the graphics system again.
        ReleaseDeviceSystem();
        FreeAdapterTable();
        Gfx.state = 0;
        return -1;
    }
    Gfx.device = device;
    FetchBackBufferSurfaces();
    device->GetDeviceCaps(Gfx.caps);
    // A shader version holds the major number in bits 8 to 15 and the minor in bits 0 to 7:
    // 0xFFFF0104 gives pixel shader 1 and 4. The upper half only marks the shader kind and is
    // masked off.
    Gfx.pixelShaderMajor = static_cast<int>((Gfx.caps.pixelShaderVersion >> 8) & 0xFF);
    Gfx.pixelShaderMinor = static_cast<int>(Gfx.caps.pixelShaderVersion & 0xFF);
    Gfx.vertexShaderMajor = static_cast<int>((Gfx.caps.vertexShaderVersion >> 8) & 0xFF);
    Gfx.vertexShaderMinor = static_cast<int>(Gfx.caps.vertexShaderVersion & 0xFF);

    ReadDeviceStates();
    QueueDefaultStates();
    SetStandardShaderConstants();

    Gfx.inScene = false;
    InitTextureRegistry();
    InitMaterials();
    SetProjection(DefaultWidthFactor, 10.0f, 1000.0f);
    ResetWorldMatrix();
    SetViewport(0, 0, 0, 0);
    CreateBatchBuffers();
    Gfx.state = 2;
    return 0;
}

// Resources go before the device and the device before the system that made it. From state 1 there
// is no device, so only the adapter table and the system are freed. FreeAllGraphics gets 0 so that
// it doesn't make new batch buffers on a device about to go.
void ShutdownDirect3D()
{
    if (Gfx.state == 0)
        return;
    FreeAdapterTable();
    if (Gfx.device) {
        FreeAllGraphics(0);
        EndDeviceScene();
        EndRenderToTexture();
        FreeAllMeshes();
        FreeAllMaterials(0);
        FreeAllTextures(0);
        FreeAllVertexBuffers();
        FreeAllIndexBuffers();
        ReleaseDepthSurfaces();
        DeleteVertexShaders();
        CloseStateCache();
        ReleaseBackBufferSurfaces();
        Gfx.device->Release();
        Gfx.device = nullptr;
    }
    ReleaseDeviceSystem();
    Gfx.state = 0;
}

// Without a device the settings are stored for creation and modeIndex is ignored. Otherwise the
// device is reset only if a setting or the mode index differs; -1 keeps the current mode, so then
// the settings alone decide.
void ChangeDisplayMode(int width, int height, int modeIndex, int windowed, int multisampleType)
{
    // Compared before SetDisplaySettings overwrites the old values, after which everything would
    // look unchanged.
    bool unchanged = width == Gfx.width && height == Gfx.height && windowed == Gfx.windowed &&
                     multisampleType == Gfx.multisampleType;
    if (!Gfx.device) {
        SetDisplaySettings(width, height, windowed, multisampleType);
        return;
    }
    AdapterRecord* adapter = GetCurrentAdapter();
    if (modeIndex == -1) {
        if (unchanged)
            return;
    } else if (modeIndex != adapter->currentMode) {
        adapter->currentMode = std::clamp(modeIndex, 0, std::max(0, adapter->modeCount - 1));
    } else if (unchanged) {
        return;
    }
    ReleaseDefaultPoolResources();
    SetDisplaySettings(width, height, windowed, multisampleType);
    FillPresentParams(Gfx.lockableBackBuffer);
    Gfx.device->Reset(Gfx.presentParams); // a failure shows again on the next test
    RecreateDefaultPoolResources();
    // The reset may have changed the target's size, so the viewport is set to the whole target
    // again.
    SetViewport(0, 0, 0, 0);
}

void ResetDevice()
{
    if (!Gfx.device)
        return;
    ResetWithPresentParams();
    SetViewport(0, 0, 0, 0);
}

// A lost device can't be reset yet, so the call waits 50 ms to keep a polling loop from spinning.
// Once the device reports that it can be reset, that is done here, but the answer is still false:
// the next call tests whether the reset worked.
bool TestDeviceState()
{
    if (!Gfx.device)
        return false;
    switch (Gfx.device->TestCooperativeLevel()) {
    case GfxResult::Ok:
        return true;
    case GfxResult::DeviceLost:
        SleepMs(50);
        return false;
    case GfxResult::DeviceNotReset:
        ResetWithPresentParams();
        return false;
    default:
        return false;
    }
}

// The scene ends first because ending it draws the pending batches, which needs their dynamic
// buffers and the current target. All of these must be gone before Reset is called.
void ReleaseDefaultPoolResources()
{
    EndDeviceScene();
    EndRenderToTexture();
    ReleaseBackBufferSurfaces();
    ReleaseDepthSurfaces();
    ReleaseDynamicBuffers();
    ReleaseRenderTargets();
    DeleteVertexShaders();
}

void RecreateDefaultPoolResources()
{
    ReapplyStates();
    RecreateDynamicBuffers();
    RecreateRenderTargets();
    // A reset unbinds shaders and textures, so the remembered shader and material are forgotten;
    // otherwise a later bind of the same one could be taken for already done.
    VertexShaderTable.lastSet = NoShaderSet;
    CurrentMaterial = nullptr;
    SetStandardShaderConstants();
    ResetWorldMatrix();
    if (Gfx.device) {
        // Shows one black frame, so that the undefined contents of the new buffers don't reach the
        // screen. The platform prefix is needed because this program's ClearTarget function hides
        // the constant of that name.
        Gfx.device->Clear(0, nullptr, platform::ClearTarget | platform::ClearZBuffer, 0, 1.0f, 0);
        Gfx.device->Present();
    }
    FetchBackBufferSurfaces();
}

// Does nothing inside an open scene, so nested calls don't open a second one. Textures, stages,
// material, world matrix and lights are put back to their defaults, so nothing carries over from
// the last scene.
void BeginDeviceScene()
{
    if (Gfx.inScene || !Gfx.device)
        return;
    Gfx.device->BeginScene();
    Gfx.inScene = true;
    SetStageTexture(0, nullptr);
    SetStageTexture(1, nullptr);
    ResetStageSetup();
    BindMaterialForDrawing(DefaultMaterial);
    ResetWorldMatrix();
    ResetLightSetup();
}

// Batches are drawn while the scene is still open, as Direct3D accepts draw calls only between
// BeginScene and EndScene; states still queued are then sent. Outside a scene it returns at once,
// leaving any batch as it is.
void EndDeviceScene()
{
    if (!Gfx.inScene)
        return;
    FlushBatches();
    FlushStateCache();
    if (Gfx.device)
        Gfx.device->EndScene();
    Gfx.inScene = false;
}

// Closes an open scene first, since presenting inside one is an error. The result isn't checked
// here: a lost device shows at the next TestDeviceState.
void PresentBackBuffer()
{
    if (Gfx.inScene)
        EndDeviceScene();
    if (Gfx.device)
        Gfx.device->Present();
}

void ClearTarget(uint32_t colour, int flags)
{
    if (!Gfx.device)
        return;
    // Maps the program's bits to the device's: 3 clears colour and depth, while 0 or 4 leaves
    // nothing to clear and the device isn't called.
    uint32_t clear = ((flags & 1) ? platform::ClearTarget : 0u) | ((flags & 2) ? platform::ClearZBuffer : 0u);
    if (clear)
        Gfx.device->Clear(0, nullptr, clear, colour, 1.0f, 0);
}

// Pending triangles are drawn by EndDeviceScene before their buffers, materials and textures are
// freed. The device itself stays, and batches can be used again only if recreateBatches asked for
// new buffers.
void FreeAllGraphics(int recreateBatches)
{
    EndDeviceScene();
    EndRenderToTexture();
    FreeBatchBuffers();
    FreeAllMeshes();
    FreeAllMaterials(recreateBatches);
    ForgetBuiltinMaterials();
    FreeAllTextures(recreateBatches);
    FreeAllVertexBuffers();
    FreeAllIndexBuffers();
    ReleaseDepthSurfaces();
    if (recreateBatches)
        CreateBatchBuffers();
}

bool DeviceExists() { return Gfx.device != nullptr; }
int DeviceWidth() { return Gfx.width; }
int DeviceHeight() { return Gfx.height; }
int DeviceWindowed() { return Gfx.windowed; }
int DeviceMultisampleType() { return Gfx.multisampleType; }

// Tests against the format recorded by the last FillPresentParams. Counts of 0 and 1 mean no
// multisampling and give false.
bool MultisampleTypeUsable(int samples)
{
    const AdapterRecord* adapter = GetCurrentAdapter();
    if (Gfx.system == nullptr || samples < 2)
        return false;
    return GfxSucceeded(Gfx.system->CheckDeviceMultiSampleType(adapter->ordinal, DeviceHal, Gfx.backBufferFormat,
                                                               Gfx.windowed != 0, static_cast<uint32_t>(samples)));
}

bool DepthClassUsable(int depthClass)
{
    // The range test comes first to keep the index inside the four flags; -1, the automatic
    // choice, therefore gives false.
    return depthClass >= 0 && depthClass < 4 && Gfx.depthClassAvailable[depthClass];
}

int DepthClassInUse() { return Gfx.depthClass; }
void SetDeviceHaze(int on) { Gfx.fogFlag = on; }
// Read by FillPresentParams, so it has no effect until the next reset.
void SetDeviceVerticalSync(int on) { Gfx.verticalSync = on; }
uint32_t DeviceBackBufferFormat() { return Gfx.backBufferFormat; }

// Points at the record inside Gfx rather than a copy, so a held pointer sees new values after
// another device is created.
const GfxCaps* DeviceCaps() { return Gfx.device ? &Gfx.caps : nullptr; }

bool DeviceTextureFormatUsable(uint32_t format)
{
    if (!Gfx.device || !Gfx.system)
        return false;
    AdapterRecord* adapter = GetCurrentAdapter();
    return GfxSucceeded(Gfx.system->CheckDeviceFormat(adapter->ordinal, DeviceHal, Gfx.backBufferFormat, 0,
                                                      ResourceTexture, format));
}

int TakeBackBufferFormatChanged()
{
    int changed = Gfx.formatChanged;
    Gfx.formatChanged = 0;
    return changed;
}
