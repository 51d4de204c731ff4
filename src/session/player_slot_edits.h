// How other subsystems change a player slot. A race's slots are read-only
// outside the session (Race::players); every change the multiplayer layer
// makes to a slot goes through one of these. slotIndex counts from 0 in
// joining order; an index outside the slots in use changes nothing.
#pragma once

#include "session/race.h"

struct JoinRecord;

// The index of a slot of the race, -1 when it is not one of the slots in use.
int PlayerSlotIndex(const Race& race, const RacePlayer& slot);

// --- Slots and their cars.

// Appends a zero-filled slot for the descriptor under the rules of
// CheckCarsPerConnection (at most three slots of one connection online; a
// slot of this computer becomes the selected slot, one of another
// connection becomes remote), without telling other computers; its index,
// or -1 when the race refused it.
int PlayerSlotAdd(Race& race, const PlayerDescriptor& descriptor);
// Gives the slot a car made by the caller (null: none); the slot owns it
// from then on, and its previous car and AI driver are freed first.
void PlayerSlotGiveCar(Race& race, int slotIndex, CarObject* car);
// Frees the slot's AI driver: the car stays, driven by whoever writes its
// input words.
void PlayerSlotDropAiDriver(Race& race, int slotIndex);

// --- Who the player is.

// The name (PlayerNameSize bytes, ended inside its field) and, unless null,
// the number plate (NumberPlateSize bytes, kept as sent).
void PlayerSlotRename(Race& race, int slotIndex, const char* name, const char* plate);
void PlayerSlotSetFigure(Race& race, int slotIndex, uint8_t figure);
// The flag bits of mask take the values of bits; the others stay.
void PlayerSlotSetFlags(Race& race, int slotIndex, uint16_t mask, uint16_t bits);
// The helmet skin (HelmetSkinSize bytes, ended inside its field) and
// whether it exists as a file.
void PlayerSlotSetHelmet(Race& race, int slotIndex, int32_t exists, const char* skin);
// The four pit-strategy percentages, each held to at most 100.
void PlayerSlotSetPitPlan(Race& race, int slotIndex, const uint8_t* plan);
// The connection that owns the slot and how it is driven (PlayerLocal...).
void PlayerSlotSetOwner(Race& race, int slotIndex, int connection, int type);

// --- The car block.

// The whole car block: car name, colours and set-up.
void PlayerSlotSetCarBlock(Race& race, int slotIndex, const PlayerCarBlock& block);
// The set-up the slot's car drives with.
void PlayerSlotSetSetup(Race& race, int slotIndex, const CarSetup& setup);
// The skin name of the slot's colours (ended inside its field).
void PlayerSlotSetSkinName(Race& race, int slotIndex, const char* name);
// A car block arrived for the slot (bit 0 of its state cleared, and the
// join this computer sent for it no longer pending), whether its car is
// taken or refused.
void PlayerSlotMarkCarBlockArrived(Race& race, int slotIndex);
// A join record's car block deciphered into the slot (SetPlayerFromJoinRecord).
void PlayerSlotInstallCarBlock(Race& race, int slotIndex, JoinRecord& record);
// ClearPlayerCarBlock of the slot.
void PlayerSlotClearCarBlock(Race& race, int slotIndex);

// --- The slot's car in the current race.

// LoadPlayerCar, AddCarToSession, RemoveCarFromSession and
// TakeOverPlayerCar of a slot of the current race; the answers are theirs,
// 0 for an index outside the slots in use.
int PlayerSlotLoadCar(Race& race, int slotIndex);
int PlayerSlotAddCarToSession(Race& race, int slotIndex);
void PlayerSlotRemoveCar(Race& race, int slotIndex);
void PlayerSlotTakeOverCar(Race& race, int slotIndex);

// --- Order and owners of the slots.

// Exchanges two whole slots (grid places); each car keeps pointing at its
// own slot's set-up and colours.
void PlayerSlotSwap(Race& race, int a, int b);
// The slots of connection a become connection b's and those of b a's.
void PlayerSlotsExchangeConnections(Race& race, int a, int b);
