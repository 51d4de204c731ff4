// The View tab of the options screen: the settings of one camera view, the
// default driver view outside a race (in car, or the custom view when
// "Driver Pos View " is set). The follow view's distance, height, angle and
// smoothing, the clocks and mirrors of the views, the field of view, the
// acceleration shifts of the viewpoint and the look options.
#include <cstdio>

#include "ui/local.h"

namespace {

// The views as the race numbers them.
enum : int { CameraFollow = 0, CameraHeli = 1, CameraExternal = 2, CameraInCar = 3, CameraCustom = 4 };
constexpr int HeadingSize = 64;

struct ViewTab : Screen {
    SettingsRecord edit;
    int view = CameraInCar;
    char heading[HeadingSize] = {};
    const char* const* inCarCustom[2] = {};
    const char* const* noYes[2] = {};
    const char* const* offVirtual[2] = {};
    const char* const* mirrorModes[4] = {};
    const char* const* driverWheel[3] = {};
    const char* const* lookModes[4] = {};
    const char* const* smoothInstant[2] = {};
    const char* const* animation[2] = {};  // "no" moves the view: "Disable Anim View " 1
};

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

// The field of view changes the projection at once.
void FieldOfViewChanged(Screen* screen, int, int)
{
    CommitViewTab(screen, 0, 0);
    UpdateFovTangent();
}

void FillHeading(ViewTab* tab)
{
    const TextId names[5] = {TX_3g_cvsfollo, TX_3g_cvshelic, TX_3b_cvsexter, TX_3a_vw_incar, TX_3b_vw_custm};
    std::snprintf(tab->heading, HeadingSize, GetText(TX_3b_set_vw_x), GetText(names[tab->view]));
}

// The default driver view: outside a race the tab then shows it.
void DriverViewChosen(Screen* screen, int, int)
{
    ViewTab* tab = static_cast<ViewTab*>(screen);
    CommitViewTab(screen, 0, 0);
    tab->view = Settings.driverPosView ? CameraCustom : CameraInCar;
    FillHeading(tab);
}

struct RowCursor {
    ViewTab* tab;
    float y;

    void Next() { y += CurrentColumnLayout.rowHeight; }
    void Space() { y += CurrentColumnLayout.rowHeight * 0.5f; }
    void Slider(TextId label, float* value, float minimum, float maximum, UiAction change = CommitViewTab)
    {
        AddSliderRow(tab, GetText(label), y, value, minimum, maximum, change);
        Next();
    }
    void Angle(TextId label, float* value, float minimum, float maximum)
    {
        AddAngleSliderRow(tab, GetText(label), y, value, minimum, maximum, CommitViewTab);
        Next();
    }
    void Choice(TextId label, int* value, int n, const char* const* const* texts, int style = ChoiceStyleNormal)
    {
        AddChoiceRow(tab, GetText(label), y, value, n, texts, CommitViewTab, 0, style);
        Next();
    }
};

void AddFieldOfViewRows(RowCursor& rows)
{
    SettingsRecord& s = rows.tab->edit;
    if (DerivedSettings.wideScreen)
        rows.Slider(TX_3a_wdscnfov, &s.wideFov, 30.0f, 160.0f, FieldOfViewChanged);
    else
        rows.Slider(TX_3a_normlfov, &s.userFov, 30.0f, 160.0f, FieldOfViewChanged);
    rows.Slider(TX_3h_onebutlk, &s.buttonLook, 30.0f, 90.0f);
}

void AddAccelerationRows(RowCursor& rows)
{
    SettingsRecord& s = rows.tab->edit;
    const ColumnLayout& layout = CurrentColumnLayout;
    AddUiItem(nullptr, layout.labelX1, rows.y, layout.valueX2, rows.y + layout.rowHeight, UiWord(0),
              UiWord(GetText(TX_3g_accelmov)), UiWord(0), UiWord(), UiLabel, InterfaceColour(UiColour::TitleGrey),
              nullptr);
    rows.Next();
    rows.Slider(TX_3a_tlt1gdeg, &s.tiltDpg, 0.0f, 3.0f);
    rows.Slider(TX_3a_shiftlat, &s.lspg, 0.0f, 0.1f);
    rows.Slider(TX_3a_shiftfwd, &s.fspg, 0.0f, 0.1f);
    rows.Slider(TX_3a_shiftvrt, &s.vspg, 0.0f, 0.1f);
}

void AddLookRows(RowCursor& rows)
{
    SettingsRecord& s = rows.tab->edit;
    rows.Choice(TX_3a_lookfunc, &s.steerLook, 4, rows.tab->lookModes);
    if (s.steerLook > 0)
        rows.Slider(TX_3a_looksens, &s.steerLookAmount, 0.0f, 2.0f);
    if (s.steerLook > 1)
        rows.Slider(TX_3a_lookcred, &s.steerLookReduce, 0.0f, 1.0f);
    rows.Choice(TX_3a_btnlooko, &s.instantLook, 2, rows.tab->smoothInstant);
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
        rows.Angle(TX_3g_cvw_angl, &s.fvAngle, 0.0f, 0.7853982f);
        rows.Slider(TX_3g_cvw_dist, &s.fvDist, 3.0f, 10.0f);
        rows.Slider(TX_3g_cvw_vlag, &s.fvLag, 0.1f, 0.5f);
        rows.Choice(TX_3g_fixedfwd, &s.fvDir, 2, tab->noYes);
        break;
    case CameraHeli:
    case CameraExternal: rows.Choice(TX_3a_clokmode, &s.clocksExternal, 2, tab->offVirtual); break;
    case CameraInCar:
        AddFieldOfViewRows(rows);
        rows.Space();
        rows.Choice(TX_3a_moveanim, &s.disableAnimView, 2, tab->animation, ChoiceStyleReversed);
        rows.Choice(TX_3a_drawdrwh, &s.internalShow, 3, tab->driverWheel);
        rows.Choice(TX_3a_mirrmode, &s.mirrorInternal, 4, tab->mirrorModes);
        rows.Choice(TX_3a_clokmode, &s.clocksInternal, 4, tab->mirrorModes);
        rows.Space();
        AddAccelerationRows(rows);
        rows.Space();
        AddLookRows(rows);
        break;
    default:
        // The custom view's own settings live in the car's view file, which
        // this tab does not edit yet: its page shows the field of view and
        // the look options that the custom view shares.
        AddFieldOfViewRows(rows);
        rows.Space();
        AddLookRows(rows);
        break;
    }
}

Screen* ViewTabFrame(Screen* screen)
{
    ViewTab* tab = static_cast<ViewTab*>(screen);
    if (!tab->alive) {
        SaveAllConfig();
        delete tab;
        return nullptr;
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
    tab->view = Settings.driverPosView ? CameraCustom : CameraInCar;
    FillHeading(tab);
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
    tab->smoothInstant[0] = GetTextSlot(TX_3g_l_smooth);
    tab->smoothInstant[1] = GetTextSlot(TX_3g_l_instan);
    return InitOptionsTab(tab, options, ViewTabFrame);
}
