// The race setup's track options made real: the loaded world brought in
// step with the chosen track, configuration, direction and light scheme.
#include <algorithm>

#include "ui/services.h"
#include "world/services.h"

void ApplyTrackOptions()
{
    if (!CurrentWorld || !EqualsNoCase(GetLoadedWorldName(), Settings.mapName)) {
        // Another track: its world is loaded afresh with the options.
        LoadSiteNow(Settings.mapName, Settings.config, Settings.flip);
        return;
    }
    World& world = *CurrentWorld;
    if (IsWorldLoading())
        return;
    const int site = LoadedWorldSite();
    const int configCount = site >= 0 ? SiteTable[site].configCount : 1;
    const int config = std::clamp(Settings.config, 1, std::max(configCount, 1));
    const int reversed = std::clamp(Settings.flip, 0, 1);
    const int lighting = std::clamp(Settings.lighting, 0, std::max(static_cast<int>(world.schemes.size()) - 1, 0));
    if (config == world.configuration && reversed == world.reversed && lighting == world.lightScheme)
        return;
    SelectConfig(world, config, reversed);
    SelectLightScheme(world, lighting);
    EditSettings([&](SettingsRecord& settings) {
        settings.config = world.configuration;
        settings.flip = world.reversed;
        settings.lighting = world.lightScheme;
    });
}
