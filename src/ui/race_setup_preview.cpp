// The race setup's car preview: which car it shows (the local driver's
// choice, or the car of the driver selected in the start grid), kept in
// step every frame and reloaded only when the car, set-up, colours, flags
// or plate change; the race's skins loaded ahead of the race; and the
// preview's graphics made again after the graphics were rebuilt.
#include <cstring>

#include "graphics/services.h"
#include "ui/car_preview.h"
#include "ui/race_setup_local.h"

namespace {

// What the preview should show this frame.
struct PreviewSource {
    const char* carName = "";
    const CarSetup* setup = nullptr;
    const ColourConfig* colours = nullptr;
    PlayerDescriptor driver;  // plate and flags
    bool local = false;
};

// A preview marked dirty, or a selection beyond the race's drivers, starts
// again from the local choice: its set-up and colours are the chosen car's
// files.
void RestartPreviewWhenDirty(RaceSetupScreen* screen)
{
    Race* race = CurrentRace;
    const bool selectionGone = race && race->selectedSlot >= RaceSlotsInUse(*race);
    if (!screen->previewDirty && !selectionGone)
        return;
    ResetSetupPreview();
    screen->previewDirty = 0;
    if ((!race || race->selectedSlot < 0) && Settings.selectedCar[0]) {
        PlayerCarBlock block;
        SetPlayerCarFromName(block, Settings.selectedCar);
        screen->previewSetup = block.setup;
        screen->previewColours = block.colours;
    }
}

PreviewSource SourceOf(const RaceSetupScreen* screen)
{
    PreviewSource source;
    const Race* race = CurrentRace;
    const int slot = race ? race->selectedSlot : -1;
    if (!race || slot < 0 || slot >= RaceSlotsInUse(*race)) {
        source.carName = Settings.selectedCar;
        source.setup = &screen->previewSetup;
        source.colours = &screen->previewColours;
        FillLocalDriverInfo(source.driver, nullptr);
        source.local = true;
        return source;
    }
    const RacePlayer& player = race->players[slot];
    source.carName = player.carBlock.carName;
    source.setup = &player.carBlock.setup;
    source.colours = &player.carBlock.colours;
    source.driver = player.descriptor;
    source.local = player.descriptor.type == PlayerLocal;
    return source;
}

// A local choice of a car the program does not know: the default car is
// chosen instead and this computer's drivers leave the grid, so that no
// one races a car that cannot load.
bool RefuseUnknownLocalCar(RaceSetupScreen* screen, const PreviewSource& source)
{
    if (!source.local || FindCarByName(source.carName) >= 0)
        return false;
    SetDefaultCarName();
    if (const Race* race = CurrentRace)
        for (int slot = RaceSlotsInUse(*race) - 1; slot >= 0; --slot)
            if (race->players[slot].descriptor.type == PlayerLocal)
                RemoveDriverAction(screen, 0, slot);
    screen->previewDirty = 1;
    return true;
}

bool PreviewShows(const CarPreviewRecord& preview, const PreviewSource& source)
{
    return std::memcmp(preview.plate, source.driver.plate, NumberPlateSize) == 0 &&
           preview.flags == source.driver.flags &&
           !SetupsDiffer(preview.setup, *source.setup) && !ColourConfigsDiffer(preview.colours, *source.colours);
}

void LoadSourceCar(RaceSetupScreen* screen, const PreviewSource& source)
{
    char plate[NumberPlateSize + 1] = {};
    std::memcpy(plate, source.driver.plate, NumberPlateSize);
    LoadPreviewCar(screen->preview, source.carName, source.driver.flags, *source.setup, *source.colours, plate);
}

} // namespace

void SyncPreviewCar(RaceSetupScreen* screen)
{
    RestartPreviewWhenDirty(screen);
    const PreviewSource source = SourceOf(screen);
    // A driver who has not joined yet has no car to show.
    if (source.carName[0] == 0 || IsSetupEmpty(*source.setup))
        return;
    if (RefuseUnknownLocalCar(screen, source))
        return;
    if (!EqualsNoCase(source.carName, screen->preview.carName)) {
        LoadSourceCar(screen, source);
        return;
    }
    if (screen->preview.car && !PreviewShows(screen->preview, source))
        LoadSourceCar(screen, source);
}

void DrawPreviewCar(RaceSetupScreen* screen, float top, float bottom)
{
    // The car settles on its wheels in steps of its own, apart from the race.
    if (CarObject* car = screen->preview.car)
        StepCarAlone(*car);
    DrawPreviewCar(screen->preview, top, bottom);
}

void PreloadRaceSkin(RaceSetupScreen* screen)
{
    if (CurrentRace)
        PreloadNextSkin(screen->preview, *CurrentRace);
}

void DeletePreviewCar(RaceSetupScreen* screen) { FreePreviewCar(screen->preview); }

void ClearPlayerMarks()
{
    if (ActiveRaceSetup == nullptr)
        return;
    CarPreviewRecord& preview = static_cast<RaceSetupScreen*>(ActiveRaceSetup)->preview;
    if (preview.car)
        ReloadCarSkin(*preview.car);
    ClearSkinMarks(preview);
}
