// The local driver's descriptor, from the settings and the profile.
#include <cstring>

#include "session/race_car.h"
#include "session/services.h"

namespace {
// "Control Type" 0 is the keyboard or the mouse; "Steer KB" then names
// mouse steering (0), keyboard steering (1) and keyboard steering with help (2).
constexpr int KeyboardOrMouseControl = 0;
constexpr uint16_t SteeringKindFlags[3] = {PlayerMouseSteer, PlayerKeyboardSteer, PlayerKeyboardSteerHelp};
constexpr uint16_t DriverSeatedLeft = 0x1;
} // namespace

// Wipes the whole descriptor before filling the fields that do not depend on a car, so a caller
// must set its own fields after this call, as FillLocalDriverInfo does.
void StartOwnDescriptor(PlayerDescriptor& descriptor, uint8_t type)
{
    PlayerDescriptor& d = descriptor;
    d = {};
    d.type = type;
    if (PlayerProfile.driverPosition == 1)
        d.flags = DriverSeatedLeft;
    const RaceHooks& hooks = GetRaceHooks();
    d.connection = static_cast<uint8_t>(hooks.ownConnection());
    CopyFixedString(d.helmetSkin, PlayerProfile.helmetSkin, HelmetSkinSize);
    d.helmetExists = hooks.helmetSkinExists(d.helmetSkin);
}

void FillLocalDriverInfo(PlayerDescriptor& descriptor, const CarObject* car)
{
    PlayerDescriptor& d = descriptor;
    StartOwnDescriptor(d, PlayerLocal);
    // The assist flags depend on the gearbox, taken from the given car or, without one, from the
    // car selected in the settings.
    const int gearbox = car ? ViewRaceCar(*car).gearboxKind : GetCarGearboxKind(Settings.selectedCar);
    int flags = d.flags | GetAssistFlags(gearbox);
    // The range check guards the table index. A steerKb of 1 adds PlayerKeyboardSteer; a value
    // outside 0 to 2, or another control type, adds no steering flag.
    if (Settings.controlType == KeyboardOrMouseControl && Settings.steerKb >= 0 && Settings.steerKb <= 2)
        flags |= SteeringKindFlags[Settings.steerKb];
    d.flags = static_cast<uint16_t>(flags);
    CopyFixedString(d.name, Settings.plyName, PlayerNameSize);
    std::memcpy(d.plate, PlayerProfile.numberPlate, NumberPlateSize);
    d.figure = static_cast<uint8_t>(PlayerProfile.driverFigure);
    d.pitStrategy[0] = Settings.fuelStart;
    d.pitStrategy[1] = Settings.fuelPit;
    d.pitStrategy[2] = Settings.tyreLimit;
    d.pitStrategy[3] = Settings.strategy;
}
