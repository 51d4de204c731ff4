// Judging lesson drives: the verdict's lines and standard for each kind of
// lesson as a table, and the standard the profile keeps.
#include "race_fixture.h"

#include <string>
#include <vector>

namespace {

// Passes hand-made lessons and drives to the judge and compares the whole verdict: the pass flag,
// the result number and the page's lines in order. The helpers give a plain lesson and a faultless
// finish, and each case changes only what it is about, so the table rests on their shared limits.
// The profile test stands apart: it stores results one after another, and each step depends on
// what the earlier ones left behind.
Lesson MakeLesson(int kind, int pitStopSeconds = 0)
{
    Lesson lesson;
    lesson.kind = static_cast<uint8_t>(kind);
    lesson.pitStopSeconds = static_cast<uint8_t>(pitStopSeconds);
    // Times are in hundredths of a second, so the limits are 30, 35 and 45 seconds.
    lesson.time1 = 3000;
    lesson.time2 = 3500;
    lesson.time3 = 4500;
    lesson.checkpointSpeed = 20.0f;
    // Gives a free drive the same times that reading its lesson file would: two zeros and the
    // fixed limit.
    if (kind == LessonFreeDrive) {
        lesson.time1 = lesson.time2 = 0;
        lesson.time3 = FreeDriveTimeLimit;
    }
    return lesson;
}

LessonDrive Finished(int32_t time)
{
    LessonDrive drive;
    drive.resultTime = time;
    // Above the lesson's 20, so the checkpoint is no fault unless a case lowers the speed.
    drive.checkpointSpeed = 25.0f;
    return drive;
}

// Copies the page into strings so that a case can compare all lines at once by content. Blank
// lines count too, which is why the failure cases expect an empty second line.
std::vector<std::string> Lines(const TextPage& page)
{
    std::vector<std::string> lines;
    for (int i = 0; i < CountTextPageLines(page); i++)
        lines.emplace_back(page.lines[i]);
    return lines;
}

struct JudgeCase {
    const char* what;
    Lesson lesson;
    LessonDrive drive;
    int passed;
    // Lower is better: 0 goes with PRO, 1 with QUICK, 2 with OK, and 3 with a lesson not passed.
    int raceResult;
    std::vector<std::string> lines;
};

// The drive comes in by value, so the change touches only this copy. The plain function pointer
// accepts lambdas only if they capture nothing.
LessonDrive With(LessonDrive drive, void (*change)(LessonDrive&))
{
    change(drive);
    return drive;
}

class LessonJudgeTest : public RaceTest {};

TEST_F(LessonJudgeTest, DrivesAreJudgedByTheirKindsRules)
{
    const std::string standard = "For this lesson, your standard is : ";
    const std::string passed = "Congratulations!  You passed the test!";
    const std::string but = "You completed the course, but...";
    // Limits include their own value: 3000 is still PRO and 3001 is QUICK, 4500 still passes and
    // 4501 fails. A checkpoint speed of 20.0 passes and 19.9 does not. A pit stop of 5 seconds
    // needs 500, so 499 is too short. A race goes by place, not time: second place passes with
    // 9000, while fourth fails with 3000. A free drive passes without a finish time and with
    // objects hit.
    const JudgeCase cases[] = {
        {"a time equal to the best standard", MakeLesson(LessonTimedCourse), Finished(3000), 1, 0,
         {passed, standard + "PRO"}},
        {"one hundredth more", MakeLesson(LessonTimedCourse), Finished(3001), 1, 1, {passed, standard + "QUICK"}},
        {"past the second standard", MakeLesson(LessonTimedCourse), Finished(3501), 1, 2, {passed, standard + "OK"}},
        {"at the time limit", MakeLesson(LessonTimedCourse), Finished(4500), 1, 2, {passed, standard + "OK"}},
        {"past the time limit", MakeLesson(LessonTimedCourse), Finished(4501), 0, 3,
         {but, "", "- You took too long to finish"}},
        {"one object hit", MakeLesson(LessonTimedCourse), With(Finished(3000), [](LessonDrive& d) { d.objectsHit = 1; }),
         0, 3, {but, "", "- You hit an object"}},
        {"three objects hit", MakeLesson(LessonTimedCourse),
         With(Finished(3000), [](LessonDrive& d) { d.objectsHit = 3; }), 0, 3, {but, "", "- You hit 3 objects"}},
        {"a stop too slow", MakeLesson(LessonStopping), Finished(4600), 0, 3, {but, "", "- You took too long to stop"}},
        {"a good stop, slow through the checkpoint", MakeLesson(LessonStopping),
         With(Finished(3000), [](LessonDrive& d) { d.checkpointSpeed = 19.9f; }), 0, 3,
         {but, "", "- You weren't driving fast enough at the checkpoint"}},
        {"a good stop at the checkpoint speed", MakeLesson(LessonStopping),
         With(Finished(3200), [](LessonDrive& d) { d.checkpointSpeed = 20.0f; }), 1, 1, {passed, standard + "QUICK"}},
        {"no finish", MakeLesson(LessonTimedCourse), LessonDrive{}, 0, 3, {"You didn't finish the course!"}},
        {"no finish in time", MakeLesson(LessonStopping), With(LessonDrive{}, [](LessonDrive& d) { d.timeOut = 1; }),
         0, 3, {"You didn't finish in time!"}},
        {"a race in second place", MakeLesson(LessonRace),
         With(Finished(9000), [](LessonDrive& d) { d.raceResult = 1; }), 1, 1, {passed, standard + "QUICK"}},
        {"a race in fourth place", MakeLesson(LessonRace),
         With(Finished(3000), [](LessonDrive& d) { d.raceResult = 3; }), 0, 3,
         {but, "", "- You took too long to finish"}},
        {"a race with a collision", MakeLesson(LessonRace), With(Finished(3000), [](LessonDrive& d) {
             // First place on its own would earn the best result, so the collision is the only
             // reason for the failure.
             d.raceResult = 0;
             d.collision = 1;
         }),
         0, 3, {but, "", "- You had a collision with another car"}},
        {"a free drive without a time, objects hit", MakeLesson(LessonFreeDrive),
         With(LessonDrive{}, [](LessonDrive& d) { d.objectsHit = 4; }), 1, 0, {passed, standard + "PRO"}},
        {"no pit stop", MakeLesson(LessonTimedCourse, 5), Finished(3000), 0, 3,
         {but, "", "- You didn't make a pit stop"}},
        {"a pit stop too short", MakeLesson(LessonTimedCourse, 5),
         With(Finished(3000), [](LessonDrive& d) { d.longestPitStop = 499; }), 0, 3,
         {but, "", "- You didn't stop for long enough"}},
        {"a pit stop long enough", MakeLesson(LessonTimedCourse, 5),
         With(Finished(3000), [](LessonDrive& d) { d.longestPitStop = 500; }), 1, 0, {passed, standard + "PRO"}},
        {"every fault, in order", MakeLesson(LessonStopping, 5), With(Finished(9000), [](LessonDrive& d) {
             // Five faults are set here. The other two lines come from the time of 9000 and from a
             // 5 second pit stop that was never made. The expected lines follow the judge's own
             // order, not the order of these assignments.
             d.falseStart = 1;
             d.checkpointSpeed = 1;
             d.objectsHit = 2;
             d.collision = 1;
             d.pitLaneSpeeding = 1;
         }),
         0, 3,
         {but, "", "- You started before the green light", "- You weren't driving fast enough at the checkpoint",
          "- You took too long to stop", "- You didn't make a pit stop", "- You hit 2 objects",
          "- You had a collision with another car", "- You exceeded the pit lane speed limit"}},
    };
    for (const JudgeCase& c : cases) {
        const LessonVerdict verdict = JudgeLessonDrive(c.lesson, c.drive);
        EXPECT_EQ(verdict.passed, c.passed) << c.what;
        EXPECT_EQ(verdict.raceResult, c.raceResult) << c.what;
        // Comparing the full list also catches an extra line or a wrong order, which a search for
        // single messages would miss.
        EXPECT_EQ(Lines(verdict.page), c.lines) << c.what;
    }
}

TEST_F(LessonJudgeTest, TheProfileKeepsTheBestStandard)
{
    struct Step {
        int raceResult;
        int changed;
        // The profile counts the other way round from raceResult: higher is better, with QUICK
        // kept as 2 and PRO as 3.
        int kept;
    };
    // QUICK, then OK (kept QUICK), then PRO, then a failure.
    const Step steps[] = {{LessonResultQuick, 1, 2}, {LessonResultOk, 0, 2}, {LessonResultPro, 1, 3},
                          {LessonResultFailed, 0, 3}};
    // The order of the steps matters, as each starts from the standard the one before left. OK
    // after QUICK changes nothing and returns 0, and a failure does not lower a stored PRO.
    for (const Step& step : steps) {
        EXPECT_EQ(StoreLessonStandard(4, step.raceResult), step.changed) << step.raceResult;
        EXPECT_EQ(PlayerProfile.lessonProgress[4], step.kept) << step.raceResult;
    }
    // The entry beside the one written must still be 0.
    EXPECT_EQ(PlayerProfile.lessonProgress[3], 0);
    // LessonProgressSize is the first index outside the block, so the store must be refused even
    // for the best result.
    EXPECT_EQ(StoreLessonStandard(LessonProgressSize, LessonResultPro), 0) << "an index past the profile's block";
    // Puts in a value above the highest standard, which the limiting must bring down from 9 to 3.
    // Entry 4 already holds 3 and has to stay as it is.
    EditPlayerProfile([](PlayerProfileRecord& p) { p.lessonProgress[7] = 9; });
    LimitLessonStandards();
    EXPECT_EQ(PlayerProfile.lessonProgress[7], LessonStandardBest);
    EXPECT_EQ(PlayerProfile.lessonProgress[4], LessonStandardBest);
}

} // namespace
