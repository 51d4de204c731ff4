// The light a car is drawn in: where the path it follows carries a light
// grid for the world's light scheme, the light of the grid's cells at the
// car's place (the sun's direction and colour, how deep the place lies in
// shade, and the light all round it, which is the sky's alone in the
// shade); elsewhere the camera's light.
#include <algorithm>
#include <cmath>

#include "graphics/light_grid.h"
#include "graphics/local.h"
#include "vehicle/services.h"

namespace {

// Bytes of a first-layer cell: towards the sun (three axes, 127 level),
// the shade depth in 25.5ths, and the sun's colour.
constexpr int GridCellBytes = 8;
constexpr int GridLightBytes = 7;
constexpr float ShadeStep = 25.5f;

// An ambient level (0..200 full) as the light setup's colour.
float AmbientColour(int level) { return float(std::min(level * 255 / 200, 255)) / 256.0f; }

// A light colour byte (the camera's levels x 255 / 200 / 2) as the light
// setup's colour: doubled, or kept while materials double the texture
// product themselves.
float LightColour(int level) { return float(std::clamp(level, 0, 255)) / (ColourShift ? 256.0f : 128.0f); }

// The car's place on its follower's path, as fractions of the grid: across
// from the left edge to the right, along from the first node.
struct GridPlace {
    const LightMapBlock* block = nullptr;
    float across = 0.5f, along = 0.5f;
    float width = 0, segment = 0;  // the road's width and the span's length (m)
    Vec3 direction;                 // along the path, unit
};

bool FindGridPlace(const CarObject& car, GridPlace& place)
{
    const World* world = CurrentWorld;
    const PathFollower* follower = car.follower;
    // A follower's path is the world's current one while that world is
    // loaded; any other is not looked into.
    if (!world || !follower || !follower->path || follower->path != world->currentPath)
        return false;
    const Path& path = *follower->path;
    const int count = path.nodeCount;
    if (follower->position < 0 || follower->position >= count || count != int(path.nodes.size()) ||
        world->lightScheme < 0 || world->lightScheme >= int(path.lightMaps.size()))
        return false;
    const LightMapBlock& block = path.lightMaps[size_t(world->lightScheme)];
    const size_t cells = size_t(std::max(block.a, 0)) * size_t(std::max(block.b, 0));
    if (block.a < 2 || block.b < 1 || block.values.size() != cells || block.samples.size() != cells * GridCellBytes)
        return false;
    // The car between the follower's node and the next.
    const PathNode& a = path.nodes[size_t(follower->position)];
    const PathNode& b = path.nodes[size_t(NextFollowerNode(*follower))];
    const Vec3 span = OffsetFromFixed(b.centre - a.centre), fromA = OffsetFromFixed(car.position - a.centre);
    const float spanSquared = Dot(span, span);
    const float t = spanSquared > 0 ? std::clamp(Dot(fromA, span) / spanSquared, 0.0f, 1.0f) : 0.0f;
    PathNode node;
    InterpolatePathNode(node, a, b, t);
    const Vec3 fromNode = OffsetFromFixed(car.position - node.centre);
    const float sideways = fromNode.x * node.direction.y - fromNode.y * node.direction.x;
    place.width = node.rightEdge - node.leftEdge;
    place.across = place.width > 0 ? std::clamp((sideways - node.leftEdge) / place.width, 0.0f, 1.0f) : 0.5f;
    place.along = std::clamp((float(follower->position) + t) / float(count), 0.0f, 1.0f);
    place.segment = std::sqrt(spanSquared);
    place.direction = node.direction;
    place.block = &block;
    return true;
}

// The grid's cells bilinearly at the place: the first layer's bytes and
// the second layer's colour bytes. A cell's light is that of its middle,
// (column + 0.5, row + 0.5) cells from the grid's corner, as the light
// map's texels are; columns stay within the grid and rows wrap round.
void SampleGrid(const GridPlace& place, float light[GridLightBytes], float around[3])
{
    const LightMapBlock& block = *place.block;
    const float x = place.across * float(block.a) - 0.5f, y = place.along * float(block.b) - 0.5f;
    const int column = std::clamp(int(std::floor(x)), 0, block.a - 2);
    const float fx = std::clamp(x - float(column), 0.0f, 1.0f);
    const int below = int(std::floor(y));
    const float fy = y - float(below);
    const int row = (below % block.b + block.b) % block.b, next = (row + 1) % block.b;
    const size_t corner[4] = {size_t(row) * size_t(block.a) + size_t(column), size_t(row) * size_t(block.a) + size_t(column) + 1,
                              size_t(next) * size_t(block.a) + size_t(column),
                              size_t(next) * size_t(block.a) + size_t(column) + 1};
    const float weight[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
    std::fill_n(light, GridLightBytes, 0.0f);
    std::fill_n(around, 3, 0.0f);
    for (int k = 0; k < 4; k++) {
        const uint8_t* cell = &block.samples[corner[k] * GridCellBytes];
        for (int i = 0; i < GridLightBytes; i++)
            light[i] += weight[k] * float(cell[i]);
        for (int c = 0; c < 3; c++)
            around[c] += weight[k] * float((block.values[corner[k]] >> (8 * c)) & 0xFF);
    }
}

} // namespace

float SetUpCarLighting(const CarObject& car, LightMappedSetup& light)
{
    const Camera& camera = *CurrentCamera;
    light = LightMappedSetup{};
    light.lightMaps = &WorldLightMaps;
    light.reflectionStrength = Settings.carShine;
    float level = 0;
    Vec3 towards{FixedToMetres(camera.lightWorld.x), FixedToMetres(camera.lightWorld.y),
                 FixedToMetres(camera.lightWorld.z)};
    GridPlace place;
    if (FindGridPlace(car, place)) {
        float cell[GridLightBytes], around[3];
        SampleGrid(place, cell, around);
        const Vec3 axis{(cell[0] - 127) / 127, (cell[1] - 127) / 127, (cell[2] - 127) / 127};
        const float length = std::sqrt(Dot(axis, axis));
        if (length > 0)
            towards = {axis.x / length, axis.y / length, axis.z / length};
        level = cell[3] / ShadeStep;
        // The sun lights the car only as far as it reaches the place: not
        // at all in full shade, where the light round it is the sky's.
        const float sunReaching = std::clamp(1 - level, 0.0f, 1.0f);
        for (int c = 0; c < 3; c++) {
            light.sunColour[c] = LightColour(int(std::lround(cell[4 + c]))) * sunReaching;
            // The light round the place, doubled, stands for the camera's
            // ambient levels.
            light.skyColour[c] = AmbientColour(2 * int(std::lround(around[c])));
        }
        light.stripOffset = place.across;
        light.mapPosition = place.along;
        light.scale1 = place.width / float(place.block->a);
        light.scale2 = place.segment * float(car.follower->path->nodeCount) / float(place.block->b);
        // The map's first axis runs across the road to the right, the
        // second along it.
        light.headingCos = place.direction.y;
        light.headingSin = place.direction.x;
    } else {
        for (int c = 0; c < 3; c++) {
            light.sunColour[c] = LightColour(camera.lightLevels[c] * 255 / 200 / 2);
            light.skyColour[c] = AmbientColour(camera.ambient[c]);
        }
        light.stripOffset = light.mapPosition = 0.5f;
    }
    light.sunColour[3] = light.skyColour[3] = 1;
    for (float& factor : light.groundFactors)
        factor = 1;
    light.groundAlpha = 1;
    // The sun's vector is taken as a point into the car's own frame.
    light.sunVector[0] = FixedToMetres(car.position.x) + towards.x;
    light.sunVector[1] = FixedToMetres(car.position.y) + towards.y;
    light.sunVector[2] = FixedToMetres(car.position.z) + towards.z;
    return level;
}
