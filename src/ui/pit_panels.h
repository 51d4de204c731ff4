// The two in-race panels in the lower right corner of the race view: the
// pit instructions (fuel to add, when to change tyres, repair, and the
// set-up the next pit stop fits) and the live settings (brake balance and
// anti-roll bars changed while driving). The arrow keys and Enter edit the
// selected line; a pit-strategy or live-settings change goes to the other
// participants one second (100 steps) after the last key, through the
// car's countdowns.
#pragma once

#include "vehicle/services.h"

// The selected line of whichever panel is shown: 0..15 in the pit
// instructions, 0..2 in the live settings. Lives for the whole run; the
// function keys that choose a panel set it back to 0.
extern const int& PanelSelection;
void SetPanelSelection(int line);

// The line counts of the two panels.
constexpr int PitLineCount = 16;
constexpr int LiveLineCount = 3;
// Steps from the last key to the packet.
constexpr int PanelSendDelaySteps = 100;

// The pit instructions' lines.
enum PitLine : int {
    PitLineFuel = 0,
    PitLineTyreLimit = 1,
    PitLineRepair = 2,
    PitLineSymmetric = 3,
    PitLineFrontTyre = 4,
    PitLineFrontLeftCamber = 5,
    PitLineFrontLeftPressure = 6,
    PitLineFrontRightCamber = 7,
    PitLineFrontRightPressure = 8,
    PitLineFrontWing = 9,
    PitLineRearTyre = 10,
    PitLineRearLeftCamber = 11,
    PitLineRearLeftPressure = 12,
    PitLineRearRightCamber = 13,
    PitLineRearRightPressure = 14,
    PitLineRearWing = 15,
};

// The set-up the car's next pit stop fits: taken from the set-up in use
// when the panel first meets the car, then edited by the panel.
const CarSetup& GetPitRequestedSetup(const CarObject& car);

// The line exists for this car; an index outside the panel is never
// available.
int IsPitLineAvailable(const CarObject& car, int index);
int IsLiveLineAvailable(const CarObject& car, int index);
// One key for a panel: 256 up, 257 down, 258 right, 259 left, 13 Enter;
// other keys are not handled.
void PitInstructionsKey(CarObject& car, int code);
void LiveSettingsKey(CarObject& car, int code);
// The panels as display-list items in the lower right corner.
void DrawPitInstructions(CarObject& car);
void DrawLiveSettings(CarObject& car);
// The one-line summary of the selected live setting for dashboards and
// the gauge output (at least 24 bytes); a selection past the three live
// lines writes the brake balance's summary, never anything past them.
void FormatLiveSetting(const CarObject& car, char* text, int size);

// What the running race asks of the panels (installed with the interface's
// race and display hooks): the display draws panel 3 (live settings) or 4
// (pit instructions) of the viewed car; the race hands its Enter and arrow
// keys to the panel shown on the player's car.
void DrawInRacePanel(int panel);
void HandKeyToCarPanel(int key);
