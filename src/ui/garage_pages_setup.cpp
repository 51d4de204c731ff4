// The garage's setup pages for the chassis: brakes and traction control,
// suspension and steering. Every row edits the garage's setup and calls
// its setup-changed hook.
#include <algorithm>
#include <cstdio>

#include "ui/garage_pages.h"
#include "ui/local.h"

namespace {

// Builds the garage's brake, suspension and steering pages by stacking rows down from the top with
// a running y. Each draw takes limits and fitted equipment from the car, skips the rows that do
// not apply and binds the others to setup fields by pointer. Axle 0 is the rear and axle 1 the
// front in all helpers. Lines that contain a number are formatted into the shared Lines buffers
// before being added as page text.
constexpr float OnOffWidth = 0.1f;
constexpr int LineLength = 96;

// Setup ranges: brake balance (% front), traction control slip (tenths of
// a %) and its minimum speed (m/s), the smallest lock (degrees), caster by
// suspension kind (tenths of a degree), toe (tenths of a degree about 9).
constexpr int BrakeBalanceMin = 5, BrakeBalanceMax = 95;
constexpr int TcSlipMin = 20, TcSlipMax = 100;
constexpr int TcSpeedMin = 5, TcSpeedMax = 20;
constexpr int LockMin = 9;
constexpr int ToeMax = 18;
// Step of the suspension's stiffness and anti-roll (N/m), of the dampers
// (N s/m), of the ride height (m) and of the brake torque (N m).
constexpr float StiffnessStep = 1000, DampingStep = 100, RideHeightStep = 0.001f, BrakeTorqueStep = 1;
// The traction control word: fitted, and engine brake reduction fitted.
constexpr int32_t TractionFitted = 1, EngineBrakeReductionFitted = 4;
// Axle suspension kinds with a caster row.
constexpr int32_t RigidAxleKind = 4, CasterKindDefault = 0;

// Lines formatted this frame. Live for one frame.
struct SetupLines {
    // One buffer per axle, since both suspension columns are drawn in the same frame and would
    // otherwise overwrite each other's line.
    char motionRange[2][LineLength] = {};
    char steeringTurns[LineLength] = {};
};
SetupLines Lines;

// Decided by class, not by the axles: a bike's suspension columns stop after ride height, and its
// steering page has no rear rows.
bool HasSuspension(const CarObject& car) { return car.data.carClass != BikeClass; }

// "Off" and "On" after a label; the active one in "Text Selected".
void AddOnOff(Screen* owner, float x2, float y, bool on, int offValue, UiAction action)
{
    // The buttons send offValue and offValue + 1, which lets several switches share one hook.
    // Traction control uses 2 and 3; the symmetry buttons of the tyres page send 0 and 1 to the
    // same hook.
    const float y2 = y + CurrentColumnLayout.rowHeight;
    AddUiItem(owner, x2 - 2 * OnOffWidth, y, x2 - OnOffWidth, y2, UiWord(offValue), UiWord(GetText(TX_3a_off_butt)),
              UiWord(0), UiWord(), UiButton, PageChoiceColour(!on), action);
    AddUiItem(owner, x2 - OnOffWidth, y, x2, y2, UiWord(offValue + 1), UiWord(GetText(TX_3a_on_buttn)), UiWord(0),
              UiWord(), UiButton, PageChoiceColour(on), action);
}

void AddSuspensionColumn(GaragePageState& state, int axle, float x1, float x2)
{
    CarObject& car = *state.car;
    SetupAxle& block = state.setup->axles[axle];
    const UiAction hook = state.hooks.setupChanged;
    Screen* owner = state.owner;
    float y = PageTopY;
    AddPageText(GetText(axle == 0 ? TX_3g_rear_txt : TX_3g_frnt_txt), x1, y, x2, UiColour::TextSelected);
    y += PageRowStep;
    float low = 0, high = 0;
    // The limits depend on both the car and the axle, so each column asks for its own.
    GetSetupRangeCapped(car, axle, low, high);
    AddFloatSetting(owner, GetText(TX_3g_ridehred), x1, x2, y, &block.rideHeightReduction, RideHeightStep, low, high,
                    hook, FloatSettingPlain, 0);
    y += PageRowStep;
    if (!HasSuspension(car))
        return;
    // The format comes from the text table, so its one conversion must match the type of
    // maxHeight. A longer line is cut to 95 characters.
    std::snprintf(Lines.motionRange[axle], LineLength, GetText(TX_3a_brkmotrg), car.axles[axle].maxHeight);
    AddPageText(Lines.motionRange[axle], x1, y, x2, UiColour::TextUnselected);
    y += PageRowStep;
    float springMax = 0, damperMax = 0;
    // Springs and dampers start at a tenth of their maximum: a limit of 80000 N/m gives a slider
    // from 8000 to 80000.
    GetRoundedLoadLimits(car, springMax, damperMax);
    AddFloatSetting(owner, GetText(TX_3g_stif_val), x1, x2, y, &block.spring, StiffnessStep, 0.1f * springMax,
                    springMax, hook, FloatSettingThousandths, 1);
    y += PageRowStep;
    // These cars get a single damping row, bound to the rebound value; the bump value has no row
    // of its own.
    if (car.data.dataFlags & CarDataBumpFromRebound) {
        AddFloatSetting(owner, GetText(TX_3g_damp_val), x1, x2, y, &block.reboundDamping, DampingStep,
                        0.1f * damperMax, damperMax, hook, FloatSettingThousandths, 1);
        y += PageRowStep;
    } else {
        AddFloatSetting(owner, GetText(TX_3g_bump_val), x1, x2, y, &block.bumpDamping, DampingStep, 0.1f * damperMax,
                        damperMax, hook, FloatSettingThousandths, 1);
        y += PageRowStep;
        AddFloatSetting(owner, GetText(TX_3g_rebd_val), x1, x2, y, &block.reboundDamping, DampingStep,
                        0.1f * damperMax, damperMax, hook, FloatSettingThousandths, 1);
        y += PageRowStep;
    }
    // Each axle has its own flag for a missing anti-roll bar. The bar shares the springs' maximum
    // but may go down to 0.
    const int32_t noBar = axle == 0 ? CarDataNoRearAntiRoll : CarDataNoFrontAntiRoll;
    if (!(car.data.dataFlags & noBar))
        AddFloatSetting(owner, GetText(TX_3g_arol_val), x1, x2, y, &block.antiRoll, StiffnessStep, 0, springMax, hook,
                        FloatSettingThousandths, 1);
}

// The largest maximum lock among the car's built-in setups (degrees).
int LargestBuiltInLock(const CarObject& car)
{
    // Starting at LockMin keeps the slider's range from turning upside down: built-in locks of 30
    // and 35 give 35, while no setups at all give 9, a range of one value.
    int largest = LockMin;
    for (int i = 0; i < car.data.setupCount; ++i)
        largest = std::max<int>(largest, car.data.setups[i].setup.maxLock);
    return largest;
}

// Only the rear block has a heading, as the front rows follow directly under the page's general
// ones. Caster is offered at the front alone, and toe on both axles.
float AddAxleSteering(GaragePageState& state, int axle, float y)
{
    SetupAxle& block = state.setup->axles[axle];
    const UiAction hook = state.hooks.setupChanged;
    Screen* owner = state.owner;
    if (axle == 0) {
        AddPageText(GetText(TX_3g_rear_txt), PageLeftX1, y, PageLeftX2, UiColour::TextSelected);
        y += PageRowStep;
    }
    const int32_t kind = state.car->axles[axle].suspensionType;
    if (axle == 1 && (kind == RigidAxleKind || kind == CasterKindDefault)) {
        const bool rigid = kind == RigidAxleKind;
        // Raw tenths of a degree: a rigid axle runs from 1.0 to 6.0 degrees, the other kind from
        // 4.0 to 24.0, so raw 55 reads 5.5.
        const int rawMin = rigid ? 10 : 40, rawMax = rigid ? 60 : 240;
        AddByteSetting(owner, GetText(TX_3g_castrval), PageLeftX1, PageLeftX2, y, &block.caster, nullptr, rawMin / 10.0f,
                       rawMax / 10.0f, rawMin, rawMax, hook, ByteSettingJoined);
        y += PageRowStep;
    }
    // Raw 9 is zero toe and each step is 0.1 degrees: raw 12 reads 0.3 and raw 0 reads -0.9.
    AddByteSetting(owner, GetText(TX_3g_toeinval), PageLeftX1, PageLeftX2, y, &block.toe, nullptr, -0.9f, 0.9f, 0, ToeMax,
                   hook, ByteSettingJoined);
    return y + PageRowStep;
}

} // namespace

void DrawBrakesPage(GaragePageState& state)
{
    CarObject& car = *state.car;
    CarSetup& setup = *state.setup;
    const UiAction hook = state.hooks.setupChanged;
    Screen* owner = state.owner;
    float y = PageTopY;
    float low = 0, high = 0;
    GetLoadDerivedLimits(car, low, high);
    AddFloatSetting(owner, GetText(TX_3a_maxperwt), PageLeftX1, PageLeftX2, y, &setup.maxBrakeTorque, BrakeTorqueStep, low,
                    high, hook, FloatSettingPlain, 1);
    y += PageRowStep;
    // A class outside the table is treated as class 0, which keeps the lookup below within bounds.
    const int carClass = car.data.carClass >= 0 && car.data.carClass < CarClassCount ? car.data.carClass : 0;
    // Balance is offered only to classes the table marks as having front brakes.
    if (CarClassTable[carClass].frontBrakes) {
        AddByteSetting(owner, GetText(TX_3g_b_bal_fr), PageLeftX1, PageLeftX2, y, &setup.brakeBalance, nullptr,
                       BrakeBalanceMin, BrakeBalanceMax, BrakeBalanceMin, BrakeBalanceMax, hook, ByteSettingJoined);
        y += PageRowStep;
    }
    // Has its own bit, tested before the traction control one, so a car can have this row without
    // the rows below.
    if (car.data.tractionControl & EngineBrakeReductionFitted) {
        AddByteSetting(owner, GetText(TX_3h_engbrred), PageLeftX1, PageLeftX2, y, &setup.engineBrakeReduction, nullptr, 0,
                       100, 0, 100, hook, ByteSettingJoined);
        y += PageRowStep;
    }
    // Everything after this belongs to traction control; a row meant for other cars must go above
    // it.
    if (!(car.data.tractionControl & TractionFitted))
        return;
    AddPageText(GetText(TX_3h_tc_title), PageLeftX1, y, PageLeftX2 - 2 * OnOffWidth, UiColour::TextUnselected);
    // The flag is stored the other way round, set meaning off, hence the negation to get the "on"
    // state.
    AddOnOff(owner, PageLeftX2, y, !(setup.flags & SetupTcOff), 2, state.hooks.setupFlags);
    y += PageRowStep;
    // Stored in tenths of a percent: raw 20..100 shows 2.0 to 10.0, so raw 45 reads 4.5.
    AddByteSetting(owner, GetText(TX_3h_tcmaxslp), PageLeftX1, PageLeftX2, y, &setup.tcSlip, nullptr, TcSlipMin / 10.0f,
                   TcSlipMax / 10.0f, TcSlipMin, TcSlipMax, hook, ByteSettingJoined);
    y += PageRowStep;
    AddByteSetting(owner, GetText(TX_3h_tcminspd), PageLeftX1, PageLeftX2, y, &setup.tcMinSpeed, nullptr, TcSpeedMin,
                   TcSpeedMax, TcSpeedMin, TcSpeedMax, hook, ByteSettingJoined);
}

// Rear on the left and front on the right, the opposite of the tyres page.
void DrawSuspensionPage(GaragePageState& state)
{
    AddSuspensionColumn(state, 0, PageLeftX1, PageLeftX2);
    AddSuspensionColumn(state, 1, PageRightX1, PageRightX2);
}

void DrawSteeringPage(GaragePageState& state)
{
    CarObject& car = *state.car;
    CarSetup& setup = *state.setup;
    const UiAction hook = state.hooks.setupChanged;
    float y = PageTopY;
    // The upper end comes from the car's own setups, so the slider cannot go past the largest lock
    // they use.
    const int lockMax = LargestBuiltInLock(car);
    AddByteSetting(state.owner, GetText(TX_3a_maxlkval), PageLeftX1, PageLeftX2, y, &setup.maxLock, nullptr, LockMin,
                   static_cast<float>(lockMax), LockMin, lockMax, hook, ByteSettingJoined);
    y += PageRowStep;
    AddByteSetting(state.owner, GetText(TX_3g_prllsval), PageLeftX1, PageLeftX2, y, &setup.parallelSteer, nullptr, 0, 100, 0,
                   100, hook, ByteSettingJoined);
    y += PageRowStep;
    // Front rows come first and hand on their y, so the turns line closes up when the rear block
    // is left out.
    y = AddAxleSteering(state, 1, y);
    if (HasSuspension(car))
        y = AddAxleSteering(state, 0, y);
    std::snprintf(Lines.steeringTurns, sizeof Lines.steeringTurns, GetText(TX_3g_car_tn_x), car.data.steeringRatio);
    AddPageText(Lines.steeringTurns, PageLeftX1, y, PageLeftX2, UiColour::TextUnselected);
}
