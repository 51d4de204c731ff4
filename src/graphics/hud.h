// The in-race display: the 2D overlay the race session draws over the 3D
// view once a frame. The caption line across the centre, the lap timing
// panel at the top right, the virtual start lights, the small track map's
// place, the results table or the running order with its gaps, the frame
// rate or its notices in a corner, and the replay bar at the bottom.
// Everything is in screen units (x and y from -1 to 1, y downwards). Boxes
// and lights go through the screen batch; texts and the rows of the two
// lists go to the interface, which draws them later in the pass (the rows
// as items of its display list, so that they can be clicked).
#pragma once

#include <cstdint>

class CarObject;
struct InRaceSession;
struct Race;

// ---------------------------------------------------------------------------
// The display's state.

// The display's mode and its overlay are the session's words
// (SessionDisplayWords: HudHidden, HudShown, HudReplay; OverlayNone and
// the others), switched by the session's keys.
// Whether the results table shows: never, when the race asks for it,
// always.
enum : int { ShowResultsNo = 0, ShowResultsAuto = 1, ShowResultsYes = 2 };

// The display's values. The info panel and the results choice live for
// the whole run; the rest is set back by ResetHud at the start of every
// drive. Only the display's functions write it.
struct HudStateRecord {
    int frameMode = 1;               // the session's HUD mode as this frame draws it
    int infoPanel = 0;               // 0 none, 1..4 the information panels
    int showResults = ShowResultsAuto;
    int viewedPosition = -1;         // of the viewed car in the running order (or results); -1 none
    char topMessage[96] = {};        // a lesson's message; empty none
    float rightEdge = 1.0f;          // right end of the bottom bar area, this frame
    int noticeLineFree = 0;          // the corner text was drawn in the last frame
    char savingSkin[32] = {};        // a downloaded skin being installed: its name, shown once
};
extern const HudStateRecord& HudState;

// A notice in the corner line: its text, its code page and the time it
// still shows, with one text waiting to follow it.
struct HudNoticeRecord {
    char text[81] = {};
    int codePage = 0;
    int remainingMs = 0;
    char pendingText[81] = {};
    int pendingCodePage = 0;
};
extern const HudNoticeRecord& HudNotice;

// The session's HUD mode (HudHidden, HudShown, HudReplay).
int InRaceDisplayMode();
void SetShowResults(int choice);
// The information panel the function keys chose (0 none, 1 tyre
// temperatures, 2 suspension and damage, 3 live settings, 4 pit
// instructions).
void SetHudInfoPanel(int panel);
// The message and notice values back to a drive's start; the info panel
// and the results choice are kept.
void ResetHud();
// Everything of the display back to its start-up state, the hooks to
// their least bodies (part of ResetGraphicsTables).
void ResetHudTables();
// Copies a lesson's message into the caption line; its length + 1.
int SetHudMessage(const char* text);
// A notice for the corner line (4000 ms, the short form 1000 ms) when the
// corner line was drawn in the last frame; otherwise the message list
// takes it in the colour (a standard colour number).
void ShowHudNotice(const char* text, int colour);
void ShowShortHudNotice(const char* text, int colour);
// A downloaded skin is being installed: its name shows once in the corner.
void ShowHudSkinSaving(const char* name);
// Installs the notice line and the replay bar's pointer into the
// session's key and mouse hooks (InstallGraphicsSessionHooks calls it).
void InstallHudSessionHooks();
// The main loop marks the corner line taken before each screen frame.
void ClearHudNoticeLine();

// ---------------------------------------------------------------------------
// What the display asks of the interface.

// An item of the interface's display list.
enum HudItemKind : uint8_t {
    HudItemText = 0,    // text: the words
    HudItemNumber = 1,  // value an int, text its printf format
    HudItemTime = 2,    // value hundredths, text the prefix
    HudItemButton = 3,  // text the caption (symbol glyphs), action the replay bar's action
};
// The code page of an item's text: the language's, page 0 (names, car
// codes), or the symbol page of the clock digits and replay glyphs.
enum HudItemPage : uint8_t { HudPageLanguage = 0, HudPageNames = 1, HudPageSymbol = 2 };
// Item colours beyond the standard colour numbers (0..22): the
// interface's normal and highlighted text.
constexpr int HudTextNormal = -1, HudTextHighlighted = -2;
struct HudItem {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    uint8_t kind = HudItemText;
    uint8_t page = HudPageLanguage;
    uint8_t inert = 0;          // a button greyed and not answering
    int colour = HudTextNormal;
    int value = 0;
    const char* text = "";      // lives to the end of the pass
    int action = -1;            // the replay bar's action number of a button
};

// Each member is a function pointer whose least body draws nothing; the
// interface installs its own at start-up and tests install fakes.
struct HudInterfaceHooks {
    // Appends an item to the display list of the pass, owned by the
    // session's screen (null: never clicked).
    void (*addItem)(const HudItem& item, void* owner) = [](const HudItem&, void*) {};
    // Queues a text at x (its left end, or its right end with
    // rightAligned) with its character width and height and colour
    // (0xAARRGGBB) in a code page; returns the left end drawn.
    float (*drawText)(const char* text, float x, float y, float width, float height, uint32_t colour, int codePage,
                      int rightAligned) = [](const char*, float x, float, float, float, uint32_t, int, int) {
        return x;
    };
    // The width a text takes at the character width in a code page.
    float (*textWidth)(const char* text, float width, int codePage) = [](const char* text, float width, int) {
        float length = 0;
        for (; text && *text; ++text)
            length += width;
        return length;
    };
    // A caption across the screen's centre; the small one under it.
    void (*drawCaption)(const char* text, uint32_t colour, int small) = [](const char*, uint32_t, int) {};
    // The language's code page.
    int (*textCodePage)() = [] { return 0; };
    // The interface's two small-map colours (0xAARRGGBB): 0 the first,
    // 1 the second (for views that look at the map over the car).
    uint32_t (*mapColour)(int which) = [](int) { return 0xFFFFFFFFu; };
    // The top of the message list this pass (-1 the screen's top), and
    // moving it under the corner text.
    float (*messageTop)() = [] { return -1.0f; };
    void (*setMessageTop)(float top) = [](float) {};
    // The message list takes a notice the corner line could not.
    void (*printMessage)(const char* text, int colour) = [](const char*, int) {};
    // The engine-sound editor's panel over the race view, for the viewed
    // car (overlay 2).
    void (*drawEngineSoundEditor)(void* owner) = [](void*) {};
    // The panel of information panel 3 (live settings) or 4 (pit
    // instructions) for the viewed car.
    void (*drawCarPanel)(int panel) = [](int) {};
    // The number of the options tab now open (0 none; 5 the Controls tab,
    // over which the race shows the controller input display).
    int (*shownOptionsTab)() = [] { return 0; };
    // The controls display: the pedal bars (values 0..1, the throttle's
    // right edge at x, bottoms at y, at a scale), and the steering arc of
    // two angles (rad, left positive) over a range with its top 0.22
    // above y.
    void (*drawPedalBars)(float handbrake, float clutch, float brake, float throttle, float x, float y,
                          float scale) = [](float, float, float, float, float, float, float) {};
    void (*drawSteeringArc)(float valueA, float valueB, float range, float y) = [](float, float, float, float) {};
    // The skin download that runs now: its car code and skin name; 0 when
    // none runs.
    int (*runningSkinDownload)(const char** carCode, const char** skinName) = [](const char**, const char**) {
        return 0;
    };
};
const HudInterfaceHooks& GetHudInterfaceHooks();
void SetHudInterfaceHooks(const HudInterfaceHooks& hooks);

// ---------------------------------------------------------------------------
// Drawing.

// The whole display over the session's 3D view; owner is the session's
// screen (null none). Called by the session's frame after the scene.
void DrawRaceHud(InRaceSession& session, void* owner);
// The reduced display of a session frame that draws no scene: with
// "Show FPS" on and no options screen open, the frame rate in the top left
// corner in the clock digits, the message list under it, and the caption
// line.
void DrawQuickHud(const CarObject* viewed, void* owner);
// One axle's display (1 front, 0 rear) in the box from (x, y), width by
// height: its wheels' suspension, tyre profiles and, for a car driven
// here, camber, inclination, caster and scrub.
void DrawWheelDisplay(const CarObject& car, int axleIndex, float x, float y, float width, float height);
// The timing panel of the viewed car under the top edge (bottom 1 or
// 0.75 letterboxed); returns the y below it.
float DrawLapTimingPanel(const CarObject* viewed, float bottom);
// The virtual start lights beside the timing panel's bottom yTiming.
void DrawStartLights(const Race& race, float yTiming);
// The results table from y, and the running order from the bottom up to
// the right x (HudRightEdge moves to its left).
void DrawResultsTable(const Race& race, const CarObject* viewed, float y, void* owner);
void DrawPositionList(const Race& race, const CarObject* viewed, int virtualDashKind, float right, void* owner);

// The display's own cost in the last drawn frame (ms of the real clock),
// for the frame benchmark.
extern const double& HudDrawMs;

// ---------------------------------------------------------------------------
// Layout facts the display's users and tests share.

// The start lights show until 2 s after the start: while the race's step
// counter is below (countdown seconds x 5 + 10) x 20.
uint32_t StartLightsEndStep(int countdownSeconds);
// Light i (0 to 3; 3 the green one) is lit at the world's start-light
// state s (0..3 red lights counting, 4 the start given).
int IsStartLightLit(int light, int state);
// The timing panel's text size and line step.
constexpr float TimingCharWidth = 0.0225f, TimingCharHeight = 0.04f, TimingLineStep = 0.05f;
constexpr float TimingValueRight = 0.98f;
// The first line of the timing panel under the top edge.
float TimingPanelTop(float bottom);
