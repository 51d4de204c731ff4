// The race setup's car preview (car_preview.cpp): a stand-alone car that
// never takes part in the race, turning on a turntable in the lower part of
// the screen, and the skins of the race's drivers loaded one a frame while
// the race setup is idle, so that the race starts without loading pauses.
// The race setup screen holds the record and calls these each frame.
#pragma once

#include <cstdint>

#include "session/services.h"
#include "vehicle/services.h"

struct CarPreviewRecord {
    CarObject* car = nullptr;           // the car shown; null none
    char carName[CarFullNameSize] = {}; // the car data it was loaded from
    uint16_t flags = 0;                 // the player flags it was loaded with
    char plate[NumberPlateSize] = {};   // its number plate, not ended when full
    CarSetup setup;                     // the setup it uses
    ColourConfig colours;               // the colours it was loaded with
    uint16_t heading = 0;               // the turntable's angle, 65536 a turn
    uint16_t pitch = 0xE000;
    uint16_t light = 50062;             // the lamp's heading from the view
    // The skins loaded for each driver slot: the car skin (bit 0) and the
    // helmet skin (bit 1), and the names they were loaded under, so that a
    // slot that changes driver or skin loads again.
    uint8_t skinMarks[MaxRacePlayers] = {};
    char carSkins[MaxRacePlayers][SkinNameLength + 1] = {};
    char helmetSkins[MaxRacePlayers][HelmetSkinSize] = {};
};

// Loads the car from "data\veh\<code>.veh" with the setup, colours (whose
// name is the skin) and plate in place of the one shown; nothing for an
// empty name. 1 when loaded; on failure no car is shown.
int LoadPreviewCar(CarPreviewRecord& preview, const char* carName, int flags, const CarSetup& setup,
                   const ColourConfig& colours, const char* plate);
// The car shown goes.
void FreePreviewCar(CarPreviewRecord& preview);
// Turns the turntable by the pass's game time (one turn in 16384 ms) while
// a world is loaded and not paused, and draws the car between top and
// bottom (screen units) across the right of the screen.
void DrawPreviewCar(CarPreviewRecord& preview, float top, float bottom);
// Loads the skin texture "<code>_<skin>", the default skin of the code when
// the skin is on none of the skin folders; an unloadable texture is
// reported by its name. 1 when a texture is loaded.
int PreloadSkin(const char* code, const char* skin);
// The next skin the race needs, in slot order: every car skin, then every
// helmet skin; at most one a call. 1 when one was loaded.
int PreloadNextSkin(CarPreviewRecord& preview, const Race& race);
// Every skin is loaded again (after the graphics were rebuilt).
void ClearSkinMarks(CarPreviewRecord& preview);
