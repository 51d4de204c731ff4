// Temporary bodies of the views, the pause and replay seeking until they
// are built: no view changes, nothing pauses or seeks.
#include "session/local.h"
#include "session/view_changes.h"

void CycleViewMode(InRaceSession*, int) {}
void ChooseViewCar(InRaceSession*, int) {}
void SetDefaultInCarView() {}
void SetViewCar(CarObject*) {}
void RestartReplay() {}
void SeekReplay(int32_t, int) {}
void FinishReplaySeek() {}
void TogglePause() {}
void ClearPause() {}
int IsGamePaused() { return 0; }
void ShowForceText() {}
void EndSessionDrive() {}
void EnterLayoutEditor() {}
