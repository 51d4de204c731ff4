// The pit instructions and live settings panels: what each line edits, the
// keys that move between lines and change them, and their drawing as
// display-list items in the lower right corner of the race view.
#include "ui/pit_panels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "graphics/services.h"
#include "ui/garage.h"
#include "ui/local.h"

namespace {

// Both panels share this one selection, so after a switch it can hold a number that means
// something else or nothing in the other panel. The key handlers ignore changes on an unavailable
// line, and the drawing of the player's own panel puts the value back to 0.
int PanelSelectionValue = 0;

// The car flags of the live settings.
constexpr int32_t LiveBrakeBalanceFlag = 0x10000000;
constexpr int32_t LiveAntiRollFlag = 0x20000000;

// These index the axles of the set-up and of the car as well as the live anti-roll pair, so the
// rear comes first in each.
constexpr int RearAxle = 0, FrontAxle = 1;
constexpr int CamberMax = 90, CamberUpright = 45;
constexpr int FuelPitMax = 100, TyreLimitMax = 90, TyreLimitStep = 5;
constexpr int BrakeBalanceMin = 5, BrakeBalanceMax = 95;
// The panels show anti-roll divided by 1000, so one key press moves the shown value by 1.0.
constexpr float AntiRollStep = 1000.0f;
// Pressure steps (kPa) with the display in bar and in psi.
constexpr int BarPressureStep = 5, PsiPressureStep = 7;

// Geometry of the panels (screen units, y downwards).
constexpr float BoxLeft = 0.36f, BoxRight = 1.0f, ScreenBottom = 1.0f;
constexpr float LineStep = 0.05f, TextHeight = 0.04f, BoxMargin = 0.04f;
// The gap comes before each of the two axle headings, and 2 * 0.025 is one LineStep, which
// DrawPitInstructions counts as a line of its box.
constexpr float LeftColumn = 0.38f, RightEdge = 0.98f, AxleGap = 0.025f;
constexpr uint32_t BoxColour = 0xA0000000u;

const ColourRecord TitleColour{0xA0, 0xA0, 0xF0, 0};

// The requested set-up of the one car the panel edits; another car starts
// from its set-up in use.
struct PitRequest {
    // Used just for comparison and never dereferenced, so it may outlive the car it points at.
    const CarObject* car = nullptr;
    // Catches the case where the same car object has come to hold another car, which the address
    // alone would not show.
    char code[4] = {};
    CarSetup setup;
};
PitRequest Request;

// Returns the single request, first refilled from the set-up in use if the address or code belongs
// to another car. Asking for a second car therefore discards the first car's edits, and a
// reference taken earlier then reads the new values. A later change of the set-up in use does not
// refresh the request.
CarSetup& RequestedSetup(const CarObject& car)
{
    if (Request.car != &car || std::memcmp(Request.code, car.data.shortCode, sizeof Request.code) != 0) {
        Request.car = &car;
        std::memcpy(Request.code, car.data.shortCode, sizeof Request.code);
        Request.setup = car.data.setup ? *car.data.setup : CarSetup{};
    }
    return Request.setup;
}

// Falls back to a static default set-up when the car has none, so the returned reference is valid
// in both cases.
const CarSetup& SetupInUse(const CarObject& car)
{
    static const CarSetup none;
    return car.data.setup ? *car.data.setup : none;
}

bool IsRemote(const CarObject& car) { return car.net.remote != 0; }

// Wing 0 is the rear one and wing 1 the front one, the same order as the axles.
bool HasWing(const CarObject& car, int wing) { return (car.aero[wing].flags & AeroPresent) != 0; }

// Relies on the rear lines being numbered after the front ones. The general lines above them also
// give the front axle, but they make no use of it.
int AxleOfLine(int line) { return line >= PitLineRearTyre ? RearAxle : FrontAxle; }

// The upper end is held to 65535 because the set-up stores pressures in 16 bits.
void PressureRange(const CarObject& car, int axle, int& low, int& high)
{
    GetSetupRangeHalf(car, axle, low, high);
    high = std::min(high, 65535);
}

// Called after an edit of fuel, tyre limit or repair, the three values kept in the settings. Edits
// of the requested set-up do not start the countdown.
void StartStrategyCountdown(CarObject& car) { CarStartStrategyCountdown(car, PanelSendDelaySteps); }

// Changes the selected line of the pit instructions by step (-1, 0, +1).
void ChangePitLine(CarObject& car, int line, int step)
{
    CarSetup& s = RequestedSetup(car);
    const int axle = AxleOfLine(line);
    SetupAxle& a = s.axles[axle];
    switch (line) {
    case PitLineFuel:
        EditSettings([step](SettingsRecord& x) { x.fuelPit = uint8_t(std::clamp(x.fuelPit + step, 0, FuelPitMax)); });
        StartStrategyCountdown(car);
        return;
    case PitLineTyreLimit:
        EditSettings([step](SettingsRecord& x) {
            // The limit moves by 5 and stops at the ends: 90 and a step up makes 95, which is held
            // to 90.
            x.tyreLimit = uint8_t(std::clamp(x.tyreLimit + step * TyreLimitStep, 0, TyreLimitMax));
        });
        StartStrategyCountdown(car);
        return;
    case PitLineRepair:
        // A requested set-up change takes this line over: FormatPitLine then shows the set-up text
        // instead of the repair choice, so the hidden choice must not flip.
        if (SetupsDiffer(s, SetupInUse(car)))
            return;
        // Flips just the lowest bit and keeps the other strategy bits.
        EditSettings([](SettingsRecord& x) { x.strategy = uint8_t(x.strategy ^ 1); });
        StartStrategyCountdown(car);
        return;
    case PitLineSymmetric:
        s.flags = uint8_t(s.flags ^ SetupSymmetric);
        // Runs after the flip, so that it sees the new symmetry flag.
        MatchSetupSides(s);
        return;
    case PitLineFrontTyre:
    case PitLineRearTyre: {
        int low = 0, high = 0;
        GetTyreTypeRange(car, low, high);
        a.tyreType = uint8_t(std::clamp(a.tyreType + step, low, high));
        return;
    }
    case PitLineFrontLeftCamber:
    case PitLineRearLeftCamber: a.camberLeft = uint8_t(std::clamp(a.camberLeft + step, 0, CamberMax)); return;
    case PitLineFrontRightCamber:
    case PitLineRearRightCamber: a.camberRight = uint8_t(std::clamp(a.camberRight + step, 0, CamberMax)); return;
    case PitLineFrontLeftPressure:
    case PitLineRearLeftPressure:
    case PitLineFrontRightPressure:
    case PitLineRearRightPressure: {
        int low = 0, high = 0;
        PressureRange(car, axle, low, high);
        // 5 kPa is 0.05 bar and 7 kPa is about 1 psi, so a press gives a round step in the unit on
        // display.
        const int delta = step * (PlayerProfile.pressureDisplay ? BarPressureStep : PsiPressureStep);
        const bool left = line == PitLineFrontLeftPressure || line == PitLineRearLeftPressure;
        uint16_t& p = left ? a.pressureLeft : a.pressureRight;
        // The sum is made as an int, so a step below zero is clamped instead of wrapping round in
        // 16 bits. The inner max keeps the upper bound from falling under the lower one, which
        // std::clamp requires.
        p = uint16_t(std::clamp(p + delta, low, std::max(low, high)));
        return;
    }
    case PitLineFrontWing:
    case PitLineRearWing: {
        // The limits hold a low and high pair for the rear wing at 0 and for the front wing at 4.
        const int8_t* limits = car.data.wingLimits + (line == PitLineFrontWing ? 4 : 0);
        uint8_t& wing = line == PitLineFrontWing ? s.frontWing : s.rearWing;
        // Negative limits are raised because the angle is stored unsigned: a pair of -3 and -1
        // becomes 0 and 0, which fixes the wing at 0.
        const int low = std::max<int>(0, limits[0]), high = std::max<int>(low, limits[1]);
        wing = uint8_t(std::clamp(wing + step, low, high));
        return;
    }
    default: return;
    }
}

// The live anti-roll bars take the car's rounded spring limit as their maximum; the damper limit
// comes from the same call and is dropped.
float AntiRollMaximum(const CarObject& car)
{
    float springMax = 0, damperMax = 0;
    GetRoundedLoadLimits(car, springMax, damperMax);
    return springMax;
}

// The next available line from the selection in the direction, wrapping.
int StepSelection(const CarObject& car, int count, int direction, int (*available)(const CarObject&, int))
{
    // The selection may come from the other panel or from SetPanelSelection, so it is brought into
    // range before the walk.
    int line = std::clamp(PanelSelectionValue, 0, count - 1);
    for (int i = 0; i < count; ++i) {
        line = (line + direction + count) % count;
        if (available(car, line))
            return line;
    }
    // No line is available, so the selection stays as it was.
    return PanelSelectionValue;
}

// Enter falls to the default and gives 0, which acts on a line without moving its value.
int KeyStep(int code)
{
    switch (code) {
    case KeyCodeRight: return 1;
    case KeyCodeLeft: return -1;
    default: return 0;
    }
}

// --- Drawing.

// The texts of one pass: the items point at them until the next pass.
constexpr int PanelTextCount = 48, PanelTextSize = 80;
char PanelTexts[PanelTextCount][PanelTextSize];
int PanelTextsUsed = 0;

// Hands out the buffers in turn. After 48 in one pass the first is used again, which would change
// the text of an item already added, so a panel with more lines needs a larger PanelTextCount.
char* NextText()
{
    char* text = PanelTexts[PanelTextsUsed % PanelTextCount];
    ++PanelTextsUsed;
    // Emptied so that a line FormatPitLine does not know draws nothing rather than the text of an
    // earlier pass.
    text[0] = 0;
    return text;
}

// The item receives pointers to the text and the colour. The callers here pass panel buffers,
// translated texts, names from the settings or car data, and lasting colour records, never a local
// array or a temporary.
void AddPanelText(float x1, float x2, float y, const char* text, const ColourRecord& colour, bool right)
{
    AddUiItemUntranslated(nullptr, x1, y, x2, y + TextHeight, UiWord(), UiWord(text), UiWord(), UiWord(),
                          right ? UiRightLabel : UiPlainLabel, &colour, nullptr);
}

// Starts a pass and returns the y of its first text. The box stands on the bottom of the screen
// and grows upwards: 2 lines put its top at 1 - 0.1 - 0.04 = 0.86 and the first text at 0.88. Call
// it before the first NextText, since it starts the buffers again.
float BeginPanelBox(float lines)
{
    PanelTextsUsed = 0;
    const float top = ScreenBottom - LineStep * lines - BoxMargin;
    AddUiItem(nullptr, BoxLeft, top, BoxRight, ScreenBottom, UiWord(int(BoxColour)), UiWord(), UiWord(), UiWord(),
              UiFilledRect, nullptr, nullptr);
    return top + 0.02f;
}

// A differing value takes precedence over the selection, so such a line keeps its colour while
// selected.
const ColourRecord& LineColour(int line, bool differs)
{
    if (differs)
        return StandardColours[9];
    return StandardColours[PanelSelectionValue == line ? 11 : 18];
}

// An unknown compound gives an empty string, not null, because the result goes straight into a %s.
const char* CompoundName(int compound)
{
    static const TextId names[TyreCompoundCount] = {TX_3g_tt_sl_r1, TX_3g_tt_sl_r2, TX_3g_tt_sl_r3, TX_3g_tt_sl_r4,
                                                    TX_3a_tt_roads, TX_3a_tt_roadn, TX_3a_tt_hybri, TX_3a_tt_knobb};
    return compound >= 0 && compound < TyreCompoundCount ? GetText(names[compound]) : "";
}

// The text of a pit line from the requested set-up and the one in use.
void FormatPitLine(const CarObject& car, int line, char* text)
{
    const CarSetup& s = RequestedSetup(car);
    const CarSetup& u = SetupInUse(car);
    const int axle = AxleOfLine(line);
    const SetupAxle& a = s.axles[axle];
    const SetupAxle& b = u.axles[axle];
    switch (line) {
    case PitLineFuel: std::snprintf(text, PanelTextSize, GetText(TX_3g_fuel_pit), double(Settings.fuelPit)); return;
    case PitLineTyreLimit:
        // A limit of 0 has a wording of its own instead of a number.
        if (Settings.tyreLimit == 0)
            std::snprintf(text, PanelTextSize, "%s", GetText(TX_3g_tyre_all));
        else
            std::snprintf(text, PanelTextSize, GetText(TX_3g_tyre_lim), double(Settings.tyreLimit));
        return;
    case PitLineRepair:
        if (SetupsDiffer(s, u))
            std::snprintf(text, PanelTextSize, "%s", GetText(TX_3h_setup_ch));
        else
            std::snprintf(text, PanelTextSize, GetText(TX_3h_rep_damg),
                          GetText(Settings.strategy & 1 ? TX_3a_smlysbrk : TX_3a_smlnobrk));
        return;
    case PitLineSymmetric:
        std::snprintf(text, PanelTextSize, GetText(TX_3g_wheels_x),
                      GetText(s.flags & SetupSymmetric ? TX_3g_symmetri : TX_3g_asymmetr));
        return;
    case PitLineFrontTyre:
    case PitLineRearTyre:
        std::snprintf(text, PanelTextSize, GetText(TX_3g_l_tt_x_x), CompoundName(a.tyreType),
                      CompoundName(b.tyreType));
        return;
    case PitLineFrontLeftCamber:
    case PitLineRearLeftCamber:
    case PitLineFrontRightCamber:
    case PitLineRearRightCamber: {
        const bool left = line == PitLineFrontLeftCamber || line == PitLineRearLeftCamber;
        const int asked = left ? a.camberLeft : a.camberRight, used = left ? b.camberLeft : b.camberRight;
        const int kind = car.axles[axle].suspensionType;
        // Shows the requested camber and its distance from the one in use: 30 asked with 35 in use
        // gives -1.5 and -0.5. Suspension types 3 and 4 take a different wording.
        std::snprintf(text, PanelTextSize, GetText(kind == 3 || kind == 4 ? TX_3g_l_cr_adj : TX_3g_l_cr_abs),
                      (asked - CamberUpright) * 0.1, (asked - used) * 0.1);
        return;
    }
    case PitLineFrontLeftPressure:
    case PitLineRearLeftPressure:
    case PitLineFrontRightPressure:
    case PitLineRearRightPressure: {
        const bool left = line == PitLineFrontLeftPressure || line == PitLineRearLeftPressure;
        const int asked = left ? a.pressureLeft : a.pressureRight, used = left ? b.pressureLeft : b.pressureRight;
        const bool bar = PlayerProfile.pressureDisplay != 0;
        const double factor = bar ? BarOfKilopascals(1.0f) : PsiOfKilopascals(1.0f);
        // With the display in bar, 200 kPa asked and 190 in use give 2.0 and a change of 0.1.
        std::snprintf(text, PanelTextSize, GetText(bar ? TX_3g_l_pr_bar : TX_3g_l_pr_psi), asked * factor,
                      (asked - used) * factor);
        return;
    }
    case PitLineFrontWing:
    case PitLineRearWing: {
        const int asked = line == PitLineFrontWing ? s.frontWing : s.rearWing;
        const int used = line == PitLineFrontWing ? u.frontWing : u.rearWing;
        std::snprintf(text, PanelTextSize, GetText(TX_3g_l_wg_ang), double(asked), double(asked - used));
        return;
    }
    default: return;
    }
}

// The strategy value of a line differs from the copy the others have.
bool StrategyDiffers(int line, const uint8_t* sent)
{
    switch (line) {
    case PitLineFuel: return sent && sent[1] != Settings.fuelPit;
    case PitLineTyreLimit: return sent && sent[2] != Settings.tyreLimit;
    case PitLineRepair: return sent && (sent[3] & 1) != (Settings.strategy & 1);
    default: return false;
    }
}

// The pit strategy the others have of the car's driver; null without one.
const uint8_t* SentStrategy(const CarObject& car)
{
    const int slot = GetPlayerSlotOfCar(car);
    if (!CurrentRace || slot < 0 || slot >= RaceSlotsInUse(*CurrentRace))
        return nullptr;
    return CurrentRace->players[slot].descriptor.pitStrategy;
}

// Shows the tyres in use and the driver's view. It reads SetupInUse rather than RequestedSetup, so
// looking at a remote car leaves the pending request alone.
void DrawRemotePitPanel(const CarObject& car)
{
    float y = BeginPanelBox(2);
    const CarSetup& u = SetupInUse(car);
    char* tyres = NextText();
    std::snprintf(tyres, PanelTextSize, "%s %s / %s %s", GetText(TX_3g_frnt_txt), CompoundName(u.axles[1].tyreType),
                  GetText(TX_3g_rear_txt), CompoundName(u.axles[0].tyreType));
    char* line = NextText();
    std::snprintf(line, PanelTextSize, GetText(TX_3h_s_coln_s), GetText(TX_3a_grgtyres), tyres);
    AddPanelText(LeftColumn, RightEdge, y, line, StandardColours[18], false);
    static const TextId views[] = {TX_3g_cvsfollo, TX_3g_cvshelic, TX_3b_cvsexter, TX_3a_vw_incar, TX_3b_vw_custm};
    const int view = car.net.viewByte;
    char* viewLine = NextText();
    // The view byte comes from the remote car, so a value outside 0 to 4 gets a neutral text
    // instead of reading past the table.
    std::snprintf(viewLine, PanelTextSize, GetText(TX_3h_s_coln_s), GetText(TX_3a_sel_view),
                  GetText(view >= 0 && view < 5 ? views[view] : TX_3b_cvsnthng));
    AddPanelText(LeftColumn, RightEdge, y + LineStep, viewLine, StandardColours[18], false);
}

} // namespace

// Gives other code a read-only view of the live value; changes go through SetPanelSelection.
const int& PanelSelection = PanelSelectionValue;

// Takes the line unchecked; the key handlers and the drawing cope with one that is not available.
void SetPanelSelection(int line) { PanelSelectionValue = line; }

const CarSetup& GetPitRequestedSetup(const CarObject& car) { return RequestedSetup(car); }

// Goes through the requested set-up, so a call for another car replaces the pending request. While
// the request is symmetric the right-hand lines are hidden. The result is 0 or 1 because
// DrawPitInstructions adds it up as a line count.
int IsPitLineAvailable(const CarObject& car, int index)
{
    if (index < 0 || index >= PitLineCount)
        return 0;
    const bool symmetric = (GetPitRequestedSetup(car).flags & SetupSymmetric) != 0;
    switch (index) {
    case PitLineFrontRightCamber:
    case PitLineFrontRightPressure:
    case PitLineRearRightCamber:
    case PitLineRearRightPressure: return symmetric ? 0 : 1;
    case PitLineFrontWing: return HasWing(car, 1) ? 1 : 0;
    case PitLineRearWing: return HasWing(car, 0) ? 1 : 0;
    default: return 1;
    }
}

int IsLiveLineAvailable(const CarObject& car, int index)
{
    const int32_t flags = car.data.dataFlags;
    switch (index) {
    case 0: return (flags & LiveBrakeBalanceFlag) ? 1 : 0;
    case 1: return (flags & LiveAntiRollFlag) && !(flags & CarDataNoFrontAntiRoll) ? 1 : 0;
    case 2: return (flags & LiveAntiRollFlag) && !(flags & CarDataNoRearAntiRoll) ? 1 : 0;
    default: return 0;
    }
}

void PitInstructionsKey(CarObject& car, int code)
{
    if (IsRemote(car))
        return;
    if (code == KeyCodeUp || code == KeyCodeDown) {
        PanelSelectionValue = StepSelection(car, PitLineCount, code == KeyCodeUp ? -1 : 1, IsPitLineAvailable);
        return;
    }
    if (code != KeyCodeRight && code != KeyCodeLeft && code != 13)
        return;
    const int line = PanelSelectionValue;
    // The selection may be stale, for instance a right-hand line after the set-up became
    // symmetric; nothing is edited until it moves.
    if (!IsPitLineAvailable(car, line))
        return;
    // The repair and symmetry lines toggle on every one of the three keys.
    const int step = line == PitLineRepair || line == PitLineSymmetric ? 1 : KeyStep(code);
    ChangePitLine(car, line, step);
}

void LiveSettingsKey(CarObject& car, int code)
{
    if (IsRemote(car) || !(IsLiveLineAvailable(car, 0) || IsLiveLineAvailable(car, 1) || IsLiveLineAvailable(car, 2)))
        return;
    if (code == KeyCodeUp || code == KeyCodeDown) {
        PanelSelectionValue = StepSelection(car, LiveLineCount, code == KeyCodeUp ? -1 : 1, IsLiveLineAvailable);
        return;
    }
    if (code != KeyCodeRight && code != KeyCodeLeft && code != 13)
        return;
    const int line = PanelSelectionValue;
    if (!IsLiveLineAvailable(car, line))
        return;
    const int step = KeyStep(code);
    int balance = car.tuning.liveBrakeBalance;
    // Both bars are copied because CarSetLiveSettings takes the balance and the pair together; the
    // values not selected pass through unchanged.
    float roll[2] = {car.tuning.liveAntiRoll[0], car.tuning.liveAntiRoll[1]};
    if (line == 0) {
        balance = std::clamp(balance + step, BrakeBalanceMin, BrakeBalanceMax);
    } else {
        float& changed = roll[line == 1 ? FrontAxle : RearAxle];
        // A step up from 24500 gives 25500, shown as 25.5, and the spring limit caps it.
        changed = std::clamp(changed + AntiRollStep * float(step), 0.0f, AntiRollMaximum(car));
    }
    CarSetLiveSettings(car, uint8_t(balance), roll, PanelSendDelaySteps);
}

void FormatLiveSetting(const CarObject& car, char* text, int size)
{
    // A negative size would turn into a huge one in the conversion to size_t.
    if (size <= 0)
        return;
    // Any selection other than 1 or 2 shows the brake balance, and availability is not checked
    // here.
    switch (PanelSelectionValue) {
    case 1: std::snprintf(text, size_t(size), "Front ARB %6.1f", double(car.tuning.liveAntiRoll[FrontAxle]) / 1000); return;
    case 2: std::snprintf(text, size_t(size), "Rear ARB  %6.1f", double(car.tuning.liveAntiRoll[RearAxle]) / 1000); return;
    default: std::snprintf(text, size_t(size), "Brake Bal Fr %2d%%", car.tuning.liveBrakeBalance); return;
    }
}

void DrawPitInstructions(CarObject& car)
{
    if (GetPlayerSlotOfCar(car) < 0)
        return;
    // Must come before the first IsPitLineAvailable, which would replace the player's request with
    // one for this car.
    if (IsRemote(car)) {
        DrawRemotePitPanel(car);
        return;
    }
    // The title, the two axle headings and the two half-line gaps take four lines; the available
    // lines are added to them.
    int lines = 4;
    for (int i = 0; i < PitLineCount; ++i)
        lines += IsPitLineAvailable(car, i);
    if (!IsPitLineAvailable(car, PanelSelectionValue))
        PanelSelectionValue = 0;
    float y = BeginPanelBox(float(lines));
    AddPanelText(LeftColumn, RightEdge, y, GetText(TX_3g_pit_inst), TitleColour, false);
    if (Settings.setupIndex < 0)
        AddPanelText(LeftColumn, RightEdge, y, Settings.setupName, TitleColour, true);
    else if (Settings.setupIndex < car.data.setupCount)
        AddPanelText(LeftColumn, RightEdge, y, car.data.setups[Settings.setupIndex].name, TitleColour, true);
    const uint8_t* sent = SentStrategy(car);
    const bool setupsDiffer = SetupsDiffer(RequestedSetup(car), SetupInUse(car)) != 0;
    for (int line = PitLineFuel; line <= PitLineSymmetric; ++line) {
        y += LineStep;
        char* text = NextText();
        FormatPitLine(car, line, text);
        // The symmetry line is no part of the strategy, and the repair line shows the set-up text
        // while the set-ups differ, so neither is compared then.
        const bool differs = line != PitLineSymmetric && !(line == PitLineRepair && setupsDiffer) &&
                             StrategyDiffers(line, sent);
        AddPanelText(LeftColumn, RightEdge, y, text, LineColour(line, differs), false);
    }
    const bool symmetric = (RequestedSetup(car).flags & SetupSymmetric) != 0;
    for (int axleBlock = 0; axleBlock < 2; ++axleBlock) {
        const int first = axleBlock == 0 ? PitLineFrontTyre : PitLineRearTyre;
        y += LineStep + AxleGap;
        AddPanelText(LeftColumn, RightEdge, y, GetText(axleBlock == 0 ? TX_3g_frnt_txt : TX_3g_rear_txt), TitleColour,
                     false);
        for (int line = first; line < first + 6; ++line) {
            // Hidden lines do not advance y, in step with the count that sized the box.
            if (!IsPitLineAvailable(car, line))
                continue;
            y += LineStep;
            const int offset = line - first;
            float x = LeftColumn;
            // Offsets 1 and 2 in an axle block are the left wheel's lines, 3 and 4 the right
            // wheel's. They need a side caption only when the sides are set apart.
            if (!symmetric && offset >= 1 && offset <= 4) {
                const bool left = offset <= 2;
                AddPanelText(LeftColumn, RightEdge, y, GetText(left ? TX_3g_capsleft : TX_3g_capsrigh),
                             LineColour(line, false), false);
                // The longer caption sets the indent for both sides, so the values line up:
                // captions of 4 and 5 characters give 0.02 * 6 = 0.12.
                x += 0.02f * float(std::max(std::strlen(GetText(TX_3g_capsleft)),
                                            std::strlen(GetText(TX_3g_capsrigh))) + 1);
            }
            char* text = NextText();
            FormatPitLine(car, line, text);
            AddPanelText(x, RightEdge, y, text, LineColour(line, false), false);
        }
    }
}

void DrawLiveSettings(CarObject& car)
{
    // One line for the handicap, plus 2.5 for each live setting, which matches the 0.05 + 0.075 =
    // 0.125 that y advances per setting below. A remote car gets the handicap line alone.
    float count = 1;
    if (!IsRemote(car)) {
        for (int i = 0; i < LiveLineCount; ++i)
            count += IsLiveLineAvailable(car, i) ? 2.5f : 0.0f;
        if (!IsLiveLineAvailable(car, PanelSelectionValue))
            PanelSelectionValue = 0;
    }
    float y = BeginPanelBox(count);
    const CarSetup& u = SetupInUse(car);
    static const TextId headings[LiveLineCount] = {TX_3g_live_set, TX_3g_frnt_txt, TX_3g_rear_txt};
    for (int line = 0; !IsRemote(car) && line < LiveLineCount; ++line) {
        if (!IsLiveLineAvailable(car, line))
            continue;
        AddPanelText(LeftColumn, RightEdge, y, GetText(headings[line]), TitleColour, false);
        char* text = NextText();
        bool differs = false;
        if (line == 0) {
            std::snprintf(text, PanelTextSize, GetText(TX_3g_b_bal_fr), double(car.tuning.liveBrakeBalance));
            differs = car.tuning.liveBrakeBalance != u.brakeBalance;
        } else {
            const int axle = line == 1 ? FrontAxle : RearAxle;
            std::snprintf(text, PanelTextSize, GetText(TX_3g_arol_val), double(car.tuning.liveAntiRoll[axle]) / 1000);
            // An exact comparison with the set-up in use, so the smallest difference colours the
            // line.
            differs = car.tuning.liveAntiRoll[axle] != u.axles[axle].antiRoll;
        }
        AddPanelText(LeftColumn, RightEdge, y + LineStep, text, LineColour(line, differs), false);
        y += LineStep + 0.075f;
    }
    char* handicaps = NextText();
    const int carIndex = FindCarByCode(car.data.shortCode);
    // A car code that is not found gets a default record instead of an index of -1 into the table.
    const CarHandicap handicap = carIndex >= 0 ? CarHandicapTable[size_t(carIndex)] : CarHandicap{};
    const int mass = handicap.mass, restriction = handicap.restriction;
    if (!mass && !restriction) {
        std::snprintf(handicaps, PanelTextSize, GetText(TX_3h_s_coln_s), GetText(TX_3h_handicap),
                      GetText(TX_3h_hcapnone));
    } else {
        // Joins the parts in one buffer, with n as the place of the next part; the slash appears
        // only when both mass and restriction are set.
        int n = std::snprintf(handicaps, PanelTextSize, "%s : ", GetText(TX_3h_handicap));
        if (mass)
            n += std::snprintf(handicaps + n, size_t(PanelTextSize - n), GetText(TX_3h_x_kilogr), mass);
        if (mass && restriction)
            n += std::snprintf(handicaps + n, size_t(PanelTextSize - n), " / ");
        if (restriction)
            std::snprintf(handicaps + n, size_t(PanelTextSize - n), GetText(TX_3h_x_pc_res), restriction);
    }
    AddPanelText(LeftColumn, RightEdge, y, handicaps, TitleColour, false);
}
