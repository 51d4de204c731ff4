// The order of an object model's texture tables, set as the record is
// read: duplicate textures removed, textures by alpha kind, surfaces by
// texture.
#include <cstring>
#include <utility>

#include "core/services.h"

namespace {

// Packs the texture index and flag bit 0 into one number, so surfaces group by texture and those
// with the bit set come first within a texture. Texture 3 gives 6 with the bit and 7 without it;
// texture 4 starts at 8.
int SurfaceSortKey(const ModelSurface& s)
{
    return s.texture * 2 + ((s.flags & 1) ? 0 : 1);
}

// Follows a swap of two texture entries so that each surface keeps the texture it had. The else
// matters: a surface just moved from a to b must not be moved back.
void SwapSurfaceTextureIndexes(ObjectModel& model, int a, int b)
{
    for (ModelSurface& s : model.surfaces) {
        if (s.texture == a)
            s.texture = static_cast<uint8_t>(b);
        else if (s.texture == b)
            s.texture = static_cast<uint8_t>(a);
    }
}

void SwapMappingSurfaceIndexes(ObjectModel& model, int a, int b)
{
    for (TextureMapping& m : model.mappings) {
        for (int32_t& surface : m.surface) {
            if (surface == a)
                surface = b;
            else if (surface == b)
                surface = a;
        }
    }
}

} // namespace

int GetDuzezKind(const char* name)
{
    // The count stops at 24 because a name that fills its field has no terminator.
    size_t length = strnlen(name, 24);
    // The suffix needs at least one character before it, so a name that is only "DUZEZ" is kind 0.
    if (length <= 5)
        return 0;
    const char* last = name + length - 5;
    if (SameNameAscii(last, "ATEST", 5))
        return 1;
    if (SameNameAscii(last, "DUZEZ", 5) || SameNameAscii(last, "ALP15", 5) ||
        SameNameAscii(last, "ALP24", 5))
        return StartsWithAscii(name, "s_") ? 3 : 2;
    return 0;
}

void SortModelTables(ObjectModel& model)
{
    // Duplicate textures: later copies go, their surfaces point at the first.
    for (size_t i = 0; i < model.textures.size(); i++) {
        // After an erase j stays put, because the next texture has moved into its place.
        for (size_t j = i + 1; j < model.textures.size();) {
            if (!SameNameAscii(model.textures[i].name, model.textures[j].name, 24)) {
                j++;
                continue;
            }
            model.textures.erase(model.textures.begin() + static_cast<std::ptrdiff_t>(j));
            for (ModelSurface& s : model.surfaces) {
                // With textures A, B, A, C the entry at 2 goes: surfaces on 2 change to 0, and
                // those on 3 drop to 2.
                if (s.texture == j)
                    s.texture = static_cast<uint8_t>(i);
                else if (s.texture > j)
                    s.texture--;
            }
        }
    }
    // Textures by alpha kind, stable.
    for (size_t i = 1; i < model.textures.size(); i++) {
        for (size_t j = i; j > 0 && GetDuzezKind(model.textures[j - 1].name) >
                                        GetDuzezKind(model.textures[j].name);
             j--) {
            std::swap(model.textures[j - 1], model.textures[j]);
            SwapSurfaceTextureIndexes(model, int(j - 1), int(j));
        }
    }
    // Surfaces by texture, the non-reflecting ones first, stable.
    for (size_t i = 1; i < model.surfaces.size(); i++) {
        // Runs after the texture sort because the key uses the final texture indexes.
        for (size_t j = i; j > 0 && SurfaceSortKey(model.surfaces[j - 1]) >
                                        SurfaceSortKey(model.surfaces[j]);
             j--) {
            std::swap(model.surfaces[j - 1], model.surfaces[j]);
            SwapMappingSurfaceIndexes(model, int(j - 1), int(j));
        }
    }
}
