// The lesson list, lesson files and lesson texts: the builder's own lessons
// read back from a copy in a temporary folder, damaged lists refused as a
// whole, the lesson file's special cases, the texts' titles and the
// pictures decoded by the system's djpeg.
#include "race_fixture.h"
#include "site_fixture.h"

#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/files.h"
#include "support/temp_folder.h"

namespace {

// Joins lesson lists, lesson files and texts from raw bytes, writes them under data/training, and
// checks what the loaders make of them. Small helpers supply the integers, padded names and whole
// records, so a case can spoil one part and leave the rest valid. One fixture starts from an empty
// temporary folder, the other from a copy of the game's built lessons. Paths are relative
// throughout, so the temporary folder has to be the current one before anything is written or
// loaded.
std::string Header(const char* magic, int version)
{
    std::string bytes = magic;
    // The version goes high byte first, unlike the integers from Int32: version 3 is stored as 00
    // 03.
    bytes += char(version >> 8);
    bytes += char(version & 0xFF);
    return bytes;
}

std::string Int32(int32_t value)
{
    std::string bytes;
    // Least significant byte first: 4000, which is 0x0FA0, becomes A0 0F 00 00. The unsigned cast
    // keeps negative values simple, so -1 becomes four FF bytes.
    for (int i = 0; i < 4; i++)
        bytes += char(uint32_t(value) >> (8 * i) & 0xFF);
    return bytes;
}

// Cuts the text to n bytes and fills the rest with zeros, so the fields after it keep their
// offsets. A text of n bytes or more leaves no terminating zero.
std::string Field(const char* text, size_t n)
{
    std::string field(text, std::min(std::strlen(text), n));
    field.resize(n, '\0');
    return field;
}

std::string ListEntry(const char* name, int difficulty)
{
    // Three different bytes follow the difficulty, so a test can see that they arrive in extra
    // complete and in order.
    return Field(name, LessonNameSize) + char(difficulty) + std::string("\x07\x08\x09", 3);
}

// A lesson file body: kind, configuration, pit seconds and count byte, the
// four times, the checkpoint speed and the four names.
std::string LessonBody(int kind, int32_t t1, int32_t t2, int32_t t3, const char* car, int countByte = 1)
{
    // The float's bit pattern is copied into an integer so that Int32 can write it. A plain
    // conversion would store the number 20 instead.
    float speed = 20.0f;
    int32_t speedBits;
    std::memcpy(&speedBits, &speed, 4);
    // The body is 136 bytes: 4 single bytes, 5 integers of 4 bytes, three names of 32 and one of
    // 16. A change here also moves the place where the "cut short" case ends.
    return std::string{char(kind), char(2), char(0), char(countByte)} + Int32(t1) + Int32(t2) + Int32(t3) +
           Int32(4000) + Int32(speedBits) + Field(car, 32) + Field("Autocross", 32) + Field("course", 32) +
           Field("pic", 16);
}

// std::system returns a wait status, which has to be unpacked to get the exit code. A command
// ended by a signal gives -1, which no exit code from 0 to 255 can equal.
int RunStatus(const std::string& command)
{
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class LessonFilesTest : public RaceTest {
protected:
    void SetUp() override
    {
        RaceTest::SetUp();
        platform::MakeFolder("data");
        platform::MakeFolder("data/training");
    }
    void WriteList(const std::string& bytes) const { folder.WriteFile("data/training/lessons.lll", bytes); }

    // Constructed with the fixture, before SetUp runs, so the relative folders made there already
    // land in the temporary folder.
    TempFolder folder;
};

TEST_F(LessonFilesTest, AListTakesItsTitlesFromTheTextsOrElseTheFileNames)
{
    // The three entries cover the three sources of a title: a text with an @ line, a text without
    // one, and no text at all. The last two fall back to the file name.
    WriteList(Header(LessonListMagic, 3) + Int32(3) + ListEntry("first", LessonEasy) +
              ListEntry("second", LessonHard) + ListEntry("third", LessonMedium));
    // The Windows line ending is deliberate: the title must come out as "Braking", without the
    // carriage return.
    folder.WriteFile("data/training/first.txt", "@Braking\r\nObjective\r\n\\\r\n");
    folder.WriteFile("data/training/second.txt", "No title line here\n\\\n");
    LessonList list;
    LoadLessonList(list);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_STREQ(list.entries[0].title, "Braking");
    EXPECT_STREQ(list.entries[1].title, "second");
    EXPECT_STREQ(list.entries[2].title, "third");
    EXPECT_EQ(list.entries[1].difficulty, LessonHard);
    // The extra bytes carry no terminator, so the string is made with an explicit length of 3.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(list.entries[2].extra), 3), "\x07\x08\x09");
    FreeLessonList(list);
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(LessonFilesTest, ABadListGivesAnEmptyList)
{
    // These entries are valid in themselves, so a refusal below comes from the header, the count
    // or the cut, not from their content.
    const std::string twoEntries = ListEntry("first", 0) + ListEntry("second", 1);
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Each case spoils one thing: a count of 3 stands over two entries, -1 is written as FF FF FF
    // FF, and a lone 02 stands where four count bytes belong. An empty list is expected even where
    // some entries could still be read.
    const Case cases[] = {
        {"a count larger than the file holds", Header(LessonListMagic, 3) + Int32(3) + twoEntries},
        {"a count that would need gigabytes", Header(LessonListMagic, 3) + Int32(0x7FFFFFFF) + twoEntries},
        {"a negative count", Header(LessonListMagic, 3) + Int32(-1) + twoEntries},
        {"an entry cut short", Header(LessonListMagic, 3) + Int32(2) + twoEntries.substr(0, 50)},
        {"no count at all", Header(LessonListMagic, 3) + "\x02"},
        {"a later version", Header(LessonListMagic, 4) + Int32(2) + twoEntries},
        {"another kind of file", Header("QVNLSN", 3) + Int32(2) + twoEntries},
    };
    for (const Case& c : cases) {
        WriteList(c.bytes);
        LessonList list;
        LoadLessonList(list);
        EXPECT_EQ(list.Count(), 0) << c.what;
    }
    std::filesystem::remove("data/training/lessons.lll");
    LessonList list;
    LoadLessonList(list);
    EXPECT_EQ(list.Count(), 0) << "no file";
    // The same entries under an honest count are read.
    WriteList(Header(LessonListMagic, 3) + Int32(2) + twoEntries);
    // This list object has just been through a failed load, so the check also shows that a failure
    // leaves it usable.
    LoadLessonList(list);
    EXPECT_EQ(list.Count(), 2);
}

TEST_F(LessonFilesTest, ALessonFileReadsWithItsSpecialCases)
{
    struct Case {
        const char* what;
        std::string bytes;
        int read;
        // The defaults serve the refused cases, which are compared only by their read result.
        int32_t t1 = 0, t2 = 0, t3 = 0;
        const char* car = "";
        int countByte = 1;
    };
    // Some values change on reading. A free drive stored with 1000, 2000, 3000 comes back as 0, 0
    // and FreeDriveTimeLimit, and the car "ZE" with count byte 0 comes back as "ZEBALOR" with 1.
    // Versions 2 and 4 enclose the one version accepted. The short file keeps its header and the
    // first 100 bytes of its body, so it ends inside the layout name.
    const Case cases[] = {
        {"a timed course", Header(LessonFileMagic, 3) + LessonBody(LessonTimedCourse, 1000, 2000, 3000, "VO GT"), 1,
         1000, 2000, 3000, "VO GT", 1},
        {"a free drive's times", Header(LessonFileMagic, 3) + LessonBody(LessonFreeDrive, 1000, 2000, 3000, "VO GT"),
         1, 0, 0, FreeDriveTimeLimit, "VO GT", 1},
        {"the old car code", Header(LessonFileMagic, 3) + LessonBody(LessonRace, 1, 2, 3, "ZE", 0), 1, 1, 2, 3,
         "ZEBALOR", 1},
        {"version 2", Header(LessonFileMagic, 2) + LessonBody(LessonTimedCourse, 1, 2, 3, "VO GT"), 0},
        {"version 4", Header(LessonFileMagic, 4) + LessonBody(LessonTimedCourse, 1, 2, 3, "VO GT"), 0},
        {"a file cut short", Header(LessonFileMagic, 3) + LessonBody(LessonTimedCourse, 1, 2, 3, "VO GT").substr(0, 100),
         0},
    };
    for (const Case& c : cases) {
        folder.WriteFile("data/training/one.lsn", c.bytes);
        Lesson lesson;
        ASSERT_EQ(ReadLessonFile(lesson, "one", LessonFileTemplate, nullptr), c.read) << c.what;
        if (!c.read)
            continue;
        EXPECT_EQ(lesson.time1, c.t1) << c.what;
        EXPECT_EQ(lesson.time2, c.t2) << c.what;
        EXPECT_EQ(lesson.time3, c.t3) << c.what;
        EXPECT_STREQ(lesson.car, c.car) << c.what;
        EXPECT_EQ(lesson.countByte, c.countByte) << c.what;
        // From here on the expected values are the constants LessonBody writes, the same for each
        // case that reads.
        EXPECT_EQ(lesson.configuration, 2) << c.what;
        EXPECT_EQ(lesson.stopTimeLimit, 4000) << c.what;
        EXPECT_EQ(lesson.checkpointSpeed, 20.0f) << c.what;
        EXPECT_STREQ(lesson.layout, "course") << c.what;
        EXPECT_STREQ(lesson.picture, "pic") << c.what;
    }
    Lesson lesson;
    EXPECT_EQ(ReadLessonFile(lesson, "../one", LessonFileTemplate, nullptr), 0) << "a name with a separator";
    EXPECT_EQ(ReadLessonFile(lesson, "absent", LessonFileTemplate, nullptr), 0) << "no file";
}

TEST_F(LessonFilesTest, ALessonTextInTheLanguageComesFirst)
{
    folder.WriteFile("data/training/one.txt", "@Plain\n");
    folder.WriteFile("data/training/one_Deutsch.txt", "@Deutsch\n");
    struct Case {
        const char* language;
        const char* title;
    };
    // No French text exists, so that case must fall back to the plain one, as an empty language
    // does.
    const Case cases[] = {{"", "Plain"}, {"Deutsch", "Deutsch"}, {"Francais", "Plain"}};
    for (const Case& c : cases) {
        // The language has to be in the settings before the text is opened, since OpenLessonText
        // takes only the lesson's name.
        EditSettings([&](SettingsRecord& s) { CopyFixedString(s.language, c.language, sizeof s.language); });
        FILE* text = OpenLessonText("one");
        ASSERT_NE(text, nullptr) << c.language;
        char title[LessonTitleSize];
        EXPECT_EQ(ReadLessonTitle(text, title), 1);
        EXPECT_STREQ(title, c.title) << c.language;
        std::fclose(text);
    }
    EditSettings([](SettingsRecord& s) { s.language[0] = 0; });
    EXPECT_EQ(OpenLessonText("absent"), nullptr);
}

// The lessons the data builder writes, copied into a temporary folder.
class BuiltLessonsTest : public RaceTest {
protected:
    void SetUp() override
    {
        RaceTest::SetUp();
        std::filesystem::path previous;
        ASSERT_TRUE(EnterGameFolder(previous));
        // Taken as an absolute path while the game folder is current. A relative one would point
        // into the temporary folder by the time of the copy.
        const std::filesystem::path built = std::filesystem::current_path() / "data" / "training";
        std::filesystem::current_path(previous);
        folder = std::make_unique<TempFolder>();
        // The recursive copy creates data/training itself but not its parent, so data has to exist
        // first.
        std::filesystem::create_directories("data");
        std::filesystem::copy(built, "data/training", std::filesystem::copy_options::recursive);
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even when an assertion stopped SetUp early. The pointer may
        // then still be null, and reset does nothing.
        folder.reset();
        RaceTest::TearDown();
    }

    // Held by pointer because the game folder must be found before the temporary folder is
    // entered. A direct member would be constructed too early.
    std::unique_ptr<TempFolder> folder;
};

TEST_F(BuiltLessonsTest, EveryLessonOfTheListReadsWithItsTextLayoutAndPicture)
{
    LessonList list;
    LoadLessonList(list);
    ASSERT_GE(list.Count(), 4);
    std::set<int> kinds;
    for (const LessonEntry& entry : list.entries) {
        SCOPED_TRACE(entry.fileName);
        // The loader puts the file name in place of a missing title, so a title that differs
        // proves the text was found and had one.
        EXPECT_STRNE(entry.title, entry.fileName) << "the text gives the title";
        EXPECT_LT(entry.difficulty, LessonDifficultyCount);
        Lesson lesson;
        ASSERT_EQ(ReadLessonFile(lesson, entry.fileName, LessonFileTemplate, nullptr), 1);
        kinds.insert(lesson.kind);
        EXPECT_GE(FindCarByName(lesson.car), 0) << lesson.car;
        const int site = GetSiteIndex(lesson.track);
        // Must stop the test on failure, because site indexes SiteTable just below.
        ASSERT_GE(site, 0) << lesson.track;
        EXPECT_GE(lesson.configuration, 1);
        EXPECT_LE(lesson.configuration, SiteTable[site].configCount);
        // Free drives are left out because reading sets their first two times to 0, which could
        // not pass the rising order.
        if (lesson.kind != LessonFreeDrive) {
            EXPECT_GT(lesson.time1, 0);
            EXPECT_LT(lesson.time1, lesson.time2);
            EXPECT_LT(lesson.time2, lesson.time3);
        }
        if (lesson.kind == LessonStopping) {
            EXPECT_GT(lesson.checkpointSpeed, 0);
        }
        if (lesson.layout[0]) {
            EXPECT_TRUE(platform::FileExists(std::string("data/training/") + lesson.layout + ".lyt"));
        }
        EXPECT_TRUE(platform::FileExists(std::string("data/training/") + lesson.picture + ".jpg"));
        FILE* text = OpenLessonText(entry.fileName);
        ASSERT_NE(text, nullptr);
        // The objective, purpose and tips pages each hold text.
        for (const char* heading : {"^7OBJECTIVE", "^7PURPOSE", "^7TIPS"}) {
            TextPage page;
            InitTextPage(page, 0);
            ReadTextPage(page, text, heading, 0.03f, 1.5f);
            EXPECT_GE(CountTextPageLines(page), 2) << heading;
        }
        std::fclose(text);
    }
    // Comparing whole sets demands that each of the four kinds occurs and that no other does.
    EXPECT_EQ(kinds, (std::set<int>{LessonTimedCourse, LessonStopping, LessonRace, LessonFreeDrive}));
}

TEST_F(BuiltLessonsTest, ADamagedBuiltListGivesAnEmptyList)
{
    const std::string path = "data/training/lessons.lll";
    const std::string built = folder->ReadFile(path);
    // The 12 bytes are the 8-byte header and the 4-byte count. Being larger than that plus one
    // entry ensures that the cuts and the byte access below stay inside the data.
    ASSERT_GT(built.size(), size_t(12 + LessonEntryBytes));
    // Reads only the lowest byte of the count, which is enough while the list has fewer than 255
    // entries, the raised count included.
    const int count = uint8_t(built[8]);
    std::string more = built;
    more[8] = char(count + 1);
    struct Case {
        const char* what;
        std::string bytes;
        int entries;
    };
    // The untouched list comes first as a control: it must load in full, so the zeros after it are
    // due to the damage.
    const Case cases[] = {
        {"the list as built", built, count},
        {"a list cut by one byte", built.substr(0, built.size() - 1), 0},
        {"a list one entry short", built.substr(0, built.size() - LessonEntryBytes), 0},
        {"a count one larger than the entries", more, 0},
    };
    for (const Case& c : cases) {
        folder->WriteFile(path, c.bytes);
        LessonList list;
        LoadLessonList(list);
        EXPECT_EQ(list.Count(), c.entries) << c.what;
    }
}

TEST_F(BuiltLessonsTest, EveryLessonPictureDecodesWithDjpeg)
{
    int pictures = 0;
    for (const auto& file : std::filesystem::directory_iterator("data/training")) {
        // The decoded files are written into the folder being walked. Their names end in .jpg.ppm,
        // so their extension is .ppm and they are passed over if the walk meets them.
        if (file.path().extension() != ".jpg")
            continue;
        pictures++;
        const std::string ppm = file.path().string() + ".ppm";
        // The quotes keep a path with spaces in one piece for the shell. A system without djpeg
        // fails here too, as the shell then returns a nonzero code.
        ASSERT_EQ(RunStatus("djpeg -outfile '" + ppm + "' '" + file.path().string() + "' 2>/dev/null"), 0)
            << file.path();
        std::ifstream in(ppm, std::ios::binary);
        std::string magic;
        int width = 0, height = 0;
        in >> magic >> width >> height;
        // P6 marks a binary colour image. A greyscale picture would decode to P5 and fail.
        EXPECT_EQ(magic, "P6") << file.path();
        EXPECT_GT(width, 0);
        EXPECT_GT(height, 0);
    }
    // Without this, a folder with no pictures would pass, since the loop would check nothing.
    EXPECT_GE(pictures, 4);
}

} // namespace
