// The reduced display of a frame that draws no scene: the frame rate in
// the clock digits at its corner with the message list moved under it and
// the caption line, only with "Show FPS" on, something drawn and no
// options screen open.
#include <string>
#include <vector>

#include "graphics/hud_local.h"
#include "graphics_fixture.h"
#include "session/services.h"

namespace {

struct DrawnText {
    std::string text;
    float x, y, width, height;
    uint32_t colour;
    int codePage, rightAligned;
};
std::vector<DrawnText> Texts;
std::vector<std::string> Captions;
std::vector<float> MessageTops;
int OptionsTab = 0;

class QuickHudTest : public GraphicsTest {
protected:
    void SetUp() override
    {
        GraphicsTest::SetUp();
        ResetSessionTables();
        Texts.clear();
        Captions.clear();
        MessageTops.clear();
        OptionsTab = 0;
        HudInterfaceHooks hooks;
        hooks.drawText = [](const char* text, float x, float y, float width, float height, uint32_t colour,
                            int codePage, int rightAligned) {
            Texts.push_back({text, x, y, width, height, colour, codePage, rightAligned});
            return x;
        };
        hooks.drawCaption = [](const char* text, uint32_t, int) { Captions.push_back(text); };
        hooks.setMessageTop = [](float top) { MessageTops.push_back(top); };
        hooks.shownOptionsTab = [] { return OptionsTab; };
        SetHudInterfaceHooks(hooks);
        CreateCurrentRace();
    }
    void TearDown() override
    {
        FreeCurrentRace();
        ResetSessionTables();
        GraphicsTest::TearDown();
    }
};

TEST_F(QuickHudTest, ShowsTheFrameRateInTheCornerAndTheCaptionLine)
{
    EditSettings([](SettingsRecord& settings) { settings.showFps = 1; });
    DrawQuickHud(nullptr, nullptr);
    ASSERT_EQ(Texts.size(), 1u);
    const DrawnText& fps = Texts[0];
    // "0.0" (no frame measured yet) raised into the clock digits.
    std::string digits = "0.0";
    for (char& c : digits)
        c = char(uint8_t(c) + ClockGlyphShift);
    EXPECT_EQ(fps.text, digits);
    EXPECT_FLOAT_EQ(fps.x, -0.88f);
    EXPECT_FLOAT_EQ(fps.y, -0.99f);
    EXPECT_FLOAT_EQ(fps.width, 0.03f);
    EXPECT_FLOAT_EQ(fps.height, 0.06f);
    EXPECT_EQ(fps.colour, 0xFFFFFFFFu);
    EXPECT_EQ(fps.codePage, SymbolCodePage);
    EXPECT_EQ(fps.rightAligned, 1);
    EXPECT_EQ(MessageTops, std::vector<float>{-0.92f});
    // The caption line of a race with no car to view.
    EXPECT_EQ(Captions, std::vector<std::string>{"no cars in race"});
}

TEST_F(QuickHudTest, DrawsNothingWithoutTheFrameRateOrOverTheOptionsOrWhenNothingIsDrawn)
{
    struct Case {
        const char* what;
        int showFps, optionsTab, skipDrawing;
    } cases[] = {
        {"Show FPS off", 0, 0, 0},
        {"the options screen open", 1, 3, 0},
        {"nothing drawn this pass", 2, 0, 1},
    };
    for (const Case& c : cases) {
        Texts.clear();
        Captions.clear();
        MessageTops.clear();
        EditSettings([&c](SettingsRecord& settings) { settings.showFps = c.showFps; });
        OptionsTab = c.optionsTab;
        DisplayPassRecord pass = DisplayPass;
        pass.skipDrawing = c.skipDrawing;
        SetDisplayPass(pass);
        DrawQuickHud(nullptr, nullptr);
        EXPECT_TRUE(Texts.empty()) << c.what;
        EXPECT_TRUE(Captions.empty()) << c.what;
        EXPECT_TRUE(MessageTops.empty()) << c.what;
    }
}

} // namespace
