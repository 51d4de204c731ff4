// The garage and its setup pages: what the garage screen (garage_screen*.cpp)
// and the pages below the car (the car information panel) share. The garage
// owns the setup and colours being edited and the hooks that take an edit
// into the car; the pages draw one tab of rows a frame over that state and
// call the hooks when a value changes. Inside the interface only.
#pragma once

#include <cstdint>

#include "ui/display_list.h"
#include "vehicle/services.h"

struct Screen;

// The garage's answers to an edit on the pages. Each is an item action
// (owner = the garage screen); a button gives its value as the last
// argument, a slider (0, 0). Every hook refuses a change to a built-in
// ("[default]") setup or colour set: the refusal message shows and the
// edited record takes the car's values back.
struct GarageHooks {
    // A setup value changed: a personal setup is marked as edited and
    // applied to the car at once.
    UiAction setupChanged = nullptr;
    // A body or wheel colour changed: the personal colours are marked as
    // edited and the car is recoloured a few frames later.
    UiAction bodyColoursChanged = nullptr;
    UiAction wheelColoursChanged = nullptr;
    // Value 0/1: the rear axle's tyre compound down/up, 2/3 the front
    // axle's, within the car's compound range, wrapping; 4/5 the tyre
    // manufacturer down/up within 0..6, wrapping.
    UiAction tyreType = nullptr;
    // Value 0/1: the rear differential type down/up, 2/3 the front one,
    // within 0..3, wrapping; 4/5 the centre differential open/viscous.
    UiAction diffType = nullptr;
    // Value 0/1: the body configuration down/up, wrapping.
    UiAction configuration = nullptr;
    // Value 4 x seat + kind (0 none, 1 man, 2 woman).
    UiAction passenger = nullptr;
    // Value 0 asymmetric, 1 symmetric (the right sides take the left ones),
    // 2 traction control off, 3 on.
    UiAction setupFlags = nullptr;
    // The skin choice for the current personal colours.
    UiAction chooseSkin = nullptr;
    // One of the start options (startOptions below) changed.
    UiAction fuelOptionsChanged = nullptr;
};

// What the pages read and write of the garage. The garage fills it before
// each frame's pages are drawn; the pages' items point into it.
struct GaragePageState {
    Screen* owner = nullptr;          // the garage screen: owner of every item
    GarageHooks hooks;
    CarSetup* setup = nullptr;        // the setup being edited (the garage's own)
    ColourConfig* colours = nullptr;  // the colours being edited
    CarObject* car = nullptr;         // the car on the turntable; never null while drawn
    float aiLapFuel = 0;              // fuel per lap of the AI on this car and track (0 unknown)
    // The start options in "cfg.txt" order: "Fuel Start ", "Fuel Pit ",
    // "Tyre Limit ", "Strategy ". A copy the sliders edit; the
    // fuelOptionsChanged hook stores it in the settings.
    uint8_t startOptions[4] = {};
};

// The setup pages and car information (the nine tabs: Info, Colours,
// Brakes, Suspension, Steering, Final Drive, Tyres, Downforce,
// Passengers): the tab row and the current page, drawn below the car.
void DrawCarInfoPanel(GaragePageState& state);
// The page shown: 0 Info .. 8 Passengers. Kept for the whole run, not saved.
void SelectCarInfoTab(int value);
extern const int& CarInfoTab;
enum : int {
    CarInfoTabInfo = 0,
    CarInfoTabColours = 1,
    CarInfoTabBrakes = 2,
    CarInfoTabCount = 9,
};
// Which colourable parts ("M1" to "M4") the car's body and cockpit models
// have; called whenever the garage loads or recolours its car (null: none).
void FindMirrorParts(CarObject* car);

// The garage screen (garage_screen*.cpp).

// Opens the garage over the parent (the race setup, or the first-run flow
// with firstRun set: no car button, setup pages, list buttons or keys).
// Without a car the car choice opens at once. Returns the screen; the
// caller makes it its child.
Screen* OpenGarage(Screen* parent, int firstRun);
// Closes the garage once the local driver's rejoin was processed.
void CloseGarageIfDone();
// The personal colours of that name chosen in the open garage: 1, or 0
// without a garage (the text command "colour").
int SelectGarageColours(const char* name);
// The car choice chose a car for the garage: what was edited is saved
// first, then the car becomes the selected car.
void SetGarageCarName(Screen* screen, const char* name);
// The personal colours of that name become the choice, in the settings and
// in the profile's record of the current car.
void SetColoursName(const char* name);
