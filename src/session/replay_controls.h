// What the session's keys call of the parts still to come: the pause and
// replay seeking, ending a lesson's drive and opening the layout editor.
// Pending (replay_controls_pending.cpp), all but the lesson drive's end
// (lesson_run.cpp) and the layout editor: nothing pauses or seeks.
#pragma once

#include <cstdint>

void RestartReplay();
void SeekReplay(int32_t step, int pauseAfter);
void FinishReplaySeek();
void TogglePause();
void ClearPause();
int IsGamePaused();
// A running lesson's drive ends (its measurement is judged).
void EndSessionDrive();
// The layout editor opens over the race.
void EnterLayoutEditor();
// Asks for the name of a lap data file and writes the viewed car's laps
// of the replay into it.
// Pending: no lap data output yet; nothing is asked or written, which the
// log says.
void RequestLapDataFileName();
