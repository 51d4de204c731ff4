// The input method over the window's text-editing events: compositions in
// the keyboard's page, their end, the open state carried from one text
// entry to the next, and the composition drawn at the caret.
#include <string>

#include "platform/input_method.h"

#include "text_fixture.h"

namespace {

constexpr int JapanesePage = 4, KoreanPage = 9, SimplifiedChinesePage = 8;
constexpr int Enter = 13, Escape = 27;

Screen* AskerFrame(Screen* screen) { return screen; }

class ImeTest : public TextTest {
protected:
    void SetUp() override
    {
        TextTest::SetUp();
        MutableUi.inputCodePage = JapanesePage;
        InitScreen(&asker, nullptr, AskerFrame, nullptr, nullptr, nullptr, 0);
        SetCurrentScreen(&asker);
    }
    void Open(int type, const char* initial = nullptr)
    {
        OpenTextEntry(&asker, nullptr, "", 32, 0, initial, 0, type, nullptr);
        ASSERT_EQ(asker.child, &MutableTextEntryDialog.header);
    }
    static void Key(int code) { CurrentScreen->key(CurrentScreen, code); }
    Screen asker;
};

TEST_F(ImeTest, TextEditingEventsReachTheCompositionInTheKeyboardsPage)
{
    Open(EntryTypeText);
    // "にほん" with the cursor after two characters, as SDL tells it.
    UpdateComposition("\xE3\x81\xAB\xE3\x81\xBB\xE3\x82\x93", 2);
    EXPECT_EQ(ImeComposing(), 1);
    EXPECT_STREQ(ImeState.composition, "\x82\xC9\x82\xD9\x82\xF1");
    EXPECT_EQ(ImeState.compositionCursor, 2);
    // The composition changes as the user converts it, then ends empty.
    UpdateComposition("\xE6\x97\xA5\xE6\x9C\xAC", 2);
    EXPECT_STREQ(ImeState.composition, "\x93\xFA\x96\x7B");
    UpdateComposition("", 0);
    EXPECT_EQ(ImeComposing(), 0);
    EXPECT_STREQ(ImeState.composition, "");
    // The result arrives as typed characters, lead byte then trail byte.
    for (int c : {0x93, 0xFA, 0x96, 0x7B})
        Key(c);
    EXPECT_STREQ(EntryLine.text, "^J\x93\xFA\x96\x7B");
}

TEST_F(ImeTest, ACompositionLongerThanTheFreeSpaceIsStillShownAndCut)
{
    Open(EntryTypeText);
    for (int i = 0; i < 29; ++i)
        Key('a');
    ASSERT_EQ(EntryLine.freeBytes, 2);
    UpdateComposition("\xE6\x97\xA5\xE6\x9C\xAC", 0);
    EXPECT_EQ(ImeComposing(), 1) << "shown, with the invalid-key sound";
    // A composition beyond its buffer is cut there, never past it.
    std::string longText;
    for (int i = 0; i < 80; ++i)
        longText += "\xE6\x97\xA5";
    UpdateComposition(longText.c_str(), 0);
    EXPECT_EQ(std::string(ImeState.composition).size(), static_cast<size_t>(ImeCompositionSize - 1));
}

TEST_F(ImeTest, APasswordDialogClosesTheInputMethodAndTheNextDialogReopensIt)
{
    Open(EntryTypeText);
    TextDialogCommand(EntryCommandInputMethod);
    EXPECT_EQ(ImeState.open, 1);
    Key(Escape);
    EXPECT_EQ(ImeState.open, 0) << "closed outside text entry";
    EXPECT_EQ(ImeState.reopenMarker, JapanesePage + 1);

    Open(EntryTypePassword);
    EXPECT_EQ(ImeState.open, 0);
    TextDialogCommand(EntryCommandInputMethod);
    EXPECT_EQ(ImeState.open, 0) << "refused for passwords";
    Key(Enter);

    Open(EntryTypeText);
    EXPECT_EQ(ImeState.open, 1) << "reopened for the next ordinary entry";
    Key(Escape);
    Open(EntryTypeText, "/cmd");
    EXPECT_EQ(ImeState.open, 0) << "a command line starts closed";
    Key(Escape);

    MutableUi.inputCodePage = KoreanPage;
    Open(EntryTypeText);
    EXPECT_EQ(ImeState.open, 0) << "not in another keyboard page";
}

TEST_F(ImeTest, ALayoutChangeOutsideTextEntryClosesTheInputMethod)
{
    SetIMMStatus(1);
    UpdateComposition("\xE3\x81\xAB", 1);
    UpdateImeState();
    EXPECT_EQ(ImeState.open, 0);
    EXPECT_EQ(ImeComposing(), 0);
    EXPECT_EQ(InputState.keyboardLayoutChanged, 0);

    Open(EntryTypeText);
    SetIMMStatus(1);
    UpdateImeState();
    EXPECT_EQ(ImeState.open, 1) << "kept while a text is typed";
}

TEST_F(ImeTest, ActiveByKeyboardPage)
{
    SetIMMStatus(1);
    const struct {
        int page;
        int inputMethodLayout;
        int active;
    } cases[] = {
        {JapanesePage, 0, 1}, {KoreanPage, 0, 1}, {SimplifiedChinesePage, 0, 0}, {SimplifiedChinesePage, 1, 1},
        {0, 1, 0},
    };
    for (const auto& c : cases) {
        MutableUi.inputCodePage = c.page;
        MutableKeyboardLayout.inputMethod = c.inputMethodLayout;
        EXPECT_EQ(ImeActive(), c.active) << c.page;
        int selected = -1;
        EXPECT_STREQ(ImeIndicatorText(&selected), "E");
        EXPECT_EQ(selected, c.active);
    }
}

TEST_F(ImeTest, TheCompositionIsDrawnAtTheCaret)
{
    const size_t plain = Queued("ab", 1).size();
    Open(EntryTypeText);
    UpdateComposition("\xE6\x97\xA5", 1);
    const std::vector<GlyphQuad> composed = Queued("ab", 1);
    EXPECT_EQ(composed.size(), plain + 1) << "one double-byte glyph more";
}

// The dialog draws the page of the input method's candidates that holds
// the selection, numbered within the page, and the selection's place in
// the whole list; a list the input method cannot give is reported and
// nothing is drawn.
TEST_F(ImeTest, TheCandidatePageHoldingTheSelectionIsDrawnWithItsCounter)
{
    Open(EntryTypeText);
    UpdateComposition("kan", 3);
    platform::InputCandidateList list;
    for (int i = 0; i < 20; ++i)
        list.texts.push_back("c" + std::to_string(i));
    list.selection = 10;
    list.pageSize = 9;
    platform::SetInputCandidates(list);
    OnImeCandidatesChanged();
    ClearDisplayList();
    CurrentScreen->frame(CurrentScreen);
    std::vector<int> numbers;
    std::vector<std::string> texts;
    const UiItem* selected = nullptr;
    for (int i = 0; i < DisplayList.count; ++i) {
        const UiItem& item = DisplayList.items[i];
        if (item.kind == UiIntNumberButton)
            numbers.push_back(item.value.Int());
        if (item.kind == UiLabel && item.x1 >= 0.42f) {
            texts.push_back(item.text.Text());
            if (texts.back() == "c10")
                selected = &item;
        }
    }
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(texts, (std::vector<std::string>{"c9", "c10", "c11", "c12", "c13", "c14", "c15", "c16", "c17",
                                               "11 / 20"}));
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->colour, InterfaceColour(UiColour::TextSelected));

    struct Case {
        int pageSize;
        bool empty;
        const char* message;
    };
    for (const Case& c : {Case{0, false, "UpdateCandidates : Could not get candidate list"},
                          Case{9, true, "UpdateCandidates : No candidates"}}) {
        SCOPED_TRACE(c.message);
        list.pageSize = c.pageSize;
        platform::SetInputCandidates(c.empty ? platform::InputCandidateList{} : list);
        OnImeCandidatesChanged();
        UpdateCandidates();
        EXPECT_EQ(ImeState.candidatesShown, 0);
        bool said = false;
        for (int i = 0; i < MessageList.visibleCount; ++i)
            said |= std::string(MessageList.visible[static_cast<size_t>(i)].text).find(c.message) != std::string::npos;
        EXPECT_TRUE(said);
    }
    // The composition's end drops the list.
    list.pageSize = 9;
    platform::SetInputCandidates(list);
    OnImeCandidatesChanged();
    UpdateCandidates();
    EXPECT_EQ(ImeState.candidatesShown, 1);
    UpdateComposition("", 0);
    EXPECT_EQ(ImeState.candidatesShown, 0);
    platform::SetInputCandidates({});
}

// A vertical-letters item stacks its three letters, each a quarter of its
// height, one under the other and centred across it.
TEST_F(ImeTest, VerticalLettersAreStacked)
{
    ClearDisplayList();
    AddUiItem(nullptr, 0.0f, 0.0f, 0.1f, 0.4f, UiWord(0), UiWord("ABC"), UiWord(0), UiWord(), UiVerticalLetters,
              nullptr, nullptr);
    EmptyGlyphQueues();
    DrawUiItemTexts(0);
    const GlyphQueue& queue = GlyphQueues.queues[0];
    ASSERT_EQ(queue.count, 3);
    for (int i = 0; i < 3; ++i) {
        const GlyphQuad& glyph = queue.glyphs[static_cast<size_t>(i)];
        EXPECT_GE(glyph.top, 0.05f + 0.1f * i - 0.001f) << i;
        EXPECT_LE(glyph.bottom, 0.15f + 0.1f * i + 0.001f) << i;
        EXPECT_NEAR((glyph.left + glyph.right) / 2, 0.05f, 0.01f) << i;
    }
}

// The on-screen keyboard of the keyboard's page: a cell for each byte from
// 32 to 255, those with a glyph typing themselves, blank ones taking no
// click; a lead byte with a page of trail bytes selects itself and opens
// that page below, whose keys type the pair.
TEST_F(ImeTest, TheOnScreenKeyboardTypesBytesAndLeadAndTrailPairs)
{
    Open(EntryTypeText);
    TextDialogCommand(EntryCommandKeyboard);
    auto cells = [] {
        ClearDisplayList();
        CurrentScreen->frame(CurrentScreen);
        std::vector<const UiItem*> found;
        for (int i = 0; i < DisplayList.count; ++i)
            if (DisplayList.items[i].kind == UiCharacterKey)
                found.push_back(&DisplayList.items[i]);
        return found;
    };
    auto click = [](const UiItem& cell) { cell.action(cell.owner, 1, cell.value.Int()); };
    std::vector<const UiItem*> keys = cells();
    ASSERT_EQ(keys.size(), 224u);
    EXPECT_FLOAT_EQ(DisplayList.items[0].y2, 0.46f) << "the panel holds the keyboard";
    const UiItem& a = *keys['A' - 32];
    EXPECT_EQ(a.text.Int(), Slot(JapanesePage, 'A'));
    click(a);
    EXPECT_STREQ(EntryLine.text, "A");
    EXPECT_EQ(keys[0]->owner, nullptr) << "the blank has no glyph and takes no click";

    // 0x88 leads a page of trail bytes in the Japanese page.
    const UiItem& lead = *keys[0x88 - 32];
    ASSERT_EQ(lead.extra.Int(), CharLeadWithPage);
    click(lead);
    EXPECT_EQ(TextEntryDialog.selectedLead, 0x88);
    keys = cells();
    EXPECT_FLOAT_EQ(DisplayList.items[0].y2, 1.0f) << "the panel holds the trail page";
    ASSERT_GT(keys.size(), 224u);
    const UiItem& trail = *keys[224];
    EXPECT_EQ(trail.extra.Int(), 0x80);
    click(trail);
    const std::string typed = EntryLine.text;
    ASSERT_GE(typed.size(), 3u);
    EXPECT_EQ(static_cast<unsigned char>(typed[typed.size() - 2]), 0x88);
    EXPECT_EQ(static_cast<unsigned char>(typed.back()), trail.param.Int());
}

} // namespace
