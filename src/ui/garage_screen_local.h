// What the garage screen's files share (garage_screen*.cpp): the screen
// record, the car on the turntable and the operations that move a setup or
// colour choice between the settings, the files and the car.
#pragma once

#include "ui/garage.h"
#include "ui/garage_files.h"
#include "ui/local.h"

// "Editor Options " bits: the setups and the colours listed by name
// (else by date).
constexpr int EditorSetupsByName = 0x4;
constexpr int EditorColoursByName = 0x10;

struct GarageScreen : Screen {
    uint16_t heading = 0xC000;         // the turntable's angle, 65536 a turn
    uint16_t pitch = 50062;
    char carName[CarFullNameSize] = {};  // the car loaded in the garage
    char carCode[8] = {};              // its short code; empty: no car loaded
    int rotation = 0;                  // 0 still, 1 turning one way, 2 the other
    int pendingJoin = 0;               // the join to retry once no guest connects (0 none)
    int setupChanged = 0;              // the personal setup was edited since its save
    int coloursChanged = 0;            // the personal colours likewise
    int fuelChanged = 0;               // the start options were edited
    int firstRun = 0;                  // the first-run form: no car button, pages, list buttons or keys
    int skipFrame = 0;                 // the first frame does nothing (opened in the lobby)
    int driverIn = 0;                  // the driver sits in the car
    int fuelIn = 0;                    // the start fuel is in the tank
    int recolourCountdown = 0;         // frames until the car takes its colours
    int wheelCountdown = 0;            // frames until the wheel meshes are made again
    int joining = 0;                   // the rejoin was sent; the screen waits for it
    int suspensionView = 0;            // the suspension display replaces the car view
    int setupsScroll = 0, coloursScroll = 0;  // first row shown of each list
    int skinListBusy = 0;              // skins are converted before the skin choice opens:
                                       // 1 + the choice's makeNew while they are
    char countdown[64] = {};           // the first button's text while a timed start counts down
    float aiLapFuel = 0;               // the AI's fuel per lap on this car and track (0 unknown)
    FileList setupFiles, colourFiles;  // the personal files, names without the car code
    CarSetup setup;                    // the setup being edited
    ColourConfig colours;              // the colours being edited
    GaragePageState pages;             // what the setup pages are given each frame
};

// The open garage (null when closed) and its car (null when none). Live
// while the garage is open.
extern GarageScreen* ActiveGarageScreen;
extern CarObject* GarageCar;

// The choice in the settings ("Setup Index ", "Setup Name "), kept in step
// with the setup the race's join takes; a built-in index or -1 with a name.
void SetGarageSetupChoice(int index, const char* name);

// The personal files listed again.
void ScanGarageFiles(GarageScreen& garage);
// The chosen setup into the car and the edited record: a personal file is
// read into the garage's record, which the car then uses; a built-in one
// is copied out of the car.
void ApplySetupChoice(GarageScreen& garage);
// The same for the colours; 0 when the personal colour file could not be
// read (the choice then falls back to the first built-in set).
int ApplyColoursChoice(GarageScreen& garage);
// The edited setup applied to the car (clamped to what the car offers).
void ApplySetupToCar(GarageScreen& garage);
// The car's skin and colour-dependent graphics made again.
void RecolourGarageCar(GarageScreen& garage);
// Saves the edited personal setup or colours. A failed save keeps the
// edit and its mark and says so: 0 then, so that the caller does not
// leave the edit behind; else 1 (also when there was nothing to save).
int SaveSetupIfChanged(GarageScreen& garage);
int SaveColoursIfChanged(GarageScreen& garage);

// The setup and colour lists with their buttons (garage_screen_lists.cpp).
void AddGarageSetupList(GarageScreen& garage);
void AddGarageColourList(GarageScreen& garage);
// The skin choice: new 1 makes new colours from the skin chosen, 0 gives
// the current personal colours the skin. With skins kept compressed
// ("Local Skins DDS "), pictures without an up-to-date compressed copy
// are converted first, one a frame (StepSkinConversion).
void ChooseSkin(GarageScreen& garage, int makeNew);
// One conversion of a frame; the skin choice opens after the last.
void StepSkinConversion(GarageScreen& garage);

// The hooks the setup pages call (garage_screen_hooks.cpp).
GarageHooks MakeGarageHooks();

// The garage's own buttons (value: GarageButtonType).
enum GarageButtonType : int {
    GarageLeave = 0,
    GarageChooseCar = 1,
    GarageStopTurning = 2,
    GarageTurnLeft = 3,
    GarageTurnRight = 4,
};
void GarageButton(Screen* owner, int press, int type);

// The garage during a race (garage_race.cpp).

// The local driver's slot in the race while it is in it, or -1.
int GarageLocalDriverSlot();
// The ways back from the garage (value: GarageJoinType). Each saves what
// was edited first; while a guest connects the way is kept and tried again
// each frame (RetryPendingJoin).
enum GarageJoinType : int {
    GarageRejoin = 1,     // the local driver takes the car again with the changes
    GarageJoinRace = 2,   // join the running race
    GarageSpectate = 3,   // watch the race
};
void JoinFromGarage(Screen* owner, int press, int type);
void RetryPendingJoin(GarageScreen& garage);
// While a way back waits: only its status button; the garage closes once
// the rejoin was processed or the driver left the race. 1 when the frame
// ends there.
int ShowGarageJoinStatus(GarageScreen& garage);
// The car choice and the ways back: in the lobby "OK" (leave, or rejoin
// when the local driver is in the race); during a race "OK" and
// "spectate" for the driver in the race, else "join" and "spectate".
void AddGarageLeaveButtons(GarageScreen& garage);

// The suspension view (garage_suspension_view.cpp): the "Susp" switch
// (value 0 off, 1 on; turning it on puts the car down afresh), the car
// stepped alone each frame while it is on, and the two axle displays.
void SetGarageSuspensionView(Screen* owner, int press, int on);
void StepGarageSuspensionView(GarageScreen& garage);
void DrawGarageSuspensionView(GarageScreen& garage);
// The car put down on the turntable again, its driving state reset.
void DropGarageCar(GarageScreen& garage);
