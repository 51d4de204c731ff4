// The functions through which other subsystems change the race's settings.
#include "session/race_edits.h"

#include <algorithm>

#include "session/local.h"
#include "session/services.h"

// Stores race settings after forcing them into range, so an unsuitable value is changed, not
// refused, and the caller is not told. SetRaceTrack depends on its order: the name is stored
// first, since the site found under the stored name sets the limit for the configuration.
void SetRaceTrack(Race& race, const char* name, int configuration, int reversed, int lighting)
{
    CopyFixedString(race.trackName, name, sizeof race.trackName);
    const int site = FindSite(race.trackName, nullptr);
    // At a site with 4 configurations a request for 9 becomes 4; a name that is no site's gets the
    // general limit.
    const int configurations = site >= 0 ? SiteTable[site].configCount : MaxWorldConfigs;
    race.configuration = std::clamp(configuration, 1, configurations);
    race.reversed = std::clamp(reversed, 0, 1);
    race.lighting = std::clamp(lighting, 0, MaxLightSchemes - 1);
}

void SetRaceQualifyMinutes(Race& race, int minutes)
{
    // Clamped before the cast: 300 becomes 60, where a cast alone would leave 44.
    race.qualifyMinutes = static_cast<uint8_t>(std::clamp(minutes, 0, MaxQualifyMinutes));
}

void SetRaceWind(Race& race, int level) { race.wind = static_cast<uint8_t>(std::clamp(level, 0, MaxWindLevel)); }

void SetRaceHotLapOption(Race& race, int on) { race.hotLapOption = on ? 1 : 0; }

void SetRaceAiSkill(Race& race, int skill)
{
    race.aiSkill = static_cast<uint8_t>(std::clamp(skill, 0, MaxAiSkill));
}

void SetRaceLengthCode(Race& race, int code)
{
    race.raceLength = static_cast<uint8_t>(std::clamp(code, 0, MaxRaceLengthCode));
}

void SetRaceSelection(Race& race, int slot, int timerMs)
{
    // With 3 slots in use, 2 is kept and 3 becomes -1; a race without players can only hold -1.
    race.selectedSlot = slot >= 0 && slot < RaceSlotsInUse(race) ? slot : -1;
    race.selectionTimer = std::max(timerMs, 0);
}
