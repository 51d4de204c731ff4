// The Controls tab's assignment pages: the control functions with their
// keyboard keys and controller buttons (and the Ctrl+F and Alt+F
// messages), the axes page that gives controller and mouse axes to the
// axis functions with calibration and force feedback, and the captures
// that a click on a cell starts.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "session/services.h"
#include "ui/control_assign.h"
#include "ui/race_setup_local.h"

namespace {

// Key pages: key cells, names and button cells across the tab's columns
// (labels from -0.65, values to 0.15).
constexpr float ColumnX0 = -0.65f, ColumnX3 = 0.15f;
// Both the key column and the button column have this width, measured inwards from the two edges.
// That leaves -0.40 to -0.10 for the function's name between them.
constexpr float KeyCellWidth = 0.25f;
constexpr float HeadingY = -0.05f, RowsTop = 0.0f;
// The list of held controller buttons right of the value column.
constexpr int HeldButtonRows = 8;
constexpr float HeldNumberX1 = ColumnX3 + 0.05f, HeldNumberX2 = ColumnX3 + 0.15f, HeldNameX2 = ColumnX3 + 0.4f;
// The press code bit of the right mouse button.
constexpr int RightButtonBit = 2;
constexpr float MaximumMouseSensitivity = 20, MinimumMouseSensitivity = 1;
constexpr int InterfaceSoundCapture = 2;
// The gear shift mode (kept by a stored profile, offered by no row) with
// a shifter on axes of its own and a force-feedback shift device.
constexpr int GearShiftSeparateShifter = 3;

// Axes page: the function rows, and the available axes from x 0.5.
constexpr float AxisNameX1 = -0.45f, AxisNameX2 = -0.15f, AxisNumberX2 = 0.0f, InvertX2 = 0.15f;
// The list's rows share these columns in two ways. A mouse row has its name from 0.5 to 0.8, then
// the lowering button, the value and the raising button up to 1.0. A controller row has its
// number, its kind, the centring button from 0.75 to 0.8, and the position bar from 0.8 to 1.0.
constexpr float ListX1 = 0.5f, ListKindX1 = 0.55f, ListKindX2 = 0.75f, CentreX2 = 0.8f;
constexpr float SensitivityDownX2 = 0.85f, SensitivityUpX1 = 0.95f, ListX2 = 1.0f;
constexpr float HalfListX = 0.65f;
constexpr float BarHeight = 0.02f;
constexpr uint32_t BarFilledColour = 0xFFB4B43C, BarEmptyColour = 0xFF3C3CC8;
constexpr float PromptX1 = -0.65f, PromptX2 = 0.65f, PromptY1 = 0.85f, PromptY2 = 0.95f;
constexpr float ListBottom = 0.85f, ListTopLimit = -0.75f;
// The mouse's axes as the axis table numbers them.
constexpr int MouseAxes[2] = {MouseHorizontalAxis, MouseVerticalAxis};

// Indexed by the axis kind of a calibration entry, 0 to 7, so the order matters.
constexpr TextId AxisKindNames[8] = {TX_3d_aa_xaxis, TX_3d_aa_yaxis, TX_3d_aa_zaxis, TX_3d_aarxaxis,
                                     TX_3d_aaryaxis, TX_3d_aarzaxis, TX_3d_aaslidr1, TX_3d_aaslidr2};

// The functions each key page lists.
struct PageFunctions {
    // Both ends are included.
    int first, last;
};
// The pages are ranges of consecutive control numbers, so a control added to or moved within the
// enumeration changes what the pages list. The default case serves the page that is left for the
// gears, from reverse to the last control with a key.
PageFunctions FunctionsOfPage(const ControlsTab* tab)
{
    switch (tab->page) {
    case PageButtons1: {
        // The steering keys are listed only when the keyboard does the steering. Otherwise the
        // page starts at the throttle, past the steering functions.
        const bool keyboardSteer = tab->values.controlType == 0 && tab->values.steerKb != 0;
        return {keyboardSteer ? SteerLeftControl : ThrottleControl, RightViewControl};
    }
    case PageButtons2: return {RearViewControl, ZoomOutControl};
    case PageCtrl: return {CtrlF1Control, AltF1Control - 1};
    case PageAlt: return {AltF1Control, ControlCount - 1};
    default: return {ReverseControl, KeyedControlCount - 1};
    }
}

// Control type 0 is the one without controller buttons on this tab, so the button column, its
// heading and the held-button list depend on this test.
bool WheelMode(const ControlsTab* tab) { return tab->values.controlType != 0; }

const ColourRecord* Colour(UiColour colour) { return InterfaceColour(colour); }

void AddHeadings(ControlsTab* tab)
{
    AddUiItem(nullptr, ColumnX0, HeadingY, ColumnX0 + KeyCellWidth, RowsTop, UiWord(), UiWord(GetText(TX_3a_heyb_hdr)),
              UiWord(0), UiWord(), UiCentredText, Colour(UiColour::TitleGrey), nullptr);
    if (WheelMode(tab))
        AddUiItem(nullptr, ColumnX3 - KeyCellWidth, HeadingY, ColumnX3, RowsTop, UiWord(),
                  UiWord(GetText(TX_3a_whbt_hdr)), UiWord(0), UiWord(), UiCentredText, Colour(UiColour::TitleGrey),
                  nullptr);
}

// The held controller buttons, each with the function that has it.
void AddHeldButtons()
{
    // The list starts level with the headings, one line above the function rows, and stops after
    // eight held buttons even if more are down. A held button that no function uses shows its
    // number alone.
    const float row = CurrentColumnLayout.rowHeight;
    float y = HeadingY;
    int shown = 0;
    for (int button = 0; button < ButtonStates.count && shown < HeldButtonRows; ++button) {
        if (!ButtonStates.held[size_t(button)])
            continue;
        AddUiItem(nullptr, HeldNumberX1, y, HeldNumberX2, y + row, UiWord(button), UiWord("%d"), UiWord(0), UiWord(),
                  UiIntNumberButton, Colour(UiColour::TextSelected), nullptr);
        for (int control = 0; control < ControlCount; ++control)
            if (ControlTable[size_t(control)].button == button)
                AddUiItem(nullptr, HeldNumberX2, y, HeldNameX2, y + row, UiWord(), UiWord(ControlFunctionName(control)),
                          UiWord(0), UiWord(), UiLabel, Colour(UiColour::TextSelected), nullptr);
        y += row;
        ++shown;
    }
}

// Draws one row in one of two layouts. A control with a key shows the key cell, then its name. A
// Ctrl+F or Alt+F control has no key to choose, so its name takes the key column and its message
// field takes the name column. In wheel mode a button cell follows in both cases.
void AddFunctionRow(ControlsTab* tab, int control, float y)
{
    const float y2 = y + CurrentColumnLayout.rowHeight;
    const float keyX2 = ColumnX0 + KeyCellWidth, nameX2 = ColumnX3 - KeyCellWidth;
    // The name lights up while the control is in use, so the player can try an assignment without
    // leaving the page.
    const UiColour held = IsControlActive(control, 1) ? UiColour::TextSelected : UiColour::TextUnselected;
    if (control < KeyedControlCount) {
        char keyName[32];
        GetKeyName(ControlTable[size_t(control)].key, keyName, sizeof keyName);
        // The name is put into the tab's own array because the local buffer is gone when this
        // function returns, while the item was given a pointer to the text.
        std::snprintf(tab->names[control], sizeof tab->names[control], "%s", keyName);
        const UiColour colour = tab->captureKeyFor == control ? UiColour::TextSelected : UiColour::TextUnselected;
        AddUiItemUntranslated(tab, ColumnX0, y, keyX2, y2, UiWord(control), UiWord(tab->names[control]), UiWord(0),
                              UiWord(), UiButton, Colour(colour), StartKeyCapture);
        AddUiItem(nullptr, keyX2, y, nameX2, y2, UiWord(), UiWord(ControlFunctionName(control)), UiWord(0), UiWord(),
                  UiCentredText, Colour(held), nullptr);
    } else {
        AddUiItem(nullptr, ColumnX0, y, keyX2, y2, UiWord(), UiWord(ControlFunctionName(control)), UiWord(0),
                  UiWord(), UiCentredText, Colour(held), nullptr);
        // Message 0 belongs to Ctrl+F1, and the Alt+F messages follow in the same array. The field
        // edits the tab's copy of the text in place.
        char* message = tab->messages[control - CtrlF1Control];
        AddUiItemUntranslated(tab, keyX2, y, nameX2, y2, UiWord(message), UiWord(message), UiWord(MessageKeyTextSize),
                              UiWord(ControlFunctionName(control)), UiTextField, Colour(UiColour::TextString),
                              nullptr);
    }
    if (!WheelMode(tab))
        return;
    // One static buffer for each control, so the pointers given to the items stay valid after the
    // return and rows don't overwrite each other's text.
    static char buttonTexts[ControlCount][24];
    const int button = ControlTable[size_t(control)].button;
    if (button < 0)
        std::snprintf(buttonTexts[control], sizeof buttonTexts[control], "%s", GetText(TX_3a_oht_none));
    else
        std::snprintf(buttonTexts[control], sizeof buttonTexts[control], GetText(TX_3a_butt_num), button);
    const UiColour colour = tab->captureButtonFor == control ? UiColour::TextSelected : UiColour::TextUnselected;
    AddUiItemUntranslated(tab, nameX2, y, ColumnX3, y2, UiWord(control), UiWord(buttonTexts[control]), UiWord(0),
                          UiWord(), UiButton, Colour(colour), StartButtonCapture);
}

// Whether the axes page lists an axis function with the pedal and gear
// shift modes.
bool IsAxisFunctionShown(const ControlsTab* tab, int function)
{
    // Pedal mode 0 lists the combined axis, and mode 1 lists throttle and brake apart. With any
    // other mode none of the three is listed.
    const int pedals = tab->values.pedalMode;
    switch (function) {
    case CombinedAxisFunction: return pedals == 0;
    case ThrottleAxisFunction:
    case BrakeAxisFunction: return pedals == 1;
    case ShiftXAxisFunction:
    case ShiftYAxisFunction: return tab->values.gearShift == GearShiftSeparateShifter;
    default: return true;
    }
}

void ToggleAxisInvert(Screen*, int, int function)
{
    // Only bit 0 is the inversion. The exclusive-or flips it and keeps the other option bits.
    SetAxisOption(function, AxisTable[size_t(function)].option ^ 1);
}

void AssignAxisFromList(Screen* screen, int, int axis)
{
    ControlsTab* tab = static_cast<ControlsTab*>(screen);
    // A click on the list means something only while a function waits for an axis. Without this
    // test, function -1 would be passed on as the one to assign.
    if (tab->captureAxisFor < 0)
        return;
    AssignAxis(tab->captureAxisFor, axis);
    // The assignment ends the capture, so the page goes back to offering the functions.
    tab->captureAxisFor = -1;
}

void CentreAxis(Screen*, int, int record) { CentreAxisRange(record); }

void RecalibrateAxes(Screen*, int, int)
{
    // The lock is lifted before the reset, so a recalibration leaves the calibration unlocked even
    // if it was locked before.
    SetCalibrationLock(0);
    ResetAxisCalibration(1);
}

// The item's number is the new state: the lock button carries 1 and the unlock button 0.
void LockCalibration(Screen*, int, int locked) { SetCalibrationLock(locked); }

// The sensitivity buttons: kinds 0 and 1 lower and raise mouse x, 2 and 3
// mouse y.
void StepMouseSensitivity(Screen*, int press, int kind)
{
    // The change is made in a copy and handed over as a whole. Kind 3, for example, gives index 3
    // / 2 = 1, mouse y, and 3 % 2 = 1, raise.
    ControlsSettingsRecord settings = ControlsSettings;
    float& value = settings.mouseSensitivity[kind / 2];
    value = StepMouseSensitivityValue(value, press, kind % 2);
    ChangeControlsSettings(settings);
}

// Change action of the rows that affect the devices. The values are committed first, so the new
// choice is already stored when the reinit is requested.
void ReinitAfterChange(Screen* screen, int a, int b)
{
    CommitControlsValues(screen, a, b);
    GetSessionInputHooks().requestControllerReinit();
}

// Adds one row for each listed axis function: its name, its axis and its inversion. y is moved
// past the rows added, so the caller can go on below them however many the pedal and shift modes
// hide.
void AddAxisRows(ControlsTab* tab, float& y)
{
    const float row = CurrentColumnLayout.rowHeight;
    // During a capture the names and inversion buttons are added without the tab, and the names
    // turn grey, because the next click is expected in the axis list.
    const bool capturing = tab->captureAxisFor >= 0;
    static char axisTexts[AxisFunctionCount][24];
    for (int function = 0; function < AxisFunctionCount; ++function) {
        if (!IsAxisFunctionShown(tab, function))
            continue;
        AddUiItem(capturing ? nullptr : tab, AxisNameX1, y, AxisNameX2, y + row, UiWord(function),
                  UiWord(AxisFunctionTitle(function)), UiWord(0), UiWord(), UiButton,
                  Colour(capturing ? UiColour::TextUnavailable : UiColour::TextUnselected), StartAxisCapture);
        const int axis = AxisTable[size_t(function)].axis;
        if (axis == -1)
            std::snprintf(axisTexts[function], sizeof axisTexts[function], "%s", GetText(TX_3a_smalnone));
        else if (axis == MouseHorizontalAxis)
            std::snprintf(axisTexts[function], sizeof axisTexts[function], "%s", GetText(TX_3d_aamousex));
        else if (axis == MouseVerticalAxis)
            std::snprintf(axisTexts[function], sizeof axisTexts[function], "%s", GetText(TX_3d_aamousey));
        else
            std::snprintf(axisTexts[function], sizeof axisTexts[function], GetText(TX_3a_axis_num), axis);
        AddUiItemUntranslated(nullptr, AxisNameX2, y, AxisNumberX2, y + row, UiWord(), UiWord(axisTexts[function]),
                              UiWord(0), UiWord(), UiButton, Colour(UiColour::TextUnavailable), nullptr);
        // Bit 0 of the option, the one ToggleAxisInvert flips.
        const bool inverted = AxisTable[size_t(function)].option & 1;
        AddUiItem(capturing ? nullptr : tab, AxisNumberX2, y, InvertX2, y + row, UiWord(function),
                  UiWord(GetText(inverted ? TX_3a_invert_1 : TX_3a_invert_0)), UiWord(0), UiWord(), UiButton,
                  Colour(UiColour::TextUnselected), ToggleAxisInvert);
        y += row;
    }
}

// With more than one controller attached, the steering force's device
// (while force feedback is on) and the shifter's (in gear shift mode 3)
// are chosen by the controllers' names.
void AddForceDeviceRows(ControlsTab* tab, float& y)
{
    // The cap keeps the loop inside the tab's two arrays. With fewer than two controllers there is
    // nothing to choose, so no row is added.
    const int count = std::min(ControllerCount(), MaxForceDeviceChoices);
    if (count < 2)
        return;
    for (int i = 0; i < count; ++i) {
        tab->controllerNames[i] = GetControllerInfo(i).productName;
        // Each choice is a pointer to a slot in the tab's name array, not to the name itself. The
        // slots therefore have to live as long as the tab's rows, which a local array would not.
        tab->controllerChoices[i] = &tab->controllerNames[i];
    }
    const float row = CurrentColumnLayout.rowHeight;
    if (tab->values.forceFeedback) {
        AddChoiceRow(tab, GetText(TX_3a_ffdevice), y, &tab->values.forceDevice, count, tab->controllerChoices,
                     ReinitAfterChange, 0, ChoiceStyleNormal);
        y += row;
    }
    if (tab->values.gearShift == GearShiftSeparateShifter) {
        AddChoiceRow(tab, GetText(TX_3g_ffshiftd), y, &tab->values.forceShiftDevice, count, tab->controllerChoices,
                     ReinitAfterChange, 0, ChoiceStyleNormal);
        y += row;
    }
}

// Takes y by value because these are the last rows of the left side. The device rows in the middle
// move the local y by zero, one or two rows, so the dead-zone row closes up when they are absent.
void AddForceRows(ControlsTab* tab, float y)
{
    const float row = CurrentColumnLayout.rowHeight;
    AddChoiceRow(tab, GetText(TX_3a_frcfdbak), y, &tab->values.forceFeedback, 2, tab->smallNoYes, ReinitAfterChange,
                 0, ChoiceStyleNormal);
    y += row;
    AddForceDeviceRows(tab, y);
    AddChoiceRow(tab, GetText(TX_3a_removedz), y, &tab->values.removeDeadZones, 2, tab->smallNoYes,
                 ReinitAfterChange, 0, ChoiceStyleNormal);
}

// The axis list's rows: the mouse's two axes with their sensitivities,
// then each controller axis with its kind, its centring button and a bar
// of its position.
void AddAvailableAxes(ControlsTab* tab)
{
    const float row = CurrentColumnLayout.rowHeight;
    const int n = AxisCalibration.count;
    // The list is placed upwards from its bottom, so more axes push it higher, but it starts no
    // lower than the heading line allows. With a row of 0.05 and 8 axes, 0.85 - 11 * 0.05 = 0.30
    // is capped to -0.05, and top is -0.175. With 20 axes it is -0.30 - 0.125 = -0.425.
    float top = std::min(ListBottom - float(n + 3) * row, HeadingY) - 2.5f * row;
    // Beyond this limit the list can't move up any more, and the rows are squeezed instead.
    top = std::max(top, ListTopLimit);
    AddUiItem(tab, ListX1, top, CentreX2, top + row, UiWord(0), UiWord(GetText(TX_3h_rec_axes)), UiWord(0), UiWord(),
              UiButton, Colour(UiColour::BigText), RecalibrateAxes);
    // The lock and unlock buttons work as a pair: the one that matches the present state is
    // highlighted.
    const int locked = AxisCalibration.locked;
    AddUiItem(tab, ListX1, top + row, HalfListX, top + 2 * row, UiWord(1), UiWord(GetText(TX_3h_cal_lock)), UiWord(0),
              UiWord(), UiButton, Colour(locked ? UiColour::TextSelected : UiColour::TextUnselected), LockCalibration);
    AddUiItem(tab, HalfListX, top + row, CentreX2, top + 2 * row, UiWord(0), UiWord(GetText(TX_3h_cal_unlk)),
              UiWord(0), UiWord(), UiButton, Colour(locked ? UiColour::TextUnselected : UiColour::TextSelected),
              LockCalibration);
    const bool capturing = tab->captureAxisFor >= 0;
    // The three and a half rows above hold the recalibration button, the lock pair, a gap of half
    // a row and the heading drawn at y - row.
    float y = top + 3.5f * row;
    AddUiItem(nullptr, ListX1, y - row, CentreX2, y, UiWord(), UiWord(GetText(TX_3a_availaxs)), UiWord(0), UiWord(),
              UiButton, capturing ? FlashingHighlight() : Colour(UiColour::TitleGrey), nullptr);
    // Rows squeeze together when they would reach below the list's bottom.
    const float pitch = std::min(row, (ListBottom - y) / float(n + 2));
    // The axis names get the tab and the brighter colour only during a capture, the same state
    // AssignAxisFromList tests. The sensitivity and centring buttons keep the tab in both states.
    Screen* listOwner = capturing ? tab : nullptr;
    const ColourRecord* listColour = Colour(capturing ? UiColour::TextUnselected : UiColour::TextUnavailable);
    // A multiplication sign in code page 0, then the sensitivity.
    static constexpr const char* sensitivityFormat = "\xD7 %.1f";
    for (int mouse = 0; mouse < 2; ++mouse) {
        // The item's number is the axis number that AssignAxisFromList receives: the mouse
        // constants here, the calibration index for the controller axes below.
        AddUiItem(listOwner, ListX1, y, CentreX2, y + pitch, UiWord(MouseAxes[mouse]),
                  UiWord(GetText(mouse == 0 ? TX_3d_aamousex : TX_3d_aamousey)), UiWord(0), UiWord(), UiButton,
                  listColour, AssignAxisFromList);
        // Kind mouse * 2 lowers and mouse * 2 + 1 raises, as StepMouseSensitivity takes them
        // apart.
        AddUiItemUntranslated(tab, CentreX2, y, SensitivityDownX2, y + pitch, UiWord(mouse * 2), UiWord("\x8B"),
                              UiWord(0), UiWord(), UiButton, Colour(UiColour::BigText), StepMouseSensitivity);
        AddUiItemUntranslated(nullptr, SensitivityDownX2, y, SensitivityUpX1, y + pitch,
                              UiWord(ControlsSettings.mouseSensitivity[mouse]), UiWord(sensitivityFormat), UiWord(0),
                              UiWord(), UiFloatNumberButton, Colour(UiColour::TextUnselected), nullptr);
        AddUiItemUntranslated(tab, SensitivityUpX1, y, ListX2, y + pitch, UiWord(mouse * 2 + 1), UiWord("\x9B"),
                              UiWord(0), UiWord(), UiButton, Colour(UiColour::BigText), StepMouseSensitivity);
        y += pitch;
    }
    for (int i = 0; i < n; ++i) {
        const AxisCalibrationEntry& axis = AxisCalibration.axes[size_t(i)];
        AddUiItem(nullptr, ListX1, y, ListKindX1, y + pitch, UiWord(i), UiWord("%d"), UiWord(0), UiWord(),
                  UiIntNumberButton, listColour, nullptr);
        // The kind is clamped because it indexes a table of eight names. A value outside 0 to 7
        // shows the nearest end's name.
        AddUiItem(listOwner, ListKindX1, y, ListKindX2, y + pitch, UiWord(i),
                  UiWord(GetText(AxisKindNames[std::clamp(int(axis.axis), 0, 7)])), UiWord(0), UiWord(), UiButton,
                  listColour, AssignAxisFromList);
        AddUiItemUntranslated(tab, ListKindX2, y, CentreX2, y + pitch, UiWord(i), UiWord("C"), UiWord(0), UiWord(),
                              UiButton, Colour(UiColour::BigText), CentreAxis);
        const float middle = y + pitch / 2;
        // Maps a position of -1000 to 1000 onto the bar's 0.8 to 1.0. Position 0 gives 0.9, the
        // middle, and 500 gives 0.95. The two rectangles meet at this x, so together they cover
        // the whole bar.
        const float filled = CentreX2 + (ListX2 - CentreX2) * float(axis.value + 1000) / 2000;
        AddUiItem(nullptr, CentreX2, middle - BarHeight / 2, filled, middle + BarHeight / 2, UiWord(int(BarFilledColour)),
                  UiWord(), UiWord(0), UiWord(), UiFilledRect, nullptr, nullptr);
        AddUiItem(nullptr, filled, middle - BarHeight / 2, ListX2, middle + BarHeight / 2, UiWord(int(BarEmptyColour)),
                  UiWord(), UiWord(0), UiWord(), UiFilledRect, nullptr, nullptr);
        y += pitch;
    }
}

} // namespace

const char* ControlFunctionName(int control)
{
    // In the order of the control numbers, which index it directly.
    static constexpr TextId Names[KeyedControlCount] = {
        TX_3a_kasteerl, TX_3a_kasteerr, TX_3e_kasteerl, TX_3e_kasteerr, TX_3a_kaaccelk, TX_3a_kabrakek,
        TX_3a_kashiftu, TX_3a_kashiftd, TX_3a_kaclutch, TX_3a_kahandbr, TX_3a_kaleftvw, TX_3a_karghtvw,
        TX_3a_karearvw, TX_3a_kahornkk, TX_3a_kaflashk, TX_3a_karesetk, TX_3g_kapitspd, TX_3h_katcdisa,
        TX_3h_kaigniti, TX_3a_kazoom_i, TX_3a_kazoom_o, TX_3a_karevers, TX_3a_kafirstk, TX_3a_kasecond,
        TX_3a_kathirdk, TX_3a_kafourth, TX_3a_kafifthk, TX_3a_kasixthk, TX_3a_kasevent,
    };
    // An unknown number gives an empty text rather than null, so callers can print the result
    // untested.
    if (control < 0 || control >= ControlCount)
        return "";
    if (control < KeyedControlCount)
        return GetText(Names[control]);
    // "CTRL + F%d" and "ALT + F%d" with the function key's number.
    static char numbered[ControlCount - KeyedControlCount][24];
    char* text = numbered[control - KeyedControlCount];
    // Both groups count from 1: the control at AltF1Control gives 0 + 1 = 1. The Ctrl group is
    // counted from the end of the keyed controls, so it has to follow them directly.
    if (control < AltF1Control)
        std::snprintf(text, sizeof numbered[0], GetText(TX_3a_kactrlfx), control - KeyedControlCount + 1);
    else
        std::snprintf(text, sizeof numbered[0], GetText(TX_3a_kaaltefx), control - AltF1Control + 1);
    return text;
}

const char* AxisFunctionTitle(int function)
{
    static constexpr TextId Names[AxisFunctionCount] = {
        TX_3a_aasteera, TX_3a_aacombin, TX_3a_aathrott, TX_3a_aabrakea, TX_3a_aalookhe, TX_3a_aalookpi,
        TX_3a_aalookro, TX_3a_aaclutch, TX_3a_aahandbr, TX_3g_aashiftx, TX_3g_aashifty,
    };
    return function >= 0 && function < AxisFunctionCount ? GetText(Names[function]) : "";
}

int IsAssignableKey(int code)
{
    return (code >= 0 && code <= 5) || code == 32 || (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') ||
           (code >= 256 && code < KeyCodeCount);
}

// Compares the two snapshots only, so a key let go since the capture began counts as a change just
// like one pressed.
KeyCaptureResult ScanKeyCapture(const uint8_t (&before)[KeyCodeCount], const uint8_t (&now)[KeyCodeCount])
{
    for (int code = 0; code < KeyCodeCount; ++code) {
        if (before[code] == now[code])
            continue;
        // Reserved is tested before assignable, so a key that is both is reported with its text
        // and can't be assigned. A changed key that is neither doesn't end the scan, and a higher
        // code can still be found.
        if (const char* reserved = GetReservedKeyText(code))
            return {code, reserved};
        if (IsAssignableKey(code))
            return {code, nullptr};
    }
    return {};
}

void ReadKeyCodeStates(uint8_t (&states)[KeyCodeCount])
{
    for (int code = 0; code < KeyCodeCount; ++code)
        states[code] = uint8_t(IsKeyCodeDown(code));
}

float StepMouseSensitivityValue(float value, int press, int raise)
{
    // The press code is a set of bits, so the right button is found by its bit. Press 2 steps by
    // 1, and press 1 steps by 0.1.
    const float step = (press & RightButtonBit) ? 1.0f : 0.1f;
    // Lowering checks only the floor and raising only the ceiling: 1.05 lowered by 0.1 gives 1,
    // and 19.95 raised by 0.1 gives 20.
    if (!raise)
        return std::max(value - step, MinimumMouseSensitivity);
    const float raised = value + step;
    return raised >= MaximumMouseSensitivity ? MaximumMouseSensitivity : raised;
}

void StartKeyCapture(Screen* screen, int, int control)
{
    ControlsTab* tab = static_cast<ControlsTab*>(screen);
    tab->captureKeyFor = control;
    // One capture runs at a time, so each of the three start functions clears the other two
    // targets.
    tab->captureButtonFor = tab->captureAxisFor = -1;
    // The states at the start are the base for ScanKeyCapture, so a key that stays held from
    // before isn't taken for the answer.
    ReadKeyCodeStates(tab->keysBefore);
    PlayUiSound(InterfaceSoundCapture);
}

void StartButtonCapture(Screen* screen, int, int control)
{
    ControlsTab* tab = static_cast<ControlsTab*>(screen);
    tab->captureButtonFor = control;
    tab->captureKeyFor = tab->captureAxisFor = -1;
    // Keeps the buttons held at the start, for the same reason as the key states. The size is that
    // of the tab's array, so the source must be at least as long.
    std::memcpy(tab->buttonsBefore, ButtonStates.held.data(), sizeof tab->buttonsBefore);
    PlayUiSound(InterfaceSoundCapture);
}

// Takes no snapshot, unlike the other two, because a click in the axis list ends this capture, not
// a change of state.
void StartAxisCapture(Screen* screen, int, int function)
{
    ControlsTab* tab = static_cast<ControlsTab*>(screen);
    tab->captureAxisFor = function;
    tab->captureKeyFor = tab->captureButtonFor = -1;
}

void AddKeyPage(ControlsTab* tab)
{
    AddHeadings(tab);
    // The held-button list is left out on the shifter page, which comes after the Alt page in the
    // numbering.
    if (WheelMode(tab) && tab->page <= PageAlt)
        AddHeldButtons();
    const PageFunctions functions = FunctionsOfPage(tab);
    float y = RowsTop;
    for (int control = functions.first; control <= functions.last; ++control) {
        AddFunctionRow(tab, control, y);
        y += CurrentColumnLayout.rowHeight;
    }
}

void AddAxesPage(ControlsTab* tab)
{
    // The flashing heading leads the player through two steps. It marks the function list until a
    // function is chosen, then AddAvailableAxes flashes the axis list's heading while the prompt
    // names the function.
    if (tab->captureAxisFor < 0) {
        AddUiItem(nullptr, AxisNameX1, HeadingY, InvertX2, RowsTop, UiWord(), UiWord(GetText(TX_3a_selfunca)),
                  UiWord(0), UiWord(), UiParamButton, FlashingHighlight(), nullptr);
    } else {
        std::snprintf(tab->prompt, sizeof tab->prompt, GetText(TX_3a_selaxfrx),
                      AxisFunctionTitle(tab->captureAxisFor));
        AddUiItem(nullptr, PromptX1, PromptY1, PromptX2, PromptY2, UiWord(), UiWord(tab->prompt), UiWord(0), UiWord(),
                  UiParamButton, Colour(UiColour::BigText), nullptr);
    }
    float y = RowsTop;
    // The order matters for the first two calls: AddAxisRows moves y, and the force rows start
    // where it ends. The axis list works out its own position.
    AddAxisRows(tab, y);
    AddForceRows(tab, y);
    AddAvailableAxes(tab);
}
