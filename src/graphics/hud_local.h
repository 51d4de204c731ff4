// What the in-race display's files share among themselves: the per-frame
// text pool, the clock digits, the option bits it reads and its parts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/hud.h"
#include "graphics/replay_bar.h"

// Texts the display formats for the interface, which draws them later in
// the pass: a fixed pool emptied at the start of every display frame, so
// that the display allocates nothing. Lives for one frame.
constexpr int MaxHudTexts = 192;
constexpr int HudTextSize = 48;
struct HudTextPoolRecord {
    char texts[MaxHudTexts][HudTextSize] = {};
    int used = 0;
};
// A formatted text of the pool; "" once the pool is full.
const char* HudPoolText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The symbol code page holds the clock digits and the replay bar's glyphs;
// a text is raised into the clock digits by this much.
constexpr int SymbolCodePage = 10;
constexpr int ClockGlyphShift = 112;
// FormatRaceTime's glyph set of the clock digits (16 x 2 + 80 = 112).
constexpr int ClockGlyphSet = 2;
void ShiftIntoClockGlyphs(char* text);

// Option bits of "Screen Flags " and "Editor Options " the display reads.
constexpr int HudFlagPedals = 0x80;
constexpr int HudFlagPositionList = 0x1000;
constexpr int HudFlagAbsoluteTimes = 0x2000;
constexpr int HudFlagSplitCaptions = 0x8000;
constexpr int HudFlagSteeringGauge = 0x20000;
constexpr int HudFlagRotateMap = 0x40000;
constexpr int HudOptionFlagsWhenHidden = 0x8000;
constexpr int HudOptionTwelveHourClock = 0x80;
constexpr int HudOptionTimeInsteadOfFps = 0x100;
// The local time of day as the corner shows it, "%.2d:%.2d" or with the
// twelve-hour option "%d:%.2d" (hour 0 shown as 12), before its shift into
// the clock digits.
void FormatLocalClock(char* text, size_t size);

// The options screen's tabs the display answers to while one is open over
// the race (0: no options screen).
enum : int { OptionsGraphicsTab = 2, OptionsViewTab = 3, OptionsControlsTab = 5, OptionsDisplayTab = 9 };
// The parts of the display an open options tab leaves over the race, so
// that the player sees what the tab edits.
enum HudTabPart : int {
    HudPartMapAndDash,  // the small map and the virtual dashboard: the View and Display tabs
    HudPartLists,       // the results table or the running order: the Display tab
    HudPartTiming,      // the timing panel: the Display tab
};
bool IsHudPartShownUnderTab(HudTabPart part, int tab);
// "Show FPS " as this frame uses it: the right corner while the Graphics
// tab is open, so that its frame rate shows.
int HudShowFps();
// Whether the results table shows in place of the running order: the race
// has results the player asks to see, and the viewed car is not the
// player's own, or it has finished, or it has stood still for more than 6 s,
// or its timed result changed less than 6 s ago.
bool ResultsTableShows(const Race& race, const CarObject* viewed, const CarObject* player);
// The small map's colour for the viewed car in the view (its custom view's
// draw kind, CarDrawMode): the interface's second colour where the map
// lies over the car's body (the heli and camera views, and the driver's
// and custom in-car views under a closed roof), else its first.
int TrackMapColourIndex(const CarObject& viewed, int view, int customDrawKind);
// The running order's bottom edge: above a virtual dashboard with its
// steering gauge, higher letterboxed, and clear of the Display tab's rows.
float PositionListBottom(int virtualDashKind);

// The screen's aspect factor: width / height x 0.75 (1 on a 4:3 screen).
float HudAspect();
// A quad of the open screen batch over the rectangle, its texture spread
// over it whole.
void AddHudQuad(float left, float top, float right, float bottom, uint32_t colour);
// The right end of the bottom bar area this frame.
void SetHudRightEdge(float x);
// The viewed car's pedal bars and steering arc at the bottom, when the
// Controls tab is open over the race, or as the display options ask: the
// bars with the pedals flag while the display shows, the arc beside a
// virtual dashboard in the follow and custom views (view: the view mode).
void DrawHudControlsDisplay(const CarObject& viewed, int virtualDashKind, float bottom, int pedalsFlag, int view);

// The corner text of the frame (its step in ms): a running notice, a skin
// being installed or downloaded, else the frame rate or the time of day;
// the corner line is marked free for the next frame's notices.
void DrawHudCornerText(float frameStepMs);

// The caption line across the centre of the screen.
void DrawTopMessageLine(const Race& race, const CarObject* viewed);
// The session's status over the caption line (leaving, a vote's
// countdown, a waiting race request, a replay out of step, the pause): 1
// when it took the line or the line is not shown, 0 when the captions
// below may follow. The vote's countdown alone: 1 when a vote is decided.
int DrawStatusText(uint32_t colour);
int DrawVoteCountdown(uint32_t colour);
// The viewed car's yellow and blue flags, raised here when they apply; its
// pit stop; a layout's start count ("Ready", "GO"). 1 when drawn.
int DrawRaceFlagCaption(const Race& race, const CarObject& car);
int DrawPitCaption(const CarObject& car, uint32_t colour);
int DrawLayoutStartCaption(const CarObject& car, uint32_t colour);
// The start lights when the race's countdown shows them; the side they
// took (1 left, 2 right), 0 when not drawn.
int DrawStartLightsIfDue(const Race& race, float yTiming);
// The running lap time of a car and whether its last time was a whole lap.
int32_t RunningLapTime(const CarObject& car);
bool LastTimeWasLap(const CarObject& car);
