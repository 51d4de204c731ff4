// Temporary bodies of the pause, replay seeking, the lesson drive's end and
// lap data output until they are built: nothing pauses or seeks, no drive
// ends early.
#include "session/local.h"
#include "session/replay_controls.h"

void RestartReplay() {}
void SeekReplay(int32_t, int) {}
void FinishReplaySeek() {}
void TogglePause() {}
void ClearPause() {}
int IsGamePaused() { return 0; }
void EndSessionDrive() {}
void RequestLapDataFileName() { LogLine("RequestLapDataFileName : no lap data output yet"); }
