// The car's diagnostic displays over the race: the front view of each axle
// with its suspension, tyre profiles and alignment, the tyre temperature
// blocks (a coloured cross-section of each tyre with its tread
// temperatures and loads) and the suspension and damage blocks (bars of
// each wheel's lost travel, toe and bent arms). They only read the car;
// what they remember between frames (which damage they have shown) is
// their own.
#pragma once

#include <cstddef>
#include <cstdint>

class CarObject;
struct Axle;
struct Wheel;

// The colour of a temperature (K) against the compound's reference (K):
// black 50 K or more below it, rising through blue and green to red 25 K
// or more above it. 0xFFrrggbb.
uint32_t TemperatureColour(float kelvin, float referenceKelvin);

// A line of the given width (screen units across x; y sizes are scaled by
// aspect) as a quad of the open screen batch.
void DrawThickLine(float width, float aspect, float x1, float y1, float x2, float y2, uint32_t colour);

// A filled disc of the given radius (y scaled by aspect) as a fan of
// segments of the open screen batch.
void DrawDisc(float x, float y, float radius, float aspect, int segments, uint32_t colour);

// A triangle of the open screen batch, facing the eye whichever way its
// corners run.
void DrawFlatTriangle(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t colour);

// Where and how large a tyre's cross-section is drawn: a profile point
// (x m along the axle, outwards; r m from the axle) lands at
// (originX + x scaleX, originY + r scaleY).
struct SectionPlacement {
    float scaleX = 0, scaleY = 0;
    float originX = 0, originY = 0;
    float lineWidth = 0;  // of the profile's edges, screen units
};
// The tyre's cross-section coloured by its temperatures: the air inside
// fills it, the tread strips and sidewalls of the segment on the ground
// (segment 0 with noRotation) and the rim colour its edges. A failed tyre's
// air shows black. Draws into the open screen batch.
void DrawTyreSection(const Axle& axle, const Wheel& wheel, const SectionPlacement& at, int noRotation);

// The information panels' blocks of one wheel, above the bottom edge of
// the display (1, or 0.75 letterboxed), the front axle's pair above the
// rear's. virtualDash: a virtual dashboard takes the middle of the screen;
// pedals: the pedal bars take the right end. A car driven elsewhere
// (remote) shows its tyre's section only, no readings.
void DrawTyreTemperatureBlock(float bottom, const Wheel& wheel, const Axle& axle, int virtualDash, int pedals,
                              int remote);
void DrawSuspensionBlock(float bottom, const Wheel& wheel, const Axle& axle, int virtualDash, int pedals);
// The information panels of the race display (F9 to F12).
enum : int { TyreTemperaturePanel = 1, SuspensionPanel = 2, LiveSettingsPanel = 3, PitInstructionsPanel = 4 };
// The blocks of an information panel (1 tyre temperatures, 2 suspension
// and damage) for each wheel of the car, then the acceleration readouts.
void DrawWheelPanelBlocks(const CarObject& car, int panel, float bottom, int virtualDash, int pedals);
// Beside the blocks at the bottom: the sideways and forward acceleration
// in g (held to 9.99, each with its arrow glyph, a brace below 0.005 g) in
// a box at the right, the clutch's heat as a bar labelled "CT" in the
// mirrored box at the left. The texts are those FormatAccelerationReadouts
// writes.
void DrawAccelerationReadouts(const CarObject& car, float bottom, int virtualDash, int pedals);
void FormatAccelerationReadouts(const CarObject& car, char* sideways, char* forward, size_t size);
// The small label beside a bar: left of x for side -1, right of it for +1,
// shrunk to fit 0.05 across.
void DrawBarLabel(float x, const char* text, float side, float y, int codePage);
// The centre of a wheel's information block.
void GetWheelBlockCentre(float bottom, const Wheel& wheel, int virtualDash, int pedals, float& x, float& y);

// The axle displays: the front axle in the upper half of the screen and the
// rear axle in the lower, each with its wheels' suspension, tyre profiles
// and (for a car driven here) camber, inclination, caster and scrub.
void DrawWheelDisplays(const CarObject& car);

// Forgets the damage the suspension blocks have shown (part of the
// display's reset).
void ResetCarDiagnostics();
