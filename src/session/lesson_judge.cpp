// Judging a lesson drive and keeping the standard reached.
#include <cstdio>

#include "session/local.h"
#include "session/services.h"

namespace {

// The result page's texts, as the lesson screen shows them.
constexpr const char* NotInTimeText = "You didn't finish in time!";
constexpr const char* NotFinishedText = "You didn't finish the course!";
constexpr const char* PassedText = "Congratulations!  You passed the test!";
// Used as a printf format for the standard's name, so the %s must stay.
constexpr const char* StandardText = "For this lesson, your standard is : %s";
constexpr const char* CompletedButText = "You completed the course, but...";
constexpr const char* FalseStartText = "- You started before the green light";
constexpr const char* CheckpointText = "- You weren't driving fast enough at the checkpoint";
constexpr const char* SlowStopText = "- You took too long to stop";
constexpr const char* SlowFinishText = "- You took too long to finish";
constexpr const char* NoPitStopText = "- You didn't make a pit stop";
constexpr const char* ShortPitStopText = "- You didn't stop for long enough";
constexpr const char* OneObjectText = "- You hit an object";
constexpr const char* ObjectsText = "- You hit %d objects";
constexpr const char* CarCollisionText = "- You had a collision with another car";
constexpr const char* PitSpeedingText = "- You exceeded the pit lane speed limit";

// The failure lines begin on the third line of the page.
constexpr int FirstReasonLine = 2;

// The two failures are kept apart because each has its own line on the result page.
enum class PitCheck { Passed, NoStop, TooShort };

// Whether the drive kept to the lesson's pit stop.
PitCheck CheckPitStop(const Lesson& lesson, const LessonDrive& drive)
{
    if (lesson.pitStopSeconds == 0)
        return PitCheck::Passed;
    if (drive.longestPitStop <= 0)
        return PitCheck::NoStop;
    // The lesson gives seconds and the drive hundredths. With 5 s asked for, 499 is too short and
    // 500 passes.
    if (drive.longestPitStop < int32_t(lesson.pitStopSeconds) * 100)
        return PitCheck::TooShort;
    return PitCheck::Passed;
}

// The standard a passed drive reached by its time (race lessons keep
// their place).
int StandardOfTime(const Lesson& lesson, const LessonDrive& drive)
{
    // A race's places 0 to 2 have the same numbers as the standards, so the place is returned
    // unconverted.
    if (lesson.kind == LessonRace)
        return drive.raceResult;
    // The strictest time is tested first, and a time equal to the limit still earns the standard.
    // With time1 6000 and time2 6500, 6000 gives PRO, 6200 QUICK and 6600 OK. The limit time3 is
    // not tested here, as JudgeLessonDrive has already failed slower timed and stopping drives.
    if (drive.resultTime <= lesson.time1)
        return LessonResultPro;
    if (drive.resultTime <= lesson.time2)
        return LessonResultQuick;
    return LessonResultOk;
}

void SetLine(TextPage& page, int line, const char* text) { CopyFixedString(page.lines[line], text, TextPageLineSize); }

} // namespace

const char* LessonStandardName(int raceResult)
{
    // CreateLessonRace also names its rivals through this, passing 0 to 2 as the standard.
    switch (raceResult) {
    case LessonResultPro: return GetText(TX_3a_rsk_prof);
    case LessonResultQuick: return GetText(TX_3a_rsk_quik);
    case LessonResultOk: return GetText(TX_3a_rsk_okok);
    default: return "";
    }
}

LessonVerdict JudgeLessonDrive(const Lesson& lesson, const LessonDrive& drive)
{
    LessonVerdict verdict;
    InitTextPage(verdict.page, 0);
    const bool freeDrive = lesson.kind == LessonFreeDrive;
    // Zero means no result, which fails every kind but a free drive. The verdict returns with its
    // defaults, not passed and LessonResultFailed.
    if (drive.resultTime == 0 && !freeDrive) {
        SetLine(verdict.page, 0, drive.timeOut ? NotInTimeText : NotFinishedText);
        return verdict;
    }
    bool tooSlow = false, notFastEnough = false;
    // The limit itself still passes: with time3 7000, a time of 7000 is in time and 7001 is too
    // slow.
    if (lesson.kind == LessonTimedCourse || lesson.kind == LessonStopping)
        tooSlow = lesson.time3 < drive.resultTime;
    if (lesson.kind == LessonStopping)
        notFastEnough = drive.checkpointSpeed < lesson.checkpointSpeed;
    // A race is judged by place alone; its time limits play no part.
    if (lesson.kind == LessonRace)
        tooSlow = drive.raceResult == LessonResultFailed;
    // Objects are forgiven in a free drive, but a false start, a collision, pit lane speeding or a
    // missed pit stop still fails it.
    const int objects = freeDrive ? 0 : drive.objectsHit;
    const PitCheck pit = CheckPitStop(lesson, drive);
    verdict.passed = !tooSlow && !notFastEnough && !drive.falseStart && objects == 0 && !drive.pitLaneSpeeding &&
                     pit == PitCheck::Passed && !drive.collision;
    if (verdict.passed) {
        // Set only on a pass, so a failed verdict keeps LessonResultFailed.
        verdict.raceResult = StandardOfTime(lesson, drive);
        SetLine(verdict.page, 0, PassedText);
        char line[TextPageLineSize];
        std::snprintf(line, sizeof line, StandardText, LessonStandardName(verdict.raceResult));
        SetLine(verdict.page, 1, line);
        return verdict;
    }
    SetLine(verdict.page, 0, CompletedButText);
    int next = FirstReasonLine;
    // Each reason takes the next line, so the page has no gaps whichever checks failed.
    const auto reason = [&](const char* text) { SetLine(verdict.page, next++, text); };
    if (drive.falseStart)
        reason(FalseStartText);
    if (notFastEnough)
        reason(CheckpointText);
    if (tooSlow)
        reason(lesson.kind == LessonStopping ? SlowStopText : SlowFinishText);
    if (pit == PitCheck::NoStop)
        reason(NoPitStopText);
    else if (pit == PitCheck::TooShort)
        reason(ShortPitStopText);
    if (objects == 1) {
        reason(OneObjectText);
    } else if (objects > 1) {
        char line[TextPageLineSize];
        std::snprintf(line, sizeof line, ObjectsText, objects);
        reason(line);
    }
    if (drive.collision)
        reason(CarCollisionText);
    if (drive.pitLaneSpeeding)
        reason(PitSpeedingText);
    return verdict;
}

int StoreLessonStandard(int index, int raceResult)
{
    // Only the three passing standards go further; a failed drive (3) or no result (-1) is turned
    // away.
    if (index < 0 || index >= LessonProgressSize || raceResult < LessonResultPro || raceResult > LessonResultOk)
        return 0;
    // The profile's scale runs the other way: PRO 0 becomes 3, QUICK 1 becomes 2 and OK 2 becomes
    // 1, leaving 0 for not passed.
    const int standard = LessonStandardBest - raceResult;
    // An equal standard stops here too, so repeating a lesson at the same level does not save the
    // profile.
    if (standard <= PlayerProfile.lessonProgress[index])
        return 0;
    EditPlayerProfile([&](PlayerProfileRecord& p) { p.lessonProgress[index] = static_cast<uint8_t>(standard); });
    SaveProfile();
    return 1;
}

void LimitLessonStandards()
{
    // A kept value above 3 would block StoreLessonStandard for good: with 7 kept, even PRO, stored
    // as 3, is not better. Unlike that function, this one does not call SaveProfile.
    EditPlayerProfile([](PlayerProfileRecord& p) {
        for (uint8_t& standard : p.lessonProgress)
            if (standard > LessonStandardBest)
                standard = LessonStandardBest;
    });
}
