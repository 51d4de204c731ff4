// How other subsystems change the race's part of a car: its penalties and
// pit stops, and the split and lap times its owner reports from another
// computer. The multiplayer layer changes a car's race state only through
// these, so that every computer keeps the same times and results.
#pragma once

#include <cstdint>

#include "vehicle/services.h"

// A car's timing state as its owner sends it when the car changes hands:
// the timing point it expects next, the timing flag, laps done and the
// current, split reference and total times (hundredths).
struct CarTimingReport {
    uint8_t split = 0;
    uint8_t checkpoint = 0;
    int laps = 0;
    int32_t current = 0;
    int32_t reference = 0;
    int32_t total = 0;
};

// --- Penalties and pit stops.

// Seconds of time penalty added to the car's result.
void CarAddTimePenalty(CarObject& car, int seconds);
// The car's penalty (PenaltyNone .. Penalty45Seconds) and why it was given.
void CarSetPenalty(CarObject& car, uint8_t kind, uint8_t reason);
// A pit stop made: the count rises (at most 255), and a stop made once the
// car has a timed lap or split is the required stop.
void CarCountPitStop(CarObject& car);
// The work of the car's last pit stop, as its report gave it.
void CarSetPitWorkFlags(CarObject& car, int32_t flags);

// --- Times reported by the car's owner.

// A split of a car driven on another computer: it now expects the timing
// point split, its lap time is the split's time, and the time is shown.
void CarTakeRemoteSplit(CarObject& car, int split, int32_t time);
// A lap: a lap time under the car's best (or its first) becomes its best
// lap; the car takes the total time and the laps done, and a car driven on
// another computer the total as its timing. True when the lap is the
// car's new best.
bool CarTakeLapTime(CarObject& car, int laps, int32_t lapTime, int32_t totalTime);
// The whole timing state of a car that changed hands.
void CarTakeTimingState(CarObject& car, const CarTimingReport& report);

// --- The garage and the pit panels.

// The setup the car wears: index -1 wears the caller's own record, any
// other index a built-in setup of the car (0 when out of range). Gives the
// built-in index worn, or -1.
int CarWearSetup(CarObject& car, int index, CarSetup* own);
// The colours the car wears, chosen as the setup is; a car without
// built-in colours keeps its own for an index other than -1. Gives the
// index worn, -1 for the caller's record.
int CarWearColours(CarObject& car, int index, ColourConfig* own);
// Steps until the pit instructions are sent, restarted by each change.
void CarStartStrategyCountdown(CarObject& car, int steps);
// The live brake balance and anti-roll bars (by axle, as the car keeps
// them), sent after the steps.
void CarSetLiveSettings(CarObject& car, uint8_t brakeBalance, const float (&antiRoll)[2], int steps);
