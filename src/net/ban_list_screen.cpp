// The ban editor: the host's bans in two columns with the time each has
// left, where a ban is lengthened, shortened, removed or added by name.
// Removals and additions are saved at once; length changes are saved when
// the editor closes.
#include <cstdio>

#include "net/ban_list.h"
#include "net/local.h"
#include "ui/services.h"

namespace {

constexpr int ShownBans = 60;
constexpr int RowsPerColumn = 30;
constexpr int TitleLayout = 7;
constexpr float ColumnX[2] = {-0.8f, 0.05f};
constexpr float RowsTop = -0.75f;
// Each row's parts, from the column's left edge.
constexpr float NameWidth = 0.35f, DecreaseX2 = 0.4f, TimeX2 = 0.6f, IncreaseX2 = 0.65f, DeleteX2 = 0.75f;
constexpr float AddBanX1 = 0.6f, AddBanY1 = 0.85f, AddBanX2 = 0.95f, AddBanY2 = 0.95f;
// Arrow glyphs of code page 0: the single left and right angle quotes.
constexpr const char* DecreaseGlyph = "\x8B";
constexpr const char* IncreaseGlyph = "\x9B";
// A left click changes a ban by a day, a right click by an hour.
constexpr int RightButtonBit = 2;
constexpr int HoursPerDay = 24;
constexpr int TimeTextSize = 24;

constexpr uint64_t FileTimePerMinute = 600000000ull;
constexpr uint64_t FileTimePerHour = 60 * FileTimePerMinute;
constexpr uint64_t FileTimePerDay = 24 * FileTimePerHour;
constexpr uint64_t MostDaysShown = 999;

struct BanListScreen : Screen {
    char timeTexts[ShownBans][TimeTextSize] = {};
    int changed = 0;    // a ban's length changed since the file was last saved
    int firstShown = 0; // the ban on the first row
};

BanListScreen& EditorOf(Screen* screen) { return *static_cast<BanListScreen*>(screen); }

// Saves the list and clears the changed flag; a failed save says so and
// keeps the flag, so that closing tries again.
void SaveEditedBans(BanListScreen& editor)
{
    if (SaveBans())
        editor.changed = 0;
    else
        PrintSaveError(BanFileName);
}

void ChangeBanLength(Screen* screen, int press, int index, int sign)
{
    const int hours = (press & RightButtonBit) ? 1 : HoursPerDay;
    if (ChangeBanHours(index, sign * hours))
        EditorOf(screen).changed = 1;
}

void OnDecrease(Screen* screen, int press, int index) { ChangeBanLength(screen, press, index, -1); }
void OnIncrease(Screen* screen, int press, int index) { ChangeBanLength(screen, press, index, 1); }

void OnDelete(Screen* screen, int, int index)
{
    if (index < 0 || index >= BanList.count)
        return;
    RemoveBanAt(index);
    SaveEditedBans(EditorOf(screen));
}

void OnPrevNext(Screen* screen, int, int next)
{
    BanListScreen& editor = EditorOf(screen);
    if (next) {
        if (editor.firstShown + ShownBans < BanList.count)
            editor.firstShown += ShownBans;
    } else {
        editor.firstShown = editor.firstShown <= ShownBans ? 0 : editor.firstShown - ShownBans;
    }
}

// A name typed in the add dialog is banned for the short time (12 hours).
void OnNameEntered(Screen* screen, const char* typed, int)
{
    char name[BanNameSize];
    ParseCaretText(nullptr, name, sizeof name, typed, 0);
    if (name[0] == 0)
        return;
    AddBan(name, 0);
    EditorOf(screen).changed = 0;
}

void OnAddBan(Screen* screen, int, int)
{
    OpenTextEntry(screen, OnNameEntered, "Enter user name to ban", BanNameSize - 1, 0, "", 0, EntryTypeText, nullptr);
}

void AddBanRow(BanListScreen& editor, int row, uint64_t now)
{
    const int index = editor.firstShown + row;
    const BanEntry& ban = BanList.entries[size_t(index)];
    const float x = ColumnX[row / RowsPerColumn];
    const float y1 = RowsTop + float(row % RowsPerColumn) * CurrentColumnLayout.rowHeight;
    const float y2 = y1 + CurrentColumnLayout.rowHeight;
    const ColourRecord* colour = InterfaceColour(UiColour::TextUnselected);
    char* time = editor.timeTexts[row];
    FormatBanTimeLeft(time, TimeTextSize, ban, now);
    AddUiItemUntranslated(nullptr, x, y1, x + NameWidth, y2, UiWord(), UiWord(ban.userName), UiWord(), UiWord(),
                          UiLabel, colour, nullptr);
    AddUiItemUntranslated(&editor, x + NameWidth, y1, x + DecreaseX2, y2, UiWord(index), UiWord(DecreaseGlyph),
                          UiWord(), UiWord(), UiButton, colour, OnDecrease);
    AddUiItemUntranslated(nullptr, x + DecreaseX2, y1, x + TimeX2, y2, UiWord(), UiWord(time), UiWord(), UiWord(),
                          UiLabel, colour, nullptr);
    AddUiItemUntranslated(&editor, x + TimeX2, y1, x + IncreaseX2, y2, UiWord(index), UiWord(IncreaseGlyph),
                          UiWord(), UiWord(), UiButton, colour, OnIncrease);
    AddUiItem(&editor, x + IncreaseX2, y1, x + DeleteX2, y2, UiWord(index), UiWord(GetText(TX_3a_delshort)),
              UiWord(), UiWord(), UiButton, colour, OnDelete);
}

Screen* BanListFrame(Screen* screen)
{
    BanListScreen* editor = static_cast<BanListScreen*>(screen);
    if (!editor->alive) {
        if (editor->changed)
            SaveEditedBans(*editor);
        delete editor;
        return nullptr;
    }
    StepChildScreen(editor);
    if (ScreenFrameBusy(editor))
        return editor;
    AddScreenTitle("Ban Editor", TitleLayout, 1);
    const uint64_t now = GetSystemFileTime();
    if (editor->firstShown >= BanList.count)
        editor->firstShown = 0;
    for (int row = 0; row < ShownBans && editor->firstShown + row < BanList.count; ++row)
        AddBanRow(*editor, row, now);
    if (BanList.count > ShownBans)
        AddPrevNextButtons(editor, OnPrevNext);
    AddBackButton(editor, 0, [](Screen* owner, int, int) { CloseScreen(owner); }, nullptr);
    AddUiItem(editor, AddBanX1, AddBanY1, AddBanX2, AddBanY2, UiWord(0), UiWord(GetText(TX_3a_goaddban)), UiWord(),
              UiWord(), UiButton, InterfaceColour(UiColour::TextUnselected), OnAddBan);
    return editor;
}

} // namespace

void FormatBanTimeLeft(char* text, int size, const BanEntry& ban, uint64_t now)
{
    const uint64_t ends = GetBanEndTime(ban);
    const uint64_t left = ends > now ? ends - now : 0;
    uint64_t days = left / FileTimePerDay;
    if (days > MostDaysShown)
        days = MostDaysShown;
    const int hours = int(left % FileTimePerDay / FileTimePerHour);
    const int minutes = int(left % FileTimePerHour / FileTimePerMinute);
    if (days >= 2)
        std::snprintf(text, size_t(size), "%d days %d:%.2d", int(days), hours, minutes);
    else if (days == 1)
        std::snprintf(text, size_t(size), "1 day %d:%.2d", hours, minutes);
    else
        std::snprintf(text, size_t(size), "%d:%.2d", hours, minutes);
}

Screen* OpenBanListScreen(Screen* parent)
{
    if (parent == nullptr)
        return nullptr;
    if (parent->child != nullptr)
        return parent->child;
    BanListScreen* editor = new BanListScreen;
    InitScreen(editor, parent, BanListFrame, DefaultScreenKey, DefaultScreenMouse, nullptr, 1);
    LoadBans();
    SetCurrentScreen(editor);
    return OpenChildScreen(parent, editor);
}
