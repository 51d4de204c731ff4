// The layout editor: a screen over the running session that flies the
// session's camera freely over the site, places, selects, moves, turns and
// deletes layout objects, route markers and circles, and saves the layout.
// Every change travels as a layout edit, applied when its game frame comes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "devices/services.h"
#include "graphics/services.h"
#include "session/services.h"
#include "ui/local.h"

namespace {

constexpr float Pi = std::numbers::pi_v<float>;
// Heights of the eye above the ground in the low and the high view (m),
// and the pitch words they look down at (12 and 85 degrees).
constexpr float LowViewHeight = 2.6f, HighViewHeight = 30.0f;
constexpr int16_t LowViewPitch = 2185, HighViewPitch = 15474;
constexpr float LowViewSpeed = 40.0f, HighViewSpeed = 120.0f;  // m/s
// Virtual-key codes of the held keys the frame reads.
constexpr int KeyComma = 0xBC, KeyPeriod = 0xBE;
constexpr int KeyEscape = 27, KeyTab = 9, KeySpace = 32;
constexpr int MessageLightRed = 9;

// The interface's places, in screen units.
constexpr float TabTop = -0.92f, RowHeight = 0.05f, TextSize = 0.025f;
constexpr float LeftColumn = -0.98f, ButtonWidth = 0.3f;
constexpr float PanelLeft = 0.62f;
constexpr const char* TabNames[LayoutTabCount] = {"chalk", "cones", "tyres", "objects", "marshall"};

struct LayoutEditorScreen : Screen {
    LayoutEditorState state;
    int interfaceHidden = 0;
    int highView = 0;
    float groundHeight = 0;  // m: the ground under the eye
    int16_t viewPitch[2] = {LowViewPitch, HighViewPitch};
};

// The open editor; null while closed. Lives while the editor is open.
LayoutEditorScreen* Editor = nullptr;

World* EditedWorld() { return const_cast<World*>(CurrentWorld); }

float ViewHeight(const LayoutEditorScreen& editor) { return editor.highView ? HighViewHeight : LowViewHeight; }

// The ground under a point, searched from 50 m above it to 200 m below;
// 0 when none is found. The query runs along a segment that ends at its
// position and starts the direction's length before it.
int FindGroundBelow(const FixedVector& point, float& height)
{
    ContactQueryRecord hit;
    const FixedVector bottom{point.x, point.y, point.z - FixedFromMetres(200)};
    const FixedVector down = MakeFixedVector(0, 0, -250 * 65536);
    hit.queryPosition = bottom;
    hit.queryDirection = down;
    if (!CurrentWorld || !WorldPointQuery(*CurrentWorld, bottom, down, hit))
        return 0;
    height = FixedToMetres(hit.hitPosition.z);
    return 1;
}

// The eye is kept the view's height above the ground under it.
void KeepCameraAboveGround(LayoutEditorScreen& editor)
{
    FindGroundBelow(FreeCameraEye(), editor.groundHeight);
    SetFreeCameraEyeHeight(editor.groundHeight + ViewHeight(editor));
}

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

// Sends what an edit action asked for and shows its refusal.
void SendEditRequest(const LayoutEditRequest& request)
{
    const FrontEndHooks& hooks = GetFrontEndHooks();
    for (int i = 0; i < request.editCount; i++)
        hooks.queueLayoutEdit(request.edits[i].action, request.edits[i].record);
    if (request.laps)
        hooks.sendLayoutLaps(request.laps);
    if (request.editCount || request.laps) {
        SetLayoutName(LayoutState.name, 2);
        hooks.sendGameBundle();
    }
    if (request.notice[0])
        PrintNotice(request.notice);
    if (request.pair[0])
        PrintMessagePair(request.pair[0], request.pair[1], MessageLightRed);
}

void SwitchView(LayoutEditorScreen& editor)
{
    editor.viewPitch[editor.highView] = FreeCameraPitch();
    editor.highView = !editor.highView;
    SetFreeCameraPitch(editor.viewPitch[editor.highView]);
    KeepCameraAboveGround(editor);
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

void OnLayoutNameEntered(Screen*, const char* text, int)
{
    if (!CurrentWorld || !text[0])
        return;
    SaveLayout(CurrentWorld, text);
}

void AskLayoutName(Screen* screen, int, int)
{
    const char* initial = LayoutState.name[0] ? LayoutState.name : "";
    OpenTextEntry(screen, OnLayoutNameEntered, "Enter name of layout to SAVE", LayoutNameSize - 1, 0, initial, 0,
                  EntryTypeText, "");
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
}

void DrawKeyHelp(LayoutEditorScreen& editor)
{
    static const char* const Keys[] = {
        "edit keys", "O - object", "S - start position", "F - finish line", "1 / 2 / 3 - checkpoint",
        ", / . - rotate", "W / E - width", "DEL - delete", "M - move / modify", "C - clear selections",
        "keys", "ESC - exit", "SPACE - hide / show", "arrow keys - move", "CTRL + arrow - height",
        "left mouse - move", "right mouse - rotate", "V / TAB - change view",
    };
    float y = 0.1f;
    for (const char* text : Keys)
        AddLabel(&editor, PanelLeft, y += RowHeight * 0.8f, text);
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

void FreeLayoutEditor(LayoutEditorScreen* editor)
{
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
    if (!InputState.ctrlHeld)
        MoveFreeCamera(editor->highView ? HighViewSpeed : LowViewSpeed);
    KeepCameraAboveGround(*editor);
    ReadHeldEditKeys(*editor, dt);
    if (editor->interfaceHidden || GetFrontEndHooks().layoutTransferRunning())
        return editor;
    DrawPlacingButtons(*editor);
    DrawLayoutPanel(*editor);
    DrawKeyHelp(*editor);
    return editor;
}

void LayoutEditorKey(Screen* screen, int code)
{
    auto& editor = *static_cast<LayoutEditorScreen*>(screen);
    if (!CurrentWorld)
        return;
    const World& world = *CurrentWorld;
    LayoutEditorState& state = editor.state;
    FixedVector point;
    const FixedVector* cursor = CursorPoint(editor, point);
    switch (code) {
    case 'O': SendEditRequest(PlaceLayoutItem(state, world, cursor)); break;
    case 'M': SendEditRequest(MoveLayoutItem(state, world, cursor)); break;
    case KeyCodeDelete: SendEditRequest(DeleteLayoutItem(state, world)); break;
    case 'S': SendEditRequest(PlaceRouteMarker(state, world, RouteIndexStart, cursor)); break;
    case 'F': SendEditRequest(PlaceRouteMarker(state, world, RouteIndexFinish, cursor)); break;
    case '1':
    case '2':
    case '3': SendEditRequest(PlaceRouteMarker(state, world, RouteIndexFinish + code - '0', cursor)); break;
    case 'C':
        state.selectedKind = state.tab == LayoutTabCircles ? state.selectedKind : -1;
        ClearLayoutSelection(state);
        break;
    case 'V':
    case KeyTab: SwitchView(editor); break;
    case KeySpace:
        if (InputState.shiftHeld)
            ChooseLayoutTab(state, state.tab + 1);
        else
            editor.interfaceHidden = !editor.interfaceHidden;
        break;
    case KeyEscape:
    case 'X': ExitLayoutEditor(editor); break;
    case 'E':
    case 'W':
    case KeyComma:
    case KeyPeriod:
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
    if ((event->press & 3) == 1 && !editor.interfaceHidden) {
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
    TakeFreeCamera(LowViewPitch);
    KeepCameraAboveGround(*editor);
    SetFreeCameraActive(1);
    SetCurrentScreen(editor);
}

} // namespace

namespace {

// The session's drawing as installed before the editor's: the editor's
// frame runs first, so that the scene is drawn from its camera.
void (*SessionDrawFrame)(InRaceSession&) = nullptr;

void DrawFrameWithEditor(InRaceSession& session)
{
    if (Editor)
        LayoutEditorFrame(Editor);
    SessionDrawFrame(session);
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
    SetSessionDrawHooks(hooks);
}
