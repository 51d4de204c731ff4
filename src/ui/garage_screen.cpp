// The garage: the car on its turntable in the middle, its setups on the
// right and its colour sets on the left, the view controls, and the setup
// pages below the car. It opens over the race setup when the local
// driver's pit request comes back, and in a reduced form in the first-run
// flow; leaving it saves what was edited and returns to the race setup.
#include <cstdio>
#include <cstring>

#include "graphics/services.h"
#include "ui/garage_screen_local.h"

// Runs the garage as one heap-allocated screen: OpenGarage builds it, GarageFrame runs it pass by
// pass, and the first pass that finds it no longer alive deletes it. Which setup and colours are
// worn lives in the global Settings, the records being edited live in the screen, and the shown
// car is the global GarageCar. A choice therefore travels from Settings through a file or the
// car's built-in data into the screen's record and onto the car. An index of -1 means a personal
// file found by name, other indices the car's built-in entries. Edits must be saved before the car
// or the file name changes, since both decide where they are written.
GarageScreen* ActiveGarageScreen = nullptr;
// Owned here: LoadGarageCar creates it and FreeGarageCar destroys it. Null while no car is shown,
// and replaced when another car is chosen, so a copy of the pointer must not be kept from one
// frame to the next.
CarObject* GarageCar = nullptr;

namespace {

// The turntable turns 4 units a millisecond: once in 16384 ms.
constexpr int TurnUnitsPerMs = 4;
// Frames before the wheel meshes are made again after a colour change.
constexpr int WheelRebuildFrames = 2;
// The car's area between the two lists.
constexpr float CarAreaLeft = -0.7f, CarAreaRight = 0.7f, CarAreaTop = -0.85f, CarAreaBottom = 0.4f;
// The view controls' column.
constexpr float ViewLabelX1 = -0.95f, ViewLabelX2 = -0.85f, ViewButtonWidth = 0.05f;
// The profile's record of the car, changed in place.
template <typename Change>
void EditCarSettingsOf(const char* carCode, Change change)
{
    // A code that matches no car gives a negative index, and the profile is then left untouched.
    const int car = FindCarByCode(carCode);
    if (car < 0)
        return;
    EditPlayerProfile([&](PlayerProfileRecord& profile) { change(profile.cars[car]); });
}

// Stores the name whatever the index is, unlike SetGarageSetupChoice, and touches only the
// settings; the profile's record of the car has to be edited separately. A null name is stored as
// an empty one.
void SetColoursChoice(int index, const char* name)
{
    EditSettings([&](SettingsRecord& s) {
        s.coloursIndex = index;
        CopyFixedString(s.coloursName, name ? name : "", sizeof s.coloursName);
    });
}

void FreeGarageCar()
{
    if (GarageCar) {
        DestroyCar(*GarageCar);
        delete GarageCar;
    }
    // Cleared because the other functions take a non-null GarageCar to mean a loaded car.
    GarageCar = nullptr;
}

// Loads the car by its full name with the garage's choices; on failure no
// car is shown.
void LoadGarageCar(GarageScreen& garage, const char* name)
{
    const char* code = GetCarCode(name);
    LogPrintf("Garage : data\\veh\\%s.veh", code ? code : "");
    FreeGarageCar();
    // The code stays empty until the load has succeeded. After a failure the save functions
    // therefore have no car to write files for and report that nothing needs saving.
    garage.carCode[0] = 0;
    garage.aiLapFuel = 0;
    // The name is recorded even if the load fails below. FollowChosenCar compares it with the
    // selected car, so a car that cannot be loaded is tried once and not again on every frame.
    CopyFixedString(garage.carName, name, sizeof garage.carName);
    garage.setupsScroll = garage.coloursScroll = 0;
    if (!code || !code[0])
        return;
    auto* car = new CarObject;
    ConstructCar(*car);
    const int setupIndex = Settings.setupIndex;
    const int coloursIndex = Settings.coloursIndex;
    // The screen's own setup and colours go in with the indices, so for an index of -1 the
    // personal files must have been read into them beforehand. A result other than 1 is a failure,
    // and the half-built car is destroyed here because GarageCar does not point to it yet.
    if (LoadCarData(*car, code, garage.driverIn ? PlayerProfile.driverFigure : -1, setupIndex, &garage.setup,
                    coloursIndex, &garage.colours) != 1) {
        DestroyCar(*car);
        delete car;
        return;
    }
    GarageCar = car;
    CopyFixedString(garage.carCode, code, sizeof garage.carCode);
    // One byte longer than the name and zero-filled, so the copy ends in a zero even when the name
    // fills all of its SkinNameLength bytes.
    char skin[SkinNameLength + 1] = {};
    std::memcpy(skin, garage.colours.name, SkinNameLength);
    SetCarSkinName(*car, skin, nullptr);
    SetCarPosition(*car, FixedVector{});
    // With a built-in setup the screen takes a copy of what the car wears, so the setup pages show
    // the car's values. With -1 the screen's record is already the source and is kept.
    if (car->data.setupIndex >= 0)
        garage.setup = *car->data.setup;
    if (car->data.colourIndex >= 0 && car->data.colour)
        garage.colours = *car->data.colour;
    SetGarageSetupChoice(car->data.setupIndex, Settings.setupName);
    // Needs carCode, which is set above only once the load has succeeded.
    ScanGarageFiles(garage);
    ApplySetupToCar(garage);
    FindMirrorParts(GarageCar);
}

// The colour choice of a car from the profile's record of it: a personal
// file that cannot be read clears the record's choice.
void TakeCarColourChoice(GarageScreen& garage)
{
    // The screen's code comes first, the selected car's only when that is empty. FollowChosenCar
    // empties carCode before calling for this reason; otherwise the previous car's record would be
    // used.
    const CarSettings* record = GetCarSettings(garage.carCode[0] ? garage.carCode : GetCarCode(Settings.selectedCar));
    if (!record) {
        SetColoursChoice(0, "");
        return;
    }
    SetColoursChoice(record->colourChoice, record->skinName);
}

// Leaves the garage; stays while an edit could not be saved.
void CloseGarage(GarageScreen& garage)
{
    // The colours are not tried when saving the setup fails, so a failure shows one message box
    // and the garage stays open with both edits kept.
    if (SaveSetupIfChanged(garage) && SaveColoursIfChanged(garage))
        CloseScreen(&garage);
}

void OnDrop(Screen* owner, int, int) { DropGarageCar(*static_cast<GarageScreen*>(owner)); }

void OnDriverInOut(Screen* owner, int, int in)
{
    auto& garage = *static_cast<GarageScreen*>(owner);
    // Pressing the button that is already active changes nothing, so the figure is not set again.
    if (garage.driverIn == in)
        return;
    garage.driverIn = in;
    if (GarageCar)
        CarSetDriverFigure(*GarageCar, in ? PlayerProfile.driverFigure : -1);
    ApplySetupToCar(garage);
}

// Only notes the choice; DrawGarageCar puts the fuel in or takes it out on its next pass.
void OnFuelInOut(Screen* owner, int, int in) { static_cast<GarageScreen*>(owner)->fuelIn = in; }

// The force display: the car without its body, with the forces on its
// tyres and aero points.
void OnForceOffOn(Screen*, int, int on) { SetForceDisplay(on); }

// A label and its two buttons, the active one in "Text Selected ".
void AddViewPair(GarageScreen& garage, const char* label, float y1, float y2, const char* off, const char* on,
                 int value, UiAction action)
{
    // The value has to be 0 or 1, because each button is highlighted when its own index equals it.
    // The same index is the button's word and reaches the action as its last argument: the left
    // button sends 0, the right one 1. They lie side by side from -0.85 to -0.80 and from -0.80 to
    // -0.75.
    AddUiItem(&garage, ViewLabelX1, y1, ViewLabelX2, y2, UiWord(), UiWord(label), UiWord(), UiWord(), UiLabel,
              InterfaceColour(UiColour::TextUnselected), nullptr);
    const char* texts[2] = {off, on};
    for (int i = 0; i < 2; ++i) {
        const float x1 = ViewLabelX2 + i * ViewButtonWidth;
        AddUiItem(&garage, x1, y1, x1 + ViewButtonWidth, y2, UiWord(i), UiWord(texts[i]), UiWord(), UiWord(1),
                  UiTextButtonCentre,
                  InterfaceColour(value == i ? UiColour::TextSelected : UiColour::TextUnselected), action);
    }
}

void AddViewControls(GarageScreen& garage)
{
    AddViewPair(garage, GetText(TX_3a_drvr_hdr), 0.175f, 0.225f, GetText(TX_3a_out_butt), GetText(TX_3a_in_buttn),
                garage.driverIn, OnDriverInOut);
    AddViewPair(garage, GetText(TX_3g_fuel_hdr), 0.225f, 0.275f, GetText(TX_3a_out_butt), GetText(TX_3a_in_buttn),
                garage.fuelIn, OnFuelInOut);
    // Reduced to 0 or 1 since AddViewPair compares for equality; any other nonzero value would
    // highlight neither button.
    AddViewPair(garage, GetText(TX_3a_frce_hdr), 0.3f, 0.35f, GetText(TX_3a_off_butt), GetText(TX_3a_on_buttn),
                SessionDisplayWords.forceDisplay ? 1 : 0, OnForceOffOn);
    AddViewPair(garage, GetText(TX_3g_susp_hdr), 0.35f, 0.4f, GetText(TX_3a_off_butt), GetText(TX_3a_on_buttn),
                garage.suspensionView, SetGarageSuspensionView);
    const ColourRecord* colour = InterfaceColour(UiColour::TextUnselected);
    // While the car turns, one stop button takes the place of the two direction buttons, so the
    // direction can be changed only after stopping.
    if (garage.rotation) {
        AddUiItem(&garage, ViewLabelX1, 0.425f, ViewLabelX2, 0.475f, UiWord(GarageStopTurning),
                  UiWord(GetText(TX_3a_stop_btn)), UiWord(), UiWord(1), UiTextButtonCentre, colour, GarageButton);
    } else {
        AddUiSymbolItem(&garage, ViewLabelX1, 0.425f, ViewLabelX1 + 0.05f, 0.475f, UiWord(GarageTurnLeft),
                        UiWord("<"), UiWord(), UiWord(1), UiTextButtonCentre, colour, GarageButton);
        AddUiSymbolItem(&garage, ViewLabelX1 + 0.05f, 0.425f, ViewLabelX2, 0.475f, UiWord(GarageTurnRight),
                        UiWord(">"), UiWord(), UiWord(1), UiTextButtonCentre, colour, GarageButton);
    }
    AddUiItem(&garage, ViewLabelX2, 0.425f, ViewLabelX2 + 2 * ViewButtonWidth, 0.475f, UiWord(0),
              UiWord(GetText(TX_3a_drop_btn)), UiWord(), UiWord(1), UiTextButtonCentre, colour, OnDrop);
}

// Turns the turntable by the pass's time and draws the car between the
// lists.
void DrawGarageCar(GarageScreen& garage)
{
    if (!GarageCar)
        return;
    // Rotation 1 adds to the heading and any other nonzero value subtracts. A 16 ms frame gives 16
    // * 4 = 64 units, and the cast to 16 bits wraps a full turn: 65500 + 64 becomes 28.
    if (garage.rotation && !IsGamePaused()) {
        const int step = GameTime.frameStepMs * TurnUnitsPerMs;
        garage.heading = uint16_t(garage.heading + (garage.rotation == 1 ? step : -step));
    }
    // Set before the drawing tests below, as are the heading and the suspension step, so the state
    // keeps advancing on passes that draw nothing.
    SetFuelPercent(*GarageCar, garage.fuelIn ? float(Settings.fuelStart) : 0.0f);
    StepGarageSuspensionView(garage);
    if (DisplayPass.skipDrawing || ProgramMode.dedicatedMode != 0 || !ProgramMode.graphicsOn)
        return;
    if (!DisplayPass.frameBegun)
        BeginFrame();
    if (garage.suspensionView) {
        DrawGarageSuspensionView(garage);
        return;
    }
    CarPreviewView view;
    view.heading = garage.heading;
    view.left = CarAreaLeft, view.right = CarAreaRight, view.top = CarAreaTop, view.bottom = CarAreaBottom;
    DrawCarPreview(*GarageCar, view);
}

// Another car was chosen in the car choice: the built-in setup 0 and the
// profile's colours of that car.
void FollowChosenCar(GarageScreen& garage)
{
    // The names differ once SetGarageCarName has changed the selected car, and also when the
    // setting was changed elsewhere. Nothing is saved here: SetGarageCarName has saved the old
    // car's edits before it changes the setting.
    if (EqualsNoCase(Settings.selectedCar, garage.carName))
        return;
    SetGarageSetupChoice(0, "");
    garage.carCode[0] = 0;
    TakeCarColourChoice(garage);
    CopyFixedString(garage.carCode, GetCarCode(Settings.selectedCar) ? GetCarCode(Settings.selectedCar) : "",
                    sizeof garage.carCode);
    // Only a personal file has to be read ahead, so that LoadGarageCar finds its colours in the
    // screen; carCode is filled in first because the file path is made from it. If reading fails,
    // the choice is already back at 0 and the profile's record is cleared to match.
    if (Settings.coloursIndex == -1 && !ApplyColoursChoice(garage))
        EditCarSettingsOf(garage.carCode, [](CarSettings& record) { ClearCarColourChoice(record); });
    LoadGarageCar(garage, Settings.selectedCar);
}

void RunGarageCountdowns(GarageScreen& garage)
{
    // The second countdown also runs in the call that starts it: reaching 0 here sets it to 2, the
    // test below lowers it to 1, and the skin is reloaded on the next call.
    if (garage.recolourCountdown > 0 && --garage.recolourCountdown == 0) {
        RecolourGarageCar(garage);
        garage.wheelCountdown = WheelRebuildFrames;
    }
    if (garage.wheelCountdown > 0 && --garage.wheelCountdown == 0 && GarageCar)
        ReloadCarSkin(*GarageCar);
}

void FreeGarage(GarageScreen* garage)
{
    // Cleared first so that the functions reached through this pointer find no garage while it is
    // being taken down. The force display is global and would outlast the screen, and the
    // background mode undoes the push in OpenGarage. The screen itself goes last, as firstRun is
    // still read.
    ActiveGarageScreen = nullptr;
    FreeGarageCar();
    SetForceDisplay(0);
    PopBackgroundMode();
    if (!garage->firstRun)
        SaveAllConfig();
    delete garage;
}

Screen* GarageFrame(Screen* base)
{
    auto* garage = static_cast<GarageScreen*>(base);
    // Closing a screen does not free it; that happens here on a later pass. Null is returned
    // because the pointer is no longer valid.
    if (!garage->alive) {
        FreeGarage(garage);
        return nullptr;
    }
    // A running skin conversion takes the whole pass, so no button or list is added until it ends.
    if (garage->skinListBusy) {
        StepSkinConversion(*garage);
        return garage;
    }
    RetryPendingJoin(*garage);
    // The retried way back may have closed the garage, so alive is tested again before anything is
    // added.
    if (!garage->alive)
        return garage;
    if (garage->skipFrame) {
        garage->skipFrame = 0;
        return garage;
    }
    StepChildScreen(garage);
    if (ScreenFrameBusy(garage))
        return garage;
    if (Settings.selectedCar[0] && garage->suspensionView)
        SelectColumnLayout(7);
    else if (Settings.selectedCar[0])
        AddScreenTitle(Settings.selectedCar, 7, 1);
    else if (!GarageCar) {
        CloseScreen(garage);
        return garage;
    }
    // While a way back waits, the pass ends here: neither the controls nor the car is handled,
    // which leaves the status button alone.
    if (ShowGarageJoinStatus(*garage))
        return garage;
    // Has to run before anything uses GarageCar, because it may delete the car and load another,
    // or leave none.
    FollowChosenCar(*garage);
    AddGarageLeaveButtons(*garage);
    if (!GarageCar)
        return garage;
    RunGarageCountdowns(*garage);
    if (!garage->suspensionView)
        AddGarageColourList(*garage);
    AddViewControls(*garage);
    if (!garage->firstRun) {
        // Filled in again on each pass, since the car pointer and the start options can change
        // between passes.
        garage->pages.owner = garage;
        garage->pages.hooks = MakeGarageHooks();
        garage->pages.setup = &garage->setup;
        garage->pages.colours = &garage->colours;
        garage->pages.car = GarageCar;
        garage->pages.aiLapFuel = garage->aiLapFuel;
        garage->pages.startOptions[0] = Settings.fuelStart;
        garage->pages.startOptions[1] = Settings.fuelPit;
        garage->pages.startOptions[2] = Settings.tyreLimit;
        garage->pages.startOptions[3] = Settings.strategy;
        DrawCarInfoPanel(garage->pages);
    }
    AddGarageSetupList(*garage);
    DrawGarageCar(*garage);
    return garage;
}

void GarageKey(Screen* base, int code)
{
    auto& garage = *static_cast<GarageScreen*>(base);
    // In the first run the keys do nothing, while the mouse still works. During a wait both are
    // ignored, so a second way back cannot be started.
    if (garage.joining || garage.pendingJoin || garage.firstRun)
        return;
    switch (code) {
    case 13:
    case 27:
    case 'Q':
    case 'X':
        // With the local driver in the race these keys take the same path as the rejoin button,
        // because GarageLeave does nothing for such a driver.
        if (GarageLocalDriverSlot() >= 0)
            JoinFromGarage(&garage, 0, 1);
        else
            GarageButton(&garage, 0, GarageLeave);
        return;
    case ' ': DropGarageCar(garage); return;
    case 'T': AskCommandLine(&garage, nullptr); return;
    default: return;
    }
}

int GarageMouse(Screen* base, MouseEvent* event)
{
    auto& garage = *static_cast<GarageScreen*>(base);
    if (garage.joining || garage.pendingJoin)
        return 0;
    return HandleScreenMouse(&garage, event);
}

} // namespace

// The car dropped onto the turntable again: its driving state reset.
void DropGarageCar(GarageScreen&)
{
    if (!GarageCar)
        return;
    ResetRaceState(*GarageCar);
    SetCarPosition(*GarageCar, FixedVector{});
    ResetCar(*GarageCar, 0, 0, 1);
}

// The garage's own buttons: leaving, the car choice, and the turntable.
void GarageButton(Screen* owner, int, int type)
{
    auto& garage = *static_cast<GarageScreen*>(owner);
    switch (type) {
    case GarageLeave:
        // A local driver still in the race cannot simply close the garage; the way out is
        // JoinFromGarage.
        if (GarageLocalDriverSlot() < 0)
            CloseGarage(garage);
        return;
    case GarageChooseCar:
        // The car choice is seen over the turntable, not the suspension view.
        garage.suspensionView = 0;
        OpenChildScreen(&garage, OpenCarChoiceScreen(&garage));
        return;
    case GarageStopTurning:
    case GarageTurnLeft:
    // Relies on the three button types being consecutive with the stop type first, so that
    // stopping gives rotation 0.
    case GarageTurnRight: garage.rotation = type - GarageStopTurning; return;
    default: return;
    }
}

void SetGarageSetupChoice(int index, const char* name)
{
    // The name is kept only for a personal file: index 2 with any name stores 2 and an empty name,
    // so no stale file name stays beside a built-in choice.
    EditSettings([&](SettingsRecord& s) {
        s.setupIndex = index;
        CopyFixedString(s.setupName, index == -1 && name ? name : "", sizeof s.setupName);
    });
    SetChosenSetup(index, index == -1 ? Settings.setupName : nullptr);
}

void ScanGarageFiles(GarageScreen& garage)
{
    ScanGarageFileList(GarageSetupFiles, garage.carCode, garage.setupFiles, Settings.editorOptions & EditorSetupsByName);
    ScanGarageFileList(GarageColourFiles, garage.carCode, garage.colourFiles,
                       Settings.editorOptions & EditorColoursByName);
}

void ApplySetupChoice(GarageScreen& garage)
{
    // The file loader is given neither index nor name, so the choice is handed over first. Its
    // nonzero result leads to the fallback to setup 0, the opposite sense to LoadColourConfig,
    // where zero does.
    SetChosenSetup(Settings.setupIndex, Settings.setupName);
    if (LoadCarSetupFile(garage.setup, garage.carCode))
        SetGarageSetupChoice(0, "");
    if (!GarageCar)
        return;
    CarSetDriverFigure(*GarageCar, garage.driverIn ? PlayerProfile.driverFigure : -1);
    if (Settings.setupIndex == -1) {
        CarWearSetup(*GarageCar, -1, &garage.setup);
    } else {
        // The index that CarWearSetup returns is stored, not the one asked for, and the screen
        // then copies the setup the car really wears.
        SetGarageSetupChoice(CarWearSetup(*GarageCar, Settings.setupIndex, nullptr), "");
        garage.setup = *GarageCar->data.setup;
    }
    RecolourGarageCar(garage);
    ApplySetupToCar(garage);
}

int ApplyColoursChoice(GarageScreen& garage)
{
    // Becomes 0 only when a personal file was wanted and could not be read. The choice is then 0,
    // so the test further down takes the built-in branch and the car wears built-in colours.
    // Callers use the result to clear the profile's record.
    int read = 1;
    if (Settings.coloursIndex == -1) {
        char path[128];
        if (!FormatGarageFilePath(GarageColourFiles, garage.carCode, Settings.coloursName, path, sizeof path) ||
            !LoadColourConfig(garage.colours, path)) {
            read = 0;
            SetColoursChoice(0, "");
        }
    }
    if (!GarageCar)
        return read;
    if (Settings.coloursIndex == -1) {
        CarWearColours(*GarageCar, -1, &garage.colours);
    } else if (GarageCar->data.colourCount > 0) {
        // Skipped for a car without built-in colours, which leaves the screen's record as it was.
        SetColoursChoice(CarWearColours(*GarageCar, Settings.coloursIndex, nullptr), "");
        garage.colours = *GarageCar->data.colour;
    }
    RecolourGarageCar(garage);
    garage.wheelCountdown = WheelRebuildFrames;
    return read;
}

void ApplySetupToCar(GarageScreen&)
{
    if (GarageCar)
        ApplySetup(*GarageCar, 0);
}

void RecolourGarageCar(GarageScreen& garage)
{
    if (!GarageCar)
        return;
    char skin[SkinNameLength + 1] = {};
    // The colours the car wears come first; the screen's record serves only when the car has none.
    std::memcpy(skin, GarageCar->data.colour ? GarageCar->data.colour->name : garage.colours.name, SkinNameLength);
    SetCarSkinName(*GarageCar, skin, nullptr);
    ReleaseCarGraphics(*GarageCar);
    ReloadCarSkin(*GarageCar);
    FindMirrorParts(GarageCar);
}

int SaveSetupIfChanged(GarageScreen& garage)
{
    // Returns 1 when nothing needs saving or the save worked, 0 only on failure, and callers must
    // then stop. Built-in setups are not written. After a failure setupChanged stays set, so the
    // next attempt tries again.
    if (Settings.setupIndex != -1 || !garage.setupChanged || !garage.carCode[0])
        return 1;
    if (!SaveGarageSetupFile(garage.carCode, Settings.setupName, garage.setup)) {
        ShowMessageBoxLines(&garage, GetText(TX_3a_nocrtfil), Settings.setupName);
        return 0;
    }
    PrintNotice(GetText(TX_3a_savedset));
    garage.setupChanged = 0;
    return 1;
}

int SaveColoursIfChanged(GarageScreen& garage)
{
    // Same contract as SaveSetupIfChanged. It must run before coloursName changes, or the edits
    // would be written under the new name.
    if (Settings.coloursIndex != -1 || !garage.coloursChanged || !garage.carCode[0])
        return 1;
    if (!SaveGarageColourFile(garage.carCode, Settings.coloursName, garage.colours)) {
        ShowMessageBoxLines(&garage, GetText(TX_3a_nocrtfil), Settings.coloursName);
        return 0;
    }
    PrintNotice(GetText(TX_3a_savedcol));
    garage.coloursChanged = 0;
    return 1;
}

Screen* OpenGarage(Screen* parent, int firstRun)
{
    auto* garage = new GarageScreen;
    ActiveGarageScreen = garage;
    InitScreen(garage, parent, GarageFrame, GarageKey, GarageMouse, "garage", 1);
    garage->firstRun = firstRun;
    if (!firstRun && GameKind == GameKindFrontEnd)
        garage->skipFrame = 1;
    PushBackgroundMode(1);
    if (const char* code = GetCarCode(Settings.selectedCar); code && code[0]) {
        // Set ahead of the load because the file lists and the personal setup and colour files are
        // looked up by it. Both records must be in the screen before LoadGarageCar passes them on.
        CopyFixedString(garage->carCode, code, sizeof garage->carCode);
        ScanGarageFiles(*garage);
        ApplySetupChoice(*garage);
        // A profile record of the car overrides the colour choice in the settings; without one the
        // settings' choice is tried.
        if (GetCarSettings(code)) {
            TakeCarColourChoice(*garage);
            if (!ApplyColoursChoice(*garage))
                EditCarSettingsOf(code, [](CarSettings& record) { ClearCarColourChoice(record); });
        } else {
            ApplyColoursChoice(*garage);
        }
        LoadGarageCar(*garage, Settings.selectedCar);
    }
    SetCurrentScreen(garage);
    // Reached with no car selected or after a failed load. The choices are reset, and outside the
    // first run the car choice opens, which needs the garage to be the current screen already.
    if (!GarageCar) {
        SetGarageSetupChoice(0, "");
        garage->setup = {};
        garage->colours = {};
        if (!firstRun)
            GarageButton(garage, 0, GarageChooseCar);
    }
    return garage;
}

Screen* OpenGarageFirstRun(Screen* parent) { return OpenGarage(parent, 1); }

void RefreshGarageView()
{
    // Drops only the graphics; the car with its setup and colours stays loaded.
    if (GarageCar)
        ReleaseCarGraphics(*GarageCar);
}

void ReloadGarageLists()
{
    if (ActiveGarageScreen)
        ScanGarageFiles(*ActiveGarageScreen);
}

void CloseGarageIfDone()
{
    // Closes only a garage that waits for its rejoin; one that is merely open stays.
    if (ActiveGarageScreen && ActiveGarageScreen->joining)
        CloseScreen(ActiveGarageScreen);
}

void SetColoursName(const char* name)
{
    // Writes the choice to the settings and to the selected car's profile record, so the name is
    // found again when the garage next opens with that car.
    SetColoursChoice(-1, name);
    const char* code = GetCarCode(Settings.selectedCar);
    EditCarSettingsOf(code ? code : "", [name](CarSettings& record) {
        record.colourChoice = -1;
        CopyFixedString(record.skinName, name, sizeof record.skinName);
    });
}

int SelectGarageColours(const char* name)
{
    if (!ActiveGarageScreen)
        return 0;
    // The result tells only whether a garage was open. A failed save also returns 1, with the old
    // colours still chosen.
    if (!SaveColoursIfChanged(*ActiveGarageScreen))
        return 1;
    SetColoursName(name);
    ApplyColoursChoice(*ActiveGarageScreen);
    return 1;
}

void SetGarageCarName(Screen* screen, const char* name)
{
    if (!ActiveGarageScreen || screen != ActiveGarageScreen)
        return;
    // The old car's edits are saved while carCode still names it. Only the setting changes here;
    // FollowChosenCar loads the new car on a later pass.
    if (!SaveSetupIfChanged(*ActiveGarageScreen) || !SaveColoursIfChanged(*ActiveGarageScreen))
        return;
    EditSettings([name](SettingsRecord& s) { CopyFixedString(s.selectedCar, name, sizeof s.selectedCar); });
}
