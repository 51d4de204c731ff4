// The options screen's tab framework (choosing, stepping, replay playback,
// closing), the Display tab's rows writing the settings at once, and the
// interface settings screen's typed centre and scale and derived colours.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/services.h"
#include "session/services.h"
#include "tables_fixture.h"
#include "text_fixture.h"

namespace {

Screen* StayingFrame(Screen* screen) { return screen; }

class OptionsScreenTest : public UiTablesTest {
protected:
    void SetUp() override
    {
        UiTablesTest::SetUp();
        SetGameKind(GameKindFrontEnd);
        InitScreen(&parent, nullptr, StayingFrame, nullptr, nullptr, nullptr, 1);
    }
    void TearDown() override
    {
        CloseScreensUnder(parent, 12, [this] { Frame(); });
        SetGameKind(GameKindFrontEnd);
        UiTablesTest::TearDown();
    }

    void StoreTab(int tab)
    {
        EditSettings([tab](SettingsRecord& s) { s.options = tab; });
    }
    Screen* Open()
    {
        options = OpenOptionsScreen(&parent, 0);
        OpenChildScreen(&parent, options);
        Frame();
        return options;
    }
    // One pass of the main loop over the parent's chain.
    void Frame()
    {
        ClearDisplayList();
        StepChildScreen(&parent);
    }
    // The item whose text is the given one, or null.
    const UiItem* Find(const char* text) const
    {
        char buffer[128];
        for (int i = 0; i < DisplayList.count; ++i) {
            const UiItem& item = DisplayList.items[i];
            if (std::strcmp(UiItemText(item, buffer, sizeof buffer), text) == 0)
                return &item;
        }
        return nullptr;
    }
    // A click on a button of kind 4: its action with param and value.
    void Click(const char* text)
    {
        const UiItem* item = Find(text);
        ASSERT_NE(item, nullptr) << text;
        item->action(item->owner, item->param.Int(), item->value.Int());
    }

    Screen parent;
    Screen* options = nullptr;
};

TEST_F(OptionsScreenTest, TheArrowsStepThroughTheTabsInButtonOrderSkippingDriverAndControlsDuringAReplay)
{
    struct Case {
        const char* name;
        int from, direction, gameKind, expected;
    };
    const Case cases[] = {
        {"next from Audio is Screen", OptionsTabAudio, 1, 1, OptionsTabScreen},
        {"next on Misc wraps to Audio", OptionsTabMisc, 1, 1, OptionsTabAudio},
        {"previous on Audio wraps to Misc", OptionsTabAudio, 0, 1, OptionsTabMisc},
        {"next on Display is Driver", OptionsTabDisplay, 1, 1, OptionsTabDriver},
        {"in a replay, next on Display is Game", OptionsTabDisplay, 1, 3, OptionsTabGame},
        {"in a replay, previous on Game is Display", OptionsTabGame, 0, 3, OptionsTabDisplay},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetGameKind(c.gameKind);
        StoreTab(c.from);
        Open();
        ASSERT_EQ(ShownOptionsTab, c.from);
        Click(c.direction == 1 ? "\xBA" : "\xB9");
        Frame();  // the old tab closes and saves, the new one opens
        EXPECT_EQ(ShownOptionsTab, c.expected);
        EXPECT_EQ(Settings.options, c.expected);
        EXPECT_EQ(CurrentScreen, options->child) << "the tab takes the keys";
        CloseScreen(options->child);
        Frame();
        Frame();
        ASSERT_EQ(parent.child, nullptr);
        EXPECT_EQ(ShownOptionsTab, 0);
        EXPECT_EQ(UiMode, 0);
    }
}

TEST_F(OptionsScreenTest, ATabButtonOpensItsTabAndTheShownTabsButtonDoesNothing)
{
    StoreTab(OptionsTabDisplay);
    Open();
    Screen* display = options->child;
    ASSERT_NE(display, nullptr);
    EXPECT_NE(Find("Options - Display"), nullptr);
    Click("Display");
    Frame();
    EXPECT_EQ(options->child, display) << "the shown tab stays";
    Click("Audio");
    Frame();
    EXPECT_TRUE(std::filesystem::exists("cfg.txt")) << "the closed tab saved the settings";
    EXPECT_EQ(ShownOptionsTab, OptionsTabAudio);
    EXPECT_NE(Find("Options - Audio"), nullptr);
    // OK closes the tab, then the options screen.
    Click("OK");
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(parent.child, nullptr);
    EXPECT_EQ(Settings.options, OptionsTabAudio) << "the options open on it next time";
}

TEST_F(OptionsScreenTest, ANumberNamingNoTabOpensNothingAndTheScreenCloses)
{
    StoreTab(8);
    Open();
    EXPECT_EQ(options->child, nullptr);
    Frame();
    Frame();
    EXPECT_EQ(parent.child, nullptr);
    EXPECT_EQ(Settings.options, 8);
}

TEST_F(OptionsScreenTest, DuringAReplayTheDriverTabOpensAsAudio)
{
    SetGameKind(GameKindReplay);
    StoreTab(OptionsTabDriver);
    Open();
    EXPECT_EQ(ShownOptionsTab, OptionsTabAudio);
    EXPECT_EQ(Settings.options, OptionsTabAudio);
    EXPECT_EQ(Find("Driver"), nullptr);
    EXPECT_EQ(Find("Controls"), nullptr);
    const UiItem* game = Find("Game");
    ASSERT_NE(game, nullptr);
    EXPECT_FLOAT_EQ(game->y1, -0.125f) << "Game moves up into Driver's place";
}

TEST_F(OptionsScreenTest, EscOnATabClosesTheWholeOptionsScreen)
{
    StoreTab(OptionsTabDisplay);
    Open();
    ASSERT_EQ(CurrentScreen, options->child);
    CurrentScreen->key(CurrentScreen, 27);
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(parent.child, nullptr);
    EXPECT_EQ(CurrentScreen, &parent);
}

TEST_F(OptionsScreenTest, TheDisplayTabsRowsChangeTheSettingsAtOnce)
{
    StoreTab(OptionsTabDisplay);
    Open();
    const int flags = Settings.screenFlags;
    const UiItem* pedals = nullptr;
    for (int i = 0; i < DisplayList.count; ++i)
        if (DisplayList.items[i].kind == UiFlagButton && DisplayList.items[i].param.Int() == 128)
            pedals = &DisplayList.items[i];
    ASSERT_NE(pedals, nullptr);
    pedals->itemAction(pedals->owner, *pedals);
    pedals->extra.Action()(pedals->owner, 0, 0);
    EXPECT_EQ(Settings.screenFlags, flags ^ 128);
    for (int i = 0; i < DisplayList.count; ++i) {
        const UiItem& item = DisplayList.items[i];
        if (item.kind == UiFloatSlider) {
            *item.value.Pointer<float>() = 0.035f;
            item.action(item.owner, 0, 0);
        }
    }
    EXPECT_FLOAT_EQ(Settings.messageSize, 0.035f);
    EXPECT_NE(Find("GQ8 dashboard :"), nullptr);
}

class InterfaceSettingsTest : public OptionsScreenTest {
protected:
    // Opens the interface settings screen from the Display tab.
    void OpenInterface()
    {
        StoreTab(OptionsTabDisplay);
        Open();
        Click("Interface");
        Frame();
        ASSERT_NE(options->child->child, nullptr);
    }
    // The centre or scale button of the code; null when not shown.
    const UiItem* ValueButton(int code) const
    {
        for (int i = 0; i < DisplayList.count; ++i) {
            const UiItem& item = DisplayList.items[i];
            if (item.kind == UiFloatNumberButton && item.param.Int() == code)
                return &item;
        }
        return nullptr;
    }
    // Enter on the message box that a refused value shows.
    void Dismiss()
    {
        ASSERT_TRUE(MutableMessageDialog.alive);
        ASSERT_EQ(CurrentScreen, &MutableMessageDialog);
        CurrentScreen->key(CurrentScreen, 13);
        Frame();
    }
    // Types text into the value entry of the button of the code.
    void Enter(int code, const char* text)
    {
        const UiItem* button = ValueButton(code);
        ASSERT_NE(button, nullptr);
        button->action(button->owner, 1, code);
        ASSERT_TRUE(TextEntryDialog.header.alive);
        // As Enter does: the dialog closes, then hears the text.
        const TextEntryCompletion completion = TextEntryDialog.completion;
        Screen* asker = TextEntryDialog.asker;
        const int value = TextEntryDialog.value;
        CloseTextDialog();
        completion(asker, text, value);
        Frame();
    }
};

TEST_F(InterfaceSettingsTest, TheTabColumnHidesWhileTheInterfaceScreenIsOpen)
{
    OpenInterface();
    EXPECT_EQ(Find("Audio"), nullptr);
    EXPECT_EQ(Find("OK"), nullptr);
    EXPECT_NE(Find("Big opacity 0.30"), nullptr);
    EXPECT_NE(Find("Own car"), nullptr);
}

TEST_F(InterfaceSettingsTest, ATypedCentreOrScaleIsRoundedToHundredthsOrRefusedOutsideItsLimits)
{
    OpenInterface();
    Enter(0, "0,333");
    EXPECT_FLOAT_EQ(Settings.screenCx, 0.33f);
    Enter(0, "0.55");
    EXPECT_FLOAT_EQ(Settings.screenCx, 0.33f) << "refused";
    EXPECT_STREQ(MutableMessageDialog.text, "Value must be between -0.5 and 0.5");
    Dismiss();
    Enter(4, "0.4");
    EXPECT_FLOAT_EQ(Settings.screenYmul, 1.0f);
    EXPECT_STREQ(MutableMessageDialog.text, "Value must be between 0.5 and 1.0");
    Dismiss();
    Enter(3, "0.75");
    Enter(4, "0.5");
    EXPECT_FLOAT_EQ(Settings.screenXmul, 0.75f);
    Click("reset");  // the first reset is the centre's
    EXPECT_FLOAT_EQ(Settings.screenCx, 0.0f);
    EXPECT_FLOAT_EQ(Settings.screenXmul, 0.75f);
    for (int i = 0; i < DisplayList.count; ++i) {
        const UiItem& item = DisplayList.items[i];
        if (item.kind == UiParamButton && item.param.Int() == 5)
            item.action(item.owner, 5, 5);
    }
    EXPECT_FLOAT_EQ(Settings.screenXmul, 1.0f);
    EXPECT_FLOAT_EQ(Settings.screenYmul, 1.0f);
}

TEST_F(InterfaceSettingsTest, OpacitiesBecomeBoxAlphasAndMarkerColoursArePacked)
{
    struct Case {
        float opacity;
        int alpha;
    };
    // Halves round to even: 0.3 x 255 is 76.5.
    for (const Case c : {Case{0.0f, 0}, Case{0.3f, 76}, Case{0.5f, 128}, Case{1.0f, 255}}) {
        InterfaceSettingsRecord settings = InterfaceSettings;
        settings.buttonOpacity = c.opacity;
        settings.bigOpacity = c.opacity;
        settings.ownCar = {1, 2, 3};
        SetInterfaceSettings(settings);
        EXPECT_EQ(ButtonAlpha(), c.alpha) << c.opacity;
        EXPECT_EQ(BigAlpha(), c.alpha) << c.opacity;
        EXPECT_EQ(InterfaceColours.ownCar, 0xFF010203u);
    }
    EXPECT_EQ(InterfaceColoursRecord{}, [] {
        ResetUiTables();
        SetInterfaceSettings(InterfaceSettingsRecord{});
        return InterfaceColours;
    }()) << "the start-up colours are those of the default settings";
}

// The screens drawn as the 2D layer draws them, with the default data
// folder's font: where each row's label is drawn.
class OptionLabelsTest : public InterfaceSettingsTest {
protected:
    void SetUp() override
    {
        InterfaceSettingsTest::SetUp();
        ASSERT_FALSE(DefaultGame().empty()) << "the data builder failed";
        ASSERT_EQ(LoadCharacterMap((DefaultGame() + "/data/abc/qvn.abc").c_str()), 1);
        SelectGlyphQueue(0);
    }

    // Every label of a row (a label, or a slider's label with its value)
    // in the label column of the layout, drawn there: as many glyphs as
    // the label drawn alone, each inside the label's box. Returns the
    // labels' texts, top to bottom as listed.
    std::vector<std::string> ExpectLabelsDrawnIn(const ColumnLayout& layout)
    {
        EmptyGlyphQueues();
        DrawUiItemTexts(0);
        const GlyphQueue& queue = GlyphQueues.queues[0];
        const std::vector<GlyphQuad> drawn(queue.glyphs.begin(), queue.glyphs.begin() + queue.count);
        std::vector<std::string> labels;
        for (int i = 0; i < DisplayList.count; ++i) {
            const UiItem& item = DisplayList.items[i];
            if ((item.kind != UiLabel && item.kind != UiNumberLeft) || item.x1 != layout.labelX1 ||
                item.x2 != layout.labelX2)
                continue;
            char buffer[128];
            const std::string text = UiItemText(item, buffer, sizeof buffer);
            labels.push_back(text);
            int expected = 0;
            for (char c : text)
                expected += c != ' ' ? 1 : 0;
            int inside = 0;
            for (const GlyphQuad& glyph : drawn)
                if (glyph.left >= item.x1 - 1e-4f && glyph.right <= item.x2 + 1e-4f && glyph.top >= item.y1 - 1e-4f &&
                    glyph.bottom <= item.y2 + 1e-4f)
                    ++inside;
            EXPECT_GE(inside, expected) << "the label \"" << text << "\" is not drawn in its place";
        }
        return labels;
    }
};

// The Display tab's nineteen rows each show their label in the label
// column (x -0.65 to -0.25), the slider's with its value, the dashboards'
// with their car's code.
TEST_F(OptionLabelsTest, EveryDisplayTabRowShowsItsLabelInTheLabelColumn)
{
    StoreTab(OptionsTabDisplay);
    Open();
    const std::vector<std::string> labels = ExpectLabelsDrawnIn(ColumnLayouts[7]);
    ASSERT_EQ(labels.size(), 19u);
    EXPECT_EQ(labels.front(), "Frame rate display (fps) :");
    EXPECT_EQ(labels[8], "Message text size 0.040 :");
    EXPECT_EQ(labels.back(), "KTA dashboard :");
}

// The interface settings screen's left block (13 rows), right block (9) and
// its centre and scale rows each show their label in their column.
TEST_F(OptionLabelsTest, EveryInterfaceScreenRowShowsItsLabelInItsBlocksLabelColumn)
{
    OpenInterface();
    const std::vector<std::string> left = ExpectLabelsDrawnIn(ColumnLayouts[13]);
    ASSERT_EQ(left.size(), 13u);
    EXPECT_EQ(left.front(), "Big opacity 0.30");
    EXPECT_EQ(left.back(), "Button alternate");
    const std::vector<std::string> right = ExpectLabelsDrawnIn(ColumnLayouts[14]);
    ASSERT_EQ(right.size(), 11u);
    EXPECT_EQ(right.front(), "Small map light");
    EXPECT_EQ(right.back(), "Interface scale");
}

} // namespace

namespace {

TEST(StepFrameTimeTest, StepsThroughTheTableAndToTheNearestEntryForTimesBetweenEntries)
{
    struct Case {
        int frameTimeMs, direction, expected;
    };
    // Direction 1 asks for a higher frame rate (a shorter time).
    const Case cases[] = {
        {100, 1, 83}, {100, 0, 100},  // the longest time goes no further
        {22, 1, 20},  {20, 1, 19},  {11, 1, 10}, {10, 1, 10},  // single ms below the table
        {20, 0, 22},  {10, 0, 11},  {19, 0, 20}, {21, 1, 20}, {21, 0, 22},
        {83, 0, 100}, {25, 0, 28},
        // Times an edited file may hold between entries step to the nearest
        // entry in the asked direction, never the wrong way.
        {45, 1, 40},  {45, 0, 50},  {90, 1, 83}, {90, 0, 100}, {60, 1, 55}, {60, 0, 67},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StepFrameTime(c.frameTimeMs, c.direction), c.expected)
            << c.frameTimeMs << " ms towards a " << (c.direction ? "higher" : "lower") << " rate";
}

} // namespace

// The tabs' rows through the display list, as a click would reach them.
class OptionsTabsTest : public OptionsScreenTest {
protected:
    // The items of a kind whose text or label reads as given.
    const UiItem* FindKind(const char* text, int kind) const
    {
        char buffer[128];
        for (int i = 0; i < DisplayList.count; ++i) {
            const UiItem& item = DisplayList.items[i];
            if (item.kind == kind && std::strcmp(UiItemText(item, buffer, sizeof buffer), text) == 0)
                return &item;
        }
        return nullptr;
    }
    // The texts of the buttons of one row, left to right.
    std::vector<std::string> RowTexts(const char* label) const
    {
        const UiItem* row = Find(label);
        std::vector<std::string> texts;
        if (row == nullptr)
            return texts;
        char buffer[128];
        for (int i = 0; i < DisplayList.count; ++i) {
            const UiItem& item = DisplayList.items[i];
            if (&item != row && item.owner != nullptr && item.y1 == row->y1 && item.x1 >= row->x2 - 0.001f)
                texts.push_back(UiItemText(item, buffer, sizeof buffer));
        }
        return texts;
    }
};

TEST_F(OptionsTabsTest, TheFilteringButtonsFollowTheCardsLargestAnisotropy)
{
    struct Case {
        int maxAnisotropy;
        std::vector<std::string> buttons;
    };
    const Case cases[] = {
        {2, {"none", "1x", "2x"}},
        {4, {"none", "1x", "2x", "4x"}},
        {8, {"none", "1x", "2x", "4x", "8x"}},
        {16, {"none", "1x", "2x", "4x", "8x", "16x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxAnisotropy);
        EditDerivedSettings([&](DerivedSettingsRecord& d) { d.maxAnisotropy = c.maxAnisotropy; });
        StoreTab(OptionsTabGraphics);
        Open();
        EXPECT_EQ(RowTexts("Texture filtering / AF :"), c.buttons);
        CloseScreen(options->child);
        Frame();
        Frame();
        ASSERT_EQ(parent.child, nullptr);
    }
}

TEST_F(OptionsTabsTest, TheMaximumFrameRateStepsOnlyWhileTheLimitIsOn)
{
    EditSettings([](SettingsRecord& s) {
        s.gameLimitFps = 0;
        s.minFrameTime = 45;
    });
    StoreTab(OptionsTabMisc);
    Open();
    const UiItem* faster = FindKind("\x9B", UiButton);
    ASSERT_NE(faster, nullptr);
    EXPECT_EQ(faster->owner, nullptr) << "no clicks while the limit is off";
    const UiItem* limit = nullptr;
    for (int i = 0; i < DisplayList.count; ++i)
        if (DisplayList.items[i].kind == UiCycleButton && DisplayList.items[i].value.Pointer<int>() != nullptr &&
            DisplayList.items[i].y1 > -0.71f && DisplayList.items[i].y1 < -0.69f)
            limit = &DisplayList.items[i];
    ASSERT_NE(limit, nullptr);
    limit->itemAction(limit->owner, *limit);
    limit->extra.Action()(limit->owner, 0, 0);
    EXPECT_EQ(Settings.gameLimitFps, 1);
    Frame();
    faster = FindKind("\x9B", UiButton);
    ASSERT_NE(faster, nullptr);
    faster->action(faster->owner, 1, faster->value.Int());
    EXPECT_EQ(Settings.minFrameTime, 40) << "45 ms steps to the nearest shorter entry";
}

TEST_F(OptionsTabsTest, DecliningTheHighResolutionExplanationPutsBothSkinChoicesBack)
{
    EditSettings([](SettingsRecord& s) {
        s.autoGetSkins = 1;
        s.helmetSkins = 0;
    });
    StoreTab(OptionsTabMisc);
    Open();
    // The row's third button asks for 1024 pixel car skins.
    const UiItem* high = FindKind("1024", UiChoiceButton);
    ASSERT_NE(high, nullptr);
    high->itemAction(high->owner, *high);
    high->extra.Action()(high->owner, 0, 0);
    ASSERT_NE(options->child->child, nullptr) << "the explanation opens";
    EXPECT_EQ(Settings.autoGetSkins, 1) << "nothing is stored before it is accepted";
    CloseScreen(options->child->child);  // closed without OK
    Frame();
    Frame();
    EXPECT_EQ(options->child->child, nullptr);
    EXPECT_EQ(Settings.autoGetSkins, 1);
    EXPECT_EQ(Settings.helmetSkins, 0);
    EXPECT_NE(FindKind("512", UiChoiceButton), nullptr);
}

// The View tab outside a race: the default driver view with the selected
// car's view file, run in the test's folder (closing writes the file).
class ViewTabTest : public OptionsTabsTest {
protected:
    void SetUp() override
    {
        OptionsTabsTest::SetUp();
        previous = std::filesystem::current_path();
        std::filesystem::current_path(folder.Path());
        std::filesystem::create_directories("data/views");  // as a game folder has it
        SetDefaultViews();
    }
    void TearDown() override
    {
        OptionsTabsTest::TearDown();
        SetDefaultViews();
        std::filesystem::current_path(previous);
    }
    void OpenView(const char* car, int customView)
    {
        EditSettings([&](SettingsRecord& s) {
            std::strcpy(s.selectedCar, car);
            s.driverPosView = customView;
        });
        StoreTab(OptionsTabView);
        Open();
    }
    // A click on a choice button: the choice, then the row's change.
    void Choose(const char* text)
    {
        const UiItem* item = FindKind(text, UiChoiceButton);
        ASSERT_NE(item, nullptr) << text;
        item->itemAction(item->owner, *item);
        if (item->extra.Action())
            item->extra.Action()(item->owner, 0, 0);
        Frame();
    }
    std::filesystem::path previous;
};

TEST_F(ViewTabTest, TheCustomViewShowsTheCarsViewFileAndKeepsItsRowsInPlace)
{
    OpenView("WQ SPORT", 1);
    EXPECT_NE(Find("Settings for custom view : (WQG)"), nullptr);
    ASSERT_EQ(RowTexts("Draw :"), (std::vector<std::string>{"none", "wheels", "body"}));
    Choose("body");
    ASSERT_NE(Find("Mirror offset lateral 0.000 m :"), nullptr);
    ASSERT_NE(Find("Draw driver / wheel :"), nullptr);
    const float bodyMirrorRow = Find("Mirror mode :")->y1;

    // Without the body its rows leave their space empty.
    Choose("wheels");
    EXPECT_EQ(CustomView.drawKind, 1);
    EXPECT_EQ(Find("Mirror offset lateral 0.000 m :"), nullptr);
    EXPECT_EQ(Find("Draw driver / wheel :"), nullptr);
    ASSERT_NE(Find("Mirror mode :"), nullptr);
    EXPECT_FLOAT_EQ(Find("Mirror mode :")->y1, bodyMirrorRow);

    // The 1g rows are off with the view's acceleration shift off; a click
    // on one turns it on.
    const UiItem* shifts = Find("Acceleration shifts viewpoint :");
    ASSERT_NE(shifts, nullptr);
    Choose("no");
    EXPECT_EQ(CustomView.accelerationShifts, 0);
    int offRows = 0;
    char buffer[128];
    for (int i = 0; i < DisplayList.count; ++i)
        offRows += std::strcmp(UiItemText(DisplayList.items[i], buffer, sizeof buffer), "[off]") == 0;
    EXPECT_EQ(offRows, 4);
    const UiItem* off = Find("[off]");
    ASSERT_NE(off, nullptr);
    off->action(off->owner, off->param.Int(), off->value.Int());
    Frame();
    EXPECT_EQ(CustomView.accelerationShifts, 1);
    EXPECT_EQ(Find("[off]"), nullptr);

    // Closing saves the car's view file.
    CloseScreen(options->child);
    Frame();
    EXPECT_TRUE(std::filesystem::exists("data/views/WQG.cvw"));
}

TEST_F(ViewTabTest, WithoutASelectedCarTheCustomViewHasOnlyItsNotice)
{
    OpenView("", 1);
    EXPECT_NE(Find("[No car selected]"), nullptr);
    EXPECT_EQ(Find("Draw :"), nullptr);
}

TEST_F(ViewTabTest, TheInCarViewEditsTheDriversEyeInTheViewFile)
{
    OpenView("WQ SPORT", 0);
    EXPECT_NE(Find("Settings for in car view : (WQG)"), nullptr);
    EXPECT_NE(Find("Pitch view 0.00\xB0 :"), nullptr);
    EXPECT_NE(Find("Z offset 0.000 m :"), nullptr);
    const UiItem* preset = Find("Default position");
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(preset->colour, InterfaceColour(UiColour::TextSelected)) << "all three offsets are 0";
}
