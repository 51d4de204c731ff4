// Lessons as the race, the car step and the program shell see them: their
// files and texts, the judging of a drive, the lesson drive itself, the car
// a running lesson watches and its view of the results.
#pragma once

#include "session/lesson_files.h"
#include "session/lesson_judge.h"
#include "session/lesson_run.h"

class CarObject;

// The car a running lesson watches (the player's car while a lesson is
// driven); null when none. Read-only outside the session; lives with the
// lesson drive.
extern CarObject* const& LessonWatchedCar;
// The car contact's check, run when a body's contact touches a car and
// either car is the watched one: a race lesson notes the collision.
void CheckLessonCarStopped();
// A result row of the slot was confirmed at the index: a race lesson's
// place, or the drive's time-out once the third AI driver finished first.
void OnLessonRaceResult(int slot, int row);
// Whether the running lesson gives its own finish (a stopping exercise:
// the car stands still after its checkpoint), so that a layout route
// without a finish line stays usable.
int LessonSuppliesFinish();
// The lesson drive's state (LessonNoDrive ... LessonJudged).
int GetLessonState();
// After the graphics resources were rebuilt: the open lesson's picture
// loads again.
void ShowLessonPictureIfAny();
