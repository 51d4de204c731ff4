// Temporary first-run pages of the driver tab and the controls tab, until those screens are built: each shows its title and says that
// it is not built yet, so that the first run can be walked through; the
// log says so once.
#include "ui/local.h"

namespace {

struct PendingPage : Screen {
    const char* title = "";
};

bool PageNoted = false;

Screen* PendingPageFrame(Screen* screen)
{
    auto* page = static_cast<PendingPage*>(screen);
    if (!page->alive) {
        delete page;
        return nullptr;
    }
    StepChildScreen(page);
    if (ScreenFrameBusy(page))
        return page;
    AddScreenTitle(page->title, 0, 0);
    AddUiItem(nullptr, -0.85f, -0.6f, 0.85f, -0.5f, UiWord(), UiWord("This page is not built yet."), UiWord(-1),
              UiWord(), UiCentredText, InterfaceColour(UiColour::TextUnavailable), nullptr);
    return page;
}

// The flow's keys (Escape leaves) reach it through the page.
void PendingPageKey(Screen* screen, int code)
{
    if (screen->parent != nullptr && screen->parent->key != nullptr)
        screen->parent->key(screen->parent, code);
}

Screen* OpenPendingPage(Screen* parent, const char* title)
{
    LogNotAvailableOnce(PageNoted, "first-run pages");
    auto* page = new PendingPage;
    page->title = title;
    InitScreen(page, parent, PendingPageFrame, PendingPageKey, DefaultScreenMouse, nullptr, 1);
    SetCurrentScreen(page);
    return page;
}

} // namespace

Screen* OpenDriverTabFirstRun(Screen* parent) { return OpenPendingPage(parent, "Options - Driver"); }
Screen* OpenControlsTabFirstRun(Screen* parent) { return OpenPendingPage(parent, "Options - Controls"); }
