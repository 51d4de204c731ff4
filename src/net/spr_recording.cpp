// Recording a single-player replay: every offline drive is written to
// "data\spr\temp_spr.spr" as it runs (header, players with their set-ups
// held back, the layout, then the records of each step), and when the
// drive ends the header's tail, the key and the enciphered set-ups are
// filled in. Saving gives the temporary file its name.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "net/local.h"
#include "net/race_settings.h"
#include "net/spr_replay.h"
#include "platform/files.h"
#include "session/services.h"
#include "ui/services.h"
#include "world/services.h"

namespace {

constexpr const char* SprFolder = "data\\spr";

// The recording of the current drive. Lives from StartSprRecording to
// FinishSprRecording; ResetSprRecording empties it.
struct SprRecordingRecord {
    int recording = 0;
    uint32_t startStep = 0;
    uint32_t duration = 0;
    int playerCount = 0;
    CarSetup setups[MaxRacePlayers];  // the set-ups at the start, written enciphered at the end
    // The key seed: advanced once per finished recording (x 5 + 1 mod 65536).
    uint16_t keySeed = 0;
    char replayName[64] = {};  // the replay last saved
    uint32_t lastLapTime = 0;  // the last lap time of the finished header (hundredths)
};
SprRecordingRecord Recording;
// The temporary file being written (closed between recordings).
DataFile SprWriter;

void SprPath(char* path, int size, const char* name) { std::snprintf(path, size_t(size), "%s\\%s.spr", SprFolder, name); }

// A text into a zero-filled field of the image, its last byte kept zero.
void PutText(uint8_t* field, const char* text, int size)
{
    std::memcpy(field, text, strnlen(text, size_t(size) - 1));
}

void WriteRecordHead(uint32_t step, int type, int byte)
{
    WriteShort(SprWriter, static_cast<int>(step & 0xFFFF));
    WriteByte(SprWriter, type);
    WriteByte(SprWriter, byte);
}

void WriteHeaderHead(const Race& race)
{
    WriteByte(SprWriter, SprFormatWritten);
    WriteByte(SprWriter, CurrentCarLimit);
    WriteByte(SprWriter, race.startCountdown);
    WriteByte(SprWriter, RacePhase == 2 ? race.qualifyMinutes : 0);
    WriteByte(SprWriter, race.raceLength);
    WriteByte(SprWriter, race.aiSkill);
    WriteByte(SprWriter, race.wind);
    WriteByte(SprWriter, race.hotLapMode ? 1 : 0);
    WriteFixedString(SprWriter, ProgramVersion, 8);
    char code[TrackCodeSize] = {};
    SprTrackCode(race, code);
    WriteBlock(SprWriter, code, 4);
    WritePadding(SprWriter, 4);  // the hot lap's handicaps: none are kept
    WriteFixedString(SprWriter, SprTrackName(race), SprNameSize);
    WritePadding(SprWriter, SprSkinsOffset - SprHeaderTailOffset);
    WritePadding(SprWriter, SprSkinCount * SprSkinNameSize + 4);
    WriteInt(SprWriter, race.worldRandom);
    for (int slot = 0; slot < RaceSlotsInUse(race); ++slot) {
        const FixedVector& place = race.startTable[slot];
        WriteInt(SprWriter, place.x.raw);
        WriteInt(SprWriter, place.y.raw);
        WriteInt(SprWriter, place.z.raw);
    }
}

// The header fields from offset 64 on, as the finished recording knows
// them, written into the file's image; returns the last lap time written
// (for the key).
uint32_t PatchHeaderTail(std::vector<uint8_t>& image, const Race& race, const char* driverName)
{
    uint8_t* at = image.data() + SprHeaderTailOffset;
    std::memcpy(at, driverName, SprNameSize);
    const int chosen = SprChosenSlot(race);
    const RacePlayer* player = chosen >= 0 ? &race.players[chosen] : nullptr;
    if (player)
        PutText(at + 32, player->carBlock.carName, SprNameSize);
    at[64] = static_cast<uint8_t>(race.configuration);
    at[65] = static_cast<uint8_t>(race.reversed);
    at[66] = static_cast<uint8_t>(race.lighting);
    at[67] = static_cast<uint8_t>(RaceSlotsInUse(race));
    const uint16_t flags = player ? player->descriptor.flags : 0;
    at[68] = static_cast<uint8_t>(flags);
    at[69] = static_cast<uint8_t>(flags >> 8);
    // The timing block: the chosen car's best lap (a hot lap also names the
    // lap that set it).
    const uint32_t best = player && player->car ? uint32_t(player->car->race.result.bestLap) : 0;
    at[70] = static_cast<uint8_t>(race.hotLapMode && best ? race.bestLap.lapNumber : 0);
    at[71] = best ? 1 : 0;
    if (best)
        SprTimeToSlot(best, at + 72);
    const uint32_t raceFlags = RaceOptions.raceFlags, duration = Recording.duration;
    for (int b = 0; b < 4; ++b) {
        at[88 + b] = static_cast<uint8_t>(raceFlags >> (8 * b));
        at[92 + b] = static_cast<uint8_t>(duration >> (8 * b));
    }
    PutText(at + 96, ConnectionTable.connections[0].name, SprNameSize);
    return race.hotLapMode ? best : 0;
}

void PutWord(uint8_t* at, uint32_t value)
{
    for (int b = 0; b < 4; ++b)
        at[b] = static_cast<uint8_t>(value >> (8 * b));
}

uint32_t GetWord(const uint8_t* at) { return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24; }

// The driver name of the header: the chosen player's, colour codes
// removed (no online user name is kept offline).
void ChooseDriverName(const Race& race, char name[SprNameSize])
{
    std::memset(name, 0, SprNameSize);
    const int chosen = SprChosenSlot(race);
    const char* source = chosen >= 0 ? race.players[chosen].descriptor.name : "";
    StripColourCodes(name, source, SprNameSize, 0);
    name[SprNameSize - 1] = 0;
}

// Fills in the finished file: header tail, key seed, check word, skins
// and the enciphered set-ups; written back whole through a temporary file.
int CompleteSprFile(const char* path, const Race& race)
{
    std::vector<uint8_t> image;
    if (!platform::ReadWholeFile(path, image) || image.size() < size_t(SprStartTableOffset)) {
        LogPrintf("FinishSprRecording : the recording cannot be read back : %s", path);
        return 0;
    }
    char driverName[SprNameSize];
    ChooseDriverName(race, driverName);
    const uint32_t lastLap = PatchHeaderTail(image, race, driverName);
    Recording.lastLapTime = lastLap;
    Recording.keySeed = static_cast<uint16_t>(Recording.keySeed * 5 + 1);
    uint32_t key[4];
    const uint16_t flags = static_cast<uint16_t>(image[SprHeaderTailOffset + 68] | image[SprHeaderTailOffset + 69] << 8);
    MakeSprKey(driverName, Recording.keySeed, flags, lastLap, uint32_t(image.size()), key);
    PutWord(image.data() + SprKeySeedOffset, Recording.keySeed);
    const uint8_t* carName = image.data() + SprHeaderTailOffset + 32;
    PutWord(image.data() + SprKeySeedOffset + 4, key[0] ^ key[1] ^ key[2] ^ key[3] ^ GetWord(carName) ^ GetWord(carName + 4));
    int skins = 0;
    for (int slot = 0; slot < RaceSlotsInUse(race) && skins < SprSkinCount; ++slot) {
        const char* skin = race.players[slot].carBlock.colours.name;
        if (skin[0])
            PutText(image.data() + SprSkinsOffset + SprSkinNameSize * skins++, skin, SprSkinNameSize);
    }
    const size_t players = size_t(SprStartTableOffset) + size_t(Recording.playerCount) * SprStartTableEntrySize;
    for (int slot = 0; slot < Recording.playerCount; ++slot) {
        const size_t setupAt = players + size_t(slot) * SprPlayerRecordSize + SprPlayerSetupOffset;
        if (setupAt + SprSetupSize > image.size())
            return 0;
        uint8_t* setup = image.data() + setupAt;
        std::memcpy(setup, &Recording.setups[slot], SprSetupSize);
        for (int block = 0; block < SprSetupSize / 8; ++block)
            TeaEncipherBlock(setup + 8 * block, setup + 8 * block, key);
    }
    return platform::WriteWholeFile(path, image.data(), image.size());
}

// The temporary file's new name "data\spr\<name>.spr": 1 when renamed.
int RenameSprFile(const char* from, const char* to)
{
    if (platform::RenameFile(from, to))
        return 1;
    const int error = errno;
    const char* why = error == ENOENT ? GetText(TX_3a_notfound)
                      : error == EACCES || error == EPERM ? GetText(TX_3a_accesden)
                      : error == EINVAL ? GetText(TX_3a_invalchr)
                                        : GetText(TX_3a_unknowne);
    PrintMessagePair(GetText(TX_3a_nornmspr), why, ColourLightRed);
    return 0;
}

} // namespace

int SprChosenSlot(const Race& race)
{
    int chosen = -1;
    for (int slot = 0; slot < RaceSlotsInUse(race); ++slot)
        if (race.players[slot].descriptor.type == PlayerLocal)
            chosen = slot;
    return chosen;
}

const char* SprTrackName(const Race& race)
{
    // The world driven names the track (a race set up without the race
    // setup screen may not).
    const int site = LoadedWorldSite();
    return site >= 0 ? SiteTable[site].name : race.trackName;
}

void SprTrackCode(const Race& race, char code[TrackCodeSize])
{
    const char* trackName = SprTrackName(race);
    char letters[3] = {trackName[0], trackName[0] ? trackName[1] : char(0), 0};
    for (char& letter : letters)
        letter = letter >= 'a' && letter <= 'z' ? char(letter - 'a' + 'A') : letter;
    std::memset(code, 0, TrackCodeSize);
    FormatTrackCodeTo(code, letters, race.configuration, race.reversed);
}

uint32_t SprLastLapTime() { return Recording.lastLapTime; }

const char* SprReplayName() { return Recording.replayName; }

void StartSprRecording()
{
    if (SprWriter.IsOpen())
        CloseDataFile(SprWriter);
    Recording.recording = 0;
    Recording.startStep = 0;
    const Race* race = CurrentRace;
    if (!race || !CurrentWorld)
        return;
    char path[64];
    SprPath(path, sizeof path, TemporarySprName);
    platform::MakeFolder(SprFolder);
    CreateDataFile(SprWriter, nullptr, path, SprMagic, SprVersion);
    if (!SprWriter.IsOpen()) {
        PrintMessage(GetText(TX_3a_nocrtspr), ColourLightRed);
        return;
    }
    Recording.startStep = race->stepCounter;
    Recording.playerCount = RaceSlotsInUse(*race);
    WriteHeaderHead(*race);
    for (int slot = 0; slot < Recording.playerCount; ++slot) {
        Recording.setups[slot] = race->players[slot].carBlock.setup;
        WritePlayerEntry(race->players[slot], SprWriter, CarSetup{});
    }
    WriteLayoutBody(*CurrentWorld, SprWriter);
    Recording.recording = 1;
}

int IsSprRecording() { return Recording.recording; }

void WriteSprControlRecord(const ReplayInputChange* changes, int count, int slot)
{
    if (!Recording.recording || !CurrentRace || count < 1 || count > InputWordCount)
        return;
    WriteRecordHead(CurrentRace->stepCounter, SprControlRecord, slot);
    for (int i = 0; i < count; ++i) {
        WriteByte(SprWriter, i == 0 ? count : 0);
        WriteByte(SprWriter, changes[i].index);
        WriteShort(SprWriter, changes[i].value);
    }
}

void WriteSprChecksumRecord(uint32_t checksum)
{
    if (!Recording.recording || !CurrentRace)
        return;
    WriteRecordHead(CurrentRace->stepCounter, SprChecksumRecord, 0);
    WriteInt(SprWriter, static_cast<int>(checksum));
}

void WriteSprPacketRecord(const uint8_t* packet, int length, int delay)
{
    if (!Recording.recording || !CurrentRace || length < 1 || length > 255)
        return;
    WriteRecordHead(CurrentRace->stepCounter - uint32_t(delay), SprPacketRecord, length);
    WriteBlock(SprWriter, packet, length);
}

void WriteSprCommandRecord(const uint8_t* packet, int length)
{
    if (!Recording.recording || !CurrentRace || length < 1 || length > 255 || packet[0] != SprChatPacketType)
        return;
    WriteRecordHead(CurrentRace->stepCounter, SprChatRecord, length);
    WriteBlock(SprWriter, packet, length);
}

void RecordSprPacket(const uint8_t* packet, int length) { WriteSprPacketRecord(packet, length, 0); }

void FinishSprRecording()
{
    if (!Recording.recording)
        return;
    Recording.recording = 0;
    const Race* race = CurrentRace;
    const uint32_t endStep = race ? race->stepCounter : Recording.startStep;
    Recording.duration = endStep - Recording.startStep;
    WriteRecordHead(endStep, SprEndRecord, 0);
    char path[64];
    SprPath(path, sizeof path, TemporarySprName);
    if (!CloseDataFile(SprWriter) || !race || !CompleteSprFile(path, *race))
        PrintMessage(GetText(TX_3a_nocrtspr), ColourLightRed);
}

int RenameTempSpr(const char* name, int overwrite)
{
    char from[64], to[96];
    SprPath(from, sizeof from, TemporarySprName);
    char clean[64];
    if (std::strlen(name) >= sizeof clean) {
        PrintMessage(GetText(TX_3a_namelong), ColourLightRed);
        return 0;
    }
    CopyFixedString(clean, name, sizeof clean);
    RemoveFileNameSpecials(clean);
    for (char& c : clean)
        if (c == '.')
            c = '_';
    char candidate[80];
    std::snprintf(candidate, sizeof candidate, "%s", clean);
    for (int n = 2;; ++n) {
        if (std::strlen(candidate) >= sizeof Recording.replayName) {
            PrintMessage(GetText(TX_3a_namelong), ColourLightRed);
            return 0;
        }
        SprPath(to, sizeof to, candidate);
        if (!platform::FileExists(to))
            break;
        if (overwrite) {
            platform::RemoveFile(to);
            break;
        }
        std::snprintf(candidate, sizeof candidate, "%s_%d", clean, n);
    }
    if (!RenameSprFile(from, to))
        return 0;
    CopyFixedString(Recording.replayName, candidate, sizeof Recording.replayName);
    PrintMessagePair(GetText(TX_3a_savedspr), candidate, ColourLightGrey);
    return 1;
}

void ResetSprRecording()
{
    if (SprWriter.IsOpen())
        CloseDataFile(SprWriter);
    Recording = {};
}
