// What the cars leave on and above the track: the particle list (dust and
// smoke thrown up by the tyres, drifting with the wind and fading with
// age) and the skid-mark ring (dark tyre trails laid along the road). Both
// are fixed arrays: nothing is allocated while a race runs.
#pragma once

#include <array>
#include <cstdint>

#include "core/services.h"

// ---------------------------------------------------------------------------
// Particles.

constexpr int MaxParticles = 1024;

struct Particle {
    FixedVector position;       // 16.16 m
    FixedVector velocity;       // 16.16 m/s
    int32_t startSize = 0;      // 16.16 m, half the quad's side at birth
    int32_t endSize = 0;        // 16.16 m, half the side at the end of its life
    uint8_t r = 0, g = 0, b = 0;
    uint8_t opacity = 0;        // 0..255
    int32_t ageMs = 0;          // 0 when added, +10 a simulation step
    int32_t lifeMs = 0;         // at least 1
};

// The live particles, the first count of the array. Lives for the whole
// run; emptied when a drive starts and by ResetGraphicsTables.
struct ParticleListRecord {
    int count = 0;
    std::array<Particle, MaxParticles> particles{};
};
extern const ParticleListRecord& ParticleList;

// Removes every particle (at start-up and when a drive starts).
void ClearParticles();
// A smoke or dust particle at point (world 16.16), moving at velocity
// (m/s), growing from startSize to endSize (m, half the quad's side),
// colour 0xAABBGGRR bytes (red lowest, the alpha byte its opacity),
// living lifeMs. Ignored while MaxParticles live, and for a life that is
// not positive (it could never age).
void AddParticle(const FixedVector& point, const Vec3& velocity, float startSize, float endSize,
                 uint32_t colour, int lifeMs);
// One 10 ms simulation step: every particle ages; one whose fade factor
// (1 - age / life)^2 has fallen below 1025/65536, or whose life has
// passed, dies (the last particle takes its place); the others drift, their
// velocity eased towards the world's wind by that factor.
void UpdateParticles();
// Draws the live particles as camera-facing quads from the current camera
// (once per scene, after the world).
void DrawParticles();

// ---------------------------------------------------------------------------
// Skid marks.

constexpr int MaxSkidMarks = 8192;
// While more marks than this are in use, the oldest fade out over the
// next FadingSkidMarks, so that the ring's overwrite is never seen as a
// trail vanishing at once.
constexpr int UnfadedSkidMarks = 7680;
constexpr int FadingSkidMarks = MaxSkidMarks - UnfadedSkidMarks;
// Marks are drawn in batches of at most this many quads.
constexpr int SkidMarkBatchQuads = 1024;
// A trail takes a new mark every SkidMarkRewrites calls; in between, its
// newest mark is moved along with the wheel.
constexpr int SkidMarkRewrites = 8;
constexpr int16_t NoSkidMark = -1;
constexpr uint8_t SkidMarkNotDrawn = 255;

struct SkidMark {
    FixedVector edgeA, edgeB;          // the two sides of the tyre's trail, 16.16
    int16_t previous = NoSkidMark;     // the mark before it in its trail
    int16_t next = NoSkidMark;         // the mark laid after it, none until then
    uint16_t node = 0;                 // the path node it lies at
    uint8_t darkness = 0;              // 0..255
    uint8_t round = SkidMarkNotDrawn;  // drawing round its vertices went out in
    uint16_t firstVertex = 0;          // of its two vertices in that round
    uint8_t trailCount = 0;            // calls since its trail last took a slot
};

// The ring of marks: the next slot to write and whether it has wrapped.
// Lives for the whole run; emptied when a drive starts and by
// ResetGraphicsTables.
struct SkidMarkRingRecord {
    std::array<SkidMark, MaxSkidMarks> marks{};
    int writeIndex = 0;
    uint8_t full = 0;
};
extern const SkidMarkRingRecord& SkidMarkRing;

void ClearSkidMarks();
// Lays the trail on from its previous mark (-1, or an index the ring does
// not hold, starts a new trail) with the edges (world 16.16), a darkness of
// 0..1 and the path node. Returns the index to pass as the previous mark
// with the next call of the same wheel.
int AddSkidMark(const FixedVector& edgeA, const FixedVector& edgeB, float darkness, int previous, int node);
// A wheel's trail has ended; the ring keeps no open state, so nothing
// changes (the wheel starts its next trail with -1).
void CloseSkidMark(int mark);
// The darkness a mark is drawn with now: its own, faded while it is among
// the oldest marks of a nearly full ring.
int SkidMarkDrawnDarkness(int mark);
// Draws the marks whose node lies in [first, end) (wrapping when first >=
// end; 0 and 0 draw all) on the world batch, oldest first.
void DrawSkidMarks(int first, int end);

// Back to no particles and no marks (part of ResetGraphicsTables).
void ResetTrackEffects();
