// The entry screen: the first screen of the chain. It loads the track the
// menus show, converts the skins that need it, starts the entry music and
// shows the title fading in and out over the background; then it hands
// over to the screen that follows (the root menu). Escape or Space cut the
// intro short.
//
// The intro's background replay needs replay playback, which is not built
// yet: the intro says so in the log once and goes on without it.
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
    EntryChooseReplay = 0,  // pick the intro replay (none yet) and open the world
    EntryWaitWorld = 2,     // wait until the world has loaded
    EntryConvertSkins = 3,  // one skin per frame
    EntryTitle = 4,         // the title fades in, then stays
    EntryFadeOut = 5,       // the title fades out
    EntryClose = 7,
};

constexpr int TitleMs = 14000, FadeInMs = 9000, FadeOutMs = 3000;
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
    int state = EntryChooseReplay;
    int skip = 0;               // cut the intro short
    int noIntro = 0;            // show no intro at all
    int worldLoading = 0;       // the intro world is being loaded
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

void ChooseReplay(EntryScreen* entry)
{
    if (!entry->skip && !entry->noIntro)
        LogLine("Entry screen : the intro replay is skipped : replays cannot be played yet");
    OpenIntroWorld(entry);
}

void StepState(EntryScreen* entry)
{
    switch (entry->state) {
    case EntryChooseReplay: ChooseReplay(entry); break;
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
        // The replay that would follow needs replay playback: the intro
        // ends after the fade.
        if (ProgramMode.dedicatedMode != 0 || entry->timerMs >= FadeOutMs || entry->skip)
            entry->state = EntryClose;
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
    if (!DisplayPass.skipDrawing)
        DrawEntryScreen(entry);
    return entry;
}

void EntryKey(Screen* screen, int code)
{
    EntryScreen* entry = static_cast<EntryScreen*>(screen);
    if (code == EscapeKey || code == SpaceKey)
        entry->skip = 1;
    else if (code == 'H')
        SetMessageHistoryShown(!MessageHistoryShown);
}

int EntryMouse(Screen*, MouseEvent*) { return 0; }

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
