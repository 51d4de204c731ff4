// The road contact query: where the segment from P - V to P crosses a
// curved surface's solid bands, the normal and the world texture there,
// the checkpoint area code during the checkpoint search, and the road bumps
// a car wheel feels.
#include <algorithm>
#include <cmath>
#include <span>

#include "world/local.h"

namespace {

// A point may lie this far (1 cm) outside an end line and still be tested.
constexpr int32_t EndLineSlack = 655;

float Metres(int32_t v) { return float(v) * (1.0f / 65536.0f); }

// The derivative of a cubic at s, per unit s (16.16); products and sums
// wrap as every 16.16 one does (a damaged file's coefficients may be huge).
int32_t CubicSlope(const Cubic& c, int32_t s)
{
    // A straight cubic's slope is c everywhere: the two products below are
    // then zero whatever s is.
    if (c.a == 0 && c.b == 0)
        return c.c;
    const int32_t s2 = Mul16(s, s);
    const int32_t a3 = static_cast<int32_t>(3u * static_cast<uint32_t>(c.a));
    const int32_t b2 = static_cast<int32_t>(2u * static_cast<uint32_t>(c.b));
    return (Fixed(Mul16(a3, s2)) + Fixed(Mul16(b2, s)) + Fixed(c.c)).raw;
}

// The along parameter t of the plan point r (from P0, m) on the surface's
// plan quadrilateral P0 + t d + s (E0 + t e): the root of
// (r - t d) x (E0 + t e) = 0 that stays finite as the end lines become
// parallel. False when there is none.
bool SolveAlong(const SurfacePlanMetres& plan, float rx, float ry, float& t)
{
    const float a = plan.squareTerm;
    const float b = ry * plan.ex - rx * plan.ey + plan.dxE0y - plan.dyE0x;
    const float c = ry * plan.e0x - rx * plan.e0y;
    if (plan.alongLinear) {
        if (std::fabs(b) < 0.001f)
            return false;
        t = -c / b;
        return true;
    }
    const float discriminant = b * b - 4 * a * c;
    if (discriminant < 0.001f)
        return false;
    const float root = std::sqrt(discriminant);
    t = -2 * c / (b + (b < 0 ? -root : root));
    return true;
}

// The bump height under P on the texture, and the wheel's bump state.
void ApplyBumps(const CurvedSurfaceObject& s, const WorldTexture& texture, int32_t t, const FixedVector& p,
                SurfaceBump& bump)
{
    const int kind = texture.bump[0], amplitude = texture.bump[1];
    int scale = std::min<int>(texture.bump[2], 30);
    int32_t value = 0;
    if (kind == 1 || kind == 2) {
        const int64_t k = int64_t(1) << scale;
        const int64_t periods = std::max<int64_t>(1, (int64_t(s.length) + k / 2) / k);
        int32_t phase = static_cast<int32_t>((int64_t(t) * periods) & 0xFFFF);
        if (phase > 32768)
            phase = 65536 - phase;
        value = kind == 1 ? static_cast<int32_t>((int64_t(phase) * 128 * amplitude) / 65536)
                          : s.world->bumpProfile[size_t(phase >> 8)] * amplitude;
    } else {
        scale = std::max(scale, 16);
        const int64_t k = int64_t(1) << scale;
        auto cell = [k](int32_t v) { return size_t((((int64_t(v) % k) + k) % k) * 256 / k); };
        value = s.world->bumpHeights[cell(p.y.raw) * 256 + cell(p.x.raw)] * amplitude;
    }
    uint32_t key = 0;
    for (int i = 0; i < 4; i++)
        key |= uint32_t(texture.bump[i]) << (8 * i);
    if (bump.key == key) {
        bump.height = bump.blend == 0 ? value
                                      : static_cast<int32_t>(value + (int64_t(bump.height) - value) * bump.blend / 65536);
    } else {
        bump.key = key;
        bump.blend = 65536;
    }
}

// The sections the solid bands' reach holds for: t from -1/4 to 5/4, beyond
// the end lines' slack on either side.
constexpr int32_t BoundedLowT = -16384, BoundedHighT = 81920;
// Across fractions within this of zero keep the sums of the band walk's
// window from wrapping.
constexpr int64_t AcrossLimit = int64_t(1) << 19;
// Heights and segment runs within this of zero, and across widths within
// SectionWidthLimit, keep every sum of the height test and of the band
// walk's window from wrapping.
constexpr int64_t HeightLimit = int64_t(1) << 29, SectionWidthLimit = int64_t(1) << 26;

// A curve's across fraction and height at the section. Left without
// initialisers: the section's two masks say which are taken, since
// clearing the table on every wheel probe cost more than the probe. Each is
// taken when a band first needs it (most bands of a section lie clear
// across of the segment and never need either); it is the same number
// whenever it is taken.
struct CurveAt {
    int32_t across, height;
};

// The vertical section of the surface through a query point: its along
// parameter t, the point's across fraction s, the across vector (wx, wy) of
// length w, the segment's run across it, and the used curves there.
struct Section {
    int32_t t = 0, s = 0;
    int32_t dx = 0, dy = 0, ex = 0, ey = 0;
    int32_t wx = 0, wy = 0, w = 0;
    int32_t across = 0;
    bool acrossSmall = false;  // every used curve's across fraction within AcrossLimit of zero
    // P's across fraction within AcrossLimit and the width within
    // SectionWidthLimit: what both the band walk's window and its floor
    // need of the section.
    bool sectionSmall = false;
    bool reachHolds = false;   // the solid bands' reach holds at t
    uint64_t acrossTaken = 0, heightTaken = 0;  // bit i: at[i]'s field is taken
    CurveAt at[MaxSurfaceCurves];
};

// A used curve's cubic at t, evaluated only while bit `index` of `taken`
// says it is not yet in `value`.
int32_t TakeOnce(const Cubic& cubic, int32_t t, uint8_t index, uint64_t& taken, int32_t& value)
{
    const uint64_t bit = uint64_t(1) << index;
    if (!(taken & bit)) {
        value = EvaluateCubic(cubic, t);
        taken |= bit;
    }
    return value;
}

// A used curve's across fraction at the section, taken once.
int32_t AcrossAt(const CurvedSurfaceObject& surface, Section& section, uint8_t index)
{
    return TakeOnce(surface.curves[index].across, section.t, index, section.acrossTaken, section.at[index].across);
}

// The height a band must reach for the segment from P - V to P to cross
// it in the section (pz is P's height less the bump): a band whose top lies
// below it is clear, told before its curves are taken. Told only where no
// sum of the full test wraps: the surface bounded in heights and across, t
// among the bounded sections, P's across fraction within AcrossLimit, the
// section's width within SectionWidthLimit, and P's height and V within
// HeightLimit.
//
// Why it is safe. A crossing that counts is X = P - f V with 0 <= f < 1
// (the depth), so its height is at least the lower of pz and pz - Vz, less
// the unit the 16.16 product floors. It projects on the band, from the
// band's first curve, within 129 units beyond either end (q within 128 of
// the band, q truncated and scaled by the larger component m <= |B|), and
// lies off the band's line by less than 4 + |b| / 65536 units
// (|b| <= |across| + |Vz| + 1, |across| within |Vx| + |Vy| and a part in
// 2^9). So its height lies at most 133 + |b| / 65536 units above the
// higher of the band's two curves, and a band whose top lies more than 512
// units and (|Vx| + |Vy| + |Vz|) / 32768 below the segment's lowest end
// has no crossing.
struct SegmentFloor {
    bool told = false;
    int64_t floor = 0;  // 16.16 m
};

SegmentFloor SegmentFloorAt(const CurvedSurfaceObject& surface, const Section& section, int32_t pz,
                            const FixedVector& direction)
{
    const int64_t vx = std::abs(int64_t(direction.x.raw)), vy = std::abs(int64_t(direction.y.raw)),
                  vz = direction.z.raw;
    SegmentFloor floor;
    // None of the sizes is below zero and the limit is a power of two: all
    // lie within it exactly when the bits they have between them do.
    floor.told = surface.heightBounded && section.reachHolds && section.sectionSmall &&
                 (vx | vy | std::abs(vz) | std::abs(int64_t(pz))) < HeightLimit;
    if (floor.told)
        floor.floor = std::min<int64_t>(pz, pz - vz) - 512 - ((vx + vy + std::abs(vz)) >> 15);
    return floor;
}

// How far across either side of P (16.16 m) the band walk's window may
// reach for a segment that the surface's clear tops may tell clear: wide
// enough for a car's points, whose segments run from its centre of mass.
constexpr int64_t ClearWindowReach = 4 * 65536;
// The clear tops hold at most this many steps across.
constexpr int MaxClearSteps = 64;

// Whether the along parameter the query rounds t to (t x 65536, to the
// nearest unit, halves to even) lies among the bounded sections, told
// before it is rounded: t x 65536 is exact in a double, and both ends of
// the bounded sections are even, so it rounds among them when it lies
// among them or up to half a unit beyond either end. Saves the rounding for
// the many points told clear without it.
bool AmongBoundedSections(float t)
{
    const double units = double(t) * 65536.0;
    return units >= BoundedLowT - 0.5 && units <= BoundedHighT + 0.5;
}

// Whether the segment from P - V to P (pz is P's height less the bump) is
// clear of every solid band, told from P's place on the plan and the
// surface's clear tops before the section is measured: the band walk would
// skip every band, each lying below the segment's floor or beyond its
// across window. The place is t as solved and P's across fraction before
// it is rounded to s (16.16 units), so that a point told clear is never
// rounded: s lies within a unit of the fraction's truncation, and a step
// of the clear tops holds every band within a unit more of its reach.
//
// Why it is safe. The floor is the walk's own, and told where the walk
// tells it: the surface bounded in heights (it has clear tops), t among the
// bounded sections, |s| within AcrossLimit and the section narrower than
// SectionWidthLimit (every bounded section is, or it has none), and P's
// height and V within HeightLimit. The walk's window is told there too, and
// reaches across at most margin + 2 + |across| units either side, margin
// being 256 + (|across| + |Vz|) / 32768. The segment's run across,
// |across|, is at most (|Vx| + |Vy|) |W| / w + 65536 / w (the sum's shift
// and the division each drop less than a unit); a width w of 256 or more
// (a narrower section answers no hit) is within 5 units of |W| (the float
// of the length is within 4), so |W| / w < 1 + 1/32. So a window within
// ClearWindowReach lies within the clear tops' reach of s, and a band
// whose reach lies further from s is skipped by the walk's reach tests;
// every other band of the step has its top at or below the step's clear
// top. (A surface without clear tops has no step to find.) A fraction
// within AcrossLimit less a unit rounds to an s within AcrossLimit.
// Inline, with the place on the plan, in the batch's loop (see
// QueryBetweenEndLines).
[[gnu::always_inline]] inline bool SegmentClearOfBands(const CurvedSurfaceObject& surface, float t, double across,
                                                       int32_t pz, const FixedVector& direction)
{
    if (!(std::fabs(across) < double(AcrossLimit - 1)))
        return false;
    const uint64_t step = uint64_t(static_cast<int64_t>(across) - surface.clearFrom) >> surface.clearShift;
    if (step >= surface.clearTops.size() || !AmongBoundedSections(t))
        return false;
    const int64_t vx = std::abs(int64_t(direction.x.raw)), vy = std::abs(int64_t(direction.y.raw)),
                  vz = direction.z.raw;
    const int64_t run = vx + vy + ((vx + vy) >> 5) + 257;
    if (run + 258 + ((run + std::abs(vz)) >> 15) > ClearWindowReach)
        return false;
    // A window within ClearWindowReach holds Vx and Vy well within HeightLimit.
    if ((std::abs(vz) | std::abs(int64_t(pz))) >= HeightLimit)
        return false;
    const int64_t floor = std::min<int64_t>(pz, pz - vz) - 512 - ((vx + vy + std::abs(vz)) >> 15);
    return floor > surface.clearTops[step];
}

// A point's place on the surface's plan quadrilateral: its along parameter
// t as solved, and its across fraction there in 16.16 units, each before
// it is rounded to 16.16.
struct PlanPlace {
    float t = 0;
    double across = 0;
};

// Finds the point's place on the plan. False when it lies off the plan, or
// when the surface has no solid band: no hit either way.
[[gnu::always_inline]] inline bool PlacePointOnPlan(const CurvedSurfaceObject& surface, const FixedVector& position,
                                                    PlanPlace& place)
{
    const SurfacePlanMetres& plan = surface.plan;
    const float rxMetres = Metres(WrapSub(position.x.raw, surface.p0.x.raw));
    const float ryMetres = Metres(WrapSub(position.y.raw, surface.p0.y.raw));
    float tf = 0;
    if (!SolveAlong(plan, rxMetres, ryMetres, tf) || surface.solidCurves.empty())
        return false;
    // Across: P's across fraction at t.
    const float denominator = plan.acrossBase + tf * plan.acrossSlope;
    if (std::fabs(denominator) < 0.001f)
        return false;
    const float offAlong = (plan.acrossAlongX ? rxMetres : ryMetres) - tf * plan.alongSlope;
    place.t = tf;
    place.across = double(offAlong) * 65536.0 / double(denominator);
    return true;
}

// Measures the section through a point at its place on the plan: t rounded
// to 16.16 and the across vector there. False when the point lies more than
// a metre beyond the used curves, or the section is too narrow to answer. A
// point the bounds of the solid bands' reach place among the used curves
// needs none of them here; any other takes every used curve's across now.
bool MeasureSection(const CurvedSurfaceObject& surface, const PlanPlace& place, const FixedVector& direction,
                    Section& section)
{
    const FixedVector &p0 = surface.p0, &p1 = surface.p1, &e0 = surface.e0, &e1 = surface.e1;
    const int32_t dx = WrapSub(p1.x.raw, p0.x.raw), dy = WrapSub(p1.y.raw, p0.y.raw);
    const int32_t ex = WrapSub(e1.x.raw, e0.x.raw), ey = WrapSub(e1.y.raw, e0.y.raw);
    const int32_t t = RoundToInt32(double(place.t) * 65536.0), s = RoundToInt32(place.across);
    const int32_t wx = (e0.x + Fixed(Mul16(t, ex))).raw, wy = (e0.y + Fixed(Mul16(t, ey))).raw;
    section.t = t;
    section.acrossTaken = section.heightTaken = 0;
    section.reachHolds = surface.acrossBounded && t >= BoundedLowT && t <= BoundedHighT;
    const bool among = section.reachHolds && s >= surface.amongLow && s <= surface.amongHigh;
    section.acrossSmall = among;
    int32_t smallest = INT32_MAX, largest = INT32_MIN;
    if (!among) {
        for (uint8_t index : surface.solidCurves) {
            smallest = std::min(smallest, AcrossAt(surface, section, index));
            largest = std::max(largest, section.at[index].across);
        }
        section.acrossSmall = std::abs(int64_t(smallest)) < AcrossLimit && std::abs(int64_t(largest)) < AcrossLimit;
    }
    // Only a point beyond the used curves can lie more than a metre beyond
    // them (the metre is never negative), so the metre's three divisions are
    // left out for a point among them: nearly every point asked.
    if (!among && surface.length > 0 && (s < smallest || s > largest)) {
        const int64_t cross = (int64_t(wx) * dy - int64_t(wy) * dx) >> 16;
        const int64_t j = std::abs(int64_t(Div16(cross, surface.length)));
        if (j >= 256) {
            const int64_t metre = (int64_t(1) << 32) / j;
            if (s < smallest - metre || s > largest + metre)
                return false;
        }
    }
    // Across vectors the same at both ends are the same at every section
    // (the product with a zero difference is zero), and so is their length.
    const int32_t w = ex == 0 && ey == 0 ? surface.startWidth : IntLength2(wx, wy);
    if (w < 256)
        return false;
    section.s = s;
    section.dx = dx;
    section.dy = dy;
    section.ex = ex;
    section.ey = ey;
    section.wx = wx;
    section.wy = wy;
    section.w = w;
    section.sectionSmall = std::abs(int64_t(s)) < AcrossLimit && w < SectionWidthLimit;
    section.across = Div16((int64_t(direction.x.raw) * wx + int64_t(direction.y.raw) * wy) >> 16, w);
    return true;
}

// A used curve's height at the section, taken once.
int32_t HeightAt(const CurvedSurfaceObject& surface, Section& section, uint8_t index)
{
    return TakeOnce(surface.curves[index].height, section.t, index, section.heightTaken, section.at[index].height);
}

// The across fractions beside the segment where a band cannot be hit: a
// band lying wholly more than `below` fractions short of P's, or more than
// `above` beyond it, is skipped before its heights are taken. Only told
// while every across value is small enough that no 32-bit sum of the full
// test wraps: fractions within 2^19, widths within 1024 m, segments within
// 2^30 units.
//
// Why it is safe. Across the section, relative to the band's first curve,
// the segment runs from pAcross (at P) to pAcross - across (at P - V), and
// the full test's crossing X = P - f V, 0 <= f < 1, lies within that run
// and one unit beyond (its 16.16 products floor). A crossing that counts
// projects on the band within 128 units of an end, which reaches at most 129
// units across beyond the band's run [0, bAcross]; X lies off the band's
// line by less than 4 + |b| / 65536 units, b the segment's approach
// (|b| <= |across| + |Vz| + 1), from the rounding of v, b and the depth. So
// the band is clear when its run, widened by a margin of 256 units and
// (|across| + |Vz|) / 32768, misses the segment's. pAcross and bAcross are
// the fractions times w over 65536, floored: with one unit more for each,
// the test in fractions below implies the one in units.
//
// The window's two sides are kept times the width, so that a band is told
// clear by a product instead of two divisions on every query: for a whole
// distance d, a side's reach r >= 0 and the width w > 0, d lies beyond
// r / w (the quotient truncated) exactly when d w lies beyond r. Told
// distances lie within 2^20 and widths within 2^26, so d w fits 64 bits.
// A window not told keeps its width and sides at zero, so that it tells no
// band clear and the band walk needs no separate test of it.
struct AcrossWindow {
    int64_t below = 0, above = 0;  // across fractions (16.16) times the width (16.16 m)
    int64_t width = 0;             // 16.16 m
};

// Whether an across distance (16.16 fractions) lies beyond one side of a
// window of the width.
bool BeyondWindow(int64_t distance, int64_t side, int64_t width) { return distance * width > side; }

AcrossWindow SegmentAcrossWindow(const Section& section, int32_t vz)
{
    constexpr int64_t RunLimit = int64_t(1) << 30;
    const int64_t run = std::abs(int64_t(section.across)), rise = std::abs(int64_t(vz));
    AcrossWindow window;
    // Both sizes at least zero, the limit a power of two (as in the floor).
    if (!section.sectionSmall || !section.acrossSmall || (run | rise) >= RunLimit)
        return window;
    const int64_t margin = 256 + ((run + rise) >> 15);
    window.below = (margin + 2 - std::min<int64_t>(0, section.across)) * 65536;
    window.above = (margin + 1 + std::max<int64_t>(0, section.across)) * 65536;
    window.width = section.w;
    return window;
}

// Each solid band: where the segment crosses the band's line in the
// vertical section through P. Keeps the nearest crossing beyond the
// record's depth; returns the band (-1 none) and its fraction along the band.
//
// Most bands of a section are skipped: the segment clear across of them,
// or P above their line. These are told first, without dividing (the rest
// of the test takes five 64-bit divisions a band) and the first without
// the band's heights; a band they let through takes the full test, so the
// answer is the one the full test gives every band. (Nearly every band
// that gets this far is the one hit: a test of the crossing's place along
// the band before the divisions cost more than it saved.)
int FindBandHit(const CurvedSurfaceObject& surface, Section& section, int32_t pz, const FixedVector& direction,
                ContactQueryRecord& record, int32_t& hitFraction)
{
    const int32_t w = section.w, s = section.s, across = section.across;
    const AcrossWindow window = SegmentAcrossWindow(section, direction.z.raw);
    const SegmentFloor floor = SegmentFloorAt(surface, section, pz, direction);
    // The tests told once for the section: a floor not told lies below
    // every band, and the bands' reach counts only where it holds.
    const int64_t floorLevel = floor.told ? floor.floor : INT64_MIN;
    const int64_t reachWidth = section.reachHolds ? window.width : 0;
    int hitBand = -1;
    // Reaches that rise across in the walk's order: the bands the first
    // test of the reach below would leave (their reach wholly across short
    // of the window) form the walk's first run, found by halving, and the
    // walk starts after it.
    const SolidBandReach* first = surface.solidBands.data();
    const SolidBandReach* const last = first + surface.solidBands.size();
    if (surface.reachOrdered && reachWidth != 0)
        first = std::partition_point(first, last, [&](const SolidBandReach& reach) {
            return BeyondWindow(int64_t(s) - reach.high, window.above, reachWidth);
        });
    for (const SolidBandReach& reach : std::span(first, last)) {
        if (floorLevel > reach.top)
            continue;
        // The band's reach holds its across fractions, so a reach clear of
        // the window is a band clear of it, told before they are taken.
        if (BeyondWindow(int64_t(s) - reach.high, window.above, reachWidth))
            continue;
        // Reaches that rise across in the walk's order: every band after
        // one beyond the window's far side lies beyond it too.
        if (BeyondWindow(int64_t(reach.low) - s, window.below, reachWidth)) {
            if (surface.reachOrdered)
                break;
            continue;
        }
        const SurfaceBand& band = surface.bands[size_t(reach.band)];
        const int32_t acrossA = AcrossAt(surface, section, band.first);
        const int32_t acrossB = AcrossAt(surface, section, band.second);
        if (BeyondWindow(int64_t(s) - std::max(acrossA, acrossB), window.above, window.width) ||
            BeyondWindow(int64_t(std::min(acrossA, acrossB)) - s, window.below, window.width))
            continue;
        // The band's line in the section: across by its width (m), up by
        // its rise; the normal is unit in its larger component. (The same
        // direction as across fractions and rises per width, kept in metres
        // so that no small quotient is cut.)
        const int32_t ds = WrapSub(acrossB, acrossA);
        const int32_t bAcross = Mul16(ds, w);
        const int32_t pAcross = Mul16(WrapSub(s, acrossA), w);
        const int32_t heightA = HeightAt(surface, section, band.first);
        const int32_t bUp = WrapSub(HeightAt(surface, section, band.second), heightA);
        const int64_t m = std::max(std::abs(int64_t(bAcross)), std::abs(int64_t(bUp)));
        if (m == 0)
            continue;
        // v: P's signed distance from the line, b: the segment's approach
        // to it, both along the normal; taken from the line's direction in
        // 64 bits and divided once, so the normal is never rounded.
        const int32_t pUp = WrapSub(pz, heightA);
        const int64_t vNumerator = -int64_t(bUp) * pAcross + int64_t(bAcross) * pUp;
        // The quotient is at most |pAcross| + |pUp| in size; while that fits
        // 32 bits, v >= 0 exactly when the numerator is above -m.
        if (std::abs(int64_t(pAcross)) + std::abs(int64_t(pUp)) < (int64_t(1) << 31) && vNumerator > -m)
            continue;
        if (m < 256)
            continue;
        const int32_t v = static_cast<int32_t>(vNumerator / m);
        if (v >= 0)
            continue;
        const int32_t b = static_cast<int32_t>((-int64_t(bUp) * across + int64_t(bAcross) * direction.z.raw) / m);
        if (!(b < -256 && b < v))
            continue;
        const int32_t depth = Div16(v, b);
        if (!(depth > record.hitDepth.raw))
            continue;
        const int32_t xAcross = pAcross - Mul16(depth, across), xUp = pUp - Mul16(depth, direction.z.raw);
        const int64_t span = (int64_t(bAcross) * bAcross + int64_t(bUp) * bUp) / m;
        if (span < 256)
            continue;
        const int64_t q = (int64_t(xAcross) * bAcross + int64_t(xUp) * bUp) / m;
        if (q < -128 || q > span + 128)
            continue;
        record.hitDepth = Fixed(depth);
        hitBand = reach.band;
        hitFraction = std::clamp<int32_t>(Div16(q, span), 0, 65536);
    }
    return hitBand;
}

// The hit's normal from the blended along tangent and the band's across
// direction, turned to the side the band faces.
Vec3 BandHitNormal(const CurvedSurfaceObject& surface, const Section& section, const SurfaceBand& band,
                   int32_t hitFraction)
{
    const CurveAt& A = section.at[band.first];
    const CurveAt& B = section.at[band.second];
    const int32_t t = section.t, w = section.w, wx = section.wx, wy = section.wy;
    const int32_t dx = section.dx, dy = section.dy, ex = section.ex, ey = section.ey;
    const float f = hitFraction / 65536.0f;
    float tangent[3] = {};
    for (int k = 0; k < 2; k++) {
        const uint8_t index = k == 0 ? band.first : band.second;
        const SurfaceCurve& c = surface.curves[index];
        const float share = k == 0 ? 1 - f : f;
        const float sa = Metres(section.at[index].across), slope = Metres(CubicSlope(c.across, t));
        tangent[0] += share * (Metres(dx) + slope * Metres(wx) + sa * Metres(ex));
        tangent[1] += share * (Metres(dy) + slope * Metres(wy) + sa * Metres(ey));
        tangent[2] += share * Metres(CubicSlope(c.height, t));
    }
    const float spread = Metres(WrapSub(B.across, A.across));
    const float acrossDir[3] = {spread * Metres(wx), spread * Metres(wy), Metres(WrapSub(B.height, A.height))};
    float normal[3] = {tangent[1] * acrossDir[2] - tangent[2] * acrossDir[1],
                       tangent[2] * acrossDir[0] - tangent[0] * acrossDir[2],
                       tangent[0] * acrossDir[1] - tangent[1] * acrossDir[0]};
    const float bandAcross = spread * Metres(w), bandUp = Metres(WrapSub(B.height, A.height));
    const float faceAcross = -bandUp, faceUp = bandAcross;
    const float faces[3] = {faceAcross * Metres(wx) / Metres(w), faceAcross * Metres(wy) / Metres(w), faceUp};
    const float toward = normal[0] * faces[0] + normal[1] * faces[1] + normal[2] * faces[2];
    const float length2 = normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2];
    if (length2 > 0) {
        const float scale = (toward < 0 ? -1.0f : 1.0f) / std::sqrt(length2);
        return {normal[0] * scale, normal[1] * scale, normal[2] * scale};
    } else {
        const float faceLength = std::sqrt(faces[0] * faces[0] + faces[1] * faces[1] + faces[2] * faces[2]);
        return {faces[0] / faceLength, faces[1] / faceLength, faces[2] / faceLength};
    }
}

// Bounds of EvaluateCubic(cubic, t) for every t of the bounded sections:
// the cubic's extremes there (at the two ends and where its slope is zero
// between them, the slope's roots taken by the formula that loses no
// digits), widened by the half unit of the evaluation's rounding and by
// far more than the doubles' error, a few parts in 2^50 of values below
// 2^34.
void BoundCubic(const Cubic& cubic, int64_t& low, int64_t& high)
{
    const double x0 = BoundedLowT / 65536.0, x1 = BoundedHighT / 65536.0;
    const double a = cubic.a, b = cubic.b, c = cubic.c;
    auto value = [&](double x) { return ((a * x + b) * x + c) * x; };
    double smallest = std::min(value(x0), value(x1)), largest = std::max(value(x0), value(x1));
    auto takeExtreme = [&](double x) {
        if (x > x0 && x < x1) {
            smallest = std::min(smallest, value(x));
            largest = std::max(largest, value(x));
        }
    };
    // The slope: 3a x^2 + 2b x + c.
    const double qa = 3 * a, qb = 2 * b;
    if (qa == 0) {
        if (qb != 0)
            takeExtreme(-c / qb);
    } else if (const double discriminant = qb * qb - 4 * qa * c; discriminant >= 0) {
        const double root = std::sqrt(discriminant);
        const double q = -0.5 * (qb + (qb < 0 ? -root : root));
        takeExtreme(q / qa);
        if (q != 0)
            takeExtreme(c / q);
    }
    const double slack = 4 + (std::fabs(smallest) + std::fabs(largest)) * 0x1p-40;
    low = static_cast<int64_t>(std::floor(smallest - slack)) + cubic.d;
    high = static_cast<int64_t>(std::ceil(largest + slack)) + cubic.d;
}

// The across vector's length at the bounded sections, as the contact query
// measures it (w), lies from narrowest to widest; false when the across
// vectors are too long to tell. The length |E0 + x e| is convex in x, so its
// extremes lie at the ends of the range or where it is shortest between
// them; the query's w is within 6 units of it (its 16.16 products floor,
// and the float of the length is within 4 below 2^26), and the doubles here
// are within far less than the 16 units of slack.
bool BoundSectionWidths(const CurvedSurfaceObject& surface, int64_t& narrowest, int64_t& widest)
{
    constexpr int64_t PlanLimit = int64_t(1) << 27;
    const FixedVector &e0 = surface.e0, &e1 = surface.e1;
    for (const int32_t v : {e0.x.raw, e0.y.raw, e1.x.raw, e1.y.raw})
        if (std::abs(int64_t(v)) >= PlanLimit)
            return false;
    const double ax = e0.x.raw, ay = e0.y.raw, ex = double(e1.x.raw) - ax, ey = double(e1.y.raw) - ay;
    const double x0 = BoundedLowT / 65536.0, x1 = BoundedHighT / 65536.0;
    auto lengthAt = [&](double x) { return std::sqrt((ax + x * ex) * (ax + x * ex) + (ay + x * ey) * (ay + x * ey)); };
    const double squared = ex * ex + ey * ey;
    const double shortest = squared > 0 ? std::clamp(-(ax * ex + ay * ey) / squared, x0, x1) : x0;
    narrowest = static_cast<int64_t>(std::floor(std::min({lengthAt(x0), lengthAt(x1), lengthAt(shortest)}))) - 16;
    widest = static_cast<int64_t>(std::ceil(std::max(lengthAt(x0), lengthAt(x1)))) + 16;
    return true;
}

// The clear tops of a surface bounded in heights (see CurvedSurfaceObject):
// a step holds the bands whose reach comes within `reach` of it, the
// ClearWindowReach as across fractions of the narrowest section a query can
// meet (one narrower than 256 units answers no hit), rounded up, and a unit
// more for the fraction's truncation (see SegmentClearOfBands). Left empty
// when the sections may be too wide for the band walk's limits, or so
// narrow that the reach leaves AcrossLimit.
void ListSurfaceClearTops(CurvedSurfaceObject& surface)
{
    surface.clearTops.clear();
    int64_t narrowest = 0, widest = 0;
    if (!surface.heightBounded || surface.solidBands.empty() || !BoundSectionWidths(surface, narrowest, widest) ||
        widest >= SectionWidthLimit)
        return;
    const int64_t width = std::max<int64_t>(narrowest, 256);
    const int64_t reach = (ClearWindowReach * 65536 + width - 1) / width + 1;
    if (reach >= AcrossLimit)
        return;
    int64_t from = INT64_MAX, to = INT64_MIN;
    for (const SolidBandReach& band : surface.solidBands) {
        from = std::min<int64_t>(from, band.low - reach);
        to = std::max<int64_t>(to, band.high + reach);
    }
    int shift = 0;
    while (((to - from) >> shift) >= MaxClearSteps)
        shift++;
    surface.clearFrom = static_cast<int32_t>(from);
    surface.clearShift = shift;
    surface.clearTops.assign(size_t(((to - from) >> shift) + 1), INT32_MIN);
    for (size_t k = 0; k < surface.clearTops.size(); k++) {
        const int64_t first = from + (int64_t(k) << shift), last = first + (int64_t(1) << shift) - 1;
        for (const SolidBandReach& band : surface.solidBands)
            if (band.high >= first - reach && band.low <= last + reach)
                surface.clearTops[k] = std::max(surface.clearTops[k], band.top);
    }
}

// The tops of the solid bands over the bounded sections, for a surface
// bounded across; left unbounded when a curve's height bound leaves
// HeightLimit.
void BoundSurfaceHeights(CurvedSurfaceObject& surface)
{
    int64_t top[256] = {};
    for (uint8_t index : surface.solidCurves) {
        int64_t low = 0;
        BoundCubic(surface.curves[index].height, low, top[index]);
        if (low <= -HeightLimit || top[index] >= HeightLimit)
            return;
    }
    for (SolidBandReach& reach : surface.solidBands) {
        const SurfaceBand& band = surface.bands[size_t(reach.band)];
        reach.top = static_cast<int32_t>(std::max(top[band.first], top[band.second]));
    }
    surface.heightBounded = true;
    ListSurfaceClearTops(surface);
}

// Whether the point lies beyond either end line of the surface, by more
// than the slack: the surface does not answer for it.
bool BeyondEndLines(const CurvedSurfaceObject& surface, const FixedVector& position)
{
    return SideOfLine(position.x, position.y, surface.p1, surface.d1) > EndLineSlack ||
           SideOfLine(position.x, position.y, surface.p0, surface.d0Back) > EndLineSlack;
}

// The query of a point at its place on the plan, not told clear there:
// the section through it, the band hit and the record's answer. Kept out of
// line: most points a car asks of a surface lie beyond an end line or are
// told clear from their place, and their answer is quicker without this
// part's set-up.
[[gnu::noinline]] int QuerySection(CurvedSurfaceObject& surface, const PlanPlace& place, int32_t pz,
                                   const FixedVector& position, const FixedVector& direction,
                                   ContactQueryRecord& record, SurfaceBump* bump)
{
    Section section;
    if (!MeasureSection(surface, place, direction, section))
        return 0;
    int32_t hitFraction = 0;
    const int hitBand = FindBandHit(surface, section, pz, direction, record, hitFraction);
    if (hitBand < 0)
        return 0;
    const SurfaceBand& band = surface.bands[size_t(hitBand)];
    record.hitNormal = BandHitNormal(surface, section, band, hitFraction);
    const int32_t depth = record.hitDepth.raw;
    record.hitPosition = MakeFixedVector(WrapSub(position.x.raw, Mul16(depth, direction.x.raw)),
                                         WrapSub(position.y.raw, Mul16(depth, direction.y.raw)),
                                         WrapSub(position.z.raw, Mul16(depth, direction.z.raw)));
    World& world = *surface.world;
    WorldTexture* texture = band.texture >= 0 && size_t(band.texture) < world.textures.size()
                                ? &world.textures[size_t(band.texture)]
                                : nullptr;
    record.hitSurface = texture;
    record.hitBody = nullptr;
    if (surface.areaCode != 0 && (surface.areaMask & MutableLoadedWorld.checkpointSearchBit))
        record.areaCode = surface.areaCode;
    if (bump && texture)
        ApplyBumps(surface, *texture, section.t, position, *bump);
    return 1;
}

// The query of a point that lies between the surface's end lines: its
// place on the plan, the clear test there (pz is P's height less the bump),
// and the section's query for a point not told clear. Inline with its two
// tests, so that the batch's loop tells most points clear without a call.
[[gnu::always_inline]] inline int QueryBetweenEndLines(CurvedSurfaceObject& surface, const FixedVector& position,
                                                       const FixedVector& direction, ContactQueryRecord& record,
                                                       SurfaceBump* bump)
{
    const int32_t pz = WrapSub(position.z.raw, bump ? bump->height : 0);
    PlanPlace place;
    if (!PlacePointOnPlan(surface, position, place) ||
        SegmentClearOfBands(surface, place.t, place.across, pz, direction))
        return 0;
    return QuerySection(surface, place, pz, position, direction, record, bump);
}

} // namespace

void PlanSurfaceContact(CurvedSurfaceObject& surface)
{
    const FixedVector &p0 = surface.p0, &p1 = surface.p1, &e0 = surface.e0, &e1 = surface.e1;
    SurfacePlanMetres plan;
    plan.dx = Metres(WrapSub(p1.x.raw, p0.x.raw));
    plan.dy = Metres(WrapSub(p1.y.raw, p0.y.raw));
    plan.ex = Metres(WrapSub(e1.x.raw, e0.x.raw));
    plan.ey = Metres(WrapSub(e1.y.raw, e0.y.raw));
    plan.e0x = Metres(e0.x.raw);
    plan.e0y = Metres(e0.y.raw);
    plan.squareTerm = plan.dx * plan.ey - plan.dy * plan.ex;
    plan.dxE0y = plan.dx * plan.e0y;
    plan.dyE0x = plan.dy * plan.e0x;
    plan.alongLinear = std::fabs(plan.squareTerm) < 0.001f;
    plan.acrossAlongX = std::abs(int64_t(e0.x.raw)) > std::abs(int64_t(e0.y.raw));
    plan.acrossBase = plan.acrossAlongX ? plan.e0x : plan.e0y;
    plan.acrossSlope = plan.acrossAlongX ? plan.ex : plan.ey;
    plan.alongSlope = plan.acrossAlongX ? plan.dx : plan.dy;
    surface.plan = plan;
}

void ListSurfaceSolidBands(CurvedSurfaceObject& surface)
{
    surface.solidCurves.clear();
    surface.solidBands.clear();
    surface.acrossBounded = surface.heightBounded = surface.reachOrdered = false;
    surface.amongLow = surface.amongHigh = 0;
    surface.clearTops.clear();
    bool listed[256] = {};
    for (size_t i = 0; i < surface.bands.size(); i++) {
        const SurfaceBand& band = surface.bands[i];
        if (!band.solid)
            continue;
        SolidBandReach reach;
        reach.band = static_cast<int32_t>(i);
        surface.solidBands.push_back(reach);
        for (uint8_t index : {band.first, band.second}) {
            if (!listed[index])
                surface.solidCurves.push_back(index);
            listed[index] = true;
        }
    }
}

void BoundSurfaceSolidBands(CurvedSurfaceObject& surface)
{
    surface.acrossBounded = surface.heightBounded = surface.reachOrdered = false;
    surface.clearTops.clear();
    for (SolidBandReach& reach : surface.solidBands)
        reach = {INT32_MIN, INT32_MAX, reach.band, INT32_MAX};
    if (surface.solidCurves.empty())
        return;
    int64_t low[256] = {}, high[256] = {};
    int64_t amongLow = INT64_MAX, amongHigh = INT64_MIN;
    for (uint8_t index : surface.solidCurves) {
        BoundCubic(surface.curves[index].across, low[index], high[index]);
        if (low[index] <= -AcrossLimit || high[index] >= AcrossLimit)
            return;
        // The smallest curve lies at or below every curve's upper bound,
        // the largest at or above every lower one.
        amongLow = std::min(amongLow, high[index]);
        amongHigh = std::max(amongHigh, low[index]);
    }
    for (SolidBandReach& reach : surface.solidBands) {
        const SurfaceBand& band = surface.bands[size_t(reach.band)];
        reach.low = static_cast<int32_t>(std::min(low[band.first], low[band.second]));
        reach.high = static_cast<int32_t>(std::max(high[band.first], high[band.second]));
    }
    surface.amongLow = static_cast<int32_t>(amongLow);
    surface.amongHigh = static_cast<int32_t>(amongHigh);
    surface.acrossBounded = true;
    surface.reachOrdered =
        std::adjacent_find(surface.solidBands.begin(), surface.solidBands.end(),
                           [](const SolidBandReach& before, const SolidBandReach& next) {
                               return next.low < before.low || next.high < before.high;
                           }) == surface.solidBands.end();
    BoundSurfaceHeights(surface);
}

int CurvedSurfaceObject::ContactQuery(const FixedVector& position, const FixedVector& direction,
                                      ContactQueryRecord& record, SurfaceBump* bump)
{
    if (curves.empty() || !world || BeyondEndLines(*this, position))
        return 0;
    return QueryBetweenEndLines(*this, position, direction, record, bump);
}

void CurvedSurfaceObject::ContactQueries(ContactQueryRecord* const* records, int count)
{
    if (curves.empty() || !world)
        return;
    for (int i = 0; i < count; i++) {
        ContactQueryRecord& record = *records[i];
        if (!BeyondEndLines(*this, record.queryPosition))
            QueryBetweenEndLines(*this, record.queryPosition, record.queryDirection, record, nullptr);
    }
}
