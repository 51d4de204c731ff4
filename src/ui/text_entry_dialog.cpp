// The text-entry dialog's logic: opening and closing, acceptance and
// cancel through its states, its keys and commands, and the file list
// with renaming, deleting and the question before an overwrite.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "devices/services.h"
#include "platform/files.h"
#include "session/services.h"
#include "ui/local.h"

// Runs one modal text prompt at a time from a single static record, while the typed text itself
// sits in the shared EntryLine. OpenTextEntry resets the record, links it as the child of the
// asking screen and starts the line. From then on TextDialogFrame steps and queues the dialog each
// frame, and keys, buttons and file rows end in AcceptDialog or CancelDialog. What those two do
// depends on the record's state: they leave a notice, carry out a rename or delete, ask about an
// overwrite, or close. The completion runs only after the dialog has been closed and unlinked.
TextEntryDialogRecord MutableTextEntryDialog;
const TextEntryDialogRecord& TextEntryDialog = MutableTextEntryDialog;

namespace {

constexpr int EnterKey = 13, EscapeKey = 27;
constexpr int CommandLineLength = 96;
// The file list keeps the typed name's row this far from the top.
constexpr int TypedRowOffset = 7;

TextEntryDialogRecord& Dialog() { return MutableTextEntryDialog; }

int LineModeOfType(int type)
{
    switch (type) {
    case EntryTypePassword:
    case EntryTypeSingleByte: return EntryModeSingleByte;
    case EntryTypeName:
    case EntryTypeLoadFile:
    case EntryTypeFileName:
    case EntryTypeSaveFile: return EntryModeFileName;
    default: return EntryModeFree;
    }
}

// Relies on the three file types being consecutive, 4 to 6. EntryTypeName types in file-name mode
// too but is not one of them, so it gets no existence checks.
bool IsFileType(int type) { return type >= EntryTypeLoadFile && type <= EntryTypeSaveFile; }

// 1 when the pattern has exactly one "%s" and no other "%": names are put
// in its place as text, never through a format.
bool IsNamePattern(const char* pattern)
{
    const char* at = std::strchr(pattern, '%');
    return at != nullptr && at[1] == 's' && std::strchr(at + 2, '%') == nullptr;
}

// The pattern with text in place of its "%s"; 0 when it does not fit.
int FillPattern(const char* text, char* path, int size)
{
    const std::string pattern = Dialog().pattern;
    const size_t at = pattern.find("%s");
    if (at == std::string::npos)
        return 0;
    const std::string filled = pattern.substr(0, at) + text + pattern.substr(at + 2);
    // The terminator needs a byte as well: "save/%s.dat" with "run" gives 12 characters and is
    // refused for a size of 12 but fits in 13.
    if (static_cast<int>(filled.size()) >= size)
        return 0;
    std::memcpy(path, filled.c_str(), filled.size() + 1);
    return 1;
}

// A name that DialogFilePath refuses counts as not existing, so on loading it ends in the
// file-not-found notice.
bool DialogFileExists(const char* name)
{
    char path[EntryPatternSize + EntryLineSize];
    return DialogFilePath(name, path, sizeof path) && platform::FileExists(path);
}

void SetState(int state) { Dialog().state = state; }

// Text, asker and completion are copied out before closing because the completion may open the
// dialog again, which resets the record and the line. Closing first also clears the asker's child;
// otherwise OpenTextEntry would refuse that new dialog.
void AcceptAndClose(int choice)
{
    char text[EntryLineSize];
    std::memcpy(text, EntryLine.text, sizeof text);
    Screen* asker = Dialog().asker;
    const TextEntryCompletion completion = Dialog().completion;
    CloseTextDialog();
    if (completion != nullptr)
        completion(asker, text, choice);
}

void RenameDialogFile()
{
    char from[EntryPatternSize + EntryLineSize], to[EntryPatternSize + EntryLineSize];
    if (!DialogFilePath(Dialog().oldName, from, sizeof from) || !DialogFilePath(EntryLine.text, to, sizeof to)) {
        // The state stays at renaming, so the user can correct the name and accept again.
        LogPrintf("RenameDialogFile : name refused : %s", EntryLine.text);
        PlayUiSound(InvalidKeySound);
        return;
    }
    // An existing target is never overwritten; acknowledging the notice returns to renaming with
    // oldName still kept.
    if (platform::FileExists(to)) {
        SetState(EntryStateNameExists);
        return;
    }
    if (!platform::RenameFile(from, to))
        LogPrintf("RenameDialogFile : rename failed : %s", from);
    // The state is set before the rescan because RefreshDialogFiles may replace it with the
    // no-files notice; the other order would wipe that notice out.
    SetState(EntryStateEditing);
    RefreshDialogFiles();
}

// Failures are only logged: the dialog returns to editing either way and the rescanned list shows
// what is still there.
void DeleteDialogFile()
{
    char path[EntryPatternSize + EntryLineSize];
    if (!DialogFilePath(EntryLine.text, path, sizeof path))
        LogPrintf("DeleteDialogFile : name refused : %s", EntryLine.text);
    else if (!platform::RemoveFile(path))
        LogPrintf("DeleteDialogFile : delete failed : %s", path);
    SetState(EntryStateEditing);
    RefreshDialogFiles();
}

// Acceptance while editing or confirming an overwrite: the checks of a
// file to save or load, then the completion.
void AcceptTypedText(int choice)
{
    TextEntryDialogRecord& d = Dialog();
    const bool withFiles = d.pattern[0] != 0 && IsFileType(d.type);
    // The checks run only while editing. After a yes to the overwrite question the state is
    // EntryStateConfirmOverwrite, so the same call passes them by and reaches the completion
    // instead of asking again.
    if (d.type == EntryTypeSaveFile && d.state == EntryStateEditing) {
        // With a fixed prefix of 3, a parsed length of 3 means nothing was added and counts as no
        // name; 4 passes.
        const bool noName = ParseCaretText(nullptr, nullptr, 0, EntryLine.text, 0) <= EntryLine.prefixLength;
        if (noName || (withFiles && !IsSafeFileName(EntryLine.text))) {
            SetState(EntryStateNoName);
            return;
        }
        if (withFiles && DialogFileExists(EntryLine.text)) {
            SetState(EntryStateConfirmOverwrite);
            return;
        }
    }
    // Without an accepted pattern there is no folder to look in, so any text is accepted for
    // loading.
    if (d.type == EntryTypeLoadFile && withFiles && !DialogFileExists(EntryLine.text)) {
        SetState(EntryStateFileNotFound);
        return;
    }
    AcceptAndClose(choice);
}

// Accepting means different things by state, so notices are handled first: they only step back to
// the state they came from, or close the dialog without the completion when there are no files.
// Only then is the line trimmed, so that paths, existence checks and the completion all see the
// trimmed text.
void AcceptDialog(int choice)
{
    switch (Dialog().state) {
    case EntryStateNameExists: SetState(EntryStateRenaming); return;
    case EntryStateFileNotFound:
    case EntryStateNoName: SetState(EntryStateEditing); return;
    case EntryStateNoFiles: CloseTextDialog(); return;
    default: break;
    }
    TrimEntryLine();
    switch (Dialog().state) {
    case EntryStateRenaming: RenameDialogFile(); break;
    case EntryStateConfirmDelete: DeleteDialogFile(); break;
    default: AcceptTypedText(choice); break;
    }
}

// Steps back one level: a rename or question returns to editing, and otherwise the dialog closes
// without calling the completion.
void CancelDialog()
{
    switch (Dialog().state) {
    case EntryStateRenaming:
        // The line holds the half-typed new name, so the old one is put back before editing goes
        // on.
        SetEntryLineText(Dialog().oldName, 0);
        SetState(EntryStateEditing);
        break;
    case EntryStateConfirmDelete:
    case EntryStateConfirmOverwrite: SetState(EntryStateEditing); break;
    default: CloseTextDialog(); break;
    }
}

void MoveFileRows(int rows)
{
    TextEntryDialogRecord& d = Dialog();
    // A shorter list would give the clamp below an upper bound under its lower one, which
    // std::clamp does not allow. With 20 files firstRow runs from 0 to 4, so Page Down from 0 asks
    // for 15 and stops at 4.
    if (d.files.Count() <= EntryVisibleFiles)
        return;
    d.files.firstRow = std::clamp(d.files.firstRow + rows, 0, d.files.Count() - EntryVisibleFiles);
}

// Serves editing and renaming alike. Keys not taken here go to the entry line, after which the
// list follows the typed name.
void EditingKey(int code)
{
    switch (code) {
    case EnterKey: AcceptDialog(Dialog().value); return;
    case EscapeKey: CancelDialog(); return;
    case KeyCodePageUp: MoveFileRows(-EntryPageRows); return;
    case KeyCodePageDown: MoveFileRows(EntryPageRows); return;
    case KeyCodeCopy:
        // The copy key is swallowed so that a password never reaches the line's copy handling.
        if (Dialog().type == EntryTypePassword)
            return;
        break;
    default: break;
    }
    HandleEntryKey(code);
    ScrollDialogFiles();
}

void TextDialogKey(Screen*, int code)
{
    switch (Dialog().state) {
    case EntryStateConfirmDelete:
    case EntryStateConfirmOverwrite:
        // At a question every other key counts as no, so a stray key cannot delete or overwrite a
        // file.
        if (code == EnterKey || code == 'Y' || code == 'y')
            AcceptDialog(Dialog().value);
        else
            CancelDialog();
        return;
    case EntryStateNameExists:
    case EntryStateFileNotFound:
    case EntryStateNoFiles:
    case EntryStateNoName:
        // Escape acknowledges a notice just as Enter does; other keys are ignored and the notice
        // stays.
        if (code == EnterKey || code == EscapeKey || code == ' ')
            AcceptDialog(Dialog().value);
        return;
    default: EditingKey(code); return;
    }
}

Screen* TextDialogFrame(Screen* screen)
{
    TextEntryDialogRecord& d = Dialog();
    UpdateCandidates();
    // A dialog whose alive flag was cleared gives back the input method, stored message request
    // and interface mode here, and returns null in place of its screen.
    if (!d.header.alive) {
        RestoreImeAfterEntry();
        MutableUi.dialogOpen = 0;
        RequestStoredMessage(0);
        MutableUi.uiMode = d.savedUiMode;
        return nullptr;
    }
    // A stored message is inserted and accepted at once, as if Enter had been pressed, but not
    // while a child such as the code-page chooser is open. The frame ends there, since acceptance
    // may have closed the dialog.
    if (d.header.child == nullptr && EntryLine.storedMessageRequest != 0 && InsertStoredMessage()) {
        AcceptDialog(d.value);
        return screen;
    }
    StepChildScreen(screen);
    if (ScreenFrameBusy(screen))
        return screen;
    // The notice is stepped before the items are added, because AddTextEntryItems asks again
    // whether it still shows.
    if (ImeNoticeShown())
        StepImeNotice(GameTime.frameStepMs);
    AddTextEntryItems(d);
    return screen;
}

void CopyBounded(char* out, int size, const char* text)
{
    std::snprintf(out, static_cast<size_t>(size), "%s", text != nullptr ? text : "");
}

void ExecuteCommandLine(Screen*, const char* text, int) { ExecuteCommand(nullptr, text, 0); }

// The keyboard's code pages the code-page chooser offers, by name: slots
// of the text table, so the list shows the loaded language.
constexpr int InputCodePageCount = 10;
const char* const* const* InputCodePageNames()
{
    // Filled on the first call with slot addresses rather than texts, and read through them on
    // each use. The order matters: the row chosen in the list is used directly as the code page
    // number.
    static const char* const* const names[InputCodePageCount] = {
        GetTextSlot(TX_3h_cp_latin), GetTextSlot(TX_3h_cp_cente), GetTextSlot(TX_3h_cp_turki),
        GetTextSlot(TX_3h_cp_balti), GetTextSlot(TX_3h_cp_japan), GetTextSlot(TX_3h_cp_cyril),
        GetTextSlot(TX_3h_cp_greek), GetTextSlot(TX_3h_cp_tr_ch), GetTextSlot(TX_3h_cp_si_ch),
        GetTextSlot(TX_3h_cp_korea),
    };
    return names;
}

// The chosen page types the dialog's characters from now on; a page the
// character map did not load gives its last loaded page.
void OnInputCodePageChosen(Screen*, int, int row)
{
    const int last = CharacterMap.codePageCount - 1;
    // With 3 pages loaded, row 5 selects page 2. The inner maximum keeps the bounds in order when
    // no page is loaded.
    SetInputCodePage(std::clamp(row, 0, std::max(last, 0)));
}

} // namespace

// Returns the asking screen unchanged when the dialog cannot open. The order of the steps matters:
// the record is wiped before anything is stored in it, and the line is started before the file
// scan, which reads its length limit and text.
Screen* OpenTextEntry(Screen* screen, TextEntryCompletion completion, const char* title, int maxLength, int value,
                      const char* initial, int prefix, int type, const char* pattern)
{
    if (screen == nullptr || screen->child != nullptr || !ProgramMode.graphicsOn)
        return screen;
    TextEntryDialogRecord& d = Dialog();
    d = TextEntryDialogRecord{};
    InitScreen(&d.header, screen, TextDialogFrame, TextDialogKey, DefaultScreenMouse, nullptr, 0);
    d.asker = screen;
    d.completion = completion;
    if (title != nullptr && std::strlen(title) < sizeof d.title)
        CopyBounded(d.title, sizeof d.title, title);
    d.value = value;
    d.type = std::clamp(type, static_cast<int>(EntryTypeText), static_cast<int>(EntryTypeSaveFile));
    BeginTextEntry(maxLength, initial, prefix, LineModeOfType(d.type));
    // The fixed prefix doubles as the list filter when it has 1 to 7 characters: "Abc" with prefix
    // 2 filters by "Ab". A prefix of -1 or 0 gives no filter.
    if (initial != nullptr && prefix > 0 && prefix < EntryFilterSize)
        CopyBounded(d.filter, std::min(prefix, static_cast<int>(std::strlen(initial))) + 1, initial);
    // Saved before the mode is overwritten, since closing restores this value.
    d.savedUiMode = UiMode;
    MutableUi.uiMode = 2;
    MutableUi.dialogOpen = 1;
    // A refused pattern is logged and the dialog still opens, but without a list or file checks.
    if (pattern != nullptr && IsNamePattern(pattern) && std::strlen(pattern) < sizeof d.pattern) {
        CopyBounded(d.pattern, sizeof d.pattern, pattern);
        // Saving with no suggested name starts sorted by name, which also lets the list follow the
        // typing; other uses start sorted by date.
        if (d.type == EntryTypeSaveFile && (initial == nullptr || initial[0] == 0))
            d.sortByDate = 0;
        RefreshDialogFiles();
    } else if (pattern != nullptr) {
        LogPrintf("OpenTextEntry : file pattern refused : %s", pattern);
    }
    SetCurrentScreen(&d.header);
    // An initial text beginning with a slash closes the input method just as the single-byte types
    // do.
    if (d.type == EntryTypePassword || d.type == EntryTypeSingleByte || (initial != nullptr && initial[0] == '/'))
        CloseImeForDialog();
    else
        PrepareImeForEntry();
    return OpenChildScreen(screen, &d.header);
}

void TextDialogAnswer(int answer)
{
    if (answer == 0)
        CancelDialog();
    else
        AcceptDialog(answer - 1);
}

void TextDialogCommand(int command)
{
    TextEntryDialogRecord& d = Dialog();
    if (command >= 0 && command <= EntryOwnColour) {
        SetTypingColour(command);
        return;
    }
    switch (command) {
    case EntryCommandSortByName:
    case EntryCommandSortByDate:
        d.sortByDate = command == EntryCommandSortByDate ? 1 : 0;
        RefreshDialogFiles();
        break;
    case EntryCommandRename:
        TrimEntryLine();
        // Taken after trimming, so it names the file to rename; the line keeps this text as the
        // start of the new name.
        CopyBounded(d.oldName, sizeof d.oldName, EntryLine.text);
        SetState(EntryStateRenaming);
        break;
    case EntryCommandDelete:
        TrimEntryLine();
        // Only asks; the file is deleted when the question is accepted.
        SetState(EntryStateConfirmDelete);
        break;
    case EntryCommandCodePage:
        OpenChoiceDialog(&d.header, OnInputCodePageChosen, GetText(TX_3g_seldefcp), InputCodePageNames(),
                         InputCodePageCount, 0, InputCodePage);
        break;
    case EntryCommandKeyboard: d.keyboardShown = !d.keyboardShown; break;
    case EntryCommandInputMethod:
        // An open input method can be closed for every type, but opening it is refused where only
        // single bytes are typed.
        if (ImeState.open)
            SetIMMStatus(0);
        else if (d.type == EntryTypePassword || d.type == EntryTypeSingleByte)
            PlayUiSound(InvalidKeySound);
        else
            SetIMMStatus(1);
        break;
    default: break;
    }
}

// The row counts from the start of the whole list, not from the first visible row. The second
// click accepts because the first made the line equal to the name, letter case aside.
void OnDialogFileRow(int row)
{
    const TextEntryDialogRecord& d = Dialog();
    if (row < 0 || row >= d.files.Count())
        return;
    const char* name = d.files.entries[static_cast<size_t>(row)].name;
    if (EqualsNoCase(name, EntryLine.text))
        AcceptDialog(d.value);
    else
        SetEntryLineText(name, 0);
}

void TypeDialogKeyboardByte(int byte)
{
    TextEntryDialogRecord& d = Dialog();
    constexpr int FirstByte = 32;
    if (byte < FirstByte || byte >= FirstByte + CodePageCharCount || InputCodePage >= CharacterMap.codePageCount)
        return;
    // The page's table starts at byte 32, so byte 65 is entry 33.
    const CharEntry& entry = CharacterMap.codePages[InputCodePage].chars[byte - FirstByte];
    if (entry.flags & CharLeadWithPage) {
        // Nothing is typed yet; pressing the same lead again sets 0, which means none selected.
        d.selectedLead = d.selectedLead == byte ? 0 : byte;
        return;
    }
    if (entry.flags & CharLeadWithoutPage)
        return;
    HandleEntryKey(byte);
    ScrollDialogFiles();
}

void TypeDialogKeyboardPair(int trail)
{
    const int lead = Dialog().selectedLead;
    if (lead == 0 || trail < 0x40 || trail > 0xFF)
        return;
    // The lead must go in before its trail, as two separate keys. The selection stays, so further
    // characters of the same lead can follow.
    HandleEntryKey(lead);
    HandleEntryKey(trail);
    ScrollDialogFiles();
}

const char* InputCodePageName(int page)
{
    if (page < 0 || page >= InputCodePageCount)
        return "";
    return *InputCodePageNames()[page];
}

// Leaves the line's text and the rest of the record as they are until the next opening. Clearing
// the asker's child is what allows that screen to open another dialog.
void CloseTextDialog()
{
    TextEntryDialogRecord& d = Dialog();
    RestoreImeAfterEntry();
    MutableUi.uiMode = d.savedUiMode;
    MutableUi.dialogOpen = 0;
    RequestStoredMessage(0);
    d.header.alive = 0;
    if (d.asker != nullptr) {
        d.asker->child = nullptr;
        SetCurrentScreen(d.asker);
    }
}

void RefreshDialogFiles()
{
    TextEntryDialogRecord& d = Dialog();
    ClearFileList(d.files);
    // The star is a wildcard for the scan: filter "ab" in "save/%s.dat" searches for
    // "save/ab*.dat". FillPattern is called directly because this is not a typed name to be
    // checked.
    const std::string wanted = std::string(d.filter) + "*";
    char path[EntryPatternSize + EntryLineSize];
    if (d.pattern[0] == 0 || !FillPattern(wanted.c_str(), path, sizeof path))
        return;
    ScanFileList(d.files, path, d.sortByDate ? FileSortByTime : FileSortByName, EntryLine.maxLength, nullptr, 0,
                 nullptr, 0);
    RemoveFile(d.files, d.filter);
    // Only loading needs an existing file; with the other types a new name can still be typed over
    // an empty list.
    if (d.type == EntryTypeLoadFile && d.files.Count() == 0)
        SetState(EntryStateNoFiles);
    ScrollDialogFiles();
}

void ScrollDialogFiles()
{
    TextEntryDialogRecord& d = Dialog();
    if (d.sortByDate || d.files.Count() <= EntryVisibleFiles)
        return;
    const int index = FindFile(d.files, EntryLine.text);
    // With 40 files, index 20 puts row 13 at the top, index 3 gives 0 and index 39 is held at 24,
    // so the window stays full. A name not in the list leaves the scroll position alone.
    if (index >= 0)
        d.files.firstRow = std::clamp(index - TypedRowOffset, 0, d.files.Count() - EntryVisibleFiles);
}

int DialogFilePath(const char* name, char* path, int size)
{
    // The name is checked before it enters the pattern, so existence checks, renames and deletes
    // all go through this one test.
    if (!IsSafeFileName(name))
        return 0;
    return FillPattern(name, path, size);
}

void AskCommandLine(Screen* parent, const char* prefix)
{
    // When the rate check refuses, no dialog opens and nothing is reported to the caller.
    if (!CheckMessageCommandRate())
        return;
    const bool fixed = prefix != nullptr && prefix[0] != 0;
    // A prefix of -1 marks the whole initial text as fixed and, not being positive, also leaves
    // the file filter empty. The value 0 is ignored by ExecuteCommandLine.
    OpenTextEntry(parent, ExecuteCommandLine, GetText(TX_3a_entermsg), CommandLineLength, 0, prefix,
                  fixed ? -1 : 0, EntryTypeText, nullptr);
}
