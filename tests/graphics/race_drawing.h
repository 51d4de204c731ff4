// The drawing of a race that a graphics test draws through the session:
// the graphics hooks installed as the program installs them, the built-in
// textures (the mirrors' targets among them: the in-car views draw the
// view backwards into them first) and a drawing area of the given size
// over the whole screen; and the AI race such a test draws.
#pragma once

#include <filesystem>
#include <string>

#include "graphics/services.h"
#include "headless_race/headless_race.h"
#include "platform/gfx.h"
#include "support/x_server.h"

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

// Draws the race on an OpenGL device of width x height made on the private
// X server, in the game folder game; the graphics tables are reset before
// and after. 1 when the race loaded; 0 without OpenGL, a game folder or a
// device.
inline int DrawRaceOnGl(const std::string& game, int width, int height, const HeadlessRaceOptions& options)
{
    if (KeptGlSystem() == nullptr || game.empty())
        return 0;
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(game);
    ResetGraphicsTables();
    SetGraphicsBackEnd(platform::CreateGlGfxSystem);
    int loaded = 0;
    if (PreInitDirect3D(1, -1, 1, 0, 0) == 0) {
        SetDisplaySettings(width, height, 1, 0);
        if (CreateRenderDevice(nullptr, 0, -1) == 0)
            loaded = RunHeadlessRace(options).loaded;
    }
    ResetGraphicsTables();
    std::filesystem::current_path(previous);
    return loaded;
}
