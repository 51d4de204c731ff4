// Temporary bodies of the lessons' services, until lessons are built: no
// lesson runs, so no car is watched and no result concerns a lesson.
#include "session/services.h"

void CheckLessonCarStopped() {}
void OnLessonRaceResult(int, int) {}
int LessonSuppliesFinish() { return 0; }
int GetLessonState() { return 0; }
void ShowLessonPictureIfAny() {}
