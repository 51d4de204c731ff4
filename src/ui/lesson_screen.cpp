// The lesson screen: the lesson's instruction pages and picture, the drive
// button that starts the lesson's race in a session of its own, and the
// result page over the drive once it is judged, with "try again" and the
// next lesson. The player's car and recording choices are put back when
// the screen closes.
#include <cstdio>

#include "graphics/services.h"
#include "platform/files.h"
#include "ui/local.h"
#include "ui/race_setup_local.h"
#include "world/services.h"

namespace {

// What the lesson screen changes of the settings while it is open.
struct SavedChoices {
    int sprAutoSave = 0;
    int showNames = 0;
    char selectedCar[32] = {};
    uint8_t fuel[4] = {};  // start fuel, pit fuel, tyre limit, strategy
};

// The lesson screen's record; lives while the screen is open.
struct LessonScreen : Screen {
    char fileName[LessonNameSize] = {};
    char title[LessonTitleSize] = {};
    TextPage pages[LessonPageCount];
    uint8_t readyToDrive = 0;
    uint8_t loadingLayout = 0;  // the lesson's layout is laid once the world has loaded
    uint8_t worldLoading = 0;   // the lesson's track loads in stages
    int enterAction = LessonActionNone;
    Material* picture = nullptr;
    SavedChoices saved;
};

constexpr int KeyEnter = 13, KeyEscape = 27;
constexpr int ShowNamesOff = 0, SprAutoSaveOn = 1;

// The boxes of the pages and the picture (screen units).
constexpr float LineStep = 0.045f;
constexpr float ObjectiveX1 = -0.9f, ObjectiveX2 = 0.9f, ObjectiveY = -0.72f;
constexpr float ColumnX1 = -0.9f, ColumnX2 = -0.05f, ColumnY = -0.42f;
constexpr float PictureX1 = 0.05f, PictureX2 = 0.9f, PictureY1 = -0.42f, PictureY2 = 0.0f;
constexpr float TargetX1 = 0.05f, TargetX2 = 0.9f, TargetY = 0.05f;
constexpr float BoxMargin = 0.02f;
constexpr int PageLineColour = 18;

enum : int { ObjectivePage = 0, PurposePage = 1, TipsPage = 2, TargetPage = 3 };

void SaveChoices(SavedChoices& saved)
{
    saved.sprAutoSave = Settings.sprAutoSave;
    saved.showNames = Settings.showNames;
    CopyFixedString(saved.selectedCar, Settings.selectedCar, sizeof saved.selectedCar);
    saved.fuel[0] = Settings.fuelStart;
    saved.fuel[1] = Settings.fuelPit;
    saved.fuel[2] = Settings.tyreLimit;
    saved.fuel[3] = Settings.strategy;
}

void RestoreChoices(const SavedChoices& saved)
{
    EditSettings([&](SettingsRecord& s) {
        s.sprAutoSave = saved.sprAutoSave;
        s.showNames = saved.showNames;
        CopyFixedString(s.selectedCar, saved.selectedCar, sizeof s.selectedCar);
        s.fuelStart = saved.fuel[0];
        s.fuelPit = saved.fuel[1];
        s.tyreLimit = saved.fuel[2];
        s.strategy = saved.fuel[3];
    });
}

void LoadLessonPages(LessonScreen& screen)
{
    ReadLessonPages(screen.pages, LessonRun.lesson, screen.fileName, screen.title);
    screen.readyToDrive = 1;
}

void LoadLessonPicture(LessonScreen& screen)
{
    FreeMaterialAndTexture(screen.picture);
    if (ProgramMode.graphicsOn)
        screen.picture = GetTrainingPicture(LessonRun.lesson.picture);
}

void ReloadOpenLessonPicture()
{
    if (MutableUi.openLesson)
        LoadLessonPicture(*static_cast<LessonScreen*>(MutableUi.openLesson));
}

void ShowHudMessage(const char* text) { SetHudMessage(text); }

// The race of a drive: the driver alone on this computer, the lesson's car
// chosen, replays recorded and names hidden; the session starts it.
void StartLessonDrive(LessonScreen& screen)
{
    if (RacePhase != 0 || !CurrentWorld)
        return;
    EditSettings([](SettingsRecord& s) {
        CopyFixedString(s.selectedCar, LessonRun.lesson.car, sizeof s.selectedCar);
        s.sprAutoSave = SprAutoSaveOn;
        s.showNames = ShowNamesOff;
    });
    GetRaceSetupRoadHooks().startOfflineSession(Settings.plyName, SinglePlayerBaseFlags);
    if (!CreateLessonRace()) {
        PrintLoadError(LessonRun.lesson.car);
        return;
    }
    BeginLessonDrive();
    SetRacePhase(1);
    SetGameKind(GameKindRacing);
    LogPrintf("Lesson started : %s", screen.fileName);
    CreateSession(&screen, 0, 0);
}

// The screen's actions: back, drive, try again and next lesson. While the
// session runs it is asked to end first and the action waits for it.
void SetUpLesson(Screen* base, int action, int)
{
    auto* screen = static_cast<LessonScreen*>(base);
    if (LessonRun.pendingAction != LessonActionNone)
        return;
    if (CurrentSession) {
        RequestSessionExit();
        SetLessonPendingAction(action);
        return;
    }
    switch (action) {
    case LessonActionBack: CloseScreen(screen); break;
    case LessonActionDrive: StartLessonDrive(*screen); break;
    case LessonActionTryAgain: LoadLessonPages(*screen); break;
    case LessonActionNext:
        MutableUi.openNextLesson = 1;
        CloseScreen(screen);
        break;
    default: break;
    }
}

// The layout objects of the world go, and with them its route (a route
// left behind would place and time the cars on another course).
void ClearLessonLayout()
{
    if (!CurrentWorld)
        return;
    ClearLayoutObjects();
    UpdateLayoutRoute(*CurrentWorld, 0);
}

void CloseLessonScreen(LessonScreen* screen)
{
    MutableUi.openLesson = nullptr;
    FreeMaterialAndTexture(screen->picture);
    ClearLessonLayout();
    RestoreChoices(screen->saved);
    CloseLessonRun();
    SetLessonRunHooks(LessonRunHooks{});
    delete screen;
}

// The lesson's layout, laid once the world has loaded: the course's
// start, checkpoints and finish time the drive.
void LayLessonLayout(LessonScreen& screen)
{
    screen.loadingLayout = 0;
    const char* layout = LessonRun.lesson.layout;
    if (!CurrentWorld)
        return;
    ClearLessonLayout();
    if (!layout[0])
        return;
    if (!LoadTrainingLayout(*CurrentWorld, layout))
        PrintLoadError(layout);
    UpdateLayoutRoute(*CurrentWorld, 0);
}

void AddPage(const TextPage& page, float x1, float x2, float y)
{
    const int lines = CountTextPageLines(page);
    if (lines == 0)
        return;
    AddUiItem(nullptr, x1, y, x2, y + float(lines) * LineStep + 2 * BoxMargin, UiWord(), UiWord(""), UiWord(0),
              UiWord(2), UiTextButtonLeft, nullptr, nullptr);
    for (int i = 0; i < lines; ++i) {
        const float top = y + BoxMargin + float(i) * LineStep;
        AddUiItemUntranslated(nullptr, x1 + BoxMargin, top, x2 - BoxMargin, top + LineStep, UiWord(),
                              UiWord(page.lines[i]), UiWord(0), UiWord(), UiPlainLabel,
                              &StandardColours[PageLineColour], nullptr);
    }
}

void DrawLessonPicture(const LessonScreen& screen)
{
    const Material* picture = screen.picture;
    if (!picture || !picture->texture || !picture->texture->texture)
        return;
    BeginScreenBatch(screen.picture);
    const uint32_t white = 0xFFFFFFFFu;
    const int a = AddScreenVertex(PictureX1, PictureY1, 0, 0, white);
    const int b = AddScreenVertex(PictureX2, PictureY1, 1, 0, white);
    const int c = AddScreenVertex(PictureX2, PictureY2, 1, 1, white);
    const int d = AddScreenVertex(PictureX1, PictureY2, 0, 1, white);
    AddBatchQuad(a, b, c, d);
    EndScreenBatch();
}

// The title, the picture before the drive, the pages in their boxes and
// the buttons the lesson's state allows.
void DrawLesson(LessonScreen& screen)
{
    AddScreenTitle(screen.title, 0, 1);
    const bool judged = LessonRun.state == LessonJudged;
    if (!judged && !DisplayPass.skipDrawing)
        DrawLessonPicture(screen);
    AddPage(screen.pages[ObjectivePage], ObjectiveX1, ObjectiveX2, ObjectiveY);
    const int purposeLines = CountTextPageLines(screen.pages[PurposePage]);
    AddPage(screen.pages[PurposePage], ColumnX1, ColumnX2, ColumnY);
    AddPage(screen.pages[TipsPage], ColumnX1, ColumnX2,
            ColumnY + float(purposeLines) * LineStep + (purposeLines ? 3 * BoxMargin : 0));
    AddPage(screen.pages[TargetPage], TargetX1, TargetX2, TargetY);
    AddBackButton(&screen, LessonActionBack, SetUpLesson, nullptr);
    if (screen.readyToDrive) {
        AddRightButton(&screen, LessonActionDrive, SetUpLesson, nullptr, 0);
        screen.enterAction = LessonActionDrive;
    } else if (judged && LessonRun.verdict.passed) {
        AddLowerRightButton(&screen, LessonActionTryAgain, SetUpLesson, GetText(TX_3g_lsn_trya), nullptr);
        const char* next = MutableUi.lastLessonIsLast ? GetText(TX_3a_end_stat) : GetText(TX_3g_lsn_next);
        AddRightButton(&screen, LessonActionNext, SetUpLesson, next, 0);
        screen.enterAction = LessonActionNext;
    } else if (judged) {
        AddRightButton(&screen, LessonActionTryAgain, SetUpLesson, GetText(TX_3g_lsn_trya), 0);
        screen.enterAction = LessonActionTryAgain;
    }
}

// The drive was judged: its result page replaces the instructions.
void ShowJudgedDrive(LessonScreen& screen)
{
    JudgeLessonRun();
    for (TextPage& page : screen.pages)
        InitTextPage(page, 0);
    screen.pages[ObjectivePage] = LessonRun.verdict.page;
    screen.readyToDrive = 0;
}

// The session of a drive, run inside the lesson's frame: measured while it
// runs; once it has ended the race goes and the waiting action is done.
void RunLessonSession(LessonScreen& screen)
{
    if (IsWorldLoading())
        LoadWorldStep();
    UpdateSession(CurrentSession);
    if (CurrentSession) {
        MeasureLessonDrive(GameTime.frameStepMs);
        return;
    }
    const int action = FinishLessonSession();
    if (action != LessonActionNone)
        SetUpLesson(&screen, action, 0);
    else if (!screen.readyToDrive && LessonRun.state == LessonNoDrive)
        LoadLessonPages(screen);
}

// The lesson's track, loaded in stages before the pages show; 1 while it
// loads. A track that does not load closes the screen.
int StepLessonTrack(LessonScreen& screen)
{
    if (!screen.worldLoading)
        return 0;
    if (!LoadWorldStep())
        return 1;
    screen.worldLoading = 0;
    if (!FinishSiteLoad() || !CurrentWorld) {
        PrintLoadError(LessonRun.lesson.track);
        CloseScreen(&screen);
        return 1;
    }
    return 0;
}

Screen* LessonFrame(Screen* base)
{
    auto* screen = static_cast<LessonScreen*>(base);
    if (!screen->alive) {
        CloseLessonScreen(screen);
        return nullptr;
    }
    StepChildScreen(screen);
    if (ProgramMode.quitState != 0 && !screen->child && !CurrentSession) {
        CloseScreen(screen);
        return screen;
    }
    screen->enterAction = LessonActionNone;
    if (StepLessonTrack(*screen)) {
        if (screen->alive && !DisplayPass.skipDrawing)
            AddScreenTitle(WorldProgressText(), 0, 1);
        return screen;
    }
    if (CurrentSession)
        RunLessonSession(*screen);
    if (LessonRun.state == LessonEndedToJudge)
        ShowJudgedDrive(*screen);
    const bool shown = !CurrentSession || LessonRun.state == LessonJudged;
    if (screen->loadingLayout && CurrentWorld && !IsWorldLoading() && !CurrentSession)
        LayLessonLayout(*screen);
    if (screen->alive && !screen->child && shown && !DisplayPass.skipDrawing)
        DrawLesson(*screen);
    return screen;
}

void LessonKey(Screen* base, int code)
{
    auto* screen = static_cast<LessonScreen*>(base);
    if (screen->worldLoading || screen->loadingLayout)
        return;
    if (code == KeyEnter && screen->enterAction != LessonActionNone) {
        SetUpLesson(screen, screen->enterAction, 0);
        return;
    }
    if (CurrentSession) {
        HandleSessionKey(CurrentSession, code);
        return;
    }
    if (code == KeyEscape || code == 'Q' || code == 'X')
        SetUpLesson(screen, LessonActionBack, 0);
}

int LessonMouse(Screen* base, MouseEvent* event)
{
    auto* screen = static_cast<LessonScreen*>(base);
    if (screen->worldLoading || screen->loadingLayout)
        return 0;
    if (CurrentSession)
        return HandleSessionMouse(CurrentSession, event);
    return HandleScreenMouse(screen, event);
}

// The lesson's track becomes the settings' track: loaded when another is
// loaded, else its configuration chosen in the loaded world.
int ChooseLessonTrack(LessonScreen& screen, const Lesson& lesson)
{
    EditSettings([&](SettingsRecord& s) {
        CopyFixedString(s.mapName, lesson.track, sizeof s.mapName);
        s.config = lesson.configuration;
        s.flip = 0;
        s.lighting = 0;
    });
    if (!CurrentWorld || !EqualsNoCase(GetLoadedWorldName(), lesson.track)) {
        if (!OpenSiteStaged(lesson.track, lesson.configuration, 0, 0))
            return 0;
        screen.worldLoading = 1;
        return 1;
    }
    ClearLessonLayout();
    SelectConfig(*CurrentWorld, lesson.configuration, 0);
    SelectLightScheme(*CurrentWorld, 0);
    return 1;
}

} // namespace

Screen* StartLesson(Screen* parent, const char* fileName, const char* title)
{
    if (MutableUi.openLesson)
        return nullptr;
    auto* screen = new LessonScreen;
    InitScreen(screen, parent, LessonFrame, LessonKey, LessonMouse, "lesson", 1);
    SaveChoices(screen->saved);
    CopyFixedString(screen->fileName, fileName, sizeof screen->fileName);
    CopyFixedString(screen->title, title, sizeof screen->title);
    Lesson lesson;
    bool opened = ReadLessonFile(lesson, screen->fileName, LessonFileTemplate, screen) != 0;
    if (opened && lesson.layout[0]) {
        char path[96];
        std::snprintf(path, sizeof path, "data\\training\\%s.lyt", lesson.layout);
        if (!IsSafeFileName(lesson.layout) || !platform::FileExists(path)) {
            PrintLoadError(lesson.layout);
            opened = false;
        }
    }
    if (opened) {
        OpenLessonRun(lesson, MutableUi.lastLessonOpened);
        opened = ChooseLessonTrack(*screen, lesson) != 0;
        if (!opened)
            PrintLoadError(lesson.track);
    }
    if (!opened) {
        CloseLessonRun();
        RestoreChoices(screen->saved);
        delete screen;
        return nullptr;
    }
    LessonRunHooks hooks;
    hooks.showMessage = ShowHudMessage;
    hooks.reloadPicture = ReloadOpenLessonPicture;
    SetLessonRunHooks(hooks);
    MutableUi.openLesson = screen;
    LoadLessonPages(*screen);
    screen->loadingLayout = 1;
    LoadLessonPicture(*screen);
    SetCurrentScreen(screen);
    LogPrintf("Lesson opened : %s", screen->fileName);
    return screen;
}
