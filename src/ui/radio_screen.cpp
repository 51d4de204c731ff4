// The radio screen, opened from the Audio tab: the music playlist's
// channels and tracks, each track's weight in every channel (how often the
// chooser draws it there: 0 never, 3 most), and the edits of both lists,
// saved to the music folder's radio.rad.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "devices/services.h"
#include "ui/local.h"

namespace {

// Edits RadioList, the playlist shared with the rest of the program, through a screen built anew
// on every drawn pass. RadioFrame adds the channel rows, one page of tracks with their weight
// cells, and the buttons. A press reaches SelectChannel, SelectCell, StepWeight or RadioAction,
// which change the selection or the list, and the next drawn pass shows the result. Names and
// confirmations go through dialogs that answer in the On... callbacks. A successful edit sets
// changed; a successful save or an undo clears it, and CloseRadio reads it to decide whether to
// ask first.
constexpr int TrackRowsPerPage = 24;
constexpr int EntryTypeFileName = 4;
// The chooser's weight of each cell, as the cells show it.
constexpr const char* WeightTexts[MaxRadioWeight + 1] = {"0", "1", "2", "3"};

// Columns: the channels on the left, the tracks with a weight cell per
// channel on the right, the buttons along the bottom.
constexpr float ChannelX1 = -0.95f, ChannelX2 = -0.5f;
constexpr float TrackX1 = -0.45f, TrackX2 = 0.3f;
constexpr float CellX1 = 0.32f, CellWidth = 0.08f;
constexpr float ListY = -0.75f;
constexpr float ButtonY1 = 0.84f, ButtonY2 = 0.94f;

// What the buttons carry.
enum : int {
    NewChannel = 1, NameChannel, DeleteChannel, NewTrack, NameTrack, DeleteTrack,
    PageUp, PageDown, SaveList, UndoList, CloseList,
};

// The selection is kept as plain indices into RadioList, so code that shortens or reloads the list
// must bring them back into range. The Screen base lets the handlers cast the Screen they are
// given back to this type.
struct RadioScreen : Screen {
    int channel = 0;    // the selected channel
    int track = -1;     // the selected track; -1 none
    int page = 0;
    int changed = 0;    // the list differs from the file
};

float RowHeight() { return CurrentColumnLayout.rowHeight; }

// Rounds up, so a partly filled page counts: 24 tracks give 1 page, 25 give (25 + 23) / 24 = 2,
// and an empty list gives 0.
int PageCount() { return (RadioList.trackCount + TrackRowsPerPage - 1) / TrackRowsPerPage; }

void ShowPageOf(RadioScreen* radio, int track)
{
    // Track 24 is the first on page 1. Without the test, -1 / 24 would come to 0 and jump to the
    // first page.
    if (track >= 0)
        radio->page = track / TrackRowsPerPage;
}

void TurnPage(RadioScreen* radio, int change)
{
    // An empty list has 0 pages; last must still be 0, because std::clamp needs its upper bound
    // not to be below its lower one.
    const int last = PageCount() > 0 ? PageCount() - 1 : 0;
    radio->page = std::clamp(radio->page + change, 0, last);
}

void OnChannelNamed(Screen* screen, const char* text, int channel)
{
    // A null or empty text keeps the old name, and changed is set only when the list took the new
    // one.
    if (text != nullptr && text[0] != 0 && SetRadioChannelName(channel, text))
        static_cast<RadioScreen*>(screen)->changed = 1;
}

void OnTrackNamed(Screen* screen, const char* text, int track)
{
    if (text != nullptr && text[0] != 0 && SetRadioTrackName(track, text))
        static_cast<RadioScreen*>(screen)->changed = 1;
}

void OnTrackFileChosen(Screen* screen, const char* name, int)
{
    RadioScreen* radio = static_cast<RadioScreen*>(screen);
    // The picker's callback gets no track index that it uses, so the name goes to the track
    // selected when the answer arrives.
    OnTrackNamed(radio, name, radio->track);
}

void OnChannelDeleteAccepted(Screen* screen, int channel, int)
{
    RadioScreen* radio = static_cast<RadioScreen*>(screen);
    if (!DeleteRadioChannel(channel))
        return;
    radio->changed = 1;
    // Deleting the last of four channels leaves channelCount 3, so selection 3 moves to 2.
    // RadioAction refuses to delete channel 0, so at least that one remains to select.
    radio->channel = std::min(radio->channel, RadioList.channelCount - 1);
}

void OnExitAccepted(Screen* screen, int, int) { CloseScreen(screen); }

void EditChannelName(RadioScreen* radio, int channel)
{
    OpenTextEntry(radio, OnChannelNamed, GetText(TX_3a_newnmchn), RadioChannelNameSize - 1, channel,
                  RadioList.channels[channel], 0, 0, nullptr);
}

// The music folder's files, for the track name's chooser: the track-file
// template with a wildcard in the name's place.
std::string MusicFilePattern()
{
    const std::string_view pattern = DerivedSettings.musicFileTemplate;
    const size_t at = pattern.find("%s");
    if (at == std::string_view::npos)
        return std::string(pattern);
    return std::string(pattern.substr(0, at)).append("*").append(pattern.substr(at + 2));
}

void CloseRadio(RadioScreen* radio)
{
    // The dialog becomes a child of this screen, which stays open until OnExitAccepted closes it;
    // any other answer leaves the edits as they are.
    if (radio->changed)
        OpenConfirmDialog(radio, OnExitAccepted, GetText(TX_3a_exitnosv), GetText(TX_3a_chmblost), 0, 0,
                          DialogYesNo);
    else
        CloseScreen(radio);
}

// Handles the presses of every button made by AddButton. An edit sets changed as soon as the list
// has accepted it, before any name dialog is answered.
void RadioAction(Screen* screen, int, int code)
{
    RadioScreen* radio = static_cast<RadioScreen*>(screen);
    const int channel = radio->channel, track = radio->track;
    switch (code) {
    case NewChannel:
        if (AddRadioChannel()) {
            radio->changed = 1;
            // A new channel is taken to be the last one. It is selected and stays in the list even
            // if the name dialog returns nothing.
            radio->channel = RadioList.channelCount - 1;
            EditChannelName(radio, radio->channel);
        }
        return;
    case NameChannel:
        // Channel 0 is the setup channel and keeps its name and place; the same test guards
        // deletion. The count test below keeps the index inside the list.
        if (channel == 0)
            ShowMessageBox(radio, "Can't rename the setup channel");
        else if (channel < RadioList.channelCount)
            EditChannelName(radio, channel);
        return;
    case DeleteChannel:
        if (channel == 0)
            ShowMessageBox(radio, "Can't delete the setup channel");
        else if (channel < RadioList.channelCount)
            OpenConfirmDialog(radio, OnChannelDeleteAccepted, GetText(TX_3a_delchnlq), RadioList.channels[channel],
                              channel, 0, DialogYesNoPlainSecond);
        return;
    case NewTrack:
        if (AddRadioTrack()) {
            radio->changed = 1;
            radio->track = RadioList.trackCount - 1;
            // The new track may fall on a later page: with 24 tracks already there, it gets index
            // 24 and page 1 is shown.
            ShowPageOf(radio, radio->track);
            OpenTextEntry(radio, OnTrackNamed, GetText(TX_3a_msc_sele), RadioTrackNameSize - 1, radio->track,
                          RadioList.tracks[radio->track].name, 0, EntryTypeFileName,
                          DerivedSettings.musicFileTemplate);
        }
        return;
    case NameTrack:
        if (track >= 0 && track < RadioList.trackCount)
            OpenFilePicker(radio, OnTrackFileChosen, MusicFilePattern().c_str(), GetText(TX_3a_msc_sele),
                           RadioTrackNameSize, RadioList.tracks[track].name, 0, nullptr);
        return;
    case DeleteTrack:
        if (track >= 0 && DeleteRadioTrack(track)) {
            radio->changed = 1;
            // The tracks behind a deleted one may have other indices now, so nothing stays
            // selected.
            radio->track = -1;
            // A change of 0 only clamps: if the deleted track was the only one on the last page,
            // the page before it is shown.
            TurnPage(radio, 0);
        }
        return;
    case PageUp: TurnPage(radio, -1); return;
    case PageDown: TurnPage(radio, 1); return;
    case SaveList:
        if (SaveRadio()) {
            // Cleared only after a successful save, so after a failed one closing still asks.
            radio->changed = 0;
            ShowMessageBox(radio, GetText(TX_3a_savedrad));
        }
        return;
    case UndoList:
        LoadRadio();
        radio->changed = 0;
        // The reloaded list may be shorter than the edited one, so the selection and page go back
        // to their starting values.
        radio->track = -1;
        radio->channel = 0;
        radio->page = 0;
        return;
    case CloseList: CloseRadio(radio); return;
    default: return;
    }
}

void SelectChannel(Screen* screen, int, int channel) { static_cast<RadioScreen*>(screen)->channel = channel; }

// A weight cell: (track << 4 | channel) selects that track and channel.
void SelectCell(Screen* screen, int cell, int)
{
    RadioScreen* radio = static_cast<RadioScreen*>(screen);
    // Undoes the packing made by the rows: track 5 in channel 2 is 5 * 16 + 2 = 82, and 82 >> 4
    // gives 5, 82 & 15 gives 2. Four bits hold channels 0 to 15, so more channels would need a
    // wider shift here and in both places that pack.
    radio->track = cell >> 4;
    radio->channel = cell & 15;
}

// The selected cell's buttons: the weight of the selected track in the
// selected channel up or down by one, held to 0..3.
void StepWeight(Screen* screen, int change, int)
{
    // The - and + buttons exist only on the selected cell, so a track is selected whenever they
    // are drawn.
    RadioScreen* radio = static_cast<RadioScreen*>(screen);
    if (ChangeRadioWeight(radio->track, radio->channel, change))
        radio->changed = 1;
}

void AddButton(RadioScreen* radio, float x1, float y1, float x2, float y2, const char* text, int code,
               UiAction action)
{
    // The code is passed on both sides of the text. RadioAction reads it from its last argument,
    // while SelectCell and StepWeight read the first, which their items fill from the word after
    // the text.
    AddUiItem(radio, x1, y1, x2, y2, UiWord(code), UiWord(text), UiWord(code), UiWord(), UiParamButton,
              InterfaceColour(UiColour::BigText), action);
}

void AddChannelRows(RadioScreen* radio)
{
    const float h = RowHeight();
    AddUiItem(nullptr, ChannelX1, ListY - h, ChannelX2, ListY, UiWord(0), UiWord(GetText(TX_3a_channels)),
              UiWord(0), UiWord(), UiLabel, InterfaceColour(UiColour::TitleGrey), nullptr);
    for (int c = 0; c < RadioList.channelCount; c++) {
        const float y = ListY + h * static_cast<float>(c);
        const UiColour colour = c == radio->channel ? UiColour::TextSelected : UiColour::TextUnselected;
        AddUiItemUntranslated(radio, ChannelX1, y, ChannelX2, y + h, UiWord(c), UiWord(RadioList.channels[c]),
                              UiWord(c), UiWord(), UiParamButton, InterfaceColour(colour), SelectChannel);
    }
    // Placed by the maximum number of channels, not the present one, so the buttons stay put as
    // channels come and go.
    const float y = ListY + h * static_cast<float>(MaxRadioChannels + 1);
    const float w = (ChannelX2 - ChannelX1) / 3;
    AddButton(radio, ChannelX1, y, ChannelX1 + w, y + h, GetText(TX_3a_sml_newt), NewChannel, RadioAction);
    AddButton(radio, ChannelX1 + w, y, ChannelX1 + 2 * w, y + h, GetText(TX_3a_sml_name), NameChannel, RadioAction);
    AddButton(radio, ChannelX1 + 2 * w, y, ChannelX2, y + h, GetText(TX_3a_delshort), DeleteChannel, RadioAction);
}

// One track's weight in one channel; the selected cell carries the two
// buttons that change it.
void AddWeightCell(RadioScreen* radio, int track, int channel, float y)
{
    const float h = RowHeight();
    // Channel 2 starts at 0.32 + 2 * 0.08 = 0.48 and ends at 0.555; the 0.005 left over is the gap
    // between cells.
    const float x1 = CellX1 + CellWidth * static_cast<float>(channel), x2 = x1 + CellWidth - 0.005f;
    // The cap keeps the index inside WeightTexts should the list hold a larger weight.
    const int weight = std::min<int>(RadioList.tracks[track].weights[channel], MaxRadioWeight);
    const bool selected = track == radio->track && channel == radio->channel;
    const UiColour colour = selected ? UiColour::TextSelected
                            : weight > 0 ? UiColour::TextUnselected
                                         : UiColour::TextUnavailable;
    if (!selected) {
        AddUiItemUntranslated(radio, x1, y, x2, y + h, UiWord(0), UiWord(WeightTexts[weight]),
                              UiWord(track << 4 | channel), UiWord(), UiParamButton, InterfaceColour(colour),
                              SelectCell);
        return;
    }
    const float third = (x2 - x1) / 3;
    AddUiItemUntranslated(radio, x1, y, x1 + third, y + h, UiWord(0), UiWord("-"), UiWord(-1), UiWord(),
                          UiParamButton, InterfaceColour(UiColour::BigText), StepWeight);
    AddUiItemUntranslated(nullptr, x1 + third, y, x2 - third, y + h, UiWord(0), UiWord(WeightTexts[weight]),
                          UiWord(0), UiWord(), UiCentredText, InterfaceColour(colour), nullptr);
    AddUiItemUntranslated(radio, x2 - third, y, x2, y + h, UiWord(0), UiWord("+"), UiWord(1), UiWord(),
                          UiParamButton, InterfaceColour(UiColour::BigText), StepWeight);
}

void AddTrackRows(RadioScreen* radio)
{
    const float h = RowHeight();
    AddUiItem(nullptr, TrackX1, ListY - h, TrackX2, ListY, UiWord(0), UiWord(GetText(TX_3a_msctrcks)), UiWord(0),
              UiWord(), UiLabel, InterfaceColour(UiColour::TitleGrey), nullptr);
    // The channels' numbers over their weight columns.
    for (int c = 0; c < RadioList.channelCount; c++) {
        const float x1 = CellX1 + CellWidth * static_cast<float>(c);
        AddUiItem(nullptr, x1, ListY - h, x1 + CellWidth, ListY, UiWord(c), UiWord("%d"), UiWord(0), UiWord(),
                  UiIntLabel, InterfaceColour(c == radio->channel ? UiColour::TextSelected : UiColour::TitleGrey),
                  nullptr);
    }
    // Page 1 starts at track 24; the loop stops after 24 rows or at the end of the list, whichever
    // comes first.
    const int first = radio->page * TrackRowsPerPage;
    for (int row = 0; row < TrackRowsPerPage && first + row < RadioList.trackCount; row++) {
        const int t = first + row;
        const float y = ListY + h * static_cast<float>(row);
        const UiColour colour = t == radio->track ? UiColour::TextSelected : UiColour::TextUnselected;
        // Pressing a name packs the channel already selected, so only the track changes.
        AddUiItemUntranslated(radio, TrackX1, y, TrackX2, y + h, UiWord(0), UiWord(RadioList.tracks[t].name),
                              UiWord(t << 4 | radio->channel), UiWord(), UiParamButton, InterfaceColour(colour),
                              SelectCell);
        for (int c = 0; c < RadioList.channelCount; c++)
            AddWeightCell(radio, t, c, y);
    }
}

void AddBottomButtons(RadioScreen* radio)
{
    struct Button {
        TextId text;
        const char* plain;
        int code;
    } const buttons[] = {
        {TX_3a_sml_newt, nullptr, NewTrack}, {TX_3a_sml_name, nullptr, NameTrack},
        {TX_3a_delshort, nullptr, DeleteTrack}, {TextId(), "pg up", PageUp},
        {TextId(), "pg dn", PageDown},         {TX_3a_sml_save, nullptr, SaveList},
        {TX_3a_sml_undo, nullptr, UndoList},
    };
    const float w = (TrackX2 - TrackX1) / 3;
    float x = TrackX1;
    for (const Button& b : buttons) {
        // Entries with an empty TextId carry their own plain text, which is used instead of a
        // lookup.
        AddButton(radio, x, ButtonY1, x + w - 0.01f, ButtonY2, b.plain ? b.plain : GetText(b.text), b.code,
                  RadioAction);
        // The first three buttons share the track column, 0.25 each. After DeleteTrack x jumps to
        // the weight cells at 0.32, and after PageDown half a width more is skipped, so saving
        // starts at 0.82 + 0.125 = 0.945.
        x += w;
        if (b.code == DeleteTrack)
            x = CellX1;
        if (b.code == PageDown)
            x += w / 2;
    }
}

void RadioKey(Screen* screen, int code)
{
    RadioScreen* radio = static_cast<RadioScreen*>(screen);
    switch (code) {
    case KeyCodePageUp: TurnPage(radio, -1); return;
    case KeyCodePageDown: TurnPage(radio, 1); return;
    // Enter, Escape, Q and X are caught here because DefaultScreenKey would close the screen at
    // once, without the question about unsaved edits.
    case 13:
    case 27:
    case 'Q':
    case 'X': CloseRadio(radio); return;
    default: DefaultScreenKey(screen, code); return;
    }
}

void RadioBack(Screen* screen, int, int) { CloseRadio(static_cast<RadioScreen*>(screen)); }

Screen* RadioFrame(Screen* screen)
{
    RadioScreen* radio = static_cast<RadioScreen*>(screen);
    // CloseScreen only clears alive; the screen is freed here, on its next frame. The null
    // returned replaces the parent's child pointer, so nothing may use radio after this.
    if (!radio->alive) {
        delete radio;
        return nullptr;
    }
    StepChildScreen(radio);
    // The chooser goes on while the list is edited.
    UpdateMusic(0);
    // Comes after the child's frame and the music update, which must run even while a dialog is
    // open or the pass is not drawn. No items are added in those cases.
    if (ScreenFrameBusy(radio))
        return radio;
    AddScreenTitle(GetText(TX_3a_channels), 0, 0);
    AddChannelRows(radio);
    AddTrackRows(radio);
    AddBottomButtons(radio);
    AddBackButton(radio, 0, RadioBack, nullptr);
    return radio;
}

} // namespace

Screen* OpenRadioOptionsScreen(Screen* parent)
{
    // The screen is not linked to its parent here: the caller has to make it the parent's child,
    // or its frame never runs and it is never freed. InitScreen must come before SetCurrentScreen,
    // which reads the background.
    RadioScreen* screen = new RadioScreen;
    InitScreen(screen, parent, RadioFrame, RadioKey, DefaultScreenMouse, nullptr, 1);
    SetCurrentScreen(screen);
    return screen;
}
