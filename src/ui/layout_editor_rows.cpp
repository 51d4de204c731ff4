// The layout editor's option rows down the left of the screen and its key
// help: each row shows its value in its label and changes it with its
// slider or button; flags go back into the settings at once.
#include <cstdio>
#include <numbers>

#include "session/services.h"
#include "ui/layout_editor_screen.h"

namespace {

constexpr float Pi = std::numbers::pi_v<float>;
// The rows' column layout (labels from -0.95, values from -0.65 to
// -0.25, 0.05 high) and where the first row stands.
constexpr int RowColumns = 13;
constexpr float FirstRowY = -0.3f, RowStep = 0.05f;
constexpr float KeyHelpLeft = 0.62f, KeyHelpTop = 0.1f, KeyHelpStep = 0.04f;

LayoutEditorScreen& EditorOf(Screen* owner) { return *static_cast<LayoutEditorScreen*>(owner); }

void FlagsChanged(Screen* owner, int, int) { SaveEditorFlags(EditorOf(owner)); }

void FollowClicked(Screen* owner, int, int)
{
    LayoutEditorScreen& editor = EditorOf(owner);
    SetEditorFollowing(editor, !(editor.flags & EditorFlagFollow));
}

// A new height puts the eye there above the ground at once.
void HeightChanged(Screen* owner, int, int)
{
    LayoutEditorScreen& editor = EditorOf(owner);
    SetFreeCameraEyeHeight(editor.groundHeight + editor.viewHeight[editor.highView]);
}

// The camera rolls to a new roll over the view smoothing time.
void RollChanged(Screen* owner, int, int)
{
    LayoutEditorScreen& editor = EditorOf(owner);
    StartMove(editor.rollMover, editor.roll, 0, Settings.editorSoft);
}

void SmoothingChanged(Screen* owner, int, int)
{
    const float soft = EditorOf(owner).smoothing;
    EditSettings([soft](SettingsRecord& settings) { settings.editorSoft = soft; });
}

void FovChanged(Screen* owner, int, int) { SetEditorFov(EditorOf(owner).fov); }

// The follow row's text: whether a car is followed and whose, or the
// nearest car's name while not following ("none" without a car).
const char* FollowText(LayoutEditorScreen& editor)
{
    const Race* race = CurrentRace;
    const int slot = editor.followedSlot >= 0 ? editor.followedSlot : FindNearestCar();
    const char* name = slot >= 0 && race ? PrepareColourText(race->players[slot].descriptor.name) : "none";
    const char* state = GetText(editor.flags & EditorFlagFollow ? TX_3a_smlysbrk : TX_3a_smlnobrk);
    std::snprintf(editor.followText, sizeof editor.followText, "%s (%s^8)", state, name);
    return editor.followText;
}

} // namespace

EditorCameraSpeeds EditorSpeeds;

void DrawEditorOptionRows(LayoutEditorScreen& editor)
{
    static const char* const* const NoYes[2] = {GetTextSlot(TX_3a_smlnobrk), GetTextSlot(TX_3a_smlysbrk)};
    SelectColumnLayout(RowColumns);
    editor.fov = Settings.editorFov;
    editor.smoothing = Settings.editorSoft;
    const int view = editor.highView;
    const bool following = editor.flags & EditorFlagFollow;
    float* speed = following ? &EditorSpeeds.follow[view] : &EditorSpeeds.free[view];
    float y = FirstRowY;
    AddSliderRow(&editor, view ? "Move speed (high) %.1f m/s :" : "Move speed (low) %.1f m/s :", y, speed, 1.0f,
                 EditorMaxSpeed[view], nullptr);
    AddActionRow(&editor, "Follow car :", y += RowStep, 0, FollowText(editor), FollowClicked, 0);
    AddSliderRow(&editor, "Height %.1f m :", y += RowStep, &editor.viewHeight[view], EditorMinHeight,
                 ViewMaxHeight(editor), HeightChanged);
    AddAngleSliderRow(&editor, "Roll %.1f\xB0 :", y += RowStep, &editor.roll, -EditorMaxRoll, EditorMaxRoll,
                      RollChanged);
    AddSliderRow(&editor, "View smoothing %.2f s :", y += RowStep, &editor.smoothing, 0.1f, 2.5f, SmoothingChanged);
    AddFlagRow(&editor, "Invert right button look :", y += RowStep, &editor.flags, EditorFlagInvertLook, NoYes,
               FlagsChanged);
    AddSliderRow(&editor, "Field of view %.1f\xB0 :", y += RowStep, &editor.fov, EditorMinFov, EditorMaxFov,
                 FovChanged);
    AddFlagRow(&editor, "Hide Keys :", y += RowStep, &editor.flags, EditorFlagHideKeys, NoYes, FlagsChanged);
    if (!editor.editPermitted)
        return;
    AddFlagRow(&editor, "Place objects :", y += RowStep, &editor.flags, EditorFlagPlace, NoYes, FlagsChanged);
    if (!IsPlacing(editor))
        return;
    AddSliderRow(&editor, "Checkpoint width %.0f m :", y += RowStep, &editor.state.checkpointWidth,
                 MinCheckpointWidth, MaxCheckpointWidth, nullptr);
    AddAngleSliderRow(&editor, "Heading %.1f\xB0 :", y += RowStep, &editor.state.placementHeading, -Pi, Pi, nullptr);
}

void DrawEditorKeyHelp(LayoutEditorScreen& editor)
{
    static const char* const EditKeys[] = {
        "edit keys", "O - object", "S - start position", "F - finish line", "1 / 2 / 3 - checkpoint",
        ", / . - rotate", "W / E - width", "DEL - delete", "M - move / modify", "C - clear selections",
    };
    if (editor.flags & EditorFlagHideKeys)
        return;
    float y = KeyHelpTop;
    const auto add = [&](const char* text) {
        AddUiItemUntranslated(&editor, KeyHelpLeft, y, KeyHelpLeft + 0.3f, y + KeyHelpStep, UiWord(0), UiWord(text),
                              UiWord(0), UiWord(0), UiLabel, nullptr, nullptr);
        y += KeyHelpStep;
    };
    if (IsPlacing(editor))
        for (const char* text : EditKeys)
            add(text);
    for (const char* text : {"keys", "ESC - exit", "SPACE - hide / show", "arrow keys - move", "CTRL + arrow - height"})
        add(text);
    if (!IsPlacing(editor))
        add("CTRL + arrow - roll");
    for (const char* text : {"left mouse - move", "right mouse - rotate", "V / TAB - change view"})
        add(text);
}
