// The input method: for the Japanese, Chinese and Korean keyboard pages
// the desktop's input method composes double-byte text, and the game
// draws the composition at the entry line's caret. Compositions arrive as
// the window's text-editing events and results as typed characters; the
// input method is kept closed while no text is being typed and opened
// again for the next text entry in the same keyboard page.
#pragma once

#include <cstdint>

constexpr int ImeCompositionSize = 96;
// The candidates kept of one list, and the bytes of each in the keyboard's
// page (longer ones are cut).
constexpr int ImeCandidateCapacity = 128;
constexpr int ImeCandidateSize = 64;

// The input method's candidates for the composition, in the keyboard's
// code page.
struct ImeCandidateList {
    int count = 0;      // 1..ImeCandidateCapacity while shown
    int selection = 0;  // 0..count - 1
    int pageSize = 0;   // candidates shown at once, at least 1
    char texts[ImeCandidateCapacity][ImeCandidateSize] = {};

    bool operator==(const ImeCandidateList&) const = default;
};

struct ImeStateRecord {
    int open = 0;             // 1 while the input method is open
    int composing = 0;        // 1 while a composition is present
    char composition[ImeCompositionSize] = {};  // in the keyboard's code page, at most 95 bytes
    int compositionCursor = 0;  // characters of the composition before its cursor
    int stateChanged = 0;     // the keyboard layout or open state changed; ResetIme consumes it
    int reopenMarker = 0;     // 0, or InputCodePage + 1 when it was open as the last entry ended
    int dialogMarker = 0;     // reopenMarker kept by a dialog that closed it on opening
    int candidatesChanged = 0;  // the input method's list changed; UpdateCandidates reads it
    int candidatesShown = 0;    // 1 while candidates holds a list
    ImeCandidateList candidates;

    bool operator==(const ImeStateRecord&) const = default;
};
// Read-only outside the interface; lives for the whole run.
extern const ImeStateRecord& ImeState;

// A text-editing event: the composition as UTF-8 (empty when it ended)
// and its cursor in characters. A composition longer than the entry line's
// free space plays the invalid-key sound but is still shown.
void UpdateComposition(const char* utf8, int cursor);
// Drops the composition and the candidate list.
void EndComposition();
// The input method's candidate list changed, or it closed its candidates.
void OnImeCandidatesChanged();
void OnImeCandidatesClosed();
// Called every frame by the text-entry dialog: after a change, reads the
// input method's new candidate list into the keyboard's page. A change
// without candidates, or a list with a page size of 0, is reported and
// leaves no list.
void UpdateCandidates();
// 1 while a composition is shown.
int ImeComposing();
// Opens (1) or closes (0) the input method.
void SetIMMStatus(int open);
// The keyboard layout changed: closes the input method when no text entry
// is active and drops the composition.
void UpdateImeState();
void ResetIme();
// A text entry starts: the line's free space marks it active, and the
// input method opens again when it was open as the last entry ended in
// the same keyboard page.
void PrepareImeForEntry();
// A password, single-byte or command dialog opens: remembers whether the
// input method was open and closes it.
void CloseImeForDialog();
// A text entry ends: remembers whether the input method was open, closes
// it and drops the composition.
void RestoreImeAfterEntry();
// 1 while the input method serves the keyboard page: pages 4 and 9 when
// open, 7 and 8 when open with an input-method layout.
int ImeActive();
// The input-method button's text ("E") and whether it is shown selected
// (while ImeActive). The desktop's input method does not tell its
// conversion mode, so the native mark is never shown.
const char* ImeIndicatorText(int* selected);
// 1 while the keyboard layout's notice of the Chinese pages shows in the
// text-entry dialog (its time not run out).
int ImeNoticeShown();
// Counts the notice's time down by the frame's step, not below 0.
void StepImeNotice(int stepMs);
