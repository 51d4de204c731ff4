// The Audio tab of the options screen: whether sound output and its two
// streaming buffers run, the volumes of car sounds, music and interface
// sounds and the boosts of skid, wind and echo sounds, where music plays,
// the music track now playing (skip it, or play a chosen file) and the
// music channel of races and replays.
#include <cstdio>

#include "devices/services.h"
#include "ui/local.h"

namespace {

constexpr int StatusSize = 32;
// Frames after the last change of the interface volume before the
// interface sounds are made again at the new level, so that a drag
// rebuilds them once.
constexpr int InterfaceSoundDelayFrames = 8;
// A music file's name as the player types it.
constexpr int MusicNameLength = 40;
constexpr int EntryTypeFileName = 4;

// The values of the buttons under the track line and of "Channels".
enum : int { AudioSkip = 1, AudioSelect = 2, AudioChannels = 3 };

struct AudioTab : Screen {
    SettingsRecord edit;  // the rows point into this working copy
    int interfaceSoundCountdown = 0;
    char status[3][StatusSize] = {};
    const char* const* offOn[2] = {};
};

void CommitAudioTab(const AudioTab* tab)
{
    CommitSettingsFields(tab->edit, &SettingsRecord::carV, &SettingsRecord::skidB, &SettingsRecord::windB,
                         &SettingsRecord::echoB, &SettingsRecord::music, &SettingsRecord::beeps,
                         &SettingsRecord::musicSetup, &SettingsRecord::musicGame, &SettingsRecord::musicReplay);
}

void AudioSettingChanged(Screen* screen, int, int) { CommitAudioTab(static_cast<AudioTab*>(screen)); }

// The music and car-sound levels follow their settings at once.
void ApplyMusicVolumes(Screen* screen, int, int)
{
    AudioSettingChanged(screen, 0, 0);
    SetMusicVolume(Settings.music);
    SetCarSoundVolume(Settings.carV);
}

// The interface sounds are made at the effects level, so a change rebuilds
// them once the slider rests.
void ApplyInterfaceVolume(Screen* screen, int, int)
{
    AudioSettingChanged(screen, 0, 0);
    SetEffectsVolume(Settings.beeps);
    static_cast<AudioTab*>(screen)->interfaceSoundCountdown = InterfaceSoundDelayFrames;
}

void CountDownInterfaceSounds(AudioTab* tab)
{
    if (tab->interfaceSoundCountdown == 0)
        return;
    if (--tab->interfaceSoundCountdown == 0)
        RebuildInterfaceSounds();
}

void PlayEnteredMusicFile(Screen*, const char* text, int) { PlayMusicFile(text); }

void AudioTabAction(Screen* screen, int, int value)
{
    switch (value) {
    case AudioSkip: StopMusic(1); return;
    case AudioSelect:
        OpenTextEntry(screen, PlayEnteredMusicFile, GetText(TX_3a_msc_sele), MusicNameLength, 0, "", 0,
                      EntryTypeFileName, DerivedSettings.musicFileTemplate);
        return;
    case AudioChannels: OpenChildScreen(screen, OpenRadioOptionsScreen(screen)); return;
    default: return;
    }
}

// The channel of races and replays; the music chooser keeps the track
// playing when it belongs to the new channel too.
void SelectMusicChannel(Screen*, int, int channel)
{
    if (channel != Settings.musicChannel)
        SetMusicChannel(channel);
}

void FillStatusLines(AudioTab* tab)
{
    const TextId formats[3] = {TX_3g_status_a, TX_3g_status_m, TX_3g_status_c};
    const bool on[3] = {Sound.state != 0, IsMusicPlaying() != 0, Sound.mixRunning != 0};
    for (int i = 0; i < 3; ++i)
        std::snprintf(tab->status[i], StatusSize, GetText(formats[i]), GetText(on[i] ? TX_3a_on_buttn : TX_3a_off_butt));
}

void AddStatusLines(AudioTab* tab)
{
    FillStatusLines(tab);
    const float row = CurrentColumnLayout.rowHeight;
    for (int i = 0; i < 3; ++i) {
        const float y = -0.75f + row * static_cast<float>(i);
        AddUiItemUntranslated(nullptr, 0.2f, y, 0.95f, y + row, UiWord(0), UiWord(tab->status[i]), UiWord(0), UiWord(),
                              UiRightLabel, InterfaceColour(UiColour::TextUnselected), nullptr);
    }
}

// The track line: what plays, and the skip and select buttons.
void AddTrackLine(AudioTab* tab, float y)
{
    const ColumnLayout& layout = CurrentColumnLayout;
    const float y2 = y + layout.rowHeight;
    const char* playing = nullptr;
    bool translated = true;
    if (MusicStream.fileOpen && MusicStream.startedDirectly)
        playing = GetText(TX_3a_selecbrk);
    else if (MusicStream.currentTrack < 0 || MusicStream.currentTrack >= RadioList.trackCount)
        playing = GetText(TX_3a_noplybrk);
    else {
        playing = RadioList.tracks[MusicStream.currentTrack].name;
        translated = false;
    }
    const ColourRecord* grey = InterfaceColour(UiColour::TitleGrey);
    if (translated)
        AddUiItem(nullptr, layout.labelX1, y, layout.labelX2, y2, UiWord(0), UiWord(playing), UiWord(0), UiWord(),
                  UiLabel, grey, nullptr);
    else
        AddUiItemUntranslated(nullptr, layout.labelX1, y, layout.labelX2, y2, UiWord(0), UiWord(playing), UiWord(0),
                              UiWord(), UiLabel, grey, nullptr);
    const ColourRecord* colour = InterfaceColour(UiColour::TextUnselected);
    const float split = layout.valueX2 - 0.25f;
    AddUiItem(tab, layout.valueX1, y, split, y2, UiWord(AudioSkip), UiWord(GetText(TX_3a_msc_skip)), UiWord(AudioSkip),
              UiWord(), UiParamButton, colour, AudioTabAction);
    AddUiItem(tab, split, y, layout.valueX2, y2, UiWord(AudioSelect), UiWord(GetText(TX_3a_msc_sele)),
              UiWord(AudioSelect), UiWord(), UiParamButton, colour, AudioTabAction);
}

// "In-game music" and a button for each channel of races and replays
// (channel 0 is the music of the setup screens and has none).
void AddChannelButtons(AudioTab* tab, float y)
{
    const ColumnLayout& layout = CurrentColumnLayout;
    AddUiItem(nullptr, layout.labelX1, y, layout.labelX2, y + layout.rowHeight, UiWord(0),
              UiWord(GetText(TX_3a_ingmmusc)), UiWord(0), UiWord(), UiLabel,
              InterfaceColour(UiColour::TextUnselected), nullptr);
    for (int channel = 1; channel < RadioList.channelCount; ++channel) {
        const UiColour colour = channel == Settings.musicChannel ? UiColour::TextSelected : UiColour::TextUnselected;
        AddUiItemUntranslated(tab, layout.valueX1, y, layout.valueX2, y + layout.rowHeight, UiWord(channel),
                              UiWord(RadioList.channels[channel]), UiWord(channel), UiWord(), UiParamButton,
                              InterfaceColour(colour), SelectMusicChannel);
        y += layout.rowHeight;
    }
}

void AddAudioRows(AudioTab* tab)
{
    SettingsRecord& s = tab->edit;
    const float row = CurrentColumnLayout.rowHeight;
    AddStatusLines(tab);
    float y = -0.75f;
    auto slider = [&](TextId label, float* value, float maximum, UiAction change) {
        AddSliderRow(tab, GetText(label), y, value, 0.0f, maximum, change);
        y += row;
    };
    auto cycle = [&](TextId label, int* value) {
        AddCycleRow(tab, GetText(label), y, value, 2, tab->offOn, AudioSettingChanged, 0);
        y += row;
    };
    slider(TX_3a_carsndvl, &s.carV, 20.0f, ApplyMusicVolumes);
    slider(TX_3a_skidvboo, &s.skidB, 1.0f, AudioSettingChanged);
    slider(TX_3g_windvboo, &s.windB, 1.0f, AudioSettingChanged);
    slider(TX_3g_echovboo, &s.echoB, 1.0f, AudioSettingChanged);
    slider(TX_3a_mscvolum, &s.music, 20.0f, ApplyMusicVolumes);
    slider(TX_3g_msgvolum, &s.beeps, 20.0f, ApplyInterfaceVolume);
    y += row;
    cycle(TX_3a_mscsetup, &s.musicSetup);
    cycle(TX_3a_mscracin, &s.musicGame);
    cycle(TX_3a_mscrplay, &s.musicReplay);
    y += row;
    AddTrackLine(tab, y);
    y += 2 * row;
    AddChannelButtons(tab, y);
    AddUiItem(tab, 0.6f, 0.85f, 0.95f, 0.95f, UiWord(AudioChannels), UiWord(GetText(TX_3a_channels)),
              UiWord(AudioChannels), UiWord(), UiParamButton, InterfaceColour(UiColour::BigText), AudioTabAction);
}

Screen* AudioTabFrame(Screen* screen)
{
    AudioTab* tab = static_cast<AudioTab*>(screen);
    if (!tab->alive) {
        SaveAllConfig();
        delete tab;
        return nullptr;
    }
    const int drawn = BeginOptionsTabFrame(tab, OptionsTabAudio);
    // The countdown runs on while a dialog is open.
    CountDownInterfaceSounds(tab);
    if (drawn)
        AddAudioRows(tab);
    return tab;
}

} // namespace

Screen* OpenAudioTab(Screen* options)
{
    AudioTab* tab = new AudioTab;
    tab->edit = Settings;
    tab->offOn[0] = GetTextSlot(TX_3a_smlofbrk);
    tab->offOn[1] = GetTextSlot(TX_3a_smlonbrk);
    return InitOptionsTab(tab, options, AudioTabFrame);
}
