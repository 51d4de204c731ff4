// Lessons as the race, the car step and the program shell see them: their
// files and texts, the judging of a drive, the car a running lesson
// watches and its view of the results. Lesson drives are not built yet: no
// lesson runs, and the temporary bodies (lessons_pending.cpp) answer as a
// program without lesson drives would.
#pragma once

#include "session/lesson_files.h"
#include "session/lesson_judge.h"

class CarObject;

// The car a running lesson watches; null when none. Read-only outside the
// session; lives with the lesson.
// Pending: no lesson runs, so it stays null.
extern CarObject* const& LessonWatchedCar;
// The lesson's check whether its watched car stopped, run when a body's
// contact touches a car and either car is the watched one.
// Pending: no lesson; does nothing.
void CheckLessonCarStopped();
// A result row of the slot was confirmed at the index.
// Pending: no lesson; does nothing.
void OnLessonRaceResult(int slot, int row);
// Whether the running lesson gives its own finish, so that a layout route
// without a finish line stays usable; cleared when a lesson starts.
// Pending: no lesson; answers 0.
int LessonSuppliesFinish();
// The lesson drive: 0 none, 1 set up, 2 ended before its start countdown
// was over, 3 ended with its replay playing, 4 judged.
// Pending: no lesson; answers 0.
int GetLessonState();
// After the graphics resources were rebuilt: the running lesson's picture
// loads again.
// Pending: no lesson; does nothing.
void ShowLessonPictureIfAny();
