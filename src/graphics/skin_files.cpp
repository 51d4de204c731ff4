// The skin files of cars and helmets, found by name in the skin folders.
#include "graphics/skin_files.h"

#include <cstdio>

#include "core/services.h"
#include "graphics/helmet.h"
#include "graphics/hud.h"
#include "graphics/replay_bar.h"
#include "graphics/session_view.h"
#include "graphics/track_effects.h"
#include "session/services.h"

namespace {
// Room for 95 characters and the terminator. The compressed copy's pattern spends 20 of them,
// leaving 75 for code and skin together.
constexpr int SkinPathSize = 96;
} // namespace

int FindCarSkinFile(const char* code, const char* skin)
{
    char path[SkinPathSize];
    if (!Settings.localSkinsDds) {
        std::snprintf(path, sizeof path, "data\\skins\\%s_%s.jpg", code, skin);
        // A time of 0 means no picture, so the search falls through to the compressed copy.
        if (const int minutes = GetFileTimeMinutes(path))
            return minutes;
    }
    std::snprintf(path, sizeof path, "data\\skins_dds\\%s_%s.dds", code, skin);
    return GetFileTimeMinutes(path);
}

int HelmetSkinExists(const char* skin)
{
    // The null test must precede the read of the first character.
    if (!skin || !skin[0] || EqualsNoCase(skin, "DEFAULT"))
        return 0;
    return FindCarSkinFile(HelmetSkinPrefix, skin) != 0 ? 1 : 0;
}

void InstallGraphicsSessionHooks()
{
    // Starts from the current hooks so that those not assigned here survive the write back; race
    // hooks set between the two calls would be lost.
    RaceHooks hooks = GetRaceHooks();
    hooks.helmetSkinExists = HelmetSkinExists;
    hooks.updateParticles = UpdateParticles;
    hooks.clearTrackEffects = ResetTrackEffects;
    SetRaceHooks(hooks);
    InstallSessionDrawHooks();
    InstallReplaySeekDrawHooks();
    InstallHudSessionHooks();
}
