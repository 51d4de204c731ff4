// The car's 10 ms step: driver aids, lights, requests, forces, sub-steps
// and the car's body operations; the player slots and the pit lane it asks.
#pragma once

#include <cstdint>

#include "vehicle/car_object.h"

struct RoadPlace;

// The car step: driver aids, lights, requests, forces, sub-steps and the
// car's body operations (car_step.cpp, car_forces.cpp, car_body.cpp,
// car_lights.cpp).
//
// A car's 10 ms step turns its input words into engine, clutch, brake and
// steering demands through the driver aids, runs engine, drivetrain, tyres
// and body forces in twenty sub-steps (one full step for a remote car
// simulated in one step), commits the move and steps the tyres' heat.

// The most cars a race holds (its player slots).
constexpr int MaxRaceCars = 32;
// Steps after a reset before a car counts as settled: gears may be chosen
// and the pit lane serves it from then on.
constexpr uint8_t CarSettledSteps = 100;

// The car's integrate operation: one step of dt seconds, gravity along z.
void StepCar(CarObject& car, float dt, float gravity);
// The car step's wheel lanes are built for SSE2 and for AVX, both giving
// the same bits; the AVX build runs where the processor has it. Whether it
// can run here, and the choice of it (where it can run) or of SSE2, which
// returns the choice: for tests and tools that compare the two.
bool CanRunWideLanes();
bool ChooseWideLanes(bool wide);
// Sets a light switch and writes its value to its targets.
void SetCarLight(CarObject& car, int lightSwitch, int on);

// The impact list: 1 when the entry (point, strength, packed direction)
// was added, 0 when the list is full of stronger ones.
int AddCarImpact(CarObject& car, uint32_t entry);
// The 16.16 position and the predicted position.
void SetCarPosition(CarObject& car, const FixedVector& position);
// Steps a car outside a race (garage previews) up to its own clock.
void StepCarAlone(CarObject& car);
// Total mass with the fuel (0.74 kg per litre, a uniform box in the tank),
// centre of mass and inertia about it.
void UpdateCarMassProperties(CarObject& car);
// 1 when name equals (ignoring case) the car's first skin name (which set)
// or its second (which clear).
int CarUsesSkinName(const CarObject& car, int which, const char* name);

// Player slots and the race's part in a car's step (lap_timing.cpp,
// track_position.cpp, stopped_state.cpp, race_messages.cpp; the pit lane in
// pit_lane.h).

// The player slot driving the car in the current race, -1 when none.
int GetPlayerSlotOfCar(const CarObject& car);
// The player id of a slot, as packets carry it; -1 without one.
int GetPlayerIdOfSlot(int slot);
// The settle counter and the stopped flag, once per step of a car: for the
// first 100 steps after a reset only the settle counter rises (gear
// selection and the AI wait for it); then the car is stopped below 1 m/s
// and moving again above 0.6 m/s. 1 when the stopped state changed.
int UpdateStoppedState(CarObject& car);
// The rubber band of the node the car stays within moves towards where
// its tyres work and darkens with their slip, at the "Rubber Lay" rate;
// nothing when the car is further than twice its half width outside the
// node's limits.
void LayRubberOnPathNode(const CarObject& car, int node);
// 1 when fewer than three wheels stand on surface kind 3 or 4, else 0.
int FewWheelsOffRoad(const CarObject& car);
// Online, the car's damage record with its player id goes to the other
// computers with this step's packets, so that every copy of the car wears
// the same damage and carries the same fuel. Nothing is sent offline, in
// the final countdown of a vote, or on the step on which the car's pit
// stop went out (its work brings every copy into line).
void ShareDamageRecord(const CarObject& car, int playerId);
