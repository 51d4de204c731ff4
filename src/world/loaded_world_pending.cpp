// Temporary bodies of the loaded world's drawing and its skies, until
// layouts, the world meshes, the solid objects' own drawables and the light
// schemes' skies are built: there is no layout object, no world mesh, no
// own drawable and no sky, so there is nothing to free or rebuild and the
// mesh build never begins.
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
int GetWorldSkyLight(WorldSkyLight&) { return 0; }
