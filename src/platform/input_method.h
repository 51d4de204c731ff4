// The input method as the game sees it beside the window's text-editing
// events: whether the game has it open, and the candidates it offers for
// the composition. SDL tells neither, so the layer keeps both itself: the
// open state as the game sets it, and the candidate list as an input
// method of the layer's own reports it (one installed with
// InstallInputMethod sees every key and character before the game and can
// compose in its place).
#pragma once

#include <string>
#include <vector>

#include "platform/window.h"

namespace platform {

// The candidates of the current composition, as UTF-8 texts, with the
// selected one and how many the input method shows at once.
struct InputCandidateList {
    std::vector<std::string> texts;
    int selection = 0;
    int pageSize = 0;
};

// The game opens (1) or closes (0) the input method of its window.
void SetInputMethodOpen(int open);
int InputMethodOpen();

// An input method reports its candidates: the list is kept (an empty one
// drops it); the input method then queues a CandidatesChanged or
// CandidatesClosed event, as the desktop's input method notifies its
// window.
void SetInputCandidates(const InputCandidateList& list);
// The list kept; 0 (and an empty list) when there is none.
int ReadInputCandidates(InputCandidateList& list);

// An input method of the layer's own: it sees each key-down, key-up and
// character before it is queued and answers 1 when it took it (then the
// game never sees it); it queues its compositions, results and candidates
// itself. Null removes it.
using InputMethodFilter = int (*)(const WindowEvent& event);
void InstallInputMethod(InputMethodFilter filter);

} // namespace platform
