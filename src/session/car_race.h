// The race's part in a car's step: lap and split timing, the pit lane and
// its stops, the track position with its flags, the layout's route, the
// race messages and the state check. The car step reaches these through
// the per-car race hooks the session installs (CarRaceStepHooks); the
// multiplayer layer and the interface call them directly.
#pragma once

#include <cstdint>

#include "vehicle/services.h"

// Lap and split timing (car_lap_timing.cpp).

// At the race start: the car's clock takes the race clock, its timing
// starts at the race's start offset and its next timing point is the first
// checkpoint. Nothing when the race suppresses the timing start.
void StartCarLapTiming(CarObject& car);
// A crossing of timing point k (1 the finish line, then the checkpoints):
// 1 when it counted (in order, by a car with a slot), 0 otherwise.
int OnCarLapOrSplit(CarObject& car, int timingPoint);
// A local car's crossing as the route finds it: the lap timing, and the
// lap time display when it counted.
void CarCrossedTimingPoint(CarObject& car, int timingPoint);
// The lap time display shows a set time for 60 s.
void ArmLapTimeCountdown(CarObject& car);
// Whether the lap or split time just made is to be shown.
bool IsLapTimeShown(const CarObject& car);
// A split of the car applied after the start: a penalty given moves on to
// the one to serve.
void AdvancePenaltyState(CarObject& car);
// Finished, the race's mark cleared, "QUALIFYING OVER" when no tag shows.
void SetCarQualifyingOver(CarObject& car, int codePage);
// The telemetry of the car starts at the line of the given lap when it is
// the lap asked for.
void ArmTelemetryAtLap(CarObject& car, int lap, int askedLap);

// The pit lane (car_pit_lane.cpp, car_pit_stop.cpp, car_race_messages.cpp).

// The pit lane's step of a local car with a player slot: entering and
// leaving the pit lane, speeding, the pit stop and its work, the held
// stopped car, the report and, at the end, the gear selection.
// stoppedChanged is 1 on the step the stopped state changed.
void UpdatePitLane(CarObject& car, int slot, float dt, int stoppedChanged);
// Litres: the tank capacity x min(1, fuel / capacity + the slot's refuel
// percentage / 100).
float GetFuelTarget(const CarObject& car, int refuelPercent);
// Whether the car stands in its box for its stop: its work runs, or its
// stop is done (or a stop-go is being waited out) and, on its wheels, it has
// not yet moved off. A car lying over is in no stop: the crew does not
// start on it and it cannot drive off.
bool IsCarInPitStop(const CarObject& car);
// A car left standing for more than 40 s with the engine below idle: the
// engine stops (but for the class that has no starter) and the handbrake
// goes on in neutral or with the clutch pressed.
void HoldStoppedCar(CarObject& car);
// The timed race messages of a local car with a slot: each countdown that
// reaches 1 queues its packet (live set-up, start fuel, option byte); then
// the watch for a car that leaves its start place before the start.
void RunTimedRaceMessages(CarObject& car, int slot);
// Remembers where the car stands now as its start place.
void SetCarStartPoint(CarObject& car);
// The car reset request of a stopped car whose pit work does not run, at
// most once per 200 steps; askedByPlayer is 1 when the player's reset
// control asked for it.
void RequestCarReset(CarObject& car, int askedByPlayer);

// The car's part of the state check, the race parameters, the wrong-way
// sanction and the distance report (car_consistency.cpp).

// The car's race parameters, and the record taken into the car (the lap
// start becomes the record's offset + the race's start offset x 100).
void GetCarRaceParams(const CarObject& car, CarRaceParams& record);
void SetCarRaceParams(CarObject& car, const CarRaceParams& record);
// Adds the car to the four running CRC values of the state check: body,
// axles with their grip rows, engine, race state.
void GetCarChecksum(const CarObject& car, uint32_t values[4]);
// One step driven backwards across a path node: the wrong-way count rises
// (by the gear and throttle) and warns at 15 and 45, sanctions at 60.
void AutoKickWrongWay(CarObject& car);
// The wrong-way sanction: spectate, kick or ban as the host's "Auto Kick"
// setting says (spectate for an AI driver).
void ApplyAutoKick(CarObject& car);
// The host's action packet for the car's driver arrived on this computer:
// a wrong-way warning (action 0) or the sanction it announces (1 kick, 2
// ban, 3 spectate) is kept for the caption line; other reasons are not.
void NoteCarPlayerAction(CarObject& car, int action, int reason);
// A guest's report of its driven distance and fuel to the host; the
// counters are cleared. Nothing goes for a short, fuel-free distance.
void SendCarDistanceReport(CarObject& car, int slot);

// A local car with a slot starts to move: before the start is given it
// gets one false-start penalty (a time penalty at a layout's start, else a
// drive-through, stop-go or time penalty), queued as a packet.
void CheckFalseStartOnMoving(CarObject& car, int slot);

// The false-start watch of a local car with a slot, by its distance from
// its start place: at a layout start 0.5 m before the start (or before its
// timing start) gives the time penalty; on a grid, before the lights go
// out in a race, 6 m sends the car to the pits and 0.5 m gives the
// drive-through (or its stand-in).
void WatchFalseStartDistance(CarObject& car, int slot);

// The car follows the path after its step: timing points, wrong way, its
// place across the road and its lane. fullStep 1 after a full step.
void UpdateCarViewAndRoute(CarObject& car, float dt, int fullStep);

// A local car with a slot: lost when it left the world, and the blue and
// yellow flags raised and cleared every 32 steps.
void CheckTrackPosition(CarObject& car, int slot);

// Queues the car-value packet [17][9][player id][value] (0 spectate, 2
// lost or wrong route, 3 restricted area, 4 jumped start) and sends the
// frame's bundle at once; nothing for a car without a player slot.
void SendCarValue(CarObject& car, int value);

// Resetting a car onto the road (car_reset_check.cpp, car_road_placement.cpp).

// The 24-byte position record of a reset request (game packet 80): byte 0
// the caller's (the type), 1 the player id, 2 the request flag (the car is
// stopped), 3 set when the check moved the reset point, then int32 the path
// node, the lateral offset (a float's four bytes) and the 16.16 x, y, z of
// the reset point, little-endian.
constexpr int CarPosRecordSize = 24;
struct CarPosRecord {
    uint8_t bytes[CarPosRecordSize] = {};
};
void FillCarPosRecord(const CarObject& car, CarPosRecord& record, int playerId);
// Whether the car may be reset where the request asks: 0 safe, 1 it could
// hit another car (once the car has waited 4 s since its first refused
// reset, only a car within 1 s of the point), 2 a recently reset car, 3 it
// would cause a yellow flag (never once the car has waited),
// 4 the path node is not on the current path (also when there is no path).
// The request's reset point is moved onto the road when it lies off it. A
// standing car whose place could be hit takes the nearest clear place,
// across the road at its node or up to 60 m behind or ahead along it (ahead
// not onto or past a timing point); the request then names that place's
// node.
int CheckResetPosition(CarObject& car, CarPosRecord& request, int ignoredSlot);
// "Can't reset - <why>" as a notice.
void ShowCantResetMessage(int reason);
// The heading (rad) of a car placed at a lateral offset (m, right
// positive) on a path node (or a node interpolated between two): along
// the road, turned away from the edge the car is nearer, towards the
// middle of the road, by offset / edge × pi/4 on the road and by up to
// pi/2 at the outer limit: a car put back beside the road's edge drives
// back onto it rather than into the barrier. The net side's car
// reset takes it with the road halfway from its node (CarPathHooks'
// roadPlace).
float GetPlacementHeading(const RoadPlace& node, float lateralOffset);
