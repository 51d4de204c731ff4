// The loaded world's light map: the light-map block of the selected light
// scheme on the current configuration's path, or a flat map when the scheme
// has none, built and freed through the world's drawing hooks.
#include "world/hooks.h"
#include "world/local.h"

void BuildLightMapTextures()
{
    FreeLightMapTextures();
    const World* world = CurrentWorld;
    const Path* path = world ? world->currentPath : nullptr;
    if (path && world->lightScheme >= 0 && world->lightScheme < int(path->lightMaps.size())) {
        // The block's first dimension runs across the track, the second along it.
        const LightMapBlock& block = path->lightMaps[size_t(world->lightScheme)];
        if (block.a > 0 && block.b > 0 && block.values.size() == size_t(block.a) * size_t(block.b) &&
            GetWorldDrawHooks().buildLightMaps(block.values.data(), block.a, block.b))
            return;
    }
    BuildFlatLightMap();
}

void BuildFlatLightMap() { GetWorldDrawHooks().buildFlatLightMap(); }

void FreeLightMapTextures() { GetWorldDrawHooks().freeLightMaps(); }
