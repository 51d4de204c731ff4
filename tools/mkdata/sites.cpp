// The seven track sites: each site's world file written through the
// world's own writer, then loaded back through the world's own loader in
// every configuration and direction, and checked as a race would use it.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "builder.h"
#include "site_content.h"

namespace {

// The messages the loader gives while the builder checks a world.
std::vector<std::string> LoaderMessages;

void KeepMessage(const char* text, int) { LoaderMessages.emplace_back(text ? text : ""); }
void KeepError(const char* text) { LoaderMessages.emplace_back(text ? text : ""); }

// The heights (m) between which the program looks for the ground under a
// car it places: a road or a start place higher or lower is one where a car
// reset or placed there finds nothing under it.
constexpr double GroundProbeTop = 60, GroundProbeBottom = -20;

// Whether the ground straight below (x, y) is found within the heights the
// program looks, and of what kind.
int GroundKind(const World& world, Fixed x, Fixed y)
{
    ContactQueryRecord hit;
    const FixedVector bottom{x, y, FixedFromMetres(GroundProbeBottom)};
    hit.queryPosition = bottom;
    hit.queryDirection = MakeFixedVector(0, 0, FixedFromMetres(GroundProbeBottom - GroundProbeTop).raw);
    if (!WorldPointQuery(world, bottom, hit.queryDirection, hit) || !hit.hitSurface)
        return -1;
    return hit.hitSurface->surfaceKind;
}

bool IsRoad(int kind) { return kind >= 0 && kind < SurfaceKindCount && SurfaceKindTable[kind].road; }

// A car is reset halfway between two nodes, anywhere across between the
// outer limits narrowed by its half width; the narrowest car's half width
// (m) leaves the widest band of places, and places are tried this far (m)
// apart across it.
constexpr float ResetPlaceMargin = 0.75f, ResetPlaceSpacing = 2.0f;

// Whether every place a car may be reset to finds ground under it: a place
// without would drop the car through the world. Prints the first without.
bool ResetPlacesHaveGround(const World& world, const Path& path, const char* subject)
{
    const int count = path.nodeCount;
    const int spans = (path.flags & PathClosedLoop) ? count : count - 1;
    for (int i = 0; i < spans; i++) {
        PathNode halfway;
        InterpolatePathNode(halfway, path.nodes[size_t(i)], path.nodes[size_t((i + 1) % count)], 0.5f);
        const float left = halfway.leftLimit + ResetPlaceMargin, right = halfway.rightLimit - ResetPlaceMargin;
        const int steps = right > left ? int((right - left) / ResetPlaceSpacing) + 1 : 0;
        for (int k = 0; k <= steps; k++) {
            const double across = steps > 0 ? left + (right - left) * k / steps : 0.0;
            const Fixed x = halfway.centre.x + FixedFromMetres(across * halfway.direction.y);
            const Fixed y = halfway.centre.y - FixedFromMetres(across * halfway.direction.x);
            if (GroundKind(world, x, y) < 0)
                return BuilderFail("%s : the reset place at node %d, %.1f m across, finds no ground", subject, i,
                                   across);
        }
    }
    return true;
}

// Loads the configuration through every stage and checks what a race
// needs of it; prints what failed.
bool CheckConfiguration(int site, const RoadLoop& loop, int configuration, int reversed)
{
    char subject[64];
    std::snprintf(subject, sizeof subject, "%s %d%s", SiteTable[site].name, configuration, reversed ? "R" : "");
    auto world = std::make_unique<World>();
    if (!LoadSiteConfiguration(*world, site, configuration, reversed))
        return false;
    const Path* path = world->currentPath;
    if (!path || path->nodeCount < 3)
        return BuilderFail("%s : no path", subject);
    for (const PathNode& node : path->nodes)
        if (GroundKind(*world, node.centre.x, node.centre.y) < 0)
            return BuilderFail("%s : a path node finds no ground", subject);
    if (!ResetPlacesHaveGround(*world, *path, subject))
        return false;
    if (!loop.loose && path->roadFraction < 0.7f)
        return BuilderFail("%s : the path is mostly off the road (%.2f)", subject, double(path->roadFraction));
    // A configuration that is not raced has neither timing nor a grid.
    if (!loop.racing)
        return true;
    for (int t = 0; t < TimingPointSlots; t++)
        if (path->timingNodes[t] < 0)
            return BuilderFail("%s : timing point %d is not found", subject, t + 1);
    const int places = GetStartPositionCount(*world);
    if (places < MaxStartPlaces)
        return BuilderFail("%s : the start grid has %d places", subject, places);
    for (int slot = 0; slot < places; slot++) {
        FixedVector point;
        float heading;
        GetStartPosition(*world, point, heading, slot);
        if (!IsRoad(GroundKind(*world, point.x, point.y)))
            return BuilderFail("%s : start place %d is not on the road (%.1f, %.1f)", subject, slot + 1,
                               point.x.raw / 65536.0, point.y.raw / 65536.0);
        // An AI driver starting there must find its place on the route.
        PathFollower follower;
        if (FindFollowerPosition(follower, point, 0, CurrentPathWorld()) < 0)
            return BuilderFail("%s : start place %d is not on the route (%.1f, %.1f)", subject, slot + 1,
                               point.x.raw / 65536.0, point.y.raw / 65536.0);
    }
    return true;
}

int BuildSite(int site)
{
    const char* name = SiteTable[site].name;
    SiteDesign design;
    std::string error;
    auto world = std::make_unique<World>();
    if (!DesignSite(site, design, error) || !MakeSiteWorld(design, site, *world, error))
        return BuilderFail("Site %s : %s", name, error.c_str());
    if (!SaveWorldFiles(*world, name, 0))
        return BuilderFail("Could not create file : data\\wld\\%s.wld", name);
    world.reset();
    for (size_t n = 0; n < design.roads.loops.size(); n++) {
        const RoadLoop& loop = design.roads.loops[n];
        for (int reversed = 0; reversed <= (loop.reversible ? 1 : 0); reversed++)
            if (!CheckConfiguration(site, loop, int(n) + 1, reversed))
                return 0;
    }
    return 1;
}

} // namespace

int LoadSiteConfiguration(World& world, int site, int configuration, int reversed)
{
    const char* name = SiteTable[site].name;
    char subject[64];
    std::snprintf(subject, sizeof subject, "%s %d%s", name, configuration, reversed ? "R" : "");
    LoaderMessages.clear();
    WorldMessageHooks hooks{KeepMessage, KeepError};
    SetWorldMessageHooks(hooks);
    if (!OpenWorld(world, name, SiteTable[site].code, 0, 0, configuration, reversed, 0))
        return BuilderFail("%s : the world does not open", subject);
    int calls = 0;
    while (!LoadWorldStep(world))
        if (++calls > 100000)
            return BuilderFail("%s : the loader does not finish", subject);
    if (!world.ready || world.configuration != configuration || world.reversed != reversed)
        return BuilderFail("%s : the world did not load", subject);
    for (const std::string& message : LoaderMessages)
        return BuilderFail("%s : the loader says : %s", subject, message.c_str());
    return 1;
}

int BuildSites()
{
    int built = 1;
    for (int site = 0; site < SiteCount && built; site++)
        built = BuildSite(site);
    ResetWorldTables();
    return built;
}
