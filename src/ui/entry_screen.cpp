// The entry screen: the first screen of the chain. It chooses a replay of
// the current track for its intro, loads the track the menus show, converts
// the skins that need it, starts the entry music and shows the title fading
// in and out over the background; then the replay plays behind it for a
// while, drawn by a race session, and the screen hands over to the screen
// that follows (the root menu). Escape or Space cut the intro short.
#include <algorithm>
#include <cstdio>

#include "devices/services.h"
#include "graphics/services.h"
#include "session/services.h"
#include "ui/local.h"
#include "world/services.h"

namespace {

// The intro's states, in the order they run.
enum EntryState : int {
    EntryListReplays = 0,   // list the replay folder (or open the world at once)
    EntryScanReplays = 1,   // one replay's header per frame
    EntryWaitWorld = 2,     // wait until the world has loaded
    EntryConvertSkins = 3,  // one skin per frame
    EntryTitle = 4,         // the title fades in, then stays
    EntryFadeOut = 5,       // the title fades out
    EntryReplay = 6,        // the replay plays behind the screen
    EntryClose = 7,
};

constexpr int TitleMs = 14000, FadeInMs = 9000, FadeOutMs = 3000, ReplayMs = 37000;
// The replay's cars fade out over its last second.
constexpr int CarSoundFadeMs = 1000, CarSoundSilentMs = 500;
constexpr float CarSoundFadePerMs = 0.002f;
// How well a replay fits the intro: of the current track, and also in its
// light scheme.
constexpr int SameTrackScore = 2, SameTrackAndLightScore = 3;
constexpr int ReplayNameSize = 64;
constexpr const char* ReplayPattern = "data\\spr\\*.spr";
// The built-in intro replay of the default track, which the data builder
// records; the name leads from the replay folder to the program's data.
constexpr const char* BuiltInReplayTrack = "Hollowmere";
constexpr const char* BuiltInReplayName = "..\\misc\\intro";
constexpr int OpeningLoadBudgetMs = 100, LoadBudgetMs = 50;
constexpr int EscapeKey = 27, SpaceKey = 32;
constexpr uint32_t White = 0xFFFFFFFFu;
constexpr uint32_t AlphaBlendState = 27;
// The part of the title picture that holds the title.
constexpr float TitleBandV = 0.32f;
constexpr float WebLineY = 0.76f, LineSize = 0.02875f, LineHeight = 0.05f;
constexpr const char* WebAddressLine = "quorvan : a racing simulator";

struct EntryScreen : Screen {
    Screen* (*successor)(Screen* parent) = nullptr;
    int skinsToConvert = 0;     // from the skin conversion's start, 0 none
    int skinsConverted = 0;
    int timerMs = 0;
    int state = EntryListReplays;
    int skip = 0;               // cut the intro short
    int noIntro = 0;            // show no intro at all
    int worldLoading = 0;       // the intro world is being loaded
    FileList replays;           // the replay folder's replays
    int scanIndex = 0;
    int bestScore = 0;          // of the replays scanned so far
    char chosenReplay[ReplayNameSize] = {};  // "" none
    ColourRecord savedBackground;
    char statusText[64] = {};
};

// The ease of the fades: 3t^2 - 2t^3 of t in 0..1, in 16.16.
int FadeCurve(float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    return static_cast<int>((3 * t * t - 2 * t * t * t) * 65536.0f);
}

uint32_t Grey(int curve)
{
    const uint32_t level = static_cast<uint32_t>(std::min(255, curve / 256));
    return 0xFF000000u | level << 16 | level << 8 | level;
}

// The world of the race setup's track, loaded in stages while the title
// shows; without an intro, none.
void OpenIntroWorld(EntryScreen* entry)
{
    entry->state = EntryWaitWorld;
    // A dedicated host draws no intro and loads its own track as soon as
    // the root menu starts: a world loaded here would only be replaced.
    if (entry->noIntro || ProgramMode.dedicatedMode != 0)
        return;
    // The chosen replay's drive becomes the race setup's, so that the world
    // loaded for the menus is the one the replay needs.
    IntroReplayTrack track;
    if (entry->chosenReplay[0] != 0 && GetIntroReplayHooks().readReplayTrack(entry->chosenReplay, track)) {
        EditSettings([&](SettingsRecord& settings) {
            std::snprintf(settings.mapName, sizeof settings.mapName, "%s", track.trackName);
            settings.config = track.configuration;
            settings.flip = track.reversed;
            settings.lighting = track.lightScheme;
        });
    }
    LogPrintf("Intro track : %s", Settings.mapName);
    if (OpenSiteStaged(Settings.mapName, Settings.config, Settings.flip, Settings.lighting)) {
        SetWorldLoadBudget(OpeningLoadBudgetMs);
        entry->worldLoading = 1;
    }
}

// The loaded world's configuration, direction and light scheme become the
// race setup's.
void TakeWorldChoices()
{
    if (!FinishSiteLoad() || !CurrentWorld)
        return;
    const World& world = *CurrentWorld;
    EditSettings([&](SettingsRecord& settings) {
        settings.config = world.configuration;
        settings.flip = world.reversed;
        settings.lighting = world.lightScheme;
    });
}

void StartSound(EntryScreen* entry)
{
    entry->timerMs = 0;
    entry->state = EntryTitle;
    if (!entry->noIntro)
        LogLine("Intro : title");
    if (!entry->skip && ProgramMode.dedicatedMode == 0 && ProgramMode.graphicsOn)
        PlayMusicFile("entry");
}

// The replay folder's replays, whose headers are read one per frame.
void ListReplays(EntryScreen* entry)
{
    if (entry->skip) {
        OpenIntroWorld(entry);
        return;
    }
    ScanFileList(entry->replays, ReplayPattern, FileSortByName, ReplayNameSize, nullptr, 0, nullptr, 0);
    entry->scanIndex = 0;
    entry->bestScore = 0;
    entry->state = EntryScanReplays;
}

// Without a replay of the current track, the default track has the
// program's own; it is missing only from a damaged data folder, and the
// intro then goes without a replay.
void ChooseBuiltInReplay(EntryScreen* entry)
{
    if (entry->bestScore != 0 || !EqualsNoCase(Settings.mapName, BuiltInReplayTrack))
        return;
    IntroReplayTrack track;
    if (GetIntroReplayHooks().readReplayTrack(BuiltInReplayName, track))
        std::snprintf(entry->chosenReplay, sizeof entry->chosenReplay, "%s", BuiltInReplayName);
    else
        LogLine("Intro : the built-in replay data\\misc\\intro.spr cannot be read");
}

// One replay per frame: a replay of the current track scores, in its light
// scheme more; the best so far is chosen. A replay whose header cannot be
// read is passed over: another may still fit.
void ScanReplay(EntryScreen* entry)
{
    if (entry->scanIndex < entry->replays.Count()) {
        const FileEntry& file = entry->replays.entries[size_t(entry->scanIndex)];
        ++entry->scanIndex;
        IntroReplayTrack track;
        if (GetIntroReplayHooks().readReplayTrack(file.name, track) &&
            EqualsNoCase(track.trackName, Settings.mapName)) {
            const int score = track.lightScheme == Settings.lighting ? SameTrackAndLightScore : SameTrackScore;
            if (score > entry->bestScore) {
                entry->bestScore = score;
                std::snprintf(entry->chosenReplay, sizeof entry->chosenReplay, "%s", file.name);
            }
        }
        if (entry->bestScore < SameTrackAndLightScore && entry->scanIndex < entry->replays.Count())
            return;
    }
    ClearFileList(entry->replays);
    ChooseBuiltInReplay(entry);
    OpenIntroWorld(entry);
}

// After the title: the chosen replay played by a background session.
void StartReplay(EntryScreen* entry)
{
    entry->timerMs = 0;
    entry->state = EntryReplay;
    if (!GetIntroReplayHooks().openReplay(entry, entry->chosenReplay)) {
        ResumeScreen(entry);
        entry->state = EntryClose;
        return;
    }
    LogPrintf("Intro : replay %s", entry->chosenReplay);
    SetGameKind(GameKindReplay);
    CreateSession(entry, 1, 0);
}

void StepState(EntryScreen* entry)
{
    switch (entry->state) {
    case EntryListReplays: ListReplays(entry); break;
    case EntryScanReplays: ScanReplay(entry); break;
    case EntryWaitWorld:
        if (entry->worldLoading)
            break;
        entry->timerMs = 0;
        SetWorldLoadBudget(LoadBudgetMs);
        if (entry->skinsToConvert > 0)
            entry->state = EntryConvertSkins;
        else
            StartSound(entry);
        break;
    case EntryConvertSkins:
        if (ProgramMode.quitState || !ConvertNextSkin())
            StartSound(entry);
        else
            entry->skinsConverted += 1;
        break;
    case EntryTitle:
        if (entry->timerMs >= TitleMs || (entry->skip && !entry->worldLoading)) {
            entry->timerMs = 0;
            entry->state = EntryFadeOut;
        }
        break;
    case EntryFadeOut:
        if (ProgramMode.dedicatedMode != 0) {
            entry->state = EntryClose;
        } else if (entry->timerMs >= FadeOutMs || entry->skip) {
            if (!entry->skip && CurrentWorld && entry->chosenReplay[0] != 0)
                StartReplay(entry);
            else
                entry->state = EntryClose;
        }
        break;
    case EntryReplay:
        if (!CurrentSession) {
            entry->state = EntryClose;
        } else if (entry->timerMs >= ReplayMs || entry->skip) {
            ClearSessionRunFlag(*CurrentSession);
            entry->state = EntryClose;
        }
        break;
    case EntryClose:
        if (CurrentWorld)
            ClearLayoutObjects();
        CloseScreen(entry);
        break;
    default: break;
    }
}

void DrawStatusLine(EntryScreen* entry)
{
    const char* text = nullptr;
    if (entry->state == EntryConvertSkins) {
        std::snprintf(entry->statusText, sizeof entry->statusText, "Converting skin %d of %d",
                      entry->skinsConverted + 1, entry->skinsToConvert);
        text = entry->statusText;
    } else if (entry->worldLoading) {
        text = WorldProgressText();
    }
    if (text != nullptr && text[0] != 0)
        DrawShadowText(text, -1.0f, 0.95f, 0.02f, 0.04f, MakeColour(StandardColours[8]), TextCodePage);
}

void DrawEntryScreen(EntryScreen* entry)
{
    if (entry->noIntro)
        return;
    const bool startedNormally = ProgramMode.startMode == 1;
    if ((entry->state == EntryWaitWorld && entry->skip) || entry->state == EntryConvertSkins) {
        DrawTitleBanner(White, 0, 3);
    } else if (entry->state == EntryTitle && startedNormally) {
        const bool fading = entry->timerMs < FadeInMs && !entry->skip;
        DrawTitleBanner(fading ? Grey(FadeCurve(float(entry->timerMs) / FadeInMs)) : White, 0, 3);
    } else if (entry->state == EntryFadeOut && startedNormally && entry->timerMs < FadeOutMs) {
        DrawTitleBanner(Grey(FadeCurve(float(FadeOutMs - entry->timerMs) / FadeOutMs)), 0, 3);
    }
    DrawStatusLine(entry);
}

// One frame of the background replay; its cars fade out over its last
// second.
void UpdateReplay(EntryScreen* entry)
{
    const float level = Sound.carSoundLevel;
    const int left = ReplayMs - entry->timerMs;
    if (left < CarSoundFadeMs)
        SetCarSoundLevel(std::max(0.0f, float(left - CarSoundSilentMs) * CarSoundFadePerMs) * level);
    UpdateSession(CurrentSession);
    SetCarSoundLevel(level);
}

Screen* FreeEntryScreen(EntryScreen* entry)
{
    LogLine("Intro : ended");
    SetWorldLoadBudget(LoadBudgetMs);
    StopMusic(1);
    LoadRadio();
    const ColourRecord background = entry->savedBackground;
    EditSettings([&](SettingsRecord& settings) { settings.background = background; });
    Screen* parent = entry->parent;
    Screen* (*successor)(Screen*) = entry->successor;
    delete entry;
    // A new user goes through the first-run flow, which makes the screen
    // that follows once it ends.
    if (Settings.welcomeZ != 0 && ProgramMode.graphicsOn && successor != nullptr)
        return OpenFirstRunFlow(parent, successor);
    return successor != nullptr ? successor(parent) : nullptr;
}

Screen* EntryFrame(Screen* screen)
{
    EntryScreen* entry = static_cast<EntryScreen*>(screen);
    if (!entry->alive)
        return FreeEntryScreen(entry);
    if (entry->worldLoading && LoadWorldStep()) {
        entry->worldLoading = 0;
        TakeWorldChoices();
    }
    if (ProgramMode.quitState)
        entry->skip = 1;
    entry->timerMs += GameTime.frameStepMs;
    StepState(entry);
    UpdateMusic(1);
    if (CurrentSession) {
        UpdateReplay(entry);
    } else if (!DisplayPass.skipDrawing) {
        DrawEntryScreen(entry);
    }
    return entry;
}

void EntryKey(Screen* screen, int code)
{
    EntryScreen* entry = static_cast<EntryScreen*>(screen);
    if (CurrentSession)
        HandleSessionKey(CurrentSession, code);
    else if (code == EscapeKey || code == SpaceKey)
        entry->skip = 1;
    else if (code == 'H')
        SetMessageHistoryShown(!MessageHistoryShown);
}

int EntryMouse(Screen*, MouseEvent* event) { return CurrentSession ? HandleSessionMouse(CurrentSession, event) : 0; }

} // namespace

Screen* CreateEntryScreen(Screen* (*successor)(Screen* parent))
{
    EntryScreen* entry = new EntryScreen;
    entry->successor = successor;
    InitScreen(entry, nullptr, EntryFrame, EntryKey, EntryMouse, nullptr, 1);
    SetCurrentScreen(entry);
    if (Settings.localSkinsDds && ProgramMode.graphicsOn)
        entry->skinsToConvert = StartSkinConversion();
    const int mode = ProgramMode.startMode;
    entry->noIntro = (mode != 1 || (Settings.editorOptions & 0x10) != 0) && Settings.welcomeZ == 0 && mode != 2;
    GetFrontEndHooks().resetSession();
    entry->savedBackground = Settings.background;
    EditSettings([](SettingsRecord& settings) { settings.background = StandardColours[0]; });
    if (entry->noIntro || mode != 1 || GetFrontEndHooks().inSimPortGiven()) {
        entry->skip = 1;
        OpenIntroWorld(entry);
    }
    return entry;
}

float DrawTitleBanner(uint32_t colour, int placement, int line)
{
    const Material* title = BuiltinMaterials.title;
    const SizeRecord& client = ScreenSize.client;
    if (title == nullptr || title->texture == nullptr || client.width <= 0 || client.height <= 0)
        return 0;
    const float width = static_cast<float>(client.width >= 3 * client.height ? client.width / 3 : client.width);
    float c = placement == 2 ? 0.44f : 0.88f;
    float f = c * width * TitleBandV / static_cast<float>(client.height);
    if (placement != 0 && f > TitleBandV) {
        c *= TitleBandV / f;
        f = TitleBandV;
    }
    const float centreX = placement == 2 ? 0.57f : 0.0f;
    const float centreY = placement == 0 ? 0.0f : placement == 1 ? -0.54f : f - 1;
    float result = 0;
    if (placement == 2) {
        const float shadow = DisplayPass.pixelScaleX;
        AddQuad(-1 - shadow, -1 - shadow, 1 + shadow, -1 + 1.67f * f, 0xFF000000u);
        FlushQuadBatch();
        result = 1.67f * f;
    }
    SetRenderStateCached(AlphaBlendState, 1);
    BeginScreenBatch(title);
    const int a = AddScreenVertex(centreX - c, centreY - f, 0, 0, colour);
    const int b = AddScreenVertex(centreX + c, centreY - f, 1, 0, colour);
    const int d = AddScreenVertex(centreX + c, centreY + f, 1, TitleBandV, colour);
    const int e = AddScreenVertex(centreX - c, centreY + f, 0, TitleBandV, colour);
    AddBatchQuad(a, b, d, e);
    EndScreenBatch();
    SetRenderStateCached(AlphaBlendState, 0);
    if (line == 3) {
        const float w = GetTextWidth(WebAddressLine, LineSize, 0);
        DrawShadowText(WebAddressLine, -w / 2, WebLineY, LineSize, LineHeight, colour, 0);
    }
    if (line == 1 || line == 3)
        DrawVersionLine(colour);
    return result;
}

void DrawVersionLine(uint32_t colour)
{
    char line[64];
    std::snprintf(line, sizeof line, "Quorvan %s", ProgramVersion);
    const float width = GetTextWidth(line, LineSize, 0);
    DrawShadowText(line, -width / 2, VersionLineY, LineSize, LineHeight, colour, 0);
}
