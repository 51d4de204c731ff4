// The help screen: one topic of the language's help file as a page of
// wrapped text under a title. It also serves as the agreement page of the
// first-run flow and as a question with cancel and OK.
#include <cstdio>

#include "graphics/services.h"
#include "ui/local.h"

namespace {

// Shows one help topic as a screen that is read once and redrawn from memory. OpenHelpScreen
// clears Accepted and fills the page from the help file; HelpFrame then adds the title, panel,
// lines and buttons again on each frame that is not busy. Buttons and keys end in AcceptHelp,
// which sets Accepted before closing, or in a plain close that leaves it 0, so a caller reads the
// answer through HelpAccepted after the screen has closed.
constexpr float PageX1 = -0.87f, PageX2 = 0.87f, PageTop = -0.75f;
constexpr float LineX1 = -0.85f, LineX2 = 0.85f, FirstLineY = -0.73f, LineStep = 0.06f;
constexpr int PageLineColour = 18;

struct HelpScreen : Screen {
    int mode = HelpPlainPage;
    char title[128] = {};
    TextPage page;
};

int Accepted = 0;

void AcceptHelp(Screen* screen, int, int)
{
    Accepted = 1;
    CloseScreen(screen);
}

void CloseHelp(Screen* screen, int, int) { CloseScreen(screen); }

// The page's panel and its lines in the page's code page.
void AddPageItems(HelpScreen& help)
{
    const int lines = CountTextPageLines(help.page);
    // The panel reaches 0.02 beyond the text at both ends: ten lines run from -0.73 to -0.13, and
    // the panel from -0.75 to -0.11.
    AddUiItem(nullptr, PageX1, PageTop, PageX2, float(lines) * LineStep + PageTop + 0.04f, UiWord(), UiWord(""),
              UiWord(0), UiWord(2), UiTextButtonLeft, nullptr, nullptr);
    auto add = help.page.flag ? AddUiItemUntranslated : AddUiItem;
    for (int i = 0; i < lines; ++i) {
        const float y = FirstLineY + float(i) * LineStep;
        add(nullptr, LineX1, y, LineX2, y + LineStep, UiWord(), UiWord(help.page.lines[i]), UiWord(0), UiWord(),
            UiPlainLabel, &StandardColours[PageLineColour], nullptr);
    }
}

Screen* HelpFrame(Screen* screen)
{
    auto* help = static_cast<HelpScreen*>(screen);
    // The frame that finds alive cleared frees the screen, so no pointer to it may be used once
    // nullptr has been returned.
    if (!help->alive) {
        delete help;
        return nullptr;
    }
    StepChildScreen(help);
    if (ScreenFrameBusy(help))
        return help;
    AddScreenTitle(help->title, 0, 0);
    AddPageItems(*help);
    if (help->mode == HelpPlainPage) {
        AddOkButton(help, 0, AcceptHelp);
    } else if (help->mode == HelpQuestion) {
        AddBackButton(help, 0, CloseHelp, "cancel");
        AddRightButton(help, 0, AcceptHelp, "OK", 0);
    }
    return help;
}

void HelpKey(Screen* screen, int code)
{
    auto* help = static_cast<HelpScreen*>(screen);
    if (help->mode == HelpFirstRunPage)
        return;
    switch (code) {
    case 13: AcceptHelp(help, 0, 0); break;
    case 27:
    case 'Q':
    case 'X': CloseScreen(help); break;
    case 'H': SetMessageHistoryShown(!MessageHistoryShown); break;
    default: break;
    }
}

} // namespace

const int& HelpAccepted = Accepted;

Screen* OpenHelpScreen(Screen* parent, const char* title, const char* topic, int mode)
{
    auto* help = new HelpScreen;
    InitScreen(help, parent, HelpFrame, HelpKey, DefaultScreenMouse, nullptr, 1);
    help->mode = mode;
    SetCurrentScreen(help);
    std::snprintf(help->title, sizeof help->title, "%s", title != nullptr ? title : "");
    // Cleared on every opening, or an earlier OK would count as the answer to this question.
    Accepted = 0;
    ReadHelpPage(help->page, topic != nullptr ? topic : "");
    return help;
}

void OnHelpClick(Screen* owner, int topic, const char* title)
{
    // A number outside the table gives an empty name, which leads to the first page instead of an
    // error.
    OpenChildScreen(owner, OpenHelpScreen(owner, title, GetHelpTopic(topic).name, HelpPlainPage));
}
