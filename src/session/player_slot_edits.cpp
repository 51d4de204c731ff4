// The functions through which other subsystems change a player slot: each
// checks the index and writes the slot as the session's own code does.
#include <algorithm>
#include <cstring>
#include <utility>

#include "session/local.h"
#include "session/services.h"

namespace {

constexpr int PitPlanLimit = 100;  // percent

// The slot of index, or null outside the slots in use.
RacePlayer* EditSlot(Race& race, int slotIndex)
{
    return slotIndex >= 0 && slotIndex < RaceSlotsInUse(race) ? &MutablePlayers(race)[slotIndex] : nullptr;
}

} // namespace

int PlayerSlotIndex(const Race& race, const RacePlayer& slot)
{
    // The index is the slot's distance from the start of the array, so the slot must be the race's
    // own element; a copy of it will not do.
    const auto index = &slot - race.players.begin();
    return index >= 0 && index < RaceSlotsInUse(race) ? static_cast<int>(index) : -1;
}

int PlayerSlotAdd(Race& race, const PlayerDescriptor& descriptor)
{
    const RacePlayer* slot = CheckCarsPerConnection(race, descriptor);
    return slot ? PlayerSlotIndex(race, *slot) : -1;
}

void PlayerSlotGiveCar(Race& race, int slotIndex, CarObject* car)
{
    RacePlayer* slot = EditSlot(race, slotIndex);
    if (!slot)
        return;
    // The old car is destroyed before the new one is stored, so the caller must not pass the car
    // the slot already holds. When the index is refused above, the car stays the caller's.
    FreePlayerSlot(*slot);
    slot->car = car;
}

void PlayerSlotDropAiDriver(Race& race, int slotIndex)
{
    if (RacePlayer* slot = EditSlot(race, slotIndex)) {
        FreeAiDriver(slot->ai);
        // The null pointer is what makes UpdateAiDrivers pass the slot over from the next step on.
        slot->ai = nullptr;
    }
}

void PlayerSlotRename(Race& race, int slotIndex, const char* name, const char* plate)
{
    RacePlayer* slot = EditSlot(race, slotIndex);
    if (!slot)
        return;
    CopyFixedString(slot->descriptor.name, name, sizeof slot->descriptor.name);
    // The whole plate field is copied without looking for an end, so the plate must point to at
    // least that many bytes.
    if (plate)
        std::memcpy(slot->descriptor.plate, plate, sizeof slot->descriptor.plate);
}

void PlayerSlotSetFigure(Race& race, int slotIndex, uint8_t figure)
{
    if (RacePlayer* slot = EditSlot(race, slotIndex))
        slot->descriptor.figure = figure;
}

void PlayerSlotSetFlags(Race& race, int slotIndex, uint16_t mask, uint16_t bits)
{
    // Bits outside the mask are ignored even when set: flags 0x0009 with mask 0x0006 and bits
    // 0x0003 become 0x000B.
    if (RacePlayer* slot = EditSlot(race, slotIndex))
        slot->descriptor.flags = static_cast<uint16_t>((slot->descriptor.flags & ~mask) | (bits & mask));
}

void PlayerSlotSetHelmet(Race& race, int slotIndex, int32_t exists, const char* skin)
{
    RacePlayer* slot = EditSlot(race, slotIndex);
    if (!slot)
        return;
    slot->descriptor.helmetExists = exists;
    CopyFixedString(slot->descriptor.helmetSkin, skin, sizeof slot->descriptor.helmetSkin);
    // The car is given the slot's copy, already cut to the field's size, and not the caller's
    // text.
    if (slot->car)
        CarSetHelmetSkin(*slot->car, slot->descriptor.helmetSkin);
}

void PlayerSlotSetPitPlan(Race& race, int slotIndex, const uint8_t* plan)
{
    // The plan must hold as many bytes as the field. A value of 130 is stored as 100, and 60 stays
    // 60.
    if (RacePlayer* slot = EditSlot(race, slotIndex))
        for (size_t i = 0; i < sizeof slot->descriptor.pitStrategy; ++i)
            slot->descriptor.pitStrategy[i] = static_cast<uint8_t>(std::min<int>(plan[i], PitPlanLimit));
}

void PlayerSlotSetOwner(Race& race, int slotIndex, int connection, int type)
{
    if (RacePlayer* slot = EditSlot(race, slotIndex)) {
        // Both values are cut to one byte, so they must lie within 0 to 255; a connection of 256
        // would be stored as 0.
        slot->descriptor.connection = static_cast<uint8_t>(connection);
        slot->descriptor.type = static_cast<uint8_t>(type);
    }
}

void PlayerSlotSetCarBlock(Race& race, int slotIndex, const PlayerCarBlock& block)
{
    if (RacePlayer* slot = EditSlot(race, slotIndex))
        slot->carBlock = block;
}

void PlayerSlotSetSetup(Race& race, int slotIndex, const CarSetup& setup)
{
    // A set-up with any nonzero byte also makes AddNextAiDriver treat the slot as already filled.
    if (RacePlayer* slot = EditSlot(race, slotIndex))
        slot->carBlock.setup = setup;
}

void PlayerSlotSetSkinName(Race& race, int slotIndex, const char* name)
{
    if (RacePlayer* slot = EditSlot(race, slotIndex))
        CopyFixedString(slot->carBlock.colours.name, name, sizeof slot->carBlock.colours.name);
}

void PlayerSlotMarkCarBlockArrived(Race& race, int slotIndex)
{
    if (RacePlayer* slot = EditSlot(race, slotIndex)) {
        // Only bit 0 is cleared; the other state bits keep their values.
        slot->state &= static_cast<uint8_t>(~1u);
        // The join this computer sent for the slot has come back: the next
        // local or AI driver's join may go.
        slot->joinSent = 0;
    }
}

void PlayerSlotInstallCarBlock(Race& race, int slotIndex, JoinRecord& record)
{
    if (RacePlayer* slot = EditSlot(race, slotIndex))
        SetPlayerFromJoinRecord(*slot, record);
}

void PlayerSlotClearCarBlock(Race& race, int slotIndex)
{
    // The car name survives, but the set-up becomes empty, so a local or AI slot is again a
    // candidate for AddNextAiDriver.
    if (RacePlayer* slot = EditSlot(race, slotIndex))
        ClearPlayerCarBlock(*slot);
}

int PlayerSlotLoadCar(Race& race, int slotIndex)
{
    RacePlayer* slot = EditSlot(race, slotIndex);
    return slot ? LoadPlayerCar(*slot) : 0;
}

int PlayerSlotAddCarToSession(Race& race, int slotIndex)
{
    RacePlayer* slot = EditSlot(race, slotIndex);
    return slot ? AddCarToSession(*slot) : 0;
}

void PlayerSlotRemoveCar(Race& race, int slotIndex)
{
    if (RacePlayer* slot = EditSlot(race, slotIndex))
        RemoveCarFromSession(*slot);
}

void PlayerSlotTakeOverCar(Race& race, int slotIndex)
{
    if (RacePlayer* slot = EditSlot(race, slotIndex))
        TakeOverPlayerCar(*slot);
}

void PlayerSlotSwap(Race& race, int a, int b)
{
    RacePlayer* first = EditSlot(race, a);
    RacePlayer* second = EditSlot(race, b);
    if (!first || !second || first == second)
        return;
    // The swap moves the contents while the slots stay where they are, so each car is still linked
    // to the block in its former slot. The loop below links it to the one it now belongs to.
    std::swap(*first, *second);
    for (RacePlayer* slot : {first, second})
        if (slot->car)
            LinkCarToSlot(*slot->car, slot->carBlock);
}

void PlayerSlotsExchangeConnections(Race& race, int a, int b)
{
    for (int i = 0; i < RaceSlotsInUse(race); ++i) {
        // Each slot is tested once and changed at most once, so a new value is not turned back.
        // With a 0 and b 2, connections 0, 2, 1 become 2, 0, 1.
        uint8_t& c = MutablePlayers(race)[i].descriptor.connection;
        if (c == a)
            c = static_cast<uint8_t>(b);
        else if (c == b)
            c = static_cast<uint8_t>(a);
    }
}
