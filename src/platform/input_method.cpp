// The input method's open state and candidate list kept by the window
// layer, and the filter through which an input method of the layer's own
// sees the keys and characters before the game.
#include "platform/input_method.h"

#include "platform/window_local.h"

namespace platform {
namespace {

// The layer's input-method state. Lives for the whole run.
struct InputMethodRecord {
    int open = 0;
    bool candidatesKept = false;
    InputCandidateList candidates;
    InputMethodFilter filter = nullptr;
    bool filtering = false;  // the filter runs: what it queues is not filtered again
};
InputMethodRecord InputMethod;

} // namespace

void SetInputMethodOpen(int open) { InputMethod.open = open ? 1 : 0; }

int InputMethodOpen() { return InputMethod.open; }

void SetInputCandidates(const InputCandidateList& list)
{
    InputMethod.candidatesKept = !list.texts.empty();
    InputMethod.candidates = list;
}

int ReadInputCandidates(InputCandidateList& list)
{
    list = InputMethod.candidatesKept ? InputMethod.candidates : InputCandidateList{};
    return InputMethod.candidatesKept ? 1 : 0;
}

void InstallInputMethod(InputMethodFilter filter) { InputMethod.filter = filter; }

bool InputMethodTakes(const WindowEvent& event)
{
    const bool typed = event.kind == WindowEventKind::KeyDown || event.kind == WindowEventKind::KeyUp ||
                       event.kind == WindowEventKind::Char;
    if (!typed || InputMethod.filter == nullptr || InputMethod.filtering)
        return false;
    InputMethod.filtering = true;
    const bool taken = InputMethod.filter(event) != 0;
    InputMethod.filtering = false;
    return taken;
}

} // namespace platform
