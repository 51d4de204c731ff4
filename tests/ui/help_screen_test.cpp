// Help pages: the data builder's help file holds a page for every topic a
// help button or a fixed page names; the help screen finds a topic in the
// language's file, then the default one, shows its lines under the title,
// and answers a question with HelpAccepted.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "platform/files.h"
#include "support/temp_folder.h"
#include "text_fixture.h"

namespace {

Screen* StayingFrame(Screen* screen) { return screen; }

class HelpScreenTest : public TextTest {
protected:
    void SetUp() override
    {
        TextTest::SetUp();
        InitScreen(&parent, nullptr, StayingFrame, nullptr, nullptr, nullptr, 1);
        std::filesystem::create_directories("data/language");
    }
    void TearDown() override
    {
        for (int i = 0; i < 3 && parent.child != nullptr; ++i) {
            if (parent.child->alive)
                CloseScreen(parent.child);
            Frame();
        }
        TextTest::TearDown();
    }
    void Frame()
    {
        ClearDisplayList();
        StepChildScreen(&parent);
    }
    // The texts of the display list, one a line.
    static std::string Texts()
    {
        std::string texts;
        char buffer[256];
        for (int i = 0; i < DisplayList.count; ++i)
            texts += std::string(UiItemText(DisplayList.items[i], buffer, sizeof buffer)) + "\n";
        return texts;
    }
    static std::string PageText(const char* topic)
    {
        TextPage page;
        if (!ReadHelpPage(page, topic))
            return "(none)";
        std::string text;
        for (int i = 0; i < CountTextPageLines(page); ++i)
            text += std::string(page.lines[i]) + "|";
        return text;
    }

    TempFolder folder;
    Screen parent;
};

TEST_F(HelpScreenTest, TheBuildersHelpFileHoldsEveryTopicOnAPageOfItsOwn)
{
    std::filesystem::copy_file(DefaultGame() + "/data/language/help.txt", "data/language/help.txt");
    std::set<std::string> names;
    for (int topic = 1; topic < HelpTopicCount; ++topic) {
        const HelpTopic& entry = GetHelpTopic(topic);
        SCOPED_TRACE(entry.name);
        EXPECT_TRUE(names.insert(entry.name).second) << "named twice";
        // A backslash at a line's start would end the page early.
        EXPECT_EQ(std::strchr(entry.text, '\\'), nullptr);
        TextPage page;
        ASSERT_EQ(ReadHelpPage(page, entry.name), 1);
        const int lines = CountTextPageLines(page);
        ASSERT_GT(lines, 0);
        EXPECT_LT(lines, TextPageLines) << "the page is cut";
        // The page is the topic's own: it begins with the text's first words.
        EXPECT_EQ(std::string(entry.text).rfind(std::string(page.lines[0]).substr(0, 12), 0), 0u) << page.lines[0];
    }
    EXPECT_EQ(GetHelpTopic(HelpTopicCount).name, std::string());
}

TEST_F(HelpScreenTest, TopicsComeFromTheLanguageFileThenTheDefaultOne)
{
    auto write = [](const char* path, const char* text) { return platform::WriteWholeFile(path, text, std::strlen(text)); };
    ASSERT_TRUE(write("data\\language\\help.txt", "\\mip_bias\nDefault bias.\n\\mip\nShort.\n\\max_cars\nDefault cars.\n"));
    ASSERT_TRUE(write("data\\language\\help_Deutsch.txt", "\\max_cars\nAutos.\n"));
    struct Case {
        const char* language;
        const char* topic;
        const char* page;
    };
    const Case cases[] = {
        {"", "max_cars", "Default cars.|"},
        {"Deutsch", "max_cars", "Autos.|"},
        // Only in the default file: found from any language.
        {"Deutsch", "mip_bias", "Default bias.|"},
        // A topic finds its own page, not a longer name beginning with it.
        {"", "mip", "Short.|"},
        // An empty topic reads from the first backslash on.
        {"", "", "mip_bias|Default bias.|"},
        {"Deutsch", "missing", "(none)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.topic);
        EditSettings([&c](SettingsRecord& s) { std::snprintf(s.language, sizeof s.language, "%s", c.language); });
        EXPECT_EQ(PageText(c.topic), c.page);
    }
}

TEST_F(HelpScreenTest, HelpButtonOpensItsTopicUnderTheRowsLabel)
{
    ASSERT_TRUE(WriteHelpFile(HelpFilePath));
    static int value = 0;
    static const char* const Choice = "on";
    static const char* const* const Texts1[] = {&Choice};
    AddCycleRow(&parent, "Max cars :", 0.0f, &value, 1, Texts1, nullptr, HelpMaxCars);
    const UiItem* button = nullptr;
    for (int i = 0; i < DisplayList.count; ++i)
        if (DisplayList.items[i].kind == UiHelpButton)
            button = &DisplayList.items[i];
    ASSERT_NE(button, nullptr);
    button->itemAction(&parent, *button);
    ASSERT_NE(parent.child, nullptr);
    Frame();
    const std::string texts = Texts();
    EXPECT_NE(texts.find("Max cars :\n"), std::string::npos) << texts;
    EXPECT_NE(texts.find("The most cars in the race"), std::string::npos) << texts;
    EXPECT_NE(texts.find(GetText(TX_3a_capitlok) + std::string("\n")), std::string::npos) << texts;
}

TEST_F(HelpScreenTest, QuestionIsAnsweredByOkOrEnterAndFirstRunPageTakesNoKeys)
{
    ASSERT_TRUE(WriteHelpFile(HelpFilePath));
    struct Case {
        int mode, key;
        bool closes;
        int accepted;
    };
    const Case cases[] = {
        {HelpQuestion, 13, true, 1},  {HelpQuestion, 27, true, 0}, {HelpQuestion, 'X', true, 0},
        {HelpPlainPage, 13, true, 1}, {HelpFirstRunPage, 13, false, 0}, {HelpFirstRunPage, 27, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " key " << c.key);
        Screen* help = OpenChildScreen(&parent, OpenHelpScreen(&parent, "Question", "skin_info", c.mode));
        EXPECT_EQ(HelpAccepted, 0);
        help->key(help, c.key);
        EXPECT_EQ(help->alive == 0, c.closes);
        EXPECT_EQ(HelpAccepted, c.accepted);
        if (help->alive)
            CloseScreen(help);
        Frame();
        EXPECT_EQ(parent.child, nullptr);
    }
    // The question's buttons: cancel at the bottom left, OK at the right.
    OpenChildScreen(&parent, OpenHelpScreen(&parent, "Question", "skin_info", HelpQuestion));
    Frame();
    const std::string texts = Texts();
    EXPECT_NE(texts.find("cancel\n"), std::string::npos);
    EXPECT_NE(texts.find("OK\n"), std::string::npos);
    EXPECT_NE(texts.find("Question\n"), std::string::npos);
}

} // namespace
