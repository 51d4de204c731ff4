// Dashboards and gauges: the instruments a car shows the driver. A car's
// dashboard is drawn every frame into one of the six clock render targets,
// which its 3D model shows on its instrument faces; the same gauges draw
// the virtual dashboard straight onto the screen as part of the in-race
// display. Instruments are analogue dials (ticks, numbers, a needle and a
// label), an analogue clock, digital read-outs in the clock glyphs, lamps,
// rows of shift lights and fixed-pitch text lines.
//
// Positions are screen units of the target being drawn (-1 to 1 across the
// texture or the screen, y downwards). Angles are radians anticlockwise
// from +x: a point at angle a on a dial of centre (cx, cy) and radii
// (rx, ry) lies at (cx + rx cos a, cy - ry sin a).
#pragma once

#include <cstdint>

class CarObject;
struct TextureRecord;

// Dial styles: numbers every 4th tick (every 8th from 45 ticks on); half
// ticks with a number at every full step; numbers as tenths "%d.%d"; an
// analogue clock with two hands and a number every 3rd tick; a number every
// 10th tick divided by 10.
enum : uint8_t { GaugePlain = 1, GaugeHalfTicks = 2, GaugeTenths = 3, GaugeClock = 4, GaugeTens = 5 };

// One instrument.
struct Gauge {
    int range = 0;          // the value at the end of the sweep
    int step = 0;           // value per tick
    int redIndex = 0;       // half-tick style: ticks after this one are red (0 none)
    float centreX = 0, centreY = 0;
    uint8_t style = 0;
    uint8_t needle = 0;     // draw the needle
    uint8_t reserved[2] = {};
    float radiusX = 0, radiusY = 0;
    float startAngle = 0;   // the angle of value 0
    float sweep = 0;        // signed angle from 0 to the full range
    const char* label = nullptr;  // drawn on the dial; null none
    float value = 0;        // -1 draws no needle
};
// The value that draws no needle.
constexpr float GaugeNoNeedle = -1.0f;

// The seven instruments every dashboard and the virtual dashboard share.
// Live for the whole run; SetUpDashGauges fills them when a session
// starts, and each layout sets centre, radii, range, style and value
// before it draws one.
struct DashGaugesRecord {
    Gauge speedometer;   // speed
    Gauge revCounter;    // engine speed in thousands of rpm; its label the gear letter
    Gauge boost;         // turbo boost
    Gauge clock;         // the local time
    Gauge smallDialA;    // a fixed reading on the clock dashboards
    Gauge fuel;          // fuel left of the tank
    Gauge smallDialB;    // the frame rate (at most 100) on the clock dashboards
};
extern const DashGaugesRecord& DashGauges;

// Fills a record: radii 0.1, needle on, value 0, style 0, red index 0.
void InitGauge(Gauge& gauge, int range, int step, const char* label, float start, float sweep);
// The seven instruments at their start (each session's start).
void SetUpDashGauges();

// The angle a dial's needle points at for a value; the start angle when
// the dial has no range.
float GaugeNeedleAngle(const Gauge& gauge, float value);

// An analogue dial: ticks, numbers, label, needle and, with cap, the
// centre cap. textScale sizes the numbers and the label, tickScale the
// ticks; modulate halves the colours for the modulate-2x mode; alpha is
// the alpha byte (0xAA000000) the text colour takes.
void DrawDial(const Gauge& gauge, float textScale, float tickScale, int modulate, uint32_t alpha, int cap);
// One needle quad from just off the centre to the tip radii along the
// angle; reversed starts it on the tip's side of the centre (under a cap).
void DrawNeedle(const Gauge& gauge, float angle, float tipRadiusX, float tipRadiusY, float widthRadiusX,
                float widthRadiusY, uint32_t colour, int reversed);
// Digital read-outs right-aligned to end at the gauge's centre x, top at
// its centre y, characters radius x by radius y, with their unit label:
// the speed (value m/s), and the boost (value bar).
void DrawDigitalSpeed(const Gauge& gauge, int modulate, uint32_t alpha);
void DrawDigitalPressure(const Gauge& gauge, int modulate, uint32_t alpha);

// Speed and pressure in the player's units: m/s into km/h or mph, bar
// into psi or bar (1 for bar).
float DashSpeedFactor();
float DashPressureFactor();

// The gear letter of the car's gear in the digit glyphs; the rev counter's
// label. A gear beyond the letters shows nothing.
void SetGearLetter(const CarObject& car);
// The gear letter as SetGearLetter last wrote it (one glyph and a zero).
const char* DashGearLetter();

// The dashboard lamps of a car this frame.
enum : uint32_t {
    DashLampShiftUp = 0x1,
    DashLampHeadlights = 0x2,
    DashLampHandbrake = 0x4,
    DashLampPitLimiter = 0x8,
    DashLampTraction = 0x10,
    DashLampLeftIndicator = 0x40,
    DashLampRightIndicator = 0x80,
    DashLampOverRevving = 0x100,
    DashLampStalled = 0x200,
};
uint32_t GetDashLampFlags(const CarObject& car);
// The 16-character fuel line: "Fuel 45.3%" and, once laps of fuel use were
// counted, the laps the fuel left lasts ending at column 16 ("12.4L").
void FormatFuelText(const CarObject& car, char* buffer, int size);
// A fixed-pitch line of at most 16 characters from x: a glyph narrower
// than the cell is centred in it, a wider one squeezed to it.
void DrawDashText(const char* text, float x, float y, float charWidth, float charHeight, float pitch,
                  float spaceWidth, uint32_t colour);

// The engine speed a dashboard shows (rad/s) and the two speeds above
// which the shift lights come on (the lower first).
float DashEngineSpeed(const CarObject& car);
void GetShiftLightSpeeds(const CarObject& car, float& lower, float& higher);
// The LCD display's shift lights lit at an engine speed (rpm) and lamps.
int LcdShiftLightsLit(float rpm, uint32_t lamps);
// The steering-wheel display's shift state: 4 with the shift-up lamp, else
// 3, 2, 1 or 0 by the engine speed against the two shift-light speeds.
int WheelShiftState(float engineSpeed, float lower, float higher, uint32_t lamps);

// Renders the viewed car's dashboard into its clock texture (fps the
// session's frame rate). Returns that texture for the steering-wheel and
// LCD types (shown in the centre inset), else null; nothing is drawn for a
// type outside 1..6 or when the texture cannot become the render target.
TextureRecord* DrawDashboard(const CarObject& car, float fps);
// The clock texture of a dashboard type; null outside 1..6.
const char* DashboardTextureName(int type);
// The in-race display's dashboard over the bottom of the screen: 1 when it
// drew dials, 2 the digital speed.
int DrawVirtualDash(const CarObject& car, float bottom);
// Whether the session's view shows the car's own dashboard: the driver's
// view with bit 0 of "Clocks Internal", the custom view drawing the
// cockpit with bit 0 of its clocks mode.
bool IsDashboardShown();

// The layouts of DrawDashboard: the dials of the clock types (into the
// texture, with the frame rate), the steering-wheel and LCD displays, and
// the layout the car data describes.
void DrawDialDashboard(const CarObject& car, float unit, uint32_t lamps, TextureRecord* texture, float fps);
void DrawWheelDashDisplay(const CarObject& car, float unit, uint32_t lamps);
void DrawLcdDashDisplay(const CarObject& car, float unit, uint32_t lamps);
void DrawDescribedDash(const CarObject& car, float unit, uint32_t lamps);

// The dashboard's own drawing cost in the last frame (ms of the real
// clock): the texture and the virtual dashboard, for the frame benchmark.
extern const double& DashboardDrawMs;
// Everything of the gauges back to the start (part of ResetGraphicsTables).
void ResetDashboardTables();
