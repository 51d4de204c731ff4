// The pause and the control of a single-player replay being played:
// restarting it, seeking to a step, and what the session's keys call of the
// other parts: ending a lesson's drive (lesson_run.cpp), lap data output
// (still to come) and the layout editor.
#pragma once

#include <cstdint>

struct InRaceSession;

// The replay starts again from its first step with the view kept: its
// race is set up again from the file and every car loaded afresh. During
// a live drive only "Replay was not being recorded" is said when nothing
// records.
void RestartReplay();
// Seeks the replay to a step (held to the replay's steps): ahead, the
// steps of many frames run in each frame until the step is reached;
// behind, the replay restarts and then runs forward to it. The pause
// clears while the seek runs and, with pauseAfter, is set again when it
// ends. Nothing when the replay stands at the step, or when it drifted and
// the step lies ahead.
void SeekReplay(int32_t step, int pauseAfter);
// Ends the running seek where it stands.
void FinishReplaySeek();
// The step the running seek makes for; 0 when none runs.
int32_t GetReplaySeekTarget();
// The busy display goes over the race for a long seek ahead, unless it is
// shown already.
void BeginFastForward(InRaceSession& session);
// The replay being played opened again for the session and its cars
// loaded: 1 when it plays from its start; otherwise the session ends.
int PlaySavedSprReplay(InRaceSession& session);
// The game's pause: while set, frames pass without steps.
void TogglePause();
void ClearPause();
int IsGamePaused();
// A running lesson's drive ends (its measurement is judged).
// Pending: no lesson drive ends early.
void EndSessionDrive();
// The layout editor opens over the race.
void EnterLayoutEditor();
// Asks for the name of a lap data file and writes the viewed car's laps
// of the replay into it.
// Pending: no lap data output yet; nothing is asked or written, which the
// log says.
void RequestLapDataFileName();
