// Curved drivable surfaces: the record, and the geometry Init derives from
// the two end profiles: the end lines, the across vectors, each curve's
// across and height cubics, the levels of detail and the bounds.
#include <algorithm>
#include <cmath>

#include "world/local.h"

namespace {

// Reads and writes a surface stretched between two end profiles, and turns it into curves that can
// be evaluated at any point along its length. Load fills the record and Save writes it back,
// always in the layout of version 251 onwards. Init then needs both end profiles: it derives the
// end lines and across vectors first, fits every curve against them, picks the row counts and
// finally samples rows for the bounds. EvaluateSurfaceRow and ContainsPoint use what Init left
// behind, so they mean nothing before it has run. Lengths are 16.16 fixed point, and the along
// parameter runs from 0 at the first end to 65536 at the second.
constexpr int32_t Metre = 65536;
// Sizes of one curve in the file, used to check a count before reading: four single bytes and four
// floats make 20. The older layout has two ints, two bytes, a short and four floats, which make
// 28.
constexpr int CurveBytes = 20;
constexpr int OldCurveBytes = 28;
constexpr int BandBytes = 8;
// Curves leave a profile at most this far from square (radians).
constexpr double CurveAngleLimit = 1.4451327;
// Level distances of a surface's rows: 64 m, 256 m, unlimited.
constexpr int32_t NearLevel = 0x400000, MiddleLevel = 0x1000000, FarLevel = 0x40000000;

// Both layouts end in the same four floats, but the leading fields differ in order and width. A
// kind above CurveStraight makes the result false, and Load then refuses the whole record.
bool ReadCurve(SurfaceCurve& c, DataFile& r, int version)
{
    if (version >= 251) {
        c.storedKind = static_cast<uint8_t>(ReadByte(r));
        c.curveFlags = static_cast<uint8_t>(ReadByte(r));
        c.endPoint[0] = static_cast<uint8_t>(ReadByte(r));
        c.endPoint[1] = static_cast<uint8_t>(ReadByte(r));
    } else {
        c.endPoint[0] = static_cast<uint8_t>(ReadInt(r));
        c.endPoint[1] = static_cast<uint8_t>(ReadInt(r));
        c.storedKind = static_cast<uint8_t>(ReadByte(r));
        c.curveFlags = static_cast<uint8_t>(ReadByte(r));
        // The short is read only to move past it; without this the four floats would start two
        // bytes early.
        ReadShort(r);
    }
    // The working kind starts as the stored one. FitSurfaceCurve may later change it, while
    // storedKind keeps what the file said.
    c.kind = c.storedKind;
    c.slope[0] = ReadFloat(r);
    c.angle[0] = ReadFloat(r);
    c.slope[1] = ReadFloat(r);
    c.angle[1] = ReadFloat(r);
    return c.storedKind <= CurveStraight;
}

bool ReadBands(CurvedSurfaceObject& s, RecordReading& in, int count)
{
    // The count is checked against the bytes left before the resize, so a damaged count fails here
    // and not in the allocation.
    if (!in.Fits(count, BandBytes))
        return in.Fail("a surface's bands run past the end of the file");
    s.bands.resize(size_t(count));
    for (SurfaceBand& band : s.bands) {
        if (!ReadSurfaceBand(band, in.reader))
            return in.Fail("a surface's bands run past the end of the file");
        // Bands refer to curves by index, so the curves must be loaded before this runs. With 4
        // curves the valid indices are 0 to 3.
        if (band.first >= s.curves.size() || band.second >= s.curves.size())
            return in.Fail("a surface band names a curve the surface lacks");
    }
    return true;
}

bool CurveCountFits(RecordReading& in, int count)
{
    if (count < 0 || count > MaxSurfaceCurves) {
        if (in.version < 251)
            WorldPrintError("NumCurves > MAX_V - physics may crash");
        return in.Fail("a surface holds more than 64 curves");
    }
    return true;
}


FixedVector ScaleAxis(const FixedVector& axis, int32_t length)
{
    return MakeFixedVector(Mul16(axis.x.raw, length), Mul16(axis.y.raw, length), 0);
}

FixedVector PlanPoint(const FixedVector& at, const FixedVector& axis, int32_t offset)
{
    return MakeFixedVector(WrapAdd(at.x.raw, Mul16(axis.x.raw, offset)), WrapAdd(at.y.raw, Mul16(axis.y.raw, offset)), 0);
}

int32_t PlanLength(const FixedVector& a, const FixedVector& b)
{
    return IntLength2(WrapSub(b.x.raw, a.x.raw), WrapSub(b.y.raw, a.y.raw));
}

// On an attached profile every point counts as an edge, whatever GetStripPointEdge would say.
bool OnEdge(const StripObject& end, int direction, int i)
{
    return (end.profileFlags & ProfileAttached) || GetStripPointEdge(end, direction, i) != 0;
}

} // namespace

// Fields must be read in exactly the order of the file's layout. Each count is checked before its
// vector is resized, and a false return leaves the record partly filled.
bool CurvedSurfaceObject::Load(RecordReading& in)
{
    DataFile& r = in.reader;
    surfaceFlags = static_cast<uint16_t>(ReadShort(r));
    unused = static_cast<int16_t>(ReadShort(r));
    int curveCount = 0, bandCount = 0;
    if (in.version >= 251) {
        direction[0] = static_cast<int16_t>(ReadShort(r));
        direction[1] = static_cast<int16_t>(ReadShort(r));
        end[0] = static_cast<int16_t>(ReadShort(r));
        end[1] = static_cast<int16_t>(ReadShort(r));
        areaCode = static_cast<uint8_t>(ReadByte(r));
        further = static_cast<uint8_t>(ReadByte(r));
        curveCount = ReadByte(r);
        bandCount = ReadByte(r);
        // The mask is present in the file only when the area code is nonzero; otherwise all 32
        // bits are set. Save tests the same condition, and the two must agree or every later field
        // shifts by four bytes.
        areaMask = areaCode != 0 ? static_cast<uint32_t>(ReadInt(r)) : 0xFFFFFFFFu;
        if (!CurveCountFits(in, curveCount) || !in.Fits(curveCount, CurveBytes))
            return false;
        curves.resize(size_t(curveCount));
        for (SurfaceCurve& c : curves)
            if (!ReadCurve(c, r, in.version))
                return in.Fail("a surface curve is of an unknown kind");
        if (!ReadBands(*this, in, bandCount))
            return false;
        segmentLength = ReadFloat(r);
        textureLength = ReadFloat(r);
        return true;
    }
    direction[0] = static_cast<int16_t>(ReadInt(r));
    end[0] = static_cast<int16_t>(ReadInt(r));
    direction[1] = static_cast<int16_t>(ReadInt(r));
    end[1] = static_cast<int16_t>(ReadInt(r));
    segmentLength = ReadFloat(r);
    textureLength = ReadFloat(r);
    curveCount = ReadInt(r);
    if (!CurveCountFits(in, curveCount) || !in.Fits(curveCount, OldCurveBytes))
        return false;
    curves.resize(size_t(curveCount));
    for (SurfaceCurve& c : curves)
        if (!ReadCurve(c, r, in.version))
            return in.Fail("a surface curve is of an unknown kind");
    bandCount = ReadInt(r);
    // The older layout stores the count as an int, but Save writes it as one byte, so 255 is the
    // most that can be written back.
    if (bandCount < 0 || bandCount > 255)
        return in.Fail("a surface's band count is out of range");
    if (!ReadBands(*this, in, bandCount))
        return false;
    areaCode = static_cast<uint8_t>(ReadByte(r));
    const int maskFlags = ReadByte(r);
    const uint32_t maskValue = static_cast<uint16_t>(ReadShort(r));
    // The older layout keeps one 16-bit value and two flags that say which halves of the mask
    // receive it. Flags 3 with value 0x0005 give 0x00050005; flags 2 give 0x00050000.
    areaMask = ((maskFlags & 1) ? maskValue : 0) | ((maskFlags & 2) ? maskValue << 16 : 0);
    further = static_cast<uint8_t>(ReadInt(r));
    ReadInt(r);
    return true;
}

void CurvedSurfaceObject::Save(DataFile& writer) const
{
    WriteShort(writer, surfaceFlags);
    WriteShort(writer, unused);
    WriteShort(writer, direction[0]);
    WriteShort(writer, direction[1]);
    WriteShort(writer, end[0]);
    WriteShort(writer, end[1]);
    WriteByte(writer, areaCode);
    WriteByte(writer, further);
    WriteByte(writer, static_cast<int>(curves.size()));
    WriteByte(writer, static_cast<int>(bands.size()));
    if (areaCode != 0)
        WriteInt(writer, static_cast<int32_t>(areaMask));
    for (const SurfaceCurve& c : curves) {
        // The stored kind is written, not the working one, so a curve that Init made straight
        // because of its edges keeps its own kind in the file. CurveOnePoint is masked out below
        // for the same reason: FitSurfaceCurve derives it afresh.
        WriteByte(writer, c.storedKind);
        WriteByte(writer, c.curveFlags & ~CurveOnePoint);
        WriteByte(writer, c.endPoint[0]);
        WriteByte(writer, c.endPoint[1]);
        WriteFloat(writer, c.slope[0]);
        WriteFloat(writer, c.angle[0]);
        WriteFloat(writer, c.slope[1]);
        WriteFloat(writer, c.angle[1]);
    }
    for (const SurfaceBand& band : bands)
        WriteSurfaceBand(band, writer);
    WriteFloat(writer, segmentLength);
    WriteFloat(writer, textureLength);
}

// Tests only the two end lines, each moved by the margin; the sides are not looked at. The first
// end uses d0Back because its outward side is opposite to that of the second end.
int CurvedSurfaceObject::ContainsPoint(Fixed px, Fixed py, Fixed margin) const
{
    return SideOfLine(px, py, p1, d1) <= margin.raw && SideOfLine(px, py, p0, d0Back) <= margin.raw;
}

// Gives one point per curve, in curve order, at along parameter t. The base point slides from p0
// to p1 while the across vector blends from e0 to e1. With across vectors of 4 m and 6 m in the
// same direction, t of one half gives 5 m, and a curve at across 0.5 lies 2.5 m from the base.
void EvaluateSurfaceRow(const CurvedSurfaceObject& s, int32_t t, std::vector<FixedVector>& points)
{
    points.resize(s.curves.size());
    const FixedVector d = s.p1 - s.p0, e = s.e1 - s.e0;
    const int32_t baseX = WrapAdd(s.p0.x.raw, Mul16(t, d.x.raw)), baseY = WrapAdd(s.p0.y.raw, Mul16(t, d.y.raw));
    const int32_t wx = WrapAdd(s.e0.x.raw, Mul16(t, e.x.raw)), wy = WrapAdd(s.e0.y.raw, Mul16(t, e.y.raw));
    for (size_t i = 0; i < s.curves.size(); i++) {
        const int32_t across = EvaluateCubic(s.curves[i].across, t);
        points[i] = MakeFixedVector(WrapAdd(baseX, Mul16(across, wx)), WrapAdd(baseY, Mul16(across, wy)),
                                    EvaluateCubic(s.curves[i].height, t));
    }
}

namespace {

// A point's offset on the far end profile, which faces the other way; it
// wraps as every 16.16 difference does (a damaged file's profile may reach
// the range's edge).
int32_t FarEndOffset(const StripObject& end, int direction, int i)
{
    return WrapSub(0, GetStripPointOffset(end, direction, i));
}

// The end widths: the offsets the curves reach at each end (lo and hi per
// end), widened by a metre on a side whose outermost curve may bulge.
void MeasureEndWidths(const CurvedSurfaceObject& surface, const StripObject& a, const StripObject& b, int32_t lo[2],
                      int32_t hi[2])
{
    const std::vector<SurfaceCurve>& curves = surface.curves;
    const int dir0 = surface.direction[0], dir1 = surface.direction[1];
    // The extremes start inverted so that the first curve replaces them.
    if (!curves.empty()) {
        lo[0] = lo[1] = INT32_MAX;
        hi[0] = hi[1] = INT32_MIN;
        for (const SurfaceCurve& c : curves) {
            const int32_t o0 = GetStripPointOffset(a, dir0, c.endPoint[0]), o1 = FarEndOffset(b, dir1, c.endPoint[1]);
            lo[0] = std::min(lo[0], o0);
            hi[0] = std::max(hi[0], o0);
            lo[1] = std::min(lo[1], o1);
            hi[1] = std::max(hi[1], o1);
        }
        // A side needs no extra room only if a single straight curve is outermost at both ends.
        // Two different curves, each outermost at one end, do not qualify, and the side is then
        // widened at both ends. The stored kind is used because FitSurfaceCurve has not yet
        // settled the working one.
        bool straightHi = false, straightLo = false;
        for (const SurfaceCurve& c : curves) {
            if (c.storedKind != CurveStraight)
                continue;
            const int32_t o0 = GetStripPointOffset(a, dir0, c.endPoint[0]), o1 = FarEndOffset(b, dir1, c.endPoint[1]);
            straightHi = straightHi || (o0 == hi[0] && o1 == hi[1]);
            straightLo = straightLo || (o0 == lo[0] && o1 == lo[1]);
        }
        for (int j = 0; j < 2; j++) {
            if (!straightHi)
                hi[j] = WrapAdd(hi[j], Metre);
            if (!straightLo)
                lo[j] = WrapSub(lo[j], Metre);
            // FitSurfaceCurve divides by the width, so it must not be zero. A lone straight curve
            // at 3 m gets the range 2 m to 4 m, which puts it at the middle of the width.
            if (lo[j] == hi[j]) {
                lo[j] = WrapSub(lo[j], Metre);
                hi[j] = WrapAdd(hi[j], Metre);
            }
        }
    }
}

// Fits one curve between its two strip points: its across fraction and
// height as cubics of the along parameter (straight along an edge, smooth
// in plan when its kind asks).
void FitSurfaceCurve(const CurvedSurfaceObject& s, SurfaceCurve& c, const StripObject& a, const StripObject& b,
                     const int32_t reference[2], const int32_t width[2])
{
    const int dir0 = s.direction[0], dir1 = s.direction[1];
    const int i0 = c.endPoint[0], i1 = c.endPoint[1];
    // Starting again from the stored kind and a cleared flag keeps a repeated Init from inheriting
    // the result of an earlier one.
    c.kind = c.storedKind;
    c.curveFlags = static_cast<uint8_t>(c.curveFlags & ~CurveOnePoint);
    // A curve that joins two edge points is made straight whatever its stored kind, and is marked
    // when both ends are the same world point.
    if (OnEdge(a, dir0, i0) && OnEdge(b, dir1, i1)) {
        c.kind = CurveStraight;
        FixedVector w0, w1;
        GetStripPointWorld(a, dir0, i0, w0);
        GetStripPointWorld(b, dir1, i1, w1);
        if (w0 == w1)
            c.curveFlags |= CurveOnePoint;
    }
    const int32_t o0 = GetStripPointOffset(a, dir0, i0), o1 = FarEndOffset(b, dir1, i1);
    // The across value is the offset from the reference side as a fraction of the width. For a
    // range of -4 m to 4 m, an offset of 2 m gives 0.75 from the low side, but -0.25 from the high
    // side, so negative values are normal.
    const int32_t s0 = Div16(int64_t(o0) - reference[0], width[0]), s1 = Div16(int64_t(o1) - reference[1], width[1]);
    const FixedVector from = PlanPoint(s.p0, s.e0, s0), to = PlanPoint(s.p1, s.e1, s1);
    if (c.kind != CurveSmoothPlan) {
        SetLinear(c.across, s0, s1);
    } else {
        const FixedVector chord = to - from;
        const int32_t along0 = WrapAdd(Mul16(chord.x.raw, s.d0.x.raw), Mul16(chord.y.raw, s.d0.y.raw));
        const int32_t along1 = WrapSub(0, WrapAdd(Mul16(chord.x.raw, s.d1.x.raw), Mul16(chord.y.raw, s.d1.y.raw)));
        const int32_t chordLength = PlanLength(from, to);
        // The limit is about 82.8 degrees, which holds the tangent below about 8; nearer to a
        // right angle it would grow without bound.
        const double theta0 = std::clamp(double(GetStripPointAngle(a, dir0, i0)) + c.angle[0], -CurveAngleLimit, CurveAngleLimit);
        const double theta1 = std::clamp(double(GetStripPointAngle(b, dir1, i1)) + c.angle[1], -CurveAngleLimit, CurveAngleLimit);
        const int64_t turn0 = RoundToInt32(chordLength * WorldTan(theta0));
        const int64_t turn1 = RoundToInt32(chordLength * WorldTan(theta1));
        // The end derivatives are per whole run of the along parameter, hence the tangent times
        // the chord length. Each is minus the sum of the chord's part along the end's axis and the
        // turn, over the width; along1 already carries its minus. A chord with 2 m along d0, no
        // turn and a width of 8 m starts at -0.25.
        SetCubic(c.across, s0, s1, Div16(-(int64_t(along0) + turn0), width[0]), Div16(int64_t(along1) - turn1, width[1]));
    }
    const int32_t h0 = GetStripPointHeight(a, dir0, i0), h1 = GetStripPointHeight(b, dir1, i1);
    if (c.kind == CurveStraight) {
        SetLinear(c.height, h0, h1);
    } else {
        FixedVector w0, w1;
        GetStripPointWorld(a, dir0, i0, w0);
        GetStripPointWorld(b, dir1, i1, w1);
        const double l = PlanLength(w0, w1);
        const double g0 = double(GetStripPointGradient(a, dir0, i0)) + c.slope[0];
        // The second profile faces the other way, so its gradient is subtracted where the first
        // one's is added. Multiplying by the plan length turns a gradient into a height
        // derivative: 0.05 over 100 m gives 5 m.
        const double g1 = double(c.slope[1]) - GetStripPointGradient(b, dir1, i1);
        SetCubic(c.height, h0, h1, RoundToInt32(l * g0), RoundToInt32(l * g1));
    }
}

// Levels of detail: rows of about the segment length.
void SetSurfaceLevels(CurvedSurfaceObject& surface)
{
    // The length is brought from 16.16 to metres first. A segment length of zero or less would
    // spoil the division, so it gives a single row step.
    const double rowsWanted = surface.segmentLength > 0 ? (surface.length / 65536.0) / surface.segmentLength : 1.0;
    const int n = std::clamp<int>(RoundToInt32(rowsWanted), 1, 4096);
    surface.levels[0].detail = static_cast<int16_t>(n);
    surface.levels[0].first = 1;
    surface.levelCount = 1;
    surface.levels[0].distance = FarLevel;
    if (n > 2) {
        surface.levels[0].distance = NearLevel;
        // The middle level exists only from 6 rows up. 40 rows give levels of 40, 20 and 10; 5
        // rows give just 5 and 1, where the lower bound of 1 replaces 5 / 4 only when the quotient
        // is zero, as for 3 rows.
        if (n / 2 > 2) {
            surface.levels[surface.levelCount].detail = static_cast<int16_t>(n / 2);
            surface.levels[surface.levelCount++].distance = MiddleLevel;
        }
        surface.levels[surface.levelCount].detail = static_cast<int16_t>(std::max(n / 4, 1));
        surface.levels[surface.levelCount++].distance = FarLevel;
    }
    surface.distanceLod = 0;
}

} // namespace

void CurvedSurfaceObject::Init()
{
    ListSurfaceSolidBands(*this);
    PlanSurfaceContact(*this);
    // These are reset before the check of the ends, so a surface lacking a profile is left with no
    // levels and a box collapsed to a point.
    lowest = highest = 0;
    levelCount = 0;
    for (LodLevel& level : levels)
        level = {};
    if (!ends[0] || !ends[1]) {
        SetBoxToPoint(*this);
        return;
    }
    StripObject& a = *ends[0];
    StripObject& b = *ends[1];
    // A shared profile: the second end takes the first's heading and points.
    if (surfaceFlags & SurfaceSharedProfile) {
        // An attached profile keeps its own shape, and the surface gives up the shared flag, which
        // Save then writes as cleared. Otherwise the copy changes the profile object itself, so
        // everything else using that profile sees it; it happens only when the point counts match.
        if (b.profileFlags & ProfileAttached) {
            surfaceFlags = static_cast<uint16_t>(surfaceFlags & ~SurfaceSharedProfile);
        } else if (b.points.size() == a.points.size()) {
            b.heading = a.heading;
            b.points = a.points;
        }
    }
    const int dir0 = direction[0], dir1 = direction[1];
    x = Fixed(static_cast<int32_t>((int64_t(a.x.raw) + b.x.raw) / 2));
    y = Fixed(static_cast<int32_t>((int64_t(a.y.raw) + b.y.raw) / 2));
    const FixedVector axis0 = HeadingAxis(a.heading), axis1 = HeadingAxis(b.heading);
    d0 = dir0 == 1 ? axis0 : -axis0;
    // The sign is opposite to that of d0 because the far profile faces the other way. Together
    // with the negation in FarEndOffset, this makes offsets at both ends count towards the same
    // side.
    d1 = dir1 == 1 ? -axis1 : axis1;
    d0Back = -d0;

    int32_t lo[2] = {}, hi[2] = {};
    if (!curves.empty())
        MeasureEndWidths(*this, a, b, lo, hi);

    // The two side lines; the shorter is the reference the across values count from.
    const FixedVector pos0{a.x, a.y, Fixed(0)}, pos1{b.x, b.y, Fixed(0)};
    const FixedVector lo0 = PlanPoint(pos0, d0, lo[0]), lo1 = PlanPoint(pos1, d1, lo[1]);
    const FixedVector hi0 = PlanPoint(pos0, d0, hi[0]), hi1 = PlanPoint(pos1, d1, hi[1]);
    const int32_t loLength = PlanLength(lo0, lo1), hiLength = PlanLength(hi0, hi1);
    length = static_cast<int32_t>((int64_t(loLength) + hiLength) / 2);
    // On equal lengths the high side is taken. The p0, p1 and reference offsets must all come from
    // the same side, or the across values would be measured from the wrong line.
    const bool loReference = loLength < hiLength;
    p0 = loReference ? lo0 : hi0;
    p1 = loReference ? lo1 : hi1;
    const int32_t reference[2] = {loReference ? lo[0] : hi[0], loReference ? lo[1] : hi[1]};
    // Widths wrap as every 16.16 difference does: a damaged file's profile
    // may span more than the 32-bit range.
    const int32_t width[2] = {WrapSub(hi[0], lo[0]), WrapSub(hi[1], lo[1])};
    e0 = ScaleAxis(d0, width[0]);
    e1 = ScaleAxis(d1, width[1]);
    startWidth = IntLength2(e0.x.raw, e0.y.raw);
    PlanSurfaceContact(*this);

    // Fitting reads p0, p1, the across vectors and the axes, so it has to follow all of the above.
    // Without curves the widths are zero, but then nothing is fitted and nothing is divided by
    // them.
    for (SurfaceCurve& c : curves)
        FitSurfaceCurve(*this, c, a, b, reference, width);
    BoundSurfaceSolidBands(*this);
    SetSurfaceLevels(*this);

    // Bounds from the rows of the first level.
    radius = 0;
    if (curves.empty()) {
        SetBoxToPoint(*this);
        centre = {x, y, Fixed(0)};
        return;
    }
    std::vector<FixedVector> row;
    std::vector<FixedVector> all;
    const int n = levels[0].detail;
    all.reserve(size_t(n + 1) * curves.size());
    // Both ends are included, so n steps give n + 1 rows. For n = 4 the parameter takes 0, 16384,
    // 32768, 49152 and 65536.
    for (int i = 0; i <= n; i++) {
        EvaluateSurfaceRow(*this, Div16(i, n), row);
        all.insert(all.end(), row.begin(), row.end());
    }
    boxMinX = boxMaxX = all[0].x.raw;
    boxMinY = boxMaxY = all[0].y.raw;
    lowest = highest = all[0].z.raw;
    for (const FixedVector& p : all) {
        boxMinX = std::min(boxMinX, p.x.raw);
        boxMaxX = std::max(boxMaxX, p.x.raw);
        boxMinY = std::min(boxMinY, p.y.raw);
        boxMaxY = std::max(boxMaxY, p.y.raw);
        lowest = std::min(lowest, p.z.raw);
        highest = std::max(highest, p.z.raw);
    }
    centre = MakeFixedVector(static_cast<int32_t>((int64_t(boxMinX) + boxMaxX) / 2),
                             static_cast<int32_t>((int64_t(boxMinY) + boxMaxY) / 2),
                             static_cast<int32_t>((int64_t(lowest) + highest) / 2));
    // Each square is below 2^62 (a point lies within half the range of the
    // centre on each axis), so the sum of three fits 64 bits unsigned.
    uint64_t largest = 0;
    for (const FixedVector& p : all) {
        const int64_t dx = int64_t(p.x.raw) - centre.x.raw, dy = int64_t(p.y.raw) - centre.y.raw,
                      dz = int64_t(p.z.raw) - centre.z.raw;
        largest = std::max(largest, uint64_t(dx * dx) + uint64_t(dy * dy) + uint64_t(dz * dz));
    }
    // The radius reaches the farthest sampled point from the box's centre, which can be less than
    // half the box's diagonal.
    radius = RoundToInt32(std::sqrt(double(largest)));
}
