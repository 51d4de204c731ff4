// The Driver tab of the options screen: the driver's name and number
// plate, the other driver profiles (new, rename, choose, delete), the
// display units and driving aids kept in the profile, and the driver's
// figure and helmet skin shown in a preview. The first run opens it in
// welcome mode, with a language picker in place of the aids and no way
// out by keys.
#include <cstdio>
#include <cstring>

#include "graphics/services.h"
#include "ui/driver_preview.h"
#include "ui/driver_profiles.h"
#include "ui/local.h"

namespace {

constexpr int PlateSize = 8;
constexpr int DriverNameLength = 24;
// The profile list shows six rows.
constexpr int ProfileRows = 6;
constexpr float FirstRowY = -0.75f;
// The options tabs' rows: labels from -0.65 to -0.25, values to 0.15.
constexpr int TabColumnLayout = 7;
// The language picker: three columns 0.35 apart from the label column.
constexpr int LanguageColumns = 3;
constexpr float LanguageX = -0.65f, LanguagePitch = 0.35f;
// Text-entry types: 1 a file name, 3 single-byte text.
constexpr int EntryFileName = 1, EntrySingleByte = 3;
// The plate dialog counts the terminator in its length.
constexpr int PlateEntryLength = PlateSize + 1;
// The figure and helmet column on the right: the step buttons at the
// top, the preview above them.
constexpr float FigureX1 = 0.5f, FigureMiddle = 0.65f, FigureX2 = 0.8f, FigureY = 0.42f;
constexpr float PreviewX1 = 0.35f, PreviewX2 = 0.95f, PreviewY1 = -0.7f, PreviewY2 = 0.38f;
// The step buttons' arrows in code page 0.
constexpr const char* FigureDownArrow = "\x8B";
constexpr const char* FigureUpArrow = "\x9B";
// Helmet skin files are "HEL_<skin>"; the profile holds the skin with
// its terminator in 16 bytes, so the picker takes no longer name.
constexpr int HelmetPrefixLength = 4;
constexpr int HelmetPickLength = HelmetPrefixLength + int(sizeof PlayerProfileRecord::helmetSkin) - 1;

struct DriverTab : Screen {
    char openedRecord[DriverRecordSize] = {};  // name and plate when the tab opened
    int openedFigure = 0;
    int openedPosition = 0;
    int welcome = 0;
    int profileSwitched = 0;
    int helmetChanged = 0;
    char plate[PlateSize + 1] = {};
    char gearboxHeading[64] = {};
    FileList profiles, languages;
    // The profile's options as the rows edit them; taken from the profile
    // each frame and written back at every change (CommitDriverOptions).
    int position = 0, speed = 0, pressure = 0, brakeHelp = 0, gearShift = 0, autoGear = 0, autoClutch = 0;
    int* autoClutchField = nullptr;  // which of the profile's flags the row edits; null: paddle shift
    const char* const* rightLeft[2] = {};
    const char* const* mphKmh[2] = {};
    const char* const* psiBar[2] = {};
    const char* const* noYes[2] = {};
    const char* const* shiftModes[3] = {};
    DriverPreviewRecord preview;
    int skinConversionsLeft = 0;  // skins still to convert before the helmet picker opens
};

// The one Driver tab; null while none is open.
DriverTab* OpenTab = nullptr;

bool WheelMode() { return Settings.controlType != 0; }

// The gearbox description and the profile's auto-clutch flag for the
// selected car's gearbox kind (nullptr: a paddle shift needs no clutch).
struct GearboxInfo {
    TextId description;
    int PlayerProfileRecord::*autoClutch;
};
GearboxInfo GetGearboxInfo()
{
    switch (GetCarGearboxKind(Settings.selectedCar)) {
    case 1:
        if (WheelMode() && PlayerProfile.gearShiftMode >= 2)
            return {TX_3h_box_hpat, &PlayerProfileRecord::autoClutchHPatternShifter};
        return {TX_3h_seq_hpat, &PlayerProfileRecord::autoClutchHPatternSequential};
    case 2: return {TX_3h_box_bike, &PlayerProfileRecord::autoClutchSequential};
    case 3: return {TX_3h_box_sequ, &PlayerProfileRecord::autoClutchSequential};
    case 4: return {TX_3h_box_seqi, &PlayerProfileRecord::autoClutchSequential};
    default: return {TX_3h_box_semi, nullptr};
    }
}

void TakeProfileOptions(DriverTab* tab)
{
    const PlayerProfileRecord& p = PlayerProfile;
    tab->position = p.driverPosition;
    tab->speed = p.speedDisplay;
    tab->pressure = p.pressureDisplay;
    tab->brakeHelp = WheelMode() ? p.brakeHelpController : p.brakeHelpKeyboard;
    tab->gearShift = p.gearShiftMode;
    tab->autoGear = p.autoGearShift;
    const GearboxInfo box = GetGearboxInfo();
    tab->autoClutch = box.autoClutch != nullptr ? p.*box.autoClutch : 1;
    std::snprintf(tab->plate, sizeof tab->plate, "%.*s", PlateSize, p.numberPlate);
}

void CommitDriverOptions(Screen* screen, int, int)
{
    const DriverTab* tab = static_cast<const DriverTab*>(screen);
    const GearboxInfo box = GetGearboxInfo();
    EditPlayerProfile([tab, box](PlayerProfileRecord& p) {
        p.driverPosition = tab->position;
        p.speedDisplay = tab->speed;
        p.pressureDisplay = tab->pressure;
        (WheelMode() ? p.brakeHelpController : p.brakeHelpKeyboard) = tab->brakeHelp;
        p.gearShiftMode = tab->gearShift;
        p.autoGearShift = tab->autoGear;
        if (box.autoClutch != nullptr)
            p.*box.autoClutch = tab->autoClutch;
    });
}

// A profile operation's refusal in the message dialog; the list follows
// the driver either way.
void ReportProfileResult(DriverTab* tab, int result, const char* name)
{
    if (result == ProfileNotLoaded) {
        char path[96];
        std::snprintf(path, sizeof path, "data\\misc\\%s.ply", name);
        PrintLoadError(path);
    } else if (result != ProfileDone) {
        ShowMessageBox(tab, DriverProfileResultText(result));
    }
    ScanDriverProfiles(tab->profiles);
    tab->helmetChanged = 1;
}

void OnRenameEntered(Screen* screen, const char* text, int)
{
    ReportProfileResult(static_cast<DriverTab*>(screen), RenameDriverProfile(text), text);
}

void OnNewDriverEntered(Screen* screen, const char* text, int)
{
    DriverTab* tab = static_cast<DriverTab*>(screen);
    const int result = CreateDriverProfile(text);
    if (result == ProfileDone)
        tab->profileSwitched = 1;
    ReportProfileResult(tab, result, text);
}

void OnPlateEntered(Screen* screen, const char* text, int)
{
    DriverTab* tab = static_cast<DriverTab*>(screen);
    std::snprintf(tab->plate, sizeof tab->plate, "%s", text);
    // The plate keeps 8 raw characters, unterminated when full.
    EditPlayerProfile([tab](PlayerProfileRecord& p) {
        std::memset(p.numberPlate, 0, PlateSize);
        std::memcpy(p.numberPlate, tab->plate, std::strlen(tab->plate));
    });
}

void OnDeleteAccepted(Screen* screen, int, int)
{
    DriverTab* tab = static_cast<DriverTab*>(screen);
    const int result = DeleteDriverProfile();
    if (result == ProfileDone)
        tab->profileSwitched = 1;
    ReportProfileResult(tab, result, "");
}

void AskRename(Screen* screen, int, int)
{
    char title[EntryTitleSize];
    std::snprintf(title, sizeof title, GetText(TX_3g_newnamex), PrepareColourText(Settings.plyName));
    OpenTextEntry(screen, OnRenameEntered, title, DriverNameLength, 0, Settings.plyName, 0, EntryFileName, nullptr);
}

void AskNewDriver(Screen* screen, int, int)
{
    OpenTextEntry(screen, OnNewDriverEntered, GetText(TX_3g_enterply), DriverNameLength, 0, "", 0, EntryFileName,
                  nullptr);
}

void AskDelete(Screen* screen, int, int)
{
    OpenConfirmDialog(screen, OnDeleteAccepted, GetText(TX_3g_dlselply), Settings.plyName, 0, 0,
                      DialogYesNoPlainSecond);
}

void AskPlate(Screen* screen, int, int)
{
    OpenTextEntry(screen, OnPlateEntered, GetText(TX_3a_numplate), PlateEntryLength, 0,
                  static_cast<DriverTab*>(screen)->plate, 0, EntrySingleByte, nullptr);
}

void OnProfileRow(Screen* screen, int, int row)
{
    DriverTab* tab = static_cast<DriverTab*>(screen);
    if (row < 0 || row >= tab->profiles.Count())
        return;
    char name[FileNameSize];
    std::snprintf(name, sizeof name, "%s", tab->profiles.entries[size_t(row)].name);
    const int result = ChooseDriverProfile(name);
    if (result == ProfileDone)
        tab->profileSwitched = 1;
    ReportProfileResult(tab, result, name);
}

void OnLanguageCell(Screen* screen, int, int index)
{
    DriverTab* tab = static_cast<DriverTab*>(screen);
    if (index < 0 || index >= tab->languages.Count())
        return;
    SelectLanguage(tab->languages.entries[size_t(index)].name);
    SelectTranslationCodePage();
}

// A value-column button in the given colour; without an action it takes
// no clicks.
void AddValueButton(DriverTab* tab, float x1, float x2, float y, const char* text, UiColour colour, UiAction action,
                    int value, bool untranslated)
{
    const float y2 = y + CurrentColumnLayout.rowHeight;
    Screen* owner = action != nullptr ? tab : nullptr;
    if (untranslated)
        AddUiItemUntranslated(owner, x1, y, x2, y2, UiWord(value), UiWord(text), UiWord(0), UiWord(), UiButton,
                              InterfaceColour(colour), action);
    else
        AddUiItem(owner, x1, y, x2, y2, UiWord(value), UiWord(text), UiWord(0), UiWord(), UiButton,
                  InterfaceColour(colour), action);
}

void AddRowLabelText(const char* label, float y)
{
    const ColumnLayout& layout = CurrentColumnLayout;
    AddUiItem(nullptr, layout.labelX1, y, layout.labelX2, y + layout.rowHeight, UiWord(), UiWord(label), UiWord(0),
              UiWord(), UiLabel, InterfaceColour(UiColour::TextUnselected), nullptr);
}

void AddProfileList(DriverTab* tab, float& y)
{
    const ColumnLayout& layout = CurrentColumnLayout;
    FileList& list = tab->profiles;
    const int count = list.Count();
    if (tab->welcome && count == 0)
        return;
    AddRowLabelText(GetText(TX_3g_otherply), y);
    const bool scrolls = count > ProfileRows;
    list.firstRow = scrolls ? Clamp(list.firstRow, 0, count - ProfileRows) : 0;
    const float barX1 = layout.valueX2 - 0.025f;
    for (int shown = 0; shown < ProfileRows; ++shown) {
        const int row = list.firstRow + shown;
        const float top = y + layout.rowHeight * float(shown);
        if (row < count) {
            const UiColour colour = row == list.selection ? UiColour::TextSelected : UiColour::TextUnselected;
            AddValueButton(tab, layout.valueX1, scrolls ? barX1 : layout.valueX2, top,
                           list.entries[size_t(row)].name, colour, OnProfileRow, row, true);
        }
    }
    if (scrolls)
        DrawScrollBar(tab, layout.valueX1, barX1, y, layout.valueX2, y + layout.rowHeight * ProfileRows,
                      &list.firstRow, ProfileRows, count);
    y += layout.rowHeight * ProfileRows;
}

void AddNewAndDelete(DriverTab* tab, float y)
{
    const ColumnLayout& layout = CurrentColumnLayout;
    if (tab->profiles.Count() == 0) {
        AddValueButton(tab, layout.valueX1, layout.valueX2, y, GetText(TX_3g_adnewply), UiColour::BigText,
                       AskNewDriver, 0, false);
        return;
    }
    const float middle = (layout.valueX1 + layout.valueX2) / 2;
    AddValueButton(tab, layout.valueX1, middle, y, GetText(TX_3a_new_butt), UiColour::BigText, AskNewDriver, 0,
                   false);
    AddValueButton(tab, middle, layout.valueX2, y, GetText(TX_3a_del_butt), UiColour::BigText, AskDelete, 0, false);
}

// The units and aids rows, with the gearbox's auto clutch when the driver
// shifts by hand.
void AddAidRows(DriverTab* tab, float& y)
{
    const float row = CurrentColumnLayout.rowHeight;
    AddCycleRow(tab, GetText(TX_3a_poschoos), y, &tab->position, 2, tab->rightLeft, CommitDriverOptions, 0);
    y += row;
    AddCycleRow(tab, GetText(TX_3a_speedcho), y, &tab->speed, 2, tab->mphKmh, CommitDriverOptions, 0);
    y += row;
    AddCycleRow(tab, GetText(TX_3a_pressure), y, &tab->pressure, 2, tab->psiBar, CommitDriverOptions, 0);
    y += row;
    AddCycleRow(tab, GetText(TX_3a_hlpbrake), y, &tab->brakeHelp, 2, tab->noYes, CommitDriverOptions, 0);
    y += row;
    bool byHand = false;
    if (WheelMode()) {
        AddChoiceRow(tab, GetText(TX_3a_shifttyp), y, &tab->gearShift, 3, tab->shiftModes, CommitDriverOptions, 0,
                     ChoiceStyleNormal);
        byHand = tab->gearShift != 0;
    } else {
        AddCycleRow(tab, GetText(TX_3a_autogear), y, &tab->autoGear, 2, tab->noYes, CommitDriverOptions, 0);
        byHand = tab->autoGear == 0;
    }
    y += row;
    if (Settings.selectedCar[0] == 0 || !byHand)
        return;
    const GearboxInfo box = GetGearboxInfo();
    std::snprintf(tab->gearboxHeading, sizeof tab->gearboxHeading, GetText(TX_3g_set_sh_x), GetText(box.description));
    const ColumnLayout& layout = CurrentColumnLayout;
    AddUiItem(nullptr, layout.labelX1, y, layout.valueX2, y + row, UiWord(), UiWord(tab->gearboxHeading), UiWord(0),
              UiWord(), UiLabel, InterfaceColour(UiColour::TitleGrey), nullptr);
    y += row;
    if (box.autoClutch != nullptr)
        AddCycleRow(tab, GetText(TX_3a_autoclch), y, &tab->autoClutch, 2, tab->noYes, CommitDriverOptions, 0);
    else
        AddInfoRow(tab, GetText(TX_3a_autoclch), y, GetText(TX_3a_smlysbrk), 0);
}

// Welcome mode: the language files in three columns, each its flag and
// name, the one in effect selected.
void AddLanguagePicker(DriverTab* tab, float y)
{
    const FileList& list = tab->languages;
    const int count = list.Count();
    if (count == 0)
        return;
    const int rows = (count - 1) / LanguageColumns + 1;
    const char* current = Settings.language[0] != 0 ? Settings.language : "English";
    const bool fileNames = InputState.ctrlHeld && InputState.shiftHeld;
    const float row = CurrentColumnLayout.rowHeight;
    for (int i = 0; i < count; ++i) {
        const FileEntry& entry = list.entries[size_t(i)];
        const float x = LanguageX + LanguagePitch * float(i / rows);
        const float top = y + row * float(i % rows);
        const UiColour colour = EqualsNoCase(entry.name, current) ? UiColour::TextSelected : UiColour::TextUnselected;
        const char* text = fileNames || entry.displayName[0] == 0 ? entry.name : entry.displayName;
        AddLanguageFlag(tab, x, top, row, entry, OnLanguageCell, i);
        AddValueButton(tab, x + LanguageFlagWidth(row), x + LanguagePitch, top, text, colour, OnLanguageCell, i, true);
    }
}

void AddDriverRows(DriverTab* tab)
{
    TakeProfileOptions(tab);
    const ColumnLayout& layout = CurrentColumnLayout;
    const float row = layout.rowHeight;
    float y = FirstRowY;
    AddRowLabelText(GetText(TX_3a_plyrname), y);
    AddValueButton(tab, layout.valueX1, layout.valueX2, y, Settings.plyName, UiColour::TextString, AskRename, 0, true);
    y += row;
    AddProfileList(tab, y);
    AddNewAndDelete(tab, y);
    y += row;
    AddRowLabelText(GetText(TX_3a_numplate), y);
    AddValueButton(tab, layout.valueX1, layout.valueX2, y, tab->plate, UiColour::TextString, AskPlate, 0, true);
    y += row * 2;
    if (tab->welcome)
        AddLanguagePicker(tab, y);
    else
        AddAidRows(tab, y);
}

// The profile's figure index a step up or down: over the figures a driver
// may take, or over every figure while Ctrl and Shift are held. The frame
// shows the new figure.
void StepFigure(Screen*, int direction, int)
{
    const int next = StepDriverFigure(PlayerProfile.driverFigure, direction,
                                      InputState.ctrlHeld && InputState.shiftHeld);
    EditPlayerProfile([next](PlayerProfileRecord& p) { p.driverFigure = next; });
}

void OnHelmetPicked(Screen* screen, const char* name, int)
{
    DriverTab* tab = static_cast<DriverTab*>(screen);
    if (std::strlen(name) <= size_t(HelmetPrefixLength) || std::strlen(name) > size_t(HelmetPickLength))
        return;
    const char* skin = name + HelmetPrefixLength;
    EditPlayerProfile([skin](PlayerProfileRecord& p) {
        CopyFixedString(p.helmetSkin, skin, int(sizeof p.helmetSkin));
    });
    tab->helmetChanged = 1;
}

// The helmet skins: the compressed ones, and the pictures too unless
// only compressed skins are used.
void OpenHelmetPicker(DriverTab* tab)
{
    OpenFilePicker(tab, OnHelmetPicked, "data\\skins_dds\\HEL_*.dds", GetText(TX_3a_sel_skin), HelmetPickLength,
                   nullptr, 0, Settings.localSkinsDds ? nullptr : "data\\skins\\HEL_*.jpg");
}

// With only compressed skins in use, the pictures are converted first,
// one a frame, and the picker opens after.
void ChooseHelmet(Screen* screen, int, int)
{
    DriverTab* tab = static_cast<DriverTab*>(screen);
    if (Settings.localSkinsDds) {
        tab->skinConversionsLeft = StartSkinConversion();
        if (tab->skinConversionsLeft > 0)
            return;
    }
    OpenHelmetPicker(tab);
}

void StepSkinConversion(DriverTab* tab)
{
    if (ConvertNextSkin())
        return;
    tab->skinConversionsLeft = 0;
    OpenHelmetPicker(tab);
}

// The figure's step buttons and the helmet skin under the preview; on a
// dedicated host's display, which draws no figure, a button naming the
// figure's sex steps to the figure before.
void AddFigureRows(DriverTab* tab)
{
    const float row = CurrentColumnLayout.rowHeight;
    if (ProgramMode.dedicatedMode != 0) {
        const TextId sex = GetFigureGender(PlayerProfile.driverFigure) == 1 ? TX_3a_smallwmn : TX_3a_smallman;
        AddValueButton(tab, FigureX1, FigureX2, FigureY - row * 1.5f, GetText(sex), UiColour::BigText, StepFigure, -1,
                       false);
    }
    AddValueButton(tab, FigureX1, FigureMiddle, FigureY, FigureDownArrow, UiColour::BigText, StepFigure, -1, true);
    AddValueButton(tab, FigureMiddle, FigureX2, FigureY, FigureUpArrow, UiColour::BigText, StepFigure, 1, true);
    AddValueButton(tab, FigureX1, FigureX2, FigureY + row * 1.5f, tab->preview.helmetSkin, UiColour::TextString,
                   ChooseHelmet, 0, true);
}

// The preview takes the profile's figure; an index beyond the figures
// wraps to the first, and the profile keeps the figure shown.
void ShowProfileFigure(DriverTab* tab)
{
    const int shown = SetDriverPreviewFigure(tab->preview, PlayerProfile.driverFigure);
    if (shown >= 0 && shown != PlayerProfile.driverFigure)
        EditPlayerProfile([shown](PlayerProfileRecord& p) { p.driverFigure = shown; });
}

// The open tab's preview drawn into the race's scene; nothing once the tab
// has closed, since the race may run the drawing a frame later.
void DrawOpenTabPreview()
{
    if (OpenTab != nullptr)
        DrawDriverPreview(OpenTab->preview, PreviewX1, PreviewY1, PreviewX2, PreviewY2);
}

// Shows the profile's figure and helmet skin when they are not the ones
// shown (a step button, the skin picker, another profile), then draws the
// preview: at once over the front end's picture; over a race, whose 3D
// view begins the frame after the screens have run, the race's next scene
// draws it.
void ShowDriverPreview(DriverTab* tab)
{
    if (PlayerProfile.driverFigure != tab->preview.figureIndex)
        ShowProfileFigure(tab);
    if (std::strncmp(PlayerProfile.helmetSkin, tab->preview.helmetSkin, sizeof PlayerProfile.helmetSkin) != 0)
        LoadDriverPreviewHelmet(tab->preview, PlayerProfile.helmetSkin);
    if (TopBackgroundMode() == BackgroundPicture)
        DrawDriverPreview(tab->preview, PreviewX1, PreviewY1, PreviewX2, PreviewY2);
    else
        SetOneShotDrawHook(DrawOpenTabPreview);
}

// The tab's closing: the driver's changes go to the race. A refusal (a
// guest connecting, or the name taken by another driver) keeps the tab
// open, except while the program quits: then the name the tab opened with
// comes back and the tab closes, so that the quit can finish.
bool SendDriverChanges(DriverTab* tab)
{
    if (GetFrontEndHooks().sendNameChange(tab, tab->openedRecord, tab->openedFigure, tab->helmetChanged,
                                          tab->openedPosition))
        return true;
    if (ProgramMode.quitState == 0)
        return false;
    RestoreDriverRecord(tab->openedRecord);
    return true;
}

Screen* DriverTabFrame(Screen* screen)
{
    DriverTab* tab = static_cast<DriverTab*>(screen);
    if (!tab->alive) {
        if (!SendDriverChanges(tab)) {
            tab->alive = 1;
            SetCurrentScreen(tab);
            return tab;
        }
        if (!tab->welcome)
            SaveAllConfig();
        if (OpenTab == tab)
            OpenTab = nullptr;
        FreeDriverPreview(tab->preview);
        delete tab;
        return nullptr;
    }
    if (tab->skinConversionsLeft != 0) {
        StepSkinConversion(tab);
        return tab;
    }
    StepChildScreen(tab);
    if (DisplayPass.skipDrawing)
        return tab;
    if (tab->child == nullptr) {
        if (ProgramMode.quitState != 0) {
            CloseScreen(tab);
            return tab;
        }
        AddScreenTitle(tab->welcome ? GetText(TX_3a_wlcm_qvn) : OptionsTabTitle(OptionsTabDriver), TabColumnLayout, 0);
        AddDriverRows(tab);
        AddFigureRows(tab);
    }
    ShowDriverPreview(tab);
    return tab;
}

void DriverTabKey(Screen* screen, int code)
{
    if (static_cast<DriverTab*>(screen)->welcome)
        return;
    DefaultScreenKey(screen, code);
}

} // namespace

Screen* OpenDriverTab(Screen* parent, int welcome)
{
    DriverTab* tab = new DriverTab;
    InitScreen(tab, parent, DriverTabFrame, DriverTabKey, DefaultScreenMouse, welcome ? "garage" : nullptr, 1);
    OpenTab = tab;
    tab->welcome = welcome;
    SaveDriverRecord(tab->openedRecord);
    tab->openedFigure = PlayerProfile.driverFigure;
    ShowProfileFigure(tab);
    LoadDriverPreviewHelmet(tab->preview, PlayerProfile.helmetSkin);
    tab->openedPosition = PlayerProfile.driverPosition;
    tab->rightLeft[0] = GetTextSlot(TX_3a_rght_brk);
    tab->rightLeft[1] = GetTextSlot(TX_3a_left_brk);
    tab->mphKmh[0] = GetTextSlot(TX_3a_brak_mph);
    tab->mphKmh[1] = GetTextSlot(TX_3a_brak_kmh);
    tab->psiBar[0] = GetTextSlot(TX_3a_brak_psi);
    tab->psiBar[1] = GetTextSlot(TX_3a_brak_bar);
    tab->noYes[0] = GetTextSlot(TX_3a_smlnobrk);
    tab->noYes[1] = GetTextSlot(TX_3a_smlysbrk);
    tab->shiftModes[0] = GetTextSlot(TX_3a_shftauto);
    tab->shiftModes[1] = GetTextSlot(TX_3a_shftsequ);
    tab->shiftModes[2] = GetTextSlot(TX_3a_shftshft);
    ScanDriverProfiles(tab->profiles);
    if (welcome) {
        ScanFileList(tab->languages, "data\\language\\*.txt", FileSortByLanguage, FileDisplayNameSize, nullptr, 0,
                     nullptr, 0);
        ResolveLanguageNames(tab->languages);
    }
    TakeProfileOptions(tab);
    SetCurrentScreen(tab);
    return tab;
}

Screen* OpenDriverTabFirstRun(Screen* parent) { return OpenDriverTab(parent, 1); }

void RefreshDriverTabPreview()
{
    if (OpenTab == nullptr)
        return;
    ShowProfileFigure(OpenTab);
    LoadDriverPreviewHelmet(OpenTab->preview, PlayerProfile.helmetSkin);
}
