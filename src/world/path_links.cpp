// The loaded world's current path and knowledge path, and the follower
// position that the car step reads.
#include "world/paths.h"
#include "world/services.h"

// Read straight from the loaded world: the AI and the car step ask it many
// times a step, and the whole path view of the world is not needed here.
Path* GetCurrentPath()
{
    return CurrentWorld ? CurrentWorld->currentPath : nullptr;
}

Path* GetKnowledgePath()
{
    Path* path = GetCurrentPath();
    const int32_t loop = PathClosedLoop | PathRacing;
    return path && path->nodeCount > 0 && (path->flags & loop) == loop ? path : nullptr;
}

bool IsOneLapPath(const Path& path)
{
    return path.nodeCount > 0 && (path.flags & PathRacing) && !(path.flags & PathClosedLoop);
}

int GetCarPathNode(const CarObject& car)
{
    return car.follower ? car.follower->position : -1;
}
