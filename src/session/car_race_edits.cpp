// The functions through which other subsystems change the race's part of a
// car.
#include "session/car_race_edits.h"

#include "session/local.h"
#include "session/services.h"

namespace {

// Setters that write straight into the car's result, timing, setup and colour fields; no packet is
// queued here. The two countdowns set at the end are run down by RunTimedRaceMessages, which sends
// the matching packet when one reaches 0.
constexpr int MaxPitStopCount = 255;

} // namespace

// Penalties are kept in hundredths, so 5 seconds adds 500 to what the car already has.
void CarAddTimePenalty(CarObject& car, int seconds) { car.race.result.timePenalty += 100 * seconds; }

void CarSetPenalty(CarObject& car, uint8_t kind, uint8_t reason)
{
    car.race.result.penaltyState = kind;
    car.race.result.penaltyReason = reason;
}

void CarCountPitStop(CarObject& car)
{
    CarResultState& result = car.race.result;
    if (result.pitStops < MaxPitStopCount)
        ++result.pitStops;
    if (car.lap.lastTime != 0)
        result.requiredStopDone = 1;
}

void CarSetPitWorkFlags(CarObject& car, int32_t flags) { car.race.result.pitWorkFlags = flags; }

void CarTakeRemoteSplit(CarObject& car, int split, int32_t time)
{
    car.race.timingState = split;
    car.lap.lastTime = time;
    ArmLapTimeCountdown(car);
}

bool CarTakeLapTime(CarObject& car, int laps, int32_t lapTime, int32_t totalTime)
{
    CarResultState& result = car.race.result;
    // A bestLap of 0 means no lap yet, so the first lap wins; equalling the best does not.
    const bool best = result.bestLap == 0 || lapTime < result.bestLap;
    if (best)
        result.bestLap = lapTime;
    result.raceTime = totalTime;
    car.race.lapCount = laps;
    if (car.net.remote)
        car.lap.totalTime = totalTime;
    return best;
}

void CarTakeTimingState(CarObject& car, const CarTimingReport& report)
{
    car.race.timingState = report.split;
    car.race.lastCheckpoint = report.checkpoint;
    car.race.lapCount = report.laps;
    car.lap.lastTime = report.current;
    car.lap.previousLapDifference = report.reference;
    car.lap.totalTime = report.total;
}


int CarWearSetup(CarObject& car, int index, CarSetup* own)
{
    CarData& data = car.data;
    if (index == -1) {
        data.setupIndex = -1;
        // The car keeps the caller's pointer, not a copy, so the record must outlive its use.
        data.setup = own;
        return -1;
    }
    if (index < 0 || index >= data.setupCount)
        index = 0;
    data.setupIndex = index;
    data.setup = &data.setups[index].setup;
    return index;
}

int CarWearColours(CarObject& car, int index, ColourConfig* own)
{
    CarData& data = car.data;
    if (index == -1) {
        data.colourIndex = -1;
        data.colour = own;
        return -1;
    }
    if (data.colourCount <= 0)
        return data.colourIndex;
    // With 3 colours, index 3 or -2 falls back to 0.
    if (index < 0 || index >= data.colourCount)
        index = 0;
    data.colourIndex = index;
    data.colour = &data.colours[index];
    return index;
}

// Stored in one byte: 1 to 255 steps work, while 0 or 256 leaves the countdown idle and sends
// nothing.
void CarStartStrategyCountdown(CarObject& car, int steps) { car.pit.startFuelCountdown = uint8_t(steps); }

void CarSetLiveSettings(CarObject& car, uint8_t brakeBalance, const float (&antiRoll)[2], int steps)
{
    car.tuning.liveBrakeBalance = brakeBalance;
    car.tuning.liveAntiRoll[0] = antiRoll[0];
    car.tuning.liveAntiRoll[1] = antiRoll[1];
    // SendLiveSetup reads the values when the countdown ends, so changes made during the wait go
    // out as one packet.
    car.pit.liveSetupCountdown = uint8_t(steps);
}
