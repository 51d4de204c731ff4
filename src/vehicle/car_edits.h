// How other subsystems change what a car keeps for the other computers of
// a race: its plate and driver figure, horn and lights, flags and message,
// the take-over of its driver, a new tyre compound and a reset's place.
// The multiplayer layer reads cars but changes their fields only through
// these (and the car's other operations); each holds its value to the
// range the car keeps.
#pragma once

#include <cstdint>

#include "vehicle/car_object.h"

// The car's flag bits: bit 0 blue flag, bit 1 yellow flag, bits 2 and 3
// the car code's.
constexpr uint8_t CarFlagBitsMask = 0x0F;
// The horn states: 0 off, else the driver's horn + 1.
constexpr int MaxCarHornState = 5;
constexpr int CarMessageSize = static_cast<int>(sizeof(CarNetState::message));
// CarRaceState::controlChange once the driver changed hands (taken over or
// given back): what the car drives with is sent afresh.
constexpr uint8_t CarControlChanged = 4;

// The number plate as sent (the plate field's size, not ended).
void CarSetPlateText(CarObject& car, const char* plate);
// The driver's figure entry, and the driver animations that go with it.
void CarSetDriverFigure(CarObject& car, int figure);
// The helmet skin changed: its picture is loaded again.
void CarReloadHelmet(CarObject& car);
// The driver's helmet skin (at most 15 characters kept); the car drawing
// paints the helmet in it from the next draw.
void CarSetHelmetSkin(CarObject& car, const char* skin);
// The horn (held to 0..MaxCarHornState) and the headlight flash (0 or 1).
void CarSetHorn(CarObject& car, int horn);
void CarSetFlash(CarObject& car, int flash);
// An impact entry from the car's owner (CarImpactEntry); when it dents the
// car, the car's shape is rebuilt. 1 when it was taken.
int CarTakeImpact(CarObject& car, uint32_t entry);
// The flag bits of bits (within CarFlagBitsMask) raised, or cleared with
// any bit above the mask.
void CarSetFlagBits(CarObject& car, uint8_t bits, bool raise);
// The car message: CarMessageSize bytes as sent, the last one ending it.
void CarSetMessage(CarObject& car, const char* text);
// The camera view the car's owner watches it with (255: another view).
void CarSetOwnerView(CarObject& car, uint8_t view);
// Take-over of the car's driver: the connection that asked to take the car
// and the one the car is offered to (0 none).
void CarSetTakeOverRequest(CarObject& car, uint8_t connectionId);
void CarSetTakeOverOffer(CarObject& car, uint8_t connectionId);
// The take-over is over (completed or cancelled): the race bytes and both
// connections are cleared.
void CarEndTakeOver(CarObject& car);
// The car's driver changed hands (CarControlChanged).
void CarMarkDriverChanged(CarObject& car);
// A tyre compound fitted on an axle (0 rear, 1 front): its tyres are
// flagged, so that the repair which follows renews them in the new
// compound. Nothing for another axle.
void CarFitTyreType(CarObject& car, int axle, int tyreType);
// The place a reset puts the car: its position and lateral offset on the
// road.
void CarPlaceForReset(CarObject& car, const FixedVector& position, float lateralOffset);
// The car's engine as the engine-sound editor changes it: its sound values,
// sound channel mask and recorded waves, and an engine file's sound read
// into it.
EngineRecord& CarEngineForSoundEdit(CarObject& car);
