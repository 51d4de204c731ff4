// A lesson drive as the session runs it: the lesson the lesson screen has
// open, the race its drive builds (the player alone, or against three AI
// drivers), the measurements taken of the player's car frame by frame, the
// end of the drive and the judging of it into a standard kept in the
// driver's profile. The lesson screen (the interface) shows the pages and
// starts and leaves the drives; everything that touches the race is here.
#pragma once

#include <cstdint>

#include "session/lesson_files.h"
#include "session/lesson_judge.h"

// The lesson drive's states.
enum : int {
    LessonNoDrive = 0,     // no lesson drive
    LessonDriveSetUp = 1,  // the drive is set up and runs
    LessonEndedEarly = 2,  // it ended before its start countdown was over: not judged
    LessonEndedToJudge = 3,  // it ended and waits for judging
    LessonJudged = 4,
};

// The actions of the lesson screen that wait for the session's end.
enum : int { LessonActionNone = -1, LessonActionBack = 0, LessonActionDrive = 1, LessonActionTryAgain = 2, LessonActionNext = 3 };

// The lesson open on the lesson screen and its drive. Read-only outside the
// session; lives while the lesson screen is open (CloseLessonRun empties it).
struct LessonRunRecord {
    Lesson lesson;
    uint8_t open = 0;              // a lesson is open
    int32_t index = -1;            // in the lesson list; -1 none
    int32_t state = LessonNoDrive;
    LessonDrive drive;             // the measurements of the current drive
    int32_t endCountdownMs = 0;    // 0 idle, -1 done: the drive ends when it runs out
    int32_t pendingAction = LessonActionNone;  // waits for the session's end
    int32_t pitStopCheck = 0;      // hundredths the lesson's pit stop must last; 0 none
    uint8_t stopToFinish = 0;      // a stopping exercise: standing still after the checkpoint finishes
    uint8_t freeDrive = 0;         // a free drive: no time, no objects counted
    LessonVerdict verdict;         // the last judging
};
extern const LessonRunRecord& LessonRun;

// What the lesson drive needs of the layers above: the HUD's top message
// and the lesson picture loaded again after the graphics were rebuilt.
struct LessonRunHooks {
    void (*showMessage)(const char* text) = [](const char*) {};
    void (*reloadPicture)() = [] {};
};
void SetLessonRunHooks(const LessonRunHooks& hooks);

// The lesson screen opened the lesson (its index in the list) / closed.
void OpenLessonRun(const Lesson& lesson, int index);
void CloseLessonRun();
// Makes the race of a drive of the open lesson as CurrentRace: one lap on
// the loaded track (a free drive: practice), start countdown 4 s, no wind,
// AI skill 4; a race lesson gets three AI drivers named after the
// standards; then the local driver. Every slot takes the lesson's car (the
// set-up for loose ground on a mostly off-road track, colours by slot, the
// driver's own colours for the local one). 1 when made; 0 (and no race)
// without a world or when a slot was refused.
int CreateLessonRace();
// The drive is set up: state LessonDriveSetUp and the measurements cleared.
// Called before the session is created, whose cars then know a lesson runs.
void BeginLessonDrive();
// Once per frame of the lesson screen while its session runs: the
// player's car measured, the time limit watched and the end countdown run
// by the frame's milliseconds; when it runs out the drive ends.
void MeasureLessonDrive(int frameMs);
// The drive that ended to be judged is judged: the result page, the
// standard kept in the profile when better; state LessonJudged. Does
// nothing in any other state.
void JudgeLessonRun();
// The lesson screen's action that waits for the session's end.
void SetLessonPendingAction(int action);
// Once the session has ended: the race deleted, the drive over; returns
// the pending action (LessonActionNone none) and clears it.
int FinishLessonSession();
// The drive ends when it is running (the exit key and the end countdown).
void EndSessionDriveIfRunning();
// The replay of a judged drive was left: the session ends and the lesson
// screen goes back (LessonActionBack waits).
void EndLessonDrive();
// The watched car touched another car (a race lesson, once per drive,
// while the player has not finished).
void OnLessonCarCollision();
