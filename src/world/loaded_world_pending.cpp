// Temporary bodies of the loaded world's drawing and its skies, until
// layouts, light maps, the world meshes, the solid objects' own drawables
// and the light schemes' skies are built: there is no layout object, no
// light map, no world mesh, no own drawable and no sky, so there is
// nothing to free or rebuild and the mesh build never begins.
#include "world/local.h"

void RequestWorldMeshRebuild() {}
void ReleaseWorldModelMeshes(World&) {}
void ReleaseObjectDrawables(World&) {}
void FreeSolidDrawable(SolidObject&) {}
int BeginWorldMeshes(World&)
{
    LogNotAvailableOnce(MutableWorldRun.meshBuildNoted, "BeginWorldMeshes");
    return 0;
}
void BuildFlatLightMap() {}
void FreeLightMapTextures() {}
int GetWorldSkyLight(WorldSkyLight&) { return 0; }
