// The replay browser: a menu screen listing the replay files of both kinds
// by name or date, with a summary of the selected one beside the list; a
// second click (or Enter) hands the replay to the screen that opened the
// browser for playback, and the browser closes. The selected replay can be
// deleted or renamed on disk. The kind of list, its order and the replay
// viewed last are remembered, so the browser reopens where it was left.
#include <cstdio>
#include <cstring>

#include "net/local.h"
#include "net/replay_browser.h"
#include "ui/services.h"

namespace {

// The 35 rows of 0.05 starting at -0.875 end at 0.875, just above the kind tabs at 0.9. Changing
// the row count or height must keep that sum clear of the tabs.
constexpr int VisibleRows = 35;
constexpr float RowsTop = -0.875f, RowHeight = 0.05f;
// The name column runs to KindX1 when the kind column is shown and to NameX2 otherwise; the date
// column gives up its last part to the scroll bar when there is one.
constexpr float NameX1 = 0.2f, KindX1 = 0.65f, NameX2 = 0.75f, DateX2 = 0.95f;
constexpr float ScrollBarX1 = 0.925f, ScrollBarX2 = 0.95f;
constexpr float SortY1 = -0.95f, SortY2 = -0.9f;
constexpr float TabsY1 = 0.9f, TabsY2 = 0.95f;
// Four edges bound three tabs: the tab of a kind spans TabEdges[kind] to TabEdges[kind + 1], so a
// further list kind needs a further edge.
constexpr float TabEdges[] = {0.2f, 0.45f, 0.7f, 0.95f};
// The summary stands below the message lines that the title leaves room for.
constexpr float SummaryX1 = -0.95f, SummaryX2 = 0.15f, SummaryTop = -0.55f, SummaryLineStep = 0.05f;
constexpr float DeleteX1 = -0.2f, RenameX1 = -0.05f, RenameX2 = 0.1f;
constexpr float PlayY1 = 0.675f, PlayY2 = 0.825f, PlayX2 = -0.75f;

// List kinds: every replay, single-player only, multiplayer only.
enum : int { ListAll = 0, ListSpr = 1, ListMpr = 2 };
// Values of the buttons beside the summary.
enum : int { SummaryDelete = 0, SummaryRename = 1 };

// Outlives any single browser. The handlers change it first and then call RefreshReplayList, which
// builds the list from it.
ReplayBrowserMemory Memory;

// Allocated by OpenReplayBrowser and deleted by its own frame function once it is no longer alive.
// The summary describes the row in files.selection, so the two change together. Either callback
// may be null.
struct ReplayBrowser : Screen {
    FileList files;
    TextPage summary;
    void (*chooseSpr)(const char*) = nullptr;
    void (*chooseMpr)(const char*) = nullptr;
};
// The open browser; null when none. Lives while the browser is open.
ReplayBrowser* OpenBrowser = nullptr;

// The cast is unchecked: it holds only for handlers and callbacks that are given a ReplayBrowser
// as their screen.
ReplayBrowser& BrowserOf(Screen* screen) { return *static_cast<ReplayBrowser*>(screen); }

// The kind of a file rests on the fromSecond mark alone, so every scan in RefreshReplayList has to
// leave that mark right for its kind of list.
int KindOf(const FileEntry& entry) { return entry.fromSecond ? ReplayKindMpr : ReplayKindSpr; }

// Returns null when nothing is selected (selection -1) or the index is outside the list. The
// pointer goes into files.entries, so it must not be used after a rescan of the list.
const FileEntry* Selected(const ReplayBrowser& browser)
{
    const FileList& files = browser.files;
    return files.selection >= 0 && files.selection < files.Count() ? &files.entries[size_t(files.selection)] : nullptr;
}

// The row must exist; both callers check it against the count first. The page is emptied before
// DescribeReplay fills it, and the choice is remembered so that the next refresh finds the same
// replay again.
void SelectReplayRow(ReplayBrowser& browser, int row)
{
    InitTextPage(browser.summary, 1);
    browser.files.selection = row;
    const FileEntry& entry = browser.files.entries[size_t(row)];
    LastViewedReplay(KindOf(entry), entry.name);
    DescribeReplay(browser.summary, KindOf(entry), entry.name);
}

// Lists the replays of the remembered kind in the remembered order and
// selects the replay viewed last, scrolled into view.
void RefreshReplayList(ReplayBrowser& browser)
{
    FileList& files = browser.files;
    switch (Memory.listKind) {
    case ListSpr: ScanFileList(files, SprListPattern, Memory.sortOrder, ReplayListNameSize, nullptr, 0, nullptr, 0); break;
    case ListMpr:
        ScanFileList(files, MprListPattern, Memory.sortOrder, ReplayListNameSize, nullptr, 0, nullptr, 0);
        MarkAllFiles(files);
        break;
    default: {
        ScanFileList(files, SprListPattern, Memory.sortOrder, ReplayListNameSize, nullptr, 0, MprListPattern, 0);
        // The file list marks the second pattern's files only when the
        // first matched any; without single-player files all are multiplayer.
        FileList single;
        if (ScanFileList(single, SprListPattern, FileSortByName, ReplayListNameSize, nullptr, 0, nullptr, 0) == 0)
            MarkAllFiles(files);
        break;
    }
    }
    // Row numbers of the former list mean nothing in the new one. If the remembered replay is not
    // found below, nothing stays selected and the summary stays empty.
    files.firstRow = 0;
    files.selection = -1;
    InitTextPage(browser.summary, 1);
    for (int row = 0; row < files.Count(); ++row) {
        const FileEntry& entry = files.entries[size_t(row)];
        // The kind is compared as well as the name, because in the mixed list a single-player and
        // a multiplayer replay can bear the same name.
        if (KindOf(entry) != Memory.lastKind || !EqualsNoCase(entry.name, Memory.lastName))
            continue;
        SelectReplayRow(browser, row);
        // Puts a selection beyond the first page on the bottom row: row 40 gives first row 40 - 34
        // = 6, so rows 6 to 40 show.
        if (row >= VisibleRows)
            files.firstRow = row - (VisibleRows - 1);
        break;
    }
}

// Hands the selected replay to the opener's callback of its kind and
// closes the browser.
void PlaySelectedReplay(ReplayBrowser& browser)
{
    const FileEntry* entry = Selected(browser);
    if (!entry)
        return;
    // A name that is too long is refused with an error and the browser stays open, so that the
    // replay can be renamed.
    if (std::strlen(entry->name) > size_t(LongestReplayName)) {
        PrintError(GetText(TX_3a_namelong));
        return;
    }
    // The callback receives a local copy that ends with this function, so it must copy the name
    // itself if it needs it later.
    char name[ReplayListNameSize];
    CopyFixedString(name, entry->name, sizeof name);
    void (*choose)(const char*) = KindOf(*entry) == ReplayKindMpr ? browser.chooseMpr : browser.chooseSpr;
    if (choose)
        choose(name);
    // The browser closes even when no callback is set for the kind. The callback runs first, so it
    // must leave the browser in existence.
    CloseScreen(&browser);
}

// Clicking the row that is already selected plays it, however long ago the first click was;
// another row is only selected.
void OnReplayRow(Screen* screen, int, int row)
{
    ReplayBrowser& browser = BrowserOf(screen);
    if (row < 0 || row >= browser.files.Count())
        return;
    if (row == browser.files.selection)
        PlaySelectedReplay(browser);
    else
        SelectReplayRow(browser, row);
}

void OnSortButton(Screen* screen, int, int order)
{
    // Any value other than the name order counts as the time order, so the memory holds one of the
    // two.
    Memory.sortOrder = order == FileSortByName ? FileSortByName : FileSortByTime;
    RefreshReplayList(BrowserOf(screen));
}

void OnKindTab(Screen* screen, int, int kind)
{
    Memory.listKind = kind == ListSpr || kind == ListMpr ? kind : ListAll;
    RefreshReplayList(BrowserOf(screen));
}

// The dialog carries no file name, so the selection is looked up again here. After a deletion the
// remembered name normally matches no file, and the refresh leaves nothing selected.
void OnDeleteAccepted(Screen* screen, int, int)
{
    ReplayBrowser& browser = BrowserOf(screen);
    const FileEntry* entry = Selected(browser);
    if (!entry)
        return;
    if (DeleteReplayFile(KindOf(*entry), entry->name) != ReplayFileDone) {
        ShowMessageBox(&browser, GetText(TX_3g_repnodel));
        return;
    }
    RefreshReplayList(browser);
}

// The typed name as plain text.
void PlainName(const char* typed, char (&name)[EntryLineSize]) { ParseCaretText(nullptr, name, sizeof name, typed, 0); }

// The refusals leave the list as it was, so the selection stays and the user can try again.
void OnRenameEntered(Screen* screen, const char* typed, int)
{
    ReplayBrowser& browser = BrowserOf(screen);
    const FileEntry* entry = Selected(browser);
    if (!entry)
        return;
    char name[EntryLineSize];
    PlainName(typed, name);
    const int kind = KindOf(*entry);
    switch (RenameReplayFile(kind, entry->name, name)) {
    case ReplayFileDone:
        // The new name is remembered before the refresh, which then selects the renamed replay at
        // its new place in the order. The other way round the refresh would look for the old name.
        // The entry pointer is stale after the refresh, hence the return.
        LastViewedReplay(kind, name);
        RefreshReplayList(browser);
        return;
    case ReplayFileUnnamed: ShowMessageBox(&browser, GetText(TX_3g_repnonam)); return;
    case ReplayFileNameTooLong: ShowMessageBox(&browser, GetText(TX_3a_namelong)); return;
    case ReplayFileBadName: ShowMessageBox(&browser, GetText(TX_3a_invalchr)); return;
    case ReplayFileNameUsed: ShowMessageBox(&browser, GetMessageText(33)); return;
    default: ShowMessageBoxLines(&browser, GetText(TX_3a_nornmspr), entry->name); return;
    }
}

// Serves both buttons, told apart by their value. Nothing on disk changes here: the work is done
// in OnDeleteAccepted or OnRenameEntered once the user has answered.
void OnSummaryButton(Screen* screen, int, int button)
{
    ReplayBrowser& browser = BrowserOf(screen);
    const FileEntry* entry = Selected(browser);
    if (!entry)
        return;
    if (button == SummaryDelete)
        OpenConfirmDialog(&browser, OnDeleteAccepted, GetText(TX_3g_deletrep), entry->name, 0, 0,
                          DialogYesNoPlainSecond);
    else
        OpenTextEntry(&browser, OnRenameEntered, GetText(TX_3g_newnmrep), ReplayListNameSize, 0, entry->name, 0,
                      EntryTypeName, nullptr);
}

const ColourRecord* ChoiceColour(bool chosen)
{
    return InterfaceColour(chosen ? UiColour::TextSelected : UiColour::TextUnselected);
}

void AddReplayRows(ReplayBrowser& browser)
{
    FileList& files = browser.files;
    const int count = files.Count();
    const bool scrolls = count > VisibleRows;
    // The scroll bar holds the address of firstRow, and the list may have changed length, so the
    // value is brought into range on each pass: with 50 files it stays within 0 to 15. A list that
    // fits starts at row 0.
    files.firstRow = scrolls ? Clamp(files.firstRow, 0, count - VisibleRows) : 0;
    const float dateX2 = scrolls ? ScrollBarX1 : DateX2;
    const bool showKind = Memory.listKind == ListAll;
    for (int shown = 0; shown < VisibleRows && files.firstRow + shown < count; ++shown) {
        const int row = files.firstRow + shown;
        const FileEntry& entry = files.entries[size_t(row)];
        const float top = RowsTop + RowHeight * float(shown);
        const ColourRecord* colour = ChoiceColour(row == files.selection);
        // Only the name cell is a button. Its value is the index in the whole list, not the
        // position on screen, which is what OnReplayRow expects.
        AddUiItemUntranslated(&browser, NameX1, top, showKind ? KindX1 : NameX2, top + RowHeight, UiWord(row),
                              UiWord(entry.name), UiWord(0), UiWord(0), UiTextButtonLeft, colour, OnReplayRow);
        // The kind column appears only in the mixed list; in the others the name takes its width.
        if (showKind)
            AddUiItem(nullptr, KindX1, top, NameX2, top + RowHeight, UiWord(),
                      UiWord(GetText(KindOf(entry) == ReplayKindMpr ? TX_3a_namemprs : TX_3a_namesprs)), UiWord(0),
                      UiWord(), UiLabel, colour, nullptr);
        AddUiItemUntranslated(nullptr, NameX2, top, dateX2, top + RowHeight, UiWord(), UiWord(entry.dateText),
                              UiWord(0), UiWord(), UiLabel, colour, nullptr);
    }
    if (scrolls)
        DrawScrollBar(&browser, NameX1, ScrollBarX1, RowsTop, ScrollBarX2, RowsTop + RowHeight * VisibleRows,
                      &files.firstRow, VisibleRows, count);
}

void AddListButtons(ReplayBrowser& browser)
{
    const bool byDate = Memory.sortOrder == FileSortByTime;
    AddUiItem(&browser, NameX1, SortY1, NameX2, SortY2, UiWord(FileSortByName), UiWord(GetText(TX_3a_namesort)),
              UiWord(0), UiWord(), UiButton, ChoiceColour(!byDate), OnSortButton);
    AddUiItem(&browser, NameX2, SortY1, DateX2, SortY2, UiWord(FileSortByTime), UiWord(GetText(TX_3a_datesort)),
              UiWord(0), UiWord(), UiButton, ChoiceColour(byDate), OnSortButton);
    // Indexed by list kind, so the order must follow ListAll, ListSpr, ListMpr.
    const TextId tabs[] = {TX_3g_all_caps, TX_3a_namesprs, TX_3a_namemprs};
    for (int kind = ListAll; kind <= ListMpr; ++kind)
        AddUiItem(&browser, TabEdges[kind], TabsY1, TabEdges[kind + 1], TabsY2, UiWord(kind),
                  UiWord(GetText(tabs[kind])), UiWord(0), UiWord(), UiButton, ChoiceColour(kind == Memory.listKind),
                  OnKindTab);
}

// The summary's box and lines, with the delete and rename buttons under it.
void AddSummary(ReplayBrowser& browser)
{
    // A replay without summary lines gets neither the box nor the delete and rename buttons.
    const int lines = CountTextPageLines(browser.summary);
    if (lines == 0)
        return;
    // The box grows with the text: 10 lines end at -0.55 + 0.5 + 0.02 = -0.03, and the buttons
    // then start at -0.02.
    const float bottom = SummaryTop + float(lines) * SummaryLineStep + 0.02f;
    AddUiItem(nullptr, SummaryX1, SummaryTop - 0.02f, SummaryX2, bottom, UiWord(), UiWord(""), UiWord(0), UiWord(2),
              UiTextButtonLeft, nullptr, nullptr);
    for (int i = 0; i < lines; ++i) {
        const float y = SummaryTop + float(i) * SummaryLineStep;
        AddUiItemUntranslated(nullptr, SummaryX1 + 0.02f, y, SummaryX2, y + SummaryLineStep, UiWord(),
                              UiWord(browser.summary.lines[i]), UiWord(0), UiWord(), UiPlainLabel,
                              InterfaceColour(UiColour::TextUnselected), nullptr);
    }
    const float y = bottom + 0.01f;
    AddUiItem(&browser, DeleteX1, y, RenameX1, y + RowHeight, UiWord(SummaryDelete), UiWord(GetText(TX_3a_del_butt)),
              UiWord(0), UiWord(), UiButton, ChoiceColour(false), OnSummaryButton);
    AddUiItem(&browser, RenameX1, y, RenameX2, y + RowHeight, UiWord(SummaryRename), UiWord(GetText(TX_3g_rename_b)),
              UiWord(0), UiWord(), UiButton, ChoiceColour(false), OnSummaryButton);
}

const char* BrowserTitle()
{
    switch (Memory.listKind) {
    case ListSpr: return "Single Player Replays";
    case ListMpr: return "Multiplayer Replays";
    default: return GetText(TX_3g_repl_sel);
    }
}

// Runs the open browser for one frame and frees it after closing. A null return means that the
// screen has been deleted and its pointer must not be used again.
Screen* ReplayBrowserFrame(Screen* screen)
{
    ReplayBrowser* browser = static_cast<ReplayBrowser*>(screen);
    if (!browser->alive) {
        // Cleared only if it still points to this browser, so that the end of an old one does not
        // hide a newer one.
        if (OpenBrowser == browser)
            OpenBrowser = nullptr;
        delete browser;
        return nullptr;
    }
    StepChildScreen(browser);
    // While the screen is busy, none of the browser's own items are added.
    if (ScreenFrameBusy(browser))
        return browser;
    AddScreenTitle(BrowserTitle(), 0, 1);
    AddReplayRows(*browser);
    AddListButtons(*browser);
    // Checked after the rows are added; without a selection there is no play button and no
    // summary.
    if (Selected(*browser)) {
        AddUiItem(browser, -1.0f, PlayY1, PlayX2, PlayY2, UiWord(0), UiWord(GetText(TX_3g_play_btn)), UiWord(0),
                  UiWord(), UiBottomButton, InterfaceColour(UiColour::ButtonGreen),
                  [](Screen* owner, int, int) { PlaySelectedReplay(BrowserOf(owner)); });
        AddSummary(*browser);
    }
    AddBackButton(browser, 0, [](Screen* owner, int, int) { CloseScreen(owner); }, GetText(TX_3a_cancelbt));
    return browser;
}

// Enter plays the selection and O opens the command line on "/"; the
// other keys are those of every menu.
void ReplayBrowserKey(Screen* screen, int code)
{
    // Without a selection Enter does nothing, as PlaySelectedReplay returns at once.
    if (code == 13)
        PlaySelectedReplay(BrowserOf(screen));
    else if (code == 'O')
        AskCommandLine(screen, "/");
    else
        DefaultScreenKey(screen, code);
}

} // namespace

const ReplayBrowserMemory& ReplayBrowserState = Memory;

// A browser that is open keeps its present list until its next refresh.
void ResetReplayBrowser() { Memory = {}; }

// Sets which replay the next refresh selects. A null name is stored as an empty one, and any kind
// but multiplayer as single-player.
void LastViewedReplay(int kind, const char* name)
{
    Memory.lastKind = kind == ReplayKindMpr ? ReplayKindMpr : ReplayKindSpr;
    CopyFixedString(Memory.lastName, name ? name : "", sizeof Memory.lastName);
}

Screen* OpenReplayBrowser(Screen* parent, void (*chooseSpr)(const char*), void (*chooseMpr)(const char*))
{
    if (parent == nullptr)
        return nullptr;
    // A parent has one child at a time: the existing child is returned, whatever screen it is, and
    // the callbacks passed here are dropped.
    if (parent->child != nullptr)
        return parent->child;
    ReplayBrowser* browser = new ReplayBrowser;
    InitScreen(browser, parent, ReplayBrowserFrame, ReplayBrowserKey, DefaultScreenMouse, nullptr, 1);
    browser->chooseSpr = chooseSpr;
    browser->chooseMpr = chooseMpr;
    OpenBrowser = browser;
    // The list is filled before the browser becomes the current screen, so its first frame already
    // has the rows and the remembered selection.
    RefreshReplayList(*browser);
    SetCurrentScreen(browser);
    return OpenChildScreen(parent, browser);
}

// False while a dialog or text entry stands over the browser as its child, and once the browser is
// closing but not yet deleted.
int IsReplayBrowserIdle() { return OpenBrowser != nullptr && OpenBrowser->alive && OpenBrowser->child == nullptr; }
