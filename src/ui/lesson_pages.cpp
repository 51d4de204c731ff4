// The lesson screen's pages, read from the lesson's text.
#include <cstdio>

#include "ui/local.h"

namespace {

constexpr const char* ObjectiveHeading = "^7OBJECTIVE";
constexpr const char* PurposeHeading = "^7PURPOSE";
constexpr const char* TipsHeading = "^7TIPS";
constexpr const char* TargetTimesHeading = "^7TARGET TIMES";

// Line spacing of the pages and the widths they are wrapped to (screen
// units), and the lines each keeps.
constexpr float PageLineSpacing = 0.03f;
constexpr float ObjectiveWidth = 1.5f, SideWidth = 0.8f;
constexpr int ObjectiveLines = 4, PurposeLines = 7;
// The purpose and tips share one column: the tips have the lines the
// purpose leaves.
constexpr int SharedColumnLines = 18;

enum : int { ObjectivePage = 0, PurposePage = 1, TipsPage = 2, TargetPage = 3 };

} // namespace

void ReadLessonPages(TextPage (&pages)[LessonPageCount], const Lesson& lesson, const char* name, const char* title)
{
    for (TextPage& page : pages)
        InitTextPage(page, 0);
    if (FILE* text = OpenLessonText(name)) {
        ReadTextPage(pages[ObjectivePage], text, ObjectiveHeading, PageLineSpacing, ObjectiveWidth);
        TrimTextPage(pages[ObjectivePage], ObjectiveLines);
        ReadTextPage(pages[PurposePage], text, PurposeHeading, PageLineSpacing, SideWidth);
        const int purpose = TrimTextPage(pages[PurposePage], PurposeLines);
        ReadTextPage(pages[TipsPage], text, TipsHeading, PageLineSpacing, SideWidth);
        TrimTextPage(pages[TipsPage], purpose > 1 ? SharedColumnLines - 1 - purpose : SharedColumnLines);
        std::fclose(text);
    } else {
        CopyFixedString(pages[ObjectivePage].lines[0], title, TextPageLineSize);
    }
    if (lesson.kind != LessonTimedCourse)
        return;
    TextPage& target = pages[TargetPage];
    CopyFixedString(target.lines[0], TargetTimesHeading, TextPageLineSize);
    const int32_t times[3] = {lesson.time1, lesson.time2, lesson.time3};
    for (int standard = LessonResultPro; standard <= LessonResultOk; standard++)
        FormatRaceTime(target.lines[1 + standard], TextPageLineSize, LessonStandardName(standard), 1,
                       times[standard], 0);
}
