// A car's see-through parts (its windows), drawn blended after everything
// solid so that the cabin, the driver and the world behind show through
// them: in the world's alpha order, far to near with the world's own
// blended things, when a world is drawn after the cars; otherwise by
// DrawCarDeferredParts once the car's solid parts are drawn.
#include <algorithm>
#include <unordered_map>

#include "graphics/local.h"
#include "vehicle/services.h"

namespace {

// Each built car's see-through mesh "ALP%d" (a block per level like its
// body's). Lives for the whole run; an entry goes with the car's graphics.
std::unordered_map<const CarObject*, NamedMesh*> GlassMeshes;

// Windows left for the alpha order or for DrawCarDeferredParts.
constexpr int MaxLeftGlass = 64;

// One car's windows at one level with the world matrix and light the car
// was drawn with.
struct LeftGlass final : SortDrawable {
    const CarObject* car = nullptr;
    NamedMesh* mesh = nullptr;
    int block = 0;
    int inWorldOrder = 0;  // drawn by the world's alpha pass
    int drawn = 0;
    Matrix44 world;
    LightMappedSetup light;
    void DrawSorted(int32_t) override;
};

// Lives for the whole run; entries are taken afresh once the world's alpha
// order has been drawn (or has never held any) and every entry left for
// DrawCarDeferredParts was drawn.
struct LeftGlassRecord {
    LeftGlass entries[MaxLeftGlass];
    int count = 0;
    int keepForCaller = 0;  // DrawCarDeferredParts draws them, not the world
};
LeftGlassRecord LeftGlassTable;

void DrawLeftGlass(LeftGlass& glass)
{
    if (!glass.mesh || glass.drawn)
        return;
    glass.drawn = 1;
    SetWorldMatrix(glass.world);
    SetLightSetup(&glass.light);
    MarkMeshBlock(glass.mesh, glass.block, 0);
    DrawMarkedBlocks(glass.mesh, 1);
    ResetWorldMatrix();
    ResetLightSetup();
}

void LeftGlass::DrawSorted(int32_t) { DrawLeftGlass(*this); }

int WaitingForCaller()
{
    const LeftGlassRecord& t = LeftGlassTable;
    return static_cast<int>(std::count_if(t.entries, t.entries + t.count, [](const LeftGlass& g) {
        return !g.inWorldOrder && !g.drawn && g.mesh;
    }));
}

} // namespace

NamedMesh* CarGlassMesh(const CarObject& car)
{
    const auto found = GlassMeshes.find(&car);
    return found != GlassMeshes.end() ? found->second : nullptr;
}

void SetCarGlassMesh(const CarObject& car, NamedMesh* mesh)
{
    if (NamedMesh* old = CarGlassMesh(car))
        FreeMesh(old);
    ForgetCarGlass(car);
    if (mesh)
        GlassMeshes[&car] = mesh;
    else
        GlassMeshes.erase(&car);
}

void KeepCarGlassForCaller(int keep) { LeftGlassTable.keepForCaller = keep; }

void LeaveCarGlass(const CarObject& car, const Matrix44& world, int level, const LightMappedSetup& light,
                   int32_t distance)
{
    NamedMesh* mesh = CarGlassMesh(car);
    if (!mesh || level < 0 || level >= mesh->blockCount)
        return;
    LeftGlassRecord& t = LeftGlassTable;
    // A newer draw of the car replaces what its last one left for the caller.
    for (int i = 0; i < t.count; i++)
        if (t.entries[i].car == &car && !t.entries[i].inWorldOrder)
            t.entries[i].mesh = nullptr;
    // Nothing of the table is in the world's order once that was drawn;
    // windows never drawn by their caller go when the table is full.
    if (SortNodeCount() == 0 && (WaitingForCaller() == 0 || t.count == MaxLeftGlass))
        t.count = 0;
    if (t.count == MaxLeftGlass)
        return;
    LeftGlass& glass = t.entries[t.count++];
    glass.car = &car;
    glass.mesh = mesh;
    glass.block = level;
    glass.world = world;
    glass.light = light;
    glass.drawn = 0;
    glass.inWorldOrder = 0;
    if (CurrentWorld && !t.keepForCaller && MakeSortNodeDrawable(&glass, distance))
        glass.inWorldOrder = 1;
}

int DrawCarDeferredParts(const CarObject& car)
{
    int drawn = 0;
    SetRenderStateCached(platform::RsAlphaBlendEnable, 1);
    SetRenderStateCached(platform::RsSrcBlend, platform::BlendSrcAlpha);
    SetRenderStateCached(platform::RsDestBlend, platform::BlendInvSrcAlpha);
    for (int i = 0; i < LeftGlassTable.count; i++) {
        LeftGlass& glass = LeftGlassTable.entries[i];
        if (glass.car == &car && !glass.inWorldOrder && !glass.drawn && glass.mesh) {
            DrawLeftGlass(glass);
            drawn++;
        }
    }
    SetRenderStateCached(platform::RsAlphaBlendEnable, 0);
    return drawn;
}

void ClearCarGlass()
{
    GlassMeshes.clear();
    LeftGlassTable.count = 0;
    LeftGlassTable.keepForCaller = 0;
}

void ForgetCarGlass(const CarObject& car)
{
    for (int i = 0; i < LeftGlassTable.count; i++)
        if (LeftGlassTable.entries[i].car == &car)
            LeftGlassTable.entries[i].mesh = nullptr;
}
