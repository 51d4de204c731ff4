// The drawing of a race that a graphics test draws through the session:
// the graphics hooks installed as the program installs them, the built-in
// textures (the mirrors' targets among them: the in-car views draw the
// view backwards into them first) and a drawing area of the given size
// over the whole screen; and the AI race such a test draws.
#pragma once

#include "graphics/services.h"
#include "headless_race/headless_race.h"

inline void InstallRaceDrawing(int width, int height)
{
    InstallGraphicsWorldHooks();
    InstallGraphicsVehicleHooks();
    InstallGraphicsSessionHooks();
    CreateBuiltinTextures();
    SetClientSize(width, height);
    SetScreenScale(0, 0, 0, 1, 1);
}

// A one-lap race of the program's AI drivers on a site's configuration, in
// frames of frameMs, given up after maxSeconds of game time.
inline HeadlessRaceOptions AiRaceOptions(int cars, int site, int configuration, int frameMs, int maxSeconds)
{
    HeadlessRaceOptions options;
    options.cars = cars;
    options.laps = 1;
    options.frameMs = frameMs;
    options.site = site;
    options.configuration = configuration;
    options.maxSeconds = maxSeconds;
    options.aiDrivers = 1;
    return options;
}
