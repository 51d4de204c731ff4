// Test driver: the program as it starts in a window, with the text-entry
// dialog opened over its root screen once the root is idle, so that a
// window test can work the dialog with the pointer and the keyboard. Run
// in a game folder as
//   text_entry_window_driver TYPE PATTERN
// it opens the dialog titled "Choose a file" with the entry type and the
// file pattern (for example "data\tst\%s.txt"); every time the dialog
// closes it appends a line to "answers.txt" ("accepted VALUE TEXT" when
// the completion was called, "closed" when it was cancelled) and opens it
// again. It logs "Text entry driver : dialog drawn" after the pass that
// first drew the dialog. The program ends as it always does (a close
// request).
//
// A test input method stands in for the desktop's, which SDL cannot ask
// for its candidates: while the game has it open, typed letters compose;
// the composition's candidates are it in capitals, with the first letter
// a capital, as typed, and those three followed by the digits 1 to 3 (12
// in all, 9 to a page); Space selects the next one, Return types the
// selected one and Backspace takes the composition's last letter back.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/services.h"
#include "core/services.h"
#include "platform/input_method.h"
#include "platform/window.h"
#include "ui/services.h"

// As the program: the window system's and OpenGL's libraries keep memory
// until the process ends, so the whole program is not leak-checked.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

constexpr int CandidatePageSize = 9;

int EntryType = 0;
std::string Pattern;
bool Completed = false;

void AppendAnswer(const std::string& line)
{
    std::ofstream answers("answers.txt", std::ios::app);
    answers << line << "\n";
}

void OnAccepted(Screen*, const char* text, int value)
{
    Completed = true;
    AppendAnswer("accepted " + std::to_string(value) + " " + text);
}

// The test input method's composition and selected candidate.
struct TestComposition {
    std::string letters;
    int selection = 0;
    int swallowChar = 0;  // the character of the last key taken, which follows it
};
TestComposition Composing;

std::vector<std::string> CandidatesOf(const std::string& letters)
{
    std::string capitals = letters, first = letters;
    for (char& c : capitals)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    first[0] = capitals[0];
    std::vector<std::string> texts = {capitals, first, letters};
    for (char digit = '1'; digit <= '3'; ++digit)
        for (const std::string& text : {capitals, first, letters})
            texts.push_back(text + digit);
    return texts;
}

void Push(platform::WindowEventKind kind, int character, const std::string& text)
{
    platform::WindowEvent event;
    event.kind = kind;
    event.character = character;
    event.editCursor = static_cast<int>(text.size());
    std::snprintf(event.text, sizeof event.text, "%s", text.c_str());
    platform::PushEvent(event);
}

// Tells the game the composition and its candidates, or that it ended.
void ReportComposition()
{
    Push(platform::WindowEventKind::TextEditing, 0, Composing.letters);
    platform::InputCandidateList list;
    if (!Composing.letters.empty()) {
        list.texts = CandidatesOf(Composing.letters);
        list.selection = Composing.selection % static_cast<int>(list.texts.size());
        list.pageSize = CandidatePageSize;
    }
    platform::SetInputCandidates(list);
    Push(list.texts.empty() ? platform::WindowEventKind::CandidatesClosed : platform::WindowEventKind::CandidatesChanged,
         0, "");
}

int TestInputMethod(const platform::WindowEvent& event)
{
    using platform::WindowEventKind;
    if (!platform::InputMethodOpen())
        return 0;
    const bool composing = !Composing.letters.empty();
    if (event.kind == WindowEventKind::Char) {
        const int c = event.character;
        if (c == Composing.swallowChar) {
            Composing.swallowChar = 0;
            return 1;
        }
        if (std::isalpha(c) && c < 128) {
            Composing.letters += static_cast<char>(c);
            Composing.selection = 0;
            ReportComposition();
            return 1;
        }
        return 0;
    }
    if (event.kind != WindowEventKind::KeyDown || !composing)
        return 0;
    Composing.swallowChar = event.key;
    switch (event.key) {
    case platform::VkSpace:
        ++Composing.selection;
        ReportComposition();
        return 1;
    case platform::VkBack:
        Composing.letters.pop_back();
        ReportComposition();
        return 1;
    case platform::VkReturn: {
        const std::vector<std::string> texts = CandidatesOf(Composing.letters);
        const std::string chosen = texts[static_cast<size_t>(Composing.selection) % texts.size()];
        Composing.letters.clear();
        Composing.selection = 0;
        ReportComposition();
        for (char c : chosen)
            Push(WindowEventKind::Char, static_cast<unsigned char>(c), "");
        return 1;
    }
    default: Composing.swallowChar = 0; return 0;
    }
}

void OpenDialog()
{
    Completed = false;
    OpenTextEntry(Shell.topScreen, OnAccepted, "Choose a file", 32, 5, "", 0, EntryType, Pattern.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: text_entry_window_driver TYPE PATTERN (in a game folder)\n");
        return 1;
    }
    EntryType = std::atoi(argv[1]);
    Pattern = argv[2];
    platform::CatchCloseSignals();
    platform::InstallInputMethod(TestInputMethod);
    const int started = StartProgram("");
    if (started != StartUpDone)
        return started;
    bool opened = false;
    bool drawn = false;
    while (!Shell.quitFlag) {
        MainLoopPass();
        if (opened && !drawn) {
            drawn = true;
            LogLine("Text entry driver : dialog drawn");
        }
        const bool open = TextEntryDialog.header.alive != 0;
        if (opened && !open) {
            // The dialog also closes when the program quits: no answer.
            if (!Completed && ProgramMode.quitState == 0)
                AppendAnswer("closed");
            opened = false;
        }
        if (!opened && IsRootIdle()) {
            OpenDialog();
            opened = TextEntryDialog.header.alive != 0;
        }
    }
    ShutDownProgram();
    return Shell.exitCode;
}
