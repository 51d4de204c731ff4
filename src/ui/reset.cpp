// The interface's run record, the read-only names it is exported under,
// and the one reset of this subsystem's tables.
#include "ui/garage_pages.h"
#include "ui/local.h"
#include "ui/race_setup_local.h"

// Keeps the interface's shared state in one writable record and exports its fields as read-only
// references. Other code reads through those names and writes some fields through the small
// setters, so a change shows at once under both. ResetUiTables puts the record and the subsystem's
// other tables back to their start-up state.
UiRecord MutableUi;
// Each reference must have exactly its field's type; a converted one would bind to a temporary
// copy and never see later changes.
Screen* const& CurrentScreen = MutableUi.currentScreen;
const int& DialogOpen = MutableUi.dialogOpen;
const int& UiMode = MutableUi.uiMode;
const int& KeyDownDispatching = MutableUi.keyDownDispatching;
const int& SwallowNextChar = MutableUi.swallowNextChar;
const int& TextCodePage = MutableUi.textCodePage;
const float& TextScale = MutableUi.textScale;
CodePage* const& CurrentCodePage = MutableUi.currentCodePage;
const int& InputCodePage = MutableUi.inputCodePage;
const int& NounFirst = MutableUi.nounFirst;
const int& MessageHistoryShown = MutableUi.messageHistoryShown;
const float& MessageAreaTop = MutableUi.messageAreaTop;
KeyboardLayoutRecord MutableKeyboardLayout;
const KeyboardLayoutRecord& KeyboardLayout = MutableKeyboardLayout;

void SetKeyDownDispatching(int dispatching) { MutableUi.keyDownDispatching = dispatching; }
void SetSwallowNextChar(int swallow) { MutableUi.swallowNextChar = swallow; }
void SetTextCodePage(int page) { MutableUi.textCodePage = page; }
void SetTextScale(float scale) { MutableUi.textScale = scale; }
void SetMessageHistoryShown(int shown) { MutableUi.messageHistoryShown = shown; }
void SetMessageAreaTop(float top) { MutableUi.messageAreaTop = top; }

void ResetUiTables()
{
    // The character map is released first, then its two settings are given their start values;
    // curveSteps starts at 7, not 0.
    FreeCharacterMap();
    ResetFontTextures();
    MutableCharacterMap.glyphSpacing = 0;
    MutableCharacterMap.curveSteps = 7;
    // Assigned in place, so the references above stay valid. Screens are not freed by this; only
    // the pointer to the current one is overwritten.
    MutableUi = {};
    ResetFrontEndHooks();
    ResetOptionsHooks();
    ResetGaragePages();
    MutableKeyboardLayout = {};
    MutableGlyphQueues = {};
    MutablePageFonts = {};
    MutableEntryLine = {};
    MutableImeState = {};
    MutableTextEntryDialog = {};
    MutablePointer = {};
    ClearDisplayList();
    MutableMessageDialog = {};
    MutableChoiceDialog = {};
    ResetMessageList();
    MutableInterfaceSettings = {};
    MutableInterfaceColours = {};
    SetRaceSetupRoadHooks({});
}
