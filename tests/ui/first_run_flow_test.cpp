// The first-run flow's walk: its back and forward buttons through the
// pages, declining at the agreement (the credits follow), going back from
// the garage to the agreement, and the end, which makes the root screen
// and saves the settings.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "session/services.h"
#include "tables_fixture.h"

namespace {

Screen* StayingFrame(Screen* screen) { return screen; }

Screen RootStandIn;
int RootsMade = 0;
Screen* MakeRoot(Screen*)
{
    ++RootsMade;
    return &RootStandIn;
}

class FirstRunFlowTest : public UiTablesTest {
protected:
    void SetUp() override
    {
        UiTablesTest::SetUp();
        RootsMade = 0;
        std::filesystem::create_directories("data/language");
        ASSERT_TRUE(WriteHelpFile(HelpFilePath));
        InitScreen(&parent, nullptr, StayingFrame, nullptr, nullptr, nullptr, 1);
        flow = OpenChildScreen(&parent, OpenFirstRunFlow(&parent, MakeRoot));
        Frame();
    }
    void TearDown() override
    {
        for (int i = 0; i < 4 && parent.child != nullptr && parent.child != &RootStandIn; ++i) {
            if (parent.child->alive)
                CloseScreen(parent.child);
            Frame();
        }
        UiTablesTest::TearDown();
    }
    void Frame()
    {
        ClearDisplayList();
        StepChildScreen(&parent);
    }
    const UiItem* Button(int value) const
    {
        for (int i = 0; i < DisplayList.count; ++i) {
            const UiItem& item = DisplayList.items[i];
            if (item.owner == flow && item.value.Int() == value)
                return &item;
        }
        return nullptr;
    }
    std::string ButtonText(int value) const
    {
        const UiItem* item = Button(value);
        char buffer[64];
        return item ? UiItemText(*item, buffer, sizeof buffer) : "(none)";
    }
    // Presses back (0) or forward (1), then runs the pass that moves.
    void Press(int value)
    {
        const UiItem* item = Button(value);
        ASSERT_NE(item, nullptr) << value;
        item->action(item->owner, item->param.Int(), item->value.Int());
        Frame();
    }

    Screen parent;
    Screen* flow = nullptr;
};

TEST_F(FirstRunFlowTest, ForwardThroughEveryPageMakesTheRootAndSavesTheSettings)
{
    struct Page {
        int step;
        const char* back;
        const char* forward;
    };
    const Page pages[] = {{0, "exit", "next"}, {1, "exit", "agree"}, {2, "back", "next"}, {3, "back", "next"},
                          {4, "back", "GO"}};
    for (const Page& page : pages) {
        SCOPED_TRACE(page.step);
        ASSERT_EQ(parent.child, flow);
        EXPECT_EQ(GetFirstRunStep(flow), page.step);
        EXPECT_EQ(ButtonText(0), page.back);
        EXPECT_EQ(ButtonText(1), page.forward);
        Press(1);
    }
    EXPECT_EQ(RootsMade, 1);
    EXPECT_EQ(parent.child, &RootStandIn);
    EXPECT_TRUE(std::filesystem::exists("cfg.txt"));
    parent.child = nullptr;
}

TEST_F(FirstRunFlowTest, BackFromTheGarageShowsTheAgreementAndBackFromThatDeclines)
{
    Press(1);
    Press(1);
    EXPECT_EQ(GetFirstRunStep(flow), 2);
    Press(0);
    EXPECT_EQ(GetFirstRunStep(flow), 1);
    // The agreement's page: its title and text, which takes no keys.
    char buffer[128];
    bool agreement = false;
    for (int i = 0; i < DisplayList.count; ++i)
        agreement |= std::strcmp(UiItemText(DisplayList.items[i], buffer, sizeof buffer), "Agreement") == 0;
    EXPECT_TRUE(agreement);
    Press(0);
    // Declined: the credits take the flow's place, and no root is made.
    ASSERT_NE(parent.child, nullptr);
    EXPECT_NE(parent.child, flow);
    EXPECT_EQ(RootsMade, 0);
    EXPECT_EQ(GameKind, 0) << "the credits run";
}

} // namespace
