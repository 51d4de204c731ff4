// Where the subsystems meet: each higher subsystem installs its hooks into
// the ones below it, and the shell installs its own into core.
#include "app/services.h"
#include "core/services.h"
#include "devices/services.h"
#include "graphics/services.h"
#include "net/services.h"
#include "session/services.h"
#include "ui/services.h"
#include "world/services.h"

namespace {

// A new light scheme, or a new texture size of the graphics options,
// changes everything drawn: with graphics on, the light maps and every
// graphics resource are freed and made again, the looping sound paused
// meanwhile.
void RebuildForLightScheme()
{
    const int soundWasPlaying = StopLoopingSound();
    if (ProgramMode.graphicsOn) {
        FreeLightMapTextures();
        FreeAllGraphics(1);
        RebuildGraphicsResources();
    }
    if (soundWasPlaying)
        RestartLoopingSound();
}

// Into the world: what a change of its lighting asks of the whole program.
void InstallAppWorldHooks()
{
    WorldDrawHooks draw = GetWorldDrawHooks();
    draw.rebuildLightScheme = RebuildForLightScheme;
    SetWorldDrawHooks(draw);
}

// Into the session: what its keys ask of the shell.
void InstallAppSessionHooks()
{
    SessionInputHooks keys = GetSessionInputHooks();
    keys.requestControllerReinit = RequestControllerReinit;
    keys.centreCursor = CentreCursor;
    SetSessionInputHooks(keys);
}

// The settings key of a quick mode (SHIFT + F9 to F12).
ScreenModeSetting SettingsRecord::*const QuickModeSettings[4] = {&SettingsRecord::infoF9, &SettingsRecord::infoF10,
                                                                 &SettingsRecord::infoF11, &SettingsRecord::infoF12};

// SHIFT + F9 to F12 take the mode, and their setting its depth, refresh
// rate and size.
void AssignQuickMode(int key, int mode)
{
    const AdapterRecord* adapter = GetCurrentAdapter();
    if (key < 0 || key >= 4 || mode < 0 || mode >= adapter->modeCount)
        return;
    Shell.quickModeIndex[key] = mode;
    const DisplayModeRecord& record = adapter->modes[mode];
    const ScreenModeSetting setting{record.sixteenBit, record.refreshRate, static_cast<int>(record.width),
                                    static_cast<int>(record.height)};
    EditSettings([&](SettingsRecord& s) { s.*QuickModeSettings[key] = setting; });
}

// Into the options tabs: the display modes, the device's capabilities, the
// rebuild after a texture option and the pointer clip.
void InstallAppOptionsHooks()
{
    OptionsHooks hooks;
    hooks.fullScreenMode = [] { return Shell.fullScreenModeIndex; };
    hooks.inWindow = [] { return Settings.startWindowed != 0; };
    hooks.requestFullScreenMode = RequestFullScreenMode;
    hooks.quickMode = [](int key) { return key >= 0 && key < 4 ? Shell.quickModeIndex[key] : -1; };
    hooks.assignQuickMode = AssignQuickMode;
    hooks.reportGraphicsCaps = ReportGraphicsCaps;
    hooks.rebuildGraphics = RebuildForLightScheme;
    hooks.applyCursorClip = ApplyCursorClip;
    SetOptionsHooks(hooks);
}

// Into the text commands: the message list, the controls, the custom view
// and the root screen.
void InstallAppCommandHooks()
{
    CommandHooks hooks = GetCommandHooks();
    hooks.addHiddenMessage = [](const char* text) { AddHiddenMessage(text, 7); };
    hooks.controlName = GetControlName;
    hooks.axisName = GetAxisFunctionName;
    hooks.keyCode = GetKeyCode;
    hooks.reservedKeyText = GetReservedKeyText;
    hooks.assignKey = AssignKey;
    hooks.assignButton = AssignButton;
    hooks.assignAxis = AssignAxis;
    hooks.setAxisInvert = SetAxisOption;
    hooks.setWheelTurn = [](float degrees) {
        ControlsSettingsRecord settings = ControlsSettings;
        settings.wheelTurn = degrees;
        ChangeControlsSettings(settings);
    };
    hooks.loadKeyboardSteering = LoadKeyboardSteering;
    hooks.saveKeyboardSteering = SaveKeyboardSteering;
    hooks.saveCustomView = [] { SaveCustomView(); };
    hooks.isRootIdle = IsRootIdle;
    hooks.openRaceSetupFromRoot = OpenRaceSetupFromRoot;
    hooks.simulateKeyPress = [](int ctrl, int shift, int alt, int key) { SimulateKeyPress(ctrl, shift, alt, key); };
    hooks.isIdleForFileRequest = IsIdleForFileRequest;
    hooks.requestReplay = [](const char* name, int multiplayer) {
        RequestReplayLoad(RootState.screen, name, multiplayer);
    };
    SetCommandHooks(hooks);
}

} // namespace

void InstallAppCoreHooks()
{
    ShellHooks hooks = GetShellHooks();
    hooks.requestQuit = BeginQuit;
    hooks.quitReturnTarget = [] { return Shell.quitReturnTarget; };
    hooks.quitWithExitCode = QuitWithExitCode;
    SetShellHooks(hooks);
    ControlsHooks controls;
    controls.simulateKeyPress = SimulateKeyPress;
    controls.addQuad = AddQuad;
    controls.flushQuads = FlushQuadBatch;
    SetControlsHooks(controls);
}

void InstallSubsystemHooks()
{
    // Into core: the interface's messages and measures, and the owners of
    // parts of the settings.
    InstallUiCoreHooks();
    InstallNetCoreHooks();
    InstallGraphicsCoreHooks();
    InstallDevicesCoreHooks();
    // Into the world: the drawing of its models and the interface's messages.
    InstallGraphicsWorldHooks();
    InstallUiWorldHooks();
    InstallSessionWorldHooks();
    // Into graphics: the interface's messages.
    InstallUiGraphicsHooks();
    // Into the session: the network, the interface, sound and the skin
    // files.
    InstallNetSessionHooks();
    InstallUiSessionHooks();
    InstallDevicesSessionHooks();
    InstallGraphicsSessionHooks();
    // The layout editor runs within the session's drawing installed above.
    InstallLayoutEditorHooks();
    // Into the vehicle: what the cars ask of the world, the race, drawing,
    // the controls, the messages and the network.
    InstallWorldVehicleHooks();
    InstallSessionVehicleHooks();
    InstallGraphicsVehicleHooks();
    InstallDevicesVehicleHooks();
    InstallUiVehicleHooks();
    InstallNetVehicleHooks();
    InstallNetUiHooks();
    InstallAppCoreHooks();
    InstallAppWorldHooks();
    InstallAppSessionHooks();
    InstallAppOptionsHooks();
    InstallNetCommandHooks();
    InstallAppCommandHooks();
}
