// The graphics device of the tests that draw with OpenGL on the private X
// server: the OpenGL back end chosen and the device made as the program
// makes it, with its default display settings.
#pragma once

#include "graphics/services.h"
#include "platform/gfx.h"

// 1 when the device stands.
inline int OpenGlTestDevice()
{
    SetGraphicsBackEnd(platform::CreateGlGfxSystem);
    return PreInitDirect3D(1, -1, 0, 0, 0) == 0 && CreateRenderDevice(nullptr, 0, -1) == 0;
}
