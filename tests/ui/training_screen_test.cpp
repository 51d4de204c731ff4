// The training screen on lesson lists written by the test: which rows are
// open by the standards kept in the profile, the highlighted row before and
// after a lesson was opened, the standards and difficulties shown, keys,
// the scroll bar of a long list and an empty list.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "pointer_fixture.h"
#include "session/services.h"
#include "support/temp_folder.h"
#include "text_fixture.h"

namespace {

// Returns the screen it is given and adds no items of its own, so what the searches find after a
// pass does not come from the parent's frame function.
Screen* ParentFrame(Screen* screen) { return screen; }

// A test writes its lessons and standards first, then calls Open, which hangs the training screen
// under the parent and runs one pass. The static helpers search the display list that pass left
// behind, so a pointer from FindTitle is good only until the next Frame.
class TrainingScreenTest : public PointerTest {
protected:
    void SetUp() override
    {
        PointerTest::SetUp();
        // The outer folder comes first, since data/training is made inside it.
        platform::MakeFolder("data");
        platform::MakeFolder("data/training");
        InitScreen(&parent, nullptr, ParentFrame, nullptr, nullptr, nullptr, 1);
        SetCurrentScreen(&parent);
    }
    void TearDown() override
    {
        // A test may end with its screen open, or closed by Esc but not yet stepped. The first
        // needs CloseScreen, and both need one more step of the parent, which lets go of the
        // closed child.
        if (parent.child != nullptr) {
            if (parent.child->alive)
                CloseScreen(parent.child);
            StepChildScreen(&parent);
        }
        PointerTest::TearDown();
    }
    // A list of n lessons "l1".. with titles "Lesson 1".. in their texts.
    void WriteLessons(int n)
    {
        LessonList list;
        // The list holds only file names and difficulties; each title comes from the "@" line of
        // the lesson's own text. Difficulties repeat every three lessons, so the fourth (i = 3)
        // gets 0 again, which is shown as "easy".
        for (int i = 0; i < n; i++) {
            LessonEntry entry;
            std::snprintf(entry.fileName, sizeof entry.fileName, "l%d", i + 1);
            entry.difficulty = static_cast<uint8_t>(i % 3);
            list.entries.push_back(entry);
            folder.WriteFile("data/training/l" + std::to_string(i + 1) + ".txt",
                             "@Lesson " + std::to_string(i + 1) + "\r\n");
        }
        ASSERT_EQ(WriteLessonList(list), 1);
    }
    void SetStandards(const std::vector<int>& standards)
    {
        // Only as many entries as the vector holds are written; later lessons keep the standard
        // they had. Values are not limited here, so a test can store 9, which is above the best.
        EditPlayerProfile([&](PlayerProfileRecord& p) {
            for (size_t i = 0; i < standards.size(); i++)
                p.lessonProgress[i] = static_cast<uint8_t>(standards[i]);
        });
    }
    void Open()
    {
        // The order matters: the screen is made, attached to the parent, and only then drawn,
        // because Frame reaches it through the parent. The member must be set again by another
        // Open once the screen has been closed and stepped.
        screen = OpenTrainingScreen(&parent);
        OpenChildScreen(&parent, screen);
        Frame();
    }
    void Frame()
    {
        // Without the clear, the searches could find items left by an earlier pass.
        ClearDisplayList();
        StepChildScreen(&parent);
    }
    // The row texts of a column (its x1) from top to bottom.
    static std::vector<std::string> Column(float x1, int kind = -1)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < DisplayList.count; i++) {
            const UiItem& item = DisplayList.items[i];
            // The position is compared exactly, so callers must pass the same float the screen
            // uses. A heading at the same x1 is returned with the rows, as "Difficulty" is at
            // 0.50. A negative kind accepts every kind.
            if (item.x1 == x1 && (kind < 0 || item.kind == kind) && item.text.Text() != nullptr)
                texts.emplace_back(item.text.Text());
        }
        return texts;
    }
    // The titles that open their lesson when clicked.
    static std::vector<std::string> OpenTitles()
    {
        std::vector<std::string> titles;
        // A locked lesson still has a title item, but its action is null, and that is what leaves
        // it out here.
        for (int i = 0; i < DisplayList.count; i++)
            if (DisplayList.items[i].kind == UiTextButtonLeft && DisplayList.items[i].action != nullptr)
                titles.emplace_back(DisplayList.items[i].text.Text());
        return titles;
    }
    // The title drawn in the selected colour; empty when none.
    static std::string HighlightedTitle()
    {
        // Colours are matched by the address of their record, not by their parts. The heading
        // "Lesson Name" also passes the prefix test below, so only its colour keeps it from being
        // returned.
        const ColourRecord* selected = InterfaceColour(UiColour::TextSelected);
        for (int i = 0; i < DisplayList.count; i++) {
            const UiItem& item = DisplayList.items[i];
            if (item.colour == selected && item.text.Text() != nullptr &&
                std::string(item.text.Text()).rfind("Lesson ", 0) == 0)
                return item.text.Text();
        }
        return "";
    }
    static const UiItem* FindTitle(const std::string& title)
    {
        for (int i = 0; i < DisplayList.count; i++)
            if (DisplayList.items[i].text.Text() != nullptr && title == DisplayList.items[i].text.Text())
                return &DisplayList.items[i];
        return nullptr;
    }
    void Click(const UiItem& item)
    {
        // The middle of the item is used so that rounding at an edge cannot hit its neighbour. The
        // item must belong to the current pass.
        PointAt((item.x1 + item.x2) / 2, (item.y1 + item.y2) / 2);
        Press();
        Release();
    }
    static int CountKind(int kind)
    {
        int count = 0;
        for (int i = 0; i < DisplayList.count; i++)
            count += DisplayList.items[i].kind == kind ? 1 : 0;
        return count;
    }

    TempFolder folder;
    Screen parent;
    Screen* screen = nullptr;
};

TEST_F(TrainingScreenTest, TheFirstThreeUnpassedLessonsAreOpen)
{
    WriteLessons(6);
    struct Case {
        const char* what;
        std::vector<int> standards;
        std::vector<std::string> open;
        std::vector<std::string> shown;  // the standards column
    };
    // A standard of 0 counts as not passed. In the second case lessons 2, 4 and 5 are the first
    // three unpassed ones, so rows 1 to 5 are open and lesson 6, the fourth unpassed, is locked.
    // With none passed only three rows open; with all passed nothing is locked.
    const Case cases[] = {
        {"none passed", {0, 0, 0, 0, 0, 0}, {"Lesson 1", "Lesson 2", "Lesson 3"}, {"-", "-", "-", "-", "-", "-"}},
        {"some passed",
         {3, 0, 1, 0, 0, 0},
         {"Lesson 1", "Lesson 2", "Lesson 3", "Lesson 4", "Lesson 5"},
         {"PRO", "-", "OK", "-", "-", "-"}},
        {"all passed",
         {2, 2, 2, 2, 2, 9},
         {"Lesson 1", "Lesson 2", "Lesson 3", "Lesson 4", "Lesson 5", "Lesson 6"},
         {"QUICK", "QUICK", "QUICK", "QUICK", "QUICK", "PRO"}},
    };
    for (const Case& c : cases) {
        SetStandards(c.standards);
        Open();
        EXPECT_EQ(OpenTitles(), c.open) << c.what;
        std::vector<std::string> standards = Column(0.22f);
        EXPECT_EQ(standards, c.shown) << c.what;
        EXPECT_EQ(HighlightedTitle(), "Lesson 1") << c.what;
        // The pass after the close makes the parent drop this screen before the next case opens
        // another.
        CloseScreen(screen);
        Frame();
    }
    // The last case stored 9 for lesson 6. The profile itself must hold the lowered value, not
    // just the text "PRO" on the screen.
    EXPECT_EQ(PlayerProfile.lessonProgress[5], LessonStandardBest) << "a standard above the best is lowered";
    Open();
    // Titles share this x1 with their heading, so the kind picks out the label.
    EXPECT_EQ(Column(-0.78f, UiLabel).front(), "Lesson Name");
    EXPECT_EQ(Column(0.50f), (std::vector<std::string>{"Difficulty", "easy", "medium", "hard", "easy", "medium", "hard"}));
    EXPECT_EQ(Column(-0.90f), (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
}

TEST_F(TrainingScreenTest, TheHighlightFollowsTheLessonOpenedLast)
{
    WriteLessons(6);
    SetStandards({0, 0, 0, 0, 0, 0});
    Open();
    // A click on an open row opens it; the next row is highlighted while
    // fewer than three lessons up to the opened one are unpassed.
    Click(*FindTitle("Lesson 2"));
    // The click changes state only; another pass is needed before the display list shows the new
    // highlight.
    Frame();
    EXPECT_EQ(MutableUi.lastLessonOpened, 1);
    // Lessons 1 and 2 are unpassed up to the opened one, which is two, so the highlight moves on
    // by one. After lesson 3 the count is three and it stays.
    EXPECT_EQ(HighlightedTitle(), "Lesson 3");
    // Enter opens the highlighted row; three unpassed lessons up to it keep
    // the highlight there.
    screen->key(screen, 13);
    Frame();
    EXPECT_EQ(MutableUi.lastLessonOpened, 2);
    EXPECT_EQ(MutableUi.lastLessonIsLast, 0);
    EXPECT_EQ(HighlightedTitle(), "Lesson 3");
    // A locked row takes no click.
    const UiItem* locked = FindTitle("Lesson 4");
    ASSERT_NE(locked, nullptr);
    EXPECT_EQ(locked->action, nullptr);
    // Esc leaves.
    screen->key(screen, 27);
    // Esc takes effect at once, before any further pass: the screen is marked closed and the
    // parent is current again. TearDown does the step that detaches it.
    EXPECT_EQ(screen->alive, 0);
    EXPECT_EQ(CurrentScreen, &parent);
}

TEST_F(TrainingScreenTest, ALongListScrollsAndAnEmptyOneOffersNothing)
{
    WriteLessons(25);
    // With every lesson passed none is locked, so the number of open titles is limited by the rows
    // in view alone.
    SetStandards(std::vector<int>(25, 1));
    Open();
    EXPECT_EQ(OpenTitles().size(), size_t(LessonListRows));
    EXPECT_GT(CountKind(UiScrollArea), 0);
    CloseScreen(screen);
    Frame();

    // A missing list file reads as an empty list, so the screen must still open, with no rows and
    // no scroll bar.
    platform::RemoveFile("data/training/lessons.lll");
    Open();
    EXPECT_TRUE(OpenTitles().empty());
    EXPECT_EQ(CountKind(UiScrollArea), 0);
    screen->key(screen, 13);
    EXPECT_EQ(MutableUi.lastLessonOpened, -1) << "Enter on an empty list opens nothing";
}

std::vector<std::string> PageLines(const TextPage& page)
{
    std::vector<std::string> lines;
    for (int i = 0; i < CountTextPageLines(page); i++)
        lines.emplace_back(page.lines[i]);
    return lines;
}

TEST_F(TrainingScreenTest, ALessonsPagesKeepToTheirRoom)
{
    // A line with a lone backslash ends a section: the title and objectives come first, then the
    // purpose, then the tips. The objectives and tips are longer than their pages can take.
    std::string text = "@Title\r\nO1\r\nO2\r\nO3\r\nO4\r\nO5\r\n\\\r\nP1\r\nP2\r\n\\\r\n";
    for (int i = 1; i <= 25; i++)
        text += "T" + std::to_string(i) + "\r\n";
    folder.WriteFile("data/training/one.txt", text + "\\\r\n");
    Lesson lesson;
    lesson.kind = LessonTimedCourse;
    // Times are in hundredths of a second: 6123 is 61.23 seconds, shown as 1:01.23.
    lesson.time1 = 3000;
    lesson.time2 = 3500;
    lesson.time3 = 6123;
    TextPage pages[LessonPageCount];
    ReadLessonPages(pages, lesson, "one", "Title");
    // The heading and three objectives fill the page, so O4 and O5 are dropped.
    EXPECT_EQ(PageLines(pages[0]), (std::vector<std::string>{"^7OBJECTIVE", "O1", "O2", "O3"}));
    EXPECT_EQ(PageLines(pages[1]), (std::vector<std::string>{"^7PURPOSE", "P1", "P2"}));
    // Three purpose lines leave the tips fourteen.
    ASSERT_EQ(PageLines(pages[2]).size(), size_t(14));
    // The fourteen lines are the heading and thirteen tips, so T14 to T25 are cut.
    EXPECT_EQ(PageLines(pages[2]).back(), "T13");
    EXPECT_EQ(PageLines(pages[3]),
              (std::vector<std::string>{"^7TARGET TIMES", "PRO 0:30.00", "QUICK 0:35.00", "OK 1:01.23"}));

    // Without a text the title stands alone; only a timed course has targets.
    lesson.kind = LessonStopping;
    ReadLessonPages(pages, lesson, "absent", "Stopping");
    EXPECT_EQ(PageLines(pages[0]), (std::vector<std::string>{"Stopping"}));
    // The same pages held target times a moment ago, so this also shows that a new read clears old
    // lines.
    EXPECT_TRUE(PageLines(pages[3]).empty());
}

TEST_F(TrainingScreenTest, TheBuiltLessonsAreListedWithTheirTitles)
{
    ASSERT_FALSE(DefaultGame().empty()) << "the data builder failed";
    // The folder is emptied before the copy so that only the built lessons are listed.
    std::filesystem::remove_all("data/training");
    std::filesystem::copy(DefaultGame() + "/data/training", "data/training", std::filesystem::copy_options::recursive);
    LessonList list;
    LoadLessonList(list);
    // Three lessons are open in a fresh profile, so at least four are needed for one to stay
    // locked.
    ASSERT_GE(list.Count(), 4);
    Open();
    const std::vector<std::string> titles = Column(-0.78f);
    // One more than the lessons, for the heading. This holds only while the whole list fits in the
    // rows in view.
    ASSERT_EQ(titles.size(), size_t(list.Count() + 1));
    EXPECT_EQ(titles[0], "Lesson Name");
    for (int i = 0; i < list.Count(); i++) {
        EXPECT_EQ(titles[size_t(i + 1)], list.entries[size_t(i)].title);
        EXPECT_NE(titles[size_t(i + 1)], list.entries[size_t(i)].fileName) << "a title from the lesson's text";
    }
    EXPECT_EQ(OpenTitles(), (std::vector<std::string>{titles[1], titles[2], titles[3]}));
}

} // namespace
