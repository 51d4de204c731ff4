// The input method's state: compositions from the window's text-editing
// events, and its open state across text entries.
#include <algorithm>
#include <cstring>
#include <string>

#include "devices/services.h"
#include "platform/input_method.h"
#include "platform/text_codes.h"
#include "ui/local.h"

// Keeps the one record of the input method, which the rest of the program reads through ImeState.
// Window events store the composition at once but merely flag a changed candidate list, which
// UpdateCandidates fetches later. Around a text entry, PrepareImeForEntry and RestoreImeAfterEntry
// work as a pair, with reopenMarker carrying the open state from one entry to the next.
// EntryLine.freeBytes tells whether an entry is active, 0 meaning none.
ImeStateRecord MutableImeState;
const ImeStateRecord& ImeState = MutableImeState;

namespace {

constexpr int JapanesePage = 4, TraditionalChinesePage = 7, SimplifiedChinesePage = 8, KoreanPage = 9;

} // namespace

void UpdateComposition(const char* utf8, int cursor)
{
    ImeStateRecord& ime = MutableImeState;
    ime.composing = 0;
    // The copy below adds no terminator; this fill supplies it, together with the cut to 95 bytes.
    std::fill(std::begin(ime.composition), std::end(ime.composition), '\0');
    if (utf8 == nullptr || utf8[0] == '\0') {
        EndComposition();
        return;
    }
    std::string bytes = platform::Utf8ToCodePage(WindowsCodePageOf(InputCodePage), utf8);
    if (bytes.size() > ImeCompositionSize - 1)
        bytes.resize(ImeCompositionSize - 1);
    std::memcpy(ime.composition, bytes.data(), bytes.size());
    ime.composing = 1;
    ime.compositionCursor = std::max(cursor, 0);
    // Sizes are compared in bytes of the keyboard's page: six double-byte characters need 12, so
    // with 10 free the sound plays.
    if (static_cast<int>(bytes.size()) > EntryLine.freeBytes)
        PlayUiSound(InvalidKeySound);
}

void EndComposition()
{
    OnImeCandidatesClosed();
    MutableImeState.composing = 0;
    MutableImeState.compositionCursor = 0;
    std::fill(std::begin(MutableImeState.composition), std::end(MutableImeState.composition), '\0');
}

int ImeComposing() { return ImeState.composing; }

void OnImeCandidatesChanged() { MutableImeState.candidatesChanged = 1; }

void OnImeCandidatesClosed()
{
    MutableImeState.candidatesChanged = 0;
    MutableImeState.candidatesShown = 0;
    MutableImeState.candidates = {};
}

void UpdateCandidates()
{
    ImeStateRecord& ime = MutableImeState;
    if (!ime.candidatesChanged)
        return;
    ime.candidatesChanged = 0;
    // Emptying the old list first means that the early returns below leave none shown, and that
    // each text of at most 63 bytes copied later ends in a zero.
    OnImeCandidatesClosed();
    platform::InputCandidateList list;
    if (!platform::ReadInputCandidates(list)) {
        PrintError("UpdateCandidates : No candidates");
        return;
    }
    if (list.pageSize <= 0) {
        PrintError("UpdateCandidates : Could not get candidate list");
        return;
    }
    ImeCandidateList& kept = ime.candidates;
    kept.count = std::min(static_cast<int>(list.texts.size()), ImeCandidateCapacity);
    // The selection is held inside the kept part: with 200 candidates and number 150 selected, 128
    // are kept and the selection becomes 127.
    kept.selection = std::clamp(list.selection, 0, kept.count - 1);
    kept.pageSize = list.pageSize;
    const int page = WindowsCodePageOf(InputCodePage);
    for (int i = 0; i < kept.count; ++i) {
        const std::string bytes = platform::Utf8ToCodePage(page, list.texts[static_cast<size_t>(i)].c_str());
        const size_t length = std::min(bytes.size(), static_cast<size_t>(ImeCandidateSize - 1));
        std::memcpy(kept.texts[i], bytes.data(), length);
    }
    ime.candidatesShown = 1;
}

void SetIMMStatus(int open)
{
    MutableImeState.open = open ? 1 : 0;
    platform::SetInputMethodOpen(MutableImeState.open);
}

void ResetIme()
{
    MutableImeState.stateChanged = 0;
    if (ImeState.open && EntryLine.freeBytes == 0)
        SetIMMStatus(0);
    EndComposition();
}

void UpdateImeState()
{
    SetKeyboardLayoutChanged(0);
    MutableImeState.stateChanged = 1;
    ResetIme();
}

void PrepareImeForEntry()
{
    if (EntryLine.freeBytes == 0)
        RebuildEntryText();
    // The marker is the page plus 1 so that 0 can mean "was not open". Closed in page 4 it is 5,
    // which does not match page 9, where 10 would be needed.
    if (ImeState.reopenMarker == InputCodePage + 1)
        SetIMMStatus(1);
}

void CloseImeForDialog()
{
    // The marker must be saved here because RestoreImeAfterEntry clears it when the dialog ends.
    MutableImeState.dialogMarker = ImeState.reopenMarker;
    SetIMMStatus(0);
}

void RestoreImeAfterEntry()
{
    ImeStateRecord& ime = MutableImeState;
    EndTextEntry();
    ime.reopenMarker = 0;
    if (ime.open) {
        ime.reopenMarker = InputCodePage + 1;
        SetIMMStatus(0);
    }
    // Undoes the effect of a dialog: with page 4 and a saved 5, the closed input method has just
    // left reopenMarker at 0, and this sets it to 5 again for the next entry. A marker saved under
    // another page is left alone.
    if (ime.dialogMarker == InputCodePage + 1) {
        ime.reopenMarker = ime.dialogMarker;
        ime.dialogMarker = 0;
    }
    EndComposition();
}

int ImeActive()
{
    switch (InputCodePage) {
    case JapanesePage:
    case KoreanPage: return ImeState.open;
    case TraditionalChinesePage:
    case SimplifiedChinesePage: return ImeState.open && KeyboardLayout.inputMethod;
    default: return 0;
    }
}

const char* ImeIndicatorText(int* selected)
{
    *selected = ImeActive();
    return "E";
}

int ImeNoticeShown()
{
    const bool chinese = InputCodePage == TraditionalChinesePage || InputCodePage == SimplifiedChinesePage;
    return chinese && KeyboardLayout.text[0] != 0 && KeyboardLayout.displayMs > 0 ? 1 : 0;
}

void StepImeNotice(int stepMs)
{
    // A negative step counts as 0, so the time cannot grow; 10 ms left and a step of 16 give 0,
    // which ends the notice.
    MutableKeyboardLayout.displayMs = std::max(KeyboardLayout.displayMs - std::max(stepMs, 0), 0);
}
