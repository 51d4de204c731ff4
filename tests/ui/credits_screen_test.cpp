// The credits: where they start, how fast they scroll (held by Ctrl,
// faster with Shift), their wrap after the last row, the glyphs of the
// first frame, and closing, which ends the program.
#include <gtest/gtest.h>

#include <cmath>

#include "session/services.h"
#include "text_fixture.h"

namespace {

Screen* StayingFrame(Screen* screen) { return screen; }

class CreditsScreenTest : public TextTest {
protected:
    void SetUp() override
    {
        TextTest::SetUp();
        SetClientSize(800, 600);
        InitScreen(&parent, nullptr, StayingFrame, nullptr, nullptr, nullptr, 1);
        credits = OpenChildScreen(&parent, OpenCreditsScreen(&parent));
    }
    void TearDown() override
    {
        if (parent.child != nullptr) {
            CloseScreen(parent.child);
            StepChildScreen(&parent);
        }
        SetModifierKeys(0, 0, 0);
        TextTest::TearDown();
    }
    // One pass in which stepMs of game time went by.
    void Pass(int stepMs)
    {
        GameTimeRecord time = GameTime;
        time.frameStepMs = stepMs;
        SetGameTime(time);
        EmptyGlyphQueues();
        StepChildScreen(&parent);
    }

    Screen parent;
    Screen* credits = nullptr;
};

TEST_F(CreditsScreenTest, ScrollFromTwentyRowsBelowAtTheirSpeedAndWrap)
{
    Pass(1000);
    EXPECT_EQ(GetCreditsPosition(credits), -20.0f) << "the first frame starts, whatever the time";
    // Only the table's first two rows are on the screen, at the bottom
    // (the title's version line under them aside).
    float lowest = 1, highest = -1;
    for (int i = 0; i < GlyphQueues.queues[0].count; ++i) {
        const GlyphQuad& glyph = GlyphQueues.queues[0].glyphs[size_t(i)];
        if (glyph.top < 0.75f || glyph.top > VersionLineY - 0.01f)
            continue;
        lowest = std::min(lowest, glyph.top);
        highest = std::max(highest, glyph.top);
    }
    EXPECT_NEAR(lowest, 0.8f, 0.01f);
    EXPECT_NEAR(highest, 0.85f, 0.01f);

    struct Step {
        int stepMs, shift, ctrl;
        float position;
    };
    const Step steps[] = {
        {1000, 0, 0, -18.5f}, {1000, 1, 0, -12.5f}, {1000, 0, 1, -12.5f}, {10000, 1, 0, 47.5f},
        // Past the last row the first follows.
        {2000, 1, 0, 6.5f},
    };
    for (const Step& s : steps) {
        SetModifierKeys(s.shift, s.ctrl, 0);
        Pass(s.stepMs);
        EXPECT_NEAR(GetCreditsPosition(credits), s.position, 1e-3f);
    }
}

TEST_F(CreditsScreenTest, KeysAndAnyClickCloseAndTheProgramEnds)
{
    struct Case {
        int key;  // 0: a mouse press
        bool closes;
    };
    const Case cases[] = {{13, true}, {27, true}, {' ', true}, {'Q', true}, {'X', true}, {'A', false}, {0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        if (parent.child == nullptr)
            credits = OpenChildScreen(&parent, OpenCreditsScreen(&parent));
        EXPECT_EQ(GameKind, 0);
        Pass(10);
        if (c.key != 0) {
            credits->key(credits, c.key);
        } else {
            MouseEvent press;
            press.press = 1;
            credits->mouse(credits, &press);
        }
        EXPECT_EQ(credits->alive == 0, c.closes);
        if (c.closes) {
            Pass(10);
            EXPECT_EQ(parent.child, nullptr);
            EXPECT_EQ(GameKind, GameKindFrontEnd);
        }
    }
}

} // namespace
