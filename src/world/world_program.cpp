// The program's world: the site it loads from its settings or command line,
// and what the program shell asks of the loaded world.
#include "world/local.h"

// Without a world the answer is 1, finished, so a loop that waits for it ends.
int LoadWorldStep()
{
    return CurrentWorld ? LoadWorldStep(*MutableLoadedWorld.world) : 1;
}

int IsWorldLoading()
{
    return CurrentWorld ? IsWorldLoading(*CurrentWorld) : 0;
}

// The text lies inside the world, so the pointer must not be kept past FreeWorld.
const char* WorldProgressText()
{
    return CurrentWorld ? CurrentWorld->progress : "";
}

int LoadedWorldSite()
{
    return CurrentWorld ? FindSite(CurrentWorld->name, nullptr) : -1;
}

void FreeWorld()
{
    // Contents are released before the storage is deleted. A world that is not the owned one keeps
    // its storage.
    if (CurrentWorld)
        FreeWorld(*MutableLoadedWorld.world);
    delete MutableLoadedWorld.owned;
    MutableLoadedWorld.owned = nullptr;
}

int OpenSiteStaged(const char* siteName, int configuration, int reversed, int lightScheme)
{
    // The old world goes first, even if the new name turns out to be unknown, so siteName must not
    // point into it.
    FreeWorld();
    const int site = FindSite(siteName, nullptr);
    if (site < 0) {
        LogPrintf("OpenSiteStaged : unknown track : %s", siteName);
        return 0;
    }
    World* world = new World;
    // Ownership is recorded before opening, so that FreeWorld can delete the world when OpenWorld
    // fails.
    MutableLoadedWorld.owned = world;
    if (!OpenWorld(*world, SiteTable[site].name, SiteTable[site].code, ProgramMode.graphicsOn, 0, configuration, reversed,
                   lightScheme)) {
        LogPrintf("OpenSiteStaged : track not opened : %s", SiteTable[site].name);
        FreeWorld();
        return 0;
    }
    return 1;
}

int FinishSiteLoad()
{
    World* world = MutableLoadedWorld.owned;
    // Returns 0 unless the current world is the one opened here.
    if (world == nullptr || CurrentWorld != world)
        return 0;
    if (!world->ready) {
        LogPrintf("FinishSiteLoad : track refused : %s", world->name);
        FreeWorld();
        return 0;
    }
    LogPrintf("Track loaded : %s %s%s", world->name, GetConfigDisplayName(*world), world->reversed ? " reversed" : "");
    return 1;
}

int LoadSiteNow(const char* siteName, int configuration, int reversed)
{
    if (!OpenSiteStaged(siteName, configuration, reversed, Settings.lighting))
        return 0;
    // Blocks until loading ends, whether it succeeded or not; FinishSiteLoad then decides by the
    // ready flag.
    while (!LoadWorldStep(*MutableLoadedWorld.owned)) {
    }
    return FinishSiteLoad();
}
