// The Game tab of the options screen: replay saving, the start order of
// restarted races, the AI drivers' names, plates and sex and the messages
// of the function keys, edited on four pages, and the list of languages,
// with their flags, on the right; on a double-byte code page also the
// face and weight of the page's font.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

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
// A language's flag and name take at least this width together.
constexpr float ListFlagAndNameWidth = 0.34f;
// A flag picture is 1.5 times as wide as high on the screen.
constexpr float FlagWidthInRows = 1.5f;
// The language order of languages the program does not know; the known
// ones have the flag picture after their order.
constexpr int UnknownLanguageOrder = 255;
// The page fonts' weights step by 100 from 100 to 900.
constexpr int FontWeightStep = 100, LightestFont = 100, BoldestFont = 900;
// Under the list: a heading, its button, then the weight's heading and
// its step buttons around the weight.
constexpr float StepButtonWidth = 0.05f, WeightWidth = 0.1f;

// The settings of each page font: its face and its weight.
constexpr char (SettingsRecord::*const PageFontFaces[PageFontCount])[64] = {
    &SettingsRecord::fnJ, &SettingsRecord::fnH, &SettingsRecord::fnS, &SettingsRecord::fnK};
constexpr int SettingsRecord::*const PageFontWeights[PageFontCount] = {
    &SettingsRecord::fwJ, &SettingsRecord::fwH, &SettingsRecord::fwS, &SettingsRecord::fwK};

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
    int fontList = 0;  // the list on the right: 0 languages, 1 the page font's faces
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

// The language in effect: the "Language " setting, English when empty.
const char* CurrentLanguage() { return Settings.language[0] != 0 ? Settings.language : "English"; }

// Each language file as its flag and a button with the language's own
// name (its file name while Ctrl and Shift are held), the one in effect
// selected. The names keep their column; the flags stand left of it.
// Answers where the list ends.
float AddLanguageList(GameTab* tab)
{
    const FileList& list = tab->languages;
    const int count = list.Count();
    const float scale = RowScaleForCount(count);
    const float row = ListRowHeight * scale;
    const float flagWidth = LanguageFlagWidth(row);
    const float nameX1 = ListRight - std::max(ListWidth * scale, ListFlagAndNameWidth - flagWidth);
    const char* current = CurrentLanguage();
    const bool fileNames = InputState.ctrlHeld && InputState.shiftHeld;
    for (int i = 0; i < count; ++i) {
        const FileEntry& entry = list.entries[size_t(i)];
        const float y = ListTop + row * float(i);
        const UiColour colour = EqualsNoCase(entry.name, current) ? UiColour::TextSelected : UiColour::TextUnselected;
        const char* text = fileNames || entry.displayName[0] == 0 ? entry.name : entry.displayName;
        AddLanguageFlag(tab, nameX1 - flagWidth, y, row, entry, SelectListedLanguage, i);
        AddUiItemUntranslated(tab, nameX1, y, ListRight, y + row, UiWord(i), UiWord(text), UiWord(0), UiWord(),
                              UiButton, InterfaceColour(colour), SelectListedLanguage);
    }
    return ListTop + row * float(count);
}

// The page font of the text's code page; -1 on a single-byte page.
int TextPageFont() { return PageFontOfCodePage(TextCodePage); }

// Makes the page font again from its face and weight in the settings, when
// the system has faces for it; every character is then drawn anew in it.
void ReloadPageFont(int j)
{
    if (!EnumeratePageFonts(j))
        return;
    ReleaseCharCacheTextures();
    FreeCharCaches();
    CreatePageFont(j);
}

void ChooseFace(Screen*, int, int index)
{
    const int j = TextPageFont();
    if (j < 0 || index < 0 || index >= static_cast<int>(FontFaceList.faces.size()))
        return;
    const std::string face = FontFaceList.faces[size_t(index)].name;
    EditSettings([j, &face](SettingsRecord& settings) {
        std::snprintf(settings.*PageFontFaces[j], sizeof(settings.*PageFontFaces[j]), "%s", face.c_str());
    });
    ReloadPageFont(j);
}

// The faces the system has for the page font, each a button, the one in
// use selected; answers where the list ends.
float AddFontList(GameTab* tab, int j)
{
    const std::vector<FontFaceEntry>& faces = FontFaceList.faces;
    const int count = static_cast<int>(faces.size());
    const float scale = RowScaleForCount(count);
    const float row = ListRowHeight * scale;
    const char* current = Settings.*PageFontFaces[j];
    for (int i = 0; i < count; ++i) {
        const float y = ListTop + row * float(i);
        const UiColour colour =
            std::strcmp(faces[size_t(i)].name, current) == 0 ? UiColour::TextSelected : UiColour::TextUnselected;
        AddUiItemUntranslated(tab, ListRight - ListWidth * scale, y, ListRight, y + row, UiWord(i),
                              UiWord(faces[size_t(i)].name), UiWord(0), UiWord(), UiButton, InterfaceColour(colour),
                              ChooseFace);
    }
    return ListTop + row * float(count);
}

// Between the languages and the page font's faces; the faces are looked
// for first, and without any the languages stay.
void ToggleFontList(Screen* screen, int, int)
{
    GameTab* tab = static_cast<GameTab*>(screen);
    if (tab->fontList) {
        tab->fontList = 0;
        return;
    }
    const int j = TextPageFont();
    if (j >= 0 && EnumeratePageFonts(j))
        tab->fontList = 1;
}

void StepFontWeight(Screen*, int, int direction)
{
    const int j = TextPageFont();
    if (j < 0)
        return;
    const int weight =
        std::clamp(Settings.*PageFontWeights[j] + direction * FontWeightStep, LightestFont, BoldestFont);
    if (weight == Settings.*PageFontWeights[j])
        return;
    EditSettings([j, weight](SettingsRecord& settings) { settings.*PageFontWeights[j] = weight; });
    ReloadPageFont(j);
}

// The display name of the language in effect, as the list has it.
const char* CurrentLanguageName(const GameTab* tab)
{
    for (const FileEntry& entry : tab->languages.entries)
        if (EqualsNoCase(entry.name, CurrentLanguage()))
            return entry.displayName[0] != 0 ? entry.displayName : entry.name;
    return CurrentLanguage();
}

// Under the list, on a double-byte code page: the button that switches
// between the languages and the page font's faces, under its heading,
// and the page font's weight between its step buttons.
void AddPageFontRows(GameTab* tab, int j, float y)
{
    const float row = ListRowHeight;
    const float x1 = ListRight - ListFlagAndNameWidth;
    const ColourRecord* labelColour = InterfaceColour(UiColour::TextUnselected);
    AddUiItem(nullptr, x1, y, ListRight, y + row, UiWord(), UiWord(GetText(tab->fontList ? TX_3g_font_cln : TX_3g_lang_cln)),
              UiWord(0), UiWord(), UiLabel, labelColour, nullptr);
    y += row;
    const char* shown = tab->fontList ? Settings.*PageFontFaces[j] : CurrentLanguageName(tab);
    AddUiItemUntranslated(tab, x1, y, ListRight, y + row, UiWord(0), UiWord(shown), UiWord(0), UiWord(), UiButton,
                          InterfaceColour(UiColour::TextSelected), ToggleFontList);
    y += 1.5f * row;
    AddUiItem(nullptr, x1, y, ListRight, y + row, UiWord(), UiWord(GetText(TX_3g_wght_cln)), UiWord(0), UiWord(),
              UiLabel, labelColour, nullptr);
    y += row;
    const float weightX1 = x1 + StepButtonWidth, weightX2 = weightX1 + WeightWidth;
    AddUiItemUntranslated(tab, x1, y, weightX1, y + row, UiWord(-1), UiWord("\x8B"), UiWord(0), UiWord(), UiButton,
                          InterfaceColour(UiColour::BigText), StepFontWeight);
    AddUiItemUntranslated(nullptr, weightX1, y, weightX2, y + row, UiWord(Settings.*PageFontWeights[j]), UiWord("%d"),
                          UiWord(0), UiWord(), UiIntNumberButton, InterfaceColour(UiColour::TextUnselected), nullptr);
    AddUiItemUntranslated(tab, weightX2, y, weightX2 + StepButtonWidth, y + row, UiWord(1), UiWord("\x9B"), UiWord(0),
                          UiWord(), UiButton, InterfaceColour(UiColour::BigText), StepFontWeight);
}

// The list on the right, and the page font's rows under it on a
// double-byte code page.
void AddRightColumn(GameTab* tab)
{
    const int j = TextPageFont();
    if (j < 0)
        tab->fontList = 0;
    const float bottom = tab->fontList ? AddFontList(tab, j) : AddLanguageList(tab);
    if (j >= 0)
        AddPageFontRows(tab, j, bottom + ListRowHeight);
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
    AddRightColumn(tab);
}

Screen* GameTabFrame(Screen* screen)
{
    GameTab* tab = static_cast<GameTab*>(screen);
    if (!tab->alive) {
        CommitTables(tab);
        SaveDriverNames();
        SaveMessageKeys();
        FreeFontList();
        SaveAllConfig();
        delete tab;
        return nullptr;
    }
    if (BeginOptionsTabFrame(tab, OptionsTabGame))
        AddGameRows(tab);
    return tab;
}

} // namespace

float LanguageFlagWidth(float row) { return FlagWidthInRows * row * DisplayPass.aspectHW; }

void AddLanguageFlag(Screen* owner, float x1, float y, float row, const FileEntry& entry, UiAction action, int value)
{
    if (entry.languageOrder == UnknownLanguageOrder)
        return;
    AddUiItem(owner, x1, y, x1 + LanguageFlagWidth(row), y + row, UiWord(value), UiWord(),
              UiWord(entry.languageOrder + 1), UiWord(), UiFlagIcon, nullptr, action);
}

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
