// The engine-sound editor's panel over the race view: the viewed car's
// engine sound by name with its file buttons, a slider per sound value in
// two columns, and beside each sound channel's first row its mute, solo
// and wave buttons. Every change reaches the car at once.
#include <cstdio>

#include "devices/services.h"
#include "graphics/services.h"
#include "platform/clock.h"
#include "session/services.h"
#include "ui/local.h"

namespace {

// Builds the engine-sound panel anew on each call to DrawEngineSoundEditor, out of labels, sliders
// and buttons added to the interface. Drawing first ties the shared EngineSoundEditor record to
// the viewed car, then adds the top row, the slider rows with their channel buttons, and the
// status line. Input comes back through the callbacks, which check through EditedCar that the
// record still belongs to the viewed car before they act on it. Buttons that need a name open a
// text entry that carries the button's code along, so the handler of the finished name knows what
// was asked.
constexpr float RowHeight = 0.055f;
constexpr float TopY = -0.95f;
// Half a row stays free under the top row: -0.95 + 1.5 x 0.055 = -0.8675.
constexpr float FirstRowY = TopY + 1.5f * RowHeight;
constexpr float ButtonGap = 0.005f;
constexpr float ChannelButtonWidth = 0.075f;
constexpr int EntryTypeFileName = 4;
// Typed names: engine files and waves, and packs (a car code and "_" go
// before a pack's name).
constexpr int EngineNameLength = 32;
constexpr int PackNameLength = 28;

// A column of rows: the label (the value shown by its format), the slider,
// then the channel buttons.
struct PanelColumn {
    float labelX1, sliderX1, sliderX2;
};
// Four channel buttons must fit between a slider's end and the next column: -0.32 + 0.005 + 4 x
// 0.075 = -0.015, just short of the right column's 0.0.
constexpr PanelColumn Columns[2] = {{-0.98f, -0.6f, -0.32f}, {0.0f, 0.4f, 0.68f}};

// What the top row's buttons carry, and a channel button's operation
// (channel x 4 + operation).
enum : int { LoadEngine = 1, SaveEngine, UndoEngine, LoadPack };
// ChannelOperations must stay last and the others count up from 0, since it is both multiplier and
// divisor of the code: channel 2 with LoadWave gives 2 x 4 + 2 = 10, and 10 / 4 and 10 % 4 give
// back 2 and 2.
enum : int { MuteChannel = 0, SoloChannel, LoadWave, SaveWave, ChannelOperations };

// The car the editor edits: the session's viewed car, when the panel has
// taken it.
CarObject* EditedCar()
{
    // Null without a session, without a viewed car, or when the record holds a car other than the
    // viewed one; the callbacks then drop the input, so one car's edits do not land on another.
    CarObject* car = CurrentSession != nullptr ? GetSessionViewedCar(*CurrentSession) : nullptr;
    return car != nullptr && car == EngineSoundEditor.car ? car : nullptr;
}

void OnSliderMoved(Screen*, int, int)
{
    // The slider was given the value's address, so no number is passed here; what remains is to
    // apply the edited record to the car.
    if (CarObject* car = EditedCar())
        ApplyEngineSoundEdit(*car);
}

void OnEngineNameEntered(Screen*, const char* text, int operation)
{
    CarObject* car = EditedCar();
    if (car == nullptr || text == nullptr)
        return;
    switch (operation) {
    case LoadEngine: LoadEngineSoundFile(*car, text); return;
    case SaveEngine: SaveEngineSoundFile(*car, text); return;
    case LoadPack: LoadEngineSoundPack(*car, text); return;
    default: return;
    }
}

void OnWaveNameEntered(Screen*, const char* text, int code)
{
    CarObject* car = EditedCar();
    if (car == nullptr || text == nullptr || text[0] == 0)
        return;
    // The entry carried the channel button's whole code, so the channel is split out again.
    // OnChannelButton opens this entry for LoadWave and SaveWave alone, which is why the other
    // branch can save without a test.
    const int channel = code / ChannelOperations;
    if (code % ChannelOperations == LoadWave)
        LoadEngineSoundWave(*car, channel, text);
    else
        SaveEngineSoundWave(CarEngineForSoundEdit(*car), channel, text);
}

void OnTopButton(Screen* owner, int, int operation)
{
    CarObject* car = EditedCar();
    if (car == nullptr)
        return;
    const char* engineFiles = "data\\engine\\%s.eng";
    switch (operation) {
    case LoadEngine:
        OpenTextEntry(owner, OnEngineNameEntered, "Enter name of engine to LOAD", EngineNameLength, operation, "", 0,
                      EntryTypeFileName, engineFiles);
        return;
    case SaveEngine:
        if (EngineSoundEditor.modified)
            OpenTextEntry(owner, OnEngineNameEntered, "Enter name of engine to SAVE", EngineNameLength, operation, "",
                          0, EntryTypeFileName, engineFiles);
        return;
    case UndoEngine:
        if (EngineSoundEditor.modified)
            ResetEngineSound(*car);
        return;
    case LoadPack:
        OpenTextEntry(owner, OnEngineNameEntered, "Enter name of PACK to LOAD", PackNameLength, operation, "", 0, 0,
                      nullptr);
        return;
    default: return;
    }
}

void OnChannelButton(Screen* owner, int, int code)
{
    CarObject* car = EditedCar();
    if (car == nullptr)
        return;
    const int channel = code / ChannelOperations;
    switch (code % ChannelOperations) {
    case MuteChannel: MuteEngineSoundChannel(*car, channel); return;
    case SoloChannel: SoloEngineSoundChannel(*car, channel); return;
    case LoadWave:
        OpenTextEntry(owner, OnWaveNameEntered, EngineWaveLimitOf(channel).title, EngineNameLength, code, "", 0,
                      EntryTypeFileName, "data\\engine\\%s.wav");
        return;
    case SaveWave:
        OpenTextEntry(owner, OnWaveNameEntered, "Enter name of wave to save", EngineNameLength, code, "", 0, 0,
                      nullptr);
        return;
    default: return;
    }
}

void AddPanelButton(Screen* owner, float x1, float y, float width, const char* text, int code, UiColour colour,
                    UiAction action)
{
    // The button ends ButtonGap short of its width, so neighbours placed a full width apart keep a
    // gap: a channel button spaced at 0.075 is 0.07 wide.
    AddUiItemUntranslated(owner, x1, y, x1 + width - ButtonGap, y + RowHeight, UiWord(code), UiWord(text),
                          UiWord(code), UiWord(), UiParamButton, InterfaceColour(colour), action);
}

// The sound's name, the file buttons ("save" and "undo" only while the
// sound differs from its file) and the mixer's clipping light.
void AddTopRow(Screen* owner)
{
    const EngineSoundEditorRecord& editor = EngineSoundEditor;
    const char* name = editor.buffer.name[0] ? editor.buffer.name : "DEFAULT";
    AddUiItemUntranslated(nullptr, -0.98f, TopY, -0.5f, TopY + RowHeight, UiWord(0), UiWord(name), UiWord(0),
                          UiWord(), UiLabel, InterfaceColour(UiColour::TextString), nullptr);
    const UiColour changed = editor.modified ? UiColour::BigText : UiColour::TextUnavailable;
    // While unmodified, save and undo keep their places but have no owner and the unavailable
    // colour, so the row does not shift at the first edit. OnTopButton tests the same flag again.
    Screen* changedOwner = editor.modified ? owner : nullptr;
    // The buttons start one Width apart, at -0.48, -0.34, -0.2 and -0.06; the clipping light
    // begins at -0.48 + 0.56 + 0.05 = 0.13.
    constexpr float Width = 0.14f, Left = -0.48f;
    AddPanelButton(owner, Left, TopY, Width, GetText(TX_3a_sml_load), LoadEngine, UiColour::BigText, OnTopButton);
    AddPanelButton(changedOwner, Left + Width, TopY, Width, GetText(TX_3a_sml_save), SaveEngine, changed,
                   OnTopButton);
    AddPanelButton(changedOwner, Left + 2 * Width, TopY, Width, GetText(TX_3a_sml_undo), UndoEngine, changed,
                   OnTopButton);
    AddPanelButton(owner, Left + 3 * Width, TopY, Width, "PACK", LoadPack, UiColour::BigText, OnTopButton);
    const float clipX = Left + 4 * Width + 0.05f;
    AddUiItemUntranslated(nullptr, clipX, TopY, clipX + 0.3f, TopY + RowHeight, UiWord(0), UiWord("CLIPPING"),
                          UiWord(0), UiWord(), UiLabel,
                          InterfaceColour(GameSound.clipped ? UiColour::ButtonRed : UiColour::TextUnavailable),
                          nullptr);
}

// A channel's mute and solo buttons (lit while the channel sounds) and,
// for a channel with a recorded wave, its load and save buttons.
void AddChannelButtons(Screen* owner, const EngineRecord& engine, int channel, float x, float y)
{
    const UiColour on = EngineSoundChannelOn(engine, channel) ? UiColour::TextSelected : UiColour::TextUnavailable;
    const int code = channel * ChannelOperations;
    const float w = ChannelButtonWidth;
    AddPanelButton(owner, x, y, w, "mute", code + MuteChannel, on, OnChannelButton);
    AddPanelButton(owner, x + w, y, w, "solo", code + SoloChannel, on, OnChannelButton);
    // Higher channels get no wave buttons, so this panel makes no LoadWave or SaveWave code for
    // them.
    if (channel >= WaveChannelCount)
        return;
    AddPanelButton(owner, x + 2 * w, y, w, GetText(TX_3a_sml_load), code + LoadWave, UiColour::BigText,
                   OnChannelButton);
    AddPanelButton(owner, x + 3 * w, y, w, GetText(TX_3a_sml_save), code + SaveWave, UiColour::BigText,
                   OnChannelButton);
}

void AddSliderRows(Screen* owner, const EngineRecord& engine)
{
    const bool turbo = (engine.flags & EngineTurbo) != 0;
    float y[2] = {FirstRowY, FirstRowY};
    for (int i = 0; i < EngineSoundRowCount; i++) {
        const EngineSoundRow& row = EngineSoundRows[i];
        // A skipped row does not advance y, so the rows under it close up.
        if (row.turboOnly && !turbo)
            continue;
        // The side follows the index in the table, not the number of rows shown, so hiding turbo
        // rows does not move later rows to the other column.
        const int side = i < EngineSoundLeftRows ? 0 : 1;
        const PanelColumn& column = Columns[side];
        float* value = EngineSoundEditorValue(row.value);
        const float y1 = y[side], y2 = y1 + RowHeight;
        // The label takes the number itself, while the slider below takes its address; a changed
        // value shows in the label when the panel is next built.
        AddUiItemUntranslated(nullptr, column.labelX1, y1, column.sliderX1, y2, UiWord(*value), UiWord(row.label),
                              UiWord(0.0f), UiWord(0), UiNumberLeft, InterfaceColour(UiColour::TextUnselected),
                              nullptr);
        AddUiItemUntranslated(owner, column.sliderX1, y1, column.sliderX2, y2, UiWord(value), UiWord(row.minimum),
                              UiWord(row.maximum), UiWord(row.label), UiFloatSlider,
                              InterfaceColour(UiColour::BigText), OnSliderMoved);
        if (row.channel >= 0)
            AddChannelButtons(owner, engine, row.channel, column.sliderX2 + ButtonGap, y1);
        y[side] += RowHeight;
    }
}

void AddStatusLine()
{
    const EngineSoundEditorRecord& editor = EngineSoundEditor;
    // The signed difference keeps working when the millisecond clock wraps: with the end at 100
    // and the clock at 4294967200, it is -196, so the status still shows. At the end time itself
    // it is 0 and the line goes.
    if (editor.status[0] == 0 || static_cast<int32_t>(platform::NowMs() - editor.statusUntilMs) >= 0)
        return;
    // Counted from all the left rows, hidden ones included, so the line keeps its height whether
    // or not turbo rows show.
    const float y = FirstRowY + (EngineSoundLeftRows + 0.5f) * RowHeight;
    const int colour = editor.statusColour >= 0 && editor.statusColour < StandardColourCount ? editor.statusColour : 0;
    AddUiItemUntranslated(nullptr, -0.98f, y, 0.4f, y + RowHeight, UiWord(0), UiWord(editor.status), UiWord(0),
                          UiWord(), UiLabel, &StandardColours[colour], nullptr);
}

} // namespace

void DrawEngineSoundEditor(void* owner)
{
    // EditedCar would give null for a car the record does not hold yet, so the viewed car is
    // fetched directly here.
    CarObject* car = CurrentSession != nullptr ? GetSessionViewedCar(*CurrentSession) : nullptr;
    if (car == nullptr)
        return;
    // Must come before the rows are added, because they read the record's name, flags and values.
    FollowEngineSoundCar(*car);
    Screen* screen = static_cast<Screen*>(owner);
    const EngineRecord& engine = CarEngineForSoundEdit(*car);
    AddTopRow(screen);
    AddSliderRows(screen, engine);
    AddStatusLine();
}
