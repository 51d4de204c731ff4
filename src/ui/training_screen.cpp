// The training screen: the lesson list with each lesson's number, title,
// standard reached and difficulty. The first three lessons not yet passed
// (and every passed one before them) are open; the highlighted row opens
// with the confirm button or Enter.
#include <cstdio>
#include <cstring>

#include "session/services.h"
#include "ui/local.h"
#include "world/services.h"

namespace {

// The training screen's record; lives while the screen is open.
struct TrainingScreen : Screen {
    LessonList list;
    int scroll = 0;       // the first row shown
    int loading = 0;      // leaving: the track of the screen's opening loads
    int highlighted = -1; // -1 none
    char numbers[LessonListRows][12] = {};  // the shown rows' numbers
    // The track settings when the screen opened.
    char trackName[32] = {};
    int configuration = 0, reversed = 0, lighting = 0;
};

constexpr const char* LessonNameHeader = "Lesson Name";
constexpr const char* UnpassedStandard = "-";
constexpr const char* TrackLoadedForLessons = "Autocross";

// The list's place on the screen (screen units).
constexpr float ListTop = -0.70f;
constexpr float RowHeight = 0.06f;
constexpr float NumberX1 = -0.90f, NumberX2 = -0.80f;
constexpr float TitleX1 = -0.78f, TitleX2 = 0.20f;
constexpr float StandardX1 = 0.22f, StandardX2 = 0.48f;
constexpr float DifficultyX1 = 0.50f, DifficultyX2 = 0.80f;
constexpr float ScrollX1 = 0.82f, ScrollX2 = 0.88f;

// Action codes of the screen's buttons.
enum : int { ActionLeave = 0, ActionConfirm = 1 };

int StandardOf(int row)
{
    return row >= 0 && row < LessonProgressSize ? PlayerProfile.lessonProgress[row] : 0;
}

// The unpassed lessons from the first row up to and including the row.
int UnpassedUpTo(const LessonList& list, int row)
{
    int unpassed = 0;
    for (int i = 0; i <= row && i < list.Count(); i++)
        unpassed += StandardOf(i) == 0 ? 1 : 0;
    return unpassed;
}

// A row is open while fewer than four lessons up to it are unpassed.
bool IsLessonOpen(const LessonList& list, int row) { return UnpassedUpTo(list, row) <= OpenUnpassedLessons; }

// The row to highlight: the first before any lesson was opened; after one,
// the next while it is open, else the one opened last.
int HighlightedRow(const TrainingScreen& screen)
{
    if (screen.list.Count() == 0)
        return -1;
    const int last = MutableUi.lastLessonOpened;
    if (last < 0)
        return 0;
    if (last + 1 < screen.list.Count() && UnpassedUpTo(screen.list, last) < OpenUnpassedLessons)
        return last + 1;
    return last < screen.list.Count() ? last : screen.list.Count() - 1;
}

void OpenLessonAt(Screen* owner, int, int n)
{
    auto* screen = static_cast<TrainingScreen*>(owner);
    if (screen->child != nullptr || screen->list.Count() == 0)
        return;
    const int count = screen->list.Count();
    n = n < 0 ? 0 : n >= count ? count - 1 : n;
    MutableUi.lastLessonOpened = n;
    if (count > LessonListRows) {
        if (screen->scroll < n - (LessonListRows - 1))
            screen->scroll = n - (LessonListRows - 1);
        if (screen->scroll > n)
            screen->scroll = n;
    }
    MutableUi.lastLessonIsLast = n == count - 1 ? 1 : 0;
    const LessonEntry& entry = screen->list.entries[size_t(n)];
    OpenChildScreen(screen, StartLesson(screen, entry.fileName, entry.title));
}

// Leaving: a track that was loaded for the lessons makes way for the one
// that was loaded when the screen opened: its settings are put back and it
// loads, and the screen closes once it has loaded.
void SelectTrainingTrack(TrainingScreen* screen)
{
    const char* loaded = GetLoadedWorldName();
    if (StartsWithNoCase(loaded, TrackLoadedForLessons) && !StartsWithNoCase(screen->trackName, TrackLoadedForLessons)) {
        EditSettings([&](SettingsRecord& s) {
            CopyFixedString(s.mapName, screen->trackName, sizeof s.mapName);
            s.config = screen->configuration;
            s.flip = screen->reversed;
            s.lighting = screen->lighting;
        });
        if (screen->trackName[0] &&
            OpenSiteStaged(screen->trackName, screen->configuration, screen->reversed, screen->lighting)) {
            screen->loading = 1;
            return;
        }
    }
    CloseScreen(screen);
}

// While the track of the screen's opening loads: one stage a frame and its
// progress shown; the screen closes when it has loaded.
void StepTrainingTrackLoad(TrainingScreen* screen)
{
    if (LoadWorldStep()) {
        FinishSiteLoad();
        screen->loading = 0;
        CloseScreen(screen);
        return;
    }
    if (!DisplayPass.skipDrawing)
        AddScreenTitle(WorldProgressText(), 0, 1);
}

void TrainingButton(Screen* owner, int action, int)
{
    auto* screen = static_cast<TrainingScreen*>(owner);
    if (action == ActionLeave)
        SelectTrainingTrack(screen);
    else if (screen->highlighted >= 0)
        OpenLessonAt(screen, 0, screen->highlighted);
}

void TrainingKey(Screen* owner, int code)
{
    auto* screen = static_cast<TrainingScreen*>(owner);
    if (screen->loading)
        return;
    switch (code) {
    case 13:
        if (screen->highlighted >= 0)
            OpenLessonAt(screen, 0, screen->highlighted);
        break;
    case 27:
    case 'Q':
    case 'X':
        SelectTrainingTrack(screen);
        break;
    default:
        DefaultScreenKey(owner, code);
        break;
    }
}

void AddListText(Screen* owner, float x1, float x2, float y, const char* text, int kind, const ColourRecord* colour)
{
    AddUiItemUntranslated(owner, x1, y, x2, y + RowHeight, UiWord(0), UiWord(text), UiWord(0), UiWord(0), kind, colour,
                          nullptr);
}

// The lesson list: headers, then one row per lesson shown; the open rows'
// titles are buttons that open their lesson, the highlighted row is drawn
// selected, and a longer list has a scroll bar.
void DrawLessonList(TrainingScreen& screen, int selected, int rows, UiAction callback)
{
    const LessonList& list = screen.list;
    int& scroll = screen.scroll;
    Screen* owner = &screen;
    const ColourRecord* plain = InterfaceColour(UiColour::TextUnselected);
    const ColourRecord* chosen = InterfaceColour(UiColour::TextSelected);
    const ColourRecord* locked = InterfaceColour(UiColour::TextUnavailable);
    AddListText(nullptr, TitleX1, TitleX2, ListTop, LessonNameHeader, UiLabel, plain);
    AddListText(nullptr, DifficultyX1, DifficultyX2, ListTop, GetText(TX_3g_hdr_diff), UiLabel, plain);
    const int count = list.Count();
    if (scroll > count - rows)
        scroll = count - rows;
    if (scroll < 0)
        scroll = 0;
    for (int shown = 0; shown < rows && scroll + shown < count; shown++) {
        const int row = scroll + shown;
        const LessonEntry& entry = list.entries[size_t(row)];
        const float y = ListTop + RowHeight * float(shown + 1);
        const bool open = IsLessonOpen(list, row);
        const ColourRecord* colour = row == selected ? chosen : open ? plain : locked;
        std::snprintf(screen.numbers[shown], sizeof screen.numbers[shown], "%d", row + 1);
        AddListText(nullptr, NumberX1, NumberX2, y, screen.numbers[shown], UiRightLabel, colour);
        if (open) {
            AddUiItemUntranslated(owner, TitleX1, y, TitleX2, y + RowHeight, UiWord(row), UiWord(entry.title),
                                  UiWord(0), UiWord(1), UiTextButtonLeft, colour, callback);
        } else {
            AddListText(nullptr, TitleX1, TitleX2, y, entry.title, UiLabel, colour);
        }
        const int standard = StandardOf(row);
        const char* standardName = standard == 0 ? UnpassedStandard : LessonStandardName(LessonStandardBest - standard);
        AddListText(nullptr, StandardX1, StandardX2, y, standardName, UiLabel, colour);
        AddListText(nullptr, DifficultyX1, DifficultyX2, y, LessonDifficultyName(entry.difficulty), UiLabel, colour);
    }
    if (count > rows)
        DrawScrollBar(owner, TitleX1, ScrollX1, ListTop + RowHeight, ScrollX2, ListTop + RowHeight * float(rows + 1),
                      &scroll, rows, count);
}

Screen* TrainingFrame(Screen* owner)
{
    auto* screen = static_cast<TrainingScreen*>(owner);
    if (!screen->alive) {
        FreeLessonList(screen->list);
        delete screen;
        return nullptr;
    }
    if (screen->loading) {
        StepTrainingTrackLoad(screen);
        return screen;
    }
    StepChildScreen(screen);
    if (screen->child == nullptr && MutableUi.openNextLesson) {
        MutableUi.openNextLesson = 0;
        if (MutableUi.lastLessonOpened >= 0 && MutableUi.lastLessonOpened + 1 < screen->list.Count())
            OpenLessonAt(screen, 0, MutableUi.lastLessonOpened + 1);
    }
    if (ScreenFrameBusy(screen))
        return screen;
    AddScreenTitle(GetText(TX_3g_tr_title), 0, 0);
    screen->highlighted = HighlightedRow(*screen);
    DrawLessonList(*screen, screen->highlighted, LessonListRows, OpenLessonAt);
    AddBackButton(screen, ActionLeave, TrainingButton, nullptr);
    if (screen->highlighted >= 0)
        AddRightButton(screen, ActionConfirm, TrainingButton, nullptr, 0);
    return screen;
}

} // namespace

Screen* OpenTrainingScreen(Screen* parent)
{
    auto* screen = new TrainingScreen;
    InitScreen(screen, parent, TrainingFrame, TrainingKey, DefaultScreenMouse, "training", 1);
    CopyFixedString(screen->trackName, Settings.mapName, sizeof screen->trackName);
    screen->configuration = Settings.config;
    screen->reversed = Settings.flip;
    screen->lighting = Settings.lighting;
    LoadLessonList(screen->list);
    MutableUi.lastLessonOpened = -1;
    SetCurrentScreen(screen);
    LimitLessonStandards();
    return screen;
}
