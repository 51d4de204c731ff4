// The single-player replay reader against replays made by hand: a whole
// one reads to its end record; one that names a player, an input word or a
// record type that does not exist, or says it holds more players than a
// race has slots, is refused with its reason before anything is written
// through what it names; a file cut short reads as ended.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "net/services.h"
#include "net/spr_replay.h"
#include "session/services.h"

namespace {

constexpr size_t PlayerCountAt = 131;

// A replay of the given players and records: the header (track and
// options zero), the start table and zero player records, an empty layout,
// then the records.
std::vector<uint8_t> MakeReplay(int players, const std::vector<uint8_t>& records)
{
    std::vector<uint8_t> file(SprStartTableOffset + size_t(players) * (SprStartTableEntrySize + SprPlayerRecordSize));
    std::memcpy(file.data(), SprMagic, 6);
    file[6] = SprVersion >> 8;
    file[7] = SprVersion & 0xFF;
    file[8] = SprFormatWritten;
    file[PlayerCountAt] = static_cast<uint8_t>(players);
    const uint8_t emptyLayout[4] = {0, 0, 1, 0};
    file.insert(file.end(), emptyLayout, emptyLayout + 4);
    file.insert(file.end(), records.begin(), records.end());
    return file;
}

std::vector<uint8_t> Head(int step, int type, int byte)
{
    return {uint8_t(step), uint8_t(step >> 8), uint8_t(type), uint8_t(byte)};
}

std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A control record of one slot: entries of (word, value).
std::vector<uint8_t> Controls(int step, int slot, const std::vector<std::pair<int, int>>& words)
{
    std::vector<uint8_t> record = Head(step, SprControlRecord, slot);
    for (size_t i = 0; i < words.size(); ++i) {
        const auto& [index, value] = words[i];
        record.insert(record.end(), {uint8_t(i == 0 ? words.size() : 0), uint8_t(index), uint8_t(value),
                                     uint8_t(value >> 8)});
    }
    return record;
}

std::vector<uint8_t> Checksum(int step) { return Head(step, SprChecksumRecord, 0) + std::vector<uint8_t>{1, 2, 3, 4}; }

std::vector<uint8_t> End(int step) { return Head(step, SprEndRecord, 0); }

struct Scanned {
    int whole = 0;
    uint32_t steps = 0;
    std::string problem;
};

Scanned Scan(const std::vector<uint8_t>& file)
{
    Scanned out;
    const char* problem = nullptr;
    out.whole = ScanSprImage(file.data(), file.size(), out.steps, problem);
    out.problem = problem ? problem : "";
    return out;
}

TEST(SprFileTest, AWholeReplayReadsToItsEndRecord)
{
    const std::vector<uint8_t> records = Checksum(0) + Controls(0, 0, {{InputThrottle, 65535}, {InputSteer, 30000}}) +
                                         Controls(3, 1, {{InputBrake, 100}}) +
                                         Head(3, SprChatRecord, 5) + std::vector<uint8_t>{1, 0, 'h', 'i', 0} +
                                         Checksum(256) + End(300);
    const Scanned scanned = Scan(MakeReplay(2, records));
    EXPECT_EQ(scanned.whole, 1) << scanned.problem;
    EXPECT_EQ(scanned.steps, 300u);
}

// Steps are matched by their low 16 bits: a replay longer than 65536
// steps goes on after the wrap.
TEST(SprFileTest, StepsWrapAt65536)
{
    // A checksum every 256 steps, as a recording writes them.
    std::vector<uint8_t> records = Controls(0, 0, {{InputThrottle, 3}});
    for (int step = 256; step < 65536; step += 256)
        records = records + Checksum(step);
    records = records + Controls(65535, 0, {{InputThrottle, 1}}) + Checksum(0) + Controls(5, 0, {{InputThrottle, 2}}) +
              End(9);
    const Scanned scanned = Scan(MakeReplay(1, records));
    EXPECT_EQ(scanned.whole, 1) << scanned.problem;
    EXPECT_EQ(scanned.steps, 65536u + 9u);
}

TEST(SprFileTest, AReplayNamingWhatDoesNotExistIsRefused)
{
    struct Case {
        const char* label;
        std::vector<uint8_t> file;
        const char* problem;
    };
    std::vector<uint8_t> tooMany = MakeReplay(1, End(1));
    tooMany[PlayerCountAt] = MaxRacePlayers + 1;
    const Case cases[] = {
        {"33 players", tooMany, "player count is beyond"},
        {"input word 18", MakeReplay(2, Controls(1, 0, {{InputWordCount, 5}}) + End(2)), "input word beyond its table"},
        {"input word 255 after a good one", MakeReplay(2, Controls(1, 0, {{InputSteer, 5}, {255, 5}}) + End(2)),
         "input word beyond its table"},
        {"slot 2 of two players", MakeReplay(2, Controls(1, 2, {{InputSteer, 5}}) + End(2)),
         "slot beyond the players"},
        {"19 entries", MakeReplay(1, Head(1, SprControlRecord, 0) + std::vector<uint8_t>(19 * 4, 19) + End(2)),
         "entry count is out of range"},
        {"a chat record holding a join request",
         MakeReplay(1, Head(1, SprChatRecord, 4) + std::vector<uint8_t>{2, 0, 0, 0} + End(2)), "packet of another type"},
        {"a packet longer than the file", MakeReplay(1, Head(1, SprPacketRecord, 200) + std::vector<uint8_t>{70, 1}),
         "longer than the file"},
        {"record type 253", MakeReplay(1, Head(1, 253, 0) + End(2)), "Unknown SPR packet type"},
        {"a record out of order", MakeReplay(1, Controls(7, 0, {{InputSteer, 1}}) + Controls(6, 0, {{InputSteer, 2}})),
         "step never comes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Scanned scanned = Scan(c.file);
        EXPECT_EQ(scanned.whole, 0);
        EXPECT_NE(scanned.problem.find(c.problem), std::string::npos) << scanned.problem;
    }
}

// A file cut inside its records ends as if an end record stood there.
TEST(SprFileTest, AFileCutShortEndsItsReplay)
{
    std::vector<uint8_t> file = MakeReplay(1, Controls(1, 0, {{InputSteer, 1}}) + Controls(9, 0, {{InputSteer, 2}}));
    file.resize(file.size() - 6);  // the last record's head is cut
    const Scanned scanned = Scan(file);
    EXPECT_EQ(scanned.whole, 1) << scanned.problem;
}

TEST(SprFileTest, LapTimeSlotsRoundTrip)
{
    uint8_t slot[4];
    SprTimeToSlot(6507, slot);  // 1:05.07
    EXPECT_EQ(slot[0], 1);
    EXPECT_EQ(slot[1], 5);
    EXPECT_EQ(slot[2], 7);
    EXPECT_EQ(SprSlotToTime(slot), 6507u);
}

} // namespace
