// The installed hooks into the subsystems above the vehicle, and their
// setters; the records' defaults are the least bodies. While a car's output
// is held, the message and sound hooks handed out hold what they are given.
#include "vehicle/local.h"

// The one record behind all the getters and setters below. The getters return references, not
// copies, so a reference into this record shows whatever a later setter stores there.
VehicleHooks MutableVehicleHooks;

const CarModelHooks& GetCarModelHooks() { return MutableVehicleHooks.model; }
const CarPathHooks& GetCarPathHooks() { return MutableVehicleHooks.path; }
const CarFigureHooks& GetCarFigureHooks() { return MutableVehicleHooks.figures; }
const CarRaceHooks& GetCarRaceHooks() { return MutableVehicleHooks.race; }
const CarRaceStepHooks& GetCarRaceStepHooks() { return MutableVehicleHooks.raceStep; }
const CarDrawHooks& GetCarDrawHooks() { return MutableVehicleHooks.draw; }
const CarSoundHooks& GetCarSoundHooks()
{
    // Asked anew on each call, so a caller that keeps the returned reference misses a later change
    // between held and installed hooks.
    const CarSoundHooks* held = HeldCarSoundHooks();
    return held ? *held : MutableVehicleHooks.sound;
}
const CarControlHooks& GetCarControlHooks() { return MutableVehicleHooks.controls; }
const CarMessageHooks& GetCarMessageHooks()
{
    // Failed engine and wave reads fetch their printError through here, so a non-null held record
    // takes their messages in place of the installed one.
    const CarMessageHooks* held = HeldCarMessageHooks();
    return held ? *held : MutableVehicleHooks.messages;
}
const CarNetHooks& GetCarNetHooks() { return MutableVehicleHooks.net; }

// Each setter assigns the whole record: to change one hook and keep the others, start from a copy
// of the installed record.
void SetCarModelHooks(const CarModelHooks& hooks) { MutableVehicleHooks.model = hooks; }
void SetCarPathHooks(const CarPathHooks& hooks) { MutableVehicleHooks.path = hooks; }
void SetCarFigureHooks(const CarFigureHooks& hooks) { MutableVehicleHooks.figures = hooks; }
void SetCarRaceHooks(const CarRaceHooks& hooks) { MutableVehicleHooks.race = hooks; }
void SetCarRaceStepHooks(const CarRaceStepHooks& hooks) { MutableVehicleHooks.raceStep = hooks; }
void SetCarDrawHooks(const CarDrawHooks& hooks) { MutableVehicleHooks.draw = hooks; }
// While a held record exists this still stores the new hooks, but GetCarSoundHooks returns them
// only once HeldCarSoundHooks gives null.
void SetCarSoundHooks(const CarSoundHooks& hooks) { MutableVehicleHooks.sound = hooks; }
void SetCarControlHooks(const CarControlHooks& hooks) { MutableVehicleHooks.controls = hooks; }
void SetCarMessageHooks(const CarMessageHooks& hooks) { MutableVehicleHooks.messages = hooks; }
void SetCarNetHooks(const CarNetHooks& hooks) { MutableVehicleHooks.net = hooks; }
