// The world's and the race's answers to the cars, installed for the suites
// above the vehicle.
#include "support/car_world.h"

#include "session/services.h"
#include "world/services.h"

void InstallCarWorldServices()
{
    InstallWorldVehicleHooks();
}

void InstallCarRaceServices() { InstallCarRaceStepHooks(); }
