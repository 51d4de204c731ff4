// Temporary bodies of the race setup's car preview and skin preloading,
// until they are built: no preview car is loaded or drawn and no skin is
// loaded ahead of the race (each skin then loads when the race starts).
#include "ui/race_setup_local.h"

void SyncPreviewCar(RaceSetupScreen* screen) { screen->previewDirty = 0; }
void DrawPreviewCar(RaceSetupScreen*, float, float) {}
void PreloadNextSkin() {}
void DeletePreviewCar(RaceSetupScreen*) {}
