// The garage's pages for the body: its colours and skin, the aerodynamic
// figures at a test speed with the wing angles, and the passengers.
#include <cmath>
#include <cstdio>

#include "ui/garage_pages.h"
#include "ui/local.h"

namespace {

// The colour editors: two by two per column, each 0.35 wide and 0.12 high.
constexpr float ColourWidth = 0.35f, ColourHeight = 0.12f, ColourGap = 0.025f;
constexpr int ColourMin = 10, ColourMax = 160;
// The Downforce page's test speed (m/s) and its step.
constexpr float TestSpeedMax = 100, TestSpeedStep = 0.1f;
constexpr float FigureX = 0.0f;
// The passenger buttons.
constexpr float SeatLabelWidth = 0.25f, SeatButtonWidth = 0.15f;
constexpr int PassengerKinds = 3;
// A rear middle seat exists when the extra body value is at least this far
// from the centre.
constexpr float RearMiddleReach = 0.35f;

// The colours the sliders edit, copied from the garage's colour set each
// frame and copied back before the garage's hook hears of a change, with
// the hooks and set of the frame drawn. Live for one frame.
struct ColourEdit {
    ColourRecord body[MirrorPartSlots], wheels[MirrorPartSlots];
    ColourConfig* colours = nullptr;
    UiAction bodyHook = nullptr, wheelHook = nullptr;
};
ColourEdit Edit;

void CopyBackColours()
{
    if (Edit.colours == nullptr)
        return;
    for (int i = 0; i < MirrorPartSlots; ++i) {
        CarColour& body = Edit.colours->colours[i];
        CarColour& wheel = Edit.colours->colours[MirrorPartSlots + i];
        body.red = Edit.body[i].r, body.green = Edit.body[i].g, body.blue = Edit.body[i].b;
        wheel.red = Edit.wheels[i].r, wheel.green = Edit.wheels[i].g, wheel.blue = Edit.wheels[i].b;
    }
}

void OnBodyColourChanged(Screen* owner, int a, int b)
{
    CopyBackColours();
    if (Edit.bodyHook != nullptr)
        Edit.bodyHook(owner, a, b);
}

void OnWheelColourChanged(Screen* owner, int a, int b)
{
    CopyBackColours();
    if (Edit.wheelHook != nullptr)
        Edit.wheelHook(owner, a, b);
}

void AddColourColumn(Screen* owner, const char* heading, float x1, const int8_t (&slots)[MirrorPartSlots],
                     ColourRecord (&records)[MirrorPartSlots], UiAction action)
{
    AddPageText(heading, x1, PageTopY, x1 + 2 * ColourWidth, UiColour::TextSelected);
    for (int place = 0; place < MirrorPartSlots; ++place) {
        const int slot = slots[place];
        if (slot < 0)
            continue;
        const float x = x1 + static_cast<float>(place % 2) * (ColourWidth + ColourGap);
        const float y = PageTopY + PageRowStep + static_cast<float>(place / 2) * (ColourHeight + ColourGap);
        AddColourSliders(owner, nullptr, x, y, x + ColourWidth, y + ColourHeight, &records[slot], ColourMin,
                         ColourMax, action);
    }
}

// Lift and drag of one aero point at the test speed: speed squared times
// its coefficients.
void AddAeroFigures(const char* name, float lift, float drag, float y)
{
    const float speedSquared = AeroTestSpeed * AeroTestSpeed;
    const ColourRecord* colour = InterfaceColour(UiColour::TextUnselected);
    const float rowHeight = CurrentColumnLayout.rowHeight;
    AddPageText(name, PageLeftX1, y, FigureX, UiColour::TextSelected);
    AddUiItem(nullptr, FigureX, y, FigureX + 0.2f, y + rowHeight, UiWord(speedSquared * lift),
              UiWord(GetText(TX_3g_lift_x_n)), UiWord(0.0f), UiWord(1), UiNumberLeft, colour, nullptr);
    AddUiItem(nullptr, FigureX + 0.2f, y, FigureX + 0.4f, y + rowHeight, UiWord(speedSquared * drag),
              UiWord(GetText(TX_3g_drag_x_n)), UiWord(0.0f), UiWord(1), UiNumberLeft, colour, nullptr);
}

// The speed slider's own action: it edits a copy of the run's test speed.
float SpeedEdit = 0;
void OnTestSpeedChanged(Screen*, int, int) { SetAeroTestSpeed(SpeedEdit); }

} // namespace

void DrawColoursPage(GaragePageState& state)
{
    Edit = {};
    if (state.colours == nullptr)
        return;
    Edit.colours = state.colours;
    Edit.bodyHook = state.hooks.bodyColoursChanged;
    Edit.wheelHook = state.hooks.wheelColoursChanged;
    for (int i = 0; i < MirrorPartSlots; ++i) {
        const CarColour& body = state.colours->colours[i];
        const CarColour& wheel = state.colours->colours[MirrorPartSlots + i];
        Edit.body[i] = {body.red, body.green, body.blue, 0};
        Edit.wheels[i] = {wheel.red, wheel.green, wheel.blue, 0};
    }
    AddColourColumn(state.owner, GetText(TX_3a_bodycolt), PageLeftX1, MirrorParts.body, Edit.body, OnBodyColourChanged);
    AddColourColumn(state.owner, GetText(TX_3a_whlscolt), PageRightX1, MirrorParts.cockpit, Edit.wheels,
                    OnWheelColourChanged);
    // The skin: the car's code and the colours' skin name, both choosing a
    // skin for the personal colours.
    const float y = PageTopY + PageRowStep + 2 * (ColourHeight + ColourGap);
    static char skinName[17];
    ColourConfigName(*state.colours, skinName);
    static char carCode[5];
    std::snprintf(carCode, sizeof carCode, "%.4s", state.car->data.shortCode);
    AddPageText(GetText(TX_3a_texnamet), PageLeftX1, y, PageLeftX1 + 0.3f, UiColour::TextUnselected);
    const float y2 = y + CurrentColumnLayout.rowHeight;
    AddUiItemUntranslated(state.owner, PageLeftX1 + 0.3f, y, PageLeftX1 + 0.45f, y2, UiWord(0), UiWord(carCode), UiWord(0),
                          UiWord(), UiButton, nullptr, state.hooks.chooseSkin);
    AddUiItemUntranslated(state.owner, PageLeftX1 + 0.45f, y, PageLeftX2, y2, UiWord(0), UiWord(skinName), UiWord(0),
                          UiWord(), UiButton, nullptr, state.hooks.chooseSkin);
}

void DrawDownforcePage(GaragePageState& state)
{
    CarObject& car = *state.car;
    CarSetup& setup = *state.setup;
    const UiAction hook = state.hooks.setupChanged;
    float y = PageTopY;
    // Wing angles within the car's limits: rear minimum and maximum in the
    // first two limits, front in the fifth and sixth.
    const struct {
        int point;
        uint8_t* angle;
        TextId label;
        int limit;
    } wings[] = {{1, &setup.frontWing, TX_3g_fwingang, 4}, {0, &setup.rearWing, TX_3g_rwingang, 0}};
    for (const auto& wing : wings) {
        if (!(car.aero[wing.point].flags & AeroPresent))
            continue;
        const int low = car.data.wingLimits[wing.limit], high = car.data.wingLimits[wing.limit + 1];
        AddByteSetting(state.owner, GetText(wing.label), PageLeftX1, PageLeftX2, y, wing.angle, nullptr,
                       static_cast<float>(low), static_cast<float>(high), low, high, hook, ByteSettingJoined);
        y += PageRowStep;
    }
    SpeedEdit = AeroTestSpeed;
    AddFloatSetting(state.owner, GetText(TX_3g_tst_x_ms), PageLeftX1, PageLeftX2, y, &SpeedEdit, TestSpeedStep, 0,
                    TestSpeedMax, OnTestSpeedChanged, FloatSettingPlain, 1);
    y += PageRowStep;
    static constexpr TextId PointNames[4] = {TX_3g_rearwing, TX_3g_frntwing, TX_3g_undrtray, TX_3g_bodyaero};
    for (int point = 0; point < 4; ++point) {
        const AeroPoint& aero = car.aero[point];
        if (!(aero.flags & AeroPresent))
            continue;
        AddAeroFigures(GetText(PointNames[point]), aero.lift, aero.drag, y);
        y += PageRowStep;
    }
    AddAeroFigures(GetText(TX_3g_totlaero), car.tuning.liftSum, car.tuning.dragSum, y);
    y += PageRowStep;
    float rear = 0, front = 0;
    GetDownforceCoefficientSplit(car, rear, front);
    const float total = rear + front;
    const float frontShare = total != 0 ? 100.0f * front / total : 0.0f;
    AddUiItem(nullptr, PageLeftX1, y, PageLeftX2, y + CurrentColumnLayout.rowHeight, UiWord(frontShare),
              UiWord(GetText(TX_3h_ddistrfr)), UiWord(total != 0 ? 100.0f - frontShare : 0.0f), UiWord(2),
              UiNumberLeft, InterfaceColour(UiColour::TextUnselected), nullptr);
}

void DrawPassengersPage(GaragePageState& state)
{
    CarObject& car = *state.car;
    bool frontSeat = false, rearSeats = false;
    GetCarBodyOptions(car, frontSeat, rearSeats);
    // The seats in the order of their 2-bit fields: front, rear left, rear
    // middle, rear right.
    const struct {
        int seat;
        TextId name;
        bool offered;
    } seats[] = {
        {0, TX_3a_pssfront, frontSeat},
        {1, TX_3a_pssrleft, rearSeats},
        {3, TX_3a_pssrrght, rearSeats},
        {2, TX_3a_pssrmidd, rearSeats && std::fabs(car.data.rearSeat.x) >= RearMiddleReach},
    };
    static constexpr TextId Kinds[PassengerKinds] = {TX_3a_smalnone, TX_3a_smallman, TX_3a_smallwmn};
    float y = PageTopY;
    for (const auto& seat : seats) {
        if (!seat.offered)
            continue;
        AddPageText(GetText(seat.name), PageLeftX1, y, PageLeftX1 + SeatLabelWidth, UiColour::TextUnselected);
        const int current = (state.setup->passengers >> (2 * seat.seat)) & 3;
        for (int kind = 0; kind < PassengerKinds; ++kind) {
            const float x = PageLeftX1 + SeatLabelWidth + static_cast<float>(kind) * SeatButtonWidth;
            AddUiItem(state.owner, x, y, x + SeatButtonWidth, y + CurrentColumnLayout.rowHeight,
                      UiWord(4 * seat.seat + kind), UiWord(GetText(Kinds[kind])), UiWord(0), UiWord(), UiButton,
                      PageChoiceColour(kind == current), state.hooks.passenger);
        }
        y += PageRowStep;
    }
}
