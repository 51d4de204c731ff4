// Temporary start of a lesson, until the lesson screen is built: nothing
// opens, which the log says once.
#include "ui/local.h"

Screen* StartLesson(Screen*, const char*, const char*)
{
    LogNotAvailableOnce(MutableUi.lessonScreenNoted, "StartLesson");
    return nullptr;
}
