// What the interface gives the race: its message lines and the language's
// code page, and what the session's keys open (the options screen, the
// entry line) or ask (the display list's mouse, a menu over the race). A message box over a screen is an error line until dialogs
// are built.
#include "session/services.h"
#include "ui/services.h"
#include "ui/garage_screen_local.h"
#include "ui/pit_panels.h"
#include "ui/race_setup_local.h"

namespace {

// The car choice the text commands "car", "setup", "colour" and "hidetext"
// change: a named set-up or colour file of the chosen car becomes the
// choice (index -1 with the name), an empty name sets the choice back to
// the car's first built-in one, as a newly chosen car starts.
void InstallCarChoiceCommandHooks(CommandHooks& commands)
{
    commands.chooseSetup = [](const char* name) { SetGarageSetupChoice(name[0] ? -1 : 0, name); };
    commands.chooseColour = [](const char* name) {
        EditSettings([name](SettingsRecord& s) {
            s.coloursIndex = name[0] ? -1 : 0;
            CopyFixedString(s.coloursName, name, sizeof s.coloursName);
        });
    };
    commands.selectGarageColour = SelectGarageColours;
    // The own car's entry selected: the preview leaves any driver picked in
    // the start grid and shows the chosen car again, made anew from its
    // set-up and colour files.
    commands.raceSetupSelectOwnCar = ResetSetupPreview;
    commands.setShowTexts = [](int show) { MutableUi.showTexts = show ? 1 : 0; };
}

} // namespace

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

    // The text commands that drive the race setup ("ready", "cancel",
    // "join", "ai") reach it here; without them every one of them would
    // find no race setup and do nothing.
    CommandHooks commands = GetCommandHooks();
    commands.isRaceSetupIdle = IsRaceSetupIdle;
    commands.raceSetupReady = RaceSetupReady;
    commands.raceSetupNotReady = RaceSetupNotReady;
    commands.raceSetupJoin = RaceSetupJoin;
    commands.pickFreeAiName = [] {
        if (!PickFreeAiName())
            return -1;
        // The driver joins in a later pass: the next pick starts after the
        // name asked for, so that commands run in one pass (a script's
        // lines) ask for different drivers instead of the same one again.
        const int picked = AiNameIndex();
        SetAiNameIndex(picked + 1);
        return picked;
    };
    // Adding a driver needs a racing route; the wind stops the drivers only
    // when the race is to start, as the race setup's own button has it.
    commands.aiStartWarning = [] { return AiStartWarning(CurrentWorld, 0); };
    InstallCarChoiceCommandHooks(commands);
    SetCommandHooks(commands);
}
