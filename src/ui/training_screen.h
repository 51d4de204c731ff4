// The training screen: the lessons of the lesson list with the standard
// reached in each; the first three lessons not yet passed are open, and a
// chosen lesson opens as the lesson screen, the training screen's child.
#pragma once

#include "core/services.h"
#include "session/services.h"

struct Screen;

// Rows the lesson list shows at once; a longer list scrolls.
constexpr int LessonListRows = 20;
// The lessons not yet passed that are open to choose at once.
constexpr int OpenUnpassedLessons = 3;

// Creates the training screen: remembers the track settings, loads the
// lesson list, forgets the lesson opened last, lowers the profile's kept
// standards to the best one, and becomes the current screen.
Screen* OpenTrainingScreen(Screen* parent);

// Creates the lesson screen of the named lesson (the training screen makes
// it its child): the lesson file read, its track loaded or its
// configuration chosen, the pages and picture loaded; it becomes the
// current screen. Null, with the failure shown, when the lesson file, its
// layout or its track is missing.
Screen* StartLesson(Screen* parent, const char* fileName, const char* title);

// The lesson screen's pages: objective, purpose, tips and, for a timed
// course, the target times.
constexpr int LessonPageCount = 4;
// Fills the pages from the lesson's text (OpenLessonText): each section is
// read with its heading and kept to the lines it has room for; without a
// text the objective's first line is the title. A timed course's fourth
// page lists its three standards with their times.
void ReadLessonPages(TextPage (&pages)[LessonPageCount], const Lesson& lesson, const char* name, const char* title);
