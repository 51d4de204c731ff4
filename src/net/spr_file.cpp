// The single-player replay file's header and records as the recorder, the
// player, the replay browser and the fuzz target read them. A replay comes
// from anywhere: every count and index is checked against its table before
// it is used, and a record that names what does not exist makes the
// replay corrupt instead of writing outside a table.
#include <cstring>

#include "net/local.h"
#include "net/spr_replay.h"
#include "session/services.h"
#include "world/services.h"

namespace {

constexpr int ControlEntrySize = 4;

uint32_t ReadWord(DataFile& reader) { return static_cast<uint32_t>(ReadInt(reader)); }

// A text field of the file, ended inside the field.
void ReadTextField(DataFile& reader, char* field, int size)
{
    ReadBlock(reader, field, size);
    field[size - 1] = 0;
}

// Reads the body of a control record: entries of [count or 0][word][value].
// Every entry is read whole even when a value is refused, so that the next
// record head is where it belongs.
int PlayControlRecord(DataFile& reader, SprRecordReader& records, int slot, int apply, const SprRecordSink& sink)
{
    const int count = ReadByte(reader);
    if (count < 1 || count > InputWordCount || slot >= records.playerCount) {
        records.problem = count < 1 || count > InputWordCount ? "a control record's entry count is out of range"
                                                               : "a control record names a slot beyond the players";
        return SprPlayCorrupt;
    }
    int result = SprPlayGoesOn;
    for (int entry = 0; entry < count; ++entry) {
        if (entry > 0)
            ReadByte(reader);
        const int index = ReadByte(reader);
        const uint16_t value = static_cast<uint16_t>(ReadShort(reader));
        if (index < 0 || index >= InputWordCount) {
            records.problem = "a control record names an input word beyond its table";
            result = SprPlayCorrupt;
        } else if (apply && result == SprPlayGoesOn && !sink.inputWord(slot, index, value)) {
            records.problem = "a control record names a slot without a car";
            result = SprPlayCorrupt;
        }
    }
    return result;
}

// A packet record's body: exactly length bytes.
int PlayPacketRecord(DataFile& reader, SprRecordReader& records, int type, int length, int apply,
                     const SprRecordSink& sink)
{
    uint8_t packet[256];
    if (length < 1 || !DataFileHolds(reader, length, 1)) {
        records.problem = "a packet record is empty or longer than the file";
        return SprPlayCorrupt;
    }
    ReadBlock(reader, packet, length);
    if (type == SprChatRecord) {
        if (packet[0] != SprChatPacketType) {
            records.problem = "a chat record holds a packet of another type";
            return SprPlayCorrupt;
        }
        if (apply)
            sink.chatLine(packet, length);
    } else if (apply) {
        sink.gamePacket(packet, length);
    }
    return SprPlayGoesOn;
}

} // namespace

uint32_t SprSlotToTime(const uint8_t slot[4]) { return uint32_t(slot[0]) * 6000 + uint32_t(slot[1]) * 100 + slot[2]; }

void SprTimeToSlot(uint32_t hundredths, uint8_t slot[4])
{
    slot[0] = static_cast<uint8_t>(hundredths / 6000);
    slot[1] = static_cast<uint8_t>(hundredths % 6000 / 100);
    slot[2] = static_cast<uint8_t>(hundredths % 100);
    slot[3] = 0;
}

void MakeSprKey(const char* driverName, uint32_t keySeed, uint16_t flags, uint32_t lastLapTime, uint32_t fileLength,
                uint32_t key[4])
{
    const uint8_t* name = reinterpret_cast<const uint8_t*>(driverName);
    for (int i = 0; i < 4; ++i)
        key[i] = uint32_t(name[4 * i]) | uint32_t(name[4 * i + 1]) << 8 | uint32_t(name[4 * i + 2]) << 16 |
                 uint32_t(name[4 * i + 3]) << 24;
    key[0] ^= keySeed;
    key[1] ^= flags;
    key[2] ^= lastLapTime;
    key[3] ^= fileLength;
}

const char* ReadSprHeader(DataFile& reader, int fileVersion, SprHeader& header)
{
    SprHeader read;
    read.fileVersion = fileVersion;
    read.format = ReadByte(reader);
    int* const options[] = {&read.carLimit, &read.countdown, &read.qualifyMinutes, &read.raceLength,
                            &read.aiSkill,  &read.wind,      &read.hotLap};
    for (int* option : options)
        *option = ReadByte(reader);
    ReadTextField(reader, read.programVersion, sizeof read.programVersion);
    ReadBlock(reader, read.trackCode, sizeof read.trackCode);
    ReadBlock(reader, read.handicaps, sizeof read.handicaps);
    ReadTextField(reader, read.trackName, SprNameSize);
    ReadTextField(reader, read.driverName, SprNameSize);
    ReadTextField(reader, read.carName, SprNameSize);
    read.configuration = ReadByte(reader);
    read.reversed = ReadByte(reader);
    read.lightScheme = ReadByte(reader);
    read.playerCount = ReadByte(reader);
    read.flags = static_cast<uint16_t>(ReadShort(reader));
    read.bestLapNumber = ReadByte(reader);
    read.lapTimeCount = ReadByte(reader);
    for (uint32_t& time : read.lapTimes) {
        uint8_t slot[4];
        ReadBlock(reader, slot, sizeof slot);
        time = SprSlotToTime(slot);
    }
    read.raceFlags = ReadWord(reader);
    read.duration = ReadWord(reader);
    ReadTextField(reader, read.connectionName, SprNameSize);
    read.keySeed = ReadWord(reader);
    read.checkWord = ReadWord(reader);
    for (auto& skin : read.skins)
        ReadTextField(reader, skin, SprSkinNameSize);
    ReadWord(reader);
    read.randomSeed = static_cast<uint16_t>(ReadWord(reader));
    if (reader.Overran())
        return "the header is cut short";
    if (read.playerCount > MaxRacePlayers)
        return "the player count is beyond the race's slots";
    if (read.lapTimeCount > SprHotLapTimeSlots)
        return "the lap time count is beyond its slots";
    if (!DataFileHolds(reader, read.playerCount, SprStartTableEntrySize + SprPlayerRecordSize))
        return "the players are cut short";
    header = read;
    return nullptr;
}

void ReadSprRecordHead(DataFile& reader, SprRecordReader& records)
{
    const int low = ReadByte(reader);
    const int high = ReadByte(reader);
    const int type = ReadByte(reader);
    const int byte = ReadByte(reader);
    if (type < 0 || byte < 0) {
        // The file ended: what follows reads as an end record.
        records.nextStep = 0;
        records.nextType = SprEndRecord;
        records.nextByte = 255;
        return;
    }
    records.nextStep = static_cast<uint16_t>(low | high << 8);
    records.nextType = static_cast<uint8_t>(type);
    records.nextByte = static_cast<uint8_t>(byte);
}

int PlaySprRecords(DataFile& reader, SprRecordReader& records, uint32_t step, int apply, const SprRecordSink& sink)
{
    const uint16_t wanted = static_cast<uint16_t>(step);
    records.inputsPlayed = 0;
    while (records.nextType != SprEndRecord && records.nextStep == wanted) {
        int result = SprPlayGoesOn;
        switch (records.nextType) {
        case SprChatRecord:
        case SprPacketRecord:
            result = PlayPacketRecord(reader, records, records.nextType, records.nextByte, apply, sink);
            break;
        case SprChecksumRecord: {
            records.inputsPlayed = 1;
            const uint32_t stored = ReadWord(reader);
            if (apply && !sink.checksum(stored)) {
                records.firstDifferentStep = step;
                result = SprPlayDrifted;
            }
            break;
        }
        case SprControlRecord:
            records.inputsPlayed = 1;
            result = PlayControlRecord(reader, records, records.nextByte, apply, sink);
            break;
        default:
            records.problem = "Unknown SPR packet type";
            result = SprPlayCorrupt;
            break;
        }
        if (result != SprPlayGoesOn)
            return result;
        ReadSprRecordHead(reader, records);
    }
    // The end record ends the replay in the step it was written in (the
    // file's end reads as one of step 0).
    if (records.nextType != SprEndRecord || (records.nextStep != 0 && records.nextStep != wanted))
        return SprPlayGoesOn;
    if (records.nextByte == 255 && !records.reportedEnd) {
        records.reportedEnd = 1;
        LogLine("ReadSprPacket : Unexpected end of file");
    }
    return SprPlayEnded;
}

namespace {

// The scan's checks in place of a race: a slot must be one of the
// replay's players and every word one of a car's input words; packets and
// checksums are only counted.
struct ScanTables {
    int playerCount = 0;
    int refused = 0;
};
ScanTables Scan;

int ScanInputWord(int slot, int index, uint16_t)
{
    if (slot < 0 || slot >= Scan.playerCount || index < 0 || index >= InputWordCount)
        Scan.refused = 1;
    return Scan.refused ? 0 : 1;
}
void ScanPacket(const uint8_t*, int) {}
int ScanChecksum(uint32_t) { return 1; }

} // namespace

int ScanSprRecords(DataFile& reader, SprRecordReader& records, int apply, const SprRecordSink& sink, uint32_t& steps)
{
    // A recording writes a checksum every 256 steps, so a record never lies
    // further ahead than that; one that does stands out of order (steps
    // match in their low 16 bits only, and it would come round only after a
    // whole turn of them) and makes the replay corrupt, so that no file can
    // make the scan wait 65536 steps per record.
    constexpr uint32_t LongestGap = 4 * ReplayChecksumSteps;
    uint32_t step = 0, quietSteps = 0;
    int64_t left = DataFileBytesLeft(reader);
    int result = SprPlayGoesOn;
    while ((result = PlaySprRecords(reader, records, step, apply, sink)) == SprPlayGoesOn) {
        const int64_t now = DataFileBytesLeft(reader);
        quietSteps = now == left ? quietSteps + 1 : 0;
        left = now;
        if (quietSteps > LongestGap) {
            records.problem = "a record's step never comes";
            result = SprPlayCorrupt;
            break;
        }
        ++step;
    }
    steps = step;
    return result;
}

int ScanSprImage(const uint8_t* image, size_t size, uint32_t& steps, const char*& problem)
{
    steps = 0;
    problem = nullptr;
    if (size < 8 || std::memcmp(image, SprMagic, 6) != 0) {
        problem = "not a replay";
        return 0;
    }
    DataFile reader;
    int version = 0;
    OpenDataBlock(reader, image, size, version);
    SprHeader header;
    problem = ReadSprHeader(reader, version, header);
    if (problem)
        return 0;
    for (int n = 0; n < header.playerCount; ++n)
        for (int value = 0; value < 3; ++value)
            ReadInt(reader);
    const uint32_t key[4] = {};
    for (int n = 0; n < header.playerCount; ++n) {
        RacePlayer player;
        ReadPlayerRecord(player, reader, version, GridEntryLayout, 1, key);
    }
    static World world;  // the layout's records are read, not placed
    static LayoutBody layout;
    if (reader.Overran() || !ReadLayoutBody(world, reader, layout)) {
        problem = "the players or the layout are cut short";
        return 0;
    }
    SprRecordReader records;
    records.playerCount = header.playerCount;
    ReadSprRecordHead(reader, records);
    Scan = {};
    Scan.playerCount = header.playerCount;
    const SprRecordSink sink = {ScanInputWord, ScanPacket, ScanPacket, ScanChecksum};
    const int result = ScanSprRecords(reader, records, 1, sink, steps);
    problem = records.problem;
    return result == SprPlayEnded ? 1 : 0;
}
