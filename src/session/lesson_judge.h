// Judging a lesson drive: what the lesson screen measured of the player's
// car becomes the result page's lines, the standard reached and the
// standard kept in the driver's profile.
#pragma once

#include <cstdint>

#include "core/services.h"
#include "session/lesson_files.h"

// The standards a drive reaches: 0 "PRO", 1 "QUICK", 2 "OK"; 3 failed.
constexpr int LessonResultPro = 0, LessonResultQuick = 1, LessonResultOk = 2, LessonResultFailed = 3;
// What the profile keeps per lesson: 0 not passed, 1 "OK", 2 "QUICK", 3 "PRO".
constexpr int LessonStandardBest = 3;

// The measurements of the current drive.
struct LessonDrive {
    int32_t resultTime = 0;      // hundredths; 0: the drive gave none
    int32_t objectsHit = 0;
    int32_t longestPitStop = 0;  // hundredths; 0: no stop
    int32_t raceResult = -1;     // -1 none; a race lesson's place 0..2, or 3 for fourth and later
    uint8_t falseStart = 0;
    uint8_t pitLaneSpeeding = 0;
    uint8_t collision = 0;       // with another car
    uint8_t timeOut = 0;
    float checkpointSpeed = 0;   // m/s
};

// What judging decided.
struct LessonVerdict {
    int passed = 0;
    int raceResult = LessonResultFailed;  // the standard reached, or failed
    TextPage page;                         // the result lines
};

// Judges a drive that ended with its replay: the lines of the result page
// and the standard reached. Does not touch the profile.
LessonVerdict JudgeLessonDrive(const Lesson& lesson, const LessonDrive& drive);
// The name of a standard reached (0..2); "" otherwise.
const char* LessonStandardName(int raceResult);
// Keeps the standard reached in lesson `index` of the profile when it is
// better than the one kept, and saves the profile then; 1 when it changed.
int StoreLessonStandard(int index, int raceResult);
// Lowers every kept standard above the best to the best (the training
// screen does this when it opens).
void LimitLessonStandards();
