// The road's echoes: for every path node, how strongly the walls beside
// the road throw a car's sound back, at each of the car-sound mixer's eight
// echo distances, heard from eight places across the road. The mixer reads
// them as eight rows (left to right) of sixteen bytes: eight for the
// reflections on the left, eight for those on the right, one per echo line.
#include <algorithm>
#include <cmath>

#include "site_road.h"

namespace {

constexpr int EchoRows = 8, EchoLines = 8;
// The mixer's echo line k answers a reflector 120^((k+1)/8) m away.
constexpr double FarthestEcho = 120;
// The rows lie between the road's edges less this much on each side, as
// the mixer places the car between them.
constexpr double EdgeInset = 0.4;
// A wall of the usual height right beside the car; farther walls return
// less, as the sound spreads over the way there and back.
constexpr double WallStrength = 48, NearWall = 4, StandardWallHeight = 1.2;

// Adds a wall's reflection at distance d into the eight bytes of one side,
// shared between the two echo lines whose distances bracket d.
void AddWall(uint8_t* side, double d, double height)
{
    d = std::max(d, 0.5);
    const double strength =
        WallStrength * std::min(1.0, height / StandardWallHeight) * std::min(1.0, NearWall / d);
    const double line = std::clamp(EchoLines * std::log(d) / std::log(FarthestEcho) - 1, 0.0, EchoLines - 1.0);
    const int first = std::min(static_cast<int>(line), EchoLines - 2);
    const double share = line - first;
    const double parts[2] = {strength * (1 - share), strength * share};
    for (int i = 0; i < 2; i++)
        side[first + i] = static_cast<uint8_t>(std::min(255.0, side[first + i] + std::round(parts[i])));
}

} // namespace

void SetNodeEchoes(PathNode& node, const CrossSection& c)
{
    std::fill(std::begin(node.lightSamples), std::end(node.lightSamples), uint8_t{0});
    const double left = node.leftEdge + EdgeInset, right = node.rightEdge - EdgeInset;
    for (int row = 0; row < EchoRows; row++) {
        const double at = left + (right - left) * row / (EchoRows - 1);
        uint8_t* bytes = node.lightSamples + 2 * EchoLines * row;
        if (c.wall[0])
            AddWall(bytes, at + c.Extent(0), c.wallHeight);
        if (c.wall[1])
            AddWall(bytes + EchoLines, c.Extent(1) - at, c.wallHeight);
    }
}
