// What the gauge files share: the ink of the dashboard being drawn, where
// its texts go, and the small shapes every layout draws.
#pragma once

#include <cstdint>

#include "graphics/gauges.h"

// The colours a dashboard draws its texts, ticks and needles in, and
// whether its texts go into the render target at once (a clock texture)
// or to the interface with the in-race display's texts. Set by the
// drawing function that starts a dashboard; lives for one drawing.
struct DashInkRecord {
    uint32_t text = 0xFFFFFFFFu;
    uint32_t needle = 0xFFFFFFFFu;
    bool toTarget = false;
};
extern DashInkRecord DashInk;
// The seven gauges for the layouts to place and fill before each draw.
DashGaugesRecord& EditDashGauges();
// The ink of the "Clock Text " and "Clock Needle " settings, texts to the
// interface.
void SetDefaultDashInk();

// Code pages of the dashboards' texts: names and units, and the symbol
// page of the digits. Digits of the numbers are raised by 112 into the
// clock glyphs, the gear letter and the digital read-outs by 96.
constexpr int DashNamePage = 0, DashSymbolPage = 10;
constexpr int DashClockDigitShift = 112, DashLetterShift = 96;
// Raises every character of the text by the shift.
void ShiftDashText(char* text, int shift);

// Texts: from x, right-aligned to end at x, or centred on x.
enum : int { DashAlignLeft = 0, DashAlignRight = 1, DashAlignCentre = 2 };
void DrawDashString(const char* text, float x, float y, float width, float height, uint32_t colour, int codePage,
                    int align);
float DashTextWidth(const char* text, float width, int codePage);
// Draws the texts queued for the render target (nothing for the screen,
// whose texts the interface draws later in the pass).
void FlushDashText();

// Untextured shapes and lamps of the open frame.
void AddDashQuad(const float x[4], const float y[4], uint32_t colour);
void AddDashRect(float left, float top, float right, float bottom, uint32_t colour);
// A lamp of the half sizes in the built-in light picture; additive or
// alpha blended.
void DrawDashLamp(float x, float y, float halfX, float halfY, uint32_t colour, int additive);
// Halves the colour's channels (the modulate-2x mode), keeping alpha.
uint32_t HalveColour(uint32_t colour);
// The colour with another alpha byte (0xAA000000).
constexpr uint32_t WithAlpha(uint32_t colour, uint32_t alpha) { return (colour & 0x00FFFFFFu) | alpha; }

// Places a gauge: its centre and radii.
void PlaceGauge(Gauge& gauge, float centreX, float centreY, float radiusX, float radiusY);

// The dashboards' cost starts again from nothing for a new frame.
void StartDashboardFrame();
// Whether the session's view asks for the virtual dashboard: the follow
// view always, the outside cameras with "Clocks External ", the driver's
// view and the custom view with their clocks bit for it.
bool IsVirtualDashWanted();
// The in-car view's cost of the dashboard texture and the virtual
// dashboard's cost, added into DashboardDrawMs.
void AddDashboardDrawMs(double ms);
