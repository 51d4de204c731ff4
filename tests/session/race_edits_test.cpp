// The race's settings as other subsystems set them: each held to the range
// the race setup offers, whatever a packet or a host's options carried.
#include <gtest/gtest.h>

#include <cstring>

#include "session/local.h"
#include "world/services.h"

namespace {

// Each test hands a fresh Race to the setters, then compares the fields they leave with the values
// a table row or a fixed bound expects. The track's configuration bound depends on the named site,
// while the bounds of the other settings are constants.
TEST(RaceEditsTest, TheTrackIsHeldToWhatItsSiteOffers)
{
    // FindSite yields an index into SiteTable, so the assert ends the test before a negative one
    // could be used to read it.
    const int dockside = FindSite("Dockside", nullptr);
    ASSERT_GE(dockside, 0);
    const int configurations = SiteTable[dockside].configCount;
    // Configurations count from 1 while the reversed flag and lighting count from 0, so -4, -1, -2
    // is held to 1, 0, 0.
    const struct Case {
        const char* what;
        const char* name;
        int configuration, reversed, lighting;
        int heldConfiguration, heldReversed, heldLighting;
    } cases[] = {
        {"in range", "Dockside", 2, 1, 3, 2, 1, 3},
        {"past the site's configurations", "Dockside", 99, 0, 0, configurations, 0, 0},
        {"configuration 0 and below", "Dockside", -4, -1, -2, 1, 0, 0},
        {"a reversed flag and scheme too large", "Dockside", 1, 7, 200, 1, 1, MaxLightSchemes - 1},
        {"an unknown site: the world's configurations", "Nowhere", 99, 0, 0, MaxWorldConfigs, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Race race;
        SetRaceTrack(race, c.name, c.configuration, c.reversed, c.lighting);
        // The name is kept even for the unknown site; only the numbers are held.
        EXPECT_STREQ(race.trackName, c.name);
        EXPECT_EQ(race.configuration, c.heldConfiguration);
        EXPECT_EQ(race.reversed, c.heldReversed);
        EXPECT_EQ(race.lighting, c.heldLighting);
    }
}

// A name as long as the field or longer ends inside it.
TEST(RaceEditsTest, ALongTrackNameEndsInsideItsField)
{
    char name[TrackNameSize + 8];
    std::memset(name, 'x', sizeof name - 1);
    name[sizeof name - 1] = 0;
    Race race;
    SetRaceTrack(race, name, 1, 0, 0);
    EXPECT_EQ(std::strlen(race.trackName), size_t(TrackNameSize - 1));
}

TEST(RaceEditsTest, RaceOptionsAreHeldToTheSetupsRanges)
{
    // One given value goes to all three setters, so a row shows where their ranges part: 3 stays 3
    // as minutes and as length code, but wind stops at MaxWindLevel.
    const struct Case {
        int given, qualify, wind, length;
    } cases[] = {
        {2, 2, 2, 2},
        {3, 3, MaxWindLevel, 3},
        {MaxQualifyMinutes + 1, MaxQualifyMinutes, MaxWindLevel, MaxQualifyMinutes + 1},
        {MaxRaceLengthCode + 1, MaxQualifyMinutes, MaxWindLevel, MaxRaceLengthCode},
        {-1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        Race race;
        SetRaceQualifyMinutes(race, c.given);
        SetRaceWind(race, c.given);
        SetRaceLengthCode(race, c.given);
        EXPECT_EQ(race.qualifyMinutes, c.qualify);
        EXPECT_EQ(race.wind, c.wind);
        EXPECT_EQ(race.raceLength, c.length);
    }
}

} // namespace
