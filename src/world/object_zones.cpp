// Speed zones (oriented rectangles: pit-lane limits and light zones) and
// start grids (the start places of a configuration, straight back from the
// grid's position or along a curve).
#include <cmath>

#include "world/local.h"

namespace {

// The start grid of this site's oldest world files stores fewer rows than
// the grid holds: such a grid has sixteen.
constexpr char SixteenRowGridSite[] = "BN";
constexpr uint8_t SixteenRows = 16;

// Rounds to the nearest 1/65536 of a metre, so 1.5 m becomes 98304.
int32_t MetresToFixed(double metres) { return RoundToInt32(metres * 65536.0); }

// The derivative of the cubic at s (16.16 product rule), per unit s.
int32_t CubicSlope(const Cubic& c, int32_t s)
{
    // Works out 3as² + 2bs + c with s as a 16.16 fraction. At s = 32768 (one half) s2 is 16384
    // (one quarter), which gives 0.75a + b + c.
    const int32_t s2 = Mul16(s, s);
    return Mul16(3 * c.a, s2) + Mul16(2 * c.b, s) + c.c;
}

void SinCos(float radians, double& s, double& c) { ComputeSinCos(double(radians), s, c); }

} // namespace

// ---------------------------------------------------------------------------
// Speed zones.

bool SpeedZoneObject::Load(RecordReading& in)
{
    // The fields are read in exactly the order Save writes them; a change to one needs the same
    // change to the other.
    DataFile& r = in.reader;
    zoneFlags = ReadInt(r);
    speedLimit = static_cast<uint8_t>(ReadByte(r));
    for (uint8_t& b : kept)
        b = static_cast<uint8_t>(ReadByte(r));
    heading = ReadFloat(r);
    keptFloat = ReadFloat(r);
    halfFirst = ReadFloat(r);
    halfSecond = ReadFloat(r);
    // These two fields are in the file only when the flag is set, so the flags must be read first
    // and Save must test the same bit.
    if (zoneFlags & ZoneFlagLightZone) {
        ReadVector(reference, r);
        referenceFloat = ReadFloat(r);
    }
    return true;
}

void SpeedZoneObject::Save(DataFile& writer) const
{
    // The listed bit is masked out of the written copy only; the object keeps it.
    WriteInt(writer, zoneFlags & ~ZoneFlagListed);
    WriteByte(writer, speedLimit);
    for (uint8_t b : kept)
        WriteByte(writer, b);
    WriteFloat(writer, heading);
    WriteFloat(writer, keptFloat);
    WriteFloat(writer, halfFirst);
    WriteFloat(writer, halfSecond);
    if (zoneFlags & ZoneFlagLightZone) {
        WriteVector(reference, writer);
        WriteFloat(writer, referenceFloat);
    }
}

void SpeedZoneObject::Init()
{
    // The sine, cosine and corner distance are not stored in the file. Holds depends on the first
    // two, so Init has to run again after the heading or the half sizes change.
    SetPointBounds(*this);
    double s, c;
    SinCos(heading, s, c);
    sine = static_cast<float>(s);
    cosine = static_cast<float>(c);
    // The squared distance from the centre to a corner: halves of 3 and 4 m give 25.
    cornerSquared = halfFirst * halfFirst + halfSecond * halfSecond;
}

bool SpeedZoneObject::Holds(Fixed px, Fixed py) const
{
    // The offset from the centre is turned into the rectangle's own axes. With heading 0 the
    // cosine is 1 and the sine 0, so dx is held against halfFirst and dy against halfSecond. Both
    // comparisons are strict: a point exactly on an edge is outside, and a zone with a zero half
    // size holds nothing. Height plays no part.
    const float dx = FixedToMetres(px - x), dy = FixedToMetres(py - y);
    return std::fabs(dx * cosine + dy * sine) < halfFirst && std::fabs(dy * cosine - dx * sine) < halfSecond;
}

// ---------------------------------------------------------------------------
// Start grids.

bool StartGridObject::Load(RecordReading& in)
{
    DataFile& r = in.reader;
    gridFlags = ReadInt(r);
    columns = static_cast<uint8_t>(ReadByte(r));
    rows = static_cast<uint8_t>(ReadByte(r));
    straightRows = static_cast<uint8_t>(ReadByte(r));
    kept = static_cast<uint8_t>(ReadByte(r));
    heading = ReadFloat(r);
    height = ReadFloat(r);
    width = ReadFloat(r);
    spacing = ReadFloat(r);
    stagger = ReadFloat(r);
    // A straight grid has no end in its record; these zeros stand until Init works the end out
    // from the rows.
    endX = endY = Fixed(0);
    endHeading = 0;
    if (gridFlags & GridFlagCurved) {
        endX = Fixed(ReadInt(r));
        endY = Fixed(ReadInt(r));
        endHeading = ReadFloat(r);
    }
    // The stored row count has been read above in either case, so the fields after it stay in
    // step; only its value is replaced.
    if (in.version <= OldestWorldVersion && SameNameAscii(in.siteCode, SixteenRowGridSite, sizeof SixteenRowGridSite))
        rows = SixteenRows;
    // Places are found by dividing by the column count, so a grid without columns is refused here.
    if (columns == 0)
        return in.Fail("a start grid has no columns");
    return true;
}

void StartGridObject::Save(DataFile& writer) const
{
    WriteInt(writer, gridFlags);
    WriteByte(writer, columns);
    WriteByte(writer, rows);
    WriteByte(writer, straightRows);
    WriteByte(writer, kept);
    WriteFloat(writer, heading);
    WriteFloat(writer, height);
    WriteFloat(writer, width);
    WriteFloat(writer, spacing);
    WriteFloat(writer, stagger);
    // Init also fills in the end of a straight grid, but that is derived from the rows and is not
    // written.
    if (gridFlags & GridFlagCurved) {
        WriteInt(writer, endX.raw);
        WriteInt(writer, endY.raw);
        WriteFloat(writer, endHeading);
    }
}

// The grid's far end and curve from its position; the positions wrap as
// every 16.16 sum does (a damaged file's grid may lie at the range's edge).
void StartGridObject::Init()
{
    SetPointBounds(*this);
    double s, c;
    SinCos(heading, s, c);
    // Heading 0 points along +y and a growing heading turns towards -x: the unit vector is (-sin,
    // cos).
    forward = MakeFixedVector(RoundToInt32(-s * 65536.0), RoundToInt32(c * 65536.0), 0);
    if (gridFlags & GridFlagCurved) {
        // The curve begins where the straight rows stop: 3 straight rows at 8 m put its start 24 m
        // behind the grid's position.
        const double back = double(straightRows) * spacing;
        curveStartX = Fixed(WrapSub(x.raw, MetresToFixed(back * -s)));
        curveStartY = Fixed(WrapSub(y.raw, MetresToFixed(back * c)));
    } else {
        // A straight grid ends its full row count behind the position with the same heading, so
        // the cubics below are set up the same way for both kinds.
        endHeading = heading;
        const double back = double(rows) * spacing;
        endX = Fixed(WrapSub(x.raw, MetresToFixed(back * -s)));
        endY = Fixed(WrapSub(y.raw, MetresToFixed(back * c)));
        curveStartX = x;
        curveStartY = y;
    }
    // The distance between the two ends scales the unit directions into the cubics' end slopes.
    // The far end is passed first, so the parameter runs from the far end at 0 to the curve's
    // start at 65536; GetGridPosition counts on that direction.
    const int32_t q = IntLength2(WrapSub(curveStartX.raw, endX.raw), WrapSub(curveStartY.raw, endY.raw));
    double es, ec;
    SinCos(endHeading, es, ec);
    const int32_t endForwardX = RoundToInt32(-es * 65536.0), endForwardY = RoundToInt32(ec * 65536.0);
    SetCubic(curveX, endX.raw, curveStartX.raw, Mul16(endForwardX, q), Mul16(forward.x.raw, q));
    SetCubic(curveY, endY.raw, curveStartY.raw, Mul16(endForwardY, q), Mul16(forward.y.raw, q));
}

namespace {

// Keeps the divisions by the column count defined for a grid that did not come through Load.
int GridColumns(const StartGridObject& grid) { return grid.columns > 0 ? grid.columns : 1; }

// Whether a grid row stands in the grid's curved part, past its straight rows.
bool InCurvedRows(const StartGridObject& grid, int row)
{
    // Rows count from 0: with 3 straight rows, rows 0 to 2 are straight and row 3 is the first on
    // the curve.
    return (grid.gridFlags & GridFlagCurved) && row >= grid.straightRows;
}

} // namespace

void GetGridPosition(const StartGridObject& grid, int n, FixedVector& point, float& heading)
{
    const int columns = GridColumns(grid);
    // Places fill one row after another: with 2 columns, n = 5 is row 2, column 1. The number must
    // not be negative, and it is not checked against the grid's rows.
    const int row = n / columns, column = n % columns;
    double across = 0;
    // The columns spread evenly over the width about the centre line: 3 columns over 6 m stand at
    // -3, 0 and 3, or 3, 0 and -3 when mirrored. A single column stays on the centre line, which
    // also avoids dividing by zero.
    if (columns > 1) {
        const float e = float(column) / float(columns - 1);
        across = (grid.gridFlags & GridFlagMirrored) ? grid.width * (0.5f - e) : grid.width * (e - 0.5f);
    }
    if (InCurvedRows(grid, row)) {
        // The straight distance between the ends stands in for the curve's length, and each row
        // steps back from the curve's start. With u = 40, spacing 8 and 3 straight rows, row 3 in
        // column 0 gets v = 65536 and row 5 gets 24 / 40, which is 39322.
        const double u = FixedDistanceXY({grid.curveStartX, grid.curveStartY, Fixed(0)}, {grid.endX, grid.endY, Fixed(0)});
        const double along = u - double(grid.spacing) * (row - grid.straightRows) - double(column) * grid.stagger;
        // When both ends coincide there is no length to divide by, and the place falls on the far
        // end.
        const int32_t v = u > 0 ? RoundToInt32(along / u * 65536.0) : 0;
        // Forward is (-sin, cos), so negating the x slope before the arctangent gives back the
        // heading.
        const double a = ComputeAtan2(-double(CubicSlope(grid.curveX, v)), double(CubicSlope(grid.curveY, v)));
        double s, c;
        ComputeSinCos(a, s, c);
        // The sideways offset goes along (cos, sin), at right angles to forward. The height is
        // left at 0 for the caller to settle.
        point = MakeFixedVector(WrapAdd(EvaluateCubic(grid.curveX, v), MetresToFixed(across * c)),
                                WrapAdd(EvaluateCubic(grid.curveY, v), MetresToFixed(across * s)), 0);
        heading = static_cast<float>(a);
        return;
    }
    double s, c;
    SinCos(grid.heading, s, c);
    // Negative, as places lie behind the position: row 2 at 8 m spacing, column 1 with 4 m
    // stagger, gives -20 m along forward.
    const double back = -(double(row) * grid.spacing) - double(column) * grid.stagger;
    point = MakeFixedVector(WrapAdd(WrapAdd(grid.x.raw, MetresToFixed(back * -s)), MetresToFixed(across * c)),
                            WrapAdd(WrapAdd(grid.y.raw, MetresToFixed(back * c)), MetresToFixed(across * s)), 0);
    heading = grid.heading;
}

float GetGridHeading(const StartGridObject& grid, int n)
{
    // On the curve the heading differs from row to row, so the whole place is worked out for it;
    // straight rows share the grid's own heading.
    if (InCurvedRows(grid, n / GridColumns(grid))) {
        FixedVector point;
        float heading = 0;
        GetGridPosition(grid, n, point, heading);
        return heading;
    }
    return grid.heading;
}
