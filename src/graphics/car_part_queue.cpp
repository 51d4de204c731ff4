// The parts of a car that wait for its body: queued with their mesh block
// and world matrix while the car is drawn, and drawn once its body is, the
// solid ones first and the see-through ones blended after them, so that
// the body hides what lies behind it before the parts are shaded.
#include "graphics/local.h"

namespace {

struct CarPartEntry {
    uint8_t level = 0;    // the mesh block
    uint8_t blended = 0;  // drawn blended, after the solid parts
    NamedMesh* mesh = nullptr;
    Matrix44 world;
};
// Filled while one car is drawn, emptied by DrawCarPartQueue at its end.
struct CarPartQueueRecord {
    CarPartEntry entries[MaxCarParts];
    int count = 0;
};
CarPartQueueRecord CarPartQueue;

int DrawCarPart(const CarPartEntry& entry)
{
    // The light setup loads the vertex shaders' transform with the world
    // matrix, so it follows each new world matrix.
    SetWorldMatrix(entry.world);
    ResetLightSetup();
    MarkMeshBlock(entry.mesh, entry.level, 0);
    DrawMarkedBlocks(entry.mesh, 0);
    return 1;
}

} // namespace

int QueueCarPart(NamedMesh* mesh, const Matrix44& world, int level, int blended)
{
    if (!mesh || CarPartQueue.count >= MaxCarParts)
        return 0;
    CarPartEntry& entry = CarPartQueue.entries[CarPartQueue.count++];
    entry.level = static_cast<uint8_t>(level);
    entry.blended = blended ? 1 : 0;
    entry.mesh = mesh;
    entry.world = world;
    return 1;
}

int QueueWheelPart(NamedMesh* mesh, const Matrix44& world)
{
    return QueueCarPart(mesh, world, 0, 0);
}

int DrawCarPartQueue()
{
    int drawn = 0;
    bool anyBlended = false;
    for (int i = 0; i < CarPartQueue.count; i++) {
        const CarPartEntry& entry = CarPartQueue.entries[i];
        if (entry.blended)
            anyBlended = true;
        else
            drawn += DrawCarPart(entry);
    }
    if (anyBlended) {
        SetRenderStateCached(platform::RsAlphaBlendEnable, 1);
        for (int i = 0; i < CarPartQueue.count; i++)
            if (CarPartQueue.entries[i].blended)
                drawn += DrawCarPart(CarPartQueue.entries[i]);
        SetRenderStateCached(platform::RsAlphaBlendEnable, 0);
    }
    CarPartQueue.count = 0;
    return drawn;
}
