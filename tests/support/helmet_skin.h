// A helmet skin of one colour, as a player paints one: its picture
// "data/skins/HEL_<skin>.jpg" in a test's game folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx_texture_file.h"
#include "support/temp_folder.h"

inline void WriteHelmetSkin(const TempFolder& folder, const char* skin, uint8_t r, uint8_t g, uint8_t b)
{
    platform::GfxImage image;
    image.width = image.height = 64;
    for (uint32_t i = 0; i < image.width * image.height; i++)
        image.rgba.insert(image.rgba.end(), {r, g, b, 255});
    std::vector<uint8_t> jpeg;
    ASSERT_TRUE(platform::GfxSucceeded(platform::GfxEncodeJpeg(image, 90, jpeg)));
    folder.WriteFile(std::string("data/skins/HEL_") + skin + ".jpg", std::string(jpeg.begin(), jpeg.end()));
}
