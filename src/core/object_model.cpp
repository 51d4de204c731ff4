// Object model records: clearing, reading with every count and index
// checked, the read-time fix-ups, and writing.
#include <climits>
#include <cmath>
#include <cstring>

#include "core/local.h"

namespace {

// A model record's fixed part before its level distances.
constexpr int RecordHeadBytes = 24;
// What follows the distances up to the cell grid's counts.
constexpr int RecordMiddleBytes = 32;
// Stored sizes on file, not sizeof the structs: a cell is 4 colour and flag bytes, 10 code bytes
// and a 2-byte mapping. Each constant must equal what its read loop consumes, since the space
// checks multiply it by a count.
constexpr int CellBytes = 16;
// Four single bytes, two of them skipped, and three 4-byte coordinates.
constexpr int PointBytes = 16;
constexpr int TriangleBytes = 12;
constexpr int TextureBytes = 20;
constexpr int SurfaceBytes = 24;
// 16 name bytes, 4 single bytes, 4 range values and 2 surface indexes: 16 + 4 + 16 + 8 = 44.
constexpr int MappingBytes = 44;
// Texture indexes are one byte.
constexpr int MaxModelTextures = 256;
// A record may not hold more surfaces or mappings than a 16-bit count.
constexpr int MaxModelSurfaces = 65535;

// One record being read: the stream, the containing file's version and
// the first reason it was refused.
struct ModelReading {
    DataFile& reader;
    int version;
    const char* error = nullptr;

    // Always returns false, so a check can record its reason and leave in one statement. Later
    // calls while the record is being abandoned don't replace the first reason.
    bool Fail(const char* why)
    {
        if (!error)
            error = why;
        return false;
    }
    // Whether count records of size bytes can still be read.
    bool Fits(int64_t count, int64_t size)
    {
        if (!DataFileHolds(reader, count, size))
            return Fail("count runs past the end of the file");
        return true;
    }
};

// The cast gives 0 to 65535 whatever the sign of the short, so a stored 0xFFFF is a count of 65535
// and not -1.
uint16_t ReadWord(DataFile& reader)
{
    return static_cast<uint16_t>(ReadShort(reader));
}

Fixed ReadFixed(DataFile& reader)
{
    return Fixed(ReadInt(reader));
}

void ReadFixedVector(DataFile& reader, FixedVector& v)
{
    v.x = ReadFixed(reader);
    v.y = ReadFixed(reader);
    v.z = ReadFixed(reader);
}

// The 24-byte name is zeroed first, so it stays terminated even when all 16 stored characters are
// used: 4 + 16 leaves four zero bytes. With flag bit 0 set and the car code "abc", a stored "door"
// becomes "abc_door". SetModelCarCode must therefore have run before such a record is read.
void ReadTexture(ModelReading& r, ModelTexture& texture)
{
    texture.flags = static_cast<uint8_t>(ReadByte(r.reader));
    for (uint8_t& b : texture.carried)
        b = static_cast<uint8_t>(ReadByte(r.reader));
    char stored[16];
    ReadBlock(r.reader, stored, 16);
    std::memset(texture.name, 0, sizeof texture.name);
    if (texture.flags & 1) {
        std::memcpy(texture.name, ModelCarCode, 3);
        texture.name[3] = '_';
        std::memcpy(texture.name + 4, stored, 16);
    } else {
        std::memcpy(texture.name, stored, 16);
    }
}

// The name may fill all 16 bytes without a terminator, so comparisons pass the length. The texture
// and orientation are taken as stored and only checked later by CheckModelIndexes.
void ReadSurface(ModelReading& r, ModelSurface& surface)
{
    ReadBlock(r.reader, surface.name, 16);
    surface.flags = static_cast<uint8_t>(ReadByte(r.reader));
    surface.orientation = static_cast<uint8_t>(ReadByte(r.reader));
    surface.texture = static_cast<uint8_t>(ReadByte(r.reader));
    surface.sky = static_cast<uint8_t>(ReadByte(r.reader));
    surface.scaleS = static_cast<uint8_t>(ReadByte(r.reader));
    surface.scaleT = static_cast<uint8_t>(ReadByte(r.reader));
    surface.offsetS = static_cast<uint8_t>(ReadByte(r.reader));
    surface.offsetT = static_cast<uint8_t>(ReadByte(r.reader));
    // The material link has no stored form and starts empty.
    surface.material = nullptr;
}

// Kind and both surface indexes are stored unchecked here; CheckModelIndexes refuses bad ones
// before anything follows them.
void ReadMapping(ModelReading& r, TextureMapping& mapping)
{
    ReadBlock(r.reader, mapping.name, 16);
    mapping.kind = static_cast<uint8_t>(ReadByte(r.reader));
    mapping.carried = static_cast<uint8_t>(ReadByte(r.reader));
    mapping.mark = static_cast<uint8_t>(ReadByte(r.reader));
    mapping.rotation = static_cast<int8_t>(ReadByte(r.reader));
    mapping.sMin = ReadInt(r.reader);
    mapping.sMax = ReadInt(r.reader);
    mapping.tMin = ReadInt(r.reader);
    mapping.tMax = ReadInt(r.reader);
    mapping.surface[0] = ReadInt(r.reader);
    mapping.surface[1] = ReadInt(r.reader);
}

// Every index the drawing and collision builders follow must land inside
// its table: point references, cell columns, the mappings of the cells that
// triangles use, the surfaces of mappings, the textures and orientations of
// surfaces.
bool CheckModelIndexes(ModelReading& r, const ObjectModel& model)
{
    const int pointCount = static_cast<int>(model.points.size());
    const int columns = model.grid.columns;
    // Marks the columns that triangles name. A column no triangle uses may hold a mapping index
    // outside the table without the record being refused.
    std::vector<uint8_t> columnUsed(size_t(columns), 0);
    for (const ModelTriangle& t : model.triangles) {
        for (uint16_t reference : t.points) {
            // The mask drops the twin bit: reference 0x8005 is point 5 on its mirrored side, so
            // the table needs at least 6 points.
            if ((reference & PointIndexMask) >= pointCount)
                return r.Fail("triangle names a point outside the table");
        }
        // A grid can have columns but no rows, and then no cell exists for the triangle. This test
        // must also come before the write to columnUsed below.
        if (t.column >= columns || model.grid.rows == 0)
            return r.Fail("triangle names a cell column outside the grid");
        columnUsed[t.column] = 1;
    }
    const int mappingCount = static_cast<int>(model.mappings.size());
    for (int row = 0; row < model.grid.rows; row++) {
        for (int column = 0; column < columns; column++) {
            // Each row is a colour variant that may be chosen for the same triangles, so a used
            // column is checked in all rows. The mapping is unsigned and needs no lower bound.
            if (columnUsed[size_t(column)] && model.grid.At(row, column).mapping >= mappingCount)
                return r.Fail("cell names a mapping outside the table");
        }
    }
    const int surfaceCount = static_cast<int>(model.surfaces.size());
    for (const TextureMapping& m : model.mappings) {
        if (m.kind > 6)
            return r.Fail("mapping has an unknown projection");
        // These indexes are signed 32-bit values, so negative ones are refused too. Both sides
        // must be valid, even in a model that is not mirrored.
        if (m.surface[0] < 0 || m.surface[0] >= surfaceCount || m.surface[1] < 0 ||
            m.surface[1] >= surfaceCount)
            return r.Fail("mapping names a surface outside the table");
    }
    const int textureCount = static_cast<int>(model.textures.size());
    for (const ModelSurface& s : model.surfaces) {
        if (s.texture >= textureCount)
            return r.Fail("surface names a texture outside the table");
        if (s.orientation > 7)
            return r.Fail("surface has an unknown orientation");
    }
    return true;
}

// The fix-ups of older files and of kinds whose surfaces never reflect.
void ApplyModelFixUps(ObjectModel& model, int storedKind, int version)
{
    // Takes the stored kind because model.kind no longer tells 4 from 3. It follows texture and
    // surface indexes without testing them, so it must run after CheckModelIndexes has accepted
    // the record.
    if (storedKind == 1) {
        for (ModelSurface& s : model.surfaces) {
            if (SameNameAscii(s.name, "Disc", 16)) {
                // Scales are in 64ths, so 64 means a factor of 1, with no shift.
                s.scaleS = 64;
                s.scaleT = 64;
                s.offsetS = 0;
                s.offsetT = 0;
            }
        }
        for (ModelSurface& s : model.surfaces)
            s.flags |= 1;
    }
    // Files saved by SaveObjectModel carry version 251, so this branch is skipped when they are
    // read back; the corrected flags and colours are already in them.
    if (storedKind == 2 && version < 251) {
        for (ModelSurface& s : model.surfaces) {
            if (SameNameAscii(model.textures[s.texture].name, "Cromowheel2", 24) &&
                (SameNameAscii(s.name, "cromo", 16) || SameNameAscii(s.name, "top", 16)))
                s.flags |= 1;
        }
        if (!model.grid.cells.empty()) {
            GridCell& first = model.grid.cells[0];
            // The mapping is tested again here because CheckModelIndexes passes over columns that
            // no triangle uses. Once it is in range, its surface and that surface's texture are
            // known to be valid.
            if (SameNameAscii(first.code, "clock", 10) && first.mapping < model.mappings.size()) {
                const TextureMapping& m = model.mappings[first.mapping];
                const ModelSurface& s = model.surfaces[size_t(m.surface[0])];
                if (SameNameAscii(m.name, "center", 16) && SameNameAscii(s.name, "clock", 16) &&
                    SameNameAscii(model.textures[s.texture].name, "s_clock_n1", 24)) {
                    // Only the cell at row 0, column 0 is recoloured, and only when the cell code
                    // and the mapping, surface and texture names all match.
                    first.red = 180;
                    first.green = 180;
                    first.blue = 180;
                }
            }
        }
    }
    if (storedKind == 10) {
        for (ModelSurface& s : model.surfaces)
            s.flags |= 1;
    }
}

// What a model record's head says of the rest of the record.
struct ModelRecordHead {
    // Kept apart from the model because ApplyModelFixUps needs the value from the file.
    int storedKind = 0;  // as stored: 4 reads as 3, and the side rule follows it
    int pointCount = 0, triangleCount = 0, subCount = 0;
};

// The record's head: name, flags, kind and side rule, the level distances,
// the counts, the orientation and offset (a top-level model stands straight
// at its own place) and the colour grid.
bool ReadModelHead(ModelReading& r, ObjectModel& model, int topLevel, ModelRecordHead& head)
{
    DataFile& reader = r.reader;
    // The space check comes in two steps: the level count inside these 24 bytes decides how long
    // the next part is.
    if (!r.Fits(1, RecordHeadBytes))
        return false;
    ReadBlock(reader, model.name, 16);
    model.flags = ReadWord(reader);
    const int storedKind = ReadByte(reader);
    const int storedSide = ReadByte(reader);
    const int levels = ReadWord(reader);
    model.groupCount = ReadWord(reader);
    // Must precede the distance loop, which fills an array of four entries.
    if (levels < 1 || levels > MaxModelLevels)
        return r.Fail("level count is not 1 to 4");
    model.levelCount = static_cast<uint16_t>(levels);
    model.kind = static_cast<uint8_t>(storedKind == 4 ? 3 : storedKind);
    // A nonzero stored rule wins; zero picks a default by stored kind. For example, kind 4 with
    // rule 0 becomes kind 3 with rule 2, while a stored kind 3 with rule 0 gets rule 1.
    // WriteObjectModel stores the resolved rule, so the difference survives a rewrite.
    if (storedSide != 0)
        model.sideRule = static_cast<uint8_t>(storedSide);
    else if (storedKind == 2)
        model.sideRule = 3;
    else if (storedKind == 4 || storedKind == 10)
        model.sideRule = 2;
    else
        model.sideRule = 1;
    head.storedKind = storedKind;

    // With four levels this asks for 16 + 32 = 48 bytes. The 32 cover three counts, the mesh word,
    // four angles, the offset and the grid's two counts.
    if (!r.Fits(1, 4 * levels + RecordMiddleBytes))
        return false;
    // Clears the fraction of the 16.16 distance, leaving whole units: 0x00198000 (25.5) becomes
    // 0x00190000 (25).
    for (int i = 0; i < levels; i++)
        model.levelDistance[i] = static_cast<int32_t>(static_cast<uint32_t>(ReadInt(reader)) & 0xFFFF0000u);
    head.pointCount = ReadWord(reader);
    head.triangleCount = ReadWord(reader);
    head.subCount = ReadWord(reader);
    model.noOwnMesh = static_cast<uint8_t>(ReadShort(reader));
    model.pitch = static_cast<int16_t>(ReadShort(reader));
    model.roll = static_cast<int16_t>(ReadShort(reader));
    model.heading = static_cast<int16_t>(ReadShort(reader));
    model.angle4 = static_cast<int16_t>(ReadShort(reader));
    ReadFixedVector(reader, model.offset);
    // The stored values are read first in any case, to keep the stream in step, and then dropped.
    // The offset and angle4 keep what was stored.
    if (topLevel) {
        model.noOwnMesh = 0;
        model.pitch = 0;
        model.roll = 0;
        model.heading = 0;
    }
    if (!ReadCellGrid(model.grid, reader))
        return r.Fail("cell grid runs past the end of the file");
    return true;
}

// The points, the triangles and the per-group words (skipped).
bool ReadModelGeometry(ModelReading& r, ObjectModel& model, const ModelRecordHead& head)
{
    DataFile& reader = r.reader;
    // An index has 14 bits, so 16384 points use the numbers 0 to 16383 and one more could not be
    // referenced.
    if (head.pointCount > MaxModelPoints)
        return r.Fail("more points than references can name");
    if (!r.Fits(head.pointCount, PointBytes))
        return false;
    model.points.resize(size_t(head.pointCount));
    for (ModelPoint& p : model.points) {
        p.flags = static_cast<uint8_t>(ReadByte(reader));
        p.joint = static_cast<uint8_t>(ReadByte(reader));
        // Two spare bytes are read only to reach the position; WriteObjectModel puts zeros there.
        ReadByte(reader);
        ReadByte(reader);
        ReadFixedVector(reader, p.position);
    }
    if (!r.Fits(head.triangleCount, TriangleBytes))
        return false;
    model.triangles.resize(size_t(head.triangleCount));
    for (ModelTriangle& t : model.triangles) {
        t.flags = static_cast<uint8_t>(ReadByte(reader));
        t.part = static_cast<uint8_t>(ReadByte(reader));
        t.column = static_cast<uint8_t>(ReadByte(reader));
        t.smoothing = static_cast<uint8_t>(ReadByte(reader));
        // The signed cast matters: a stored 255 becomes -1, which means no level of detail.
        t.level = static_cast<int8_t>(ReadByte(reader));
        t.group = static_cast<uint8_t>(ReadByte(reader));
        for (uint16_t& reference : t.points)
            reference = ReadWord(reader);
    }
    // The words carry nothing the model keeps, but they must be consumed or the texture count
    // would be read from the wrong place. A group count of 0 skips nothing.
    if (!(model.flags & ModelFlagNoGroupWords)) {
        if (!r.Fits(model.groupCount, 4))
            return false;
        for (int g = 0; g < model.groupCount; g++)
            ReadInt(reader);
    }
    return true;
}

// One counted table of the record: its count, checked against the most
// the record can name and the bytes left, then each entry.
template <typename Entry, typename ReadEntry>
bool ReadCountedTable(ModelReading& r, std::vector<Entry>& table, int most, const char* tooMany, int entryBytes,
                      ReadEntry readEntry)
{
    // The count is itself four bytes, so its own space is checked before it is read.
    if (!r.Fits(1, 4))
        return false;
    const int count = ReadInt(r.reader);
    if (count > most)
        return r.Fail(tooMany);
    // Checked before the resize, so memory is only taken for entries the file can hold: 256
    // textures need 256 x 20 = 5120 bytes.
    if (!r.Fits(count, entryBytes))
        return false;
    table.resize(size_t(count));
    for (Entry& entry : table)
        readEntry(r, entry);
    return true;
}

// The textures, the surfaces and the texture mappings.
bool ReadModelTextureTables(ModelReading& r, ObjectModel& model)
{
    // The tables are stored in this order, and the && chain stops at the first one refused,
    // leaving the later ones unread.
    return ReadCountedTable(r, model.textures, MaxModelTextures, "more textures than surfaces can name",
                            TextureBytes, ReadTexture) &&
           ReadCountedTable(r, model.surfaces, MaxModelSurfaces, "too many surfaces", SurfaceBytes, ReadSurface) &&
           ReadCountedTable(r, model.mappings, MaxModelSurfaces, "too many mappings", MappingBytes, ReadMapping);
}

// The 32 part names of a record that carries them (files before version
// 249 name one part, "main").
bool ReadModelPartNames(ModelReading& r, ObjectModel& model)
{
    // 32 names of 8 bytes take 256 bytes, read as one block. For older files the 5 copied bytes
    // include the terminator, and the other 31 names stay empty from InitObjectModel.
    if (r.version >= 249) {
        if (!r.Fits(1, ModelPartCount * ModelPartNameLength))
            return false;
        ReadBlock(r.reader, model.partNames, ModelPartCount * ModelPartNameLength);
    } else {
        std::memcpy(model.partNames[0], "main", 5);
    }
    return true;
}

// Declared ahead because ReadSubModels and ReadModelBody call each other.
bool ReadModelBody(ModelReading& r, ObjectModel& model, int topLevel, int withPartNames, int depth);

// The nested sub-models, each a whole record one level deeper.
bool ReadSubModels(ModelReading& r, ObjectModel& model, int subCount, int depth)
{
    // The outermost record has depth 0, so depths 0 to 7 are accepted. A record at depth 7 may
    // exist but may not have sub-models: 7 + 1 reaches the limit of 8. This also bounds the
    // recursion.
    if (subCount > 0 && depth + 1 >= MaxModelDepth)
        return r.Fail("sub-models nest too deep");
    // The smallest record is its head, one distance and the middle part.
    if (!r.Fits(subCount, RecordHeadBytes + 4 + RecordMiddleBytes))
        return false;
    model.subModels.resize(size_t(subCount));
    for (ObjectModel& sub : model.subModels) {
        InitObjectModel(sub);
        // Sub-models keep their stored angles and mesh word, and no part names follow their
        // records. WriteObjectModel writes them the same way.
        if (!ReadModelBody(r, sub, 0, 0, depth + 1))
            return false;
    }
    return true;
}

// One whole record: read, checked, fixed up and sorted, then its
// sub-models.
bool ReadModelBody(ModelReading& r, ObjectModel& model, int topLevel, int withPartNames, int depth)
{
    // The steps follow the file order: head, geometry, tables, part names, sub-models. Checking,
    // fix-ups and sorting don't use the stream; they sit between because each relies on the one
    // before, with valid indexes first and final flags and scales before the sort.
    ModelRecordHead head;
    if (!ReadModelHead(r, model, topLevel, head) || !ReadModelGeometry(r, model, head) ||
        !ReadModelTextureTables(r, model))
        return false;
    // Catches a short read before the index checks judge values that never came from the file.
    if (r.reader.Overran())
        return r.Fail("record runs past the end of the file");
    if (!CheckModelIndexes(r, model))
        return false;
    ApplyModelFixUps(model, head.storedKind, r.version);
    SortModelTables(model);
    if (withPartNames && !ReadModelPartNames(r, model))
        return false;
    if (!ReadSubModels(r, model, head.subCount, depth))
        return false;
    // Asked again because the part names and sub-models were read after the first test.
    if (r.reader.Overran())
        return r.Fail("record runs past the end of the file");
    return true;
}

void WriteFixedVector(DataFile& writer, const FixedVector& v)
{
    WriteInt(writer, v.x.raw);
    WriteInt(writer, v.y.raw);
    WriteInt(writer, v.z.raw);
}

} // namespace

// Shared state: SetModelCarCode writes it and ReadTexture puts it in front of car-specific names.
// Three characters and a terminator.
char ModelCarCode[4] = {};

// Entries 0 to 3 are quarter turns and 4 to 7 their mirrored forms; the offsets keep results
// within 0 to 1. Entry 1 gives (v, 1 - u), so (0.25, 0.5) becomes (0.5, 0.75). CheckModelIndexes
// limits a surface's orientation to these eight.
const TextureOrientation TextureOrientations[8] = {
    {1, 0, 0, 1, 0, 0},   {0, 1, -1, 0, 0, 1}, {-1, 0, 0, -1, 1, 1}, {0, -1, 1, 0, 1, 0},
    {-1, 0, 0, 1, 1, 0},  {0, 1, 1, 0, 0, 0},  {1, 0, 0, -1, 0, 1},  {0, -1, -1, 0, 1, 1},
};

void SetModelCarCode(const char* code)
{
    // Longer codes are cut to three characters. The fourth byte stays zero because strncpy adds no
    // terminator when it fills its limit.
    std::memset(ModelCarCode, 0, sizeof ModelCarCode);
    std::strncpy(ModelCarCode, code, 3);
}

void InitObjectModel(ObjectModel& model)
{
    // Assigning a fresh record drops all tables and nested sub-models and restores the defaults.
    // The node and material links are plain pointers, so what they point to is left alone.
    model = ObjectModel{};
}

void FreeObjectModel(ObjectModel& model)
{
    model = ObjectModel{};
}

int ReadCellGrid(CellGrid& grid, DataFile& reader)
{
    // Cleared first and only filled once the counts are accepted, so a grid refused for its counts
    // is left empty rather than keeping old cells.
    grid = CellGrid{};
    if (DataFileBytesLeft(reader) < 4)
        return 0;
    int rows = ReadWord(reader);
    int columns = ReadWord(reader);
    // Needs 64 bits: 65535 x 65535 cells of 16 bytes is far above what an int holds. Zero rows or
    // columns are accepted and give an empty grid, which CheckModelIndexes refuses if the model
    // has triangles.
    int64_t count = int64_t(rows) * columns;
    if (count * CellBytes > DataFileBytesLeft(reader))
        return 0;
    grid.rows = rows;
    grid.columns = columns;
    grid.cells.resize(size_t(count));
    for (GridCell& cell : grid.cells) {
        cell.red = static_cast<uint8_t>(ReadByte(reader));
        cell.green = static_cast<uint8_t>(ReadByte(reader));
        cell.blue = static_cast<uint8_t>(ReadByte(reader));
        cell.flags = static_cast<uint8_t>(ReadByte(reader));
        ReadBlock(reader, cell.code, 10);
        cell.mapping = ReadWord(reader);
    }
    return reader.Overran() ? 0 : 1;
}

// The number of cells is not stored; ReadCellGrid takes rows x columns. The cells vector must hold
// exactly that many, or everything after the grid shifts.
void WriteCellGrid(const CellGrid& grid, DataFile& writer)
{
    WriteShort(writer, grid.rows);
    WriteShort(writer, grid.columns);
    for (const GridCell& cell : grid.cells) {
        WriteByte(writer, cell.red);
        WriteByte(writer, cell.green);
        WriteByte(writer, cell.blue);
        WriteByte(writer, cell.flags);
        WriteBlock(writer, cell.code, 10);
        WriteShort(writer, cell.mapping);
    }
}

// The model's earlier contents are dropped even if the read then fails. The error text is set only
// on failure. A caller that is itself nested passes its own depth so that its levels count towards
// the limit.
int ReadObjectModelRecord(ObjectModel& model, DataFile& reader, int version, int topLevel,
                          int withPartNames, int depth, const char*& error)
{
    InitObjectModel(model);
    ModelReading r{reader, version};
    if (!ReadModelBody(r, model, topLevel, withPartNames, depth)) {
        error = r.error ? r.error : "bad record";
        FreeObjectModel(model);
        return 0;
    }
    return 1;
}

int ReadObjectModel(ObjectModel& model, DataFile& reader, int version, int topLevel,
                    int withPartNames)
{
    const char* error = nullptr;
    if (ReadObjectModelRecord(model, reader, version, topLevel, withPartNames, 0, error))
        return 1;
    LogPrintf("ReadObjectModel : %s : model record", error);
    return 0;
}

int LoadObjectModel(ObjectModel& model, Screen* screen, const char* fileName, int topLevel,
                    const char** reason)
{
    InitObjectModel(model);
    DataFile reader;
    int version = 0;
    const char* error = LoadDataFile(reader, screen, fileName, ObjectModelMagic, version, ObjectModelVersion, false);
    // Whether the reader is open decides success here, not the returned text.
    if (!reader.IsOpen()) {
        if (reason != nullptr)
            *reason = error;
        return 0;
    }
    // A stand-alone file always carries part names in its outer record, as SaveObjectModel writes
    // them.
    int ok = ReadObjectModelRecord(model, reader, version, topLevel, 1, 0, error);
    // Closed before the result is examined, so success and failure both release the file.
    CloseDataFile(reader);
    if (!ok) {
        LogPrintf("LoadObjectModel : %s : %s", error, DisplayPath(fileName).c_str());
        if (reason != nullptr)
            *reason = error;
        return 0;
    }
    // Only the outer record loses the mirrored-twin flag; sub-models keep theirs. The cast brings
    // the inverted mask, widened to int, back to 16 bits.
    if (topLevel)
        model.flags &= static_cast<uint16_t>(~ModelFlagMirrorTwin);
    return 1;
}

// Field order and widths must match ReadModelBody step by step, because the record has no markers
// to find a lost place. Table counts come from the vectors, so they always agree with the entries
// written.
void WriteObjectModel(const ObjectModel& model, DataFile& writer, int withPartNames)
{
    WriteBlock(writer, model.name, 16);
    WriteShort(writer, model.flags);
    WriteByte(writer, model.kind);
    WriteByte(writer, model.sideRule);
    WriteShort(writer, model.levelCount);
    WriteShort(writer, model.groupCount);
    // The second bound keeps the loop inside the four-entry array. The reader accepts a level
    // count of 1 to 4 and expects exactly that many distances.
    for (int i = 0; i < model.levelCount && i < MaxModelLevels; i++)
        WriteInt(writer, model.levelDistance[i]);
    // These three counts are stored as 16-bit words, and the reader also refuses more than 16384
    // points.
    WriteShort(writer, static_cast<int>(model.points.size()));
    WriteShort(writer, static_cast<int>(model.triangles.size()));
    WriteShort(writer, static_cast<int>(model.subModels.size()));
    WriteShort(writer, model.noOwnMesh);
    WriteShort(writer, model.pitch);
    WriteShort(writer, model.roll);
    WriteShort(writer, model.heading);
    WriteShort(writer, model.angle4);
    WriteFixedVector(writer, model.offset);
    WriteCellGrid(model.grid, writer);
    for (const ModelPoint& p : model.points) {
        WriteByte(writer, p.flags);
        WriteByte(writer, p.joint);
        WriteByte(writer, 0);
        WriteByte(writer, 0);
        WriteFixedVector(writer, p.position);
    }
    for (const ModelTriangle& t : model.triangles) {
        WriteByte(writer, t.flags);
        WriteByte(writer, t.part);
        WriteByte(writer, t.column);
        WriteByte(writer, t.smoothing);
        WriteByte(writer, t.level);
        WriteByte(writer, t.group);
        for (uint16_t reference : t.points)
            WriteShort(writer, reference);
    }
    // Zeros fill the place of the words the reader skips, one for each group. The flag was written
    // above, so both sides decide alike.
    if (!(model.flags & ModelFlagNoGroupWords)) {
        for (int g = 0; g < model.groupCount; g++)
            WriteInt(writer, 0);
    }
    WriteInt(writer, static_cast<int>(model.textures.size()));
    for (const ModelTexture& t : model.textures) {
        WriteByte(writer, t.flags);
        WriteBlock(writer, t.carried, 3);
        // A car-specific name is stored without its car code and underscore.
        WriteBlock(writer, (t.flags & 1) ? t.name + 4 : t.name, 16);
    }
    WriteInt(writer, static_cast<int>(model.surfaces.size()));
    for (const ModelSurface& s : model.surfaces) {
        WriteBlock(writer, s.name, 16);
        WriteByte(writer, s.flags);
        WriteByte(writer, s.orientation);
        WriteByte(writer, s.texture);
        WriteByte(writer, s.sky);
        WriteByte(writer, s.scaleS);
        WriteByte(writer, s.scaleT);
        WriteByte(writer, s.offsetS);
        WriteByte(writer, s.offsetT);
    }
    WriteInt(writer, static_cast<int>(model.mappings.size()));
    for (const TextureMapping& m : model.mappings) {
        WriteBlock(writer, m.name, 16);
        WriteByte(writer, m.kind);
        WriteByte(writer, m.carried);
        // The mark is working data of the builders, so it is stored as zero whatever it holds now.
        WriteByte(writer, 0);
        WriteByte(writer, m.rotation);
        WriteInt(writer, m.sMin);
        WriteInt(writer, m.sMax);
        WriteInt(writer, m.tMin);
        WriteInt(writer, m.tMax);
        WriteInt(writer, m.surface[0]);
        WriteInt(writer, m.surface[1]);
    }
    // Part names sit between the mappings and the sub-models. The reader must be given the same
    // withPartNames, since nothing in the record says whether they are there.
    if (withPartNames)
        WriteBlock(writer, model.partNames, ModelPartCount * ModelPartNameLength);
    for (const ObjectModel& sub : model.subModels)
        WriteObjectModel(sub, writer, 0);
}

int SaveObjectModel(const ObjectModel& model, const char* fileName)
{
    DataFile writer;
    CreateDataFile(writer, nullptr, fileName, ObjectModelMagic, ObjectModelVersion);
    if (!writer.IsOpen())
        return 0;
    // Part names are included because LoadObjectModel expects them.
    WriteObjectModel(model, writer, 1);
    // The result of closing the file is the result of the save.
    return CloseDataFile(writer);
}
