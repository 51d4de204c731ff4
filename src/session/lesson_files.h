// The training lessons as data: the lesson list "data\training\lessons.lll"
// names the lessons in order with their difficulty, each lesson file
// "data\training\<name>.lsn" says what the lesson is (its kind, car, track
// configuration, layout, target times and limits), and a text file per
// lesson, optionally per language, holds its title and instruction pages.
// One reader and one writer of each serve the program and the data builder.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

struct Screen;

constexpr const char* LessonListPath = "data\\training\\lessons.lll";
constexpr const char* LessonListMagic = "QVNLLL";
constexpr int LessonListVersion = 3;
constexpr const char* LessonFileTemplate = "data\\training\\%s.lsn";
constexpr const char* LessonFileMagic = "QVNLSN";
constexpr int LessonFileVersion = 3;
constexpr const char* LessonPictureTemplate = "data\\training\\%s.jpg";

constexpr int LessonNameSize = 32;
constexpr int LessonTitleSize = 48;
constexpr int LessonPictureNameSize = 16;
// One entry of the list file: the name, the difficulty and three more bytes.
constexpr int LessonEntryBytes = LessonNameSize + 4;

enum LessonKind : uint8_t {
    LessonTimedCourse = 0,
    LessonStopping = 1,
    LessonRace = 2,  // against three AI drivers
    LessonFreeDrive = 3,
};

enum LessonDifficulty : uint8_t { LessonEasy = 0, LessonMedium = 1, LessonHard = 2 };
constexpr int LessonDifficultyCount = 3;

// One lesson of the list, in file order.
struct LessonEntry {
    char fileName[LessonNameSize] = {};
    uint8_t difficulty = LessonEasy;
    uint8_t extra[3] = {};  // stored unchanged
    char title[LessonTitleSize] = {};
};

// The lessons of the list; lives with the training screen that loaded it.
struct LessonList {
    std::vector<LessonEntry> entries;
    int Count() const { return static_cast<int>(entries.size()); }
};

// What one lesson file says.
struct Lesson {
    uint8_t kind = LessonTimedCourse;
    uint8_t configuration = 1;
    uint8_t pitStopSeconds = 0;  // 0: no pit stop asked for
    uint8_t countByte = 1;       // kept as read (0 reads as 1)
    int32_t time1 = 0;           // the best standard's time, hundredths
    int32_t time2 = 0;           // the second standard's time
    int32_t time3 = 0;           // the time limit, the third standard
    int32_t stopTimeLimit = 0;   // a stopping exercise's limit, hundredths
    float checkpointSpeed = 0;   // a stopping exercise's least checkpoint speed, m/s
    char car[32] = {};           // the car's full name
    char track[32] = {};         // the site's name
    char layout[32] = {};        // "data\training\<layout>.lyt"; empty for none
    char picture[LessonPictureNameSize] = {};  // "data\training\<picture>.jpg"
};

// A free drive's times as a lesson holds them, whatever its file says.
constexpr int32_t FreeDriveTimeLimit = 360000;

// The difficulty's name in the current language ("Easy", "Medium",
// "Hard"); empty for a value outside them.
const char* LessonDifficultyName(int difficulty);

// Reads the list; a missing or bad file, or one whose entry count claims
// more entries than the file holds, gives an empty list. Every entry then
// takes the title of its text file's first line, or its file name when the
// text gives none.
void LoadLessonList(LessonList& list);
void FreeLessonList(LessonList& list);
// Writes the list's entries (names, difficulties and the further bytes);
// 1 when written.
int WriteLessonList(const LessonList& list);

// Reads the lesson file of the name through the path template (normally
// LessonFileTemplate) into lesson; failures are reported on the screen, when
// given, by the data-file layer. 1 on success, 0 otherwise (a missing file,
// a bad header, a version below the current one, a short file or a name that
// is not a plain file name).
int ReadLessonFile(Lesson& lesson, const char* name, const char* path, Screen* screen);
// Writes the lesson as "data\training\<name>.lsn"; 1 when written.
int WriteLessonFile(const Lesson& lesson, const char* name);

// Opens the lesson's text for reading as text: the first that exists of
// "data\training\<name>_<language>.txt" with the configured language, the
// same with the language's second language, and "data\training\<name>.txt".
// Null when none opens. The caller closes it.
FILE* OpenLessonText(const char* name);
// The title of an open lesson text: the rest of its first line after an at
// sign (at most 47 characters), into title (LessonTitleSize bytes); 0 and an
// empty title when the text does not begin with an at sign. The text is
// read from its start.
int ReadLessonTitle(FILE* text, char* title);
