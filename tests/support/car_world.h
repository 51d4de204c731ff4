// The world's and the race's answers to the cars, for the suites above the
// vehicle that load whole cars and need the path, the figures or the race.
#pragma once

// Installs the world's vehicle hooks: the meshes' dents, paths and figures.
void InstallCarWorldServices();
// Installs the race's part in a car's step: timing, pit lane, route and
// flags as the race session runs them.
void InstallCarRaceServices();
