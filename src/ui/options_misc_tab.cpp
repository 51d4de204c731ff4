// The Misc tab of the options screen: frame pacing, sound lag, the AI's
// use of the player's setup and colours, path updates, gearshift debounce
// and steering smoothing, skin downloads, the multiplayer drawing options
// and a few display switches. Choosing high-resolution skin downloads first
// shows an explanation that the player must accept.
#include <iterator>

#include "graphics/services.h"
#include "ui/local.h"

namespace {

// The frame times the maximum frame rate steps through, from the lowest
// rate to the highest (ms); below the last the steps are single ms.
constexpr int FrameTimeTable[] = {100, 83, 67, 55, 50, 40, 33, 30, 28, 25, 22, 20};
constexpr int FrameTimeCount = static_cast<int>(std::size(FrameTimeTable));
constexpr int ShortestFrameTime = 10, LongestFrameTime = 100;
constexpr int MinSleepLimit = 1, MaxSleepLimit = 20;
constexpr int DebounceLimit1 = 20, DebounceLimit2 = 250, DebounceStep = 10;

// The bits of "Editor Options " that the flag rows switch.
enum : int {
    EditorNoTrackAtStart = 4,
    EditorTwelveHourClock = 128,
    EditorTimeInsteadOfFps = 256,
    EditorFlagsInShiftF = 0x8000,
};

// The spin rows' value codes: each row's decrease code, its increase the
// code + 1.
enum : int { SpinFrameRate = 0, SpinSleep = 2, SpinDebounce = 4 };

// Which skin download asks for the explanation to be accepted.
enum : int { NoConfirmation = 0, CarSkinConfirmation = 1, HelmetSkinConfirmation = 2 };
// The high-resolution choice of both skin download rows.
constexpr int HighResolutionSkins = 2;

struct MiscTab : Screen {
    SettingsRecord edit;        // the rows point into this working copy
    int pendingConfirmation = NoConfirmation;
    int carSkinsFallback = 0;   // what the skin rows return to when the
    int helmetSkinsFallback = 0;  // explanation is not accepted
    char frameRateLabel[32] = {};
    const char* const* noYes[2] = {};
    const char* const* yesNo[2] = {};
    const char* const* updatePath[3] = {};
    const char* const* carSkins[3] = {};
    const char* const* helmetSkins[3] = {};
    const char* const* replaySkins[3] = {};
};

void CommitMiscTab(Screen* screen, int, int)
{
    const MiscTab* tab = static_cast<const MiscTab*>(screen);
    CommitSettingsFields(tab->edit, &SettingsRecord::verticalSync, &SettingsRecord::gameLimitFps,
                         &SettingsRecord::minFrameTime, &SettingsRecord::minSleep, &SettingsRecord::soundDelay,
                         &SettingsRecord::aiUsePlySetup, &SettingsRecord::aiUsePlyColours, &SettingsRecord::updatePath,
                         &SettingsRecord::debounce, &SettingsRecord::steerSmooth, &SettingsRecord::autoGetSkins,
                         &SettingsRecord::helmetSkins, &SettingsRecord::replaySkins, &SettingsRecord::mpSpeedupOpt,
                         &SettingsRecord::mpDrawDist, &SettingsRecord::dynamicLod, &SettingsRecord::editorOptions);
}

// Vertical sync reaches the device through its presentation settings,
// which a reset of the device takes.
void VerticalSyncChanged(Screen* screen, int, int)
{
    CommitMiscTab(screen, 0, 0);
    SetDeviceVerticalSync(Settings.verticalSync);
    if (DeviceExists())
        ResetDevice();
}

void SpinMiscValue(Screen* screen, int, int code)
{
    MiscTab* tab = static_cast<MiscTab*>(screen);
    SettingsRecord& s = tab->edit;
    switch (code) {
    case SpinFrameRate:
    case SpinFrameRate + 1:
        if (s.gameLimitFps)
            s.minFrameTime = StepFrameTime(s.minFrameTime, code - SpinFrameRate);
        break;
    case SpinSleep: s.minSleep = std::max(MinSleepLimit, s.minSleep - 1); break;
    case SpinSleep + 1: s.minSleep = std::min(MaxSleepLimit, s.minSleep + 1); break;
    case SpinDebounce: s.debounce = std::max(DebounceLimit1, s.debounce - DebounceStep); break;
    case SpinDebounce + 1: s.debounce = std::min(DebounceLimit2, s.debounce + DebounceStep); break;
    default: return;
    }
    CommitMiscTab(screen, 0, 0);
}

// A skin download choice takes effect at once, except high resolution,
// which waits for the explanation to be accepted. The downloads already
// queued and the skins to fetch for the cars in the race follow the stored
// choice when the download layer next looks at it.
void ApplySkinChoice(MiscTab* tab)
{
    tab->carSkinsFallback = tab->edit.autoGetSkins;
    tab->helmetSkinsFallback = tab->edit.helmetSkins;
    CommitMiscTab(tab, 0, 0);
}

void SkinDownloadChanged(MiscTab* tab, int value, int confirmation)
{
    if (value == HighResolutionSkins && tab->pendingConfirmation == NoConfirmation) {
        tab->pendingConfirmation = confirmation;
        OpenChildScreen(tab, OpenHelpScreen(tab, GetText(TX_3g_highresd), "skin_info", HelpQuestion));
        return;
    }
    ApplySkinChoice(tab);
}

void CarSkinDownloadChanged(Screen* screen, int, int)
{
    MiscTab* tab = static_cast<MiscTab*>(screen);
    SkinDownloadChanged(tab, tab->edit.autoGetSkins, CarSkinConfirmation);
}

void HelmetSkinDownloadChanged(Screen* screen, int, int)
{
    MiscTab* tab = static_cast<MiscTab*>(screen);
    SkinDownloadChanged(tab, tab->edit.helmetSkins, HelmetSkinConfirmation);
}

// Once the explanation closed: accepted, the choice is applied; declined,
// both skin rows return to what they held before.
void FinishSkinConfirmation(MiscTab* tab)
{
    if (tab->pendingConfirmation == NoConfirmation || tab->child != nullptr)
        return;
    tab->pendingConfirmation = NoConfirmation;
    if (HelpAccepted) {
        ApplySkinChoice(tab);
        return;
    }
    tab->edit.autoGetSkins = tab->carSkinsFallback;
    tab->edit.helmetSkins = tab->helmetSkinsFallback;
    CommitMiscTab(tab, 0, 0);
}

void AddMiscRows(MiscTab* tab)
{
    SettingsRecord& s = tab->edit;
    const float row = CurrentColumnLayout.rowHeight;
    float y = -0.75f;
    auto cycle = [&](TextId label, int* value, UiAction change) {
        AddCycleRow(tab, GetText(label), y, value, 2, tab->noYes, change, 0);
        y += row;
    };
    auto choice = [&](TextId label, int* value, const char* const* const* texts, UiAction change) {
        AddChoiceRow(tab, GetText(label), y, value, 3, texts, change, 0, ChoiceStyleNormal);
        y += row;
    };
    auto slider = [&](TextId label, float* value, float minimum, float maximum) {
        AddSliderRow(tab, GetText(label), y, value, minimum, maximum, CommitMiscTab);
        y += row;
    };
    auto flag = [&](TextId label, int mask, const char* const* const* texts) {
        AddFlagRow(tab, GetText(label), y, &s.editorOptions, mask, texts, CommitMiscTab);
        y += row;
    };
    auto space = [&] { y += row * 0.5f; };

    cycle(TX_3a_flsvsync, &s.verticalSync, VerticalSyncChanged);
    cycle(TX_3a_limitfps, &s.gameLimitFps, CommitMiscTab);
    AddSpinRow(tab, GetText(TX_3a_maxfrmrt), GetText(TX_3g_tx_x_fps), y, SpinFrameRate,
               1000 / std::max(1, s.minFrameTime), s.gameLimitFps ? SpinMiscValue : nullptr, 0);
    y += row;
    AddSpinRow(tab, GetText(TX_3a_minsleep), GetText(TX_3g_txt_x_ms), y, SpinSleep, s.minSleep, SpinMiscValue, 0);
    y += row;
    slider(TX_3a_sndlgval, &s.soundDelay, 0.05f, 0.2f);
    space();
    cycle(TX_3a_useplset, &s.aiUsePlySetup, CommitMiscTab);
    cycle(TX_3a_useplcol, &s.aiUsePlyColours, CommitMiscTab);
    choice(TX_3a_updtpath, &s.updatePath, tab->updatePath, CommitMiscTab);
    space();
    AddSpinRow(tab, GetText(TX_3g_debounce), GetText(TX_3g_txt_x_ms), y, SpinDebounce, s.debounce, SpinMiscValue, 0);
    y += row;
    slider(TX_3a_anlgsval, &s.steerSmooth, 0.0f, 0.95f);
    space();
    choice(TX_3g_car_skin, &s.autoGetSkins, tab->carSkins, CarSkinDownloadChanged);
    choice(TX_3g_hel_skin, &s.helmetSkins, tab->helmetSkins, HelmetSkinDownloadChanged);
    choice(TX_3h_replaysk, &s.replaySkins, tab->replaySkins, CommitMiscTab);
    space();
    cycle(TX_3a_multispd, &s.mpSpeedupOpt, CommitMiscTab);
    if (s.mpSpeedupOpt)
        slider(TX_3g_multidst, &s.mpDrawDist, 80.0f, 240.0f);
    slider(TX_3g_dynamlod, &s.dynamicLod, 0.0f, 1.0f);
    space();
    flag(TX_3g_introopt, EditorNoTrackAtStart, tab->yesNo);
    flag(TX_3g_local_12, EditorTwelveHourClock, tab->noYes);
    flag(TX_3g_time_fps, EditorTimeInsteadOfFps, tab->noYes);
    flag(TX_3g_shfflags, EditorFlagsInShiftF, tab->noYes);
}

Screen* MiscTabFrame(Screen* screen)
{
    MiscTab* tab = static_cast<MiscTab*>(screen);
    if (!tab->alive) {
        SaveAllConfig();
        delete tab;
        return nullptr;
    }
    const int drawn = BeginOptionsTabFrame(tab, OptionsTabMisc);
    FinishSkinConfirmation(tab);
    if (drawn)
        AddMiscRows(tab);
    return tab;
}

} // namespace

int StepFrameTime(int frameTimeMs, int direction)
{
    const int last = FrameTimeCount - 1;
    if (direction == 1) {
        if (frameTimeMs < FrameTimeTable[last - 1])
            return std::max(ShortestFrameTime, frameTimeMs - 1);
        // The next shorter time of the table: for a time in the table the
        // entry after it, for one between entries the nearest below it.
        for (int i = 0; i < FrameTimeCount; ++i)
            if (FrameTimeTable[i] < frameTimeMs)
                return FrameTimeTable[i];
        return FrameTimeTable[last];
    }
    if (frameTimeMs < FrameTimeTable[last])
        return std::min(LongestFrameTime, frameTimeMs + 1);
    for (int i = last; i >= 0; --i)
        if (FrameTimeTable[i] > frameTimeMs)
            return FrameTimeTable[i];
    return FrameTimeTable[0];
}

Screen* OpenMiscTab(Screen* options)
{
    MiscTab* tab = new MiscTab;
    tab->edit = Settings;
    tab->carSkinsFallback = Settings.autoGetSkins;
    tab->helmetSkinsFallback = Settings.helmetSkins;
    tab->noYes[0] = GetTextSlot(TX_3a_smlnobrk);
    tab->noYes[1] = GetTextSlot(TX_3a_smlysbrk);
    tab->yesNo[0] = GetTextSlot(TX_3a_smlysbrk);
    tab->yesNo[1] = GetTextSlot(TX_3a_smlnobrk);
    const TextId updatePath[3] = {TX_3a_smalloff, TX_3a_puusrcar, TX_3a_puallcar};
    const TextId replaySkins[3] = {TX_3h_smallnev, TX_3h_smallask, TX_3h_smallalw};
    for (int i = 0; i < 3; ++i) {
        tab->updatePath[i] = GetTextSlot(updatePath[i]);
        tab->replaySkins[i] = GetTextSlot(replaySkins[i]);
    }
    // The sizes of the skin downloads are numbers, the same in every
    // language.
    static const char* const CarSkinSizes[3] = {nullptr, "512", "1024"};
    static const char* const HelmetSkinSizes[3] = {nullptr, "256", "512"};
    tab->carSkins[0] = tab->helmetSkins[0] = GetTextSlot(TX_3a_smalloff);
    for (int i = 1; i < 3; ++i) {
        tab->carSkins[i] = &CarSkinSizes[i];
        tab->helmetSkins[i] = &HelmetSkinSizes[i];
    }
    return InitOptionsTab(tab, options, MiscTabFrame);
}
