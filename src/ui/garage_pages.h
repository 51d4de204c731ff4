// What the garage's setup pages share among their files: the setting rows
// every page is made of, the values a row shows, and the page drawers.
// Inside the interface only; the garage screen reaches the pages through
// ui/garage.h.
#pragma once

#include <cstdint>

#include "ui/garage.h"

struct Screen;

// ---------------------------------------------------------------------------
// Setting rows (garage_pages_rows.cpp). A row spans from the label's left
// edge x1 to the right edge x2 at height y, one row of the current column
// layout high; its last SettingControlsWidth holds the controls: a minus
// button, the slider and a plus button. Every change calls the hook.

constexpr float SettingControlsWidth = 0.3f;

// Row modes of AddByteSetting.
enum : int {
    ByteSettingJoined = 0,   // a second byte only shows in the label
    ByteSettingSplit = 1,    // with a second byte: two halves of controls, left byte then right byte
    ByteSettingDimmed = 2,   // split as above, the label in "Text Unavailable"
};
// A byte (and optionally a second one) shown as shownMin + (raw - rawMin) x
// (shownMax - shownMin) / (rawMax - rawMin), stepped within rawMin..rawMax.
void AddByteSetting(Screen* owner, const char* format, float x1, float x2, float y, uint8_t* value, uint8_t* second,
                    float shownMin, float shownMax, int rawMin, int rawMax, UiAction hook, int mode);
// A 16-bit value (and optionally a second one, in the right half of the
// controls when split). Mapped: the raw value 0..65534 means shownMin + raw x
// (shownMax - shownMin) / 65535, the setups' ratio encoding; otherwise the
// raw value is the number shown, within the rounded shown range.
void AddShortSetting(Screen* owner, const char* format, float x1, float x2, float y, uint16_t* value,
                     uint16_t* second, float shownMin, float shownMax, UiAction hook, int mapped, int split);
// How AddFloatSetting shows its value.
enum : int {
    FloatSettingPlain = 0,       // as stored
    FloatSettingDegrees = 1,     // radians stored, degrees shown
    FloatSettingThousandths = 2, // shown divided by 1000 (N/m as N/mm)
};
// A float moved by step within minimum..maximum; without showValue the
// label is the plain text of format.
void AddFloatSetting(Screen* owner, const char* format, float x1, float x2, float y, float* value, float step,
                     float minimum, float maximum, UiAction hook, int display, int showValue);

// The number a byte or 16-bit row shows for a raw value.
float ShownByteValue(int raw, float shownMin, float shownMax, int rawMin, int rawMax);
float ShownShortValue(int raw, float shownMin, float shownMax, int mapped);

// Which colour slots (0..3, the parts named "M1" to "M4") the car's body
// and cockpit models have, -1 where none: the Colours page offers an editor
// for each. Set by FindMirrorParts; lives while the garage's car does.
constexpr int MirrorPartSlots = 4;
struct MirrorPartLists {
    int8_t body[MirrorPartSlots] = {-1, -1, -1, -1};
    int8_t cockpit[MirrorPartSlots] = {-1, -1, -1, -1};
};
extern const MirrorPartLists& MirrorParts;
// Written by FindMirrorParts and the interface's reset only.
extern MirrorPartLists MutableMirrorParts;
// The page shown, the test speed and the mirror parts as at start-up (the
// interface's reset).
void ResetGaragePages();

// The pages' two columns (label edge to control edge) and their rows.
constexpr float PageLeftX1 = -0.65f, PageLeftX2 = 0.1f;
constexpr float PageRightX1 = 0.2f, PageRightX2 = 0.95f;
constexpr float PageTopY = 0.5f, PageRowStep = 0.05f;

// ---------------------------------------------------------------------------
// The pages (garage_pages*.cpp, garage_info*.cpp): each adds its rows for
// the state's car and setup.

// The speed of the Downforce page's figures (m/s, 40 at start). Lives for
// the whole run.
extern const float& AeroTestSpeed;
void SetAeroTestSpeed(float metresPerSecond);

void DrawInfoPage(GaragePageState& state);
void DrawColoursPage(GaragePageState& state);
void DrawBrakesPage(GaragePageState& state);
void DrawSuspensionPage(GaragePageState& state);
void DrawSteeringPage(GaragePageState& state);
void DrawFinalDrivePage(GaragePageState& state);
void DrawTyresPage(GaragePageState& state);
void DrawDownforcePage(GaragePageState& state);
void DrawPassengersPage(GaragePageState& state);

// The pages' shared pieces: a text in a colour of the interface, and a
// value between a left arrow (value code) and a right arrow (code + 1).
void AddPageText(const char* text, float x1, float y, float x2, UiColour colour);
// The colour of one button of a choice: "Text Selected" for the current
// one, else "Text Unselected".
const ColourRecord* PageChoiceColour(bool selected);
void AddArrowChoice(Screen* owner, float x1, float x2, float y, const char* text, int code, UiAction action);
