// The functions through which other subsystems change a car's fields.
#include "vehicle/car_edits.h"

#include <algorithm>
#include <cstring>

#include "vehicle/services.h"

// Puts values from other subsystems into the car's fields, limiting or masking some on the way.
// Some setters just leave a value or mark, while others also run a car operation at once, such as
// the driver animation update. Plate and message are copied at full field size, so the caller's
// buffer must hold that many bytes even when its text is shorter.
void CarSetPlateText(CarObject& car, const char* plate)
{
    std::memcpy(car.data.plateText, plate, sizeof car.data.plateText);
}

void CarSetDriverFigure(CarObject& car, int figure)
{
    car.data.driverAnimation = figure;
    UpdateDriverAnimations(car);
}

void CarReloadHelmet(CarObject& car) { car.net.helmetReload = 1; }

void CarSetHelmetSkin(CarObject& car, const char* skin)
{
    CopyFixedString(car.drawing.helmetSkin, skin ? skin : "", static_cast<int>(sizeof car.drawing.helmetSkin));
}

// Clamped before the narrowing: 256 is kept as 5, where the cast alone would give 0.
void CarSetHorn(CarObject& car, int horn) { car.net.horn = static_cast<uint8_t>(std::clamp(horn, 0, MaxCarHornState)); }

void CarSetFlash(CarObject& car, int flash) { car.net.flash = flash > 0 ? 1 : 0; }

int CarTakeImpact(CarObject& car, uint32_t entry)
{
    // An entry that is not taken leaves rebuildDamage as it was.
    if (!AddCarImpact(car, entry))
        return 0;
    car.net.rebuildDamage = 1;
    return 1;
}

void CarSetFlagBits(CarObject& car, uint8_t bits, bool raise)
{
    bits &= CarFlagBitsMask;
    // Clearing 0x01 from 0x13 gives 0x02, as the mask drops bit 4 too; raising 0x04 on 0x13 keeps
    // it and gives 0x17.
    const uint8_t kept = raise ? car.net.flagBits : static_cast<uint8_t>(car.net.flagBits & CarFlagBitsMask & ~bits);
    car.net.flagBits = static_cast<uint8_t>(kept | (raise ? bits : 0));
}

void CarSetMessage(CarObject& car, const char* text)
{
    std::memcpy(car.net.message, text, sizeof car.net.message);
    car.net.message[sizeof car.net.message - 1] = 0;
}

void CarSetOwnerView(CarObject& car, uint8_t view) { car.net.viewByte = view; }

void CarSetTakeOverRequest(CarObject& car, uint8_t connectionId) { car.net.takeOverRequest = connectionId; }

void CarSetTakeOverOffer(CarObject& car, uint8_t connectionId) { car.net.takeOverOffer = connectionId; }

void CarEndTakeOver(CarObject& car)
{
    ResetCarRaceBytes(car);
    car.net.takeOverRequest = car.net.takeOverOffer = 0;
}

void CarMarkDriverChanged(CarObject& car) { car.race.controlChange = CarControlChanged; }

void CarFitTyreType(CarObject& car, int axle, int tyreType)
{
    // Keeps the index within the two axles; tyreType is stored unchecked.
    if (axle < 0 || axle > 1)
        return;
    car.axles[axle].tyreType = tyreType;
    FlagWheelsOfAxle(car, axle);
}

void CarPlaceForReset(CarObject& car, const FixedVector& position, float lateralOffset)
{
    SetCarPosition(car, position);
    car.step.lateralOffset = lateralOffset;
}

EngineRecord& CarEngineForSoundEdit(CarObject& car) { return car.engine; }
