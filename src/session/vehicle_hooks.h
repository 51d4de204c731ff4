// The vehicle's and the world's hooks that the race session serves.
#pragma once

// Installs the race's cars, hot lap, lesson and ground into the vehicle's
// hooks; the program calls it at start-up.
void InstallSessionVehicleHooks();
// Installs the race's part in a car's step alone (InstallSessionVehicleHooks
// includes it), for tests that keep their own race hooks.
void InstallCarRaceStepHooks();
// Installs the running lesson and the race's answer to a change of the
// layout's route into the world's hooks; the program calls it at start-up.
void InstallSessionWorldHooks();
