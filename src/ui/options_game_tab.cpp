// The Game tab of the options screen: replay saving, the start order of
// restarted races, the AI drivers' names, plates and sex and the messages
// of the function keys, edited on four pages, and the list of languages on
// the right.
#include <cstdio>
#include <cstring>

#include "session/services.h"
#include "ui/local.h"

namespace {

// The edit pages: AI names, then the messages of F1 to F8 alone, with CTRL
// and with ALT.
enum : int { PageAiNames = 0, PagePlainKeys = 1, PageCtrlKeys = 2, PageAltKeys = 3 };
constexpr int PlainKeyCount = 8, ModifiedKeyCount = 12;
constexpr int PlateEntryLength = 9;
constexpr int EntryTypeSingleByte = 3;
constexpr int LabelSize = 32;
// The language list on the right: 0.3 wide, rows 0.05 high from y -0.95,
// both shrunk by the row scale when the list is long.
constexpr float ListRight = 0.95f, ListWidth = 0.3f, ListTop = -0.95f, ListRowHeight = 0.05f;
constexpr int ListRowsUnscaled = 38;

struct GameTab : Screen {
    SettingsRecord edit;
    int page = PageAiNames;
    DriverNameEntry names[DriverNameCount];
    char plates[DriverNameCount][PlateEntryLength + 1] = {};
    char messages[MessageKeyCount][MessageKeyLength] = {};
    char labels[DriverNameCount][LabelSize] = {};
    const char* const* replaySave[3] = {};
    const char* const* raceStart[4] = {};
    const char* const* pages[4] = {};
    FileList languages;
};

// The scale of a list's rows so that n rows take no more room than 38.
float RowScaleForCount(int n) { return n > ListRowsUnscaled ? float(ListRowsUnscaled) / float(n) : 1.0f; }

void SelectListedLanguage(Screen* screen, int, int index)
{
    const GameTab* tab = static_cast<const GameTab*>(screen);
    if (index < 0 || index >= tab->languages.Count())
        return;
    SelectLanguage(tab->languages.entries[size_t(index)].name);
    SelectTranslationCodePage();
}

// Each language file as a button with the language's own name (its file
// name while Ctrl and Shift are held), the one in effect selected.
void AddLanguageList(GameTab* tab)
{
    const FileList& list = tab->languages;
    const int count = list.Count();
    const float scale = RowScaleForCount(count);
    const float row = ListRowHeight * scale;
    const char* current = Settings.language[0] != 0 ? Settings.language : "English";
    const bool fileNames = InputState.ctrlHeld && InputState.shiftHeld;
    for (int i = 0; i < count; ++i) {
        const FileEntry& entry = list.entries[size_t(i)];
        const float y = ListTop + row * float(i);
        const UiColour colour = EqualsNoCase(entry.name, current) ? UiColour::TextSelected : UiColour::TextUnselected;
        const char* text = fileNames || entry.displayName[0] == 0 ? entry.name : entry.displayName;
        AddUiItemUntranslated(tab, ListRight - ListWidth * scale, y, ListRight, y + row, UiWord(i), UiWord(text),
                              UiWord(0), UiWord(), UiButton, InterfaceColour(colour), SelectListedLanguage);
    }
}

void CommitGameTab(Screen* screen, int, int)
{
    const GameTab* tab = static_cast<const GameTab*>(screen);
    CommitSettingsFields(tab->edit, &SettingsRecord::sprAutoSave, &SettingsRecord::mprAutoSave,
                         &SettingsRecord::raceStart);
}

// The edited names and messages become the tables; the files are written
// when the tab closes.
void CommitTables(GameTab* tab)
{
    for (int i = 0; i < DriverNameCount; ++i) {
        std::memcpy(tab->names[i].plate, tab->plates[i], sizeof tab->names[i].plate);
        SetDriverNameEntry(i, tab->names[i]);
    }
    for (int i = 0; i < MessageKeyCount; ++i)
        SetMessageKeyText(i, tab->messages[i]);
}

void PlateEntered(Screen* screen, const char* text, int driver)
{
    GameTab* tab = static_cast<GameTab*>(screen);
    if (driver < 0 || driver >= DriverNameCount)
        return;
    std::snprintf(tab->plates[driver], sizeof tab->plates[driver], "%s", text);
    std::memset(tab->names[driver].plate, 0, sizeof tab->names[driver].plate);
    std::memcpy(tab->names[driver].plate, tab->plates[driver],
                std::min(sizeof tab->names[driver].plate, std::strlen(tab->plates[driver])));
    CommitTables(tab);
}

void EditPlate(Screen* screen, int, int driver)
{
    GameTab* tab = static_cast<GameTab*>(screen);
    OpenTextEntry(tab, PlateEntered, GetText(TX_3a_numplate), PlateEntryLength, driver, tab->plates[driver], 0,
                  EntryTypeSingleByte, nullptr);
}

void FlipSex(Screen* screen, int, int driver)
{
    GameTab* tab = static_cast<GameTab*>(screen);
    tab->names[driver].gender ^= 1;
    CommitTables(tab);
}

void AddAiNameRows(GameTab* tab, float y)
{
    const ColumnLayout& layout = CurrentColumnLayout;
    const float row = layout.rowHeight;
    for (int i = 0; i < DriverNameCount; ++i, y += row) {
        std::snprintf(tab->labels[i], LabelSize, GetText(TX_3a_aidrvnum), i + 1);
        AddTextFieldAt(tab, tab->labels[i], layout.labelX1, layout.labelX2 - 0.2f, layout.valueX2 - 0.25f, y,
                       tab->names[i].name, sizeof tab->names[i].name);
        AddUiItemUntranslated(tab, layout.valueX2 - 0.25f, y, layout.valueX2 - 0.1f, y + row, UiWord(i),
                              UiWord(tab->plates[i]), UiWord(i), UiWord(), UiParamButton,
                              InterfaceColour(UiColour::TextString), EditPlate);
        AddUiItem(tab, layout.valueX2 - 0.1f, y, layout.valueX2, y + row, UiWord(i),
                  UiWord(GetText(tab->names[i].gender ? TX_3a_smallwmn : TX_3a_smallman)), UiWord(i), UiWord(),
                  UiParamButton, InterfaceColour(UiColour::TextUnselected), FlipSex);
    }
}

void AddMessageRows(GameTab* tab, float y)
{
    const ColumnLayout& layout = CurrentColumnLayout;
    int first = 0, count = PlainKeyCount;
    TextId format = TX_3a_f_keynum;
    if (tab->page == PageCtrlKeys) {
        first = PlainKeyCount;
        count = ModifiedKeyCount;
        format = TX_3a_kactrlfx;
    } else if (tab->page == PageAltKeys) {
        first = PlainKeyCount + ModifiedKeyCount;
        count = ModifiedKeyCount;
        format = TX_3a_kaaltefx;
    }
    for (int i = 0; i < count; ++i, y += layout.rowHeight) {
        std::snprintf(tab->labels[i], LabelSize, GetText(format), i + 1);
        AddTextFieldAt(tab, tab->labels[i], layout.labelX1, layout.labelX2, layout.valueX2, y,
                       tab->messages[first + i], MessageKeyLength);
    }
}

// The text fields write straight into the tab's copies; the tables follow
// them every frame, so that a closing tab saves what was typed.
void AddGameRows(GameTab* tab)
{
    const ColumnLayout& layout = CurrentColumnLayout;
    const float row = layout.rowHeight;
    SettingsRecord& s = tab->edit;
    float y = -0.75f;
    AddCycleRow(tab, GetText(TX_3a_sprsvopt), y, &s.sprAutoSave, 3, tab->replaySave, CommitGameTab, 0);
    y += row;
    AddCycleRow(tab, GetText(TX_3a_mprsvopt), y, &s.mprAutoSave, 3, tab->replaySave, CommitGameTab, 0);
    y += row;
    AddCycleRow(tab, GetText(TX_3a_nonqracr), y, &s.raceStart, 4, tab->raceStart, CommitGameTab, 0);
    y += 2 * row;
    AddUiItem(nullptr, layout.labelX1, y, layout.labelX2, y + row, UiWord(0), UiWord(GetText(TX_3a_changbtn)),
              UiWord(0), UiWord(), UiLabel, InterfaceColour(UiColour::TextUnselected), nullptr);
    const float middle = (layout.valueX1 + layout.valueX2) / 2;
    for (int page = 0; page < 4; ++page) {
        const float x1 = page % 2 == 0 ? layout.valueX1 : middle;
        const float y1 = y + row * static_cast<float>(page / 2);
        UiItem* item = AddUiItem(tab, x1, y1, page % 2 == 0 ? middle : layout.valueX2, y1 + row, UiWord(&tab->page),
                                 UiWord(tab->pages[page]), UiWord(page), UiWord(), UiChoiceButton,
                                 InterfaceColour(page == tab->page ? UiColour::TextSelected : UiColour::TextUnselected),
                                 nullptr);
        if (item != nullptr)
            item->itemAction = [](Screen*, const UiItem& chosen) { *chosen.value.Pointer<int>() = chosen.param.Int(); };
    }
    y += 3 * row;
    if (tab->page == PageAiNames)
        AddAiNameRows(tab, y);
    else
        AddMessageRows(tab, y);
    CommitTables(tab);
    AddLanguageList(tab);
}

Screen* GameTabFrame(Screen* screen)
{
    GameTab* tab = static_cast<GameTab*>(screen);
    if (!tab->alive) {
        CommitTables(tab);
        SaveDriverNames();
        SaveMessageKeys();
        SaveAllConfig();
        delete tab;
        return nullptr;
    }
    if (BeginOptionsTabFrame(tab, OptionsTabGame))
        AddGameRows(tab);
    return tab;
}

} // namespace

Screen* OpenGameTab(Screen* options)
{
    GameTab* tab = new GameTab;
    tab->edit = Settings;
    for (int i = 0; i < DriverNameCount; ++i) {
        tab->names[i] = DriverNameTable[i];
        std::memcpy(tab->plates[i], DriverNameTable[i].plate, sizeof DriverNameTable[i].plate);
    }
    for (int i = 0; i < MessageKeyCount; ++i)
        std::snprintf(tab->messages[i], MessageKeyLength, "%s", MessageKeyTable[i]);
    ScanFileList(tab->languages, "data\\language\\*.txt", FileSortByLanguage, FileDisplayNameSize, nullptr, 0, nullptr,
                 0);
    ResolveLanguageNames(tab->languages);
    const TextId replaySave[3] = {TX_3a_asavnono, TX_3a_asavmanu, TX_3a_asavauto};
    const TextId raceStart[4] = {TX_3a_rs_fixed, TX_3a_rs_finis, TX_3a_rs_revfi, TX_3a_rs_randm};
    const TextId pages[4] = {TX_3a_ogm_ainm, TX_3g_ogm_fkey, TX_3g_ogm_ctrl, TX_3g_ogm_alte};
    for (int i = 0; i < 4; ++i) {
        tab->raceStart[i] = GetTextSlot(raceStart[i]);
        tab->pages[i] = GetTextSlot(pages[i]);
        if (i < 3)
            tab->replaySave[i] = GetTextSlot(replaySave[i]);
    }
    return InitOptionsTab(tab, options, GameTabFrame);
}
