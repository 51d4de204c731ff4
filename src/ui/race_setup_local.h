// The race setup screen's record and the parts its files share: the
// screen (race_setup_screen.cpp), the lobby's clocks (race_setup_clock.cpp),
// the drivers and the ready buttons (race_setup_drivers.cpp), the race
// options and the start grid "cfg" (race_setup_options.cpp), named start
// grids (race_setup_grids.cpp) and the car preview (race_setup_preview.cpp).
#pragma once

#include <cstdint>

#include "session/services.h"
#include "ui/car_preview.h"
#include "ui/local.h"

struct RaceSetupScreen : Screen {
    char localTime[8] = {};         // clock texts, in the clock glyph set (code page 10)
    char utcTime[8] = {};
    char qualifyText[32] = {};      // the race options' texts, refreshed every frame
    char raceText[32] = {};
    char windText[32] = {};
    char trackText[32] = {};        // the chosen track, for display
    char configText[32] = {};       // the world's configuration name
    char reversedText[20] = {};     // "[reversed]"
    char gridHeading[48] = {};      // "Start grid (n/m)"
    char connectionsHeading[48] = {};  // "Connections (n)"
    CarPreviewRecord preview;       // the car shown on the turntable
    CarSetup previewSetup;          // set-up of the local choice (the chosen car's file)
    ColourConfig previewColours;    // colours of the local choice
    uint8_t leaving = 0;            // left an online session: closes once multiplayer is off
    uint8_t openedOnline = 0;       // online at creation: never writes the start grid "cfg"
    uint8_t previewDirty = 0;       // the preview reloads on the next frame
    uint8_t enterAction = 0;        // EnterAction...
    uint8_t dialogOpen = 0;         // a dialog of this screen is its child
    int checkingAi = 0;             // 1 while the AI drivers are checked: keys and mouse wait
    int kickId = 0;                 // the connection an admin's kick or ban question is about
};

// What Enter does this frame.
enum : uint8_t { EnterNothing = 0, EnterJoinRace = 1, EnterReady = 2, EnterCancelReady = 3 };

// Standard colours of the screen's lines: errors, and ready drivers.
constexpr int ColourErrorLine = 9;
constexpr int ColourReadyDriver = 10;

// The leave confirmation (0), leave (1), garage (2), track (3) and driver
// options (4) buttons.
void RaceSetupButton(Screen* screen, int press, int value);

// --- Drivers (race_setup_drivers.cpp).

// The local connection is ready.
int IsLocalReady();
// A local or local AI driver has not joined with a car yet, or its join is
// under way.
int HasIncompleteDriver();
// The race block with its join, spectate, swap and add-AI buttons, and the
// start grid list.
void AddRaceBlock(RaceSetupScreen* screen);
void AddStartGridList(RaceSetupScreen* screen, float top);
// The ready, GO or cancel button beside the race options.
void AddReadyButtons(RaceSetupScreen* screen);
// Actions of the driver side.
void SelectDriverSlot(Screen* owner, int press, int slot);
void RemoveDriverAction(Screen* owner, int press, int slot);
void JoinOrSwap(Screen* owner, int press, int value);
void SpectateAction(Screen* owner, int press, int value);
void AddAiDriverAction(Screen* owner, int press, int value);
void SendReady(Screen* owner, int press, int value);
void SendNotReady(Screen* owner, int press, int value);
// The index of the next free AI name of the table from AiNameIndex (which
// is left on it): a name is free when no driver of the race and not the
// local driver carries it (case ignored). 1 when one was found.
int PickFreeAiName();
// The AI name index the next AI driver takes. Lives for the whole run.
int AiNameIndex();
void SetAiNameIndex(int index);
// The text that stops AI drivers on the world's configuration, or null.
const char* AiStartWarning(const World* world, int racing);
// 1 when every local AI driver of the race can race: its knowledge file
// reads, matches its set-up, and its fuel plan is sent; else 0 with the
// failure shown. The report of each driver that passes is shown.
int CheckAiDrivers(RaceSetupScreen* screen);
// The fuel a race of laps takes (percent of the tank, rounded up, with one
// lap spare) and the stints it needs: a tank cannot hold more than 100%.
struct FuelPlan {
    int totalPercent = 0;
    int stints = 1;
};
FuelPlan EstimateFuelPlan(float fuelPerLap, float tankLitres, int laps);

// --- Connections (race_setup_connections.cpp).

// The connections list of a multiplayer lobby from top: each computer's
// name, the kick and ban buttons where this side may use them, its state.
void AddSetupConnections(RaceSetupScreen* screen, float top);
// The row actions (value: the connection's index): the name opens the
// command line addressed to the driver (left button) or the message entry
// with the name; a kick or ban is asked of the host (an admin confirms, or
// gives the days of a ban), else voted for; the host's options.
void ConnectionNameAction(Screen* owner, int press, int connection);
void KickAction(Screen* owner, int press, int connection);
void BanAction(Screen* owner, int press, int connection);
void OpenHostOptions(Screen* owner, int press, int value);

// --- Race options (race_setup_options.cpp).

// The skill level, the two single-player rules and the clock block.
void AddSkillRow(RaceSetupScreen* screen, float y0);
void AddSinglePlayerRules(RaceSetupScreen* screen, float top);
void AddClockBlock(RaceSetupScreen* screen);
// The race length, wind and qualifying texts with their arrows (arrows
// only when this side may change them).
void AddRaceOptionRows(RaceSetupScreen* screen, int withArrows);
void RefreshOptionTexts(RaceSetupScreen* screen);
void ChangeSkillLevel(Screen* owner, int press, int value);
void ChangeLaps(Screen* owner, int press, int value);
void ChangeWind(Screen* owner, int press, int value);
void ChangeQualifyTime(Screen* owner, int press, int value);
// The race flags of single-player play from the "MP Flags" setting.
uint32_t SinglePlayerRaceFlags();
// The start grid named "cfg": read when a single-player race setup opens
// (its race options taken), written when it closes.
int LoadSetupGrid(Race& race);
void SaveSetupGrid(const Race& race);
// After a start grid was read: the local driver's car and start options
// become the settings'.
void TakeGridOptions(const Race& race);

// --- Named start grids (race_setup_grids.cpp).

// Saves the race as the start grid of that name in the grids folder
// (made when missing); a failure is shown. 1 when saved.
int SaveNamedGrid(const Race& race, const char* name);
// The grid buttons' action: value 1 asks a name to save the race's grid
// under (asking before a grid is overwritten), value 0 a grid to load.
void OpenGridDialog(Screen* owner, int press, int value);
// Loads the named grid into the race (a failure shown on the owner, the
// race left as it was); the local driver's car and start options are
// taken from it and the preview shows the new choice. 1 when loaded.
int LoadGridFromDialog(Screen* owner, const char* name);

// --- Clocks (race_setup_clock.cpp).

// The local and UTC times of day into the two 8-byte fields, each
// character shifted into the clock glyph set.
void FormatClockTime(char* localText, char* utcText);
constexpr int ClockGlyphShift = 112;
constexpr int ClockCodePage = 10;
// The lobby's clock rebase: the network's frame numbers and stamps, then
// the game clock; 1 when rebased.
int RebaseLobbyClock();

// --- Car preview (race_setup_preview.cpp).

// Brings the preview car in step with the local choice or the selected
// driver (reloaded only when its car, set-up, colours, flags or plate
// change); a local choice of an unknown car becomes the default car and
// takes this computer's drivers off the grid.
void SyncPreviewCar(RaceSetupScreen* screen);
// One step of the preview car alone, then the car drawn between top and
// bottom on its turntable.
void DrawPreviewCar(RaceSetupScreen* screen, float top, float bottom);
// The next skin of the race's drivers loaded ahead of the race (one a
// frame at most).
void PreloadRaceSkin(RaceSetupScreen* screen);
// Deletes the preview car (the screen closes or the preview resets).
void DeletePreviewCar(RaceSetupScreen* screen);

// The flashing highlight: light yellow and light green by turns every
// 500 ms of game clock.
const ColourRecord* FlashingHighlight();
