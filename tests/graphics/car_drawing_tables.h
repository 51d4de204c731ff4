// The tables a car-drawing test starts from: core, graphics, world and
// vehicle tables reset, the hooks between world, vehicle and graphics
// installed as the program installs them, and the OpenGL device made.
#pragma once

#include "core/services.h"
#include "graphics/services.h"
#include "support/gl_device.h"
#include "vehicle/services.h"
#include "world/services.h"

// 1 when the device stands.
inline int ResetForCarDrawing()
{
    ResetCoreTables();
    ResetGraphicsTables();
    ResetWorldTables();
    ResetVehicleTables();
    InstallWorldVehicleHooks();
    InstallGraphicsWorldHooks();
    InstallGraphicsVehicleHooks();
    return OpenGlTestDevice();
}
