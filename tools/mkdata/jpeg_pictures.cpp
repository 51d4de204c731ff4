// Pictures written as JPEG files through the platform's JPEG writer and
// decoded again, so that a picture the program cannot read is never left
// in the data folder.
#include <string>
#include <vector>

#include "builder.h"
#include "platform/files.h"
#include "platform/gfx_texture_file.h"

int WriteCheckedJpeg(const char* path, const platform::GfxImage& image, int quality)
{
    std::vector<uint8_t> jpeg;
    if (!platform::GfxSucceeded(platform::GfxEncodeJpeg(image, quality, jpeg)) ||
        !platform::WriteWholeFile(path, jpeg.data(), jpeg.size()))
        return BuilderFail("Could not write : %s", path);
    platform::GfxImage decoded;
    std::string error;
    if (!platform::GfxSucceeded(platform::GfxDecodeJpeg(jpeg.data(), jpeg.size(), decoded, error)) ||
        decoded.width != image.width || decoded.height != image.height)
        return BuilderFail("Picture does not read back : %s", path);
    return 1;
}
