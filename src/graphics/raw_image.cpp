// Raw images: square pictures of 3 bytes a pixel (red, green, blue, rows
// from the top, no header) whose side is known only from the file's size,
// with alpha companions of 1 byte a pixel named by their last nine
// characters. Both files are measured against each other before a byte is
// read, so that a short or lying file is refused, never read past its end.
#include <strings.h>

#include <cstring>
#include <string>

#include "graphics/local.h"
#include "platform/files.h"
#include "platform/gfx.h"

using namespace platform;

namespace {

// This bounds the search in SideOfSize and the side accepted for a preloaded picture, so a full
// picture at four bytes a pixel stays at or below 67,108,864 bytes.
constexpr int MaxRawSide = 4096;
// Sides above this are halved once when "Half Tex Res " asks for it.
constexpr int HalveAbove = 16;
// Both the lookup by name and the cutting of the colour file's name count on this length, so an
// ending added to the table must have exactly nine characters, ".raw" included, or it never
// matches.
constexpr size_t DuzezEndingLength = 9;

struct DuzezEnding {
    const char* ending;
    DuzezInfo info;
};
const DuzezEnding DuzezEndings[] = {
    {"ATEST.raw", {DuzezOneBit, FmtA1R5G5B5, 128, false}},
    {"ALP15.raw", {DuzezOneBit, FmtA1R5G5B5, 0, false}},
    {"ALP24.raw", {DuzezEightBit, FmtA8R8G8B8, 0, true}},
    {"DUZEZ.raw", {DuzezFourBit, FmtA4R4G4B4, 0, false}},
    {"AONLY.raw", {DuzezAlphaOnly, FmtA4R4G4B4, 0, false}},
    // The built-in pictures ("NDLCTRALPHA" and the like): 8-bit alpha, white
    // where no colour file goes with them.
    {"ALPHA.raw", {DuzezEightBit, FmtA8R8G8B8, 0, false}},
};

// The side whose square times bytesPerPixel is exactly the size; 0 when
// none (sides are powers of two from 1 to 4096).
int SideOfSize(int64_t size, int bytesPerPixel)
{
    // The match must be exact: 196608 bytes at 3 bytes a pixel give 256, while one byte more or
    // less gives 0, as does an empty file.
    for (int side = 1; side <= MaxRawSide; side *= 2)
        if (int64_t(side) * side * bytesPerPixel == size)
            return side;
    return 0;
}

// Returning -1 here lets ReadRawImage log and fail in one statement. It is called before any
// pixels are stored, so a refused image holds nothing but its mode.
int RefuseRaw(const char* reason, const std::string& path)
{
    LogPrintf("ReadRawImage : %s : %s", reason, path.c_str());
    return -1;
}

} // namespace

// Compares the last nine characters without regard to case. A null name, or one no longer than the
// ending itself, counts as plain, so a name with a mode has at least one character left when the
// ending is cut off.
DuzezInfo DuzezModeFromName(const char* name)
{
    size_t length = name ? std::strlen(name) : 0;
    if (length <= DuzezEndingLength)
        return {DuzezNone, FmtR5G6B5, 0, false};
    for (const DuzezEnding& e : DuzezEndings)
        if (strcasecmp(name + length - DuzezEndingLength, e.ending) == 0)
            return e.info;
    return {DuzezNone, FmtR5G6B5, 0, false};
}

// Fills the image with four bytes a pixel (red, green, blue, alpha) and returns 0, or -1 when
// refused. The mode comes from the name even when the pixels come from memory.
int ReadRawImage(const char* path, int maxSize, int halve, RawImage& image)
{
    image = RawImage{};
    const std::string target = path ? path : "";
    image.duzez = DuzezModeFromName(target.c_str()).mode;
    const TextureLoadSettingsRecord& load = MutableTextureLoadSettings;
    // Pixels already in memory take the place of both files. They must hold side * side * 4 bytes,
    // since only the side is checked here, and no average colour is worked out for them.
    if (load.preloadedPixels) {
        if (load.preloadedSide <= 0 || load.preloadedSide > MaxRawSide)
            return RefuseRaw("preloaded image has no valid size", target);
        image.side = load.preloadedSide;
        image.pixels.assign(load.preloadedPixels, load.preloadedPixels + size_t(image.side) * image.side * 4);
    } else {
        // The colour file, and for the alpha modes the alpha file whose
        // nine-character ending gives way to ".raw" in the colour file's name.
        std::string colourPath = target, alphaPath;
        // "CARDUZEZ.raw" is the alpha file and "CAR.raw" its colour file. The cut cannot run below
        // zero, because a mode is found only for names longer than the ending.
        if (image.duzez != DuzezNone) {
            alphaPath = target;
            colourPath = target.substr(0, target.size() - DuzezEndingLength) + ".raw";
        }
        int64_t colourSize = FileSize(colourPath);
        int64_t alphaSize = alphaPath.empty() ? -1 : FileSize(alphaPath);
        // A plain picture needs its colour file. With an alpha mode only the alpha file is
        // required, and a missing colour file leaves the picture white.
        if (image.duzez == DuzezNone ? colourSize < 0 : alphaSize < 0)
            return RefuseRaw("cannot open", target);
        int side = colourSize >= 0 ? SideOfSize(colourSize, 3) : SideOfSize(alphaSize, 1);
        if (side == 0)
            return RefuseRaw("no valid size", colourSize >= 0 ? colourPath : alphaPath);
        // A colour file of 196608 bytes gives side 256, so its alpha file must have exactly 65536
        // bytes.
        if (!alphaPath.empty() && alphaSize != int64_t(side) * side)
            return RefuseRaw("alpha file does not match its colour file", alphaPath);
        const size_t count = size_t(side) * side;
        std::vector<uint8_t> colour, alpha;
        // The length is checked again after reading, because the loop below indexes by the
        // measured side and the file may have changed since it was measured.
        if (colourSize >= 0 && (!ReadWholeFile(colourPath, colour) || colour.size() != count * 3))
            return RefuseRaw("cannot read", colourPath);
        if (!alphaPath.empty() && (!ReadWholeFile(alphaPath, alpha) || alpha.size() != count))
            return RefuseRaw("cannot read", alphaPath);
        image.side = side;
        // Starting from 255 makes colour white where there is no colour file and alpha opaque
        // where there is no alpha file.
        image.pixels.assign(count * 4, 255);
        uint64_t sums[3] = {};
        for (size_t i = 0; i < count; ++i) {
            uint8_t* p = &image.pixels[i * 4];
            if (!colour.empty())
                std::memcpy(p, &colour[i * 3], 3);
            if (!alpha.empty())
                p[3] = alpha[i];
            for (int c = 0; c < 3; ++c)
                sums[c] += p[c];
        }
        // The average is taken over the full-size picture, before any halving, and counts
        // transparent pixels like the others. The division rounds down.
        for (int c = 0; c < 3; ++c)
            image.average[c] = static_cast<uint8_t>(sums[c] / count);
        image.averaged = true;
    }
    // This halves at most once: 32 becomes 16, while 16 stays.
    if (halve && image.side > HalveAbove)
        HalveRawImage(image);
    // Zero or a negative limit means no limit. With a limit of 100, a side of 256 goes to 128 and
    // then 64.
    while (maxSize > 0 && image.side > maxSize)
        HalveRawImage(image);
    return 0;
}

// Each new pixel is made from a block of two by two old ones. A side of 1 is left as it is, so
// callers may ask again without harm.
void HalveRawImage(RawImage& image)
{
    if (image.side < 2)
        return;
    const int side = image.side / 2;
    std::vector<uint8_t> out(size_t(side) * side * 4);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const uint8_t* p[4];
            // k runs over top left, top right, bottom left and bottom right. For x = 3, y = 1
            // these are columns 6 and 7 of rows 2 and 3.
            for (int k = 0; k < 4; ++k)
                p[k] = &image.pixels[(size_t(2 * y + k / 2) * image.side + 2 * x + k % 2) * 4];
            uint8_t* o = &out[(size_t(y) * side + x) * 4];
            int alphaSum = p[0][3] + p[1][3] + p[2][3] + p[3][3];
            // Colour carries no meaning in this mode, so it is copied from the top left pixel and
            // only alpha is averaged.
            if (image.duzez == DuzezAlphaOnly) {
                std::memcpy(o, p[0], 3);
                o[3] = static_cast<uint8_t>(alphaSum / 4);
                continue;
            }
            for (int c = 0; c < 3; ++c) {
                int plain = (p[0][c] + p[1][c] + p[2][c] + p[3][c]) / 4;
                // Weighting by alpha keeps the colour of transparent pixels from bleeding into
                // edges: red 200 at alpha 255 beside three clear black pixels stays 200, where a
                // plain mean gives 50. Four clear pixels take the plain mean, which avoids
                // dividing by zero.
                if (image.duzez == DuzezNone || alphaSum == 0) {
                    o[c] = static_cast<uint8_t>(plain);
                } else {
                    int weighted = p[0][c] * p[0][3] + p[1][c] * p[1][3] + p[2][c] * p[2][3] + p[3][c] * p[3][3];
                    o[c] = static_cast<uint8_t>(weighted / alphaSum);
                }
            }
            o[3] = static_cast<uint8_t>(image.duzez == DuzezNone ? 0 : alphaSum / 4);
        }
    // The side changes only after the loop, which needs the old one to find its source rows.
    image.side = side;
    image.pixels.swap(out);
}

// Writes four bytes for the two 32-bit formats and two bytes for the rest, so the caller must step
// through its memory to match.
void PackRawTexel(uint32_t format, int duzez, const uint8_t* rgba, uint8_t* out)
{
    const uint32_t r = rgba[0], g = rgba[1], b = rgba[2], a = rgba[3];
    uint32_t texel;
    if (format == FmtA8R8G8B8 || format == FmtX8R8G8B8) {
        texel = a << 24 | r << 16 | g << 8 | b;
        std::memcpy(out, &texel, 4);
        return;
    }
    // The mode is tested before the format: alpha 0xA7 gives 0xAFFF, white with the top four alpha
    // bits. In FmtA1R5G5B5 alpha sets its bit from 128 up, and a format not named here is packed
    // as four bits a channel.
    if (duzez == DuzezAlphaOnly)
        texel = (a << 8) | 0x0FFF;
    else if (format == FmtR5G6B5)
        texel = (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
    else if (format == FmtA1R5G5B5)
        texel = (a >> 7) << 15 | (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
    else
        texel = (a >> 4) << 12 | (r >> 4) << 8 | (g & 0xF0) | (b >> 4);
    out[0] = static_cast<uint8_t>(texel);
    out[1] = static_cast<uint8_t>(texel >> 8);
}

// Writes a square block into its cell of a texture of equal cells, at each level asked for that
// the texture has. The texture must use two bytes a texel. Returns 0 on bad arguments or a failed
// lock, and levels written before that failure stay written.
int WriteDuzezBlock(GfxTexture* texture, const uint8_t* pixels, int size, int column, int row, int levels)
{
    if (!texture || !pixels || size <= 0 || column < 0 || row < 0)
        return 0;
    // The block is a copy because halving replaces its pixels, and the caller's must stay
    // unchanged.
    RawImage block;
    block.side = size;
    block.duzez = DuzezAlphaOnly;
    block.pixels.assign(pixels, pixels + size_t(size) * size * 4);
    for (int level = 0; level < levels && level < static_cast<int>(texture->GetLevelCount()); ++level) {
        if (level > 0)
            HalveRawImage(block);
        const int s = block.side;
        // Column and row count cells, so the place shrinks with the block: column 3 of size 64
        // starts at 192 on level 0 and at 96 on level 1.
        GfxRect area{column * s, row * s, column * s + s, row * s + s};
        GfxLockedRect locked;
        if (!GfxSucceeded(texture->LockRect(static_cast<uint32_t>(level), locked, &area, 0)))
            return 0;
        for (int y = 0; y < s; ++y)
            for (int x = 0; x < s; ++x) {
                // Rows are pitch bytes apart, which may be more than the texels fill.
                uint8_t* texel = static_cast<uint8_t*>(locked.bits) + size_t(y) * locked.pitch + size_t(x) * 2;
                PackRawTexel(FmtA4R4G4B4, DuzezAlphaOnly, &block.pixels[(size_t(y) * s + x) * 4], texel);
            }
        texture->UnlockRect(static_cast<uint32_t>(level));
    }
    return 1;
}
