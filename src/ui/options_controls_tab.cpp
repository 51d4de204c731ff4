// The Controls tab of the options screen: mouse and keyboard or wheel and
// joystick, the steering and pedal options of that mode, the page buttons
// over the assignment pages, the reserved keys, and the key and button
// captures that the pages start. The first run opens it with argument 1.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "graphics/services.h"
#include "session/services.h"
#include "ui/control_assign.h"

namespace {

constexpr float FullScaleSteerAngle = 0.785398163f;  // pi / 4
constexpr float PromptX1 = -0.65f, PromptX2 = 0.65f, PromptY1 = 0.85f, PromptY2 = 0.95f;
constexpr float FirstRowY = -0.75f;
constexpr float TypeButtonY = -0.9f;
constexpr float ControllerInfoX1 = 0.2f, ControllerInfoX2 = 0.95f;
constexpr float PageButtonsY = -0.15f, PageButtonsX1 = -0.67f, PageButtonInset = 0.02f;
constexpr float ReservedX1 = 0.3f, ReservedX2 = 0.95f;
// The pedal bars stand at the bottom right, below the axes page's list,
// smaller in the first run's form; the steering arc at the bottom centre.
constexpr float PedalBarsRight = 0.95f, PedalBarsBottom = 1.0f;
constexpr float PedalBarsScale = 1.0f, FirstRunPedalBarsScale = 0.75f;
constexpr float SteeringArcY = 1.0f;
// The options tabs' rows: labels from -0.65 to -0.25, values to 0.15.
constexpr int TabColumnLayout = 7;
// Pedal modes: combined and separate axes, or buttons.
constexpr int PedalsCombined = 0, PedalsSeparate = 1, PedalsButtons = 2;
constexpr int GearShiftShifter = 2;
constexpr int KeyDelete = KeyCodeDelete, KeyEnter = 13, KeyEscape = 27;
// The first message-key text of Ctrl+F1 (after the eight of F1 to F8).
constexpr int FirstCtrlMessage = 8;

// The reserved keys list: headings in "Text Selected".
struct ReservedLine {
    TextId text;
    bool heading;
};
constexpr ReservedLine ReservedLines[] = {
    {TX_3a_reskeysh, true},  {TX_3a_rswtch_r, false}, {TX_3a_rssave_r, false}, {TX_3h_showline, false},
    {TX_3a_rsless_f, false}, {TX_3a_rsmore_f, false}, {TX_3a_rstab_ne, false}, {TX_3a_rshome_o, false},
    {TX_3a_rstalk_t, false}, {TX_3a_rspausep, false}, {TX_3a_rshistor, false}, {TX_3a_rsview_v, false},
    {TX_3a_rsforces, false}, {TX_3a_rsnamesn, false}, {TX_3a_shftplus, true},  {TX_3a_shchhorn, false},
    {TX_3g_shshiftt, false}, {TX_3a_shrescon, false}, {TX_3a_shressnd, false}, {TX_3a_shsoundo, false},
    {TX_3a_shmirmod, false}, {TX_3g_shhidetx, false}, {TX_3a_shuservw, false}, {TX_3a_shskiptn, false},
    {TX_3b_shdriver, false}, {TX_3b_shslowrp, false}, {TX_3b_shfastrp, false}, {TX_3a_shwindow, false},
};

// The controller kind names by the layer's kinds (0 other, 1 first
// person, 2 driving, 3 flight, 4 gamepad or joystick).
constexpr TextId ControllerKindNames[] = {TX_3g_ct_unkno, TX_3g_ct_first, TX_3g_ct_steer, TX_3g_ct_fligh,
                                          TX_3g_ct_gamep};

void TakeControlsValues(ControlsTab* tab)
{
    ControlsTabValues& v = tab->values;
    const SettingsRecord& s = Settings;
    v.controlType = s.controlType;
    v.steerKb = s.steerKb;
    v.kbSteerRate = s.kbSteerRate;
    v.kbReturnRate = s.kbReturnRate;
    v.kbFastMul = s.kbFastMul;
    v.kbSlowMul = s.kbSlowMul;
    v.kbLimitMul = s.kbLimitMul;
    v.mouseNonLinear = s.mouseNonLinear;
    v.thrBrkRate = s.thrBrkRate;
    v.turnCompensation = s.turnCompensation;
    v.ffStrength = s.ffStrength;
    v.combinedNonLinear = s.combinedNonLinear;
    const ControlsSettingsRecord& c = ControlsSettings;
    v.wheelTurn = c.wheelTurn;
    v.pedalMode = c.pedalMode;
    v.handbrakeOnButton = c.handbrakeOnButton;
    v.clutchOnButton = ClutchControlMode;
    v.forceFeedback = c.forceFeedback;
    v.forceDevice = c.forceFeedbackDevice;
    v.forceShiftDevice = c.forceFeedbackShiftDevice;
    v.removeDeadZones = c.removeDeadZones;
    v.autoGear = PlayerProfile.autoGearShift;
    v.gearShift = PlayerProfile.gearShiftMode;
}

void MarkDriverChanged(Screen* screen, int a, int b)
{
    static_cast<ControlsTab*>(screen)->driverChanged = 1;
    CommitControlsValues(screen, a, b);
}

// With the pedals on axes, the throttle and brake functions give up their
// controller buttons.
void PedalModeChanged(Screen* screen, int a, int b)
{
    CommitControlsValues(screen, a, b);
    const int mode = static_cast<ControlsTab*>(screen)->values.pedalMode;
    if (mode == PedalsCombined || mode == PedalsSeparate) {
        AssignButton(ThrottleControl, -1);
        AssignButton(BrakeControl, -1);
    }
}

void SelectControlType(Screen* screen, int, int type)
{
    ControlsTab* tab = static_cast<ControlsTab*>(screen);
    tab->values.controlType = type;
    tab->page = PageButtons1;
    MarkDriverChanged(tab, 0, 0);
    GetSessionInputHooks().requestControllerReinit();
}

void SelectControlsPage(Screen* screen, int, int page)
{
    ControlsTab* tab = static_cast<ControlsTab*>(screen);
    tab->page = page;
    tab->captureAxisFor = -1;
}

void EndCaptures(ControlsTab* tab) { tab->captureKeyFor = tab->captureButtonFor = tab->captureAxisFor = -1; }

// The capture pending and what Delete does to its function; function -1
// when none is pending.
struct PendingCapture {
    int function = -1;
    void (*clear)(int function) = nullptr;
};
PendingCapture FindPendingCapture(const ControlsTab* tab)
{
    if (tab->captureKeyFor >= 0)
        return {tab->captureKeyFor, [](int function) { AssignKey(function, -1); }};
    if (tab->captureButtonFor >= 0)
        return {tab->captureButtonFor, [](int function) { AssignButton(function, -1); }};
    if (tab->captureAxisFor >= 0)
        return {tab->captureAxisFor, [](int function) { AssignAxis(function, -1); }};
    return {};
}

// While a capture is pending, Delete clears its function and Enter or
// Escape end it; other keys are the capture's, which the frame scans.
void ControlsTabKey(Screen* screen, int code)
{
    ControlsTab* tab = static_cast<ControlsTab*>(screen);
    const PendingCapture capture = FindPendingCapture(tab);
    if (capture.function >= 0) {
        if (code == KeyDelete)
            capture.clear(capture.function);
        if (code == KeyDelete || code == KeyEnter || code == KeyEscape)
            EndCaptures(tab);
        return;
    }
    // Q and X do not close this tab: they are keys a player assigns.
    if (tab->argument != 0 || code == 'Q' || code == 'X')
        return;
    DefaultScreenKey(screen, code);
}

int ControlsTabMouse(Screen* screen, MouseEvent* event)
{
    const ControlsTab* tab = static_cast<const ControlsTab*>(screen);
    if (tab->captureKeyFor >= 0 || tab->captureButtonFor >= 0)
        return 0;
    return HandleScreenMouse(screen, event);
}

// The key capture: the first changed key is refused with its reserved
// line, or given to the function and taken from every other.
void ScanPendingKeyCapture(ControlsTab* tab)
{
    uint8_t now[KeyCodeCount];
    ReadKeyCodeStates(now);
    const KeyCaptureResult result = ScanKeyCapture(tab->keysBefore, now);
    if (result.code < 0)
        return;
    if (result.reservedText != nullptr)
        ShowMessageBox(tab, result.reservedText);
    else
        AssignKey(tab->captureKeyFor, result.code);
    EndCaptures(tab);
}

// The button capture: the first changed controller button is given to the
// function and taken from every other.
void ScanPendingButtonCapture(ControlsTab* tab)
{
    for (int button = 0; button < ButtonStates.count && button < MaxControllerButtons; ++button) {
        if (ButtonStates.held[size_t(button)] == tab->buttonsBefore[button])
            continue;
        AssignButton(tab->captureButtonFor, button);
        HoldFunctionButtons();
        EndCaptures(tab);
        return;
    }
}

void AddCapturePrompt(ControlsTab* tab)
{
    const int control = tab->captureButtonFor >= 0 ? tab->captureButtonFor : tab->captureKeyFor;
    if (control < 0)
        return;
    const char* what = GetText(tab->captureButtonFor >= 0 ? TX_3a_smallbut : TX_3a_smallkey);
    std::snprintf(tab->prompt, sizeof tab->prompt, GetText(TX_3a_prsxforx), what, ControlFunctionName(control));
    AddUiItem(nullptr, PromptX1, PromptY1, PromptX2, PromptY2, UiWord(), UiWord(tab->prompt), UiWord(0), UiWord(),
              UiParamButton, InterfaceColour(UiColour::BigText), nullptr);
}

void AddControlTypeButtons(ControlsTab* tab)
{
    const ColumnLayout& layout = CurrentColumnLayout;
    const TextId texts[2] = {TX_3a_mouse_kb, TX_3a_wheel_js};
    for (int type = 0; type < 2; ++type) {
        const float y = TypeButtonY + layout.rowHeight * float(type);
        const UiColour colour = tab->values.controlType == type ? UiColour::TextSelected : UiColour::TextUnselected;
        AddUiItem(tab, layout.valueX1, y, layout.valueX2, y + layout.rowHeight, UiWord(type), UiWord(GetText(texts[type])),
                  UiWord(0), UiWord(), UiButton, InterfaceColour(colour), SelectControlType);
    }
}

void AddControllerInfo()
{
    const float row = CurrentColumnLayout.rowHeight;
    const int count = ControllerCount();
    static float countValue;
    countValue = float(count);
    const ColourRecord* grey = InterfaceColour(UiColour::TitleGrey);
    if (count == 0) {
        AddUiItem(nullptr, ControllerInfoX1, TypeButtonY, ControllerInfoX2, TypeButtonY + row, UiWord(),
                  UiWord(GetText(TX_3g_no_con_d)), UiWord(0), UiWord(), UiNumberLeft, grey, nullptr);
        return;
    }
    if (count > 1) {
        AddUiItem(nullptr, ControllerInfoX1, TypeButtonY, ControllerInfoX2, TypeButtonY + row, UiWord(countValue),
                  UiWord(GetText(TX_3g_xx_con_d)), UiWord(0), UiWord(), UiNumberLeft, grey, nullptr);
        return;
    }
    const ControllerInfo& info = GetControllerInfo(0);
    // The product name is the device's own text: a label, never a format.
    AddUiItemUntranslated(nullptr, ControllerInfoX1, TypeButtonY, ControllerInfoX2, TypeButtonY + row, UiWord(),
                          UiWord(info.productName), UiWord(0), UiWord(), UiLabel, grey, nullptr);
    const size_t kind = info.kind < std::size(ControllerKindNames) ? info.kind : 0;
    AddUiItem(nullptr, ControllerInfoX1, TypeButtonY + row, ControllerInfoX2, TypeButtonY + 2 * row, UiWord(),
              UiWord(GetText(ControllerKindNames[kind])), UiWord(0), UiWord(), UiLabel, grey, nullptr);
}

void AddSlider(ControlsTab* tab, TextId format, float& y, float* value, float minimum, float maximum)
{
    AddSliderRow(tab, GetText(format), y, value, minimum, maximum, CommitControlsValues);
    y += CurrentColumnLayout.rowHeight;
}

void AddMouseKeyboardRows(ControlsTab* tab, float& y)
{
    ControlsTabValues& v = tab->values;
    const float row = CurrentColumnLayout.rowHeight;
    AddCycleRow(tab, GetText(TX_3a_kbsteero), y, &v.steerKb, 3, tab->steerKinds, MarkDriverChanged, 0);
    y += row;
    AddCycleRow(tab, GetText(TX_3a_autogear), y, &v.autoGear, 2, tab->noYes, MarkDriverChanged, 0);
    y += row;
    if (v.steerKb != 0) {
        AddSlider(tab, TX_3a_strratev, y, &v.kbSteerRate, 0, 1);
        AddSlider(tab, TX_3e_retratev, y, &v.kbReturnRate, 0, 1);
        AddSlider(tab, TX_3e_strfastv, y, &v.kbFastMul, 1, 3);
        AddSlider(tab, TX_3e_strslowv, y, &v.kbSlowMul, 0, 1);
        if (v.steerKb == 2)
            AddSlider(tab, TX_3a_lmtmultv, y, &v.kbLimitMul, 0.4f, 1.2f);
    } else {
        AddSlider(tab, TX_3a_crrdcval, y, &v.mouseNonLinear, 0, 1);
    }
    AddSlider(tab, TX_3a_btnratev, y, &v.thrBrkRate, 2, 10);
}

void AddChoice(ControlsTab* tab, TextId label, float& y, int* value, int n, const char* const* const* texts,
               UiAction change)
{
    AddChoiceRow(tab, GetText(label), y, value, n, texts, change, 0, ChoiceStyleNormal);
    y += CurrentColumnLayout.rowHeight;
}

void AddWheelRows(ControlsTab* tab, float& y)
{
    ControlsTabValues& v = tab->values;
    AddSlider(tab, TX_3g_whe_turn, y, &v.wheelTurn, 90, 900);
    AddSlider(tab, TX_3g_whe_comp, y, &v.turnCompensation, 0, 1);
    AddSlider(tab, TX_3a_force_st, y, &v.ffStrength, 0, 200);
    AddChoice(tab, TX_3a_thrbrkax, y, &v.pedalMode, 3, tab->pedalModes, PedalModeChanged);
    AddChoice(tab, TX_3a_shifttyp, y, &v.gearShift, 3, tab->shiftModes, MarkDriverChanged);
    AddChoice(tab, TX_3a_clutchop, y, &v.clutchOnButton, 2, tab->axisOrButton, PedalModeChanged);
    AddChoice(tab, TX_3a_handbrko, y, &v.handbrakeOnButton, 2, tab->axisOrButton, PedalModeChanged);
    if (v.pedalMode == PedalsButtons || v.clutchOnButton || v.handbrakeOnButton)
        AddSlider(tab, TX_3a_btnratev, y, &v.thrBrkRate, 2, 10);
    AddSlider(tab, TX_3a_thrbrkrv, y, &v.combinedNonLinear, 0, 1);
}

void AddPageButtons(ControlsTab* tab)
{
    const ColumnLayout& layout = CurrentColumnLayout;
    struct Page {
        int number;
        TextId text;
    };
    Page pages[6] = {{PageButtons1, TX_3a_msbutt_1}, {PageButtons2, TX_3a_mdbutt_2}};
    int count = 2;
    if (tab->values.controlType != 0) {
        pages[count++] = {PageCtrl, TX_3g_ogm_ctrl};
        pages[count++] = {PageAlt, TX_3g_ogm_alte};
        pages[count++] = {PageAxes, TX_3a_mdaxesff};
        if (tab->values.gearShift == GearShiftShifter)
            pages[count++] = {PageShifter, TX_3a_mdshiftr};
    }
    const float width = (layout.valueX2 + PageButtonInset - PageButtonsX1) / float(count);
    for (int i = 0; i < count; ++i) {
        const float x1 = PageButtonsX1 + width * float(i) + PageButtonInset;
        const UiColour colour = pages[i].number == tab->page ? UiColour::TextSelected : UiColour::TextUnselected;
        AddUiItem(tab, x1, PageButtonsY, PageButtonsX1 + width * float(i + 1), PageButtonsY + layout.rowHeight,
                  UiWord(pages[i].number), UiWord(GetText(pages[i].text)), UiWord(0), UiWord(), UiButton,
                  InterfaceColour(colour), SelectControlsPage);
    }
}

void AddReservedKeys()
{
    const float row = CurrentColumnLayout.rowHeight;
    float y = FirstRowY;
    for (const ReservedLine& line : ReservedLines) {
        const UiColour colour = line.heading ? UiColour::TextSelected : UiColour::TextUnselected;
        AddUiItem(nullptr, ReservedX1, y, ReservedX2, y + row, UiWord(), UiWord(GetText(line.text)), UiWord(0),
                  UiWord(), UiRightLabel, InterfaceColour(colour), nullptr);
        y += row;
    }
}

// The steering arc's angle: the pointer's distance from the window's
// middle with the mouse, the steering axis with a wheel.
void UpdateSteeringDisplay(ControlsTab* tab)
{
    float v = 0;
    if (tab->values.controlType == 0) {
        v = -InputState.mousePosition[0];
        const float k = tab->values.mouseNonLinear;
        if (k != 0)
            v = k * v * v * v + (1 - k) * v;
    } else {
        v = -ControllerValues.steer;
    }
    tab->steerAngle = v * tab->steerFullScale;
}

// A pedal's bar: its axis value, or whether the controller button of its
// control function is down where the pedal is set to a button.
float PedalValue(bool onButton, int control, float axisValue)
{
    if (onButton)
        return IsControlActive(control, 0) ? 1.0f : 0.0f;
    return axisValue;
}

// With a wheel or joystick, the four pedals' bars show what the controllers
// give, while the options stand over the menus (a race draws its own).
void DrawPedalDisplay(const ControlsTab* tab)
{
    const ControlsTabValues& v = tab->values;
    if (v.controlType == 0 || TopBackgroundMode() != BackgroundPicture || DisplayPass.skipDrawing)
        return;
    const ControllerValuesRecord& c = ControllerValues;
    const bool pedalsOnButtons = v.pedalMode == PedalsButtons;
    DrawPedalBars(PedalValue(v.handbrakeOnButton != 0, HandbrakeControl, c.handbrake),
                  PedalValue(v.clutchOnButton != 0, ClutchControl, c.clutch),
                  PedalValue(pedalsOnButtons, BrakeControl, c.brake),
                  PedalValue(pedalsOnButtons, ThrottleControl, c.throttle), PedalBarsRight, PedalBarsBottom,
                  tab->argument == 1 ? FirstRunPedalBarsScale : PedalBarsScale);
}

// The steering arc shows the steering while nothing is being captured and
// the options stand over the menus (a race draws its own).
void DrawSteeringDisplay(const ControlsTab* tab)
{
    if (tab->captureKeyFor >= 0 || tab->captureButtonFor >= 0 || tab->captureAxisFor >= 0 ||
        TopBackgroundMode() != BackgroundPicture || DisplayPass.skipDrawing)
        return;
    DrawSteeringArc({tab->steerAngle, tab->steerSecond, tab->steerFullScale}, SteeringArcY);
}

// The Ctrl+F and Alt+F messages as their fields left them.
void CommitMessageKeys(const ControlsTab* tab)
{
    for (int i = 0; i < MessageKeyFunctions; ++i)
        SetMessageKey(FirstCtrlMessage + i, tab->messages[i]);
}

Screen* ControlsTabFrame(Screen* screen)
{
    ControlsTab* tab = static_cast<ControlsTab*>(screen);
    if (!tab->alive) {
        // A changed driver's description reaches the race first; the
        // closing tries again next frame while the race cannot take it.
        if (tab->driverChanged && !GetFrontEndHooks().sendDriverDescription())
            return tab;
        CommitMessageKeys(tab);
        if (tab->argument == 0) {
            SaveAllConfig();
            SaveControls();
            SaveCalibration();
        }
        SaveMessageKeys();
        delete tab;
        return nullptr;
    }
    StepChildScreen(tab);
    if (ScreenFrameBusy(tab))
        return tab;
    CommitMessageKeys(tab);
    UpdateSteeringDisplay(tab);
    AddCapturePrompt(tab);
    DrawSteeringDisplay(tab);
    AddScreenTitle(OptionsTabTitle(OptionsTabControls), TabColumnLayout, 0);
    AddControlTypeButtons(tab);
    AddControllerInfo();
    float y = FirstRowY;
    if (tab->values.controlType == 0)
        AddMouseKeyboardRows(tab, y);
    else
        AddWheelRows(tab, y);
    AddPageButtons(tab);
    if (tab->page == PageAxes) {
        AddAxesPage(tab);
    } else {
        AddKeyPage(tab);
        AddReservedKeys();
    }
    DrawPedalDisplay(tab);
    if (tab->captureKeyFor >= 0)
        ScanPendingKeyCapture(tab);
    else if (tab->captureButtonFor >= 0 && tab->values.controlType != 0)
        ScanPendingButtonCapture(tab);
    return tab;
}

} // namespace

void CommitControlsValues(Screen* screen, int, int)
{
    const ControlsTabValues& v = static_cast<const ControlsTab*>(screen)->values;
    EditSettings([&v](SettingsRecord& s) {
        s.controlType = v.controlType;
        s.steerKb = v.steerKb;
        s.kbSteerRate = v.kbSteerRate;
        s.kbReturnRate = v.kbReturnRate;
        s.kbFastMul = v.kbFastMul;
        s.kbSlowMul = v.kbSlowMul;
        s.kbLimitMul = v.kbLimitMul;
        s.mouseNonLinear = v.mouseNonLinear;
        s.thrBrkRate = v.thrBrkRate;
        s.turnCompensation = v.turnCompensation;
        s.ffStrength = v.ffStrength;
        s.combinedNonLinear = v.combinedNonLinear;
    });
    ControlsSettingsRecord controls = ControlsSettings;
    controls.wheelTurn = v.wheelTurn;
    controls.pedalMode = v.pedalMode;
    controls.handbrakeOnButton = v.handbrakeOnButton;
    controls.forceFeedback = v.forceFeedback;
    controls.forceFeedbackDevice = v.forceDevice;
    controls.forceFeedbackShiftDevice = v.forceShiftDevice;
    controls.removeDeadZones = v.removeDeadZones;
    if (!(controls == ControlsSettings) || v.clutchOnButton != ClutchControlMode) {
        SetClutchControlMode(v.clutchOnButton);
        ChangeControlsSettings(controls);
    }
    EditPlayerProfile([&v](PlayerProfileRecord& p) {
        p.autoGearShift = v.autoGear;
        p.gearShiftMode = v.gearShift;
    });
}

Screen* OpenControlsTab(Screen* parent, int argument)
{
    ControlsTab* tab = new ControlsTab;
    InitScreen(tab, parent, ControlsTabFrame, ControlsTabKey, ControlsTabMouse, nullptr, 1);
    tab->argument = argument;
    tab->steerFullScale = FullScaleSteerAngle;
    TakeControlsValues(tab);
    for (int i = 0; i < MessageKeyFunctions; ++i)
        CopyFixedString(tab->messages[i], MessageKeyTable[FirstCtrlMessage + i], MessageKeyTextSize);
    tab->noYes[0] = GetTextSlot(TX_3a_smlnobrk);
    tab->noYes[1] = GetTextSlot(TX_3a_smlysbrk);
    tab->smallNoYes[0] = GetTextSlot(TX_3a_small_no);
    tab->smallNoYes[1] = GetTextSlot(TX_3a_smallyes);
    tab->steerKinds[0] = GetTextSlot(TX_3e_kbt_mous);
    tab->steerKinds[1] = GetTextSlot(TX_3e_kbt_nohe);
    tab->steerKinds[2] = GetTextSlot(TX_3e_kbt_stab);
    tab->pedalModes[0] = GetTextSlot(TX_3a_dc_combi);
    tab->pedalModes[1] = GetTextSlot(TX_3a_dc_separ);
    tab->pedalModes[2] = GetTextSlot(TX_3a_dc_butts);
    tab->shiftModes[0] = GetTextSlot(TX_3a_shftauto);
    tab->shiftModes[1] = GetTextSlot(TX_3a_shftsequ);
    tab->shiftModes[2] = GetTextSlot(TX_3a_shftshft);
    tab->axisOrButton[0] = GetTextSlot(TX_3a_axb_axis);
    tab->axisOrButton[1] = GetTextSlot(TX_3a_smallbut);
    SetCurrentScreen(tab);
    return tab;
}

Screen* OpenControlsTabFirstRun(Screen* parent) { return OpenControlsTab(parent, 1); }
