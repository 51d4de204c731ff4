// Shadow receivers: the scenery objects a caster's shadow may fall on take
// the caster's bit into their shadow mask, so that their world mesh block
// is drawn with the caster's shadow texture over it. Only objects drawn
// from a world mesh can show a shadow; what draws from its own drawable
// has no shadowed pass.
#include <algorithm>
#include <cmath>

#include "world/local.h"
#include "world/scenery_kinds.h"
#include "world/world_draw.h"

namespace {

constexpr int MaxShadowReaches = 32;

// A reach in 16.16, as the objects keep their bounds.
struct FixedBox {
    int64_t low[3], high[3];
};

int64_t FixedOf(float metres) { return std::llround(double(metres) * 65536.0); }

FixedBox FixedBoxOf(const ShadowReach& reach)
{
    FixedBox box;
    for (int c = 0; c < 3; ++c) {
        box.low[c] = FixedOf(reach.low[c]);
        box.high[c] = FixedOf(reach.high[c]);
    }
    return box;
}

// The object's box on the ground and its sphere's height meet the reach.
bool Meets(const WorldObject& object, const FixedBox& box)
{
    const int64_t bottom = int64_t(object.centre.z.raw) - object.radius;
    const int64_t top = int64_t(object.centre.z.raw) + object.radius;
    return object.boxMaxX >= box.low[0] && object.boxMinX <= box.high[0] && object.boxMaxY >= box.low[1] &&
           object.boxMinY <= box.high[1] && top >= box.low[2] && bottom <= box.high[2];
}

// The kinds whose levels are merged into the world meshes.
LodObject* WorldMeshObject(WorldObject& object)
{
    const int type = object.GetType();
    if (type != ObjectTypeSolid && type != ObjectTypeSurface)
        return nullptr;
    LodObject* lod = static_cast<LodObject*>(&object);
    return lod->levels[0].meshIndex >= 0 ? lod : nullptr;
}

} // namespace

void MarkShadowReceivers(World& world, const ShadowReach* reaches, int count)
{
    count = std::min(count, MaxShadowReaches);
    if (count <= 0 || !reaches || world.meshBuild.meshes.empty())
        return;
    FixedBox boxes[MaxShadowReaches];
    FixedBox all = FixedBoxOf(reaches[0]);
    for (int i = 0; i < count; ++i) {
        boxes[i] = FixedBoxOf(reaches[i]);
        for (int c = 0; c < 3; ++c) {
            all.low[c] = std::min(all.low[c], boxes[i].low[c]);
            all.high[c] = std::max(all.high[c], boxes[i].high[c]);
        }
    }
    const uint32_t configBit = CurrentConfigBit(world);
    for (WorldObject* object : world.objects) {
        if (!object || object->radius <= 0 || !ObjectInConfig(*object, configBit) || !Meets(*object, all))
            continue;
        LodObject* receiver = WorldMeshObject(*object);
        if (!receiver)
            continue;
        uint32_t bits = 0;
        for (int i = 0; i < count; ++i)
            if (Meets(*object, boxes[i]))
                bits |= 1u << i;
        receiver->shadowMask = int32_t(uint32_t(receiver->shadowMask) | bits);
    }
}
