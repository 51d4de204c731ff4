// The Screen tab of the options screen: the full-screen display modes of
// the chosen adapter, filtered by colour depth, with modes that differ
// only in refresh rate gathered on one line; a click asks the main loop
// for the mode after the frame. Also the wide-screen effect, the pointer
// clip and the modes on SHIFT + F9 to F12.
#include <cstdio>

#include "graphics/services.h"
#include "platform/gfx_numbers.h"
#include "ui/local.h"

namespace {

// The list, the line buffers and the scroll bar share this count. The list is placed upwards from
// 0.75, so with rows 0.05 high its top is 0.75 - 25 * 0.05 = -0.5; a larger count moves the filter
// buttons up as well.
constexpr int VisibleLines = 25;
constexpr int LineSize = 64;
constexpr int QuickKeyCount = 4;

// "SMOW_MODES ": which depths the list shows.
enum : int { ShowSixteenBit = 1, ShowThirtyTwoBit = 2, ShowAllDepths = 3 };
// The bits of "Screen Flags " that the tab's flag rows switch.
enum : int { ScreenFlagWide = 4, ScreenFlagClipWindow = 256, ScreenFlagClipFullScreen = 512 };

// The F4 button's value; F9 to F12 are 0 to 3.
constexpr int WindowKeyButton = -1;

// Holds the working copy of the settings, the scroll state and the text buffers. The buffers are
// members rather than locals so that the texts handed to the interface items and to the dialog
// stay valid after the functions that format them return.
struct ScreenTab : Screen {
    SettingsRecord edit;
    // Counted in lines, not in modes: a line with several refresh rates counts once.
    // CountModeLines sets it back to 0.
    int firstLine = 0;
    int lineCount = 0;
    // True when at least one line gathers several modes. It narrows the first button of each line
    // to leave room for the refresh-rate buttons.
    bool refreshVariants = false;
    char lines[VisibleLines][LineSize] = {};
    char quickTexts[QuickKeyCount][LineSize] = {};
    // Twice a line's size, because the formatted mode text is put into the translated question.
    char question[2 * LineSize] = {};
    char refreshFormat[16] = {};
    char depthTexts[2][16] = {};
    const char* const* noYes[2] = {};
};

// Names just the two fields this tab edits. The rest of the working copy dates from the opening of
// the tab and may be older than the settings in use.
void CommitScreenTab(Screen* screen, int, int)
{
    const ScreenTab* tab = static_cast<const ScreenTab*>(screen);
    CommitSettingsFields(tab->edit, &SettingsRecord::screenFlags, &SettingsRecord::smowModes);
}

// The flags are stored first because the hook takes the clip bit from the stored screen flags; in
// the other order the pointer would follow the old choice.
void ClipChanged(Screen* screen, int, int)
{
    CommitScreenTab(screen, 0, 0);
    GetOptionsHooks().applyCursorClip();
}

const char* FormatName(uint32_t format)
{
    switch (format) {
    case platform::FmtA8R8G8B8: return "A888";
    case platform::FmtX8R8G8B8: return "X888";
    case platform::FmtR5G6B5: return "565";
    case platform::FmtX1R5G5B5: return "X555";
    default: return GetText(TX_3a_unkntype);
    }
}

// Formats not named here give 0, so the list shows them as "(0 ...)" and SameSize treats two of
// them as the same depth.
int FormatBits(uint32_t format)
{
    switch (format) {
    case platform::FmtA8R8G8B8:
    case platform::FmtX8R8G8B8: return 32;
    case platform::FmtR5G6B5:
    case platform::FmtX1R5G5B5: return 16;
    default: return 0;
    }
}

// A mode is listed unless the depth filter hides its depth.
bool IsModeVisible(const DisplayModeRecord& mode, int filter)
{
    if (filter == ShowSixteenBit)
        return mode.sixteenBit != 0;
    if (filter == ShowThirtyTwoBit)
        return mode.sixteenBit == 0;
    return true;
}

// Compares the depth in bits and not the format itself, so an A888 and an X888 mode of 1024 x 768
// share a line. Only holding Ctrl tells them apart by name.
bool SameSize(const DisplayModeRecord& a, const DisplayModeRecord& b)
{
    return a.width == b.width && a.height == b.height && FormatBits(a.format) == FormatBits(b.format);
}

// "1024 x 768 (32 bit)", with the refresh rate when asked and known, or
// with the format's name while Ctrl is held.
void FormatModeText(char* text, int size, int index, bool withRefresh)
{
    const AdapterRecord* adapter = GetCurrentAdapter();
    // The text is emptied before the range check, so an index of -1, such as a quick key without a
    // mode, leaves an empty string and not the text of an earlier pass.
    text[0] = 0;
    if (index < 0 || index >= adapter->modeCount)
        return;
    const DisplayModeRecord& mode = adapter->modes[index];
    const int width = static_cast<int>(mode.width), height = static_cast<int>(mode.height);
    const char* bit = GetText(TX_3h_mode_bit);
    if (InputState.ctrlHeld)
        std::snprintf(text, size, "%d x %d (%d %s - %s)", width, height, FormatBits(mode.format), bit,
                      FormatName(mode.format));
    else if (withRefresh && mode.refreshRate != 0)
        std::snprintf(text, size, "%d x %d (%d %s %d %s)", width, height, FormatBits(mode.format), bit,
                      mode.refreshRate, GetText(TX_3h_refre_hz));
    else
        std::snprintf(text, size, "%d x %d (%d %s)", width, height, FormatBits(mode.format), bit);
}

// Counts the list's lines: a visible mode of the same size and depth as
// the visible one before it shares its line.
void CountModeLines(ScreenTab* tab)
{
    // Must run again whenever the depth filter changes, since AddModeLines relies on the count and
    // on refreshVariants. For 800 x 600 at 60 and 75 Hz followed by 1024 x 768 at 60 Hz, all of
    // one depth, it gives two lines and sets refreshVariants.
    const AdapterRecord* adapter = GetCurrentAdapter();
    tab->firstLine = 0;
    tab->lineCount = 0;
    tab->refreshVariants = false;
    const DisplayModeRecord* previous = nullptr;
    for (int i = 0; i < adapter->modeCount; ++i) {
        const DisplayModeRecord& mode = adapter->modes[i];
        if (!IsModeVisible(mode, tab->edit.smowModes))
            continue;
        if (previous != nullptr && SameSize(*previous, mode))
            tab->refreshVariants = true;
        else
            ++tab->lineCount;
        // Hidden modes are skipped before this point, so they do not split a line. With sizes
        // equal and depths in the order 32, 16, 32, the 32-bit filter gives one line, while
        // showing all depths gives three.
        previous = &mode;
    }
}

// The new filter has to be in the working copy before the recount, which reads it from there. The
// recount also scrolls the list back to its top, as the old position may lie beyond the new end.
void ChooseDepthFilter(Screen* screen, int, int filter)
{
    ScreenTab* tab = static_cast<ScreenTab*>(screen);
    tab->edit.smowModes = filter;
    CommitScreenTab(screen, 0, 0);
    CountModeLines(tab);
}

// A mode button's value is the mode index + 1; the mode in use, or a
// click while a track loads, asks for nothing. In a window no mode is in
// use, so every mode is asked for.
void SelectDisplayMode(Screen*, int, int value)
{
    const int fullScreen = GetOptionsHooks().fullScreenMode();
    // Button values start at 1, so 0 matches no button. With mode 5 in use full screen, current is
    // 6: a click on value 6 is ignored, and value 1 requests mode 0.
    const int current = GetOptionsHooks().inWindow() || fullScreen < 0 ? 0 : fullScreen + 1;
    if (value == current || IsWorldLoading())
        return;
    GetOptionsHooks().requestFullScreenMode(value - 1);
}

// Called by the confirmation dialog with the key and mode that AssignModeKey handed to it, so the
// mode assigned is the one named in the question even if another has come into use since.
void AssignChosenQuickKey(Screen*, int key, int mode) { GetOptionsHooks().assignQuickMode(key, mode); }

void AssignModeKey(Screen* screen, int, int key)
{
    ScreenTab* tab = static_cast<ScreenTab*>(screen);
    if (key == WindowKeyButton) {
        ShowMessageBox(tab, GetText(TX_3a_shf4togg));
        return;
    }
    // This is the mode kept for full screen, so a key can be assigned while the program runs in a
    // window. The key numbers 0 to 3 become 9 to 12 in the messages by adding 9.
    const int mode = GetOptionsHooks().fullScreenMode();
    if (mode == GetOptionsHooks().quickMode(key)) {
        char text[LineSize];
        std::snprintf(text, sizeof text, GetText(TX_3a_shxalrdy), key + 9);
        ShowMessageBox(tab, text);
        return;
    }
    char modeText[LineSize];
    FormatModeText(modeText, LineSize, mode, true);
    std::snprintf(tab->question, sizeof tab->question, GetText(TX_3a_assxmodx), key + 9, modeText);
    OpenConfirmDialog(tab, AssignChosenQuickKey, tab->question, nullptr, key, mode, 0);
}

// Unlike SelectDisplayMode, this does not ask whether the program is in a window: the mode kept
// for full screen stays highlighted there, although a click on it still requests it.
const ColourRecord* ModeColour(int index)
{
    const bool current = index == GetOptionsHooks().fullScreenMode();
    return InterfaceColour(current ? UiColour::TextSelected : UiColour::TextUnselected);
}

void AddModeLines(ScreenTab* tab)
{
    const AdapterRecord* adapter = GetCurrentAdapter();
    const float row = CurrentColumnLayout.rowHeight;
    const float top = 0.75f - VisibleLines * row;
    const bool scrolled = tab->lineCount > VisibleLines;
    // A scrolled list ends 0.025 earlier, which leaves the strip up to 0.25 for the scroll bar.
    const float right = scrolled ? 0.225f : 0.25f;
    // The variable line numbers all lines from the top of the whole list, while shown counts those
    // added in this pass and serves as the index into the text buffers.
    int line = -1, shown = 0;
    const DisplayModeRecord* previous = nullptr;
    float groupX = -0.35f;
    int groupStart = -1;
    // The modes of one line after its first: their refresh-rate buttons
    // share the width right of it.
    auto countGroup = [&](int first) {
        int n = 0;
        for (int j = first + 1; j < adapter->modeCount; ++j) {
            if (!IsModeVisible(adapter->modes[j], tab->edit.smowModes))
                continue;
            if (!SameSize(adapter->modes[first], adapter->modes[j]))
                break;
            ++n;
        }
        return n;
    };
    for (int i = 0; i < adapter->modeCount; ++i) {
        const DisplayModeRecord& mode = adapter->modes[i];
        if (!IsModeVisible(mode, tab->edit.smowModes))
            continue;
        const bool newLine = previous == nullptr || !SameSize(*previous, mode) || !tab->refreshVariants;
        previous = &mode;
        if (newLine) {
            ++line;
            groupStart = i;
        }
        // Modes of lines scrolled off the top still pass through the grouping above, so that line
        // and groupStart are right when the first shown line is reached.
        if (line < tab->firstLine)
            continue;
        // Stops at the start of a further line and not as soon as the last one is added, because
        // the refresh-rate buttons of that last line are still to come.
        if (newLine && shown == VisibleLines)
            break;
        // The first mode of a line has already raised shown, so its refresh-rate buttons go one
        // row back to land beside it.
        const float y = top + row * static_cast<float>(shown - (newLine ? 0 : 1));
        if (newLine) {
            char* text = tab->lines[shown];
            FormatModeText(text, LineSize, i, false);
            AddUiItemUntranslated(tab, -0.65f, y, tab->refreshVariants ? -0.35f : right, y + row, UiWord(i + 1),
                                  UiWord(text), UiWord(i + 1), UiWord(), UiParamButton, ModeColour(i),
                                  SelectDisplayMode);
            ++shown;
            groupX = -0.35f;
            continue;
        }
        const int n = countGroup(groupStart);
        // With three further rates and no scroll bar each button is 0.6 / 3 = 0.2 wide, so they
        // start at -0.35, -0.15 and 0.05 and end at 0.25.
        const float width = (right + 0.35f) / static_cast<float>(std::max(1, n));
        AddUiItem(tab, groupX, y, groupX + width, y + row, UiWord(static_cast<int>(mode.refreshRate)),
                  UiWord(tab->refreshFormat), UiWord(i + 1), UiWord(), UiIntNumberButton, ModeColour(i),
                  SelectDisplayMode);
        groupX += width;
    }
    if (scrolled)
        DrawScrollBar(tab, -0.65f, right, top, 0.25f, 0.75f, &tab->firstLine, VisibleLines, tab->lineCount);
}

void AddFilterButtons(ScreenTab* tab)
{
    const float row = CurrentColumnLayout.rowHeight;
    // One and a half rows above the list's top, which leaves half a row free between the buttons
    // and the first line.
    const float y = 0.75f - VisibleLines * row - 1.5f * row;
    const char* texts[3] = {tab->depthTexts[0], tab->depthTexts[1], GetText(TX_3a_smallall)};
    for (int i = 0; i < 3; ++i) {
        const float x1 = -0.65f + 0.1f * static_cast<float>(i);
        // The button's position gives the filter value, so the texts must stay in the order of the
        // depth constants: 16 bit, 32 bit, all.
        const int filter = i + 1;
        const UiColour colour = filter == tab->edit.smowModes ? UiColour::TextSelected : UiColour::TextUnselected;
        AddUiItemUntranslated(tab, x1, y, x1 + 0.1f, y + row, UiWord(filter), UiWord(texts[i]), UiWord(filter),
                              UiWord(), UiParamButton, InterfaceColour(colour), ChooseDepthFilter);
    }
}

void AddQuickKeys(ScreenTab* tab)
{
    const float row = CurrentColumnLayout.rowHeight;
    float y = -0.75f;
    const ColourRecord* unselected = InterfaceColour(UiColour::TextUnselected);
    AddUiItem(nullptr, 0.5f, y, 0.9f, y + row, UiWord(0), UiWord(GetText(TX_3a_keyshpls)), UiWord(0), UiWord(),
              UiLabel, InterfaceColour(UiColour::TitleGrey), nullptr);
    y += row;
    AddUiItem(tab, 0.5f, y, 0.6f, y + row, UiWord(WindowKeyButton), UiWord(GetText(TX_3a_keytxtf4)),
              UiWord(WindowKeyButton), UiWord(), UiParamButton, unselected, AssignModeKey);
    AddUiItem(nullptr, 0.6f, y, 0.95f, y + row, UiWord(0), UiWord(GetText(TX_3a_windoful)), UiWord(0), UiWord(),
              UiLabel, unselected, nullptr);
    const TextId keys[QuickKeyCount] = {TX_3a_resky_f9, TX_3a_reskyf10, TX_3a_reskyf11, TX_3a_reskyf12};
    for (int key = 0; key < QuickKeyCount; ++key) {
        y += row;
        // Read and formatted again in each drawn pass, so a new assignment or a held Ctrl shows at
        // once. The key is highlighted when its mode is the one kept for full screen.
        const int mode = GetOptionsHooks().quickMode(key);
        FormatModeText(tab->quickTexts[key], LineSize, mode, true);
        AddUiItem(tab, 0.5f, y, 0.6f, y + row, UiWord(key), UiWord(GetText(keys[key])), UiWord(key), UiWord(),
                  UiParamButton, ModeColour(mode), AssignModeKey);
        AddUiItemUntranslated(nullptr, 0.6f, y, 0.95f, y + row, UiWord(0), UiWord(tab->quickTexts[key]), UiWord(0),
                              UiWord(), UiLabel, unselected, nullptr);
    }
}

void AddScreenRows(ScreenTab* tab)
{
    const float row = CurrentColumnLayout.rowHeight;
    AddFlagRow(tab, GetText(TX_3a_widescrn), -0.75f, &tab->edit.screenFlags, ScreenFlagWide, tab->noYes,
               CommitScreenTab);
    // Both cases use the same row on the screen but a bit of their own, 256 in a window and 512
    // full screen, so switching one leaves the other as it was.
    if (DeviceWindowed())
        AddFlagRow(tab, GetText(TX_3a_clipwndo), -0.75f + row, &tab->edit.screenFlags, ScreenFlagClipWindow,
                   tab->noYes, ClipChanged);
    else
        AddFlagRow(tab, GetText(TX_3a_clipflsc), -0.75f + row, &tab->edit.screenFlags, ScreenFlagClipFullScreen,
                   tab->noYes, ClipChanged);
    AddFilterButtons(tab);
    AddModeLines(tab);
    AddQuickKeys(tab);
}

Screen* ScreenTabFrame(Screen* screen)
{
    ScreenTab* tab = static_cast<ScreenTab*>(screen);
    // Closing is where the committed settings are saved and the tab deletes itself; the null
    // result tells the caller that the pointer is no longer valid.
    if (!tab->alive) {
        SaveAllConfig();
        delete tab;
        return nullptr;
    }
    if (BeginOptionsTabFrame(tab, OptionsTabScreen)) {
        // The clip key may have changed the flags while the tab was open.
        tab->edit.screenFlags = Settings.screenFlags;
        AddScreenRows(tab);
    }
    return tab;
}

} // namespace

Screen* OpenScreenTab(Screen* options, int)
{
    ScreenTab* tab = new ScreenTab;
    tab->edit = Settings;
    tab->noYes[0] = GetTextSlot(TX_3a_smlnobrk);
    tab->noYes[1] = GetTextSlot(TX_3a_smlysbrk);
    // The doubled percent sign leaves a "%d" in the result, followed by the unit's text. The
    // refresh-rate buttons use it as the format for their number.
    std::snprintf(tab->refreshFormat, sizeof tab->refreshFormat, "%%d %s", GetText(TX_3h_refre_hz));
    std::snprintf(tab->depthTexts[0], sizeof tab->depthTexts[0], "%d %s", 16, GetText(TX_3h_mode_bit));
    std::snprintf(tab->depthTexts[1], sizeof tab->depthTexts[1], "%d %s", 32, GetText(TX_3h_mode_bit));
    // Needs the copied settings, as it filters by the stored depth choice, and must come before
    // the first frame draws the list.
    CountModeLines(tab);
    return InitOptionsTab(tab, options, ScreenTabFrame);
}
