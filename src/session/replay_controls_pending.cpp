// Temporary bodies of the pause, replay seeking and lap data output until
// they are built: nothing pauses or seeks.
#include "session/local.h"
#include "session/replay_controls.h"

void RestartReplay() {}
void SeekReplay(int32_t, int) {}
void FinishReplaySeek() {}
void TogglePause() {}
void ClearPause() {}
int IsGamePaused() { return 0; }
void RequestLapDataFileName() { LogLine("RequestLapDataFileName : no lap data output yet"); }
