// An AI race on the short club configuration of the seventh site, a closed
// loop whose pit straight holds the finish line: the program's AI drivers
// race through its session in a copy of the data builder's folder.
#pragma once

#include <filesystem>
#include <string>

#include "headless_race/headless_race.h"

constexpr int ClubLoopSite = 6, ClubLoopConfiguration = 4;

// Runs a race of cars AI drivers over laps in the folder, with the race's
// prepare and watch callbacks (see HeadlessRaceOptions); the current
// folder is given back after it.
inline HeadlessRaceOutcome RunClubLoopAiRace(const std::string& folder, int cars, int laps,
                                             bool (*prepare)(Race& race), void (*watch)(Race& race))
{
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    HeadlessRaceOptions options;
    options.cars = cars;
    options.laps = laps;
    options.site = ClubLoopSite;
    options.configuration = ClubLoopConfiguration;
    options.frameMs = 20;
    options.maxSeconds = 600;
    options.traceEvery = 0;
    options.aiDrivers = 1;
    options.prepare = prepare;
    options.watch = watch;
    HeadlessRaceOutcome outcome = RunHeadlessRace(options);
    std::filesystem::current_path(previous);
    return outcome;
}
