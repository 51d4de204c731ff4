// Light maps: the track's light strip folded into square textures, and the
// world's own light map.
#include "graphics/light_maps.h"

#include <algorithm>
#include <cstdio>

#include "core/services.h"
#include "graphics/local.h"
#include "platform/gfx.h"

using namespace platform;

namespace {

// The world's light map. Lives from BuildWorldLightMaps to
// FreeWorldLightMaps (and ResetGraphicsTables).
LightMapSet MutableWorldLightMaps;

// The world's light maps are 512 texels a side, each strip repeating the
// last 32 rows of the one before, so that filtering near a strip's end
// reads the right light.
constexpr int WorldLightMapSize = 512;
constexpr int WorldLightMapOverlap = 32;
constexpr int FlatLightMapSide = 8;

// One texel as A1R5G5B5 with the top bit clear.
uint16_t PackLightTexel(uint32_t texel, int doubleLevels)
{
    const int channel[3] = {int(texel & 0xFF), int((texel >> 8) & 0xFF), int((texel >> 16) & 0xFF)};
    int packed[3];
    for (int c = 0; c < 3; ++c)
        packed[c] = doubleLevels ? std::min(channel[c] >> 2, 31) : channel[c] >> 3;
    return static_cast<uint16_t>(packed[0] << 10 | packed[1] << 5 | packed[2]);
}

// Fills one texture's columns strip by strip from the source row where its
// first strip starts; returns the source row where the next texture starts.
int FillLightMapTexture(GfxTexture* texture, const LightMapSet& set, int doubleLevels, const uint32_t* texels,
                        int firstSegment, int sourceRow)
{
    GfxLockedRect locked;
    if (!GfxSucceeded(texture->LockRect(0, locked, nullptr, 0)))
        return sourceRow;
    const int size = set.textureSize;
    // Columns no strip fills (past the last strip, or the spare columns of a
    // width that does not divide the size) stay dark.
    for (int y = 0; y < size; ++y)
        std::fill_n(reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(locked.bits) + size_t(y) * locked.pitch),
                    size, uint16_t(0));
    for (int strip = 0; strip < set.stripsPerTexture; ++strip) {
        if (firstSegment + strip < set.segments) {
            int row = sourceRow;
            for (int y = 0; y < size; ++y) {
                uint16_t* out = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(locked.bits) + size_t(y) * locked.pitch);
                const uint32_t* in = texels + size_t(row) * size_t(set.stripWidth);
                for (int x = 0; x < set.stripWidth; ++x)
                    out[strip * set.stripWidth + x] = PackLightTexel(in[x], doubleLevels);
                row = (row + 1) % set.rows;
            }
            // The next strip starts overlap rows before this one ended.
            sourceRow = ((row - set.overlap) % set.rows + set.rows) % set.rows;
        }
    }
    texture->UnlockRect(0);
    return sourceRow;
}

} // namespace

const LightMapSet& WorldLightMaps = MutableWorldLightMaps;

void InitLightMapSet(LightMapSet& set) { set = LightMapSet{}; }

void FreeLightMapSet(LightMapSet& set)
{
    for (TextureRecord* texture : set.textures)
        FreeTexture(texture);
    set = LightMapSet{};
}

int BuildLightMaps(LightMapSet& set, int doubleLevels, int stripWidth, int rows, const uint32_t* texels,
                   int textureSize, int overlap)
{
    FreeLightMapSet(set);
    if (!texels || stripWidth <= 0 || rows <= 0 || textureSize <= 0 || stripWidth > textureSize || overlap < 0 ||
        overlap >= textureSize) {
        LogPrintf("BuildLightMaps : sizes do not fit : width %d rows %d texture %d overlap %d", stripWidth, rows,
                  textureSize, overlap);
        return 0;
    }
    LightMapSet built;
    built.stripsPerTexture = textureSize / stripWidth;
    built.rowsPerStrip = textureSize - overlap;
    built.segments = (rows + built.rowsPerStrip - 1) / built.rowsPerStrip;
    built.textureSize = textureSize;
    built.overlap = overlap;
    built.stripWidth = stripWidth;
    built.rows = rows;
    built.textureCount = (built.segments + built.stripsPerTexture - 1) / built.stripsPerTexture;
    // "!!LMAP%02d" names a hundred textures.
    if (built.textureCount > 100) {
        LogPrintf("BuildLightMaps : too many textures (%d) : rows %d", built.textureCount, rows);
        return 0;
    }
    int sourceRow = 0;
    for (int i = 0; i < built.textureCount; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "!!LMAP%02d", i % 100);
        TextureRecord* texture = nullptr;
        if (CreateNamedTexture(name, textureSize, textureSize, FmtA1R5G5B5, 0, 1, 1, 0, &texture) != 0 ||
            !texture->texture) {
            LogPrintf("BuildLightMaps : texture could not be made : %s", name);
            if (texture)
                FreeTexture(texture);
            FreeLightMapSet(built);
            return 0;
        }
        built.textures.push_back(texture);
        sourceRow = FillLightMapTexture(texture->texture, built, doubleLevels, texels, i * built.stripsPerTexture,
                                        sourceRow);
    }
    set = std::move(built);
    return set.textureCount;
}

LightMapPlace FindLightMapPlace(const LightMapSet& set, float mapPosition)
{
    LightMapPlace place;
    if (set.rows <= 0 || set.rowsPerStrip <= 0 || set.stripsPerTexture <= 0 || set.textureSize <= 0)
        return place;
    const float rows = float(set.rows), halfOverlap = float(set.overlap) * 0.5f;
    float position = std::max(rows * mapPosition, 0.0f) - halfOverlap;
    if (position < 0)
        position += rows;
    const int segment = std::clamp(int(position / float(set.rowsPerStrip)), 0, set.segments - 1);
    place.texture = segment / set.stripsPerTexture;
    place.strip = segment % set.stripsPerTexture;
    place.rowOffset = (position - float(set.rowsPerStrip * segment) + halfOverlap) / float(set.textureSize);
    return place;
}

int BuildWorldLightMaps(const uint32_t* texels, int stripWidth, int rows)
{
    return BuildLightMaps(MutableWorldLightMaps, 0, stripWidth, rows, texels, WorldLightMapSize,
                          WorldLightMapOverlap) > 0;
}

int BuildFlatWorldLightMap(uint32_t colour)
{
    uint32_t texels[FlatLightMapSide * FlatLightMapSide];
    std::fill(std::begin(texels), std::end(texels), colour);
    return BuildLightMaps(MutableWorldLightMaps, 0, FlatLightMapSide, FlatLightMapSide, texels, FlatLightMapSide,
                          0) > 0;
}

void FreeWorldLightMaps() { FreeLightMapSet(MutableWorldLightMaps); }
