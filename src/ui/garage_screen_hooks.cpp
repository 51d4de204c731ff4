// The garage's answers to edits on its setup pages: a personal setup or
// colour set takes the edit into the car; a built-in one refuses it and the
// edited record takes the car's values back.
#include <cstring>

#include "ui/garage_screen_local.h"

namespace {

// Frames before edited colours reach the car (a slider drag moves on
// meanwhile).
constexpr int RecolourDelayFrames = 8;
// Wrapped as 0 to 6, so this must match the number of choices carried3 may take.
constexpr int ManufacturerCount = 7;
constexpr int DiffTypeCount = 4;

// The cast is unchecked, so these hooks may be handed only to pages owned by a GarageScreen.
GarageScreen& GarageOf(Screen* owner) { return *static_cast<GarageScreen*>(owner); }

void ShowRefusal(GarageScreen& garage, const char* text)
{
    // With a child already open no second box is opened. The callers still put the car's values
    // back.
    if (!garage.child)
        ShowMessageBox(&garage, text);
}

// A setup edit may go on: the choice is a personal file. Otherwise the
// refusal shows and the edited setup takes the car's back.
bool AcceptSetupEdit(GarageScreen& garage)
{
    // -1 marks a personal file as the choice; an index from 0 up is one of the car's built-in
    // setups.
    if (Settings.setupIndex == -1)
        return true;
    ShowRefusal(garage, GetText(garage.setupFiles.Count() > 0 ? TX_3a_selplset : TX_3a_newbtset));
    // The edit has already changed the record when the hook runs, so a refusal must overwrite it
    // or the page would go on showing values the car does not have.
    if (GarageCar && GarageCar->data.setup)
        garage.setup = *GarageCar->data.setup;
    return false;
}

// The colour counterpart of AcceptSetupEdit: 1 to go on, or a refusal and the car's colours copied
// back over the edited ones.
bool AcceptColoursEdit(GarageScreen& garage)
{
    if (Settings.coloursIndex == -1)
        return true;
    ShowRefusal(garage, GetText(garage.colourFiles.Count() > 0 ? TX_3a_selplcol : TX_3a_newbtcol));
    if (GarageCar && GarageCar->data.colour)
        garage.colours = *GarageCar->data.colour;
    return false;
}

// Shared end of the setup edits: the mark makes the list offer "New" and "Undo" and lets a later
// save write the file, then the car takes the record.
void MarkSetupChanged(GarageScreen& garage)
{
    garage.setupChanged = 1;
    ApplySetupToCar(garage);
}

// value + step within low..high, from one end to the other.
uint8_t Wrap(int value, int step, int low, int high)
{
    // The sum is made in int, so stepping down from 0 gives -1 and not 255. With 0..6, 6 + 1
    // becomes 0 and 0 - 1 becomes 6; a range of one value returns that value.
    value += step;
    if (value > high)
        value = low;
    if (value < low)
        value = high;
    return uint8_t(value);
}

void OnSetupChanged(Screen* owner, int, int)
{
    GarageScreen& garage = GarageOf(owner);
    if (AcceptSetupEdit(garage))
        MarkSetupChanged(garage);
}

void OnColoursChanged(Screen* owner, int, int)
{
    GarageScreen& garage = GarageOf(owner);
    if (!AcceptColoursEdit(garage))
        return;
    garage.coloursChanged = 1;
    // A countdown already running is left alone. Restarting it on each edit would hold the colours
    // back for as long as a drag lasts.
    if (garage.recolourCountdown == 0)
        garage.recolourCountdown = RecolourDelayFrames;
}

void OnTyreType(Screen* owner, int, int value)
{
    GarageScreen& garage = GarageOf(owner);
    if (!AcceptSetupEdit(garage) || !GarageCar)
        return;
    // Bit 0 of value is the direction and the bits above it choose the target: 3 steps axle 1 up,
    // 2 steps it down, and 4 or 5 step carried3.
    const int step = value & 1 ? 1 : -1;
    if (value >= 4) {
        garage.setup.carried3 = Wrap(garage.setup.carried3, step, 0, ManufacturerCount - 1);
    } else {
        int low = 0, high = 0;
        // The range depends on the car, which is why this hook also stops when no car is loaded.
        GetTyreTypeRange(*GarageCar, low, high);
        SetupAxle& axle = garage.setup.axles[value >> 1];
        axle.tyreType = Wrap(axle.tyreType, step, low, high);
    }
    MarkSetupChanged(garage);
}

void OnDiffType(Screen* owner, int, int value)
{
    GarageScreen& garage = GarageOf(owner);
    if (!AcceptSetupEdit(garage))
        return;
    // From 4 up the centre differential flips between 0 and 1, so the direction bit has no effect
    // there. Below 4 the coding is as for tyres: 2 steps axle 1 down, from type 0 round to 3.
    if (value >= 4) {
        garage.setup.centreDiff = garage.setup.centreDiff ? 0 : 1;
    } else {
        SetupAxle& axle = garage.setup.axles[value >> 1];
        axle.diffType = Wrap(axle.diffType, value & 1 ? 1 : -1, 0, DiffTypeCount - 1);
    }
    MarkSetupChanged(garage);
}

void OnConfiguration(Screen* owner, int, int value)
{
    GarageScreen& garage = GarageOf(owner);
    if (!AcceptSetupEdit(garage) || !GarageCar)
        return;
    // The lower bound of 1 on the count keeps the range valid: a car with no options gets 0..0 and
    // the choice stays 0.
    garage.setup.bodyOption =
        Wrap(garage.setup.bodyOption, value & 1 ? 1 : -1, 0, std::max(1, int(GarageCar->data.optionCount)) - 1);
    garage.setupChanged = 1;
    // MarkSetupChanged is not used here because the graphics are made again between setting the
    // mark and applying the setup.
    RecolourGarageCar(garage);
    ApplySetupToCar(garage);
}

void OnPassenger(Screen* owner, int, int value)
{
    GarageScreen& garage = GarageOf(owner);
    if (!AcceptSetupEdit(garage))
        return;
    // Bits 2 and 3 of value pick one of four 2-bit fields, bits 0 and 1 are its new content. Value
    // 6 writes 2 at shift 2: passengers 0x05 becomes 0x09, the other fields untouched.
    const int shift = 2 * ((value >> 2) & 3);
    garage.setup.passengers = uint8_t((garage.setup.passengers & ~(3 << shift)) | ((value & 3) << shift));
    MarkSetupChanged(garage);
}

void OnSetupFlags(Screen* owner, int, int value)
{
    GarageScreen& garage = GarageOf(owner);
    if (!AcceptSetupEdit(garage))
        return;
    const uint8_t before = garage.setup.flags;
    // Values 0 and 1 clear and set the symmetric bit; 2 sets the traction-control bit and 3 clears
    // it.
    const uint8_t bit = value < 2 ? SetupSymmetric : SetupTcOff;
    // The traction-control bit is set while it is off.
    const bool set = value < 2 ? value == 1 : value == 2;
    garage.setup.flags = uint8_t(set ? before | bit : before & ~bit);
    if (value == 1)
        MatchSetupSides(garage.setup);
    // Choosing the same state again leaves the setup unmarked. Value 1 is the exception, since
    // matching the sides may alter the setup even when the bit was set before.
    if (garage.setup.flags != before || value == 1)
        MarkSetupChanged(garage);
}

void OnChooseSkin(Screen* owner, int, int) { ChooseSkin(GarageOf(owner), 0); }

void OnFuelOptions(Screen* owner, int, int)
{
    GarageScreen& garage = GarageOf(owner);
    // These options belong to the settings and not to a setup file, so no personal choice is
    // needed. The array order must agree with the four fields below.
    const uint8_t* options = garage.pages.startOptions;
    EditSettings([options](SettingsRecord& s) {
        s.fuelStart = options[0];
        s.fuelPit = options[1];
        s.tyreLimit = options[2];
        s.strategy = options[3];
    });
    garage.fuelChanged = 1;
}

} // namespace

GarageHooks MakeGarageHooks()
{
    GarageHooks hooks;
    hooks.setupChanged = OnSetupChanged;
    // Body and wheel edits share one handler, and so one changed mark and one countdown.
    hooks.bodyColoursChanged = OnColoursChanged;
    hooks.wheelColoursChanged = OnColoursChanged;
    hooks.tyreType = OnTyreType;
    hooks.diffType = OnDiffType;
    hooks.configuration = OnConfiguration;
    hooks.passenger = OnPassenger;
    hooks.setupFlags = OnSetupFlags;
    hooks.chooseSkin = OnChooseSkin;
    hooks.fuelOptionsChanged = OnFuelOptions;
    return hooks;
}
