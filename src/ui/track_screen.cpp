// The track screen: the seven sites with their pictures, the chosen
// site's light schemes, configurations (drawn as small maps, the chosen one
// with its length) and autocross layouts; OK makes the choice the local
// game's track or asks the host for it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "graphics/services.h"
#include "session/services.h"
#include "ui/local.h"
#include "ui/track_screen_local.h"
#include "world/services.h"

namespace {

// Set by OpenTrackScreen and cleared when the record is deleted, so it still points at a closed
// screen that waits for its request's answer or a track change. SyncTrackScreen and
// RefreshTrackScreenPictures reach the screen through it.
Screen* TrackScreenNow = nullptr;

constexpr uint32_t White = 0xFFFFFFFFu;
constexpr uint32_t PlainMapColour = 0xFF909090u;
constexpr uint32_t HighlightColour = 0xFFE0E0E0u;
constexpr int SolidGlyph = 411, ArrowGlyph = 415;
constexpr float Pi = 3.14159265358979323846f;
// A track request waits this long for the host's answer before the
// screen closes.
constexpr uint32_t RequestWaitMs = 1500;
// The site Brennick opens on its third configuration.
constexpr int BrennickFirstConfig = 3;
constexpr int EnterKey = 13, EscapeKey = 27, DivideKey = 111, SlashKey = 191;

// Indexed by a site's stored time of day, so the order must match those values.
// FormatSiteSchemeName caps the index at 7, the last entry; the weather texts below work the same
// way with a cap of 2.
const TextId TimeOfDayTexts[8] = {TX_3g_dt_dawn_, TX_3g_dt_sunri, TX_3g_dt_morni, TX_3g_dt_day__,
                                  TX_3g_dt_after, TX_3g_dt_sunse, TX_3g_dt_dusk_, TX_3g_dt_night};
const TextId WeatherTexts[3] = {TX_3g_wth_clea, TX_3g_wth_clou, TX_3g_wth_over};

// The cast is unchecked. It holds because these callbacks are given to items and screens whose
// owner is a TrackScreen made by OpenTrackScreen.
TrackScreen* Track(Screen* screen) { return static_cast<TrackScreen*>(screen); }

// Releases the paths and resets the maps' bounds.
void FreeMiniMaps(TrackScreen* track)
{
    // An empty path has a nodeCount of 0, which AddMaps and DrawTrackMap take to mean that the
    // configuration has no map.
    for (MiniMapPath& path : track->paths)
        path = {};
    // The bounds start from 0 and LoadMiniMaps only widens them, so they include the origin: nodes
    // between 100 m and 300 m give 0 to 300 m. DrawTrackMap can therefore count on minX being 0 or
    // less.
    track->minX = track->maxX = track->minY = track->maxY = 0;
}

// The small maps of every configuration of the site that has one; a path
// file that does not read leaves its configuration without a map.
void LoadMiniMaps(TrackScreen* track, int site)
{
    FreeMiniMaps(track);
    const SiteRecord& record = SiteTable[site];
    // The second limit keeps the index inside paths, which holds MaxTrackConfigs entries however
    // many configurations the site lists.
    for (int i = 0; i < record.configCount && i < MaxTrackConfigs; ++i) {
        if (!record.mapPathFlags[i])
            continue;
        char name[64];
        // Arrays count configurations from 0, file names from 1.
        FormatMiniMapPathName(name, sizeof name, record.code, i + 1);
        if (!ReadMiniMapPath(track->paths[i], name))
            continue;
        // All configurations share one set of bounds, so their maps are drawn in the same frame
        // and lie over each other in their true places.
        for (const MiniMapNode& node : track->paths[i].nodes) {
            track->minX = std::min(track->minX, node.x), track->maxX = std::max(track->maxX, node.x);
            track->minY = std::min(track->minY, node.y), track->maxY = std::max(track->maxY, node.y);
        }
    }
}

void LoadLargePicture(TrackScreen* track, int site)
{
    // The previous site's picture is released before the early return, so it goes even when no new
    // one is loaded.
    FreeMaterialAndTexture(track->largePicture);
    if (site < 0 || !ProgramMode.graphicsOn)
        return;
    char name[32];
    std::snprintf(name, sizeof name, "x_%s.jpg", SiteTable[site].code);
    track->largePicture = GetModelTexture(name);
}

void LoadPreviews(TrackScreen* track)
{
    if (!ProgramMode.graphicsOn)
        return;
    // Every site's preview is loaded, since the list shows a preview for each row but the selected
    // one; that row shows the large picture.
    for (int site = 0; site < SiteCount; ++site) {
        char name[32];
        std::snprintf(name, sizeof name, "x_%s.jbw", SiteTable[site].code);
        track->previews[site] = GetModelTexture(name);
    }
}

void FreePictures(TrackScreen* track)
{
    for (Material*& preview : track->previews)
        FreeMaterialAndTexture(preview);
    FreeMaterialAndTexture(track->largePicture);
}

// The selection of a site with its first configuration, no reversing and
// its first light scheme.
void SelectSite(TrackScreen* track, int site)
{
    // Picking the site already selected changes nothing, so a click on its row keeps the
    // configuration, direction and light scheme chosen so far.
    if (site < 0 || site >= SiteCount || site == track->site)
        return;
    track->site = site;
    // A fresh record supplies the defaults: not reversed and light scheme 0. Only the name and
    // configuration need filling in.
    TrackSelection selection;
    std::snprintf(selection.trackName, sizeof selection.trackName, "%s", SiteTable[site].name);
    selection.configuration = EqualsNoCase(SiteTable[site].name, "Brennick") ? BrennickFirstConfig : 1;
    track->selection = selection;
    LoadLargePicture(track, site);
    LoadMiniMaps(track, site);
    // Listed last, because the layouts depend on the selection stored above.
    ListTrackLayouts(track);
}

// The race setup's track (the settings it keeps) shown on the screen.
void SyncWithSetup(TrackScreen* track)
{
    const int site = FindSite(Settings.mapName, nullptr);
    if (site < 0)
        return;
    // Pictures and maps are loaded again only when the site differs. For the same site just the
    // configuration, direction and light scheme below are taken over.
    if (site != track->site) {
        track->site = -1;
        SelectSite(track, site);
    }
    const SiteRecord& record = SiteTable[site];
    // Settings may hold a configuration this site lacks: 9 on a site with four becomes 4. It must
    // be clamped before the next line uses it as an index.
    track->selection.configuration = static_cast<uint8_t>(std::clamp(Settings.config, 1, int(record.configCount)));
    // The flag that says a configuration has a map path also says it can be reversed; without it
    // the reversed setting is dropped here.
    const int reversible = record.mapPathFlags[track->selection.configuration - 1];
    track->selection.reversed = static_cast<uint8_t>(reversible && Settings.flip ? 1 : 0);
    // The inner max keeps the upper limit at 0 for a site that carries no schemes, as clamp needs
    // a range that is not upside down.
    track->selection.lightScheme = static_cast<uint8_t>(std::clamp(Settings.lighting, 0, std::max(record.carried - 1, 0)));
    ListTrackLayouts(track);
}

// Whether the loaded world already shows the screen's selection.
bool SelectionLoaded(const TrackScreen* track)
{
    // While a world is still loading it does not count as matching, so AddOkAndCancel offers the
    // OK that chooses.
    if (!CurrentWorld || IsWorldLoading() || LoadedWorldSite() != track->site)
        return false;
    const World& world = *CurrentWorld;
    return world.configuration == track->selection.configuration && world.reversed == track->selection.reversed &&
           world.lightScheme == track->selection.lightScheme && EqualsNoCase(Settings.mapName, track->selection.trackName);
}

// The choice made the local game's track: the settings the race setup
// reads take it, and the world is brought in step with them.
void ApplySelection(TrackScreen* track)
{
    const TrackSelection& s = track->selection;
    if (track->mode == TrackScreenLocal) {
        // The settings are written before ApplyTrackOptions runs, because that function takes the
        // track and its options from them. It loads another world, or changes the configuration
        // and lighting of the loaded one.
        EditSettings([&](SettingsRecord& settings) {
            std::snprintf(settings.mapName, sizeof settings.mapName, "%s", s.trackName);
            settings.config = s.configuration;
            settings.flip = s.reversed;
            settings.lighting = s.lightScheme;
        });
        LogPrintf("Track chosen : %s %d%s light scheme %d", s.trackName, s.configuration, s.reversed ? " reversed" : "",
                  s.lightScheme);
        ApplyTrackOptions();
    } else {
        // Without a host to ask, the request is dropped with a log line and no wait is started, so
        // the screen can close at once.
        if (GetFrontEndHooks().sendTrackRequest == nullptr) {
            LogPrintf("ApplySelection : no host to ask : track request not sent : %s", s.trackName);
            return;
        }
        GetFrontEndHooks().sendTrackRequest(s);
        // Chosen at clock 10000, the wait ends at 11500. Until then TrackFrame shows the loading
        // note and MayFree keeps the record.
        track->requestWaitMs = GameTime.clockMs + RequestWaitMs;
    }
}

void Choose(TrackScreen* track)
{
    // While a guest is connecting the choice is refused with a notice and the screen stays as it
    // was, so the user can try again.
    if (GetFrontEndHooks().guestConnecting()) {
        PrintNotice(GetText(TX_3g_waitplyc));
        return;
    }
    // Nothing is loaded here. TrackFrame sees this state, draws the loading note for one frame and
    // applies the choice in the next, so the note is drawn before a load that may take long.
    track->loadingState = TrackChosen;
}

void OnSiteArea(Screen* screen, int, int site) { SelectSite(Track(screen), site); }

// This changes the selection alone; the world's lighting follows when the choice is applied.
void OnSchemeButton(Screen* screen, int, int scheme) { Track(screen)->selection.lightScheme = static_cast<uint8_t>(scheme); }

void OnConfigButton(Screen* screen, int, int value)
{
    TrackScreen* track = Track(screen);
    // The button's value is twice the configuration plus the direction, as AddConfigurations
    // builds it: 7 is configuration 3 reversed, 6 the same one forwards.
    track->selection.configuration = static_cast<uint8_t>(value / 2);
    track->selection.reversed = static_cast<uint8_t>(value % 2);
    ListTrackLayouts(track);
}

void OnOkButton(Screen* screen, int, int value)
{
    // Value 1 comes from the OK shown when the selection differs from the loaded world. The other
    // OK carries 0 and just closes, as there is nothing to apply.
    if (value == 1)
        Choose(Track(screen));
    else
        CloseScreen(screen);
}

// Settings are written in ApplySelection alone, so closing here drops the selection without a
// trace.
void OnCancelButton(Screen* screen, int, int) { CloseScreen(screen); }

// The picture of a site's row, showing the middle band of the picture at
// the row's shape.
void DrawSitePicture(Material* picture, float x1, float y1, float x2, float y2)
{
    if (picture == nullptr || picture->texture == nullptr || picture->texture->texture == nullptr)
        return;
    // At least 1, so that an empty client area does not lead to a division by zero below.
    const float w = static_cast<float>(std::max(ScreenSize.client.width, 1));
    const float h = static_cast<float>(std::max(ScreenSize.client.height, 1));
    const float k = ScreenSize.client.width >= 3 * ScreenSize.client.height ? 1.5f : 0.5f;
    // Half the height of the band, in texture units. A 1600 by 900 window gives 0.5 * 900 * (2/7)
    // / 960, about 0.134, so v runs from 0.366 to 0.634. Three such screens side by side, 4800 by
    // 900, use the factor 1.5 and get the same band. The cap is 255/512, which keeps v as far
    // inside the picture's edges as u, 1/512.
    const float e = std::min(k * h * (2.0f / 7) / (0.6f * w), 0.498046875f);
    BeginScreenBatch(picture);
    const int a = AddScreenVertex(x1, y1, 1.0f / 512, 0.5f - e, White);
    const int b = AddScreenVertex(x2, y1, 511.0f / 512, 0.5f - e, White);
    const int c = AddScreenVertex(x2, y2, 511.0f / 512, 0.5f + e, White);
    const int d = AddScreenVertex(x1, y2, 1.0f / 512, 0.5f + e, White);
    AddBatchQuad(a, b, c, d);
    EndScreenBatch();
}

// The site list down the right side: a box, the picture, a hot area that
// selects the site and its name.
void AddSiteList(TrackScreen* track)
{
    // Seven rows share the screen's full height of 2 units, from -1 at the top to 1 at the bottom.
    const float rowHeight = 2.0f / 7;
    for (int site = 0; site < SiteCount; ++site) {
        const float top = -1 + rowHeight * site, bottom = top + rowHeight;
        const ColourRecord highlight{224, 224, 224, 0}, black{0, 0, 0, 0};
        const bool selected = site == track->site;
        DrawBlendedBox(selected ? highlight : black, 0, 0.4f, top, 1.0f, bottom, selected ? 2 : 0, 1);
        DrawSitePicture(selected ? track->largePicture : track->previews[site], 0.42f, top + 0.02f,
                        1.0f + DisplayPass.pixelScaleX, bottom - 0.02f);
        AddUiItem(track, 0.4f, top, 1.0f, bottom, UiWord(site), UiWord(), UiWord(0), UiWord(), UiHotArea, nullptr,
                  OnSiteArea);
        AddUiItemUntranslated(nullptr, 0.42f, top + 0.02f, 0.9f, top + 0.07f, UiWord(), UiWord(SiteTable[site].name),
                              UiWord(), UiWord(), UiLabel, &StandardColours[7], nullptr);
    }
}

void AddLightSchemes(TrackScreen* track, const SiteRecord& record)
{
    // With one scheme or none there is nothing to choose, so the heading is left out as well.
    if (record.carried <= 1)
        return;
    AddUiItem(nullptr, -0.6f, -0.95f, -0.2f, -0.9f, UiWord(), UiWord(GetText(TX_3a_weth_hdr)), UiWord(), UiWord(),
              UiLabel, InterfaceColour(UiColour::TitleGrey), nullptr);
    // The second limit matches the number of label buffers in the screen's record.
    for (int i = 0; i < record.carried && i < MaxSchemeLabels; ++i) {
        FormatSiteSchemeName(track->schemeLabels[i], sizeof track->schemeLabels[i], record, i);
        const float y = -0.9f + 0.05f * i;
        const UiColour colour = i == track->selection.lightScheme ? UiColour::TextSelected : UiColour::TextUnselected;
        AddUiItem(track, -0.6f, y, -0.2f, y + 0.05f, UiWord(i), UiWord(track->schemeLabels[i]), UiWord(), UiWord(),
                  UiButton, InterfaceColour(colour), OnSchemeButton);
    }
}

// The configuration buttons; returns the y under them.
float AddConfigurations(TrackScreen* track, int site)
{
    const SiteRecord& record = SiteTable[site];
    AddUiItem(nullptr, -0.1f, -0.95f, 0.3f, -0.9f, UiWord(), UiWord(GetText(TX_3a_cnfg_hdr)), UiWord(), UiWord(),
              UiLabel, InterfaceColour(UiColour::TitleGrey), nullptr);
    // Coded like the button values, so one comparison finds the selected button: configuration 2
    // forwards is 4, reversed 5.
    const int selected = 2 * track->selection.configuration + track->selection.reversed;
    float y = -0.9f;
    // Each row is 0.05 high, so four configurations end at -0.7, and the layout rows are placed
    // from the y returned.
    for (int i = 0; i < record.configCount; ++i, y += 0.05f) {
        const int value = 2 * (i + 1);
        const bool reversible = record.mapPathFlags[i] != 0;
        auto colour = [&](int v) {
            return InterfaceColour(v == selected ? UiColour::TextSelected : UiColour::TextUnselected);
        };
        const char* name = GetSiteConfigName(site, i + 1);
        // A configuration that can be reversed gives up the right third... of its row to the
        // second button, whose value is one higher. A missing name is shown as empty text.
        AddUiItem(track, -0.1f, y, reversible ? 0.2f : 0.3f, y + 0.05f, UiWord(value), UiWord(name ? name : ""), UiWord(),
                  UiWord(), UiButton, colour(value), OnConfigButton);
        if (reversible)
            AddUiItem(track, 0.2f, y, 0.3f, y + 0.05f, UiWord(value + 1), UiWord(GetText(TX_3g_rev_conf)), UiWord(),
                      UiWord(), UiButton, colour(value + 1), OnConfigButton);
    }
    return y;
}

// The maps of every configuration, the selected one last and highlighted,
// and its length line.
void AddMaps(TrackScreen* track)
{
    const int chosen = track->selection.configuration - 1;
    // The others are drawn first so that they cannot cover the highlighted map where the roads
    // overlap.
    for (int i = 0; i < MaxTrackConfigs; ++i)
        if (i != chosen)
            DrawTrackMap(track, i, 0);
    if (chosen < 0 || chosen >= MaxTrackConfigs || track->paths[chosen].nodeCount == 0)
        return;
    DrawTrackMap(track, chosen, 1);
    // infoText also holds the loading progress, but AddChoices calls this function only while no
    // track change is running, so the two uses do not meet in one frame.
    FormatTrackLengthLine(track->infoText, sizeof track->infoText, track->paths[chosen].loopLengthM,
                          PlayerProfile.speedDisplay, NounFirst);
    AddUiItem(nullptr, -0.65f, 0.85f, 0.35f, 0.95f, UiWord(), UiWord(track->infoText), UiWord(), UiWord(), UiLabel,
              InterfaceColour(UiColour::TitleGrey), nullptr);
}

void AddOkAndCancel(TrackScreen* track)
{
    // The selection is compared with the loaded world every frame, so the OK changes between
    // closing and choosing as the user picks. With no site selected there is no OK, only Cancel.
    if (track->site >= 0 && SelectionLoaded(track)) {
        AddUiItem(track, -1.0f, 0.675f, -0.75f, 0.825f, UiWord(0), UiWord(GetText(TX_3a_capitlok)), UiWord(0), UiWord(),
                  UiBottomButton, InterfaceColour(UiColour::ButtonAlt), OnOkButton);
    } else if (track->site >= 0) {
        AddUiItem(track, -1.0f, 0.675f, -0.75f, 0.825f, UiWord(1), UiWord(GetText(TX_3a_capitlok)), UiWord(1), UiWord(),
                  UiBottomButton, InterfaceColour(UiColour::ButtonGreen), OnOkButton);
        // Makes Enter do what the OK button shown does. TrackFrame resets it each frame before the
        // items are added.
        track->enterAction = 1;
    }
    AddUiItem(track, -1.0f, 0.85f, -0.75f, 1.0f, UiWord(0), UiWord(GetText(TX_3a_cancelbt)), UiWord(0), UiWord(),
              UiBottomButton, InterfaceColour(UiColour::ButtonRed), OnCancelButton);
    SetBackButtonShown();
}

void AddLoadingNote()
{
    AddUiItem(nullptr, -0.95f, 0.85f, 0.35f, 0.95f, UiWord(), UiWord(GetText(TX_3a_loadtrak)), UiWord(), UiWord(),
              UiLabel, InterfaceColour(UiColour::TitleGrey), nullptr);
}

// The pictures must go while the record still holds their pointers. The null returned is what
// TrackFrame passes on to tell its caller that the screen is gone.
Screen* FreeTrackScreen(TrackScreen* track)
{
    FreePictures(track);
    TrackScreenNow = nullptr;
    delete track;
    return nullptr;
}

// Whether a closed screen may go: nothing to apply, its request's answer
// waited for and no track change of the local game running.
bool MayFree(const TrackScreen* track)
{
    // The signed difference keeps working when the 32-bit millisecond clock wraps: a clock of 16
    // against a deadline 16 before the wrap gives 32, which counts as past. The two times must lie
    // less than 2^31 ms apart.
    return track->loadingState == TrackIdle && static_cast<int32_t>(GameTime.clockMs - track->requestWaitMs) >= 0 &&
           (track->mode == TrackScreenRequest || !GetFrontEndHooks().trackChanging());
}

// The body of the screen once the choice is not being applied.
void AddChoices(TrackScreen* track)
{
    // For the local game this screen moves the load along itself, one step per frame while it is
    // shown.
    if (track->mode == TrackScreenLocal && IsWorldLoading())
        LoadWorldStep();
    if (GetFrontEndHooks().trackChanging()) {
        std::snprintf(track->infoText, sizeof track->infoText, "%s", WorldProgressText());
        AddUiItem(nullptr, track->mode == TrackScreenRequest ? -0.65f : -0.95f, 0.85f, 0.35f, 0.95f, UiWord(),
                  UiWord(track->infoText), UiWord(), UiWord(), UiLabel, InterfaceColour(UiColour::TitleGrey), nullptr);
        // A local game shows the progress alone until its change is done. A requesting screen
        // still gets the site list and buttons, but not the configurations and maps.
        if (track->mode == TrackScreenLocal)
            return;
    } else if (track->site >= 0) {
        AddLightSchemes(track, SiteTable[track->site]);
        const float y = AddConfigurations(track, track->site);
        AddLayoutRows(track, y + 0.05f);
        AddMaps(track);
    }
    AddSiteList(track);
    AddOkAndCancel(track);
}

Screen* TrackFrame(Screen* screen)
{
    TrackScreen* track = Track(screen);
    // Checked every frame, so with a child screen open the closing is put off until the child has
    // gone.
    if (GameKind == GameKindRacing && track->alive && track->child == nullptr)
        CloseScreen(track);
    // A closed screen keeps getting frames until MayFree agrees. The record is deleted here, so
    // nothing after this may touch it.
    if (!track->alive && MayFree(track))
        return FreeTrackScreen(track);
    track->enterAction = 0;
    StepChildScreen(track);
    if (ScreenFrameBusy(track))
        return track;
    AddScreenTitle(track->site >= 0 ? track->selection.trackName : GetText(TX_3a_tit_trak), 0, 1);
    // While the host's answer is awaited no choices are added, so a second request cannot be
    // picked from the screen.
    if (static_cast<int32_t>(GameTime.clockMs - track->requestWaitMs) < 0) {
        AddLoadingNote();
        return track;
    }
    // This frame draws the note; the next one finds TrackApplying and does the work.
    if (track->loadingState == TrackChosen) {
        track->loadingState = TrackApplying;
        AddLoadingNote();
        return track;
    }
    if (track->loadingState == TrackApplying) {
        ApplySelection(track);
        // Back to idle before closing, because MayFree holds on to a record whose choice has not
        // been applied.
        track->loadingState = TrackIdle;
        CloseScreen(track);
        AddLoadingNote();
        return track;
    }
    if (track->alive)
        AddChoices(track);
    return track;
}

// While the local game's track changes, keys and the mouse wait.
bool InputWaits(const TrackScreen* track) { return track->mode == TrackScreenLocal && GetFrontEndHooks().trackChanging(); }

void TrackKey(Screen* screen, int code)
{
    TrackScreen* track = Track(screen);
    // A closed screen can linger for some frames; ignoring its keys keeps Enter from starting
    // another choice on it.
    if (InputWaits(track) || !track->alive)
        return;
    switch (code) {
    case EnterKey:
        // enterAction comes from the last frame drawn. When it is not 1, Enter closes the screen,
        // as the plain OK does.
        if (track->enterAction == 1)
            Choose(track);
        else
            CloseScreen(track);
        break;
    case EscapeKey:
    case 'Q':
    case 'X': CloseScreen(track); break;
    case 'H': SetMessageHistoryShown(!MessageHistoryShown); break;
    case 'T': AskCommandLine(track, nullptr); break;
    case DivideKey:
    case SlashKey: AskCommandLine(track, "/"); break;
    default: break;
    }
}

int TrackMouse(Screen* screen, MouseEvent* event)
{
    if (InputWaits(Track(screen)))
        return 0;
    return HandleScreenMouse(screen, event);
}

} // namespace

// A constant reference to the pointer above: readers see each change at once but cannot set it.
Screen* const& TrackScreenOpen = TrackScreenNow;

// Draws one configuration's small map: a strip along its path in the
// map's frame, with the arrow at the start of the highlighted one.
void DrawTrackMap(const TrackScreen* track, int config, int highlighted)
{
    const MiniMapPath& path = track->paths[config];
    // A strip needs two nodes; this also skips configurations whose map was not loaded.
    if (path.nodeCount < 2 || !ProgramMode.graphicsOn)
        return;
    constexpr float Scale = 0.2f / 288.0f;  // screen units per metre
    const float ratio = DisplayPass.aspectWH;
    // Shifts the map so that no node's place falls left of -0.7. With minX at -900 m the offset is
    // 900 and that node lands at -0.7; with -200 m it stays at 600 and the node lands further
    // right. The fixed minimum keeps smaller maps from moving with their size.
    const float offset = std::max(600.0f, std::fabs(FixedToMetres(Fixed(track->minX))));
    const float middleY = (FixedToMetres(Fixed(track->minY)) + FixedToMetres(Fixed(track->maxY))) / 2;
    auto screenX = [&](float x) { return -0.7f + (x + offset) * Scale / ratio; };
    // The world's y grows upwards and the screen's downwards, hence the minus. The middle of the
    // bounds lands at 0.1.
    auto screenY = [&](float y) { return 0.1f - (y - middleY) * Scale; };
    const uint32_t colour = highlighted ? HighlightColour : PlainMapColour;
    const GlyphSlot& solid = CharacterMap.glyphs[SolidGlyph];
    // One height in the middle of the glyph serves all corners, so its texture varies across the
    // strip and not along it.
    const float v = (solid.vTop + solid.vBottom) / 2;
    // The strip's sides, from the road's middle out 20 m to either side.
    auto side = [&](const MiniMapNode& node, float across, float& sx, float& sy) {
        const float c = static_cast<float>(std::lround((node.values[MiniMapLeftEdge] + node.values[MiniMapRightEdge]) *
                                                       21823.0f)) / 65536.0f;
        // The direction turned a quarter to the right: heading (0, 1) gives (1, 0), so a positive
        // distance lies to the right of the road.
        const float dx = node.values[MiniMapDirectionY], dy = -node.values[MiniMapDirectionX];
        sx = screenX(FixedToMetres(Fixed(node.x)) + dx * (c + across));
        sy = screenY(FixedToMetres(Fixed(node.y)) + dy * (c + across));
    };
    BeginGlyphDraw(SolidGlyph, 1);
    const int count = path.nodeCount;
    for (int i = 0; i < count; ++i) {
        const MiniMapNode& a = path.nodes[size_t(i)];
        // The remainder joins the last node to the first and so closes the loop.
        const MiniMapNode& b = path.nodes[size_t((i + 1) % count)];
        float ax1, ay1, ax2, ay2, bx1, by1, bx2, by2;
        // Neighbouring pieces compute their shared end from the same node, so they meet without a
        // gap.
        side(a, -20, ax1, ay1), side(a, 20, ax2, ay2), side(b, -20, bx1, by1), side(b, 20, bx2, by2);
        const int p = AddScreenVertex(ax1, ay1, solid.uLeft, v, colour);
        const int q = AddScreenVertex(ax2, ay2, solid.uRight, v, colour);
        const int r = AddScreenVertex(bx2, by2, solid.uRight, v, colour);
        const int s = AddScreenVertex(bx1, by1, solid.uLeft, v, colour);
        // Clockwise on the screen, as every quad of the screen batches.
        AddBatchQuad(p, s, r, q);
    }
    EndGlyphDraw(1);
    if (!highlighted)
        return;
    const MiniMapNode& start = path.nodes[size_t(path.startNode)];
    float x, y;
    side(start, 0, x, y);
    // Heading (0, 1) gives 0 and heading (1, 0) gives minus a quarter turn. A reversed selection
    // adds half a turn below.
    float angle = std::atan2(-start.values[MiniMapDirectionX], start.values[MiniMapDirectionY]);
    if (track->selection.reversed)
        angle += Pi;
    BeginGlyphDraw(ArrowGlyph, 1);
    DrawRotatedGlyph(ArrowGlyph, x, y, 0.015f, 0xFF000000u, angle, 1);
    EndGlyphDraw(1);
}

Screen* OpenTrackScreen(Screen* parent, int mode)
{
    // The screen owns itself from here on: TrackFrame deletes it some time after it has closed, so
    // callers must not.
    TrackScreen* track = new TrackScreen;
    TrackScreenNow = track;
    InitScreen(track, parent, TrackFrame, TrackKey, TrackMouse, "track", 1);
    track->mode = mode == TrackScreenRequest ? TrackScreenRequest : TrackScreenLocal;
    LoadPreviews(track);
    SyncWithSetup(track);
    // Starts with the wait already over. Left at 0, the signed comparison would show a wait that
    // is not there once the clock passes 2^31 ms.
    track->requestWaitMs = GameTime.clockMs;
    SetCurrentScreen(track);
    return track;
}

void SyncTrackScreen()
{
    if (TrackScreenNow != nullptr)
        SyncWithSetup(Track(TrackScreenNow));
}

void RefreshTrackScreenPictures()
{
    if (TrackScreenNow == nullptr)
        return;
    // Pointers are cleared before loading because LoadLargePicture frees the picture it finds, and
    // these no longer exist. A closed screen shows no site list, so it loads nothing again.
    TrackScreen* track = Track(TrackScreenNow);
    // The materials were released with all others: forget them.
    track->largePicture = nullptr;
    for (Material*& preview : track->previews)
        preview = nullptr;
    if (track->alive) {
        LoadPreviews(track);
        LoadLargePicture(track, track->site);
    }
}

void FormatSiteSchemeName(char* buffer, int size, const SiteRecord& site, int scheme)
{
    // A scheme beyond the table takes the last entry, and stored values beyond the text tables
    // take their last text, so bad site data cannot index outside them.
    const int index = std::clamp(scheme, 0, int(std::size(site.defaultTimeOfDay)) - 1);
    const char* time = GetText(TimeOfDayTexts[std::min<int>(site.defaultTimeOfDay[index], 7)]);
    const char* weather = GetText(WeatherTexts[std::min<int>(site.defaultWeather[index], 2)]);
    // The order of the two words follows the language: time of day first where the noun leads,
    // weather first otherwise.
    if (NounFirst)
        std::snprintf(buffer, size_t(size), "%s %s", time, weather);
    else
        std::snprintf(buffer, size_t(size), "%s %s", weather, time);
}
