// The text-entry dialog on real files in a folder made by the test: saving
// asks before overwriting and refuses an empty name, loading refuses a
// missing file, renaming and deleting change the folder, and the dialog
// hands the typed text to its completion only on acceptance.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/clipboard.h"
#include "platform/clock.h"
#include "session/services.h"
#include "support/temp_folder.h"
#include "ui/local.h"

namespace {

// The dialog puts the name in place of %s, so "ok" becomes data\lyt\ok.lyt. The fixture's own file
// helpers spell the same folder with forward slashes.
constexpr const char* Pattern = "data\\lyt\\%s.lyt";
constexpr int Enter = 13, Escape = 27;

// One call of the completion. The text is copied into a string, so it can still be checked after
// the dialog has closed or its line has changed.
struct Completed {
    Screen* screen;
    std::string text;
    int value;
};
// Complete is a plain function with no object to write to, so its calls are gathered here. SetUp
// empties the list, and its size then tells how often a test's dialog was accepted.
std::vector<Completed> Completions;

void Complete(Screen* screen, const char* text, int value) { Completions.push_back({screen, text, value}); }

Screen* AskerFrame(Screen* screen) { return screen; }

// The asker is the parent screen under which each dialog opens as the child. Keys go through
// CurrentScreen, as typed ones would, so a test also notices when the wrong screen has become
// current.
class TextEntryTest : public ::testing::Test {
protected:
    // The asker is made current only after the tables are reset, so it is the screen that a
    // closing dialog has to give control back to.
    void SetUp() override
    {
        ResetCoreTables();
        ResetUiTables();
        Completions.clear();
        InitScreen(&asker, nullptr, AskerFrame, nullptr, nullptr, nullptr, 0);
        SetCurrentScreen(&asker);
    }
    // Some tests end with the dialog still open; resetting the interface's tables puts it back to
    // not alive before the next test.
    void TearDown() override
    {
        ResetUiTables();
        ResetCoreTables();
    }
    // The file holds its own name, so its contents still tell which file it was after a rename.
    void Make(const std::string& name) { folder.WriteFile("data/lyt/" + name + ".lyt", name); }
    bool Exists(const std::string& name) const
    {
        return std::filesystem::exists(folder.Path() + "/data/lyt/" + name + ".lyt");
    }
    // A successful opening returns the dialog's screen. The 7 is the value that the completion has
    // to receive. A failed ASSERT leaves only this helper, not the test that called it.
    void Open(int type, const char* initial = nullptr, int prefix = 0, const char* pattern = Pattern)
    {
        ASSERT_EQ(OpenTextEntry(&asker, Complete, "Title", 32, 7, initial, prefix, type, pattern),
                  &MutableTextEntryDialog.header);
    }
    // Bytes are taken as unsigned so that none becomes a negative key code. CurrentScreen is read
    // again for each one, because a key can close the dialog.
    static void Keys(const std::string& text)
    {
        for (unsigned char c : text)
            CurrentScreen->key(CurrentScreen, c);
    }
    static void Key(int code) { CurrentScreen->key(CurrentScreen, code); }
    // Key 8 is backspace. It is pressed as often as the line's buffer is long, which empties the
    // line whatever it held; the surplus presses meet an empty line.
    static void Clear()
    {
        for (int i = 0; i < EntryLineSize; ++i)
            Key(8);
    }
    bool IsOpen() const { return asker.child == &MutableTextEntryDialog.header && DialogOpen == 1; }

    TempFolder folder;
    Screen asker;
};

TEST_F(TextEntryTest, OpeningMakesTheDialogCurrentAndCancelClosesIt)
{
    Open(EntryTypeText, "hi");
    EXPECT_TRUE(IsOpen());
    EXPECT_EQ(UiMode, 2);
    EXPECT_EQ(CurrentScreen, &MutableTextEntryDialog.header);
    // A refused opening returns the parent instead of the dialog's screen, and the first dialog
    // stays open for the Escape that follows.
    EXPECT_EQ(OpenTextEntry(&asker, Complete, "", 8, 0, nullptr, 0, 0, nullptr), &asker) << "one child at a time";
    Key(Escape);
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(UiMode, 0);
    EXPECT_EQ(CurrentScreen, &asker);
    EXPECT_TRUE(Completions.empty());
    EXPECT_EQ(EntryLine.freeBytes, 0) << "no entry active";
}

TEST_F(TextEntryTest, AcceptingHandsTheTextAndValueToTheCompletion)
{
    Open(EntryTypeText);
    // The spaces at both ends are trimmed before the text is handed on.
    Keys("  hello  ");
    Key(Enter);
    ASSERT_EQ(Completions.size(), 1u);
    EXPECT_EQ(Completions[0].screen, &asker);
    EXPECT_EQ(Completions[0].text, "hello");
    EXPECT_EQ(Completions[0].value, 7);
    EXPECT_FALSE(IsOpen());
}

TEST_F(TextEntryTest, SavingRefusesAnEmptyNameAndAsksBeforeOverwriting)
{
    Make("kept");
    Open(EntryTypeSaveFile);
    Key(Enter);
    EXPECT_EQ(TextEntryDialog.state, EntryStateNoName);
    Keys("x");
    EXPECT_EQ(TextEntryDialog.state, EntryStateNoName) << "other keys are swallowed";
    Key(Enter);
    EXPECT_EQ(TextEntryDialog.state, EntryStateEditing);

    // The file is named "kept", so the question appears only if the look-up ignores case, even on
    // a file system that tells the two spellings apart.
    Keys("KEPT");
    Key(Enter);
    EXPECT_EQ(TextEntryDialog.state, EntryStateConfirmOverwrite);
    Keys("n");
    EXPECT_EQ(TextEntryDialog.state, EntryStateEditing);
    EXPECT_TRUE(Completions.empty());
    // Answering "n" kept the typed name, so Enter asks again without retyping. The completion then
    // gets the name as typed, not as the file spells it.
    Key(Enter);
    Keys("Y");
    ASSERT_EQ(Completions.size(), 1u);
    EXPECT_EQ(Completions[0].text, "KEPT");
}

TEST_F(TextEntryTest, LoadingRefusesMissingFilesAndAnEmptyFolder)
{
    // Nothing has been made in the folder yet, so a load dialog opens straight into its notice,
    // and Enter closes it without a completion.
    Open(EntryTypeLoadFile);
    EXPECT_EQ(TextEntryDialog.state, EntryStateNoFiles);
    Key(Enter);
    EXPECT_FALSE(IsOpen());
    EXPECT_TRUE(Completions.empty());

    Make("there");
    Open(EntryTypeLoadFile);
    EXPECT_EQ(TextEntryDialog.files.Count(), 1);
    Keys("missing");
    Key(Enter);
    EXPECT_EQ(TextEntryDialog.state, EntryStateFileNotFound);
    // The space dismisses the notice. The line is then cleared so that "there" is not typed on
    // after the refused name.
    Key(' ');
    Clear();
    Keys("there");
    Key(Enter);
    ASSERT_EQ(Completions.size(), 1u);
    EXPECT_EQ(Completions[0].text, "there");
}

TEST_F(TextEntryTest, RenamingMovesTheFileAndRefusesATakenName)
{
    Make("one");
    Make("two");
    Open(EntryTypeLoadFile, "one");
    TextDialogCommand(EntryCommandRename);
    EXPECT_EQ(TextEntryDialog.state, EntryStateRenaming);
    Clear();
    Keys("two");
    Key(Enter);
    EXPECT_EQ(TextEntryDialog.state, EntryStateNameExists);
    // Enter only dismisses the notice and returns to renaming, so another name can be tried.
    // Escape leaves the renaming but not the dialog.
    Key(Enter);
    EXPECT_EQ(TextEntryDialog.state, EntryStateRenaming);
    Key(Escape);
    EXPECT_EQ(TextEntryDialog.state, EntryStateEditing);
    EXPECT_STREQ(EntryLine.text, "one") << "cancel puts the old name back";

    TextDialogCommand(EntryCommandRename);
    Clear();
    Keys("three");
    Key(Enter);
    EXPECT_EQ(TextEntryDialog.state, EntryStateEditing);
    EXPECT_FALSE(Exists("one"));
    EXPECT_TRUE(Exists("three"));
    // The contents written for "one" are found under the new name, so the file was moved and not
    // created afresh. The count stays at 2 because "two" is untouched.
    EXPECT_EQ(folder.ReadFile("data/lyt/three.lyt"), "one");
    ASSERT_EQ(TextEntryDialog.files.Count(), 2);
    EXPECT_TRUE(Completions.empty());
}

TEST_F(TextEntryTest, DeletingAsksFirstAndRemovesTheFile)
{
    Make("gone");
    Make("stays");
    Open(EntryTypeSaveFile, "gone");
    // The command acts on the name in the line, here the initial text "gone". The file goes only
    // after "y", and the list is up to date without a frame being drawn.
    TextDialogCommand(EntryCommandDelete);
    EXPECT_EQ(TextEntryDialog.state, EntryStateConfirmDelete);
    Keys("q");
    EXPECT_EQ(TextEntryDialog.state, EntryStateEditing) << "any other key cancels";
    EXPECT_TRUE(Exists("gone"));
    TextDialogCommand(EntryCommandDelete);
    Keys("y");
    EXPECT_FALSE(Exists("gone"));
    EXPECT_TRUE(Exists("stays"));
    EXPECT_EQ(TextEntryDialog.files.Count(), 1);
}

TEST_F(TextEntryTest, AListedFileFillsTheLineOnceAndAcceptsOnTheSecondClick)
{
    Make("alpha");
    Make("beta");
    Open(EntryTypeLoadFile);
    // Both files are written moments apart, so date order would be uncertain. Sorted by name, row
    // 1 is "beta".
    TextDialogCommand(EntryCommandSortByName);
    ASSERT_EQ(TextEntryDialog.files.Count(), 2);
    OnDialogFileRow(1);
    EXPECT_STREQ(EntryLine.text, "beta");
    EXPECT_TRUE(Completions.empty());
    // The row's name is already in the line, so this click accepts it as Enter would.
    OnDialogFileRow(1);
    ASSERT_EQ(Completions.size(), 1u);
    EXPECT_EQ(Completions[0].text, "beta");
    OnDialogFileRow(5);  // out of range: nothing
}

TEST_F(TextEntryTest, TheFixedPrefixFiltersTheListAndPagesMoveIt)
{
    for (int i = 0; i < 40; ++i)
        Make("AB" + std::to_string(100 + i));
    Make("other");
    // The 2 is the length of the fixed prefix "AB". It keeps "other" out of the list and leaves
    // the 40 names AB100 to AB139.
    Open(EntryTypeFileName, "AB", 2);
    TextDialogCommand(EntryCommandSortByName);
    EXPECT_EQ(TextEntryDialog.files.Count(), 40);
    Key(KeyCodePageDown);
    // A page moves 15 of the 16 visible rows, so one row stays in view. From 15 the next page
    // would start at 30 but is held to 40 - 16 = 24; going back gives 9, then 0 instead of -6.
    EXPECT_EQ(TextEntryDialog.files.firstRow, 15);
    Key(KeyCodePageDown);
    EXPECT_EQ(TextEntryDialog.files.firstRow, 24) << "held to count - 16";
    Key(KeyCodePageUp);
    Key(KeyCodePageUp);
    EXPECT_EQ(TextEntryDialog.files.firstRow, 0);
    // The digits follow the prefix, so the line reads AB120, which is row 20. The list scrolls to
    // put seven rows above it: 20 - 7 = 13.
    Keys("120");
    EXPECT_EQ(TextEntryDialog.files.firstRow, 20 - 7) << "the typed name's row comes into view";
}

TEST_F(TextEntryTest, APasswordIsNeverCopied)
{
    platform::SetClipboardBackEnd(nullptr);
    // A known text goes in first, so that copying the password, or clearing the clipboard, would
    // show as a change.
    ASSERT_EQ(platform::WriteClipboardText("before"), 1);
    Open(EntryTypePassword, nullptr, 0, nullptr);
    Keys("secret");
    Key(KeyCodeCopy);
    std::string clipboard;
    platform::ReadClipboardText(clipboard);
    EXPECT_EQ(clipboard, "before");
}

TEST_F(TextEntryTest, AStoredMessageIsSentAtOnce)
{
    SetDefaultMessageKeys();
    Open(EntryTypeText, nullptr, 0, nullptr);
    RequestStoredMessage(3);
    // The request alone sends nothing; the dialog's next frame picks it up, completes with the
    // message and closes, with no Enter pressed.
    MutableTextEntryDialog.header.frame(&MutableTextEntryDialog.header);
    ASSERT_EQ(Completions.size(), 1u);
    EXPECT_EQ(Completions[0].text, "good pass");
    EXPECT_FALSE(IsOpen());
}

TEST_F(TextEntryTest, UnsafePatternsAndNamesNeverReachTheFiles)
{
    Make("x");
    // A second conversion would make formatting read an argument that is not passed. The dialog
    // still opens, but with an empty pattern and no files listed.
    Open(EntryTypeSaveFile, nullptr, 0, "data\\lyt\\%s%d.lyt");
    EXPECT_EQ(TextEntryDialog.pattern[0], '\0') << "a pattern with another conversion is refused";
    EXPECT_EQ(TextEntryDialog.files.Count(), 0);
    Key(Escape);
    Open(EntryTypeSaveFile, nullptr, 0, Pattern);
    char path[256];
    EXPECT_EQ(DialogFilePath("../x", path, sizeof path), 0);
    EXPECT_EQ(DialogFilePath("..", path, sizeof path), 0);
    EXPECT_EQ(DialogFilePath("ok", path, sizeof path), 1);
    EXPECT_STREQ(path, "data\\lyt\\ok.lyt");
    EXPECT_EQ(DialogFilePath(std::string(300, 'a').c_str(), path, sizeof path), 0) << "too long for the path";
    // A file "x" exists, so had the typed name been reduced to "x", Enter would have asked about
    // overwriting. It completes at once instead.
    Keys("../x");
    Key(Enter);
    ASSERT_EQ(Completions.size(), 1u);
    EXPECT_EQ(Completions[0].text, "^sx") << "leading dots are dropped, separators kept as escapes";
}

// The command line opens at most once in half a second; a refused opening
// plays the refused-key sound.
TEST_F(TextEntryTest, TheCommandLineOpensAtMostTwiceASecond)
{
    // The sound hook is a lambda without captures and can reach only static storage; clearing it
    // keeps a repeated run from seeing earlier sounds.
    static std::vector<int> sounds;
    sounds.clear();
    ResetSessionTables();
    // The previous hooks are put back at the end, since the replacement would otherwise stay in
    // place for later tests.
    const RaceHooks kept = GetRaceHooks();
    RaceHooks hooks = kept;
    hooks.playInterfaceSound = [](int effect) { sounds.push_back(effect); };
    SetRaceHooks(hooks);
    platform::UseManualClock(5000);

    AskCommandLine(&asker, "/");
    ASSERT_TRUE(IsOpen());
    EXPECT_STREQ(EntryLine.text, "/");
    // The dialog is closed first, so the next refusal comes from the elapsed time and not from the
    // asker already having a child.
    CloseTextDialog();
    platform::AdvanceManualClock(400);
    AskCommandLine(&asker, nullptr);
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(sounds, std::vector<int>{3});
    // The clock now stands at 5501, which is 501 ms after the first opening but only 101 ms after
    // the refused one, so a refusal does not start the wait again.
    platform::AdvanceManualClock(101);
    AskCommandLine(&asker, nullptr);
    EXPECT_TRUE(IsOpen());
    EXPECT_STREQ(TextEntryDialog.title, GetText(TX_3a_entermsg));

    platform::UseRealClock();
    SetRaceHooks(kept);
    ResetSessionTables();
}

// The code-page button offers the ten pages in a list dialog over the
// entry dialog; the choice types from then on, held to the loaded pages.
TEST_F(TextEntryTest, TheCodePageChooserSetsTheKeyboardsPageWithinTheLoadedOnes)
{
    CodePage* pages = new CodePage[3]{};
    MutableCharacterMap.codePages = pages;
    MutableCharacterMap.codePageCount = 3;
    // Three pages are loaded, so row 1 selects page 1, while row 7 is held to the last loaded
    // page, 2.
    for (const int row : {1, 7}) {
        SCOPED_TRACE(row);
        Open(EntryTypeText, nullptr, 0, nullptr);
        TextDialogCommand(EntryCommandCodePage);
        ASSERT_EQ(MutableTextEntryDialog.header.child, &MutableChoiceDialog);
        EXPECT_EQ(MutableChoiceDialog.count, 10);
        EXPECT_STREQ(MutableChoiceDialog.title, GetText(TX_3g_seldefcp));
        EXPECT_STREQ(*MutableChoiceDialog.texts[9], GetText(TX_3h_cp_korea));
        ClearDisplayList();
        MutableChoiceDialog.frame(&MutableChoiceDialog);
        // Two other items precede the choices on the display list, which was cleared just before
        // so that its indices start at 0.
        const UiItem& choice = DisplayList.items[2 + row];
        choice.action(choice.owner, choice.param.Int(), choice.value.Int());
        EXPECT_EQ(InputCodePage, row < 3 ? row : 2);
        EXPECT_EQ(MutableTextEntryDialog.header.child, nullptr);
        EXPECT_EQ(CurrentScreen, &MutableTextEntryDialog.header) << "typing goes on in the entry dialog";
        // Closing the inner list gives back the entry dialog's state, not the asker's: a dialog
        // still counts as open and the mode stays 2.
        EXPECT_EQ(DialogOpen, 1);
        EXPECT_EQ(UiMode, 2);
        CloseTextDialog();
    }
    // The test owns the pages, so the character map lets go of them before they are deleted;
    // otherwise TearDown's reset would find a dangling pointer.
    MutableCharacterMap.codePages = nullptr;
    MutableCharacterMap.codePageCount = 0;
    delete[] pages;
}

// The dialog's own buttons on the display list, each clicked as the
// pointer handling does: the sort buttons order the list, a row fills the
// line and brings Rename and Delete, which change the folder after their
// question, and cancel closes.
class TextEntryItemsTest : public TextEntryTest {
protected:
    // The list is cleared first, or buttons from an earlier frame could still be found and
    // clicked.
    static void Frame()
    {
        ClearDisplayList();
        MutableTextEntryDialog.header.frame(&MutableTextEntryDialog.header);
    }
    // The dialog's button with the caption; null when none shows.
    static const UiItem* Button(const std::string& caption)
    {
        // The first match wins. The result points into the display list, so it has to be used
        // before the next Frame.
        for (int i = 0; i < DisplayList.count; ++i) {
            const UiItem& item = DisplayList.items[i];
            const bool button = item.kind == UiButton || item.kind == UiParamButton;
            if (button && item.owner != nullptr && item.text.Text() != nullptr && caption == item.text.Text())
                return &item;
        }
        return nullptr;
    }
    // A frame is drawn before the search but not after the action, so a test that then looks for
    // buttons has to call Frame or Rows itself.
    static void Click(const std::string& caption)
    {
        Frame();
        const UiItem* item = Button(caption);
        ASSERT_NE(item, nullptr) << caption;
        constexpr int PressLeft = 1;
        // A plain button's action is given the mouse button pressed, while a parameter button's is
        // given its own stored parameter.
        item->action(item->owner, item->kind == UiButton ? PressLeft : item->param.Int(), item->value.Int());
    }
    // The captions of the file rows, top to bottom.
    static std::vector<std::string> Rows()
    {
        Frame();
        std::vector<std::string> rows;
        for (int i = 0; i < DisplayList.count; ++i) {
            const UiItem& item = DisplayList.items[i];
            // File rows are told from the other plain buttons by their position, with 0.001 of
            // slack for float rounding.
            if (item.kind == UiButton && item.y1 >= -0.11f - 0.001f && item.owner != nullptr)
                rows.push_back(item.text.Text());
        }
        return rows;
    }
    // The date is set after the file is written, because writing would renew it. Ages of whole
    // days make the date order certain.
    void MakeAged(const std::string& name, int daysOld)
    {
        Make(name);
        std::filesystem::last_write_time(folder.Path() + "/data/lyt/" + name + ".lyt",
                                         std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * daysOld));
    }
};

TEST_F(TextEntryItemsTest, ClicksSortRenameDeleteAndAnswer)
{
    MakeAged("alpha", 1);
    MakeAged("bravo", 3);
    MakeAged("charlie", 2);
    Open(EntryTypeSaveFile);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"alpha", "bravo", "charlie"})) << "a new name: sorted by name";
    // This refers to the frame that Rows just drew, so the panel is checked before anything draws
    // again. Three rows put its lower edge at 0.06 * 3 - 0.09 = 0.09.
    const UiItem& panel = DisplayList.items[0];
    EXPECT_EQ(panel.owner, nullptr);
    EXPECT_FLOAT_EQ(panel.y2, 0.06f * 3 - 0.09f) << "the panel holds the rows";
    EXPECT_EQ(Button(GetText(TX_3g_rename_b)), nullptr) << "no row shows the typed name";
    EXPECT_NE(Button(InputCodePageName(0)), nullptr) << "the code-page button instead";

    Click(GetText(TX_3a_datesort));
    // Newest first: the ages are 1, 2 and 3 days.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"alpha", "charlie", "bravo"}));
    Click("bravo");
    EXPECT_STREQ(EntryLine.text, "bravo");
    Frame();
    EXPECT_EQ(Button(InputCodePageName(0)), nullptr) << "rename and delete stand in its place";

    Click(GetText(TX_3g_rename_b));
    EXPECT_EQ(TextEntryDialog.state, EntryStateRenaming);
    Clear();
    Keys("delta");
    Click(GetText(TX_3a_capitlok));
    EXPECT_FALSE(Exists("bravo"));
    EXPECT_TRUE(Exists("delta"));
    // Renaming keeps the file's write time, so "delta" takes the last place that "bravo" had in
    // date order.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"alpha", "charlie", "delta"}));

    Click("charlie");
    Click(GetText(TX_3a_del_butt));
    EXPECT_EQ(TextEntryDialog.state, EntryStateConfirmDelete);
    Frame();
    EXPECT_EQ(Button(GetText(TX_3a_capitlok)), nullptr) << "only yes and no";
    Click(GetText(TX_3a_smallyes));
    EXPECT_FALSE(Exists("charlie"));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"alpha", "delta"}));

    Click("alpha");
    Click(GetText(TX_3a_capitlok));
    EXPECT_EQ(TextEntryDialog.state, EntryStateConfirmOverwrite);
    // "No" returns to editing without a completion, so Cancel afterwards closes the dialog with
    // nothing handed on.
    Click(GetText(TX_3a_small_no));
    EXPECT_EQ(TextEntryDialog.state, EntryStateEditing);
    Click(GetText(TX_3a_cancelbt));
    EXPECT_FALSE(IsOpen());
    EXPECT_TRUE(Completions.empty());
}

// The OK button hands the typed text on with the dialog's value.
TEST_F(TextEntryItemsTest, OkAcceptsWithTheValue)
{
    Open(EntryTypeText, "note");
    Click(GetText(TX_3a_capitlok));
    ASSERT_EQ(Completions.size(), 1u);
    EXPECT_EQ(Completions[0].text, "note");
    // The button passes on the same 7 that Open gave the dialog, just as Enter does.
    EXPECT_EQ(Completions[0].value, 7);
}

} // namespace
