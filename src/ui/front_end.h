// What the program shell uses of the front-end screens: the options screen
// (options_screen.cpp), and those not built yet, whose temporary bodies
// (front_texts_pending.cpp) draw the title
// picture, open no menu screen, and say so where an answer would claim work
// done.
#pragma once

#include <cstdint>

struct MouseEvent;
struct Screen;

// The front end's title picture; returns the y below it, where the menu's
// rows begin.
// Pending: no front-end pictures yet (front_texts_pending.cpp): the title
// picture is drawn by the 2D layer, under the items, with the version line
// under it, and the rows begin at MenuRowsTop.
float DrawTitlePicture(int index, int type, int flag);
constexpr float MenuRowsTop = -0.1f;
constexpr float VersionLineY = 0.9f;
// The title picture in the colour (0xAARRGGBB) at placement 0 (the middle),
// 1 (the upper middle) or 2 (right, over a black band across the top,
// whose height it returns; the others return 0); line 1 adds the version
// line under it, line 3 the web address and the version line.
float DrawTitleBanner(uint32_t colour, int placement, int line);
// The program's name and version centred near the bottom.
void DrawVersionLine(uint32_t colour);

// The options screen: a column of tab buttons and one tab screen at a
// time; it opens on the tab of the "Options " setting (store a tab number
// there first to choose one). The argument is handed on to the Controls
// tab. Returns the screen; the caller makes it its child.
Screen* OpenOptionsScreen(Screen* parent, int argument);
// The number of the options tab now open; 0 while no options screen
// exists. Read-only outside the interface; lives for the whole run.
extern const int& ShownOptionsTab;
// The options tab numbers, as the "Options " setting keeps them; 8 names
// no tab.
enum OptionsTabNumber : int {
    OptionsTabNone = 0,
    OptionsTabAudio = 1,
    OptionsTabGraphics = 2,
    OptionsTabView = 3,
    OptionsTabDriver = 4,
    OptionsTabControls = 5,
    OptionsTabGame = 6,
    OptionsTabMisc = 7,
    OptionsTabDisplay = 9,
    OptionsTabScreen = 10,
};

// Front-end screens the root menu opens (null when none opened).
// The race setup screen (race_setup.h); null when one is already open.
Screen* OpenRaceSetup(Screen* parent);
// The credits (credits_screen.cpp), scrolling under the title when the
// program is left; once they close the program ends (their frame gives
// null). The position is the credits' first row shown, in rows.
Screen* OpenCreditsScreen(Screen* parent);
float GetCreditsPosition(const Screen* credits);
// The first-run flow (first_run_flow.cpp): the driver settings, the
// agreement, the garage, the controls and the tips, each page with a back
// and a forward button; at its end createRoot makes the screen that
// follows (the root screen) and every settings file is saved; going back
// from the agreement, or Escape, ends the program (through the credits
// when declined). The step: -1 declined, 0 driver to 5 done.
Screen* OpenFirstRunFlow(Screen* parent, Screen* (*createRoot)(Screen* parent));
int GetFirstRunStep(const Screen* flow);
// The first-run forms of the driver tab (options_driver_tab.cpp), the
// garage and the controls tab (options_controls_tab.cpp).
Screen* OpenDriverTabFirstRun(Screen* parent);
Screen* OpenGarageFirstRun(Screen* parent);
Screen* OpenControlsTabFirstRun(Screen* parent);
// The track screen: mode 0 chooses the local game's track (root menu,
// multiplayer screen), mode 1 asks the host for one (the race setup).
Screen* OpenTrackScreen(Screen* parent, int mode = 0);
// The track screen shows the race setup's track again (the setup's track
// changed); nothing without a screen.
void SyncTrackScreen();
// The car choice screen: a grid of the cars' pictures; choosing one makes
// it the selected car ("Selected Car "). Returns the screen; the caller
// makes it its child.
Screen* OpenCarChoiceScreen(Screen* parent);
// Frees the loaded world; with graphics on every graphics resource is made
// again without it. The looping sound pauses meanwhile.
void UnloadWorld();
// Sound output off or on, with "SHIFT + N : Sound - On" or "Off" (the
// state after the switch) in the message list.
void ToggleSound();
// After the graphics resources were rebuilt: the garage's preview car, the
// race setup's preview car and its drivers' skin marks, the track and
// car-choice screens' pictures and the Driver tab's figure and helmet
// load again.
void RefreshGarageView();
void ClearPlayerMarks();
void RefreshTrackScreenPictures();
void ReloadCarChoicePictures();
void RefreshDriverTabPreview();
// Reloads the setup and colour lists when the garage screen is open; a
// running copy calls it when another copy has copied a setup in.
void ReloadGarageLists();
// Brings the loaded world in step with the chosen track options (the
// settings' track, configuration, direction and light scheme): another
// track is loaded to its end, the same track takes the configuration,
// direction and light scheme, clamped to what it offers, and the settings
// take back what the world shows.
void ApplyTrackOptions();
// The race setup's part in the votes: starts the race once every
// connection that has drivers in the race is ready (nothing without an
// open race setup); without a world the race phase is set and no session
// starts.
void BeginSession();
