// The View tab of the options screen: the settings of one camera view, the
// view the race shows or, outside a race, the default driver view (in car,
// or the custom view when "Driver Pos View " is set). The follow view's
// distance, height, angle and smoothing, the clocks and mirrors of the
// views, the field of view, the acceleration shifts of the viewpoint and
// the look options; the in-car and custom views' eye, mirror and drawing
// settings live in the car's own view file.
#include <cstdio>
#include <cstring>

#include "graphics/services.h"
#include "session/services.h"
#include "ui/local.h"

namespace {

// The views as the race numbers them.
enum : int { CameraFollow = 0, CameraHeli = 1, CameraExternal = 2, CameraInCar = 3, CameraCustom = 4 };
constexpr int HeadingSize = 64;
constexpr float DegreesToRadians = 3.14159265f / 180.0f;

// The custom view's switches as the choice rows edit them (the view file
// keeps them as bytes).
struct CustomViewChoices {
    int drawKind = 0, clocksMode = 0, drawDriver = 0, mirrorMode = 0, accelerationShifts = 0, lookFunction = 0;
};

struct ViewTab : Screen {
    SettingsRecord edit;
    CustomViewRecord custom;  // the viewed car's view file as the rows edit it
    CustomViewChoices choices;
    int view = CameraInCar;
    char noCar[HeadingSize] = {};
    char heading[HeadingSize] = {};
    const char* const* inCarCustom[2] = {};
    const char* const* noYes[2] = {};
    const char* const* offVirtual[2] = {};
    const char* const* mirrorModes[4] = {};
    const char* const* driverWheel[3] = {};
    const char* const* lookModes[4] = {};
    const char* const* smoothInstant[2] = {};
    const char* const* animation[2] = {};  // "no" moves the view: "Disable Anim View " 1
    const char* const* drawKinds[3] = {};
};

bool ViewFileInUse() { return IsCustomViewActive() != 0; }

// The car whose view the tab shows: the race's viewed car, none outside a race.
const CarObject* ViewedCar() { return CurrentSession ? GetSessionViewedCar(*CurrentSession) : nullptr; }

void TakeCustomView(ViewTab* tab)
{
    tab->custom = CustomView;
    tab->choices = {CustomView.drawKind,   CustomView.clocksMode,         CustomView.drawDriver,
                    CustomView.mirrorMode, CustomView.accelerationShifts, CustomView.lookFunction};
}

void CommitViewTab(Screen* screen, int, int)
{
    const ViewTab* tab = static_cast<const ViewTab*>(screen);
    CommitSettingsFields(tab->edit, &SettingsRecord::driverPosView, &SettingsRecord::userFov, &SettingsRecord::wideFov,
                         &SettingsRecord::buttonLook, &SettingsRecord::fvHeight, &SettingsRecord::fvAngle,
                         &SettingsRecord::fvDist, &SettingsRecord::fvLag, &SettingsRecord::fvDir,
                         &SettingsRecord::clocksExternal, &SettingsRecord::clocksInternal,
                         &SettingsRecord::mirrorInternal, &SettingsRecord::internalShow,
                         &SettingsRecord::disableAnimView, &SettingsRecord::tiltDpg, &SettingsRecord::lspg,
                         &SettingsRecord::fspg, &SettingsRecord::vspg, &SettingsRecord::steerLook,
                         &SettingsRecord::steerLookAmount, &SettingsRecord::steerLookReduce,
                         &SettingsRecord::instantLook);
}

// The view file's values as the rows left them; the record holds each to
// its range, and the rows show what it kept.
void CommitCustomView(Screen* screen, int, int)
{
    ViewTab* tab = static_cast<ViewTab*>(screen);
    CommitViewTab(screen, 0, 0);
    if (!ViewFileInUse())
        return;
    CustomViewRecord view = tab->custom;
    const CustomViewChoices& c = tab->choices;
    view.drawKind = static_cast<uint8_t>(c.drawKind);
    view.clocksMode = static_cast<uint8_t>(c.clocksMode);
    view.drawDriver = static_cast<uint8_t>(c.drawDriver);
    view.mirrorMode = static_cast<uint8_t>(c.mirrorMode);
    view.accelerationShifts = static_cast<uint8_t>(c.accelerationShifts);
    view.lookFunction = static_cast<uint8_t>(c.lookFunction);
    EditCustomView(view);
    TakeCustomView(tab);
}

// The field of view changes the projection at once.
void FieldOfViewChanged(Screen* screen, int, int)
{
    CommitCustomView(screen, 0, 0);
    UpdateFovTangent();
}

// The buttons beside the eye offsets. The in-car view's default position
// puts its three offsets back to 0; the custom view's centre puts the eye
// on the car's middle looking ahead; its eye position puts it where the
// driver's eye is, on the driver's side.
enum : int { PresetDefaultPosition = 0, PresetCentreView = 1, PresetEyePosition = 2 };

// The lateral offset of the viewed car's driver's eye; 0 without a car.
float DriverEyeLateral()
{
    const CarObject* car = ViewedCar();
    return car ? DriverEyeInCar(*car).x : 0.0f;
}

void ViewPresetButton(Screen* screen, int, int preset)
{
    ViewTab* tab = static_cast<ViewTab*>(screen);
    CustomViewRecord& v = tab->custom;
    if (preset == PresetDefaultPosition) {
        v.driverX = v.driverY = v.driverZ = 0;
    } else {
        v.rotation = v.pitch = 0;
        v.x = preset == PresetEyePosition ? DriverEyeLateral() : 0.0f;
        v.y = v.z = 0;
    }
    CommitCustomView(screen, 0, 0);
}

// Whether the preset's button shows as in effect.
bool ViewPresetInEffect(const ViewTab* tab, int preset)
{
    const CustomViewRecord& v = tab->custom;
    if (preset == PresetDefaultPosition)
        return v.driverX == 0 && v.driverY == 0 && v.driverZ == 0;
    const float x = preset == PresetEyePosition ? DriverEyeLateral() : 0.0f;
    return v.x == x && v.y == 0 && v.z == 0;
}

// Clicking one of the 1g rows while the custom view's acceleration shift
// is off turns it on.
void AccelerationShiftsOn(Screen* screen, int, int)
{
    static_cast<ViewTab*>(screen)->choices.accelerationShifts = 1;
    CommitCustomView(screen, 0, 0);
}

// "Settings for in car view :", followed by " (XFG)" with the car's view
// file in the in-car and custom views.
void FillHeading(ViewTab* tab)
{
    const TextId names[5] = {TX_3g_cvsfollo, TX_3g_cvshelic, TX_3b_cvsexter, TX_3a_vw_incar, TX_3b_vw_custm};
    std::snprintf(tab->heading, HeadingSize, GetText(TX_3b_set_vw_x), GetText(names[tab->view]));
    const size_t length = std::strlen(tab->heading);
    if ((tab->view == CameraInCar || tab->view == CameraCustom) && ViewFileInUse())
        std::snprintf(tab->heading + length, HeadingSize - length, " (%s)", CustomView.name);
}

// Outside a race the tab shows the default driver view, with the view file
// of the selected car.
void ShowDefaultDriverView(ViewTab* tab)
{
    tab->view = Settings.driverPosView ? CameraCustom : CameraInCar;
    if (const char* code = GetCarCode(Settings.selectedCar))
        LoadCustomView(code);
}

// The default driver view: in a race the car's view is saved and the race
// turns to the new default; the tab then shows that view.
void DriverViewChosen(Screen* screen, int, int)
{
    ViewTab* tab = static_cast<ViewTab*>(screen);
    CommitCustomView(screen, 0, 0);
    if (CurrentSession) {
        SaveCustomView();
        SetDefaultInCarView();
        tab->view = ViewMode;
    } else {
        ShowDefaultDriverView(tab);
    }
    TakeCustomView(tab);
    FillHeading(tab);
}

struct RowCursor {
    ViewTab* tab;
    float y;

    void Next() { y += CurrentColumnLayout.rowHeight; }
    void Space() { y += CurrentColumnLayout.rowHeight * 0.5f; }
    void Slider(TextId label, float* value, float minimum, float maximum, UiAction change = CommitCustomView)
    {
        AddSliderRow(tab, GetText(label), y, value, minimum, maximum, change);
        Next();
    }
    // Angles kept in radians, the limits given in degrees.
    void Angle(TextId label, float* value, float minimumDegrees, float maximumDegrees)
    {
        AddAngleSliderRow(tab, GetText(label), y, value, minimumDegrees * DegreesToRadians,
                          maximumDegrees * DegreesToRadians, CommitCustomView);
        Next();
    }
    void Choice(TextId label, int* value, int n, const char* const* const* texts, int style = ChoiceStyleNormal)
    {
        AddChoiceRow(tab, GetText(label), y, value, n, texts, CommitCustomView, 0, style);
        Next();
    }
    // A slider with a preset button beside the value column.
    void SliderWithPreset(TextId label, float* value, float minimum, float maximum, int preset, TextId caption)
    {
        const ColumnLayout& layout = CurrentColumnLayout;
        const UiColour colour = ViewPresetInEffect(tab, preset) ? UiColour::TextSelected : UiColour::TextUnselected;
        AddUiItem(tab, layout.valueX2 + 0.05f, y, layout.valueX2 + 0.35f, y + layout.rowHeight, UiWord(0),
                  UiWord(GetText(caption)), UiWord(preset), UiWord(), UiParamButton, InterfaceColour(colour),
                  ViewPresetButton);
        Slider(label, value, minimum, maximum);
    }
    void Label(TextId text)
    {
        const ColumnLayout& layout = CurrentColumnLayout;
        AddUiItem(nullptr, layout.labelX1, y, layout.valueX2, y + layout.rowHeight, UiWord(0), UiWord(GetText(text)),
                  UiWord(0), UiWord(), UiLabel, InterfaceColour(UiColour::TitleGrey), nullptr);
        Next();
    }
};

// The field of view: the custom view's own while its file is in use, else
// the user's ("Wide FOV " on three screens).
void AddFieldOfViewRows(RowCursor& rows)
{
    SettingsRecord& s = rows.tab->edit;
    CustomViewRecord& v = rows.tab->custom;
    const bool own = rows.tab->view == CameraCustom && ViewFileInUse();
    if (DerivedSettings.wideScreen)
        rows.Slider(TX_3a_wdscnfov, own ? &v.wideFieldOfView : &s.wideFov, LeastFieldOfView, GreatestFieldOfView,
                    FieldOfViewChanged);
    else
        rows.Slider(TX_3a_normlfov, own ? &v.fieldOfView : &s.userFov, LeastFieldOfView, GreatestFieldOfView,
                    FieldOfViewChanged);
    rows.Slider(TX_3h_onebutlk, &s.buttonLook, 30.0f, 90.0f);
}

// The 1g rows; where the custom view's acceleration shift is off, their
// labels show "[off]" and a click turns it on.
void AddAccelerationRows(RowCursor& rows, bool on)
{
    SettingsRecord& s = rows.tab->edit;
    const TextId labels[4] = {TX_3a_tlt1gdeg, TX_3a_shiftlat, TX_3a_shiftfwd, TX_3a_shiftvrt};
    if (!on) {
        for (TextId label : labels) {
            AddActionRow(rows.tab, GetText(label), rows.y, 0, GetText(TX_3a_smlofbrk), AccelerationShiftsOn, 0);
            rows.Next();
        }
        return;
    }
    rows.Slider(labels[0], &s.tiltDpg, 0.0f, 3.0f);
    rows.Slider(labels[1], &s.lspg, 0.0f, 0.1f);
    rows.Slider(labels[2], &s.fspg, 0.0f, 0.1f);
    rows.Slider(labels[3], &s.vspg, 0.0f, 0.1f);
}

// The look rows; the custom view keeps its own look function.
void AddLookRows(RowCursor& rows)
{
    SettingsRecord& s = rows.tab->edit;
    int* look = rows.tab->view == CameraCustom ? &rows.tab->choices.lookFunction : &s.steerLook;
    rows.Choice(TX_3a_lookfunc, look, 4, rows.tab->lookModes);
    if (*look > 0)
        rows.Slider(TX_3a_looksens, &s.steerLookAmount, 0.0f, 2.0f);
    if (*look > 1)
        rows.Slider(TX_3a_lookcred, &s.steerLookReduce, 0.0f, 1.0f);
    rows.Choice(TX_3a_btnlooko, &s.instantLook, 2, rows.tab->smoothInstant);
}

void AddMirrorOffsetRows(RowCursor& rows, float* lateral, float* vertical)
{
    rows.Slider(TX_3g_mirror_x, lateral, 0.0f, 0.4f);
    rows.Slider(TX_3g_mirror_z, vertical, 0.0f, 0.1f);
}

// The driver's view: its eye, pitch, rotation and mirror offsets come from
// the car's view file when one is in use.
void AddInCarRows(RowCursor& rows)
{
    ViewTab* tab = rows.tab;
    SettingsRecord& s = tab->edit;
    CustomViewRecord& v = tab->custom;
    const bool file = ViewFileInUse();
    AddFieldOfViewRows(rows);
    if (file) {
        rows.Angle(TX_3a_pitchviw, &v.driverPitch, -45.0f, 45.0f);
        rows.Angle(TX_3b_rotatviw, &v.driverRotation, -45.0f, 45.0f);
        rows.SliderWithPreset(TX_3b_cvwxoffs, &v.driverX, -0.05f, 0.05f, PresetDefaultPosition, TX_3g_c_defaul);
        rows.Slider(TX_3b_cvwyoffs, &v.driverY, 0.0f, 0.2f);
        rows.Slider(TX_3b_cvwzoffs, &v.driverZ, -0.05f, 0.05f);
    }
    rows.Space();
    rows.Choice(TX_3a_moveanim, &s.disableAnimView, 2, tab->animation, ChoiceStyleReversed);
    if (file)
        AddMirrorOffsetRows(rows, &v.driverMirrorLateral, &v.driverMirrorVertical);
    rows.Choice(TX_3a_drawdrwh, &s.internalShow, 3, tab->driverWheel);
    rows.Choice(TX_3a_mirrmode, &s.mirrorInternal, 4, tab->mirrorModes);
    rows.Choice(TX_3a_clokmode, &s.clocksInternal, 4, tab->mirrorModes);
    rows.Space();
    rows.Label(TX_3g_accelmov);
    AddAccelerationRows(rows, true);
    rows.Space();
    AddLookRows(rows);
}

// The custom view: all of it from the car's view file; without one only
// "[No car selected]".
void AddCustomRows(RowCursor& rows)
{
    ViewTab* tab = rows.tab;
    CustomViewRecord& v = tab->custom;
    CustomViewChoices& c = tab->choices;
    if (!ViewFileInUse()) {
        const ColumnLayout& layout = CurrentColumnLayout;
        AddUiItemUntranslated(nullptr, layout.labelX1, rows.y, layout.valueX2, rows.y + layout.rowHeight, UiWord(0),
                              UiWord(tab->noCar), UiWord(0), UiWord(), UiLabel,
                              InterfaceColour(UiColour::TextUnselected), nullptr);
        return;
    }
    const bool carViewed = ViewedCar() != nullptr;
    AddFieldOfViewRows(rows);
    rows.Angle(TX_3a_pitchviw, &v.pitch, -45.0f, 45.0f);
    rows.Angle(TX_3b_rotatviw, &v.rotation, -180.0f, 180.0f);
    if (carViewed)
        rows.SliderWithPreset(TX_3b_cvwxoffs, &v.x, -2.0f, 2.0f, PresetCentreView, TX_3g_c_centre);
    else
        rows.Slider(TX_3b_cvwxoffs, &v.x, -2.0f, 2.0f);
    if (carViewed)
        rows.SliderWithPreset(TX_3b_cvwyoffs, &v.y, -3.0f, 3.0f, PresetEyePosition, TX_3g_c_eyepos);
    else
        rows.Slider(TX_3b_cvwyoffs, &v.y, -3.0f, 3.0f);
    rows.Slider(TX_3b_cvwzoffs, &v.z, -0.6f, 0.6f);
    rows.Space();
    rows.Choice(TX_3g_cvw_main, &c.drawKind, 3, tab->drawKinds);
    if (c.drawKind == 2) {
        AddMirrorOffsetRows(rows, &v.mirrorLateral, &v.mirrorVertical);
        rows.Choice(TX_3a_drawdrwh, &c.drawDriver, 3, tab->driverWheel);
    } else {
        // The body's rows keep their places empty, so that the rows below
        // stay where they were.
        for (int i = 0; i < 3; ++i)
            rows.Next();
    }
    rows.Choice(TX_3a_mirrmode, &c.mirrorMode, 4, tab->mirrorModes);
    rows.Choice(TX_3a_clokmode, &c.clocksMode, 4, tab->mirrorModes);
    rows.Space();
    rows.Choice(TX_3g_accelmov, &c.accelerationShifts, 2, tab->noYes);
    AddAccelerationRows(rows, c.accelerationShifts != 0);
    rows.Space();
    AddLookRows(rows);
}

void AddViewRows(ViewTab* tab)
{
    SettingsRecord& s = tab->edit;
    const ColumnLayout& layout = CurrentColumnLayout;
    RowCursor rows{tab, -0.75f};
    AddChoiceRow(tab, GetText(TX_3a_defdrvvw), rows.y, &s.driverPosView, 2, tab->inCarCustom, DriverViewChosen, 0,
                 ChoiceStyleNotifySelected);
    rows.Next();
    rows.Space();
    AddUiItemUntranslated(nullptr, layout.labelX1, rows.y, layout.valueX2, rows.y + layout.rowHeight, UiWord(0),
                          UiWord(tab->heading), UiWord(0), UiWord(), UiLabel, InterfaceColour(UiColour::TitleGrey),
                          nullptr);
    rows.Next();
    switch (tab->view) {
    case CameraFollow:
        AddFieldOfViewRows(rows);
        rows.Slider(TX_3g_cvw_high, &s.fvHeight, 0.0f, 1.0f);
        rows.Angle(TX_3g_cvw_angl, &s.fvAngle, 0.0f, 45.0f);
        rows.Slider(TX_3g_cvw_dist, &s.fvDist, 3.0f, 10.0f);
        rows.Slider(TX_3g_cvw_vlag, &s.fvLag, 0.1f, 0.5f);
        rows.Choice(TX_3g_fixedfwd, &s.fvDir, 2, tab->noYes);
        break;
    case CameraHeli:
    case CameraExternal: rows.Choice(TX_3a_clokmode, &s.clocksExternal, 2, tab->offVirtual); break;
    case CameraInCar: AddInCarRows(rows); break;
    default: AddCustomRows(rows); break;
    }
}

Screen* ViewTabFrame(Screen* screen)
{
    ViewTab* tab = static_cast<ViewTab*>(screen);
    if (!tab->alive) {
        SaveCustomView();
        SaveAllConfig();
        delete tab;
        return nullptr;
    }
    // The race may turn to another car while the tab is open: its view
    // file is then the one shown and edited, never overwritten with the
    // last car's values.
    if (std::memcmp(tab->custom.name, CustomView.name, sizeof CustomView.name) != 0) {
        TakeCustomView(tab);
        FillHeading(tab);
    }
    if (BeginOptionsTabFrame(tab, OptionsTabView))
        AddViewRows(tab);
    return tab;
}

} // namespace

Screen* OpenViewTab(Screen* options)
{
    ViewTab* tab = new ViewTab;
    tab->edit = Settings;
    if (CurrentSession)
        tab->view = ViewMode;
    else
        ShowDefaultDriverView(tab);
    TakeCustomView(tab);
    FillHeading(tab);
    std::snprintf(tab->noCar, HeadingSize, "[%s]", GetText(TX_3a_nocarsel));
    tab->inCarCustom[0] = GetTextSlot(TX_3a_vw_incar);
    tab->inCarCustom[1] = GetTextSlot(TX_3b_vw_custm);
    tab->noYes[0] = GetTextSlot(TX_3a_small_no);
    tab->noYes[1] = GetTextSlot(TX_3a_smallyes);
    // "Move view with animation": "no" (setting 1) then "yes" (setting 0).
    tab->animation[0] = GetTextSlot(TX_3a_smallyes);
    tab->animation[1] = GetTextSlot(TX_3a_small_no);
    tab->offVirtual[0] = GetTextSlot(TX_3a_smalloff);
    tab->offVirtual[1] = GetTextSlot(TX_3a_smalvrtl);
    const TextId mirrors[4] = {TX_3a_smalloff, TX_3a_smalreal, TX_3a_smalvrtl, TX_3a_smallall};
    const TextId looks[4] = {TX_3a_lookaxis, TX_3a_lookstee, TX_3a_lookms_x, TX_3a_lookmsxy};
    for (int i = 0; i < 4; ++i) {
        tab->mirrorModes[i] = GetTextSlot(mirrors[i]);
        tab->lookModes[i] = GetTextSlot(looks[i]);
    }
    const TextId driverWheel[3] = {TX_3a_ishwdywy, TX_3a_ishwdnwy, TX_3a_ishwdnwn};
    for (int i = 0; i < 3; ++i)
        tab->driverWheel[i] = GetTextSlot(driverWheel[i]);
    const TextId drawKinds[3] = {TX_3b_cvsnthng, TX_3b_cvswheel, TX_3g_cvsdbody};
    for (int i = 0; i < 3; ++i)
        tab->drawKinds[i] = GetTextSlot(drawKinds[i]);
    tab->smoothInstant[0] = GetTextSlot(TX_3g_l_smooth);
    tab->smoothInstant[1] = GetTextSlot(TX_3g_l_instan);
    return InitOptionsTab(tab, options, ViewTabFrame);
}
