// Grid files: the race options and the players of a race setup, saved and
// loaded by name.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "session/local.h"
#include "session/services.h"
#include "world/services.h"

namespace {

// The options as a grid file stores them.
struct GridOptions {
    // Holds the file's options until the whole body has been read, so that a refused file changes
    // none of the race's own.
    uint8_t qualifyMinutes = 0, startCountdown = 0, raceLength = 0, aiSkill = 0, wind = 0, hotLapOption = 0;
};

std::string GridPath(const char* name) { return std::string("data\\grids\\") + name + ".rac"; }

// The result is 0 in every case, so a caller can show the reason and fail in one return statement.
int RefuseGrid(Screen* screen, TextId reason)
{
    char text[128];
    std::snprintf(text, sizeof text, "%s %s", GetText(TX_3a_raceload), GetText(reason));
    GetRaceHooks().showMessageBox(screen, text);
    return 0;
}

bool IsAiType(int type) { return type == PlayerAi || type == PlayerRemoteAi; }

} // namespace

int SaveGrid(const Race& race, const char* name)
{
    // The name becomes part of a path, so it is checked before GridPath joins it to the folder.
    // The log line below allows for a null name.
    if (!IsSafeFileName(name)) {
        LogPrintf("SaveGrid : %s : %s", GetText(TX_3a_badgridn), name ? name : "");
        return 0;
    }
    DataFile writer;
    CreateDataFile(writer, nullptr, GridPath(name), GridFileMagic, GridFileVersion);
    if (!writer.IsOpen())
        return 0;
    WriteGridBody(race, writer);
    return CloseDataFile(writer);
}

void WriteGridBody(const Race& race, DataFile& writer)
{
    // This count goes into the header and also bounds the loop below, so the number stated and the
    // entries written agree.
    const int count = RaceSlotsInUse(race);
    const uint8_t options[8] = {race.qualifyMinutes, race.startCountdown, 0, 0,
                                race.raceLength,     race.aiSkill,        race.wind, race.hotLapOption};
    WriteBlock(writer, options, sizeof options);
    WriteFixedString(writer, race.trackName, TrackNameSize);
    // The fourth byte is the player count and the last one the entry layout. ReadGridForTrack
    // takes these bytes by position, so a change here needs the same change there.
    const uint8_t track[8] = {static_cast<uint8_t>(race.configuration), static_cast<uint8_t>(race.reversed),
                              static_cast<uint8_t>(race.lighting), static_cast<uint8_t>(count), 0, 0, 0,
                              GridEntryLayout};
    WriteBlock(writer, track, sizeof track);
    for (int i = 0; i < count; ++i)
        WritePlayerEntry(race.players[i], writer, race.players[i].carBlock.setup);
}

int LoadGrid(Race& race, const char* name, Screen* screen, int readOptions)
{
    if (!IsSafeFileName(name))
        return RefuseGrid(screen, TX_3a_badgridn);
    DataFile reader;
    int version = 0;
    LoadDataFile(reader, screen, GridPath(name), GridFileMagic, version, GridFileVersion, false);
    if (!reader.IsOpen())
        return 0;
    const int result = ReadGridBody(race, reader, version, screen, readOptions);
    // The file is closed before the result is returned, whether the body was accepted or refused.
    CloseDataFile(reader);
    return result;
}

int ReadGridBody(Race& race, DataFile& reader, int version, Screen* screen, int readOptions)
{
    // ReadGridForTrack makes this test again for its direct callers. Made here first, it lets an
    // old file be refused for its version even when no world is loaded.
    if (version < OldestGridFileVersion)
        return RefuseGrid(screen, TX_3a_wrongver);
    if (!CurrentWorld)
        return RefuseGrid(screen, TX_3a_no_track);
    if (!ReadGridForTrack(race, reader, version, screen, readOptions, GetLoadedWorldName()))
        return 0;
    // The configuration selected is the one ReadGridForTrack has just put into the race from the
    // settings, so this has to follow a successful read.
    SelectConfig(*CurrentWorld, race.configuration, race.reversed);
    return 1;
}

int ReadGridForTrack(Race& race, DataFile& reader, int version, Screen* screen, int readOptions,
                     const char* trackName)
{
    if (version < OldestGridFileVersion)
        return RefuseGrid(screen, TX_3a_wrongver);
    GridOptions options;
    options.qualifyMinutes = static_cast<uint8_t>(ReadByte(reader));
    options.startCountdown = static_cast<uint8_t>(ReadByte(reader));
    ReadByte(reader);
    ReadByte(reader);
    options.raceLength = static_cast<uint8_t>(ReadByte(reader));
    options.aiSkill = static_cast<uint8_t>(ReadByte(reader));
    options.wind = static_cast<uint8_t>(ReadByte(reader));
    options.hotLapOption = static_cast<uint8_t>(ReadByte(reader));
    // The stored track and its configuration give way to the loaded world
    // and the session's own settings.
    char storedTrack[TrackNameSize];
    ReadBlock(reader, storedTrack, TrackNameSize);
    // Skips the stored configuration, direction and lighting; the race takes all three from the
    // settings further down.
    for (int i = 0; i < 3; ++i)
        ReadByte(reader);
    const int count = ReadByte(reader);
    for (int i = 0; i < 3; ++i)
        ReadByte(reader);
    const int entryLayout = ReadByte(reader);
    // One overrun test covers all the reads above, so none of their values is used before it.
    if (reader.Overran() || (entryLayout != GridEntryLayout && entryLayout != OldestGridEntryLayout))
        return RefuseGrid(screen, TX_3a_wrongver);
    // The size test comes before the entries are read: a count of 3 needs 3 * 260 = 780 more
    // bytes.
    if (count > MaxRacePlayers || !DataFileHolds(reader, count, PlayerEntrySize)) {
        LogPrintf("ReadGridBody : %s (%d)", GetText(TX_3a_badplcnt), count);
        return RefuseGrid(screen, TX_3a_badplcnt);
    }

    // Entries are gathered here and not in the race, so a refusal after the loop leaves the race's
    // players as they were.
    std::vector<RacePlayer> entries;
    entries.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        RacePlayer entry;
        ReadPlayerRecord(entry, reader, version, entryLayout, 0, nullptr);
        const PlayerDescriptor& d = entry.descriptor;
        // The whole record has been read by now, so dropping the entry still leaves the reader at
        // the start of the next one.
        if (FindCarByName(entry.carBlock.carName) < 0)
            continue;
        if (IsAiType(d.type) && EqualsNoCase(d.name, Settings.plyName))
            continue;
        if (d.type == PlayerLocal) {
            // The id is copied out first because d refers to the very descriptor that is about to
            // be filled in.
            const uint8_t playerId = d.playerId;
            FillLocalDriverInfo(entry.descriptor, nullptr);
            entry.descriptor.playerId = playerId;
        }
        entries.push_back(entry);
    }
    // This is the last point of refusal; the race is written only below it.
    if (reader.Overran())
        return RefuseGrid(screen, TX_3a_badplcnt);

    if (readOptions) {
        race.qualifyMinutes = options.qualifyMinutes;
        race.startCountdown = options.startCountdown;
        race.raceLength = options.raceLength;
        race.aiSkill = options.aiSkill;
        race.wind = options.wind;
        race.hotLapOption = options.hotLapOption;
    }
    CopyFixedString(race.trackName, trackName, TrackNameSize);
    race.configuration = Settings.config;
    race.reversed = Settings.flip;
    race.lighting = Settings.lighting;
    // This must run while the old players are still in their slots, since the loop after it
    // overwrites each slot with an empty one.
    FreePlayerCars(race);
    for (RacePlayer& slot : MutablePlayers(race))
        slot = RacePlayer{};
    // Kept entries close up: if the second of three was dropped, the first and third land in slots
    // 0 and 1. The count check above keeps the index below MaxRacePlayers.
    for (size_t i = 0; i < entries.size(); ++i)
        MutablePlayers(race)[i] = entries[i];
    // Counts the entries kept, not those stored: 10 in the file with 2 dropped gives 8.
    race.playerCount = static_cast<int32_t>(entries.size());
    race.selectedSlot = -1;
    race.selectionTimer = 0;
    race.fromGrid = 1;
    return 1;
}
