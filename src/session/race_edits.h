// How other subsystems change the race's settings: the track, the
// qualifying length, the wind, the AI skill and the race length. Each setter holds its
// value to the range the race setup offers, so that a packet or a host's
// options cannot put a value into the race that no screen could choose.
#pragma once

#include "session/race.h"

// The longest qualifying the race setup offers, minutes.
constexpr int MaxQualifyMinutes = 60;
// Wind levels: 0 none, 1 low, 2 high.
constexpr int MaxWindLevel = 2;
// AI skill levels: 0 newbie to 4 pro.
constexpr int MaxAiSkill = 4;

// The track: its name (ended inside its field), configuration (1 based,
// held to the site's configurations when the name is a site's), reversed
// flag (0 or 1) and light scheme (held to the schemes a world may have).
void SetRaceTrack(Race& race, const char* name, int configuration, int reversed, int lighting);
// Qualifying minutes, held to 0..MaxQualifyMinutes (0 none).
void SetRaceQualifyMinutes(Race& race, int minutes);
// The wind level, held to 0..MaxWindLevel.
void SetRaceWind(Race& race, int level);
// The skill new AI drivers take, held to 0..MaxAiSkill.
void SetRaceAiSkill(Race& race, int skill);
// Whether a single local driver offline is timed as a hot lap (0 or 1); it
// takes effect when the next drive starts.
void SetRaceHotLapOption(Race& race, int on);
// The race length code as given, held to 0..MaxRaceLengthCode. Unlike
// SetRaceLengthByte it neither looks at the world's path nor changes the
// setting new races take.
void SetRaceLengthCode(Race& race, int code);
// The slot the race setup shows selected (-1 none; a slot outside those in
// use is none) and the time (ms, at least 0) the selection lasts.
void SetRaceSelection(Race& race, int slot, int timerMs);
