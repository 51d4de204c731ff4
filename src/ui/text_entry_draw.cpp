// The text-entry dialog's items on the display list: the panel, the title
// or question, the typed line with its caret (bullets for a password), the
// answer buttons, and while editing the listed files with their sort,
// rename and delete buttons, the colour swatches, the on-screen keyboard,
// the code-page, keyboard and input-method buttons and the input method's
// notice and candidate list. The buttons call the dialog's own answers and
// commands (text_entry_dialog.cpp).
#include <algorithm>
#include <cstdio>

#include "graphics/services.h"
#include "ui/local.h"

namespace {

// The panel's grey and the black of its texts.
constexpr ColourRecord PanelGrey{148, 148, 148, 0};
constexpr ColourRecord TextBlack{0, 0, 0, 0};
// The caret-code colour of the typed line (green).
constexpr int LineColour = 2;
constexpr int NoCaret = -1;

constexpr float PanelLeft = -0.42f, PanelRight = 0.42f, PanelTop = -0.47f;
constexpr float TitleTop = -0.45f, LineTop = -0.37f, ButtonsTop = -0.29f, ButtonsBottom = -0.21f;
// The small buttons between cancel and OK: rename over delete, or the
// code-page, input-method and keyboard buttons.
constexpr float SmallButtonsBottom = -0.25f;
constexpr float ListLeft = -0.4f, ListRight = 0.4f, DateLeft = 0.1f;
constexpr float SortTop = -0.19f, SortBottom = -0.13f, RowsTop = -0.11f, RowHeight = 0.06f;
constexpr float ScrollBarWidth = 0.025f;
// The panel's bottom under a file list: 0.09 above the rows' end.
constexpr float RowsPanelGap = 0.09f;
// The panel's bottom without a list, under the keyboard and under its
// trail page.
constexpr float ShortPanelBottom = -0.19f, KeyboardPanelBottom = 0.46f, TrailPanelBottom = 1.0f;

// The colour swatches shown while Ctrl is held.
constexpr float SwatchLeft = -0.1f, SwatchStep = 0.0222f, SwatchTop = -0.24f;
constexpr int SwatchCount = EntryOwnColour + 1;

// The on-screen keyboard: 14 rows of 16 cells for the bytes 32 to 255, and
// 12 rows for a lead byte's trail bytes 0x40 to 0xFF.
constexpr float KeyLeft = -0.35f, KeyTop = -0.19f, KeyWidth = 0.04375f, KeyHeight = 0.045f, TrailTop = 0.45f;
constexpr int KeyColumns = 16, FirstKeyByte = 32, LastKeyByte = 255, FirstTrailByte = 0x40;
// A byte without a glyph shows this slot: none, in a big-coloured cell.
constexpr int BlankKeyGlyph = GlyphSlotCount;
constexpr int NoGlyphSlot = 95;
// The flags a kind 54 cell carries besides the byte's own: a lead and
// trail pair of the keyboard's page.
constexpr int KeyPairFlag = 0x80;
// The symbol page's arrows on the keyboard button: shown, hidden.
constexpr const char* KeyboardShownText = "\xB9";
constexpr const char* KeyboardHiddenText = "\xBA";
// The keyboard's code pages that an input method serves.
constexpr int JapanesePage = 4, TraditionalChinesePage = 7, SimplifiedChinesePage = 8, KoreanPage = 9;

// The input method's notice and candidate list, right of the panel.
constexpr float NoticeLeft = -0.13f, NoticeRight = 0.13f, NoticeTop = -0.25f, NoticeBottom = -0.21f;
constexpr float CandidateNumberLeft = 0.42f, CandidateLeft = 0.47f, CandidatesTop = -0.47f;
constexpr float CandidateTextSize = 0.0255f, CandidateMinWidth = 0.1f;

Screen* Owner() { return &MutableTextEntryDialog.header; }
const ColourRecord* Colour(UiColour which) { return InterfaceColour(which); }

bool Editing(const TextEntryDialogRecord& dialog)
{
    return dialog.state == EntryStateEditing || dialog.state == EntryStateRenaming;
}
bool FileType(int type) { return type >= EntryTypeLoadFile && type <= EntryTypeSaveFile; }

// The buttons' actions: kind 4 answers carry the answer as value and
// param, kind 0 and 2 commands the command as value.
void OnAnswerButton(Screen*, int, int answer) { TextDialogAnswer(answer); }
void OnCommandButton(Screen*, int, int command) { TextDialogCommand(command); }
void OnFileRowButton(Screen*, int, int row) { OnDialogFileRow(row); }
void OnKeyCell(Screen*, int, int byte) { TypeDialogKeyboardByte(byte); }
void OnTrailCell(Screen*, int, int trail) { TypeDialogKeyboardPair(trail); }

const char* StateTitle(const TextEntryDialogRecord& dialog)
{
    switch (dialog.state) {
    case EntryStateRenaming: return GetText(TX_3g_newnamef);
    case EntryStateConfirmDelete: return GetText(TX_3g_deleteex);
    case EntryStateConfirmOverwrite: return GetText(TX_3a_overwrex);
    case EntryStateNameExists: return GetText(TX_3g_filealre);
    case EntryStateFileNotFound: return GetText(TX_3g_cnotfind);
    case EntryStateNoName: return GetText(TX_3a_nosvnonm);
    default: return dialog.title;
    }
}

// The extra page of the selected lead byte; null when none is selected or
// its page does not exist.
const ExtraPage* SelectedTrailPage(const TextEntryDialogRecord& dialog)
{
    if (dialog.selectedLead == 0 || InputCodePage >= CharacterMap.codePageCount)
        return nullptr;
    const CharEntry& lead = CharacterMap.codePages[InputCodePage].chars[dialog.selectedLead - FirstKeyByte];
    if ((lead.flags & CharLeadWithPage) == 0 || lead.glyph >= CharacterMap.extraPageCount)
        return nullptr;
    return &CharacterMap.extraPages[lead.glyph];
}

int ShownFileRows(const TextEntryDialogRecord& dialog) { return std::min(dialog.files.Count(), EntryVisibleFiles); }

float PanelBottom(const TextEntryDialogRecord& dialog)
{
    if (!Editing(dialog))
        return ShortPanelBottom;
    if (dialog.keyboardShown)
        return SelectedTrailPage(dialog) != nullptr ? TrailPanelBottom : KeyboardPanelBottom;
    if (dialog.pattern[0] != 0 && dialog.files.Count() > 0)
        return RowHeight * static_cast<float>(ShownFileRows(dialog)) - RowsPanelGap;
    return ShortPanelBottom;
}

void AddPanelAndTitle(const TextEntryDialogRecord& dialog)
{
    AddUiItem(nullptr, PanelLeft, PanelTop, PanelRight, PanelBottom(dialog), UiWord(), UiWord(""), UiWord(0),
              UiWord(), UiParamButton, &PanelGrey, nullptr);
    AddUiItem(nullptr, PanelLeft, TitleTop, PanelRight, LineTop, UiWord(), UiWord(StateTitle(dialog)), UiWord(NoCaret),
              UiWord(), UiCentredText, &TextBlack, nullptr);
}

void AddTypedLine(const TextEntryDialogRecord& dialog)
{
    if (dialog.state == EntryStateNoFiles) {
        AddUiItem(nullptr, PanelLeft, LineTop, PanelRight, ButtonsTop, UiWord(), UiWord(GetText(TX_3g_nofilesl)),
                  UiWord(NoCaret), UiWord(), UiCentredText, &TextBlack, nullptr);
        return;
    }
    const int caret = Editing(dialog) ? EntryLine.caretTextPosition : NoCaret;
    const int kind = dialog.type == EntryTypePassword ? UiPasswordText : UiCentredText;
    AddUiItemUntranslated(nullptr, PanelLeft, LineTop, PanelRight, ButtonsTop, UiWord(), UiWord(EntryLine.text),
                          UiWord(caret), UiWord(), kind, &StandardColours[LineColour], nullptr);
}

void AddAnswerButton(float x1, float x2, TextId text, UiColour colour, int answer)
{
    AddUiItem(Owner(), x1, ButtonsTop, x2, ButtonsBottom, UiWord(answer), UiWord(GetText(text)), UiWord(answer),
              UiWord(), UiParamButton, Colour(colour), OnAnswerButton);
}

void AddAnswerButtons(const TextEntryDialogRecord& dialog)
{
    const int accept = dialog.value + 1;
    switch (dialog.state) {
    case EntryStateConfirmDelete:
    case EntryStateConfirmOverwrite:
        AddAnswerButton(-0.35f, -0.15f, TX_3a_small_no, UiColour::ButtonRed, 0);
        AddAnswerButton(0.15f, 0.35f, TX_3a_smallyes, UiColour::ButtonGreen, accept);
        return;
    case EntryStateEditing:
    case EntryStateRenaming:
        AddAnswerButton(-0.35f, -0.15f, TX_3a_cancelbt, UiColour::ButtonRed, 0);
        AddAnswerButton(0.15f, 0.35f, TX_3a_capitlok, UiColour::ButtonGreen, accept);
        return;
    default: AddAnswerButton(-0.13f, 0.13f, TX_3a_capitlok, UiColour::ButtonGreen, 1); return;
    }
}

// The typing colours 0..7 and the line's own colour, the current one
// marked.
void AddColourSwatches()
{
    static const char Mark[] = "";
    for (int colour = 0; colour < SwatchCount; ++colour) {
        const float x1 = SwatchLeft + SwatchStep * static_cast<float>(colour);
        const ColourRecord* record = colour < EntryOwnColour ? &StandardColours[colour] : &PanelGrey;
        AddUiItem(Owner(), x1, SwatchTop, x1 + SwatchStep, ButtonsBottom, UiWord(colour),
                  UiWord(colour == EntryLine.typingColour ? Mark : nullptr), UiWord(0), UiWord(), UiMarkBox, record,
                  OnCommandButton);
    }
}

void AddSortButtons(const TextEntryDialogRecord& dialog)
{
    const ColourRecord* byName = Colour(dialog.sortByDate ? UiColour::TextUnselected : UiColour::TextSelected);
    const ColourRecord* byDate = Colour(dialog.sortByDate ? UiColour::TextSelected : UiColour::TextUnselected);
    if (!FileType(dialog.type)) {
        AddUiItem(Owner(), -0.35f, SortTop, 0.35f, SortBottom, UiWord(EntryCommandSortByName),
                  UiWord(GetText(TX_3a_namesort)), UiWord(0), UiWord(), UiButton, byName, OnCommandButton);
        return;
    }
    AddUiItem(Owner(), ListLeft, SortTop, DateLeft, SortBottom, UiWord(EntryCommandSortByName),
              UiWord(GetText(TX_3a_namesort)), UiWord(0), UiWord(), UiButton, byName, OnCommandButton);
    AddUiItem(Owner(), DateLeft, SortTop, ListRight, SortBottom, UiWord(EntryCommandSortByDate),
              UiWord(GetText(TX_3a_datesort)), UiWord(0), UiWord(), UiButton, byDate, OnCommandButton);
}

// The visible rows of the file list, the typed name's rows selected; for
// the file types each row's date beside its name. Returns 1 when a row
// shows the typed name.
int AddFileRows(TextEntryDialogRecord& dialog)
{
    FileList& files = dialog.files;
    const bool scrolled = files.Count() > EntryVisibleFiles;
    const float right = scrolled ? ListRight - ScrollBarWidth : ListRight;
    const float nameRight = FileType(dialog.type) ? DateLeft : right;
    int typedShown = 0;
    for (int row = 0; row < EntryVisibleFiles && files.firstRow + row < files.Count(); ++row) {
        const int index = files.firstRow + row;
        const FileEntry& entry = files.entries[static_cast<size_t>(index)];
        const float y1 = RowsTop + RowHeight * static_cast<float>(row);
        const bool typed = EqualsNoCase(entry.name, EntryLine.text);
        typedShown |= typed ? 1 : 0;
        const ColourRecord* colour = Colour(typed ? UiColour::TextSelected : UiColour::TextUnselected);
        AddUiItemUntranslated(Owner(), ListLeft, y1, nameRight, y1 + RowHeight, UiWord(index), UiWord(entry.name),
                              UiWord(0), UiWord(), UiButton, colour, OnFileRowButton);
        if (FileType(dialog.type))
            AddUiItemUntranslated(nullptr, DateLeft, y1, right, y1 + RowHeight, UiWord(), UiWord(entry.dateText),
                                  UiWord(0), UiWord(), UiLabel, colour, nullptr);
    }
    if (scrolled)
        DrawScrollBar(Owner(), ListLeft, right, RowsTop, ListRight,
                      RowsTop + RowHeight * static_cast<float>(EntryVisibleFiles), &files.firstRow,
                      EntryVisibleFiles, files.Count());
    return typedShown;
}

void AddRenameAndDelete()
{
    const ColourRecord* colour = Colour(UiColour::TextUnselected);
    AddUiItem(Owner(), -0.13f, ButtonsTop, 0.13f, SmallButtonsBottom, UiWord(EntryCommandRename),
              UiWord(GetText(TX_3g_rename_b)), UiWord(0), UiWord(), UiButton, colour, OnCommandButton);
    AddUiItem(Owner(), -0.13f, SmallButtonsBottom, 0.13f, ButtonsBottom, UiWord(EntryCommandDelete),
              UiWord(GetText(TX_3a_del_butt)), UiWord(0), UiWord(), UiButton, colour, OnCommandButton);
}

// 1 when the glyph slot draws nothing: no strokes of any kind.
bool EmptyGlyph(int slot)
{
    if (slot < 0 || slot >= GlyphSlotCount)
        return true;
    const GlyphSlot& glyph = CharacterMap.glyphs[slot];
    return glyph.edgeCount == 0 && glyph.triangleCount == 0 && glyph.ellipseCount == 0 && glyph.curveCount == 0;
}

// One cell of the keyboard for a byte of the keyboard's page.
void AddKeyCell(const TextEntryDialogRecord& dialog, const CodePage& page, int byte, float x1, float y1)
{
    const CharEntry& entry = page.chars[byte - FirstKeyByte];
    const float x2 = x1 + KeyWidth, y2 = y1 + KeyHeight;
    const ColourRecord* unselected = Colour(UiColour::TextUnselected);
    if (entry.flags & CharLeadWithoutPage) {
        // A lead byte whose trail bytes the keyboard cannot offer: shown only.
        AddUiItem(nullptr, x1, y1, x2, y2, UiWord(byte), UiWord(0), UiWord(byte), UiWord(int{CharLeadWithoutPage}),
                  UiCharacterKey, unselected, nullptr);
    } else if (entry.flags & CharLeadWithPage) {
        const ColourRecord* colour = Colour(dialog.selectedLead == byte ? UiColour::TextSelected : UiColour::TextUnselected);
        AddUiItem(Owner(), x1, y1, x2, y2, UiWord(byte), UiWord(0), UiWord(byte), UiWord(int{CharLeadWithPage}),
                  UiCharacterKey, colour, OnKeyCell);
    } else if (entry.glyph == NoGlyphSlot || EmptyGlyph(entry.glyph)) {
        AddUiItem(nullptr, x1, y1, x2, y2, UiWord(byte), UiWord(BlankKeyGlyph), UiWord(0), UiWord(0), UiCharacterKey,
                  unselected, nullptr);
    } else {
        AddUiItem(Owner(), x1, y1, x2, y2, UiWord(byte), UiWord(int{entry.glyph}), UiWord(int{entry.overlay}),
                  UiWord(0), UiCharacterKey, unselected, OnKeyCell);
    }
}

void AddKeyboard(const TextEntryDialogRecord& dialog)
{
    if (InputCodePage >= CharacterMap.codePageCount)
        return;
    const CodePage& page = CharacterMap.codePages[InputCodePage];
    for (int byte = FirstKeyByte; byte <= LastKeyByte; ++byte) {
        const int cell = byte - FirstKeyByte;
        AddKeyCell(dialog, page, byte, KeyLeft + KeyWidth * static_cast<float>(cell % KeyColumns),
                   KeyTop + KeyHeight * static_cast<float>(cell / KeyColumns));
    }
    const ExtraPage* trails = SelectedTrailPage(dialog);
    if (trails == nullptr)
        return;
    for (int cell = 0; cell < ExtraPageCharCount; ++cell) {
        if (trails->chars[cell].unicode == 0)
            continue;
        const float x1 = KeyLeft + KeyWidth * static_cast<float>(cell % KeyColumns);
        const float y1 = TrailTop + KeyHeight * static_cast<float>(cell / KeyColumns);
        AddUiItem(Owner(), x1, y1, x1 + KeyWidth, y1 + KeyHeight, UiWord(FirstTrailByte + cell),
                  UiWord(dialog.selectedLead), UiWord(FirstTrailByte + cell), UiWord(KeyPairFlag), UiCharacterKey,
                  Colour(UiColour::TextUnselected), OnTrailCell);
    }
}

bool ImePage()
{
    return InputCodePage == JapanesePage || InputCodePage == KoreanPage || InputCodePage == TraditionalChinesePage ||
           InputCodePage == SimplifiedChinesePage;
}

// The code-page button with the keyboard page's name, the input-method
// button for the pages an input method serves, and the keyboard button.
void AddPageControls(const TextEntryDialogRecord& dialog)
{
    const ColourRecord* colour = Colour(UiColour::TextUnselected);
    const float pageRight = ImePage() ? 0.07f : 0.1f;
    AddUiItem(Owner(), -0.13f, ButtonsTop, pageRight, SmallButtonsBottom, UiWord(EntryCommandCodePage),
              UiWord(InputCodePageName(InputCodePage)), UiWord(0), UiWord(), UiButton, colour, OnCommandButton);
    if (ImePage()) {
        int selected = 0;
        const char* text = ImeIndicatorText(&selected);
        AddUiItem(Owner(), 0.07f, ButtonsTop, 0.1f, SmallButtonsBottom, UiWord(EntryCommandInputMethod), UiWord(text),
                  UiWord(0), UiWord(), UiButton, Colour(selected ? UiColour::TextSelected : UiColour::TextUnselected),
                  OnCommandButton);
    }
    AddUiSymbolItem(Owner(), 0.1f, ButtonsTop, 0.13f, SmallButtonsBottom, UiWord(EntryCommandKeyboard),
                    UiWord(dialog.keyboardShown ? KeyboardShownText : KeyboardHiddenText), UiWord(0), UiWord(),
                    UiButton, colour, OnCommandButton);
}

// The current page of the input method's candidates, right of the panel:
// each numbered within the page, the selected one selected, and the
// selection's place in the whole list below them.
void AddCandidateList(TextEntryDialogRecord& dialog)
{
    const ImeCandidateList& list = ImeState.candidates;
    if (!ImeState.candidatesShown || list.pageSize <= 0)
        return;
    const int first = list.selection / list.pageSize * list.pageSize;
    const int last = std::min(first + list.pageSize, list.count);
    float width = CandidateMinWidth;
    for (int i = first; i < last; ++i)
        width = std::max(width, GetTextWidth(list.texts[i], CandidateTextSize, InputCodePage));
    float y1 = CandidatesTop;
    for (int i = first; i < last; ++i, y1 += RowHeight) {
        const ColourRecord* colour = Colour(i == list.selection ? UiColour::TextSelected : UiColour::TextUnselected);
        AddUiItem(nullptr, CandidateNumberLeft, y1, CandidateLeft, y1 + RowHeight, UiWord(i - first + 1),
                  UiWord("%d"), UiWord(0), UiWord(), UiIntNumberButton, colour, nullptr);
        UiItem* text = AddUiItem(nullptr, CandidateLeft, y1, CandidateLeft + width, y1 + RowHeight, UiWord(),
                                 UiWord(list.texts[i]), UiWord(0), UiWord(), UiLabel, colour, nullptr);
        if (text != nullptr)
            text->codePage = static_cast<uint8_t>(InputCodePage);
    }
    std::snprintf(dialog.candidateCounter, sizeof dialog.candidateCounter, "%d / %d", list.selection + 1,
                  list.count);
    AddUiItemUntranslated(nullptr, CandidateNumberLeft, y1, CandidateLeft + width, y1 + RowHeight, UiWord(),
                          UiWord(dialog.candidateCounter), UiWord(0), UiWord(), UiLabel, Colour(UiColour::TitleGrey),
                          nullptr);
}

// The keyboard layout's notice of the Chinese pages, in the input-method
// indicator's colour; 1 while it shows.
int AddLayoutNotice()
{
    if (!ImeNoticeShown())
        return 0;
    int selected = 0;
    ImeIndicatorText(&selected);
    AddUiItem(nullptr, NoticeLeft, NoticeTop, NoticeRight, NoticeBottom, UiWord(), UiWord(KeyboardLayout.text),
              UiWord(0), UiWord(), UiParamButton, Colour(selected ? UiColour::TextSelected : UiColour::TextUnselected),
              nullptr);
    return 1;
}

// Everything below the answers while a name is typed or renamed.
void AddEditingItems(TextEntryDialogRecord& dialog)
{
    const int noticeShown = AddLayoutNotice();
    if (InputState.ctrlHeld && !noticeShown)
        AddColourSwatches();
    bool controls = true;
    if (!dialog.keyboardShown && dialog.pattern[0] != 0 && dialog.files.Count() > 0) {
        AddSortButtons(dialog);
        const int typedShown = AddFileRows(dialog);
        if (FileType(dialog.type) && typedShown && !InputState.ctrlHeld && dialog.state == EntryStateEditing) {
            AddRenameAndDelete();
            controls = false;
        }
    } else if (dialog.keyboardShown) {
        AddKeyboard(dialog);
    }
    if (controls)
        AddPageControls(dialog);
    AddCandidateList(dialog);
}

} // namespace

void AddTextEntryItems(TextEntryDialogRecord& dialog)
{
    AddPanelAndTitle(dialog);
    AddTypedLine(dialog);
    AddAnswerButtons(dialog);
    if (Editing(dialog))
        AddEditingItems(dialog);
}
