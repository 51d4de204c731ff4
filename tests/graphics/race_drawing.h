// The drawing of a race that a graphics test draws through the session:
// the graphics hooks installed as the program installs them, the built-in
// textures (the mirrors' targets among them: the in-car views draw the
// view backwards into them first) and a drawing area of the given size
// over the whole screen.
#pragma once

#include "graphics/services.h"

inline void InstallRaceDrawing(int width, int height)
{
    InstallGraphicsWorldHooks();
    InstallGraphicsVehicleHooks();
    InstallGraphicsSessionHooks();
    CreateBuiltinTextures();
    SetClientSize(width, height);
    SetScreenScale(0, 0, 0, 1, 1);
}
