// A 24-bit uncompressed BMP, as the program's screenshot writes it, read
// into plain RGB rows (top row first) for the drawing tests to look at.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

struct BmpPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // top row first
    const uint8_t* At(int x, int y) const { return &rgb[size_t((y * width + x) * 3)]; }
};

// The picture in the file; empty (width 0) when the file is no such picture.
inline BmpPicture ReadBmpPicture(const std::string& file)
{
    BmpPicture picture;
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.size() < 54)
        return picture;
    auto le32 = [&](size_t at) { return int(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24); };
    const int offset = le32(10), width = le32(18), height = std::abs(le32(22));
    const bool bottomUp = le32(22) > 0;
    const size_t rowBytes = size_t(width * 3 + 3) & ~size_t(3);
    if (bytes.size() < size_t(offset) + rowBytes * size_t(height))
        return picture;
    picture.width = width;
    picture.height = height;
    picture.rgb.resize(size_t(width * height * 3));
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = &bytes[size_t(offset) + rowBytes * size_t(bottomUp ? height - 1 - y : y)];
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                picture.rgb[size_t((y * width + x) * 3 + c)] = row[x * 3 + 2 - c];
    }
    return picture;
}
