// What the interface gives the race: its message lines and the language's
// code page, and what the session's keys open (the options screen, the
// entry line) or ask (the display list's mouse, a menu over the race). A message box over a screen is an error line until dialogs
// are built.
#include "session/services.h"
#include "ui/services.h"
#include "ui/pit_panels.h"

void InstallUiSessionHooks()
{
    RaceHooks hooks = GetRaceHooks();
    hooks.printMessage = PrintMessage;
    hooks.printNotice = PrintNotice;
    hooks.printError = PrintError;
    hooks.showMessageBox = [](Screen*, const char* text) { PrintError(text); };
    hooks.languageCodePage = [] { return TextCodePage; };
    SetRaceHooks(hooks);

    SessionInputHooks keys = GetSessionInputHooks();
    keys.openRaceOptions = [](Screen* owner, int mode) {
        OpenChildScreen(owner, OpenRaceOptionsOverlay(owner, mode));
    };
    keys.openOptionsScreen = [](Screen* owner) { OpenChildScreen(owner, OpenOptionsScreen(owner, 0)); };
    keys.openEntryLine = AskCommandLine;
    keys.retireAllMessages = RetireAllMessages;
    keys.displayListMouse = HandleScreenMouse;
    keys.isChildOpen = [](Screen* owner) { return owner && owner->child ? 1 : 0; };
    keys.toggleSound = ToggleSound;
    keys.handKeyToCarDisplay = HandKeyToCarPanel;
    SetSessionInputHooks(keys);
}
