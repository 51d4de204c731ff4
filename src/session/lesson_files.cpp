// The lesson list, lesson files and lesson texts: read for the training
// and lesson screens, written by the data builder.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/files.h"
#include "session/local.h"
#include "session/services.h"

namespace {

// The old code of one car, kept in lesson files made before its full name.
constexpr const char* OldZebalorCode = "ZE";
constexpr const char* ZebalorName = "ZEBALOR";

// The template itself is the printf format, so it must hold a single %s and no other conversion. A
// path longer than 127 characters is cut to fit the buffer.
std::string LessonPath(const char* pathTemplate, const char* name)
{
    char path[128];
    std::snprintf(path, sizeof path, pathTemplate, name);
    return path;
}

// A fixed field of the file as a terminated text of the record's size.
template <size_t N>
void ReadLessonField(DataFile& reader, char (&field)[N])
{
    // All N bytes are taken whatever the text's length, which keeps the next field at its right
    // offset.
    ReadBlock(reader, field, int(N));
    // A field filled to its last byte carries no terminator, so its last character gives way to
    // one.
    field[N - 1] = 0;
}

// The list's body: the count and its entries, or false when the count is
// negative or claims more entries than the file holds (a bad file).
bool ReadLessonListBody(DataFile& reader, LessonList& list)
{
    const int count = ReadInt(reader);
    // Tested before the resize, so a bad count never sizes the vector. At 36 bytes an entry, a
    // count of 10 stands for 360 bytes.
    if (reader.Overran() || !DataFileHolds(reader, count, LessonEntryBytes)) {
        LogPrintf("LoadLessonList : bad lesson count %d", count);
        return false;
    }
    list.entries.resize(size_t(count));
    // The order is the file's format and must match WriteLessonList: 32 bytes of name, one of
    // difficulty, three further bytes. The title is not stored.
    for (LessonEntry& entry : list.entries) {
        ReadLessonField(reader, entry.fileName);
        entry.difficulty = static_cast<uint8_t>(ReadByte(reader));
        ReadBlock(reader, entry.extra, sizeof entry.extra);
    }
    // One test after the loop covers every read in it. On false the list may hold half-read
    // entries, which LoadLessonList throws away.
    return !reader.Overran();
}

// The title of the entry's text, or else its file name.
void TitleLessonEntry(LessonEntry& entry)
{
    entry.title[0] = 0;
    if (IsSafeFileName(entry.fileName)) {
        if (FILE* text = OpenLessonText(entry.fileName)) {
            ReadLessonTitle(text, entry.title);
            std::fclose(text);
        }
    }
    // An empty title is the sign for the fallback. It covers a refused name, a text that did not
    // open, a text without the at sign and an at sign with nothing after it.
    if (!entry.title[0])
        CopyFixedString(entry.title, entry.fileName, LessonTitleSize);
}

} // namespace

const char* LessonDifficultyName(int difficulty)
{
    // The list reader stores the difficulty byte unchecked, so values from 3 to 255 can arrive
    // here and take the default.
    switch (difficulty) {
    case LessonEasy: return GetText(TX_3g_dif_easy);
    case LessonMedium: return GetText(TX_3g_dif_medi);
    case LessonHard: return GetText(TX_3g_dif_hard);
    default: return "";
    }
}

void LoadLessonList(LessonList& list)
{
    // Emptied first, so that the early return below also leaves an empty list and a second load
    // does not mix with the first.
    FreeLessonList(list);
    DataFile reader;
    int version = 0;
    if (LoadDataFile(reader, nullptr, LessonListPath, LessonListMagic, version, LessonListVersion, false))
        return;
    // The result is kept rather than tested at once, so the file is closed on both paths.
    const bool read = ReadLessonListBody(reader, list);
    CloseDataFile(reader);
    if (!read) {
        FreeLessonList(list);
        return;
    }
    // Titles come from the texts in every language, English too: without
    // them the list would show file names.
    for (LessonEntry& entry : list.entries)
        TitleLessonEntry(entry);
}

void FreeLessonList(LessonList& list)
{
    // Clearing alone keeps the vector's memory; the next call asks for that to be given back too.
    list.entries.clear();
    list.entries.shrink_to_fit();
}

int WriteLessonList(const LessonList& list)
{
    DataFile writer;
    CreateDataFile(writer, nullptr, LessonListPath, LessonListMagic, LessonListVersion);
    if (!writer.IsOpen())
        return 0;
    WriteInt(writer, list.Count());
    for (const LessonEntry& entry : list.entries) {
        WriteFixedString(writer, entry.fileName, LessonNameSize);
        WriteByte(writer, entry.difficulty);
        WriteBlock(writer, entry.extra, sizeof entry.extra);
    }
    // The single writes are not checked; the result of the close answers for the whole file.
    return CloseDataFile(writer);
}

int ReadLessonFile(Lesson& lesson, const char* name, const char* path, Screen* screen)
{
    // The name becomes part of a path, so it is checked before LessonPath sees it.
    if (!IsSafeFileName(name)) {
        // The name may be null here, and null must not reach a %s.
        LogPrintf("ReadLessonFile : not a plain file name : %s", name ? name : "");
        return 0;
    }
    const std::string file = LessonPath(path, name);
    DataFile reader;
    int version = 0;
    if (LoadDataFile(reader, screen, file, LessonFileMagic, version, LessonFileVersion, false))
        return 0;
    if (version < LessonFileVersion) {
        LogPrintf("ReadLessonFile : version %d too old : %s", version, file.c_str());
        CloseDataFile(reader);
        return 0;
    }
    // Everything is read into a local record, so a failure leaves the caller's lesson as it was.
    Lesson read;
    read.kind = static_cast<uint8_t>(ReadByte(reader));
    read.configuration = static_cast<uint8_t>(ReadByte(reader));
    read.pitStopSeconds = static_cast<uint8_t>(ReadByte(reader));
    read.countByte = static_cast<uint8_t>(ReadByte(reader));
    if (read.countByte == 0)
        read.countByte = 1;
    read.time1 = ReadInt(reader);
    read.time2 = ReadInt(reader);
    read.time3 = ReadInt(reader);
    read.stopTimeLimit = ReadInt(reader);
    read.checkpointSpeed = ReadFloat(reader);
    ReadLessonField(reader, read.car);
    ReadLessonField(reader, read.track);
    ReadLessonField(reader, read.layout);
    ReadLessonField(reader, read.picture);
    // Asked before the close and once for all the fields above.
    const bool whole = !reader.Overran();
    CloseDataFile(reader);
    if (!whole) {
        LogPrintf("ReadLessonFile : file too short : %s", file.c_str());
        return 0;
    }
    // The file's own times are dropped for a free drive. The limit of 360000 hundredths is 3600 s,
    // one hour, which WatchTimeLimit then applies as time3.
    if (read.kind == LessonFreeDrive) {
        read.time1 = 0;
        read.time2 = 0;
        read.time3 = FreeDriveTimeLimit;
    }
    // The whole text must equal the old code; a longer name that merely begins with it stays as it
    // is.
    if (std::strcmp(read.car, OldZebalorCode) == 0)
        CopyFixedString(read.car, ZebalorName, sizeof read.car);
    lesson = read;
    return 1;
}

int WriteLessonFile(const Lesson& lesson, const char* name)
{
    if (!IsSafeFileName(name))
        return 0;
    DataFile writer;
    CreateDataFile(writer, nullptr, LessonPath(LessonFileTemplate, name), LessonFileMagic, LessonFileVersion);
    if (!writer.IsOpen())
        return 0;
    // Fields go out in the order ReadLessonFile takes them, at the same sizes. A change to either
    // side needs the same change in the other.
    WriteByte(writer, lesson.kind);
    WriteByte(writer, lesson.configuration);
    WriteByte(writer, lesson.pitStopSeconds);
    WriteByte(writer, lesson.countByte);
    WriteInt(writer, lesson.time1);
    WriteInt(writer, lesson.time2);
    WriteInt(writer, lesson.time3);
    WriteInt(writer, lesson.stopTimeLimit);
    WriteFloat(writer, lesson.checkpointSpeed);
    WriteFixedString(writer, lesson.car, sizeof lesson.car);
    WriteFixedString(writer, lesson.track, sizeof lesson.track);
    WriteFixedString(writer, lesson.layout, sizeof lesson.layout);
    WriteFixedString(writer, lesson.picture, sizeof lesson.picture);
    return CloseDataFile(writer);
}

FILE* OpenLessonText(const char* name)
{
    if (!IsSafeFileName(name))
        return nullptr;
    const char* const languages[] = {Settings.language, SecondLanguageName};
    for (const char* language : languages) {
        // An empty language would give a name ending in a bare underscore. The language also
        // becomes part of the path, so it passes the same check as the name.
        if (!language[0] || !IsSafeFileName(language))
            continue;
        const std::string path = std::string("data\\training\\") + name + "_" + language + ".txt";
        // Binary mode leaves line ends as they are in the file, which is why ReadLessonTitle stops
        // at a carriage return as well as a newline.
        if (FILE* text = platform::OpenFile(path, "rb"))
            return text;
    }
    return platform::OpenFile(std::string("data\\training\\") + name + ".txt", "rb");
}

int ReadLessonTitle(FILE* text, char* title)
{
    title[0] = 0;
    std::rewind(text);
    // An empty text gives EOF here and so counts as one without the sign.
    if (std::fgetc(text) != '@')
        return 0;
    int length = 0;
    // The character is held as an int so that EOF stays distinct from a byte of 255.
    for (int c = std::fgetc(text); c != EOF && c != '\n' && c != '\r'; c = std::fgetc(text)) {
        // The rest of an overlong line is read but not stored, leaving index 47 for the
        // terminator.
        if (length < LessonTitleSize - 1)
            title[length++] = static_cast<char>(c);
    }
    title[length] = 0;
    // Back to the start, so a caller that goes on to the pages meets the title line again.
    std::rewind(text);
    return 1;
}
