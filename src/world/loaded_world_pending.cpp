// Temporary bodies of the loaded world's drawing, its skies and the
// scenery's ignore mark, until layouts, the world meshes, the
// solid objects' own drawables, the light schemes' skies and the marks are
// built: there is no layout object, no world mesh, no own
// drawable and no sky, so there is nothing to free or rebuild, the mesh
// build never begins, and no car touches a scenery object through this
// question.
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

bool CanCarTouchObject(const WorldObject&, Fixed) { return false; }
