// The layout editor: a screen over the running session that flies the
// session's camera freely over the site, places, selects, moves, turns and
// deletes layout objects, route markers and circles, and saves the layout.
// Every change travels as a layout edit, applied when its game frame comes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "devices/services.h"
#include "platform/files.h"
#include "graphics/services.h"
#include "session/services.h"
#include "ui/front_end.h"
#include "ui/layout_editor_camera.h"
#include "ui/layout_editor_scene.h"
#include "ui/layout_editor_screen.h"

namespace {

constexpr float Pi = std::numbers::pi_v<float>;
// The pitch words the low and the high view look down at (12 and 85
// degrees).
constexpr int16_t LowViewPitch = 2185;
// Virtual-key codes of the held keys the frame reads.
constexpr int KeyComma = 0xBC, KeyPeriod = 0xBE;
constexpr int KeyEscape = 27, KeyTab = 9, KeySpace = 32, KeyPadDivide = 111, KeySlash = 191;
constexpr int MessageLightRed = 9;
// The arrows' slots in the held arrows: up, down, right, left.
constexpr int ArrowUp = 0, ArrowDown = 1, ArrowRight = 2, ArrowLeft = 3;

// The interface's places, in screen units.
constexpr float TabTop = -0.92f, RowHeight = 0.05f;
constexpr float LeftColumn = -0.98f, ButtonWidth = 0.3f;
constexpr float PanelLeft = 0.62f;
constexpr const char* TabNames[LayoutTabCount] = {"chalk", "cones", "tyres", "objects", "marshall"};

// The open editor; null while closed. Lives while the editor is open.
LayoutEditorScreen* Editor = nullptr;

World* EditedWorld() { return const_cast<World*>(CurrentWorld); }

// The ground point under the pointer; null when the pointer is above the
// horizon. The pointer's ray meets the level of the ground under the eye
// first, then, a few times over, the level of the ground found below that
// point, so that a point on ground higher or lower than the eye's is where
// the pointer shows it.
const FixedVector* CursorPoint(const LayoutEditorScreen& editor, FixedVector& point)
{
    constexpr int Refinements = 4;
    float height = editor.groundHeight;
    for (int i = 0; i < Refinements; i++) {
        if (!PickGroundPointAtHeight(point, height))
            return nullptr;
        if (!FindGroundBelow(point, height))
            break;
    }
    return PickGroundPointAtHeight(point, height) ? &point : nullptr;
}

// A point set on the ground as a layout object standing there would be;
// 0 when there is no ground under it.
int SetPointOnGround(const LayoutEditorState& state, const FixedVector& point, FixedVector& onGround)
{
    const LayoutObjectRecord record = MakeCursorRecord(state, CursorStart, point);
    float height = 0, heading = 0, pitch = 0, roll = 0;
    if (!UnpackLayoutObject(*CurrentWorld, record, onGround, height, heading, pitch, roll))
        return 0;
    onGround.z = FixedFromMetres(height);
    return 1;
}

// Sends what an edit action asked for and shows its refusal.
void SendEditRequest(const LayoutEditRequest& request)
{
    const FrontEndHooks& hooks = GetFrontEndHooks();
    for (int i = 0; i < request.editCount; i++)
        hooks.queueLayoutEdit(request.edits[i].action, request.edits[i].record);
    if (request.laps)
        hooks.sendLayoutLaps(request.laps);
    if (request.editCount || request.laps) {
        // A replay of the race would not show the layout it was raced on.
        StopSessionRecordingIfAny();
        SetLayoutName(LayoutState.name, 2);
        hooks.sendGameBundle();
    }
    if (request.notice[0])
        PrintNotice(request.notice);
    if (request.pair[0])
        PrintMessagePair(request.pair[0], request.pair[1], MessageLightRed);
}

// The low (0) or the high (1) view: each keeps its own pitch and height.
void SetEditorViewMode(LayoutEditorScreen& editor, int view)
{
    editor.viewPitch[editor.highView] = FreeCameraPitch();
    editor.highView = view;
    SetFreeCameraPitch(editor.viewPitch[editor.highView]);
    PlaceEditorCamera(editor);
}

void CloseLayoutEditor(Screen* screen, int = 0, int = 0) { CloseScreen(screen); }

void ExitLayoutEditor(LayoutEditorScreen& editor)
{
    if (GetFrontEndHooks().layoutTransferRunning()) {
        PrintNotice("Can't exit while loading");
        return;
    }
    if (LayoutState.status == 2) {
        OpenConfirmDialog(&editor, CloseLayoutEditor, "Changes are not saved", "Exit anyway?", 0, 0, 0);
        return;
    }
    CloseScreen(&editor);
}

// The track's prefix of layout names: its code and "_" ("" when the
// program has no track codes).
void MakeLayoutPrefix(char* prefix, int size)
{
    char code[8];
    const World& world = *CurrentWorld;
    GetFrontEndHooks().formatTrackCode(code, world.siteCode, world.configuration, world.reversed);
    std::snprintf(prefix, size_t(size), "%s%s", code, code[0] ? "_" : "");
}

// The chosen layout replaces the one on the track: its clear and records
// go out as layout edits, one packet a game frame.
void OnLoadNameEntered(Screen*, const char* text, int)
{
    const FrontEndHooks& hooks = GetFrontEndHooks();
    if (!CurrentWorld || !text[0] || !hooks.sendLayout)
        return;
    if (Editor)
        ClearLayoutSelection(Editor->state);
    // The chosen layout becomes the track's newest, the one its track
    // screen offers first.
    char path[96];
    MakeLayoutPath(path, sizeof path, text);
    platform::TouchFile(path);
    StopSessionRecordingIfAny();
    hooks.sendLayout(text);
}

void AskLayoutToLoad(Screen* screen, int, int)
{
    static char prefix[16], pattern[96];
    MakeLayoutPrefix(prefix, sizeof prefix);
    MakeLayoutPattern(pattern, sizeof pattern, prefix);
    OpenTextEntry(screen, OnLoadNameEntered, "Load Layout", LayoutNameSize - 1, 0, prefix, 0, EntryTypeText,
                  pattern);
}

// Clear all, accepted: the clear edit goes out, the layout has no name,
// and the track's empty layout is written so that it is the newest.
void ClearWholeLayout(Screen*, int, int)
{
    const FrontEndHooks& hooks = GetFrontEndHooks();
    if (!CurrentWorld)
        return;
    hooks.queueLayoutEdit(LayoutEditClear, LayoutObjectRecord{});
    ClearLayoutName();
    hooks.sendGameBundle();
    StopSessionRecordingIfAny();
    char prefix[16], path[96];
    MakeLayoutPrefix(prefix, sizeof prefix);
    if (prefix[0]) {
        MakeLayoutPath(path, sizeof path, prefix);
        WriteEmptyLayout(path);
    }
    if (Editor) {
        Editor->state.selectedKind = -1;
        ClearLayoutSelection(Editor->state);
    }
}

// One lap more (b 1) or less (b 0) for the race on the layout; the
// laps go out as the race length packet.
void ChangeLapsClicked(Screen*, int, int up)
{
    const int laps = CurrentRace ? GetLapCount(*CurrentRace) : 0;
    SendEditRequest(ChangeLayoutLaps(up, laps, GetFrontEndHooks().guestConnecting()));
}

void OpenEditorOptions(Screen* screen, int, int) { OpenChildScreen(screen, OpenOptionsScreen(screen, 0)); }

void AskClearAll(Screen* screen, int, int)
{
    OpenConfirmDialog(screen, ClearWholeLayout, "Clear all objects from layout?", "", 0, 0, 0);
}

void OnLayoutNameEntered(Screen*, const char* text, int)
{
    if (!CurrentWorld || !text[0])
        return;
    // The file keeps the race's laps, as the laps row last set them, so
    // that loading it again races as many laps.
    const int laps = CurrentRace ? GetLapCount(*CurrentRace) : 0;
    if (laps >= 1 && laps <= MaxLayoutLaps)
        SetLayoutLapCount(laps);
    SaveLayout(CurrentWorld, text);
}

// The name a layout is saved under: the name typed after the initial
// text (no file list is offered).
void AskSaveName(Screen* screen, const char* initial)
{
    OpenTextEntry(screen, OnLayoutNameEntered, "Enter name of layout to SAVE", LayoutNameSize - 1, 0, initial, 0,
                  EntryTypeText, nullptr);
}

// Changes are saved under the layout's own name, or under the track's
// prefix for a layout without one.
void AskLayoutName(Screen* screen, int, int)
{
    char prefix[16];
    MakeLayoutPrefix(prefix, sizeof prefix);
    AskSaveName(screen, LayoutState.name[0] ? LayoutState.name : prefix);
}

// Without the right to edit, the layout on the track is saved as a new
// one of this track: its name starts with the track's prefix. Only an
// online guest, or a host while its race runs, opens the editor without
// that right; until the program joins online games nothing reaches this.
void AskNewLayoutName(Screen* screen, int, int)
{
    char prefix[16];
    MakeLayoutPrefix(prefix, sizeof prefix);
    AskSaveName(screen, prefix);
}

void ChooseTab(Screen*, int, int tab) { ChooseLayoutTab(Editor->state, tab); }

void ChooseKind(Screen*, int, int kind)
{
    LayoutEditorState& state = Editor->state;
    state.selectedKind = state.selectedKind == kind ? -1 : kind;
    ClearLayoutSelection(state);
}

UiItem* AddButton(Screen* owner, float x, float y, float width, const char* text, int value, UiAction action,
                  const ColourRecord* colour = nullptr)
{
    return AddUiItemUntranslated(owner, x, y, x + width, y + RowHeight * 0.9f, UiWord(value), UiWord(text),
                                 UiWord(0), UiWord(0), UiButton, colour, action);
}

void AddLabel(Screen* owner, float x, float y, const char* text)
{
    AddUiItemUntranslated(owner, x, y, x + ButtonWidth, y + RowHeight * 0.9f, UiWord(0), UiWord(text), UiWord(0),
                          UiWord(0), UiLabel, nullptr, nullptr);
}

// The tabs and, on an object tab, one button per placeable kind of it;
// on the circle tab the two circle types.
void DrawPlacingButtons(LayoutEditorScreen& editor)
{
    const World& world = *CurrentWorld;
    for (int tab = 0; tab < LayoutTabCount; tab++)
        AddButton(&editor, LeftColumn + tab * 0.13f, TabTop, 0.12f, TabNames[tab], tab, ChooseTab,
                  tab == editor.state.tab ? &InterfaceSettings.textSelected : nullptr);
    float y = TabTop + RowHeight * 1.5f;
    if (editor.state.tab == LayoutTabCircles) {
        static const char* const Types[2] = {"Restricted area", "Route checker"};
        for (int type = 0; type < 2; type++, y += RowHeight)
            AddButton(&editor, LeftColumn, y, ButtonWidth, Types[type], type, ChooseKind,
                      editor.state.selectedKind == type ? &InterfaceSettings.textSelected : nullptr);
        return;
    }
    for (int kind = 0; kind < int(world.sharedModels.size()); kind++) {
        if (!world.sharedModels[size_t(kind)].layoutFlag || LayoutKindTab(world, kind) != editor.state.tab)
            continue;
        AddButton(&editor, LeftColumn, y, ButtonWidth, SharedModelName(world, kind), kind, ChooseKind,
                  editor.state.selectedKind == kind ? &InterfaceSettings.textSelected : nullptr);
        y += RowHeight;
    }
}

// The race's laps on the layout ("error" when its length is not in laps)
// between the buttons that take one off and add one.
void DrawLapsRow(LayoutEditorScreen& editor, float y)
{
    static char laps[32];
    const int count = CurrentRace ? GetLapCount(*CurrentRace) : 0;
    if (count > 0)
        std::snprintf(laps, sizeof laps, "laps : %d", count);
    else
        std::snprintf(laps, sizeof laps, "error");
    constexpr float Step = 0.04f;
    AddButton(&editor, PanelLeft, y, Step, "-", 0, ChangeLapsClicked);
    AddLabel(&editor, PanelLeft + Step + 0.01f, y, laps);
    AddButton(&editor, PanelLeft + ButtonWidth - Step, y, Step, "+", 1, ChangeLapsClicked);
}

// The layout's name, its count of objects and the save button.
void DrawLayoutPanel(LayoutEditorScreen& editor)
{
    static char count[32];
    float y = TabTop;
    AddLabel(&editor, PanelLeft, y, LayoutState.name[0] ? LayoutState.name : "[unnamed]");
    const int objects = LayoutObjectCount(*CurrentWorld) + LayoutState.circleCount;
    std::snprintf(count, sizeof count, "objects : %d", objects);
    AddLabel(&editor, PanelLeft, y += RowHeight, objects ? count : "[empty]");
    if (LayoutState.status == 2)
        AddButton(&editor, PanelLeft, y += RowHeight, ButtonWidth, "Save changes", 0, AskLayoutName);
    else if (!editor.editPermitted && LayoutObjectCount(*CurrentWorld))
        AddButton(&editor, PanelLeft, y += RowHeight, ButtonWidth, "Save layout", 0, AskNewLayoutName);
    AddButton(&editor, PanelLeft, y += RowHeight, ButtonWidth, "Load layout", 0, AskLayoutToLoad);
    AddButton(&editor, PanelLeft, y += RowHeight, ButtonWidth, "Options", 0, OpenEditorOptions);
    if (objects)
        AddButton(&editor, PanelLeft, y += RowHeight, ButtonWidth, "Clear all", 0, AskClearAll);
    if (IsPlacing(editor) && HasLayoutStartPosition())
        DrawLapsRow(editor, y += RowHeight);
    if (editor.measureState == 2) {
        static char distance[32];
        const FixedVector d = editor.measureEnd - editor.measureStart;
        const double dx = FixedToMetres(d.x), dy = FixedToMetres(d.y), dz = FixedToMetres(d.z);
        std::snprintf(distance, sizeof distance, "dist : %.2f m", std::sqrt(dx * dx + dy * dy + dz * dz));
        AddLabel(&editor, PanelLeft, y += RowHeight, distance);
    }
}

// The measuring key: a measurement is removed; else the ground point under
// the pointer, set on the ground as a layout object would be, starts one.
void ToggleMeasurement(LayoutEditorScreen& editor, const FixedVector* cursor)
{
    if (editor.measureState) {
        editor.measureState = 0;
        return;
    }
    FixedVector start;
    if (!cursor || !SetPointOnGround(editor.state, *cursor, start)) {
        PlayUiSound(InvalidKeySound);
        return;
    }
    editor.measureStart = start;
    editor.measureState = 1;
}

// The held keys of this frame: the placement heading turns with comma and
// full stop at a radian a second, the width changes with E and W.
void ReadHeldEditKeys(LayoutEditorScreen& editor, float dt)
{
    const uint8_t* keys = InputState.keyState;
    if (keys[KeyComma])
        TurnPlacementHeading(editor.state, dt);
    if (keys[KeyPeriod])
        TurnPlacementHeading(editor.state, -dt);
    if (keys['E'])
        WidenCheckpoint(editor.state, 4 * dt);
    if (keys['W'])
        WidenCheckpoint(editor.state, -4 * dt);
}

// The camera's keys of this frame: the arrows move it at the view's speed
// (free, or following while paused); with Ctrl the up and down arrows raise and lower the eye and the
// left and right arrows roll the view; the keys 4 to 7 narrow and widen
// it. The roll eases to a value the option row set. While a car is
// followed in a running game the steps move the camera instead; once the
// game runs again after a pause, following starts again from where the
// camera was left.
void StepEditorCamera(LayoutEditorScreen& editor, float dt)
{
    const int view = editor.highView;
    if ((editor.flags & EditorFlagFollow) && !EditorFollowedCar(editor))
        SetEditorFollowing(editor, 0);
    const bool following = editor.flags & EditorFlagFollow;
    const bool paused = IsGamePaused();
    if (following && editor.followHeld && !paused)
        StartFollowCamera(editor);
    editor.followHeld = following && paused;
    if (!following || paused) {
        const uint8_t* arrows = InputState.arrowHeldGame;
        if (!InputState.ctrlHeld) {
            MoveFreeCamera(following ? EditorSpeeds.follow[view] : EditorSpeeds.free[view]);
        } else {
            float& height = editor.viewHeight[view];
            height = StepEditorHeight(height, arrows[ArrowUp], arrows[ArrowDown], dt, ViewMaxHeight(editor));
            const float roll = UpdateEditorRoll(editor.roll, arrows[ArrowLeft], arrows[ArrowRight], dt);
            if (roll != editor.roll)
                InitMover(editor.rollMover, editor.roll = roll, 0);
        }
        PlaceEditorCamera(editor);
        // The movers stand where the camera is: what reads the camera's
        // smoothed place (the sound's listener) finds it there.
        StartCameraMove();
    } else {
        float ground = editor.groundHeight;
        if (FindGroundBelow(FreeCameraEye(), ground))
            editor.groundHeight = ground;
    }
    const uint8_t* keys = InputState.keyState;
    FovKeys fov;
    fov.narrower = keys['4'];
    fov.narrowerSlow = keys['5'];
    fov.widerSlow = keys['6'];
    fov.wider = keys['7'];
    const float now = Settings.editorFov, next = StepEditorFov(now, fov, dt);
    if (next != now)
        SetEditorFov(next);
    StepMover(editor.rollMover, dt);
    SetFreeCameraRoll(EditorRollWord(editor.rollMover.value));
}

void FreeLayoutEditor(LayoutEditorScreen* editor)
{
    CloseEditorCourse(*editor);
    SetHudInfoPanel(editor->savedInfoPanel);
    SetFreeCameraRoll(0);
    SetFreeCameraActive(0);
    if (Editor == editor)
        Editor = nullptr;
    delete editor;
}

Screen* LayoutEditorFrame(Screen* screen)
{
    auto* editor = static_cast<LayoutEditorScreen*>(screen);
    if (!editor->alive || !CurrentWorld) {
        if (editor->alive)
            CloseScreen(editor);
        FreeLayoutEditor(editor);
        return nullptr;
    }
    if (editor->child) {
        StepChildScreen(editor);
        return editor;
    }
    const float dt = std::min(float(GameTime.frameStepMs) * 0.001f, 0.25f);
    editor->flags = Settings.screenFlags & EditorFlagMask;
    StepEditorCamera(*editor, dt);
    if (IsPlacing(*editor))
        ReadHeldEditKeys(*editor, dt);
    if ((editor->flags & EditorFlagHidden) || GetFrontEndHooks().layoutTransferRunning())
        return editor;
    DrawEditorOptionRows(*editor);
    if (IsPlacing(*editor))
        DrawPlacingButtons(*editor);
    DrawLayoutPanel(*editor);
    DrawEditorKeyHelp(*editor);
    return editor;
}

// The edit keys, which act only while placing objects.
void HandleEditKeys(LayoutEditorScreen& editor, int code, const FixedVector* cursor)
{
    const World& world = *CurrentWorld;
    LayoutEditorState& state = editor.state;
    switch (code) {
    case 'O': SendEditRequest(PlaceLayoutItem(state, world, cursor)); break;
    case 'M': SendEditRequest(MoveLayoutItem(state, world, cursor)); break;
    case KeyCodeDelete: SendEditRequest(DeleteLayoutItem(state, world)); break;
    case 'S': SendEditRequest(PlaceRouteMarker(state, world, RouteIndexStart, cursor)); break;
    case 'F': SendEditRequest(PlaceRouteMarker(state, world, RouteIndexFinish, cursor)); break;
    default: SendEditRequest(PlaceRouteMarker(state, world, RouteIndexFinish + code - '0', cursor)); break;
    }
}

void LayoutEditorKey(Screen* screen, int code)
{
    auto& editor = *static_cast<LayoutEditorScreen*>(screen);
    if (!CurrentWorld)
        return;
    LayoutEditorState& state = editor.state;
    FixedVector point;
    const FixedVector* cursor = CursorPoint(editor, point);
    const bool placing = IsPlacing(editor);
    switch (code) {
    case 'F':
        // Without Shift the finish line while placing, else the session's
        // key; with Shift the session's key while the interface is hidden.
        if (InputState.shiftHeld) {
            if (editor.flags & EditorFlagHidden) {
                HandleSessionKey(CurrentSession, code);
                editor.savedInfoPanel = HudState.infoPanel;
            }
        } else if (placing) {
            HandleEditKeys(editor, code, cursor);
        } else {
            HandleSessionKey(CurrentSession, code);
        }
        break;
    case 'B':
    case 'I':
        // With Shift the outside programs' buttons are cleared.
        if (InputState.shiftHeld)
            HandleSessionKey(CurrentSession, code);
        break;
    case 'T': AskCommandLine(&editor, nullptr); break;
    case KeyPadDivide:
    case KeySlash: AskCommandLine(&editor, "/"); break;
    case KeyComma:
    case KeyPeriod:
        if (!placing)
            HandleSessionKey(CurrentSession, code);
        break;  // else read as held keys by the frame
    case 'O':
    case 'M':
    case KeyCodeDelete:
    case 'S':
    case '1':
    case '2':
    case '3':
        if (placing)
            HandleEditKeys(editor, code, cursor);
        break;
    case 'D': ToggleMeasurement(editor, cursor); break;
    case 'C':
        state.selectedKind = state.tab == LayoutTabCircles ? state.selectedKind : -1;
        ClearLayoutSelection(state);
        break;
    case 'V':
    case KeyTab: SetEditorViewMode(editor, !editor.highView); break;
    case KeySpace:
        if (InputState.shiftHeld) {
            ChooseLayoutTab(state, state.tab + 1);
        } else {
            // The information panel the editor's interface covers shows
            // while the interface is hidden.
            editor.flags ^= EditorFlagHidden;
            SaveEditorFlags(editor);
            SetHudInfoPanel(editor.flags & EditorFlagHidden ? editor.savedInfoPanel : 0);
        }
        break;
    case KeyEscape:
    case 'X': ExitLayoutEditor(editor); break;
    // The session's own keys: messages, names, pause and the race's
    // restart, which starts the race on the layout as it stands.
    case 'H':
    case 'N':
    case 'P':
    case 'R': HandleSessionKey(CurrentSession, code); break;
    case 'E':
    case 'W':
    case '4':
    case '5':
    case '6':
    case '7':
    case KeyCodeUp:
    case KeyCodeDown:
    case KeyCodeLeft:
    case KeyCodeRight: break;  // read as held keys by the frame
    default: PlayUiSound(InvalidKeySound); break;
    }
}

// A left click on nothing of the interface picks the item under the
// pointer: the ray from the eye through the pixel; the right button turns
// the view.
int LayoutEditorMouse(Screen* screen, MouseEvent* event)
{
    auto& editor = *static_cast<LayoutEditorScreen*>(screen);
    if (HandleScreenMouse(screen, event))
        return 1;
    if (!CurrentWorld)
        return 0;
    if ((event->press & 3) == 1 && !(editor.flags & EditorFlagHidden) && IsPlacing(editor)) {
        Vec3 ray;
        CameraRayThroughPixel(float(InputState.lastMousePixel[0]), float(InputState.lastMousePixel[1]), ray);
        World& world = *EditedWorld();
        if (editor.state.tab == LayoutTabCircles)
            SelectCircle(editor.state, PickLayoutCircle(FreeCameraEye(), ray));
        else
            SelectLayoutObject(editor.state, world, PickLayoutObject(world, FreeCameraEye(), ray));
        return 1;
    }
    if (event->rightHeld) {
        FreeCameraMouse(*event);
        CameraDirFromAngles();
        return 1;
    }
    return 0;
}

// Opens the editor over the session: the camera leaves the car, a little
// above and behind where it was, looking down at the low view's pitch.
void OpenLayoutEditor(InRaceSession&)
{
    if (Editor || !CurrentWorld || !CurrentScreen)
        return;
    auto* editor = new LayoutEditorScreen;
    InitScreen(editor, CurrentScreen, LayoutEditorFrame, LayoutEditorKey, LayoutEditorMouse, nullptr, 1);
    Editor = editor;
    editor->editPermitted = GetFrontEndHooks().layoutEditPermitted();
    editor->flags = Settings.screenFlags & EditorFlagMask;
    editor->savedInfoPanel = HudState.infoPanel;
    if (!(editor->flags & EditorFlagHidden))
        SetHudInfoPanel(0);
    TakeFreeCamera(LowViewPitch);
    OpenEditorCourse(*editor);
    PlaceEditorCamera(*editor);
    StartCameraMove();
    SetFreeCameraActive(1);
    if (editor->flags & EditorFlagFollow)
        SetEditorFollowing(*editor, 1);
    SetCurrentScreen(editor);
}

} // namespace

void SaveEditorFlags(const LayoutEditorScreen& editor)
{
    const int flags = editor.flags & EditorFlagMask;
    EditSettings([flags](SettingsRecord& settings) { settings.screenFlags = (settings.screenFlags & ~EditorFlagMask) | flags; });
}

int FindNearestCar()
{
    const Race* race = CurrentRace;
    if (!race)
        return -1;
    FixedVector places[MaxRacePlayers];
    int slots[MaxRacePlayers], count = 0;
    for (int slot = 0; slot < RaceSlotsInUse(*race) && count < MaxRacePlayers; slot++)
        if (const CarObject* car = GetRaceSlotCar(*race, slot)) {
            places[count] = car->position;
            slots[count++] = slot;
        }
    const int nearest = NearestPointIndex(places, count, FreeCameraEye());
    return nearest < 0 ? -1 : slots[nearest];
}

void SetEditorFollowing(LayoutEditorScreen& editor, int on)
{
    editor.followedSlot = -1;
    editor.flags &= ~EditorFlagFollow;
    if (on) {
        editor.followedSlot = FindNearestCar();
        if (CarObject* car = EditorFollowedCar(editor)) {
            SetViewCar(car);
            StartFollowCamera(editor);
            editor.flags |= EditorFlagFollow;
        } else {
            editor.followedSlot = -1;
        }
    }
    SaveEditorFlags(editor);
}

namespace {

} // namespace

namespace {

// The session's drawing as installed before the editor's: the editor's
// frame runs first, so that the scene is drawn from its camera.
void (*SessionDrawFrame)(InRaceSession&) = nullptr;

// What the edit keys would place under the pointer: a selected route
// marker where M would move it, on the circle tab the new circle, with a
// kind chosen the object itself, standing as it would stand.
void DrawCursorPreview(const LayoutEditorScreen& editor, const FixedVector& pointer)
{
    const LayoutEditorState& state = editor.state;
    World& world = *EditedWorld();
    if (state.tab == LayoutTabCircles) {
        if (state.selectedKind >= 0)
            DrawCircleRecord(world, MakeCursorRecord(state, CursorCircle, pointer));
        return;
    }
    const SolidObject* selected = state.selectedItem >= 0 ? LayoutObjectAt(world, state.selectedItem) : nullptr;
    const int routeIndex = selected ? GetRouteMarkerIndex(*selected) : RouteIndexNone;
    if (routeIndex != RouteIndexNone)
        DrawRouteMarker(world, MakeCursorRecord(state, routeIndex, pointer));
    else if (state.selectedKind >= 0)
        DrawLayoutObjectPreview(world, MakeCursorRecord(state, CursorPlainObject, pointer));
}

// The editor's shapes go into the scene after the session has drawn it,
// with the editor's view set up again over whatever the overlays set.
void DrawLayoutEditorScene()
{
    if (!Editor || (Editor->flags & EditorFlagHidden) || !CurrentWorld || !IsFreeCameraActive())
        return;
    BuildEditorView();
    ResetWorldMatrix();
    // The measurement's end follows the pointer while it is over ground.
    FixedVector point, end;
    const FixedVector* cursor = Editor->measureState ? CursorPoint(*Editor, point) : nullptr;
    if (cursor && SetPointOnGround(Editor->state, *cursor, end)) {
        Editor->measureEnd = end;
        Editor->measureState = 2;
    }
    if (Editor->measureState)
        DrawMeasurePole(Editor->measureStart);
    if (Editor->measureState == 2)
        DrawMeasurePole(Editor->measureEnd);
    if (!IsPlacing(*Editor)) {
        EndWorldBatch();
        return;
    }
    DrawLayoutMarkers(*CurrentWorld);
    FixedVector at;
    if (const FixedVector* pointer = CursorPoint(*Editor, at))
        DrawCursorPreview(*Editor, *pointer);
    EndWorldBatch();
}

void DrawFrameWithEditor(InRaceSession& session)
{
    if (Editor)
        LayoutEditorFrame(Editor);
    const int begun = DisplayPass.frameBegun;
    SessionDrawFrame(session);
    // Only into a scene the session drew in this call.
    if (!begun && DisplayPass.frameBegun && !DisplayPass.skipDrawing)
        DrawLayoutEditorScene();
}

} // namespace

void InstallLayoutEditorHooks()
{
    SessionDrawHooks hooks = GetSessionDrawHooks();
    if (hooks.drawFrame != DrawFrameWithEditor) {
        SessionDrawFrame = hooks.drawFrame;
        hooks.drawFrame = DrawFrameWithEditor;
    }
    hooks.openLayoutEditor = OpenLayoutEditor;
    hooks.stepLayoutEditorCamera = [] {
        if (Editor)
            StepLayoutEditorCamera(*Editor);
    };
    SetSessionDrawHooks(hooks);
}
