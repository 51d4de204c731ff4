// The garage's Info page: the car's engine, mass and gearbox in the
// player's units, the pit-stop strategy, the host's handicaps and the
// voluntary handicaps of the setup.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "ui/garage_pages.h"
#include "ui/local.h"

namespace {

// Lays out one page in two columns: the car's figures on the left, the pit strategy and handicaps
// on the right. Each frame the text is formatted into one shared set of buffers and handed to
// interface items that point at it, while the sliders point straight into the edited setup and the
// start options and report changes through the garage's hooks. The left column counts its rows
// downwards and passes on the next free height; the handicap rows stand at fixed heights.
constexpr float HandicapY = 0.65f;
constexpr float RestrictionY = 0.75f, AddedMassY = 0.8f, MassPositionY = 0.85f;
constexpr int LineLength = 128;
// The voluntary added mass reaches 2 % of the car's mass in steps of 10 kg,
// at most 200 kg.
constexpr float AddedMassShare = 0.02f;
constexpr int AddedMassMax = 200;
// The start options' ranges (%).
constexpr int FuelStartMin = 1, PercentMax = 100, TyreLimitMax = 90;
constexpr int IntakeRestrictionMax = 50;

// The page's formatted lines; items point at them until the pass is drawn.
// Live for one frame.
struct InfoLines {
    // Room for the displacement text plus a separator and the drive text.
    char engine[EngineInfoTextLength + LineLength] = {};
    char torque[EngineInfoTextLength] = {};
    char power[EngineInfoTextLength] = {};
    char transmission[LineLength] = {};
    char strategy[3 * LineLength] = {};
    char handicaps[LineLength] = {};
};
// Kept outside the functions because the items hold pointers, not copies. Each buffer can serve
// only one item per frame, since formatting it again would change the text already added.
InfoLines Lines;

const char* DriveText(const CarObject& car)
{
    // Only the low two bits count: 3 is both driven axles, 0 is none.
    switch (car.tuning.driveAxles & 3) {
    case 1: return GetText(TX_3a_drv_fron);  // "Rear wheel drive"
    case 2: return GetText(TX_3a_drv_rear);  // "Front wheel drive"
    case 3: return GetText(TX_3a_drv_four);
    default: return GetText(TX_3a_drv_none);
    }
}

const char* GearboxText(int kind)
{
    static constexpr TextId Kinds[] = {TX_3a_smalnone, TX_3h_box_hpat, TX_3h_box_bike,
                                       TX_3h_box_sequ, TX_3h_box_seqi, TX_3h_box_semi};
    // A kind outside 0..5 shows the first entry and never reads past the table.
    return GetText(Kinds[kind >= 0 && kind <= 5 ? kind : 0]);
}

void AddLine(const char* text, float x1, float x2, float y) { AddPageText(text, x1, y, x2, UiColour::TextSelected); }

// A label of one or two numbers in its format, no controls.
void AddFigures(const char* format, float y, float first, float second)
{
    // The format and both numbers go to the item separately, so these rows need no buffer in
    // Lines. Without an owner or action the row takes no clicks.
    AddUiItem(nullptr, PageLeftX1, y, PageLeftX2, y + CurrentColumnLayout.rowHeight, UiWord(first), UiWord(format),
              UiWord(second), UiWord(2), UiNumberLeft, InterfaceColour(UiColour::TextSelected), nullptr);
}

// The engine, mass, balance and gearbox lines; returns the next row.
float AddCarFigures(const CarObject& car)
{
    float y = PageTopY;
    char displacement[EngineInfoTextLength];
    // The displacement may stay local because it is copied into Lines.engine below; torque and
    // power are shown directly and must outlive this call.
    FormatEngineInfo(car.engine, displacement, Lines.torque, Lines.power);
    std::snprintf(Lines.engine, sizeof Lines.engine, "%s / %s", displacement, DriveText(car));
    for (const char* line : {Lines.engine, Lines.power, Lines.torque}) {
        AddLine(line, PageLeftX1, PageLeftX2, y);
        y += PageRowStep;
    }
    const float mass = car.mass;
    AddFigures(GetText(TX_3a_ttlmaskl), y, mass, PoundsOfKilograms(mass));
    y += PageRowStep;
    const float wattsPerKilogram = mass > 0 ? car.engine.maxPower / mass : 0.0f;
    AddFigures(GetText(TX_3a_pwrwtmti), y, wattsPerKilogram, HorsepowerPerTonneOfWattsPerKilogram(wattsPerKilogram));
    y += PageRowStep;
    const float wheelbase = car.tuning.wheelbase;
    // The front axle carries the share given by the centre of mass's distance from axle 0. With
    // axle 0 at -1.3, the centre at -0.1 and a wheelbase of 2.5, that is 1.2 / 2.5, or 48 % front
    // and 52 % rear. Without a wheelbase an even split is shown.
    const float front = wheelbase > 0 ? 100.0f * (car.centreOfMass.y - car.tuning.axleY[0]) / wheelbase : 50.0f;
    AddFigures(GetText(TX_3a_wdistrfr), y, front, 100.0f - front);
    y += PageRowStep;
    std::snprintf(Lines.transmission, sizeof Lines.transmission, GetText(TX_3h_s_coln_s), GetText(TX_3h_transmis),
                  GearboxText(car.data.gearboxKind));
    AddLine(Lines.transmission, PageLeftX1, PageLeftX2, y);
    // Seven rows were added, so the next one starts at 0.5 + 7 x 0.05 = 0.85.
    return y + PageRowStep;
}

// With more than one body configuration: its name between the
// configuration hook's arrows.
constexpr float ConfigurationLabelWidth = 0.35f;
void AddConfigurationChoice(GaragePageState& state, float y)
{
    const CarObject& car = *state.car;
    // An option number the car does not have shows option 0; the setup itself is left unchanged.
    const int option = state.setup->bodyOption < car.data.optionCount ? state.setup->bodyOption : 0;
    AddLine(GetText(TX_3g_configur), PageLeftX1, PageLeftX1 + ConfigurationLabelWidth, y);
    // Code 0 makes the arrows send 0 and 1, the down and up values the configuration hook expects.
    AddArrowChoice(state.owner, PageLeftX1 + ConfigurationLabelWidth, PageLeftX2, y, car.data.options[option].name, 0,
                   state.hooks.configuration);
}

void AddStrategy(GaragePageState& state)
{
    const CarObject& car = *state.car;
    char capacity[LineLength / 2];
    std::snprintf(capacity, sizeof capacity, GetText(TX_3g_cpct_x_l), car.data.fuelCapacity);
    // The estimate needs both figures; the capacity test also guards the division below.
    if (state.aiLapFuel > 0 && car.data.fuelCapacity > 0) {
        char perLap[LineLength / 2];
        // Fuel per lap as a percentage of the tank: 2.4 of 60 is 4 %, and with the 0.05 added 4.05
        // goes to the format.
        std::snprintf(perLap, sizeof perLap, GetText(TX_3g_fl_pc_pl),
                      state.aiLapFuel * 100.0f / car.data.fuelCapacity + 0.05f);
        std::snprintf(Lines.strategy, sizeof Lines.strategy, "%s (%s - %s %s)", GetText(TX_3g_stra_txt), capacity,
                      GetText(TX_3h_estcolon), perLap);
    } else {
        std::snprintf(Lines.strategy, sizeof Lines.strategy, "%s (%s)", GetText(TX_3g_stra_txt), capacity);
    }
    float y = PageTopY;
    AddLine(Lines.strategy, PageRightX1, PageRightX2, y);
    y += PageRowStep;
    Screen* owner = state.owner;
    const UiAction hook = state.hooks.fuelOptionsChanged;
    uint8_t* options = state.startOptions;
    // Shown and raw ranges are equal in these three rows, so each byte is the percentage itself.
    // The starting fuel cannot go below 1, while the other two reach 0.
    AddByteSetting(owner, GetText(TX_3g_fuel_sta), PageRightX1, PageRightX2, y, &options[0], nullptr, FuelStartMin,
                   PercentMax, FuelStartMin, PercentMax, hook, ByteSettingJoined);
    y += PageRowStep;
    AddByteSetting(owner, GetText(TX_3g_fuel_pit), PageRightX1, PageRightX2, y, &options[1], nullptr, 0, PercentMax, 0,
                   PercentMax, hook, ByteSettingJoined);
    y += PageRowStep;
    // At 0 the row changes its label, not its control; the choice is made anew at each draw and so
    // follows the slider.
    const char* tyres = options[2] == 0 ? GetText(TX_3g_tyre_all) : GetText(TX_3g_tyre_lim);
    AddByteSetting(owner, tyres, PageRightX1, PageRightX2, y, &options[2], nullptr, 0, TyreLimitMax, 0, TyreLimitMax,
                   hook, ByteSettingJoined);
}

void AddHandicaps(const CarObject& car)
{
    // One byte longer than the code and zeroed, so the copy is terminated even when shortCode
    // fills its field.
    char code[sizeof car.data.shortCode + 1] = {};
    std::memcpy(code, car.data.shortCode, sizeof car.data.shortCode);
    const int index = FindCarByCode(code);
    // A car not found in the table gets an empty handicap, which leaves only the heading.
    const CarHandicap handicap = index >= 0 ? CarHandicapTable[static_cast<size_t>(index)] : CarHandicap{};
    int used = std::snprintf(Lines.handicaps, sizeof Lines.handicaps, "%s", GetText(TX_3h_handicap));
    if (handicap.mass != 0 || handicap.restriction != 0) {
        const auto append = [&](const char* format, int value) {
            // snprintf counts what it wanted to write, so used can pass LineLength after a cut.
            // This test then stops further appends and keeps the size subtraction from wrapping
            // round.
            if (used >= 0 && used < LineLength)
                used += std::snprintf(Lines.handicaps + used, sizeof Lines.handicaps - static_cast<size_t>(used),
                                      format, value);
        };
        append(" (", 0);
        if (handicap.mass != 0)
            append(GetText(TX_3h_x_kilogr), handicap.mass);
        // The separator appears only between two values; with one handicap the brackets hold that
        // value alone.
        if (handicap.mass != 0 && handicap.restriction != 0)
            append(" / ", 0);
        if (handicap.restriction != 0)
            append(GetText(TX_3h_x_pc_res), handicap.restriction);
        append(")", 0);
    }
    AddLine(Lines.handicaps, PageRightX1, PageRightX2, HandicapY);
}

// The largest voluntary added mass (kg): 2 % of the car's mass rounded to
// tens, at most 200.
int AddedMassLimit(const CarObject& car)
{
    // The rounded product is a count of tens: 840 kg gives 16.8, so 17 and a limit of 170, while
    // 1200 kg gives 240 and is held at 200. The cap also keeps the limit within the byte the setup
    // stores.
    const int tens = static_cast<int>(std::lround(car.mass * AddedMassShare));
    return std::min(tens * 10, AddedMassMax);
}

void AddVoluntaryHandicaps(GaragePageState& state)
{
    CarSetup& setup = *state.setup;
    Screen* owner = state.owner;
    const UiAction hook = state.hooks.setupChanged;
    // At 0 only the look of the row changes; it keeps its range and hook, so the value can be
    // raised again.
    AddByteSetting(owner, GetText(TX_3h_vol_tres), PageRightX1, PageRightX2, RestrictionY, &setup.intakeRestriction,
                   nullptr, 0, IntakeRestrictionMax, 0, IntakeRestrictionMax, hook,
                   setup.intakeRestriction == 0 ? ByteSettingDimmed : ByteSettingJoined);
    const int massLimit = AddedMassLimit(*state.car);
    // The limit serves as both shown and raw maximum, so the stored byte is the mass in kilograms.
    AddByteSetting(owner, GetText(TX_3h_vol_mass), PageRightX1, PageRightX2, AddedMassY, &setup.addedMass, nullptr, 0,
                   static_cast<float>(massLimit), 0, massLimit, hook,
                   setup.addedMass == 0 ? ByteSettingDimmed : ByteSettingJoined);
    // The position means nothing while no mass at all is added.
    const bool noMass = setup.addedMass == 0 && state.car->tuning.appliedMass == 0;
    AddByteSetting(owner, GetText(TX_3h_mass_pos), PageRightX1, PageRightX2, MassPositionY, &setup.addedMassPosition,
                   nullptr, 0, PercentMax, 0, PercentMax, hook, noMass ? ByteSettingDimmed : ByteSettingJoined);
}

} // namespace

// Relies on DrawCarInfoPanel having turned away a null car or setup, as both are used here without
// a test.
void DrawInfoPage(GaragePageState& state)
{
    const float y = AddCarFigures(*state.car);
    // With a single configuration there is nothing to choose, so the row is left out.
    if (state.car->data.optionCount > 1)
        AddConfigurationChoice(state, y);
    AddStrategy(state);
    AddHandicaps(*state.car);
    AddVoluntaryHandicaps(state);
}
