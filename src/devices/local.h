// Sound and input devices: declarations shared only inside the subsystem.
#pragma once

#include "devices/services.h"

// A controller's first calibration record, hat count and so on, and the
// remembered states of the Ctrl+F and Alt+F buttons.
struct ControllersRecord {
    std::array<ControllerInfo, MaxControllers> devices{};
    int count = 0;
    int state = 0;  // 0 not set up, 1 no input seen yet, 2 live
    AxisCalibrationRecord calibration;
    ButtonStatesRecord buttons;
    int forceDeviceCount = 0;
    int forceAxes = 0;       // of the steering effect, 1 or 2
    int idleMs = 0;          // since the last force was sent
    bool operator==(const ControllersRecord&) const = default;
};

// What the devices keep for the whole run, exported read-only under the
// names in the area headers. Set back by ResetDevicesTables in one
// assignment (the controllers' open devices are released first).
struct DevicesRecord {
    int clutchControlMode = 1;                         // ClutchControlMode
    int controlsFilePending = 1;                       // ControlsFilePending
    int headTrackerState = 2;                          // HeadTrackerState
    ControllerValuesRecord controllerValues;           // ControllerValues
    ControlsSettingsRecord controlsSettings;           // ControlsSettings
    ControlTableRecord controlTable{};                 // ControlTable
    AxisTableRecord axisTable{};                       // AxisTable
    // A refused controls file stays as it is until the user changes a
    // control.
    bool controlsFileKept = false;
    // The Ctrl+F and Alt+F buttons' states at the last poll.
    std::array<uint8_t, ControlCount - CtrlF1Control> functionButtonHeld{};
    ControllersRecord controllers;
    HeadTrackerPoseRecord headTrackerPose;             // HeadTrackerPose
    ControlsHooks hooks;
    // Which services that are not built yet have said so in the log: each
    // says it once.
    bool headTrackerNoted = false;

    bool operator==(const DevicesRecord&) const = default;
};
extern DevicesRecord MutableDevices;

// Marks the calibration records whose range has no width, which a lock
// does not hold (after a reset, a lock change or a loaded file).
void NoteZeroWidthRanges();
// Releases the controllers' open devices and effects (ResetDevicesTables).
void ReleaseControllerInterfaces();
// Unloads the head tracker's library (ResetDevicesTables).
void ReleaseHeadTrackerLibrary();
