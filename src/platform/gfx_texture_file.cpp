// Textures made from JPEG and DDS files, and textures saved as DDS files.
#include <algorithm>
#include <cstring>

#include "platform/files.h"
#include "platform/gfx_backend_local.h"
#include "platform/gfx_texture_file.h"
#include "platform/gfx_util.h"

namespace platform {

namespace {

// Files larger than this are not pictures the program reads (a 4096 x 4096
// 32-bit DDS with its chain is about 90 MB).
constexpr int64_t MaxTextureFileBytes = 128ll << 20;

// Rounds up to a power of two: 300 gives 512, 256 stays 256, and 0 gives 1. The result stops at
// GfxMaxImageSide, so a larger value comes back as that limit, below what was asked.
uint32_t PowerOfTwoAtLeast(uint32_t value)
{
    // Testing side against the limit as well keeps the doubling from ever wrapping to 0, which
    // would loop forever.
    uint32_t side = 1;
    while (side < value && side < GfxMaxImageSide)
        side *= 2;
    return side;
}

// Copies one level's bytes (rows packed) into a locked level of the given
// pitch.
void CopyRows(uint8_t* target, uint32_t pitch, const uint8_t* source, uint32_t format, uint32_t width,
              uint32_t height)
{
    // The source rows follow each other without gaps while the locked level may have a wider
    // pitch, so the copy goes row by row and leaves the bytes between rows alone.
    uint32_t rowBytes = GfxFormatPitch(format, width);
    // A compressed row holds blocks four pixels high, and a partly filled block counts whole:
    // height 10 gives 3 block rows, height 1 gives 1.
    uint32_t rows = GfxFormatIsCompressed(format) ? (height + 3) / 4 : height;
    for (uint32_t row = 0; row < rows; ++row)
        std::memcpy(target + size_t(row) * pitch, source + size_t(row) * rowBytes, rowBytes);
}

// One level of a DDS file decoded.
GfxResult DecodeLevel(const uint8_t* data, const GfxDdsLayout& dds, uint32_t level, GfxImage& image,
                      std::string& error)
{
    // Each side stops at 1 by itself: level 7 of a 256 x 64 file is 2 x 1.
    const uint32_t width = std::max(1u, dds.width >> level), height = std::max(1u, dds.height >> level);
    // DXT5 is a file format here and not a device format, so its pitch is worked out on the spot:
    // 16 bytes for each block of four pixels, so a width of 10 takes 3 blocks, 48 bytes.
    const uint32_t pitch = dds.format == GfxDdsDxt5 ? ((width + 3) / 4) * 16 : GfxFormatPitch(dds.format, width);
    if (!GfxDecodeImage(dds.format, data + dds.offsets[level], pitch, width, height, image)) {
        error = "DDS pixel format not supported";
        return GfxResult::InvalidData;
    }
    return GfxResult::Ok;
}

// The decoded top picture of a JPEG or DDS file.
GfxResult DecodePicture(const uint8_t* data, size_t size, const GfxDdsLayout* dds, GfxImage& image,
                        std::string& error)
{
    // A null dds is what marks the data as a JPEG.
    return dds ? DecodeLevel(data, *dds, 0, image, error) : GfxDecodeJpeg(data, size, image, error);
}

} // namespace

// Works in three steps: read the header, create the texture, then fill its levels from the top
// down. After the argument check *texture stays null until every level is written, and a failure
// on the way releases the half-made texture.
GfxResult GfxCreateTextureFromFileInMemory(GfxDevice* device, const uint8_t* data, size_t size,
                                           const GfxTextureLoad& request, GfxTexture** texture,
                                           GfxTextureFileInfo* info, std::string& error)
{
    if (!device || !texture)
        return GfxResult::InvalidCall;
    *texture = nullptr;
    GfxDdsLayout dds;
    // The size is tested first so that memcmp does not read beyond a shorter buffer.
    bool isDds = size >= 4 && data && std::memcmp(data, "DDS ", 4) == 0;
    GfxTextureFileInfo file;
    if (isDds) {
        GfxResult parsed = GfxParseDds(data, size, dds, error);
        if (!GfxSucceeded(parsed))
            return parsed;
        file = {dds.width, dds.height, dds.format, dds.levels};
    } else {
        GfxResult header = GfxReadJpegHeader(data, size, file.width, file.height, error);
        if (!GfxSucceeded(header)) {
            // The general message replaces the reader's only when the data lacks the JPEG start
            // bytes FF D8; a damaged JPEG keeps its more exact reason.
            if (!(size >= 2 && data && data[0] == 0xFF && data[1] == 0xD8))
                error = "neither a JPEG nor a DDS picture";
            return header;
        }
        file.format = FmtX8R8G8B8;
    }
    // Filled as soon as the header is known, so the caller has the file's size and format even
    // when a later step fails.
    if (info)
        *info = file;

    // Only a size taken from the file is rounded: a 640 x 480 picture becomes 1024 x 512, while an
    // asked size is passed on as it is.
    uint32_t width = request.width ? request.width : PowerOfTwoAtLeast(file.width);
    uint32_t height = request.height ? request.height : PowerOfTwoAtLeast(file.height);
    // A DXT5 file falls back to A8R8G8B8, which keeps its alpha channel.
    uint32_t format = request.format != FmtUnknown ? request.format
                      : file.format == GfxDdsDxt5  ? FmtA8R8G8B8
                                                   : file.format;
    const uint32_t full = GfxFullLevelCount(width, height);
    uint32_t levels = request.levels == 0 ? full : std::min(request.levels, full);
    // The device's size limit may halve the texture.
    GfxTexture* made = nullptr;
    GfxResult created = GfxCreateTexture(device, width, height, levels, request.usage, format, request.pool, &made);
    if (!GfxSucceeded(created))
        return created;
    // From here on the texture's real size and level count apply, not the asked ones; filling by
    // the old values could address levels that do not exist.
    levels = made->GetLevelCount();
    GfxSurfaceDesc top;
    made->GetLevelDesc(0, top);
    width = top.width;
    height = top.height;

    // A DDS that holds a level of the asked size gives its levels from there
    // on: as they stand when the format is the asked one, else decoded and
    // encoded. Levels the file does not hold are halved from the one before.
    uint32_t fileLevel = isDds ? dds.levels : 0;
    if (isDds) {
        uint32_t w = dds.width, h = dds.height;
        // Walks down the file's chain to the level that matches the texture: a 1024 x 512 file and
        // a 256 x 128 texture give fileLevel 2. Without a match it ends at dds.levels, and the top
        // picture is resized instead.
        for (fileLevel = 0; fileLevel < dds.levels && !(w == width && h == height); ++fileLevel) {
            w = std::max(1u, w / 2);
            h = std::max(1u, h / 2);
        }
    }
    GfxImage image;
    // Both counters move together, so fileLevel - 1 is the file's counterpart of the texture level
    // just written. Once image is filled it holds that previous level, which is why the order must
    // stay top down.
    for (uint32_t level = 0; level < levels; ++level, ++fileLevel) {
        GfxSurfaceDesc desc;
        GfxLockedRect locked;
        if (!GfxSucceeded(made->GetLevelDesc(level, desc)) ||
            !GfxSucceeded(made->LockRect(level, locked, nullptr, 0))) {
            made->Release();
            return GfxResult::InvalidCall;
        }
        uint8_t* target = static_cast<uint8_t*>(locked.bits);
        const uint32_t pitch = static_cast<uint32_t>(locked.pitch);
        bool written = true;
        if (isDds && fileLevel < dds.levels && dds.format == format) {
            CopyRows(target, pitch, data + dds.offsets[fileLevel], format, desc.width, desc.height);
        } else {
            GfxResult decoded = GfxResult::Ok;
            if (isDds && fileLevel < dds.levels)
                decoded = DecodeLevel(data, dds, fileLevel, image, error);
            else if (level > 0) {
                // The level before came from the file as it stood.
                if (image.rgba.empty() && isDds && fileLevel - 1 < dds.levels)
                    decoded = DecodeLevel(data, dds, fileLevel - 1, image, error);
                GfxHalveImage(image);
            }
            else {
                // Level 0 with no matching file level: the whole picture is decoded and resampled
                // to the texture's real size, and later levels are halved from it.
                GfxImage picture;
                decoded = DecodePicture(data, size, isDds ? &dds : nullptr, picture, error);
                GfxResizeImage(picture, width, height, image);
            }
            written = GfxSucceeded(decoded) && GfxEncodeImage(image, format, target, pitch);
            // Set only when decoding worked, so a decoder's own reason is not overwritten.
            if (GfxSucceeded(decoded) && !written)
                error = "texture format cannot be written";
        }
        // Unlocked before the result is tested, so the failure path does not release a locked
        // texture.
        made->UnlockRect(level);
        if (!written) {
            made->Release();
            return GfxResult::InvalidData;
        }
    }
    *texture = made;
    return GfxResult::Ok;
}

GfxResult GfxCreateTextureFromFile(GfxDevice* device, std::string_view gamePath, const GfxTextureLoad& request,
                                   GfxTexture** texture, GfxTextureFileInfo* info, std::string& error)
{
    int64_t size = FileSize(gamePath);
    if (size < 0) {
        error = "cannot open file";
        return GfxResult::NotAvailable;
    }
    // The size is checked before reading, so an oversized file costs no memory.
    if (size > MaxTextureFileBytes) {
        error = "file too large for a picture";
        return GfxResult::InvalidData;
    }
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(gamePath, bytes)) {
        error = "cannot read file";
        return GfxResult::NotAvailable;
    }
    return GfxCreateTextureFromFileInMemory(device, bytes.data(), bytes.size(), request, texture, info, error);
}

GfxResult GfxSaveTextureToDds(std::string_view gamePath, GfxTexture* texture)
{
    if (!texture)
        return GfxResult::InvalidCall;
    GfxSurfaceDesc top;
    if (!GfxSucceeded(texture->GetLevelDesc(0, top)))
        return GfxResult::InvalidCall;
    // One tightly packed buffer for each level, without the padding a lock may have between rows.
    std::vector<std::vector<uint8_t>> levels;
    for (uint32_t i = 0; i < texture->GetLevelCount(); ++i) {
        GfxSurfaceDesc desc;
        GfxLockedRect locked;
        if (!GfxSucceeded(texture->GetLevelDesc(i, desc)) ||
            !GfxSucceeded(texture->LockRect(i, locked, nullptr, LockReadOnly)))
            return GfxResult::InvalidCall;
        uint32_t rowBytes = GfxFormatPitch(desc.format, desc.width);
        uint32_t rows = GfxFormatIsCompressed(desc.format) ? (desc.height + 3) / 4 : desc.height;
        // The reference stays valid because nothing more is added to levels until the next pass.
        std::vector<uint8_t>& level = levels.emplace_back(size_t(rowBytes) * rows);
        for (uint32_t row = 0; row < rows; ++row)
            std::memcpy(level.data() + size_t(row) * rowBytes,
                        static_cast<const uint8_t*>(locked.bits) + size_t(row) * locked.pitch, rowBytes);
        texture->UnlockRect(i);
    }
    std::vector<uint8_t> file;
    // Only the top size is passed; the sizes of the lower levels follow from it by halving.
    GfxResult built = GfxBuildDds(top.format, top.width, top.height, levels, file);
    if (!GfxSucceeded(built))
        return built;
    return WriteWholeFile(gamePath, file.data(), file.size()) ? GfxResult::Ok : GfxResult::InvalidData;
}

} // namespace platform
