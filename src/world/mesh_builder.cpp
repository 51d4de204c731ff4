// The mesh builder: rows of points laid out with texture coordinates from
// each band's world texture, triangles between consecutive rows coloured
// from the texture's colour map, vertices shared by texture and colour, and
// the result lit and grouped by material into a lit mesh.
#include "world/mesh_builder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "world/local.h"
#include "world/world_draw.h"

namespace {

// 1.0 in the 16.16 fixed point used for positions, normals and the fractions in columnEnds.
constexpr int32_t One = 65536;
constexpr int MaxBands = MaxBuilderPoints;  // a band has two points a row at least

// One laid-out point with its final texture coordinates. It holds no colour: the vertices made
// from it, one for each texture and colour that meet there, hang in a list starting at chain.
struct BuilderPoint {
    FixedVector position, direction;
    float u = 0, v = 0;
    int32_t chain = -1;  // first vertex of the point, -1 none
    int16_t texture = 0;
    int16_t part = 0;
};
// A vertex is identified within its point's chain by texture and colour together. The index stays
// -1 until FinishMeshBuild numbers the vertices, so triangles refer to the table slot until then.
struct BuilderVertex {
    int16_t texture = 0;
    int16_t part = 0;
    uint8_t colour[4] = {};
    FixedVector normal;
    int32_t next = -1;
    int32_t index = -1;  // the vertex's place in the result
};
struct BuilderTriangle {
    int32_t point[3] = {};
    int32_t vertex[3] = {};
    int16_t part = 0;
};
// The row positions are indexes into Builder.points. One copy of a row is columns + 1 consecutive
// points, so a start index is enough to reach them.
struct BandState {
    int32_t firstRowStart = 0;  // the band's points of the first row
    int32_t currentFirst = 0;   // this row: the copy that ends the previous texture repeat
    int32_t currentLast = 0;    // this row: the copy the next triangles start from
    int32_t previousStart = 0;  // the previous row's copy that triangles start from
    int32_t rowCounter = 0;     // for the texture repeat
    int32_t mapRow = 0;         // for the colour map row
    int16_t part = 0;
    int16_t columns = 1;        // quads across per row
};

// The one builder of the program. Its tables are fixed; a build
// allocates only its result. Lives for the whole run.
struct MeshBuilderRecord {
    // A copy of the caller's setup, but textures and lighting are still pointers to the caller's
    // data, which must stay alive until FinishMeshBuild returns.
    MeshBuildSetup setup;
    std::array<BandState, MaxBands> bands;
    std::vector<BuilderPart> parts;
    std::array<BuilderPoint, MaxBuilderPoints> points;
    std::array<BuilderVertex, MaxBuilderVertices> vertices;
    std::array<BuilderTriangle, MaxBuilderTriangles> triangles;
    // Numbers of table entries in use. Starting a build resets these and leaves the old points,
    // vertices and triangles to be overwritten.
    int pointCount = 0, vertexCount = 0, triangleCount = 0, rowsDone = 0, rowsDropped = 0;
    int dropReports = 0;  // log lines about rows left out, this build
};
// Shared by the functions below, so a build must be finished before the next one starts; two
// builds cannot be interleaved.
MeshBuilderRecord Builder;

const WorldTexture* BandTexture(int band)
{
    // An index outside the texture list gives null, which the rest of the builder treats as an
    // untextured band.
    const std::vector<WorldTexture>& list = *Builder.setup.textures;
    const int index = Builder.setup.bands[band].texture;
    return index >= 0 && size_t(index) < list.size() ? &list[size_t(index)] : nullptr;
}

// The material a band draws with: the texture's, fetched again by name
// with the override, the default for an untextured band.
Material* BandMaterial(const WorldTexture* texture)
{
    const WorldDrawHooks& hooks = GetWorldDrawHooks();
    if (!texture || !texture->textureName[0])
        return hooks.defaultMaterial();
    if (Builder.setup.materialOverride)
        return hooks.getMaterialTexture(texture->textureName, 0, 0, 0, nullptr);
    return texture->material ? texture->material : hooks.defaultMaterial();
}

int TextureColumns(const WorldTexture* t)
{
    // Column splits count only in colour map mode; otherwise a band is a single quad across.
    return t && Builder.setup.colourMapMode && !t->columnEnds.empty() ? static_cast<int>(t->columnEnds.size()) : 1;
}

// Parts by material, in band order.
void SetupBands()
{
    Builder.parts.clear();
    for (int b = 0; b < Builder.setup.bandCount; b++) {
        BandState& band = Builder.bands[size_t(b)];
        const WorldTexture* texture = BandTexture(b);
        band.columns = static_cast<int16_t>(TextureColumns(texture));
        // Without colour maps the bands share a single part with the default material, whatever
        // their textures are.
        if (!Builder.setup.colourMapMode) {
            if (Builder.parts.empty())
                Builder.parts.push_back({0, 0, GetWorldDrawHooks().defaultMaterial()});
            band.part = 0;
            continue;
        }
        Material* material = BandMaterial(texture);
        // Bands with the same material share a part: materials M, N, M give parts M, N and band
        // parts 0, 1, 0. The part's two flags come from the first band that uses the material.
        size_t found = 0;
        while (found < Builder.parts.size() && Builder.parts[found].material != material)
            found++;
        if (found == Builder.parts.size())
            Builder.parts.push_back({static_cast<uint8_t>(texture ? texture->special : 0),
                                     static_cast<uint8_t>(texture && (texture->flags & 0x08) ? 1 : 0), material});
        band.part = static_cast<int16_t>(found);
    }
}

// Rows per texture repeat of a band's texture.
int RowsPerRepeat(const WorldTexture* t)
{
    if (!t)
        return 1;
    // At least 1, because the result is used as a divisor. A repeat of 4 with factor 0.5 gives 2
    // rows; 1 with factor 0.25 rounds to 0 and becomes 1.
    return std::max(1, static_cast<int>(std::lround(double(t->repeat) * Builder.setup.textureFactor)));
}

// How many copies of the band's points the next row writes (2 at a seam
// of the texture repeat, but 1 on the first and on the last row).
int RowCopies(int b, bool firstRow, bool lastRow)
{
    const WorldTexture* t = BandTexture(b);
    if (!t || !t->textureName[0] || !Builder.setup.colourMapMode)
        return 1;
    // With 4 rows per repeat the seams fall where rowCounter is 0, 4, 8 and so on. The counter
    // starts at the band's rowOffset, so the first seam need not be the first row.
    if (Builder.bands[size_t(b)].rowCounter % RowsPerRepeat(t) != 0)
        return 1;
    return firstRow || lastRow ? 1 : 2;
}

int RowPointCount(bool firstRow, bool lastRow)
{
    // Must agree with what AddRow writes, because the room for a row is checked with this number
    // before any point is added.
    int count = 0;
    for (int b = 0; b < Builder.setup.bandCount; b++)
        count += RowCopies(b, firstRow, lastRow) * (Builder.bands[size_t(b)].columns + 1);
    return count;
}

void AddBuilderPoint(const FixedVector& position, const FixedVector& direction, float u, float v, int orientation,
                     int16_t texture, int16_t part)
{
    // There is no capacity check here: callers compare RowPointCount with the table size first.
    // The orientation then picks one of eight affine maps applied to u and v.
    BuilderPoint& p = Builder.points[size_t(Builder.pointCount++)];
    const TextureOrientation& o = TextureOrientations[std::clamp(orientation, 0, 7)];
    p.position = position;
    p.direction = direction;
    p.u = o.a * u + o.b * v + o.e;
    p.v = o.c * u + o.d * v + o.f;
    p.chain = -1;
    p.texture = texture;
    p.part = part;
}

FixedVector Between(const FixedVector& a, const FixedVector& b, int32_t fraction)
{
    // The difference is multiplied in 64 bits, so long spans do not overflow before the shift.
    // From 0 to 131072 with fraction 32768 the result is 65536, the halfway point.
    FixedVector out;
    for (int i = 0; i < 3; i++)
        out[i] = Fixed(static_cast<int32_t>(a[i].raw + ((int64_t(b[i].raw) - a[i].raw) * fraction >> 16)));
    return out;
}

// Lays out one row of every band (points and normals as the caller gives
// them), writing a repeat seam twice.
void AddRow(const FixedVector* row, const FixedVector* normals, bool firstRow, bool lastRow)
{
    for (int b = 0; b < Builder.setup.bandCount; b++) {
        BandState& band = Builder.bands[size_t(b)];
        const SurfaceBand& record = Builder.setup.bands[b];
        const WorldTexture* t = BandTexture(b);
        const int h = RowsPerRepeat(t);
        int levels = 0;
        const int width = t ? GetWorldSceneHooks().materialTextureSize(BandMaterial(t), &levels) : 0;
        // The size of one texel in texture coordinates, used to inset the band from the texture's
        // edges; the inset across is doubled when the texture has a single level. With width 64,
        // one level, scale 64 and no offset, u runs from 0.03125 to 0.96875.
        const float g = width > 0 ? 1.0f / float(width) : 0.0f;
        const float gu = levels == 1 ? 2 * g : g;
        const float u0 = gu + (t ? t->offsetS : 0) / 64.0f;
        const float du = (t ? t->scaleS : 64) / 64.0f - 2 * gu;
        const float v0 = g + (t ? t->offsetT : 0) / 64.0f;
        const float dv = (t ? t->scaleT : 64) / 64.0f - 2 * g;
        const int r = band.rowCounter % h;
        float vs[2];
        int copies = 0;
        // Asks with both row flags false, so the answer is whether this row is a seam at all. The
        // conditions below then leave out the copy that a first or last row does not need.
        if (RowCopies(b, false, false) == 2) {
            // The first copy closes the repeat before the seam and the second opens the next one.
            // With 4 rows per repeat, width 64, scale 64 and no offset, v falls from 0.984 at the
            // start to 0.742 one row later and 0.016 at the seam, where the second copy returns to
            // 0.984. A single shared copy would run the texture backwards across one row of quads.
            if (!firstRow)
                vs[copies++] = 1 - (v0 + dv);
            // The test on copies covers a row that is both first and last: it still gets one copy,
            // as RowCopies promises.
            if (!lastRow || copies == 0)
                vs[copies++] = 1 - v0;
        } else {
            vs[copies++] = 1 - (v0 + dv * float(r) / float(h));
        }
        const FixedVector& a = row[record.first];
        const FixedVector& c = row[record.second];
        // Normals come in pairs by band, so band 2 uses entries 4 and 5, while positions are
        // picked through record.first and record.second. Bands can therefore share a position and
        // still have different normals.
        const FixedVector& na = normals ? normals[2 * b] : FixedVector{};
        const FixedVector& nc = normals ? normals[2 * b + 1] : FixedVector{};
        const int orientation = t ? t->orientation : 0;
        for (int k = 0; k < copies; k++) {
            // With one copy both indexes are the same; at a seam they differ, and the triangles
            // behind and ahead of the row use different points.
            if (k == 0)
                band.currentFirst = Builder.pointCount;
            band.currentLast = Builder.pointCount;
            AddBuilderPoint(a, na, u0, vs[k], orientation, record.texture, band.part);
            // Only a textured band can have more than one column, so t is not null inside. The
            // inner points stop before the last column end, since the closing point at c stands
            // there: 3 columns write a, two inner points and c.
            if (band.columns > 1)
                for (int j = 0; j + 1 < band.columns; j++) {
                    const int32_t p = t->columnEnds[size_t(j)];
                    AddBuilderPoint(Between(a, c, p), Between(na, nc, p), float(p) / One * du + u0, vs[k],
                                    orientation, record.texture, band.part);
                }
            AddBuilderPoint(c, nc, u0 + du, vs[k], orientation, record.texture, band.part);
        }
        // Advances once per row, not per copy, or the seams would drift.
        band.rowCounter++;
    }
}

void NextRow()
{
    // Triangles of the coming row start from the last copy, which at a seam is the one where the
    // texture begins again.
    for (int b = 0; b < Builder.setup.bandCount; b++)
        Builder.bands[size_t(b)].previousStart = Builder.bands[size_t(b)].currentLast;
}

bool AllSmall(const FixedVector& v)
{
    // 256 units are 1/256 of a metre, about 4 mm, on each axis.
    return std::abs(v.x.raw) < 256 && std::abs(v.y.raw) < 256 && std::abs(v.z.raw) < 256;
}

// The vertex of the point for (texture, colour): found in its chain, or
// made with the normal its colour, its point or the triangle gives.
int32_t PointVertex(int32_t point, int16_t texture, const uint8_t colour[4], const FixedVector& triangleNormal)
{
    BuilderPoint& p = Builder.points[size_t(point)];
    // link points at the slot holding the next index, either the point's chain or the last
    // vertex's next, so the new vertex is appended with one assignment at the end. Appending keeps
    // the chain in creation order, which FinishMeshBuild relies on when it hands out stored light
    // values.
    int32_t* link = &p.chain;
    while (*link >= 0) {
        const BuilderVertex& v = Builder.vertices[size_t(*link)];
        // The normal is not compared. When it came from a triangle, the first triangle to make the
        // vertex decides it for later ones that share it.
        if (v.texture == texture && std::memcmp(v.colour, colour, 4) == 0)
            return *link;
        link = &Builder.vertices[size_t(*link)].next;
    }
    const int32_t index = Builder.vertexCount++;
    BuilderVertex& v = Builder.vertices[size_t(index)];
    v = {};
    v.texture = texture;
    v.part = p.part;
    std::memcpy(v.colour, colour, 4);
    if (colour[3] & ColourFlagUpward)
        v.normal = MakeFixedVector(0, 0, One);
    else if (p.direction.x.raw != 0 || p.direction.y.raw != 0 || p.direction.z.raw != 0)
        v.normal = p.direction;
    else
        v.normal = triangleNormal;
    *link = index;
    return index;
}

void AddTriangle(int32_t a, int32_t b, int32_t c, const uint8_t colour[4], int band)
{
    const FixedVector& pa = Builder.points[size_t(a)].position;
    const FixedVector e1 = Builder.points[size_t(b)].position - pa;
    const FixedVector e2 = Builder.points[size_t(c)].position - pa;
    // Drops a triangle when one of its three edges is shorter than the limit on all axes, as its
    // normal would be unreliable. This happens before PointVertex, so a dropped triangle leaves no
    // vertices behind and uses up no stored light value.
    if (AllSmall(e1) || AllSmall(e2) || AllSmall(e1 - e2))
        return;
    // The cross product in metres squared (16.16), then made a unit vector.
    auto cross = [](int32_t p, int32_t q, int32_t r, int32_t s) {
        return Fixed(static_cast<int32_t>((int64_t(p) * q - int64_t(r) * s) >> 16));
    };
    FixedVector normal{cross(e1.y.raw, e2.z.raw, e1.z.raw, e2.y.raw), cross(e1.z.raw, e2.x.raw, e1.x.raw, e2.z.raw),
                       cross(e1.x.raw, e2.y.raw, e1.y.raw, e2.x.raw)};
    NormaliseVector(normal);
    const int16_t texture = Builder.setup.bands[band].texture;
    BuilderTriangle& t = Builder.triangles[size_t(Builder.triangleCount++)];
    t.point[0] = a;
    t.point[1] = b;
    t.point[2] = c;
    for (int k = 0; k < 3; k++)
        t.vertex[k] = PointVertex(t.point[k], texture, colour, normal);
    t.part = Builder.bands[size_t(band)].part;
}

void PaletteColour(const WorldTexture& t, int entry, uint8_t out[4])
{
    const ColourRecord& c = t.palette[size_t(entry)];
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    // The flags travel as the fourth colour byte, so they take part in vertex matching and are
    // read back when the normal and the lighting are chosen.
    out[3] = c.flags;
}

// The triangles of one band between the previous row (A) and this one (B).
void EmitBandTriangles(int b, int32_t rowB)
{
    BandState& band = Builder.bands[size_t(b)];
    const WorldTexture* t = BandTexture(b);
    const int32_t rowA = band.previousStart;
    const int columns = band.columns;
    auto A = [&](int j) { return rowA + j; };
    auto B = [&](int j) { return rowB + j; };
    if (!Builder.setup.colourMapMode || !t) {
        // Outside colour map mode only a texture flagged as coloured draws, as one quad in its
        // single draw colour.
        if (t && (t->flags & TextureFlagColoured)) {
            const uint8_t colour[4] = {t->drawColour.r, t->drawColour.g, t->drawColour.b, t->drawColour.flags};
            AddTriangle(A(0), A(1), B(0), colour, b);
            AddTriangle(A(1), B(1), B(0), colour, b);
        }
        return;
    }
    // A texture without colour map rows or palette draws nothing (there is
    // no colour to give it).
    if (t->rows <= 0 || t->columnEnds.empty()) {
        band.mapRow++;
        return;
    }
    // The colour map starts over after its last row: with 3 rows, mapRow 0 to 4 reads rows 0, 1,
    // 2, 0, 1. This cycle is independent of the texture repeat.
    const int row = band.mapRow % t->rows;
    band.mapRow++;
    const int palette = static_cast<int>(t->palette.size());
    for (int j = 0; j < columns; j++) {
        const uint32_t entry = static_cast<uint32_t>(t->colourMap[size_t(row) * t->columnEnds.size() + size_t(j)]);
        uint8_t colour[4];
        if (Builder.setup.packed) {
            // A packed entry holds four palette indexes, one per byte, lowest byte first, for the
            // four triangles that leave out one corner of the quad. Triangles 0 and 2 fill the
            // quad split along A(j) to B(j + 1); 1 and 3 fill it along the other diagonal. An
            // entry with only bytes 0 and 2 set thus gives two colours and picks the first
            // diagonal.
            const int32_t corners[4][3] = {{A(j), A(j + 1), B(j + 1)},
                                           {A(j + 1), B(j + 1), B(j)},
                                           {B(j + 1), B(j), A(j)},
                                           {B(j), A(j), A(j + 1)}};
            for (int k = 0; k < 4; k++) {
                const int index = (entry >> (8 * k)) & 0xFF;
                // Skips unused bytes and keeps the palette read in range.
                if (index == NoPaletteEntry || index >= palette)
                    continue;
                PaletteColour(*t, index, colour);
                AddTriangle(corners[k][0], corners[k][1], corners[k][2], colour, b);
            }
        } else if (entry != uint32_t(NoPaletteEntry) && entry < uint32_t(palette)) {
            // An unpacked entry is one palette index for both halves of the quad.
            PaletteColour(*t, static_cast<int>(entry), colour);
            AddTriangle(A(j), A(j + 1), B(j), colour, b);
            AddTriangle(A(j + 1), B(j + 1), B(j), colour, b);
        }
    }
}

int RowTriangleCount()
{
    // An upper bound for one row, used to reserve room before emitting: a band of 3 columns counts
    // 12 in colour map mode, even if it is not packed or some triangles are dropped as too small.
    int count = 0;
    for (int b = 0; b < Builder.setup.bandCount; b++)
        count += Builder.setup.colourMapMode ? 4 * Builder.bands[size_t(b)].columns : 2;
    return count;
}

// The colours of a finished vertex: the next stored light value when the
// build has them, else the light of the world.
void LightBuiltVertex(LitVertex& out, const uint8_t colour[4], const FixedVector& normal, size_t& lightIndex)
{
    const std::vector<uint32_t>* lighting = Builder.setup.lighting;
    if (!lighting || lighting->empty()) {
        LightVertex(out, colour, normal, 0);
        return;
    }
    // Vertices beyond the stored list get no light at all. The index moves on before the unlit
    // test below, so an unlit vertex also uses up a value and those after it stay aligned.
    const uint32_t l = lightIndex < lighting->size() ? (*lighting)[lightIndex] : 0;
    lightIndex++;
    if (colour[3] & 1) {
        LightVertexUnlit(out, colour);
        return;
    }
    // The low three bytes are the base light for the three colour channels; the top byte holds
    // flags.
    const int base[3] = {int(l & 0xFF), int((l >> 8) & 0xFF), int((l >> 16) & 0xFF)};
    const WorldLightValues& light = MutableLoadedWorld.light;
    // Dot product of two 16.16 vectors, shifted back to 16.16. The sun is added only if the stored
    // flag allows it and the result is positive: d = 32768 with a sun level of 200 adds 100.
    const int64_t d = (int64_t(normal.x.raw) * light.lightDirection.x.raw +
                       int64_t(normal.y.raw) * light.lightDirection.y.raw +
                       int64_t(normal.z.raw) * light.lightDirection.z.raw) >> 16;
    if (((l >> 24) & StoredLightSun) && d > 0) {
        int sun[3];
        for (int c = 0; c < 3; c++)
            sun[c] = static_cast<int>(std::clamp<int64_t>((d * light.sunLevel[c]) >> 16, 0, 255));
        LightVertexTwo(out, colour, base, sun, 0);
    } else {
        LightVertexFlat(out, colour, base, 0);
    }
}

Vec3 FloatNormal(const FixedVector& n) { return {FixedToMetres(n.x), FixedToMetres(n.y), FixedToMetres(n.z)}; }

} // namespace

void StartMeshBuild(const MeshBuildSetup& setup, const FixedVector* firstRow, const FixedVector* firstNormals)
{
    // A build is StartMeshBuild with the first row, then EmitRow for the rowsExpected rows that
    // follow it, then FinishMeshBuild.
    Builder.setup = setup;
    Builder.setup.bandCount = std::clamp(setup.bandCount, 0, MaxBands);
    Builder.pointCount = Builder.vertexCount = Builder.triangleCount = Builder.rowsDone = Builder.rowsDropped = 0;
    Builder.dropReports = 0;
    for (int b = 0; b < Builder.setup.bandCount; b++) {
        BandState& band = Builder.bands[size_t(b)];
        band = {};
        // The offset moves both the texture seams and the colour map row, so a band can begin
        // partway through its pattern.
        band.rowCounter = band.mapRow = setup.bands[b].rowOffset;
    }
    SetupBands();
    if (RowPointCount(true, setup.rowsExpected == 0) > MaxBuilderPoints) {
        // If even the first row does not fit, the build carries on with no bands: later EmitRow
        // calls add nothing and FinishMeshBuild returns 0.
        Builder.setup.bandCount = 0;
        return;
    }
    AddRow(firstRow, firstNormals, true, setup.rowsExpected == 0);
    for (int b = 0; b < Builder.setup.bandCount; b++) {
        BandState& band = Builder.bands[size_t(b)];
        // firstRowStart is kept for the whole build so that a closing row can join back to it.
        band.firstRowStart = band.previousStart = band.currentLast;
    }
    Builder.rowsDone = 1;
}

void EmitRow(const FixedVector* points, const FixedVector* normals)
{
    // The first row is already counted in rowsDone. With rowsExpected 3 the calls see 1, 2 and 3,
    // and the third is the last row.
    const bool lastRow = Builder.rowsDone >= Builder.setup.rowsExpected;
    const int newPoints = points ? RowPointCount(false, lastRow) : 0;
    // Checked before anything changes, so a row is added whole or not at all. After a dropped row,
    // previousStart and the band counters still describe the last row that was accepted.
    if (Builder.pointCount + newPoints > MaxBuilderPoints ||
        Builder.triangleCount + RowTriangleCount() > MaxBuilderTriangles) {
        Builder.rowsDropped++;
        if (Builder.dropReports == 0) {
            Builder.dropReports++;
            LogPrintf("EmitRow : mesh builder full (%d points, %d triangles) : rows left out", MaxBuilderPoints,
                      MaxBuilderTriangles);
        }
        return;
    }
    for (int b = 0; b < Builder.setup.bandCount; b++) {
        if (points)
            continue;
        BandState& band = Builder.bands[size_t(b)];
        // A null row closes the surface onto the first row's points, without new ones. The first
        // row has a single copy per band, so both indexes are the same.
        band.currentFirst = band.currentLast = band.firstRowStart;
    }
    if (points)
        AddRow(points, normals, false, lastRow);
    // Uses the first copy of the new row, the one that ends the current texture repeat. It must
    // run before NextRow replaces previousStart.
    for (int b = 0; b < Builder.setup.bandCount; b++)
        EmitBandTriangles(b, Builder.bands[size_t(b)].currentFirst);
    Builder.rowsDone++;
    // Not done after the last row, as no triangles start from it.
    if (Builder.rowsDone <= Builder.setup.rowsExpected)
        NextRow();
}

MeshBuildCounts GetMeshBuildCounts()
{
    // These stay readable after FinishMeshBuild, until the next StartMeshBuild clears them.
    return {Builder.pointCount, Builder.triangleCount, Builder.vertexCount, Builder.rowsDropped, Builder.dropReports};
}

int FinishMeshBuild(LitMesh& out, const std::vector<uint32_t>* splits, int extraVertices)
{
    out.Free();
    // Vertices point by point along each chain, lit.
    std::vector<LitVertex> vertices;
    std::vector<int16_t> vertexPart;
    std::vector<std::array<uint8_t, 4>> vertexColour;
    // extraVertices only reserves room for the mid-points of splits; a wrong guess costs a
    // reallocation, not correctness.
    vertices.reserve(size_t(Builder.vertexCount + std::max(extraVertices, 0)));
    size_t lightIndex = 0;
    for (int p = 0; p < Builder.pointCount; p++) {
        BuilderPoint& point = Builder.points[size_t(p)];
        // This order, points first and then each chain, is the order in which stored light values
        // are consumed. Changing it would give vertices the wrong light.
        for (int32_t i = point.chain; i >= 0; i = Builder.vertices[size_t(i)].next) {
            BuilderVertex& v = Builder.vertices[size_t(i)];
            v.index = static_cast<int32_t>(vertices.size());
            LitVertex lit;
            lit.position = point.position;
            lit.normal = FloatNormal(v.normal);
            lit.u = point.u;
            lit.v = point.v;
            LightBuiltVertex(lit, v.colour, v.normal, lightIndex);
            vertices.push_back(lit);
            vertexPart.push_back(v.part);
            vertexColour.push_back({v.colour[0], v.colour[1], v.colour[2], v.colour[3]});
        }
    }
    std::vector<int32_t> triangles;
    std::vector<int16_t> trianglePart;
    for (int i = 0; i < Builder.triangleCount; i++) {
        const BuilderTriangle& t = Builder.triangles[size_t(i)];
        for (int k = 0; k < 3; k++)
            triangles.push_back(Builder.vertices[size_t(t.vertex[k])].index);
        trianglePart.push_back(t.part);
    }
    // Splits: the corner keeps its own small triangle between the two
    // mid-points of its edges; the rest of the triangle becomes two.
    if (splits) {
        // Split triangles that share an edge between the same two vertices also share its
        // mid-point, and only one light value is used for it. The pair is stored smaller index
        // first, so 7, 3 and 3, 7 find the same entry.
        std::vector<std::array<int32_t, 3>> cache;  // (vertex a, vertex b, mid-point)
        auto midPoint = [&](int32_t a, int32_t b) {
            const int32_t lo = std::min(a, b), hi = std::max(a, b);
            for (const auto& entry : cache)
                if (entry[0] == lo && entry[1] == hi)
                    return entry[2];
            const LitVertex& va = vertices[size_t(a)];
            const LitVertex& vb = vertices[size_t(b)];
            LitVertex m;
            for (int c = 0; c < 3; c++)
                m.position[c] = Fixed(static_cast<int32_t>((int64_t(va.position[c].raw) + vb.position[c].raw) / 2));
            m.u = (va.u + vb.u) / 2;
            m.v = (va.v + vb.v) / 2;
            FixedVector n{FixedFromMetres(va.normal.x + vb.normal.x), FixedFromMetres(va.normal.y + vb.normal.y),
                          FixedFromMetres(va.normal.z + vb.normal.z)};
            // Opposite normals cancel to zero and have no direction to normalise, so straight up
            // is used.
            if (n.x.raw == 0 && n.y.raw == 0 && n.z.raw == 0)
                n = MakeFixedVector(0, 0, One);
            NormaliseVector(n);
            m.normal = FloatNormal(n);
            // The mid-point takes the colour and part of a, the corner being split off, or that of
            // the first split to ask when the edge is shared.
            const std::array<uint8_t, 4> colour = vertexColour[size_t(a)];
            // lightIndex carries on from the built vertices, so the stored values for mid-points
            // follow theirs, in the order the splits create them.
            LightBuiltVertex(m, colour.data(), n, lightIndex);
            const int32_t index = static_cast<int32_t>(vertices.size());
            vertices.push_back(m);
            vertexPart.push_back(vertexPart[size_t(a)]);
            vertexColour.push_back(colour);
            cache.push_back({lo, hi, index});
            return index;
        };
        // Fixed before the loop, so a split can name only a built triangle, not one added by an
        // earlier split.
        const size_t original = trianglePart.size();
        for (uint32_t split : *splits) {
            // The low 16 bits are the triangle, the high bits the corner counted from 1:
            // 0x00020005 is triangle 5, corner index 1. Triangles count in the order AddTriangle
            // kept them, without those dropped as too small.
            const size_t t = split & 0xFFFF;
            const int corner = static_cast<int>(split >> 16) - 1;
            if (t >= original || corner < 0 || corner > 2)
                continue;
            // Taking the corners in cyclic order keeps the winding, so the three new triangles
            // face the same way as the old one.
            const int32_t c0 = triangles[t * 3 + size_t(corner)];
            const int32_t c1 = triangles[t * 3 + size_t((corner + 1) % 3)];
            const int32_t c2 = triangles[t * 3 + size_t((corner + 2) % 3)];
            const int32_t m1 = midPoint(c0, c1), m2 = midPoint(c0, c2);
            // The corner triangle takes the old slot, so the numbers of the other triangles hold
            // for later splits; the two remaining pieces go to the end.
            triangles[t * 3 + 0] = c0;
            triangles[t * 3 + 1] = m1;
            triangles[t * 3 + 2] = m2;
            for (int32_t index : {m1, c1, c2, m1, c2, m2})
                triangles.push_back(index);
            // One entry for each appended triangle, to keep trianglePart in step with triangles.
            trianglePart.push_back(trianglePart[t]);
            trianglePart.push_back(trianglePart[t]);
        }
    }
    // Regrouped by part, in part order.
    const int partCount = static_cast<int>(Builder.parts.size());
    std::vector<int32_t> newIndex(vertices.size(), -1);
    for (int part = 0; part < partCount; part++) {
        LitMeshPart record;
        record.material = Builder.parts[size_t(part)].material;
        record.flags = static_cast<uint8_t>((Builder.parts[size_t(part)].environment ? 1 : 0) |
                                            (Builder.parts[size_t(part)].second ? 2 : 0));
        // The part's vertices are placed before its triangles, which need their new indexes. A
        // triangle's corners come from one band and so lie in one part, which means none is still
        // -1 below.
        for (size_t i = 0; i < vertices.size(); i++)
            if (vertexPart[i] == part) {
                newIndex[i] = static_cast<int32_t>(out.vertices.size());
                out.vertices.push_back(vertices[i]);
                record.vertexCount++;
            }
        for (size_t t = 0; t < trianglePart.size(); t++)
            if (trianglePart[t] == part) {
                for (int k = 0; k < 3; k++)
                    out.triangles.push_back(newIndex[size_t(triangles[t * 3 + size_t(k)])]);
                record.triangleCount++;
            }
        // Parts without vertices are left out, so positions in out.parts can differ from those in
        // Builder.parts.
        if (record.vertexCount > 0)
            out.parts.push_back(record);
    }
    return out.triangles.empty() ? 0 : 1;
}
