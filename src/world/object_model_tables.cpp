// Object model tables: colour grid resolution, mirroring, driver-side
// swaps and clock textures.
#include <cstring>
#include <utility>

#include "world/local.h"

namespace {

// The dashboard clocks, by clock kind 1..6.
constexpr const char* ClockTextureNames[6] = {
    "s_clock", "s_clock_white", "s_clock_formula", "s_clock_n1", "s_clock_f3", "s_clock_kta",
};

// The built-in textures that the graphics code draws itself (the mirror,
// the clocks and the number plates): their mappings mirror as they are.
bool IsSpecialTextureName(const char* name)
{
    if (SameNameAscii(name, "s_mirr", 24) || SameNameAscii(name, "s_plate", 24) ||
        SameNameAscii(name, "s_plate_atest", 24))
        return true;
    for (const char* clock : ClockTextureNames) {
        if (SameNameAscii(name, clock, 24))
            return true;
    }
    return false;
}

} // namespace

// Works in two passes: masters first, over the whole grid, then the shared columns from the given
// row. The second pass overwrites whatever the first left in those columns.
void ResolveCellGrid(CellGrid& grid, int row)
{
    for (int r = 0; r < grid.rows; r++) {
        for (int c = 0; c < grid.columns; c++) {
            const GridCell master = grid.At(r, c);
            // The digit ties a master to its cells; a code such as M0 is no master.
            if ((master.code[0] != 'M' && master.code[0] != 'm') || master.code[1] < '1' ||
                master.code[1] > '9')
                continue;
            // A master reaches only the cells of its own row that carry its digit.
            for (int k = 0; k < grid.columns; k++) {
                GridCell& cell = grid.At(r, k);
                if (cell.code[1] != master.code[1])
                    continue;
                // C cells take the master's flags as well, while D and E cells keep their own. A
                // master red of 200 gives 200 in C, 120 in D and 80 in E.
                switch (cell.code[0]) {
                case 'C':
                case 'c':
                    cell.red = master.red;
                    cell.green = master.green;
                    cell.blue = master.blue;
                    cell.flags = master.flags;
                    break;
                case 'D':
                case 'd':
                    cell.red = static_cast<uint8_t>(master.red * 3 / 5);
                    cell.green = static_cast<uint8_t>(master.green * 3 / 5);
                    cell.blue = static_cast<uint8_t>(master.blue * 3 / 5);
                    break;
                case 'E':
                case 'e':
                    cell.red = static_cast<uint8_t>(master.red * 2 / 5);
                    cell.green = static_cast<uint8_t>(master.green * 2 / 5);
                    cell.blue = static_cast<uint8_t>(master.blue * 2 / 5);
                    break;
                default:
                    break;
                }
            }
        }
    }
    // A row outside the grid skips only the copying; the masters have been applied by now.
    if (row < 0 || row >= grid.rows)
        return;
    for (int c = 0; c < grid.columns; c++) {
        const GridCell source = grid.At(row, c);
        char letter = source.code[0];
        bool shared = letter == 'G' || letter == 'g' || letter == 'K' || letter == 'k' ||
                      letter == 'L' || letter == 'l';
        if (!shared || source.code[1] != '_')
            continue;
        // Only the source cell's code decides: the cells in the other rows are overwritten
        // whatever their codes say.
        for (int r = 0; r < grid.rows; r++) {
            GridCell& cell = grid.At(r, c);
            cell.red = source.red;
            cell.green = source.green;
            cell.blue = source.blue;
            cell.flags = source.flags;
        }
    }
}

// Turns one mapping over for a mirrored model. Special textures must still read the right way
// round, so their range is swapped and negated, while plain ones are simply reversed. Either way a
// second call undoes the first.
void MirrorTextureMapping(ObjectModel& model, TextureMapping& mapping)
{
    bool special = StartsWithAscii(mapping.name, "U_");
    // The texture is found through the mapping's first surface; a surface or texture index out of
    // range leaves the mapping plain.
    if (!special && mapping.surface[0] >= 0 && size_t(mapping.surface[0]) < model.surfaces.size()) {
        const ModelSurface& surface = model.surfaces[size_t(mapping.surface[0])];
        if (surface.texture < model.textures.size()) {
            const ModelTexture& texture = model.textures[surface.texture];
            special = (texture.flags & 1) || IsSpecialTextureName(texture.name);
        }
    }
    const int kind = mapping.kind;
    const bool sideways = kind == 1 || kind == 2 || kind == 5 || kind == 6;
    if (special) {
        if (sideways) {
            int32_t sMin = mapping.sMin;
            // A range of 10..30 becomes -30..-10, so it still runs upwards. The unsigned
            // subtraction keeps the lowest 32-bit value from overflowing.
            mapping.sMin = static_cast<int32_t>(0u - static_cast<uint32_t>(mapping.sMax));
            mapping.sMax = static_cast<int32_t>(0u - static_cast<uint32_t>(sMin));
        } else {
            // For the other kinds a special mapping trades its two surfaces, and a plain one needs
            // no change.
            std::swap(mapping.surface[0], mapping.surface[1]);
        }
    } else if (sideways) {
        mapping.rotation = static_cast<int8_t>(-mapping.rotation);
        // Here 10..30 becomes -10..-30, which runs the image backwards.
        mapping.sMin = static_cast<int32_t>(0u - static_cast<uint32_t>(mapping.sMin));
        mapping.sMax = static_cast<int32_t>(0u - static_cast<uint32_t>(mapping.sMax));
    }
}

void MirrorObjectModel(ObjectModel& model)
{
    model.roll = static_cast<int16_t>(-model.roll);
    model.heading = static_cast<int16_t>(-model.heading);
    model.offset.x = -model.offset.x;
    for (ModelPoint& p : model.points)
        p.position.x = -p.position.x;
    // Negating x turns each triangle's winding round; swapping two corners turns it back, so the
    // faces still look outwards.
    for (ModelTriangle& t : model.triangles)
        std::swap(t.points[1], t.points[2]);
    for (TextureMapping& m : model.mappings)
        MirrorTextureMapping(model, m);
    for (ObjectModel& sub : model.subModels)
        MirrorObjectModel(sub);
}

// Moves each flagged triangle to its twin points. Corners a, b, c become the twins of a, c, b, and
// the same step again gives a, b, c, which is why a second call restores the model. Triangles
// marked symmetric stay put.
void SwapDriverSide(ObjectModel& model)
{
    for (ModelTriangle& t : model.triangles) {
        if (!(t.flags & TriangleFlagDriverSide) || (t.flags & TriangleFlagSymmetric))
            continue;
        if (model.grid.rows > 0 && t.column < model.grid.columns) {
            uint16_t mapping = model.grid.At(0, t.column).mapping;
            // Many triangles can share one mapping. The mark makes sure it is mirrored once, as a
            // second mirroring would undo the first.
            if (mapping < model.mappings.size())
                model.mappings[mapping].mark = 1;
        }
        t.points[0] ^= PointTwinBit;
        std::swap(t.points[1], t.points[2]);
        t.points[1] ^= PointTwinBit;
        t.points[2] ^= PointTwinBit;
    }
    for (TextureMapping& m : model.mappings) {
        if (m.mark) {
            MirrorTextureMapping(model, m);
            // Cleared here so that the next call starts without marks.
            m.mark = 0;
        }
    }
    for (ObjectModel& sub : model.subModels) {
        // Rule 2 mirrors the sub-model itself, rule 3 only moves it across, and other rules leave
        // it alone.
        if (sub.sideRule == 2)
            MirrorObjectModel(sub);
        else if (sub.sideRule == 3)
            sub.offset.x = -sub.offset.x;
    }
}

void ReplaceClockTextures(ObjectModel& model, const char* name)
{
    for (ModelTexture& t : model.textures) {
        if (!StartsWithAscii(t.name, "s_"))
            continue;
        for (const char* clock : ClockTextureNames) {
            if (SameNameAscii(t.name, clock, 24)) {
                // The whole field is cleared first so no tail of the old name stays behind the 20
                // copied characters. The new name must therefore not point into this field.
                std::memset(t.name, 0, sizeof t.name);
                std::strncpy(t.name, name, 20);
                // The name has just changed, so comparing it with further clocks would be
                // pointless.
                break;
            }
        }
    }
    for (ObjectModel& sub : model.subModels)
        ReplaceClockTextures(sub, name);
}

void SetClockTextureByKind(ObjectModel& model, int kind)
{
    // Other kinds leave the textures as they are; kind 1 takes the table's first name.
    if (kind < 1 || kind > 6)
        return;
    ReplaceClockTextures(model, ClockTextureNames[kind - 1]);
}
