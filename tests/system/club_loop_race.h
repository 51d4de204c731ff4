// AI races through the program's session in a copy of the data builder's
// folder: on any site's configuration, and on the short club configuration
// of the seventh site, a closed loop whose pit straight holds the finish
// line.
#pragma once

#include <filesystem>
#include <string>

#include "headless_race/headless_race.h"

constexpr int ClubLoopSite = 6, ClubLoopConfiguration = 4;

// Runs a race of cars AI drivers over laps of the site's configuration in
// the folder, in the cars of carCodes (empty: the robots' car), with the
// race's prepare, watch and frame callbacks (see HeadlessRaceOptions),
// recorded as the replay recordName when one is named; the current folder
// is given back after it.
inline HeadlessRaceOutcome RunAiRaceAt(const std::string& folder, int site, int configuration, int cars, int laps,
                                       const std::string& carCodes, bool (*prepare)(Race& race),
                                       void (*watch)(Race& race), const std::string& recordName = "",
                                       void (*frame)(Race& race) = nullptr)
{
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    HeadlessRaceOptions options;
    options.cars = cars;
    options.laps = laps;
    options.site = site;
    options.configuration = configuration;
    options.carCodes = carCodes;
    options.frameMs = 20;
    options.maxSeconds = 600;
    options.traceEvery = 0;
    options.aiDrivers = 1;
    options.prepare = prepare;
    options.watch = watch;
    options.frame = frame;
    options.recordName = recordName;
    HeadlessRaceOutcome outcome = RunHeadlessRace(options);
    std::filesystem::current_path(previous);
    return outcome;
}

// The same on the club loop.
inline HeadlessRaceOutcome RunClubLoopAiRace(const std::string& folder, int cars, int laps,
                                             bool (*prepare)(Race& race), void (*watch)(Race& race),
                                             const std::string& recordName = "",
                                             void (*frame)(Race& race) = nullptr)
{
    return RunAiRaceAt(folder, ClubLoopSite, ClubLoopConfiguration, cars, laps, "", prepare, watch, recordName,
                       frame);
}
