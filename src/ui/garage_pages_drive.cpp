// The garage's setup pages for the drive and the tyres: differentials,
// gear ratios and final drive; tyre maker, compounds, pressures and
// cambers, with the pressures also in psi or bar as the player chose.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ui/garage_pages.h"
#include "ui/local.h"

namespace {

// Lays out two garage pages, one for differentials and gear ratios and one for tyres, as rows of
// items added on each draw. The car decides which rows appear and within what limits, while
// pointers into the setup let the controls edit it in place and then call a hook of the page
// state. Helpers for a block of rows take a y and return the next free one, so an optional row
// leaves no gap. Arrow choices that share a hook are told apart by code: 0 for the rear axle, 2
// for the front, 4 for the centre differential or the tyre maker.
constexpr float ChoiceLabelWidth = 0.25f;
constexpr float UnitButtonWidth = 0.1f;
// The ratios' shown range: a stored ratio v means 0.5 + 7 v / 65535.
constexpr float RatioMin = 0.5f, RatioMax = 7.5f;
// Differential ranges: viscous torque, locking (%), preload (tens of N m).
constexpr int ViscousMin = 1, ViscousMax = 20;
constexpr int LockingMin = 10, LockingMax = 80;
constexpr int PreloadMax = 80;
constexpr int TorqueSplitMin = 5, TorqueSplitMax = 95;
// Camber: 0..90 for -4.5 to +4.5 degrees.
constexpr int CamberMax = 90;
// Both ends of the shown span, so 90 raw steps cover 9 degrees at 0.1 each: raw 45 reads 0 and raw
// 30 reads -1.5.
constexpr float CamberShown = 4.5f;
// The differential types of an axle and of the centre.
constexpr int ViscousDiff = 2, ClutchPackDiff = 3;
// The centre numbers its types apart from the axles: viscous is 1 here but 2 on an axle. A centre
// type must therefore not go through DiffText, which would give the locked text for 1.
constexpr int CentreViscous = 1;
// Suspension kinds: 2 has no camber row, 3 and 4 adjust it.
constexpr int32_t NoCamberKind = 2, TrailingArmKind = 3, RigidAxleKind = 4;
constexpr float DegreesPerRadian = 57.29578f;

// The seven tyre makers a setup may name (0..6).
constexpr const char* TyreMakers[] = {"Arvane", "Brennick", "Corvalle", "Dunstead", "Eskmoor", "Falgrave", "Greyholt"};
// Bound for indexing TyreMakers; change it together with the list.
constexpr int TyreMakerCount = 7;

// The table is in the order of the stored types, so 2 and 3 must stay in step with ViscousDiff and
// ClutchPackDiff. A type outside 0..3 shows the first text instead of reading past the table.
const char* DiffText(int type)
{
    static constexpr TextId Types[] = {TX_3g_dif_open, TX_3g_dif_lock, TX_3g_dif_visc, TX_3g_dif_clsd};
    return GetText(Types[type >= 0 && type <= 3 ? type : 0]);
}

// Falls back to compound 0 when out of range, the same rule AddAxleTyres uses for the temperature,
// so that name and temperature belong to one compound.
const char* CompoundText(int compound)
{
    static constexpr TextId Compounds[TyreCompoundCount] = {TX_3g_tt_sl_r1, TX_3g_tt_sl_r2, TX_3g_tt_sl_r3,
                                                            TX_3g_tt_sl_r4, TX_3a_tt_roads, TX_3a_tt_roadn,
                                                            TX_3a_tt_hybri, TX_3a_tt_knobb};
    return GetText(Compounds[compound >= 0 && compound < TyreCompoundCount ? compound : 0]);
}

// A heading between the hook's arrows (values code and code + 1).
void AddNamedChoice(GaragePageState& state, const char* label, float x1, float x2, float y, const char* value,
                    int code, UiAction hook)
{
    AddPageText(label, x1, y, x1 + ChoiceLabelWidth, UiColour::TextSelected);
    AddArrowChoice(state.owner, x1 + ChoiceLabelWidth, x2, y, value, code, hook);
}

// Adds the heading with its arrows, then only the rows the chosen type uses: one for viscous, two
// for a clutch pack, none for the others. The returned y is thus one to three rows further down.
float AddAxleDifferential(GaragePageState& state, int axle, float y)
{
    CarObject& car = *state.car;
    SetupAxle& block = state.setup->axles[axle];
    const UiAction hook = state.hooks.setupChanged;
    Screen* owner = state.owner;
    // The arrows send 0 and 1 for the rear axle, 2 and 3 for the front; the centre differential
    // continues with 4 and 5 on the same hook.
    AddNamedChoice(state, GetText(axle == 0 ? TX_3g_rear_txt : TX_3g_frnt_txt), PageLeftX1, PageLeftX2, y,
                   DiffText(block.diffType), 2 * axle, state.hooks.diffType);
    y += PageRowStep;
    if (block.diffType == ViscousDiff) {
        AddByteSetting(owner, GetText(TX_3g_fvistorq), PageLeftX1, PageLeftX2, y, &block.viscousTorque, nullptr, ViscousMin,
                       ViscousMax, ViscousMin, ViscousMax, hook, ByteSettingJoined);
        y += PageRowStep;
    } else if (block.diffType == ClutchPackDiff) {
        // With this flag a single control edits the power locking and the coast value is not
        // shown. Without it the row is split, power on the left half and coast on the right.
        if (car.data.dataFlags & CarDataEvenLocking)
            AddByteSetting(owner, GetText(TX_3g_lock_one), PageLeftX1, PageLeftX2, y, &block.powerLocking, nullptr,
                           LockingMin, LockingMax, LockingMin, LockingMax, hook, ByteSettingJoined);
        else
            AddByteSetting(owner, GetText(TX_3g_lock_o_o), PageLeftX1, PageLeftX2, y, &block.powerLocking,
                           &block.coastLocking, LockingMin, LockingMax, LockingMin, LockingMax, hook,
                           ByteSettingSplit);
        y += PageRowStep;
        // Stored in tens of N m but shown in full: raw 0..80 maps to 0..800, so raw 25 reads 250.
        AddByteSetting(owner, GetText(TX_3h_dpreload), PageLeftX1, PageLeftX2, y, &block.preload, nullptr, 0,
                       PreloadMax * 10.0f, 0, PreloadMax, hook, ByteSettingJoined);
        y += PageRowStep;
    }
    return y;
}

// Any stored type other than CentreViscous is shown as open. The torque split row follows for both
// types, the viscous torque only for its own.
float AddCentreDifferential(GaragePageState& state, float y)
{
    CarSetup& setup = *state.setup;
    const UiAction hook = state.hooks.setupChanged;
    const bool viscous = setup.centreDiff == CentreViscous;
    AddNamedChoice(state, GetText(TX_3g_cent_txt), PageLeftX1, PageLeftX2, y,
                   GetText(viscous ? TX_3g_dif_visc : TX_3g_dif_open), 4, state.hooks.diffType);
    y += PageRowStep;
    if (viscous) {
        AddByteSetting(state.owner, GetText(TX_3g_fvistorq), PageLeftX1, PageLeftX2, y, &setup.centreViscous, nullptr,
                       ViscousMin, ViscousMax, ViscousMin, ViscousMax, hook, ByteSettingJoined);
        y += PageRowStep;
    }
    // The range stops at 5 and 95, so this row cannot take all the torque from either axle.
    AddByteSetting(state.owner, GetText(TX_3g_ftrqsplt), PageLeftX1, PageLeftX2, y, &setup.frontTorqueSplit, nullptr,
                   TorqueSplitMin, TorqueSplitMax, TorqueSplitMin, TorqueSplitMax, hook, ByteSettingJoined);
    return y + PageRowStep;
}

// Fills the right column from the top, apart from the differentials on the left, with the final
// drive directly below the last gear.
void AddGearRatios(GaragePageState& state)
{
    static constexpr TextId GearTexts[] = {TX_3a_grrat1st, TX_3a_grrat2nd, TX_3a_grrat3rd, TX_3a_grrat4th,
                                           TX_3a_grrat5th, TX_3a_grrat6th, TX_3a_grrat7th};
    CarSetup& setup = *state.setup;
    // Two of the counted gears get no row, and the names stop at seven: a count of 8 gives six
    // rows. A count of 2 or less leaves out the final drive as well.
    const int forwardGears = std::min(state.car->data.gearCount - 2, 7);
    if (forwardGears < 1)
        return;
    float y = PageTopY;
    for (int gear = 0; gear < forwardGears; ++gear) {
        // The 1 selects the mapped form, where the 16-bit range is spread over 0.5 to 7.5: a
        // stored 32768 reads about 4.0. The final drive below uses the same scale.
        AddShortSetting(state.owner, GetText(GearTexts[gear]), PageRightX1, PageRightX2, y, &setup.gears[gear], nullptr,
                        RatioMin, RatioMax, state.hooks.setupChanged, 1, 0);
        y += PageRowStep;
    }
    AddShortSetting(state.owner, GetText(TX_3a_fnldvval), PageRightX1, PageRightX2, y, &setup.finalDrive, nullptr, RatioMin,
                    RatioMax, state.hooks.setupChanged, 1, 0);
}

// The pressure unit choice's mirror of the profile option; the choice's
// action stores it in the profile. Lives for the whole run.
int PressureUnitChoice = 0;
// The button's number and the mirror's address go to OnChoiceClick first. The order matters, since
// the profile is then given whatever the mirror holds at that moment.
void OnPressureUnitClick(Screen* owner, const UiItem& item)
{
    OnChoiceClick(owner, item.param.Int(), item.value.Pointer<int>());
    EditPlayerProfile([](PlayerProfileRecord& profile) { profile.pressureDisplay = PressureUnitChoice; });
}

// The pressure row, its line in psi or bar, and the camber rows of one axle.
float AddAxleTyres(GaragePageState& state, int axle, float x1, float x2, float y)
{
    CarObject& car = *state.car;
    CarSetup& setup = *state.setup;
    SetupAxle& block = setup.axles[axle];
    const UiAction hook = state.hooks.setupChanged;
    // Decides whether pressure and camber get controls for each side. In a symmetric setup one set
    // of controls edits the left value, though the labels still print both sides.
    const bool asymmetric = !(setup.flags & SetupSymmetric);
    AddNamedChoice(state, GetText(axle == 0 ? TX_3g_rear_txt : TX_3g_frnt_txt), x1, x2, y,
                   CompoundText(block.tyreType), 2 * axle, state.hooks.tyreType);
    y += PageRowStep;
    const int compound = block.tyreType < TyreCompoundCount ? block.tyreType : 0;
    AddUiItem(nullptr, x1, y, x2, y + CurrentColumnLayout.rowHeight, UiWord(CompoundTable[compound].optimumTempC),
              UiWord(GetText(TX_3g_optt_x_d)), UiWord(0.0f), UiWord(1), UiNumberLeft,
              InterfaceColour(UiColour::TextUnselected), nullptr);
    y += PageRowStep;
    int low = 0, high = 0;
    GetSetupRangeHalf(car, axle, low, high);
    // Not mapped: the stored number is the pressure in kPa and is shown as it is, within limits
    // taken from the car and axle.
    AddShortSetting(state.owner, GetText(TX_3g_press_lr), x1, x2, y, &block.pressureLeft,
                    &block.pressureRight, static_cast<float>(low), static_cast<float>(high), hook, 0, asymmetric);
    y += PageRowStep;
    const bool bar = PlayerProfile.pressureDisplay == 1;
    // Display only, worked out again from the setup on each draw, so it follows the slider above:
    // 200 kPa reads 2.00 bar or about 29 psi.
    const float left = block.pressureLeft, right = block.pressureRight;
    AddUiItem(nullptr, x1, y, x2, y + CurrentColumnLayout.rowHeight,
              UiWord(bar ? BarOfKilopascals(left) : PsiOfKilopascals(left)),
              UiWord(GetText(bar ? TX_3g_conv_bar : TX_3g_conv_psi)),
              UiWord(bar ? BarOfKilopascals(right) : PsiOfKilopascals(right)), UiWord(2), UiNumberLeft,
              InterfaceColour(UiColour::TextUnselected), nullptr);
    y += PageRowStep;
    const int32_t kind = car.axles[axle].suspensionType;
    // Ends the column two rows early, for this suspension kind on either axle and for the rear of
    // a bike.
    if (kind == NoCamberKind || (axle == 0 && car.data.carClass == BikeClass))
        return y;
    // The kind changes only the label; range and stored form stay the same.
    const bool adjust = kind == TrailingArmKind || kind == RigidAxleKind;
    AddByteSetting(state.owner, GetText(adjust ? TX_3g_camb_adj : TX_3g_camb_abs), x1, x2, y, &block.camberLeft,
                   &block.camberRight, -CamberShown, CamberShown, 0, CamberMax, hook,
                   asymmetric ? ByteSettingSplit : ByteSettingJoined);
    y += PageRowStep;
    // Camber of the car as it stands now, not of the setup: left first, right (side above 0)
    // second, 0 where no wheel matches. The wheel's value is taken as a sine, so 0.05 gives about
    // 2.9 degrees, and the clamp keeps a value just past 1 from making asin return NaN.
    float live[2] = {};
    for (int i = 0; i < car.wheelCount; ++i) {
        const Wheel& wheel = car.wheels[i];
        if (wheel.axleIndex == axle)
            live[wheel.side > 0 ? 1 : 0] = std::asin(Clamp(wheel.camber, -1.0f, 1.0f)) * DegreesPerRadian;
    }
    AddUiItem(nullptr, x1, y, x2, y + CurrentColumnLayout.rowHeight, UiWord(live[0]), UiWord(GetText(TX_3g_livecamb)),
              UiWord(live[1]), UiWord(2), UiNumberLeft, InterfaceColour(UiColour::TextUnselected), nullptr);
    return y + PageRowStep;
}

} // namespace

void DrawFinalDrivePage(GaragePageState& state)
{
    CarObject& car = *state.car;
    float y = PageTopY;
    // Bit 0 of driveAxles is the rear axle and bit 1 the front. The front block is drawn first,
    // and y carries on from one to the next.
    for (int axle : {1, 0})
        if ((car.tuning.driveAxles & (1 << axle)) && car.axles[axle].present)
            y = AddAxleDifferential(state, axle, y);
    // A centre differential needs both axles driven, so both bits must be set.
    if ((car.tuning.driveAxles & 3) == 3)
        AddCentreDifferential(state, y);
    AddGearRatios(state);
}

void DrawTyresPage(GaragePageState& state)
{
    CarSetup& setup = *state.setup;
    float y = PageTopY;
    // An index past the list shows the first maker; the stored value is left alone.
    const int maker = setup.carried3 < TyreMakerCount ? setup.carried3 : 0;
    AddNamedChoice(state, GetText(TX_3h_tyre_man), PageLeftX1, PageLeftX2, y, TyreMakers[maker], 4, state.hooks.tyreType);
    y += PageRowStep;
    // Both columns start at the same y, front left and rear right, and their returned y is not
    // needed: a column has at most six rows, and the buttons below sit at a fixed seventh step,
    // leaving one row blank.
    AddAxleTyres(state, 1, PageLeftX1, PageLeftX2, y);
    AddAxleTyres(state, 0, PageRightX1, PageRightX2, y);
    // Symmetric (value 1) or asymmetric (0) sides, and the unit of the
    // pressures' second line.
    const float y1 = y + 7 * PageRowStep, y2 = y1 + CurrentColumnLayout.rowHeight;
    const bool symmetric = (setup.flags & SetupSymmetric) != 0;
    AddUiItem(state.owner, PageLeftX1, y1, PageLeftX1 + 0.2f, y2, UiWord(1), UiWord(GetText(TX_3g_symmetri)), UiWord(0),
              UiWord(), UiButton, PageChoiceColour(symmetric), state.hooks.setupFlags);
    AddUiItem(state.owner, PageLeftX1 + 0.2f, y1, PageLeftX1 + 0.4f, y2, UiWord(0), UiWord(GetText(TX_3g_asymmetr)),
              UiWord(0), UiWord(), UiButton, PageChoiceColour(!symmetric), state.hooks.setupFlags);
    // Refreshed from the profile on each draw; anything but 1 counts as psi, as in AddAxleTyres.
    PressureUnitChoice = PlayerProfile.pressureDisplay == 1 ? 1 : 0;
    // Looked up once, on the first draw, because the array is static. The items receive the
    // address of a text's slot, not the text itself.
    static const char* const* const UnitTexts[2] = {GetTextSlot(TX_3a_brak_psi), GetTextSlot(TX_3a_brak_bar)};
    for (int unit = 0; unit < 2; ++unit) {
        const float x = PageRightX2 - (2 - unit) * UnitButtonWidth;
        UiItem* item = AddUiItem(state.owner, x, y1, x + UnitButtonWidth, y2, UiWord(&PressureUnitChoice),
                                 UiWord(UnitTexts[unit]), UiWord(unit), UiWord(), UiChoiceButton, nullptr, nullptr);
        // Set as an item action because the handler reads the unit and the mirror's address from
        // the clicked item.
        if (item != nullptr)
            item->itemAction = OnPressureUnitClick;
    }
}
