// The garage's two lists: the setups on the right, the colour sets on the
// left, each the car's built-in entries followed by the personal files,
// with the buttons that make, undo, delete and rename personal files, and
// the skin choice that makes new colours.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "graphics/services.h"
#include "ui/garage_screen_local.h"
#include "ui/text_entry.h"

namespace {

constexpr float RowHeight = 0.05f;
// Twenty rows of 0.05 make a list at most 1.0 high, before its header, sort row and buttons.
constexpr int VisibleRows = 20;
constexpr float SetupListX1 = 0.75f, SetupListX2 = 0.95f, SetupListTop = -0.95f;
constexpr float ColourListX1 = -0.95f, ColourListX2 = -0.75f, ColourListTop = -0.75f;
constexpr float ScrollBarWidth = 0.025f;
constexpr int SwatchesPerRow = 3;
// The skin choice lists names shorter than this.
constexpr int SkinNameSize = 20;
// The grey of new colours made from a skin.
constexpr CarColour NewColoursGrey{160, 160, 160, 0};
// Sort buttons' values: setups by name and by date, colours likewise.
enum : int { SortSetupsByName = 6, SortSetupsByDate = 7, SortColoursByName = 8, SortColoursByDate = 9 };
// Values of the list buttons.
enum : int { ListNew = 0, ListUndo = 1, ListDelete = 2, ListRename = 3 };

// Valid only for callbacks whose owner is the garage screen; the cast does not check it.
GarageScreen& GarageOf(Screen* owner) { return *static_cast<GarageScreen*>(owner); }

// A typed name as plain text.
void PlainName(const char* typed, char (&name)[EntryLineSize])
{
    // The parameter is a reference to the whole array, so sizeof gives the buffer's size. With a
    // plain pointer it would give the size of the pointer.
    ParseCaretText(nullptr, name, sizeof name, typed, 0);
}

// The refusal of a file operation as its message; 1 when it was done.
int ReportFileResult(GarageScreen& garage, int result, int kind, const char* name)
{
    // Callers go on only after a 1, so each refusal leaves the old choice in place. Any result not
    // listed falls to the general message, the one that also shows the name.
    switch (result) {
    case GarageFileDone: return 1;
    case GarageFileUnnamed:
        ShowMessageBox(&garage, GetText(kind == GarageSetupFiles ? TX_3a_setnonam : TX_3a_colnonam));
        return 0;
    case GarageFileNameUsed: ShowMessageBox(&garage, GetMessageText(33)); return 0;
    case GarageFileNameTooLong: ShowMessageBox(&garage, GetText(TX_3a_namelong)); return 0;
    default: ShowMessageBoxLines(&garage, GetText(TX_3a_nocrtfil), name); return 0;
    }
}

void OnSortButton(Screen* owner, int, int value)
{
    // The setting is changed before the scan because the files are listed in the order it names;
    // the scan then shows the new order at once.
    EditSettings([value](SettingsRecord& s) {
        if (value == SortSetupsByName)
            s.editorOptions |= EditorSetupsByName;
        else if (value == SortSetupsByDate)
            s.editorOptions &= ~EditorSetupsByName;
        else if (value == SortColoursByName)
            s.editorOptions |= EditorColoursByName;
        else
            s.editorOptions &= ~EditorColoursByName;
    });
    ScanGarageFiles(GarageOf(owner));
}

void AddSortButtons(GarageScreen& garage, float x1, float x2, float y, int byName, int nameValue)
{
    const float middle = (x1 + x2) / 2;
    const char* texts[2] = {GetText(TX_3a_namesort), GetText(TX_3a_datesort)};
    for (int i = 0; i < 2; ++i) {
        // byName arrives as a masked bit (0x4 or 0x10, not 1), hence the comparison with 0. Button
        // 0 is lit when it is set, button 1 when it is clear.
        const bool active = (i == 0) == (byName != 0);
        // nameValue + i relies on each date value following its name value in the enum: 6 gives 6
        // and 7, 8 gives 8 and 9.
        AddUiItem(&garage, i ? middle : x1, y, i ? x2 : middle, y + RowHeight, UiWord(nameValue + i),
                  UiWord(texts[i]), UiWord(), UiWord(0), UiTextButtonCentre,
                  InterfaceColour(active ? UiColour::TextSelected : UiColour::TextUnselected), OnSortButton);
    }
}

// The buttons under a list: "New" and "Undo" after an edit, else the
// new-file button; "Delete" and "Rename" with a personal choice.
float AddListButtons(GarageScreen& garage, float x1, float x2, float y, int changed, int personal,
                     const char* newText, UiAction action)
{
    const ColourRecord* colour = InterfaceColour(UiColour::BigText);
    const float middle = (x1 + x2) / 2;
    // Both forms of the first row send ListNew from the left edge; after an edit it gives up its
    // right half to "Undo".
    if (changed) {
        AddUiItem(&garage, x1, y, middle, y + RowHeight, UiWord(ListNew), UiWord(GetText(TX_3a_new_butt)), UiWord(),
                  UiWord(1), UiTextButtonCentre, colour, action);
        AddUiItem(&garage, middle, y, x2, y + RowHeight, UiWord(ListUndo), UiWord(GetText(TX_3a_undo_btn)),
                  UiWord(), UiWord(1), UiTextButtonCentre, colour, action);
    } else {
        AddUiItem(&garage, x1, y, x2, y + RowHeight, UiWord(ListNew), UiWord(newText), UiWord(), UiWord(1),
                  UiTextButtonCentre, colour, action);
    }
    y += RowHeight;
    if (personal) {
        AddUiItem(&garage, x1, y, middle, y + RowHeight, UiWord(ListDelete), UiWord(GetText(TX_3a_del_butt)),
                  UiWord(), UiWord(1), UiTextButtonCentre, colour, action);
        AddUiItem(&garage, middle, y, x2, y + RowHeight, UiWord(ListRename), UiWord(GetText(TX_3g_rename_b)),
                  UiWord(), UiWord(1), UiTextButtonCentre, colour, action);
        y += RowHeight;
    }
    // The y below the last button row: one row further down for a built-in choice, two for a
    // personal one.
    return y;
}

// --- Setups.

void SelectBuiltinSetup(Screen* owner, int, int value)
{
    GarageScreen& garage = GarageOf(owner);
    // The save comes first, while the settings still name the file the edit belongs to. When it
    // fails the choice stays, so the edit is not lost.
    if (!SaveSetupIfChanged(garage))
        return;
    SetGarageSetupChoice(value, "");
    // Cleared before the new setup is applied, so that the old edit's mark is not carried over to
    // the new choice.
    garage.setupChanged = 0;
    ApplySetupChoice(garage);
}

void SelectSetupFile(Screen* owner, int, int value)
{
    GarageScreen& garage = GarageOf(owner);
    // The value is a position in the file list, which may have been scanned again since the row
    // was made.
    if (value < 0 || value >= garage.setupFiles.Count())
        return;
    const char* name = garage.setupFiles.entries[size_t(value)].name;
    // A name of exactly GarageNameSize characters is refused too, as the terminator needs the last
    // place. Cutting it instead would name a different file.
    if (std::strlen(name) >= size_t(GarageNameSize)) {
        ShowMessageBox(&garage, GetText(TX_3a_namelong));
        return;
    }
    char chosen[GarageNameSize];
    // A copy of its own keeps the name valid whatever happens to the list entry during the save.
    CopyFixedString(chosen, name, sizeof chosen);
    if (!SaveSetupIfChanged(garage))
        return;
    SetGarageSetupChoice(-1, chosen);
    garage.setupChanged = 0;
    ApplySetupChoice(garage);
}

void OnNewSetupName(Screen* owner, const char* typed, int)
{
    GarageScreen& garage = GarageOf(owner);
    if (!garage.carCode[0])
        return;
    char name[EntryLineSize];
    PlainName(typed, name);
    // Pending edits go to the old personal file first. The new file is then made from the same
    // record, so both hold the edits.
    if (!SaveSetupIfChanged(garage))
        return;
    // The choice moves only once the file exists; after a refusal the former setup stays chosen.
    if (!ReportFileResult(garage, CreateGarageSetupFile(garage.carCode, name, garage.setup), GarageSetupFiles, name))
        return;
    SetGarageSetupChoice(-1, name);
    garage.setupChanged = 0;
    garage.setupsScroll = 0;
    // The colours tab has no setup values, and the info tab counts as having none for a car with
    // at most one body option. From either the brakes tab is opened, so the new setup can be
    // edited at once.
    if (CarInfoTab == CarInfoTabColours || (CarInfoTab == CarInfoTabInfo && GarageCar && GarageCar->data.optionCount <= 1))
        SelectCarInfoTab(CarInfoTabBrakes);
    ApplySetupChoice(garage);
    // The scan comes last and brings the new file into the list, where its row is matched by name
    // against the settings.
    ScanGarageFiles(garage);
}

void OnRenameSetup(Screen* owner, const char* typed, int)
{
    GarageScreen& garage = GarageOf(owner);
    char name[EntryLineSize];
    PlainName(typed, name);
    char old[GarageNameSize];
    // The old name is copied out of the settings, which take the new name further down.
    CopyFixedString(old, Settings.setupName, sizeof old);
    // The changed mark is left as it is: a rename does not save, so a pending edit stays pending
    // under the new name. The list is scanned again even after a refusal.
    if (ReportFileResult(garage, RenameGarageFile(GarageSetupFiles, garage.carCode, old, name), GarageSetupFiles,
                         name))
        SetGarageSetupChoice(-1, name);
    ScanGarageFiles(garage);
}

void OnDeleteSetup(Screen* owner, int, int)
{
    GarageScreen& garage = GarageOf(owner);
    // The file goes first. If that fails, the choice and any pending edit stay as they were.
    if (DeleteGarageFile(GarageSetupFiles, garage.carCode, Settings.setupName) != GarageFileDone) {
        ShowMessageBox(&garage, GetText(TX_3a_setnodel));
        return;
    }
    // The mark has to go with the file, or a later save would have an edit for a setup that no
    // longer exists. The choice then falls back to the first built-in setup.
    garage.setupChanged = 0;
    SetGarageSetupChoice(0, "");
    ApplySetupChoice(garage);
    ScanGarageFiles(garage);
}

void OnSetupButton(Screen* owner, int, int value)
{
    GarageScreen& garage = GarageOf(owner);
    const bool personal = Settings.setupIndex == -1;
    switch (value) {
    case ListNew:
        // The entry only asks for the name; the file is made in OnNewSetupName once it is given.
        // Rename and delete likewise finish in their own callbacks.
        OpenTextEntry(&garage, OnNewSetupName, GetText(TX_3a_namenset), GarageNameSize, 0, "", 0, EntryTypeName,
                      nullptr);
        return;
    case ListUndo:
        // Undo applies the choice again: a personal file is read afresh over the edited record, so
        // everything since its last save is dropped.
        ApplySetupChoice(garage);
        garage.setupChanged = 0;
        return;
    case ListDelete:
        if (personal)
            OpenConfirmDialog(&garage, OnDeleteSetup, GetText(TX_3a_deletset), Settings.setupName, 0, 0,
                              DialogYesNoPlainSecond);
        return;
    case ListRename:
        // Built-in setups have no file to rename, so the press is ignored unless the choice is
        // personal.
        if (personal)
            OpenTextEntry(&garage, OnRenameSetup, GetText(TX_3g_newnmset), GarageNameSize, 0, Settings.setupName, 0,
                          EntryTypeName, nullptr);
        return;
    default: return;
    }
}

// --- Colours.

void SelectBuiltinColours(Screen* owner, int, int value)
{
    GarageScreen& garage = GarageOf(owner);
    // As with setups, a failed save stops the change and keeps the edit.
    if (!SaveColoursIfChanged(garage))
        return;
    EditSettings([value](SettingsRecord& s) {
        s.coloursIndex = value;
        // A built-in set is known by its index alone, so the file name is emptied along with it.
        s.coloursName[0] = 0;
    });
    // The choice is also kept per car in the player's profile. A code that matches no car gives a
    // negative index, and the profile is then left alone rather than written outside its array.
    if (const int car = FindCarByCode(garage.carCode); car >= 0)
        EditPlayerProfile([car, value](PlayerProfileRecord& p) {
            p.cars[car].colourChoice = value;
            p.cars[car].skinName[0] = 0;
        });
    garage.coloursChanged = 0;
    ApplyColoursChoice(garage);
}

void SelectColoursFile(Screen* owner, int, int value)
{
    GarageScreen& garage = GarageOf(owner);
    if (value < 0 || value >= garage.colourFiles.Count())
        return;
    const char* name = garage.colourFiles.entries[size_t(value)].name;
    // The same limit as for setups: the name and its terminator must fit in GarageNameSize.
    if (std::strlen(name) >= size_t(GarageNameSize)) {
        ShowMessageBox(&garage, GetText(TX_3a_namelong));
        return;
    }
    char chosen[GarageNameSize];
    CopyFixedString(chosen, name, sizeof chosen);
    garage.coloursChanged = 0;
    SelectGarageColours(chosen);
}

void OnRenameColours(Screen* owner, const char* typed, int)
{
    GarageScreen& garage = GarageOf(owner);
    char name[EntryLineSize];
    PlainName(typed, name);
    char old[GarageNameSize];
    CopyFixedString(old, Settings.coloursName, sizeof old);
    // Only a completed rename moves the choice to the new name; the scan below runs either way.
    if (ReportFileResult(garage, RenameGarageFile(GarageColourFiles, garage.carCode, old, name), GarageColourFiles,
                         name))
        SetColoursName(name);
    ScanGarageFiles(garage);
}

void OnDeleteColours(Screen* owner, int, int)
{
    GarageScreen& garage = GarageOf(owner);
    if (DeleteGarageFile(GarageColourFiles, garage.carCode, Settings.coloursName) != GarageFileDone) {
        ShowMessageBox(&garage, GetText(TX_3a_colnodel));
        return;
    }
    // This must come before the call below, which saves marked colours first and would otherwise
    // try to save those just deleted. The call then moves settings, profile and car to built-in
    // set 0.
    garage.coloursChanged = 0;
    SelectBuiltinColours(owner, 0, 0);
    ScanGarageFiles(garage);
}

void OnColoursButton(Screen* owner, int, int value)
{
    GarageScreen& garage = GarageOf(owner);
    const bool personal = Settings.coloursIndex == -1;
    switch (value) {
    // New colours are not named by typing: the skin picked gives the file its name.
    case ListNew: ChooseSkin(garage, 1); return;
    case ListUndo:
        // Reads the personal colours again over the edited ones, then drops the mark.
        ApplyColoursChoice(garage);
        garage.coloursChanged = 0;
        return;
    case ListDelete:
        if (personal)
            OpenConfirmDialog(&garage, OnDeleteColours, GetText(TX_3a_deletcol), Settings.coloursName, 0, 0,
                              DialogYesNoPlainSecond);
        return;
    case ListRename:
        if (personal)
            OpenTextEntry(&garage, OnRenameColours, GetText(TX_3h_newnmcol), GarageNameSize, 0, Settings.coloursName,
                          0, EntryTypeName, nullptr);
        return;
    default: return;
    }
}

// New colours from a skin: the picker gives "<code>_<skin>"; the colours
// take the skin's name and grey for the first set, and are written under
// it.
void CreateColoursFile(Screen* owner, const char* entry, int)
{
    GarageScreen& garage = GarageOf(owner);
    // An entry no longer than the prefix has nothing after it, so there would be no skin and no
    // file name.
    if (std::strlen(entry) <= size_t(GarageCodePrefixLength)) {
        ShowMessageBox(&garage, GetText(TX_3a_colnonam));
        return;
    }
    const char* skin = entry + GarageCodePrefixLength;
    // The current personal colours are saved before another file takes their place; on failure
    // nothing new is made.
    if (!SaveColoursIfChanged(garage))
        return;
    // Work goes on in a copy, so a refused file leaves the garage's colours untouched. Whatever is
    // not overwritten below is inherited from the current colours.
    ColourConfig made = garage.colours;
    std::memset(made.name, 0, sizeof made.name);
    // The field was zeroed first, so a shorter name is padded with zeros. A name that fills the
    // field has no terminator, so readers must limit themselves to its size.
    std::memcpy(made.name, skin, std::min(std::strlen(skin), sizeof made.name));
    for (int i = 0; i < 4; ++i)
        made.colours[i] = NewColoursGrey;
    if (!ReportFileResult(garage, CreateGarageColourFile(garage.carCode, skin, made), GarageColourFiles, skin))
        return;
    // From here the file exists. The choice is set before the colours are applied, because
    // applying reads the file the settings name.
    SetColoursName(skin);
    garage.coloursChanged = 0;
    garage.coloursScroll = 0;
    SelectCarInfoTab(CarInfoTabColours);
    ApplyColoursChoice(garage);
    ScanGarageFiles(garage);
}

// The current personal colours take the skin chosen; saved with the next
// save of the colours.
void SetSkinName(Screen* owner, const char* entry, int)
{
    GarageScreen& garage = GarageOf(owner);
    // The choice is tested again here because the answer comes after the picker was opened, and a
    // built-in set must not take a skin.
    if (std::strlen(entry) <= size_t(GarageCodePrefixLength) || Settings.coloursIndex != -1)
        return;
    const char* skin = entry + GarageCodePrefixLength;
    // Clearing the whole field keeps the tail of a longer old name from surviving behind a shorter
    // new one.
    std::memset(garage.colours.name, 0, sizeof garage.colours.name);
    std::memcpy(garage.colours.name, skin, std::min(std::strlen(skin), sizeof garage.colours.name));
    garage.coloursChanged = 1;
    // The shortest countdown, since a skin is picked once and there is no drag to wait out. It
    // also replaces a longer one already running.
    garage.recolourCountdown = 1;
}

// The skins of the car: compressed ones, then pictures.
void OpenSkinPicker(GarageScreen& garage, int makeNew)
{
    char dds[64], jpg[64];
    // The code limits the list to this car's skins. It has at most 7 characters, so both patterns
    // fit their buffers easily.
    std::snprintf(dds, sizeof dds, "data\\skins_dds\\%s_*.dds", garage.carCode);
    std::snprintf(jpg, sizeof jpg, "data\\skins\\%s_*.jpg", garage.carCode);
    // The picker returns long after this call, so makeNew is not stored: it decides which callback
    // receives the answer.
    OpenFilePicker(&garage, makeNew ? CreateColoursFile : SetSkinName, dds, GetText(TX_3a_sel_skin), SkinNameSize,
                   nullptr, 0, jpg);
}

// One row of a list: its name in "Text Selected " when chosen.
void AddListRow(GarageScreen& garage, float x1, float x2, float y, const char* name, int value, bool chosen,
                UiAction action)
{
    // Names of setups and files are data rather than interface texts, hence the untranslated form.
    AddUiItemUntranslated(&garage, x1, y, x2, y + RowHeight, UiWord(value), UiWord(name), UiWord(), UiWord(0),
                          UiTextButtonLeft,
                          InterfaceColour(chosen ? UiColour::TextSelected : UiColour::TextUnselected), action);
}

} // namespace

void AddGarageSetupList(GarageScreen& garage)
{
    if (!GarageCar)
        return;
    // y runs down the column as header, sort buttons, rows and list buttons are placed, so a part
    // left out lets the rest move up.
    float y = SetupListTop;
    AddUiItem(&garage, SetupListX1, y, SetupListX2, y + RowHeight, UiWord(), UiWord(GetText(TX_3a_sets_hdr)),
              UiWord(), UiWord(), UiLabel, InterfaceColour(UiColour::TitleGrey), nullptr);
    y += RowHeight;
    // Sorting concerns the personal files alone; with fewer than two there is nothing to order.
    if (garage.setupFiles.Count() >= 2) {
        AddSortButtons(garage, SetupListX1, SetupListX2, y, Settings.editorOptions & EditorSetupsByName,
                       SortSetupsByName);
        y += RowHeight;
    }
    const CarData& data = GarageCar->data;
    const int total = data.setupCount + garage.setupFiles.Count();
    // The list may have shrunk since the last scroll, for example after a delete. With 28 rows the
    // last valid first row is 8; with 20 or fewer it is 0.
    if (garage.setupsScroll > total - VisibleRows)
        garage.setupsScroll = std::max(0, total - VisibleRows);
    const float top = y;
    for (int row = garage.setupsScroll; row < total && row < garage.setupsScroll + VisibleRows; ++row) {
        // One row count spans both kinds: with 3 built-in setups, rows 0 to 2 are those and row 10
        // is file 7.
        if (row < data.setupCount) {
            char name[SetupNameLength + 1] = {};
            std::memcpy(name, data.setups[row].name, SetupNameLength);
            AddListRow(garage, SetupListX1, SetupListX2, y, data.setups[row].name, row, Settings.setupIndex == row,
                       SelectBuiltinSetup);
        } else {
            const int file = row - data.setupCount;
            const char* name = garage.setupFiles.entries[size_t(file)].name;
            // The value here is the file's position, not the row, which is why files need their
            // own action. A file is known as chosen by its name, so the mark stays right when
            // sorting moves it.
            AddListRow(garage, SetupListX1, SetupListX2, y, name, file,
                       Settings.setupIndex == -1 && std::strcmp(name, Settings.setupName) == 0, SelectSetupFile);
        }
        y += RowHeight;
    }
    // The bar reaches from the first row to below the last one shown, and is handed the scroll
    // position itself to change.
    if (total > VisibleRows)
        DrawScrollBar(&garage, SetupListX1, SetupListX2, top, SetupListX2 + ScrollBarWidth, y, &garage.setupsScroll,
                      VisibleRows, total);
    if (!garage.firstRun)
        AddListButtons(garage, SetupListX1, SetupListX2, y, garage.setupChanged, Settings.setupIndex == -1,
                       GetText(TX_3a_new_setb), OnSetupButton);
    // The stored index may come from a car with more setups: 5 becomes 2 on a car with 3, and
    // anything below -1 becomes -1. The rows are already placed by then, so the corrected choice
    // is marked the next time the list is built.
    if (Settings.setupIndex < -1 || Settings.setupIndex >= data.setupCount)
        SetGarageSetupChoice(std::clamp(Settings.setupIndex, -1, data.setupCount - 1), Settings.setupName);
}

void AddGarageColourList(GarageScreen& garage)
{
    if (!GarageCar)
        return;
    float y = ColourListTop;
    AddUiItem(&garage, ColourListX1, y, ColourListX2, y + RowHeight, UiWord(), UiWord(GetText(TX_3a_cols_hdr)),
              UiWord(), UiWord(), UiLabel, InterfaceColour(UiColour::TitleGrey), nullptr);
    y += RowHeight;
    if (garage.colourFiles.Count() >= 2) {
        AddSortButtons(garage, ColourListX1, ColourListX2, y, Settings.editorOptions & EditorColoursByName,
                       SortColoursByName);
        y += RowHeight;
    }
    const CarData& data = GarageCar->data;
    const float swatch = (ColourListX2 - ColourListX1) / SwatchesPerRow;
    // Built-in sets are swatches in a grid and do not scroll, unlike built-in setups. Set 4 lands
    // in the second column of the second row.
    for (int i = 0; i < data.colourCount; ++i) {
        const float x = ColourListX1 + (i % SwatchesPerRow) * swatch;
        const float rowY = y + (i / SwatchesPerRow) * RowHeight;
        const bool chosen = Settings.coloursIndex == i;
        // The button carries the index and the action but no text; its colour tells whether the
        // set is chosen.
        AddUiItem(&garage, x, rowY, x + swatch, rowY + RowHeight, UiWord(i), UiWord(), UiWord(), UiWord(1),
                  UiTextButtonCentre, InterfaceColour(chosen ? UiColour::TextSelected : UiColour::TextUnselected),
                  SelectBuiltinColours);
        const CarColour& c = data.colours[i].colours[0];
        // The first colour stands for the set. The top byte makes it opaque: 160, 160, 160 gives
        // 0xFFA0A0A0.
        const uint32_t argb = 0xFF000000u | uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue;
        // The fill is 0.01 smaller on each side, which leaves a rim of the button around it. It
        // has no action of its own.
        AddUiItem(&garage, x + 0.01f, rowY + 0.01f, x + swatch - 0.01f, rowY + RowHeight - 0.01f, UiWord(int(argb)),
                  UiWord(), UiWord(), UiWord(), UiFilledRect, nullptr, nullptr);
    }
    // Rounded up to whole rows: 7 sets take 3 rows, so the files start 0.15 lower; no sets take no
    // room.
    y += ((data.colourCount + SwatchesPerRow - 1) / SwatchesPerRow) * RowHeight;
    const int total = garage.colourFiles.Count();
    // Here the total counts files alone, so row and file position are the same and no offset is
    // needed.
    if (garage.coloursScroll > total - VisibleRows)
        garage.coloursScroll = std::max(0, total - VisibleRows);
    const float top = y;
    for (int row = garage.coloursScroll; row < total && row < garage.coloursScroll + VisibleRows; ++row) {
        const char* name = garage.colourFiles.entries[size_t(row)].name;
        AddListRow(garage, ColourListX1, ColourListX2, y, name, row,
                   Settings.coloursIndex == -1 && std::strcmp(name, Settings.coloursName) == 0, SelectColoursFile);
        y += RowHeight;
    }
    if (total > VisibleRows)
        DrawScrollBar(&garage, ColourListX1, ColourListX2, top, ColourListX2 + ScrollBarWidth, y,
                      &garage.coloursScroll, VisibleRows, total);
    // The first-run form shows the lists without the buttons that change files.
    if (!garage.firstRun)
        AddListButtons(garage, ColourListX1, ColourListX2, y, garage.coloursChanged, Settings.coloursIndex == -1,
                       GetText(TX_3a_new_colb), OnColoursButton);
}

void ChooseSkin(GarageScreen& garage, int makeNew)
{
    // Both the settings and the garage must have a car, as its code is what the skin search is
    // built on.
    if (!Settings.selectedCar[0] || !garage.carCode[0]) {
        PrintNotice(GetText(TX_3a_carninvl));
        return;
    }
    // Giving a skin changes the current colours, so it needs a personal set. Making new colours
    // does not, and works from a built-in one too.
    if (!makeNew && Settings.coloursIndex != -1) {
        ShowMessageBox(&garage, GetText(garage.colourFiles.Count() > 0 ? TX_3a_selplcol : TX_3a_newbtcol));
        return;
    }
    if (Settings.localSkinsDds && StartSkinConversion() > 0) {
        // Stores the request for the frames until the picker can open: 1 for a skin for the
        // current colours, 2 for new ones. 0 is kept for no conversion under way.
        garage.skinListBusy = 1 + makeNew;
        return;
    }
    OpenSkinPicker(garage, makeNew);
}

void StepSkinConversion(GarageScreen& garage)
{
    // A nonzero result means conversion goes on, so the picker waits for a later frame.
    if (ConvertNextSkin())
        return;
    // makeNew must be read back before the field is cleared. Clearing it ends the waiting, so the
    // picker opens once.
    const int makeNew = garage.skinListBusy - 1;
    garage.skinListBusy = 0;
    OpenSkinPicker(garage, makeNew);
}
