// The view operations that the session's keys and replay controls call:
// view cycling, the viewed car, the default in-car view, the pause and
// replay seeking; ending a lesson's drive and opening the layout editor.
// Pending (views_pending.cpp), each of them: the views, the pause and
// seeking are not built yet; no view changes, nothing pauses or seeks.
#pragma once

#include <cstdint>

class CarObject;
struct InRaceSession;

// The view modes: "fol", "heli", "cam", "driver", "custom".
enum : int { ViewFollow = 0, ViewHeli = 1, ViewCam = 2, ViewDriver = 3, ViewCustom = 4 };

void CycleViewMode(InRaceSession* session, int backwards);
void ChooseViewCar(InRaceSession* session, int backwards);
void SetDefaultInCarView();
void SetViewCar(CarObject* car);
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
// The HUD notice "force %.0f%%" of cfg "FF Strength".
void ShowForceText();
