// What the window tests of the Driver tab's figure count in a picture: the
// pixels of the preview's area that are plainly red, blue or green (the
// first figure's suit, the next figure's suit, a green helmet skin).
#pragma once

#include <algorithm>
#include <string>

#include "window_session.h"

// The preview's area on the Driver tab (screen units).
inline constexpr float FigureAreaLeft = 0.35f, FigureAreaTop = -0.7f, FigureAreaRight = 0.95f,
                       FigureAreaBottom = 0.38f;

struct FigureColourCounts {
    int red = 0, blue = 0, green = 0;
};

// The counts over the preview's area of the picture (stored blue, green,
// red).
inline FigureColourCounts CountFigureColours(const std::string& path)
{
    const PictureRegion region = ReadRegion(path, FigureAreaLeft, FigureAreaTop, FigureAreaRight, FigureAreaBottom);
    FigureColourCounts counts;
    for (size_t i = 0; i + 2 < region.pixels.size(); i += 3) {
        const int b = region.pixels[i], g = region.pixels[i + 1], r = region.pixels[i + 2];
        counts.red += r > 2 * std::max(g, b) + 20 ? 1 : 0;
        counts.blue += b > 2 * std::max(r, g) + 20 ? 1 : 0;
        counts.green += g > 2 * std::max(r, b) + 20 ? 1 : 0;
    }
    return counts;
}
